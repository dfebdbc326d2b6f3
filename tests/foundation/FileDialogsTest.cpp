/*
 * Runs the file, Excel and folder dialogs against a scripted backend that hands out prepared
 * answers and records the requests in asked. Answers are used in order, one for every dialog
 * shown, and nullopt stands for a cancelled dialog. The tests then compare requests, returned
 * paths, lastDialogFolder and stored settings, because one dialog's choice can decide where the
 * next one opens.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSupport.h"
#include "foundation/CurrentUser.h"
#include "foundation/EngineNames.h"
#include "foundation/FileDialogs.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "os/FileDialog.h"

namespace zel {
namespace {

class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        setStartupFolderForTesting(start.str());
        globalSettings.clear();
        userSettings.clear();
        setCurrentUserName("tester");
        lastDialogFolder.clear();
        os::setFileDialogBackend(&script);
        setDialogResyncHook([this] { ++resyncs; });
    }
    void TearDown() override
    {
        // Backend and hook point into this fixture, so both are detached before it is destroyed.
        os::setFileDialogBackend(nullptr);
        setDialogResyncHook(nullptr);
        lastDialogFolder.clear();
        globalSettings.clear();
        userSettings.clear();
    }

    testsupport::TempDir start;
    os::ScriptedFileDialogs script;
    int resyncs = 0;
};

TEST_F(FileDialogs, StartFolderIsGivenThenLastChoiceThenDesktop)
{
    // The literal holds description and pattern, both ended by a zero, and a final zero: 20 + 1 +
    // 6 + 2 = 29 bytes. Without the explicit length the string would stop at the first zero.
    const std::string filter("KVTX Project(*.kvtx)\0*.kvtx\0\0", 29);
    std::string path;
    script.answers = {std::vector<std::string>{"/data/p/a.kvtx"}, std::nullopt, std::vector<std::string>{"/x/b.kvtx"}};
    EXPECT_TRUE(showFileDialog(filter, path, true, nullptr));
    EXPECT_EQ(path, "/data/p/a.kvtx");
    EXPECT_EQ(lastDialogFolder, "/data/p");
    EXPECT_FALSE(showFileDialog(filter, path, false, nullptr));  // cancelled: nothing changes
    EXPECT_EQ(lastDialogFolder, "/data/p");
    EXPECT_TRUE(showFileDialog(filter, path, false, "/given"));
    // Two of the three dialogs ended with a choice; the cancelled one does not call the hook.
    EXPECT_EQ(resyncs, 2);

    ASSERT_EQ(script.asked.size(), 3u);
    const char* home = std::getenv("HOME");
    // The fixture leaves HOME alone, so the expected folder is built from the real one.
    EXPECT_EQ(script.asked[0].startFolder, std::string(home ? home : "/") + "/Desktop");
    EXPECT_EQ(script.asked[0].kind, os::FileDialogRequest::Kind::Save);
    ASSERT_EQ(script.asked[0].filters.size(), 1u);
    EXPECT_EQ(script.asked[0].filters[0].description, "KVTX Project(*.kvtx)");
    EXPECT_EQ(script.asked[0].filters[0].patterns, "*.kvtx");
    EXPECT_EQ(script.asked[1].startFolder, "/data/p");
    EXPECT_EQ(script.asked[2].startFolder, "/given");
}

TEST_F(FileDialogs, ExcelWorkbooksOneOrSeveralAndAFolderIsRefused)
{
    std::vector<std::string> paths;
    script.answers = {std::vector<std::string>{"/w/one.xlsx"},
                      std::vector<std::string>{"/w/a.xlsx", "/w/b.xls", "/w/c.xlsx"},
                      std::vector<std::string>{start.str()}};
    EXPECT_TRUE(showExcelFilesDialog(paths, nullptr));
    EXPECT_TRUE(showExcelFilesDialog(paths, nullptr));
    // Paths are appended, not replaced: one from the first dialog and three from the second. The
    // refused folder then leaves the four as they are.
    EXPECT_EQ(paths, (std::vector<std::string>{"/w/one.xlsx", "/w/a.xlsx", "/w/b.xls", "/w/c.xlsx"}));
    EXPECT_FALSE(showExcelFilesDialog(paths, nullptr));
    EXPECT_EQ(paths.size(), 4u);
    EXPECT_TRUE(script.asked[0].multiple);
    EXPECT_EQ(script.asked[0].filters[0].patterns, "*.xlsx;*.xls");
    EXPECT_EQ(lastDialogFolder, "/w");
}

TEST_F(FileDialogs, FolderPickerOpensOnTheStoredFolderAndStoresTheChoice)
{
    std::string folder;
    script.answers = {std::vector<std::string>{"/projects/2026"}, std::nullopt};
    EXPECT_TRUE(browseForProjectFolder(folder, "选择验证目录"));
    EXPECT_EQ(folder, "/projects/2026");
    EXPECT_EQ(getSettingValue("tester", "PathProjectSave"), "/projects/2026");
    EXPECT_EQ(lastDialogFolder, "/projects/2026");
    EXPECT_FALSE(browseForProjectFolder(folder, "选择文件保存位置"));
    ASSERT_EQ(script.asked.size(), 2u);
    // Settings were cleared, so the first request has no folder; the second gets the one stored
    // for the user tester by the first choice.
    EXPECT_EQ(script.asked[0].startFolder, "");
    EXPECT_EQ(script.asked[1].startFolder, "/projects/2026");
    EXPECT_EQ(script.asked[1].title, "选择文件保存位置");
    EXPECT_EQ(script.asked[1].kind, os::FileDialogRequest::Kind::Folder);
}

}  // namespace
}  // namespace zel
