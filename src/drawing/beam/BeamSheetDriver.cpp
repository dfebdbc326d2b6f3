// The detail sheet of a beam group, composed from the sheet snapshot: frame, legend, views,
// sections, tables, location plan and axonometric view at the places of the beam layout; and a
// beam's bar groups drawn into a floor plan. Both read only the snapshot's copies: nothing is
// written into the live beam, and the hoops of kind 6 are drawn as kind 4 on the copies.
#include "drawing/beam/BeamSheetDriver.h"

#include <algorithm>
#include <cmath>

#include "beam/Beam2.h"
#include "beam/BeamSheetSnapshot.h"
#include "drawing/SheetFrame.h"
#include "drawing/SheetViewFit.h"
#include "drawing/beam/BeamSheetViews.h"
#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "layout/GeometryBounds.h"
#include "layout/HiddenLineMesh.h"
#include "layout/LayoutSet_Base.h"
#include "layout/LineProjection.h"
#include "layout/RebarViewProjection.h"
#include "rebar/RebarBatch.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// The centre of a layout area (its inner box) on the sheet, in millimetres; a missing area
// counts as zeros.
Vector3 sheetAreaCentre(const LayoutSet_Base& layout, int index, const Vector3& origin, float tableTextHeight)
{
    const DrawAreaSet area = layout.getDrawArea(index);
    const LayoutRect r = layout.drawAreaInnerRect(area, tableTextHeight);
    return Vector3((origin.x + (r.left + r.right) / 2) * 1000.0f, (origin.y + (r.top + r.bottom) / 2) * 1000.0f,
                   origin.z * 1000.0f);
}

// The first corner (left, top) of a layout area on the sheet, in millimetres.
Vector3 sheetAreaCorner(const LayoutSet_Base& layout, int index, const Vector3& origin, float tableTextHeight)
{
    const LayoutRect r = layout.drawAreaInnerRect(layout.getDrawArea(index), tableTextHeight);
    return Vector3((origin.x + r.left) * 1000.0f, (origin.y + r.top) * 1000.0f, origin.z * 1000.0f);
}

}  // namespace

bool drawDetailSheet(const BeamSheetSnapshot& snapshot, DXF_IO& document, const BeamSheetRequest& request)
{
    if (!snapshot.drawing || !snapshot.drawing->precast || !request.layout || !request.contents)
        return false;
    const LayoutSet_Base& layout = *request.layout;
    BeamSheetContext context =
        makeBeamSheetContext(snapshot, layout.scale, document.exportOptions ? document.exportOptions.get() : nullptr);
    const auto& o = context.sheetOptions;
    const Vector3& origin = request.origin;
    const float t = request.tableTextHeight;

    std::vector<std::string> names;
    for (const BeamSheetMember& m : snapshot.drawing->members)
        if (std::find(names.begin(), names.end(), m.qualifiedName) == names.end())
            names.push_back(m.qualifiedName);
    std::string drawingNumber;
    if (!drawSheetFrame(document, origin, layout, *request.contents, request.sheetIndex, request.floorIndex,
                        request.duplicate, names, true, o[5], o[6], o[4], drawingNumber, 0, request.name,
                        request.numbering))
        return false;
    // A precast beam that holds no bottom bar, side bar or hoop is drawn bare: its sheet says so.
    {
        bool bars = false;
        const auto& groups = snapshot.drawing->groups;
        for (BeamBarSlot slot : {BeamBarSlot::BottomBars, BeamBarSlot::SideBars, BeamBarSlot::Hoops})
            if (const size_t i = size_t(slot); i < groups.size() && groups[i] && !groups[i]->copyRebarList(true).empty())
                bars = true;
        if (!bars)
            drawNoBarsNote(document, origin, layout, names);
    }

    drawSheetLegend(context, document, sheetAreaCorner(layout, 7, origin, t));
    drawFrontView(context, document, sheetAreaCentre(layout, 0, origin, t));
    drawReinforcementFrontView(context, document, sheetAreaCentre(layout, 1, origin, t));
    const Vector3 planPoint = sheetAreaCentre(layout, 2, origin, t);
    const Vector2 plan = drawPlanView(context, document, planPoint);

    // Layer sections stacked downward; the tie-hole layout follows them (below the plan view on
    // a sheet without sections, so that the two never overlap).
    // A long stack is kept on the sheet: it may take the area's column down to the drawing
    // frame's bottom edge, and is scaled down into that band when it reaches past it.
    Vector3 stack = context.isExportSection ? sheetAreaCentre(layout, 5, origin, t)
                                            : planPoint - Vector3(0, (plan.y + 0.5f) * 1000.0f, 0);
    {
        const LayoutRect column = layout.getDrawArea(context.isExportSection ? 5 : 2).rect;
        const float frameBottom = layout.sheetRect.bottom + 0.01f * layout.scale;
        const float top = context.isExportSection ? column.top : float(stack.y / 1000.0f - origin.y);
        LayoutRect band(column.left, top, column.right, std::min(frameBottom, column.bottom));
        if (!(band.top > band.bottom && band.right > band.left))
            band = LayoutRect(0, 0, 0, 0);  // no place to keep it in: drawn where it falls
        drawViewInArea(document, band, band, origin, [&] {
            if (context.isExportSection) {
                const int count =
                    beamLayerSectionMarkCount(int(snapshot.layerSections.size()), context.isSimpleDWG);
                for (int i = 0; i < count; ++i) {
                    const Vector2 size = drawLayerSection(context, document, stack, size_t(i));
                    stack.y -= (size.y + 0.5f) * 1000.0f;
                }
            }
            if (beamSheetHasTieHoleLayout(context))
                drawTieHoleLayoutView(context, document, stack);
        });
    }

    if (context.isExportSection) {
        // Cross sections in two columns: even ones on the left, odd ones to their right.
        const Vector3 start = sheetAreaCentre(layout, 6, origin, t);
        float y = start.y, rowHeight = 0, leftWidth = 0;
        for (size_t i = 0; i < snapshot.crossSections.size(); ++i) {
            const bool right = i % 2 == 1;
            const Vector3 at(start.x + (right ? (leftWidth + 0.5f) * 1000.0f : 0.0f), y, start.z);
            const Vector2 size = drawCrossSection(context, document, at, i);
            rowHeight = std::max(rowHeight, size.y);
            if (!right)
                leftWidth = size.x;
            if (right || i + 1 == snapshot.crossSections.size()) {
                y -= (rowHeight + 0.5f) * 1000.0f;
                rowHeight = 0;
            }
        }
        drawSideView(context, document, sheetAreaCentre(layout, 3, origin, t), 0);
        drawSideView(context, document, sheetAreaCentre(layout, 4, origin, t), 1);
    }

    // Tables in a block of a generated name on "PC-符号", scaled by layout scale / 40 x the
    // table factor: every beam's tables stay apart in a file of many sheets.
    if (o[0] || o[1] || o[2]) {
        DXF_IO::BlockScope tables =
            document.beginBlock({}, sheetAreaCorner(layout, 8, origin, t), "PC-符号", true);
        const double s = double(layout.scale) / 40.0 * double(layout.tableTextFactor);
        if (DRW_Insert* insert = tables.insert())
            insert->xscale = insert->yscale = insert->zscale = s;
        // Texts of at least 1.85 mm on paper.
        const float charHeight =
            s > 0 && std::isfinite(s) ? std::max(60.0f, float(1.85 * double(layout.scale) / s)) : 60.0f;
        drawSheetTables(context, document, Vector3::ZERO, charHeight);
        tables.end();
        // Tables larger than their area take the free band around it; only what does not fit
        // even there is scaled down.
        const LayoutRect room = sheetTableRoom(layout, 8, t);
        fitInsertedBlock(document, tables.insert(), tables.block(), room, room, origin);
    }
    if (o[3]) {
        const LayoutRect r = layout.drawAreaInnerRect(layout.getDrawArea(9), t);
        drawLocationPlan(context, document, sheetAreaCentre(layout, 9, origin, t), request.floorPlanBlockName,
                         VORN::Vector2((r.right - r.left) * 1000.0f, (r.top - r.bottom) * 1000.0f));
    }
    if (o[7]) {
        const Vector3 at = sheetAreaCentre(layout, 10, origin, t) * 0.001f;
        drawAxonometricView(context, document, layout.axonometricScale, at);
        drawEndKeywayDetail(context, document, at + Vector3(2, 0, 0));
    }
    return true;
}

