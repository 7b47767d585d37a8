// The editor on a Linux desktop: a UTF-8 terminal, UTF-8 text files, a
// settable home directory, --help and --version.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <map>

#include "support/test_support.h"

namespace {

// UTF-8 bytes written as escapes, since the literals of this file are CP932.
const char UTF8_HOZON[] = "\xe4\xbf\x9d\xe5\xad\x98";  // 保存
const char UTF8_A[] = "\xe3\x81\x82";                 // あ

// Runs kiv from `dir` with the environment changes, standard output on a
// pseudo-terminal when `tty` is set, else on a pipe.
std::string run_with(const ProgramDir& p, const std::vector<std::string>& args,
                     const std::string& input, const std::map<std::string, std::string>& env,
                     bool tty) {
    std::string in_path = p.file(".input");
    write_file(in_path, input);
    int master = -1, pipe_fds[2] = {-1, -1};
    std::string slave_name;
    if (tty) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        slave_name = ptsname(master);
    } else if (pipe(pipe_fds) != 0) {
        return "";
    }
    pid_t pid = fork();
    if (pid == 0) {
        int out;
        if (tty) {
            setsid();
            out = open(slave_name.c_str(), O_RDWR);
            struct termios t;
            tcgetattr(out, &t);
            cfmakeraw(&t);
            tcsetattr(out, TCSANOW, &t);
        } else {
            out = pipe_fds[1];
        }
        dup2(open(in_path.c_str(), O_RDONLY), 0);
        dup2(out, 1);
        exec_kiv(p.path(), args, Environment(env.begin(), env.end()));
    }
    int fd = tty ? master : pipe_fds[0];
    if (!tty) close(pipe_fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(fd);
    waitpid(pid, nullptr, 0);
    unlink(in_path.c_str());
    return out;
}

const std::map<std::string, std::string> UTF8_LOCALE = {
    {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}, {"KIV_ENCODING", ""}, {"KIV_HOME", ""}};

TEST(LinuxHome, AUtf8TerminalGetsUtf8AndFileNamesAsTyped) {
    ProgramDir p;
    std::string name = "\x95\x5c.bse";  // a CP932 file name, not UTF-8
    std::string out = run_with(p, {name}, "a\n1\n-s\n", UTF8_LOCALE, true);
    EXPECT_EQ(out.rfind("Filename " + name + "\n", 0), 0u) << "the name is printed as it is";
    EXPECT_NE(out.find(std::string(UTF8_A) + "\n" + UTF8_HOZON + "\n"), std::string::npos);
    EXPECT_EQ(out.find("保存"_cp932), std::string::npos) << "no CP932 text";

    // The same session through a pipe is CP932.
    ProgramDir q;
    out = run_with(q, {name}, "a\n1\n-s\n", UTF8_LOCALE, false);
    EXPECT_NE(out.find("あ\n保存\n"_cp932), std::string::npos);

    // KIV_ENCODING overrides the terminal both ways.
    ProgramDir r;
    auto env = UTF8_LOCALE;
    env["KIV_ENCODING"] = "cp932";
    out = run_with(r, {"d.bse"}, "a\n1\n-s\n", env, true);
    EXPECT_NE(out.find("あ\n保存\n"_cp932), std::string::npos);
    env["KIV_ENCODING"] = "utf-8";
    out = run_with(r, {"e.bse"}, "a\n1\n-s\n", env, false);
    EXPECT_NE(out.find(std::string(UTF8_A) + "\n" + UTF8_HOZON + "\n"), std::string::npos);
}

TEST(LinuxHome, TextFilesInUtf8) {
    ProgramDir p;
    // The same text in CP932 and in UTF-8 (with and without a byte order
    // mark) gives the same braille.
    std::string utf8 = "\xe3\x81\x8c\xe3\x81\xa3\xe3\x81\x93\xe3\x81\x86\n";  // がっこう
    write_file(p.file("s.txt"), "がっこう\n"_cp932);
    write_file(p.file("u.txt"), utf8);
    write_file(p.file("b.txt"), "\xef\xbb\xbf" + utf8);
    run_with(p, {"s.bse"}, "a\n<s.txt;z\n-s\n", UTF8_LOCALE, false);
    run_with(p, {"u.bse"}, "a\n<u.txt;z\n-s\n", UTF8_LOCALE, false);
    run_with(p, {"b.bse"}, "a\n<b.txt;z\n-s\n", UTF8_LOCALE, false);
    std::string braille = read_file(p.file("s.bse"));
    EXPECT_GT(braille.size(), header_line().size() + 2);
    EXPECT_EQ(read_file(p.file("u.bse")), braille);
    EXPECT_EQ(read_file(p.file("b.bse")), braille);

    // A text whose first 64 KiB are not enough to tell: ASCII up to there,
    // kana after it, in CP932 and in UTF-8.
    std::string head, utf8_head;
    for (int i = 0; i < 200; ++i) {
        head += std::string(400, '7') + "あ\n"_cp932;
        utf8_head += std::string(400, '7') + UTF8_A + "\n";
    }
    write_file(p.file("ls.txt"), head + "がっこう\n"_cp932);
    write_file(p.file("lu.txt"), utf8_head + utf8);
    run_with(p, {"ls.bse"}, "a\n<ls.txt;z\n-s\n", UTF8_LOCALE, false);
    run_with(p, {"lu.bse"}, "a\n<lu.txt;z\n-s\n", UTF8_LOCALE, false);
    std::string long_braille = read_file(p.file("ls.bse"));
    EXPECT_EQ(read_file(p.file("lu.bse")), long_braille);
    EXPECT_EQ(long_braille.substr(header_line().size(), 3), "A\r\n");  // あ, dot 1
    std::string tail = braille.substr(header_line().size());
    ASSERT_GT(long_braille.size(), tail.size());
    EXPECT_EQ(long_braille.substr(long_braille.size() - tail.size()), tail);

    // Text exports follow the console: UTF-8 with LF on a UTF-8 terminal or
    // when KIV_ENCODING asks for it, CP932 with CR LF otherwise.
    run_with(p, {"s.bse"}, "a\n>out1.txt\n", UTF8_LOCALE, true);
    auto env = UTF8_LOCALE;
    env["KIV_ENCODING"] = "utf-8";
    run_with(p, {"s.bse"}, "a\n>out2.txt\n", env, false);
    run_with(p, {"s.bse"}, "a\n>out3.txt\n", UTF8_LOCALE, false);
    EXPECT_EQ(read_file(p.file("out1.txt")), utf8);
    EXPECT_EQ(read_file(p.file("out2.txt")), utf8);
    EXPECT_EQ(read_file(p.file("out3.txt")), "がっこう\r\n"_cp932) << "a pipe keeps the console CP932";
}

TEST(LinuxHome, KivHomeHoldsTheEditorsFiles) {
    ProgramDir p;
    TempDir home;
    auto env = UTF8_LOCALE;
    env["KIV_HOME"] = home.path().substr(0, home.path().size() - 1);  // no trailing '/'
    std::string out = run_with(p, {}, "a\n1\n-s\n", env, false);
    EXPECT_EQ(out.rfind("Filename " + home.file("kiv.bse") + "\n", 0), 0u) << out;
    EXPECT_EQ(read_file(home.file("kiv.bse")), header_line() + "A");
    EXPECT_TRUE(file_present(home.file("kiv000.kvw")));
    EXPECT_EQ(read_file(home.file("kiv32.log")), home.file("kiv.bse"));
    EXPECT_FALSE(file_present(p.file("kiv000.kvw")));
    EXPECT_FALSE(file_present(p.file("kiv32.log")));
}

TEST(LinuxHome, HelpAndVersion) {
    ProgramDir p;
    RunResult r = p.run({"--help"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("KIV_ENCODING"), std::string::npos);
    EXPECT_NE(r.out.find("KIV_HOME"), std::string::npos);
    EXPECT_NE(r.out.find("-h"), std::string::npos);
    EXPECT_FALSE(file_present(p.file("kiv000.kvw"))) << "no file is touched";
    r = p.run({"--version"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("kiv ", 0), 0u);
}

}  // namespace

namespace {

TEST(LinuxHome, InstallPutsTheEditorItsTablesAndTheManualInPlace) {
    TempDir dest;
    std::string cmd = "DESTDIR='" + dest.path() + "' cmake --install '" + build_dir() +
                      "' --prefix /opt/kivtest >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string root = dest.path() + "opt/kivtest/";
    for (const char* f : {"lib/kiv/kiv", "lib/kiv/celmap.dat", "lib/kiv/zen2zen.dat", "lib/kiv/zen2num.dat",
                          "share/man/man1/kiv.1", "share/doc/kiv/translation.md", "share/doc/kiv/README.md"})
        EXPECT_TRUE(file_present(root + f)) << f;
    EXPECT_FALSE(file_present(root + "lib/kiv/kiv-build-tree")) << "an installed kiv is no build tree";
    char target[512] = {};
    ssize_t n = readlink((root + "bin/kiv").c_str(), target, sizeof target - 1);
    ASSERT_GT(n, 0);
    EXPECT_STREQ(target, "/opt/kivtest/lib/kiv/kiv");
    EXPECT_EQ(read_file(root + "lib/kiv/celmap.dat"), read_file(build_dir() + "celmap.dat"));
    // Stripped of its debugging information and symbols.
    auto sections = [](const std::string& program) {
        std::string names, cmd = "readelf -S --wide '" + program + "'";
        FILE* f = popen(cmd.c_str(), "r");
        char line[512];
        while (f && fgets(line, sizeof line, f)) names += line;
        if (f) pclose(f);
        return names;
    };
    ASSERT_NE(sections(build_dir() + "kiv").find(".symtab"), std::string::npos) << "the built one has symbols";
    std::string installed = sections(root + "lib/kiv/kiv");
    EXPECT_NE(installed.find(".text"), std::string::npos);
    EXPECT_EQ(installed.find(".symtab"), std::string::npos);
    EXPECT_EQ(installed.find(".debug_"), std::string::npos);
    // The manual points to documents that are installed.
    std::string manual = read_file(root + "share/man/man1/kiv.1");
    EXPECT_EQ(manual.find("docs/translation.md"), std::string::npos);
    EXPECT_NE(manual.find("share/doc/kiv/translation.md"), std::string::npos);
}

TEST(LinuxHome, InstallingUnderUsrPutsTheTablesInLibKiv) {
    // A platform whose library directory is lib/<triplet> under /usr still
    // gets the program and its tables in /usr/lib/kiv, as documented.
    TempDir tree;
    std::string cmd = "cmake -S '" KIV_SOURCE_DIR "' -B '" + tree.path() + "' -DCMAKE_INSTALL_PREFIX=/usr >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string script = read_file(tree.file("cmake_install.cmake"));
    EXPECT_NE(script.find("${CMAKE_INSTALL_PREFIX}/lib/kiv\""), std::string::npos);
    EXPECT_EQ(script.find("lib/x86_64"), std::string::npos);
}

}  // namespace
