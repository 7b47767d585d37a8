// No lost work: what was typed before the editor was killed, hung up or
// terminated is there at the next start, or kept in a recovery file.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>

#include "support/test_support.h"

namespace {

const std::string RESUMED = "前回保存されていない作業を復元しました. 保存は-s、破棄は-q.\n"_cp932;
const std::string INTERRUPT_HINT = "終了するには-qを入力してください.\n"_cp932;

std::string opening(const std::string& name, const char* position) {
    return "Filename " + name + "\n桁行数 3218 "_cp932 + position + " 半角//か、半角1文字を入力してください。\n"_cp932;
}

std::string kept_at(const std::string& path) { return "前回保存されていない作業を"_cp932 + path + "に残しました.\n"_cp932; }

std::string unsaved_end(const std::string& name) { return name + "は更新されませんでした.\n終了しました.\n"_cp932; }

// The editor's temporary files in a directory.
std::vector<std::string> temporaries_in(const std::string& path) {
    std::vector<std::string> found;
    DIR* dir = opendir(path.c_str());
    if (!dir) return {"(no directory)"};
    while (struct dirent* entry = readdir(dir)) {
        if (std::string(entry->d_name).rfind(".kiv", 0) == 0) found.push_back(entry->d_name);
    }
    closedir(dir);
    return found;
}

// The editor on a terminal of its own: a pseudo-terminal whose other end
// the test holds, in canonical mode without echo, so that Ctrl-C and the
// closing of the terminal reach the editor as they do from a user.
class TerminalEditor {
public:
    TerminalEditor(const ProgramDir& p, const std::string& document) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        std::string terminal = ptsname(master_);
        std::string err = err_.file("stderr");
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            int t = ::open(terminal.c_str(), O_RDWR);  // becomes the controlling terminal
            struct termios mode;
            if (t < 0 || tcgetattr(t, &mode) != 0) _exit(127);
            mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
            if (tcsetattr(t, TCSANOW, &mode) != 0) _exit(127);
            int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(t, 0);
            dup2(t, 1);
            dup2(e, 2);
            close(t);
            close(e);
            close(master_);
            // A terminal would choose the locale's character set.
            setenv("KIV_ENCODING", "cp932", 1);
            if (chdir(p.path().c_str()) != 0) _exit(127);
            std::string exe = p.file("kiv");
            execl(exe.c_str(), exe.c_str(), document.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~TerminalEditor() {
        if (pid_ > 0) kill(pid_, SIGKILL);
        finish();
    }
    bool started() const { return pid_ > 0; }
    void type(const std::string& bytes) {
        if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) ADD_FAILURE();
    }
    bool wait_for(const std::string& text) {
        for (;;) {
            size_t at = out.find(text, seen_);
            if (at != std::string::npos) {
                seen_ = at + text.size();
                return true;
            }
            // Not a measure of time: an editor that stopped talking fails
            // the test instead of holding it.
            struct pollfd ready = {master_, POLLIN, 0};
            if (poll(&ready, 1, 20000) <= 0) return false;
            char buf[4096];
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) return false;
            out.append(buf, static_cast<size_t>(n));
        }
    }
    // Closes the terminal, as a terminal window or a connection does.
    void hang_up() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }
    // Waits for an editor that was told to quit to end by itself, the
    // terminal still open: a hang-up while it ends is another test.  One
    // still running after a minute is killed (SIGKILL).
    int wait_for_end() {
        int status = 0;
        for (int waited = 0; pid_ > 0; waited += 10) {
            pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done != 0) {
                pid_ = -1;
                break;
            }
            if (waited == 60000) kill(pid_, SIGKILL);
            usleep(10000);
        }
        hang_up();
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    int finish() {
        hang_up();
        int status = 0;
        if (pid_ > 0) waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string out;

private:
    TempDir err_;
    int master_ = -1;
    pid_t pid_ = -1;
    size_t seen_ = 0;
};

// A session, step by step: what is typed, the end of what it prints, and
// the work file after it.
struct Step {
    const char* typed;
    const char* printed;
    std::vector<std::string> work;
    bool last_open;  // the last line of the work file is not ended
    const char* position;  // at the next opening
};

