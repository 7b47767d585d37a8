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

// Runs the built kiv with --translate on small texts and compares its exit status, standard output
// and standard error with exact expectations. Each test gets a directory of its own, which holds
// its input files and the three standard streams of the run; Cli::kiv starts the child and brings
// the streams back in a Result. Settings for a single run go through the test's own environment,
// which the child inherits, and are taken back right after it. Tests that need real translation
// begin with the skip macro, while those about refused options run in every build.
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

    // Standard output and error go to files, so waiting for the child is enough and no pipe has to
    // be drained. The files are truncated by each call, so a second run in a test does not see the
    // first one's output. A child that dies by a signal leaves status at -1, which no test
    // expects.
    Result kiv(std::vector<std::string> args, const std::string& input = "") {
        write_file(path("stdin"), input);
        pid_t pid = fork();
        if (pid == 0) {
            int in = open(path("stdin").c_str(), O_RDONLY);
            int out = open(path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // 126 keeps a failure to set up the streams apart from the 127 that exec_program gives
            // when kiv cannot be started.
            if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
            // Diagnostics in UTF-8, as the literals here.
            setenv("LC_ALL", "C.UTF-8", 1);
            unsetenv("KIV_ENCODING");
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
    // The CR leaves nothing in the braille, and the last line gets the newline that its input
    // lacked.
    EXPECT_EQ(r.out, "UUF Q\"*(9 *BO4\n\n#A-B\n");
}

TEST_F(Cli, UnicodeOnRequestAndCp932FilesLikeUtf8Ones) {
    SKIP_WITHOUT_TRANSLATOR();
    write_file(path("utf8.txt"), "三匹\n");
    write_file(path("sjis.txt"), "\x8E\x4F\x95\x43\n");  // 三匹 in CP932
    // Both files go through one run, so the encoding has to be settled for each file by itself.
    Result r = kiv({"--unicode", path("utf8.txt"), path("sjis.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "⠼⠉⠐⠧⠣\n⠼⠉⠐⠧⠣\n");
}

TEST_F(Cli, GuessedWordsAreListedWithTheirLineNumbers) {
    SKIP_WITHOUT_TRANSLATOR();
    Result r = kiv({"-"}, "猫\n彁\n");
    // A guess is reported but does not fail the run.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "P[\n=\n");
    EXPECT_EQ(r.err, "2\t彁\t(読みなし)\n");
}

TEST_F(Cli, WithSeveralFilesGuessesNameTheFileAndLinesCountFromEachStart) {
    SKIP_WITHOUT_TRANSLATOR();
    write_file(path("a.txt"), "猫\n彁\n");
    write_file(path("b.txt"), "彁\n");
    Result r = kiv({path("a.txt"), path("b.txt")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "P[\n=\n=\n");
    EXPECT_EQ(r.err, path("a.txt") + ":2\t彁\t(読みなし)\n" + path("b.txt") + ":1\t彁\t(読みなし)\n");
}

// A dictionary that is not there is named, with its package, and nothing
// is translated.
TEST_F(Cli, AMissingReadingDictionaryIsNamedWithItsPackage) {
    SKIP_WITHOUT_TRANSLATOR();
    setenv("KIV_MECAB_READING_DICDIR", path("no-such-dictionary").c_str(), 1);
    Result r = kiv({"--unicode"}, "母へ\n");
    // Taken back before the checks, so that neither the next run nor a later test in this process
    // inherits it.
    unsetenv("KIV_MECAB_READING_DICDIR");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Only this part of the message is held fixed; what stands around it may change without
    // failing the test.
    EXPECT_NE(r.err.find("dictionary for the readings (tried " + path("no-such-dictionary") + "; Debian package unidic-mecab"),
              std::string::npos)
        << r.err;
    // Turned off, the words' dictionary reads alone.
    setenv("KIV_MECAB_READING_DICDIR", "none", 1);
    r = kiv({"--unicode"}, "母へ\n");
    unsetenv("KIV_MECAB_READING_DICDIR");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "⠥⠥⠋\n");
}

TEST_F(Cli, WithoutTheReadingLexiconTheTranslatorSaysSoOnceAndGoesOn) {
    SKIP_WITHOUT_TRANSLATOR();
    // 表 of a run the lexicon holds whole is ヒョウ; the dictionaries alone
    // read オモテ.  Two files: still one note.
    write_file(path("a.txt"), "表計算ソフト\n");
    Result with = kiv({"--unicode", path("a.txt")});
    EXPECT_EQ(with.status, 0) << with.err;
    EXPECT_EQ(with.out, "⠈⠮⠒⠫⠃⠱⠴⠀⠺⠭⠞\n");
    setenv("KIV_READING_LEXICON", path("no-such-lexicon").c_str(), 1);
    // The same file is given twice: its braille must come twice, the note about the lexicon once.
    Result r = kiv({"--unicode", path("a.txt"), path("a.txt")});
    unsetenv("KIV_READING_LEXICON");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "⠊⠾⠟⠫⠃⠱⠴⠀⠺⠭⠞\n⠊⠾⠟⠫⠃⠱⠴⠀⠺⠭⠞\n");
    EXPECT_EQ(r.err, "kiv: the reading lexicon is missing (" + path("no-such-lexicon") +
                         ": No such file or directory; Debian package skkdic, then build again): "
                         "words are read without it\n");
    // Turned off on purpose: the same reading, and nothing said.
    setenv("KIV_READING_LEXICON", "none", 1);
    r = kiv({"--unicode", path("a.txt")});
    unsetenv("KIV_READING_LEXICON");
    EXPECT_EQ(r.out, "⠊⠾⠟⠫⠃⠱⠴⠀⠺⠭⠞\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(Cli, ExplainFollowsEachLineWithTheRulesThatMadeIt) {
    SKIP_WITHOUT_TRANSLATOR();
    Result r = kiv({"--unicode", "--explain"}, "母へ\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole explanation is compared, so a change to its wording or spacing has to be made here
    // too. へ shows why reading and pron are listed apart: it is written ヘ but the word and its
    // unit carry エ.
    EXPECT_EQ(r.out,
              "⠥⠥⠋\n"
              "dictionary IPAdic, readings UniDic\n"
              "word ハハエ\n"
              "  token 母  noun/common  reading ハハ  pron ハハ  base 母  origin native\n"
              "  token へ  particle  reading ヘ  pron エ  base へ\n"
              "  unit ハハ  noun  made by dictionary-word\n"
              "  unit エ  particle  made by dictionary-word, joined by particle-attaches\n");
}

TEST_F(Cli, AnUnreadableFileIsNamedAndFailsTheRun) {
    SKIP_WITHOUT_TRANSLATOR();
    write_file(path("good.txt"), "猫\n");
    // The missing file comes first, so the run has to go on past the failure to reach good.txt.
    Result r = kiv({path("missing.txt"), path("good.txt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kiv: " + path("missing.txt") + ": 読み込めません (そのようなファイルやディレクトリはありません)\n");
    EXPECT_EQ(r.out, "P[\n");  // the other files are still translated
}

TEST_F(Cli, WhatIsNoTextIsRefusedAndBrokenBytesAreReported) {
    SKIP_WITHOUT_TRANSLATOR();
    // The literal is split because E is a hex digit and would be taken into the \x7f escape. The
    // length 10 is given because the bytes end in NULs, where a plain C string would stop.
    std::string binary("\x7f" "ELF\x02\x01\x01\0\0\0", 10);
    // 97 is odd, so the values 0, 97, 194, 35 and so on pass through all 256 bytes before they
    // repeat; 2000 bytes hold more than seven such rounds.
    for (int i = 0; i < 2000; ++i) binary += static_cast<char>(i * 97 % 256);
    write_file(path("prog"), binary);
    write_file(path("cut.txt"), "猫\n猫" + std::string("猫").substr(0, 2));
    Result r = kiv({path("prog"), path("cut.txt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "P[\nP[\n") << "no braille of the binary";
    EXPECT_EQ(r.err, "kiv: " + path("prog") + ": NUL を含むのでテキストではありません (1行目)\n" +
                         "kiv: " + path("cut.txt") + ": UTF-8 として正しくないバイト列 1か所を除きました (2行目)\n");
}

// There is no skip here: these refusals must come before any translating, so they hold in a kiv
// without MeCab as well.
TEST_F(Cli, OptionsThatCannotBeCarriedOutAsAskedAreRefused) {
    write_file(path("prose.txt"), "猫\n");
    const std::string usage = " (使い方は kiv --help)\n";
    // The first case shows that --force does not allow writing over an input file. The second
    // names that file with an extra "./", so comparing the two names as text would not catch it.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"-o", path("prose.txt"), "--force", path("prose.txt")},
         "kiv: " + path("prose.txt") + ": 読み込むファイルです. 別の名前に書きます\n"},
        {{"-o", path("./prose.txt"), path("prose.txt")},
         "kiv: " + path("./prose.txt") + ": 読み込むファイルです. 別の名前に書きます\n"},
        {{"--layout", "3218", path("prose.txt")}, "kiv: --layout は -o 出力.bse と一緒に使います" + usage},
        {{"--layout", "1010", path("prose.txt")}, "kiv: --layout は -o 出力.bse と一緒に使います" + usage},
        {{"--force", path("prose.txt")}, "kiv: --force は -o 出力.bse と一緒に使います" + usage},
        {{"--unicode", "-o", path("out.bse"), path("prose.txt")},
         "kiv: --unicode と -o は一緒に使えません: 点字文書は BSE の文字で書きます" + usage},
        {{"--explain", "-o", path("out.bse"), path("prose.txt")}, "kiv: --explain は -o と一緒に使えません" + usage},
    };
    for (const Case& c : cases) {
        Result r = kiv(c.args);
        // 2 stands for a command line that is refused, 1 in the tests above for a run that failed.
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        // A refusal must leave the disk as it was: the input unchanged here, and no out.bse below.
        EXPECT_EQ(read_file(path("prose.txt")), "猫\n");
        EXPECT_FALSE(std::ifstream(path("out.bse")).good());
    }
}

#ifndef KIV_HAVE_MECAB
// Built only where the tests above are skipped, so that such a kiv is still checked to fail with a
// message and not to pass the text over in silence.
TEST_F(Cli, WithoutMecabTranslatingFailsWithAMessage) {
    Result r = kiv({}, "猫\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("needs MeCab"), std::string::npos) << r.err;
}
#endif

// This needs no translator either, and expects the same status 2 and the same hint at --help as
// the refused combinations.
TEST_F(Cli, AnUnknownOptionIsAUsageError) {
    Result r = kiv({"--braille"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "kiv: --braille: 不明なオプションです (使い方は kiv --help)\n");
}

}  // namespace
