// Text helpers of the user interface: CEGUI markup removed for searching ("[colour='...']" tags,
// "\[" and "\]" escapes), the link tags "[url=address,flag]" found in a text, and the upper-case
// and UTF-8/UTF-16 conversions that dialogs and exporters share. Plain byte strings only: the
// CEGUI side of links lives in LinkText.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// Removes every "[colour=" tag up to and including its "]"; a tag without its closing bracket
// stays in the text with everything after it ("a[colour='FF0000FF']b" -> "ab").
std::string stripColourTags(std::string s);

// Removes the backslash of every "\[" and "\]"; a run of backslashes in front of a bracket goes
// completely ("\[x\]" -> "[x]").
std::string unescapeBrackets(std::string s);

// One link tag "[url=" address "," flag "]" found in a text: byte position and length of the tag.
struct LinkTagMatch {
    size_t position = 0;
    size_t length = 0;
};

// Every link tag of text from left to right, without overlaps: "[url=", at least one character
// that is not "]", then ",0]" or ",1]" ending at the first "]" after "[url=". Linear in the
// text's length (no backtracking), so an address of any length is safe.
std::vector<LinkTagMatch> findLinkTags(std::string_view text);

// The address of a tag (the text from position 5 up to its first comma) and its flag (the digit
// after that comma; anything else counts as 0).
std::string linkTagAddress(std::string_view tag);
int linkTagFlag(std::string_view tag);
// "http://" for flag 1, "https://" otherwise.
const char* linkScheme(int flag);

// Every byte through ASCII upper-casing: "c30" -> "C30"; digits and non-ASCII bytes unchanged.
std::string toUpperString(std::string s);

// UTF-8 to UTF-16 and back, independent of the process locale; invalid input gives the empty
// result.
std::u16string toWideString(std::string_view utf8);
std::string toNarrowString(std::u16string_view utf16);

// Lower-cases ASCII letters byte by byte; other bytes unchanged (the tree filter's comparison).
std::string toLowerAscii(std::string s);

// The number of code points in the first byteOffset bytes of a UTF-8 text (CEGUI strings index
// code points, our texts index bytes). Offsets past the end count the whole text.
size_t codePointIndex(std::string_view utf8, size_t byteOffset);

}  // namespace zel
