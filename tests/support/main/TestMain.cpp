// The main of every test program: the start-up the program itself does before any test runs
// (the object factory's makers), then GoogleTest.
#include <gtest/gtest.h>

#include "app/ObjectMakers.h"
#include "os/CrashHandler.h"

int main(int argc, char** argv)
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // A crash prints its backtrace and load map to standard error, then the process still dies
    // of the signal (the sanitizers' builds keep their own reports).
    os::installCrashHandler({});
#endif
    zel::registerObjectMakers();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
