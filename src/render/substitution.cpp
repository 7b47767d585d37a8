// Substitutions and punctuation fix-ups on the render line, the voicing
// echo's single substitution, and the display and text sequences.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/render.h"
#include "state/tables.h"

int find_text(const char* text, const char* pattern) {
    // The first occurrence from the start, byte by byte: strstr finds the
    // same one.  An empty text holds nothing, not even an empty pattern.
    if (text[0] == '\0') return -1;
    const char* found = std::strstr(text, pattern);
    return found ? static_cast<int>(found - text) : -1;
}

namespace {

// Replaces every occurrence of one entry's key in the target, always taking
// the first occurrence from the start, until none is left.  Returns whether
// anything was replaced.
//
// A replacement changes only the four bytes at the place found, and no
// occurrence began before it, so the next first occurrence cannot begin
// more than three bytes before that place: the search resumes there.
//
// A table may hold an entry whose value, written over the target, brings
// its key back in an overlapping place.  Such runs can be long (a value may
// push a glyph through the line one byte at a time), but they can only go on
// for ever by coming back to a target they had already reached.  After many
// replacements the loop therefore compares the target with a saved copy
// (Brent's cycle check: the copy is renewed after 1, 2, 4, 8 ...
// replacements) and stops when a target repeats; a run that ends by itself
// never repeats a target, so its result is the one the plain loop gives.
bool replace_all(char* target, size_t length, const SubstitutionEntry& entry) {
    constexpr size_t PLAIN_REPLACEMENTS = 64;
    int at = find_text(target, entry.key);
    if (at < 0) return false;
    char saved[DISPLAY_LINE_SIZE];
    bool checking = false;
    size_t replacements = 0, steps = 0, window = 1;
    while (at >= 0) {
        std::memcpy(target + at, entry.value, 4);
        if (++replacements > PLAIN_REPLACEMENTS && length < sizeof saved) {
            if (!checking) {
                std::memcpy(saved, target, length);
                checking = true;
            } else {
                if (std::memcmp(target, saved, length) == 0) return true;  // a target repeats
                if (++steps == window) {
                    std::memcpy(saved, target, length);
                    window *= 2;
                    steps = 0;
                }
            }
        }
        int from = at > 3 ? at - 3 : 0;
        int next = find_text(target + from, entry.key);
        at = next < 0 ? -1 : from + next;
    }
    return true;
}

// Marks every entry whose key stands in the target.  Few bytes begin a
// key: the places of those are found a block of bytes at a time.  The
// target ends with a NUL, where the search for them stops; a NUL before
// that is passed over.
void mark_keys(const SubstitutionIndex& index, const char* target, size_t length, uint64_t* marks) {
    const char* begins = index.first_bytes.c_str();
    for (size_t i = std::strcspn(target, begins); i + 4 <= length; i += 1 + std::strcspn(target + i + 1, begins)) {
        uint32_t key = key_bytes(target + i);
        auto k = std::lower_bound(index.by_key.begin(), index.by_key.end(), std::make_pair(key, uint32_t{0}));
        for (; k != index.by_key.end() && k->first == key; ++k) marks[k->second / 64] |= uint64_t{1} << (k->second % 64);
    }
}

// Replace-all mode on a target of at least four bytes: every entry in file
// order, each on the result of the ones before.  Only an entry whose key
// stands in the target can replace anything, so only those are searched
// for; a replacement may bring other keys in, so the target is looked over
// again after one.  Replacements keep the target's length.
void substitute_all(const Tables& tables, char* target, size_t length) {
    // One bit an entry; a small table needs no allocation.
    size_t words = (tables.substitutions.size() + 63) / 64;
    uint64_t few[8] = {};
    std::vector<uint64_t> many(words > 8 ? words : 0);
    uint64_t* marks = words > 8 ? many.data() : few;
    mark_keys(tables.substitution_index, target, length, marks);
    for (size_t w = 0; w < words; ++w) {
        // The marked entries of this word not yet passed: bit `next` and up.
        for (unsigned next = 0; next < 64;) {
            uint64_t pending = marks[w] & (~uint64_t{0} << next);
            if (pending == 0) break;
            unsigned bit = static_cast<unsigned>(__builtin_ctzll(pending));
            next = bit + 1;
            if (replace_all(target, length, tables.substitutions[w * 64 + bit])) {
                mark_keys(tables.substitution_index, target, length, marks);
            }
        }
    }
}

// Every second opening glyph of each kind in the render line becomes the
// closing glyph of its kind.  Both kinds are paired in one sweep: their
// glyphs share the first byte, and a closing glyph written in neither
// makes nor breaks an opening one.
void pair_brackets(char* line, size_t length) {
    int quotes = 0, parens = 0;
    for (size_t at = 0; at + 1 < length; ++at) {
        // The first byte is seldom in a line.
        const void* found = std::memchr(line + at, OPEN_QUOTE[0], length - 1 - at);
        if (!found) break;
        at = static_cast<size_t>(static_cast<const char*>(found) - line);
        if (line[at + 1] == OPEN_QUOTE[1]) {
            if (++quotes == 2) {
                line[at + 1] = CLOSE_QUOTE[1];
                quotes = 0;
            }
        } else if (line[at + 1] == OPEN_PAREN[1]) {
            if (++parens == 2) {
                line[at + 1] = CLOSE_PAREN[1];
                parens = 0;
            }
        }
    }
}

// A double quote or ';' as the braille line's last character gets its
// punctuation glyph.
void put_end_mark(Session& session, const char* line, size_t length, char braille, const char* glyph) {
    const char* last = std::strrchr(line, braille);
    if (!last || static_cast<signed char>(last[1]) >= 32) return;
    size_t index = static_cast<size_t>(last - line);
    if (2 * index + 2 > length) return;
    std::memcpy(session.render_line + 2 * index, glyph, 2);
}

// Pairing and end marks, shared by both sequences, on a render line of the
// given length, which they keep.  An empty line is left as it is.
void fix_marks(Session& session, const char* line, size_t length, const char* middle_dot, const char* comma) {
    if (length == 0) return;
    pair_brackets(session.render_line, length);
    put_end_mark(session, line, length, '"', middle_dot);
    put_end_mark(session, line, length, ';', comma);
}

// Replace-all mode, or single mode on the voicing key, on a target of the
// given length.
void substitute(const Tables& tables, Session& session, char* target, size_t length) {
    if (!tables.substitutions_loaded) return;
    if (length < 4) {
        session.voicing_pending = false;
        return;
    }
    if (!session.voicing_pending) {
        substitute_all(tables, target, length);
        return;
    }
    // The table holds no entry whose value is its key.
    for (const SubstitutionEntry& entry : tables.substitutions) {
        int at = find_text(target, entry.key);
        if (at >= 0) {
            std::memcpy(target + at, entry.value, 4);
            return;
        }
    }
}

// Rendering into the render line, up to the substitutions.  Returns the
// length of the render line.
size_t render_and_substitute(const Tables& tables, Session& session, const char* line) {
    session.voicing_pending = false;
    size_t length = render_line_kana(tables, session, line);
    apply_context_rules(session, line, length);
    // Both lines have the same size; the context rules keep the length.
    std::memcpy(session.render_line, session.display_line, length + 1);
    substitute(tables, session, session.render_line, length);
    return length;
}

}  // namespace

