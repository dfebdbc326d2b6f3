// The overlay font: cell geometry of the first glyphs, reuse of cells, pixels after an update,
// background rendering of large batches, page growth keeping earlier pages, and a missing file.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "render/overlay/Font.h"

namespace {

using zel::Font;

const uint8_t* pixel(const Font& f, int page, int x, int y)
{
    return &f.pixels()[((static_cast<size_t>(page) * Font::kPageSize + static_cast<size_t>(y)) * Font::kPageSize
                        + static_cast<size_t>(x)) * 4];
}

// Pixel at the centre of a glyph's box.
const uint8_t* centrePixel(const Font& f, const Font::GlyphInfo& g)
{
    const int x = static_cast<int>(g.uLeft * Font::kPageSize) + 1 + g.width / 2;
    const int y = static_cast<int>(g.vTop * Font::kPageSize) + 1 + g.height / 2;
    return pixel(f, g.page, x, y);
}
uint8_t centre(const Font& f, const Font::GlyphInfo& g) { return centrePixel(f, g)[2]; }
// Rendered cells are opaque; untouched pixels are not.
bool rendered(const Font& f, const Font::GlyphInfo& g) { return centrePixel(f, g)[3] == 255; }

void settle(Font& f)
{
    for (int i = 0; i < 1000 && (f.renderingInBackground() || i == 0); ++i) {
        f.update();
        if (f.renderingInBackground())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    f.update();
}

TEST(Font, FirstGlyphsTakeCellsFromTheStartPen)
{
    Font f(fontatlas::kDefaultFontFile, 32);
    ASSERT_EQ(f.name(), fontatlas::kDefaultFontFile);
    const Font::GlyphInfo* a = f.getGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->code, 'A');
    EXPECT_FLOAT_EQ(a->uLeft, 2.0f / 256);
    EXPECT_FLOAT_EQ(a->vTop, 2.0f / 256);
    EXPECT_FLOAT_EQ(a->uRight, (2.0f + static_cast<float>(a->width) + 2) / 256);
    EXPECT_NEAR(a->height, 28, 1);
    EXPECT_GE(a->advance, a->width);
    const Font::GlyphInfo* b = f.getGlyph('B');
    EXPECT_FLOAT_EQ(b->uLeft, (2.0f + static_cast<float>(a->width) + 4) / 256);
    EXPECT_EQ(f.getGlyph('A'), a);
}

TEST(Font, UpdateWritesTheGlyphsWithinTheFrameAndTheWhitePixels)
{
    Font f(fontatlas::kDefaultFontFile, 32);
    int uploads = 0;
    f.setUploader([&](const std::vector<uint8_t>& px, uint32_t pages) {
        ++uploads;
        EXPECT_EQ(px.size(), pages * 256u * 256u * 4u);
    });
    const Font::GlyphInfo* stem = f.getGlyph('I');
    const Font::GlyphInfo* grade = f.getGlyph(0xE532);
    f.update();
    EXPECT_FALSE(f.renderingInBackground());
    EXPECT_EQ(uploads, 1);
    ASSERT_EQ(f.pageCount(), 1u);
    EXPECT_GT(centre(f, *stem), 128);
    EXPECT_GT(grade->width, 10);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(f.pixels()[static_cast<size_t>(i)], 255);
    // Red, green and blue carry the same distance; alpha is opaque over the cell.
    const uint8_t* p = pixel(f, 0, static_cast<int>(stem->uLeft * 256) + 1 + stem->width / 2, 10);
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
    EXPECT_EQ(p[3], 255);
    f.update();
    EXPECT_EQ(uploads, 1);  // nothing changed
}

// More than 20 new glyphs render on workers while frames go on; meanwhile new requests queue
// and a page is added, and every glyph ends up in its own cell.
TEST(Font, LargeBatchesRenderInTheBackgroundAndPagesGrow)
{
    Font f(fontatlas::kDefaultFontFile, 32);
    std::vector<const Font::GlyphInfo*> glyphs;
    for (uint32_t c = 0x4E00; c < 0x4E00 + 40; ++c)
        glyphs.push_back(f.getGlyph(c));
    f.update();
    EXPECT_TRUE(f.renderingInBackground());
    for (uint32_t c = 0x4E00 + 40; c < 0x4E00 + 150; ++c)
        glyphs.push_back(f.getGlyph(c));
    settle(f);
    ASSERT_GE(glyphs.back()->page, 1);
    EXPECT_EQ(f.pageCount(), static_cast<uint32_t>(glyphs.back()->page) + 1);
    int inked = 0;
    for (const auto* g : glyphs)
        inked += rendered(f, *g) ? 1 : 0;
    EXPECT_EQ(inked, static_cast<int>(glyphs.size()));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(f.pixels()[static_cast<size_t>(i)], 255);
}

TEST(Font, ResetQueuesEveryGlyphAgain)
{
    Font f(fontatlas::kDefaultFontFile, 32);
    for (uint32_t c = 0x4E00; c < 0x4E00 + 30; ++c)
        f.getGlyph(c);
    f.update();
    f.resetAtlas();  // with workers still running
    EXPECT_EQ(f.pageCount(), 0u);
    const Font::GlyphInfo* first = f.getGlyph(0x4E00);
    EXPECT_FLOAT_EQ(first->uLeft, 2.0f / 256);
    const Font::GlyphInfo* middle = f.getGlyph(0x4E2D);
    settle(f);
    EXPECT_TRUE(rendered(f, *f.getGlyph(0x4E10)));
    EXPECT_TRUE(rendered(f, *middle));
    EXPECT_GT(centre(f, *middle), 128);  // 中: the centre lies on the stem
}

TEST(Font, MissingFileGivesNoNameAndNoGlyphs)
{
    Font f("/nonexistent/MISans.ttf", 32);
    EXPECT_TRUE(f.name().empty());
    EXPECT_FALSE(f.openError().empty());
    EXPECT_EQ(f.getGlyph('A'), nullptr);
    f.update();
    EXPECT_EQ(f.pageCount(), 0u);
}

TEST(Font, CodePointOutsideTheFaceKeepsAnEmptyCell)
{
    Font f(fontatlas::kDefaultFontFile, 32);
    const Font::GlyphInfo* g = f.getGlyph(0x10FFFD);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->width, 0);
    EXPECT_EQ(g->advance, 0);
    f.update();
    EXPECT_EQ(f.getGlyph(0x10FFFD), g);
}

