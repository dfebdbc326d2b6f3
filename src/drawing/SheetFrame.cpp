#include "drawing/SheetFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/PrintedTextWidth.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"
#include "floor/NameLabels.h"
#include "foundation/DxfTable.h"
#include "foundation/TextMarkup.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Base.h"
#include "layout/LayoutSet_Contents.h"

namespace zel {

using VORN::Vector3;

namespace {

struct Numbering {
    std::string prefix;
    int64_t start = 1;
    int64_t serialStart = 1;
};

Numbering numberingFor(const LayoutManagerState& s, int floorIndex)
{
    Numbering n;
    if (!s.numberPerFloor) {
        n.prefix = s.numberPrefix;
        n.start = s.firstDrawingNumber;
        n.serialStart = s.firstCatalogueNumber;
        return n;
    }
    // A floor the numbering settings do not know: start 1, no prefix, serials from 1.
    if (floorIndex < 0)
        return n;
    const size_t i = static_cast<size_t>(floorIndex);
    if (i < s.floorFirstNumbers.size())
        n.start = s.floorFirstNumbers[i];
    if (i < s.floorPrefixes.size() && i < s.floorFirstNumbers.size())
        n.prefix = s.floorPrefixes[i];
    if (i < s.floorFirstCatalogueNumbers.size() && i < s.floorFirstNumbers.size())
        n.serialStart = s.floorFirstCatalogueNumbers[i];
    return n;
}

// A sheet row's y in whole millimetres, saturated at the ends of int (0 for NaN), so that
// the sheets of one row find each other's names tables however far the row lies.
int rowKey(float y)
{
    if (!(y == y))
        return 0;
    if (y >= 2147483520.0f)
        return std::numeric_limits<int>::max();
    if (y <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(y);
}

// The smallest height of the sheet title's names on paper (metres), and the pitch of an MTEXT's
// lines as a multiple of its text height.
constexpr float kSmallestTitleHeight = 0.0018f;
constexpr float kLinePitch = 5.0f / 3.0f;

// Names as a shorter list: runs of names that differ only in a trailing number counting up by one
// ("1PCLL-1", "1PCLL-2", "1PCLL-3") become one range ("1PCLL-1~3"); other names stay as they are.
std::vector<std::string> nameRanges(const std::vector<std::string>& names)
{
    const auto split = [](const std::string& name) -> std::pair<std::string, long> {
        size_t digits = name.size();
        while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
            --digits;
        if (digits == name.size() || name.size() - digits > 9 || name[digits] == '0')
            return {name, -1};
        return {name.substr(0, digits), std::stol(name.substr(digits))};
    };
    std::vector<std::string> out;
    for (size_t i = 0; i < names.size();) {
        const auto [stem, first] = split(names[i]);
        size_t j = i + 1;
        if (first >= 0)
            while (j < names.size()) {
                const auto [nextStem, next] = split(names[j]);
                if (nextStem != stem || next != first + long(j - i))
                    break;
                ++j;
            }
        if (j - i >= 3)
            out.push_back(names[i] + "~" + std::to_string(first + long(j - i - 1)));
        else
            for (size_t k = i; k < j; ++k)
                out.push_back(names[k]);
        i = j;
    }
    return out;
}

void styleTexts(const std::vector<DRW_MText*>& texts, int attachment)
{
    for (DRW_MText* t : texts) {
        t->style = DRW_Name("TK_Text");
        t->textgen = attachment;
    }
}

}  // namespace

size_t countCodePoints(const std::string& utf8)
{
    return codePointIndex(utf8, utf8.size());
}

std::string noBarsNoteText(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : "、") + name;
    return "构件 " + joined + " 未生成钢筋";
}

void drawNoBarsNote(DXF_IO& document, const Vector3& origin, const LayoutSet_Base& layout,
                    const std::vector<std::string>& names)
{
    if (names.empty())
        return;
    const LayoutRect& frame = layout.sheetRect;
    const std::string note = noBarsNoteText(names);
    const Vector3 at((origin.x + frame.left) * 1000.0f, (origin.y + frame.top) * 1000.0f + 1200.0f,
                     origin.z * 1000.0f);
    styleTexts(document.addMText(note, at, static_cast<float>(countCodePoints(note)) * 400.0f * 1.5f, 400, 400,
                                 "PC-text", 0, 256, 5),
               4);
}

namespace {

// A caption of the frame's template, as printed (drawing units).
struct CaptionBox {
    double left, bottom, right, top;
};

// The template's single-line captions (TEXT entities of its block) where an insert of it at `at`
// scaled by `scale` prints them.
void collectCaptions(DXF_IO& document, const std::string& blockName, const Vector3& at, double scale,
                     std::vector<CaptionBox>& out)
{
    const dx_ifaceBlock* block = document.findBlock(blockName);
    if (!block || !(scale > 0)) return;
    for (const DRW_Entity* e : block->entities) {
        if (e->eType != DRW::TEXT) continue;
        const auto* t = static_cast<const DRW_Text*>(e);
        if (t->angle != 0.0 || t->alignH != DRW_Text::HLeft || !(t->height > 0)) continue;
        const double x = double(at.x) + scale * (t->basePoint.x - block->basePoint.x);
        const double y = double(at.y) + scale * (t->basePoint.y - block->basePoint.y);
        const double h = scale * t->height;
        out.push_back({x, y, x + printedTextWidth(t->text, h) * (t->widthscale > 0 ? t->widthscale : 1.0), y + h});
    }
}

// A value written in a cell of the title block stands clear of the cell's caption (the
// template writes "阶 段" or "工程编号" at the cell's left, the value is centred on the whole
// cell): when it would print over a caption it is centred on the part of its cell right of the
// caption, smaller down to the smallest legible height when it does not fit there, running on
// past the cell's part when even that is too wide (up to the next caption or the frame). A
// value of several lines (the names) is left as it is. left and right: the cell's sides; at,
// boxWidth and height: the text's centre, box width and height, changed when it moves.
void clearOfCaptions(const std::string& text, const std::vector<CaptionBox>& captions, double left, double right,
                     double frameRight, float smallest, Vector3& at, float& boxWidth, float& height)
{
    if (text.find("\\P") != std::string::npos || !(height > 0)) return;
    const double gap = 0.3 * double(height);
    auto over = [&](double centre, double h) {
        const double half = printedTextWidth(text, h) / 2;
        double reach = -std::numeric_limits<double>::infinity();
        for (const CaptionBox& c : captions)
            if (c.left < centre + half && centre - half < c.right + gap && c.bottom < double(at.y) + h / 2 &&
                double(at.y) - h / 2 < c.top && c.left >= left - gap && c.left < right)
                reach = std::max(reach, c.right);
        return reach;
    };
    const double reach = over(double(at.x), double(height));
    if (!std::isfinite(reach)) return;
    const double from = reach + gap;
    double to = right - gap;
    float h = height;
    while (printedTextWidth(text, double(h)) > to - from && h > smallest) h = std::max(smallest, h * 0.9f);
    if (printedTextWidth(text, double(h)) > to - from) {
        // Still too wide for its part of the cell: it runs on to the right, up to the next
        // caption of its row or the frame's edge.
        to = frameRight - gap;
        for (const CaptionBox& c : captions)
            if (c.left > from && c.bottom < double(at.y) + h / 2 && double(at.y) - h / 2 < c.top)
                to = std::min(to, c.left - gap);
        if (printedTextWidth(text, double(h)) > to - from) return;
        to = from + printedTextWidth(text, double(h));
    }
    at.x = float((from + to) / 2);
    boxWidth = float(to - from);
    height = h;
}

}  // namespace

bool drawSheetFrame(DXF_IO& document, const Vector3& origin, const LayoutSet_Base& layout,
                    const LayoutSet_Contents& contents, int sheetIndex, int floorIndex, bool duplicate,
                    const std::vector<std::string>& names, bool showNames, bool showScale, bool showNumber,
                    bool showCaption, std::string& drawingNumber, int halves, const std::string& caption,
                    const LayoutManagerState* numbering)
{
    const LayoutManagerState& state = numbering ? *numbering : static_cast<const LayoutManagerState&>(LayoutManager::getSingleton());

    // 1. Numbers.
    const Numbering n = numberingFor(state, floorIndex);
    const int64_t serial = sheetIndex + n.serialStart;
    const std::string Q = n.prefix + std::to_string(sheetIndex + n.start);
    drawingNumber = Q;

    // 2. Scale text.
    const std::string R = "1:" + std::to_string(std::llround(layout.scale));

    const LayoutRect& frame = layout.sheetRect;
    const float w = frame.right - frame.left, h = frame.top - frame.bottom;
    auto T = [&](float x, float y) {
        return Vector3((origin.x + frame.left + x) * 1000.0f, (origin.y + frame.bottom + y) * 1000.0f,
                       origin.z * 1000.0f);
    };
    const bool twoHalves = halves == 1;

    // 3. Template.
    const Vector3 normal(0, 0, 1);
    std::vector<CaptionBox> captions;
    if (layout.frameName.rfind("default", 0) == 0) {
        float factor = 1.0f;
        if (layout.frameName == "default_A3")
            factor = 0.7071f;
        else if (layout.frameName == "default_A1")
            factor = 1.4142857f;
        const float s = layout.scale * factor;
        document.addInsert(T(0, 0), "PC-图框", "tz_template", s, 0, normal);
        collectCaptions(document, "tz_template", T(0, 0), s, captions);
        if (twoHalves) {
            document.addInsert(T(w / 2, 0), "PC-图框", "tz_template", s, 0, normal);
            collectCaptions(document, "tz_template", T(w / 2, 0), s, captions);
        }
    } else {
        // A template block is named only once the export has read the templates; an insert
        // without a name would make the file invalid, so the sheet keeps just its border then.
        if (!layout.frameBlock.empty()) {
            document.addInsert(T(0, 0), "PC-图框", layout.frameBlock, layout.scale, 0, normal);
            collectCaptions(document, layout.frameBlock, T(0, 0), layout.scale, captions);
            if (twoHalves) {
                document.addInsert(T(w / 2, 0), "PC-图框", layout.frameBlock, layout.scale, 0, normal);
                collectCaptions(document, layout.frameBlock, T(w / 2, 0), layout.scale, captions);
            }
        }
        std::vector<Vector3> corners{T(0, 0), T(w, 0), T(w, h), T(0, h)};
        for (auto& c : corners)
            c.z = 0;
        if (DRW_LWPolyline* rect = document.addPolyline(corners, "PC-图框", 0, "BYLAYER", 256))
            rect->flags |= 1;
    }

    // 4. Names text.
    const bool bigGroup = names.size() >= 10 && document.exportOptions && document.exportOptions->extraTableBeyond9;
    std::string S;
    float titleHeight = layout.titleArea.height;
    if (bigGroup) {
        S = "详见表 " + Q;
    } else {
        const float width = layout.titleArea.rect.right - layout.titleArea.rect.left;
        const float room = layout.titleArea.rect.top - layout.titleArea.rect.bottom;
        const float smallest = std::min(titleHeight, kSmallestTitleHeight * layout.scale);
        // The names fit their cell: the list as ranges, a smaller height down to the smallest, and,
        // when even that takes more lines than the cell holds, the first name and the count.
        const std::vector<std::string> listed = nameRanges(names);
        // A sheet of two halves adds a line ("配筋图") under the names.
        const int extra = twoHalves ? 1 : 0;
        const auto fits = [&](int lines, float height) {
            return room <= 0 || float(lines + extra) * height * kLinePitch <= room;
        };
        auto wrapped = wrapTextToWidth(listed, width, titleHeight, 0.7f);
        while (!fits(wrapped.second, titleHeight) && titleHeight > smallest) {
            titleHeight = std::max(smallest, titleHeight * 0.9f);
            wrapped = wrapTextToWidth(listed, width, titleHeight, 0.7f);
        }
        if (!fits(wrapped.second, titleHeight) && !names.empty())
            wrapped = wrapTextToWidth({names.front() + "等" + std::to_string(names.size()) + "个构件"}, width,
                                      titleHeight, 0.7f);
        S = wrapped.first;
    }

    // 5. Title texts.
    struct Entry {
        std::string text;
        LayoutRect rect;
        float height;
    };
    std::vector<Entry> entries;
    int lastScale = -1, lastNumber = -1;
    if (showNames)
        entries.push_back({twoHalves ? S + "\\P配筋图" : S, layout.titleArea.rect, titleHeight});
    if (showScale) {
        lastScale = static_cast<int>(entries.size());
        entries.push_back({R, layout.scaleArea.rect, layout.scaleArea.height});
    }
    if (showNumber) {
        lastNumber = static_cast<int>(entries.size());
        entries.push_back({Q, layout.numberArea.rect, layout.numberArea.height});
    }
    if (showCaption && !caption.empty())
        entries.push_back({caption, layout.mouldNumberArea.rect, layout.mouldNumberArea.height});
    if (twoHalves) {
        if (showNames)
            entries.push_back({S + "\\P外形尺寸图", layout.getDrawArea(12).rect, layout.titleArea.height});
        if (showScale) {
            lastScale = static_cast<int>(entries.size());
            entries.push_back({R, layout.getDrawArea(13).rect, layout.scaleArea.height});
        }
        if (showNumber) {
            lastNumber = static_cast<int>(entries.size());
            entries.push_back({Q, layout.getDrawArea(14).rect, layout.numberArea.height});
        }
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const char* layer = "PC-text";
        if (static_cast<int>(i) == lastScale)
            layer = "PC-textScale";
        else if (static_cast<int>(i) == lastNumber)
            layer = "PC-textNumber";
        else if (i == 0 && showNames)
            layer = "PC-textName";
        Vector3 at = T((e.rect.left + e.rect.right) / 2, (e.rect.top + e.rect.bottom) / 2);
        float boxWidth = (e.rect.right - e.rect.left) * 1000.0f;
        float height = e.height * 1000.0f;
        clearOfCaptions(e.text, captions, T(e.rect.left, 0).x, T(e.rect.right, 0).x, T(w, 0).x,
                        kSmallestTitleHeight * layout.scale * 1000.0f, at, boxWidth, height);
        styleTexts(document.addMText(e.text, at, boxWidth, (e.rect.top - e.rect.bottom) * 1000.0f, height, layer, 0,
                                     256, 5),
                   5);
    }

    // 6. A sheet that repeats one of another floor: crossed out with a note.
    if (duplicate) {
        document.addLine(T(0, 0), T(w, h), "PC-text", "BYLAYER", 256);
        document.addLine(T(0, h), T(w, 0), "PC-text", "BYLAYER", 256);
        const std::string note = "重复图纸，已经在其他层出现过（序号" + std::to_string(serial) + "）";
        styleTexts(document.addMText(note, T(0, h) + Vector3(0, 600, 0),
                                     static_cast<float>(countCodePoints(note)) * 400.0f * 1.5f, 400, 400, "PC-text",
                                     0, 256, 5),
                   4);
    }

    // 7. The sheet's row on the contents pages.
    if (!duplicate) {
        const int64_t rows = std::max<int64_t>(state.contentsRowCount, 1);
        const int64_t page = (serial - 1) / rows, row = (serial - 1) % rows;
        const int64_t pageCol = page % 10, pageRow = page / 10;
        const LayoutRect& p = contents.sheetRect;
        const float dx = (p.right - p.left) * static_cast<float>(pageCol);
        const float dy = -static_cast<float>(pageRow + 1) * (p.top - p.bottom);
        // The first contents row of the drawing inserts its page's template, and so does the first
        // row of every later page; of sheets drawn at once the first is the earliest in order.
        const bool first = document.claimFirstContentsRow();
        const bool pageStart = row == 0 && page > 0;
        if (first || pageStart) {
            const Vector3 pageCorner((p.left + dx) * 1000.0f, (p.bottom + dy) * 1000.0f, 0);
            DRW_Insert* pageTemplate =
                document.addInsert(pageCorner, "PC-目录", contents.templateBlock, contents.scale, 0, normal);
            if (!pageStart)
                document.noteFirstContentsRowInsert(pageTemplate);
        }
        const LayoutRect& table = contents.tableRect;
        const float rh = (table.top - table.bottom) / static_cast<float>(rows);
        const float y = (table.top - (static_cast<float>(row) + 0.5f) * rh + dy) * 1000.0f;
        const float x0 = (table.left + dx) * 1000.0f;
        const float nw = (table.right - table.left) * 1000.0f;
        const float th = rh * 0.36f * 1000.0f;
        std::string rowName;
        float rowHeight = th;
        if (bigGroup) {
            rowName = "详见表 " + Q;
        } else {
            auto [text, lines] = wrapTextToWidth(names, nw, th, 0.7f);
            rowName = text;
            if (lines >= 2)
                rowHeight = th * std::pow(0.75f, static_cast<float>(lines - 1));
        }
        styleTexts(document.addMText(rowName, Vector3(x0, y, 0), nw, rh * 1000.0f, rowHeight, "PC-textName", 0, 256, 5),
                   4);
        const std::string columnTexts[4] = {R, Q, std::to_string(serial), layout.getPaperName()};
        const char* columnLayers[4] = {"PC-textScale", "PC-textNumber", "PC-text", "PC-text"};
        for (int i = 0; i < 4; ++i) {
            if (!contents.columnSwitches[static_cast<size_t>(i)])
                continue;
            const ContentsAnchor& a = contents.columnAnchors[static_cast<size_t>(i)];
            const std::string& text = columnTexts[i];
            styleTexts(document.addMText(text, Vector3(x0 + a.x * 1000.0f, y + a.y * 1000.0f, 0),
                                         static_cast<float>(countCodePoints(text)) * rh * 1000.0f, rh * 1000.0f, th,
                                         columnLayers[i], 0, 256, 5),
                       4);
        }
    }

    // 8. The names of a large group in a table beside the sheets.
    if (bigGroup) {
        DxfTable table;
        table.addColumnWidth(1175);
        for (size_t i = 0; i <= names.size(); ++i)
            table.addRowHeight(125);
        table.cells.push_back(std::make_shared<DxfCell>(Q + "底板编号", 0, 0, 1, 1, 5, 0.0f, 20.0f));
        for (size_t i = 0; i < names.size(); ++i)
            table.cells.push_back(std::make_shared<DxfCell>(names[i], 0, static_cast<int32_t>(i + 1), 1, 1, 5, 0.0f, 20.0f));
        const float rowY = T(0, 0).y;
        const int row = rowKey(rowY);
        const int x = document.nextNamesTableX(row);
        const Vector3 tableAt(static_cast<float>(x - DXF_IO::kNamesTableStep), rowY + h * 1000.0f, 0);
        auto block = document.beginBlock("", tableAt, "PC-符号", true);
        // Of sheets drawn at once the tables stand in the sheets' order, however they come.
        document.noteNamesTableInsert(row, block.insert());
        writeDxfTable(table, document);
        block.end();
    }
    return true;
}

}  // namespace zel
