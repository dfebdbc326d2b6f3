/*
 * Reads and writes text markup, in which square brackets enclose tags and a backslash makes the
 * next unit literal. findTagEnd decides what counts as a tag, both for the layout and for
 * plainOfMarkup, so the two agree on what is hidden. colourTag writes the form that parseColourTag
 * reads, and escapeMarkup turns plain text into markup that shows as typed. The functions share no
 * state.
 */
#include "render/overlay/TextMarkup.h"

#include <cstdio>

namespace zel {

namespace {

bool isHex(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }

}  // namespace

int32_t findTagEnd(std::u16string_view text, int32_t open)
{
    for (size_t i = size_t(open) + 1; i < text.size(); ++i) {
        if (text[i] == u'\n')
            return -1;
        if (text[i] == u']')
            return static_cast<int32_t>(i);
    }
    return -1;
}

std::optional<VORN::ColourValue> parseColourTag(std::u16string_view tag)
{
    std::u16string lower(tag);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    size_t key = lower.find(u"颜色");
    size_t keyLength = 2;
    if (key == std::u16string::npos) {
        key = lower.find(u"colour");
        keyLength = 6;
    }
    if (key == std::u16string::npos)
        return std::nullopt;
    const size_t equals = lower.find(u'=', key + keyLength);
    if (equals == std::u16string::npos)
        return std::nullopt;
    const size_t start = lower.find_first_of(u"abcdef0123456789", equals + 1);
    if (start == std::u16string::npos)
        return std::nullopt;
    size_t end = start;
    while (end < lower.size() && isHex(lower[end]))
        ++end;
    // Exactly eight digits are needed, alpha first: ff0000ff is opaque blue, while a six-digit
    // colour is refused.
    if (end - start != 8)
        return std::nullopt;
    uint32_t argb = 0;
    for (size_t i = start; i < end; ++i) {
        const char16_t c = lower[i];
        argb = argb << 4 | uint32_t(c <= u'9' ? c - u'0' : c - u'a' + 10);
    }
    VORN::ColourValue colour;
    colour.setAsARGB(argb);
    return colour;
}

std::string colourTag(const VORN::ColourValue& colour)
{
    char digits[9];
    // Padding with zeros keeps the eight digits that parseColourTag demands even when alpha is 0;
    // the ninth char holds the terminator.
    std::snprintf(digits, sizeof digits, "%08x", unsigned(colour.getAsARGB()));
    return std::string("[colour='") + digits + "']";
}

std::u16string escapeMarkup(std::u16string_view plain)
{
    std::u16string out;
    out.reserve(plain.size());
    for (const char16_t unit : plain) {
        if (unit == u'[' || unit == u'\\')
            out += u'\\';
        out += unit;
    }
    return out;
}

// Drops tags and escapes until count characters are shown, or to the end when count is negative. A
// surrogate pair counts as one, as in the layout's shown indices.
std::u16string plainOfMarkup(std::u16string_view markup, int32_t count)
{
    std::u16string out;
    const auto n = static_cast<int32_t>(markup.size());
    int32_t shown = 0;
    for (int32_t i = 0; i < n && (count < 0 || shown < count); ++i) {
        char16_t unit = markup[size_t(i)];
        if (unit == u'[') {
            const int32_t close = findTagEnd(markup, i);
            if (close >= 0) {
                i = close;
                continue;
            }
        }
        if (unit == u'\\') {
            if (i + 1 >= n)
                break;
            unit = markup[size_t(++i)];
        }
        out += unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < n && markup[size_t(i) + 1] >= 0xDC00 &&
            markup[size_t(i) + 1] <= 0xDFFF)
            out += markup[size_t(++i)];
        ++shown;
    }
    return out;
}

}  // namespace zel
