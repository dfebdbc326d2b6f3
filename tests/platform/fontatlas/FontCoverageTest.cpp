// Every character the program's own texts use must be drawable by the view's default font: the
// string literals of src/ (.cpp and .h) are read as UTF-8 and each code point is looked up in
// the face the overlay opens. A character the face lacks would leave a gap in the view's text
// ("6000×3" read as "60003").
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "fontatlas/SdfFont.h"

namespace fontatlas {
namespace {

namespace fs = std::filesystem;

// The literals' own bytes (escape sequences left out: they stand for bytes, not for text), one
// entry a literal, with the line it starts on.
struct Literal {
    int line = 0;
    std::string bytes;
};

// The position after the escape sequence starting with the backslash at i.
size_t escapeEnd(const std::string& text, size_t i)
{
    auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    const size_t n = text.size();
    size_t k = i + 1;
    if (k >= n)
        return n;
    const char kind = text[k++];
    if (kind == 'x') {
        while (k < n && isHex(text[k]))
            ++k;
    } else if (kind == 'u' || kind == 'U') {
        for (size_t left = kind == 'u' ? 4 : 8; left > 0 && k < n && isHex(text[k]); --left)
            ++k;
    } else if (kind >= '0' && kind <= '7') {
        for (int left = 2; left > 0 && k < n && text[k] >= '0' && text[k] <= '7'; --left)
            ++k;
    }
    return k;
}

std::vector<Literal> stringLiterals(const std::string& text)
{
    std::vector<Literal> out;
    int line = 1;
    size_t i = 0;
    const size_t n = text.size();
    auto newlines = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < n; ++k)
            line += text[k] == '\n';
    };
    while (i < n) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? n : end + 2;
            newlines(i, stop);
            i = stop;
        } else if (c == '\'') {
            // A character literal (or a digit separator, which ends at the next non-digit).
            ++i;
            while (i < n && text[i] != '\'' && text[i] != '\n') {
                if (text[i] == '\\')
                    ++i;
                ++i;
            }
            ++i;
        } else if (c == '"') {
            const bool raw = i > 0 && text[i - 1] == 'R';
            Literal lit{line, {}};
            if (raw) {
                const size_t open = text.find('(', i + 1);
                if (open == std::string::npos)
                    break;
                const std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
                const size_t end = text.find(close, open + 1);
                const size_t stop = end == std::string::npos ? n : end;
                lit.bytes = text.substr(open + 1, stop - open - 1);
                newlines(i, stop);
                i = stop + close.size();
            } else {
                ++i;
                while (i < n && text[i] != '"' && text[i] != '\n') {
                    if (text[i] == '\\') {
                        i = escapeEnd(text, i);
                        continue;
                    }
                    lit.bytes += text[i++];
                }
                ++i;
            }
            out.push_back(std::move(lit));
        } else {
            ++i;
        }
    }
    return out;
}

// Code points of well-formed UTF-8; a malformed byte is returned as 0xFFFFFFFF.
std::vector<std::uint32_t> codePoints(const std::string& s)
{
    std::vector<std::uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(0xFFFFFFFFu);
            ++i;
            continue;
        }
        std::uint32_t code = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto t = static_cast<unsigned char>(s[i + size_t(k)]);
            ok = ok && (t >> 6) == 2;
            code = (code << 6) | (t & 0x3F);
        }
        out.push_back(ok ? code : 0xFFFFFFFFu);
        i += ok ? size_t(extra) + 1 : 1;
    }
    return out;
}

TEST(FontCoverage, TheScannerReadsLiteralsNotCommentsOrEscapes)
{
    const std::string source = "// 注释 ×\n/* 块 ÷ */ auto a = \"6000×3\"; char c = '\\'';\n"
                               "auto b = \"\\xA1\\xC1 ±\\101\\u00d7\"; auto r = R\"x(原)样)x\";\n";
    const std::vector<Literal> lits = stringLiterals(source);
    ASSERT_EQ(lits.size(), 3u);
    EXPECT_EQ(lits[0].bytes, "6000×3");
    EXPECT_EQ(lits[0].line, 2);
    EXPECT_EQ(lits[1].bytes, " ±");
    EXPECT_EQ(lits[2].bytes, "原)样");
    EXPECT_EQ(codePoints("6×"), (std::vector<std::uint32_t>{'6', 0xD7}));
}

TEST(FontCoverage, EveryCharacterOfTheProgramsTextsIsInTheViewFont)
{
    const SdfFont font(kDefaultFontFile, kDefaultFaceIndex, 32);
    ASSERT_TRUE(font.isOpen()) << font.error();
    // The first place of each missing character.
    std::map<std::uint32_t, std::string> missing;
    std::map<std::uint32_t, bool> known;
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(KVTA_SOURCE_DIR) / "src")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        for (const Literal& lit : stringLiterals(text.str()))
            for (const std::uint32_t code : codePoints(lit.bytes)) {
                // Control characters are not drawn; the grade symbols are our own outlines.
                if (code < 0x20 || code == 0x7F || code == 0xFFFFFFFFu)
                    continue;
                auto [it, fresh] = known.emplace(code, false);
                if (fresh) {
                    GlyphBox box;
                    it->second = font.measure(code, box);
                }
                if (!it->second && !missing.count(code))
                    missing[code] = fs::relative(entry.path(), KVTA_SOURCE_DIR).string() + ":" +
                                    std::to_string(lit.line);
            }
    }
    EXPECT_GT(files, 100u);
    EXPECT_GT(known.size(), 500u) << "the scan found too few characters to be reading the sources";
    for (const auto& [code, where] : missing) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", code);
        ADD_FAILURE() << hex << " is not in " << kDefaultFontFile << " (first used at " << where << ")";
    }
}

}  // namespace
}  // namespace fontatlas
