// Telling a text file's encoding by its bytes: UTF-8 or CP932, or neither.
//
// A text is UTF-8 when its bytes are UTF-8, or when they are UTF-8 apart
// from a few broken sequences (a character cut off at the end, a stray
// byte); else CP932 when they are CP932, or CP932 apart from a few broken
// sequences.  Anything else is no text to read: bytes with NUL or other
// control characters (a binary), EUC-JP, or bytes that are neither.
#pragma once

#include <cstddef>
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

// Looks at a text piece by piece.
class TextCheck {
public:
    void feed(const char* p, size_t n);
    TextVerdict verdict() const;

private:
    struct Count {
        long broken = 0;
        std::vector<long> lines;
        long last = 0;
        bool more_lines = false;
        void add(long line);
    };
    void utf8_byte(unsigned char c);
    void cp932_byte(unsigned char c);
    void euc_byte(unsigned char c);

    long line_ = 1;
    long nul_line_ = 0;  // the line of the first NUL, or 0
    long control_line_ = 0;
    int control_ = -1;  // the first other control byte, or -1
    // UTF-8: the bytes still expected in the sequence, its value so far and
    // the least value of its length.
    int u8_left_ = 0;
    unsigned int u8_value_ = 0, u8_min_ = 0;
    long u8_characters_ = 0;  // non-ASCII characters
    Count u8_;
    bool sj_trail_ = false;  // a CP932 lead byte waits for its trail byte
    long sj_double_ = 0, sj_kana_ = 0;
    Count sj_;
    int euc_left_ = 0;
    bool euc_kana_ = false;  // after 0x8E
    long euc_broken_ = 0;
};

TextVerdict check_text(const std::string& bytes);
// Reads the open file from its start and checks it; the file then stands
// at its start again.  False, with errno set, when it could not be read.
[[nodiscard]] bool check_text_file(int fd, TextVerdict& verdict);
// The report of a text's broken sequences (UTF-8, as the messages), or an
// empty string when there are none.
std::string broken_text_report(const TextVerdict& verdict);
