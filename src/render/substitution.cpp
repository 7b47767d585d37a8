// Substitutions and punctuation fix-ups on the render line, the voicing
// echo's single substitution, and the display and text sequences.
#include <bitset>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/render.h"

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
// for ever by coming back to a target they had already reached.  The loop
// therefore compares the target with a saved copy (Brent's cycle check: the
// copy is renewed after 1, 2, 4, 8 ... replacements) and stops when a target
// repeats; a run that ends by itself never repeats a target, so its result
// is the one the plain loop gives.
bool replace_all(char* target, const char* key, const char* value) {
    size_t length = std::strlen(target);
    int at = find_text(target, key);
    if (at < 0) return false;
    std::vector<char> saved(target, target + length);
    size_t steps = 0, window = 1;
    while (at >= 0) {
        std::memcpy(target + at, value, 4);
        if (std::memcmp(target, saved.data(), length) == 0) return true;  // a target repeats
        if (++steps == window) {
            saved.assign(target, target + length);
            window *= 2;
            steps = 0;
        }
        int from = at > 3 ? at - 3 : 0;
        int next = find_text(target + from, key);
        at = next < 0 ? -1 : from + next;
    }
    return true;
}

// The four-byte sequences that stand in a text, at any byte offset, each
// marked by one bit of a small set.  A key whose bit is clear cannot occur
// in the text, and its search can be left out; keys that share a bit with a
// sequence of the text are searched as usual.
class KeyFilter {
public:
    explicit KeyFilter(const char* text) { add(text); }
    // Marks every four-byte sequence of the text.
    void add(const char* text) {
        for (size_t i = 0; text[i] && text[i + 1] && text[i + 2] && text[i + 3]; ++i) {
            bits_[slot(text + i)] = true;
        }
    }
    // False only when the key (four bytes) occurs nowhere in the texts
    // added.  A key shorter than four bytes is always searched.
    bool may_occur(const char* key) const {
        if (!key[0] || !key[1] || !key[2] || !key[3]) return true;
        return bits_[slot(key)];
    }

private:
    static constexpr size_t SLOTS = 4096;
    static size_t slot(const char* four) {
        uint32_t v;
        std::memcpy(&v, four, 4);
        return (v * 2654435761u) >> 20;  // the top 12 bits: one of 4096
    }
    std::bitset<SLOTS> bits_;
};

// Every second opening glyph of the render line becomes the closing glyph.
void pair_brackets(char* line, const char* opening, const char* closing) {
    int count = 0;
    size_t pos = 0;
    size_t opening_length = std::strlen(opening);
    for (;;) {
        int found = find_text(line + pos, opening);
        if (found < 0) return;
        size_t at = pos + static_cast<size_t>(found);
        if (++count == 2) {
            std::memcpy(line + at, closing, opening_length);
            count = 0;
        }
        pos = at + opening_length;
    }
}

// A double quote or ';' as the braille line's last character gets its
// punctuation glyph.
void put_end_mark(EditorState& st, char braille, const char* glyph) {
    const char* last = std::strrchr(st.input_line, braille);
    if (!last || static_cast<signed char>(last[1]) >= 32) return;
    size_t index = static_cast<size_t>(last - st.input_line);
    if (2 * index + 2 > std::strlen(st.render_line)) return;
    std::memcpy(st.render_line + 2 * index, glyph, 2);
}

// Pairing and end marks, shared by both fix-ups.  False when the render line
// is empty, and then nothing is done.
bool fix_marks(EditorState& st, const char* middle_dot, const char* comma) {
    if (st.render_line[0] == '\0') return false;
    pair_brackets(st.render_line, "「", "」");
    pair_brackets(st.render_line, "（", "）");
    put_end_mark(st, '"', middle_dot);
    put_end_mark(st, ';', comma);
    return true;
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
    // the ones before.  Entries whose key does not stand in the line are
    // passed over without a search; after every entry that replaced
    // something, the new sequences of the line are marked too.
    KeyFilter present(target);
    for (const SubstitutionEntry& entry : st.substitutions) {
        if (std::memcmp(entry.key, entry.value, 4) == 0) continue;
        if (!present.may_occur(entry.key)) continue;
        if (replace_all(target, entry.key, entry.value)) present.add(target);
    }
}

void fix_display_marks(EditorState& st) { fix_marks(st, "中", "点"); }

void fix_text_marks(EditorState& st) {
    if (!fix_marks(st, "・", "、")) return;
    char* line = st.render_line;
    int at = 0;
    int found;
    while ((found = find_text(line + at, "  ")) >= 0) {
        at += found;
        std::memmove(line + at, line + at + 2, std::strlen(line + at + 2) + 1);
    }
}

void display_sequence(EditorState& st) {
    render_and_substitute(st);
    fix_display_marks(st);
}

void text_sequence(EditorState& st) {
    render_and_substitute(st);
    fix_text_marks(st);
}
