// Benchmark of the translator: about a megabyte of real Japanese text (the
// Japanese manual pages, as plain text), translated line by line, against
// MeCab alone parsing the same lines with the same dictionaries (the one
// for the words and the one for the readings, each over every line).  Each
// row is the median of several runs.
//
//   kiv_bench_translate BUILD_DIR [RUNS]     (reads BUILD_DIR/bench_ja.txt)
#include <mecab.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "translate/translate.h"

namespace {

using Clock = std::chrono::steady_clock;

// The vector comes by value, so sorting leaves the caller's order alone. It must not be empty. For
// an even count this gives the upper of the two middle values: of 4 runs, v[2], the third
// smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kiv_bench_translate BUILD_DIR [RUNS]\n");
        return 2;
    }
    std::string build = argv[1];
    // atoi gives 0 for text that is not a number; raising that to 1 keeps median from indexing an
    // empty vector.
    int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::ifstream in(build + "/bench_ja.txt", std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kiv_bench_translate: %s/bench_ja.txt: cannot read\n", build.c_str());
        return 1;
    }
    std::vector<std::string> lines;
    size_t bytes = 0;
    for (std::string l; std::getline(in, l);) {
        // The 1 stands for the newline that getline takes off.
        bytes += l.size() + 1;
        lines.push_back(std::move(l));
    }
    const char* env = std::getenv("KIV_MECAB_DICDIR");
    std::string dicdir = env ? env : "/var/lib/mecab/dic/ipadic-utf8";

    translate::Options o;
    o.dicdir = dicdir;
    o.exceptions = build + "/translate_exceptions.txt";
    std::string error;
    // Opened once, ahead of the timed loop, so the cost of opening is in no row.
    auto tr = translate::Translator::open(o, &error);
    if (!tr) {
        std::fprintf(stderr, "kiv_bench_translate: %s\n", error.c_str());
        return 1;
    }
    const char* renv = std::getenv("KIV_MECAB_READING_DICDIR");
    std::string reading_dicdir = renv ? renv : "/var/lib/mecab/dic/unidic";
    std::vector<mecab_t*> taggers;
    for (const std::string& d : {dicdir, reading_dicdir}) {
        // A dictionary set to "none" drops out of the MeCab baseline, which then covers one pass
        // fewer over the text.
        if (d == "none") continue;
        // Naming the dictionary's own dicrc with -r keeps MeCab from needing a system or user
        // mecabrc.
        std::string arg = "-r " + d + "/dicrc -d " + d;
        taggers.push_back(mecab_new2(arg.c_str()));
        if (!taggers.back()) {
            std::fprintf(stderr, "kiv_bench_translate: MeCab: %s\n", mecab_strerror(nullptr));
            return 1;
        }
    }
    mecab_lattice_t* lattice = mecab_lattice_new();
    if (!lattice) {
        std::fprintf(stderr, "kiv_bench_translate: MeCab: no lattice\n");
        return 1;
    }

    std::vector<double> mecab_t_, translate_t;
    size_t cells = 0, nodes = 0;
    for (int r = 0; r < runs; ++r) {
        auto t0 = Clock::now();
        // Both dictionaries' passes fall between t0 and t1, so the baseline is their sum, not an
        // average.
        for (mecab_t* mecab : taggers)
            for (const std::string& l : lines) {
                mecab_lattice_set_sentence2(lattice, l.data(), l.size());
                if (!mecab_parse_lattice(mecab, lattice)) continue;
                // Walking the result is timed too; the count takes in the sentence's begin and end
                // nodes and adds up over the runs.
                for (const mecab_node_t* n = mecab_lattice_get_bos_node(lattice); n; n = n->next) ++nodes;
            }
        auto t1 = Clock::now();
        // Summing the cells uses each result, and the total serves the check at the end.
        for (const std::string& l : lines) cells += tr->translate_line(l).cells.size();
        auto t2 = Clock::now();
        mecab_t_.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        translate_t.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    double m = median(mecab_t_), t = median(translate_t);
    std::printf("%-44s %10s %10s %8s\n", "translation (medians of runs)", "ms", "MeCab ms", "ratio");
    // A ratio above 1 means translating takes longer than MeCab alone: 300 ms against 200 ms
    // prints 1.50x.
    std::printf("%-44s %10.1f %10.1f %7.2fx\n",
                ("translate " + std::to_string(bytes / 1024) + " KiB, " + std::to_string(lines.size()) + " lines")
                    .c_str(),
                t, m, t / m);
    // A run that yielded no cells or no nodes measured nothing, so the exit status reports failure
    // although the table is already printed.
    if (cells == 0 || nodes == 0) return 1;
    mecab_lattice_destroy(lattice);
    for (mecab_t* mecab : taggers) mecab_destroy(mecab);
    return 0;
}
