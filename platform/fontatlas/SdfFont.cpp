/*
 * Loads a font through FreeType and turns code points into glyph boxes and distance fields. The
 * constructor reads the file, opens the face and fixes the scale; afterwards measure and render
 * each lock the mutex and take one of two paths. Grade symbols are built as outlines and rendered
 * by renderOwn, while other code points are loaded into the face's glyph slot and rendered by
 * FreeType's own SDF renderer. Both paths take their box from gridBox, so the size measured and
 * the size of the field minus its margins agree.
 */
#include "fontatlas/SdfFont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numbers>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OUTLINE_H

namespace fontatlas {

namespace {

// Outline of a grade symbol in units of the capital height, y upwards: contours of points.
using Contour = std::vector<std::pair<double, double>>;

// Approximates the circle by a polygon of 48 points. Negating the angle reverses the winding,
// which lets a clockwise circle cut a hole into a counter-clockwise one.
void addCircle(std::vector<Contour>& out, double cx, double cy, double r, bool clockwise)
{
    constexpr int kSegments = 48;
    Contour c;
    for (int i = 0; i < kSegments; ++i) {
        const double a = 2.0 * std::numbers::pi * i / kSegments * (clockwise ? -1.0 : 1.0);
        c.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    out.push_back(std::move(c));
}

void addRect(std::vector<Contour>& out, double x0, double y0, double x1, double y1)
{
    // Counter-clockwise like the outer circle, so overlaps add up under the non-zero rule.
    out.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// A ring with a stem through it; the strokes cross the stem inside the ring.
std::vector<Contour> gradeSymbolContours(int strokes)
{
    std::vector<Contour> out;
    const double cx = 0.45, cy = 0.5;
    addCircle(out, cx, cy, 0.40, false);
    // The inner circle's winding of -1 cancels the outer +1, leaving a ring 0.11 thick. The stem
    // and strokes add +1 again, so they stay filled where they cross the hole.
    addCircle(out, cx, cy, 0.29, true);
    addRect(out, cx - 0.06, -0.08, cx + 0.06, 1.08);
    // The row is chosen by the number of strokes and its first entries are their heights; strokes
    // must therefore lie in 0 to 3, which holds for codes between kGradeSymbolFirst and
    // kGradeSymbolLast.
    static const double kLevels[4][3] = {{0, 0, 0}, {0.5, 0, 0}, {0.4, 0.6, 0}, {0.31, 0.5, 0.69}};
    for (int i = 0; i < strokes; ++i)
        addRect(out, cx - 0.27, kLevels[strokes][i] - 0.04, cx + 0.27, kLevels[strokes][i] + 0.04);
    return out;
}

constexpr double kGradeAdvance = 0.95;  // in capital heights

struct PixelBox {
    long xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // 26.6, grown to the pixel grid
};

// Masking with ~63 rounds down for negative values too: -10 becomes -64, and an upper edge of 70
// becomes 128, two whole pixels. The control box may be larger than the curve itself, since it
// also encloses the off-curve points.
PixelBox gridBox(const FT_Outline& outline)
{
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    PixelBox p;
    p.xMin = box.xMin & ~63L;
    p.yMin = box.yMin & ~63L;
    p.xMax = (box.xMax + 63) & ~63L;
    p.yMax = (box.yMax + 63) & ~63L;
    return p;
}

// An outline without points keeps a box of zero size but still gets its advance. The advance is
// rounded up, so 650 (10.2 pixels) becomes 11, and then raised to the box width if that is larger.
GlyphBox boxOf(const FT_Outline& outline, long advance26)
{
    GlyphBox g;
    if (outline.n_points > 0) {
        const PixelBox p = gridBox(outline);
        g.width = static_cast<int>((p.xMax - p.xMin) >> 6);
        g.height = static_cast<int>((p.yMax - p.yMin) >> 6);
        g.bearingX = static_cast<int>(p.xMin >> 6);
        g.bearingY = static_cast<int>(p.yMax >> 6);
    }
    g.advance = std::max(static_cast<int>((advance26 + 63) >> 6), g.width);
    return g;
}

// With a spread of 2 a pixel is worth 64 levels: 1 pixel inside gives 192, 1 outside gives 64. At
// 2 pixels inside the result would be 256, hence the clamp.
std::uint8_t encode(double signedPixels)
{
    const double v = std::floor(128.0 + signedPixels * 128.0 / kSdfSpread);
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

}  // namespace

struct SdfFont::Impl {
    // Mutable because measure and render are const yet must lock; the glyph slot of the face is
    // shared and overwritten by each load.
    mutable std::mutex mutex;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The font file's bytes. FreeType reads from this buffer without copying it, so it must stay
    // unchanged while the face is open.
    std::vector<unsigned char> data;
    std::string error;
    int nominalSize = 0;
    double capPixels = 0;     // height of the capital A in pixels
    double pixelsPerUnit = 0;

    ~Impl()
    {
        // The face goes before the library that owns it. The destructor body runs before the
        // members are destroyed, so data is still there when the face is closed.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    // Builds a grade symbol's outline in 26.6 pixels; the caller frees it.
    bool gradeOutline(std::uint32_t code, FT_Outline& outline, long& advance26) const
    {
        const auto contours = gradeSymbolContours(static_cast<int>(code - kGradeSymbolFirst));
        FT_UInt points = 0;
        for (const auto& c : contours)
            points += static_cast<FT_UInt>(c.size());
        if (FT_Outline_New(library, points, static_cast<FT_Int>(contours.size()), &outline) != 0)
            return false;
        int k = 0;
        for (size_t i = 0; i < contours.size(); ++i) {
            for (const auto& [x, y] : contours[i]) {
                // Capital heights become 26.6 pixels: with a nominal size of 32, capPixels is 28
                // and the stem's top at 1.08 lands on 1935.
                outline.points[k].x = std::lround(x * capPixels * 64.0);
                outline.points[k].y = std::lround(y * capPixels * 64.0);
                outline.tags[k] = FT_CURVE_TAG_ON;
                ++k;
            }
            // FreeType wants the index of each contour's last point: 47 and 95 for the two
            // circles, then 99 for the stem.
            outline.contours[i] = static_cast<short>(k - 1);
        }
        outline.flags = FT_OUTLINE_OWNER;  // non-zero fill; FT_Outline_Done frees what it owns
        advance26 = std::lround(kGradeAdvance * capPixels * 64.0);
        return true;
    }

    // Leaves the glyph in the face's slot, where it stays until the next load, so the caller must
    // hold the mutex until it has finished with it. Hinting is off and embedded bitmaps are
    // skipped, so that the unmodified scaled outline is what gets measured.
    bool loadOutline(std::uint32_t code) const
    {
        if (!face)
            return false;
        const FT_UInt index = FT_Get_Char_Index(face, code);
        // Index 0 is the font's missing-glyph shape; it counts as a failure unless code 0 itself
        // was asked for.
        if (index == 0 && code != 0)
            return false;
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            return false;
        return face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
    }

    // Distance field of an outline of our own: rasterised with coverage at eight times the
    // resolution (the non-zero rule unites overlapping contours), then the distance from each
    // pixel centre to the nearest sample of the other side.
    bool renderOwn(FT_Outline& outline, DistanceField& field) const
    {
        const PixelBox p = gridBox(outline);
        const int w = static_cast<int>((p.xMax - p.xMin) >> 6) + 2 * kSdfSpread;
        const int h = static_cast<int>((p.yMax - p.yMin) >> 6) + 2 * kSdfSpread;
        constexpr int S = 8;
        const int sw = w * S, sh = h * S;
        std::vector<unsigned char> coverage(static_cast<size_t>(sw) * static_cast<size_t>(sh), 0);
        // Moves the lower left corner of the box to (spread, spread) before enlarging. This
        // changes the caller's outline, so the box has to be taken first.
        FT_Outline_Translate(&outline, -(p.xMin - kSdfSpread * 64), -(p.yMin - kSdfSpread * 64));
        FT_Matrix m{S * 0x10000L, 0, 0, S * 0x10000L};
        FT_Outline_Transform(&outline, &m);
        FT_Bitmap bitmap{};
        bitmap.rows = static_cast<unsigned>(sh);
        bitmap.width = static_cast<unsigned>(sw);
        // A positive pitch puts the top row first in memory, matching row 0 of the field although
        // outline y runs upwards.
        bitmap.pitch = sw;
        bitmap.buffer = coverage.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        if (FT_Outline_Get_Bitmap(library, &outline, &bitmap) != 0)
            return false;
        auto inside = [&](int x, int y) { return coverage[static_cast<size_t>(y) * static_cast<size_t>(sw) + static_cast<size_t>(x)] >= 128; };
        field.width = w;
        field.height = h;
        field.values.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        const int reach = kSdfSpread * S;
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                const int sx = c * S + S / 2, sy = r * S + S / 2;
                const bool in = inside(sx, sy);
                // Starting at the reach of 16 samples caps the distance, including at the corners
                // of the square search window. A pixel with no sample of the other side in range
                // gets (16 - 0.5) / 8 = 1.9375 pixels, encoded as 252 inside or 4 outside.
                double best = reach;
                for (int dy = -reach; dy <= reach; ++dy) {
                    const int y = sy + dy;
                    if (y < 0 || y >= sh)
                        continue;
                    for (int dx = -reach; dx <= reach; ++dx) {
                        const int x = sx + dx;
                        if (x < 0 || x >= sw || inside(x, y) == in)
                            continue;
                        best = std::min(best, std::hypot(dx, dy));
                    }
                }
                // The edge lies half a sample before the nearest sample of the other side.
                const double d = std::max(best - 0.5, 0.0) / S;
                // A directly adjacent sample has best 1, hence d = 0.0625, which gives 132 inside
                // and 124 outside.
                field.values[static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(c)] = encode(in ? d : -d);
            }
        }
        return true;
    }
};

// A failure leaves the face null and a message in error, which is how isOpen and error report it.
// A started library is kept even then, so grade symbols still work without a font.
SdfFont::SdfFont(const std::string& fontFile, int faceIndex, int nominalSize) : impl_(std::make_unique<Impl>())
{
    Impl& m = *impl_;
    m.nominalSize = nominalSize;
    // The lower bound of 1 keeps the scale positive for nominal sizes of 5 and below.
    m.capPixels = std::max(nominalSize - 4, 1);
    if (FT_Init_FreeType(&m.library) != 0) {
        m.library = nullptr;
        m.error = "FreeType could not be started";
        return;
    }
    // Makes FreeType's renderer use the same spread as the field margins and encode; it has to be
    // set before the first glyph is rendered.
    FT_UInt spread = kSdfSpread;
    FT_Property_Set(m.library, "sdf", "spread", &spread);
    if (FILE* f = std::fopen(fontFile.c_str(), "rb")) {
        unsigned char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            m.data.insert(m.data.end(), buffer, buffer + n);
        std::fclose(f);
    } else {
        m.error = "The font file " + fontFile + " cannot be opened";
        return;
    }
    // The face is created only after the whole file is read, because a growing vector may move its
    // bytes.
    if (FT_New_Memory_Face(m.library, m.data.data(), static_cast<FT_Long>(m.data.size()), faceIndex, &m.face) != 0) {
        m.face = nullptr;
        m.error = "The font file " + fontFile + " is not a font FreeType can read";
        return;
    }
    // Scale so that the capital A is (nominal size - 4) pixels tall.
    double unitsOfA = 0;
    // Without scaling the metrics come in font units. A font with no usable A falls back to 0.7 of
    // the em.
    if (FT_Load_Char(m.face, 'A', FT_LOAD_NO_SCALE) == 0)
        unitsOfA = static_cast<double>(m.face->glyph->metrics.height);
    if (unitsOfA <= 0)
        unitsOfA = 0.7 * m.face->units_per_EM;
    m.pixelsPerUnit = m.capPixels / unitsOfA;
    // The em size in 26.6 pixels: for an A of 700 units in an em of 1000 and capPixels 28, the
    // scale is 0.04 and the em 40 pixels, or 2560. At 72 dpi a point equals a pixel, and the floor
    // of 64 is an em of one pixel.
    const auto ppem26 = static_cast<FT_F26Dot6>(std::lround(m.pixelsPerUnit * m.face->units_per_EM * 64.0));
    if (FT_Set_Char_Size(m.face, 0, std::max<FT_F26Dot6>(ppem26, 64), 72, 72) != 0) {
        FT_Done_Face(m.face);
        m.face = nullptr;
        m.error = "The font file " + fontFile + " cannot be scaled";
    }
}

// Defined here because unique_ptr needs the complete Impl to delete it.
SdfFont::~SdfFont() = default;

// These getters take no lock; what they read is set in the constructor and not changed afterwards.
bool SdfFont::isOpen() const { return impl_->face != nullptr; }
const std::string& SdfFont::error() const { return impl_->error; }
int SdfFont::nominalSize() const { return impl_->nominalSize; }
double SdfFont::scale() const { return impl_->pixelsPerUnit; }

bool SdfFont::measure(std::uint32_t code, GlyphBox& box) const
{
    std::lock_guard lock(impl_->mutex);
    if (!impl_->library)
        return false;
    // Checked before the font, so a glyph the font may have at these codes is not used.
    if (code >= kGradeSymbolFirst && code <= kGradeSymbolLast) {
        FT_Outline outline;
        long advance = 0;
        if (!impl_->gradeOutline(code, outline, advance))
            return false;
        box = boxOf(outline, advance);
        FT_Outline_Done(impl_->library, &outline);
        return true;
    }
    if (!impl_->loadOutline(code))
        return false;
    box = boxOf(impl_->face->glyph->outline, impl_->face->glyph->advance.x);
    return true;
}

bool SdfFont::render(std::uint32_t code, DistanceField& field) const
{
    std::lock_guard lock(impl_->mutex);
    if (!impl_->library)
        return false;
    if (code >= kGradeSymbolFirst && code <= kGradeSymbolLast) {
        FT_Outline outline;
        long advance = 0;
        if (!impl_->gradeOutline(code, outline, advance))
            return false;
        const bool ok = impl_->renderOwn(outline, field);
        FT_Outline_Done(impl_->library, &outline);
        return ok;
    }
    if (!impl_->loadOutline(code))
        return false;
    FT_GlyphSlot slot = impl_->face->glyph;
    // Taken before FT_Render_Glyph, which replaces the slot's outline with a bitmap.
    const GlyphBox box = boxOf(slot->outline, slot->advance.x);
    field.width = box.width + 2 * kSdfSpread;
    field.height = box.height + 2 * kSdfSpread;
    // Zero is the value farthest outside, so pixels the renderer does not cover read as empty.
    field.values.assign(static_cast<size_t>(field.width) * static_cast<size_t>(field.height), 0);
    if (box.width == 0 || box.height == 0)
        return true;  // blank glyphs (the space) have nothing inside
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_SDF) != 0)
        return false;
    const FT_Bitmap& b = slot->bitmap;
    // The renderer's box is the same grid box grown by the spread; copy what both share.
    const int rows = std::min(field.height, static_cast<int>(b.rows));
    const int columns = std::min(field.width, static_cast<int>(b.width));
    for (int r = 0; r < rows; ++r) {
        // With a negative pitch the rows are read as stored bottom up: of 10 rows, field row 0
        // comes from the last one, 9 row lengths into the buffer.
        const unsigned char* src = b.pitch >= 0 ? b.buffer + static_cast<long>(r) * b.pitch
                                                : b.buffer + static_cast<long>(static_cast<int>(b.rows) - 1 - r) * -b.pitch;
        std::copy(src, src + columns, field.values.begin() + static_cast<std::ptrdiff_t>(r) * field.width);
    }
    return true;
}

}  // namespace fontatlas
