/*
 * Builds a table row around its sketch: the sketch is drawn first because its height sets the
 * height of the row, then the text cells are added. Everything is read from a private copy of the
 * bar, so the bar's lock is not held while drawing. Row index, height list, cursor and total
 * weight belong to the caller, so successive calls continue one table. An entry that is turned
 * down returns before any output and leaves all four untouched.
 */
#include "drawing/slab/BarTableRowWriter.h"

#include <cmath>
#include <memory>
#include <mutex>

#include "beam/BeamListTables.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/RebarSketch.h"
#include "foundation/DxfTable.h"
#include "foundation/RebarGrades.h"
#include "rebar/RebarData.h"
#include "slab/PanelRebarRow.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

namespace {

// The bar as it is now, in a record of the sheet's own: sketches and weights never touch the
// model's bar.
std::shared_ptr<RebarData> barTableCopy(RebarData& bar)
{
    auto copy = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
    {
        // One lock spans all the copying, so shape, class code and group numbers come from the
        // same state of the bar.
        std::lock_guard lock(bar.mutex);
        copy->copyFrom(bar);
        copy->setBarClassCode(bar.barClassCode);
        copy->editLineGroupNumbers() = bar.lineGroupNumbers;
    }
    copy->rebuildPending = false;
    return copy;
}

}  // namespace

BarTableRowWriter::BarTableRowWriter(const subPlate& panel, DXF_IO& document, DxfTable& table,
                                     const std::vector<float>& widths, std::vector<float>& heights, int& row,
                                     double& totalWeight, bool slabKind2)
    : panel_(panel), document_(document), table_(table), widths_(widths), heights_(heights), row_(row),
      totalWeight_(totalWeight), slabKind2_(slabKind2)
{
    const auto settings = panel.effectivePlateSetting();
    slabKind_ = settings->slabType;
    gradeIndex_ = settings->steelGradeIndex;
}

void BarTableRowWriter::writeRow(VORN::Vector3& cursor, const PanelRebarRow& entry)
{
    if (!entry.bar || entry.count == 0)
        return;
    const std::shared_ptr<RebarData> bar = barTableCopy(*entry.bar);
    const int piece = entry.lineIndex;
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    if (piece < 0 || size_t(piece) >= bar->shape.lines.size())
        return;
    const int N = entry.count;
    const float w0 = widths_.size() > 0 ? widths_[0] : 0, w1 = widths_.size() > 1 ? widths_[1] : 0;
    const ExportDxfParm options = document_.exportOptions ? *document_.exportOptions : ExportDxfParm{};

    // 1. The sketch fills column 2 and gives the row its height.
    std::vector<VORN::Vector3> marks;
    if (options.rebarDiagramIncludesPanelEdge)
        marks = panelEdgeMarks(*bar);
    const VORN::Vector3 topLeft(cursor.x + (w0 + w1) / 1000.0f, cursor.y, cursor.z);
    const float width = slabKind2_ ? 1.45f : 1.65f;
    RebarSketchResult sketch{0, 0};
    if (options.bomStyle != 0)
        drawFramedRebarSketch(sketch, topLeft, width, 0.2f, 0, bar.get(), piece, document_, marks,
                              options.includeProjection, false);
    else
        drawSegmentRebarSketch(sketch, topLeft, width, 0.2f, 0, bar.get(), piece, document_, marks,
                               options.includeProjection, false);
    // A sketch without a positive height still takes a row of 0.2, entered in the height list as
    // 200.
    const float c = sketch.first > 0 ? sketch.first : 0.2f;
    heights_.push_back(c * 1000.0f);

    const auto cell = [this](const std::string& text, int column) {
        DxfTable::makeCell(table_.cells, DxfCell(text, column, row_, 1, 1, 5, 0.0f, 20.0f));
    };
    // 2-3. Code, count with grade mark (prestressing bars: a symbol between count and diameter).
    cell(entry.name, 0);
    // Radius in metres to diameter in whole millimetres: 0.004 gives 8. Rounding keeps a float
    // just below 8 from printing as 7.
    const std::string diameter = std::to_string(std::lround(double(bar->radius) * 2000.0));
    if (entry.kind == 0 && slabKind_ == 1) {
        cell(std::to_string(N) + "   " + diameter, 1);
        // The insertion point is in millimetres: the cursor is scaled by 1000, the widths are used
        // as they are, and c * 500 is half the row height.
        document_.addInsert(VORN::Vector3(w0 + cursor.x * 1000.0f + w1 / 2, cursor.y * 1000.0f - c * 500.0f,
                                          cursor.z * 1000.0f),
                            "PC-text", "prestressRbSymble", 0.3f * c, 0.0f, VORN::Vector3(0, 0, 1));
    } else {
        cell(std::to_string(N) + rebarGradeSymbolScene(gradeIndex_) + diameter, 1);
    }
    // 4. Lengths.
    SingleLine line = bar->shape.lines[size_t(piece)];
    // Rounded before it is multiplied, so column 4 is exactly N times column 3: 2.3456 gives 2346,
    // and ten bars give 23460.
    const long length = std::lround(double(line.getLength()) * 1000.0);
    cell(std::to_string(length), 3);
    cell(std::to_string(length * N), 4);
    // 5. Weights.
    const float w = bar->computeWeight(piece);
    // The weight of a single bar takes column 5 here and pushes the row's weight to column 6.
    if (slabKind2_)
        cell(formatDecimals(w, 3), 5);
    cell(formatDecimals(float(double(w) * N), 3), slabKind2_ ? 6 : 5);
    // 6.
    totalWeight_ += double(w) * N;
    // Advanced last, because the cells above take their row from row_.
    ++row_;
    cursor.y -= c;
}

}  // namespace zel
