// A test editor whose temporary program directory is also the current
// directory while the test runs, so that commands can use short relative
// file names.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/test_support.h"

class EditorInItsDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        old_dir_ = buf;
        ASSERT_EQ(chdir(t.dir.path().c_str()), 0);
    }
    void TearDown() override { EXPECT_EQ(chdir(old_dir_.c_str()), 0); }

    TestEditor t;

private:
    std::string old_dir_;
};
