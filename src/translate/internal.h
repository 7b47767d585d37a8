// The stages of the translator, for its own sources and its tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "translate/cells.h"
#include "translate/kana.h"
#include "translate/readings.h"
#include "translate/text.h"
#include "translate/token.h"
#include "translate/translate.h"
#include "translate/units.h"

namespace translate {

// The engine behind Translator, with its stages open to the tests.
class Engine : public Translator {
public:
    virtual std::vector<Token> analyse(std::string_view utf8_text) = 0;
    // The line as a reading in the notation of the rules: katakana, one
    // space per blank, digits and letters as they are, marks as in the
    // text.  Used by the tests to check readings and spacing apart from
    // cells.
    virtual std::string reading_of(std::string_view utf8_text) = 0;
};

std::unique_ptr<Engine> open_engine(const Options& options, std::string* error);

// The reading of units with the blanks before them, as reading_of gives
// it.
std::string reading_of_units(const std::vector<Unit>& units, const std::vector<int>& blanks);

// The stages after the analysis on a given list of tokens (tests feed
// them fixtures, with no dictionary): units, blanks, cells.
struct StagesResult {
    std::vector<Unit> units;
    std::vector<int> blanks;
    std::vector<const char*> blank_rules;
    std::string reading;
};
StagesResult run_stages(Analysis& analysis, const Exceptions& exceptions, Lexicon& lexicon);

}  // namespace translate
