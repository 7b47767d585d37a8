// Numbers: numerals as groups of digits, for the number rules and their
// tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace translate {

struct Group {
    std::string digits;
    std::u32string unit;  // マン オク チョー, or empty
};

// A numeral written in kanji (or digits with 万 億 兆) as groups of digits.
std::vector<Group> numeral_groups(std::u32string_view s);

}  // namespace translate
