// Safe among other users and files that are not what they seem: no link or
// shared directory turns the editor against its user, locks hold between
// the people who may write a document, and nothing makes it hang.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "support/test_support.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Users that the tests play: they share the group of GROUP.
constexpr int GROUP = 4601;
constexpr int WRITER_A = 4601, WRITER_B = 4602;

#define NEED_ROOT() \
    if (::geteuid() != 0) GTEST_SKIP() << "other users can be played only by root"

// A directory of the given owner, group and mode.
std::string make_dir(const TempDir& t, const std::string& name, int owner, int group, mode_t mode) {
    std::string dir = t.file(name);
    EXPECT_EQ(::mkdir(dir.c_str(), 0700), 0);
    EXPECT_EQ(::chown(dir.c_str(), static_cast<uid_t>(owner), static_cast<gid_t>(group)), 0);
    EXPECT_EQ(::chmod(dir.c_str(), mode), 0);
    return dir + "/";
}

mode_t mode_of(const std::string& path) {
    struct stat sb;
    return ::lstat(path.c_str(), &sb) == 0 ? sb.st_mode & 07777 : 0;
}

// Waits for the opening, answers the first prompt and types one cell.
void type_a_cell(LiveEditor& e) {
    ASSERT_TRUE(e.wait_for("入力してください。\n"_cp932));
    e.type("a\n");
    ASSERT_TRUE(e.wait_for("ヘルプを表示\n"_cp932));
    e.type("1\n");
    ASSERT_TRUE(e.wait_for("\n"));
}

const std::string UNSAFE = "ほかの利用者のものか, ほかの利用者が書き込めるため, ホームディレクトリに使えません\n"_cp932;

