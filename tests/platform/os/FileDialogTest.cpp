#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSupport.h"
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
                                        "--filename=/home/u/projects/", "--file-filter=KVTX Project(*.kvtx) | *.[kK][vV][tT][xX]"}));

    os::FileDialogRequest excel;
    excel.multiple = true;
    excel.filters = {{"*.xlsx | *.xls", "*.xlsx;*.xls"}};
    EXPECT_EQ(os::zenityArguments(excel),
              (std::vector<std::string>{"--file-selection", "--multiple", "--separator=\n",
                                        "--file-filter=*.xlsx | *.xls | *.[xX][lL][sS][xX] *.[xX][lL][sS]"}));

    os::FileDialogRequest folder;
    folder.kind = os::FileDialogRequest::Kind::Folder;
    folder.multiple = true;  // ignored: a folder picker picks one
    EXPECT_EQ(os::zenityArguments(folder), (std::vector<std::string>{"--file-selection", "--directory"}));
}

// The name a save dialog starts with sits in the start folder; one that carries a folder of its
// own is left out rather than let the dialog start elsewhere, and open dialogs take none.
TEST(FileDialogTest, SuggestedNameOfASaveDialog)
{
    struct Case {
        os::FileDialogRequest::Kind kind;
        const char* folder;
        const char* name;
        const char* filename;  // the --filename argument, "" for none
    } cases[] = {
        {os::FileDialogRequest::Kind::Save, "/home/u/projects", "sample.kvtx", "--filename=/home/u/projects/sample.kvtx"},
        {os::FileDialogRequest::Kind::Save, "", "新项目.kvtx", "--filename=新项目.kvtx"},
        {os::FileDialogRequest::Kind::Save, "/home/u", "../elsewhere/a.kvtx", "--filename=/home/u/"},
        {os::FileDialogRequest::Kind::Save, "", "/etc/a.kvtx", ""},
        {os::FileDialogRequest::Kind::Open, "/home/u", "sample.kvtx", "--filename=/home/u/"},
    };
    for (const Case& c : cases) {
        os::FileDialogRequest request;
        request.kind = c.kind;
        request.startFolder = c.folder;
        request.suggestedName = c.name;
        std::string filename;
        for (const std::string& arg : os::zenityArguments(request))
            if (arg.rfind("--filename=", 0) == 0)
                filename = arg;
        EXPECT_EQ(filename, c.filename) << c.folder << " + " << c.name;
    }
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

namespace {

// The dialog's filters list a program's saves whatever the letter case of the pattern or of the
// file name; checked with Python's case-sensitive shell-style matcher.
TEST(FileDialogTest, FiltersMatchWithoutRegardToCase)
{
    EXPECT_EQ(os::caseInsensitivePattern("*.Layout;"), "*.[lL][aA][yY][oO][uU][tT];");
    EXPECT_EQ(os::caseInsensitivePattern("*.[ch]"), "*.[ch]");
    EXPECT_EQ(os::caseInsensitivePattern("a_1?"), "[aA]_1?");
    const std::string script =
        "import fnmatch, sys\n"
        "for line in sys.stdin.read().splitlines():\n"
        "    pattern, name = line.split(' ')\n"
        "    print(int(fnmatch.fnmatchcase(name, pattern)))\n";
    struct Case {
        const char* pattern;
        const char* name;
        bool listed;
    };
    const Case cases[] = {{"*.Layout", "beams.layout", true}, {"*.Layout", "beams.LAYOUT", true},
                          {"*.layout", "beams.Layout", true}, {"*.DXF", "a2.dxf", true},
                          {"*.DWG", "a2.dxf", false},         {"*.Layout", "beams.layout.bak", false}};
    std::string input;
    std::string expected;
    for (const Case& c : cases) {
        input += os::caseInsensitivePattern(c.pattern) + " " + c.name + "\n";
        expected += c.listed ? "1\n" : "0\n";
    }
    std::string out;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", script}, &out, input), 0) << out;
    EXPECT_EQ(out, expected);
}

}  // namespace
