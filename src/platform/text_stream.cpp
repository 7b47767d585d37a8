#include "platform/text_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/format.h"

TextStream::TextStream(int fd, bool append) : fd_(fd), append_(append) {
    if (fd_ >= 0) {
        owned_.reset(new char[BUFFER_SIZE]);
        buffer_ = owned_.get();
        capacity_ = BUFFER_SIZE;
    }
}

TextStream::~TextStream() {
    if (fd_ >= 0) {
        flush();
        ::close(fd_);
    }
}

void TextStream::settle() {
    if (mode_ == Mode::reading) {
        // A filtered stream cannot give its bytes back: it keeps them.
        if (source_) return;
        // Bytes read ahead are given back: the descriptor goes to the
        // position, as it stands for anyone else who uses it.
        start_ += static_cast<off_t>(next_);
        if (next_ != end_) seek(start_, SEEK_SET);
        next_ = end_ = 0;
    }
    mode_ = Mode::idle;
}

off_t TextStream::seek(off_t offset, int whence) {
    off_t at = fd_ < 0 ? -1 : ::lseek(fd_, offset, whence);
    if (at < 0) {
        read_failed_ = true;
        if (error_ == 0) error_ = fd_ < 0 ? ESPIPE : errno;
    }
    return at;
}

void TextStream::to_reading() {
    if (mode_ == Mode::reading) return;
    if (mode_ == Mode::writing) flush();
    mode_ = Mode::reading;
    next_ = end_ = 0;
}

void TextStream::to_writing() {
    if (mode_ == Mode::writing) return;
    settle();
    mode_ = Mode::writing;
    end_ = 0;
}

bool TextStream::refill() {
    start_ += static_cast<off_t>(end_);
    next_ = end_ = 0;
    if (source_) {
        bytes_.clear();
        while (bytes_.empty()) {
            int got = source_(bytes_);
            if (got < 0) read_failed_ = true;
            if (got <= 0) return false;
        }
        buffer_ = bytes_.data();
        end_ = bytes_.size();
        nul_at_ = 0;
        return true;
    }
    for (;;) {
        ssize_t n = ::read(fd_, buffer_, capacity_);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            read_failed_ = true;
            if (error_ == 0) error_ = errno;
        }
        if (n <= 0) return false;
        end_ = static_cast<size_t>(n);
        nul_at_ = 0;
        return true;
    }
}

bool TextStream::nul_within(size_t n) {
    // Two pages at a time: the bytes searched are still in the cache
    // when the lines are taken, which a search of the whole buffer at
    // once would have pushed out.
    constexpr size_t AHEAD = 8192;
    size_t from = std::max(nul_at_, next_), to = next_ + n;
    size_t until = std::min(end_, std::max(to, from + AHEAD));
    const void* nul = std::memchr(buffer_ + from, '\0', until - from);
    nul_at_ = nul ? static_cast<size_t>(static_cast<const char*>(nul) - buffer_) : until;
    return nul_at_ < to;
}

int TextStream::peek() {
    if (next_ == end_ && !refill()) return EOF;
    return static_cast<unsigned char>(buffer_[next_]);
}

int TextStream::getc() {
    to_reading();
    if (next_ == end_ && !refill()) return EOF;
    int c = static_cast<unsigned char>(buffer_[next_++]);
    if (c == '\r' && peek() == '\n') {
        ++next_;
        return '\n';
    }
    return c;
}

bool TextStream::gets(char* buf, int limit, size_t* length_out) {
    if (limit <= 1) return false;
    to_reading();
    // The bytes of the line, up to and including its LF, at most limit-1,
    // taken from the read buffer in pieces: nearly always one.
    char* to = buf;
    char* const last = buf + (limit - 1);
    bool nul = false;
    while (next_ != end_ || refill()) {
        const char* from = buffer_ + next_;
        size_t take = std::min(end_ - next_, static_cast<size_t>(last - to));
        const char* lf = static_cast<const char*>(std::memchr(from, '\n', take));
        if (lf) take = static_cast<size_t>(lf - from) + 1;
        // Bytes are searched for a NUL only once, ahead of the lines.
        if (nul_at_ < next_ + take && nul_within(take)) nul = true;
        std::memcpy(to, from, take);
        to += take;
        next_ += take;
        if (lf || to == last) break;
    }
    // A read that finds the end of file at once leaves the buffer as it was.
    if (to == buf) return false;
    *to = '\0';
    size_t n = static_cast<size_t>(to - buf), length = n;
    if (nul) {
        saw_nul_ = true;
        length = std::strlen(buf);
    }
    if (to == last && to[-1] == '\r') {
        // A buffer filled up to a CR: that CR and the LF behind it are one
        // newline.
        if (peek() == '\n') {
            ++next_;
            to[-1] = '\n';
        }
    } else if (length >= 2 && buf[length - 1] == '\n' && buf[length - 2] == '\r') {
        // A line read whole that ends in CR LF ends in LF.
        buf[length - 2] = '\n';
        buf[--length] = '\0';
    }
    if (length_out) *length_out = length;
    return true;
}

