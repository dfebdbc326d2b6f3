/*
 * Draws bar sketches as black lines and labels on white grey pages the size of the viewport and
 * cuts one picture per item out of them. Items arrive in layout metres with y up; they are split
 * into pages, stroked and lettered at a fixed number of pixels per metre with y down from the
 * page's top, then passed through a gamma curve and copied out under their keys. Drawing only ever
 * darkens a pixel, so strokes and glyphs may overlap in any order. A render replaces what the
 * image set held, and PNGs are encoded from the set on request. The same stroking and lettering
 * code also draws into images that callers hand in.
 */
#include "dxf/SketchImageSet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "dxf/ExportDxfParm.h"
#include "dxf/RebarSketch.h"
#include "fontatlas/SdfFont.h"
#include "foundation/LogBase.h"
#include "geometry/SingleLine.h"
#include "layout/BoundProcessor.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "vorn/core/Image.h"
#include "vorn/core/Texture.h"

namespace zel {

namespace {

// Exponents picked by the gamma index; the first leaves grey levels as they are, the higher ones
// darken the smoothed edges more.
constexpr float kSketchGammas[4] = {1.0f, 2.2f, 4.2f, 8.2f};
// Longest side in pixels of an item's own picture; a larger item gets none but still shows on the
// page image.
constexpr int kLargestItemImage = 1000;

// Nearest integer, halves away from zero.
int roundHalfAway(double v) { return int(std::lround(v)); }

// Grey pixels drawn into (a page or a picture), darkened only, clipped to their size.
struct GreyRaster {
    // Borrowed, not owned: the buffer must outlive the raster. Rows start span bytes apart, which
    // may be more than width.
    uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    size_t span = 0;

    // Clips here, so callers may pass positions outside the raster. Taking the minimum keeps a
    // faint glyph edge from lightening a line already drawn beneath it.
    void darken(int x, int y, uint8_t value)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint8_t& p = pixels[size_t(y) * span + size_t(x)];
        p = std::min(p, value);
    }

    // A black line of the given width in pixels between two pixel positions (pixel centres at
    // +0.5).
    void line(float x0, float y0, float x1, float y1, int lineWidth)
    {
        const float length = std::max(std::fabs(x1 - x0), std::fabs(y1 - y0));
        // The longer axis sets the number of steps, so neighbouring samples are at most a pixel
        // apart and the line has no gaps. At least one step keeps the division below defined, and
        // a segment of no length becomes a dot.
        const int steps = std::max(1, int(std::ceil(length)));
        // The brush reaches from low to high inclusive: width 1 gives 0 to 0, width 2 gives 0 to
        // 1, width 3 gives -1 to 1.
        const int low = -(lineWidth - 1) / 2, high = lineWidth / 2;
        for (int i = 0; i <= steps; ++i) {
            const float t = float(i) / float(steps);
            // Rounds down rather than towards zero: a cast would turn -0.5 into 0 and draw on the
            // border what lies outside it.
            const int x = int(std::floor(x0 + (x1 - x0) * t)), y = int(std::floor(y0 + (y1 - y0) * t));
            for (int dy = low; dy <= high; ++dy)
                for (int dx = low; dx <= high; ++dx)
                    darken(x + dx, y + dy, 0);
        }
    }
};

// The lines at s pixels per metre, the layout point (originX, originY) at the raster's top-left
// corner, y downwards.
void strokeSketchLines(GreyRaster& raster, const std::vector<std::shared_ptr<SingleLine>>& lines, float originX,
                       float originY, float s, int lineWidth)
{
    // Layout y grows upwards and raster y downwards, hence the swapped subtraction for y.
    const auto px = [&](const VORN::Vector3& p) {
        return std::array<float, 2>{(p.x - originX) * s, (originY - p.y) * s};
    };
    for (const auto& line : lines) {
        if (!line)
            continue;
        // Lines moved or scaled into their cells keep the points of their old bends until the
        // arcs are tessellated again.
        if (line->cacheStale.load())
            line->buildArcCaches();
        const std::vector<VORN::Vector3> points = line->getTessellatedPoints(-1);
        for (size_t k = 1; k < points.size(); ++k) {
            const auto a = px(points[k - 1]), b = px(points[k]);
            raster.line(a[0], a[1], b[0], b[1], lineWidth);
        }
        // With only two points the closing stroke would just retrace the first segment.
        if (line->closed && points.size() > 2) {
            const auto a = px(points.back()), b = px(points.front());
            raster.line(a[0], a[1], b[0], b[1], lineWidth);
        }
    }
}

// One page drawn at s pixels per metre: black line work and labels on white.
class SketchCanvas {
public:
    SketchCanvas(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * size_t(height), 255)
    {
    }

