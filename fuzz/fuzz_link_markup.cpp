// The text markup helpers on outside text (server messages shown with links, names typed or
// imported into tree rows): the link-tag scanner, stripColourTags and unescapeBrackets must end
// on any input, keep their matches inside it and never grow the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/TextMarkup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t end = 0;
    for (const zel::LinkTagMatch& match : zel::findLinkTags(text)) {
        // In order, without overlaps, each a complete tag.
        if (match.position < end || match.length < 9 || match.position + match.length > size)
            __builtin_trap();
        const std::string tag = text.substr(match.position, match.length);
        if (tag.compare(0, 5, "[url=") != 0 || tag.back() != ']' || tag[tag.size() - 3] != ',')
            __builtin_trap();
        if (zel::linkTagAddress(tag).size() > tag.size())
            __builtin_trap();
        end = match.position + match.length;
    }
    if (zel::stripColourTags(text).size() > size || zel::unescapeBrackets(text).size() > size)
        __builtin_trap();
    zel::codePointIndex(text, size / 2);
    zel::toWideString(text);
    return 0;
}
