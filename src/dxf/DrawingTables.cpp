#include "dxf/DrawingTables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "dxf/ChineseTextStyle.h"
#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "foundation/DxfTable.h"
#include "recognition/SegmentProcessor.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr std::string_view kBorderLayer = "PC-表格线";
constexpr std::string_view kTextLayer = "PC-text";

// Moves an entity's defining points by (dx, dy).
void moveEntity(DRW_Entity* entity, double dx, double dy)
{
    if (auto* point = dynamic_cast<DRW_Point*>(entity)) {
        point->basePoint.x += dx;
        point->basePoint.y += dy;
        auto* line = dynamic_cast<DRW_Line*>(entity);
        if (line && entity->eType != DRW::MTEXT) {
            // Lines and texts: the second point moves with the first (an MTEXT's is a direction).
            line->secPoint.x += dx;
            line->secPoint.y += dy;
        }
    }
}

// How wide a line of text prints at character height 1 in the fonts the sheets are read in, gaps
// between glyphs included: a text with Chinese characters in LibreCAD's stroke fonts converted from
// WenQuanYi Micro Hei (Chinese and full-width characters 1.75, the widest Latin letters 1.6, other
// ASCII 1.1), other texts in its "standard" font (0.8, wide letters 1.1, the underscore 1.6); a
// blank 0.75. Formatting codes count as the characters they are written with: never narrower.
float printedWidth(std::string_view line, bool chinese)
{
    constexpr float kGap = 0.33f;
    float width = 0;
    int glyphs = 0;
    for (size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(line[i]);
        const size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        const bool wideLatin = c == 'M' || c == 'W' || c == 'm' || c == 'w' || length == 2;
        float advance = 0;
        if (c == ' ')
            advance = 0.75f;
        else if (length >= 3)
            advance = 1.75f;
        else if (chinese)
            advance = wideLatin ? 1.6f : 1.1f;
        else
            advance = c == '_' ? 1.6f : wideLatin ? 1.1f : 0.8f;
        width += advance - kGap;
        ++glyphs;
        i += length;
    }
    return glyphs ? width + kGap * float(glyphs - 1) : 0.0f;
}

// Calls each(line) for every line of a cell text, in order: lines are parted by line feeds and
// by paragraph codes ("\\P"), so an empty text, or a text ending at a break, ends in an empty line.
template <typename Each>
void forEachTextLine(std::string_view text, Each&& each)
{
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool feed = i < text.size() && text[i] == '\n';
        const bool code = i + 1 < text.size() && text[i] == '\\' && text[i + 1] == 'P';
        if (i < text.size() && !feed && !code)
            continue;
        each(text.substr(start, i - start));
        start = i + (code ? 2 : 1);
        i += code ? 1 : 0;
    }
}

// The widest line of a cell text (lines parted by line feeds or paragraph codes) and the number
// of lines.
std::pair<float, int> printedLines(std::string_view text)
{
    const bool chinese = hasChineseCharacters(text);
    float widest = 0;
    int lines = 0;
    forEachTextLine(text, [&](std::string_view line) {
        widest = std::max(widest, printedWidth(line, chinese));
        ++lines;
    });
    return {widest, lines};
}

// A cell's character height, lowered where its text would print wider than the cell less a
// twentieth on each side, or its lines higher than the cell: a text never runs over a border.
float fittedTextHeight(std::string_view text, float height, float cellWidth, float cellHeight)
{
    const auto [width, lines] = printedLines(text);
    if (width > 0 && width * height > 0.9f * cellWidth)
        height = 0.9f * cellWidth / width;
    if (lines > 0 && float(lines) * height > cellHeight)
        height = cellHeight / float(lines);
    return height;
}