    // A view into pixels_, valid only while the canvas lives and its buffer is neither resized nor
    // moved out.
    GreyRaster raster() { return GreyRaster{pixels_.data(), width_, height_, size_t(width_)}; }
    void darken(int x, int y, uint8_t value) { raster().darken(x, y, value); }

    int width() const { return width_; }
    int height() const { return height_; }
    std::vector<uint8_t>& pixels() { return pixels_; }

private:
    int width_, height_;
    std::vector<uint8_t> pixels_;
};

// The label font at one pixel size, shared by the renders of a session: every size is opened
// once (opening a face costs far more than a page).
std::shared_ptr<fontatlas::SdfFont> labelFont(int pixelSize)
{
    static std::mutex mutex;
    static std::map<int, std::shared_ptr<fontatlas::SdfFont>> fonts;
    std::lock_guard lock(mutex);
    // Creates an empty entry for a new size, filled below while the lock is still held, so two
    // threads never open the same size twice.
    auto& font = fonts[pixelSize];
    if (!font)
        font = std::make_shared<fontatlas::SdfFont>(fontatlas::kDefaultFontFile, fontatlas::kDefaultFaceIndex,
                                                    pixelSize);
    // A font that failed to open stays in the map, so later calls for that size return null
    // without another try.
    return font->isOpen() ? font : nullptr;
}

// The text's advance in pixels.
int textAdvance(const fontatlas::SdfFont& font, const VORN::UTFString& text)
{
    // Glyphs that cannot be measured add nothing; drawCentredText skips the same ones, so this sum
    // equals the distance its pen travels.
    int advance = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        fontatlas::GlyphBox box;
        if (font.measure(text[i], box))
            advance += box.advance;
    }
    return advance;
}

// Draws the text centred on (cx, cy) in pixels; glyph edges are smoothed over a pixel.
void drawCentredText(SketchCanvas& canvas, const fontatlas::SdfFont& font, const VORN::UTFString& text, float cx,
                     float cy, int fontSize)
{
    // The whole advance is needed before the first glyph, as the pen starts half of it left of cx.
    const int advance = textAdvance(font, text);
    float pen = cx - float(advance) / 2;
    // The capital height is the size less 4; the line box centres on half of it above the baseline.
    const float baseline = cy + float(std::max(fontSize - 4, 1)) / 2;
    for (size_t i = 0; i < text.size(); ++i) {
        fontatlas::GlyphBox box;
        fontatlas::DistanceField field;
        if (!font.measure(text[i], box))
            continue;
        // A glyph with an empty box, such as a space, draws nothing but still moves the pen below.
        if (box.width > 0 && box.height > 0 && font.render(text[i], field)) {
            // The distance field extends kSdfSpread pixels beyond the glyph box, so its corner
            // lies that much further left and up than the box itself.
            const int left = int(std::lround(pen)) + box.bearingX - fontatlas::kSdfSpread;
            const int top = int(std::lround(baseline)) - box.bearingY - fontatlas::kSdfSpread;
            for (int row = 0; row < field.height; ++row)
                for (int column = 0; column < field.width; ++column) {
                    // 128 on the outline, one spread per 128 units.
                    const float distance =
                        (float(field.at(column, row)) - 128.0f) / 128.0f * float(fontatlas::kSdfSpread);
                    // The outline value 128 gives distance 0 and half cover, drawn as grey 128.
                    // Half a pixel inside is full black, and half a pixel outside is left alone.
                    const float cover = std::clamp(distance + 0.5f, 0.0f, 1.0f);
                    if (cover > 0)
                        canvas.darken(left + column, top + row, uint8_t(std::lround(255.0f * (1.0f - cover))));
                }
        }
        pen += float(box.advance);
    }
}

