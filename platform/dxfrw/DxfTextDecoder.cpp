/*
 * Picks one of three routes for a string's bytes: keep them, convert them from the drawing's code
 * page through os::convertEncoding, or keep them because they pass a UTF-8 check when no header
 * value has been set. Escapes are resolved afterwards on the resulting text. setVersion and
 * setCodePage store the state that decode reads, so header values must be set before the texts
 * they govern are decoded. The escape scanner and the name lookup are static and use none of that
 * state.
 */
#include "DxfTextDecoder.h"

#include "os/CodePage.h"

#include <algorithm>
#include <cctype>

namespace dxfrw {

namespace {

struct CodePageName {
    std::string_view dxf;
    const char* iconv;
};

// Keys are in upper case because iconvName raises its input before the exact comparison. Several
// names may share one converter: GB2312 and ANSI_936 both give CP936.
constexpr CodePageName kCodePages[] = {
    {"ANSI_874", "CP874"},     {"ANSI_932", "CP932"},     {"ANSI_936", "CP936"},     {"ANSI_949", "CP949"},
    {"ANSI_950", "CP950"},     {"ANSI_1250", "CP1250"},   {"ANSI_1251", "CP1251"},   {"ANSI_1252", "CP1252"},
    {"ANSI_1253", "CP1253"},   {"ANSI_1254", "CP1254"},   {"ANSI_1255", "CP1255"},   {"ANSI_1256", "CP1256"},
    {"ANSI_1257", "CP1257"},   {"ANSI_1258", "CP1258"},   {"DOS437", "CP437"},       {"DOS850", "CP850"},
    {"DOS852", "CP852"},       {"DOS855", "CP855"},       {"DOS857", "CP857"},       {"DOS860", "CP860"},
    {"DOS861", "CP861"},       {"DOS863", "CP863"},       {"DOS864", "CP864"},       {"DOS865", "CP865"},
    {"DOS866", "CP866"},       {"DOS869", "CP869"},       {"DOS932", "CP932"},       {"GB2312", "CP936"},
    {"BIG5", "CP950"},         {"KSC5601", "CP949"},      {"JOHAB", "JOHAB"},        {"MACINTOSH", "MACINTOSH"},
    {"ISO8859-1", "ISO-8859-1"}, {"ISO8859-2", "ISO-8859-2"}, {"ISO8859-3", "ISO-8859-3"},
    {"ISO8859-4", "ISO-8859-4"}, {"ISO8859-5", "ISO-8859-5"}, {"ISO8859-6", "ISO-8859-6"},
    {"ISO8859-7", "ISO-8859-7"}, {"ISO8859-8", "ISO-8859-8"}, {"ISO8859-9", "ISO-8859-9"},
    {"UTF8", "UTF-8"},         {"UTF-8", "UTF-8"},
};

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
}

// Takes each sequence's length from its lead byte, then requires every following byte to have the
// form 10xxxxxx. For 0xE4, a shift by 4 gives 14, so two more bytes must follow; a sequence cut
// off by the end fails.
bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The 16-bit value of four hex digits at s[at], or -1.
long hex4(std::string_view s, size_t at) {
    if (at + 4 > s.size()) return -1;
    long v = 0;
    for (size_t i = 0; i < 4; ++i) {
        int d = hexDigit(s[at + i]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// Splits the code point into six-bit groups behind a lead byte that tells the length: 0x4E2D
// becomes E4 B8 AD.
void appendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// "\M+n" code pages of multi-byte fonts.
const char* mifCodePage(char n) {
    switch (n) {
    case '1': return "CP932";
    case '2': return "CP950";
    case '3': return "CP949";
    case '4': return "JOHAB";
    case '5': return "CP936";
    default: return nullptr;
    }
}

}  // namespace

// Trailing spaces and carriage returns are dropped and case is ignored, so "ansi_936 " finds
// CP936. The result points to a string literal, so codePage_ can keep it without owning it.
const char* DxfTextDecoder::iconvName(std::string_view dwgCodePage) {
    std::string upper(dwgCodePage);
    while (!upper.empty() && (upper.back() == ' ' || upper.back() == '\r')) upper.pop_back();
    // The cast to unsigned char is needed because toupper is undefined for negative char values
    // other than EOF.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& cp : kCodePages)
        if (cp.dxf == upper) return cp.iconv;
    return nullptr;
}

// Either branch leaves Mode::Unknown, so after any call decode no longer tries the UTF-8 check.
void DxfTextDecoder::setVersion(std::string_view acadVersion) {
    // "AC1021" and later compare correctly as text; older and odd names ("AC1.50") sort below.
    if (acadVersion.size() >= 6 && acadVersion.substr(0, 2) == "AC" && acadVersion.substr(0, 6) >= "AC1021")
        mode_ = Mode::Utf8;
    else
        mode_ = Mode::CodePage;
}

void DxfTextDecoder::setCodePage(std::string_view dwgCodePage) {
    if (const char* name = iconvName(dwgCodePage)) {
        codePage_ = name;
        codePageSet_ = true;
    }
}

std::string DxfTextDecoder::decode(std::string_view raw) const {
    std::string text;
    if (isAscii(raw) || mode_ == Mode::Utf8) {
        text.assign(raw);
    } else if (mode_ == Mode::Unknown && !codePageSet_ && isValidUtf8(raw)) {
        // No header told us otherwise; UTF-8 is what such minimal files hold today.
        text.assign(raw);
    } else if (auto converted = os::convertEncoding(raw, codePage_, "UTF-8")) {
        text = std::move(*converted);
    } else {
        text.assign(raw);
    }
    // Escapes are looked for only after conversion, since in code pages such as CP932 the second
    // byte of a character can be 0x5C, the backslash.
    if (text.find("\\U+") == std::string::npos && text.find("\\M+") == std::string::npos) return text;
    return decodeEscapes(text);
}

std::string DxfTextDecoder::decodeEscapes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '\\' && i + 2 < s.size() && s[i + 1] == 'U' && s[i + 2] == '+') {
            long unit = hex4(s, i + 3);
            if (unit >= 0) {
                // A high surrogate counts only with a low one escaped right behind it.
                // "\U+D83D\U+DE00" gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and both escapes, 14
                // characters, are consumed.
                if (unit >= 0xD800 && unit < 0xDC00 && i + 13 <= s.size() && s.substr(i + 7, 3) == "\\U+") {
                    long low = hex4(s, i + 10);
                    if (low >= 0xDC00 && low < 0xE000) {
                        appendUtf8(out, 0x10000 + ((static_cast<unsigned long>(unit) - 0xD800) << 10) +
                                            (static_cast<unsigned long>(low) - 0xDC00));
                        i += 14;
                        continue;
                    }
                }
                // A surrogate without its partner has no UTF-8 form, so its escape stays in the
                // text as written.
                if (unit < 0xD800 || unit >= 0xE000) {
                    appendUtf8(out, static_cast<unsigned long>(unit));
                    i += 7;
                    continue;
                }
            }
        } else if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'M' && s[i + 2] == '+') {
            const char* cp = mifCodePage(s[i + 3]);
            long code = cp ? hex4(s, i + 4) : -1;
            if (code >= 0) {
                std::string bytes;
                // The high byte goes first, and a code up to 0xFF is a single byte. "\M+182A0"
                // becomes bytes 82 A0 in CP932.
                if (code > 0xFF) bytes += static_cast<char>(code >> 8);
                bytes += static_cast<char>(code & 0xFF);
                if (auto converted = os::convertEncoding(bytes, cp, "UTF-8")) {
                    out += *converted;
                    i += 8;
                    continue;
                }
            }
        }
        // Ordinary characters and escapes that could not be resolved both end here. Only one
        // character is copied, so a valid escape starting further on is still found.
        out += s[i++];
    }
    return out;
}

}  // namespace dxfrw
