// The main window's input with the program's CEGUI context present, under a virtual X server:
// the overlay is asked first. Clipboard keys and every other press go to a label being edited
// and never reach CEGUI (an active CEGUI edit box keeps its text); with no label being edited
// they reach CEGUI as before. The pointer: a press on a standalone label starts editing there
// and a drag selects; moving over the open drop list highlights the option under the pointer
// and a click picks it.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <CEGUI/CEGUI.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ShellFixture.h"
#include "TestSupport.h"
#include "XclipCheck.h"
#include "app/AppShell.h"
#include "app/AppWindow.h"
#include "app/GraphicsSystem.h"
#include "app/OverlayWiring.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "render/TextElement.h"
#include "render/overlay/DropList.h"
#include "render/overlay/GUIManager.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "vorn/core/Math.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Ray.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using VORN::Vector3;

using xclipcheck::haveXclip;
using xclipcheck::readClipboardWithXclip;

// Counts the presses told to the main window's own listeners.
struct PressCounter : KeyboardListener {
    int presses = 0;
    bool keyPressed(const SDL_KeyboardEvent&) override
    {
        ++presses;
        return false;
    }
    bool keyReleased(const SDL_KeyboardEvent&) override { return false; }
};

class OverlayInputWithGui : public GraphicsSystemTest {
protected:
    void SetUp() override
    {
        GraphicsSystemTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(system->initialise());
        ASSERT_NE(window->mainRootWindow(), nullptr) << "no CEGUI context";
        gui = GUIManager::getSingletonPtr();
        ASSERT_NE(gui, nullptr);
        ASSERT_NE(gui->getDefaultFont(), nullptr);
        field = std::make_shared<TextElement>();
        field->setSpaceMode(1);
        field->setSize(100.0f, 10.0f);
        gui->addElement(field);
        window->mainKeyboardListeners.push_back(&counter);
    }
    void TearDown() override
    {
        if (!system)
            return;
        if (window)
            std::erase(window->mainKeyboardListeners, static_cast<KeyboardListener*>(&counter));
        if (editbox)
            CEGUI::WindowManager::getSingleton().destroyWindow(editbox);
        if (gui && field)
            gui->removeElement(field.get());
        field.reset();
        GraphicsSystemTest::TearDown();
    }

    // An active CEGUI edit box in the main window holding a text, the caret at its end.
    void makeEditbox(const char* text)
    {
        editbox = CEGUI::WindowManager::getSingleton().createWindow("centre/Editbox", "OverlayInputTestEditbox");
        editbox->setArea(CEGUI::URect(CEGUI::UDim(0, 10), CEGUI::UDim(0, 10), CEGUI::UDim(0, 300), CEGUI::UDim(0, 40)));
        editbox->setText(reinterpret_cast<const CEGUI::utf8*>(text));
        window->mainRootWindow()->addChild(editbox);
        editbox->activate();
        static_cast<CEGUI::Editbox*>(editbox)->setCaretIndex(editbox->getText().length());
    }
    std::string editboxText() const { return editbox->getText().c_str(); }

    void key(bool down, SDL_Scancode code, Uint16 mod = 0)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(window->mainSdlWindow());
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        e.key.keysym.mod = mod;
        window->handleEvent(e);
    }
    void press(SDL_Scancode code, Uint16 mod = 0)
    {
        key(true, code, mod);
        key(false, code, mod);
    }

    GUIManager* gui = nullptr;
    std::shared_ptr<TextElement> field;
    CEGUI::Window* editbox = nullptr;
    PressCounter counter;
};