// The pages of the items in rows of n: a row's height is the largest item height in it, its top
// the y of its last item; a row that would reach below the page's visible height starts a page.
std::vector<SketchPage> layoutSketchPages(const std::vector<SketchItem>& items, int perRow, float visibleHeight)
{
    // There is one page even without items, so an empty list still renders as a blank page.
    std::vector<SketchPage> pages(1);
    // perRow must be at least 1 or the loop would not advance; renderSketchPages ensures it by
    // refusing a viewport narrower than one scale unit.
    for (size_t first = 0; first < items.size(); first += size_t(perRow)) {
        const size_t end = std::min(items.size(), first + size_t(perRow));
        float rowHeight = 0;
        for (size_t i = first; i < end; ++i)
            rowHeight = std::max(rowHeight, items[i].height);
        const float rowTop = items[end - 1].y;
        // With the page top at 0, a row at y -0.9 and 0.2 high ends 1.1 below the top; if 1.0 is
        // visible, it opens a new page whose top is -0.9.
        SketchPage& page = pages.back();
        // A page that holds no row yet keeps even a row taller than the view.
        if (page.endItem > page.firstItem && page.top - rowTop + rowHeight > visibleHeight)
            pages.push_back(SketchPage{first, first, rowTop});
        // Goes through back() again because push_back may have moved the pages and left the
        // reference above dangling.
        pages.back().endItem = end;
    }
    return pages;
}

// The label's shift (pixels) that keeps its text extent inside the item's pixel range.
float labelShift(float anchor, float halfExtent, float low, float high)
{
    // The high side is tested first, so a text too long for its range ends at the high edge and
    // overhangs the low one. For the range 0 to 100, anchor 90 and half extent 20 give a shift of
    // -10.
    if (anchor + halfExtent > high)
        return high - (anchor + halfExtent);
    if (anchor - halfExtent < low)
        return low - (anchor - halfExtent);
    return 0;
}

// Lines and labels already stand at their place in the layout, so only the page top is subtracted;
// an item's x, y and size serve just to keep its labels inside. Strokes are not clipped to their
// item, so one that reaches into a neighbour's cell appears in the neighbour's picture too.
void drawSketchPage(SketchCanvas& canvas, const std::vector<SketchItem>& items, const SketchPage& page, float s,
                    int lineWidth, bool drawTexts, int fontSize)
{
    GreyRaster raster = canvas.raster();
    for (size_t i = page.firstItem; i < page.endItem; ++i)
        strokeSketchLines(raster, items[i].lines, 0, page.top, s, lineWidth);
    if (!drawTexts)
        return;
    // Without a usable font the page keeps its line work and loses only the labels; the render
    // still succeeds.
    const std::shared_ptr<fontatlas::SdfFont> font = labelFont(fontSize);
    if (!font)
        return;
    const float f = float(fontSize);
    for (size_t i = page.firstItem; i < page.endItem; ++i) {
        const SketchItem& item = items[i];
        if (!item.content)
            continue;
        for (const BoundProcessor::TextData* text : item.content->texts) {
            if (!text || text->kind != 5 || text->text.size() == 0)
                continue;
            const VORN::Vector2 anchor = text->placed();
            const float ax = anchor.x * s, ay = (page.top - anchor.y) * s;
            // Half the text plus a margin of 0.4 of the font size, 5.6 pixels at size 14. The
            // vertical half extent below is 0.75 of the size, 10.5 pixels.
            const float halfX = float(textAdvance(*font, text->text)) / 2 + 0.4f * f;
            const float dx = labelShift(ax, halfX, item.x * s, (item.x + item.width) * s);
            const float dy = labelShift(ay, 0.75f * f, (page.top - item.y) * s, (page.top - item.y + item.height) * s);
            drawCentredText(canvas, *font, text->text, ax + dx, ay + dy, fontSize);
        }
    }
}

