/*
 * Lists columns through the table builder made for beams, by first turning each column into a
 * BeamSheetSnapshot. The column's lock is held only while its snapshot is filled; the tables are
 * then built from the snapshots alone. The bar rows come from the column's rebar group records, so
 * these must be up to date beforehand.
 */
#include "drawing/column/ColumnBatchingLists.h"

#include <cmath>
#include <mutex>

#include "beam/BeamListTables.h"
#include "beam/BeamSheetSnapshot.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "drawing/column/ColumnSheetTables.h"
#include "dxf/RebarLegend.h"
#include "floor/ObjectNames.h"
#include "geometry/MoveableMesh.h"
#include "rebar/RebarData.h"

namespace zel {

BeamSheetSnapshot makeColumnListSnapshot(Column2& column, bool copyBars)
{
    std::lock_guard guard(column.lock);
    BeamSheetSnapshot s;
    s.qualifiedName = makeQualifiedName(column, false);
    if (column.mesh) {
        const VORN::Vector3 half = column.mesh->getBounds().getHalfSize();
        // Rounded rather than cut off, because a float product can fall just short of the whole
        // millimetre. A half size of 1.45 m gives 2900.
        s.lengthMm = int32_t(std::lround(half.x * 2.0f * 1000.0f));
        s.widthMm = int32_t(std::lround(half.z * 2.0f * 1000.0f));
        s.heightMm = int32_t(std::lround(half.y * 2.0f * 1000.0f));
    }
    s.volume = column.getConcreteVolume();
    s.weight = column.getWeight();
    s.concreteGrade = column.getSetting().concreteGrade();
    s.antiEarthquakeLevel = column.getSetting().seismicGrade();
    for (const RebarGroupRecord& record : column.rebarGroupRecords) {
        // Class 56 is left out of the bars; vent holes are listed among the part rows below. The
        // null test protects the reads of record.bar that follow.
        if (record.barClassCode == 56 || !record.bar)
            continue;
        BeamRebarTableRow row;
        row.category = record.barClassCode;
        // A private copy: drawing a sketch measures the lines, which caches inside them.
        std::shared_ptr<RebarData> copy = record.bar;
        if (copyBars) {
            copy = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
            copy->copyFrom(*record.bar);
        }
        row.firstBar = copy;
        row.grade = record.gradeIndex;
        row.lineIndex = record.lineIndex;
        row.count = record.count;
        row.mark = record.legendCode;
        row.scheduleName = record.scheduleName;
        row.radius = record.bar->radius;
        // A negative or too large index still yields a row, only without a measured length and
        // sketch id.
        if (record.lineIndex >= 0 && size_t(record.lineIndex) < copy->shape.lines.size()) {
            // Measured on a local copy of the line, so a length cached by the call does not end up
            // in a bar shared with the column.
            SingleLine line = copy->shape.lines[size_t(record.lineIndex)];
            row.lineLength = line.getLength();
            row.sketchId = line.sketchId;
        }
        s.barRows.push_back(std::move(row));
    }
    for (const ColumnPartRow& part : collectColumnPartRows(column)) {
        switch (part.kind) {
        case ColumnPartKind::LiftingPart:
            // Lifting parts take their mark from the legend code, while the kinds below carry a
            // number of their own.
            s.parts.push_back({rebarLegendCode(55, 0).asUTF8(), part.name, part.specText, part.count});
            break;
        case ColumnPartKind::SupportPart:
        case ColumnPartKind::DemouldSupportPart:
        case ColumnPartKind::FormworkPart:
        case ColumnPartKind::AnchorHead:
        case ColumnPartKind::GroutSleeve:
        case ColumnPartKind::VentHole:
            s.parts.push_back({part.number, part.name, part.specText, part.count});
            break;
        case ColumnPartKind::Coupler:
        case ColumnPartKind::CableBox:
            break;
        }
    }
    return s;
}

void buildColumnBatchingLists(const std::vector<Column2*>& columns, std::vector<std::shared_ptr<DxfTable>>& tables,
                              DXF_IO& document, VORN::Vector3& position, const std::string& suffix)
{
    std::vector<BeamSheetSnapshot> snapshots;
    snapshots.reserve(columns.size());
    for (Column2* column : columns)
        if (column)
            snapshots.push_back(makeColumnListSnapshot(*column));
    // Addresses are taken only once the snapshot vector is complete, as growth could move its
    // elements. The vector must also outlive the builder call, which reads through these pointers.
    std::vector<const BeamSheetSnapshot*> members;
    for (const auto& s : snapshots)
        members.push_back(&s);
    buildBeamMaterialListTables(members, tables, documentSketchDrawer(document), position, suffix);
}

}  // namespace zel
