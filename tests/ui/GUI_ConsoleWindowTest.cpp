// The console bound to its windows on the null renderer with the real font: messages and their
// wrapping, the list limit, scrolling and drawing of the visible lines, progress, and the command
// line typed through the input adapter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTestFixture.h"
#include "ui/GUI_Console.h"

namespace zel {
namespace {

using testsupport::ceguiText;

std::u32string u32(const std::string& utf8)
{
    const CEGUI::String s = ceguiText(utf8);
    return std::u32string(reinterpret_cast<const char32_t*>(s.ptr()), s.length());
}

std::string utf8(const CEGUI::String& s) { return std::string(s.c_str()); }

std::string utf8(const std::u32string& text)
{
    CEGUI::String s;
    s.resize(text.size());
    std::copy(text.begin(), text.end(), s.ptr());
    return s.c_str();
}

class ConsoleWindow : public testsupport::GuiTestFixture {
protected:
    void SetUp() override
    {
        GuiTestFixture::SetUp();
        consoleRoot = make("DefaultWindow", 0, 400, 600, 160);
        console.attach(consoleRoot, nullptr);
        console.commandHandler = [this](const std::string& command) { commands.push_back(command); };
    }

    // Width in pixels of a text without markup, in the message area's font.
    float advance(const std::u32string& text) const
    {
        const CEGUI::Font* font = console.textWindow()->getFont();
        float w = 0;
        for (char32_t c : text)
            w += font->getGlyphData(CEGUI::utf32(c))->getAdvance();
        return w;
    }
    float areaWidth() const { return console.textWindow()->getPixelSize().d_width; }
    CEGUI::Editbox& line() const { return static_cast<CEGUI::Editbox&>(*console.inputLine()); }
    CEGUI::Scrollbar& bar() const { return static_cast<CEGUI::Scrollbar&>(*console.scrollBar()); }

    // Types into the command line through the adapter, the line having the keyboard.
    void typeLine(const std::string& text)
    {
        line().activate();
        line().setCaretIndex(line().getText().length());
        type(u32(text));
    }

