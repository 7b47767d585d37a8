// Saved work is never lost while the editor says that all went well: files
// are replaced only whole, the working copy is checked, and only regular
// files that are not the editor's own are documents or sources.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>

#include "platform/file_lock.h"
#include "support/test_support.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> body(int lines, const std::string& line = std::string(32, 'A')) {
    return std::vector<std::string>(static_cast<size_t>(lines), line);
}

TEST(DataSafety, AWorkingCopyCutByAFileSizeLimitEndsTheEditorBeforeAnySave) {
    ProgramDir p;
    std::string doc = document_bytes(body(60));  // about 2.6 KB
    write_file(p.file("story.bse"), doc);
    RunResult r = p.run({"story.bse"}, "a\n-s\n-q\n", 1500);
    EXPECT_EQ(r.status, 1) << "not killed by SIGXFSZ, and not going on";
    EXPECT_FALSE(has(r.out, "保存"_cp932));
    EXPECT_FALSE(has(r.out, "Filename")) << "no opening report over a partial copy";
    EXPECT_TRUE(has(r.err, "kiv: " + p.file("kiv000.kvw") + ": ")) << r.err;
    EXPECT_EQ(read_file(p.file("story.bse")), doc);
}

// A table of 60 entries (about 1.1 KB) that the rewrite cannot write whole.
TEST(DataSafety, ARegistrationThatCannotBeWrittenWholeLeavesTheTable) {
    ProgramDir p;
    std::string table;
    for (int i = 99; i >= 40; --i) table += "456" + std::to_string(i) + " 1245\r\n-=\r\n";
    write_file(p.file("num2num.dat"), table);
    RunResult r = p.run({"d.bse"}, "a\n-n4560001 1\n-q\n", static_cast<long>(table.size()) - 100);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(has(r.out, "登録"_cp932)) << r.out;
    EXPECT_TRUE(has(r.out, "ファイルを作れませんでした.\n"_cp932));
    EXPECT_EQ(read_file(p.file("num2num.dat")), table);
}

TEST(DataSafety, AFailedReplacingExportLeavesTheOldFile) {
    ProgramDir p;
    write_file(p.file("d.bse"), document_bytes(body(20)));
    write_file(p.file("old.txt"), "old text\r\n");
    RunResult r = p.run({"d.bse"}, "a\n>old.txt;y\n-q\n", 1250);
    EXPECT_TRUE(has(r.out, "ファイルに書き込めませんでした.\n"_cp932)) << r.out;
    EXPECT_FALSE(has(r.out, "行出力しました"_cp932));
    EXPECT_EQ(read_file(p.file("old.txt")), "old text\r\n");
}

// Kills the editor at random moments of a command, checking the files after
// each run.
template <typename Prepare, typename Check>
void kill_during(const ProgramDir& p, const std::string& typed, unsigned most_us, Prepare prepare, Check check) {
    std::mt19937 random(7);
    for (int run = 0; run < 30; ++run) {
        prepare();
        LiveEditor e(p, {"d.bse"});
        ASSERT_TRUE(e.wait_for("入力してください。\n"_cp932));
        e.type(typed);
        usleep(static_cast<useconds_t>(random() % most_us));
        e.signal(SIGKILL);
        e.finish();
        check();
    }
}

TEST(DataSafety, AKilledRegistrationLeavesTheOldTableOrTheNewOne) {
    ProgramDir p;
    std::string table;
    for (int i = 99999; i >= 40000; --i) table += "456" + std::to_string(i) + " 1245\r\n-=\r\n";
    std::string entry = "4561 1\r\n-=\r\n";
    kill_during(p, "a\n-n4561 1\n", 30000, [&] { write_file(p.file("num2num.dat"), table); }, [&] {
        std::string now = read_file(p.file("num2num.dat"));
        ASSERT_TRUE(now == table || now == table + entry) << "a table of " << now.size() << " bytes";
    });
}

TEST(DataSafety, AKilledReplacingExportLeavesTheOldFileOrTheNewOne) {
    ProgramDir p;
    std::string doc = document_bytes(body(9999));
    write_file(p.file("d.bse"), doc);
    kill_during(p, "a\n>out.bse;y\n", 1500, [&] { write_file(p.file("out.bse"), "old"); }, [&] {
        std::string now = read_file(p.file("out.bse"));
        ASSERT_TRUE(now == "old" || now == doc) << "an export of " << now.size() << " bytes";
    });
}

