#include <gtest/gtest.h>

#include "app/CloseRequest.h"
#include "app/Shortcuts.h"

namespace zel {
namespace {

TEST(ShortcutsTest, FixedShortcutTable)
{
    constexpr uint16_t lctrl = 0x0040, rctrl = 0x0080, lshift = 0x0001, lalt = 0x0100, ralt = 0x0200;
    struct Case {
        int scancode;
        uint16_t mods;
        ShortcutAction action;
    };
    const Case cases[] = {
        {18, lctrl, ShortcutAction::OpenProject},
        {18, lctrl | lshift, ShortcutAction::None},
        {22, rctrl, ShortcutAction::SaveProject},
        {22, lctrl | ralt, ShortcutAction::SaveProjectAs},
        {22, lctrl | lalt | lshift, ShortcutAction::None},
        {22, 0, ShortcutAction::None},
        {29, lctrl, ShortcutAction::Undo},
        {29, lctrl | lshift, ShortcutAction::None},  // Ctrl+Shift+Z does nothing
        {29, lalt, ShortcutAction::Redo},
        {29, lalt | lctrl, ShortcutAction::None},
        {28, lctrl, ShortcutAction::Redo},
        {28, lctrl | lalt, ShortcutAction::None},
        {9, lctrl, ShortcutAction::ShowSearch},
        {76, 0, ShortcutAction::Delete},
        {76, lctrl | lshift | lalt, ShortcutAction::Delete},
        {4, lctrl, ShortcutAction::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortcutFor(c.scancode, c.mods), c.action) << c.scancode << " mods " << c.mods;
}

TEST(CloseRequestTest, OnlyASuccessfulSaveOrNoEndsAProgramWithUnsavedChanges)
{
    struct Case {
        bool unsaved;
        CloseAnswer answer;
        bool saveResult;
        bool ends;
        int asked, saved;
    };
    const Case cases[] = {
        {false, CloseAnswer::Cancel, false, true, 0, 0},
        {true, CloseAnswer::No, false, true, 1, 0},
        {true, CloseAnswer::Cancel, true, false, 1, 0},
        {true, CloseAnswer::Yes, true, true, 1, 1},
        {true, CloseAnswer::Yes, false, false, 1, 1},  // failed or cancelled save: keep running
    };
    for (const Case& c : cases) {
        int asked = 0, saved = 0;
        const bool ends = confirmCloseMainWindow(
            c.unsaved, [&] { ++asked; return c.answer; }, [&] { ++saved; return c.saveResult; });
        EXPECT_EQ(ends, c.ends);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(saved, c.saved);
    }
}

}  // namespace
}  // namespace zel
