// Diagnostics as a user meets them: on standard error, in the encoding of
// the place they go to, saying what was tried and why it failed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/console.h"
#include "support/needs_translator.h"
#include "support/test_support.h"

namespace {

// Runs kiv on files made for each case and compares its messages, exit status and saved bytes with
// strings spelled out here in CP932, which are converted where UTF-8 is due. Two ways of running
// are used: run_on_terminal forks and gives standard output and standard error each a place of its
// own, so that a test can tell which of them settled the encoding, while ProgramDir::run serves
// where no terminal matters. Streams that share the terminal mix their text, so the table of cases
// searches for a message instead of comparing the whole.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Where a stream of the editor goes.
enum class To { terminal, file };

// A stream leaves its text either in terminal or in its own string, and the other place stays
// without it. The status is -1 both when the pseudo-terminal could not be set up and when kiv was
// ended by a signal.
struct TerminalRun {
    std::string terminal;  // what the pseudo-terminal showed
    std::string out, err;  // what went to files
    int status = -1;
};

// Runs kiv with standard output and standard error each on a
// pseudo-terminal or in a file; the terminal is in raw mode, so that its
// bytes are the editor's.
TerminalRun run_on_terminal(const ProgramDir& p, const std::vector<std::string>& args, const std::string& input,
                            To out, To err, const Environment& env) {
    TerminalRun result;
    std::string in_path = p.file(".input"), out_path = p.file(".out"), err_path = p.file(".err");
    write_file(in_path, input);
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return result;
    std::string slave_name = ptsname(master);
    pid_t pid = fork();
    if (pid == 0) {
        // A new session has no controlling terminal, so on Linux the slave opened next becomes the
        // child's.
        setsid();
        int tty = open(slave_name.c_str(), O_RDWR);
        struct termios t;
        tcgetattr(tty, &t);
        // Outside raw mode the terminal would send each \n as \r\n, and the exact comparison of
        // r.terminal further down would fail.
        cfmakeraw(&t);
        tcsetattr(tty, TCSANOW, &t);
        // Both files are made even if a stream goes to the terminal, so that the parent can read
        // both back; an unused one is empty.
        int out_file = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err_file = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(open(in_path.c_str(), O_RDONLY), 0);
        dup2(out == To::terminal ? tty : out_file, 1);
        dup2(err == To::terminal ? tty : err_file, 2);
        exec_kiv(p.path(), args, env);
    }
    // Only the child opens the slave, so the loop lasts until kiv has ended, even when neither
    // stream goes to the terminal. It must come before waitpid: with nobody reading, kiv could
    // block on a full terminal buffer and never exit.
    char buf[4096];
    ssize_t n;
    // The terminal reads end with EIO once the editor has ended.
    while ((n = read(master, buf, sizeof buf)) > 0) result.terminal.append(buf, static_cast<size_t>(n));
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

const Environment UTF8_LOCALE = {{"LANG", "C.UTF-8"}};

TEST(Diagnostics, StandardErrorFollowsItsOwnPlaceNotStandardOutput) {
    const std::string refused = "kiv: --bogus: 不明なオプションです (使い方は kiv --help)\n"_cp932;
    const std::string header = "kiv: prose.txt: 点字文書の見出し行ではありません\n"_cp932;
    // Places and environment vary separately. The same --bogus message on the same terminal is
    // UTF-8 under LANG=C.UTF-8 but CP932 with an empty environment, and KIV_ENCODING=cp932 wins
    // over a UTF-8 LANG.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        To out, err;
        Environment env;
        bool utf8;  // the diagnostics in UTF-8, else CP932
    } cases[] = {
        {"a UTF-8 terminal, output redirected", {"--bogus"}, To::file, To::terminal, UTF8_LOCALE, true},
        {"a UTF-8 locale, both in files", {"--bogus"}, To::file, To::file, UTF8_LOCALE, true},
        {"a UTF-8 terminal, errors in a file", {"prose.txt"}, To::terminal, To::file, UTF8_LOCALE, true},
        {"a UTF-8 terminal, output redirected", {"prose.txt"}, To::file, To::terminal, UTF8_LOCALE, true},
        {"the C locale", {"--bogus"}, To::file, To::terminal, {}, false},
        {"a CP932 console by setting", {"prose.txt"}, To::terminal, To::terminal,
         {{"LANG", "C.UTF-8"}, {"KIV_ENCODING", "cp932"}}, false},
        {"a UTF-8 console by setting", {"prose.txt"}, To::file, To::file, {{"KIV_ENCODING", "utf-8"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.args[0]);
        ProgramDir p;
        write_file(p.file("prose.txt"), "text\n");
        TerminalRun r = run_on_terminal(p, c.args, "a\n", c.out, c.err, c.env);
        std::string expected = c.args[0] == "--bogus" ? refused : header;
        if (c.utf8) expected = cp932_to_utf8(expected);
        const std::string& err = c.err == To::terminal ? r.terminal : r.err;
        EXPECT_TRUE(has(err, expected)) << err;
        if (c.args[0] == "prose.txt") {
            // Standard output stays the editor's own, wherever errors go.
            const std::string& out = c.out == To::terminal ? r.terminal : r.out;
            EXPECT_TRUE(has(out, "Header=6\n")) << out;
        }
    }
}

TEST(Diagnostics, TheTranslatorsGuessesAndErrorsShareTheEncodingOfStandardError) {
    SKIP_WITHOUT_TRANSLATOR();
    // kiv --translate a.txt missing.txt > a.brl, in a UTF-8 terminal and in
    // a CP932 one.
    ProgramDir p;
    // 彁 stands for a character without a reading: it is reported with its file and line on
    // standard error, and = takes its place on standard output.
    write_file(p.file("a.txt"), "彁\n"_cp932);
    const std::string err = "a.txt:1\t彁\t(読みなし)\n"
                            "kiv: missing.txt: 読み込めません (そのようなファイルやディレクトリはありません)\n"_cp932;
    TerminalRun r = run_on_terminal(p, {"--translate", "a.txt", "missing.txt"}, "", To::file, To::terminal,
                                    UTF8_LOCALE);
    // The missing second file makes the status 1, though the first is still translated.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "=\n");
    EXPECT_EQ(r.terminal, cp932_to_utf8(err));
    r = run_on_terminal(p, {"--translate", "a.txt", "missing.txt"}, "", To::file, To::terminal, {});
    EXPECT_EQ(r.out, "=\n");
    EXPECT_EQ(r.terminal, err);
}

TEST(Diagnostics, AnEncodingSettingThatIsNotKnownIsRefused) {
    for (const char* setting : {"latin1", "sjis", "UTF-16"}) {
        ProgramDir p;
        // The refusal itself needs an encoding; with the setting unusable, LANG decides and the
        // message comes out in UTF-8.
        RunResult r = p.run({"d.bse"}, "a\n1\n-s\n", -1, {{"KIV_ENCODING", setting}, {"LANG", "C.UTF-8"}});
        EXPECT_EQ(r.status, 2) << setting;
        EXPECT_EQ(r.err, cp932_to_utf8(std::string("kiv: KIV_ENCODING=") + setting +
                                       ": 知らない文字コードです (cp932 か utf-8 を指定します)\n"_cp932));
        // No output and no d.bse show that kiv stops before the session starts; otherwise the
        // typed -s would have saved a document.
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(file_present(p.file("d.bse")));
    }
    ProgramDir p;
    // Case does not matter, and utf8 is taken without its hyphen.
    for (const char* known : {"CP932", "utf8", "UTF-8"})
        EXPECT_EQ(p.run({"--version"}, "", -1, {{"KIV_ENCODING", known}}).status, 0) << known;
}

TEST(Diagnostics, APasteThatFailsNamesTheFileTriedAndWhy) {
    ProgramDir p;
    write_file(p.file("d.bse"), document_bytes({"AB"}));
    write_file(p.file("plain.bse"), "not braille\r\n");
    // A pasted name without a suffix gets .bse, so <nothere looks for nothere.bse, the name the
    // message must show.
    RunResult r = p.run({"d.bse"}, "a\n<nothere\n<plain\n-s\n");
    // Standard output says the same for both failures; only standard error tells a missing file
    // from one without a heading line.
    EXPECT_TRUE(has(r.out, "読み込めませんでした.\n\n読み込めませんでした.\n"_cp932)) << r.out;
    EXPECT_EQ(r.err,
              "kiv: nothere.bse: 開けません (そのようなファイルやディレクトリはありません)\n"
              "kiv: plain.bse: 点字文書ではありません (見出し行がありません)\n"_cp932);
    EXPECT_EQ(read_file(p.file("d.bse")), document_bytes({"AB"}));
}

TEST(Diagnostics, ATextOpenedAsADocumentIsToldHowToTranslateIt) {
    ProgramDir p;
    write_file(p.file("prose.txt"), "母へ\n"_cp932);
    write_file(p.file("odd.bse"), "母へ\n"_cp932);
    RunResult r = p.run({"prose.txt"}, "a\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Header=6\n");
    // The suggested output name is the input with its suffix changed, prose.txt to prose.bse. For
    // odd.bse that would name the input itself, so only the first line is expected there.
    EXPECT_EQ(r.err,
              "kiv: prose.txt: 点字文書の見出し行ではありません\n"
              "kiv: テキストを点訳して点字文書にするには: kiv --translate -o prose.bse prose.txt\n"_cp932);
    r = p.run({"odd.bse"}, "a\n");
    EXPECT_EQ(r.err, "kiv: odd.bse: 点字文書の見出し行ではありません\n"_cp932) << "no advice to write over it";
}

}  // namespace