const Step SESSION[] = {
    {"a\n", "ヘルプを表示\n"_cp932, {"AB"}, false, "P1-L2-C1"},
    {"1\n", "あ\n"_cp932, {"AB", "A"}, true, "P1-L2-C2"},
    {"12/\n", "い↓\n3\n"_cp932, {"AB", "AB"}, false, "P1-L3-C1"},
    {"-s\n", "保存\n"_cp932, {"AB", "AB"}, false, "P1-L3-C1"},
    {"14\n", "う\n"_cp932, {"AB", "AB", "C"}, true, "P1-L3-C2"},
    {"-1\n", "C1\n", {"AB", "AB"}, false, "P1-L3-C1"},
    {"1245\n", "れ\n"_cp932, {"AB", "AB", "G"}, true, "P1-L3-C2"},
    {">x.bse\n", "3行出力しました.\n\n"_cp932, {"AB", "AB", "G"}, true, "P1-L3-C2"},
    {"245\n", "ろ\n"_cp932, {"AB", "AB", "GJ"}, true, "P1-L3-C3"},
};

TEST(Recovery, AKillAfterAnyEchoedLineLosesNothingTyped) {
    ProgramDir p;
    for (size_t killed_after = 0; killed_after < std::size(SESSION); ++killed_after) {
        write_file(p.file("d.bse"), document_bytes({"AB"}));
        ::unlink(p.file("x.bse").c_str());
        std::string saved = read_file(p.file("d.bse"));
        {
            LiveEditor e(p, {"d.bse"});
            ASSERT_TRUE(e.wait_for("入力してください。\n"_cp932));
            for (size_t i = 0; i <= killed_after; ++i) {
                e.type(SESSION[i].typed);
                ASSERT_TRUE(e.wait_for(SESSION[i].printed)) << i << e.out;
                if (std::string(SESSION[i].typed) == "-s\n") saved = document_bytes(SESSION[i].work);
            }
            e.signal(SIGKILL);
            EXPECT_EQ(e.finish(), 128 + SIGKILL);
        }
        const Step& s = SESSION[killed_after];
        std::string work = document_bytes(s.work, s.last_open);
        bool unsaved = work != saved;
        RunResult r = p.run({"d.bse"}, "");
        EXPECT_EQ(r.out, opening("d.bse", s.position) + (unsaved ? RESUMED + unsaved_end("d.bse") : "終了しました.\n"_cp932))
            << killed_after;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_file(p.file("kiv000.kvw")), work) << killed_after;
        EXPECT_EQ(read_file(p.file("d.bse")), saved) << killed_after;
        EXPECT_FALSE(file_present(p.file("kiv000.mrk"))) << "the session ended cleanly";
    }
}

// Kills the editor at random moments of a command typed after one cell.
// Whatever the moment, the next start has the cell in the work file and
// the document old or new, whole.  A termination lets the command finish.
void kill_during(const std::string& command, unsigned most_us, int number = SIGKILL) {
    ProgramDir p;
    std::vector<std::string> lines(5000, std::string(32, 'B'));
    // The header's page count stays the same with one more line.
    std::string old_document = document_bytes(lines, false, 278);
    lines.push_back("A");
    std::string with_cell = document_bytes(lines, true, 278);
    std::mt19937 random(11);
    for (int run = 0; run < 20; ++run) {
        write_file(p.file("d.bse"), old_document);
        ::unlink(p.file("out.bse").c_str());
        {
            LiveEditor e(p, {"d.bse"});
            ASSERT_TRUE(e.wait_for("入力してください。\n"_cp932));
            e.type("a\n1\n");
            ASSERT_TRUE(e.wait_for("あ\n"_cp932));
            e.type(command);
            usleep(static_cast<useconds_t>(random() % most_us));
            e.signal(number);
            ASSERT_EQ(e.finish(), 128 + number);
        }
        if (number == SIGTERM && file_present(p.file("out.bse"))) {
            EXPECT_EQ(read_file(p.file("out.bse")), with_cell) << "an export finished before the end";
        }
        RunResult r = p.run({"d.bse"}, "");
        EXPECT_EQ(r.status, 0) << r.err;
        std::string document = read_file(p.file("d.bse"));
        ASSERT_TRUE(document == old_document || document == with_cell) << "a document of " << document.size();
        EXPECT_EQ(read_file(p.file("kiv000.kvw")), with_cell) << r.out;
        EXPECT_EQ(r.out.find("に残しました"_cp932), std::string::npos) << r.out;
        // What a cut-off save or export left beside the document is gone.
        EXPECT_EQ(temporaries_in(p.path()), std::vector<std::string>()) << "run " << run;
    }
}