// Copies a rectangle that must lie wholly inside the source; nothing is checked here. The copy
// leaves the image independent of the page buffer.
std::shared_ptr<VORN::Image> greyImage(const uint8_t* pixels, int span, int left, int top, int width, int height)
{
    auto image = std::make_shared<VORN::Image>();
    image->create(uint32_t(width), uint32_t(height), VORN::PF_L8);
    uint8_t* out = image->getData();
    // The image may pad its rows, so each row is copied on its own.
    const size_t rowSpan = image->getRowSpan();
    for (int row = 0; row < height; ++row)
        std::copy_n(pixels + size_t(top + row) * size_t(span) + size_t(left), size_t(width), out + size_t(row) * rowSpan);
    return image;
}

}  // namespace

// Draws over what the image already holds. Formats other than 8-bit grey and empty images are
// refused untouched.
bool drawSketchLines(VORN::Image& image, const std::vector<std::shared_ptr<SingleLine>>& lines, float originX,
                     float originY, float scale, int lineWidth)
{
    if (image.getFormat() != VORN::PF_L8 || image.getWidth() == 0 || image.getHeight() == 0)
        return false;
    GreyRaster raster{image.getData(), int(image.getWidth()), int(image.getHeight()), image.getRowSpan()};
    strokeSketchLines(raster, lines, originX, originY, scale, std::max(lineWidth, 1));
    return true;
}

bool drawPictureText(VORN::Image& image, const std::string& text, float cx, float cy, int fontSize)
{
    if (image.getFormat() != VORN::PF_R8G8B8 || image.getWidth() == 0 || image.getHeight() == 0 || fontSize < 1)
        return false;
    const std::shared_ptr<fontatlas::SdfFont> font = labelFont(fontSize);
    if (!font)
        return false;
    const int width = int(image.getWidth()), height = int(image.getHeight());
    // The text is first drawn on a white grey canvas of the picture's size, which lets the page
    // lettering code serve a colour picture as well.
    SketchCanvas canvas(width, height);
    drawCentredText(canvas, *font, VORN::UTFString(text), cx, cy, fontSize);
    uint8_t* rgb = image.getData();
    const size_t span = image.getRowSpan();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Ink 255 leaves the pixel as it was and 0 makes it black; values between only cap the
            // three channels.
            const uint8_t ink = canvas.pixels()[size_t(y) * size_t(width) + size_t(x)];
            uint8_t* p = rgb + size_t(y) * span + size_t(x) * 3;
            for (int k = 0; k < 3; ++k)
                p[k] = std::min(p[k], ink);
        }
    return true;
}

bool SketchImageSet::writePngEntries(
    const std::function<bool(const std::string& name, const std::string& bytes)>& add) const
{
    bool ok = true;
    for (const auto& [key, image] : images) {
        if (!image || image->getWidth() == 0 || image->getHeight() == 0)
            continue;
        const std::vector<uint8_t> png = image->encode("png");
        // add stands left of && so that it runs for the remaining images even after one has
        // failed; the result is false if any call failed.
        ok = add(std::to_string(key) + ".png", std::string(png.begin(), png.end())) && ok;
    }
    return ok;
}

// Null options give the defaults. The scale is kept at 1 or more because callers divide by it.
SketchRenderOptions sketchRenderOptions(const ExportDxfParm* options)
{
    SketchRenderOptions o;
    if (!options)
        return o;
    o.scale = std::clamp(options->excelPictureSize, 1, 100000);
    o.fontIndex = std::clamp(options->excelFontType, 0, 2);
    o.gammaIndex = std::clamp(options->excelSharpLevel, 0, 3);
    o.lineStyleFlag1 = options->presetSwitch1;
    o.lineStyleFlag2 = options->presetSwitch2;
    return o;
}