// The code points of a UTF-8 text as byte lengths.
size_t codePointLength(unsigned char c) { return c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

// Pieces of a line that a wrapped cell keeps together: a break is allowed before "(" or "（" and
// after "/", ",", "，", "、", ":", "：" and a blank (which stays with the piece before it).
std::vector<std::string> naturalPieces(std::string_view line)
{
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < line.size();) {
        const size_t n = std::min(codePointLength(static_cast<unsigned char>(line[i])), line.size() - i);
        const std::string_view c = line.substr(i, n);
        if ((c == "(" || c == "\xEF\xBC\x88") && !pieces.back().empty())
            pieces.emplace_back();
        pieces.back() += c;
        if (c == "/" || c == "," || c == " " || c == ":" || c == "\xEF\xBC\x8C" || c == "\xE3\x80\x81" ||
            c == "\xEF\xBC\x9A")
            pieces.emplace_back();
        i += n;
    }
    if (pieces.back().empty())
        pieces.pop_back();
    return pieces;
}

}  // namespace

std::pair<float, float> cellSizeForText(std::string_view text, float charHeight)
{
    // MTEXT lines stand 5/3 of the character height apart, baseline to baseline.
    const auto [width, lines] = printedLines(text);
    // Lines of more than one keep half a height clear of the borders too: readers space them
    // a little wider than that.
    const float extra = lines > 1 ? float(lines - 1) * 5.0f / 3.0f + 0.5f : 0.0f;
    return {width * charHeight / 0.9f, (1.0f + extra) * charHeight};
}

void fitDxfTableToTexts(DxfTable& table, float charHeight, bool rows, float widestColumn)
{
    for (const auto& cell : table.cells) {
        if (!cell || cell->kind != DxfCell::TextCell)
            continue;
        cell->textHeight = charHeight;
        if (cell->text.empty() || cell->column < 0 || cell->row < 0)
            continue;
        // A little to spare over the writer's own measure, which would lower the height on the
        // rounding of an exact fit.
        const float h = charHeight * 1.01f;
        if (widestColumn > 0 && cell->columnSpan <= 1 && size_t(cell->column) < table.columnWidths.size()) {
            const float room = std::max(table.columnWidths[size_t(cell->column)], widestColumn);
            if (cellSizeForText(cell->text, h).first > room)
                cell->text = wrapCellText(cell->text, h, room);
        }
        const auto [width, height] = cellSizeForText(cell->text, h);
        if (cell->columnSpan <= 1 && size_t(cell->column) < table.columnWidths.size())
            table.columnWidths[size_t(cell->column)] = std::max(table.columnWidths[size_t(cell->column)], width);
        if (rows && cell->rowSpan <= 1 && size_t(cell->row) < table.rowHeights.size())
            table.rowHeights[size_t(cell->row)] = std::max(table.rowHeights[size_t(cell->row)], height);
    }
}

FittedScheduleRows fitDxfScheduleToTexts(DxfTable& table, float charHeight)
{
    fitDxfTableToTexts(table, charHeight, false);
    // The header row as high as its three lines.
    table.rowHeights[1] = std::max(table.rowHeights[1], cellSizeForText("0\n0\n0", charHeight * 1.01f).second);
    FittedScheduleRows fitted;
    fitted.textRow = cellSizeForText("0", charHeight * 1.01f).second;
    const float labels = sketchTextHeight.load() * 1000.0f;
    fitted.sketchScale = labels > 0.0f && labels < charHeight ? charHeight / labels : 1.0f;
    return fitted;
}

float drawEnlargedSketch(DXF_IO& document, const Vector3& topLeft, float width, float height, float k, float margin,
                         std::string_view layer,
                         const std::function<float(const Vector3& topLeft, float width, float height)>& draw)
{
    if (!(k > 0.0f) || !std::isfinite(k))
        k = 1.0f;
    DXF_IO::BlockScope block = document.beginBlock({}, topLeft, layer, true);
    DRW_Insert* insert = block.insert();
    if (insert) {
        insert->xscale = k;
        insert->yscale = k;
    }
    float rowHeight = draw(Vector3(0, 0, 0), width * 0.001f / k, height * 0.001f / k) * 1000.0f * k;
    block.end();
    double box[4];
    if (insert && block.block() && document.blockContentBox(block.block(), box) && box[3] > box[1]) {
        const float drawn = float(box[3] - box[1]) * k;
        rowHeight = std::min(rowHeight, drawn + 2.0f * margin);
        insert->basePoint.y += double(topLeft.y - rowHeight / 2.0f) - (insert->basePoint.y + (box[1] + box[3]) / 2.0 * double(k));
    }
    return rowHeight;
}

