// The update hand-off and the offer of crash reports, with scripted message boxes and stub
// programs that write down their arguments.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "TestSupport.h"
#include "app/UpdateHandOff.h"
#include "os/MessageBox.h"
#include "os/SystemInfo.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// Answers from a list and runs an action before answering (to change the world in between).
struct ActingBoxes : os::ScriptedMessageBoxes {
    std::function<void(size_t)> before;
    os::MessageBoxAnswer show(const os::MessageBoxRequest& request) override
    {
        if (before)
            before(asked.size());
        return ScriptedMessageBoxes::show(request);
    }
};

class UpdateHandOffTest : public ::testing::Test {
protected:
    void SetUp() override { os::setMessageBoxBackend(&boxes); }
    void TearDown() override { os::setMessageBoxBackend(nullptr); }

    fs::path packagePath() const { return start.path() / "ZezavResource/csys/system/system_-_csys.csys"; }
    std::string updater() const { return (programs.path() / "updater.exe").string(); }

    void writeStub(const fs::path& path) const
    {
        testsupport::writeFileBytes(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
        ::chmod(path.c_str(), 0755);
    }
    void writeZipPackage() const
    {
        fs::create_directories(packagePath().parent_path());
        testsupport::writeFileBytes(start.path() / "payload.txt", "new files");
        ASSERT_EQ(testsupport::runProgram({"/usr/bin/zip", "-q", "-j", packagePath().string(),
                                           (start.path() / "payload.txt").string()}),
                  0);
    }
    // The stub's arguments, waiting for it to have run.
    std::string stubArguments(const fs::path& stub) const
    {
        const fs::path args = stub.string() + ".args";
        for (int i = 0; i < 200 && !fs::exists(args); ++i)
            os::sleepMs(10);
        os::sleepMs(20);
        return fs::exists(args) ? testsupport::readFileBytes(args) : std::string("(not run)");
    }

    testsupport::TempDir start;
    testsupport::TempDir programs;
    ActingBoxes boxes;
};

TEST_F(UpdateHandOffTest, WithoutPackageNothingIsAskedAndTheFolderExists)
{
    EXPECT_EQ(runUpdateHandOff(start.str(), updater(), "/opt/kvta/kvta"), UpdateHandOff::Continue);
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_TRUE(fs::is_directory(start.path() / "ZezavResource/csys/system"));
}

TEST_F(UpdateHandOffTest, OkStartsTheUpdaterWithTheProgramPathAndEnds)
{
    writeZipPackage();
    writeStub(updater());
    boxes.answers = {os::MessageBoxAnswer::Ok};
    EXPECT_EQ(runUpdateHandOff(start.str(), updater(), "/opt/kvta/kvta"), UpdateHandOff::Exit);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "已经为您准备好更新，是否现在更新？");
    EXPECT_EQ(boxes.asked[0].caption, "问题");
    EXPECT_EQ(boxes.asked[0].buttons, os::MessageBoxButtons::OkCancel);
    EXPECT_EQ(stubArguments(updater()), "/opt/kvta/kvta\n");
}

TEST_F(UpdateHandOffTest, CancelEndsTooAndKeepsThePackage)
{
    writeZipPackage();
    writeStub(updater());
    boxes.answers = {os::MessageBoxAnswer::Cancel};
    EXPECT_EQ(runUpdateHandOff(start.str(), updater(), "/opt/kvta/kvta"), UpdateHandOff::Exit);
    EXPECT_TRUE(fs::exists(packagePath()));
    os::sleepMs(100);
    EXPECT_FALSE(fs::exists(updater() + ".args"));
}

TEST_F(UpdateHandOffTest, MissingUpdaterRetryThenCancel)
{
    writeZipPackage();
    // Cancel: the program starts and the package stays.
    boxes.answers = {os::MessageBoxAnswer::Cancel};
    EXPECT_EQ(runUpdateHandOff(start.str(), updater(), "/p/kvta"), UpdateHandOff::Continue);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "无法找到以下升级文件：\n" + updater() + "\n升级失败！");
    EXPECT_EQ(boxes.asked[0].caption, "错误");
    EXPECT_EQ(boxes.asked[0].buttons, os::MessageBoxButtons::RetryCancel);
    EXPECT_TRUE(fs::exists(packagePath()));

    // Retry after the updater was put in place goes on to the question.
    boxes.asked.clear();
    boxes.answers = {os::MessageBoxAnswer::Retry, os::MessageBoxAnswer::Ok};
    boxes.before = [&](size_t index) {
        if (index == 0)
            writeStub(updater());
    };
    EXPECT_EQ(runUpdateHandOff(start.str(), updater(), "/p/kvta"), UpdateHandOff::Exit);
    EXPECT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(stubArguments(updater()), "/p/kvta\n");
}

TEST_F(UpdateHandOffTest, PackageThatIsNoZipIsDeletedSilently)
{
    fs::create_directories(packagePath().parent_path());
    testsupport::writeFileBytes(packagePath(), "not a zip archive");
    writeStub(updater());
    EXPECT_EQ(runUpdateHandOff(start.str(), updater(), "/p/kvta"), UpdateHandOff::Continue);
    EXPECT_FALSE(fs::exists(packagePath()));
    EXPECT_TRUE(boxes.asked.empty());
}

TEST_F(UpdateHandOffTest, CrashReportsAreOfferedOnceAndOkStartsTheUploader)
{
    const fs::path dump = start.path() / "dump";
    fs::create_directories(dump);
    const std::string name = "DumpV2600_1-20261216-101010_u.dmp";
    testsupport::writeFileBytes(dump / name, "report");
    testsupport::writeFileBytes(dump / (name + ".ask"), "");
    const fs::path uploader = programs.path() / "dump.exe";
    writeStub(uploader);
    boxes.answers = {os::MessageBoxAnswer::Ok};
    offerCrashReports(start.str(), uploader.string());
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].caption, "问题");
    EXPECT_EQ(boxes.asked[0].text.substr(0, 12), "程序发生");
    EXPECT_EQ(stubArguments(uploader), name + "\ndump\n");

    offerCrashReports(start.str(), uploader.string());
    EXPECT_EQ(boxes.asked.size(), 1u);
    EXPECT_TRUE(fs::exists(dump / name));
}

}  // namespace
}  // namespace zel
