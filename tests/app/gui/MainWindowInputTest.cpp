// The main window's input with the real GUI: characters and Backspace/Return that no GUI box takes
// reach the console's command line, global keyboard listeners come before the window's own, and
// the search panel and Delete of the main dialog. Label app_gui.
#include <cstring>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "ui/GUI_Main.h"

namespace zel {
namespace {

struct MainWindowInput : ShellFixture {
    void SetUp() override
    {
        ShellFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window->setHandlers({nullptr, nullptr, [] { return GUI_Main::getSingletonPtr()->isVisible(); }});
        console.commandHandler = [this](const std::string& line) { commands.push_back(line); };
    }
    SDL_Event text(const char* utf8) const
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = SDL_GetWindowID(window->mainSdlWindow());
        std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
        return event;
    }
    SDL_Event key(bool down, SDL_Scancode scancode, uint16_t mods = 0) const
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = SDL_GetWindowID(window->mainSdlWindow());
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = mods;
        return event;
    }
    void press(SDL_Scancode scancode)
    {
        window->handleEvent(key(true, scancode));
        window->handleEvent(key(false, scancode));
    }
    std::vector<std::string> commands;
};

TEST_F(MainWindowInput, TypedLineGoesToTheConsoleCommandLine)
{
    // Typed over the window (no box has the keyboard): the first character activates the
    // console's input line and reaches it once its event returned, the rest follow in order.
    window->handleEvent(text("line墙"));
    EXPECT_EQ(console.commandLine(), "line墙");
    // The main dialog shows the line in the console's input line.
    GUI_Main::getSingletonPtr()->update(0.016f);
    CEGUI::Window* input = GUI_Main::getSingletonPtr()->rootWindow()->getChildRecursive("input_text");
    ASSERT_NE(input, nullptr);
    const std::string shown(reinterpret_cast<const char*>(input->getText().c_str()));
    EXPECT_EQ(shown.substr(shown.size() - std::string("line墙").size()), "line墙") << shown;
    press(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(console.commandLine(), "line") << "a whole character goes";
    press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(commands, (std::vector<std::string>{"line"}));
    EXPECT_EQ(console.commandLine(), "");
    // A blank submits the line too and never enters it.
    window->handleEvent(text("dist "));
    EXPECT_EQ(commands, (std::vector<std::string>{"line", "dist"}));
    EXPECT_EQ(console.commandLine(), "");

    // With the main dialog hidden the line takes nothing.
    GUI_Main::getSingletonPtr()->setVisible(false);
    window->handleEvent(text("y"));
    EXPECT_EQ(console.commandLine(), "");
    GUI_Main::getSingletonPtr()->setVisible(true);

    // A box of the main window with the keyboard takes the characters instead.
    CEGUI::Window* box = CEGUI::WindowManager::getSingleton().createWindow("centre/Editbox", "");
    GUI_Main::getSingletonPtr()->rootWindow()->addChild(box);
    box->activate();
    window->handleEvent(text("z"));
    EXPECT_EQ(console.commandLine(), "");
    EXPECT_EQ(std::string(box->getText().c_str()), "z");
    CEGUI::WindowManager::getSingleton().destroyWindow(box);
}

struct Listener : KeyboardListener {
    std::string name;
    bool consume = false;
    std::vector<std::string>* trace = nullptr;
    bool keyPressed(const SDL_KeyboardEvent&) override
    {
        trace->push_back(name + " down");
        return consume;
    }
    bool keyReleased(const SDL_KeyboardEvent&) override
    {
        trace->push_back(name + " up");
        return consume;
    }
};

TEST_F(MainWindowInput, GlobalListenersComeFirstAndTheFirstTrueConsumes)
{
    std::vector<std::string> trace;
    Listener a, b, own;
    a.name = "a", b.name = "b", own.name = "own";
    a.trace = b.trace = own.trace = &trace;
    window->keyboardListeners = {&a, &b};
    window->mainKeyboardListeners = {&own};
    press(SDL_SCANCODE_Q);
    EXPECT_EQ(trace, (std::vector<std::string>{"a down", "b down", "own down", "a up", "b up", "own up"}));

    trace.clear();
    a.consume = true;
    press(SDL_SCANCODE_Q);
    EXPECT_EQ(trace, (std::vector<std::string>{"a down", "a up"}));

    // While a text box has the keyboard, key-downs reach no listener.
    trace.clear();
    window->textEntryActive = true;
    press(SDL_SCANCODE_Q);
    EXPECT_EQ(trace, (std::vector<std::string>{"a up"}));
    window->textEntryActive = false;
    window->keyboardListeners.clear();
    window->mainKeyboardListeners.clear();
}

TEST_F(MainWindowInput, SearchPanelAndDeleteOfTheMainDialog)
{
    GUI_Main& main = *GUI_Main::getSingletonPtr();
    EXPECT_FALSE(main.searchPanelVisible());
    main.showSearchPanel();
    EXPECT_TRUE(main.searchPanelVisible());

    std::vector<std::string> run;
    bool busy = false;
    main.runCommand = [&](const std::string& name) { run.push_back(name); };
    main.commandBusy = [&] { return busy; };
    main.eraseSelection();
    EXPECT_TRUE(run.empty()) << "nothing selected";
    main.selection.labels.push_back(nullptr);
    busy = true;
    main.eraseSelection();
    EXPECT_TRUE(run.empty()) << "a command is busy";
    busy = false;
    main.eraseSelection();
    EXPECT_EQ(run, (std::vector<std::string>{"erase"}));
    main.selection.clear();
    main.runCommand = nullptr;
    main.commandBusy = nullptr;
}

// An unchanged main window is not drawn again; a new console line or an uncovered window is.
TEST_F(MainWindowInput, UnchangedMainWindowIsNotRedrawn)
{
    auto frame = [this] {
        shell->updateInput(0.016f);
        shell->drawGui();
    };
    for (int i = 0; i < 3; ++i)
        frame();
    const int drawn = window->mainDrawCount();
    EXPECT_GT(drawn, 0);
    frame();
    frame();
    EXPECT_EQ(window->mainDrawCount(), drawn);

    console.print("新的一行", 1, "FF000000");
    frame();
    EXPECT_EQ(window->mainDrawCount(), drawn + 1);
    window->handleEvent([this] {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(window->mainSdlWindow());
        event.window.event = SDL_WINDOWEVENT_EXPOSED;
        return event;
    }());
    frame();
    EXPECT_EQ(window->mainDrawCount(), drawn + 2);
}

struct UserListener : UserEventListener {
    std::string name;
    std::vector<std::string>* trace = nullptr;
    void userEvent(const SDL_UserEvent& event) override { trace->push_back(name + " " + std::to_string(event.code)); }
};

// A modal dialog's window takes all input; user events go to the main window's listeners, then
// to those of every view window, and none while a window is exclusive.
TEST_F(MainWindowInput, ExclusiveWindowTakesAllInputAndUserEventsReachEveryWindow)
{
    ViewWindow* view = window->createViewWindow("c", "KVTA-模态", dialog.get(), 100, 100, 300, 200);
    ASSERT_NE(view, nullptr);
    std::vector<std::string> trace;
    Listener mainOwn, viewOwn;
    mainOwn.name = "main", viewOwn.name = "view";
    mainOwn.trace = viewOwn.trace = &trace;
    window->mainKeyboardListeners = {&mainOwn};
    view->keyboardListeners = {&viewOwn};
    UserListener mainUser, viewUser;
    mainUser.name = "main", viewUser.name = "view";
    mainUser.trace = viewUser.trace = &trace;
    window->mainUserEventListeners = {&mainUser};
    view->userEventListeners = {&viewUser};

    SDL_Event user{};
    user.type = SDL_USEREVENT;
    user.user.code = 7;
    window->handleEvent(user);
    EXPECT_EQ(trace, (std::vector<std::string>{"main 7", "view 7"}));

    trace.clear();
    SDL_Event viewKey = key(true, SDL_SCANCODE_Q);
    viewKey.key.windowID = SDL_GetWindowID(view->sdlWindow);
    window->handleEvent(viewKey);
    window->handleEvent(key(true, SDL_SCANCODE_Q));
    EXPECT_EQ(trace, (std::vector<std::string>{"view down", "main down"}));

    trace.clear();
    window->exclusiveWindow = view;
    window->handleEvent(key(true, SDL_SCANCODE_Q));
    window->handleEvent(text("m"));
    window->handleEvent(user);
    window->handleEvent(viewKey);
    EXPECT_EQ(trace, (std::vector<std::string>{"view down"}));
    EXPECT_EQ(console.commandLine(), "");

    window->exclusiveWindow = nullptr;
    window->mainKeyboardListeners.clear();
    window->mainUserEventListeners.clear();
    window->releaseViewWindow(&view);
}

}  // namespace
}  // namespace zel
