// Browse mode: moving by the browse keys, showing lines, leaving.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "view/view.h"

namespace {

// The glyphs of the cells 'A' to 'Z'.
const std::string LETTERS = "あいうるらえれりおろなにぬつたねてちのとはひそふむま"_cp932;

// Each glyph takes two bytes in CP932, so the glyph of 'C' starts at byte 4. Only 'A' to 'Z' may
// be passed, since other characters have no place in LETTERS.
std::string kana(const std::string& cells) {
    std::string s;
    for (char c : cells) s += LETTERS.substr(2 * static_cast<size_t>(c - 'A'), 2);
    return s;
}

// Body line i of a long document: two letters, distinct for every line.
std::string long_line(int i) {
    return std::string(1, static_cast<char>('A' + i / 26)) + static_cast<char>('A' + i % 26);
}

std::vector<std::string> long_body(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(long_line(i));
    return lines;
}

// Switches browse mode on by setting the flag, so a test can choose browse_line itself before the
// first key.
struct BrowseEditor : TestEditor {
    explicit BrowseEditor(const std::string& document) {
        open(document);
        st.session.browse_on = 1;
    }
    std::string step(const std::string& key) {
        input(key);
        browse_step(st, parse_command('r', st.session.input_line));
        return take_output();
    }
};

// One key with the output and position it must leave. Positions count body lines from 0, while the
// place shown by "*" counts pages and lines from 1.
struct Step {
    const char* key;
    std::string shown;
    int position;  // browse_line afterwards
};

// The steps run on one editor, so each starts where the one before it ended; inserting or removing
// a step shifts the expectations behind it.
void run_steps(BrowseEditor& b, const std::string& document, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        EXPECT_EQ(b.step(s.key), s.shown) << s.key;
        EXPECT_EQ(b.st.session.browse_line, s.position) << s.key;
        EXPECT_EQ(b.st.session.browse_on, 1) << s.key;
        // The work file is untouched and stands at its end.
        EXPECT_EQ(b.work(), document) << s.key;
        // Typed lines are written at the file's current position, so a step that left it inside
        // the document would make the next typed line overwrite text.
        EXPECT_EQ(b.st.files.work->tell(), static_cast<long>(document.size())) << s.key;
    }
}

