// Opening a text file in the desktop's program for text: the program set for "text/plain" is
// looked up as xdg-open looks it up (xdg-mime over the XDG folders of a temporary home), and one
// that runs in a terminal is refused rather than handed to xdg-open, which would look for a
// terminal emulator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "os/OpenFile.h"

namespace {

namespace fs = std::filesystem;

TEST(OpenTextFile, TerminalKeyOfTheDesktopEntryGroup)
{
    const std::pair<const char*, bool> cases[] = {
        {"[Desktop Entry]\nName=Vim\nExec=vim %F\nTerminal=true\n", true},
        {"[Desktop Entry]\nExec=mousepad %F\nTerminal=false\n", false},
        {"[Desktop Entry]\nExec=gedit %U\n", false},
        {"[Desktop Entry]\n  Terminal = true \r\n", true},
        {"# Terminal=true\n[Desktop Entry]\nExec=x\n", false},
        // A key of another group is not the entry's.
        {"[Desktop Entry]\nExec=x\n[Desktop Action new]\nTerminal=true\n", false},
        {"", false},
    };
    for (const auto& [text, terminal] : cases)
        EXPECT_EQ(os::desktopEntryNeedsTerminal(text), terminal) << text;
}

// A home of its own: the desktop entry "kvtatest-editor.desktop" set for plain text.
class TextHandlerHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                                 "XDG_CURRENT_DESKTOP", "HOME"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        fs::create_directories(home.path() / "data/applications");
        fs::create_directories(home.path() / "config");
        fs::create_directories(home.path() / "none");
        ::setenv("HOME", home.str().c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (home.path() / "none").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (home.path() / "none").c_str(), 1);
        ::unsetenv("XDG_CURRENT_DESKTOP");
        testsupport::writeFileBytes(home.path() / "config/mimeapps.list",
                                    "[Default Applications]\ntext/plain=kvtatest-editor.desktop\n");
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    void writeEntry(const std::string& text)
    {
        testsupport::writeFileBytes(home.path() / "data/applications/kvtatest-editor.desktop", text);
    }

    testsupport::TempDir home;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(TextHandlerHome, TheEntryIsFoundInTheDataHome)
{
    EXPECT_EQ(os::textHandlerEntry(), "");
    writeEntry("[Desktop Entry]\nType=Application\nExec=/bin/true %f\n");
    EXPECT_EQ(os::textHandlerEntry(), (home.path() / "data/applications/kvtatest-editor.desktop").string());
}

TEST_F(TextHandlerHome, AProgramInATerminalOrNoneIsRefused)
{
    const fs::path file = home.path() / "hotkey.txt";
    testsupport::writeFileBytes(file, " m\tmove\n");
    // Set, but its entry is nowhere.
    EXPECT_FALSE(os::openTextFile(file.string()));
    writeEntry("[Desktop Entry]\nType=Application\nExec=vim %F\nTerminal=true\n");
    EXPECT_FALSE(os::openTextFile(file.string()));
    // Relative paths never reach a program.
    writeEntry("[Desktop Entry]\nType=Application\nExec=/bin/true %f\n");
    EXPECT_FALSE(os::openTextFile("hotkey.txt"));
}

}  // namespace
