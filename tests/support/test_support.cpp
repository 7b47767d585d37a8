/*
 * Builds the directories, documents and processes that the tests work on. A TestEditor drives an
 * EditorState inside the test process, with its console captured in strings. ProgramDir and
 * LiveEditor fork instead and reach the built kiv through exec_kiv: run feeds a whole input and
 * collects the result at the end, while a LiveEditor holds two pipes so that a test can type, wait
 * for output and send signals in between. In both, the parent closes the pipe ends it does not use
 * before it reads, and reads the output to its end before it waits for the child.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "render/recount.h"
#include "state/document.h"
#include "state/editor_files.h"
#include "app/command_table.h"
#include "app/editor.h"
#include "support/exec_program.h"

// mkdtemp writes the final name over the X's, so it needs a writable buffer with its own NUL. An
// empty TMPDIR counts as unset.
TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/kivtest.XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = std::string(buf.data()) + "/";
}

TempDir::~TempDir() {
    // Permissions are given back first, since rm cannot empty a directory that its owner may not
    // write or search. A removal that fails is let pass.
    std::string cmd = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
    if (std::system(cmd.c_str()) != 0) {
    }
}

bool file_present(const std::string& path) {
    struct stat sb;
    return ::stat(path.c_str(), &sb) == 0;
}

std::string build_dir() { return std::string(KIV_BUILD_DIR) + "/"; }

std::string header_line(int pages, int layout) {
    char tail[16];
    std::snprintf(tail, sizeof tail, "%04d%04d", pages, layout);
    // With pages 1 and layout 3218 the tail is 00013218, and the line has 504 + 8 + 2 = 514 bytes.
    return std::string(504, ' ') + tail + "\r\n";
}

std::string document_bytes(const std::vector<std::string>& lines, bool last_open, int pages,
                           int layout) {
    std::string s = header_line(pages, layout);
    for (size_t i = 0; i < lines.size(); ++i) {
        s += lines[i];
        if (!(last_open && i + 1 == lines.size())) s += "\r\n";
    }
    return s;
}

static void copy_data_files(const std::string& to) {
    // A data file that the build directory lacks is passed over without an error.
    for (const char* name : {"celmap.dat", "zen2zen.dat", "zen2num.dat", "translate_exceptions.txt"}) {
        std::string src = build_dir() + name;
        if (file_present(src)) write_file(to + name, read_file(src));
    }
    // The translator's reading lexicon is large and only read: linked.
    std::string lexicon = build_dir() + "reading_lexicon.dat";
    if (file_present(lexicon) && symlink(lexicon.c_str(), (to + "reading_lexicon.dat").c_str()) != 0)
        throw std::runtime_error("cannot link " + lexicon + " into " + to);
}

TestEditor::TestEditor(bool with_tables) {
    if (with_tables) copy_data_files(dir.path());
    // The console keeps pointers to this object's own strings, so a TestEditor has to stay where
    // it was built.
    st.console.capture = &out;
    st.console.error_capture = &err;
    st.tables.commands = command_table();
    build_file_names(st, dir.path().c_str());
    if (with_tables) open_tables(st);
}

TestEditor::~TestEditor() { close_all_files(st); }

void TestEditor::open(const std::string& document) {
    write_file(dir.file("doc.bse"), document);
    set_document_name(st, dir.file("doc.bse").c_str());
    // Closing the streams first lets a test open another document on the same editor; "w+" then
    // empties the work file before the copy.
    st.files.streams.close(st.files.document);
    st.files.streams.close(st.files.work);
    st.files.document = st.files.streams.open(st.files.document_name, "r+");
    st.files.work = st.files.streams.open(st.files.work_name, "w+");
    if (!st.files.document || !st.files.work) throw std::runtime_error("cannot open test document");
    if (!copy_stream(st, st.files.document, st.files.work)) throw std::runtime_error("cannot copy test document");
    if (check_header(st) != 0) throw std::runtime_error("header refused");
    recount(st);
    out.clear();
}

std::string TestEditor::work() {
    // The file is read by name through a stream of its own, so bytes still held in the editor's
    // buffers would be missing without the flush.
    flush_all(st);
    return read_file(st.files.work_name);
}

void TestEditor::input(const std::string& text) { copy_text(st.session.input_line, INPUT_LINE_SIZE, text.c_str()); }

std::string TestEditor::take_output() {
    std::string s;
    s.swap(out);
    return s;
}

ProgramDir::ProgramDir(bool with_data, bool installed) {
    // The copy carries the bytes but not the execute permission, which the chmod below gives.
    write_file(dir_.file("kiv"), read_file(build_dir() + "kiv"));
    ::chmod(dir_.file("kiv").c_str(), 0755);
    if (with_data) copy_data_files(dir_.path());
    if (!installed) write_file(dir_.file("kiv-build-tree"), read_file(build_dir() + "kiv-build-tree"));
}

void exec_kiv(const std::string& dir, const std::vector<std::string>& args, const Environment& env, const Player& user) {
    // The locale and the encoding are what the test says, not the
    // caller's: the C locale, a CP932 console, unless the test sets them.
    for (const char* name : {"LANG", "LC_ALL", "LC_CTYPE", "KIV_ENCODING"}) unsetenv(name);
    // This comes after the clearing above, so a test can still set LANG or KIV_ENCODING for its
    // run.
    for (const auto& [name, value] : env) {
        if (value.empty()) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    if (chdir(dir.c_str()) != 0) _exit(127);
    // The editor must itself keep a file-size limit from killing it.
    ::signal(SIGXFSZ, SIG_DFL);
    if (user.uid < 0) exec_program(dir + "kiv", args);
    // setpriv changes the ids and then becomes kiv in the same process, so the pid and the exit
    // status the parent sees are still kiv's. Only uid decides this branch; gid must be given with
    // it.
    std::vector<std::string> all = {"--reuid=" + std::to_string(user.uid), "--regid=" + std::to_string(user.gid),
                                    "--clear-groups", dir + "kiv"};
    all.insert(all.end(), args.begin(), args.end());
    exec_program("/usr/bin/setpriv", all);
}

void ProgramDir::open_to_all() const {
    ::chmod(dir_.path().c_str(), 0755);
}

// Standard input and standard error are files and only standard output is a pipe, so the parent
// has a single stream to drain and neither side can block the other. When the pipe cannot be made,
// the status stays -1.
RunResult ProgramDir::run(const std::vector<std::string>& args, const std::string& input,
                          long file_size_limit, const Environment& env, const Player& user) const {
    RunResult result;
    std::string in_path = io_.file("stdin");
    write_file(in_path, input);
    std::string err_path = io_.file("stderr");
    int out_pipe[2];
    if (pipe(out_pipe) != 0) return result;
    pid_t pid = fork();
    if (pid == 0) {
        int in = ::open(in_path.c_str(), O_RDONLY);
        int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out_pipe[1], 1);
        dup2(err, 2);
        close(out_pipe[0]);
        close(out_pipe[1]);
        // Set in the child, the limit leaves the test's own writes alone, and it stays in force
        // across exec.
        if (file_size_limit >= 0) {
            struct rlimit limit = {static_cast<rlim_t>(file_size_limit),
                                   static_cast<rlim_t>(file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        exec_kiv(dir_.path(), args, env, user);
    }
    // While the parent held this end open, the read loop below would never see the end of the
    // output.
    close(out_pipe[1]);
    char buf[65536];
    ssize_t n;
    while ((n = read(out_pipe[0], buf, sizeof buf)) > 0) result.out.append(buf, static_cast<size_t>(n));
    close(out_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A run killed by SIGKILL, signal 9, gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.err = file_present(err_path) ? read_file(err_path) : std::string();
    ::unlink(in_path.c_str());
    ::unlink(err_path.c_str());
    return result;
}


LiveEditor::LiveEditor(const ProgramDir& p, const std::vector<std::string>& args, const Environment& env,
                       const Player& user) {
    // An editor that ended must not take the test with it.
    ::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 2);
        // If the child kept the writing end of its own standard input, closing to_ in the parent
        // would not bring it to end of file.
        close(in[1]);
        close(out[0]);
        exec_kiv(p.path(), args, env, user);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
}

LiveEditor::~LiveEditor() {
    // finish and finish_within set pid_ to -1, so an editor already waited for is not killed here.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        finish();
    }
}

void LiveEditor::type(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(to_, bytes.data() + done, bytes.size() - done);
        // An editor that has ended makes write fail, as SIGPIPE is ignored; the rest of the bytes
        // is dropped, and the test learns of it from wait_for or finish.
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

bool LiveEditor::wait_for(const std::string& text) {
    for (;;) {
        size_t at = out.find(text, seen_);
        if (at != std::string::npos) {
            // The next search starts behind this match: with "OFF\nOFF\n" read, two waits for
            // "OFF\n" move seen_ to 4 and then 8. Text cut between two reads is still found,
            // because the search runs over all of out from seen_.
            seen_ = at + text.size();
            return true;
        }
        char buf[4096];
        ssize_t n = read(from_, buf, sizeof buf);
        if (n <= 0) return false;
        out.append(buf, static_cast<size_t>(n));
    }
}

void LiveEditor::signal(int number) { kill(pid_, number); }

// Standard input is closed first so that the editor meets end of file, and the output is drained
// before waitpid, since an editor blocked on a full pipe would not end. With no process left it
// returns 0.
int LiveEditor::finish() {
    if (to_ >= 0) close(to_);
    to_ = -1;
    char buf[4096];
    ssize_t n;
    while (from_ >= 0 && (n = read(from_, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    if (from_ >= 0) close(from_);
    from_ = -1;
    int status = 0;
    if (pid_ > 0) waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int LiveEditor::finish_within(int seconds) {
    if (to_ >= 0) close(to_);
    to_ = -1;
    // Each round sleeps 10 ms, so 2 seconds are 200 rounds.
    for (int waited = 0; pid_ > 0 && waited < seconds * 100; ++waited) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child is already reaped, so finish must not wait for it again; it only collects
            // the remaining output and closes the pipe, and the status comes from here.
            pid_ = -1;
            finish();
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        usleep(10000);
    }
    if (pid_ > 0) kill(pid_, SIGKILL);
    return finish();
}
