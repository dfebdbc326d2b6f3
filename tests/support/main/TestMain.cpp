// The main of every test program: the start-up the program itself does before any test runs
// (the object factory's makers), then GoogleTest.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/ObjectMakers.h"
#include "../TempDir.h"
#include "os/CrashHandler.h"

#if defined(__SANITIZE_THREAD__)
// Mesa's software rasteriser is not built for the thread checker: its own threads hand work to
// each other with calls the checker only half sees (it reported a mutex of the driver destroyed
// under a rasteriser thread's lock in a video export). What happens inside the driver is not ours
// to judge, and every test program that draws shares it.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:swrast_dri.so\n";
}
#endif

namespace {

// A window test run by scripts/window-tests.sh gets one of several virtual X servers from CTest:
// a resource of type "displays" whose id is the server's number, handed over as
// CTEST_RESOURCE_GROUP_<i>=displays and CTEST_RESOURCE_GROUP_<i>_DISPLAYS=id:<number>,slots:1.
// The test and every program it starts then draw on that server. Without such a resource (a test
// run on its own, under xvfb-run or a desktop) DISPLAY stays as it is.
void useDisplayHandedByCTest()
{
    const char* count = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
    if (count == nullptr)
        return;
    const int groups = std::atoi(count);
    for (int i = 0; i < groups; ++i) {
        const std::string group = "CTEST_RESOURCE_GROUP_" + std::to_string(i);
        const char* type = std::getenv(group.c_str());
        if (type == nullptr || std::string(type) != "displays")
            continue;
        const char* given = std::getenv((group + "_DISPLAYS").c_str());
        if (given == nullptr)
            return;
        const std::string resources(given);
        if (resources.rfind("id:", 0) != 0)
            return;
        const std::string id = resources.substr(3, resources.find(',') - 3);
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
            return;
        setenv("DISPLAY", (":" + id).c_str(), 1);
        return;
    }
}

// The descriptors this process was started with beyond the standard three (CTest leaves its log
// file open in every test it starts, a shell or a CI runner its own pipes) are not handed on to
// the programs the tests start: a stub server, a reader or a program a test leaves running would
// otherwise hold the runner's files and pipes open after the test ended.
void keepStartDescriptorsFromChildren()
{
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr)
        return;
    const int own = ::dirfd(fds);
    while (const dirent* entry = ::readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        if (fd <= 2 || fd == own)
            continue;
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0)
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
    ::closedir(fds);
}

// Programs the tests start that keep files in the user's runtime folder (Qt's, as LibreCAD's
// dxf2pdf) make one under the temporary folder when none is set and leave it there. Without one
// given, they get a folder of this test program's own, removed when it ends.
void giveARuntimeFolder()
{
    if (const char* given = std::getenv("XDG_RUNTIME_DIR"); given && *given)
        return;
    const std::filesystem::path runtime = testsupport::programTempDir() / "runtime";
    std::error_code ec;
    std::filesystem::create_directory(runtime, ec);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 ec);
    if (!ec)
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv)
{
    keepStartDescriptorsFromChildren();
    useDisplayHandedByCTest();
    giveARuntimeFolder();
    // The window tests that start the program place their clicks for its main window at
    // 1280 x 720; the tests of the window's own size clear this.
    setenv("KVTA_WINDOW_SIZE", "1280x720", 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // A crash prints its backtrace and load map to standard error, then the process still dies
    // of the signal (the sanitizers' builds keep their own reports).
    os::installCrashHandler({});
#endif
    zel::registerObjectMakers();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
