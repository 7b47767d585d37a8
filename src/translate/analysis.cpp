// Analysis: a line of text in; the normalised text and its tokens out.
// MeCab analyses it in pieces of about 512 characters, with the surfaces of
// the exceptions table kept whole by boundary constraints; the dictionary's
// adapter turns each node's feature into the token record.
#include "translate/analysis.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "translate/kana.h"

#ifdef KIV_HAVE_MECAB
#include <mecab.h>
#endif

namespace translate {

struct Analyser::MeCab {
#ifdef KIV_HAVE_MECAB
    mecab_t* tagger = nullptr;
    mecab_lattice_t* lattice = nullptr;
    mecab_lattice_t* lookup = nullptr;
    ~MeCab() {
        if (lookup) mecab_lattice_destroy(lookup);
        if (lattice) mecab_lattice_destroy(lattice);
        if (tagger) mecab_destroy(tagger);
    }
#endif
};

Analyser::Analyser() : mecab_(std::make_unique<MeCab>()) {}
Analyser::~Analyser() = default;

namespace {

[[maybe_unused]] bool usable_dicdir(const std::string& dir) {
    std::ifstream f(dir + "/sys.dic", std::ios::binary);
    return static_cast<bool>(f);
}

// The directories tried for the dictionary, in order.
[[maybe_unused]] std::vector<std::string> dictionary_dirs(const std::string& dicdir) {
    if (!dicdir.empty()) return {dicdir};
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("KIV_MECAB_DICDIR")) dirs.push_back(env);
    dirs.push_back("/var/lib/mecab/dic/ipadic-utf8");
#ifdef KIV_MECAB_DICDIR
    dirs.push_back(std::string(KIV_MECAB_DICDIR) + "/ipadic-utf8");
    dirs.push_back(KIV_MECAB_DICDIR);
#endif
    dirs.push_back("/usr/lib/x86_64-linux-gnu/mecab/dic/ipadic-utf8");
    dirs.push_back("/usr/share/mecab/dic/ipadic");
    dirs.push_back("/usr/lib/mecab/dic/ipadic-utf8");
    return dirs;
}

[[maybe_unused]] std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

bool Analyser::open(const std::string& dicdir, std::string* error) {
#ifndef KIV_HAVE_MECAB
    (void)dicdir;
    *error = "translation needs MeCab, and this kiv was built without it "
             "(install libmecab-dev and mecab-ipadic-utf8, then build again)";
    return false;
#else
    std::vector<std::string> dirs = dictionary_dirs(dicdir);
    std::string dir;
    for (const std::string& d : dirs)
        if (usable_dicdir(d)) {
            dir = d;
            break;
        }
    if (dir.empty()) {
        *error = "no MeCab dictionary found (tried " + dirs.front() + " and others); install mecab-ipadic-utf8";
        return false;
    }
    // The dictionary's own dicrc serves as the resource file, so that no
    // mecabrc is needed; it also tells the layout of the features.
    std::string arg = "-r " + dir + "/dicrc -d " + dir;
    mecab_->tagger = mecab_new2(arg.c_str());
    if (!mecab_->tagger) {
        *error = std::string("MeCab could not open the dictionary in ") + dir + ": " + mecab_strerror(nullptr);
        return false;
    }
    const mecab_dictionary_info_t* info = mecab_dictionary_info(mecab_->tagger);
    if (!info || (std::strcmp(info->charset, "utf-8") != 0 && std::strcmp(info->charset, "utf8") != 0 &&
                  std::strcmp(info->charset, "UTF-8") != 0)) {
        *error = "the MeCab dictionary in " + dir + " is not UTF-8";
        return false;
    }
    layout_ = layout_of_dicrc(file_text(dir + "/dicrc"));
    mecab_->lattice = mecab_lattice_new();
    mecab_->lookup = mecab_lattice_new();
    if (!mecab_->lattice || !mecab_->lookup) {
        *error = "MeCab could not make a lattice";
        return false;
    }
    return true;
#endif
}

void Analyser::read_feature(const char* feature, Token& t) {
    CachedFeature& slot = feature_cache_[(reinterpret_cast<uintptr_t>(feature) >> 3) % feature_cache_.size()];
    std::string_view* texts[4] = {&t.reading, &t.pron, &t.base, &t.lemma};
    if (slot.feature != feature) {
        Token r;
        std::string_view f(feature);
        layout_->read(f, r);
        slot.feature = feature;
        slot.cls = r.cls;
        slot.form = r.form;
        slot.origin = r.origin;
        slot.no_reading = r.unknown;
        const std::string_view* from[4] = {&r.reading, &r.pron, &r.base, &r.lemma};
        for (int k = 0; k < 4; ++k) {
            bool fits = f.size() < 0xFFFF;
            slot.at[k] = fits && !from[k]->empty() ? static_cast<uint16_t>(from[k]->data() - feature) : 0;
            slot.len[k] = fits ? static_cast<uint16_t>(from[k]->size()) : 0;
        }
        if (f.size() >= 0xFFFF) slot.feature = nullptr;  // too long to keep: read each time
        if (!slot.feature) {
            t.cls = r.cls, t.form = r.form, t.origin = r.origin;
            for (int k = 0; k < 4; ++k) *texts[k] = *from[k];
            if (r.unknown) t.unknown = true;
            return;
        }
    }
    t.cls = slot.cls;
    t.form = slot.form;
    t.origin = slot.origin;
    for (int k = 0; k < 4; ++k) *texts[k] = std::string_view(feature + slot.at[k], slot.len[k]);
    if (slot.no_reading) t.unknown = true;
}

void Analyser::run(std::string_view utf8_text, const Exceptions& exceptions, Analysis& a) {
    decode_utf8(utf8_text, a.raw);
    normalize(a.raw, a.text);
    // The analyser's input and, for each of its bytes, the character it
    // belongs to: written through pointers into room for four bytes a
    // character (buffers that only grow, so that they are not cleared for
    // every line).
    const size_t n = a.text.chars.size();
    if (a.input.size() < n * 4) a.input.resize(n * 4);
    if (a.char_of.size() < n * 4 + 1) a.char_of.resize(n * 4 + 1);
    char* out = a.input.data();
    size_t* of = a.char_of.data();
    size_t len = 0;
    for (size_t i = 0; i < n; ++i) {
        size_t k = encode_utf8(a.text.chars[i], out + len);
        for (size_t b = 0; b < k; ++b) of[len + b] = i;
        len += k;
    }
    of[len] = n;
    a.input_size = len;

    a.tokens.clear();
    const std::u32string& s = a.text.chars;
    // Long lines are analysed in pieces cut after a mark or a blank, so
    // that the analyser's lattice stays small.
    const size_t kPiece = 512;
    size_t begin = 0;
    while (begin < s.size()) {
        size_t end = s.size();
        if (end - begin > kPiece) {
            end = begin + kPiece;
            for (size_t k = end; k > begin + kPiece / 2; --k) {
                char32_t c = s[k - 1];
                if (c == U'。' || c == U'、' || c == U' ' || c == U'!' || c == U'?' || c == U'.') {
                    end = k;
                    break;
                }
            }
        }
        analyse_piece(a, begin, end, exceptions);
        begin = end;
    }
}

#ifdef KIV_HAVE_MECAB
namespace {

// The first byte of a character in the MeCab input (char_of rises).
size_t first_byte(const Analysis& a, size_t ch) {
    size_t lo = 0, hi = a.input_size;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (a.char_of[mid] < ch) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

// A long katakana noun: the places where it could be cut into two nouns of
// the dictionary, read off the lattice (which holds every word that begins
// where another ends), for the compound rule.
uint32_t noun_cuts(mecab_lattice_t* lattice, const mecab_node_t* n, size_t start, size_t chars,
                   const DictionaryLayout& layout) {
    auto noun = [&](size_t from, size_t to) {
        for (const mecab_node_t* m = mecab_lattice_get_begin_nodes(lattice, from); m; m = m->bnext)
            if (m->stat == MECAB_NOR_NODE && m->rlength == m->length && from + m->length == to &&
                layout.is_noun(m->feature))
                return true;
        return false;
    };
    uint32_t cuts = 0;
    for (size_t p = 3; p + 3 <= chars; ++p)
        if (noun(start, start + 3 * p) && noun(start + 3 * p, start + n->length)) cuts |= 1u << p;
    return cuts;
}

}  // namespace
#endif

void Analyser::analyse_piece(Analysis& a, size_t begin, size_t end, const Exceptions& exceptions) {
#ifdef KIV_HAVE_MECAB
    mecab_lattice_t* lattice = mecab_->lattice;
    const size_t b0 = first_byte(a, begin), b1 = first_byte(a, end);
    const char* base = a.input.data() + b0;
    mecab_lattice_set_sentence2(lattice, base, b1 - b0);
    std::vector<Span>& spans = a.spans;
    exceptions.find(a.text.chars, begin, end, spans);
    for (const Span& sp : spans) {
        mecab_lattice_set_boundary_constraint(lattice, first_byte(a, sp.from) - b0, MECAB_TOKEN_BOUNDARY);
        mecab_lattice_set_boundary_constraint(lattice, first_byte(a, sp.to) - b0, MECAB_TOKEN_BOUNDARY);
    }
    if (!mecab_parse_lattice(mecab_->tagger, lattice)) {
        // The analyser failed: every character becomes a token of its own.
        for (size_t i = begin; i < end; ++i) {
            Token t;
            t.surface = std::u32string_view(a.text.chars).substr(i, 1);
            t.begin = i;
            t.unknown = true;
            a.tokens.push_back(std::move(t));
        }
        return;
    }
    size_t span_i = 0;
    for (const mecab_node_t* n = mecab_lattice_get_bos_node(lattice); n; n = n->next) {
        if (n->stat == MECAB_BOS_NODE || n->stat == MECAB_EOS_NODE) continue;
        size_t off = static_cast<size_t>(n->surface - a.input.data());
        size_t ch = a.char_of[off];
        size_t ch_end = a.char_of[off + n->length];
        while (span_i < spans.size() && spans[span_i].to <= ch) ++span_i;
        Token t;
        t.begin = ch;
        // The blanks of the text before it, counted on the text (a piece
        // of a long line may begin after one).
        for (size_t b = ch; b > 0 && a.text.chars[b - 1] == U' '; --b) ++t.space_before;
        if (span_i < spans.size() && spans[span_i].from <= ch && ch < spans[span_i].to) {
            // Inside an entry's surface: the first token stands for it.
            if (ch != spans[span_i].from) continue;
            const Entry& e = exceptions[spans[span_i].entry];
            t.surface = e.surface;
            t.entry = spans[span_i].entry;
            t.cls = e.cls;
            a.tokens.push_back(std::move(t));
            continue;
        }
        t.surface = std::u32string_view(a.text.chars).substr(ch, ch_end - ch);
        t.unknown = n->stat == MECAB_UNK_NODE;
        read_feature(n->feature, t);
        if (n->stat == MECAB_NOR_NODE && t.surface.size() >= 6 && t.surface.size() < 32 &&
            n->length == 3 * t.surface.size() && t.pos() == Pos::Noun &&
            (t.kind() == Kind::Common || t.kind() == Kind::Proper) && all_of(t.surface, is_kata))
            t.noun_cuts = noun_cuts(lattice, n, static_cast<size_t>(n->surface - base), t.surface.size(), *layout_);
        a.tokens.push_back(std::move(t));
    }
#else
    (void)a;
    (void)begin;
    (void)end;
    (void)exceptions;
#endif
}

bool Analyser::lookup(std::u32string_view text, Token& t) {
#ifdef KIV_HAVE_MECAB
    if (!mecab_->tagger) return false;  // not opened: no word is known
    lookup_input_ = utf8(text);
    const std::string& s = lookup_input_;
    mecab_lattice_set_sentence2(mecab_->lookup, s.data(), s.size());
    if (!mecab_parse_lattice(mecab_->tagger, mecab_->lookup)) return false;
    for (const mecab_node_t* n = mecab_lattice_get_bos_node(mecab_->lookup); n; n = n->next) {
        if (n->stat == MECAB_BOS_NODE) continue;
        if (n->stat != MECAB_NOR_NODE || n->length != s.size()) return false;
        t = Token();
        t.surface = text;
        layout_->read(n->feature, t);
        return true;
    }
#else
    (void)text;
    (void)t;
#endif
    return false;
}

}  // namespace translate
