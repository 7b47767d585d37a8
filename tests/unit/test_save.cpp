// The save: the document is replaced whole or not at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "state/document.h"
#include "app/editor.h"
#include "exchange/exchange.h"
#include "platform/replace_file.h"
#include "support/test_support.h"

namespace {

TEST(Save, WritesHeaderWithPageCountAndRebuildsTheWorkFile) {
    TestEditor t;
    t.open(document_bytes(std::vector<std::string>(18, "AB")));
    t.st.files.work->puts("CD");
    save_document(t.st);
    EXPECT_EQ(t.take_output(), "保存"_cp932);
    std::vector<std::string> lines(18, "AB");
    lines.push_back("CD");
    EXPECT_EQ(read_file(t.st.files.document_name), document_bytes(lines, true, 2));
    EXPECT_EQ(t.work(), document_bytes(lines, true, 2));
    EXPECT_EQ(document_differs(t.st, t.st.files.document, t.st.files.work), 0);
    // Both stand at their end: typing goes on after the saved text.
    t.st.files.work->putc('E');
    EXPECT_EQ(t.work(), document_bytes(lines, true, 2) + "E");
}

// A save that cannot be written (here: the file-size limit is below the new
// document's size) leaves document and work file as they were.
TEST(Save, AFailingWriteKeepsTheOldDocumentWhole) {
    TempDir scratch;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int failures = 0;
        {
            TestEditor t;
            std::string old_doc = document_bytes({"AB", "CD"});
            t.open(old_doc);
            t.st.files.work->puts(std::string(3000, 'E').c_str());
            std::string before = t.work();
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {2000, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &limit);
            save_document(t.st);
            limit.rlim_cur = RLIM_INFINITY;
            setrlimit(RLIMIT_FSIZE, &limit);
            if (t.take_output() != "保存できませんでした."_cp932) failures |= 1;
            if (read_file(t.st.files.document_name) != old_doc) failures |= 2;
            if (t.work() != before) failures |= 4;
            t.st.files.work->putc('F');
            if (t.work() != before + "F") failures |= 8;
            if (document_differs(t.st, t.st.files.document, t.st.files.work) != 1) failures |= 16;
            std::string listing = t.dir.path();
            // No half-written file is left beside the document.
            std::string cmd = "ls -A '" + listing + "' | grep -q 'doc.bse.'";
            if (std::system(cmd.c_str()) == 0) failures |= 32;
        }
        _exit(failures);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failure bits";
}

// The temporary files of new content are locked while they are written,
// so that the removal of stale ones, which any editor on the directory
// runs, takes only what was left behind, and never a copy of old content.
TEST(Save, OnlyTemporariesNoOneWritesAreRemovedAndNeverCopiesOfOldContent) {
    TempDir dir;
    std::string beside = dir.file("d.bse");
    std::string writing, left, old_copy;
    int w = make_temp_beside(beside, writing);
    int l = make_temp_beside(beside, left);
    int o = make_temp_beside(beside, old_copy, TempContent::old_content);
    ASSERT_GE(w, 0);
    ASSERT_GE(l, 0);
    ASSERT_GE(o, 0);
    EXPECT_EQ(writing.rfind(dir.file(".kiv-new-"), 0), 0u) << writing;
    EXPECT_EQ(old_copy.rfind(dir.file(".kiv-old-"), 0), 0u) << old_copy;
    close(l);
    close(o);
    remove_stale_temporaries_beside(beside);
    EXPECT_TRUE(file_present(writing));
    EXPECT_FALSE(file_present(left));
    EXPECT_TRUE(file_present(old_copy));
    close(w);
    remove_stale_temporaries_beside(beside);
    EXPECT_FALSE(file_present(writing));
    EXPECT_TRUE(file_present(old_copy));
}

}  // namespace
