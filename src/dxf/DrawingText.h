// Texts and layer names of imported drawings: any byte string made UTF-8 (double-byte Chinese
// texts of older drawings included), and AutoCAD's formatting codes removed or replaced.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace zel {

// (true, the text) for valid UTF-8; else the bytes read as code page 936 when that gives valid
// text; else (false, the decimal MurmurHash3 x86-32 of the bytes, seed 982448743), a stable
// name for a layer whose name cannot be read.
std::pair<bool, std::string> decodeDrawingText(std::string_view bytes);

// The text with its formatting codes removed or replaced (braced groups, \P, \f..;, \U+XXXX,
// %%nnn, %%c) and square brackets escaped for the overlay's colour markup.
std::string stripTextCodes(std::string_view text);

// The code starting at position p: (bytes consumed, replacement); 0 consumed when none starts
// there. Character codes below 32 (a NUL among them) and surrogate halves are consumed and dropped.
std::pair<size_t, std::string> readTextCode(std::string_view text, size_t p);

}  // namespace zel