// Black and white stay fixed and greys get darker: 128 at index 1 becomes 255 * (128 / 255)^2.2,
// about 56.
uint8_t sketchGammaLevel(uint8_t value, int32_t gammaIndex)
{
    const double gamma = kSketchGammas[std::clamp(gammaIndex, 0, 3)];
    return uint8_t(roundHalfAway(255.0 * std::pow(double(value) / 255.0, gamma)));
}

// When set, this alone decides the viewport size; if it reports failure, the render manager is not
// asked instead.
std::function<bool(int& width, int& height)> sketchViewportSource;

bool activeSketchViewport(int& width, int& height)
{
    width = height = 0;
    if (sketchViewportSource)
        return sketchViewportSource(width, height) && width > 0 && height > 0;
    RenderManager* manager = RenderManager::getSingletonPtr();
    RenderPackage* package = manager ? manager->currentPackage : nullptr;
    if (!package || !package->mainViewport || !package->targets[0])
        return false;
    width = int(package->targets[0]->getWidth());
    height = int(package->targets[0]->getHeight());
    return width > 0 && height > 0;
}

// Divides as renderSketchPages does, so a caller that lays out its rows with this count gets the
// same rows when paging: 1920 pixels at scale 250 make 7 items. The fallback is used only when
// there is no viewport.
int sketchItemsPerRow(const ExportDxfParm* options, int fallback)
{
    int width = 0, height = 0;
    if (!activeSketchViewport(width, height))
        return fallback;
    return std::max(1, width / std::max(1, sketchRenderOptions(options).scale));
}

bool renderSketchPages(SketchImageSet& set, const std::vector<SketchItem>& items, const ExportDxfParm* options,
                       bool drawTexts)
{
    int W = 0, H = 0;
    if (!activeSketchViewport(W, H))
        return false;
    const SketchRenderOptions o = sketchRenderOptions(options);
    const int s = o.scale;
    if (W < s)
        return false;
    // The labels' font size grows with the scale; lines are drawn two pixels wide above 400.
    const int fontSize = std::max(1, int(std::lround(14.0 * double(s) / 250.0)));
    const int lineWidth = s > 400 ? 2 : 1;
    const int perRow = W / s;
    // In metres, like the item coordinates: 1080 pixels at scale 250 show 4.32.
    const float visibleHeight = float(H) / float(s);

    // Cleared only after the checks above, so a refused render leaves the earlier images in place.
    set.images.clear();
    set.pageImages.clear();
    set.pixelBuffers.clear();
    for (const SketchPage& page : layoutSketchPages(items, perRow, visibleHeight)) {
        SketchCanvas canvas(W, H);
        drawSketchPage(canvas, items, page, float(s), lineWidth, drawTexts, fontSize);
        // Grey levels through the gamma.
        std::vector<uint8_t>& pixels = canvas.pixels();
        // The curve is worked out once per grey level instead of once per pixel. It is applied
        // before cutting, so item pictures and the page image share the same levels.
        uint8_t table[256];
        for (int v = 0; v < 256; ++v)
            table[v] = sketchGammaLevel(uint8_t(v), o.gammaIndex);
        for (uint8_t& p : pixels)
            p = table[p];
        for (size_t i = page.firstItem; i < page.endItem; ++i) {
            const SketchItem& item = items[i];
            if (item.width == 0 || item.height == 0)
                continue;
            // Both edges are rounded, not the width, so touching items share an edge without gap
            // or overlap: at scale 250, cells 0 to 0.25 and 0.25 to 0.5 become pixels 0 to 63 and
            // 63 to 125.
            const int x0 = roundHalfAway(double(item.x) * s);
            const int x1 = std::min(W, roundHalfAway(double(item.x + item.width) * s));
            const int y0 = roundHalfAway(double(page.top - item.y) * s);
            const int y1 = std::min(H, roundHalfAway(double(page.top - item.y + item.height) * s));
            const int w = x1 - x0, h = y1 - y0;
            // The right and bottom edges were cut to the page above; an item starting left of or
            // above the page is skipped, which keeps the copy's offsets from going negative.
            if (w <= 0 || h <= 0 || w > kLargestItemImage || h > kLargestItemImage || x0 < 0 || y0 < 0)
                continue;
            // Of several items with the same key, the last one drawn is kept.
            set.images[item.key] = greyImage(pixels.data(), W, x0, y0, w, h);
        }
        // Has to come before the next line, which moves the pixels away.
        set.pageImages.push_back(greyImage(pixels.data(), W, 0, 0, W, H));
        // Keeps the page's levels after the gamma, W bytes per row without padding, at the same
        // index as its page image.
        set.pixelBuffers.push_back(std::move(pixels));
    }
    if (LogBase* console = LogBase::getSingletonPtr())
        console->setProgress(1.0f);
    return true;
}

