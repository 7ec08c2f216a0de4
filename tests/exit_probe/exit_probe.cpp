// A test program whose first test ends the process with success, as code
// under test that calls exit(0) would. The runner must report it as failed
// and name the test: otherwise its CTest entry passes and the tests after it
// in the same shard never run.
#include <gtest/gtest.h>

#include <cstdlib>

TEST(ExitProbe, EndsTheProcess)
{
    std::exit(0);
}

TEST(ExitProbe, WouldRunAfterwards)
{
    SUCCEED();
}
