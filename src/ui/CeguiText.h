// UTF-8 text handed to the GUI's windows. For sources that work with CEGUI already.
#pragma once

#include <CEGUI/String.h>

#include <string>

namespace zel {

inline CEGUI::String utf8(const char* text) { return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(text)); }
inline CEGUI::String utf8(const std::string& text) { return utf8(text.c_str()); }

}  // namespace zel
