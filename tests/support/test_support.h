// Helpers shared by the unit and scenario tests.  Texts that the editor
// writes in CP932 are written here as "..."_cp932 (support/cp932_literal.h).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "state/editor_state.h"
#include "support/cp932_literal.h"
#include "support/whole_file.h"

// The help of browse mode, as the editor must print it.
inline const std::string BROWSE_HELP =
    "戻る：rr(-w)　複数命令://\n"
    "終了:-q / ..　ヘルプ:-h / --\n"
    "プラス:次の行　マイナス:前の行\n"
    "+nn -nn:複数行移動\n"
    "1:ページの頭　7:ページの最後\n"
    "4:１ページ戻る　6:１ページ進む\n"
    "ページ移動:0nn　ページ表示:**　現在位置:*\n"_cp932;

// A temporary directory, removed with its contents at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }  // ends in '/'
    std::string file(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

bool file_present(const std::string& path);
// The directory where the build put kiv and its data files (ends in '/').
std::string build_dir();

// A header line as the editor writes it: 504 spaces, page count, layout
// code, CR LF.
std::string header_line(int pages = 1, int layout = 3218);
// A document: header line and body lines, each line ended by CR LF; the
// last line is left unterminated when `last_open` is set.
std::string document_bytes(const std::vector<std::string>& lines, bool last_open = false,
                           int pages = 1, int layout = 3218);

// An editor state for unit tests, on a temporary program directory that
// holds the built data tables.  Console output is captured in `out`.
struct TestEditor {
    explicit TestEditor(bool with_tables = true);
    ~TestEditor();
    // Opens a document with the given bytes (written to the program
    // directory as doc.bse) as the document loop does: copy into the work
    // file, check the header, recount.  Output of the opening is discarded.
    void open(const std::string& document);
    // The work file's bytes, after flushing.
    std::string work();
    // Sets the input line.
    void input(const std::string& text);
    // Returns and clears the captured output.
    std::string take_output();

    TempDir dir;
    EditorState st;
    std::string out;
    std::string err;  // diagnostics
};

// Result of running the built editor.
struct RunResult {
    std::string out;  // standard output, bytes
    std::string err;  // standard error, bytes
    int status = -1;  // exit status
};

// A user and group that a run plays (with no other groups); -1: the
// test's own.
struct Player {
    int uid = -1, gid = -1;
};

// Settings of the environment for a run: a name and its value, or an empty
// value to remove the name.
using Environment = std::vector<std::pair<std::string, std::string>>;

// In a child process: sets the environment, enters `dir` (ending in '/')
// and runs its kiv with the arguments, as another user when one is given.
// Never returns.
[[noreturn]] void exec_kiv(const std::string& dir, const std::vector<std::string>& args, const Environment& env,
                           const Player& user = {});

// A program directory holding a copy of the built kiv and its data files.
class ProgramDir {
public:
    // `installed`: laid out as an installed kiv, without the mark of the
    // build tree.
    explicit ProgramDir(bool with_data = true, bool installed = false);
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    // Runs kiv with the arguments, feeding `input` on standard input; the
    // working directory is the program directory.  A file-size limit in
    // bytes (RLIMIT_FSIZE) applies to the files kiv writes when given.
    RunResult run(const std::vector<std::string>& args, const std::string& input,
                  long file_size_limit = -1, const Environment& env = {}, const Player& user = {}) const;
    // Lets every user run this kiv.
    void open_to_all() const;

private:
    TempDir dir_;
    TempDir io_;  // standard input and output of the runs
};

// An editor running while the test goes on: typed lines are sent on its
// standard input and its standard output is read as it comes.
class LiveEditor {
public:
    LiveEditor(const ProgramDir& p, const std::vector<std::string>& args, const Environment& env = {},
               const Player& user = {});
    ~LiveEditor();
    LiveEditor(const LiveEditor&) = delete;
    LiveEditor& operator=(const LiveEditor&) = delete;
    // Sends the bytes on standard input.
    void type(const std::string& bytes);
    // Reads standard output until it holds `text` after what was read
    // before; false at the end of output.
    bool wait_for(const std::string& text);
    // Sends the signal.
    void signal(int number);
    // Closes standard input and waits: the exit status, or 128 + signal.
    int finish();
    pid_t pid() const { return pid_; }
    // The same, but an editor still running after `seconds` is killed
    // (SIGKILL): a status of 128 + SIGKILL tells that it hung.
    int finish_within(int seconds);
    std::string out;  // everything read so far

private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    size_t seen_ = 0;
};
