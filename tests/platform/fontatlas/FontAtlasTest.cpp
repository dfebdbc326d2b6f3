// Distance-field glyphs from the default CJK font and our own grade-symbol outlines, and the
// packing of their cells into atlas pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "fontatlas/Atlas.h"
#include "fontatlas/SdfFont.h"

namespace {

using namespace fontatlas;

const SdfFont& font32()
{
    static const SdfFont font(kDefaultFontFile, kDefaultFaceIndex, 32);
    return font;
}

int insideCount(const DistanceField& f)
{
    return static_cast<int>(std::count_if(f.values.begin(), f.values.end(), [](std::uint8_t v) { return v > 128; }));
}

TEST(SdfFont, DefaultFontOpensAndCapitalAIsNominalMinusFour)
{
    ASSERT_TRUE(font32().isOpen()) << font32().error();
    GlyphBox a;
    ASSERT_TRUE(font32().measure('A', a));
    EXPECT_NEAR(a.height, 28, 1);
    EXPECT_GE(a.advance, a.width);
}

// The stem of each glyph runs through the middle of its box: its centre reads as inside, the
// corners of the margin as outside, and the field is sized to the box plus the spread.
TEST(SdfFont, StemPixelsReadAbove128AndMarginsBelow)
{
    for (std::uint32_t code : {std::uint32_t{'I'}, std::uint32_t{'l'}, std::uint32_t{'|'}, std::uint32_t{0x4E28}}) {
        SCOPED_TRACE(code);
        GlyphBox box;
        DistanceField f;
        ASSERT_TRUE(font32().measure(code, box));
        ASSERT_TRUE(font32().render(code, f));
        EXPECT_EQ(f.width, box.width + 2 * kSdfSpread);
        EXPECT_EQ(f.height, box.height + 2 * kSdfSpread);
        ASSERT_EQ(f.values.size(), static_cast<size_t>(f.width * f.height));
        // Widest inside run of the middle row holds the stem; its centre is deep inside.
        const int row = f.height / 2;
        int bestStart = -1, bestLen = 0;
        for (int c = 0; c < f.width;) {
            if (f.at(c, row) <= 128) {
                ++c;
                continue;
            }
            int e = c;
            while (e < f.width && f.at(e, row) > 128)
                ++e;
            if (e - c > bestLen) {
                bestLen = e - c;
                bestStart = c;
            }
            c = e;
        }
        ASSERT_GT(bestLen, 0);
        const int mid = bestStart + bestLen / 2;
        EXPECT_GT(f.at(mid, row), 128);
        EXPECT_NEAR(mid, f.width / 2, 3);
        EXPECT_LT(f.at(0, 0), 128);
        EXPECT_LT(f.at(f.width - 1, f.height - 1), 128);
    }
}

TEST(SdfFont, BlankGlyphHasOnlyOutsideMargins)
{
    GlyphBox box;
    DistanceField f;
    ASSERT_TRUE(font32().measure(' ', box));
    EXPECT_GT(box.advance, 0);
    ASSERT_TRUE(font32().render(' ', f));
    EXPECT_EQ(insideCount(f), 0);
}

TEST(SdfFont, CodePointOutsideTheFontIsRefused)
{
    GlyphBox box;
    DistanceField f;
    EXPECT_FALSE(font32().measure(0x10FFFD, box));
    EXPECT_FALSE(font32().render(0x10FFFD, f));
}

TEST(SdfFont, MissingOrBrokenFileLeavesTheFontClosedWithAReason)
{
    for (const char* path : {"/nonexistent/font.ttf", "/etc/hostname"}) {
        SdfFont f(path, 0, 32);
        EXPECT_FALSE(f.isOpen());
        EXPECT_NE(f.error().find(path), std::string::npos) << f.error();
        GlyphBox box;
        DistanceField field;
        EXPECT_FALSE(f.measure('A', box));
        EXPECT_FALSE(f.render('A', field));
    }
}

// Large sizes give fields larger than any fixed bitmap; they are sized to the glyph.
TEST(SdfFont, LargeGlyphFieldFollowsItsBox)
{
    SdfFont big(kDefaultFontFile, kDefaultFaceIndex, 160);
    ASSERT_TRUE(big.isOpen());
    for (std::uint32_t code : {std::uint32_t{'W'}, std::uint32_t{0x975E}, kGradeSymbolLast}) {
        GlyphBox box;
        DistanceField f;
        ASSERT_TRUE(big.measure(code, box));
        ASSERT_TRUE(big.render(code, f));
        EXPECT_GT(box.width, 64);
        EXPECT_EQ(f.width, box.width + 2 * kSdfSpread);
        EXPECT_EQ(f.height, box.height + 2 * kSdfSpread);
        EXPECT_GT(insideCount(f), box.width * box.height / 10);
    }
}

// The four grade symbols: a Φ whose stem and ring are inside, more strokes cover more pixels,
// and the four fields differ.
TEST(SdfFont, GradeSymbolsAreDrawnFromOurOutlines)
{
    std::vector<DistanceField> fields;
    for (std::uint32_t code = kGradeSymbolFirst; code <= kGradeSymbolLast; ++code) {
        SCOPED_TRACE(code);
        GlyphBox box;
        DistanceField f;
        ASSERT_TRUE(font32().measure(code, box));
        ASSERT_TRUE(font32().render(code, f));
        EXPECT_GT(box.width, 15);
        EXPECT_GT(box.height, 25);
        EXPECT_GE(box.advance, box.width);
        EXPECT_EQ(f.width, box.width + 2 * kSdfSpread);
        EXPECT_EQ(f.height, box.height + 2 * kSdfSpread);
        EXPECT_GT(insideCount(f), 60);
        EXPECT_LT(f.at(0, 0), 128);
        // The stem's top end sits above the ring, in the middle column of the box.
        const int stemColumn = kSdfSpread + box.width / 2;
        EXPECT_GT(f.at(stemColumn, kSdfSpread + 1), 128);
        fields.push_back(std::move(f));
    }
    for (size_t i = 1; i < fields.size(); ++i) {
        EXPECT_GT(insideCount(fields[i]), insideCount(fields[i - 1]));
        EXPECT_NE(fields[i].values, fields[i - 1].values);
    }
}

TEST(SdfFont, RenderingFromManyThreadsGivesTheSameFields)
{
    const std::vector<std::uint32_t> codes{'3', 'F', '-', 0x975E, 0x9884, 0x5236, kGradeSymbolFirst + 2};
    std::vector<DistanceField> serial(codes.size());
    for (size_t i = 0; i < codes.size(); ++i)
        ASSERT_TRUE(font32().render(codes[i], serial[i]));
    std::vector<std::vector<DistanceField>> results(4, std::vector<DistanceField>(codes.size()));
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] {
            for (size_t i = 0; i < codes.size(); ++i)
                font32().render(codes[(i + t) % codes.size()], results[t][(i + t) % codes.size()]);
        });
    for (auto& th : threads)
        th.join();
    for (const auto& r : results)
        for (size_t i = 0; i < codes.size(); ++i)
            EXPECT_EQ(r[i].values, serial[i].values) << codes[i];
}

