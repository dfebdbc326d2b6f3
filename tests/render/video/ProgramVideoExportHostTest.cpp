// While a video is written, window input is suspended: only Esc and a close request act, and a
// close request is still there for the loop once the export has ended.
#include <gtest/gtest.h>

#include <SDL.h>

#include "building/ProgramVideoExportHost.h"

using namespace zel;

namespace {

// Only SDL's event subsystem is started, so no window is needed: each test pushes made-up events
// into the queue and looks at what takeCancelEvents() leaves there.
class ExportInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (SDL_Init(SDL_INIT_EVENTS) != 0)
            GTEST_SKIP() << "SDL events unavailable: " << SDL_GetError();
        // The queue belongs to the whole process, and an event left in it would upset the counts
        // from pending().
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    // SDL copies the event into its queue. A failed ASSERT here returns from this helper only; the
    // test itself runs on.
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    static SDL_Event key(SDL_Scancode code, uint32_t type = SDL_KEYDOWN)
    {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        return e;
    }
    // With a null array SDL_PeepEvents just counts the matching events and removes none.
    static int pending() { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT); }
};

TEST_F(ExportInputTest, OtherInputIsDroppedWithoutCancelling)
{
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    push(click);
    push(key(SDL_SCANCODE_A));
    push(key(SDL_SCANCODE_ESCAPE, SDL_KEYUP));  // a release alone does not cancel
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    push(text);
    EXPECT_FALSE(ProgramVideoExportHost::takeCancelEvents());
    EXPECT_EQ(pending(), 0);
    // Asked again on the now empty queue, it must still report no cancel.
    EXPECT_FALSE(ProgramVideoExportHost::takeCancelEvents());
}

TEST_F(ExportInputTest, EscCancelsAndIsTaken)
{
    push(key(SDL_SCANCODE_A));
    push(key(SDL_SCANCODE_ESCAPE));
    EXPECT_TRUE(ProgramVideoExportHost::takeCancelEvents());
    EXPECT_EQ(pending(), 0);
}

TEST_F(ExportInputTest, CloseCancelsAndStaysForTheLoop)
{
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    push(close);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_TRUE(ProgramVideoExportHost::takeCancelEvents());
    // Both requests must come back in the order they were pushed, the window's close before the
    // quit.
    SDL_Event e;
    ASSERT_EQ(SDL_PollEvent(&e), 1);
    EXPECT_EQ(e.type, uint32_t(SDL_WINDOWEVENT));
    EXPECT_EQ(e.window.event, SDL_WINDOWEVENT_CLOSE);
    ASSERT_EQ(SDL_PollEvent(&e), 1);
    EXPECT_EQ(e.type, uint32_t(SDL_QUIT));
}

}  // namespace
