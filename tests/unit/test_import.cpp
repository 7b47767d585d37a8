// Text import: the import key match, the decoding of dot-number text, and
// the '<name;z' command.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "exchange/exchange.h"
#include "state/tables.h"
#include "support/conversion_references.h"
#include "support/editor_fixture.h"

namespace {

TEST(MatchImportKey, KeysAreWholeTwoByteUnitsEndedByEquals) {
    struct Case {
        const char* text;
        const char* line;
        int length;
    };
    const Case cases[] = {
        {"あい/"_cp932, "あ=1"_cp932, 2},
        {"あい/"_cp932, "あい=12"_cp932, 4},
        {"あ/"_cp932, "あい=12"_cp932, 0},    // the text is shorter than the key
        {"い/"_cp932, "あ=1"_cp932, 0},       // a different first character
        {"あい"_cp932, "あい12"_cp932, 0},    // no '=' at all
        {"あ"_cp932, "あ"_cp932, 0},
        {"", "あ=1"_cp932, 0},
        {"あ"_cp932, "", 0},
        {"あ="_cp932, "=あ=1"_cp932, 0},     // '=' at offset 0 ends no key
        {" x/", " x=3", 2},      // any two bytes form a unit
        {" ", " =3", 0},         // a lone byte is no unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(match_import_key(c.text, c.line), c.length);
        // The index of the import finds the same key; it looks up only a
        // text that holds a character.
        if (c.text[0] == '\0') continue;
        size_t length = 0;
        int found = ImportIndex({c.line}).find(c.text, length);
        EXPECT_EQ(found >= 0 ? static_cast<int>(length) : 0, c.length);
    }
}

TEST(DecodeImportCell, CellRulesWithoutTypingRules) {
    struct Case {
        const char* text;
        char cell;
        const char* rest;
    };
    const Case cases[] = {
        {"12", 'B', ""},
        {"21", 'B', ""},     // no separation by rising or falling digits
        {"4521", 'G', ""},   // dots 1-2-4-5
        {"11", 'A', "1"},    // a repeated dot begins the next cell
        {"10", 'A', "0"},
        {"0", ' ', ""},
        {"00", ' ', "0"},
        {"1.+2", 'A', "2"},  // a doubled separator counts once
        {"1+.2", 'A', "2"},
        {"1.2", 'A', "2"},
        {"1/", 'A', "/"},
        {"7/", '\n', ""},
        {"7//", 0, "//"},
        {"1f4", 'C', ""},    // no home keys: letters are ignored
        {"1*-2", 'B', ""},   // no command signs
        {"789", 0, ""},
        {"3", '\'', ""},
    };
    TestEditor t;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        t.input(c.text);
        decode_import_cell(t.st);
        EXPECT_EQ(t.st.session.cell_output, c.cell);
        EXPECT_STREQ(t.st.session.input_line, c.rest);
    }
}

TEST(DecodeImportCell, PatternMissingFromTheCellTable) {
    TestEditor t;
    t.st.tables.cells.by_pattern[32] = -1;  // dot 1
    t.st.tables.cells.by_pattern[0] = -1;   // the blank cell
    t.input("1");
    decode_import_cell(t.st);
    EXPECT_EQ(t.st.session.cell_output, 0);
    t.input("0");
    decode_import_cell(t.st);
    EXPECT_EQ(t.st.session.cell_output, ' ');
}

// With a small import table.
class Import : public EditorInItsDirectory {
protected:
    void SetUp() override {
        EditorInItsDirectory::SetUp();
        t.st.tables.import_lines = {"# comment", "あい=4"_cp932, "あ=1"_cp932, "い=12"_cp932, "う=14"_cp932, "え=1/12"_cp932};
        t.open(document_bytes({"Z"}));
    }

    // Imports the text and returns the console output.
    std::string import(const std::string& text, const std::string& command = "<notes.txt;z") {
        write_file(t.dir.file("notes.txt"), text);
        t.input(command);
        paste_file(t.st, parse_command('<', t.st.session.input_line));
        return t.take_output();
    }

};

