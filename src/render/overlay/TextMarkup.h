// The markup of overlay texts: tags in square brackets (hidden when laid out) and the colour
// tag "[colour='aarrggbb']" (also "[颜色=...]") that colours the following glyphs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vorn/core/ColourValue.h"

namespace zel {

// Index of the ']' closing a tag opened by the '[' at open, or -1 when a line break or the end
// of the text comes first.
int32_t findTagEnd(std::u16string_view text, int32_t open);

// The colour of a tag's text (between the brackets): after "颜色" or "colour" (letters in any
// case) the first '=', then the first hex digit, then a run of exactly eight hex digits read as
// AARRGGBB. Nothing for any other tag.
std::optional<VORN::ColourValue> parseColourTag(std::u16string_view tag);

// The colour tag for a colour, as the program writes it: [colour='aarrggbb'].
std::string colourTag(const VORN::ColourValue& colour);

// Plain text as markup that shows it literally: every '[' and every backslash gets a backslash
// before it.
std::u16string escapeMarkup(std::u16string_view plain);

// The shown characters of a markup text as plain text, as the layout shows them: tags dropped
// and escapes resolved. At most `count` shown characters (a surrogate pair is one, as for the
// cursor); all of them when count is negative.
std::u16string plainOfMarkup(std::u16string_view markup, int32_t count = -1);

}  // namespace zel
