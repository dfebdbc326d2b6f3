// The desktop clipboard of an overlay edit field, under a virtual X server: Ctrl+C and Ctrl+X
// pressed in the main window put the selection on the clipboard, where xclip reads it, and
// text that xclip put there is pasted by Ctrl+V. Needs xclip and an X display.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "XclipCheck.h"
#include "app/AppWindow.h"
#include "app/OverlayWiring.h"
#include "render/TextElement.h"
#include "render/overlay/GUIManager.h"

namespace zel {
namespace {

using xclipcheck::haveXclip;
using xclipcheck::readClipboardWithXclip;

// xclip holding a text on the clipboard, in the foreground, until stopped.
class XclipServer {
public:
    explicit XclipServer(const std::string& text)
    {
        int in[2];
        if (::pipe(in) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::close(in[1]);
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
            ::execlp("xclip", "xclip", "-selection", "clipboard", "-i", "-quiet", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        if (pid_ > 0 && ::write(in[1], text.data(), text.size()) != ssize_t(text.size()))
            stop();
        ::close(in[1]);
    }
    ~XclipServer() { stop(); }
    void stop()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Waits until the clipboard serves the text (xclip claims it a moment after reading it).
    bool serving(const std::string& text) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pid_ > 0 && std::chrono::steady_clock::now() < until) {
            char* held = SDL_GetClipboardText();
            const bool same = held && text == held;
            SDL_free(held);
            if (same)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    pid_t pid_ = -1;
};

class EditClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        if (!haveXclip())
            GTEST_SKIP() << "xclip is not installed";
        window = std::make_unique<AppWindow>();
        wiring = std::make_unique<OverlayWiring>(*window);
        wiring->start(nullptr, 1280, 720);
        GUIManager* gui = GUIManager::getSingletonPtr();
        ASSERT_NE(gui, nullptr);
        ASSERT_NE(gui->getDefaultFont(), nullptr);
        field = std::make_shared<TextElement>();
        field->setSize(100.0f, 10.0f);
        gui->addElement(field);
    }
    void TearDown() override
    {
        field.reset();
        wiring.reset();
        window.reset();
    }

    // Ctrl and a letter pressed and released in the main window.
    void ctrl(SDL_Scancode letter)
    {
        for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event event{};
            event.type = type;
            event.key.windowID = SDL_GetWindowID(window->mainSdlWindow());
            event.key.keysym.scancode = letter;
            event.key.keysym.mod = KMOD_LCTRL;
            window->handleEvent(event);
        }
    }

    std::unique_ptr<AppWindow> window;
    std::unique_ptr<OverlayWiring> wiring;
    std::shared_ptr<TextElement> field;
};

TEST_F(EditClipboard, CopyAndCutReachOtherPrograms)
{
    field->setText(VORN::UTFString(u"DBS1-67-3924-42 [colour='ffff0000']非预制"));
    field->setSelection(4, 10);
    ctrl(SDL_SCANCODE_C);
    EXPECT_EQ(readClipboardWithXclip(), "-67-39");
    EXPECT_EQ(field->text.asWStr(), u"DBS1-67-3924-42 [colour='ffff0000']非预制");

    // The selection's markup goes along; cutting removes it from the field.
    field->setSelection(15, 19);
    ctrl(SDL_SCANCODE_X);
    EXPECT_EQ(readClipboardWithXclip(), " [colour='ffff0000']非预制");
    EXPECT_EQ(field->text.asWStr(), u"DBS1-67-3924-42");
    EXPECT_EQ(field->selStart, 15);
}

TEST_F(EditClipboard, PasteTakesTextFromOtherPrograms)
{
    field->setText(VORN::UTFString(u"3F"));
    field->setSelection(1, 1);
    XclipServer xclip("-5[F]\\");
    ASSERT_TRUE(xclip.serving("-5[F]\\"));
    ctrl(SDL_SCANCODE_V);
    // Brackets and backslashes arrive escaped, so the field shows what was copied.
    EXPECT_EQ(field->text.asWStr(), u"3-5\\[F]\\\\F");
    EXPECT_EQ(field->selStart, 7);
    EXPECT_TRUE(field->textChanged);
}

TEST_F(EditClipboard, KeysWithoutAnEditingFieldAreLeftAlone)
{
    field->setText(VORN::UTFString(u"abc"));
    XclipServer xclip("xyz");
    ASSERT_TRUE(xclip.serving("xyz"));
    ctrl(SDL_SCANCODE_V);
    EXPECT_EQ(field->text.asWStr(), u"abc");
    EXPECT_FALSE(field->textChanged);
}

}  // namespace
}  // namespace zel