TEST(Browse, MovesLineByLine) {
    std::string doc = document_bytes({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"});
    BrowseEditor b(doc);
    // Moves stop at the first and last line, 0 and 9 here. "-0" goes back one line like a bare
    // "-", from 6 to 5. Help and unknown keys show the current line again without moving.
    run_steps(b, doc,
              {
                  {"-r", "あ\n"_cp932, 0},
                  {"+", "い\n"_cp932, 1},
                  {"+3", "ら\n"_cp932, 4},
                  {"*", "P1-L5\nら\n"_cp932, 4},
                  {"7", "ろ\n"_cp932, 9},  // page 1 has no 18th line: the last one
                  {"-2", "り\n"_cp932, 7},
                  {"-", "れ\n"_cp932, 6},
                  {"-0", "え\n"_cp932, 5},
                  {"--", BROWSE_HELP + "え\n"_cp932, 5},
                  {"-h", BROWSE_HELP + "え\n"_cp932, 5},
                  {"-x", "え\n"_cp932, 5},
                  {"z", "え\n"_cp932, 5},
                  {"+99", "ろ\n"_cp932, 9},
                  {"-99", "あ\n"_cp932, 0},
                  {"-", "あ\n"_cp932, 0},
                  {"1", "あ\n"_cp932, 0},
                  {"4", "あ\n"_cp932, 0},
                  {"6", "ろ\n"_cp932, 9},
                  {"0", "あ\n"_cp932, 0},
                  {"-r", "あ\n"_cp932, 0},
              });
}

TEST(Browse, MovesByPages) {
    std::string doc = document_bytes(long_body(45), false, 3);
    BrowseEditor b(doc);
    b.st.session.browse_line = 39;
    run_steps(b, doc,
              {
                  {"1", kana(long_line(36)) + "\n", 36},
                  {"+3", kana(long_line(39)) + "\n", 39},
                  {"4", kana(long_line(21)) + "\n", 21},
                  {"7", kana(long_line(35)) + "\n", 35},
                  {"03", kana(long_line(36)) + "\n", 36},
                  {"02", kana(long_line(18)) + "\n", 18},
                  {"*", "P2-L1\n" + kana(long_line(18)) + "\n", 18},
                  {"09", kana(long_line(44)) + "\n", 44},
                  {"*", "P3-L9\n" + kana(long_line(44)) + "\n", 44},
                  {"0", kana(long_line(0)) + "\n", 0},
                  {"+4", kana(long_line(4)) + "\n", 4},
                  {"6", kana(long_line(22)) + "\n", 22},
              });
}

TEST(Browse, ShowsTheRestOfThePage) {
    std::string doc = document_bytes(long_body(45), false, 3);
    BrowseEditor b(doc);
    std::string rest_of_page, end_of_document;
    for (int i = 20; i < 36; ++i) rest_of_page += kana(long_line(i)) + "\n";
    for (int i = 38; i < 45; ++i) end_of_document += kana(long_line(i)) + "\n";
    b.st.session.browse_line = 20;
    // "**" lists lines without moving the position to the last one shown. With a move in front,
    // the move is made first, 20 + 18 = 38, and the place is left out of the output.
    run_steps(b, doc,
              {
                  {"**", "P2-L3\n" + rest_of_page, 20},
                  {"+18**", end_of_document, 38},
                  {"-1**", kana(long_line(37)) + "\n" + end_of_document, 37},
              });
}

TEST(Browse, LastLineAndEmptyDocument) {
    // The unterminated last line ends with a newline too.
    std::string doc = document_bytes({"A", "B", "C\""}, true);
    BrowseEditor b(doc);
    run_steps(b, doc, {{"7", "う中\n"_cp932, 2}, {"-", "い\n"_cp932, 1}, {"+", "う中\n"_cp932, 2}});

    // Nothing to show on a document without body lines.
    std::string empty = header_line();
    BrowseEditor e(empty);
    // With no body lines the position stays 0 even after "+", and the place is still given as
    // P1-L1.
    run_steps(e, empty, {{"-r", "", 0}, {"*", "P1-L1\n", 0}, {"+", "", 0}, {"**", "P1-L1\n", 0}});
}

TEST(Browse, Leaving) {
    std::string doc = document_bytes({"A", "B", "C"});
    struct Case {
        const char* key;
        const char* pending;
    } cases[] = {
        {"rr", ""},
        {"-w", ""},
        {"..", ".."},
        {"-q", "-q"},
        {"+-qx", "-qx"},
        {"rr//-s", "-s"},
        {"..//x", ".."},
    };
    // "rr" and "-w" are used up by leaving, while "..", "-q" and "-qx" stay pending to run as
    // commands afterwards. Behind "//", the rest is kept after "rr" but dropped after "..".
    for (const Case& c : cases) {
        BrowseEditor b(doc);
        b.st.session.browse_line = 1;
        EXPECT_EQ(b.step(c.key), "OFF") << c.key;
        EXPECT_EQ(b.st.session.browse_on, 0) << c.key;
        EXPECT_STREQ(b.st.session.pending_commands, c.pending) << c.key;
        EXPECT_EQ(b.st.session.browse_line, 1) << c.key;
        EXPECT_EQ(b.work(), doc) << c.key;
        EXPECT_EQ(b.st.files.work->tell(), static_cast<long>(doc.size())) << c.key;
    }
}

TEST(Browse, ChainedKeys) {
    std::string doc = document_bytes({"A", "B", "C"});
    BrowseEditor b(doc);
    // The key before "//" runs now, the rest is the next input line.
    EXPECT_EQ(b.step("+//*"), "い\n"_cp932);
    EXPECT_EQ(b.st.session.browse_on, 1);
    EXPECT_STREQ(b.st.session.pending_commands, "*");
    EXPECT_EQ(b.st.session.browse_line, 1);
    // ".." behind the "//" leaves browse mode only when it runs.
    b.st.session.pending_commands[0] = '\0';
    EXPECT_EQ(b.step("+//.."), "う\n"_cp932);
    EXPECT_EQ(b.st.session.browse_on, 1);
    EXPECT_STREQ(b.st.session.pending_commands, "..");
}

TEST(Browse, ReachesLinesTypedSinceTheLastCommand) {
    std::string doc = document_bytes({"A", "B", "C"});
    BrowseEditor b(doc);
    // Typed lines are appended without a recount.
    b.st.files.work->puts("D\nE\n");
    b.st.session.browse_line = 4;
    EXPECT_EQ(b.step("-r"), "ら\n"_cp932);
    EXPECT_EQ(b.step("+"), "ら\n"_cp932);
    EXPECT_EQ(b.step("-"), "る\n"_cp932);

    BrowseEditor fresh(header_line());
    // The B has no line end yet, but it counts as a line and "7" finds it.
    fresh.st.files.work->puts("A\nB");
    EXPECT_EQ(fresh.step("-r"), "あ\n"_cp932);
    EXPECT_EQ(fresh.step("7"), "い\n"_cp932);
}

TEST(Browse, EntryLineShowsThePresetLine) {
    // -r3 presets the browse position past the first line of page 3; its
    // own '-' does not move it.
    std::string doc = document_bytes(long_body(45), false, 3);
    BrowseEditor b(doc);
    b.st.session.browse_line = 37;
    run_steps(b, doc, {{"-r3", kana(long_line(37)) + "\n", 37}});
}

}  // namespace
