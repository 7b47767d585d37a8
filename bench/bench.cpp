// Benchmarks of the editor, run as a user runs it: the built kiv in a
// temporary program directory, typed lines on standard input.  Every row is
// the median of several runs, shown as a time and as a ratio to a baseline
// measured in the same run on the same bytes: a plain read and write of the
// same file.
//
// Given the build directory of another kiv (another commit's, say), each
// row is measured for both in turns, run by run, so that a slower or
// quicker spell of the machine falls on both alike, and the other's time
// and the ratio of the two are shown beside it.
//
//   kiv_bench BUILD_DIR [RUNS [OTHER_BUILD_DIR]]
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iconv.h>
#include <sstream>
#include <string>
#include <vector>

#include "support/whole_file.h"
#include "support/exec_program.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_of(const std::function<void()>& f) {
    auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Program {
    std::string dir;
    void run(const std::vector<std::string>& args, const std::string& input_path) const {
        pid_t pid = fork();
        if (pid == 0) {
            int in = open(input_path.c_str(), O_RDONLY);
            int out = open("/dev/null", O_WRONLY);
            dup2(in, 0);
            dup2(out, 1);
            if (chdir(dir.c_str()) != 0) _exit(127);
            exec_program(dir + "kiv", args);
        }
        wait_for(pid, input_path);
    }
    // The same with the input's bytes written into a pipe as fast as kiv
    // takes them, as another program would feed it.
    void run_piped(const std::vector<std::string>& args, const std::string& input_path) const {
        std::string input = read_file(input_path);
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) std::exit(1);
        std::string output = dir + "piped.out";
        pid_t pid = fork();
        if (pid == 0) {
            int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(pipe_fds[0], 0);
            dup2(out, 1);
            close(pipe_fds[0]);
            close(pipe_fds[1]);
            if (chdir(dir.c_str()) != 0) _exit(127);
            exec_program(dir + "kiv", args);
        }
        close(pipe_fds[0]);
        size_t done = 0;
        while (done < input.size()) {
            ssize_t n = write(pipe_fds[1], input.data() + done, input.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        close(pipe_fds[1]);
        wait_for(pid, input_path);
    }
    static void wait_for(pid_t pid, const std::string& input_path) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "kiv failed on %s\n", input_path.c_str());
            std::exit(1);
        }
    }
};

// The baseline: read a file and write its bytes to another, as plainly as
// the machine can.
void read_and_write(const std::string& from, const std::string& to) {
    int in = open(from.c_str(), O_RDONLY);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buf(1 << 16);
    ssize_t n;
    while ((n = read(in, buf.data(), buf.size())) > 0) {
        if (write(out, buf.data(), static_cast<size_t>(n)) != n) break;
    }
    close(in);
    close(out);
}

std::string header() { return std::string(504, ' ') + "05563218\r\n"; }