void writeDxfTable(DxfTable& table, DXF_IO& document)
{
    table.fillEmptyCells();
    const size_t columns = table.columnWidths.size();
    const size_t rows = table.rowHeights.size();
    if (columns == 0 || rows == 0)
        return;
    std::vector<float> xs(columns + 1), ys(rows + 1);
    xs[0] = table.origin.x;
    for (size_t i = 0; i < columns; ++i)
        xs[i + 1] = xs[i] + table.columnWidths[i];
    ys[0] = table.origin.y;
    for (size_t j = 0; j < rows; ++j)
        ys[j + 1] = ys[j] - table.rowHeights[j];

    // Cell edges as unit pieces of the grid lines, each piece once: horizontal line j piece i
    // runs from column edge i to i + 1, vertical line i piece j from row edge j to j + 1.
    std::vector<uint8_t> horizontal((rows + 1) * columns, 0), vertical((columns + 1) * rows, 0);
    for (const auto& cell : table.cells) {
        if (!cell)
            continue;
        // Cells are kept inside the grid: a span past it is cut at its edge.
        const size_t c0 = static_cast<size_t>(std::clamp<int64_t>(cell->column, 0, int64_t(columns) - 1));
        const size_t r0 = static_cast<size_t>(std::clamp<int64_t>(cell->row, 0, int64_t(rows) - 1));
        const size_t c1 = static_cast<size_t>(
            std::clamp<int64_t>(int64_t(cell->column) + std::max(cell->columnSpan, 1), int64_t(c0) + 1, int64_t(columns)));
        const size_t r1 = static_cast<size_t>(
            std::clamp<int64_t>(int64_t(cell->row) + std::max(cell->rowSpan, 1), int64_t(r0) + 1, int64_t(rows)));
        const float left = xs[c0], right = xs[c1], top = ys[r0], bottom = ys[r1];
        for (size_t i = c0; i < c1; ++i) {
            horizontal[r0 * columns + i] = 1;
            horizontal[r1 * columns + i] = 1;
        }
        for (size_t j = r0; j < r1; ++j) {
            vertical[c0 * rows + j] = 1;
            vertical[c1 * rows + j] = 1;
        }

        if (cell->kind == DxfCell::ContentCell) {
            if (cell->content)
                moveEntity(cell->content, left + cell->offsetX, bottom + cell->offsetY);
            continue;
        }
        if (cell->text.empty())
            continue;
        const float boxWidth = right - left, blockHeight = top - bottom;
        const float textHeight =
            fittedTextHeight(cell->text, cell->textHeight > 0 && std::isfinite(cell->textHeight) ? cell->textHeight : 60.0f,
                             boxWidth, blockHeight);
        const Vector3 centre((left + right) / 2, (top + bottom) / 2, 0);
        if (cell->alignment == 5) {
            document.addMText(cell->text, centre, boxWidth, blockHeight, textHeight, kTextLayer, 0, 256, 5);
        } else if (cell->alignment == 1) {
            const float margin = std::min((top - centre.y) / 3, cell->offsetY);
            document.addMText(cell->text, Vector3(left + cell->offsetX, top - margin, 0), boxWidth, blockHeight,
                              textHeight, kTextLayer, 0, 256, 1);
        }
    }

    // Runs of pieces along each grid line, then collinear runs that touch within the tolerance
    // (grid lines closer than it) merged by the segment processor.
    SegmentProcessor borders;
    for (size_t j = 0; j <= rows; ++j)
        for (size_t i = 0; i < columns;) {
            if (!horizontal[j * columns + i]) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < columns && horizontal[j * columns + end])
                ++end;
            borders.addSegment(xs[i], ys[j], xs[end], ys[j], 0);
            i = end;
        }
    for (size_t i = 0; i <= columns; ++i)
        for (size_t j = 0; j < rows;) {
            if (!vertical[i * rows + j]) {
                ++j;
                continue;
            }
            size_t end = j;
            while (end < rows && vertical[i * rows + end])
                ++end;
            borders.addSegment(xs[i], ys[end], xs[i], ys[j], 0);
            j = end;
        }
    constexpr double kAngleTolerance = 2.0 / 3.14159265358979323846;
    borders.mergeCollinearSegments(kAngleTolerance, 1.0);
    for (const auto* line : borders.mergedLines)
        document.addLine(DRW_Coord(line->x0, line->y0, 0), DRW_Coord(line->x1, line->y1, 0), kBorderLayer, "BYLAYER",
                         256);
}

