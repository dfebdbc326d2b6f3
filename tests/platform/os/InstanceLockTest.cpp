#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.h"
#include "os/InstanceLock.h"
#include "os/SystemInfo.h"

namespace {

TEST(InstanceLockTest, SecondHolderWaitsThenGivesUpUntilTheFirstReleases)
{
    testsupport::TempDir dir;
    const std::string path = dir.str() + "/KVTA_online.lock";
    os::InstanceLock first;
    ASSERT_EQ(first.acquire(path, 100), os::InstanceLock::Result::Acquired);

    // flock locks belong to the open file, so a second open in the same process competes too.
    os::InstanceLock second;
    const uint64_t before = os::tickCountMs();
    EXPECT_EQ(second.acquire(path, 100), os::InstanceLock::Result::Busy);
    EXPECT_GE(os::tickCountMs() - before, 100u);
    EXPECT_FALSE(second.held());

    first.release();
    EXPECT_EQ(second.acquire(path, 100), os::InstanceLock::Result::Acquired);
}

TEST(InstanceLockTest, LockHeldByAnotherProcessIsBusyAndFreeAfterItEnds)
{
    testsupport::TempDir dir;
    const std::string path = dir.str() + "/KVTA_online.lock";
    const std::string held = dir.str() + "/held";
    // flock(1) holds the lock for half a second in a child process and marks when it has it: on
    // a loaded machine the child may start late, and a parent that took the lock first would wait
    // for a child that waits for the lock.
    const int pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string script = "touch '" + held + "'; sleep 0.5";
        execl("/usr/bin/flock", "flock", path.c_str(), "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 1000 && access(held.c_str(), F_OK) != 0; ++i)
        os::sleepMs(10);
    ASSERT_EQ(access(held.c_str(), F_OK), 0) << "the child never took the lock";
    os::InstanceLock lock;
    EXPECT_EQ(lock.acquire(path, 100), os::InstanceLock::Result::Busy);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(lock.acquire(path, 100), os::InstanceLock::Result::Acquired);
}

TEST(InstanceLockTest, UnopenableFolderIsAnError)
{
    os::InstanceLock lock;
    EXPECT_EQ(lock.acquire("/nonexistent-folder/x/KVTA_online.lock", 10), os::InstanceLock::Result::Error);
}

}  // namespace
