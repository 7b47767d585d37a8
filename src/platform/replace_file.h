// Replacing a file's content without ever leaving it half-written.
//
// The new content is written into a temporary file beside the target and
// renamed over it only when all of it reached the disk.  A target with
// several hard links is written in place instead, so that every link sees
// the new content; a copy of the old content is written beside it first and
// put back when the new content cannot be written whole.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/text_stream.h"

struct Replacement {
    std::string target;   // the file whose content is replaced
    std::string written;  // where the new content goes: a temporary file, or the target itself
    std::string backup;   // in place: the copy of the old content
    struct stat old {};
    bool existed = false;
    bool in_place = false;
    // Set to have the new file write-locked (file_lock.h) before it takes
    // the target's name; the descriptor that holds the lock is left in
    // `new_lock` (-1 when it could not be taken or the target is written in
    // place, where the old lock stays).
    bool lock_new = false;
    int new_lock = -1;
    int hold = -1;        // the temporary file, held open (and locked) while it is written
    int error = 0;        // errno of the step that failed
};

// Makes the file that the new content goes to.  False, with r.error set,
// when it cannot be made; nothing is left behind then.
[[nodiscard]] bool begin_replacement(Replacement& r, const std::string& target);
// Puts the written content in place.  `fd` is an open descriptor of
// r.written whose content is complete and flushed.  The old file's mode,
// owner and group go to the new one; the new content is synced, renamed over
// the target and the directory synced.  False, with r.error set, when a step
// failed; the caller then abandons the replacement.
[[nodiscard]] bool commit_replacement(Replacement& r, int fd);
// Gives the replacement up: the temporary file is removed, or, in place,
// the old content is put back.  The target is then as it was.
void abandon_replacement(Replacement& r);

// The same steps for a text stream: opens the stream that the new content
// is written to (nullptr, with r.error set and the replacement abandoned,
// when it cannot be opened) ...
TextStream* open_replacement(StreamSet& streams, Replacement& r);
// ... and, once the content is written (`whole` false when what went into
// it is known not to be whole), ends it, puts it in place and closes the
// stream.  On any failure the replacement is abandoned and false returned,
// with r.error set.
[[nodiscard]] bool finish_replacement(StreamSet& streams, TextStream*& out, Replacement& r, bool whole = true);

// What a temporary file holds, which its name tells: new content, to take
// another file's name or to be given one (".kiv-new-"), or a copy of a
// file's old content kept while the file is written in place (".kiv-old-").
enum class TempContent { new_content, old_content };
// A temporary name in the directory of `path`: a short fixed prefix and a
// random tail, so it never passes the directory's name limit.  The file is
// created (mode 0600) and its descriptor returned, write-locked (file_lock.h)
// where the file system keeps locks: a temporary file of new content that is
// not locked is a stale one.  -1 with errno on failure.
int make_temp_beside(const std::string& path, std::string& temp,
                     TempContent content = TempContent::new_content);
// Removes the stale temporary files of new content in the directory of
// `path`: the user's own regular files that no one holds locked, left by an
// editor that was killed while it wrote one.  Copies of old content are
// never removed.
void remove_stale_temporaries_beside(const std::string& path);
// Writes all n bytes, going on after a signal.  False, errno set, when a
// write fails.
[[nodiscard]] bool write_all(int fd, const char* p, size_t n);
// The directory part of a path ("." when it has none).
std::string directory_of(const std::string& path);
// Syncs the directory that holds `path`.
[[nodiscard]] bool sync_directory_of(const std::string& path);
// The file a name stands for, symbolic links followed: the real path of
// the file, or of its directory when the file does not exist yet; the name
// as it is when neither can be found.
std::string resolve_path(const char* name);
// True when both names stand for the same file: compared by device and
// inode, and a name that does not exist yet by its real directory and base
// name.
bool same_file(const char* name, const char* other);
// Replaces the whole content of a file by `bytes`, written beside it and
// renamed over it.  False, with errno set, when it could not be done; the
// file is then as it was.
[[nodiscard]] bool replace_file_content(const std::string& path, const std::string& bytes);
// The same for one of the editor's own files: the new file (mode 0600)
// takes the name itself, never a file that a link there points to.
[[nodiscard]] bool replace_own_file(const std::string& path, const std::string& bytes);