TEST(Recovery, AKillDuringASaveLosesNothingTyped) { kill_during("-s\n", 8000); }

TEST(Recovery, AKillDuringAnExportLosesNothingTyped) { kill_during(">out.bse\n", 3000); }

TEST(Recovery, ATerminationDuringASaveOrAnExportLosesNothingTyped) {
    kill_during("-s\n", 8000, SIGTERM);
    kill_during(">out.bse\n", 3000, SIGTERM);
}

TEST(Recovery, HangUpAndTerminationSyncTheWorkAndEndWith128PlusTheSignal) {
    for (int number : {SIGHUP, SIGTERM}) {
        ProgramDir p;
        write_file(p.file("d.bse"), document_bytes({"AB"}));
        {
            LiveEditor e(p, {"d.bse"});
            ASSERT_TRUE(e.wait_for("入力してください。\n"_cp932));
            e.type("a\n1\n");
            ASSERT_TRUE(e.wait_for("あ\n"_cp932));
            e.signal(number);
            EXPECT_EQ(e.finish(), 128 + number);
        }
        EXPECT_TRUE(file_present(p.file("kiv000.mrk")));
        EXPECT_FALSE(file_present(p.file(".#d.bse"))) << "the document's lock file is removed";
        RunResult r = p.run({"d.bse"}, "a\n12\n-s\n");
        EXPECT_EQ(r.out, opening("d.bse", "P1-L2-C2") + RESUMED + "(--)ハイフン二つでヘルプを表示\nい\n保存\n終了しました.\n"_cp932);
        EXPECT_EQ(read_file(p.file("d.bse")), document_bytes({"AB", "AB"}, true));
    }
}

TEST(Recovery, ResumedWorkCutOffAgainIsResumedAgain) {
    ProgramDir p;
    write_file(p.file("d.bse"), document_bytes({"AB"}));
    // Killed after a cell, again with nothing typed, and again after one
    // more cell.
    const std::pair<const char*, const char*> sessions[] = {
        {"a\n1\n", "あ\n"_cp932}, {"a\n", "ヘルプを表示\n"_cp932}, {"a\n12\n", "い\n"_cp932}};
    for (const auto& [typed, printed] : sessions) {
        LiveEditor e(p, {"d.bse"});
        ASSERT_TRUE(e.wait_for("入力してください。\n"_cp932));
        e.type(typed);
        ASSERT_TRUE(e.wait_for(printed));
        e.signal(SIGKILL);
        e.finish();
    }
    RunResult r = p.run({"d.bse"}, "");
    EXPECT_EQ(r.out, opening("d.bse", "P1-L2-C3") + RESUMED + unsaved_end("d.bse"));
    EXPECT_EQ(read_file(p.file("kiv000.kvw")), document_bytes({"AB", "AB"}, true));
}

TEST(Recovery, ClosingTheTerminalKeepsTheWork) {
    ProgramDir p;
    write_file(p.file("d.bse"), document_bytes({"AB"}));
    {
        TerminalEditor e(p, "d.bse");
        if (!e.started()) GTEST_SKIP() << "no pseudo-terminal";
        ASSERT_TRUE(e.wait_for("入力してください。\n"_cp932));
        e.type("a\n1\n");
        ASSERT_TRUE(e.wait_for("あ\n"_cp932));
        e.hang_up();
        EXPECT_EQ(e.finish(), 128 + SIGHUP);
    }
    RunResult r = p.run({"d.bse"}, "");
    EXPECT_EQ(r.out, opening("d.bse", "P1-L2-C2") + RESUMED + unsaved_end("d.bse"));
    EXPECT_EQ(read_file(p.file("kiv000.kvw")), document_bytes({"AB", "A"}, true));
}

