// The trace of a line's translation (kiv --translate --explain).
#pragma once

#include <string>
#include <vector>

#include "translate/units.h"

namespace translate {

std::string explain_units(const char* dictionary, const std::vector<Token>& tokens, const std::vector<Unit>& units,
                          const std::vector<int>& blanks, const std::vector<const char*>& blank_rules);

}  // namespace translate