TEST(DataSafety, OnlyRegularFilesAreDocumentsOrSources) {
    ProgramDir p;
    ASSERT_EQ(mkfifo(p.file("pipe.bse").c_str(), 0600), 0);
    // A device node of its own (where the test may make one) and a link to
    // it: a save must never replace a device, least of all the system's.
    std::vector<const char*> names = {"pipe.bse"};
    if (mknod(p.file("n").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        ASSERT_EQ(symlink("n", p.file("null.bse").c_str()), 0);
        names.push_back("n");
        names.push_back("null.bse");
    }
    for (const char* name : names) {
        RunResult r = p.run({name}, "a\n-s\n");
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.out, "") << name;
        EXPECT_EQ(r.err, std::string("kiv: ") + name + ": 通常のファイルではありません\n"_cp932);
    }
    struct stat sb;
    if (names.size() > 1) {
        ASSERT_EQ(lstat(p.file("n").c_str(), &sb), 0);
        EXPECT_TRUE(S_ISCHR(sb.st_mode));
    }

    write_file(p.file("d.bse"), document_bytes({"AB"}));
    RunResult r = p.run({"d.bse"}, "a\n</dev/zero;z\n<pipe.bse\n<pipe.bse;z\n-q\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "kiv: /dev/zero: 通常のファイルではありません\n"
                     "kiv: pipe.bse: 通常のファイルではありません\n"
                     "kiv: pipe.bse: 通常のファイルではありません\n"_cp932);
    EXPECT_EQ(read_file(p.file("kiv000.kvw")), document_bytes({"AB"}));
}

TEST(DataSafety, TheEditorsOwnFilesAreNeverOpenedAsDocuments) {
    ProgramDir p;
    write_file(p.file("d.bse"), document_bytes({"AB"}));
    ASSERT_EQ(p.run({"d.bse"}, "a\n1\n").status, 0);  // leaves a work file with unsaved work
    std::string work = read_file(p.file("kiv000.kvw"));
    ASSERT_EQ(work, document_bytes({"AB", "A"}, true));
    ASSERT_EQ(symlink("kiv000.kvw", p.file("rescue.bse").c_str()), 0);
    for (const std::string& name : {std::string("kiv000.kvw"), p.file("kiv000.kvw"), std::string("rescue.bse"),
                                    std::string("celmap.dat"), std::string("kiv32.log")}) {
        RunResult r = p.run({name}, "a\n-s\n");
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_FALSE(has(r.out, "保存"_cp932)) << name;
        EXPECT_EQ(r.err, "kiv: " + name + ": kivが使うファイルです\n"_cp932);
    }
    // A history file that names the work file.
    write_file(p.file("kiv32.log"), "kiv000.kvw\r\n");
    EXPECT_EQ(p.run({"."}, "a\n-s\n").status, 1);
    EXPECT_EQ(read_file(p.file("kiv000.kvw")), work);
    // Nor are they sources.
    RunResult r = p.run({"d.bse"}, "a\n<kiv000.kvw;z\n<celmap.dat;z\n-q\n");
    EXPECT_TRUE(has(r.err, "kiv: kiv000.kvw: kivが使うファイルです\n"_cp932));
    EXPECT_TRUE(has(r.err, "kiv: celmap.dat: kivが使うファイルです\n"_cp932));
    EXPECT_EQ(read_file(p.file("kiv000.kvw")), document_bytes({"AB"}));
}