TEST(Recovery, CtrlCDropsJustTheLineBeingTyped) {
    ProgramDir p;
    write_file(p.file("d.bse"), document_bytes({"AB"}));
    TerminalEditor e(p, "d.bse");
    if (!e.started()) GTEST_SKIP() << "no pseudo-terminal";
    ASSERT_TRUE(e.wait_for("入力してください。\n"_cp932));
    e.type("a\n1\n");
    ASSERT_TRUE(e.wait_for("あ\n"_cp932));
    e.type("12");
    e.type("\x03");
    ASSERT_TRUE(e.wait_for(INTERRUPT_HINT));
    e.type("14\n");
    ASSERT_TRUE(e.wait_for("う\n"_cp932));
    e.type("\x03");  // on an empty line
    ASSERT_TRUE(e.wait_for(INTERRUPT_HINT));
    e.type("-s\n-q\n");
    ASSERT_TRUE(e.wait_for("保存\n終了しました.\n"_cp932));
    EXPECT_EQ(e.wait_for_end(), 0);
    EXPECT_EQ(read_file(p.file("d.bse")), document_bytes({"AB", "AC"}, true));
}

// The session is cut off with unsaved work; then, before the next start,
// something happens to its document.
TEST(Recovery, WorkThatCannotBeResumedIsKeptBesideItsDocument) {
    struct Case {
        const char* what;
        std::string opened;                     // the document of the next start
        std::function<void(ProgramDir&)> then;  // between the crash and the next start
        std::string kept;                       // where the work is kept
        mode_t mode;                            // with the document's permissions, or the user's only
    } cases[] = {
        {"the document edited elsewhere", "sub/d.bse",
         [](ProgramDir& p) { write_file(p.file("sub/d.bse"), document_bytes({"XY"})); }, "sub/d.recovered.bse",
         0640},
        {"a recovery file there already", "sub/d.bse",
         [](ProgramDir& p) {
             write_file(p.file("sub/d.recovered.bse"), "older");
             write_file(p.file("sub/d.bse"), document_bytes({"XY"}));
         },
         "sub/d.recovered-2.bse", 0640},
        {"another document opened", "e.bse", [](ProgramDir&) {}, "sub/d.recovered.bse", 0640},
        {"a marker that tells nothing", "sub/d.bse",
         [](ProgramDir& p) { write_file(p.file("kiv000.mrk"), "kiv-session 1\n"); }, "kiv000.recovered.bse",
         0600},
        {"the document's directory gone", "e.bse",
         [](ProgramDir& p) {
             ASSERT_EQ(std::system(("rm -rf '" + p.file("sub") + "'").c_str()), 0);
         },
         "d.recovered.bse", 0600},
    };
    for (const Case& c : cases) {
        ProgramDir p;
        ASSERT_EQ(mkdir(p.file("sub").c_str(), 0755), 0);
        write_file(p.file("sub/d.bse"), document_bytes({"AB"}));
        ASSERT_EQ(chmod(p.file("sub/d.bse").c_str(), 0640), 0);
        {
            LiveEditor e(p, {"sub/d.bse"});
            ASSERT_TRUE(e.wait_for("入力してください。\n"_cp932));
            e.type("a\n1\n");
            ASSERT_TRUE(e.wait_for("あ\n"_cp932));
            e.signal(SIGKILL);
            e.finish();
        }
        c.then(p);
        std::string document = file_present(p.file(c.opened)) ? read_file(p.file(c.opened)) : "";
        RunResult r = p.run({c.opened}, "a\n-q\n");
        EXPECT_EQ(r.out.substr(0, r.out.find("Filename")), kept_at(p.file(c.kept))) << c.what;
        EXPECT_EQ(r.out.find(RESUMED), std::string::npos) << c.what;
        EXPECT_EQ(read_file(p.file(c.kept)), document_bytes({"AB", "A"}, true)) << c.what;
        struct stat sb;
        ASSERT_EQ(stat(p.file(c.kept).c_str(), &sb), 0);
        EXPECT_EQ(sb.st_mode & 07777, c.mode) << c.what;
        EXPECT_EQ(read_file(p.file(c.opened)), document) << c.what;
        EXPECT_EQ(read_file(p.file("kiv000.kvw")), document.empty() ? header_line() : document) << c.what;
        if (file_present(p.file("sub/d.recovered-2.bse"))) {
            EXPECT_EQ(read_file(p.file("sub/d.recovered.bse")), "older");
        }
        // Kept once: the next start is as ever.
        r = p.run({c.opened}, "");
        EXPECT_EQ(r.out.find("前回"_cp932), std::string::npos) << c.what;
    }
}

