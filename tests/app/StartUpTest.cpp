// kvta's start-up as a process, without a display: update hand-off (checked with strace),
// refusal without a display, second instance.
#include <gtest/gtest.h>

#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AppProcess.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kNoDisplay{"DISPLAY=", "WAYLAND_DISPLAY="};

class KvtaStartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(apptest::kvtaProgram())) << apptest::kvtaProgram();
        // The updater is looked for next to the program: a copy of kvta in a folder of its own.
        program = programs.path() / "kvta";
        std::error_code ec;
        fs::create_hard_link(apptest::kvtaProgram(), program, ec);
        if (ec)
            fs::copy_file(apptest::kvtaProgram(), program);
        fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", start.path() / "resource");
    }

    fs::path package() const { return start.path() / "ZezavResource/csys/system/system_-_csys.csys"; }
    void writeUpdater() const
    {
        const fs::path updater = programs.path() / "updater.exe";
        testsupport::writeFileBytes(updater, "#!/bin/sh\nexit 0\n");
        ::chmod(updater.c_str(), 0755);
    }
    int run(const std::vector<std::string>& argv, const std::vector<std::string>& env, int timeoutMs = 30000)
    {
        apptest::Child child = apptest::startChild(argv, start.path(), env, start.path() / "out.txt");
        const int code = apptest::waitChild(child, timeoutMs);
        apptest::killChild(child);
        output = testsupport::readFileBytes(start.path() / "out.txt");
        return code;
    }

    testsupport::TempDir start;
    testsupport::TempDir programs;
    fs::path program;
    std::string output;
};

TEST_F(KvtaStartUp, ZipPackageHandsOverToTheUpdaterWithExactlyItsArguments)
{
    fs::create_directories(package().parent_path());
    testsupport::writeFileBytes(start.path() / "payload.txt", "x");
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/zip", "-q", "-j", package().string(),
                                       (start.path() / "payload.txt").string()}),
              0);
    writeUpdater();
    const fs::path trace = start.path() / "execve.txt";
    std::vector<std::string> env = kNoDisplay;
    env.push_back("KVTA_MESSAGE_ANSWERS=ok");
    // LeakSanitizer cannot work under strace's ptrace: an AddressSanitizer build leaves its leak
    // check off for this run (other builds ignore the setting).
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : std::string()) +
                  "detect_leaks=0");
    EXPECT_EQ(run({"/usr/bin/strace", "-f", "-s", "4096", "-e", "trace=execve", "-o", trace.string(), program.string()}, env), 0)
        << output;
    EXPECT_NE(output.find("问题: 已经为您准备好更新，是否现在更新？ [ok]"), std::string::npos) << output;
    const std::string calls = testsupport::readFileBytes(trace);
    const std::string updater = (programs.path() / "updater.exe").string();
    EXPECT_NE(calls.find("execve(\"" + updater + "\", [\"" + updater + "\", \"" + program.string() + "\"]"),
              std::string::npos)
        << calls;
    EXPECT_TRUE(fs::exists(package()));  // the updater's business now
}

TEST_F(KvtaStartUp, PackageThatIsNoZipIsDeletedAndWithoutDisplayTheProgramSaysSo)
{
    fs::create_directories(package().parent_path());
    testsupport::writeFileBytes(package(), "not a zip archive");
    writeUpdater();
    EXPECT_EQ(run({program.string()}, kNoDisplay), 1) << output;
    EXPECT_FALSE(fs::exists(package()));
    EXPECT_NE(output.find("错误: 无法打开程序窗口：没有图形显示（未设置 DISPLAY） [ok]"), std::string::npos) << output;
}

TEST_F(KvtaStartUp, SecondStartWhileTheLockIsHeldShowsTheMessageAndEnds)
{
    // The test holds the lock itself until it lets go below, however slowly the program starts.
    const int holder = ::open((start.path() / "KVTA_online.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    EXPECT_EQ(run({program.string()}, kNoDisplay), 0);
    EXPECT_NE(output.find("错误: 另一个本程序正在运行或者未正常退出，请在任务管理器里先结束上一个任务！ [ok]"),
              std::string::npos)
        << output;
    ::close(holder);
    // After the holder ended the start proceeds (here up to the missing display).
    EXPECT_EQ(run({program.string()}, kNoDisplay), 1);
    EXPECT_EQ(output.find("另一个本程序"), std::string::npos) << output;
}

}  // namespace
