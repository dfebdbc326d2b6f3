#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include "vorn/cegui/SdlKeyMap.h"

namespace VORN {
namespace {

TEST(SdlKeyMap, KeysGiveTheirDirectInputCodes)
{
    const std::pair<int, int> cases[] = {
        {SDL_SCANCODE_B, 48},       {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_ESCAPE, 1},
        {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_SPACE, 57}, {SDL_SCANCODE_LCTRL, 29},
        {SDL_SCANCODE_RCTRL, 157},  {SDL_SCANCODE_LALT, 56},   {SDL_SCANCODE_RALT, 184},
        {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_TAB, 15},  {SDL_SCANCODE_DELETE, 211},
        {SDL_SCANCODE_LEFT, 203},   {SDL_SCANCODE_HOME, 199},  {SDL_SCANCODE_F3, 61},
        {SDL_SCANCODE_F8, 66},      {SDL_SCANCODE_Z, 44},      {SDL_SCANCODE_1, 2},
        {SDL_SCANCODE_0, 11},       {SDL_SCANCODE_KP_0, 82},   {SDL_SCANCODE_LSHIFT, 42},
        {SDL_SCANCODE_RSHIFT, 54},
    };
    for (const auto& [sdl, cegui] : cases)
        EXPECT_EQ(static_cast<int>(ceguiKeyFromSdlScancode(sdl)), cegui) << "SDL scancode " << sdl;
}

TEST(SdlKeyMap, ClipboardLettersExecuteAndUnknownKeys)
{
    // A, C, V and X reach CEGUI as text and clipboard requests, never as keys.
    for (int sdl : {SDL_SCANCODE_A, SDL_SCANCODE_C, SDL_SCANCODE_V, SDL_SCANCODE_X})
        EXPECT_EQ(static_cast<int>(ceguiKeyFromSdlScancode(sdl)), 0) << sdl;
    EXPECT_EQ(static_cast<int>(ceguiKeyFromSdlScancode(SDL_SCANCODE_EXECUTE)), 28);
    EXPECT_EQ(static_cast<int>(ceguiKeyFromSdlScancode(0)), 0);
    EXPECT_EQ(static_cast<int>(ceguiKeyFromSdlScancode(232)), 0);
    EXPECT_EQ(static_cast<int>(ceguiKeyFromSdlScancode(511)), 0);
    EXPECT_EQ(static_cast<int>(ceguiKeyFromSdlScancode(-1)), 0);
}

}  // namespace
}  // namespace VORN
