// Tests that need the translator are skipped, with the reason, in a kiv
// built without MeCab on purpose (-DKIV_WITH_MECAB=OFF): counted as skipped,
// never as passed.
#pragma once

#include <gtest/gtest.h>

#ifdef KIV_HAVE_MECAB
#define SKIP_WITHOUT_TRANSLATOR() static_cast<void>(0)
#else
#define SKIP_WITHOUT_TRANSLATOR() \
    GTEST_SKIP() << "kiv is built without MeCab (KIV_WITH_MECAB=OFF): the translator is not tested"
#endif