TEST(OtherUsers, AHomeAnotherUserOwnsOrMayWriteIsRefused) {
    NEED_ROOT();
    ProgramDir p;
    TempDir t;
    ASSERT_EQ(::chmod(t.path().c_str(), 0755), 0);
    write_file(p.file("thesis.txt"), "years of work\n");
    struct Case {
        const char* name;
        int owner;
        mode_t mode;
    };
    for (Case c : {Case{"open", 0, 0777}, Case{"group", 0, 0770}, Case{"theirs", WRITER_B, 0700}}) {
        std::string home = make_dir(t, c.name, c.owner, c.owner, c.mode);
        // Planted by whoever may write there.
        ASSERT_EQ(::symlink(p.file("thesis.txt").c_str(), (home + "kiv000.kvw").c_str()), 0);
        RunResult r = p.run({"d.bse"}, "a\n1\n-s\n", -1, {{"KIV_HOME", home}});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, "kiv: " + home + ": " + UNSAFE) << c.name;
        EXPECT_EQ(read_file(p.file("thesis.txt")), "years of work\n") << c.name;
    }
    // The same under the state directory that another user made first; a
    // program directory that others may write is passed over for it.
    std::string state = make_dir(t, "state", 0, 0, 0755);
    std::string made_first = make_dir(t, "state/kiv", WRITER_B, WRITER_B, 0755);
    ASSERT_EQ(::symlink(p.file("thesis.txt").c_str(), (made_first + "kiv000.kvw").c_str()), 0);
    ASSERT_EQ(::chmod(p.path().c_str(), 0777), 0);
    RunResult r = p.run({"d.bse"}, "a\n1\n-s\n", -1, {{"KIV_HOME", ""}, {"XDG_STATE_HOME", state}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kiv: " + t.file("state/kiv") + ": " + UNSAFE);
    EXPECT_FALSE(file_present(p.file("kiv000.kvw")));
    EXPECT_EQ(read_file(p.file("thesis.txt")), "years of work\n");
}

TEST(OtherUsers, TheEditorsOwnFilesAreNeverFollowedThroughLinks) {
    ProgramDir p;
    write_file(p.file("thesis.txt"), "years of work\n");
    for (const char* own : {"kiv000.kvw", "kiv001.tmp", "kiv32.log"}) {
        ::unlink(p.file(own).c_str());
        ASSERT_EQ(::symlink("thesis.txt", p.file(own).c_str()), 0);
        p.run({"d.bse"}, "a\n1\n-s\n-w\n-q\n");
        EXPECT_EQ(read_file(p.file("thesis.txt")), "years of work\n") << own;
        ::unlink(p.file(own).c_str());
    }
}

TEST(OtherUsers, APlantedLockFileLinkCreatesNothing) {
    ProgramDir p;
    TempDir t;
    std::string shared = make_dir(t, "shared", static_cast<int>(::geteuid()), static_cast<int>(::getegid()), 01777);
    write_file(shared + "notes.bse", document_bytes({"AB"}));
    ASSERT_EQ(::symlink(t.file("made").c_str(), (shared + ".#notes.bse").c_str()), 0);
    RunResult r = p.run({shared + "notes.bse"}, "a\n1\n-s\n-q\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(file_present(t.file("made")));
    EXPECT_EQ(read_file(shared + "notes.bse"), document_bytes({"AB", "A"}, true));
}

// Two people of one group edit documents of a shared directory, each with
// a home of their own.
struct SharedDirectory {
    SharedDirectory() {
        p.open_to_all();
        ::chmod(t.path().c_str(), 0755);
        shared = make_dir(t, "shared", 0, GROUP, 02770);
        for (int user : {WRITER_A, WRITER_B}) homes.push_back(make_dir(t, std::to_string(user), user, user, 0700));
        document = shared + "d.bse";
        write_file(document, document_bytes({"AB"}));
        ::chown(document.c_str(), WRITER_A, GROUP);
        ::chmod(document.c_str(), 0660);
    }
    Environment home_of(int user) const { return {{"KIV_HOME", homes[user == WRITER_A ? 0 : 1]}}; }
    static Player player(int user) { return {user, GROUP}; }
    ProgramDir p;
    TempDir t;
    std::string shared, document;
    std::vector<std::string> homes;
};

TEST(OtherUsers, ALockHoldsBetweenTheUsersWhoMayWriteTheDocument) {
    NEED_ROOT();
    SharedDirectory s;
    LiveEditor first(s.p, {s.document}, s.home_of(WRITER_A), s.player(WRITER_A));
    ASSERT_TRUE(first.wait_for("入力してください。\n"_cp932));
    RunResult second = s.p.run({s.document}, "a\n1\n-s\n", -1, s.home_of(WRITER_B), s.player(WRITER_B));
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "kiv: " + s.document + ": 他のkivが編集中です\n"_cp932);
    first.type("a\n1\n-s\n-q\n");
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(read_file(s.document), document_bytes({"AB", "A"}, true));
    // Once the first is gone, the second edits it.
    RunResult after = s.p.run({s.document}, "a\n12\n-s\n-q\n", -1, s.home_of(WRITER_B), s.player(WRITER_B));
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(read_file(s.document), document_bytes({"AB", "AB"}, true));
}

TEST(OtherUsers, OneDocumentUnderTwoNamesIsLockedOnce) {
    ProgramDir p;
    write_file(p.file("a.bse"), document_bytes({"AB"}));
    ASSERT_EQ(::link(p.file("a.bse").c_str(), p.file("b.bse").c_str()), 0);
    TempDir other;
    LiveEditor first(p, {"a.bse"});
    ASSERT_TRUE(first.wait_for("入力してください。\n"_cp932));
    RunResult second = p.run({"b.bse"}, "a\n1\n-s\n", -1, {{"KIV_HOME", other.path()}});
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "kiv: b.bse: 他のkivが編集中です\n"_cp932);
    // The lock goes with the document to the file that a save makes.
    first.type("a\n-s\n");
    ASSERT_TRUE(first.wait_for("保存"_cp932));
    write_file(p.file("c.bse"), "");
    RunResult third = p.run({"a.bse"}, "a\n", -1, {{"KIV_HOME", other.path()}});
    EXPECT_EQ(third.err, "kiv: a.bse: 他のkivが編集中です\n"_cp932);
    EXPECT_EQ(first.finish(), 0);
}