namespace {

// The text's lines packed greedily into lines of at most room at character height 1: each line of
// the text on its own, its pieces packed, a piece too wide for a line broken between characters.
std::string packCellText(std::string_view text, float room, bool chinese, int* splitPieces = nullptr)
{
    const auto fits = [&](std::string_view line) { return printedWidth(line, chinese) <= room; };
    std::string out;
    const auto newLine = [&](std::string& line) {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (line.empty())
            return;
        if (!out.empty())
            out += "\\P";
        out += line;
        line.clear();
    };
    forEachTextLine(text, [&](std::string_view textLine) {
        std::string line;
        for (const std::string& piece : naturalPieces(textLine)) {
            if (fits(line + piece)) {
                line += piece;
                continue;
            }
            newLine(line);
            if (fits(piece)) {
                line = piece;
                continue;
            }
            if (splitPieces)
                ++*splitPieces;
            for (size_t k = 0; k < piece.size();) {
                const size_t n = std::min(codePointLength(static_cast<unsigned char>(piece[k])), piece.size() - k);
                const std::string c = piece.substr(k, n);
                if (!line.empty() && !fits(line + c))
                    newLine(line);
                line += c;
                k += n;
            }
        }
        newLine(line);
    });
    return out;
}

}  // namespace

std::string wrapCellText(std::string_view text, float minHeight, float cellWidth)
{
    const float room = 0.9f * cellWidth;
    if (!(minHeight > 0) || !(room > 0) || !std::isfinite(room) || printedLines(text).first * minHeight <= room)
        return std::string(text);
    const bool chinese = hasChineseCharacters(text);
    // As many lines as the greedy packing needs, their lengths evened out: the narrowest room that
    // still packs into that many lines without breaking more pieces ("钢筋\\P编号" rather than
    // "钢筋编\\P号", but "混凝土体积\\P(m3)" kept).
    int split = 0;
    std::string best = packCellText(text, room / minHeight, chinese, &split);
    const int lines = printedLines(best).second;
    for (float r = room * 0.95f; r > room * 0.3f; r -= room * 0.05f) {
        int tighterSplit = 0;
        std::string tighter = packCellText(text, r / minHeight, chinese, &tighterSplit);
        if (printedLines(tighter).second != lines || tighterSplit > split)
            break;
        best = std::move(tighter);
    }
    return best;
}

