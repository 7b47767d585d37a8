// The editor as a Linux command: options, a reason on standard error for
// every failure, a home of one's own, a history that finds the document.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/console.h"
#include "support/needs_translator.h"
#include "support/test_support.h"

namespace {

// Starts the editor as a child process and judges it from outside, by its exit status, its output
// and the files it makes or leaves out. Environment overrides choose where the editor keeps its
// own files, apart from the directory it runs in. In the typed input "1" enters one cell, which a
// saved document holds as "A", and "-s" saves, so that letter in a file shows that a run got as
// far as editing. run_unprivileged() forks for itself, because it must change user before the
// editor is executed.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Closes a message: it brings the line end, so the texts it is appended to have none.
const std::string NO_ENTRY = " (そのようなファイルやディレクトリはありません)\n"_cp932;

TEST(CommandLine, Options) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out_part;  // nullptr: no output
        const char* err;       // nullptr: no diagnostics
    } cases[] = {
        {{"-h"}, 0, "使い方: kiv"_cp932, nullptr},
        {{"--help"}, 0, "KIV_HOME", nullptr},
        {{"--help"}, 0, "ほかの利用者のものか, ほかの利用者が書き込めるディレクトリはホームに使いません"_cp932, nullptr},
        {{"--version"}, 0, "kiv 0.", nullptr},
        {{"--bogus"}, 2, nullptr, "kiv: --bogus: 不明なオプションです (使い方は kiv --help)\n"_cp932},
        {{"-x", "d.bse"}, 2, nullptr, "kiv: -x: 不明なオプションです (使い方は kiv --help)\n"_cp932},
        {{"d.bse", "-"}, 2, nullptr, "kiv: -: 不明なオプションです (使い方は kiv --help)\n"_cp932},
    };
    for (const Case& c : cases) {
        ProgramDir p;
        // The input would save a document if the editor opened, so the missing files below show
        // that the option ended the run first.
        RunResult r = p.run(c.args, "a\n1\n-s\n", -1, {{"LC_ALL", "C"}, {"KIV_ENCODING", ""}});
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(r.status, c.status);
        if (c.out_part) {
            EXPECT_TRUE(has(r.out, c.out_part)) << r.out;
        } else {
            EXPECT_EQ(r.out, "");
        }
        EXPECT_EQ(r.err, c.err ? c.err : "");
        EXPECT_FALSE(file_present(p.file("d.bse")));
        EXPECT_FALSE(file_present(p.file("kiv.bse")));
        // An unknown option must not be taken for a document name.
        EXPECT_FALSE(file_present(p.file("--bogus")));
        EXPECT_FALSE(file_present(p.file("kiv000.kvw"))) << "nothing is made";
    }
    // Help read through a pipe is in the locale's encoding.
    ProgramDir u;
    RunResult help = u.run({"--help"}, "", -1, {{"LC_ALL", "C.UTF-8"}, {"KIV_ENCODING", ""}});
    // Three characters of three bytes each make the nine bytes compared.
    EXPECT_EQ(help.out.compare(0, 9, "\xe4\xbd\xbf\xe3\x81\x84\xe6\x96\xb9"), 0) << "使い方 in UTF-8"_cp932;

    // "--" ends the options: a document whose name begins with '-'.
    ProgramDir p;
    RunResult r = p.run({"--", "-odd.bse"}, "a\n1\n-s\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has(r.out, "Filename -odd.bse\n"));
    EXPECT_EQ(read_file(p.file("-odd.bse")), header_line() + "A");
}