bool TextStream::write_out(const char* bytes, size_t n) {
    bool ok = true;
    size_t written = 0;
    while (written < n) {
        ssize_t done = ::write(fd_, bytes + written, n - written);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            if (error_ == 0) error_ = done < 0 ? errno : ENOSPC;
            ok = false;
            break;
        }
        written += static_cast<size_t>(done);
    }
    if (!ok) failed_ = true;
    // Appends land at the end of the file, wherever that is now; a failed
    // write may have written part of the bytes.
    if (append_ || !ok) {
        off_t at = ::lseek(fd_, 0, SEEK_CUR);
        start_ = at >= 0 ? at : start_ + static_cast<off_t>(written);
    } else {
        start_ += static_cast<off_t>(n);
    }
    return ok;
}

bool TextStream::goes_direct(size_t n) const { return n >= capacity_ / 2; }

bool TextStream::writes_before(size_t buffered, size_t n) const {
    return buffered + n > capacity_ || goes_direct(n);
}

void TextStream::put_bytes(const char* bytes, size_t n) {
    to_writing();
    if (writes_before(end_, n)) {
        if (end_ > 0) write_out(buffer_, end_);
        end_ = 0;
    }
    if (goes_direct(n)) {
        // A large block goes to the file directly, after what was buffered.
        write_out(bytes, n);
        return;
    }
    std::memcpy(buffer_ + end_, bytes, n);
    end_ += n;
}

size_t TextStream::write_held(const char* bytes, size_t held, size_t n) {
    to_writing();
    if (end_ > 0) write_out(buffer_, end_);
    end_ = 0;
    // The bytes held stand for the buffer's.
    if (!writes_before(held, n)) return 0;
    if (held > 0) write_out(bytes, held);
    if (!goes_direct(n)) return held;
    write_out(bytes + held, n);
    return held + n;
}

bool TextStream::putc(int c) {
    char ch = static_cast<char>(c);
    return puts(&ch, 1);
}

bool TextStream::puts(const char* s) { return puts(s, std::strlen(s)); }

bool TextStream::puts(const char* s, size_t length) {
    // The runs between newlines go out whole, every newline as CR LF.
    for (const char* end = s + length; s < end;) {
        const char* nl = static_cast<const char*>(std::memchr(s, '\n', static_cast<size_t>(end - s)));
        const char* run_end = nl ? nl : end;
        if (run_end > s) put_bytes(s, static_cast<size_t>(run_end - s));
        if (nl) put_bytes("\r\n", 2);
        s = nl ? nl + 1 : end;
    }
    return !failed_;
}

bool TextStream::write(const char* bytes, size_t n) {
    if (n > 0) put_bytes(bytes, n);
    return !failed_;
}

bool TextStream::vprintf(const char* fmt, va_list ap) { return puts(format_text(fmt, ap).c_str()); }

bool TextStream::printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    bool ok = vprintf(fmt, ap);
    va_end(ap);
    return ok;
}

bool TextStream::flush() {
    if (mode_ == Mode::writing) {
        if (end_ > 0) write_out(buffer_, end_);
        end_ = 0;
    }
    settle();
    return !failed_;
}

void TextStream::rewind() {
    flush();
    start_ = 0;
    seek(0, SEEK_SET);
}

void TextStream::seek_end() {
    flush();
    off_t at = seek(0, SEEK_END);
    if (at >= 0) start_ = at;
}

long TextStream::tell() {
    size_t buffered = mode_ == Mode::reading ? next_ : mode_ == Mode::writing ? end_ : 0;
    return static_cast<long>(start_) + static_cast<long>(buffered);
}

