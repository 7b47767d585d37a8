// The translator: analysis with MeCab, then words, numbers, letters and
// marks, the spaces between them, and the cells.
#include "translate/internal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include <unistd.h>

#include <climits>

#ifdef KIV_HAVE_MECAB
#include <mecab.h>
#endif

namespace translate {

namespace {

// ---- characters

bool is_hira(char32_t c) { return (c >= 0x3041 && c <= 0x3096) || c == U'ゝ' || c == U'ゞ'; }
bool is_kata(char32_t c) {
    return (c >= 0x30A1 && c <= 0x30FA) || c == U'ー' || c == U'ヽ' || c == U'ヾ';
}
bool o_u_vowel(char32_t c) {
    static constexpr std::u32string_view set = U"オコソトノホモヨロゴゾドボポョォウクスツヌフムユルグズヅブプュゥ";
    return set.find(c) != std::u32string_view::npos;
}
bool is_kanji(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x2FFFF) || c == U'々' || c == U'〆' || c == U'ヶ';
}
bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool is_upper(char32_t c) { return c >= U'A' && c <= U'Z'; }
int kanji_digit(char32_t c) {
    static const std::u32string_view d = U"〇一二三四五六七八九";
    size_t p = d.find(c);
    if (p != std::u32string_view::npos) return static_cast<int>(p);
    if (c == U'零') return 0;
    return -1;
}
bool is_numeral_char(char32_t c) {
    return is_digit(c) || kanji_digit(c) >= 0 || c == U'十' || c == U'百' || c == U'千' || c == U'万' ||
           c == U'億' || c == U'兆';
}
template <class P>
bool all_of(std::u32string_view s, P p) {
    if (s.empty()) return false;
    for (char32_t c : s)
        if (!p(c)) return false;
    return true;
}

int mora_of(std::u32string_view kana) {
    static const std::u32string_view small = U"ャュョァィゥェォヮ";
    int n = 0;
    for (char32_t c : kana)
        if (c != U' ' && small.find(c) == std::u32string_view::npos) ++n;
    return n;
}

std::u32string u32(std::string_view s) { return decode_utf8(s).chars; }

// ---- the exceptions table

enum class Context { None, AfterNoun, AfterNumber };

struct Entry {
    std::u32string surface;
    std::u32string reading;  // katakana, ' ' between words
    Context context = Context::None;
    Fields fields;
};

struct ClassFields {
    const char* name;
    Fields fields;
};

const std::vector<ClassFields>& entry_classes() {
    static const std::vector<ClassFields> c = {
        {"noun", {"名詞", "一般", "*", "*"}},
        {"name", {"名詞", "固有名詞", "一般", "*"}},
        {"surname", {"名詞", "固有名詞", "人名", "姓"}},
        {"given", {"名詞", "固有名詞", "人名", "名"}},
        {"place", {"名詞", "固有名詞", "地域", "一般"}},
        {"suffix", {"名詞", "接尾", "一般", "*"}},
        {"prefix", {"接頭詞", "名詞接続", "*", "*"}},
        {"verb", {"動詞", "自立", "*", "*"}},
        {"word", {"副詞", "一般", "*", "*"}},
        {"particle", {"助詞", "格助詞", "一般", "*"}},
    };
    return c;
}

// ---- units: what the spacing works on

enum Cls : uint8_t {
    NOUN, SURNAME, GIVEN, PERSON, PLACE, PROPER, FORMAL, AUXSTEM, SUFFIX, NAME_SUFFIX,
    PLACE_SUFFIX, COUNTER, PREFIX, VERB, VERB_DEP, ADJ, ADJ_DEP, AUX, PARTICLE, OTHER,
    NUMBER, LATIN, PHRASE, OPEN, CLOSE, PUNCT, ATTACH, WAVE, DASH, DOTS, MARK, GAP, BLANK
};

bool nounish(Cls c) {
    return c == NOUN || c == SURNAME || c == GIVEN || c == PERSON || c == PLACE || c == PROPER;
}
bool person(Cls c) { return c == SURNAME || c == GIVEN || c == PERSON; }

struct Piece {
    enum Kind { Kana, Number, Latin, Phrase, Cells } kind = Kana;
    std::u32string text;
    std::vector<uint8_t> cells;
    size_t src = 0;             // index in the normalised text
    bool per_char = false;      // character i of the text came from src + i
    int blanks_before = 0;      // blanks inside a unit (readings with spaces)
};

struct Unit {
    Cls cls = OTHER;
    const Token* tok = nullptr;
    std::vector<Piece> pieces;
    size_t begin = 0;
    bool space_before = false;
    int mora = 0;
    bool full = false;     // a unit of a compound that stands apart
    int after = 0;         // blanks after a mark
    char32_t sym = 0;      // the mark
    bool sentence_end = false;  // a closing mark after 。？！
};

Piece kana_piece(std::u32string text, size_t src) {
    Piece p;
    p.kind = Piece::Kana;
    p.text = std::move(text);
    p.src = src;
    return p;
}

Piece number_piece(std::u32string digits, size_t src) {
    Piece p = kana_piece(std::move(digits), src);
    p.kind = Piece::Number;
    return p;
}

// A unit of the class that begins where the token does.
Unit unit_of(Cls cls, const Token& t) {
    Unit u;
    u.cls = cls;
    u.begin = t.begin;
    u.space_before = t.space_before;
    return u;
}

// ---- numbers

struct Group {
    std::string digits;
    std::u32string unit;  // マン オク チョー, or empty
};

// A numeral written in kanji (or digits with 万 億 兆) as groups of digits.
std::vector<Group> numeral_groups(std::u32string_view s) {
    bool positional = false;
    for (char32_t c : s)
        if (c == U'十' || c == U'百' || c == U'千' || c == U'万' || c == U'億' || c == U'兆') positional = true;
    std::vector<Group> out;
    if (!positional) {
        Group g;
        for (char32_t c : s) g.digits.push_back(is_digit(c) ? static_cast<char>(c) : static_cast<char>('0' + kanji_digit(c)));
        out.push_back(g);
        return out;
    }
    unsigned long long small = 0, digit = 0;
    bool have_digit = false;
    auto flush_small = [&](std::u32string unit) {
        unsigned long long v = small + (have_digit ? digit : 0);
        if (v == 0 && !unit.empty()) v = 1;
        if (v != 0 || unit.empty()) out.push_back({std::to_string(v), std::move(unit)});
        small = digit = 0;
        have_digit = false;
    };
    for (char32_t c : s) {
        int d = is_digit(c) ? static_cast<int>(c - U'0') : kanji_digit(c);
        if (d >= 0) {
            digit = have_digit ? digit * 10 + static_cast<unsigned>(d) : static_cast<unsigned>(d);
            have_digit = true;
            if (digit > 100000000ULL) digit = 100000000ULL;
        } else if (c == U'十' || c == U'百' || c == U'千') {
            unsigned long long m = c == U'十' ? 10 : c == U'百' ? 100 : 1000;
            small += (have_digit ? digit : 1) * m;
            digit = 0;
            have_digit = false;
        } else {
            flush_small(c == U'万' ? U"マン" : c == U'億' ? U"オク" : U"チョー");
        }
    }
    if (small != 0 || have_digit || out.empty()) flush_small(U"");
    return out;
}

// The native readings of the days of the month 1-10 and 20.
std::u32string day_reading(const std::string& digits) {
    static const char32_t* const days[] = {U"ツイタチ", U"フツカ", U"ミッカ", U"ヨッカ", U"イツカ",
                                           U"ムイカ", U"ナノカ", U"ヨーカ", U"ココノカ", U"トオカ"};
    if (digits.size() == 1 && digits[0] >= '1' && digits[0] <= '9') return days[digits[0] - '1'];
    if (digits == "10") return days[9];
    if (digits == "20") return U"ハツカ";
    return {};
}

// Counters whose first sound changes after the number: the reading after
// 1, 6, 8 and 0, after 3, and after 4.
struct CounterSound {
    const char32_t* surface;
    const char32_t* p_form;
    const char32_t* after3;
    const char32_t* after4;
};
const CounterSound* counter_sound(std::u32string_view s) {
    static const CounterSound table[] = {
        {U"分", U"プン", U"プン", U"プン"}, {U"分間", U"プンカン", U"プンカン", U"プンカン"},
        {U"本", U"ポン", U"ボン", U"ホン"},
        {U"匹", U"ピキ", U"ビキ", U"ヒキ"}, {U"杯", U"パイ", U"バイ", U"ハイ"},
        {U"泊", U"パク", U"パク", U"パク"}, {U"発", U"パツ", U"パツ", U"パツ"},
        {U"歩", U"ポ", U"ポ", U"ホ"},       {U"階", nullptr, U"ガイ", nullptr},
        {U"軒", nullptr, U"ゲン", nullptr},  {U"足", nullptr, U"ゾク", nullptr},
        {U"敗", U"パイ", U"パイ", U"ハイ"},
    };
    for (const CounterSound& c : table)
        if (s == c.surface) return &c;
    return nullptr;
}

// ---- symbols

struct Mark {
    char32_t c;
    Cls cls;
    std::vector<const char*> cells;
    int after;
};

const Mark* mark_of(char32_t c) {
    static const std::vector<Mark> marks = {
        {U'。', PUNCT, {"256"}, 2}, {U'.', PUNCT, {"256"}, 2}, {U'、', PUNCT, {"56"}, 1},
        {U',', PUNCT, {"56"}, 1},   {U'?', PUNCT, {"26"}, 2},  {U'!', PUNCT, {"235"}, 2},
        {U'・', PUNCT, {"5"}, 1},
        {U'「', OPEN, {"36"}, 0},   {U'」', CLOSE, {"36"}, 0}, {U'『', OPEN, {"56", "36"}, 0},
        {U'』', CLOSE, {"36", "23"}, 0}, {U'(', OPEN, {"2356"}, 0}, {U')', CLOSE, {"2356"}, 0},
        {U'“', OPEN, {"36"}, 0},    {U'”', CLOSE, {"36"}, 0},  {U'‘', OPEN, {"36"}, 0},
        {U'’', CLOSE, {"36"}, 0},
        {U'[', OPEN, {"5", "2356"}, 0}, {U']', CLOSE, {"2356", "2"}, 0},
        {U'{', OPEN, {"5", "2356"}, 0}, {U'}', CLOSE, {"2356", "2"}, 0},
        {U'【', OPEN, {"5", "2356"}, 0}, {U'】', CLOSE, {"2356", "2"}, 0},
        {U'〔', OPEN, {"5", "2356"}, 0}, {U'〕', CLOSE, {"2356", "2"}, 0},
        {U'〈', OPEN, {"5", "2356"}, 0}, {U'〉', CLOSE, {"2356", "2"}, 0},
        {U'《', OPEN, {"5", "2356"}, 0}, {U'》', CLOSE, {"2356", "2"}, 0},
        {U'［', OPEN, {"5", "2356"}, 0}, {U'］', CLOSE, {"2356", "2"}, 0},
        {kWave, WAVE, {"36", "36"}, 0}, {U'―', DASH, {"25", "25"}, 1},
        {U'…', DOTS, {"2", "2", "2"}, 1}, {U'→', DASH, {"25", "25", "135"}, 1},
        {U'←', DASH, {"246", "25", "25"}, 1}, {U'※', MARK, {"35", "35"}, 1},
        {U'%', ATTACH, {"56", "1234"}, 0}, {U'&', ATTACH, {"56", "12346"}, 0},
        {U'#', ATTACH, {"56", "146"}, 0},  {U'*', ATTACH, {"56", "16"}, 0},
        {U'@', ATTACH, {"56", "246"}, 0},  {U'/', ATTACH, {"34"}, 0},
        {U':', ATTACH, {"5", "2"}, 0},     {U'-', ATTACH, {"36"}, 0},
        {U'○', NOUN, {"6", "1356", "2"}, 0}, {U'●', NOUN, {"6", "1356", "23"}, 0},
        {U'◎', NOUN, {"6", "1356", "256"}, 0}, {U'□', NOUN, {"6", "1256", "2"}, 0},
        {U'■', NOUN, {"6", "1256", "23"}, 0}, {U'△', NOUN, {"6", "156", "2"}, 0},
        {U'▲', NOUN, {"6", "156", "23"}, 0}, {U'▽', NOUN, {"56", "156", "2"}, 0},
        {U'▼', NOUN, {"56", "156", "23"}, 0}, {U'◇', NOUN, {"46", "1236", "2"}, 0},
        {U'◆', NOUN, {"46", "1236", "23"}, 0}, {U'☆', NOUN, {"56", "2346", "2"}, 0},
        {U'★', NOUN, {"56", "2346", "23"}, 0}, {U'×', NOUN, {"56", "16", "2"}, 0},
    };
    static const std::unordered_map<char32_t, const Mark*> index = [] {
        std::unordered_map<char32_t, const Mark*> m;
        for (const Mark& k : marks) m[k.c] = &k;
        return m;
    }();
    auto it = index.find(c);
    return it == index.end() ? nullptr : it->second;
}

// Characters with no braille form that are left out.
bool droppable_symbol(char32_t c) {
    if (c < 0x80) return true;  // ASCII signs not in the marks table
    return (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0x200D || (c >= 0xFF00 && c <= 0xFFEF);
}

// ---- the engine

class Impl : public Engine {
public:
    ~Impl() override;
    bool init(const Options& options, std::string* error);

    bool add_entries(std::string_view text, const std::string& name, std::string* error) override;
    Line translate_line(std::string_view utf8_text) override;
    std::vector<Token> analyse(std::string_view utf8_text) override;
    std::string reading_of(std::string_view utf8_text) override;

private:
    struct Work {
        Text raw;
        Text text;
        std::string mecab_input;        // the normalised text, UTF-8
        std::vector<size_t> char_of;    // byte of mecab_input -> character
        std::vector<Token> tokens;
        std::vector<Unit> units;
        std::vector<Guess> guesses;
    };
    void prepare(std::string_view utf8_text, Work& w);
    void tokenize(Work& w);
    void parse_chunk(Work& w, size_t begin, size_t end);
    void build_units(Work& w);
    void word_unit(Work& w, const Token& t, std::vector<Unit>& out);
    void guess_unit(Work& w, const Token& t, std::u32string_view s, size_t begin, std::vector<Unit>& out);
    std::u32string char_reading(char32_t c);
    std::u32string single_word(std::u32string_view text, bool need_noun, bool* proper = nullptr,
                               std::u32string* raw = nullptr);
    std::u32string split_katakana(std::u32string_view surface, uint32_t cuts);
    std::u32string split_compound(std::u32string_view surface, const std::u32string& reading,
                                  const std::u32string& raw);
    void decide_blanks(Work& w, std::vector<int>& blanks);
    Line cells_of(Work& w, const std::vector<int>& blanks, std::string_view original);

    Work work_;
    std::vector<int> blanks_;
    std::vector<Entry> entries_;
    std::unordered_map<char32_t, std::vector<size_t>> by_first_;  // plain entries
    std::unordered_map<std::u32string, size_t> contextual_;       // by surface
    std::unordered_map<std::u32string, size_t> by_key_;           // by surface and context
    std::unordered_map<char32_t, int> contextual_first_;          // their first characters
    std::unordered_map<char32_t, std::u32string> char_cache_;
    std::unordered_map<std::u32string, std::u32string> compound_cache_;
#ifdef KIV_HAVE_MECAB
    mecab_t* tagger_ = nullptr;
    mecab_lattice_t* lattice_ = nullptr;
    mecab_lattice_t* lookup_lattice_ = nullptr;
#endif
};

Impl::~Impl() {
#ifdef KIV_HAVE_MECAB
    if (lookup_lattice_) mecab_lattice_destroy(lookup_lattice_);
    if (lattice_) mecab_lattice_destroy(lattice_);
    if (tagger_) mecab_destroy(tagger_);
#endif
}

[[maybe_unused]] bool read_file(const std::string& path, std::string& out, std::string* error) {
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
[[maybe_unused]] std::string program_dir() {
    char path[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    if (n <= 0) return std::string();
    std::string full(path, static_cast<size_t>(n));
    return full.substr(0, full.rfind('/') + 1);
}

[[maybe_unused]] bool usable_dicdir(const std::string& dir) {
    std::ifstream f(dir + "/sys.dic", std::ios::binary);
    return static_cast<bool>(f);
}

bool Impl::init(const Options& options, std::string* error) {
#ifndef KIV_HAVE_MECAB
    (void)options;
    *error = "translation needs MeCab, and this kiv was built without it "
             "(install libmecab-dev and mecab-ipadic-utf8, then build again)";
    return false;
#else
    std::vector<std::string> dirs;
    if (!options.dicdir.empty()) {
        dirs.push_back(options.dicdir);
    } else {
        if (const char* env = std::getenv("KIV_MECAB_DICDIR")) dirs.push_back(env);
        dirs.push_back("/var/lib/mecab/dic/ipadic-utf8");
#ifdef KIV_MECAB_DICDIR
        dirs.push_back(std::string(KIV_MECAB_DICDIR) + "/ipadic-utf8");
        dirs.push_back(KIV_MECAB_DICDIR);
#endif
        dirs.push_back("/usr/lib/x86_64-linux-gnu/mecab/dic/ipadic-utf8");
        dirs.push_back("/usr/share/mecab/dic/ipadic");
        dirs.push_back("/usr/lib/mecab/dic/ipadic-utf8");
    }
    std::string dir;
    for (const std::string& d : dirs)
        if (usable_dicdir(d)) {
            dir = d;
            break;
        }
    if (dir.empty()) {
        *error = "no MeCab dictionary found (tried " + dirs.front() +
                 " and others); install mecab-ipadic-utf8";
        return false;
    }
    // The dictionary's own dicrc serves as the resource file, so that no
    // mecabrc is needed.
    std::string arg = "-r " + dir + "/dicrc -d " + dir;
    tagger_ = mecab_new2(arg.c_str());
    if (!tagger_) {
        *error = std::string("MeCab could not open the dictionary in ") + dir + ": " + mecab_strerror(nullptr);
        return false;
    }
    const mecab_dictionary_info_t* info = mecab_dictionary_info(tagger_);
    if (!info || (std::strcmp(info->charset, "utf-8") != 0 && std::strcmp(info->charset, "utf8") != 0 &&
                  std::strcmp(info->charset, "UTF-8") != 0)) {
        *error = "the MeCab dictionary in " + dir + " is not UTF-8";
        return false;
    }
    lattice_ = mecab_lattice_new();
    lookup_lattice_ = mecab_lattice_new();
    if (!lattice_ || !lookup_lattice_) {
        *error = "MeCab could not make a lattice";
        return false;
    }
    std::string path = options.exceptions;
    if (path.empty()) path = program_dir() + "translate_exceptions.txt";
    std::string text;
    if (!read_file(path, text, error)) {
        *error = "the exceptions table " + *error;
        return false;
    }
    if (!add_entries(text, path, error)) return false;
    for (const std::string& u : options.user_tables) {
        if (!read_file(u, text, error)) return false;
        if (!add_entries(text, u, error)) return false;
    }
    return true;
#endif
}

bool Impl::add_entries(std::string_view text, const std::string& name, std::string* error) {
    bool ok = true;
    size_t line_no = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        // Fields, between blanks: surface, reading ('_' for a blank between
        // words), and the class if any.
        std::vector<std::string_view> fields;
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
            if (j > i) fields.push_back(line.substr(i, j - i));
            i = j;
        }
        if (fields.empty()) continue;
        auto bad = [&](const std::string& why) {
            if (ok) *error = name + ":" + std::to_string(line_no) + ": " + why;
            ok = false;
        };
        if (fields.size() < 2 || fields.size() > 3) {
            bad("an entry is: surface reading [class]");
            continue;
        }
        Entry e;
        std::string_view surface = fields[0];
        if (surface[0] == '+') {
            e.context = Context::AfterNoun;
            surface.remove_prefix(1);
        } else if (surface[0] == '~') {
            e.context = Context::AfterNumber;
            surface.remove_prefix(1);
        }
        e.surface = normalize(decode_utf8(surface)).chars;
        bool kana = true;
        for (char32_t c : u32(fields[1])) {
            char32_t k = to_katakana(c);
            if (k == U'_') k = U' ';
            else if (!is_kata(k)) kana = false;
            e.reading.push_back(k);
        }
        if (!kana) {
            bad("the reading must be kana, with _ between words");
            continue;
        }
        std::string_view cls = fields.size() == 3 ? fields[2] : std::string_view("noun");
        if (e.context == Context::AfterNoun || e.context == Context::AfterNumber) {
            if (fields.size() < 3) cls = "suffix";
        }
        const ClassFields* cf = nullptr;
        for (const ClassFields& c : entry_classes())
            if (cls == c.name) cf = &c;
        if (!cf) {
            bad("unknown class " + std::string(cls));
            continue;
        }
        if (e.surface.empty() || e.reading.empty()) {
            bad("empty surface or reading");
            continue;
        }
        e.fields = cf->fields;
        size_t index;
        // A later entry with the same surface and context replaces the
        // earlier one.
        std::u32string key = e.surface;
        key.push_back(static_cast<char32_t>(e.context));
        auto [at, added] = by_key_.emplace(key, entries_.size());
        if (!added) {
            index = at->second;
            entries_[index] = e;
        } else {
            entries_.push_back(e);
            index = entries_.size() - 1;
            if (e.context == Context::None) by_first_[e.surface[0]].push_back(index);
        }
        if (e.context != Context::None) {
            contextual_[e.surface] = index;
            contextual_first_[e.surface[0]] = 1;
        }
    }
    // Longest surfaces first, so that the longest match wins.
    for (auto& [c, v] : by_first_)
        std::stable_sort(v.begin(), v.end(),
                         [&](size_t a, size_t b) { return entries_[a].surface.size() > entries_[b].surface.size(); });
    return ok;
}

// One character in UTF-8 at out (room for four bytes); the byte count.
size_t encode_utf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

void Impl::prepare(std::string_view utf8_text, Work& w) {
    decode_utf8(utf8_text, w.raw);
    normalize(w.raw, w.text);
    // The analyser's input and, for each of its bytes, the character it
    // belongs to: written through pointers into room for four bytes a
    // character, then cut to size.
    const size_t n = w.text.chars.size();
    w.mecab_input.resize(n * 4);
    w.char_of.resize(n * 4 + 1);
    char* out = w.mecab_input.data();
    size_t* of = w.char_of.data();
    size_t len = 0;
    for (size_t i = 0; i < n; ++i) {
        size_t k = encode_utf8(w.text.chars[i], out + len);
        for (size_t b = 0; b < k; ++b) of[len + b] = i;
        len += k;
    }
    of[len] = n;
    w.mecab_input.resize(len);
    w.char_of.resize(len + 1);
}

void Impl::tokenize(Work& w) {
    w.tokens.clear();
    const std::u32string& s = w.text.chars;
    // Long lines are analysed in pieces cut after a mark or a blank, so
    // that the analyser's lattice stays small.
    const size_t kChunk = 512;
    size_t begin = 0;
    while (begin < s.size()) {
        size_t end = s.size();
        if (end - begin > kChunk) {
            end = begin + kChunk;
            for (size_t k = end; k > begin + kChunk / 2; --k) {
                char32_t c = s[k - 1];
                if (c == U'。' || c == U'、' || c == U' ' || c == U'!' || c == U'?' || c == U'.') {
                    end = k;
                    break;
                }
            }
        }
        parse_chunk(w, begin, end);
        begin = end;
    }
}

// The comma-separated fields of a feature, in one pass.
[[maybe_unused]] void split_fields(const char* feature, Fields& f) {
    f.clear();
    // memchr over the known length: the features are read for every token.
    const char* start = feature;
    const char* end = feature + std::strlen(feature);
    while (f.size() < 9) {
        const void* c = std::memchr(start, ',', static_cast<size_t>(end - start));
        const char* p = c ? static_cast<const char*>(c) : end;
        f.push_back(std::string_view(start, static_cast<size_t>(p - start)));
        if (p == end) break;
        start = p + 1;
    }
}

void Impl::parse_chunk(Work& w, size_t begin, size_t end) {
#ifdef KIV_HAVE_MECAB
    // The first byte of a character in the MeCab input (char_of rises).
    auto first_byte = [&](size_t ch) {
        size_t lo = 0, hi = w.char_of.size() - 1;
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (w.char_of[mid] < ch) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    };
    const size_t b0 = first_byte(begin), b1 = first_byte(end);
    const char* base = w.mecab_input.data() + b0;
    mecab_lattice_set_sentence2(lattice_, base, b1 - b0);
    // Surfaces of the exceptions table are kept as whole tokens.
    std::vector<std::pair<size_t, size_t>> spans;  // characters [from, to)
    std::vector<size_t> span_entry;                // the entry of each span
    if (!by_first_.empty()) {
        for (size_t i = begin; i < end;) {
            auto it = by_first_.find(w.text.chars[i]);
            size_t matched = 0;
            if (it != by_first_.end()) {
                for (size_t e : it->second) {
                    const std::u32string& sf = entries_[e].surface;
                    if (i + sf.size() <= end && w.text.chars.compare(i, sf.size(), sf) == 0) {
                        matched = sf.size();
                        spans.push_back({i, i + sf.size()});
                        span_entry.push_back(e);
                        break;
                    }
                }
            }
            i += matched ? matched : 1;
        }
        auto byte_of = [&](size_t ch) { return first_byte(ch) - b0; };
        for (auto& sp : spans) {
            mecab_lattice_set_boundary_constraint(lattice_, byte_of(sp.first), MECAB_TOKEN_BOUNDARY);
            mecab_lattice_set_boundary_constraint(lattice_, byte_of(sp.second), MECAB_TOKEN_BOUNDARY);
        }
    }
    if (!mecab_parse_lattice(tagger_, lattice_)) {
        // The analyser failed: every character becomes a token of its own.
        for (size_t i = begin; i < end; ++i) {
            Token t;
            t.surface = std::u32string_view(w.text.chars).substr(i, 1);
            t.begin = i;
            t.unknown = true;
            w.tokens.push_back(std::move(t));
        }
        return;
    }
    size_t span_i = 0;
    for (const mecab_node_t* n = mecab_lattice_get_bos_node(lattice_); n; n = n->next) {
        if (n->stat == MECAB_BOS_NODE || n->stat == MECAB_EOS_NODE) continue;
        size_t off = static_cast<size_t>(n->surface - w.mecab_input.data());
        size_t ch = w.char_of[off];
        size_t ch_end = w.char_of[off + n->length];
        while (span_i < spans.size() && spans[span_i].second <= ch) ++span_i;
        if (span_i < spans.size() && spans[span_i].first <= ch && ch < spans[span_i].second) {
            // Inside an entry's surface: the first token stands for it.
            if (ch != spans[span_i].first) continue;
            const Entry& e = entries_[span_entry[span_i]];
            Token t;
            t.surface = e.surface;
            t.begin = ch;
            t.space_before = n->rlength > n->length;
            t.entry = static_cast<int>(span_entry[span_i]);
            t.f = e.fields;
            w.tokens.push_back(std::move(t));
            continue;
        }
        Token t;
        t.surface = std::u32string_view(w.text.chars).substr(ch, ch_end - ch);
        t.begin = ch;
        t.space_before = n->rlength > n->length;
        t.unknown = n->stat == MECAB_UNK_NODE;
        split_fields(n->feature, t.f);
        if (t.f.size() < 8 || t.f[7] == "*") t.unknown = true;
        // A long katakana noun: the places where it could be cut into two
        // nouns of the dictionary, read off the lattice (which holds every
        // word that begins where another ends), for the compound rule.
        if (n->stat == MECAB_NOR_NODE && t.surface.size() >= 6 && t.surface.size() < 32 &&
            n->length == 3 * t.surface.size() && t.pos() == "名詞" && (t.pos1() == "一般" || t.pos1() == "固有名詞") &&
            all_of(t.surface, is_kata)) {
            const size_t start = static_cast<size_t>(n->surface - base);
            auto noun = [&](size_t from, size_t to) {
                for (const mecab_node_t* m = mecab_lattice_get_begin_nodes(lattice_, from); m; m = m->bnext)
                    if (m->stat == MECAB_NOR_NODE && m->rlength == m->length && from + m->length == to &&
                        std::string_view(m->feature).compare(0, 7, "名詞,") == 0)
                        return true;
                return false;
            };
            for (size_t p = 3; p + 3 <= t.surface.size(); ++p)
                if (noun(start, start + 3 * p) && noun(start + 3 * p, start + n->length)) t.noun_cuts |= 1u << p;
        }
        w.tokens.push_back(std::move(t));
    }
#else
    (void)w;
    (void)begin;
    (void)end;
#endif
}

std::vector<Token> Impl::analyse(std::string_view utf8_text) {
    // The tokens' surfaces are views of the work space's text: valid until
    // the next line.
    Work& w = work_;
    prepare(utf8_text, w);
    tokenize(w);
    return w.tokens;
}

// The reading of one kanji alone, from the dictionary's entry for it.
// The braille reading of a text that the dictionary holds as one word of
// its own; empty when it does not.
std::u32string Impl::single_word(std::u32string_view text, bool need_noun, bool* proper, std::u32string* raw) {
    std::u32string r;
    if (proper) *proper = false;
    if (raw) raw->clear();
#ifdef KIV_HAVE_MECAB
    std::string s = utf8(text);
    mecab_lattice_set_sentence2(lookup_lattice_, s.data(), s.size());
    if (mecab_parse_lattice(tagger_, lookup_lattice_)) {
        for (const mecab_node_t* n = mecab_lattice_get_bos_node(lookup_lattice_); n; n = n->next) {
            if (n->stat == MECAB_BOS_NODE) continue;
            if (n->stat != MECAB_NOR_NODE || n->length != s.size()) break;
            Token t;
            t.surface = text;
            split_fields(n->feature, t.f);
            if (need_noun && t.pos() != "名詞") break;
            if (t.f.size() > 7 && t.f[7] != "*") r = braille_reading(t);
            if (proper) *proper = t.pos1() == "固有名詞";
            if (raw && !r.empty()) *raw = u32(t.f[7]);
            // 日本 is read ニホン, as in whole words.
            if (text.find(U"日本") != std::u32string_view::npos) {
                size_t nippon = r.find(U"ニッポン");
                if (nippon != std::u32string::npos) r.replace(nippon, 4, U"ニホン");
                nippon = raw ? raw->find(U"ニッポン") : std::u32string::npos;
                if (nippon != std::u32string::npos) raw->replace(nippon, 4, U"ニホン");
            }
            break;
        }
    }
#else
    (void)text;
    (void)need_noun;
#endif
    return r;
}

// The reading of one kanji alone, from the dictionary's entry for it.
std::u32string Impl::char_reading(char32_t c) {
    auto it = char_cache_.find(c);
    if (it != char_cache_.end()) return it->second;
    std::u32string r = single_word(std::u32string(1, c), false);
    // No entry for the kanji alone: the stem of a verb or adjective
    // written with it (含 from 含む, 応 from 応じる).
    static const char32_t* const endings[] = {U"む", U"く", U"う", U"る", U"す", U"つ", U"ぶ", U"ぐ",
                                              U"じる", U"ずる", U"する", U"い", U"しい", U"ける", U"める"};
    for (const char32_t* e : endings) {
        if (!r.empty()) break;
        std::u32string word = std::u32string(1, c) + e;
        std::u32string wr = single_word(word, false);
        std::u32string tail = katakana_of(e);
        if (wr.size() > tail.size() && wr.compare(wr.size() - tail.size(), tail.size(), tail) == 0)
            r = wr.substr(0, wr.size() - tail.size());
    }
    char_cache_[c] = r;
    return r;
}

// A compound noun that the dictionary holds whole (太平洋戦争, 情報処理) is
// split between its meaning units when both are full units (three morae,
// or two kanji) and each is a noun of the dictionary whose readings make
// up the compound's: a compound with rendaku (株式会社) does not add up and
// stays whole.
std::u32string Impl::split_compound(std::u32string_view surface, const std::u32string& reading,
                                    const std::u32string& raw_reading) {
    std::u32string key(surface);
    auto it = compound_cache_.find(key);
    if (it != compound_cache_.end()) return it->second;
    std::u32string result;
    // The parts are matched on the dictionary's readings, which keep ウ
    // where braille writes ー; the braille reading has the same length.
    const std::u32string& raw = raw_reading.size() == reading.size() ? raw_reading : reading;
    // A word read as a shorter word and a one-kanji element (大学院 + 生)
    // is of that shape, not of two words; a short name (京都大) and the
    // rest of a word (学) are not.
    bool short_name = false;
    std::u32string most = single_word(surface.substr(0, surface.size() - 1), true, &short_name);
    if (!most.empty() && !short_name && reading.size() > most.size() && reading.compare(0, most.size(), most) == 0 &&
        mora_of(std::u32string_view(reading).substr(most.size())) <= 2) {
        compound_cache_[key] = result;
        return result;
    }
    auto full = [](std::u32string_view part, const std::u32string& r) {
        int m = mora_of(r);
        return m >= 3 || (part.size() == 2 && m == 2);
    };
    // Both parts words of the dictionary first; then a first part or a
    // last part that is not one, taken as the rest of the reading.
    // The words at each cut, looked up once and only when needed (each
    // look-up is an analysis).
    struct Part {
        bool looked = false;
        std::u32string word, raw;
    };
    std::vector<Part> lefts(surface.size()), rights(surface.size());
    auto look = [&](std::vector<Part>& parts, size_t p, bool first) -> Part& {
        Part& part = parts[p];
        if (!part.looked) {
            part.looked = true;
            part.word = single_word(first ? surface.substr(0, p) : surface.substr(p), true, nullptr, &part.raw);
        }
        return part;
    };
    for (int pass = 0; pass < 3 && result.empty(); ++pass) {
        for (size_t p = 2; p + 2 <= surface.size() && result.empty(); ++p) {
            // The first part decides pass 0 and 2, the last part pass 1.
            std::u32string left, lraw, right, rraw;
            if (pass != 1) {
                Part& l = look(lefts, p, true);
                if (l.word.empty() || l.raw.size() >= raw.size() || raw.compare(0, l.raw.size(), l.raw) != 0) continue;
                left = l.word;
                lraw = l.raw;
            }
            {
                Part& r = look(rights, p, false);
                right = r.word;
                rraw = r.raw;
            }
            size_t cut;
            if (pass == 0) {
                if (left.empty() || right.empty() || raw.size() != lraw.size() + rraw.size() ||
                    raw.compare(0, lraw.size(), lraw) != 0 || raw.compare(lraw.size(), rraw.size(), rraw) != 0)
                    continue;
                cut = lraw.size();
            } else if (pass == 1) {
                // A first unit the dictionary has only inside longer words
                // (源氏 of 源氏物語) or reads otherwise alone (羽田 as the
                // surname ハタ), before a known word.
                if (right.empty() || rraw.size() >= raw.size() ||
                    raw.compare(raw.size() - rraw.size(), rraw.size(), rraw) != 0)
                    continue;
                cut = raw.size() - rraw.size();
                left = reading.substr(0, cut);
            } else {
                // A last unit that is no word alone (誕生日 is 誕生 + 日 to
                // the dictionary) after a known first word.  A last unit
                // that is a word but reads otherwise here (会社 in 株式会社,
                // ガイシャ) is not: that is rendaku.
                if (!right.empty() || left.empty() || lraw.size() >= raw.size() ||
                    raw.compare(0, lraw.size(), lraw) != 0)
                    continue;
                cut = lraw.size();
                right = reading.substr(cut);
            }
            // The units of the rest are full ones of three morae or more.
            if (pass > 0 && (mora_of(std::u32string_view(reading).substr(0, cut)) < 3 ||
                             mora_of(std::u32string_view(reading).substr(cut)) < 3))
                continue;
            if (!full(surface.substr(0, p), left) || !full(surface.substr(p), right)) continue;
            // Each part may be a compound of its own (関西 国際 空港).
            if (p >= 4) {
                std::u32string l = split_compound(surface.substr(0, p), left, raw.substr(0, cut));
                if (!l.empty()) left = l;
            }
            if (surface.size() - p >= 4) {
                std::u32string r = split_compound(surface.substr(p), right, raw.substr(cut));
                if (!r.empty()) right = r;
            }
            result = left + U" " + right;
        }
    }
    compound_cache_[key] = result;
    return result;
}

// A katakana compound the dictionary holds whole as a common or proper noun
// (トイレットペーパー, ガソリンスタンド) is split between its meaning units
// when both are common nouns of the dictionary of three morae or more.  A
// loanword held as a verbal noun (ダウンロード, サ変接続) is one word of the
// source language and is not split; the caller only asks for the others.
// `cuts` are the places where both parts are nouns of the dictionary.
std::u32string Impl::split_katakana(std::u32string_view surface, uint32_t cuts) {
    std::u32string key(surface);
    auto it = compound_cache_.find(key);
    if (it != compound_cache_.end()) return it->second;
    std::u32string result;
    static constexpr std::u32string_view no_start = U"ーッンャュョァィゥェォヮ";
    for (size_t p = 3; p + 3 <= surface.size() && p < 32; ++p) {
        if (!(cuts & (1u << p))) continue;
        std::u32string_view left = surface.substr(0, p), right = surface.substr(p);
        if (no_start.find(right[0]) != std::u32string_view::npos) continue;
        if (mora_of(left) < 3 || mora_of(right) < 3) continue;
        // Both common nouns, each taken alone: a first part that is a name
        // to the dictionary (アルファ of アルファベット) is no meaning unit.
        bool proper = false;
        if (single_word(left, true, &proper).empty() || proper) continue;
        if (single_word(right, true, &proper).empty() || proper) continue;
        result = std::u32string(left) + U" " + std::u32string(right);
        break;
    }
    compound_cache_[key] = result;
    return result;
}

// A word the dictionary does not know: read character by character.
void Impl::guess_unit(Work& w, const Token& t, std::u32string_view s, size_t begin, std::vector<Unit>& out) {
    Unit u;
    u.cls = NOUN;
    u.tok = &t;
    u.begin = begin;
    u.space_before = t.space_before;
    std::u32string reading;
    std::u32string prev;
    bool masked = false;
    for (char32_t c : s) {
        std::u32string r;
        if (c == U'々' || c == U'〻') r = prev;
        else if (is_hira(c) || is_kata(c)) r = katakana_of(std::u32string(1, c));
        else if (is_kanji(c)) r = char_reading(c);
        if (r.empty()) {
            r = std::u32string(1, kBad);
            masked = true;
        }
        reading += r;
        prev = r;
    }
    bool kanji = false;
    for (char32_t c : s) kanji = kanji || is_kanji(c);
    u.mora = mora_of(reading);
    u.full = u.mora >= 3 || (s.size() == 2 && u.mora == 2);
    if (!kanji && !masked) {
        // Kana read as written: nothing was guessed.
        u.pieces.push_back(kana_piece(std::move(reading), begin));
        out.push_back(std::move(u));
        return;
    }
    Guess g;
    for (char32_t c : s) append_utf8(g.word, c);
    std::u32string shown;
    for (char32_t c : reading) shown.push_back(c == kBad ? U'?' : c);
    g.reading = masked && shown.find_first_not_of(U'?') == std::u32string::npos ? "" : utf8(shown);
    g.offset = w.text.src[begin];
    w.guesses.push_back(std::move(g));
    u.mora = mora_of(reading);
    u.full = u.mora >= 3 || (s.size() == 2 && u.mora == 2);
    u.pieces.push_back(kana_piece(std::move(reading), begin));
    out.push_back(std::move(u));
}

Cls class_of(const Token& t) {
    std::string_view p = t.pos(), p1 = t.pos1(), p2 = t.pos2(), p3 = t.pos3();
    if (p == "名詞") {
        if (p1 == "固有名詞") {
            if (p2 == "人名") return p3 == "姓" ? SURNAME : p3 == "名" ? GIVEN : PERSON;
            if (p2 == "地域") return PLACE;
            return PROPER;
        }
        if (p1 == "非自立") {
            if (p2 == "助動詞語幹" || p2 == "形容動詞語幹") return AUXSTEM;
            if (t.surface == U"の" || t.surface == U"ん") return AUXSTEM;
            return FORMAL;
        }
        if (p1 == "接尾") {
            if (p2 == "人名") return NAME_SUFFIX;
            if (p2 == "地域") return PLACE_SUFFIX;
            if (p2 == "助数詞") return COUNTER;
            if (p2 == "助動詞語幹" || p2 == "特殊") return AUXSTEM;
            return SUFFIX;
        }
        if (p1 == "特殊") return AUXSTEM;
        return NOUN;
    }
    if (p == "接頭詞") return PREFIX;
    if (p == "動詞") return p1 == "非自立" ? VERB_DEP : p1 == "接尾" ? AUX : VERB;
    if (p == "形容詞") return p1 == "非自立" ? ADJ_DEP : p1 == "接尾" ? AUX : ADJ;
    if (p == "助動詞") return AUX;
    if (p == "助詞") return PARTICLE;
    return OTHER;
}

void fill_size(Unit& u, std::u32string_view surface) {
    u.mora = 0;
    for (const Piece& p : u.pieces) u.mora += mora_of(p.text);
    bool two_kanji = surface.size() == 2 && is_kanji(surface[0]) && is_kanji(surface[1]);
    u.full = u.mora >= 3 || (two_kanji && u.mora == 2);
}

// Splits a reading with blanks into pieces.
void add_reading(Unit& u, std::u32string_view reading, size_t src) {
    size_t i = 0;
    int blanks = 0;
    while (i <= reading.size()) {
        size_t j = reading.find(U' ', i);
        if (j == std::u32string_view::npos) j = reading.size();
        if (j > i) {
            Piece p = kana_piece(std::u32string(reading.substr(i, j - i)), src);
            p.blanks_before = blanks;
            u.pieces.push_back(std::move(p));
            blanks = 0;
        }
        if (j < reading.size()) blanks = 1;
        i = j + 1;
    }
}

// A dictionary word (or an entry of the exceptions table).
void Impl::word_unit(Work& w, const Token& t, std::vector<Unit>& out) {
    Unit u;
    u.tok = &t;
    u.begin = t.begin;
    u.space_before = t.space_before;
    u.cls = class_of(t);
    std::u32string r;
    if (t.entry >= 0) {
        r = entries_[t.entry].reading;
    } else {
        r = braille_reading(t);
        // 日本 is read ニホン; the dictionary has ニッポン in most words.
        size_t jp = t.surface.find(U"日本");
        size_t nippon = r.find(U"ニッポン");
        if (jp != std::u32string_view::npos && nippon != std::u32string::npos) r.replace(nippon, 4, U"ニホン");
        // The dictionary's own reading, for the compound rules only.
        auto raw_reading = [&]() {
            std::u32string raw = u32(t.reading());
            size_t at = raw.find(U"ニッポン");
            if (jp != std::u32string_view::npos && at != std::u32string::npos) raw.replace(at, 4, U"ニホン");
            return raw;
        };
        if (r.empty()) {
            guess_unit(w, t, t.surface, t.begin, out);
            out.back().cls = u.cls == OTHER ? NOUN : u.cls;
            return;
        }
        if (nounish(u.cls) && t.surface.size() >= 4 && all_of(t.surface, is_kanji) &&
            !std::any_of(t.surface.begin(), t.surface.end(), is_numeral_char)) {
            // The dictionary's reading is decoded only for a compound not
            // seen before.
            auto seen = compound_cache_.find(std::u32string(t.surface));
            std::u32string split =
                seen != compound_cache_.end() ? seen->second : split_compound(t.surface, r, raw_reading());
            if (!split.empty()) r = split;
        }
        if (t.noun_cuts && nounish(u.cls)) {
            std::u32string split = split_katakana(t.surface, t.noun_cuts);
            if (!split.empty()) r = split;
        }
        // A name with の inside (海の日, 勤労感謝の日): の is a particle and
        // what follows it a word of its own, when the reading ends in ノ and
        // the reading of that word (so not 天の川, アマノガワ).
        size_t no = t.pos1() == "固有名詞" ? t.surface.find(U'の') : std::u32string_view::npos;
        if (no != std::u32string_view::npos && no > 0 && no + 1 < t.surface.size() &&
            all_of(t.surface.substr(0, no), is_kanji)) {
            std::u32string raw = raw_reading();
            std::u32string rraw;
            std::u32string right = single_word(t.surface.substr(no + 1), true, nullptr, &rraw);
            if (!right.empty() && raw.size() == r.size() && raw.size() > rraw.size() + 1 &&
                raw.compare(raw.size() - rraw.size(), rraw.size(), rraw) == 0 && raw[raw.size() - rraw.size() - 1] == U'ノ') {
                size_t cut = raw.size() - rraw.size() - 1;
                std::u32string left = r.substr(0, cut);
                if (no >= 4) {
                    std::u32string l = split_compound(t.surface.substr(0, no), left, raw.substr(0, cut));
                    if (!l.empty()) left = l;
                }
                r = left + U"ノ " + right;
            }
        }
        // The compound particles that hold a verb (という, について, として
        // ...): the verb is a word of its own.
        if (u.cls == PARTICLE && t.pos2() == "連語" && r.size() >= 3 && (r[0] == U'ト' || r[0] == U'ニ'))
            r.insert(1, 1, U' ');
        // The volitional う after an お-row kana is a long vowel.
        if (u.cls == AUX && t.surface == U"う" && !out.empty() && !out.back().pieces.empty()) {
            const std::u32string& prev = out.back().pieces.back().text;
            static const std::u32string_view o_row = U"オコソトノホモヨロゴゾドボポョォ";
            if (!prev.empty() && o_row.find(prev.back()) != std::u32string_view::npos) r = U"ー";
        }
    }
    if (t.entry < 0 && all_of(t.surface, [](char32_t c) { return is_kata(c) || is_hira(c); }) &&
        r.size() == t.surface.size() && r.find(U' ') == std::u32string::npos) {
        Piece p = kana_piece(std::move(r), t.begin);
        p.per_char = true;
        u.pieces.push_back(std::move(p));
    } else if (!r.empty() && r.find(U' ') == std::u32string::npos) {
        u.pieces.push_back(kana_piece(std::move(r), t.begin));
    } else {
        add_reading(u, r, t.begin);
    }
    fill_size(u, t.surface);
    out.push_back(std::move(u));
}

bool token_is_numeral(const Token& t) {
    if (t.entry >= 0) return false;
    if (all_of(t.surface, is_digit)) return true;
    // A name written only in numerals (九十九 as a surname) is far rarer
    // than the number.
    return (t.pos1() == "数" || (t.pos1() == "固有名詞" && t.surface.size() >= 2)) && all_of(t.surface, is_numeral_char);
}

void Impl::build_units(Work& w) {
    std::vector<Unit>& out = w.units;
    out.clear();
    std::vector<Token>& tk = w.tokens;
    const size_t n = tk.size();
    for (size_t i = 0; i < n; ++i) {
        const Token& t = tk[i];
        const std::u32string_view s = t.surface;

        // Contextual entries of the exceptions table.
        if (t.entry < 0 && !contextual_.empty() && !s.empty() && contextual_first_.count(s[0])) {
            auto it = contextual_.find(std::u32string(s));
            if (it != contextual_.end() && !out.empty()) {
                const Entry& e = entries_[it->second];
                Cls prev = out.back().cls;
                bool fits = e.context == Context::AfterNumber ? (prev == NUMBER || prev == ATTACH)
                                                              : (nounish(prev) || prev == SUFFIX);
                if (fits && !t.space_before) {
                    tk[i].entry = static_cast<int>(it->second);
                    tk[i].f = e.fields;
                    word_unit(w, tk[i], out);
                    continue;
                }
            }
        }

        // A token that begins with a small kana (り + ょこう from りょこう):
        // the analyser cut a sound in two.  Its kana go on with the word
        // before, as written; with no pronunciation to go by, an う after
        // an お- or う-row kana is taken as the long vowel.
        // A word written in hiragana that the analyser cut into pieces
        // it cannot begin with (がっ + こう, べ + ん + きょう: a particle,
        // an auxiliary or a dependent verb first in a word, or a filler
        // before a noun, え + いが): the pieces are one word, read as
        // written, an う after an お- or う-row kana taken as the long vowel.
        if (!s.empty() && s.size() <= 2 && is_hira(s[0]) && i + 1 < n && t.entry < 0 && all_of(s, is_hira) &&
            (i == 0 || t.space_before || tk[i - 1].surface.empty() ||
             !(is_hira(tk[i - 1].surface.back()) || is_kanji(tk[i - 1].surface.back()) || is_kata(tk[i - 1].surface.back()))) &&
            (t.pos() == "助詞" || t.pos() == "助動詞" || t.pos() == "フィラー" ||
             ((t.pos() == "動詞" || t.pos() == "形容詞") && (t.pos1() == "接尾" || t.pos1() == "非自立")))) {
            auto piece_of_word = [&](const Token& x) {
                return x.entry < 0 && !x.space_before && all_of(x.surface, is_hira) &&
                       ((x.pos() == "名詞" && x.pos1() != "非自立") || x.pos() == "副詞" || (x.pos() == "助詞" && x.surface == U"ん"));
            };
            size_t j = i;
            while (j + 1 < n && piece_of_word(tk[j + 1])) ++j;
            if (j > i && tk[j].pos() != "助詞") {
                std::u32string k;
                for (size_t m = i; m <= j; ++m) k += katakana_of(tk[m].surface);
                for (size_t m = 1; m < k.size(); ++m)
                    if (k[m] == U'ウ' && o_u_vowel(k[m - 1])) k[m] = U'ー';
                Unit u;
                u.cls = NOUN;
                u.tok = &tk[j];
                u.begin = t.begin;
                u.space_before = t.space_before;
                add_reading(u, k, t.begin);
                fill_size(u, k);
                out.push_back(std::move(u));
                i = j;
                continue;
            }
        }
        static constexpr std::u32string_view small_kana = U"ゃゅょぁぃぅぇぉャュョァィゥェォ";
        if (!s.empty() && ((s[0] >= U'ぁ' && s[0] <= U'ょ') || (s[0] >= U'ァ' && s[0] <= U'ョ')) &&
            small_kana.find(s[0]) != std::u32string_view::npos && !t.space_before && all_of(s, [](char32_t c) { return is_hira(c) || is_kata(c); }) && !out.empty() &&
            !out.back().pieces.empty() && out.back().pieces.back().kind == Piece::Kana &&
            !out.back().pieces.back().text.empty()) {
            Piece& p = out.back().pieces.back();
            std::u32string k = katakana_of(s);
            static const std::u32string_view o_u_row = U"オコソトノホモヨロゴゾドボポョォウクスツヌフムユルグズヅブプュゥ";
            for (size_t j = 0; j < k.size(); ++j) {
                char32_t before = j > 0 ? k[j - 1] : p.text.back();
                if (k[j] == U'ウ' && o_u_row.find(before) != std::u32string_view::npos) k[j] = U'ー';
            }
            out.back().mora += mora_of(k);
            out.back().full = out.back().full || out.back().mora >= 3;
            p.text += k;
            continue;
        }

        // The same particle twice running is no particle but a word said
        // over (ははは, a laugh): ハ as written.
        if ((s == U"は" || s == U"へ") && t.pos() == "助詞" &&
            ((i > 0 && tk[i - 1].surface == s && !t.space_before) ||
             (i + 1 < n && tk[i + 1].surface == s && !tk[i + 1].space_before))) {
            Unit u;
            u.cls = OTHER;
            u.tok = &t;
            u.begin = t.begin;
            u.space_before = t.space_before;
            add_reading(u, katakana_of(s), t.begin);
            u.mora = 1;
            out.push_back(std::move(u));
            continue;
        }

        // Indefinite numbers (数十, 何百, 十数) are read in kana.
        auto kanji_numeral = [](const Token& a) {
            return a.entry < 0 && a.pos1() == "数" && all_of(a.surface, [](char32_t c) {
                       return is_numeral_char(c) && !is_digit(c);
                   });
        };
        bool vague_start = (s == U"数" || s == U"何") && i + 1 < n && kanji_numeral(tk[i + 1]) &&
                           !tk[i + 1].space_before;
        bool vague_end = false;
        if (kanji_numeral(t)) {
            size_t j = i;
            while (j < n && kanji_numeral(tk[j]) && (j == i || !tk[j].space_before)) ++j;
            vague_end = j < n && tk[j].surface == U"数" && !tk[j].space_before;
        }
        if (vague_start || vague_end) {
            Unit u;
            u.cls = NOUN;
            u.tok = &t;
            u.begin = t.begin;
            u.space_before = t.space_before;
            std::u32string r;
            size_t j = i;
            bool after_nan = false;
            while (j < n && (j == i || !tk[j].space_before) &&
                   (kanji_numeral(tk[j]) || tk[j].surface == U"数" || (j == i && tk[j].surface == U"何"))) {
                std::u32string part = braille_reading(tk[j]);
                if (tk[j].surface == U"何") part = U"ナン";
                // 何百 ナンビャク, 何千 ナンゼン.
                if (after_nan && tk[j].surface == U"百") part = U"ビャク";
                if (after_nan && tk[j].surface == U"千") part = U"ゼン";
                after_nan = tk[j].surface == U"何";
                r += part;
                ++j;
            }
            add_reading(u, r, t.begin);
            u.mora = mora_of(r);
            u.full = true;
            out.push_back(std::move(u));
            i = j - 1;
            continue;
        }

        // Numbers: numeral tokens with the separators, decimal points and
        // alternatives between them.
        if (token_is_numeral(t)) {
            std::vector<std::u32string> alternatives(1);
            std::u32string* cur = &alternatives.back();
            size_t j = i;
            bool plain_digits = true;
            while (j < n) {
                const Token& a = tk[j];
                if (token_is_numeral(a) && (j == i || !a.space_before)) {
                    *cur += a.surface;
                    if (!all_of(a.surface, is_digit)) plain_digits = false;
                    ++j;
                    continue;
                }
                if (j + 1 < n && !a.space_before && !tk[j + 1].space_before && token_is_numeral(tk[j + 1]) &&
                    a.surface.size() == 1 && !cur->empty()) {
                    char32_t c = a.surface[0];
                    bool digits_before = is_digit(cur->back());
                    bool digits_after = all_of(tk[j + 1].surface, is_digit);
                    if (c == U',' && digits_before && digits_after && tk[j + 1].surface.size() == 3) {
                        *cur += U',';
                        ++j;
                        continue;
                    }
                    if (c == U'.' && digits_before && digits_after) {
                        *cur += U'.';
                        ++j;
                        continue;
                    }
                    if (c == U'、' || c == U'・') {
                        alternatives.emplace_back();
                        cur = &alternatives.back();
                        ++j;
                        continue;
                    }
                }
                break;
            }
            size_t next = j;  // the token after the number
            const Token* counter = next < n && !tk[next].space_before ? &tk[next] : nullptr;
            Cls counter_cls = counter ? class_of(*counter) : OTHER;
            bool single = alternatives.size() == 1 && alternatives[0].find_first_of(U",.") == std::u32string::npos;
            std::vector<Group> groups;
            if (single) groups = numeral_groups(alternatives[0]);
            bool one_group = single && groups.size() == 1 && groups[0].unit.empty();
            // Days of the month: native readings, 14 and 24 with カ.
            if (one_group && counter && counter->entry < 0 &&
                (counter->surface == U"日" || counter->surface == U"日間")) {
                const std::string& d = groups[0].digits;
                std::u32string kana = day_reading(d);
                bool span = counter->surface == U"日間";
                // Not in 一日目, 一日中: counts of days there (ツイタチ is
                // only the date; 三日目 is ミッカメ).
                bool suffixed = next + 1 < n && !tk[next + 1].space_before &&
                                (class_of(tk[next + 1]) == SUFFIX || class_of(tk[next + 1]) == COUNTER);
                if (suffixed && d == "1") kana.clear();
                // Not before a count (1日3回): a rate per day.
                if (next + 1 < n && !tk[next + 1].space_before && token_is_numeral(tk[next + 1])) kana.clear();
                // The end of a range (3～5日) is counted like its start.
                if (!out.empty() && out.back().cls == WAVE) kana.clear();
                if (!kana.empty() && !(span && d == "1")) {
                    Unit u = unit_of(NOUN, t);
                    add_reading(u, kana + (span ? U"カン" : U""), t.begin);
                    u.mora = mora_of(u.pieces.front().text);
                    u.full = true;  // a word of its own in compounds
                    out.push_back(std::move(u));
                    i = next;
                    continue;
                }
                if (d == "14" || d == "24") {
                    Unit u = unit_of(NUMBER, t);
                    u.pieces.push_back(number_piece(u32(d), t.begin));
                    u.pieces.push_back(kana_piece(span ? U"カカン" : U"カ", counter->begin));
                    u.mora = 3;
                    u.full = true;
                    out.push_back(std::move(u));
                    i = next;
                    continue;
                }
            }
            // 一人 and 二人 are read ヒトリ and フタリ.
            // Not 一人前 (イチニンマエ).
            if (one_group && !plain_digits && (alternatives[0] == U"一" || alternatives[0] == U"二") && counter &&
                counter->entry < 0 && counter->surface[0] == U'人' && counter->surface != U"人前") {
                std::u32string cr = braille_reading(*counter);
                if (cr.size() >= 2 && cr.compare(0, 2, U"ニン") == 0) {
                    Unit u = unit_of(NOUN, t);
                    add_reading(u, (alternatives[0] == U"一" ? U"ヒトリ" : U"フタリ") + cr.substr(2), t.begin);
                    u.mora = mora_of(u.pieces.front().text);
                    u.full = true;
                    out.push_back(std::move(u));
                    i = next;
                    continue;
                }
            }
            // The number itself, group by group.
            auto number_unit = [&](std::u32string digits) {
                Unit u = unit_of(NUMBER, t);
                u.pieces.push_back(number_piece(std::move(digits), t.begin));
                u.mora = 3;
                u.full = true;
                return u;
            };
            if (single) {
                for (size_t g = 0; g < groups.size(); ++g) {
                    Unit u = number_unit(u32(groups[g].digits));
                    if (g > 0) u.space_before = false;
                    if (!groups[g].unit.empty()) u.pieces.push_back(kana_piece(groups[g].unit, t.begin));
                    out.push_back(std::move(u));
                }
            } else {
                std::u32string all;
                for (size_t a = 0; a < alternatives.size(); ++a) {
                    if (a > 0) all += U'#';
                    std::u32string& alt = alternatives[a];
                    if (all_of(alt, [](char32_t c) { return is_digit(c) || c == U',' || c == U'.'; })) {
                        all += alt;
                    } else {
                        for (const Group& g : numeral_groups(alt)) all += u32(g.digits);
                    }
                }
                out.push_back(number_unit(all));
            }
            // The counter after it: 月 is ガツ, and some change their
            // first sound.
            if (counter && counter->entry < 0 && (counter_cls == COUNTER || counter->surface == U"月")) {
                // The sound goes by the number said last: the last
                // alternative, the last digit, or thousands (センボン).
                std::string last;
                if (single) {
                    if (groups.back().unit.empty()) last = groups.back().digits;
                } else if (all_of(alternatives.back(), is_digit)) {
                    last = utf8(alternatives.back());
                } else if (!alternatives.back().empty()) {
                    last = numeral_groups(alternatives.back()).back().digits;
                }
                std::u32string r;
                if (counter->surface == U"月") r = U"ガツ";
                // A fraction: 3分の1 is ⠼3ブンノ ⠼1.
                else if (counter->surface == U"分" && next + 2 < n && tk[next + 1].surface == U"の" &&
                         token_is_numeral(tk[next + 2]))
                    r = U"ブン";
                else if (const CounterSound* cs = counter_sound(counter->surface); cs && !last.empty()) {
                    char d = last.back();
                    bool thousands = last.size() >= 4 && last.compare(last.size() - 3, 3, "000") == 0;
                    if (thousands) r = cs->after3;
                    else if ((d == '1' || d == '6' || d == '8' || d == '0') && cs->p_form) r = cs->p_form;
                    else if (d == '3') r = cs->after3;
                    else if (d == '4' && cs->after4) r = cs->after4;
                }
                if (!r.empty()) {
                    Unit u;
                    u.cls = COUNTER;
                    u.tok = counter;
                    u.begin = counter->begin;
                    add_reading(u, r, counter->begin);
                    fill_size(u, counter->surface);
                    out.push_back(std::move(u));
                    i = next;
                    continue;
                }
            }
            i = next - 1;
            continue;
        }

        if (t.entry >= 0) {
            word_unit(w, t, out);
            continue;
        }

        // 十分 is ten minutes, not "enough", before words of time (十分後,
        // 十分かかる) and after an hour (3時十分).
        if (s == U"十分" && t.entry < 0) {
            static const std::u32string_view time_words[] = {U"後", U"間", U"前", U"ほど", U"くらい", U"ぐらい",
                                                             U"以内", U"以上", U"おき", U"ごと", U"遅れ"};
            bool minutes = !out.empty() && out.back().cls == COUNTER && out.back().tok &&
                           out.back().tok->surface == U"時";
            if (i + 1 < n && !tk[i + 1].space_before) {
                for (std::u32string_view tw : time_words) minutes = minutes || tk[i + 1].surface == tw;
                minutes = minutes || tk[i + 1].base() == "かかる";
            }
            if (minutes) {
                Unit u = unit_of(NUMBER, t);
                u.pieces.push_back(number_piece(U"10", t.begin));
                u.pieces.push_back(kana_piece(U"プン", t.begin + 1));
                u.mora = 3;
                u.full = true;
                out.push_back(std::move(u));
                continue;
            }
        }

        // Names of months (四月, 十二月) are numbers with the counter ガツ.
        if (s.size() >= 2 && s.back() == U'月' && all_of(s.substr(0, s.size() - 1), is_numeral_char)) {
            Unit u = unit_of(NUMBER, t);
            Piece p;
            p.kind = Piece::Number;
            for (const Group& g : numeral_groups(s.substr(0, s.size() - 1))) p.text += u32(g.digits);
            p.src = t.begin;
            u.pieces.push_back(std::move(p));
            u.pieces.push_back(kana_piece(U"ガツ", t.begin + s.size() - 1));
            u.mora = 3;
            u.full = true;
            out.push_back(std::move(u));
            continue;
        }

        // Days of the week written with one kanji, in a list with ・.
        static const std::u32string_view weekdays = U"月火水木金土日";
        if (s.size() == 1 && weekdays.find(s[0]) != std::u32string_view::npos &&
            ((i > 0 && tk[i - 1].surface == U"・") || (i + 1 < n && tk[i + 1].surface == U"・"))) {
            static const char32_t* const names[] = {U"ゲツ", U"カ", U"スイ", U"モク", U"キン", U"ド", U"ニチ"};
            Unit u;
            u.cls = NOUN;
            u.tok = &t;
            u.begin = t.begin;
            u.space_before = t.space_before;
            add_reading(u, names[weekdays.find(s[0])], t.begin);
            fill_size(u, s);
            out.push_back(std::move(u));
            continue;
        }

        // A lone う after an お-row kana lengthens it (あのう, 行こう).
        if (s == U"う" && !out.empty() && !out.back().pieces.empty() && out.back().pieces.back().kind == Piece::Kana &&
            !t.space_before) {
            const std::u32string& prev = out.back().pieces.back().text;
            static const std::u32string_view o_row = U"オコソトノホモヨロゴゾドボポョォ";
            if (!prev.empty() && o_row.find(prev.back()) != std::u32string_view::npos) {
                Unit u;
                u.cls = AUX;
                u.tok = &t;
                u.begin = t.begin;
                add_reading(u, U"ー", t.begin);
                out.push_back(std::move(u));
                continue;
            }
        }


        // Latin letters: a word, or a phrase of several words (with the
        // quotation marks around it, if any).
        auto latin_token = [](const Token& a) { return all_of(a.surface, is_letter); };
        bool quoted = (s == U"\"" || s == U"“") && i + 1 < n && latin_token(tk[i + 1]);
        if (latin_token(t) || quoted) {
            size_t j = quoted ? i + 1 : i;
            std::u32string text;
            int words = 0;
            bool closed = false;
            size_t k = j;
            while (k < n) {
                const Token& a = tk[k];
                // Letters right after letters continue the word (the
                // analyser cuts long runs).
                if (latin_token(a)) {
                    if (k > j && a.space_before) text += U' ';
                    if (k == j || a.space_before) ++words;
                    text += a.surface;
                    ++k;
                    continue;
                }
                if (k > j && quoted && (a.surface == U"\"" || a.surface == U"”")) {
                    closed = true;
                    ++k;
                    break;
                }
                // An apostrophe or hyphen inside a word (It's, e-mail).
                if (a.surface.size() == 1 && (a.surface[0] == U'\'' || a.surface[0] == U'-') && !a.space_before &&
                    k + 1 < n && latin_token(tk[k + 1]) && !tk[k + 1].space_before) {
                    text += a.surface;
                    text += tk[k + 1].surface;
                    k += 2;
                    continue;
                }
                // English punctuation inside a phrase, or ending it.
                bool next_closes = k + 1 < n && quoted && (tk[k + 1].surface == U"\"" || tk[k + 1].surface == U"”");
                bool ends = k + 1 == n || next_closes || (!quoted && words > 1 && !latin_token(tk[k + 1]));
                if (a.surface.size() == 1 && std::u32string_view(U".,!?").find(a.surface[0]) != std::u32string_view::npos &&
                    (((quoted || words > 1) && ends) ||
                     (k + 1 < n && latin_token(tk[k + 1]) && tk[k + 1].space_before))) {
                    if (a.space_before) text += U' ';
                    text += a.surface;
                    ++k;
                    continue;
                }
                break;
            }
            // A phrase of one word without quotes would end the loop at
            // once; several words or quotes make a phrase.
            if (quoted && !closed) {
                // An opening mark that is not closed stays a mark.
            } else {
                Unit u;
                u.begin = t.begin;
                u.space_before = t.space_before;
                Piece p;
                p.src = t.begin;
                p.text = text;
                if (quoted || words > 1) {
                    u.cls = PHRASE;
                    p.kind = Piece::Phrase;
                } else {
                    u.cls = LATIN;
                    p.kind = Piece::Latin;
                    u.full = text.size() >= 2;
                    u.mora = static_cast<int>(text.size());
                }
                u.pieces.push_back(std::move(p));
                out.push_back(std::move(u));
                i = k - 1;
                continue;
            }
        }

        bool has_word_char = false;
        for (char32_t c : s)
            if (is_kanji(c) || is_hira(c) || is_kata(c) || is_digit(c) || is_letter(c)) has_word_char = true;
        // A 々 the analyser gives as a mark of its own goes with the marks.
        if (has_word_char && !(s.size() == 1 && (s[0] == U'々' || s[0] == U'〻') && t.pos() == "記号")) {
            bool mixed = false;
            for (char32_t c : s)
                if (!(is_kanji(c) || is_hira(c) || is_kata(c))) mixed = true;
            if (!mixed && s != U"ー") {
                word_unit(w, t, out);
                if (s.size() != 1) continue;
                Unit& u = out.back();
                const Token* nx = i + 1 < n && !tk[i + 1].space_before ? &tk[i + 1] : nullptr;
                // 何 is ナン before the sounds of the d, t and n rows (何です,
                // 何の, 何と); the dictionary has ナニ.
                if (s[0] == U'何' && nx && u.pieces.size() == 1 && u.pieces[0].text == U"ナニ") {
                    std::u32string nr = braille_reading(*nx);
                    if (!nr.empty() && std::u32string_view(U"ダデドトノ").find(nr[0]) != std::u32string_view::npos &&
                        (nx->pos() == "助動詞" || nx->pos() == "助詞")) {
                        u.pieces[0].text = U"ナン";
                        u.pieces[0].per_char = false;
                    }
                }
                // 家 after a surname is the family, ケ (タナカケ); the
                // dictionary reads the suffix カ, as in 音楽家.
                if (s[0] == U'家' && u.cls == SUFFIX && out.size() >= 2 && out[out.size() - 2].cls == SURNAME) {
                    u.pieces.clear();
                    add_reading(u, U"ケ", t.begin);
                    fill_size(u, s);
                }
                // 中 right after a noun is the suffix チュー (午前中, 工事中);
                // the dictionary reads it ナカ, the noun "inside".  Within a
                // day or a year it is ジュー (今日中, 今年中).
                if (s[0] == U'中' && !t.space_before && out.size() >= 2 && nounish(out[out.size() - 2].cls) &&
                    out[out.size() - 2].tok && all_of(out[out.size() - 2].tok->surface, is_kanji)) {
                    std::u32string_view before = out[out.size() - 2].tok->surface;
                    bool within = before == U"今日" || before == U"今年" || before == U"明日";
                    if (t.pos1() == "非自立" || (t.pos1() == "接尾" && within)) {
                        u.cls = SUFFIX;
                        u.pieces.clear();
                        add_reading(u, within ? U"ジュー" : U"チュー", t.begin);
                        fill_size(u, s);
                    }
                }
                continue;
            }
            if (s == U"ー" || all_of(s, [](char32_t c) { return c == U'ー'; })) {
                Unit u;
                u.cls = AUX;
                u.begin = t.begin;
                add_reading(u, s, t.begin);
                out.push_back(std::move(u));
                continue;
            }
        }

        // Marks, one character at a time.
        for (size_t k = 0; k < s.size(); ++k) {
            char32_t c = s[k];
            size_t at = t.begin + k;
            if (c == U' ') continue;
            // 〇 away from numerals is the circle.
            if (c == U'〇') c = U'○';
            // 々 cut off from its word repeats the reading of the kanji
            // before it, in the same word.
            if ((c == U'々' || c == U'〻') && k == 0 && !t.space_before && !out.empty() && at > 0 &&
                is_kanji(w.text.chars[at - 1]) && !out.back().pieces.empty() &&
                out.back().pieces.back().kind == Piece::Kana) {
                Unit& p = out.back();
                std::u32string r = p.tok && p.tok->surface.size() == 1 ? p.pieces.back().text
                                                                        : char_reading(w.text.chars[at - 1]);
                if (!r.empty() && all_of(r, is_kata)) {
                    Piece q = kana_piece(r, at);
                    p.pieces.push_back(std::move(q));
                    p.mora += mora_of(r);
                    Guess g;
                    if (p.tok) append_utf8(g.word, p.tok->surface.back());
                    append_utf8(g.word, c);
                    g.reading = utf8(r + r);
                    g.offset = w.text.src[at - 1];
                    w.guesses.push_back(std::move(g));
                    continue;
                }
            }
            if (is_kanji(c) || is_hira(c) || is_kata(c)) {
                size_t e = k;
                while (e < s.size() && (is_kanji(s[e]) || is_hira(s[e]) || is_kata(s[e]))) ++e;
                guess_unit(w, t, std::u32string_view(s).substr(k, e - k), at, out);
                k = e - 1;
                continue;
            }
            if (is_digit(c) || is_letter(c)) {
                size_t e = k;
                while (e < s.size() && (is_digit(s[e]) == is_digit(c)) && (is_digit(s[e]) || is_letter(s[e]))) ++e;
                Unit u;
                u.begin = at;
                Piece p;
                p.src = at;
                p.text = s.substr(k, e - k);
                p.kind = is_digit(c) ? Piece::Number : Piece::Latin;
                u.cls = is_digit(c) ? NUMBER : LATIN;
                u.mora = 3;
                u.full = true;
                u.pieces.push_back(std::move(p));
                out.push_back(std::move(u));
                k = e - 1;
                continue;
            }
            // Runs of dots and of dashes are one mark each.
            if ((c == U'…' || c == U'―') && !out.empty() && out.back().sym == c && out.back().begin + 1 == at) {
                out.back().begin = at;
                continue;
            }
            Unit u;
            u.begin = at;
            u.space_before = k == 0 && t.space_before;
            u.sym = c;
            if (c == U'・') {
                // Between two katakana words: a plain blank.
                // (inside a token too: ダ・ヴィンチ).
                bool kata_before = k > 0 ? is_kata(s[k - 1])
                                         : !out.empty() && out.back().tok && !out.back().tok->surface.empty() &&
                                               all_of(out.back().tok->surface, is_kata);
                bool kata_after = k + 1 < s.size() ? is_kata(s[k + 1])
                                                   : i + 1 < n && !tk[i + 1].surface.empty() && is_kata(tk[i + 1].surface[0]) &&
                                                         !tk[i + 1].space_before;
                if (kata_before && kata_after) {
                    u.cls = BLANK;
                    out.push_back(std::move(u));
                    continue;
                }
            }
            // The period of an abbreviation (No.1, Mr.田中) touches what
            // follows it.
            if (c == U'.' && !out.empty() && out.back().cls == LATIN && out.back().begin + 1 + out.back().pieces[0].text.size() > at &&
                at + 1 < w.text.chars.size() && w.text.chars[at + 1] != U' ' && k + 1 == s.size() && i + 1 < n) {
                u.cls = ATTACH;
                Piece p;
                p.kind = Piece::Cells;
                p.src = at;
                p.cells.push_back(dots("256"));
                u.pieces.push_back(std::move(p));
                out.push_back(std::move(u));
                continue;
            }
            if (const Mark* m = mark_of(c)) {
                u.cls = m->cls;
                u.after = m->after;
                Piece p;
                p.kind = Piece::Cells;
                p.src = at;
                for (const char* d : m->cells) p.cells.push_back(dots(d));
                u.pieces.push_back(std::move(p));
                if (u.cls == NOUN) {
                    u.full = true;
                    u.mora = 3;
                }
                out.push_back(std::move(u));
                continue;
            }
            if (c == kBad || !droppable_symbol(c)) {
                // No braille form and no reading: the masked cell.
                Guess g;
                if (c == kBad) g.word = "(invalid UTF-8)";
                else append_utf8(g.word, c);
                g.offset = w.text.src[at];
                w.guesses.push_back(std::move(g));
                u.cls = NOUN;
                u.mora = 1;
                Piece p;
                p.kind = Piece::Cells;
                p.src = at;
                p.cells.push_back(kMasked);
                u.pieces.push_back(std::move(p));
                out.push_back(std::move(u));
                continue;
            }
            u.cls = GAP;
            out.push_back(std::move(u));
        }
    }
    // Question and exclamation marks end a sentence unless a particle
    // follows; closing marks after 。？！ end one too.
    for (size_t k = 0; k < out.size(); ++k) {
        Unit& u = out[k];
        if (u.cls == PUNCT && (u.sym == U'?' || u.sym == U'!')) {
            if (k + 1 < out.size() && (out[k + 1].cls == PARTICLE || out[k + 1].cls == AUX)) u.after = 1;
        }
        if (u.cls == CLOSE && k > 0 && out[k - 1].cls == PUNCT &&
            (out[k - 1].sym == U'。' || out[k - 1].sym == U'?' || out[k - 1].sym == U'!'))
            u.sentence_end = true;
    }
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The blanks between each unit and the one before it (section 2).
void Impl::decide_blanks(Work& w, std::vector<int>& blanks) {
    const std::vector<Unit>& u = w.units;
    blanks.assign(u.size(), 0);
    int word_mora = 0;
    bool word_full = false;
    size_t prev = SIZE_MAX;  // the last unit that is not a gap
    bool gap = false;
    for (size_t k = 0; k < u.size(); ++k) {
        const Unit& b = u[k];
        if (b.cls == GAP || b.cls == BLANK) {
            gap = true;
            continue;
        }
        if (prev == SIZE_MAX) {
            prev = k;
            gap = false;
            word_mora = b.mora;
            word_full = b.full;
            continue;
        }
        const Unit& a = u[prev];
        int n = 1;
        std::string_view bb = b.tok ? b.tok->base() : std::string_view();
        auto compound = [&]() { return b.full && word_full ? 1 : 0; };
        if (b.cls == PUNCT || b.cls == CLOSE || b.cls == WAVE) n = 0;
        else if (b.cls == ATTACH) n = b.space_before && a.cls != OPEN ? 1 : 0;
        else if (b.cls == DASH || b.cls == DOTS) n = 1;
        else if (a.cls == OPEN || a.cls == WAVE || a.cls == ATTACH) n = 0;
        else if (a.cls == PUNCT) n = a.after;
        else if (a.cls == DASH || a.cls == DOTS || a.cls == MARK) n = 1;
        // After a closing mark the enclosed part is a word; a quotation that
        // is not followed by a particle ends a sentence (two blanks).
        else if (a.cls == CLOSE)
            n = (b.cls == PARTICLE || b.cls == AUX || b.cls == AUXSTEM) ? 0
                : (a.sentence_end || a.sym == U'」' || a.sym == U'』') ? 2
                                                                   : 1;
        else if (gap) n = 1;
        // Parentheses right after a word gloss it and touch it.
        else if (b.cls == OPEN)
            n = (b.sym == U'(' && !b.space_before &&
                 (nounish(a.cls) || a.cls == SUFFIX || a.cls == COUNTER || a.cls == NUMBER || a.cls == LATIN ||
                  a.cls == PLACE_SUFFIX || a.cls == NAME_SUFFIX || a.cls == VERB || a.cls == ADJ || a.cls == PREFIX))
                    ? 0
                    : 1;
        else if (a.cls == PHRASE || b.cls == PHRASE) n = 1;
        else if (b.space_before) n = 1;
        // A filler the analyser cut in two (え + えと) is one word.
        else if (a.tok && b.tok && a.tok->pos() == "フィラー" && b.tok->pos() == "フィラー") n = 0;
        // One letter after a katakana noun is a unit of two morae or less
        // and joins it (ビタミンC, タイプA).
        else if (b.cls == LATIN && nounish(a.cls) && a.tok && all_of(a.tok->surface, is_kata) &&
                 b.pieces.size() == 1 && b.pieces[0].text.size() == 1)
            n = 0;
        // A katakana word the analyser cut up (ビュッ フェ) is one word.
        else if (a.tok && b.tok && all_of(a.tok->surface, is_kata) && all_of(b.tok->surface, is_kata) &&
                 (a.tok->unknown || b.tok->unknown || a.tok->surface.back() == U'ッ' ||
                  (a.cls == OTHER && b.cls == OTHER)))
            n = 0;
        // そう taken for the adverb right after an inflected word
        // (食べ + やす + そう) is the stem そう of the look of it.
        else if (b.tok && b.tok->surface.size() == 2 && b.tok->surface[0] == U'そ' && b.tok->surface[1] == U'う' &&
                 a.tok && b.tok->pos() == "副詞" &&
                 (a.tok->pos() == "助動詞" || a.tok->pos() == "動詞" || a.tok->pos() == "形容詞") &&
                 all_of(a.tok->surface, [](char32_t c) { return is_hira(c) || is_kanji(c); }))
            n = 0;
        // A word said twice (まあ まあ from the analyser) is one word.
        else if (a.cls == OTHER && b.cls == OTHER && a.tok && b.tok && a.tok->surface == b.tok->surface) n = 0;
        else if (a.cls == PREFIX) n = (b.cls == NUMBER && a.tok && a.tok->surface == U"約") ? 1 : 0;
        else if (a.cls == LATIN) {
            if (b.cls == PARTICLE || b.cls == AUX || b.cls == AUXSTEM) n = 1;
            else if (b.cls == NUMBER || b.cls == COUNTER || b.cls == SUFFIX) n = 0;
            else if (nounish(b.cls)) n = compound();
            else n = 1;
        } else if (b.cls == PARTICLE || b.cls == AUXSTEM) n = 0;
        else if (b.cls == AUX) {
            n = 0;
            if (bb == "ござる") n = 1;
            // である: ある after で stands apart, as after て.
            if (bb == "ある" && a.tok && a.tok->surface == U"で") n = 1;
            // The adjective ない: after an adjective, after で, では, じゃ,
            // and after nouns that take it.
            if (bb == "ない" && a.tok &&
                (a.cls == ADJ || a.cls == PARTICLE || a.tok->surface == U"で" || a.tok->surface == U"じゃ" ||
                 // たくない, らしくない: after an auxiliary that inflects
                 // like an adjective.
                 (a.cls == AUX && (a.tok->base() == "たい" || a.tok->base() == "らしい")) ||
                 (a.tok->pos1() == "ナイ形容詞語幹" && a.tok->surface != U"違い" &&
                  // A stem in kana with no particle at its end (だらし,
                  // そっけ) is part of an adjective that holds ない;
                  // しょうが ない holds the particle が.
                  !(all_of(a.tok->surface, is_hira) && a.tok->surface.back() != U'が'))))
                n = 1;
        } else if (b.cls == FORMAL) n = 1;
        else if (b.cls == VERB_DEP || b.cls == ADJ_DEP) {
            bool renyo = a.tok && starts_with(a.tok->cform(), "連用") &&
                         (a.cls == VERB || a.cls == VERB_DEP || (a.cls == AUX && a.tok->pos() == "助動詞"));
            // お読み ください, ご覧 いただく: apart after お or ご and the
            // 連用形 (起きなさい and お休みなさい are one word each).
            bool honorific = (bb == "くださる" || bb == "下さる" || bb == "いただく" || bb == "頂く") &&
                             prev > 0 && u[prev - 1].cls == PREFIX;
            n = renyo && !honorific ? 0 : 1;
            // すぎる makes one word with any stem (タカスギル, シズカスギル).
            if (bb == "すぎる" || bb == "過ぎる") n = 0;
            // らっしゃる cut from いらっしゃる is one word with the て before
            // it (イッテラッシャイ), as other contractions are.
            if (bb == "らっしゃる" && a.tok && (a.tok->surface == U"て" || a.tok->surface == U"で")) n = 0;
        } else if ((b.cls == VERB || b.cls == ADJ) && (a.cls == VERB || a.cls == VERB_DEP) && a.tok &&
                   starts_with(a.tok->cform(), "連用形"))
            n = 0;
        // Geographic words of two kanji, and 岬, stand apart (イズ ハントー,
        // ムロト ミサキ); 山 川 湖 島 attach.
        else if ((b.cls == SUFFIX || b.cls == PLACE_SUFFIX) && b.tok &&
                 (b.tok->surface == U"岬" || b.tok->surface == U"半島" || b.tok->surface == U"海峡" ||
                  b.tok->surface == U"諸島" || b.tok->surface == U"列島" || b.tok->surface == U"山脈" ||
                  b.tok->surface == U"高原" || b.tok->surface == U"平野" || b.tok->surface == U"盆地" ||
                  b.tok->surface == U"海岸"))
            n = 1;
        // A suffix of two kanji and three morae or more after a number and
        // its counter is a full unit (⠼18サイ ミマン, like イジョー).
        else if (b.cls == SUFFIX && (a.cls == COUNTER || a.cls == NUMBER) && b.full && b.mora >= 3 && b.tok && b.tok->entry < 0 &&
                 b.tok->surface.size() >= 2 && all_of(b.tok->surface, is_kanji))
            n = compound();
        else if (b.cls == COUNTER || b.cls == SUFFIX || b.cls == PLACE_SUFFIX) n = 0;
        else if (b.cls == NAME_SUFFIX) n = person(a.cls) ? 1 : 0;
        else if (b.cls == NUMBER) n = 1;
        else if (a.cls == NUMBER && b.cls == LATIN) n = 0;
        // A noun right after a number is what it counts (⠼5シュルイ,
        // ⠼21セイキ): one word with it.
        // Not after 第: an ordinal labels the word after it (ダイ⠼1
        // インショー).
        else if (a.cls == NUMBER && nounish(b.cls) && a.pieces.back().kind == Piece::Number &&
                 !(prev > 0 && u[prev - 1].cls == PREFIX && u[prev - 1].tok && u[prev - 1].tok->surface == U"第"))
            n = 0;
        else if (a.cls == COUNTER && nounish(b.cls)) n = compound();
        // An adverbial noun (一番, 毎日) before another noun is a word of
        // its own.
        else if (nounish(a.cls) && nounish(b.cls) && a.tok && a.tok->pos1() == "副詞可能" && a.mora >= 3) n = 1;
        else if (nounish(b.cls) && (nounish(a.cls) || a.cls == SUFFIX || a.cls == PLACE_SUFFIX || a.cls == NAME_SUFFIX || a.cls == LATIN)) {
            if (a.cls == SURNAME && person(b.cls)) n = 1;
            // A title after a name (モリ センセイ, タナカ ブチョー).
            else if (person(a.cls) && b.cls == NOUN && b.tok && all_of(b.tok->surface, is_kanji))
                n = 1;
            else if (a.cls == GIVEN && b.cls == SURNAME) n = 1;
            else if (a.cls == PLACE_SUFFIX && (b.cls == PLACE || b.cls == PROPER)) n = 1;
            else n = compound();
        } else n = 1;
        blanks[k] = n;
        if (n > 0) {
            word_mora = b.mora;
            word_full = b.full;
        } else {
            word_mora += b.mora;
            word_full = word_full || b.full;
        }
        prev = k;
        gap = false;
    }
}

bool needs_connector(std::u32string_view kana) {
    if (kana.empty()) return false;
    static const std::u32string_view set = U"アイウエオラリルレロ";
    if (set.find(kana[0]) != std::u32string_view::npos) return true;
    // ワ looks like the thousands separator: a connector only when a vowel
    // kana follows it.
    return kana[0] == U'ワ' && kana.size() > 1 && std::u32string_view(U"アイウエオ").find(kana[1]) != std::u32string_view::npos;
}

// Letters of one word.  In Japanese text the foreign-letter indicator
// holds until a blank, ⠤ or a number, so it is written again after them;
// inside a foreign phrase there is none.
void latin_cells(std::u32string_view word, std::vector<uint8_t>& out, bool in_phrase) {
    size_t dash = word.find(U'-');
    if (dash != std::u32string_view::npos && dash > 0 && dash + 1 < word.size()) {
        latin_cells(word.substr(0, dash), out, in_phrase);
        out.push_back(dots("36"));
        if (!in_phrase) out.push_back(dots("56"));
        latin_cells(word.substr(dash + 1), out, in_phrase);
        return;
    }
    size_t letters = 0, upper = 0;
    for (char32_t c : word)
        if (is_letter(c)) {
            ++letters;
            if (is_upper(c)) ++upper;
        }
    bool all_caps = letters >= 2 && upper == letters;
    if (all_caps) {
        out.push_back(dots("6"));
        out.push_back(dots("6"));
    }
    bool in_number = false;
    for (char32_t c : word) {
        if (is_letter(c)) {
            if (in_number) out.push_back(dots("56"));
            in_number = false;
            if (is_upper(c) && !all_caps) out.push_back(dots("6"));
            out.push_back(letter_cell(static_cast<char>(c)));
        } else if (is_digit(c)) {
            if (!in_number) out.push_back(dots("3456"));
            in_number = true;
            out.push_back(digit_cell(static_cast<char>(c)));
        } else {
            in_number = false;
            switch (c) {
            case U'.': out.push_back(dots("256")); break;
            case U',': out.push_back(dots("2")); break;
            case U'?': out.push_back(dots("236")); break;
            case U'!': out.push_back(dots("235")); break;
            case U'\'': out.push_back(dots("3")); break;
            case U'-': out.push_back(dots("36")); break;
            default: out.push_back(kMasked); break;
            }
        }
    }
}

Line Impl::cells_of(Work& w, const std::vector<int>& blanks, std::string_view original) {
    Line line;
    line.cells.reserve(w.text.chars.size() * 2);
    line.source.reserve(w.text.chars.size() * 2);
    auto src_of = [&](size_t ch) { return ch < w.text.src.size() ? w.text.src[ch] : original.size(); };
    Piece::Kind prev_kind = Piece::Cells;
    bool have_prev = false;
    auto blank = [&](int count, size_t ch) {
        if (line.cells.empty() || count == 0) return;
        for (int i = 0; i < count; ++i) {
            line.cells.push_back(0);
            line.source.push_back(src_of(ch));
        }
        have_prev = false;
    };
    std::vector<size_t> idx;
    for (size_t k = 0; k < w.units.size(); ++k) {
        const Unit& u = w.units[k];
        if (u.pieces.empty()) continue;
        blank(blanks[k], u.begin);
        if (blanks[k] == 0 && have_prev && !line.cells.empty() &&
            (nounish(u.cls) || u.cls == COUNTER || u.cls == SUFFIX))
            line.soft_breaks.push_back(line.cells.size());
        for (const Piece& p : u.pieces) {
            if (p.blanks_before) blank(p.blanks_before, p.src);
            size_t start = line.cells.size();
            idx.clear();
            switch (p.kind) {
            case Piece::Kana:
                if (have_prev && prev_kind == Piece::Number && needs_connector(p.text)) line.cells.push_back(dots("36"));
                if (have_prev && prev_kind == Piece::Latin) line.cells.push_back(dots("36"));
                kana_cells(p.text, line.cells, p.per_char ? &idx : nullptr);
                break;
            case Piece::Number:
                line.cells.push_back(dots("3456"));
                for (char32_t c : p.text) {
                    if (is_digit(c)) line.cells.push_back(digit_cell(static_cast<char>(c)));
                    else if (c == U',') line.cells.push_back(dots("3"));
                    else if (c == U'.') line.cells.push_back(dots("2"));
                    else if (c == U'#') line.cells.push_back(dots("3456"));
                }
                break;
            case Piece::Latin:
                line.cells.push_back(dots("56"));
                latin_cells(p.text, line.cells, false);
                break;
            case Piece::Phrase: {
                line.cells.push_back(dots("236"));
                size_t i = 0;
                while (i < p.text.size()) {
                    size_t j = p.text.find(U' ', i);
                    if (j == std::u32string::npos) j = p.text.size();
                    latin_cells(std::u32string_view(p.text).substr(i, j - i), line.cells, true);
                    if (j < p.text.size()) line.cells.push_back(0);
                    i = j + 1;
                }
                line.cells.push_back(dots("356"));
                break;
            }
            case Piece::Cells:
                line.cells.insert(line.cells.end(), p.cells.begin(), p.cells.end());
                break;
            }
            for (size_t c = start; c < line.cells.size(); ++c) {
                size_t ch = p.src;
                if (p.per_char && !idx.empty()) {
                    size_t off = c - start;
                    size_t shift = line.cells.size() - start - idx.size();  // a connector first
                    if (off >= shift) ch = p.src + idx[off - shift];
                }
                line.source.push_back(src_of(ch));
            }
            have_prev = true;
            prev_kind = p.kind;
            if (u.cls == PHRASE) have_prev = false;
        }
    }
    line.guesses = std::move(w.guesses);
    return line;
}

Line Impl::translate_line(std::string_view utf8_text) {
    // The work space is kept from line to line, for its allocations.
    Work& w = work_;
    w.guesses.clear();
    prepare(utf8_text, w);
    tokenize(w);
    build_units(w);
    std::vector<int>& blanks = blanks_;
    decide_blanks(w, blanks);
    Line line = cells_of(w, blanks, utf8_text);
    trim_trailing_blanks(line);
    return line;
}

std::string Impl::reading_of(std::string_view utf8_text) {
    Work& w = work_;
    w.guesses.clear();
    prepare(utf8_text, w);
    tokenize(w);
    build_units(w);
    std::vector<int> blanks;
    decide_blanks(w, blanks);
    std::u32string out;
    for (size_t k = 0; k < w.units.size(); ++k) {
        const Unit& u = w.units[k];
        if (u.pieces.empty()) continue;
        if (!out.empty()) out.append(static_cast<size_t>(blanks[k] > 0 ? 1 : 0), U' ');
        for (const Piece& p : u.pieces) {
            if (p.blanks_before && !out.empty()) out += U' ';
            if (p.kind == Piece::Cells) out += u.sym ? u.sym : U'?';
            else if (p.kind == Piece::Number) {
                for (char32_t c : p.text) out += c == U'#' ? U'⠼' : c;
            } else out += p.text;
        }
    }
    while (!out.empty() && out.back() == U' ') out.pop_back();
    return utf8(out);
}

}  // namespace

std::unique_ptr<Engine> open_engine(const Options& options, std::string* error) {
    auto impl = std::make_unique<Impl>();
    if (!impl->init(options, error)) return nullptr;
    return impl;
}

std::unique_ptr<Translator> Translator::open(const Options& options, std::string* error) {
    return open_engine(options, error);
}

}  // namespace translate