    GUI_Console console;
    CEGUI::Window* consoleRoot = nullptr;
    std::vector<std::string> commands;
};

TEST_F(ConsoleWindow, WindowsAndPromptAfterAttach)
{
    for (const char* name : {"consol_text", "input_text", "ProgressBar", "ProgressBar/progress_text",
                             "StaticImage/VerticalScrollbar"})
        EXPECT_TRUE(consoleRoot->isChild(name)) << name;
    EXPECT_EQ(console.prompt(), "<命令>  ");
    EXPECT_EQ(console.inputText(), "<命令>  ");
    EXPECT_FALSE(console.progressBar()->isVisible());
    EXPECT_GT(console.visibleLines(), 2);
}

TEST_F(ConsoleWindow, MessagesAreComposedWithTheirLevelPrefixAndColour)
{
    struct Case {
        std::string text;
        int level;
        std::string colour;
        bool kept;
        std::string raw;
    };
    const Case cases[] = {
        {"保存成功", 1, "FF000000", true, "[colour='FF008F00']【成功】[colour='FF000000']保存成功"},
        {"注意这里", 0, "FF123456", true, "[colour='FF8F8F00']【注意】[colour='FF123456']注意这里"},
        {"失败", 2, "FF000000", true, "[colour='FF8F0000']【错误】[colour='FF000000']失败"},
        {"提示", 3, "FF000000", true, "[colour='FF8F8F8F']【提示】[colour='FF000000']提示"},
        {"调试", 4, "FF000000", false, ""},
        {"", 1, "FF000000", false, ""},
    };
    for (const Case& c : cases) {
        const size_t before = console.entries().size();
        const int32_t linesBefore = console.totalLines();
        console.print(c.text, c.level, c.colour);
        ASSERT_EQ(console.entries().size(), before + (c.kept ? 1 : 0)) << c.text;
        if (!c.kept) {
            EXPECT_EQ(console.totalLines(), linesBefore);
            continue;
        }
        EXPECT_EQ(console.rawTexts().back(), u32(c.raw));
        EXPECT_EQ(console.entries().back().text, c.text);
        EXPECT_EQ(console.entries().back().lineCount, 1);
        EXPECT_EQ(console.totalLines(), linesBefore + 1);
    }
    // The area shows them from the next frame.
    console.drainPending();
    EXPECT_NE(utf8(console.textWindow()->getText()).find("保存成功"), std::string::npos);
}

TEST_F(ConsoleWindow, AreaFollowsOncePerFrameOrWhenItIsDrawn)
{
    console.print("第一条", 3, "FF000000");
    console.drainPending();
    console.print("第二条", 3, "FF000000");
    EXPECT_EQ(utf8(console.textWindow()->getText()).find("第二条"), std::string::npos) << "not before the frame";
    sGui->draw(mWindow);
    EXPECT_NE(utf8(console.textWindow()->getText()).find("第二条"), std::string::npos) << "drawing brings it";
    console.print("第三条", 3, "FF000000");
    console.drainPending();
    EXPECT_NE(utf8(console.textWindow()->getText()).find("第三条"), std::string::npos);
}

using ConsoleLifetime = testsupport::GuiTestFixture;

TEST_F(ConsoleLifetime, WindowsOutlivingTheConsoleNoLongerCallIt)
{
    CEGUI::Window* root = make("DefaultWindow", 0, 0, 400, 120);
    {
        GUI_Console shortLived;
        shortLived.attach(root, nullptr);
        shortLived.print("消息", 3, "FF000000");
    }
    EXPECT_EQ(GUI_Console::globalConsole(), nullptr);
    root->setSize(CEGUI::USize(CEGUI::UDim(0, 300), CEGUI::UDim(0, 100)));
    sGui->draw(mWindow);
    static_cast<CEGUI::Scrollbar*>(root->getChild("StaticImage/VerticalScrollbar"))->setScrollPosition(1);
    root->getChild("input_text")->activate();
    key(CEGUI::Key::Return);
}

TEST_F(ConsoleLifetime, ADetachedConsoleForgetsTheWindowsOfItsOldRoot)
{
    // The main window hands its console root back before it goes (rebuilt, or torn down); the
    // console must not print into the windows that die with it.
    CEGUI::Window* root = make("DefaultWindow", 0, 0, 400, 120);
    GUI_Console console;
    console.attach(root, nullptr);
    ASSERT_NE(console.textWindow(), nullptr);
    console.attach(nullptr, nullptr);
    EXPECT_EQ(console.textWindow(), nullptr);
    EXPECT_EQ(console.inputLine(), nullptr);
    EXPECT_EQ(console.progressBar(), nullptr);
    CEGUI::WindowManager::getSingleton().destroyWindow(root);
    VORN::GuiSystem::freeDeadWindows();
    console.print("主窗口重建时的消息", 2, "FF000000");
    console.setProgress(0.5f);
    console.drainPending();
    // Attached to a new root, it works on its new windows.
    CEGUI::Window* again = make("DefaultWindow", 0, 0, 400, 120);
    console.attach(again, nullptr);
    ASSERT_NE(console.textWindow(), nullptr);
    EXPECT_EQ(console.textWindow()->getParent(), again);
    console.print("新窗口中的消息", 3, "FF000000");
    console.drainPending();
    EXPECT_NE(utf8(console.textWindow()->getText()).find("新窗口中的消息"), std::string::npos);
}

TEST_F(ConsoleWindow, LongMessagesAreBrokenAndTagsTakeNoWidth)
{
    const std::u32string unit = U"墙体编号";
    std::u32string text;
    while (advance(text) < areaWidth() * 2.5f)
        text += unit;
    const std::string plain = utf8(text);
    console.print(plain, 3, "FF000000");
    const ConsoleEntry& e = console.entries().back();
    EXPECT_GE(e.lineCount, 3);
    // Every line fits (markup takes no width), and is broken only where the next character would
    // not fit.
    std::vector<std::u32string> lines(1);
    for (size_t i = 0; i < e.wrapped.size(); ++i) {
        if (e.wrapped[i] == U'[') {
            i = e.wrapped.find(U']', i);
            continue;
        }
        if (e.wrapped[i] == U'\n')
            lines.emplace_back();
        else
            lines.back() += e.wrapped[i];
    }
    ASSERT_EQ(int(lines.size()), e.lineCount);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_LE(advance(lines[i]), areaWidth()) << i;
        EXPECT_GT(advance(lines[i] + lines[i + 1].substr(0, 1)), areaWidth()) << i;
    }
    // A colour tag inside the text changes nothing about the breaks.
    console.print("[colour='FFFF0000']" + plain, 3, "FF000000");
    EXPECT_EQ(console.entries().back().lineCount, e.lineCount);
}

TEST_F(ConsoleWindow, TheOldestMessageGoesWhenTheListIsFull)
{
    std::u32string longText;
    while (advance(longText) < areaWidth() * 1.5f)
        longText += U"x";
    console.print(utf8(longText), 0, "FF000000");
    const int32_t firstLines = console.entries().front().lineCount;
    ASSERT_EQ(firstLines, 2);
    for (size_t i = 1; i < GUI_Console::kMaxEntries; ++i)
        console.print("m" + std::to_string(i), 0, "FF000000");
    const int32_t total = console.totalLines();
    console.print("last", 0, "FF000000");
    console.drainPending();
    EXPECT_EQ(console.entries().size(), GUI_Console::kMaxEntries);
    EXPECT_EQ(console.entries().front().text, "m1");
    EXPECT_EQ(console.totalLines(), total - firstLines + 1);
    EXPECT_EQ(console.rawTexts().size(), GUI_Console::kMaxEntries);
    // The view follows the newest message.
    EXPECT_FLOAT_EQ(bar().getScrollPosition(), float(console.totalLines() - console.visibleLines()));
    EXPECT_NE(utf8(console.textWindow()->getText()).find("last"), std::string::npos);
}

TEST_F(ConsoleWindow, DebugMessagesAndThumbTrackingLeaveTheViewAlone)
{
    for (int i = 0; i < 40; ++i)
        console.print("line " + std::to_string(i), 3, "FF000000");
    console.drainPending();
    bar().setScrollPosition(5);
    const CEGUI::String shown = console.textWindow()->getText();
    console.print("debug", 4, "FF000000");
    console.drainPending();
    EXPECT_FLOAT_EQ(bar().getScrollPosition(), 5.0f);
    EXPECT_EQ(console.textWindow()->getText(), shown);

    console.onThumbTrackStarted(CEGUI::WindowEventArgs(console.scrollBar()));
    console.print("while dragging", 3, "FF000000");
    console.drainPending();
    EXPECT_FLOAT_EQ(bar().getScrollPosition(), 5.0f);
    console.onThumbTrackEnded(CEGUI::WindowEventArgs(console.scrollBar()));
    console.print("after", 3, "FF000000");
    console.drainPending();
    EXPECT_FLOAT_EQ(bar().getScrollPosition(), float(console.totalLines() - console.visibleLines()));
}

TEST_F(ConsoleWindow, ViewInsideAThreeLineMessageStartsWithItsColourAndRemainingLines)
{
    for (int i = 0; i < 4; ++i)
        console.print("before " + std::to_string(i), 3, "FF000000");
    std::u32string longText;
    while (advance(longText) < areaWidth() * 2.5f)
        longText += U"y";
    console.print(utf8(longText), 3, "FF112233");
    ASSERT_EQ(console.entries().back().lineCount, 3);
    for (int i = 0; i < 40; ++i)
        console.print("after " + std::to_string(i), 3, "FF000000");
    console.drainPending();
    bar().setScrollPosition(5);  // four one-line messages and the first line of the long one hidden
    const std::string shown = utf8(console.textWindow()->getText());
    EXPECT_EQ(shown.rfind("[colour='FF112233']yyy", 0), 0u) << shown.substr(0, 60);
    // Its last two lines, then whole messages.
    const size_t first = shown.find('\n'), second = shown.find('\n', first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(shown.substr(second + 1).rfind("[colour='FF8F8F8F']【提示】[colour='FF000000']after 0", 0), 0u);
    int lines = 1;
    for (char c : shown)
        lines += c == '\n';
    EXPECT_EQ(lines, console.visibleLines());
    // The wheel scrolls one line: down shows newer lines.
    CEGUI::MouseEventArgs wheel(console.textWindow());
    wheel.wheelChange = -1;
    console.onWheel(wheel);
    EXPECT_FLOAT_EQ(bar().getScrollPosition(), 6.0f);
    wheel.wheelChange = 1;
    console.onWheel(wheel);
    EXPECT_FLOAT_EQ(bar().getScrollPosition(), 5.0f);
}

TEST_F(ConsoleWindow, ProgressIsClampedShownAndHiddenAtTheEnd)
{
    struct Case {
        float fraction;
        const char* text;
        bool barShown;
    };
    const Case cases[] = {{0.45f, "45.0%", true}, {1.5f, "100.0%", false}, {-1.0f, "0.0%", true}, {1.0f, "100.0%", false}};
    for (const Case& c : cases) {
        console.setProgress(c.fraction);
        EXPECT_EQ(utf8(console.progressText()->getText()), c.text) << c.fraction;
        EXPECT_EQ(console.progressBar()->isVisible(), c.barShown) << c.fraction;
    }
}

TEST_F(ConsoleWindow, CommandsOfTypedLines)
{
    struct Case {
        std::string line;  // the whole input line at Enter
        std::string command;
    };
    const Case cases[] = {
        {"<命令>  erase", "erase"},
        {"<命令>    move  \t", "move"},
        {"<命令>     ", "   "},  // only blanks: passed on unchanged
        {"<命令>  ", ""},
        // The prompt edited: the text after what the line still shares with the prompt, never past
        // the end of a line shorter than the prompt.
        {"<命", ""},
        {"<命x", "x"},
        {"", ""},
        {"copy", "copy"},
    };
    for (const Case& c : cases) {
        commands.clear();
        line().setText(ceguiText(c.line));
        line().activate();
        key(CEGUI::Key::Return);
        ASSERT_EQ(commands.size(), 1u) << c.line;
        EXPECT_EQ(commands[0], c.command) << c.line;
        EXPECT_EQ(console.inputText(), "<命令>  ") << "back to the prompt";
        // The echo shows the whole line literally, at level 3 in black.
        if (!c.line.empty()) {
            EXPECT_EQ(console.entries().back().text, c.line);
            EXPECT_EQ(console.entries().back().level, 3);
        }
    }
}

TEST_F(ConsoleWindow, SpaceBarRunsTheTypedKeyword)
{
    typeLine("zoom");
    EXPECT_EQ(console.inputText(), "<命令>  zoom");
    type(U" ");
    EXPECT_EQ(commands, (std::vector<std::string>{"zoom"}));
    EXPECT_EQ(console.entries().back().text, "<命令>  zoom");
    EXPECT_EQ(console.inputText(), "<命令>  ") << "the blank never enters the line";
    // Nothing typed: an empty command (the registry repeats the last one).
    typeLine("");
    type(U" ");
    EXPECT_EQ(commands, (std::vector<std::string>{"zoom", ""}));
}

TEST_F(ConsoleWindow, EchoAndOutsideTextAreShownLiterally)
{
    typeLine("a[colour='FFFF0000']b");
    key(CEGUI::Key::Return);
    EXPECT_EQ(commands, (std::vector<std::string>{"a[colour='FFFF0000']b"}));
    EXPECT_EQ(console.entries().back().text, "<命令>  a\\[colour='FFFF0000']b");

    struct Case {
        std::string text, escaped;
    };
    const Case cases[] = {{"layer[1]", "layer\\[1]"}, {"plain", "plain"}, {"[[", "\\[\\["}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(escapeConsoleMarkup(c.text), c.escaped);
}

TEST_F(ConsoleWindow, PromptCannotBeSelectedFromTheStart)
{
    typeLine("abc");
    line().setSelection(0, 5);
    EXPECT_EQ(line().getSelectionLength(), 0u);
    EXPECT_EQ(line().getCaretIndex(), line().getText().length());
    line().setSelection(7, 9);
    EXPECT_EQ(line().getSelectionLength(), 2u) << "a selection inside the typed text stays";
}

TEST_F(ConsoleWindow, PromptsAppendAndReset)
{
    console.setPrompt("指定第一点:");
    EXPECT_EQ(console.inputText(), "  指定第一点:");
    EXPECT_EQ(line().getCaretIndex(), line().getText().length());
    typeLine("12");
    console.appendPrompt("<正交 开>");
    EXPECT_EQ(console.prompt(), "  指定第一点:<正交 开>");
    EXPECT_EQ(console.inputText(), "  指定第一点:<正交 开>12");
    EXPECT_EQ(line().getCaretIndex(), u32("  指定第一点:<正交 开>").size());
    console.resetInput();
    EXPECT_EQ(console.inputText(), "  指定第一点:<正交 开>");
    console.setPrompt("");
    EXPECT_EQ(console.inputText(), "<命令>  ");
}

}  // namespace
}  // namespace zel