bool TextStream::end_here() {
    flush();
    if (!cuts_at_end_) return !failed_;
    long at = tell();
    struct stat info;
    if (::fstat(fd_, &info) != 0 || (info.st_size > at && ::ftruncate(fd_, at) != 0)) failed_ = true;
    return !failed_;
}

TextStream* StreamSet::open(const char* name, const char* mode, bool own) {
    struct Mode {
        const char* name;
        int flags;
    };
    static const Mode modes[] = {
        {"r", O_RDONLY},
        {"r+", O_RDWR},
        {"w", O_WRONLY | O_CREAT | O_TRUNC},
        {"w+", O_RDWR | O_CREAT | O_TRUNC},
        {"w+x", O_RDWR | O_CREAT | O_EXCL},
        {"a", O_WRONLY | O_CREAT | O_APPEND},
        {"a+", O_RDWR | O_CREAT | O_APPEND},
    };
    const Mode* m = std::find_if(std::begin(modes), std::end(modes),
                                 [&](const Mode& known) { return std::strcmp(known.name, mode) == 0; });
    if (m == std::end(modes) || name == nullptr || name[0] == '\0') return nullptr;
    // Opened without waiting: a pipe with no writer or a device never
    // holds the editor in open().  Reads and writes wait again after.
    int flags = m->flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    // The editor's own files are regular files of the user's own, made
    // private; a symbolic link is never followed to one.
    if (own) flags = (flags & ~O_TRUNC) | O_NOFOLLOW;
    int fd;
    do {
        fd = ::open(name, flags, own ? 0600 : 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    struct stat sb;
    int error = 0;
    bool stated = ::fstat(fd, &sb) == 0;
    if (stated && own && (!S_ISREG(sb.st_mode) || sb.st_uid != ::geteuid())) {
        error = S_ISREG(sb.st_mode) ? EPERM : EINVAL;
    } else if (!stated ||
               (own && (m->flags & (O_WRONLY | O_RDWR)) && (sb.st_mode & 077) != 0 &&
                ::fchmod(fd, sb.st_mode & 07700) != 0) ||
               (own && (m->flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) ||
               ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        // The first of the steps that failed.
        error = errno;
    }
    if (error != 0) {
        ::close(fd);
        errno = error;
        return nullptr;
    }
    bool append = (m->flags & O_APPEND) != 0;
    open_.emplace_back(new TextStream(fd, append));
    TextStream* s = open_.back().get();
    // A stream that only appends stands at the end of the file.
    if (append && !(m->flags & O_RDWR)) s->seek_end();
    return s;
}

TextStream* StreamSet::open_over(const char* name, bool own) {
    struct stat file, out;
    bool standard_output = ::stat(name, &file) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 &&
                           file.st_dev == out.st_dev && file.st_ino == out.st_ino;
    TextStream* s = standard_output ? nullptr : open(name, "r+", own);
    if (!s) return open(name, "w+", own);
    s->cuts_at_end_ = true;
    return s;
}

TextStream* StreamSet::open_filtered(ReadSource source) {
    open_.emplace_back(new TextStream(-1, false));
    TextStream* s = open_.back().get();
    s->source_ = std::move(source);
    return s;
}

bool StreamSet::close(TextStream*& stream) {
    if (!stream) return true;
    auto it = std::find_if(open_.begin(), open_.end(),
                           [&](const std::unique_ptr<TextStream>& s) { return s.get() == stream; });
    bool ok = true;
    if (it != open_.end()) {
        ok = stream->flush();
        if (stream->fd_ >= 0 && ::close(stream->fd_) != 0) ok = false;
        stream->fd_ = -1;
        open_.erase(it);
    }
    stream = nullptr;
    return ok;
}

void StreamSet::flush_all() {
    for (const auto& s : open_) s->flush();
    std::fflush(stdout);
}

void StreamSet::close_all(std::initializer_list<TextStream**> handles) {
    for (TextStream** handle : handles) *handle = nullptr;
    open_.clear();
}

bool StreamSet::is_open(const TextStream* stream) const {
    return stream && std::any_of(open_.begin(), open_.end(),
                                 [&](const std::unique_ptr<TextStream>& s) { return s.get() == stream; });
}
