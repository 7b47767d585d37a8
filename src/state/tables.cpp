#include "state/tables.h"

#include <cstring>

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
                int p = dot_pattern_index(buf);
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

ImportIndex::ImportIndex(const std::vector<std::string>& lines)
    : first_(256 * 256, -1), next_(lines.size(), -1) {
    // Filled from the last line up, so that every chain runs in file order.
    for (size_t i = lines.size(); i-- > 0;) {
        const std::string& line = lines[i];
        // A line shorter than two bytes matches no text.
        if (line.size() < 2 || line[0] == '\0' || line[1] == '\0') continue;
        size_t p = pair(line[0], line[1]);
        next_[i] = first_[p];
        first_[p] = static_cast<int>(i);
    }
}

int ImportIndex::first(char a, char b) const {
    if (a == '\0' || b == '\0') return -1;
    return first_[pair(a, b)];
}