TEST_F(Import, TextBecomesCellsAndLineBreaks) {
    struct Case {
        const char* text;
        const char* body;  // appended to the work file
    };
    const Case cases[] = {
        {"いう\r\n"_cp932, "BC\r\n"},
        {"あいあ\r\nう\n"_cp932, "@A\r\nC\r\n"},  // the longer key stands first
        {"あ阿う\r\n"_cp932, "AC\r\n"},          // ends like the longer key's い, begins unlike it
        {"あ"_cp932, "A"},                          // the text ends where a longer key would go on
        {"3あ\r\n"_cp932, "K\r\n"},               // an ASCII digit joins the value after it
        {"abc,;!:\r\n", "\r\n"},            // other ASCII has no effect
        {"1.+12 /い"_cp932, "AB\r\nB"},           // ASCII dot-number text as it stands
        {"え\r\n"_cp932, "A\r\nB\r\n"},           // a value holding a line break
        {"い"_cp932, "B"},                        // no line end, no line break
        {"789", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        t.open(document_bytes({"Z"}));
        EXPECT_EQ(import(c.text), "ok\n");
        EXPECT_EQ(t.work(), document_bytes({"Z"}) + c.body);
    }
    EXPECT_TRUE(file_present(t.dir.file("kiv001.tmp")));
}

TEST_F(Import, CharacterWithoutKeyIsDroppedAlone) {
    const std::pair<const char*, const char*> cases[] = {
        {"あ い\r\n"_cp932, "AB\r\n"},          // an ASCII space
        {"あ\tい\r\n"_cp932, "AB\r\n"},         // a control character
        {"あｱい\r\n"_cp932, "AB\r\n"},          // a half-width katakana
        {"漢い\r\n"_cp932, "B\r\n"},            // a two-byte character, both bytes
        {"あ \r\nい\r\n"_cp932, "A\r\nB\r\n"},  // the line end after it stays
        {"あ\x88\r\nい"_cp932, "A\r\nB"},       // a lead byte without trail byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        t.open(document_bytes({"Z"}));
        EXPECT_EQ(import(c.first), "ok\n");
        EXPECT_EQ(t.work(), document_bytes({"Z"}) + c.second);
    }
}

TEST_F(Import, WithoutImportTableEveryLookupIsDropped) {
    t.st.tables.import_lines.clear();
    EXPECT_EQ(import("1あ2\r\nい\r\n"_cp932), "ok\n");
    EXPECT_EQ(t.work(), document_bytes({"Z", "B", ""}));
}

TEST_F(Import, ContinuesAnUnterminatedLineAndRecounts) {
    t.open(document_bytes({"AB", "CD"}, true));
    t.st.session.voicing_pending = 1;
    EXPECT_EQ(import("いう"_cp932), "ok\n");
    EXPECT_EQ(t.work(), document_bytes({"AB", "CDBC"}, true));
    EXPECT_EQ(t.st.session.column, 4);
    EXPECT_EQ(t.st.session.line, 1);
    EXPECT_EQ(t.st.session.voicing_pending, 0);
}

TEST_F(Import, EveryZSwitchImportsAndTheStartPageIsIgnored) {
    for (const char* command : {"<notes.txt;-z", "<notes.txt;zb3", "<notes.txt;b3z"}) {
        SCOPED_TRACE(command);
        t.open(document_bytes({"Z"}, false, 1, 3201));
        EXPECT_EQ(import("あ\r\nい\r\nう\r\n"_cp932, command), "ok\n");
        EXPECT_EQ(t.work(), document_bytes({"Z", "A", "B", "C"}, false, 1, 3201));
    }
}

TEST_F(Import, RefusedSourcesLeaveEverythingUnchanged) {
    write_file(t.dir.file("kiv001.tmp"), "あい\r\n"_cp932);
    ASSERT_EQ(symlink("kiv001.tmp", "scratch.txt"), 0);
    const std::string commands[] = {
        "<missing.txt;z", "<;z",          "<kiv001.tmp;z",
        "<scratch.txt;z", "<kiv000.kvw;z", "<" + std::string(300, 'a') + ";z",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        t.st.session.voicing_pending = 1;
        t.input(command);
        paste_file(t.st, parse_command('<', t.st.session.input_line));
        EXPECT_EQ(t.take_output(), "読み込めませんでした.\n"_cp932);
        EXPECT_EQ(t.st.session.voicing_pending, 0);
        EXPECT_EQ(t.work(), document_bytes({"Z"}));
    }
    EXPECT_EQ(read_file(t.dir.file("kiv001.tmp")), "あい\r\n"_cp932);
}

}  // namespace
