// Abbreviations: expansion of input lines beginning with 456 and the -n
// command that registers entries and turns expansion on and off.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "input/input.h"
#include "support/test_support.h"

namespace {

// The helpers put a line into the session and call the abbreviation functions directly, without
// the main input loop. A new editor is built for each test, so a test starts with expansion off
// and has no table file until it writes one.
class Abbreviation : public ::testing::Test {
protected:
    std::string register_entry(const std::string& command) {
        t.input(command);
        register_abbreviation(t.st, parse_command('n', t.st.session.input_line));
        return t.take_output();
    }
    // Returns the whole input line afterwards; getting back the text that was passed in means that
    // nothing was expanded.
    std::string expand(const std::string& line) {
        t.input(line);
        expand_abbreviation(t.st);
        return t.st.session.input_line;
    }
    std::string table() { return read_file(t.st.files.abbreviation_table_name); }
    void write_table(const std::string& bytes) { write_file(t.st.files.abbreviation_table_name, bytes); }

    TestEditor t;
};

const char TWO_ENTRIES[] = "4563 A\r\n-=\r\n4562 B\r\n-=\r\n";

TEST_F(Abbreviation, ExpandsTheFirstEntryWhoseKeyBeginsTheLine) {
    // 45612 has to stand before 4561, because the first match wins: the other way round, 45612
    // would come out as 122. The expansion of 4563 starts behind the first blank and itself holds
    // a blank and a key.
    write_table(
        "45612 1245\r\n-=\r\n4561 12\r\n-=\r\n-4560 3\r\nnospace\r\n 4\r\n4567 \r\n"
        "4563 1 2/4561\r\n-=\r\n");
    EXPECT_EQ(expand("4561"), "4561");  // off until -n
    EXPECT_EQ(register_entry("-n"), "オン"_cp932);
    const std::pair<const char*, const char*> cases[] = {
        {"4561", "12"},
        {"4561.", "12"},        // a closing separator alone is dropped
        {"4561/", "12/"},
        {"4561..", "12.."},
        {"45612", "1245"},      // the longer key stands first
        {"45613", "123"},
        {"4563", "1 2/4561"},   // expanded once only
        {"4560", "4560"},       // separator lines are no entries
        {"4567", "4567"},       // nor entries without an expansion
        {"456", "456"},
        {"14561", "14561"},     // only lines that begin with 456
        {"", ""},
    };
    // What follows the key is kept behind the expansion: 45613 matches 4561, and 12 with the
    // remaining 3 gives 123.
    for (const auto& c : cases) EXPECT_EQ(expand(c.first), c.second) << c.first;

    EXPECT_EQ(register_entry("-n;"), "オフ"_cp932);
    EXPECT_EQ(t.st.files.abbreviation_table, nullptr);
    EXPECT_EQ(expand("4561"), "4561");
}

TEST_F(Abbreviation, ExpansionThatWouldNotFitIsNotMade) {
    std::string expansion(200, '1');
    write_table("4561 " + expansion + "\r\n-=\r\n");
    register_entry("-n");
    std::string fits = "4561" + std::string(311, '2');  // 200 + 311 = 511 characters
    EXPECT_EQ(expand(fits), expansion + std::string(311, '2'));
    // One character more makes 200 + 312 = 512, and the line stays as typed instead of being cut
    // short.
    std::string too_long = "4561" + std::string(312, '2');
    EXPECT_EQ(expand(too_long), too_long);
}

TEST_F(Abbreviation, RegistrationKeepsFallingKeyOrder) {
    struct Case {
        std::string command;
        const char* output;
        std::string table;
    };
    const Case cases[] = {
        {"-n4561 C", "登録:5\n"_cp932, std::string(TWO_ENTRIES) + "4561 C\r\n-=\r\n"},
        {"-n4564 D", "登録:5\n1\n"_cp932, "4564 D\r\n-=\r\n" + std::string(TWO_ENTRIES)},
        {"-n45625 E", "登録:5\n3\n"_cp932, "4563 A\r\n-=\r\n45625 E\r\n-=\r\n4562 B\r\n-=\r\n"},
        {"-n4562 X", "3: Same", TWO_ENTRIES},
        {"-n4563 A", "1: Same", TWO_ENTRIES},
        {"-n4561", "??", TWO_ENTRIES},
        {"-n4561 " + std::string(250, '1'), "??", TWO_ENTRIES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The cases share one editor and a registration changes the file, so the table is put back
        // before each command.
        write_table(TWO_ENTRIES);
        EXPECT_EQ(register_entry(c.command), c.output);
        EXPECT_EQ(table(), c.table);
        // Expansion is on even after a refused command.
        EXPECT_NE(t.st.files.abbreviation_table, nullptr);
    }
    // The new entry is used at once.
    write_table(TWO_ENTRIES);
    register_entry("-n4561 124");
    EXPECT_EQ(expand("4561"), "124");
    EXPECT_TRUE(file_present(t.st.files.abbreviation_scratch_name));
}

TEST_F(Abbreviation, MissingTableIsCreated) {
    EXPECT_EQ(register_entry("-n"), "オン"_cp932);
    EXPECT_EQ(table(), "");
    EXPECT_NE(t.st.files.abbreviation_table, nullptr);

    // The file goes away while expansion is still on, so the registration must create it again and
    // the lookup below must read the new one.
    ASSERT_EQ(std::remove(t.st.files.abbreviation_table_name), 0);
    EXPECT_EQ(register_entry("-n4561 1245"), "登録:1\n"_cp932);
    EXPECT_EQ(table(), "4561 1245\r\n-=\r\n");
    EXPECT_EQ(expand("4561"), "1245");
}

TEST_F(Abbreviation, LastLineWithoutLineEndStaysAnEntry) {
    // Three lines, the last one unterminated: the new entry must first get a line end in front of
    // it, or it would run on into "4562 B".
    write_table("4563 A\r\n-=\r\n4562 B");
    EXPECT_EQ(register_entry("-n4561 C"), "登録:4\n"_cp932);
    EXPECT_EQ(table(), "4563 A\r\n-=\r\n4562 B\r\n4561 C\r\n-=\r\n");
    EXPECT_EQ(expand("4562"), "B");
}

TEST_F(Abbreviation, TableThatCannotBeOpenedTurnsNothingOn) {
    // A directory under the table's name makes opening fail even for root, whom permission bits
    // would not stop.
    ASSERT_EQ(mkdir(t.st.files.abbreviation_table_name, 0755), 0);
    for (const char* command : {"-n", "-n4561 12"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(register_entry(command), "短縮ワードファイルを開けませんでした."_cp932);
        EXPECT_EQ(t.st.files.abbreviation_table, nullptr);
        EXPECT_EQ(expand("4561"), "4561");
    }
}

TEST_F(Abbreviation, ScratchFileThatCannotBeCreatedLeavesTheTable) {
    write_table(TWO_ENTRIES);
    ASSERT_EQ(mkdir(t.st.files.abbreviation_scratch_name, 0755), 0);
    EXPECT_EQ(register_entry("-n4561 C"), "ファイルを作れませんでした.\n"_cp932);
    EXPECT_EQ(table(), TWO_ENTRIES);
    // The failed registration still leaves expansion on, reading the old table.
    EXPECT_EQ(expand("4562"), "B");
}

}  // namespace