std::string document_of_lines(int lines) {
    std::string doc = header();
    const char cells[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ #;,.\"";
    for (int i = 0; i < lines; ++i) {
        for (int c = 0; c < 32; ++c) doc.push_back(cells[(i * 7 + c) % 32]);
        doc += "\r\n";
    }
    return doc;
}

std::string cp932(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string src = utf8, out;
    char* in = src.data();
    size_t left = src.size();
    std::vector<char> buf(src.size() * 2 + 16);
    char* o = buf.data();
    size_t room = buf.size();
    iconv(cd, &in, &left, &o, &room);
    iconv_close(cd);
    return std::string(buf.data(), static_cast<size_t>(o - buf.data()));
}

// A program directory of its own for a build's kiv and its tables.
Program program_of(const std::string& build, const std::string& dir) {
    Program p{dir};
    if (mkdir(dir.c_str(), 0700) != 0) std::exit(1);
    write_file(p.dir + "kiv", read_file(build + "kiv"));
    chmod((p.dir + "kiv").c_str(), 0755);
    for (const char* t : {"celmap.dat", "zen2zen.dat", "zen2num.dat", "translate_exceptions.txt", "reading_lexicon.dat"})
        if (access((build + t).c_str(), R_OK) == 0) write_file(p.dir + t, read_file(build + t));
    return p;
}

// One benchmark: a run of it on one program, timed, and the file its
// baseline reads and writes (in that program's directory).
struct Bench {
    std::string name;
    std::string unit;  // "s", or "ms" for a time shown in milliseconds
    double scale;      // what a run's time is divided by for the row
    std::function<double(const Program&)> run;
    std::string baseline_file;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kiv_bench BUILD_DIR [RUNS [OTHER_BUILD_DIR]]\n");
        return 2;
    }
    std::string build = std::string(argv[1]) + "/";
    int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    bool compare = argc > 3;
    char tmpl[] = "/tmp/kivbench.XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::vector<Program> programs{program_of(build, std::string(tmpl) + "/this/")};
    if (compare) programs.push_back(program_of(std::string(argv[3]) + "/", std::string(tmpl) + "/other/"));
    auto write_all = [&](const std::string& name, const std::string& bytes) {
        for (const Program& p : programs) write_file(p.dir + name, bytes);
    };
    std::string scratch = std::string(tmpl) + "/baseline.out";
    std::vector<Bench> benches;

    // A command's own time: a run with it less a run without it (the
    // editor started and quit).
    auto command_time = [](const std::function<void()>& prepare, const std::function<void()>& with,
                           const std::function<void()>& without) {
        prepare();
        double w = seconds_of(with);
        prepare();
        return w - seconds_of(without);
    };

    // 1. Typing 9999 lines of 32 cells into a new document, and saving it.
    {
        std::string typed = "a\n";
        const char* cells[] = {"1", "12", "14", "145", "15", "124", "1245", "125", "24", "245", "0"};
        long total = 9999L * 32, n = 0;
        while (n < total) {
            std::string line;
            for (int c = 0; c < 40 && n < total; ++c, ++n) {
                line += cells[n % 11];
                line += '.';
            }
            typed += line + "\n";
        }
        typed += "-s\n-q\n";
        write_all("typing.in", typed);
        benches.push_back({"type 9999 lines of 32 cells, save", "s", 1, [](const Program& p) {
                               unlink((p.dir + "new.bse").c_str());
                               return seconds_of([&] { p.run({"new.bse"}, p.dir + "typing.in"); });
                           }, "new.bse"});
    }

    // 1b. Typing 9999 lines through a pipe, one typed line a document line,
    // and quitting without a save: what an idle wait for input costs when
    // the input never pauses.
    {
        std::string typed = "a\n";
        const char* cells[] = {"1", "12", "14", "145", "15", "124", "1245", "125", "24", "245", "0"};
        for (int line = 0; line < 9999; ++line) {
            for (int c = 0; c < 31; ++c) {
                typed += cells[(line + c) % 11];
                typed += '.';
            }
            typed += "/\n";
        }
        typed += "-q\n";
        write_all("piped.in", typed);
        benches.push_back({"type 9999 lines through a pipe, quit", "s", 1, [](const Program& p) {
                               unlink((p.dir + "piped.bse").c_str());
                               return seconds_of([&] { p.run_piped({"piped.bse"}, p.dir + "piped.in"); });
                           }, "piped.in"});
    }

    // 2. 1000 mixed commands on a document of 9999 lines.
    {
        write_all("big.bse", document_of_lines(9999));
        std::string commands;
        const char* mix[] = {"*\n", "**\n", "-r\n+\n-\n7\n4\n**\nrr\n", "-3\n", "-.\n", "**3\n",
                             "*-\n", "-r200\n6\n1\nrr\n", "-05\n", "-.\n"};
        for (int i = 0; i < 1000; ++i) commands += mix[i % 10];
        write_all("commands.in", "a\n" + commands + "-q\n");
        write_all("idle.in", "a\n-q\n");
        benches.push_back({"one command on 9999 lines (of 1000)", "ms", 1000, [&](const Program& p) {
                               return command_time([] {}, [&] { p.run({"big.bse"}, p.dir + "commands.in"); },
                                                   [&] { p.run({"big.bse"}, p.dir + "idle.in"); });
                           }, "big.bse"});
    }

    // 3. Text import of 1 MB of kana text.
    size_t import_row = benches.size();
    {
        std::string sentence = cp932(
            "きょうは　とても　よい　てんきです。がっこうへ　いく　みちで、ちいさな　ねこを　みました。"
            "「コーヒーを　ください」と　いいました。ぴかぴかの　じてんしゃに　のって、しゅっぱつ！\n");
        std::string text;
        while (text.size() < (1 << 20)) text += sentence;
        write_all("kana.txt", text);
        write_all("import.in", "a\n<kana.txt;z\n-q\n");
        benches.push_back({"text import of 1 MB of kana", "ms", 1, [&](const Program& p) {
                               auto empty = [&] { write_file(p.dir + "empty.bse", ""); };
                               return command_time(empty, [&] { p.run({"empty.bse"}, p.dir + "import.in"); },
                                                   [&] { p.run({"empty.bse"}, p.dir + "idle.in"); });
                           }, "kana.txt"});
    }

    // 4. Text export of a document of 9999 lines.
    {
        write_all("export.in", "a\n>out.txt;y\n-q\n");
        benches.push_back({"text export of 9999 lines", "ms", 1, [&](const Program& p) {
                               return command_time([] {}, [&] { p.run({"big.bse"}, p.dir + "export.in"); },
                                                   [&] { p.run({"big.bse"}, p.dir + "idle.in"); });
                           }, "big.bse"});
    }

#ifdef KIV_HAVE_MECAB
    // 5. A word list of 80,000 entries, loaded for one translating import
    // (;k) of a short text, against the same import with an empty list.
    {
        struct Kanji {
            const char* written;
            const char* reading;
        };
        const Kanji kanji[] = {
            {"山", "サン"}, {"川", "セン"}, {"田", "デン"}, {"森", "シン"}, {"林", "リン"}, {"海", "カイ"},
            {"空", "クウ"}, {"雨", "ウ"}, {"雪", "セツ"}, {"風", "フウ"}, {"花", "カ"}, {"草", "ソウ"},
            {"木", "モク"}, {"石", "セキ"}, {"金", "キン"}, {"銀", "ギン"}, {"鉄", "テツ"}, {"火", "カ"},
            {"水", "スイ"}, {"土", "ド"}, {"東", "トウ"}, {"西", "セイ"}, {"南", "ナン"}, {"北", "ホク"},
            {"春", "シュン"}, {"夏", "カ"}, {"秋", "シュウ"}, {"冬", "トウ"}, {"朝", "チョウ"}, {"昼", "チュウ"},
            {"夜", "ヤ"}, {"星", "セイ"}, {"月", "ゲツ"}, {"日", "ニチ"}, {"光", "コウ"}, {"声", "セイ"},
            {"音", "オン"}, {"色", "ショク"}, {"赤", "セキ"}, {"青", "セイ"}, {"白", "ハク"}, {"黒", "コク"},
            {"馬", "バ"}, {"牛", "ギュウ"}};
        const int n = static_cast<int>(sizeof kanji / sizeof kanji[0]);
        std::string list;
        for (int i = 0; i < 80000; ++i) {
            const Kanji& a = kanji[i / (n * n)];
            const Kanji& b = kanji[i / n % n];
            const Kanji& c = kanji[i % n];
            list += std::string(a.written) + b.written + c.written + "\t" + a.reading + b.reading + c.reading + "\n";
        }
        // The word lists are looked for under XDG_CONFIG_HOME.
        for (const Program& p : programs) {
            for (const char* dir : {"words", "words/kiv", "nowords", "nowords/kiv"}) mkdir((p.dir + dir).c_str(), 0700);
        }
        write_all("words/kiv/words.txt", list);
        write_all("nowords/kiv/words.txt", "");
        write_all("short.txt", "山川田と森林海を見た。\n東西南の空に星月日が光る。\n");
        write_all("translate.in", "a\n<short.txt;k\n-q\n");
        benches.push_back({"word list of 80,000 entries, one ;k", "ms", 1, [&](const Program& p) {
                               const char* before = std::getenv("XDG_CONFIG_HOME");
                               std::string kept = before ? before : "";
                               auto import_with = [&](const char* config) {
                                   setenv("XDG_CONFIG_HOME", (p.dir + config).c_str(), 1);
                                   p.run({"empty.bse"}, p.dir + "translate.in");
                               };
                               auto empty = [&] { write_file(p.dir + "empty.bse", ""); };
                               double t = command_time(empty, [&] { import_with("words"); },
                                                       [&] { import_with("nowords"); });
                               if (before) {
                                   setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
                               } else {
                                   unsetenv("XDG_CONFIG_HOME");
                               }
                               return t;
                           }, "words/kiv/words.txt"});
    }
#endif

    // Every row: its runs for each program in turns with the baseline.
    struct Row {
        double seconds, baseline, other;
    };
    std::vector<Row> rows;
    for (const Bench& b : benches) {
        std::vector<double> mine, baselines, others;
        std::string file = programs[0].dir + b.baseline_file;
        for (int i = 0; i < runs; ++i) {
            mine.push_back(b.run(programs[0]) / b.scale);
            if (compare) others.push_back(b.run(programs[1]) / b.scale);
            baselines.push_back(seconds_of([&] { read_and_write(file, scratch); }));
        }
        rows.push_back({median(mine), median(baselines), compare ? median(others) : 0});
    }
    const std::string& text_path = programs[0].dir + "kana.txt";

    // Where liblouis is installed: the same text through lou_translate.  The
    // kanji braille table writes dot patterns, which need the Unicode
    // display table.  A run that fails is not timed.
    double louis = -1;
    bool louis_failed = false;
    if (std::system("command -v lou_translate >/dev/null 2>&1") == 0) {
        std::string utf8_text = std::string(tmpl) + "/kana.utf8";
        std::string louis_out = std::string(tmpl) + "/kana.louis";
        std::string cmd = "iconv -f CP932 -t UTF-8 '" + text_path + "' > '" + utf8_text + "'";
        if (std::system(cmd.c_str()) == 0) {
            std::string run = "lou_translate --forward unicode.dis,ja-kantenji.utb < '" + utf8_text +
                              "' > '" + louis_out + "' 2>/dev/null";
            std::vector<double> t;
            for (int i = 0; i < runs; ++i) {
                t.push_back(seconds_of([&] {
                    if (std::system(run.c_str()) != 0) louis_failed = true;
                }));
            }
            louis = median(t);
            if (read_file(louis_out).empty()) louis_failed = true;
        }
    }

    std::printf("%-40s %12s %12s %8s", "benchmark (median)", "time", "baseline", "ratio");
    if (compare) std::printf(" %12s %8s", "other kiv", "vs other");
    std::printf("\n");
    for (size_t i = 0; i < benches.size(); ++i) {
        const Bench& b = benches[i];
        const Row& r = rows[i];
        double scale = b.unit == "ms" ? 1000 : 1;
        std::printf("%-40s %9.3f %-2s %9.3f %-2s %8.2f", b.name.c_str(), r.seconds * scale, b.unit.c_str(),
                    r.baseline * scale, b.unit.c_str(), r.seconds / r.baseline);
        if (compare) std::printf(" %9.3f %-2s %8.2f", r.other * scale, b.unit.c_str(), r.seconds / r.other);
        std::printf("\n");
    }
    if (louis_failed) {
        std::printf("(lou_translate with unicode.dis,ja-kantenji.utb failed: no liblouis row)\n");
    } else if (louis >= 0) {
        std::printf("%-40s %9.3f %-2s %9.3f %-2s %8.2f\n", "  liblouis lou_translate, same text", louis * 1000,
                    "ms", rows[import_row].baseline * 1000, "ms", louis / rows[import_row].baseline);
    } else {
        std::printf("(liblouis not installed: no lou_translate row)\n");
    }
    std::string cleanup = std::string("rm -rf '") + tmpl + "'";
    if (std::system(cleanup.c_str()) != 0) {
        std::fprintf(stderr, "kiv_bench: could not remove %s\n", tmpl);
        return 1;
    }
    return 0;
}