void GroupProjector::drawGroup(RebarBatch* group, const Matrix4& matrix, const std::string& layer) const
{
    if (!group || !document)
        return;
    HiddenLineMesh hiding;
    MeshViewOptions options;
    options.allTrussBars = true;
    options.clipAtViewPlane = clipAtViewPlane;
    ProjectionResult set = projectMeshView(hiding, *group, matrix, hidingPoints, hidingIndices, options);
    // A generated block name: a plan of many beams never repeats a name; the group's name is the
    // insert's layer.
    document->beginBlock({}, DRW_Coord(insertPoint.x, insertPoint.y, insertPoint.z), layer, true);
    mergeOverlappingBitMasks(std::move(set), *document, layer, "BYLAYER");
    document->endBlock();
}

void drawInPlan(const BeamSheetSnapshot& snapshot, bool withPlates, DXF_IO& document, const Matrix4& view,
                const Vector3& insertPoint, const Vector3Array* hidingPoints, const IndexArray* hidingIndices)
{
    if (!snapshot.drawing)
        return;
    const BeamSheetDrawingData& data = *snapshot.drawing;
    const Matrix4 matrix = view * data.worldTransform;
    const std::pair<BeamBarSlot, const char*> groups[] = {
        {BeamBarSlot::BottomBars, "PC-下部钢筋"},
        {BeamBarSlot::SideBars, "PC-扭筋"},
        {BeamBarSlot::Hoops, "PC-箍筋"},
        {BeamBarSlot::AdditionalHoops, "PC-箍筋"},
        {BeamBarSlot::AdditionalErectionBars, "PC-构造筋"},
        {BeamBarSlot::LiftingRings, "PC-吊环"},
        {BeamBarSlot::HaunchBars, "PC-附加钢筋"},
    };
    GroupProjector projector{&document, insertPoint};
    if (hidingPoints && hidingIndices) {
        projector.hidingPoints = hidingPoints;
        projector.hidingIndices = hidingIndices;
    }
    for (const auto& [slot, layer] : groups)
        projector.drawGroup(data.group(static_cast<int>(slot)), matrix, layer);
    if (!withPlates || data.consolidatePlates.empty())
        return;
    document.beginBlock({}, DRW_Coord(insertPoint.x, insertPoint.y, insertPoint.z), "预埋件", true);
    HiddenLineMesh noHiding;
    for (const BeamSheetPlate& plate : data.consolidatePlates) {
        Vector3Array points;
        for (const Vector3& v : plate.vertices)
            points.push_back(v);
        IndexArray pairs;
        for (int32_t i : plate.edges)
            pairs.push_back(i);
        if (points.empty() || pairs.size() < 2)
            continue;
        SharedSegment2DList segments =
            projectMultiLineInBox(noHiding, points, pairs, matrix, false, std::nullopt, std::nullopt);
        if (segments && segments->size() >= 2)
            document.addSegments(segments, "预埋件", "BYLAYER");
    }
    document.endBlock();
}

}  // namespace zel
