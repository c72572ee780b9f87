// Linked into every game test program: each test starts with an empty table of upward hooks, as
// a program starts, whatever the test before it set.
#include <gtest/gtest.h>

#include "game/core/upward_hooks.h"

namespace {

class FreshUpwardHooks : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { tv::UpwardHooks::get() = {}; }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshUpwardHooks);
    return true;
}();

}  // namespace
