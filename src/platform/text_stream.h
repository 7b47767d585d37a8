// Text-mode file streams over POSIX files.
//
// The editor was designed for a platform whose text streams store one
// newline character as CR LF in the file and read CR LF (or a lone LF)
// back as one newline, and whose stream positions are byte offsets in the
// file.  TextStream gives exactly that on Linux, with a buffer of its own
// over a file descriptor.  Every stream opened through a StreamSet is
// registered there, so that all open streams can be flushed or closed at
// once.
#pragma once

#include <sys/types.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Where a filtered stream takes its bytes from: each call appends the next
// piece to the string and returns 1, or returns 0 at the end and -1 when
// the read failed.
using ReadSource = std::function<int(std::string&)>;

class TextStream {
public:
    // The bytes a stream's buffer holds.
    static constexpr size_t BUFFER_SIZE = 1 << 16;
    ~TextStream();
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;

    // Reads at most limit-1 characters, up to and including a newline, into
    // buf and NUL-terminates it.  Returns false, leaving buf unchanged, when
    // nothing could be read (end of file).  `length`, when given, receives
    // the length of the text read as a string (up to a NUL in the file).
    bool gets(char* buf, int limit, size_t* length = nullptr);
    // One character, or EOF.  CR LF reads as '\n'.
    int getc();
    // Writes one character; '\n' becomes CR LF.  Returns false on failure.
    bool putc(int c);
    // Writes a NUL-terminated string.
    bool puts(const char* s);
    // The same for a string whose length is known.
    bool puts(const char* s, size_t length);
    // Writes bytes as they go into the file: no newline is translated.
    bool write(const char* bytes, size_t n);
    // Writes pieces of bytes in the same writes to the file as write() of
    // each in turn, but held by the caller while the buffer would hold
    // them, so that they are never copied through it: `held` bytes not yet
    // written at `bytes`, then a new piece of `n`.  Returns the place from
    // which the caller holds them now; those before it are written.
    // Anything in the buffer is written first.
    size_t write_held(const char* bytes, size_t held, size_t n);
    bool printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    bool vprintf(const char* fmt, va_list ap);
    void rewind();
    // Moves to the end of the file.
    void seek_end();
    // Byte offset in the file.
    long tell();
    // Flushes; a stream of open_over() that writes over a file's old bytes
    // then ends the file at the current position.
    bool end_here();
    // Writes out buffered output.  Returns false when a write failed.
    bool flush();
    // True once any write to this stream failed (disk full, file too large).
    bool failed() const { return failed_; }
    // True once a read failed (an I/O error, not the end of the file).
    bool read_failed() const { return read_failed_; }
    // True once a line read by gets() held a NUL byte.
    bool saw_nul() const { return saw_nul_; }
    // The system's reason for the first failed read or write, or 0.
    int error() const { return error_; }
    int fd() const { return fd_; }

private:
    friend class StreamSet;
    TextStream(int fd, bool append);
    // The buffer holds either bytes read ahead (from `start_`, read up to
    // `end_`, taken up to `next_`) or bytes to write (at `start_`, `end_`
    // of them).  Outside the buffer the file descriptor's offset is
    // start_ + end_ while reading and start_ while writing.
    enum class Mode { idle, reading, writing };
    void to_reading();
    void to_writing();
    // Reads more bytes into an empty read buffer; false at end of file.
    bool refill();
    // Whether a NUL stands among the next n bytes of the read buffer, for
    // a line that reaches nul_at_; searches on from there, some way past
    // the n bytes, and sets nul_at_.
    bool nul_within(size_t n);
    // The next byte without taking it, or EOF.
    int peek();
    bool write_out(const char* bytes, size_t n);
    // Copies bytes into the write buffer, which goes out when full; a large
    // block goes to the file directly.
    void put_bytes(const char* bytes, size_t n);
    // Whether a block of n bytes goes to the file directly, and whether
    // the buffered bytes are written before it.
    bool goes_direct(size_t n) const;
    bool writes_before(size_t buffered, size_t n) const;
    // Sets the descriptor's offset, as lseek; a failure counts as a failed
    // read.  Returns the new offset, or -1.
    off_t seek(off_t offset, int whence);
    // Drops bytes read ahead and sets the descriptor to the position.
    void settle();

    int fd_;
    bool append_;
    ReadSource source_;         // when set, reads the pieces it gives, not a file
    std::unique_ptr<char[]> owned_;
    char* buffer_ = nullptr;
    size_t capacity_ = 0;
    std::string bytes_;  // the piece of a filtered stream
    Mode mode_ = Mode::idle;
    off_t start_ = 0;
    size_t next_ = 0, end_ = 0;
    // While reading: a place before which no NUL stands from next_ on:
    // a NUL found, or the end of the bytes searched for one so far.  A line
    // is searched for NUL bytes only when it reaches that far.
    size_t nul_at_ = 0;
    bool failed_ = false;
    bool read_failed_ = false;
    bool saw_nul_ = false;
    int error_ = 0;
    bool cuts_at_end_ = false;  // end_here() cuts the old bytes after the position
};

// The set of open streams.  open() returns nullptr when the file cannot be
// opened in the given mode ("r", "r+", "w", "w+", "a", "a+"; "w+x" makes a
// file that must not exist yet).
class StreamSet {
public:
    StreamSet() = default;
    StreamSet(const StreamSet&) = delete;
    StreamSet& operator=(const StreamSet&) = delete;
    ~StreamSet() { close_all(); }

    // `own` is for the editor's own files: a symbolic link is not followed,
    // a file that is not a regular file of the user's own is refused, one
    // made is made 0600 and one opened for writing is made private.
    TextStream* open(const char* name, const char* mode, bool own = false);
    // A file to be written anew, as by "w+", except that an existing file
    // keeps its bytes until they are written over: writing over cached
    // pages is much cheaper than giving them up and taking new ones.  The
    // writer ends the file with end_here() once it has written everything.
    // The file that standard output goes to is emptied first, as by "w+":
    // what is written to standard output meanwhile must stay.
    TextStream* open_over(const char* name, bool own = false);
    // A stream that reads the pieces the source gives, as a file opened "r"
    // would, from the first to the last; it cannot be rewound.
    TextStream* open_filtered(ReadSource source);
    // Closes one stream and sets the handle to nullptr; a nullptr handle is
    // left alone.  Returns false when buffered output could not be written.
    bool close(TextStream*& stream);
    // Flushes every open stream and standard output.
    void flush_all();
    // Closes every open stream, and clears the handles given; the standard
    // streams stay open.
    void close_all(std::initializer_list<TextStream**> handles = {});
    bool is_open(const TextStream* stream) const;

private:
    std::vector<std::unique_ptr<TextStream>> open_;  // the set owns its streams
};
