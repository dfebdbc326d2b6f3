#include <gtest/gtest.h>

#include <cstdlib>

#include "os/FileDialog.h"

namespace {

TEST(FileDialogTest, ZenityArgumentsByKind)
{
    os::FileDialogRequest save;
    save.kind = os::FileDialogRequest::Kind::Save;
    save.title = "另存为";
    save.startFolder = "/home/u/projects";
    save.filters = {{"KVTX Project(*.kvtx)", "*.kvtx"}};
    EXPECT_EQ(os::zenityArguments(save),
              (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite", "--title=另存为",
                                        "--filename=/home/u/projects/", "--file-filter=KVTX Project(*.kvtx) | *.kvtx"}));

    os::FileDialogRequest excel;
    excel.multiple = true;
    excel.filters = {{"*.xlsx | *.xls", "*.xlsx;*.xls"}};
    EXPECT_EQ(os::zenityArguments(excel),
              (std::vector<std::string>{"--file-selection", "--multiple", "--separator=\n",
                                        "--file-filter=*.xlsx | *.xls | *.xlsx *.xls"}));

    os::FileDialogRequest folder;
    folder.kind = os::FileDialogRequest::Kind::Folder;
    folder.multiple = true;  // ignored: a folder picker picks one
    EXPECT_EQ(os::zenityArguments(folder), (std::vector<std::string>{"--file-selection", "--directory"}));
}

TEST(FileDialogTest, ScriptedBackendAndEnvironmentScript)
{
    os::ScriptedFileDialogs script;
    script.answers = {std::vector<std::string>{"/p/a.kvtx"}, std::nullopt};
    os::setFileDialogBackend(&script);
    EXPECT_EQ(os::runFileDialog({}), (std::vector<std::string>{"/p/a.kvtx"}));
    EXPECT_FALSE(os::runFileDialog({}).has_value());
    os::setFileDialogBackend(nullptr);

    setenv("KVTA_DIALOG_ANSWERS", "/p/b.kvtx||/p/c.kvtx", 1);
    EXPECT_EQ(os::runFileDialog({}), (std::vector<std::string>{"/p/b.kvtx"}));
    EXPECT_FALSE(os::runFileDialog({}).has_value());
    EXPECT_EQ(os::runFileDialog({}), (std::vector<std::string>{"/p/c.kvtx"}));
    EXPECT_FALSE(os::runFileDialog({}).has_value());  // used up: cancels, never a real dialog
    unsetenv("KVTA_DIALOG_ANSWERS");
}

TEST(FileDialogTest, DesktopFolderIsAnAbsoluteFolder)
{
    const std::string desktop = os::desktopFolder();
    ASSERT_FALSE(desktop.empty());
    EXPECT_EQ(desktop.front(), '/');
    EXPECT_EQ(desktop.back(), '/');
}

}  // namespace
