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
bool replace_all(char* target, const char* key, const char* value) {
    constexpr size_t PLAIN_REPLACEMENTS = 64;
    size_t length = std::strlen(target);
    int at = find_text(target, key);
    if (at < 0) return false;
    char saved[DISPLAY_LINE_SIZE];
    bool checking = false;
    size_t replacements = 0, steps = 0, window = 1;
    while (at >= 0) {
        std::memcpy(target + at, value, 4);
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
        int next = find_text(target + from, key);
        at = next < 0 ? -1 : from + next;
    }
    return true;
}

// Marks every entry whose key stands in the text, at any byte offset.
void mark_keys(const SubstitutionIndex& index, const char* text, size_t length, uint64_t* marks) {
    for (size_t i = 0; i + 4 <= length; ++i) {
        if (!index.first_bytes[static_cast<unsigned char>(text[i])]) continue;
        size_t pair = key_pair(text + i);
        if (!(index.first_pairs[pair / 64] >> (pair % 64) & 1)) continue;
        uint32_t key = key_bytes(text + i);
        auto it = std::lower_bound(index.by_key.begin(), index.by_key.end(), std::make_pair(key, uint32_t{0}));
        for (; it != index.by_key.end() && it->first == key; ++it) marks[it->second / 64] |= uint64_t{1} << (it->second % 64);
    }
}

// The first place at or after `from` where the two bytes stand, or -1: a
// search byte by byte, as for any other text.
long find_two(const char* line, size_t length, size_t from, const char* two) {
    if (from + 1 >= length) return -1;
    const void* p = ::memmem(line + from, length - from, two, 2);
    return p ? static_cast<const char*>(p) - line : -1;
}

// Every second opening glyph of the render line becomes the closing glyph.
void pair_brackets(char* line, size_t length, const char* opening, const char* closing) {
    int count = 0;
    size_t pos = 0;
    for (long at; (at = find_two(line, length, pos, opening)) >= 0;) {
        if (++count == 2) {
            std::memcpy(line + at, closing, 2);
            count = 0;
        }
        pos = static_cast<size_t>(at) + 2;
    }
}

// A double quote or ';' as the braille line's last character gets its
// punctuation glyph.
void put_end_mark(EditorState& st, size_t length, char braille, const char* glyph) {
    const char* last = std::strrchr(st.input_line, braille);
    if (!last || static_cast<signed char>(last[1]) >= 32) return;
    size_t index = static_cast<size_t>(last - st.input_line);
    if (2 * index + 2 > length) return;
    std::memcpy(st.render_line + 2 * index, glyph, 2);
}

// Pairing and end marks, shared by both fix-ups.  Returns the length of the
// render line, which they keep; 0 when it is empty, and then nothing is
// done.
size_t fix_marks(EditorState& st, const char* middle_dot, const char* comma) {
    size_t length = std::strlen(st.render_line);
    if (length == 0) return 0;
    pair_brackets(st.render_line, length, "「", "」");
    pair_brackets(st.render_line, length, "（", "）");
    put_end_mark(st, length, '"', middle_dot);
    put_end_mark(st, length, ';', comma);
    return length;
}

// Rendering into the render line, up to the substitutions.
void render_and_substitute(EditorState& st) {
    st.voicing_pending = 0;
    render_line_kana(st);
    apply_context_rules(st);
    copy_text(st.render_line, sizeof st.render_line, st.display_line);
    apply_substitutions(st);
}

}  // namespace

void apply_substitutions(EditorState& st) {
    if (!st.substitutions_loaded) return;
    char* target = st.voicing_pending ? st.voicing_key : st.render_line;
    if (std::strlen(target) < 4) {
        st.voicing_pending = 0;
        return;
    }
    if (st.voicing_pending) {
        for (const SubstitutionEntry& entry : st.substitutions) {
            if (std::memcmp(entry.key, entry.value, 4) == 0) continue;
            int at = find_text(target, entry.key);
            if (at >= 0) {
                std::memcpy(target + at, entry.value, 4);
                return;
            }
        }
        return;
    }
    // Replace-all mode: every entry in file order, each on the result of
    // the ones before.  Only entries whose key stands in the line are
    // searched; after every entry that replaced something, the keys of the
    // new line are marked too.  Replacements keep the line's length.
    const SubstitutionIndex& index = st.substitution_index;
    size_t length = std::strlen(target);
    size_t words = (st.substitutions.size() + 63) / 64;
    uint64_t few[8] = {};
    std::vector<uint64_t> many;
    uint64_t* marks = few;
    if (words > 8) {
        many.assign(words, 0);
        marks = many.data();
    }
    mark_keys(index, target, length, marks);
    for (size_t w = 0; w < words; ++w) {
        // Entries of this word not yet passed: bit `next` and above.
        for (unsigned next = 0; next < 64;) {
            uint64_t pending = marks[w] & (~uint64_t{0} << next);
            if (pending == 0) break;
            unsigned bit = static_cast<unsigned>(__builtin_ctzll(pending));
            next = bit + 1;
            const SubstitutionEntry& entry = st.substitutions[w * 64 + bit];
            if (replace_all(target, entry.key, entry.value)) mark_keys(index, target, length, marks);
        }
    }
}

void fix_display_marks(EditorState& st) { fix_marks(st, "中", "点"); }

void fix_text_marks(EditorState& st) {
    size_t length = fix_marks(st, "・", "、");
    if (length == 0) return;
    // Two spaces are taken out, from the start again each time: of every
    // run of spaces, one stays when it is odd, none when it is even.
    char* line = st.render_line;
    const char* space = static_cast<const char*>(std::memchr(line, ' ', length));
    if (!space) return;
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
}

void display_sequence(EditorState& st) {
    render_and_substitute(st);
    fix_display_marks(st);
}

void text_sequence(EditorState& st) {
    render_and_substitute(st);
    fix_text_marks(st);
}
