#include "foundation/TextMarkup.h"

#include "os/CodePage.h"

namespace zel {

std::string stripColourTags(std::string s)
{
    for (;;) {
        const size_t start = s.find("[colour=");
        if (start == std::string::npos)
            break;
        const size_t end = s.find(']', start);
        if (end == std::string::npos)
            break;
        s.erase(start, end - start + 1);
    }
    return s;
}

std::string unescapeBrackets(std::string s)
{
    // Each pass starts again at the front, so "\\[" loses both backslashes.
    for (const char* escape : {"\\[", "\\]"})
        for (size_t at = s.find(escape); at != std::string::npos; at = s.find(escape))
            s.erase(at, 1);
    return s;
}

std::vector<LinkTagMatch> findLinkTags(std::string_view text)
{
    // The tag ends at the first "]" after "[url=": the address may hold anything but "]". The
    // closing bracket found for one candidate serves every later candidate that starts before it,
    // so each byte is looked at a bounded number of times.
    std::vector<LinkTagMatch> matches;
    constexpr std::string_view open = "[url=";
    size_t from = 0;
    size_t close = std::string_view::npos;
    bool closeKnown = false;
    while (from < text.size()) {
        const size_t start = text.find(open, from);
        if (start == std::string_view::npos)
            break;
        const size_t body = start + open.size();
        if (!closeKnown || close < body) {
            close = text.find(']', body);
            closeKnown = true;
        }
        if (close == std::string_view::npos)
            break;  // no later candidate can close either
        // At least one address character, then "," and the flag right before "]".
        if (close >= body + 3 && text[close - 2] == ',' && (text[close - 1] == '0' || text[close - 1] == '1')) {
            matches.push_back({start, close + 1 - start});
            from = close + 1;
        } else {
            from = start + 1;
        }
    }
    return matches;
}

std::string linkTagAddress(std::string_view tag)
{
    if (tag.size() <= 5)
        return {};
    const size_t comma = tag.find(',', 5);
    return std::string(tag.substr(5, comma == std::string_view::npos ? std::string_view::npos : comma - 5));
}

int linkTagFlag(std::string_view tag)
{
    const size_t comma = tag.find(',', 5);
    if (comma == std::string_view::npos || comma + 1 >= tag.size())
        return 0;
    const char flag = tag[comma + 1];
    return flag >= '0' && flag <= '9' ? flag - '0' : 0;
}

const char* linkScheme(int flag) { return flag == 1 ? "http://" : "https://"; }

std::string toUpperString(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string toLowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::u16string toWideString(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    return os::utf8ToUtf16(utf8).value_or(std::u16string());
}

std::string toNarrowString(std::u16string_view utf16)
{
    if (utf16.empty())
        return {};
    return os::utf16ToUtf8(utf16).value_or(std::string());
}

size_t codePointIndex(std::string_view utf8, size_t byteOffset)
{
    size_t count = 0;
    const size_t end = byteOffset < utf8.size() ? byteOffset : utf8.size();
    for (size_t i = 0; i < end; ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80)
            ++count;
    return count;
}

}  // namespace zel