TEST(Recovery, WorkThatCanBeKeptNowhereStopsTheEditorAndStaysWhole) {
    ProgramDir p;
    write_file(p.file("d.bse"), document_bytes(std::vector<std::string>(20, std::string(32, 'B'))));
    {
        LiveEditor e(p, {"d.bse"});
        ASSERT_TRUE(e.wait_for("入力してください。\n"_cp932));
        e.type("a\n1\n");
        ASSERT_TRUE(e.wait_for("あ\n"_cp932));
        e.signal(SIGKILL);
        e.finish();
    }
    std::string work = read_file(p.file("kiv000.kvw"));
    std::string marker = read_file(p.file("kiv000.mrk"));
    // No file of the work's size can be written anywhere.
    RunResult r = p.run({"e.bse"}, "a\n-q\n", 1000);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("kiv: " + p.file("kiv000.kvw") + ": 前回保存されていない作業を残せませんでした ("_cp932, 0), 0u)
        << r.err;
    EXPECT_EQ(read_file(p.file("kiv000.kvw")), work);
    EXPECT_EQ(read_file(p.file("kiv000.mrk")), marker);
    EXPECT_FALSE(file_present(p.file("e.bse")));
    EXPECT_FALSE(file_present(p.file("d.recovered.bse")));
    EXPECT_EQ(temporaries_in(p.path()), std::vector<std::string>()) << "a partial copy";
    // Where it can, it is kept.
    r = p.run({"e.bse"}, "a\n-q\n");
    EXPECT_EQ(r.out.find(kept_at(p.file("d.recovered.bse"))), 0u) << r.out;
    EXPECT_EQ(read_file(p.file("d.recovered.bse")), work);
}

TEST(Recovery, ACleanEndLeavesNoMarkerAndTheNextStartIsAsEver) {
    for (const char* end : {"-q\n", "..\n", "-fe.bse\n-q\n", ""}) {
        ProgramDir p;
        write_file(p.file("d.bse"), document_bytes({"AB"}));
        RunResult r = p.run({"d.bse"}, std::string("a\n1\n") + end);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("d.bseは更新されませんでした.\n"_cp932), std::string::npos) << end;
        EXPECT_FALSE(file_present(p.file("kiv000.mrk"))) << end;
        r = p.run({"d.bse"}, "");
        EXPECT_EQ(r.out, opening("d.bse", "P1-L2-C1") + "終了しました.\n"_cp932) << end;
        EXPECT_EQ(read_file(p.file("kiv000.kvw")), document_bytes({"AB"})) << end;
    }
}

long size_of(const std::string& path) {
    struct stat sb;
    return stat(path.c_str(), &sb) == 0 ? static_cast<long>(sb.st_size) : -1;
}

