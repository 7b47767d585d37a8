// Telling a text file's encoding by its bytes: UTF-8 or CP932, or neither.
//
// A text is UTF-8 when its bytes are UTF-8, or when they are UTF-8 apart
// from a few broken sequences (a character cut off at the end, a stray
// byte); else CP932 when they are CP932, or CP932 apart from a few broken
// sequences.  Anything else is no text to read: bytes with NUL or other
// control characters (a binary), EUC-JP, or bytes that are neither.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class TextKind { utf8, cp932, refused };

struct TextVerdict {
    TextKind kind = TextKind::cp932;
    // The broken sequences of the chosen encoding: how many, and the lines
    // (from 1) of the first few.
    long broken = 0;
    std::vector<long> broken_lines;
    bool more_lines = false;  // more lines than those
    // Why the text is refused (UTF-8, as every message of the sources).
    std::string reason;
};

// The broken sequences of one encoding: how many, and the lines (from 1)
// of the first few.
struct BrokenCount {
    long broken = 0;
    std::vector<long> lines;
    bool more_lines = false;  // more lines than those
    long last = 0;            // the line of the last one
    // One broken sequence on the line.
    void add(long line);
    // A broken sequence on the line, counted elsewhere.
    void add_line(long line);
    bool operator==(const BrokenCount& o) const {
        return broken == o.broken && lines == o.lines && more_lines == o.more_lines;
    }
};

// What a look at a text found, all that its verdict is made of.
struct TextTally {
    long lines = 1;          // line feeds + 1
    long nul_line = 0;       // the line of the first NUL, or 0
    int control = -1;        // the first other control byte, or -1
    long control_line = 0;
    // UTF-8: whole non-ASCII characters, broken sequences, and whether a
    // sequence is still open.
    long u8_characters = 0;
    BrokenCount u8;
    bool u8_open = false;
    // CP932: double-byte characters, half-width katakana, broken sequences,
    // and whether a lead byte waits for its trail byte.
    long sj_double = 0, sj_kana = 0;
    BrokenCount sj;
    bool sj_open = false;
    // EUC-JP: broken sequences, and whether a sequence is still open.
    long euc_broken = 0;
    bool euc_open = false;
    bool operator==(const TextTally& o) const;
};

TextVerdict verdict_of(const TextTally& tally);

// Looks at a text piece by piece.  The bytes move one machine that follows
// the three encodings at once, two bytes a step, chunk by chunk, and up to
// four chunks side by side where ASCII bytes part them; a step's
// counts are all that most bytes add, and the lines of the few broken
// sequences a report names are looked up afterwards in the chunks that
// hold them.  A text with a NUL is no text whatever follows, so the look
// ends there.
class TextCheck {
public:
    TextCheck();
    TextCheck(const TextCheck&) = delete;
    TextCheck& operator=(const TextCheck&) = delete;
    void feed(const char* p, size_t n);
    TextTally tally() const;
    TextVerdict verdict() const { return verdict_of(tally()); }

private:
    void find_lines(const unsigned char* p, size_t n, unsigned from, long line);
    void fold_counts(const uint64_t* gathered);
    long long counted(unsigned lane) const;

    unsigned state_ = 0;     // the machine's state
    uint64_t watched_;       // the counts whose lines are still wanted
    bool ended_ = false;     // a NUL was seen
    // The counts of the chunks looked at, gathered in lanes of 16 bits,
    // and of those folded away.
    uint64_t gathered_[2] = {};
    unsigned chunks_ = 0;
    long long folded_[8] = {};  // a count for each of the eight lanes
    TextTally found_;           // the lines of broken sequences, NUL and control byte
};

TextVerdict check_text(const std::string& bytes);
// Reads the open file from its start and checks it; the file then stands
// at its start again.  False, with errno set, when it could not be read.
[[nodiscard]] bool check_text_file(int fd, TextVerdict& verdict);
// The report of a text's broken sequences (UTF-8, as the messages), or an
// empty string when there are none.
std::string broken_text_report(const TextVerdict& verdict);