// Renders with the default options. A viewport narrower than 250 pixels is refused before anything
// is changed.
bool renderLineSetThumbnail(SketchImageSet& set, const std::vector<SketchItem>& items, bool drawTexts)
{
    int W = 0, H = 0;
    if (!activeSketchViewport(W, H) || W < 250)
        return false;
    sketchTextHeight = 0.06f;
    return renderSketchPages(set, items, nullptr, drawTexts);
}

bool renderRebarSketchPair(SketchImageSet& set, float length)
{
    int W = 0, H = 0;
    if (!activeSketchViewport(W, H) || W < 250)
        return false;
    // Must be set before the two builders run, since they read the text height while building.
    sketchTextHeight = 0.06f;
    // The two stand side by side, one cell and a gap apart: drawn on one page at one place, each
    // image would show both bars.
    RebarSketch straight, wave;
    buildSimpleRebarSketch(straight, VORN::Vector3::ZERO, 1.0f, 0.2f, length);
    // The corner's x of 1.2 must match item.x below, which places the cut-out and the range for
    // the labels.
    buildWaveRebarSketch(wave, VORN::Vector3(1.2f, 0, 0), 1.0f, 0.2f, length);
    std::vector<SketchItem> items;
    int key = 1;
    for (const RebarSketch* sketch : {&straight, &wave}) {
        SketchItem item;
        item.content = sketch->texts;
        item.lines = sketch->lines;
        item.width = 1.0f;
        // The height the builder reports, which need not be the 0.2 asked for.
        item.height = sketch->height;
        item.x = key == 1 ? 0.0f : 1.2f;
        item.y = 0;
        // The straight bar gets key 1 and the wave key 2; item.x above tests the key before it is
        // raised.
        item.key = key++;
        items.push_back(std::move(item));
    }
    return renderSketchPages(set, items, nullptr, true);
}

// The size is in pixels and stays 0 by 0 whenever the returned string is empty: for an unknown
// key, an empty image or a failed encoding.
std::string encodeCachedSketchPng(const SketchImageSet& set, int32_t key, float& width, float& height)
{
    width = height = 0;
    auto it = set.images.find(key);
    if (it == set.images.end() || !it->second || it->second->getWidth() == 0 || it->second->getHeight() == 0)
        return {};
    const std::vector<uint8_t> png = it->second->encode("png");
    if (png.empty())
        return {};
    width = float(it->second->getWidth());
    height = float(it->second->getHeight());
    return std::string(png.begin(), png.end());
}

// Drops the set's references; an image that someone else still holds lives on, and the set can be
// rendered into again.
void destroyExportOptions(SketchImageSet& set)
{
    set.images.clear();
    set.pageImages.clear();
    set.pixelBuffers.clear();
}

}  // namespace zel
