#include "state/tables.h"

#include <cstring>

namespace {

int pattern_index(const char* p) {
    int index = 0;
    for (int i = 0; i < 6; ++i) {
        if (p[i] != '0' && p[i] != '1') return -1;
        index = index * 2 + (p[i] - '0');
    }
    return index;
}

}  // namespace

void load_tables(EditorState& st) {
    CellTable& cells = st.cells;
    cells.lines.clear();
    for (int& i : cells.by_pattern) i = -1;
    for (int& i : cells.by_char) i = -1;
    char buf[TABLE_LINE_SIZE];
    if (st.cell_table) {
        st.cell_table->rewind();
        while (st.cell_table->gets(buf, TABLE_LINE_SIZE)) {
            int index = static_cast<int>(cells.lines.size());
            cells.lines.emplace_back(buf);
            if (std::strlen(buf) >= 6) {
                int p = pattern_index(buf);
                if (p >= 0 && cells.by_pattern[p] < 0) cells.by_pattern[p] = index;
            }
            if (std::strlen(buf) >= 7) {
                unsigned char ch = static_cast<unsigned char>(buf[6]);
                if (cells.by_char[ch] < 0) cells.by_char[ch] = index;
            }
        }
        st.cell_table->rewind();
    }

    st.substitutions.clear();
    st.substitutions_loaded = st.substitution_table != nullptr;
    if (st.substitution_table) {
        st.substitution_table->rewind();
        while (st.substitution_table->gets(buf, TABLE_LINE_SIZE)) {
            char* nl = std::strchr(buf, '\n');
            if (nl) *nl = '\0';
            if (std::strlen(buf) != 9 || buf[4] != '=') continue;
            SubstitutionEntry e;
            std::memcpy(e.key, buf, 4);
            e.key[4] = '\0';
            std::memcpy(e.value, buf + 5, 4);
            e.value[4] = '\0';
            if (std::memcmp(e.key, e.value, 4) == 0) continue;
            st.substitutions.push_back(e);
        }
        st.substitution_table->rewind();
    }

    st.import_lines.clear();
    st.import_loaded = st.import_table != nullptr;
    if (st.import_table) {
        st.import_table->rewind();
        while (st.import_table->gets(buf, TABLE_LINE_SIZE)) {
            char* nl = std::strchr(buf, '\n');
            if (nl) *nl = '\0';
            st.import_lines.emplace_back(buf);
        }
        st.import_table->rewind();
    }
}

const char* cell_line_by_pattern(const EditorState& st, const char* pattern) {
    int p = pattern_index(pattern);
    if (p < 0) return nullptr;
    int i = st.cells.by_pattern[p];
    return i < 0 ? nullptr : st.cells.lines[static_cast<size_t>(i)].c_str();
}

const char* cell_line_by_char(const EditorState& st, unsigned char ch) {
    int i = st.cells.by_char[ch];
    return i < 0 ? nullptr : st.cells.lines[static_cast<size_t>(i)].c_str();
}