TEST_F(OverlayInputWithGui, KeysGoToTheEditedLabelBeforeTheGui)
{
    makeEditbox("xyz");
    field->setText(VORN::UTFString(u"DBS1-67"));
    field->setSelection(7, 7);
    ASSERT_TRUE(field->editing);

    // Backspace: the label loses a character (on release), CEGUI's box keeps its text, and the
    // main window's own listeners hear nothing.
    press(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(field->text.asUTF8(), "DBS1-6");
    EXPECT_EQ(editboxText(), "xyz");
    EXPECT_EQ(counter.presses, 0);

    // Not editing: the same key reaches CEGUI.
    field->setEditing(false, false);
    press(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(field->text.asUTF8(), "DBS1-6");
    EXPECT_EQ(editboxText(), "xy");
    EXPECT_EQ(counter.presses, 1);
}

TEST_F(OverlayInputWithGui, KeysOfAnInputMethodCompositionStayWithIt)
{
    field->setText(VORN::UTFString(u"3F"));
    field->setSelection(2, 2);
    window->textEntryActive = true;
    window->compositionText = "ni";
    // Return commits the composition: pressed while composing, released after.
    key(true, SDL_SCANCODE_RETURN);
    window->compositionText.clear();
    key(false, SDL_SCANCODE_RETURN);
    EXPECT_EQ(field->text.asUTF8(), "3F");
    EXPECT_TRUE(field->editing);
    // Composition over: the label's keys again.
    press(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(field->text.asUTF8(), "3");
    window->textEntryActive = false;
}

TEST_F(OverlayInputWithGui, ClipboardKeysGoToTheEditedLabelBeforeTheGui)
{
    if (!haveXclip())
        GTEST_SKIP() << "xclip is not installed";
    makeEditbox("xyz");
    field->setText(VORN::UTFString(u"DBS1-67"));
    field->setSelection(0, 4);
    press(SDL_SCANCODE_C, KMOD_LCTRL);
    EXPECT_EQ(readClipboardWithXclip(), "DBS1");
    press(SDL_SCANCODE_X, KMOD_LCTRL);
    EXPECT_EQ(readClipboardWithXclip(), "DBS1");
    EXPECT_EQ(field->text.asUTF8(), "-67");
    // What Ctrl+X put there comes back with Ctrl+V.
    press(SDL_SCANCODE_V, KMOD_LCTRL);
    EXPECT_EQ(field->text.asUTF8(), "DBS1-67");
    EXPECT_EQ(editboxText(), "xyz");

    // Not editing: Ctrl+V is CEGUI's paste request; the label stays as it is.
    field->setEditing(false, false);
    field->textChanged = false;
    press(SDL_SCANCODE_V, KMOD_LCTRL);
    EXPECT_EQ(field->text.asUTF8(), "DBS1-67");
    EXPECT_FALSE(field->textChanged);
}

// World rays straight down the element's z axis at a point of its plane.
VORN::Ray rayAt(const GUIElement& element, float x, float y)
{
    const VORN::Matrix4 m = element.worldMatrix();
    const Vector3 at = m * Vector3(x, y, 0.0f);
    const Vector3 ahead = m * Vector3(x, y, -1.0f);
    return VORN::Ray(at + (at - ahead).normalisedCopy() * 5.0f, (ahead - at).normalisedCopy());
}

TEST_F(OverlayInputWithGui, PointerEditsLabelsAndPicksDropListOptions)
{
    OverlayWiring* wiring = nullptr;
    // The shell's wiring listens to the main window's pointer; its ray entry points are tested
    // directly (a window position needs the view's camera).
    for (MouseListener* listener : window->mainMouseListeners)
        if (auto* w = dynamic_cast<OverlayWiring*>(listener))
            wiring = w;
    ASSERT_NE(wiring, nullptr);

    field->setFontSize(10.0f);
    field->setText(VORN::UTFString(u"3F-5F"));
    field->updateLayout();
    ASSERT_FALSE(field->lines.empty());
    const TextLine line = field->lines[0];
    const float midY = (line.top + line.bottom) * 0.5f;

    // A press beside every element is not taken.
    EXPECT_FALSE(wiring->pointerPressed(rayAt(*field, line.right + 500.0f, midY)));
    EXPECT_FALSE(field->editing);
    // A press on the label starts editing there; a drag with the button held selects.
    EXPECT_TRUE(wiring->pointerPressed(rayAt(*field, line.left + 0.01f, midY)));
    EXPECT_TRUE(field->editing);
    EXPECT_EQ(field->selStart, 0);
    EXPECT_EQ(field->selEnd, 0);
    wiring->pointerMoved(rayAt(*field, line.right - 0.01f, midY), true);
    EXPECT_EQ(field->selStart, 0);
    EXPECT_EQ(field->selEnd, 5);

    field->showOptionList({"3F", "3-5F", "[x]"});
    TextListItem* list = gui->dropList.get();
    ASSERT_TRUE(list->visible);
    list->updateLayout();
    ASSERT_EQ(list->lines.size(), 3u);
    auto optionRay = [&](size_t i) {
        const TextLine& l = list->lines[i];
        return rayAt(*list, (l.left + l.right) * 0.5f, (l.top + l.bottom) * 0.5f);
    };
    // Hover highlights; not while the manager switches it off.
    wiring->pointerMoved(optionRay(1), false);
    EXPECT_EQ(list->selectedIndex, 1);
    gui->listHoverEnabled = false;
    wiring->pointerMoved(optionRay(2), false);
    EXPECT_EQ(list->selectedIndex, 1);
    gui->listHoverEnabled = true;
    // A click picks the option under the pointer: the opener takes it and the list closes.
    EXPECT_TRUE(wiring->pointerPressed(optionRay(2)));
    EXPECT_FALSE(list->visible);
    EXPECT_EQ(field->text.asWStr(), u"\\[x]");
    EXPECT_FALSE(field->editing);
}


// The same through the main window's mouse events: the ray under the pointer comes from the
// view's camera over the view's image inside the main window.
TEST_F(OverlayInputWithGui, MouseEventsOfTheMainWindowReachLabelsAndTheDropList)
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    ASSERT_NE(main, nullptr);
    main->update(0.0);  // the first frame lays the window out
    RenderPackage* package = main->currentPackage();
    ASSERT_NE(package, nullptr);
    const auto [left, top, viewWidth, viewHeight] = main->viewportPixelRect();
    const int width = int(viewWidth), height = int(viewHeight);
    ASSERT_GT(width, 0);
    // One world unit per pixel, looking down -Y: world x to the right, world -z up.
    package->resize(uint32_t(width), uint32_t(height));
    package->setViewWindow(float(width), float(height));

    field->setOrientation(VORN::Quaternion(VORN::Radian(-VORN::Math::HALF_PI), Vector3::UNIT_X));
    field->setPosition(Vector3(-100.0f, 1.0f, 0.0f));
    field->setFontSize(40.0f);
    field->setText(VORN::UTFString(u"3F-5F"));
    field->updateLayout();
    ASSERT_FALSE(field->lines.empty());
    const uint32_t mainId = SDL_GetWindowID(window->mainSdlWindow());
    auto pixelOf = [&](const GUIElement& e, float x, float y) {
        const Vector3 w = e.worldMatrix() * Vector3(x, y, 0.0f);
        return std::pair{int(std::lround(left + float(width) / 2 + w.x)),
                         int(std::lround(top + float(height) / 2 + w.z))};
    };
    auto mouse = [&](Uint32 type, std::pair<int, int> at, bool held) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = mainId;
            e.motion.x = at.first;
            e.motion.y = at.second;
            e.motion.state = held ? SDL_BUTTON_LMASK : 0;
        } else {
            e.button.windowID = mainId;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = at.first;
            e.button.y = at.second;
        }
        window->handleEvent(e);
    };
    const TextLine line = field->lines[0];
    const float midY = (line.top + line.bottom) * 0.5f;
    mouse(SDL_MOUSEBUTTONDOWN, pixelOf(*field, line.left + 2.0f, midY), true);
    EXPECT_TRUE(field->editing);
    EXPECT_EQ(field->selStart, 0);
    mouse(SDL_MOUSEMOTION, pixelOf(*field, line.right - 2.0f, midY), true);
    EXPECT_EQ(field->selEnd, 5);
    mouse(SDL_MOUSEBUTTONUP, pixelOf(*field, line.right - 2.0f, midY), false);

    field->showOptionList({"3F", "3-5F"});
    TextListItem* list = gui->dropList.get();
    list->updateLayout();
    ASSERT_EQ(list->lines.size(), 2u);
    const TextLine& second = list->lines[1];
    const auto option = pixelOf(*list, (second.left + second.right) * 0.5f, (second.top + second.bottom) * 0.5f);
    mouse(SDL_MOUSEMOTION, option, false);
    EXPECT_EQ(list->selectedIndex, 1);
    mouse(SDL_MOUSEBUTTONDOWN, option, true);
    mouse(SDL_MOUSEBUTTONUP, option, false);
    EXPECT_EQ(field->text.asWStr(), u"3-5F");
    EXPECT_FALSE(list->visible);
}

}  // namespace
}  // namespace zel
