// The translator: the pipeline that takes a line through the stages, in
// the order text goes through them: normalisation and analysis
// (normalise.cpp, analysis.cpp, dictionary.cpp, with the exceptions of
// exceptions.cpp kept whole), units (units.cpp, whose table calls the
// rules of readings.cpp, kana_words.cpp, compounds.cpp, numbers.cpp,
// latin.cpp and marks.cpp), spacing (spacing.cpp) and cells (cells.cpp).
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <climits>
#include <unistd.h>

#include "translate/explain.h"
#include "translate/internal.h"
#include "translate/spacing.h"
#include "translate/units.h"

namespace translate {

// Turns a line of Japanese text into braille cells, a kana reading or a trace of the rules, and
// opens the engine that does so. The three outputs share one path, units_and_blanks, which
// analyses the line, builds units from the tokens and decides the blanks between them; they differ
// only in how they render the result. The analysis, units, blanks and guesses are members
// overwritten by the next line, so one engine handles one line at a time. init must succeed before
// any line is run, and open_engine sees to that. run_stages takes the same steps from units on for
// an analysis that the caller supplies.
void build_units(UnitContext& c);

namespace {

// error must not be null, since a failed open writes to it. An empty file counts as success and
// gives an empty text.
bool read_file(const std::string& path, std::string& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// The directory of the running program, ending in '/'.
std::string program_dir() {
    char path[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    // On failure the empty result makes the default table names relative to the current directory.
    if (n <= 0) return std::string();
    std::string full(path, static_cast<size_t>(n));
    // Keeps the slash: /usr/bin/tool has its last one at index 8, so nine characters remain,
    // /usr/bin/.
    return full.substr(0, full.rfind('/') + 1);
}

class Impl : public Engine {
public:
    Impl() : lexicon_(analyser_) {}
    bool init(const Options& options, std::string* error);

    bool add_entries(std::string_view text, const std::string& name, std::string* error) override {
        return exceptions_.add(text, name, error);
    }
    Line translate_line(std::string_view utf8_text) override;
    std::vector<Token> analyse(std::string_view utf8_text) override;
    std::string reading_of(std::string_view utf8_text) override;
    std::string explain(std::string_view utf8_text) override;

private:
    void units_and_blanks(std::string_view utf8_text, std::vector<const char*>* blank_rules);
    Analyser analyser_;
    Exceptions exceptions_;
    // Holds a reference to analyser_, so it must stay declared after it.
    Lexicon lexicon_;
    Analysis analysis_;  // kept from line to line, for its allocations
    std::vector<Unit> units_;
    std::vector<int> blanks_;
    std::vector<Guess> guesses_;
};

bool Impl::init(const Options& options, std::string* error) {
    if (!analyser_.open(options.dicdir, error)) return false;
    // The reading lexicon beside the program, or KIV_READING_LEXICON's
    // ("none": without it).
    const char* lexicon = std::getenv("KIV_READING_LEXICON");
    // A variable that is set but empty gives the same empty path as "none".
    analyser_.open_lexicon(!lexicon ? program_dir() + "reading_lexicon.dat"
                           : std::strcmp(lexicon, "none") == 0 ? std::string() : std::string(lexicon));
    std::string path = options.exceptions;
    if (path.empty()) path = program_dir() + "translate_exceptions.txt";
    std::string text;
    if (!read_file(path, text, error)) {
        *error = "the exceptions table " + *error;
        return false;
    }
    // One bad entry here stops the whole opening, although add_entries keeps the good ones.
    if (!add_entries(text, path, error)) return false;
    // Loaded last because later entries win over earlier ones with the same surface.
    for (const std::string& u : options.user_tables) {
        if (!read_file(u, text, error)) return false;
        if (!add_entries(text, u, error)) return false;
    }
    return true;
}

void Impl::units_and_blanks(std::string_view utf8_text, std::vector<const char*>* blank_rules) {
    guesses_.clear();
    analyser_.run(utf8_text, exceptions_, analysis_);
    // Holds references to the members, so the rules fill units_ and guesses_ in place; units also
    // point at tokens inside analysis_, which must not change while they are in use.
    UnitContext c{analysis_, exceptions_, lexicon_, units_, guesses_};
    build_units(c);
    decide_blanks(units_, blanks_, blank_rules);
}

Line Impl::translate_line(std::string_view utf8_text) {
    units_and_blanks(utf8_text, nullptr);
    Line line = cells_of(units_, blanks_, analysis_.text, utf8_text.size());
    // Leaves guesses_ moved from; the clear at the start of units_and_blanks makes it usable
    // again.
    line.guesses = std::move(guesses_);
    trim_trailing_blanks(line);
    return line;
}

// Stops after the analysis: units_ and blanks_ still belong to an earlier line until
// units_and_blanks rebuilds them.
std::vector<Token> Impl::analyse(std::string_view utf8_text) {
    // The tokens' surfaces are views of the analysis's text: valid until
    // the next line.
    analyser_.run(utf8_text, exceptions_, analysis_);
    return analysis_.tokens;
}

std::string Impl::reading_of(std::string_view utf8_text) {
    units_and_blanks(utf8_text, nullptr);
    return reading_of_units(units_, blanks_);
}

std::string Impl::explain(std::string_view utf8_text) {
    std::vector<const char*> rules;
    units_and_blanks(utf8_text, &rules);
    std::string dictionaries = analyser_.dictionary_name();
    if (const char* reading = analyser_.reading_dictionary_name()) dictionaries += std::string(", readings ") + reading;
    return explain_units(dictionaries.c_str(), analysis_.tokens, units_, blanks_, rules);
}

}  // namespace

// blanks runs parallel to units, blanks[k] being those before unit k.
std::string reading_of_units(const std::vector<Unit>& units, const std::vector<int>& blanks) {
    std::u32string out;
    for (size_t k = 0; k < units.size(); ++k) {
        const Unit& u = units[k];
        if (u.pieces.empty()) continue;
        // However many blanks were decided, one is shown: 2 gives a single space, and the first
        // text gets none.
        if (!out.empty()) out.append(static_cast<size_t>(blanks[k] > 0 ? 1 : 0), U' ');
        for (const Piece& p : u.pieces) {
            if (p.blanks_before && !out.empty()) out += U' ';
            // A piece of ready cells has no text to show, so the unit's mark stands for it.
            if (p.kind == Piece::Cells) out += u.sym ? u.sym : U'?';
            else if (p.kind == Piece::Number) {
                // The text #3 comes out as ⠼3.
                for (char32_t c : p.text) out += c == U'#' ? U'⠼' : c;
            } else out += p.text;
        }
    }
    while (!out.empty() && out.back() == U' ') out.pop_back();
    return utf8(out);
}

// The returned units point into analysis.tokens, so the caller must keep the analysis alive and
// unchanged while using them. The guesses are dropped.
StagesResult run_stages(Analysis& analysis, const Exceptions& exceptions, Lexicon& lexicon) {
    StagesResult r;
    std::vector<Guess> guesses;
    UnitContext c{analysis, exceptions, lexicon, r.units, guesses};
    build_units(c);
    decide_blanks(r.units, r.blanks, &r.blank_rules);
    r.reading = reading_of_units(r.units, r.blanks);
    return r;
}

std::unique_ptr<Engine> open_engine(const Options& options, std::string* error) {
    auto impl = std::make_unique<Impl>();
    // A failed init destroys the half-opened engine here, leaving the caller null and the message
    // in error.
    if (!impl->init(options, error)) return nullptr;
    return impl;
}

std::unique_ptr<Translator> Translator::open(const Options& options, std::string* error) {
    return open_engine(options, error);
}

}  // namespace translate