TEST(Font, DrawingGradeSymbolsShowThePrivateUseGlyphs)
{
    Font f(fontatlas::kDefaultFontFile, 32);
    // U+0082 to U+0085 (grades 0 to 3 as drawings write them) take the cells of U+E530 to U+E533.
    for (uint32_t grade = 0; grade < 4; ++grade) {
        const Font::GlyphInfo* cad = f.getGlyph(0x82 + grade);
        ASSERT_NE(cad, nullptr) << grade;
        EXPECT_EQ(cad, f.getGlyph(0xE530 + grade)) << grade;
        EXPECT_EQ(cad->code, 0xE530 + grade);
        EXPECT_GT(cad->width, 10) << grade;
    }
    f.update();
    EXPECT_TRUE(rendered(f, *f.getGlyph(0x84)));
    // The neighbours stay what the face makes of them.
    EXPECT_EQ(f.getGlyph(0x81)->code, 0x81u);
    EXPECT_EQ(f.getGlyph(0x86)->code, 0x86u);
}

TEST(Font, GlyphsRequestedFromManyThreadsGetOneCellEach)
{
    Font f(fontatlas::kDefaultFontFile, 32);
    std::vector<std::vector<const Font::GlyphInfo*>> seen(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] {
            for (uint32_t c = 0x5000; c < 0x5040; ++c)
                seen[t].push_back(f.getGlyph(c));
        });
    for (int i = 0; i < 5; ++i)
        f.update();
    for (auto& th : threads)
        th.join();
    for (size_t t = 1; t < seen.size(); ++t)
        EXPECT_EQ(seen[t], seen[0]);
    settle(f);
}

}  // namespace
