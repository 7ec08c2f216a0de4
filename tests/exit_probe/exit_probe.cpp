// A test program one of whose tests ends the process with success, as code
// under test that calls exit(0) would. The runner must report it as failed
// and name the test: otherwise its CTest entry passes and the tests after it
// in the same shard never run.
#include <gtest/gtest.h>

#include <cstdlib>

// A death test's child may end as its statement asks.
TEST(ExitProbe, DeathTestChildEndsAsAsked) { EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), ""); }

TEST(ExitProbe, EndsTheProcess) { std::exit(0); }

TEST(ExitProbe, WouldRunAfterwards) { SUCCEED(); }
