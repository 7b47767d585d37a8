// One editor per work file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/test_support.h"

namespace {

TEST(Reliability, ASecondEditorOnTheSameProgramDirectoryIsRefused) {
    ProgramDir p;
    write_file(p.file("first.bse"), document_bytes({"AB"}));
    int to_first[2], from_first[2];
    ASSERT_EQ(pipe(to_first), 0);
    ASSERT_EQ(pipe(from_first), 0);
    pid_t first = fork();
    if (first == 0) {
        dup2(to_first[0], 0);
        dup2(from_first[1], 1);
        close(to_first[1]);
        close(from_first[0]);
        if (chdir(p.path().c_str()) != 0) _exit(127);
        std::string exe = p.file("kiv");
        execl(exe.c_str(), exe.c_str(), "first.bse", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(to_first[0]);
    close(from_first[1]);
    // Wait for the opening report: the first editor then holds the work file.
    std::string report;
    char buf[512];
    while (report.find('\n', report.find("Filename") + 1) == std::string::npos) {
        ssize_t n = read(from_first[0], buf, sizeof buf);
        if (n <= 0) break;
        report.append(buf, static_cast<size_t>(n));
    }
    ASSERT_NE(report.find("Filename first.bse"), std::string::npos);
    std::string work_before = read_file(p.file("kiv000.kvw"));

    RunResult second = p.run({"second.bse"}, "a\n1\n-s\n");
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out, "作業ファイル" + p.file("kiv000.kvw") + "は他のkivが使用中です.\n");
    EXPECT_FALSE(file_present(p.file("second.bse"))) << "no file touched";
    EXPECT_EQ(read_file(p.file("kiv000.kvw")), work_before);

    const char typed[] = "a\n-s\n";
    ASSERT_EQ(write(to_first[1], typed, sizeof typed - 1), static_cast<ssize_t>(sizeof typed - 1));
    close(to_first[1]);
    int status = 0;
    waitpid(first, &status, 0);
    close(from_first[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read_file(p.file("first.bse")), document_bytes({"AB"}));

    // Once the first editor has ended, the next one starts.
    RunResult third = p.run({"second.bse"}, "");
    EXPECT_EQ(third.status, 0);
}

}  // namespace
