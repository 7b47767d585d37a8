// kiv --translate as a user runs it: the built kiv, files and pipes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/whole_file.h"
#include "support/exec_program.h"
#include "support/needs_translator.h"

namespace {

struct Result {
    int status = -1;
    std::string out, err;
};

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kiv-translate-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    Result kiv(std::vector<std::string> args, const std::string& input = "") {
        write_file(path("stdin"), input);
        pid_t pid = fork();
        if (pid == 0) {
            int in = open(path("stdin").c_str(), O_RDONLY);
            int out = open(path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
            args.insert(args.begin(), "--translate");
            exec_program(KIV_BUILD_DIR "/kiv", args);
        }
        Result r;
        int st = 0;
        if (pid > 0 && waitpid(pid, &st, 0) == pid && WIFEXITED(st)) r.status = WEXITSTATUS(st);
        r.out = read_file(path("stdout"));
        r.err = read_file(path("stderr"));
        return r;
    }

private:
    std::string dir_;
};

TEST_F(Cli, OneLineOfBrailleAsciiForEachLineOfText) {
    SKIP_WITHOUT_TRANSLATOR();
    // An empty line stays a line; CR LF and a last line without its end
    // are lines too.
    Result r = kiv({}, "母へ手紙を書いた。\r\n\n1位");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "UUF Q\"*(9 *BO4\n\n#A-B\n");
}

TEST_F(Cli, UnicodeOnRequestAndCp932FilesLikeUtf8Ones) {
    SKIP_WITHOUT_TRANSLATOR();
    write_file(path("utf8.txt"), "三匹\n");
    write_file(path("sjis.txt"), "\x8E\x4F\x95\x43\n");  // 三匹 in CP932
    Result r = kiv({"--unicode", path("utf8.txt"), path("sjis.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "⠼⠉⠐⠧⠣\n⠼⠉⠐⠧⠣\n");
}

TEST_F(Cli, GuessedWordsAreListedWithTheirLineNumbers) {
    SKIP_WITHOUT_TRANSLATOR();
    Result r = kiv({"-"}, "猫\n\xff\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "P[\n=\n");
    EXPECT_EQ(r.err, "2\t(invalid UTF-8)\t(no reading)\n");
}

TEST_F(Cli, AnUnreadableFileIsNamedAndFailsTheRun) {
    SKIP_WITHOUT_TRANSLATOR();
    write_file(path("good.txt"), "猫\n");
    Result r = kiv({path("missing.txt"), path("good.txt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kiv: " + path("missing.txt") + ": No such file or directory\n");
    EXPECT_EQ(r.out, "P[\n");  // the other files are still translated
}
#ifndef KIV_HAVE_MECAB
TEST_F(Cli, WithoutMecabTranslatingFailsWithAMessage) {
    Result r = kiv({}, "猫\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("needs MeCab"), std::string::npos) << r.err;
}
#endif

TEST_F(Cli, AnUnknownOptionIsAUsageError) {
    Result r = kiv({"--braille"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "kiv: unknown option --braille\nusage: kiv --translate [--unicode] [FILE ...]\n");
}

}  // namespace