TEST(DataSafety, ADocumentHoldingNulIsRefusedAndLeftAlone) {
    ProgramDir p;
    std::string doc = document_bytes({"AB", std::string("C\0D", 3) + "EF", "GH"});
    write_file(p.file("d.bse"), doc);
    RunResult r = p.run({"d.bse"}, "a\n-s\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(has(r.out, "保存"_cp932));
    EXPECT_TRUE(has(r.err, "kiv: d.bse: NUL")) << r.err;
    EXPECT_EQ(read_file(p.file("d.bse")), doc);
}

TEST(DataSafety, DocumentsWithNamesUpToTheLimitAreSaved) {
    ProgramDir p;
    for (size_t length : {249u, 255u}) {
        std::string name(length - 4, 'n');
        name += ".bse";
        RunResult r = p.run({name}, "a\n1\n-s\n-q\n");
        EXPECT_EQ(r.status, 0) << length;
        EXPECT_TRUE(has(r.out, "あ\n保存\n"_cp932)) << r.out;
        EXPECT_EQ(read_file(p.file(name)), document_bytes({"A"}, true));
    }
}

TEST(DataSafety, ASecondEditorOnAnOpenDocumentIsRefusedWhateverItsHome) {
    ProgramDir p;
    TempDir other_home;
    write_file(p.file("d.bse"), document_bytes({"AB"}));
    LiveEditor first(p, {"d.bse"});
    ASSERT_TRUE(first.wait_for("入力してください。\n"_cp932));
    RunResult second = p.run({"d.bse"}, "a\n1\n-s\n", -1, {{"KIV_HOME", other_home.path()}});
    EXPECT_EQ(second.status, 1);
    EXPECT_FALSE(has(second.out, "保存"_cp932));
    EXPECT_EQ(second.err, "kiv: d.bse: 他のkivが編集中です\n"_cp932);
    first.type("a\n12\n-s\n-q\n");
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(read_file(p.file("d.bse")), document_bytes({"AB", "B"}, true));
    // The lock goes with the editor, and a killed one leaves none behind.
    {
        LiveEditor killed(p, {"d.bse"});
        ASSERT_TRUE(killed.wait_for("入力してください。\n"_cp932));
        killed.signal(SIGKILL);
        killed.finish();
    }
    RunResult third = p.run({"d.bse"}, "a\n-q\n", -1, {{"KIV_HOME", other_home.path()}});
    EXPECT_EQ(third.status, 0) << third.err;
}

TEST(DataSafety, ASaveReachesEveryHardLinkAndKeepsTheOwner) {
    ProgramDir p;
    write_file(p.file("d.bse"), document_bytes({"AB"}));
    ASSERT_EQ(link(p.file("d.bse").c_str(), p.file("other.bse").c_str()), 0);
    bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(p.file("d.bse").c_str(), 4321, 4321), 0);
    }
    RunResult r = p.run({"d.bse"}, "a\n1\n-s\n-q\n");
    EXPECT_TRUE(has(r.out, "保存\n"_cp932));
    EXPECT_EQ(read_file(p.file("other.bse")), document_bytes({"AB", "A"}, true));
    EXPECT_EQ(read_file(p.file("d.bse")), document_bytes({"AB", "A"}, true));
    struct stat a, b;
    ASSERT_EQ(stat(p.file("d.bse").c_str(), &a), 0);
    ASSERT_EQ(stat(p.file("other.bse").c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    if (root) {
        // A document of one link is renamed over: it keeps its owner too.
        ASSERT_EQ(unlink(p.file("other.bse").c_str()), 0);
        r = p.run({"d.bse"}, "a\n1\n-s\n-q\n");
        EXPECT_TRUE(has(r.out, "保存\n"_cp932));
        ASSERT_EQ(stat(p.file("d.bse").c_str(), &a), 0);
        EXPECT_EQ(a.st_uid, 4321u);
        EXPECT_EQ(a.st_gid, 4321u);
        EXPECT_NE(a.st_ino, b.st_ino);
    }
}

TEST(DataSafety, ASourceHoldingANulByteIsRefusedWhole) {
    ProgramDir p;
    std::string doc = document_bytes({"AB"});
    write_file(p.file("d.bse"), doc);
    write_file(p.file("src.bse"), header_line() + std::string("ABC\0DEF\r\nGHI\r\n", 14));
    write_file(p.file("src.txt"), std::string("ABC\0DEF\r\nGHI\r\n", 14));
    for (const char* command : {"<src.bse", "<src.txt;u", "<src.txt;z"}) {
        RunResult r = p.run({"d.bse"}, std::string("a\n") + command + "\n");
        std::string source = std::string(command).substr(1, 7);
        // A text source is refused by the text check, which names the line.
        EXPECT_TRUE(has(r.err, "kiv: " + source + ": NUL を含む"_cp932)) << command << r.err;
        EXPECT_TRUE(has(r.out, "読み込めませんでした.\n"_cp932)) << command;
        EXPECT_FALSE(has(r.out, "行読み込みました"_cp932)) << command;
        EXPECT_EQ(read_file(p.file("kiv000.kvw")), doc) << command;
    }
}

TEST(DataSafety, ATranslationIsNeverWrittenOverTheEditorsOwnFiles) {
    ProgramDir p;
    write_file(p.file("in.txt"), "abc\n");
    write_file(p.file("d.bse"), document_bytes({"AB"}));
    ASSERT_EQ(p.run({"d.bse"}, "a\n1\n").status, 0);  // unsaved work in the work file
    std::string work = read_file(p.file("kiv000.kvw"));
    for (const char* own : {"kiv000.kvw", "kiv32.log"}) {
        RunResult r = p.run({"--translate", "-o", own, "--force", "in.txt"}, "");
        EXPECT_EQ(r.status, 1) << own;
        EXPECT_EQ(r.err, std::string("kiv: ") + own + ": kivが使うファイルです\n"_cp932);
    }
    EXPECT_EQ(read_file(p.file("kiv000.kvw")), work);
}

TEST(DataSafety, RegistrationsKeepLongTableLinesWholeAndTakeNoBlankIntoTheKey) {
    ProgramDir p;
    std::string long_line = "4569 " + std::string(300, '1');
    write_file(p.file("num2num.dat"), long_line + "\r\n-=\r\n4560 1\r\n-=\r\n");
    RunResult r = p.run({"d.bse"}, "a\n-n 4565 36\n4565\n-s\n");
    EXPECT_EQ(read_file(p.file("num2num.dat")), long_line + "\r\n-=\r\n4565 36\r\n-=\r\n4560 1\r\n-=\r\n");
    EXPECT_EQ(read_file(p.file("d.bse")), document_bytes({"-"}, true)) << "the key expands";
}

TEST(DataSafety, AReopenToADocumentThatCannotBeOpenedKeepsTheOpenOne) {
    ProgramDir p;
    write_file(p.file("d.bse"), document_bytes({"AB"}));
    RunResult r = p.run({"d.bse"}, "a\n-f/nonexistent/dir/x.bse\n1\n-s\n-q\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has(r.err, "kiv: /nonexistent/dir/x.bse: ")) << r.err;
    EXPECT_EQ(read_file(p.file("d.bse")), document_bytes({"AB", "A"}, true));
}

// A reopen of the same document waits for a line first: the document may
// be changed meanwhile, and one that cannot be opened then is waited for.
TEST(DataSafety, AReopenAfterAPauseWaitsForADocumentThatCanBeOpened) {
    ProgramDir p;
    write_file(p.file("d.bse"), document_bytes({"AB"}));
    LiveEditor e(p, {"d.bse"});
    ASSERT_TRUE(e.wait_for("入力してください。\n"_cp932));
    e.type("a\n-f\n");
    ASSERT_TRUE(e.wait_for("Pause\n"));
    ASSERT_EQ(rename(p.file("d.bse").c_str(), p.file("kept.bse").c_str()), 0);
    ASSERT_EQ(mkfifo(p.file("d.bse").c_str(), 0600), 0);
    e.type("\n");
    ASSERT_TRUE(e.wait_for("Pause\n")) << "the editor ended";
    ASSERT_EQ(rename(p.file("kept.bse").c_str(), p.file("d.bse").c_str()), 0);
    e.type("\n");
    ASSERT_TRUE(e.wait_for("入力してください。\n"_cp932));
    e.type("a\n1\n-s\n-q\n");
    EXPECT_EQ(e.finish(), 0);
    EXPECT_EQ(read_file(p.file("d.bse")), document_bytes({"AB", "A"}, true));
}

TEST(DataSafety, ANameWithALineEndNeverSplitsInTheHistory) {
    ProgramDir p;
    ASSERT_EQ(p.run({"d.bse"}, "a\n-q\n").status, 0);
    std::string history = read_file(p.file("kiv32.log"));
    ASSERT_EQ(p.run({"x\ny.bse"}, "a\n-q\n").status, 0);
    EXPECT_EQ(read_file(p.file("kiv32.log")), history);
    RunResult r = p.run({"."}, "a\n-q\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has(r.out, "Filename " + p.file("d.bse") + "\n")) << r.out;
    EXPECT_FALSE(file_present(p.file("x")));
}

// Temporary files beside a document, as editors killed during saves leave
// them and as others have them: only the user's own stale ones of new
// content go, at the opening and at a save.
TEST(DataSafety, StaleTemporariesOfTheEditorsOwnAreRemovedAtOpeningAndSave) {
    ProgramDir p;
    write_file(p.file("d.bse"), document_bytes({"AB"}));
    std::string big(100000, 'A');
    write_file(p.file(".kiv-new-Stale1"), big);
    // A copy of old content may be all that is left of a document's text;
    // a name of an older editor cannot tell which it holds.
    write_file(p.file(".kiv-old-Kept01"), "old text");
    write_file(p.file(".kivAbCd12"), "old text");
    write_file(p.file(".kiv-new-"), "not a temporary name");
    // One that a live editor writes is locked.
    write_file(p.file(".kiv-new-Live01"), "being written");
    int held = open(p.file(".kiv-new-Live01").c_str(), O_RDWR);
    ASSERT_EQ(lock_for_writing(held), 0);
    write_file(p.file("target"), "never touched");
    ASSERT_EQ(symlink("target", p.file(".kiv-new-Link01").c_str()), 0);
    ASSERT_EQ(mkdir(p.file(".kiv-new-Dir001").c_str(), 0700), 0);
    std::vector<std::string> kept = {".kiv-old-Kept01", ".kivAbCd12", ".kiv-new-", ".kiv-new-Live01",
                                     ".kiv-new-Link01", ".kiv-new-Dir001"};
    if (geteuid() == 0) {
        write_file(p.file(".kiv-new-Other1"), "another user's");
        ASSERT_EQ(chown(p.file(".kiv-new-Other1").c_str(), 4321, 4321), 0);
        kept.push_back(".kiv-new-Other1");
    }
    LiveEditor e(p, {"d.bse"});
    ASSERT_TRUE(e.wait_for("入力してください。\n"_cp932));
    EXPECT_FALSE(file_present(p.file(".kiv-new-Stale1")));
    for (const std::string& name : kept) EXPECT_TRUE(file_present(p.file(name))) << name;
    EXPECT_EQ(read_file(p.file("target")), "never touched");
    // Left while the document is open: gone at the save.
    write_file(p.file(".kiv-new-Stale2"), big);
    e.type("a\n1\n-s\n");
    ASSERT_TRUE(e.wait_for("保存\n"_cp932));
    EXPECT_FALSE(file_present(p.file(".kiv-new-Stale2")));
    for (const std::string& name : kept) EXPECT_TRUE(file_present(p.file(name))) << name;
    e.type("-q\n");
    EXPECT_EQ(e.finish(), 0);
    EXPECT_EQ(read_file(p.file("d.bse")), document_bytes({"AB", "A"}, true));
    close(held);
}

// A small file system of its own, mounted for the test where it may be.
class SmallDisk {
public:
    explicit SmallDisk(const char* size) {
        std::string options = std::string("size=") + size + ",mode=0700";
        mounted_ = mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) umount(dir_.path().c_str());
    }
    bool mounted() const { return mounted_; }
    const std::string& path() const { return dir_.path(); }

private:
    TempDir dir_;
    bool mounted_ = false;
};

// The home fills up after the save, so that the work file cannot be made
// again from the saved document: the save stands, and the quit does not
// call the document unsaved.
TEST(DataSafety, ASaveThatFillsTheHomeIsNotReportedAsUnsaved) {
    SmallDisk home("64k");
    if (!home.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here (needs root): " << std::strerror(errno);
    ProgramDir p;
    // About 41 KB, with a page count in its header that the save corrects:
    // the work file fits the home once, not twice.
    write_file(p.file("d.bse"), document_bytes(body(1200)));
    RunResult r = p.run({"d.bse"}, "a\n1\n-s\n-q\n", -1, {{"KIV_HOME", home.path()}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "保存\n"_cp932)) << r.out;
    EXPECT_FALSE(has(r.out, "更新されませんでした"_cp932)) << r.out;
    std::vector<std::string> lines = body(1200);
    lines.push_back("A");
    EXPECT_EQ(read_file(p.file("d.bse")), document_bytes(lines, true, 67));
}

}  // namespace
