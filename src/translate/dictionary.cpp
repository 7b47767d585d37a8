// Analysis, the dictionary's side: the features of IPAdic (and of the
// dictionaries that share its layout, naist-jdic) and of UniDic, mapped
// into the translator's token record.  Nothing after this reads a
// dictionary's own names of classes.
#include "translate/dictionary.h"

#include <cstring>

#include "translate/text.h"

namespace translate {

namespace {

// The comma-separated fields of a feature, up to N.  Where `quoted`, a
// field in double quotes may hold commas (UniDic quotes some); it is given
// without them.
template <size_t N>
size_t split_csv(std::string_view feature, std::string_view (&out)[N], bool quoted) {
    size_t n = 0;
    const char* p = feature.data();
    const char* end = p + feature.size();
    while (n < N) {
        if (quoted && p < end && *p == '"') {
            const char* q = p + 1;
            while (q < end && !(*q == '"' && (q + 1 == end || q[1] == ','))) ++q;
            out[n++] = std::string_view(p + 1, static_cast<size_t>(q - p - 1));
            p = q < end ? q + 1 : end;
        } else {
            // memchr over the known length: the features are read for every token.
            const void* c = std::memchr(p, ',', static_cast<size_t>(end - p));
            const char* q = c ? static_cast<const char*>(c) : end;
            out[n++] = std::string_view(p, static_cast<size_t>(q - p));
            p = q;
        }
        if (p == end) break;
        ++p;  // the comma
    }
    return n;
}

// "*" and "" both mean that the dictionary has no value.
std::string_view value(std::string_view f) { return f == "*" ? std::string_view() : f; }

Origin origin_of(std::string_view goshu) {
    if (goshu == "和") return Origin::Native;
    if (goshu == "漢") return Origin::Sino;
    if (goshu == "外") return Origin::Foreign;
    if (goshu == "混") return Origin::Mixed;
    if (goshu == "固") return Origin::Name;
    if (goshu == "記号") return Origin::Symbol;
    return Origin::Unknown;
}

// ---- IPAdic: pos, pos1, pos2, pos3, ctype, cform, base, reading, pron.

Pos ipadic_pos(std::string_view p) {
    if (p == "名詞") return Pos::Noun;
    if (p == "接頭詞") return Pos::Prefix;
    if (p == "動詞") return Pos::Verb;
    if (p == "形容詞") return Pos::Adjective;
    if (p == "助動詞") return Pos::AuxVerb;
    if (p == "助詞") return Pos::Particle;
    if (p == "副詞") return Pos::Adverb;
    if (p == "フィラー") return Pos::Filler;
    if (p == "記号") return Pos::Symbol;
    return Pos::Other;
}

Kind ipadic_kind(std::string_view p1) {
    if (p1 == "一般") return Kind::Common;
    if (p1 == "固有名詞") return Kind::Proper;
    if (p1 == "非自立") return Kind::Dependent;
    if (p1 == "接尾") return Kind::Suffix;
    if (p1 == "特殊") return Kind::Special;
    if (p1 == "数") return Kind::Numeral;
    if (p1 == "副詞可能") return Kind::Adverbial;
    if (p1 == "ナイ形容詞語幹") return Kind::NaiStem;
    if (p1 == "代名詞") return Kind::Pronoun;
    if (p1 == "サ変接続") return Kind::Verbal;
    return Kind::Other;
}

Detail ipadic_detail(std::string_view p2) {
    if (p2 == "人名") return Detail::Person;
    if (p2 == "地域") return Detail::Place;
    if (p2 == "助数詞") return Detail::Counter;
    if (p2 == "助動詞語幹") return Detail::AuxStem;
    if (p2 == "形容動詞語幹") return Detail::AdjStem;
    if (p2 == "特殊") return Detail::Special;
    if (p2 == "連語") return Detail::Phrase;
    return Detail::None;
}

Form ipadic_form(std::string_view cform) {
    if (cform.substr(0, 9) == "連用形") return Form::Continuative;
    if (cform.substr(0, 6) == "連用") return Form::ContinuativeLinked;
    return Form::Other;
}

class IpadicLayout : public DictionaryLayout {
public:
    const char* name() const override { return "IPAdic"; }
    void read(std::string_view feature, Token& t) const override {
        std::string_view f[9];
        size_t n = split_csv(feature, f, false);
        t.cls.pos = ipadic_pos(f[0]);
        t.cls.kind = n > 1 ? ipadic_kind(f[1]) : Kind::Other;
        t.cls.detail = n > 2 ? ipadic_detail(f[2]) : Detail::None;
        t.cls.name = n > 3 && f[3] == "姓" ? NamePart::Surname : n > 3 && f[3] == "名" ? NamePart::Given : NamePart::None;
        t.form = n > 5 ? ipadic_form(f[5]) : Form::Other;
        t.base = t.lemma = n > 6 ? value(f[6]) : std::string_view();
        t.reading = n > 7 ? value(f[7]) : std::string_view();
        t.pron = n > 8 ? value(f[8]) : std::string_view();
        if (t.reading.empty()) t.unknown = true;
    }
    bool is_noun(std::string_view feature) const override { return feature.compare(0, 7, "名詞,") == 0; }
};

// ---- UniDic (3.1): pos1-4, cType, cForm, lForm, lemma, orth, pron,
// orthBase, pronBase, goshu, ..., kana (field 20).

WordClass unidic_class(const std::string_view* f) {
    WordClass c;
    std::string_view p = f[0], p1 = f[1], p2 = f[2], p3 = f[3];
    if (p == "名詞" || p == "代名詞" || p == "形状詞") {
        c.pos = Pos::Noun;
        if (p1 == "固有名詞") {
            c.kind = Kind::Proper;
            if (p2 == "人名") c.detail = Detail::Person;
            if (p2 == "地名") c.detail = Detail::Place;
            c.name = p3 == "姓" ? NamePart::Surname : p3 == "名" ? NamePart::Given : NamePart::None;
        } else if (p1 == "数詞") {
            c.kind = Kind::Numeral;
        } else if (p1 == "助動詞語幹") {
            c.kind = Kind::Special;
            c.detail = Detail::AuxStem;
        } else if (p == "代名詞") {
            c.kind = Kind::Pronoun;
        } else if (p == "名詞" && p1 == "普通名詞") {
            c.kind = p2 == "副詞可能" ? Kind::Adverbial : p2 == "一般" || p2 == "助数詞可能" ? Kind::Common
                     : p2 == "サ変可能"                     ? Kind::Verbal
                                                            : Kind::Other;
        }
    } else if (p == "接尾辞") {
        c.pos = p1 == "動詞的" ? Pos::Verb : p1 == "形容詞的" ? Pos::Adjective : Pos::Noun;
        c.kind = Kind::Suffix;
        if (p2 == "助数詞") c.detail = Detail::Counter;
        if (p1 == "形状詞的") c.detail = Detail::AdjStem;
    } else if (p == "接頭辞") {
        c.pos = Pos::Prefix;
    } else if (p == "動詞" || p == "形容詞") {
        c.pos = p == "動詞" ? Pos::Verb : Pos::Adjective;
    } else if (p == "助動詞") {
        c.pos = Pos::AuxVerb;
    } else if (p == "助詞") {
        c.pos = Pos::Particle;
    } else if (p == "副詞") {
        c.pos = Pos::Adverb;
    } else if (p == "感動詞" && p1 == "フィラー") {
        c.pos = Pos::Filler;
    } else if (p == "補助記号" || p == "記号" || p == "空白") {
        c.pos = Pos::Symbol;
    }
    return c;
}

Form unidic_form(std::string_view cform) {
    if (cform.substr(0, 9) != "連用形") return Form::Other;
    return cform == "連用形-一般" ? Form::Continuative : Form::ContinuativeLinked;
}

class UnidicLayout : public DictionaryLayout {
public:
    const char* name() const override { return "UniDic"; }
    void read(std::string_view feature, Token& t) const override {
        std::string_view f[21];
        size_t n = split_csv(feature, f, true);
        for (size_t i = n; i < 21; ++i) f[i] = std::string_view();
        t.cls = unidic_class(f);
        t.form = unidic_form(f[5]);
        t.lemma = value(f[7]);
        t.lemma_reading = value(f[6]);
        t.pron = value(f[9]);
        t.base = value(f[10]);
        t.origin = origin_of(f[12]);
        t.reading = value(f[20]);
        if (t.reading.empty()) t.unknown = true;
    }
    bool is_noun(std::string_view feature) const override {
        return feature.compare(0, 7, "名詞,") == 0 || feature.compare(0, 10, "代名詞,") == 0;
    }
};

}  // namespace

std::unique_ptr<DictionaryLayout> ipadic_layout() { return std::make_unique<IpadicLayout>(); }
std::unique_ptr<DictionaryLayout> unidic_layout() { return std::make_unique<UnidicLayout>(); }

std::unique_ptr<DictionaryLayout> layout_of_dicrc(std::string_view dicrc) {
    // UniDic's dicrc names its output formats after it and lists its
    // fields, the reading in kana as f[20].
    if (dicrc.find("output-format-type = unidic") != std::string_view::npos ||
        dicrc.find("f[20]: kana") != std::string_view::npos)
        return unidic_layout();
    return ipadic_layout();
}

bool voiced_against_headword(const Token& form) {
    return !form.lemma_reading.empty() && !form.reading.empty() &&
           u32(form.lemma_reading).substr(0, 1) != u32(form.reading).substr(0, 1);
}

const char* name_of(Pos p) {
    static const char* const names[] = {"noun", "prefix", "verb", "adjective", "auxiliary", "particle",
                                        "adverb", "filler", "symbol", "other"};
    return names[static_cast<int>(p)];
}
const char* name_of(Kind k) {
    static const char* const names[] = {"", "common", "proper", "dependent", "suffix", "special",
                                        "numeral", "adverbial", "nai-stem", "pronoun", "verbal"};
    return names[static_cast<int>(k)];
}
const char* name_of(Detail d) {
    static const char* const names[] = {"", "person", "place", "counter", "aux-stem", "adj-stem", "special", "phrase"};
    return names[static_cast<int>(d)];
}
const char* name_of(Origin o) {
    static const char* const names[] = {"", "native", "sino", "foreign", "mixed", "name", "symbol"};
    return names[static_cast<int>(o)];
}

}  // namespace translate
