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
//
// The places replaced lie from `low` to `high`, which are set when something
// was replaced.
bool replace_all(char* target, size_t length, const char* key, const char* value, size_t& low,
                 size_t& high) {
    constexpr size_t PLAIN_REPLACEMENTS = 64;
    int at = find_text(target, key);
    if (at < 0) return false;
    low = high = static_cast<size_t>(at);
    char saved[DISPLAY_LINE_SIZE];
    bool checking = false;
    size_t replacements = 0, steps = 0, window = 1;
    while (at >= 0) {
        std::memcpy(target + at, value, 4);
        low = std::min(low, static_cast<size_t>(at));
        high = std::max(high, static_cast<size_t>(at));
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

// Marks every entry whose key begins at byte `i` of the text.
inline void mark_keys_at(const SubstitutionIndex& index, const char* text, size_t i, uint64_t* marks) {
    size_t pair = key_pair(text + i);
    if (!(index.first_pairs[pair / 64] >> (pair % 64) & 1)) return;
    const KeySlot* slot = key_slot(index, key_bytes(text + i));
    if (!slot) return;
    for (uint32_t k = slot->first; k < slot->first + slot->count; ++k) {
        uint32_t entry = index.by_key[k].second;
        marks[entry / 64] |= uint64_t{1} << (entry % 64);
    }
}

// Marks every entry whose key begins in the text at a byte offset from
// `from` up to `to`.
void mark_keys(const SubstitutionIndex& index, const char* text, size_t length, size_t from, size_t to,
               uint64_t* marks) {
    if (length < 4) return;
    to = std::min(to, length - 3);
    for (size_t i = from; i < to; ++i) {
        if (index.first_bytes[static_cast<unsigned char>(text[i])]) mark_keys_at(index, text, i, marks);
    }
}

// Every second opening glyph of each kind in the render line becomes the
// closing glyph of its kind.  Both kinds are paired in one sweep: their
// glyphs share the first byte, which the line holds seldom, and a closing
// glyph written in neither makes nor breaks an opening one.
struct BracketCounts {
    int quotes = 0, parens = 0;
    // The bracket, if any, that begins with the first byte at `at`.
    void at(char* line, size_t at) {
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
};

void pair_brackets(char* line, size_t length) {
    BracketCounts counts;
    for (size_t from = 0; from + 1 < length;) {
        const void* p = std::memchr(line + from, OPEN_QUOTE[0], length - 1 - from);
        if (!p) break;
        size_t at = static_cast<size_t>(static_cast<const char*>(p) - line);
        counts.at(line, at);
        from = at + 1;
    }
}

// The same at the places where the line may hold the first byte, in order.
void pair_brackets(char* line, size_t length, const uint16_t* places, size_t count) {
    BracketCounts counts;
    for (size_t k = 0; k < count; ++k) {
        size_t at = places[k];
        if (at + 1 < length && line[at] == OPEN_QUOTE[0]) counts.at(line, at);
    }
}

// A double quote or ';' as the braille line's last character gets its
// punctuation glyph: `last` is the last place of that character in the
// input line, or nullptr.
void put_end_mark(EditorState& st, size_t length, const char* last, const char* glyph) {
    if (!last || static_cast<signed char>(last[1]) >= 32) return;
    size_t index = static_cast<size_t>(last - st.input_line);
    if (2 * index + 2 > length) return;
    std::memcpy(st.render_line + 2 * index, glyph, 2);
}

// The last place of `braille` in the input line, from the places that
// rendering noted; nullptr also when one stands after the rendered part,
// whose cells lie beyond the render line.
const char* last_noted(const EditorState& st, const LineNotes& notes, char braille) {
    if (!notes.whole && std::strchr(st.input_line + notes.rendered, braille)) return nullptr;
    for (size_t k = notes.sign_places; k-- > 0;) {
        const char* at = st.input_line + notes.sign_at[k];
        if (*at == braille) return at;
    }
    return nullptr;
}

// Pairing and end marks, shared by both fix-ups, on a render line of the
// given length, which they keep.  An empty line is left as it is.  The
// notes of the rendering, when given, tell where the end-mark characters
// stand.
void fix_marks(EditorState& st, size_t length, const LineNotes* notes, const char* middle_dot,
               const char* comma) {
    if (length == 0) return;
    const SubstitutionIndex& index = st.substitution_index;
    // An opening bracket begins where rendering noted one may begin,
    // unless a later step may have written a byte of one.
    if (notes && !(notes->context_changed && index.full_width_holds_bracket_bytes) &&
        !(notes->substituted && index.values_hold_bracket_bytes)) {
        pair_brackets(st.render_line, length, notes->lead_at, notes->lead_places);
    } else {
        pair_brackets(st.render_line, length);
    }
    const char* quote = notes ? last_noted(st, *notes, '"') : std::strrchr(st.input_line, '"');
    put_end_mark(st, length, quote, middle_dot);
    const char* semicolon = notes ? last_noted(st, *notes, ';') : std::strrchr(st.input_line, ';');
    put_end_mark(st, length, semicolon, comma);
}

// Two spaces are taken out, from the start again each time: of every run of
// spaces, one stays when it is odd, none when it is even.  Returns the new
// length.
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

// Replace-all mode on a target of at least four bytes: every entry in file
// order, each on the result of the ones before.  Only entries whose key
// stands in the target are searched: the keys at the places that rendering
// noted, or at every place; after every entry that replaced something, the
// keys that begin near the places it replaced are marked too.
// Replacements keep the target's length.
void substitute_all(EditorState& st, char* target, size_t length, LineNotes* notes) {
    const SubstitutionIndex& index = st.substitution_index;
    size_t words = (st.substitutions.size() + 63) / 64;
    uint64_t few[8] = {};
    std::vector<uint64_t> many;
    uint64_t* marks = few;
    if (words > 8) {
        many.assign(words, 0);
        marks = many.data();
    }
    if (notes && notes->key_places_known) {
        for (size_t k = 0; k < notes->key_places; ++k) {
            size_t at = notes->key_at[k];
            if (at + 4 <= length) mark_keys_at(index, target, at, marks);
        }
    } else {
        mark_keys(index, target, length, 0, length, marks);
    }
    for (size_t w = 0; w < words; ++w) {
        // Entries of this word not yet passed: bit `next` and above.
        for (unsigned next = 0; next < 64;) {
            uint64_t pending = marks[w] & (~uint64_t{0} << next);
            if (pending == 0) break;
            unsigned bit = static_cast<unsigned>(__builtin_ctzll(pending));
            next = bit + 1;
            const SubstitutionEntry& entry = st.substitutions[w * 64 + bit];
            size_t low = 0, high = 0;
            if (!replace_all(target, length, entry.key, entry.value, low, high)) continue;
            if (notes) notes->substituted = true;
            // A key that a replacement made overlaps the four bytes written.
            mark_keys(index, target, length, low > 3 ? low - 3 : 0, high + 4, marks);
        }
    }
}

// Rendering into the render line, up to the substitutions.  Returns the
// length of the render line.
size_t render_and_substitute(EditorState& st, LineNotes& notes) {
    st.voicing_pending = 0;
    render_line_kana(st, notes);
    apply_context_rules(st, notes);
    // Both lines have the same size; the context rules keep the length.
    std::memcpy(st.render_line, st.display_line, notes.length + 1);
    if (st.substitutions_loaded && notes.length >= 4) substitute_all(st, st.render_line, notes.length, &notes);
    return notes.length;
}

}  // namespace

void apply_substitutions(EditorState& st) {
    if (!st.substitutions_loaded) return;
    char* target = st.voicing_pending ? st.voicing_key : st.render_line;
    size_t length = std::strlen(target);
    if (length < 4) {
        st.voicing_pending = 0;
        return;
    }
    if (st.voicing_pending) {
        // The table holds no entry whose value is its key.
        for (const SubstitutionEntry& entry : st.substitutions) {
            int at = find_text(target, entry.key);
            if (at >= 0) {
                std::memcpy(target + at, entry.value, 4);
                return;
            }
        }
        return;
    }
    substitute_all(st, target, length, nullptr);
}

void fix_display_marks(EditorState& st) { fix_marks(st, std::strlen(st.render_line), nullptr, "中", "点"); }

void fix_text_marks(EditorState& st) {
    size_t length = std::strlen(st.render_line);
    fix_marks(st, length, nullptr, "・", "、");
    drop_space_pairs(st.render_line, length);
}

void display_sequence(EditorState& st) {
    LineNotes notes;
    size_t length = render_and_substitute(st, notes);
    fix_marks(st, length, &notes, "中", "点");
}

size_t text_sequence(EditorState& st) {
    LineNotes notes;
    size_t length = render_and_substitute(st, notes);
    fix_marks(st, length, &notes, "・", "、");
    // A line without a space has no pair of them: spaces come from glyphs,
    // from values and from full-width glyphs only (the marks hold none).
    const SubstitutionIndex& index = st.substitution_index;
    bool spaces_known = !(notes.context_changed && index.full_width_holds_space) &&
                        !(notes.substituted && index.values_hold_space);
    if (spaces_known && !notes.spaces) return length;
    return drop_space_pairs(st.render_line, length);
}
