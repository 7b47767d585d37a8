// Spacing: units in, the blanks before each out (0, 1 or 2), decided by
// the first rule of the spacing table that speaks for the pair.
#pragma once

#include <vector>

#include "translate/units.h"

namespace translate {

// The blanks between each unit and the one before it; rules[k], when
// given, receives the name of the rule that decided them.
void decide_blanks(const std::vector<Unit>& units, std::vector<int>& blanks, std::vector<const char*>* rules = nullptr);

}  // namespace translate
