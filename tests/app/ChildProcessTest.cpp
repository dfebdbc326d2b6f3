// Programs a test starts end with everything they started: a killed program's own child (the
// desktop's dialog it waited on) must not live on into the tests after it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "AppProcess.h"
#include "TestSupport.h"

namespace apptest {
namespace {

// Whether the process runs (a zombie waiting for its parent runs no more).
bool processRuns(pid_t pid)
{
    const std::string stat = testsupport::readFileBytes("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

TEST(ChildProcess, KillingAProgramEndsWhatItStarted)
{
    testsupport::TempDir folder;
    const fs::path pidFile = folder.path() / "grandchild.pid";
    // A program waiting on a child of its own, as the program waits on its dialog.
    Child child = startChild({"/bin/sh", "-c", "/bin/sleep 300 & echo $! > grandchild.tmp && mv grandchild.tmp grandchild.pid; wait"},
                             folder.path(), {}, folder.path() / "out.txt");
    ASSERT_GT(child.pid, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(pidFile) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(pidFile));
    const pid_t grandchild = pid_t(std::stoi(testsupport::readFileBytes(pidFile)));
    ASSERT_TRUE(processRuns(grandchild));

    killChild(child);
    EXPECT_EQ(child.pid, -1);
    const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (processRuns(grandchild) && std::chrono::steady_clock::now() < gone)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool left = processRuns(grandchild);
    if (left)
        kill(grandchild, SIGKILL);
    EXPECT_FALSE(left) << "the program's own child lives on";
}

}  // namespace
}  // namespace apptest
