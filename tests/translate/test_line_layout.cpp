// Laying cells out in lines, and the transcriber's word list.
#include <gtest/gtest.h>

#include "translate/line_layout.h"

namespace {

using translate::lay_out;

// Cells from a picture: letters are cells (any non-zero value), '.' a blank.
std::vector<uint8_t> cells(const std::string& picture) {
    std::vector<uint8_t> out;
    for (char c : picture) out.push_back(c == '.' ? 0 : static_cast<uint8_t>(c & 63 ? c & 63 : 1));
    return out;
}

std::vector<std::string> pictures(const std::vector<std::vector<uint8_t>>& lines, const std::string& source) {
    // Each cell back to the letter of the picture it came from.
    std::vector<std::string> out;
    for (const auto& line : lines) {
        std::string p;
        for (uint8_t c : line) {
            if (c == 0) {
                p += '.';
                continue;
            }
            for (char s : source) {
                if (s != '.' && static_cast<uint8_t>(s & 63 ? s & 63 : 1) == c) {
                    p += s;
                    break;
                }
            }
        }
        out.push_back(p);
    }
    return out;
}

TEST(LineLayout, BreaksBetweenWordsAndDropsTheBlanksThere) {
    struct Case {
        std::string text;
        int columns;
        std::vector<size_t> soft_breaks;
        std::vector<std::string> lines;
    } cases[] = {
        {"abc.de", 10, {}, {"abc.de"}},
        {"abc.de", 5, {}, {"abc", "de"}},
        {"abc..de.fgh", 6, {}, {"abc", "de.fgh"}},  // a word that fits is never split
        // The blanks that begin the text stay when its first word fits
        // after them; those at its end go.
        {"..abc.", 10, {}, {"..abc"}},
        {"....abcdefgh", 10, {}, {"abcdefgh"}},
        {"abcdefgh", 3, {}, {"abc", "def", "gh"}},
        // Too long for a line: cut at a compound boundary (before cell 5)
        // that fits, else at the line's end.
        {"ab.cdefgh", 4, {5}, {"ab", "cd", "efgh"}},
        {"cdefghij", 4, {2, 3}, {"cde", "fghi", "j"}},
        {"", 8, {}, {""}},
    };
    for (const Case& c : cases) {
        translate::Line line;
        line.cells = cells(c.text);
        line.soft_breaks = c.soft_breaks;
        EXPECT_EQ(pictures(lay_out(line, c.columns), c.text), c.lines) << c.text << " at " << c.columns;
    }
}

TEST(LineLayout, WordListLinesBecomeEntriesOrNumberedFaults) {
    std::vector<std::string> faults;
    std::string table = translate::word_list_entries(
        "# a comment\n点字図書館\tテンジ トショカン\r\nno tab here\n\t読み\n本棚\t\n", faults);
    EXPECT_EQ(table, "\n点字図書館 テンジ_トショカン\n\n\n\n");
    ASSERT_EQ(faults.size(), 3u);
    EXPECT_EQ(faults[0].substr(0, 3), "3: ");
    EXPECT_EQ(faults[1].substr(0, 3), "4: ");
    EXPECT_EQ(faults[2].substr(0, 3), "5: ");
}

}  // namespace
