// A byte-by-byte reference of the text check's tally, written plainly
// after the rules of each encoding: the check's own machine must find the
// same in every text.
#pragma once

#include <string>

#include "platform/text_encoding.h"

// Reads each byte of the text once through three decoders that run side by side, for UTF-8, CP932
// and EUC-JP, and gathers what they find in one TextTally. The decoders share only the byte and
// the current line number, so a byte that breaks a sequence in one of them changes nothing in the
// others. Within a decoder the open sequence is settled first, and a byte it refuses is then tried
// as the start of a new one. The line count goes up last, so a fault met at a newline belongs to
// the line it ends.
inline TextTally reference_text_tally(const std::string& bytes) {
    TextTally t;
    // UTF-8: the bytes still expected, the value so far and the least value
    // of the sequence's length.
    int u8_left = 0;
    unsigned u8_value = 0, u8_min = 0;
    int euc_left = 0;
    bool euc_kana = false;
    for (unsigned char c : bytes) {
        if (c == 0 && t.nul_line == 0) t.nul_line = t.lines;
        if (t.control < 0 && c != 0 && c < 0x20 && !(c >= 0x09 && c <= 0x0D) && c != 0x1A) {
            t.control = c;
            t.control_line = t.lines;
        }
        // UTF-8
        bool started = false;
        if (u8_left > 0) {
            if ((c & 0xC0) == 0x80) {
                u8_value = (u8_value << 6) | (c & 0x3F);
                if (--u8_left == 0) {
                    // The range is tested when the last byte is in, so an ill-formed sequence
                    // counts once: E0 80 80 gives 0, below 0x800, and ED A0 80 gives 0xD800, a
                    // surrogate.
                    bool good = u8_value >= u8_min && u8_value <= 0x10FFFF && !(u8_value >= 0xD800 && u8_value <= 0xDFFF);
                    if (good) {
                        ++t.u8_characters;
                    } else {
                        t.u8.add(t.lines);
                    }
                }
                started = true;
            } else {
                u8_left = 0;
                t.u8.add(t.lines);
            }
        }
        if (!started && c >= 0x80) {
            if (c >= 0xC2 && c <= 0xDF) {
                u8_left = 1, u8_min = 0x80, u8_value = c & 0x1F;
            } else if (c >= 0xE0 && c <= 0xEF) {
                u8_left = 2, u8_min = 0x800, u8_value = c & 0x0F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                u8_left = 3, u8_min = 0x10000, u8_value = c & 0x07;
            } else {
                t.u8.add(t.lines);
            }
        }
        // CP932
        bool trail_taken = false;
        if (t.sj_open) {
            t.sj_open = false;
            if ((c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC)) {
                ++t.sj_double;
                trail_taken = true;
            } else {
                // The refused byte still goes through the test below: 81 followed by 0A adds one
                // fault, 81 followed by FD adds two, as FD starts nothing either.
                t.sj.add(t.lines);
            }
        }
        if (!trail_taken && c >= 0x80) {
            if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
                t.sj_open = true;
            } else if (c >= 0xA1 && c <= 0xDF) {
                ++t.sj_kana;
            } else {
                t.sj.add(t.lines);
            }
        }
        // EUC-JP
        bool euc_taken = false;
        if (euc_left > 0) {
            bool good = euc_kana ? c >= 0xA1 && c <= 0xDF : c >= 0xA1 && c <= 0xFE;
            --euc_left;
            if (good) {
                euc_taken = true;
            } else {
                euc_left = 0;
                ++t.euc_broken;
            }
        }
        if (!euc_taken) {
            euc_kana = false;
            if (c == 0x8E) {
                euc_left = 1, euc_kana = true;
            } else if (c == 0x8F) {
                euc_left = 2;
            } else if (c >= 0xA1 && c <= 0xFE) {
                euc_left = 1;
            } else if (c >= 0x80) {
                ++t.euc_broken;
            }
        }
        if (c == '\n') ++t.lines;
    }
    // Text that ends inside a sequence adds no fault for it; the sequence is only marked open, as
    // sj_open already is.
    t.u8_open = u8_left > 0;
    t.euc_open = euc_left > 0;
    return t;
}
