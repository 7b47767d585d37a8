/*
 * Breaks one line of translated cells into braille lines, and turns a transcriber's word list into
 * table text. The layout walks the cells word by word, holding back the blanks between words until
 * it knows whether the next word fits on the current line. The word-list conversion draws its
 * input through the line reader, whose position the caller keeps between calls, and it writes one
 * table line for each line read, so numbering stays aligned even where a line is rejected.
 */
#include "translate/line_layout.h"

namespace translate {

std::vector<std::vector<uint8_t>> lay_out(const Line& line, int columns) {
    std::vector<std::vector<uint8_t>> lines(1);
    // With a width of 0 the cutting loop below would never advance, and a negative count would
    // become a huge unsigned width.
    if (columns < 1) columns = 1;
    const size_t width = static_cast<size_t>(columns);
    const std::vector<uint8_t>& cells = line.cells;
    size_t i = 0, gap = 0;
    while (i < cells.size()) {
        if (cells[i] == 0) {
            // Blanks are only counted here and written once a following word fits, so trailing
            // blanks never reach the output.
            ++gap;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < cells.size() && cells[end] != 0) ++end;
        // The word is cells [i, end).
        std::vector<uint8_t>* out = &lines.back();
        size_t length = end - i;
        if (!out->empty() && out->size() + gap + length <= width) {
            out->insert(out->end(), gap, 0);
        } else if (i == gap && gap + length <= width) {
            // The blanks that begin the text are kept when its first word
            // fits after them.
            out->insert(out->end(), gap, 0);
        } else if (!out->empty()) {
            lines.emplace_back();
            out = &lines.back();
        }
        // Only a word wider than a whole line gets here, and it starts on an empty line. With
        // width 10, a word at cells 0 to 25 and soft breaks at 4, 8 and 15, the cuts fall at 8 and
        // 15, and the last 10 cells leave the loop.
        while (out->size() + (end - i) > width) {
            // Longer than a line: cut at the last boundary that fits.
            size_t room = width - out->size();
            size_t cut = 0;
            for (size_t b : line.soft_breaks) {
                if (b > i && b <= i + room && b > cut) cut = b;
            }
            if (cut == 0) cut = i + room;
            out->insert(out->end(), cells.begin() + static_cast<long>(i), cells.begin() + static_cast<long>(cut));
            i = cut;
            lines.emplace_back();
            out = &lines.back();
        }
        out->insert(out->end(), cells.begin() + static_cast<long>(i), cells.begin() + static_cast<long>(end));
        i = end;
        gap = 0;
    }
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

bool next_line(std::string_view text, size_t& pos, std::string_view& line) {
    if (pos >= text.size()) return false;
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // This may land one past the end of the text, which the check at the top accepts; a final LF
    // therefore yields no extra empty line.
    pos = end + 1;
    return true;
}

std::string word_list_entries(std::string_view list, std::vector<std::string>& errors) {
    std::string table;
    size_t number = 0, pos = 0;
    std::string_view line;
    while (next_line(list, pos, line)) {
        ++number;
        if (number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        std::string_view content = line.substr(0, line.find('#'));
        bool blank = content.find_first_not_of(" \t") == std::string_view::npos;
        if (blank) {
            table += '\n';
            continue;
        }
        size_t tab = content.find('\t');
        std::string_view written = tab == std::string_view::npos ? content : content.substr(0, tab);
        std::string_view reading = tab == std::string_view::npos ? std::string_view() : content.substr(tab + 1);
        while (!reading.empty() && (reading.back() == ' ' || reading.back() == '\t')) reading.remove_suffix(1);
        while (!reading.empty() && reading.front() == ' ') reading.remove_prefix(1);
        // The first fault found is the one reported. Trailing tabs are already trimmed from the
        // reading, so only a tab before or inside it counts as a second one.
        const char* fault = nullptr;
        if (tab == std::string_view::npos) {
            fault = "書き表しと読みの間にタブがありません";
        } else if (written.empty() || written.find(' ') != std::string_view::npos) {
            fault = "書き表しが空か空白を含みます";
        } else if (reading.empty()) {
            fault = "読みがありません";
        } else if (reading.find('\t') != std::string_view::npos) {
            fault = "タブが二つ以上あります";
        }
        if (fault) {
            errors.push_back(std::to_string(number) + ": " + fault);
            table += '\n';
            continue;
        }
        std::string spaced;
        // A run of blanks becomes a single underscore, because a plain space separates the two
        // fields of a table line.
        bool in_blank = false;
        for (char c : reading) {
            if (c == ' ') {
                in_blank = true;
                continue;
            }
            if (in_blank) spaced += '_';
            in_blank = false;
            spaced += c;
        }
        table += std::string(written) + " " + spaced + "\n";
    }
    return table;
}

}  // namespace translate
