// One translator for all the translation tests, opened on the built
// exceptions table and the system's dictionary.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/needs_translator.h"
#include "translate/internal.h"

class TranslatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (engine_) return;
        translate::Options o;
        o.exceptions = KIV_BUILD_DIR "/translate_exceptions.txt";
        engine_ = translate::open_engine(o, &error_).release();
    }
    void SetUp() override {
        SKIP_WITHOUT_TRANSLATOR();
        ASSERT_NE(engine_, nullptr) << error_;
    }
    translate::Engine& tr() { return *engine_; }
    // The line in Unicode braille, without the blanks at its end.
    std::string braille(const std::string& text) {
        return translate::to_unicode_braille(engine_->translate_line(text).cells);
    }

private:
    static inline translate::Engine* engine_ = nullptr;
    static inline std::string error_;
};
