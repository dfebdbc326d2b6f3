/*
 * Carries plain text between CEGUI and SDL's clipboard; other types are ignored on sending, and a
 * retrieval reports "text/plain" even when it found nothing.
 */
#include "vorn/cegui/SdlClipboard.h"

#include <SDL2/SDL.h>

namespace VORN {

void SdlClipboard::sendToClipboard(const CEGUI::String& mimeType, void* buffer, size_t size)
{
    if (mimeType != "text/plain")
        return;
    // CEGUI hands over UTF-8 bytes without a terminator.
    const std::string text(static_cast<const char*>(buffer), size);
    SDL_SetClipboardText(text.c_str());
}

void SdlClipboard::retrieveFromClipboard(CEGUI::String& mimeType, void*& buffer, size_t& size)
{
    mReceived.clear();
    if (SDL_HasClipboardText()) {
        if (char* text = SDL_GetClipboardText()) {
            mReceived = text;
            SDL_free(text);
        }
    }
    mimeType = "text/plain";
    // Points into mReceived, so the next retrieval invalidates it.
    buffer = mReceived.data();
    size = mReceived.size();
}

}  // namespace VORN
