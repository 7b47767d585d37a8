// A fuzz target that drives whole editing sessions.
//
// The input is cut at the byte pair FF FE into up to five sections: typed
// lines, the document, the cell table, the substitution table, the import
// table.  A missing section leaves the built table (or an empty document).
// The editor runs in a private directory; every file it opens must lie
// inside it (opening anything else fails), so typed file names cannot
// reach the rest of the machine.
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/editor.h"
#include "state/editor_files.h"

#include "support/whole_file.h"

namespace {

std::string sandbox;
bool editor_running = false;  // only the editor's own opens are confined
std::string tables[3];  // the built tables

bool inside_sandbox(const char* path) {
    if (!path || sandbox.empty() || !editor_running) return true;
    std::string p = path;
    if (p.find("..") != std::string::npos) return false;
    if (p[0] != '/') return true;  // relative to the sandbox, the working directory
    return p.compare(0, sandbox.size(), sandbox) == 0;
}

void setup() {
    if (!sandbox.empty()) return;
    char tmpl[] = "/tmp/kivfuzz.XXXXXX";
    if (!mkdtemp(tmpl)) abort();
    const char* built = getenv("KIV_FUZZ_TABLES");
    std::string from = built ? std::string(built) + "/" : std::string(KIV_BUILD_DIR) + "/";
    const char* names[3] = {"celmap.dat", "zen2zen.dat", "zen2num.dat"};
    for (int i = 0; i < 3; ++i) tables[i] = read_file(from + names[i]);
    std::string dir = std::string(tmpl) + "/";
    if (chdir(tmpl) != 0) abort();
    sandbox = dir;
}

// Empties the sandbox: the editor writes plain files only.
void clear_sandbox() {
    DIR* d = opendir(sandbox.c_str());
    if (!d) return;
    while (struct dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        std::string path = sandbox + e->d_name;
        if (unlink(path.c_str()) != 0) rmdir(path.c_str());
    }
    closedir(d);
}

}  // namespace

// Every stream of the editor is opened through fopen.
extern "C" FILE* __real_fopen(const char* path, const char* mode);
extern "C" FILE* __wrap_fopen(const char* path, const char* mode) {
    if (!inside_sandbox(path)) return nullptr;
    return __real_fopen(path, mode);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setup();
    std::vector<std::string> parts;
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (i + 1 < size && data[i] == 0xFF && data[i + 1] == 0xFE && parts.size() < 4) {
            parts.push_back(current);
            current.clear();
            ++i;
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    parts.push_back(current);
    clear_sandbox();
    write_file(sandbox + "doc.bse", parts.size() > 1 ? parts[1] : "");
    const char* names[3] = {"celmap.dat", "zen2zen.dat", "zen2num.dat"};
    for (int i = 0; i < 3; ++i)
        write_file(sandbox + names[i], parts.size() > static_cast<size_t>(2 + i) ? parts[2 + i] : tables[i]);

    std::string typed = parts[0];
    FILE* in = fmemopen(typed.empty() ? nullptr : typed.data(), typed.size(), "r");
    if (!in) in = fopen("/dev/null", "r");
    std::string out;
    {
        EditorState* st = new EditorState;
        st->console.in = in;
        st->console.capture = &out;
        char prog[] = "kiv";
        char doc[] = "doc.bse";
        char* argv[] = {prog, doc, nullptr};
        editor_running = true;
        run_editor_in(*st, sandbox, 2, argv);
        editor_running = false;
        close_all_files(*st);
        if (st->files.work_lock >= 0) close(st->files.work_lock);
        delete st;
    }
    fclose(in);
    return 0;
}
