// The phrase table (phrases.tsv): text and the braille the rules give,
// grouped by rule.  Phrases marked "known" are ones the translator is known
// to miss: each is expected to fail, and the run fails when one starts to
// pass, so that the mark is taken off and the phrase guards the gain.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "translate_fixture.h"

namespace {

struct Phrase {
    std::string group, text, braille;
    bool known = false;
};

// The rows of a table of cases in tests/translate/: tab-separated fields,
// '#' comments and empty lines left out.
std::vector<std::vector<std::string>> table_rows(const std::string& file) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(KIV_SOURCE_DIR "/tests/translate/" + file);
    EXPECT_TRUE(in.good()) << file;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        size_t i = 0;
        while (true) {
            size_t j = line.find('\t', i);
            f.push_back(line.substr(i, j == std::string::npos ? std::string::npos : j - i));
            if (j == std::string::npos) break;
            i = j + 1;
        }
        rows.push_back(f);
    }
    return rows;
}

// Phrases: group, text, braille, and "known" for a reported miss.
std::vector<Phrase> read_phrases(const std::string& file) {
    std::vector<Phrase> v;
    for (const auto& f : table_rows(file)) {
        if (f.size() >= 3) v.push_back({f[0], f[1], f[2], f.size() > 3 && f[3] == "known"});
    }
    return v;
}

std::vector<Phrase> all_phrases() { return read_phrases("phrases.tsv"); }

std::vector<Phrase> group(const char* name, bool known) {
    std::vector<Phrase> v;
    for (Phrase& p : all_phrases())
        if (p.group == name && p.known == known) v.push_back(p);
    return v;
}

// The table writes a blank as a space; the translator as U+2800.
std::string expected_of(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == ' ') out += "\xE2\xA0\x80";
        else out.push_back(c);
    }
    while (out.size() >= 3 && out.compare(out.size() - 3, 3, "\xE2\xA0\x80") == 0) out.resize(out.size() - 3);
    return out;
}

// Test names show the text, not the bytes of the case.
void PrintTo(const Phrase& p, std::ostream* os) { *os << p.text; }

class PhraseTest : public TranslatorTest, public ::testing::WithParamInterface<Phrase> {};

TEST_P(PhraseTest, GivesTheBrailleOfTheRules) {
    const Phrase& p = GetParam();
    EXPECT_EQ(braille(p.text), expected_of(p.braille)) << p.text << "  reading: " << tr().reading_of(p.text);
}

std::string name_of(const ::testing::TestParamInfo<Phrase>& info) { return std::to_string(info.index); }

INSTANTIATE_TEST_SUITE_P(Readings, PhraseTest, ::testing::ValuesIn(group("readings", false)), name_of);
INSTANTIATE_TEST_SUITE_P(Spacing, PhraseTest, ::testing::ValuesIn(group("spacing", false)), name_of);
INSTANTIATE_TEST_SUITE_P(Numbers, PhraseTest, ::testing::ValuesIn(group("numbers", false)), name_of);
INSTANTIATE_TEST_SUITE_P(Latin, PhraseTest, ::testing::ValuesIn(group("latin", false)), name_of);
INSTANTIATE_TEST_SUITE_P(Punctuation, PhraseTest, ::testing::ValuesIn(group("punctuation", false)), name_of);
INSTANTIATE_TEST_SUITE_P(SpecialSounds, PhraseTest, ::testing::ValuesIn(group("special", false)), name_of);

std::vector<Phrase> known_misses() {
    std::vector<Phrase> v;
    for (Phrase& p : all_phrases())
        if (p.known) v.push_back(p);
    return v;
}

class KnownMiss : public TranslatorTest, public ::testing::WithParamInterface<Phrase> {};

TEST_P(KnownMiss, IsStillMissed) {
    const Phrase& p = GetParam();
    EXPECT_NE(braille(p.text), expected_of(p.braille))
        << "[" << p.group << "] " << p.text << " now gives the braille of the rules: take off its \"known\"";
}

INSTANTIATE_TEST_SUITE_P(PhraseTable, KnownMiss, ::testing::ValuesIn(known_misses()), name_of);

// Reports the rate over the whole table, the known misses included.
TEST_F(TranslatorTest, RateOverThePhraseTable) {
    size_t right = 0, total = 0;
    for (const Phrase& p : all_phrases()) {
        ++total;
        if (braille(p.text) == expected_of(p.braille)) ++right;
    }
    std::printf("phrase table: %zu of %zu exactly right\n", right, total);
}

}  // namespace

namespace {

struct Sentence {
    std::string text, reading;
    bool known = false;
};

std::vector<Sentence> sentences(bool known) {
    std::vector<Sentence> v;
    for (const auto& f : table_rows("readings.tsv")) {
        if (f.size() < 2) continue;
        Sentence s{f[0], f[1], f.size() > 2 && f[2] == "known"};
        if (s.known == known) v.push_back(s);
    }
    return v;
}

void PrintTo(const Sentence& s, std::ostream* os) { *os << s.text; }

class SentenceTest : public TranslatorTest, public ::testing::WithParamInterface<Sentence> {};

TEST_P(SentenceTest, ReadsAndSpacesAsBrailleWritesIt) {
    EXPECT_EQ(tr().reading_of(GetParam().text), GetParam().reading);
}

INSTANTIATE_TEST_SUITE_P(EverydayText, SentenceTest, ::testing::ValuesIn(sentences(false)),
                         [](const ::testing::TestParamInfo<Sentence>& i) { return std::to_string(i.index); });

TEST_F(TranslatorTest, KnownMissesOfEverydayTextAreStillMissed) {
    for (const Sentence& s : sentences(true))
        EXPECT_NE(tr().reading_of(s.text), s.reading)
            << s.text << " now reads as braille writes it: take off its \"known\"";
}

}  // namespace

namespace {

// The blind corpus (blind.tsv): short phrases and words of every section of
// the rules, written before the translator was run on them.  Read at run
// time, so that a change to the table needs no new test list.  A phrase
// marked "known" fails the run when it starts to pass.
TEST_F(TranslatorTest, BlindCorpusGivesTheBrailleOfTheRules) {
    size_t right = 0, total = 0;
    for (const Phrase& p : read_phrases("blind.tsv")) {
        std::string got = braille(p.text);
        ++total;
        if (got == expected_of(p.braille)) ++right;
        if (got == expected_of(p.braille) && p.known)
            ADD_FAILURE() << "[" << p.group << "] " << p.text << " now gives the braille of the rules: take off its \"known\"";
        else if (got != expected_of(p.braille) && !p.known) ADD_FAILURE() << "[" << p.group << "] " << p.text << "\n  expected " << expected_of(p.braille)
                           << "\n  got      " << got << "\n  reading: " << tr().reading_of(p.text);
    }
    std::printf("blind corpus: %zu of %zu exactly right\n", right, total);
}

}  // namespace