TEST(OtherUsers, ASaveOverADocumentChangedElsewhereWaitsForASecondSave) {
    ProgramDir p;
    write_file(p.file("d.bse"), document_bytes({"AB"}));
    LiveEditor e(p, {"d.bse"});
    type_a_cell(e);
    // Another program replaces the document, as a translation written
    // with --force does.
    std::string theirs = document_bytes({"THEIRS"});
    write_file(p.file("new.bse"), theirs);
    ASSERT_EQ(::rename(p.file("new.bse").c_str(), p.file("d.bse").c_str()), 0);
    e.type("-s\n");
    ASSERT_TRUE(e.wait_for("保存"_cp932));
    ASSERT_TRUE(e.wait_for("\n"));
    EXPECT_TRUE(has(e.out, "保存できませんでした.\n"_cp932)) << e.out;
    EXPECT_EQ(read_file(p.file("d.bse")), theirs);
    e.type("-s\n");
    ASSERT_TRUE(e.wait_for("保存"_cp932));
    e.type("-q\n");
    EXPECT_EQ(e.finish(), 0);
    EXPECT_EQ(read_file(p.file("d.bse")), document_bytes({"AB", "A"}, true));
}

TEST(OtherUsers, TheEditorsOwnFilesArePrivate) {
    ProgramDir p;
    write_file(p.file("d.bse"), document_bytes({"AB"}));
    ::chmod(p.file("d.bse").c_str(), 0600);
    write_file(p.file("kiv000.kvw"), "");  // left by an older editor
    ::chmod(p.file("kiv000.kvw").c_str(), 0644);
    mode_t mask = ::umask(022);
    LiveEditor e(p, {"d.bse"});
    ASSERT_TRUE(e.wait_for("入力してください。\n"_cp932));
    e.type("a\n1\n-s\n1\n-w\n");
    ASSERT_TRUE(e.wait_for("保存"_cp932));
    e.type("-q\n");
    EXPECT_EQ(e.finish(), 0);
    ::umask(mask);
    for (const char* own : {"kiv000.kvw", "kiv32.log"}) EXPECT_EQ(mode_of(p.file(own)), 0600u) << own;
    LiveEditor cut(p, {"d.bse"});
    type_a_cell(cut);
    EXPECT_EQ(mode_of(p.file("kiv000.mrk")), 0600u);
    cut.signal(SIGKILL);
    cut.finish();
}

TEST(OtherUsers, NothingThatCouldBlockIsWaitedFor) {
    // A cut-off session whose document became a pipe, then a device.
    ProgramDir p;
    write_file(p.file("d.bse"), document_bytes({"AB"}));
    for (const char* replaced : {"pipe", "device"}) {
        LiveEditor cut(p, {"d.bse"});
        type_a_cell(cut);
        cut.signal(SIGKILL);
        cut.finish();
        ::unlink(p.file("d.bse").c_str());
        if (std::string(replaced) == "pipe") {
            ASSERT_EQ(::mkfifo(p.file("d.bse").c_str(), 0600), 0);
        } else {
            ASSERT_EQ(::symlink("/dev/zero", p.file("d.bse").c_str()), 0);
        }
        LiveEditor e(p, {"other.bse"});
        e.type("a\n-q\n");
        EXPECT_EQ(e.finish_within(10), 0) << replaced;
        EXPECT_TRUE(has(e.out, "に残しました.\n"_cp932)) << replaced << ": the work is kept";
        ::unlink(p.file("d.bse").c_str());
        write_file(p.file("d.bse"), document_bytes({"AB"}));
    }
    // An export onto an existing pipe.
    ASSERT_EQ(::mkfifo(p.file("out.bse").c_str(), 0600), 0);
    LiveEditor e(p, {"d.bse"});
    e.type("a\n>out.bse\n-q\n");
    EXPECT_EQ(e.finish_within(10), 0);
    EXPECT_TRUE(has(e.out, "ファイルは既に存在しています.\n"_cp932)) << e.out;
}

}  // namespace
