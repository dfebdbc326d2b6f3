// CEGUI's clipboard backed by SDL's: plain text copied or cut in an edit box reaches other
// programs, and text from them can be pasted. Needs SDL's video subsystem.
#pragma once

#include <CEGUI/Clipboard.h>

#include <string>

namespace VORN {

class SdlClipboard : public CEGUI::NativeClipboardProvider {
public:
    void sendToClipboard(const CEGUI::String& mimeType, void* buffer, size_t size) override;
    void retrieveFromClipboard(CEGUI::String& mimeType, void*& buffer, size_t& size) override;

private:
    std::string mReceived;  // kept until the next retrieval: CEGUI copies from it
};

}  // namespace VORN
