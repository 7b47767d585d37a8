#include "platform/text_stream.h"

#include "platform/format.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr size_t STREAM_BUFFER_SIZE = 1 << 16;
}

TextStream::~TextStream() {
    if (f_) std::fclose(f_);
}

int TextStream::fd() const { return fileno(f_); }

void TextStream::before_read() {
    if (last_ == Op::write) {
        if (std::fflush(f_) != 0) failed_ = true;
        std::fseek(f_, 0, SEEK_CUR);
    }
    last_ = Op::read;
}

void TextStream::before_write() {
    if (last_ == Op::read) std::fseek(f_, 0, SEEK_CUR);
    last_ = Op::write;
}

int TextStream::getc() {
    before_read();
    int c = getc_unlocked(f_);
    if (c == '\r') {
        int next = getc_unlocked(f_);
        if (next == '\n') return '\n';
        if (next != EOF) ungetc(next, f_);
    }
    return c;
}

bool TextStream::gets(char* buf, int limit) {
    if (limit <= 1) return false;
    before_read();
    // The bytes of the line, up to and including its LF, come in one read.
    // The last place of the buffer is marked first, to tell a buffer that
    // was filled up to a CR: that CR and the LF behind it are one newline.
    char& last = buf[limit - 2];
    char saved = last;
    last = '\0';
    // Like fgets, a read that finds the end of file at once leaves the
    // buffer as it was.
    if (!fgets_unlocked(buf, limit, f_)) {
        last = saved;
        return false;
    }
    if (last == '\r') {
        int next = getc_unlocked(f_);
        if (next == '\n') {
            last = '\n';
        } else if (next != EOF) {
            ungetc(next, f_);
        }
        return true;
    }
    size_t n = std::strlen(buf);
    if (n >= 2 && buf[n - 1] == '\n' && buf[n - 2] == '\r') {
        buf[n - 2] = '\n';
        buf[n - 1] = '\0';
    }
    return true;
}

bool TextStream::raw_put(int c) {
    if (putc_unlocked(c, f_) == EOF) {
        failed_ = true;
        return false;
    }
    return true;
}

bool TextStream::putc(int c) {
    before_write();
    if (c == '\n' && !raw_put('\r')) return false;
    return raw_put(c);
}

bool TextStream::puts(const char* s) {
    before_write();
    // The runs between newlines go out whole, every newline as CR LF.
    bool ok = true;
    while (*s) {
        const char* nl = std::strchr(s, '\n');
        size_t run = nl ? static_cast<size_t>(nl - s) : std::strlen(s);
        if (run > 0 && fwrite_unlocked(s, 1, run, f_) != run) ok = false;
        s += run;
        if (*s == '\n') {
            if (fwrite_unlocked("\r\n", 1, 2, f_) != 2) ok = false;
            ++s;
        }
    }
    if (!ok) failed_ = true;
    return ok;
}

bool TextStream::write(const char* bytes, size_t n) {
    before_write();
    if (n < STREAM_BUFFER_SIZE / 2) {
        if (n > 0 && fwrite_unlocked(bytes, 1, n, f_) != n) {
            failed_ = true;
            return false;
        }
        return true;
    }
    // A large block goes to the file directly, not through the buffer:
    // once the buffer is written out, the file's offset is the stream's
    // position, and after the block the stream is set to the new offset.
    if (std::fflush(f_) != 0) {
        failed_ = true;
        return false;
    }
    int fd = fileno(f_);
    while (n > 0) {
        ssize_t done = ::write(fd, bytes, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            failed_ = true;
            break;
        }
        bytes += done;
        n -= static_cast<size_t>(done);
    }
    off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0 || std::fseek(f_, at, SEEK_SET) != 0) failed_ = true;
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

void TextStream::rewind() {
    if (last_ == Op::write && std::fflush(f_) != 0) failed_ = true;
    std::rewind(f_);
    last_ = Op::none;
}

void TextStream::seek_end() {
    if (last_ == Op::write && std::fflush(f_) != 0) failed_ = true;
    std::fseek(f_, 0, SEEK_END);
    last_ = Op::none;
}

long TextStream::tell() { return std::ftell(f_); }

bool TextStream::end_here() {
    if (std::fflush(f_) != 0) failed_ = true;
    long at = std::ftell(f_);
    struct stat info;
    if (at < 0 || ::fstat(fileno(f_), &info) != 0) {
        failed_ = true;
    } else if (info.st_size > at && ::ftruncate(fileno(f_), at) != 0) {
        failed_ = true;
    }
    return !failed_;
}

bool TextStream::flush() {
    if (std::fflush(f_) != 0) failed_ = true;
    return !failed_;
}

TextStream* StreamSet::open(const char* name, const char* mode) {
    static const char* const modes[] = {"r", "r+", "w", "w+", "a", "a+"};
    bool known = std::any_of(std::begin(modes), std::end(modes),
                             [&](const char* m) { return std::strcmp(m, mode) == 0; });
    if (!known || name == nullptr || name[0] == '\0') return nullptr;
    FILE* f = std::fopen(name, mode);
    if (!f) return nullptr;
    // Large blocks: a pass over the work file takes few system calls.  The
    // buffer is given with its size: without one, the C library takes its
    // own, of the file system's block size.
    TextStream* s = new TextStream(f);
    s->buffer_.reset(new char[STREAM_BUFFER_SIZE]);
    std::setvbuf(f, s->buffer_.get(), _IOFBF, STREAM_BUFFER_SIZE);
    open_.push_back(s);
    return s;
}

TextStream* StreamSet::open_over(const char* name) {
    TextStream* s = open(name, "r+");
    return s ? s : open(name, "w+");
}

TextStream* StreamSet::open_bytes(std::string bytes) {
    TextStream* s = new TextStream(nullptr);
    s->bytes_ = std::move(bytes);
    // fmemopen cannot open an empty buffer: an empty stream reads /dev/null.
    s->f_ = s->bytes_.empty() ? std::fopen("/dev/null", "r")
                              : fmemopen(s->bytes_.data(), s->bytes_.size(), "r");
    if (!s->f_) {
        delete s;
        return nullptr;
    }
    open_.push_back(s);
    return s;
}

bool StreamSet::close(TextStream*& stream) {
    if (!stream) return true;
    auto it = std::find(open_.begin(), open_.end(), stream);
    bool ok = true;
    if (it != open_.end()) {
        open_.erase(it);
        ok = stream->flush();
        FILE* f = stream->f_;
        stream->f_ = nullptr;
        if (std::fclose(f) != 0) ok = false;
        delete stream;
    }
    stream = nullptr;
    return ok;
}

void StreamSet::flush_all() {
    for (TextStream* s : open_) s->flush();
    std::fflush(stdout);
}

void StreamSet::close_all() {
    for (TextStream* s : open_) delete s;
    open_.clear();
}

bool StreamSet::is_open(const TextStream* stream) const {
    return stream && std::find(open_.begin(), open_.end(), stream) != open_.end();
}
