// The dictionaries the analyser can use, each with an adapter that maps
// its features into the translator's token record (token.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "translate/token.h"

namespace translate {

class DictionaryLayout {
public:
    virtual ~DictionaryLayout() = default;
    virtual const char* name() const = 0;
    // Fills the class, form, origin and texts of t from a feature (the
    // texts are views of it).  A word with no reading is marked unknown.
    virtual void read(std::string_view feature, Token& t) const = 0;
    // True when the feature is a noun's.
    virtual bool is_noun(std::string_view feature) const = 0;
};

// The layout of a dictionary, told by its own resource file (dicrc): the
// UniDic layout where the file names it, else the IPAdic one (which
// naist-jdic shares).
std::unique_ptr<DictionaryLayout> layout_of_dicrc(std::string_view dicrc);
std::unique_ptr<DictionaryLayout> ipadic_layout();
std::unique_ptr<DictionaryLayout> unidic_layout();

}  // namespace translate
