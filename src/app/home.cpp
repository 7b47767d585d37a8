// The editor's home: the directory of its own files, and their names.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "app/editor.h"
#include "app/startup.h"

namespace {

// The directory must end in '/', since nothing is put between the parts. The result is false when
// the joined name does not fit.
bool build_name(char* dst, const char* dir, const char* name) {
    std::string full = std::string(dir) + name;
    return copy_text(dst, FILE_NAME_SIZE, full.c_str());
}

// Makes the directory and its missing parents, each with mode 0700.
bool make_directories(const std::string& dir) {
    struct stat sb;
    if (::stat(dir.c_str(), &sb) == 0) {
        if (S_ISDIR(sb.st_mode)) return true;
        // stat succeeded, so errno must be set by hand: editor_home reports it as the reason.
        errno = ENOTDIR;
        return false;
    }
    // The search starts before the last character, so that a trailing '/' is not taken for the
    // separator: "/a/b/" gives the parent "/a". A slash at position 0 ends the recursion at the
    // root.
    size_t slash = dir.find_last_of('/', dir.size() > 1 ? dir.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0 && !make_directories(dir.substr(0, slash))) return false;
    // EEXIST counts as success because another process may have made the directory since the check
    // above.
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// A home that another user owns or may write could be made to hold links
// from the editor's file names to any file of the user's: only a directory
// of the user's own that no one else may write is used.
bool private_directory(const std::string& dir) {
    struct stat sb;
    // stat follows links, so owner and mode are those of the directory itself. Others may read it:
    // mode 0755 passes, 0775 does not.
    return ::stat(dir.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode) && sb.st_uid == ::geteuid() &&
           (sb.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

const char UNSAFE_HOME[] = "ほかの利用者のものか, ほかの利用者が書き込めるため, ホームディレクトリに使えません";

}  // namespace

bool build_file_names(EditorState& st, const char* program_dir) {
    bool ok = copy_text(st.files.program_dir, FILE_NAME_SIZE, program_dir);
    // The call stands before "&& ok", so that every name is built even after an earlier one
    // failed.
    ok = build_name(st.files.cell_table_name, program_dir, "celmap.dat") && ok;
    ok = build_name(st.files.history_name, program_dir, "kiv32.log") && ok;
    ok = build_name(st.files.scratch_name, program_dir, "kiv001.tmp") && ok;
    ok = build_name(st.files.abbreviation_scratch_name, program_dir, "kiv003.tmp") && ok;
    ok = build_name(st.files.work_name, program_dir, "kiv000.kvw") && ok;
    ok = build_name(st.files.marker_name, program_dir, "kiv000.mrk") && ok;
    ok = build_name(st.files.substitution_name, program_dir, "zen2zen.dat") && ok;
    ok = build_name(st.files.import_name, program_dir, "zen2num.dat") && ok;
    ok = build_name(st.files.abbreviation_table_name, program_dir, "num2num.dat") && ok;
    return ok;
}

// A data table missing from the home directory is read from the program
// directory.
void fall_back_to_program_dir(char* name, const std::string& program_dir, const char* table) {
    struct stat sb;
    if (::stat(name, &sb) == 0) return;
    std::string other = program_dir + table;
    // When neither file exists, the name in the home directory stays.
    if (::stat(other.c_str(), &sb) == 0) copy_text(name, FILE_NAME_SIZE, other.c_str());
}

const char BUILD_TREE_MARK[] = "kiv-build-tree";

std::string editor_home(EditorState& st, const std::string& program_dir, bool make) {
    const char* home = std::getenv("KIV_HOME");
    // An empty KIV_HOME counts as unset. One that is set decides alone: if it cannot be used, the
    // result is empty and no other place is tried.
    if (home && *home) {
        std::string dir = home;
        struct stat sb;
        if (::stat(dir.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode)) {
            if (make) report_error(st, home, "KIV_HOME のディレクトリを使えません", errno ? errno : ENOTDIR);
            return std::string();
        }
        if (!private_directory(dir)) {
            if (make) report_error(st, home, UNSAFE_HOME);
            return std::string();
        }
        if (dir.back() != '/') dir += '/';
        return dir;
    }
    struct stat mark;
    // The program directory is passed over without a message when any of these conditions fails,
    // and the search goes on with the state directory.
    if (::stat((program_dir + BUILD_TREE_MARK).c_str(), &mark) == 0 && S_ISREG(mark.st_mode) &&
        ::access(program_dir.c_str(), W_OK) == 0 && private_directory(program_dir))
        return program_dir;
    auto trimmed = [](std::string dir) {
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        return dir;
    };
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* user_home = std::getenv("HOME");
    std::string base;
    // A relative XDG_STATE_HOME is ignored and HOME is tried, since its meaning would change with
    // the current directory.
    if (state && state[0] == '/') {
        base = trimmed(state);
    } else if (user_home && user_home[0] == '/') {
        base = trimmed(user_home) + "/.local/state";
    } else {
        if (make) report_error(st, nullptr, "HOME が設定されていないため作業ファイルの置き場所がありません");
        return std::string();
    }
    // With HOME as "/home/u/" and no usable XDG_STATE_HOME this gives "/home/u/.local/state/kiv".
    std::string dir = base + "/kiv";
    if (make && !make_directories(dir)) {
        report_error(st, dir.c_str(), "作れません", errno);
        return std::string();
    }
    // Needed even after make_directories, which accepts an existing directory whatever its owner
    // and mode. Without make neither step runs, and the path returned may not exist.
    if (make && !private_directory(dir)) {
        report_error(st, dir.c_str(), UNSAFE_HOME);
        return std::string();
    }
    return dir + "/";
}
