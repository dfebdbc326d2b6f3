// Legibility read by Tesseract (Debian's tesseract-ocr, chi-sim for Chinese): label texts are
// set from the glyphs' distance fields (inside = above 128) with their advances and bearings,
// and the picture must read back as the text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "fontatlas/SdfFont.h"

namespace {

using namespace fontatlas;
using testsupport::TempDir;
using testsupport::runProgram;

// Needs well-formed UTF-8: the lead byte alone decides how many bytes a character takes, and the
// bytes after it are read on that word.
std::vector<std::uint32_t> codePoints(const std::string& utf8)
{
    std::vector<std::uint32_t> out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask keeps the lead byte's payload bits. For 非 (E9 9D 9E) n is 3 and the mask 0x0F,
        // which leaves 9; adding six bits from each following byte gives 0x25D, then 0x975E.
        std::uint32_t v = n == 1 ? c : c & (0xFF >> (n + 1));
        for (int k = 1; k < n; ++k)
            v = (v << 6) | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
        out.push_back(v);
        i += static_cast<size_t>(n);
    }
    return out;
}

// Black text on white, written as a binary PGM.
void setText(const SdfFont& font, const std::string& text, const std::filesystem::path& file)
{
    constexpr int kMargin = 24, kAscent = 34, kHeight = 48 + 2 * kMargin;
    std::vector<std::pair<GlyphBox, DistanceField>> glyphs;
    int width = 2 * kMargin;
    for (std::uint32_t code : codePoints(text)) {
        GlyphBox box;
        DistanceField field;
        // The ASSERT macros return from the function at once, so it has to stay void.
        ASSERT_TRUE(font.measure(code, box)) << code;
        ASSERT_TRUE(font.render(code, field)) << code;
        // The step must equal the one the pen takes below, or the last glyphs would run past the
        // right edge.
        width += box.advance + 2;
        glyphs.emplace_back(box, std::move(field));
    }
    std::vector<unsigned char> image(static_cast<size_t>(width * kHeight), 255);
    int pen = kMargin;
    for (const auto& [box, field] : glyphs) {
        // The field carries kSdfSpread pixels of margin on each side of the glyph's box. Taking
        // the spread off puts the box itself, not its margin, at the bearing; the baseline lies at
        // row 24 + 34 = 58.
        const int left = pen + box.bearingX - kSdfSpread;
        const int top = kMargin + kAscent - box.bearingY - kSdfSpread;
        for (int r = 0; r < field.height; ++r)
            for (int c = 0; c < field.width; ++c) {
                const int x = left + c, y = top + r;
                // Only inside pixels are written, so the margin of one glyph can overlap its
                // neighbour without wiping out ink.
                if (x >= 0 && x < width && y >= 0 && y < kHeight && field.at(c, r) > 128)
                    image[static_cast<size_t>(y * width + x)] = 0;
            }
        pen += box.advance + 2;
    }
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "P5\n%d %d\n255\n", width, kHeight);
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
}

using testsupport::withoutBlanks;

TEST(FontAtlasOcr, LabelsReadBackThroughTesseract)
{
    if (!std::filesystem::exists("/usr/bin/tesseract"))
        GTEST_SKIP() << "tesseract-ocr is not installed";
    const SdfFont font(kDefaultFontFile, kDefaultFaceIndex, 32);
    ASSERT_TRUE(font.isOpen());
    TempDir dir;
    struct Case {
        const char* text;
        const char* language;
    };
    for (const Case c : {Case{"3F", "eng"}, Case{"3-5F", "eng"}, Case{"DBS1-67-3924-42", "eng"},
                         Case{"非预制", "chi_sim"}}) {
        SCOPED_TRACE(c.text);
        const auto file = dir.path() / "label.pgm";
        setText(font, c.text, file);
        std::string out;
        // Page segmentation mode 7 makes Tesseract treat the picture as a single line of text.
        ASSERT_EQ(runProgram({"/usr/bin/tesseract", file.string(), "stdout", "-l", c.language, "--psm", "7"}, &out), 0)
            << out;
        EXPECT_EQ(withoutBlanks(out), c.text) << out;
    }
}

}  // namespace
