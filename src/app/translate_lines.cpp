// kiv --translate [--unicode] [--explain] [FILE ...]: each FILE (standard
// input for none or "-"), UTF-8 or CP932 told apart by its bytes, through
// the translator line by line; braille ASCII (or Unicode braille) on
// standard output, the guessed words on standard error.  With --explain
// each line of braille is followed by the translator's trace of it.
#include "app/translate_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/iconv_loop.h"
#include "platform/replace_file.h"
#include "translate/translate.h"

namespace {

void say(const std::string& s) {
    std::string line = s + "\n";
    (void)write_all(STDERR_FILENO, line.data(), line.size());  // nothing to do if stderr is gone
}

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

bool read_input(const std::string& name, std::string& bytes, std::string* error) {
    if (name == "-") return read_all(STDIN_FILENO, bytes, error);
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    bool ok = read_all(fd, bytes, error);
    if (::close(fd) != 0 && ok) {
        *error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

// CP932 text as UTF-8; false when it is not CP932 either (then the bytes
// are translated as they are).
bool from_cp932(const std::string& in, std::string& out) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string src = in;
    char* p = src.data();
    size_t left = src.size();
    bool ok = iconv_append(cd, p, left, out) == 0;
    if (iconv_close(cd) != 0) ok = false;
    return ok;
}

// Standard output, written in blocks.
class Output {
public:
    bool put(const std::string& s) {
        buf_ += s;
        return buf_.size() < (1u << 16) || flush();
    }
    bool flush() {
        bool ok = write_all(STDOUT_FILENO, buf_.data(), buf_.size());
        buf_.clear();
        return ok;
    }

private:
    std::string buf_;
};

struct Request {
    bool unicode = false, explain = false;
    std::vector<std::string> files;
};

// The options; false, with the exit status, for a bad one.
bool parse(const std::vector<std::string>& args, Request& r, int& status) {
    bool options_done = false;
    for (const std::string& a : args) {
        if (!options_done && a == "--") {
            options_done = true;
        } else if (!options_done && a == "--unicode") {
            r.unicode = true;
        } else if (!options_done && a == "--explain") {
            r.explain = true;
        } else if (!options_done && a.size() > 1 && a[0] == '-') {
            say("kiv: unknown option " + a);
            say("usage: kiv --translate [--unicode] [--explain] [FILE ...]");
            status = 2;
            return false;
        } else {
            r.files.push_back(a);
        }
    }
    if (r.files.empty()) r.files.push_back("-");
    return true;
}

// The lines of one text; false when standard output fails.
bool translate_text(translate::Translator& tr, const Request& r, std::string& bytes, size_t& line_no, Output& out) {
    if (!translate::valid_utf8(bytes)) {
        std::string converted;
        if (from_cp932(bytes, converted)) bytes.swap(converted);
    }
    size_t pos = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string_view line(bytes.data() + pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = end + 1;
        ++line_no;
        translate::Line cells = tr.translate_line(line);
        std::string text = r.unicode ? translate::to_unicode_braille(cells.cells) : translate::to_braille_ascii(cells.cells);
        text.push_back('\n');
        if (r.explain) text += tr.explain(line);
        if (!out.put(text)) return false;
        for (const translate::Guess& g : cells.guesses)
            say(std::to_string(line_no) + "\t" + g.word + "\t" + (g.reading.empty() ? "(no reading)" : g.reading));
    }
    return true;
}

}  // namespace

int translate_lines(const std::vector<std::string>& args, const std::string& exceptions,
                    const std::vector<std::pair<std::string, std::string>>& extra) {
    Request r;
    int status = 0;
    if (!parse(args, r, status)) return status;
    std::string error;
    translate::Options options;
    options.exceptions = exceptions;
    std::unique_ptr<translate::Translator> tr = translate::Translator::open(options, &error);
    if (!tr) {
        say("kiv: " + error);
        return 1;
    }
    for (const auto& [name, text] : extra) {
        std::string fault;
        if (!tr->add_entries(text, name, &fault)) say("kiv: " + fault);
    }
    Output out;
    size_t line_no = 0;
    for (const std::string& name : r.files) {
        std::string bytes;
        if (!read_input(name, bytes, &error)) {
            say("kiv: " + name + ": " + error);
            status = 1;
            continue;
        }
        if (!translate_text(*tr, r, bytes, line_no, out)) {
            say(std::string("kiv: standard output: ") + std::strerror(errno));
            return 1;
        }
    }
    if (!out.flush()) {
        say(std::string("kiv: standard output: ") + std::strerror(errno));
        return 1;
    }
    return status;
}
