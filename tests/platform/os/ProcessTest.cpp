#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "TestSupport.h"
#include "os/Process.h"

namespace {

TEST(ProcessTest, ArgumentsArriveUnchangedWithoutAShell)
{
    testsupport::TempDir dir;
    const std::string stub = dir.str() + "/stub";
    testsupport::writeFileBytes(stub, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
    ::chmod(stub.c_str(), 0755);
    std::string out;
    EXPECT_EQ(os::runProgramCapture(stub, {"a b", "$(touch x)", ";ls"}, &out), 0);
    EXPECT_EQ(out, "[a b][$(touch x)][;ls]");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x"));
}

TEST(ProcessTest, RelativeOrMissingProgramsAreRefused)
{
    std::string error;
    EXPECT_EQ(os::startProgram("updater.exe", {}, &error), -1);
    EXPECT_NE(error.find("not an absolute path"), std::string::npos);
    EXPECT_EQ(os::startProgram("/nonexistent/updater.exe", {}, &error), -1);
    EXPECT_EQ(os::runProgramCapture("sh", {"-c", "exit 0"}, nullptr), -1);
}

TEST(ProcessTest, ExecutableFolderHoldsTheTestProgram)
{
    const std::string path = os::executablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.substr(0, os::executableFolder().size() + 1), os::executableFolder() + "/");
}

}  // namespace
