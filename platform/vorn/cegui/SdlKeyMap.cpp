/*
 * Translates an SDL scancode to a CEGUI key code through a flat array, so a lookup costs one range
 * check and one index. The mapping is written as a list of pairs; makeTable spreads it over the
 * array with K::Unknown in the gaps, and ceguiKeyFromSdlScancode builds that array on its first
 * call and reuses it afterwards. To change a mapping, edit the pairs, and keep the array size
 * above the largest scancode listed.
 */
#include "vorn/cegui/SdlKeyMap.h"

#include <SDL2/SDL_scancode.h>

#include <array>

namespace VORN {

namespace {

using K = CEGUI::Key;

// sdl becomes an array index in makeTable, which does not check it, so it must lie between 0 and
// TableSize - 1.
struct Pair {
    int sdl;
    K::Scan cegui;
};

// The order is free because each SDL scancode appears once; if one were listed twice, the later
// pair would win. Several scancodes may share a CEGUI code: BACKSLASH and NONUSHASH both give
// Backslash, INTERNATIONAL2 and LANG1 both give Kana. The mapping therefore has no unique inverse.
constexpr Pair Pairs[] = {
    {SDL_SCANCODE_B, K::B}, {SDL_SCANCODE_D, K::D}, {SDL_SCANCODE_E, K::E}, {SDL_SCANCODE_F, K::F},
    {SDL_SCANCODE_G, K::G}, {SDL_SCANCODE_H, K::H}, {SDL_SCANCODE_I, K::I}, {SDL_SCANCODE_J, K::J},
    {SDL_SCANCODE_K, K::K}, {SDL_SCANCODE_L, K::L}, {SDL_SCANCODE_M, K::M}, {SDL_SCANCODE_N, K::N},
    {SDL_SCANCODE_O, K::O}, {SDL_SCANCODE_P, K::P}, {SDL_SCANCODE_Q, K::Q}, {SDL_SCANCODE_R, K::R},
    {SDL_SCANCODE_S, K::S}, {SDL_SCANCODE_T, K::T}, {SDL_SCANCODE_U, K::U}, {SDL_SCANCODE_W, K::W},
    {SDL_SCANCODE_Y, K::Y}, {SDL_SCANCODE_Z, K::Z},
    {SDL_SCANCODE_1, K::One}, {SDL_SCANCODE_2, K::Two}, {SDL_SCANCODE_3, K::Three}, {SDL_SCANCODE_4, K::Four},
    {SDL_SCANCODE_5, K::Five}, {SDL_SCANCODE_6, K::Six}, {SDL_SCANCODE_7, K::Seven}, {SDL_SCANCODE_8, K::Eight},
    {SDL_SCANCODE_9, K::Nine}, {SDL_SCANCODE_0, K::Zero},
    {SDL_SCANCODE_RETURN, K::Return}, {SDL_SCANCODE_ESCAPE, K::Escape}, {SDL_SCANCODE_BACKSPACE, K::Backspace},
    {SDL_SCANCODE_TAB, K::Tab}, {SDL_SCANCODE_SPACE, K::Space}, {SDL_SCANCODE_MINUS, K::Minus},
    {SDL_SCANCODE_EQUALS, K::Equals}, {SDL_SCANCODE_LEFTBRACKET, K::LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, K::RightBracket}, {SDL_SCANCODE_BACKSLASH, K::Backslash},
    {SDL_SCANCODE_NONUSHASH, K::Backslash}, {SDL_SCANCODE_SEMICOLON, K::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, K::Apostrophe}, {SDL_SCANCODE_GRAVE, K::Grave}, {SDL_SCANCODE_COMMA, K::Comma},
    {SDL_SCANCODE_PERIOD, K::Period}, {SDL_SCANCODE_SLASH, K::Slash}, {SDL_SCANCODE_CAPSLOCK, K::Capital},
    {SDL_SCANCODE_F1, K::F1}, {SDL_SCANCODE_F2, K::F2}, {SDL_SCANCODE_F3, K::F3}, {SDL_SCANCODE_F4, K::F4},
    {SDL_SCANCODE_F5, K::F5}, {SDL_SCANCODE_F6, K::F6}, {SDL_SCANCODE_F7, K::F7}, {SDL_SCANCODE_F8, K::F8},
    {SDL_SCANCODE_F9, K::F9}, {SDL_SCANCODE_F10, K::F10}, {SDL_SCANCODE_F11, K::F11}, {SDL_SCANCODE_F12, K::F12},
    {SDL_SCANCODE_F13, K::F13}, {SDL_SCANCODE_F14, K::F14}, {SDL_SCANCODE_F15, K::F15},
    {SDL_SCANCODE_PRINTSCREEN, K::SysRq}, {SDL_SCANCODE_SCROLLLOCK, K::ScrollLock}, {SDL_SCANCODE_PAUSE, K::Pause},
    {SDL_SCANCODE_INSERT, K::Insert}, {SDL_SCANCODE_HOME, K::Home}, {SDL_SCANCODE_PAGEUP, K::PageUp},
    {SDL_SCANCODE_DELETE, K::Delete}, {SDL_SCANCODE_END, K::End}, {SDL_SCANCODE_PAGEDOWN, K::PageDown},
    {SDL_SCANCODE_RIGHT, K::ArrowRight}, {SDL_SCANCODE_LEFT, K::ArrowLeft}, {SDL_SCANCODE_DOWN, K::ArrowDown},
    {SDL_SCANCODE_UP, K::ArrowUp}, {SDL_SCANCODE_NUMLOCKCLEAR, K::NumLock}, {SDL_SCANCODE_KP_DIVIDE, K::Divide},
    {SDL_SCANCODE_KP_MULTIPLY, K::Multiply}, {SDL_SCANCODE_KP_MINUS, K::Subtract}, {SDL_SCANCODE_KP_PLUS, K::Add},
    {SDL_SCANCODE_KP_ENTER, K::NumpadEnter}, {SDL_SCANCODE_KP_1, K::Numpad1}, {SDL_SCANCODE_KP_2, K::Numpad2},
    {SDL_SCANCODE_KP_3, K::Numpad3}, {SDL_SCANCODE_KP_4, K::Numpad4}, {SDL_SCANCODE_KP_5, K::Numpad5},
    {SDL_SCANCODE_KP_6, K::Numpad6}, {SDL_SCANCODE_KP_7, K::Numpad7}, {SDL_SCANCODE_KP_8, K::Numpad8},
    {SDL_SCANCODE_KP_9, K::Numpad9}, {SDL_SCANCODE_KP_0, K::Numpad0}, {SDL_SCANCODE_KP_PERIOD, K::Decimal},
    {SDL_SCANCODE_NONUSBACKSLASH, K::OEM_102}, {SDL_SCANCODE_APPLICATION, K::AppMenu}, {SDL_SCANCODE_POWER, K::Power},
    {SDL_SCANCODE_KP_EQUALS, K::NumpadEquals}, {SDL_SCANCODE_EXECUTE, K::Return}, {SDL_SCANCODE_STOP, K::Stop},
    {SDL_SCANCODE_MUTE, K::Mute}, {SDL_SCANCODE_VOLUMEUP, K::VolumeUp}, {SDL_SCANCODE_VOLUMEDOWN, K::VolumeDown},
    {SDL_SCANCODE_KP_COMMA, K::NumpadComma}, {SDL_SCANCODE_INTERNATIONAL1, K::ABNT_C1},
    {SDL_SCANCODE_INTERNATIONAL2, K::Kana}, {SDL_SCANCODE_INTERNATIONAL3, K::Yen},
    {SDL_SCANCODE_INTERNATIONAL4, K::Convert}, {SDL_SCANCODE_INTERNATIONAL5, K::NoConvert},
    {SDL_SCANCODE_LANG1, K::Kana}, {SDL_SCANCODE_LANG2, K::Kanji}, {SDL_SCANCODE_SYSREQ, K::SysRq},
    {SDL_SCANCODE_LCTRL, K::LeftControl}, {SDL_SCANCODE_LSHIFT, K::LeftShift}, {SDL_SCANCODE_LALT, K::LeftAlt},
    {SDL_SCANCODE_LGUI, K::LeftWindows}, {SDL_SCANCODE_RCTRL, K::RightControl}, {SDL_SCANCODE_RSHIFT, K::RightShift},
    {SDL_SCANCODE_RALT, K::RightAlt}, {SDL_SCANCODE_RGUI, K::RightWindows},
};

// The largest scancode among the pairs is SDL_SCANCODE_RGUI, 231, hence 232 entries. A pair with a
// higher scancode needs a larger size, or makeTable would write past the end.
constexpr int TableSize = 232;  // SDL scancodes 0-231; above that nothing maps

std::array<K::Scan, TableSize> makeTable()
{
    std::array<K::Scan, TableSize> table{};
    // Scancodes without a pair keep this value, for example F16.
    table.fill(K::Unknown);
    for (const Pair& pair : Pairs)
        table[static_cast<size_t>(pair.sdl)] = pair.cegui;
    return table;
}

}  // namespace

CEGUI::Key::Scan ceguiKeyFromSdlScancode(int scancode)
{
    // Built on the first call; C++ makes other threads wait until it is finished, and later calls
    // only read it.
    static const std::array<K::Scan, TableSize> table = makeTable();
    // Must come before the index, since a negative scancode cast to size_t would become a huge
    // one. So -1 and 232 give Unknown, while 231 is the last entry and gives RightWindows.
    if (scancode < 0 || scancode >= TableSize)
        return K::Unknown;
    return table[static_cast<size_t>(scancode)];
}

}  // namespace VORN