struct PackCase {
    const char* name;
    std::vector<std::pair<int, int>> sizes;  // cells allocated in order
    int page, x, y;                          // where the last one lands
};

TEST(AtlasPacker, CellsFillRowsThenPages)
{
    const PackCase cases[] = {
        {"first cell at the start pen", {{20, 28}}, 0, 3, 3},
        {"second cell w + 4 to the right", {{20, 28}, {10, 5}}, 0, 27, 3},
        // 3 + 24 * 10 = 243; the next 20-wide needs 243 + 20 + 2 > 256: new row below the
        // tallest cell plus 4.
        {"row wrap", {{20, 28}, {20, 30}, {20, 10}, {20, 10}, {20, 10}, {20, 10}, {20, 10}, {20, 10}, {20, 10}, {20, 10}, {20, 10}}, 0, 2, 37},
        {"exact fit keeps the row", {{249, 5}}, 0, 3, 3},
        {"page wrap", {{250, 120}, {250, 120}, {250, 10}}, 1, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AtlasPacker p(256);
        AtlasCell cell;
        for (auto [w, h] : c.sizes)
            cell = p.allocate(w, h);
        EXPECT_EQ(cell.page, c.page);
        EXPECT_EQ(cell.x, c.x);
        EXPECT_EQ(cell.y, c.y);
        EXPECT_FLOAT_EQ(cell.uLeft, static_cast<float>(c.x - 1) / 256.0f);
        EXPECT_FLOAT_EQ(cell.vTop, static_cast<float>(c.y - 1) / 256.0f);
        EXPECT_FLOAT_EQ(cell.uRight - cell.uLeft, static_cast<float>(c.sizes.back().first + 2) / 256.0f);
        EXPECT_FLOAT_EQ(cell.vBottom - cell.vTop, static_cast<float>(c.sizes.back().second + 2) / 256.0f);
    }
    AtlasPacker p(256);
    p.allocate(250, 250);
    p.reset();
    EXPECT_EQ(p.allocate(5, 5).x, 3);
}

TEST(AtlasWrite, FieldLandsInItsCellAsGreyWithOpaqueAlpha)
{
    AtlasPacker packer(64);
    packer.allocate(10, 10);
    const AtlasCell cell = packer.allocate(3, 2);  // pen (17, 3), cell from (15, 1)
    DistanceField f;
    f.width = 7;
    f.height = 6;
    for (int i = 0; i < 42; ++i)
        f.values.push_back(static_cast<std::uint8_t>(i + 1));
    std::vector<std::uint8_t> pixels(64 * 64 * 4 * 2, 0);
    writeCell(f, cell, 64, pixels);
    writeWhitePixels(pixels);
    auto px = [&](int x, int y) { return &pixels[static_cast<size_t>((y * 64 + x) * 4)]; };
    EXPECT_EQ(px(15, 1)[0], 1);
    EXPECT_EQ(px(15, 1)[3], 255);
    const std::uint8_t* last = px(21, 6);
    EXPECT_EQ(last[0], 42);
    EXPECT_EQ(last[1], 42);
    EXPECT_EQ(last[2], 42);
    EXPECT_EQ(last[3], 255);
    EXPECT_EQ(px(22, 6)[3], 0);
    EXPECT_EQ(px(15, 7)[3], 0);
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ(pixels[static_cast<size_t>(b)], 255);
    EXPECT_EQ(pixels[8], 0);
    // A cell on a page beyond the buffer writes nothing.
    AtlasCell far = cell;
    far.page = 5;
    const auto before = pixels;
    writeCell(f, far, 64, pixels);
    EXPECT_EQ(pixels, before);
}

}  // namespace
