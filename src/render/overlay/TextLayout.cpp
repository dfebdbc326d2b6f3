// Layout of a text element: markup, glyph quads, line breaks, alignment and mirroring, and the
// queries that map between shown indices, text indices and points of element space.
#include <algorithm>
#include <limits>
#include <string>
#include <thread>

#include "render/HlmsDR.h"
#include "render/RenderManager.h"
#include "render/TextElement.h"
#include "render/overlay/TextMarkup.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/ManualObject.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

namespace zel {

namespace {

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

const Font::GlyphInfo& glyphOf(Font& font, uint32_t code)
{
    static const Font::GlyphInfo none{};
    const Font::GlyphInfo* g = font.getGlyph(code);
    return g ? *g : none;
}

}  // namespace

// Lays out the whole text anew when it is dirty: a first pass turns units into quads and runs,
// then line and block bounds are taken, and alignment and mirroring move the quads. The run
// lengths of a line must add up to its number of quads, since shown indices are looked up in both.
void TextElement::buildGlyphs()
{
    if (!font || font->name().empty() || !layoutDirty)
        return;
    // Whoever sets the flag does the layout. A return added between here and the final store would
    // leave waiting callers spinning.
    if (layoutBusy.exchange(true, std::memory_order_acquire)) {
        // Someone else is laying this element out: wait for that result instead.
        while (layoutBusy.load(std::memory_order_acquire))
            std::this_thread::yield();
        return;
    }

    lines.clear();
    escapeNext = justWrapped = false;
    const float W = currentSize[0];
    const float Hc = currentSize[1];
    const std::array<float, 4> box{0.0f, -Hc, W, 0.0f};
    if (bounds != box)
        bounds = box;

    VORN::ColourValue c0 = textColour;
    if (!enabled) {
        c0.r *= 0.5f;
        c0.g *= 0.5f;
        c0.b *= 0.5f;
    }
    c0.a *= effectiveOpacity;
    VORN::ColourValue colour = c0;

    const float E = effectiveFontSize();
    // K turns font units into element units: at size 20 and nominal size 40, an advance of 30
    // becomes 15 before the width factors.
    const float K = E / float(font->nominalSize());
    const float D = charWidth;
    const float Dd = D * kDigitWidthFactor;

    float G = 0.0f;  // pen x
    float H = 0.0f;  // top of the current line
    bool haveLine = false;
    bool haveRun = false;
    int32_t previousRunEnd = 0;  // 0 before the first run, so its hidden count is its start
    int32_t endBeforeRun = 0;    // previousRunEnd before the current run began
    size_t maxGlyphs = 0;

    const std::u16string& s = text.asWStr();
    const auto n = static_cast<int32_t>(s.size());
    for (int32_t F = 0; F < n; ++F) {
        const char16_t unit = s[F];
        if (!escapeNext && unit == u'[') {
            const int32_t close = findTagEnd(s, F);
            // A closed tag is hidden even when it holds no valid colour; the colour then stays as
            // it was. A bracket without a close on its line falls through and is shown.
            if (close >= 0) {
                if (auto tagColour = parseColourTag(s.substr(size_t(F) + 1, size_t(close - F - 1))))
                    colour = textColour * *tagColour;
                F = close;
                haveRun = false;
                continue;
            }
        }
        if (!escapeNext && unit == u'\\') {
            escapeNext = true;
            haveRun = false;
            continue;
        }
        escapeNext = false;

        // A surrogate pair is one glyph. Its first half counts as hidden, like markup, and the
        // second half is the shown character, so that every shown character stays one unit of
        // a run and a cursor before or after the pair never lands between its halves.
        uint32_t code = unit;
        const int32_t start = F;
        const bool pair = isHighSurrogate(unit) && F + 1 < n && isLowSurrogate(s[F + 1]);
        if (pair) {
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The run is cut here
            // because hidden units, such as the first half, may only stand between runs.
            code = 0x10000u + ((uint32_t(unit) - 0xD800u) << 10) + (uint32_t(s[F + 1]) - 0xDC00u);
            haveRun = false;
            ++F;
        }
        const bool lineBreak = unit == u'\n';
        const Font::GlyphInfo& g = glyphOf(*font, lineBreak ? uint32_t(' ') : code);
        const float J = (unit >= u'0' && unit <= u'9') ? Dd : D;
        float L = float(g.advance) * K * J;
        if (lineBreak)
            L *= 0.2f;

        // H falls from zero, so E - H is the height used down to the bottom of this line. Without
        // overflow, the text stops before the first line that no longer fits, but the first line
        // is laid out in any case.
        if (!allowOverflow && !lines.empty() && E - H > Hc)
            break;

        if (!haveLine) {
            lines.emplace_back();
            lines.back().glyphs.reserve(maxGlyphs);
            haveLine = true;
            haveRun = false;
        }
        TextLine& line = lines.back();
        // A run is a stretch of text units shown without a gap. Two letters, a 19-unit tag and two
        // letters give the runs 0 to 2 with nothing hidden and 21 to 23 with hiddenBefore 19.
        if (!haveRun) {
            TextRun run;
            run.first = F;
            run.hiddenBefore = F - previousRunEnd;
            line.runs.push_back(run);
            haveRun = true;
            endBeforeRun = previousRunEnd;
        }
        line.runs.back().end = F + 1;
        previousRunEnd = F + 1;

        GlyphQuad quad;
        quad.colour = colour;
        quad.glyph = &g;
        if (g.width != 0 && g.height != 0) {
            // The quad is one font unit larger than the glyph on each side: the bearing loses one
            // and the width gains two. The vertical edges below follow the same rule.
            const float hx = float(g.bearingX - 1) * K * J;
            const float iw = float(g.width + 2) * K * J;
            if (G == 0.0f && hx < 0.0f) {
                quad.x0 = 0.0f;
                quad.x1 = iw - hx;
                L -= hx;
            } else {
                quad.x0 = G + hx;
                quad.x1 = quad.x0 + iw;
            }
            quad.top = H - E + float(g.bearingY + 1) * K;
            quad.bottom = quad.top - float(g.height + 2) * K;
        } else {
            quad.x0 = G;
            quad.x1 = G + L;
            quad.top = H;
            quad.bottom = H - E;
        }
        line.glyphs.push_back(quad);

        if (lineBreak) {
            haveLine = false;
            // After a wrap the pen already stands at the start of a new line, so a break right
            // behind it adds no further step down.
            if (!justWrapped) {
                G = 0.0f;
                H -= kLineSpacing * E;
            }
            justWrapped = false;
            continue;
        }

        G += L;
        // A run of ASCII letters is not split: the line goes on past the width up to the next
        // space or tab, which stays at its end. Units above 127, such as Chinese characters, can
        // start a new line wherever they cross the width.
        if (G > W && wordWrap && (unit == u' ' || unit == u'\t' || unit > 127)) {
            justWrapped = true;
            bool takenBack = false;
            // A character alone on its line stays even when it is too wide; taking it back would
            // lay it out on the next line with the same result, without end.
            if (unit != u' ' && unit != u'\t' && line.glyphs.size() > 1) {
                // The character that crosses the width starts the next line instead. It leaves
                // this line's run too, so that run lengths stay equal to glyph counts and shown
                // indices map to the same text positions as the glyphs they count.
                line.glyphs.pop_back();
                TextRun& run = line.runs.back();
                if (run.first >= F) {
                    line.runs.pop_back();
                    previousRunEnd = endBeforeRun;
                } else {
                    run.end = F;
                    previousRunEnd = F;
                }
                // The loop's own increment then returns to start, which for a surrogate pair is
                // its first half.
                F = start - 1;
                takenBack = true;
            }
            maxGlyphs = std::max(maxGlyphs, line.glyphs.size());
            haveLine = false;
            G = 0.0f;
            H -= kLineSpacing * E;
            if (takenBack)
                continue;
        } else {
            justWrapped = false;
        }
    }

    // Line and block bounds.
    float blockLeft = 0, blockBottom = -E, blockRight = 2 * E, blockTop = 0;
    bool first = true;
    for (TextLine& line : lines) {
        line.left = line.glyphs.front().x0;
        line.right = line.glyphs.back().x1;
        line.bottom = std::numeric_limits<float>::max();
        line.top = -std::numeric_limits<float>::max();
        for (const GlyphQuad& q : line.glyphs) {
            line.bottom = std::min(line.bottom, q.bottom);
            line.top = std::max(line.top, q.top);
        }
        if (first) {
            blockLeft = line.left;
            blockBottom = line.bottom;
            blockRight = line.right;
            blockTop = line.top;
            first = false;
        } else {
            blockLeft = std::min(blockLeft, line.left);
            blockBottom = std::min(blockBottom, line.bottom);
            blockRight = std::max(blockRight, line.right);
            blockTop = std::max(blockTop, line.top);
        }
    }
    const float blockWidth = blockRight - blockLeft;
    const float blockHeight = blockTop - blockBottom;
    // With a height of 30 the block moves up by 0, 15 or 30, so that it roughly hangs below the
    // origin, is centred on it or stands above it.
    const float Y = vAlign == 1 ? blockHeight * 0.5f : (vAlign == 2 ? blockHeight : 0.0f);
    const float X = hAlign == 1 ? -blockWidth * 0.5f : (hAlign == 2 ? -blockWidth : 0.0f);
    for (TextLine& line : lines) {
        // Lines align within the block, not within the width of the element: a line of 60 in a
        // block of 100 has 40 to spare and moves by 0, 20 or 40.
        const float slack = blockWidth - (line.glyphs.back().x1 - line.glyphs.front().x0);
        const float own = lineAlign == 1 ? slack * 0.5f : (lineAlign == 2 ? slack : 0.0f);
        line.offsetX = own + X;
        line.offsetY = Y;
        line.left += line.offsetX;
        line.right += line.offsetX;
        line.bottom += Y;
        line.top += Y;
        for (GlyphQuad& q : line.glyphs) {
            q.x0 += line.offsetX;
            q.x1 += line.offsetX;
            q.top += Y;
            q.bottom += Y;
        }
    }
    bounds = {blockLeft + X, blockBottom + Y, blockRight + X, blockTop + Y};
    // An x becomes left + right - x, so with bounds from 10 to 50 an edge at 15 goes to 45 and the
    // bounds stay valid. Only the quads are mirrored, which makes x0 the larger edge; the line
    // bounds are not, so indexAtPoint mirrors the point before comparing.
    if (mirrorX || mirrorY) {
        const float sx = bounds[0] + bounds[2];
        const float sy = bounds[1] + bounds[3];
        for (TextLine& line : lines)
            for (GlyphQuad& q : line.glyphs) {
                if (mirrorX) {
                    q.x0 = sx - q.x0;
                    q.x1 = sx - q.x1;
                }
                if (mirrorY) {
                    q.top = sy - q.top;
                    q.bottom = sy - q.bottom;
                }
            }
    }

    layoutDirty = false;
    // Released last, so that a caller leaving the wait above sees the finished lines and bounds.
    layoutBusy.store(false, std::memory_order_release);
}

// Walks the runs and adds up the hidden and shown units passed. With two letters, a 19-unit tag
// and two letters, 2 gives 2, and 3 gives 2 + 19 + 1 = 22. Because the test is <=, a place between
// two runs belongs to the earlier one, ahead of the hidden units; deleteBackward counts on this.
// An index past the last run gives the end of that run.
int32_t TextElement::toStringIndex(int32_t shown) const
{
    int32_t sum = 0;
    for (const TextLine& line : lines)
        for (const TextRun& run : line.runs) {
            const int32_t length = run.end - run.first;
            if (shown <= length)
                return shown + run.hiddenBefore + sum;
            sum += run.hiddenBefore + length;
            shown -= length;
        }
    return sum;
}

std::pair<int32_t, int32_t> TextElement::locateIndex(int32_t shown) const
{
    int32_t k = std::max(shown, 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        int32_t count = 0;
        for (const TextRun& run : lines[i].runs)
            count += run.end - run.first;
        if (k < count)
            return {int32_t(i), k};
        k -= count;
    }
    return {int32_t(lines.size()) - 1, -1};
}

int32_t TextElement::indexAtPoint(float x, float y) const
{
    if (lines.empty())
        return 0;
    if (mirrorX)
        x = (bounds[0] + bounds[2]) - x;
    if (mirrorY)
        y = (bounds[1] + bounds[3]) - y;
    size_t li = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].bottom < y) {
            li = i;
            break;
        }
    // Quads are compared unmirrored, as the point was.
    const TextLine& line = lines[li];
    const float sx = bounds[0] + bounds[2];
    auto unmirrored = [&](const GlyphQuad& q) {
        return mirrorX ? std::pair{sx - q.x0, sx - q.x1} : std::pair{q.x0, q.x1};
    };
    const auto count = static_cast<int32_t>(line.glyphs.size());
    int32_t d = -1;
    for (int32_t i = 0; i < count; ++i) {
        const auto [x0, x1] = unmirrored(line.glyphs[size_t(i)]);
        // The first quad that reaches past x decides: for one from 10 to 20, an x of 14 falls
        // before it and 16 after it.
        if (x1 > x) {
            d = i + (x > (x0 + x1) * 0.5f ? 1 : 0);
            break;
        }
    }
    if (d < 0)
        d = (count > 0 && x > unmirrored(line.glyphs.back()).second) ? count : 0;
    if (d == count && count > 0) {
        // A line that ends in a line break puts the cursor before it.
        const TextRun& last = line.runs.back();
        // One further would be the first place of the next line: a line of four letters and a
        // break gives 4, not 5.
        if (last.end > 0 && size_t(last.end) <= text.size() && text.asWStr()[size_t(last.end) - 1] == u'\n')
            d = count - 1;
    }
    int32_t before = 0;
    for (size_t i = 0; i < li; ++i)
        before += static_cast<int32_t>(lines[i].glyphs.size());
    return before + d;
}

