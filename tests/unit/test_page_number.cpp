// Page-number lines, filler lines and chained page breaks.
#include <gtest/gtest.h>

#include "edit/edit.h"
#include "render/recount.h"
#include "state/document.h"
#include "support/test_support.h"

namespace {

// Runs the command as the command loop does after the command words have
// recognised "-p" (which sets page_label); returns the position shown.
std::string run(TestEditor& t, const std::string& command) {
    t.input(command);
    // session.page counts from 0 and the label from 1. With 36 complete lines at 18 a page, the
    // page is 2 and the label 3, which "-p." writes as #C.
    t.st.session.page_label = t.st.session.page + 1;
    insert_page_number(t.st, parse_command('p', t.st.session.input_line));
    // Recounting after the insertion makes the position describe the work file with the appended
    // lines in it; the three counters start at 0, hence each + 1.
    recount(t.st);
    return "P" + std::to_string(t.st.session.page + 1) + "-L" + std::to_string(t.st.session.line + 1) + "-C" +
           std::to_string(t.st.session.column + 1);
}

std::vector<std::string> lines_of(int count, const std::string& text = "AB") {
    return std::vector<std::string>(static_cast<size_t>(count), text);
}

std::vector<std::string> plus(std::vector<std::string> lines, const std::string& last) {
    lines.push_back(last);
    return lines;
}

// n must not be negative: the cast would turn it into a huge length and the constructor would
// throw.
std::string spaces(int n) { return std::string(static_cast<size_t>(n), ' '); }

std::string fillers(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "  \r\n";
    return s;
}

struct Case {
    const char* name;
    std::vector<std::string> lines;
    bool last_open;
    const char* command;
    std::string appended;
    const char* position;
};

TEST(PageNumber, LinesAndFillers) {
    const Case cases[] = {
        {"empty document", {}, false, "-p", spaces(28) + "#A\r\n", "P1-L2-C1"},
        {"typed text continues", plus(lines_of(18), "ABCDE"), true, "-p", spaces(23) + "#B\r\n", "P2-L2-C1"},
        {"no room for spaces", {std::string(30, 'C')}, true, "-p", "#A\r\n", "P1-L2-C1"},
        {"a later line start writes nothing", lines_of(4), false, "-p", "", "P1-L5-C1"},
        {"inside a later line nothing at all", lines_of(5), true, "-px", "", "P1-L5-C3"},
        {"filler lines to the end of the page", lines_of(4), false, "-px", fillers(14), "P2-L1-C1"},
        {"a page holding only its number", {}, false, "-px", spaces(28) + "#A\r\n" + fillers(17),
         "P2-L1-C1"},
        {"two pages", {}, false, "-px-px",
         spaces(28) + "#A\r\n" + fillers(17) + spaces(28) + "#B\r\n" + fillers(17), "P3-L1-C1"},
        {"numbered page", lines_of(4), false, "-p.7", "", "P1-L5-C1"},
        {"given number", {}, false, "-p.7", spaces(28) + "#G\r\n", "P1-L2-C1"},
        {"number 0 is the current page", lines_of(36), false, "-p.0", spaces(28) + "#C\r\n",
         "P3-L2-C1"},
        {"no number is the current page", lines_of(36), false, "-p.", spaces(28) + "#C\r\n",
         "P3-L2-C1"},
        {"two and three digits", {}, false, "-p.12x-p.100",
         spaces(28) + "#AB\r\n" + fillers(17) + spaces(28) + "#AJJ\r\n", "P2-L2-C1"},
        {"the '.' is searched in the whole line", {}, false, "-px-p.7",
         spaces(28) + "#G\r\n" + fillers(17) + spaces(28) + "#G\r\n", "P2-L2-C1"},
        {"a minus sign stays", {}, false, "-p.-30", spaces(28) + "#-CJ\r\n", "P1-L2-C1"},
        {"nothing after the page break is entered", lines_of(17), false, "-px123", fillers(1),
         "P2-L1-C1"},
        {"chained break from a later line", lines_of(4), false, "-px-px",
         fillers(14) + spaces(28) + "#B\r\n" + fillers(17), "P3-L1-C1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor t;
        t.open(document_bytes(c.lines, c.last_open));
        // Comparing against the old bytes plus the addition also proves that the text already
        // there stays as it was.
        std::string before = t.work();
        std::string position = run(t, c.command);
        EXPECT_EQ(t.work(), before + c.appended);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(t.st.session.render_line[0], '\0');
    }
}

TEST(PageNumber, FollowsTheLayout) {
    TestEditor t;
    // With layout 4020 the number follows 36 spaces and a page holds 20 lines, so the number line
    // leaves 19 fillers.
    t.open(document_bytes({}, false, 1, 4020));
    std::string before = t.work();
    run(t, "-px");
    EXPECT_EQ(t.work(), before + spaces(36) + "#A\r\n" + fillers(19));
}

}  // namespace
