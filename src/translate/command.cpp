// kiv --translate [--unicode] [FILE ...]: text in, braille out, one line for
// each line.
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "translate/internal.h"

namespace translate {

namespace {

// One write may take only part of the bytes, so the loop moves on by what was taken until none are
// left. On false, errno still holds the cause, which the callers report, and some bytes may
// already be out.
bool write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

void say(const std::string& s) {
    std::string line = s + "\n";
    (void)write_all(2, line.data(), line.size());  // nothing to do if stderr is gone
}

// Appends to out up to the end of the input. On failure error is set and what was read before
// stays in out.
bool read_all(int fd, std::string& out, std::string* error) {
    char buf[65536];
    while (true) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            *error = std::strerror(errno);
            return false;
        }
        if (r == 0) return true;
        out.append(buf, static_cast<size_t>(r));
    }
}

bool valid_utf8(const std::string& s) {
    Text t = decode_utf8(s);
    for (char32_t c : t.chars)
        if (c == kBad) return false;
    return true;
}

// CP932 text as UTF-8; false when it is not CP932 either.
bool from_cp932(const std::string& in, std::string& out) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // A one-byte half-width katakana becomes three bytes of UTF-8 and a two-byte character at most
    // three, so three times the input is room enough: 100 bytes get 316.
    out.assign(in.size() * 3 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char* dst = &out[0];
    size_t dst_left = out.size();
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    bool ok = r != static_cast<size_t>(-1) && src_left == 0;
    if (iconv_close(cd) != 0) ok = false;
    // dst_left counts the bytes iconv did not fill, so this cuts the padding off.
    out.resize(out.size() - dst_left);
    return ok;
}

// Gathers the output to spare a system call for each line. There is no flush on destruction: the
// owner must call flush() at the end and check it.
class Output {
public:
    bool put(const std::string& s) {
        buf_ += s;
        // Below 65536 bytes nothing is written and the result is true, so a failed write shows
        // only in a later put or flush.
        return buf_.size() < (1u << 16) || flush();
    }
    bool flush() {
        bool ok = write_all(1, buf_.data(), buf_.size());
        buf_.clear();
        return ok;
    }

private:
    std::string buf_;
};

}  // namespace

int translate_command(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& extra) {
    bool unicode = false;
    std::vector<std::string> files;
    bool options_done = false;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (!options_done && a == "--") {
            options_done = true;
        } else if (!options_done && a == "--unicode") {
            unicode = true;
        } else if (!options_done && a.size() > 1 && a[0] == '-') {
            say("kiv: unknown option " + a);
            say("usage: kiv --translate [--unicode] [FILE ...]");
            return 2;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) files.push_back("-");

    std::string error;
    std::unique_ptr<Translator> tr = Translator::open(Options{}, &error);
    if (!tr) {
        say("kiv: " + error);
        return 1;
    }
    // Entries that fail are reported but neither stop the run nor change the exit status.
    for (const auto& [name, text] : extra) {
        std::string fault;
        if (!tr->add_entries(text, name, &fault)) say("kiv: " + fault);
    }
    Output out;
    int status = 0;
    // Counts on through all the files, so a guess in the second file is numbered after the last
    // line of the first.
    size_t line_no = 0;
    for (const std::string& name : files) {
        std::string bytes;
        bool ok;
        if (name == "-") {
            ok = read_all(0, bytes, &error);
        } else {
            int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                error = std::strerror(errno);
                ok = false;
            } else {
                ok = read_all(fd, bytes, &error);
                // A close error counts only after a good read, so that it does not replace the
                // read's own message.
                if (::close(fd) != 0 && ok) {
                    error = std::strerror(errno);
                    ok = false;
                }
            }
        }
        // The other files are still translated; only the exit status remembers the failure.
        if (!ok) {
            say("kiv: " + name + ": " + error);
            status = 1;
            continue;
        }
        // The encoding is decided once for the whole file. Bytes that are not CP932 either go on
        // unchanged.
        if (!valid_utf8(bytes)) {
            std::string converted;
            if (from_cp932(bytes, converted)) bytes.swap(converted);
        }
        size_t pos = 0;
        if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
        // A final newline starts no further line: "a\n" gives one line, "a\n\n" two, an empty file
        // none.
        while (pos < bytes.size()) {
            size_t end = bytes.find('\n', pos);
            if (end == std::string::npos) end = bytes.size();
            std::string_view line(bytes.data() + pos, end - pos);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            pos = end + 1;
            ++line_no;
            Line cells = tr->translate_line(line);
            std::string text = unicode ? to_unicode_braille(cells.cells) : to_braille_ascii(cells.cells);
            text.push_back('\n');
            if (!out.put(text)) {
                say(std::string("kiv: standard output: ") + std::strerror(errno));
                return 1;
            }
            // Guesses go to standard error at once, while the braille may still wait in the
            // buffer.
            for (const Guess& g : cells.guesses)
                say(std::to_string(line_no) + "\t" + g.word + "\t" + (g.reading.empty() ? "(no reading)" : g.reading));
        }
    }
    if (!out.flush()) {
        say(std::string("kiv: standard output: ") + std::strerror(errno));
        return 1;
    }
    return status;
}

}  // namespace translate