size_t drop_space_pairs(char* line, size_t length) {
    const char* space = static_cast<const char*>(std::memchr(line, ' ', length));
    if (!space) return length;
    size_t in = static_cast<size_t>(space - line), out = in;
    while (in < length) {
        if (line[in] != ' ') {
            line[out++] = line[in++];
            continue;
        }
        size_t run = 0;
        while (in < length && line[in] == ' ') ++in, ++run;
        if (run % 2 == 1) line[out++] = ' ';
    }
    line[out] = '\0';
    return out;
}

void apply_substitutions(const Tables& tables, Session& session) {
    char* target = session.voicing_pending ? session.voicing_key : session.render_line;
    substitute(tables, session, target, std::strlen(target));
}

size_t fix_text_marks(Session& session, const char* line, size_t length) {
    fix_marks(session, line, length, "\x81\x45", "\x81\x41");  // ・ 、
    return drop_space_pairs(session.render_line, length);
}

// The marks of the display: 中 and 点, in CP932.
void display_sequence(const Tables& tables, Session& session, const char* line) {
    fix_marks(session, line, render_and_substitute(tables, session, line), "\x92\x86", "\x93\x5F");
}

size_t text_sequence(const Tables& tables, Session& session, const char* line) {
    return fix_text_marks(session, line, render_and_substitute(tables, session, line));
}