// Waits until `done` holds; false when it still does not after a minute,
// which only a hung editor takes.
bool wait_until(const std::function<bool()>& done) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A termination while a long step works through a big file: the editor
// ends at once with its status, and the step is taken back whole, so that
// the next start resumes the work as it stood before the step.
TEST(Recovery, ATerminationEndsALongStepAndTheStepIsTakenBack) {
    std::string cells_line = std::string(32, 'A') + "\r\n";
    std::string unicode_line, digits_line = "1 12 14 145 15 124 1245 125 24 245\n";
    for (int i = 0; i < 32; ++i) unicode_line += "\xE2\xA0\x81";
    unicode_line += "\n";
    auto repeated = [](const std::string& line, size_t bytes) {
        std::string text;
        text.reserve(bytes + line.size());
        while (text.size() < bytes) text += line;
        return text;
    };
    const size_t BIG = 30 << 20;
    struct Case {
        const char* what;
        std::string typed;          // after a cell, typed unsaved
        const char* source;         // written with `source_bytes`, or nullptr
        std::string source_bytes;
    };
    std::vector<Case> cases = {
        {"a paste", "<big.bse\n", "big.bse", header_line() + repeated(cells_line, BIG)},
        {"a paste of Unicode braille", "<big.txt;u\n", "big.txt", repeated(unicode_line, BIG)},
        {"a text import", "<big.txt;z\n", "big.txt", repeated(digits_line, BIG / 4)},
        {"an export, with a cell pending behind it", ">out.bse//12\n", nullptr, ""},
    };
#ifdef KIV_HAVE_MECAB
    cases.push_back({"a translating import", "<big.txt;k\n", "big.txt",
                     repeated("きょうは　よい　てんきです。\n"_cp932, 2 << 20)});
#endif
    for (const Case& c : cases) {
        ProgramDir p;
        bool exporting = c.source == nullptr;
        // An export works through the work file: then the document is big.
        std::string doc = exporting ? header_line() + repeated(cells_line, BIG) : document_bytes({"AB"});
        write_file(p.file("d.bse"), doc);
        if (c.source) write_file(p.file(c.source), c.source_bytes);
        std::string work = doc + "A";
        {
            LiveEditor e(p, {"d.bse"});
            ASSERT_TRUE(e.wait_for("入力してください。\n"_cp932));
            e.type("a\n1\n");
            ASSERT_TRUE(e.wait_for("あ\n"_cp932));
            e.type(c.typed);
            // Under way: the work file grows, or the export's file does.
            ASSERT_TRUE(wait_until([&] {
                if (!exporting) return size_of(p.file("kiv000.kvw")) > static_cast<long>(work.size()) + 65536;
                for (const std::string& name : temporaries_in(p.path()))
                    if (size_of(p.file(name)) > 65536) return true;
                return false;
            })) << c.what;
            e.signal(SIGTERM);
            EXPECT_EQ(e.finish_within(60), 128 + SIGTERM) << c.what;
        }
        EXPECT_FALSE(file_present(p.file("out.bse"))) << c.what;
        EXPECT_EQ(temporaries_in(p.path()), std::vector<std::string>()) << c.what;
        RunResult r = p.run({"d.bse"}, "");
        EXPECT_NE(r.out.find(RESUMED), std::string::npos) << c.what;
        EXPECT_TRUE(read_file(p.file("kiv000.kvw")) == work) << c.what << ": the step is taken back";
        EXPECT_EQ(read_file(p.file("d.bse")), doc) << c.what;
    }
}

// The same at the opening, while a big document is copied into the work
// file: the editor ends before it reports the opening, and the document is
// as it was.
TEST(Recovery, ATerminationEndsTheOpeningOfABigDocument) {
    ProgramDir p;
    std::string doc = header_line();
    while (doc.size() < (30 << 20)) doc += std::string(32, 'A') + "\r\n";
    write_file(p.file("d.bse"), doc);
    {
        LiveEditor e(p, {"d.bse"});
        ASSERT_TRUE(wait_until([&] { return size_of(p.file("kiv000.kvw")) > 65536; }));
        e.signal(SIGTERM);
        EXPECT_EQ(e.finish_within(60), 128 + SIGTERM);
        EXPECT_EQ(e.out, "");
    }
    EXPECT_TRUE(read_file(p.file("d.bse")) == doc);
    RunResult r = p.run({"d.bse"}, "a\n1\n-s\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("前回"_cp932), std::string::npos) << r.out;
    // The same but for the page count of the header line.
    std::string saved = read_file(p.file("d.bse"));
    EXPECT_TRUE(saved.size() == doc.size() + 1 && saved.compare(header_line().size(), std::string::npos, doc.substr(header_line().size()) + "A") == 0);
}

}  // namespace