void wrapTableTexts(DxfTable& table, float minHeight, bool growRows)
{
    constexpr float kLinePitch = 5.0f / 3.0f;  // baseline to baseline as readers print MTEXT lines
    const size_t columns = table.columnWidths.size(), rows = table.rowHeights.size();
    for (const auto& cell : table.cells) {
        if (!cell || cell->kind != DxfCell::TextCell || cell->text.empty() || columns == 0)
            continue;
        const size_t c0 = static_cast<size_t>(std::clamp<int64_t>(cell->column, 0, int64_t(columns) - 1));
        const size_t c1 = static_cast<size_t>(std::clamp<int64_t>(int64_t(cell->column) + std::max(cell->columnSpan, 1),
                                                                  int64_t(c0) + 1, int64_t(columns)));
        float width = 0;
        for (size_t i = c0; i < c1; ++i)
            width += table.columnWidths[i];
        std::string wrapped = wrapCellText(cell->text, minHeight, width);
        if (wrapped == cell->text || rows == 0)
            continue;
        cell->text = std::move(wrapped);
        // The lines as printed, not only their character heights, inside the cell: the height
        // lowered to that (never under minHeight), or the row grown where asked.
        const int lines = printedLines(cell->text).second;
        const size_t r0 = static_cast<size_t>(std::clamp<int64_t>(cell->row, 0, int64_t(rows) - 1));
        const size_t r1 = static_cast<size_t>(
            std::clamp<int64_t>(int64_t(cell->row) + std::max(cell->rowSpan, 1), int64_t(r0) + 1, int64_t(rows)));
        float height = 0;
        for (size_t j = r0; j < r1; ++j)
            height += table.rowHeights[j];
        const float block = 1.0f + kLinePitch * float(lines - 1);
        const float h = cell->textHeight > 0 && std::isfinite(cell->textHeight) ? cell->textHeight : 60.0f;
        cell->textHeight = std::max(minHeight, std::min(h, height / block));
        if (growRows && cell->textHeight * block > height)
            table.rowHeights[r1 - 1] += std::ceil(cell->textHeight * block * 1.1f - height);
    }
}

void drawTableCell(const Vector3& topLeft, float width, float height, int borders, std::string_view text,
                   DXF_IO& document, float charHeight, bool asLabel)
{
    const Vector3 p0 = topLeft * 1000.0f;
    const Vector3 p1 = Vector3(topLeft.x + width, topLeft.y, topLeft.z) * 1000.0f;
    const Vector3 p2 = Vector3(topLeft.x + width, topLeft.y - height, topLeft.z) * 1000.0f;
    const Vector3 p3 = Vector3(topLeft.x, topLeft.y - height, topLeft.z) * 1000.0f;
    if (borders & 1)
        document.addLine(p0, p1, kBorderLayer, "BYLAYER", 256);
    if (borders & 2)
        document.addLine(p1, p2, kBorderLayer, "BYLAYER", 256);
    if (borders & 4)
        document.addLine(p3, p2, kBorderLayer, "BYLAYER", 256);
    if (borders & 8)
        document.addLine(p0, p3, kBorderLayer, "BYLAYER", 256);
    if (text.empty())
        return;
    const int W = static_cast<int>(width * 1000.0f);
    const int H = static_cast<int>(height * 1000.0f);
    const Vector3 centre(p0.x + static_cast<float>(W / 2), p0.y - static_cast<float>(H / 2), p0.z);
    if (asLabel) {
        const std::string block = document.defineLabelBlock("PC-dim1", text);
        document.addInsert(centre, "PC-dim1", block, 0.6f, 0.0f, Vector3(0, 0, 1));
    } else {
        document.addMText(text, centre, static_cast<float>(W), static_cast<float>(H),
                          fittedTextHeight(text, charHeight, float(W), float(H)), kTextLayer, 0, 256, 5);
    }
}

void drawSegmentRebarSketch(RebarSketchResult& result, const Vector3& topLeft, float width, float height,
                            int /*sides*/, RebarData* bar, int pieceIndex, DXF_IO& document,
                            const std::vector<Vector3>& marks, bool option1, bool option2)
{
    RebarSketch sketch;
    buildSegmentRebarSketch(sketch, topLeft, width, height, bar, pieceIndex, marks, option1, option2, false, 0.12f);
    writeRebarSketch(result, document, sketch);
}

}  // namespace zel
