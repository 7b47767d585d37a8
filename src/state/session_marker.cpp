/*
 * Takes the state of a file (size, modification time and a hash of its bytes) and keeps the states
 * of the document and the work file in the session marker. mark_session flushes the streams, takes
 * both states, remembers the document's in document_seen and has the text from marker_text
 * written. read_session_marker takes that text apart again, so the two must change together.
 */
#include "state/session_marker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include "platform/replace_file.h"
#include "platform/signals.h"

bool same_content(const FileState& a, const FileState& b) { return a.size == b.size && a.hash == b.hash; }

// A document written again with the same bytes at a later time passes same_content but fails here.
bool unchanged(const FileState& then, const FileState& now) {
    return same_content(then, now) && then.seconds == now.seconds && then.nanoseconds == now.nanoseconds;
}

namespace {

// The FNV-1a hash of the bytes, going on from `hash`.  Eight bytes a turn:
// the loop's own steps cost as much as a byte's.
uint64_t fnv1a(uint64_t hash, const unsigned char* p, size_t n) {
    constexpr uint64_t PRIME = 1099511628211ull;
    size_t i = 0;
    // Written as i + 8 <= n because n - 8 would wrap around for fewer than eight bytes.
    for (; i + 8 <= n; i += 8) {
        hash = (hash ^ p[i]) * PRIME;
        hash = (hash ^ p[i + 1]) * PRIME;
        hash = (hash ^ p[i + 2]) * PRIME;
        hash = (hash ^ p[i + 3]) * PRIME;
        hash = (hash ^ p[i + 4]) * PRIME;
        hash = (hash ^ p[i + 5]) * PRIME;
        hash = (hash ^ p[i + 6]) * PRIME;
        hash = (hash ^ p[i + 7]) * PRIME;
    }
    // The zero to seven bytes left over: of 19 bytes, the loop above takes 0 to 15 and this one 16
    // to 18.
    for (; i < n; ++i) hash = (hash ^ p[i]) * PRIME;
    return hash;
}

}  // namespace

// When a read fails, the times are already set but size and hash still hold their old values, so
// the state must not be used after false.
bool state_of(int fd, FileState& state) {
    struct stat sb;
    if (::fstat(fd, &sb) != 0) return false;
    // A device or a pipe has no content to compare and may never end.
    if (!S_ISREG(sb.st_mode)) {
        errno = EINVAL;
        return false;
    }
    state.seconds = sb.st_mtim.tv_sec;
    state.nanoseconds = sb.st_mtim.tv_nsec;
    // The starting value of 64-bit FNV-1a; an empty file keeps it as its hash, with size 0.
    uint64_t hash = 14695981039346656037ull;
    char block[1 << 16];
    off_t at = 0;
    for (;;) {
        ssize_t n = ::pread(fd, block, sizeof block, at);
        // An interrupted read is tried again, unless the signal is one that ends the editor.
        if (n < 0 && errno == EINTR && ending_signal() == 0) continue;
        if (n < 0) return false;
        if (n == 0) break;
        // A signal that ends the editor ends a long look as well.
        if (ending_signal() != 0) {
            errno = EINTR;
            return false;
        }
        hash = fnv1a(hash, reinterpret_cast<const unsigned char*>(block), static_cast<size_t>(n));
        at += n;
    }
    // The size is the number of bytes hashed, not st_size, so the two agree even when the file
    // grows during the reading.
    state.size = at;
    state.hash = hash;
    return true;
}

bool state_of(const char* name, FileState& state) {
    int fd;
    do {
        // O_NONBLOCK keeps the open from waiting on a pipe without a writer, and O_NOCTTY keeps a
        // terminal from becoming the controlling one; state_of on the descriptor then refuses
        // both.
        fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    bool ok = state_of(fd, state);
    // close may change errno, which has to tell the caller why the reading failed.
    int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

namespace {

const char TITLE[] = "kiv-session 1\n";
constexpr size_t TITLE_LENGTH = sizeof TITLE - 1;

std::string marker_text(const SessionMarker& m) {
    // Four numbers of up to 20 characters, two hashes of 16 digits and 20 fixed characters make at
    // most 132, so the buffer is never cut short. The path can be longer and is joined on outside
    // it.
    char fields[160];
    std::snprintf(fields, sizeof fields,
                  "work %lld %016" PRIx64 "\ndocument %lld %lld.%09lld %016" PRIx64 "\n", m.work.size,
                  m.work.hash, m.document.size, m.document.seconds, m.document.nanoseconds, m.document.hash);
    return TITLE + std::string(fields) + m.path + "\n";
}

}  // namespace

int read_session_marker(const EditorState& st, SessionMarker& m) {
    int fd;
    do {
        fd = ::open(st.files.marker_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno == ENOENT ? 0 : -1;
    std::string text;
    char block[4096];
    ssize_t n = 0;
    // Stops once 4096 bytes are in, so at most 8191 are gathered however large the file is.
    while (text.size() < 16 * static_cast<size_t>(FILE_NAME_SIZE)) {
        n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(block, static_cast<size_t>(n));
    }
    ::close(fd);
    // An empty text already fails the title comparison, so back() is never called on it.
    if (n < 0 || text.compare(0, TITLE_LENGTH, TITLE) != 0 || text.back() != '\n') return -1;
    size_t work_end = text.find('\n', TITLE_LENGTH);
    if (work_end == std::string::npos) return -1;
    size_t document_end = text.find('\n', work_end + 1);
    if (document_end == std::string::npos || document_end + 1 == text.size()) return -1;
    std::string work = text.substr(TITLE_LENGTH, work_end - TITLE_LENGTH);
    std::string document = text.substr(work_end + 1, document_end - work_end - 1);
    if (std::sscanf(work.c_str(), "work %lld %" SCNx64, &m.work.size, &m.work.hash) != 2) return -1;
    // %lld reads the zero-padded nanoseconds as decimal: .000000005 gives 5.
    if (std::sscanf(document.c_str(), "document %lld %lld.%lld %" SCNx64, &m.document.size,
                    &m.document.seconds, &m.document.nanoseconds, &m.document.hash) != 4)
        return -1;
    // The path runs to the last byte but one, so a newline inside it is kept. The 2 leaves out the
    // LF before the path and the one after it.
    m.path = text.substr(document_end + 1, text.size() - document_end - 2);
    return m.path[0] == '/' ? 1 : -1;
}

void mark_session(EditorState& st) {
    if (!st.files.work || !st.files.document) return;
    // state_of reads through the descriptors and would miss text still held in the stream buffers.
    flush_all(st);
    SessionMarker m;
    m.path = resolve_path(st.files.document_name);
    bool seen = state_of(st.files.document->fd(), m.document);
    // A failed look may leave m.document half filled, so a fresh state, with size -1, is stored
    // instead.
    st.files.document_seen = seen ? m.document : FileState();
    bool ok = m.path[0] == '/' && state_of(st.files.work->fd(), m.work) && seen &&
              replace_own_file(st.files.marker_name, marker_text(m));
    if (!ok) report_error(st, st.files.marker_name, "作業の記録を書けませんでした", errno);
}

bool unmark_session(EditorState& st) {
    if (::unlink(st.files.marker_name) != 0) {
        // A marker that is already gone counts as removed.
        if (errno == ENOENT) return true;
        report_error(st, st.files.marker_name, "作業の記録を消せませんでした", errno);
        return false;
    }
    if (!sync_directory_of(st.files.marker_name)) {
        // The marker is gone; only its removal may not be on disk yet.
    }
    return true;
}