TEST(CommandLine, EveryFailureSaysWhyOnStandardError) {
    ProgramDir p;
    write_file(p.file("bad.bse"), "not a header\r\n");
    ASSERT_EQ(mkdir(p.file("home").c_str(), 0755), 0);
    // A directory under the work file's name makes its creation fail for root too, whom permission
    // bits would not stop.
    ASSERT_EQ(mkdir(p.file("home/kiv000.kvw").c_str(), 0755), 0);
    struct Case {
        std::vector<std::string> args;
        Environment env;
        std::string out, err;
    } cases[] = {
        {{"/nonexist/x.bse"}, {}, "", "kiv: /nonexist/x.bse: 開けません"_cp932 + NO_ENTRY},
        {{"d.bse"}, {{"KIV_HOME", "/nonexistent"}}, "", "kiv: /nonexistent: KIV_HOME のディレクトリを使えません"_cp932 + NO_ENTRY},
        {{"."}, {}, "", "kiv: " + p.file("kiv32.log") + ": 前回の文書がわかりません"_cp932 + NO_ENTRY},
        {{"bad.bse"}, {}, "Header=14\n", "kiv: bad.bse: 点字文書の見出し行ではありません\n"_cp932},
        {{"d.bse"}, {{"KIV_HOME", p.file("home")}}, "",
         "kiv: " + p.file("home/kiv000.kvw") + ": 作業ファイルを作れません (ディレクトリです)\n"_cp932},
    };
    // The cases share p and their order counts: "." finds no history only as long as the failed
    // runs before it write none.
    for (const Case& c : cases) {
        RunResult r = p.run(c.args, "a\n", -1, c.env);
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_FALSE(file_present(p.file(".#bad.bse"))) << "no lock file stays beside a refused document";
    ProgramDir no_table(false);
    RunResult r = no_table.run({"d.bse"}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kiv: " + no_table.file("celmap.dat") + ": 点字表を開けません"_cp932 + NO_ENTRY);
}

TEST(CommandLine, TheHistoryFindsTheDocumentFromAnyDirectory) {
    TempDir home;
    ProgramDir p;
    ASSERT_EQ(mkdir(p.file("story").c_str(), 0755), 0);
    Environment env = {{"KIV_HOME", home.path()}};
    ASSERT_EQ(p.run({"story/story.bse"}, "a\n1\n-s\n-q\n", -1, env).status, 0);
    // The name was typed relative, but the history must hold the full path, or "." would work only
    // from the directory it was typed in.
    EXPECT_EQ(read_file(home.file("kiv32.log")), p.file("story/story.bse"));

    ProgramDir elsewhere;
    RunResult r = elsewhere.run({"."}, "a\n-q\n", -1, env);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has(r.out, "Filename " + p.file("story/story.bse") + "\n")) << r.out;
    // Columns are counted from 1: the one saved cell puts the position at C2, where an empty
    // document would stand at C1.
    EXPECT_TRUE(has(r.out, "P1-L1-C2 ")) << "the saved document, not a new one";
    EXPECT_FALSE(file_present(elsewhere.file("story.bse")));

    // A history written earlier, with the name as typed, is read as before.
    write_file(home.file("kiv32.log"), "story/story.bse");
    // Run in p again, since a relative name in the history leads to the document only from there.
    r = p.run({"."}, "a\n-q\n", -1, env);
    EXPECT_TRUE(has(r.out, "Filename story/story.bse\n"));
}

// Runs kiv from a program directory that the user cannot write: as root,
// as the user nobody; otherwise with the directory made read-only.
RunResult run_unprivileged(const ProgramDir& p, const std::string& home, const std::string& input) {
    RunResult result;
    struct passwd* nobody = getpwnam("nobody");
    // Root writes to a directory whatever its mode, so the chmod below restrains only an ordinary
    // user; root has to become another one.
    bool root = geteuid() == 0 && nobody;
    if (chmod(p.path().c_str(), 0555) != 0) return result;
    // After the change of user the editor must still be able to create its files in the home.
    if (root && chown(home.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return result;
    int out[2];
    if (pipe(out) != 0) return result;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        // The group goes first: once the user id is given up, the process may no longer change its
        // group. The exit codes 125 and 126 tell a failed setup from the editor's own 0.
        if (root && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) _exit(126);
        int in[2];
        if (pipe(in) != 0) _exit(125);
        // Nobody reads this pipe until the editor runs, so the input must fit the pipe's buffer,
        // or the write would block for good.
        if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) _exit(125);
        // With the last write end closed, the editor sees end of file after the input.
        close(in[1]);
        dup2(in[0], 0);
        exec_kiv(p.path(), {}, {{"HOME", home}, {"XDG_STATE_HOME", ""}, {"KIV_HOME", ""}});
    }
    // The parent's copy of the write end must go, or the read loop would never meet end of file.
    close(out[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) result.out.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    // Waiting comes after the draining; the other way round, a child blocked on a full pipe would
    // never exit.
    waitpid(pid, &status, 0);
    // A child killed by a signal gives -1, which cannot pass for success.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (chmod(p.path().c_str(), 0700) != 0) result.status = -1;
    return result;
}

TEST(CommandLine, AnInstalledEditorKeepsItsFilesInTheUsersHome) {
    ProgramDir p;
    TempDir home;
    RunResult r = run_unprivileged(p, home.path(), "a\n1\n-s\n-q\n");
    EXPECT_EQ(r.status, 0) << r.out;
    // With KIV_HOME and XDG_STATE_HOME empty, the place is derived from HOME alone.
    std::string state = home.file(".local/state/kiv/");
    EXPECT_TRUE(has(r.out, "Filename " + state + "kiv.bse\n")) << r.out;
    EXPECT_EQ(read_file(state + "kiv.bse"), header_line() + "A");
    EXPECT_TRUE(file_present(state + "kiv32.log"));
    struct stat sb;
    ASSERT_EQ(stat(state.c_str(), &sb), 0);
    // Only the permission bits are compared; the directory is closed to everyone but its user.
    EXPECT_EQ(sb.st_mode & 0777, 0700u);
    EXPECT_FALSE(file_present(p.file("kiv000.kvw")));
}

}  // namespace

namespace {

TEST(CommandLine, AnInstalledEditorRunByRootKeepsOutOfItsDirectory) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, for whom every directory can be written";
    // Root could write here, so a mere test for write access would not send the editor to the home
    // directory.
    ProgramDir installed(true, true);  // no mark of a build tree
    TempDir home;
    RunResult r = installed.run({}, "a\n1\n-s\n-q\n", -1, {{"HOME", home.path()}, {"XDG_STATE_HOME", ""}});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string state = home.file(".local/state/kiv/");
    EXPECT_TRUE(has(r.out, "Filename " + state + "kiv.bse\n")) << r.out;
    EXPECT_EQ(read_file(state + "kiv.bse"), header_line() + "A");
    for (const char* own : {"kiv.bse", "kiv000.kvw", "kiv32.log", "kiv001.tmp", "kiv000.mrk"})
        EXPECT_FALSE(file_present(installed.file(own))) << own;
    // The tables still come from beside the program.
    EXPECT_FALSE(file_present(state + "celmap.dat"));
}

TEST(CommandLine, TheWordListIsReadFromTheUsersConfiguration) {
    SKIP_WITHOUT_TRANSLATOR();
    ProgramDir p;
    TempDir home, config;
    write_file(p.file("s.txt"), "点字図書館に行く\n"_cp932);
    // Ten cells are enough to tell the two readings of the first word apart.
    auto first_cells = [&](const Environment& env) {
        RunResult r = p.run({"--translate", "s.txt"}, "", -1, env);
        return r.out.substr(0, 10);
    };
    Environment env = {{"HOME", home.path()}, {"XDG_CONFIG_HOME", ""}};
    // The reading without any list, against which the later runs are compared.
    const std::string dictionary = first_cells(env);
    // The old place, the editor's home, is still read ...
    write_file(p.file("words.txt"), cp932_to_utf8("点字図書館\tテンジトショ カン\n"_cp932));
    // The list puts a blank before カン: テ Q, ン 0, ジ "\, ト T, ショ @W, the blank as eighth cell, then
    // カ * and ン 0.
    EXPECT_EQ(first_cells(env), "Q0\"\\T@W *0");
    // ... but the list in the configuration wins.
    ASSERT_EQ(mkdir(home.file(".config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(home.file(".config/kiv").c_str(), 0700), 0);
    write_file(home.file(".config/kiv/words.txt"), cp932_to_utf8("# 辞書のとおり\n"_cp932));
    // The list in the configuration holds just a comment, yet it hides the old one completely: the
    // two are not merged, and the dictionary's reading returns.
    EXPECT_EQ(first_cells(env), dictionary);
    ASSERT_EQ(mkdir(config.file("kiv").c_str(), 0700), 0);
    write_file(config.file("kiv/words.txt"), cp932_to_utf8("点字図書館\tテンジトショ カン\n"_cp932));
    env = {{"HOME", home.path()}, {"XDG_CONFIG_HOME", config.path()}};
    // The comment-only list under HOME is still there, so this result shows that XDG_CONFIG_HOME
    // goes before it.
    EXPECT_EQ(first_cells(env), "Q0\"\\T@W *0");
    // The editor's import reads the same list.
    RunResult r = p.run({"d.bse"}, "a\n<s.txt;k\n-s\n", -1, env);
    // The header line is skipped, so that the same ten cells are compared as in the translation.
    EXPECT_EQ(read_file(p.file("d.bse")).substr(header_line().size(), 10), "Q0\"\\T@W *0");
}

}  // namespace
