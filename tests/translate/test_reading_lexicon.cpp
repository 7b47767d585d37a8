// The reading lexicon's table: look-ups by written form, whatever the order
// of its lines, and the readings it lists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/whole_file.h"
#include "translate/reading_lexicon.h"

namespace {

TEST(ReadingLexicon, FindsEachWrittenFormWholeAndListsItsReadings) {
    // The table as the build writes it (sorted by its bytes) and the same
    // lines out of order: one form the start of another, one with two
    // readings.
    const char* tables[] = {
        "仮名入力\tカナニュウリョク\n大旦那\tオオダンナ\n表\tオモテ\tヒョウ\n表計算\tヒョウケイサン\n",
        "表計算\tヒョウケイサン\n大旦那\tオオダンナ\n表\tオモテ\tヒョウ\n仮名入力\tカナニュウリョク\n",
    };
    for (const char* table : tables) {
        char tmpl[] = "/tmp/kiv-lexicon-XXXXXX";
        int fd = mkstemp(tmpl);
        ASSERT_GE(fd, 0);
        close(fd);
        write_file(tmpl, table);
        translate::ReadingLexicon lex;
        std::string error;
        ASSERT_TRUE(lex.load(tmpl, &error)) << error;
        unlink(tmpl);
        struct Row {
            const char* written;
            const char* readings;
        } rows[] = {
            {"表計算", "ヒョウケイサン"}, {"表", "オモテ\tヒョウ"}, {"大旦那", "オオダンナ"}, {"仮名入力", "カナニュウリョク"},
            {"表計", ""}, {"表計算機", ""}, {"", ""}, {"亜", ""}, {"龍", ""},
        };
        for (const Row& r : rows) EXPECT_EQ(lex.readings(r.written), r.readings) << r.written << " in " << table;
        std::string_view two = lex.readings("表");
        EXPECT_EQ(translate::ReadingLexicon::count(two), 2u);
        EXPECT_TRUE(translate::ReadingLexicon::lists(two, "ヒョウ"));
        EXPECT_FALSE(translate::ReadingLexicon::lists(two, "ヒョ"));
        EXPECT_EQ(translate::ReadingLexicon::count(lex.readings("表計")), 0u);

        EXPECT_FALSE(lex.load("/nonexistent/reading_lexicon.dat", &error));
        EXPECT_TRUE(lex.empty());
        EXPECT_EQ(lex.readings("表"), "");
    }
}

}  // namespace