// The order is left, bottom, right, top. An n that is negative or past the last glyph gives all
// zeros.
std::array<float, 4> TextElement::glyphRect(int32_t n) const
{
    if (n >= 0)
        for (const TextLine& line : lines) {
            if (size_t(n) < line.glyphs.size()) {
                const GlyphQuad& q = line.glyphs[size_t(n)];
                return {q.x0, q.bottom, q.x1, q.top};
            }
            n -= static_cast<int32_t>(line.glyphs.size());
        }
    return {0, 0, 0, 0};
}

int32_t TextElement::glyphCount() const
{
    size_t count = 0;
    for (const TextLine& line : lines)
        count += line.glyphs.size();
    return static_cast<int32_t>(count);
}

void TextElement::buildOwnGlyphMesh()
{
    if (!contentObject)
        return;
    requestRedraw();
    // Blanks such as spaces keep their quads for the cursor and selection but get no vertices.
    // This test must match the one in the writing loop, or the count would differ from the quads
    // written.
    size_t count = 0;
    for (const TextLine& line : lines)
        for (const GlyphQuad& q : line.glyphs)
            if (q.glyph && q.glyph->width != 0 && q.glyph->height != 0)
                ++count;
    if (count == 0) {
        if (contentObject->getNumSections() > 0)
            contentObject->clear();
        glyphQuadCount = 0;
        return;
    }
    // The section is updated in place only while the number of drawn quads stays the same;
    // otherwise it is rebuilt for four vertices and six indices a quad.
    if (contentObject->getNumSections() > 0 && int32_t(count) == glyphQuadCount) {
        contentObject->beginUpdate(0);
    } else {
        glyphQuadCount = int32_t(count);
        contentObject->clear();
        contentObject->estimateVertexCount(count * 4);
        contentObject->estimateIndexCount(count * 6);
        contentObject->begin("", VORN::OT_TRIANGLE_LIST);
    }
    uint32_t base = 0;
    for (const TextLine& line : lines)
        for (const GlyphQuad& q : line.glyphs) {
            const Font::GlyphInfo* g = q.glyph;
            if (!g || g->width == 0 || g->height == 0)
                continue;
            const float page = float(g->page);
            const float xs[4] = {q.x0, q.x1, q.x1, q.x0};
            const float ys[4] = {q.top, q.top, q.bottom, q.bottom};
            const float us[4] = {g->uLeft, g->uRight, g->uRight, g->uLeft};
            const float vs[4] = {g->vTop, g->vTop, g->vBottom, g->vBottom};
            for (int k = 0; k < 4; ++k) {
                contentObject->position(xs[k], ys[k], 0.0f);
                contentObject->textureCoord(us[k], vs[k], page);
                contentObject->colour(q.colour);
            }
            contentObject->quad(base, base + 1, base + 2, base + 3);
            base += 4;
        }
    contentObject->end();
    if (HlmsDRDatablock* datablock = font ? font->getDatablock(spaceMode) : nullptr)
        contentObject->getSection(0)->setDatablock(datablock);
    finishOwnMesh(contentObject);
}

}  // namespace zel
