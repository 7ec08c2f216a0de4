// Common entry point of the test executables: a QApplication exists (offscreen)
// so that fonts, images and widgets work in every test, and the classes of the
// libraries under test are registered as at the program's start-up.
#include "library_classes.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

bool GTestsDone = false;
pid_t GTestProcess = 0;

// A test that ends the process (code under test calling exit(0)) would end the
// run with success and leave the tests after it in the shard unrun: that is a
// failure, reported with the test's name.
void RefuseEarlyExit()
{
    // A death test's child process ends as its statement asks.
    if (GTestsDone || getpid() != GTestProcess)
        return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "\n[  FAILED  ] %s.%s ended the process before the tests were done\n",
        test ? test->test_suite_name() : "(no test)", test ? test->name() : "(between tests)");
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

// The leak checker walks the dynamic thread-local storage it saw handed out;
// after the database engine's modules are unloaded that record can hold stale
// entries, and the checker then crashes at exit ("Tracer caught signal 11")
// in whichever shard the test order leaves that way. It does not follow the
// thread-local storage of loaded modules; leaks are still found everywhere else.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder; without one it warns and falls back
    // to a shared one, and the leak checker has been seen to crash at exit.
    QTemporaryDir runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid())
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    QApplication app(argc, argv);
    varnex::test::RegisterLibraryClasses();
    // (Read before GoogleTest takes its flags out of argv.)
    bool deathTestChild = false;
    for (int i = 1; i < argc; ++i)
        deathTestChild = deathTestChild || std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0;
    ::testing::InitGoogleTest(&argc, argv);
    GTestProcess = getpid();
    if (!deathTestChild)
        std::atexit(RefuseEarlyExit);
    const int result = RUN_ALL_TESTS();
    GTestsDone = true;
    return result;
}
