#include "render/overlay/Clipboard.h"

#include <SDL2/SDL.h>

namespace zel {

namespace {

Clipboard::Backend* gBackend = nullptr;

}  // namespace

bool Clipboard::setText(const VORN::UTFString& text)
{
    if (gBackend)
        return gBackend->setText(text);
    // SDL's clipboard lives in its video subsystem; without it there is no clipboard to own.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    return SDL_SetClipboardText(text.asUTF8_c_str()) == 0;
}

bool Clipboard::getText(VORN::UTFString& text)
{
    if (gBackend)
        return gBackend->getText(text);
    text.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    // One request to the clipboard's owner; an empty answer is a clipboard without text.
    char* utf8 = SDL_GetClipboardText();
    if (!utf8)
        return false;
    text = VORN::UTFString(utf8);
    SDL_free(utf8);
    return true;
}

void Clipboard::setBackend(Backend* backend)
{
    gBackend = backend;
}

}  // namespace zel
