// The two plan views of a slab panel's detail sheet: the outline view ("板模板图", "外形尺寸图" for
// TC panels) and the reinforcement view "板配筋图". The panel is only read; what later views need
// (the outline box) goes into the sheet's own data.
#include "drawing/slab/SlabPlanViews.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "catalogue/PropertyLibrary.h"
#include "drawing/slab/SlabBarLabels.h"
#include "drawing/slab/SlabPlanDimensions.h"
#include "drawing/slab/SlabSheetData.h"
#include "dxf/BarViews.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxfrw/DRW_Entities.h"
#include "floor/ObjectNames.h"
#include "geometry/MoveableMesh.h"
#include "geometry/PolygonData.h"
#include "model/ConsolidatePlateBatch.h"
#include "geometry/MultiLine.h"
#include "geometry/OutlineCleanup.h"
#include "geometry/PlaneClassification.h"
#include "geometry/SweptMesh.h"
#include "layout/DimProcessor.h"
#include "layout/HiddenLineMesh.h"
#include "layout/LayoutManager.h"
#include "layout/RebarViewProjection.h"
#include "layout/ViewMatrices.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Side option words (below, above, left, right) of a plan view.
std::array<uint32_t, 4> planSideOptions(bool outlineView, bool rotate, int32_t dimStyle, int32_t slabKind, bool extend)
{
    const uint32_t e = extend ? 1 : 0;
    if (!outlineView)
        return rotate ? std::array<uint32_t, 4>{11, 2, 2, 11} : std::array<uint32_t, 4>{11, 2, 11, 2};
    if (!rotate) {
        if (dimStyle == 0)
            return slabKind == 2 ? std::array<uint32_t, 4>{0, 0, 28, 18} : std::array<uint32_t, 4>{30, 0, 28, 18};
        return slabKind == 2 ? std::array<uint32_t, 4>{2, 2, 10 + e, 18}
                             : std::array<uint32_t, 4>{10 + e, 18, 10 + e, 18};
    }
    return dimStyle == 0 ? std::array<uint32_t, 4>{28, 18, 0, 30} : std::array<uint32_t, 4>{10 + e, 18, 18, 10 + e};
}

float planGapAddition(float g) { return g < 1.65f ? 1.65f - g : 0.0f; }

int catalogueIndexOr0(int kind, const std::string& name)
{
    if (name.empty())
        return 0;
    const int index = getPropertyLibrary(kind).indexOf(name);
    return index < 0 ? 0 : index;
}

// The body that hides the truss bars of the outline view, in the bars' coordinates: the panel's
// own mesh while its outline has no cable box and either no opening or the openings' bars are
// drawn, and no chamfer of the settings asks for a body of its own; else the outline without its
// cable boxes (and without its openings and water stops unless their bars are drawn) extruded by
// the panel's thickness.
void trussHidingBody(const subPlate& panel, const Matrix4& placement, bool barsInHoles, bool forceBody,
                     Vector3Array& points, IndexArray& indices)
{
    bool boxes = false, openings = false;
    MultiLine section;
    {
        auto* self = const_cast<subPlate*>(&panel);
        std::lock_guard<VORN::LightweightMutex> guard(self->lock);
        for (const SingleLine& line : panel.activeOutline().lines) {
            boxes = boxes || line.kind == 3;
            openings = openings || (line.kind >= 1 && line.kind <= 4 && line.kind != 3);
            if (line.kind == 3 || (line.kind >= 1 && line.kind <= 4 && !barsInHoles))
                continue;
            section.lines.push_back(line);
        }
    }
    std::shared_ptr<MoveableMesh> body;
    if (!boxes && !forceBody && (!openings || barsInHoles)) {
        body = panel.mesh;
    } else if (!section.lines.empty()) {
        MultiLine path;
        path.addPoint(Vector3(0, 0, 0));
        path.addPoint(Vector3(0, panel.thickness, 0));
        body = std::shared_ptr<MoveableMesh>(buildExtrudedMesh(&section, path, 3, true, 24));
    }
    if (!body || !body->positions)
        return;
    for (const Vector3& p : *body->positions)
        points.push_back(placement * p);
    if (body->triangles)
        for (int32_t i : *body->triangles)
            indices.push_back(i);
    if (indices.empty() && body->polygons)
        for (const PolygonData& polygon : *body->polygons)
            for (int32_t i : polygon.triangles)
                indices.push_back(i);
}

// A live truss bar's chords brought up to date on a copy of the sheet's own (the model's truss is
// not touched here), each chord's lines with its offset added, through the matrix.
std::vector<Vector2> trussChordPoints(const walkingReinforcement& truss, const Matrix4& matrix)
{
    walkingReinforcement copy;
    {
        std::lock_guard lock(const_cast<walkingReinforcement&>(truss).mutex);
        copy.copyFrom(truss);
    }
    std::vector<Vector2> points;
    for (const auto& chord : copy.getChordShape()) {
        if (!chord || chord->removed)
            continue;
        for (const SingleLine& line : chord->shape.lines)
            for (const auto& v : line.vertices) {
                const Vector3 p = matrix * (Vector3(v.x, v.y, v.z) + chord->offset);
                points.emplace_back(p.x, p.y);
            }
    }
    return points;
}

// The truss positions of the reinforcement view: with the settings' truss-dimension flag
// (auxFlagA) and without its counter-flag (auxFlagB) both x ends of every truss bar's chords below the view; for a TC panel
// the position of every truss bar that runs along X on the left.
void addTrussPositionDims(const subPlate& panel, const plateSetting& settings, const Matrix4& view,
                          DimProcessor& processor)
{
    if (!panel.trusses)
        return;
    const bool ends = settings.auxFlagA && !settings.auxFlagB;
    const bool tc = settings.slabType == 2;
    if (!ends && !tc)
        return;
    const Matrix4 matrix = view * barGroupWorldMatrix(*panel.trusses);
    for (const auto& truss : panel.trusses->copyWalkingList()) {
        if (!truss || truss->removed)
            continue;
        if (ends) {
            const std::vector<Vector2> points = trussChordPoints(*truss, matrix);
            if (!points.empty()) {
                float lo = points.front().x, hi = lo;
                for (const Vector2& p : points)
                    lo = std::min(lo, p.x), hi = std::max(hi, p.x);
                for (float x : {lo, hi})
                    processor.addOuterDim(0, Vector2(x, 0.1f), Vector2(x, 0.2f), 0.1f, 4, 0);
            }
        }
        if (tc && !truss->alongZ) {
            const Vector3 p = matrix * truss->position;
            processor.addOuterDim(0, Vector2(p.x, p.y), Vector2(p.x + 0.1f, p.y), 0.01f, 4, 0);
        }
    }
}

// A boundary in view coordinates written d inside itself as a closed polyline; nothing when the
// inset vanishes.
void writeInsetBoundary(DXF_IO& document, const SingleLine& boundary, float d)
{
    VORN::FastArray<Vector2> points;
    for (const auto& v : boundary.vertices)
        points.push_back(Vector2(v.x, v.y));
    if (points.size() > 1 && (points.front() - points.back()).length() < 1e-6f)
        points.pop_back();
    if (points.size() < 3)
        return;
    double area = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector2& a = points[i];
        const Vector2& b = points[(i + 1) % points.size()];
        area += double(a.x) * double(b.y) - double(b.x) * double(a.y);
    }
    if (area < 0)
        std::reverse(points.begin(), points.end());
    const VORN::FastArray<Vector2> inset = offsetPolyline2D(points, -d);
    if (inset.size() < 3)
        return;
    std::vector<Vector3> corners;
    for (const Vector2& p : inset)
        corners.emplace_back(p.x * 1000.0f, p.y * 1000.0f, 0);
    corners.push_back(corners.front());
    document.addPolyline(corners, "PC-板", 0.0f, "BYLAYER", 256);
}

// The ends of a TC panel's truss bars along X in its reinforcement view, when they do not all
// start and end at the same x: each end of a truss bar whose line across the panel meets the
// boundary gets a point dimension along the sheet's horizontal.
void addTrussEndDims(const subPlate& panel, const Matrix4& view, DimProcessor& processor)
{
    if (!panel.trusses)
        return;
    std::vector<std::pair<Vector3, Vector3>> ends;
    for (const auto& truss : panel.trusses->copyWalkingList()) {
        if (!truss || truss->removed || truss->alongZ)
            continue;
        // The chord of a copy of the sheet's own: the model's truss is not brought up to date here.
        walkingReinforcement copy;
        {
            std::lock_guard lock(truss->mutex);
            copy.copyFrom(*truss);
        }
        const auto& chord = copy.getChordShape()[0];
        if (!chord || chord->shape.lines.empty() || chord->shape.lines.front().vertices.empty() ||
            chord->shape.lines.back().vertices.empty())
            continue;
        const auto& a = chord->shape.lines.front().vertices.front();
        const auto& b = chord->shape.lines.back().vertices.back();
        ends.emplace_back(Vector3(a.x, a.y, a.z) + chord->offset, Vector3(b.x, b.y, b.z) + chord->offset);
    }
    if (ends.size() < 2)
        return;
    const bool allAlike = std::all_of(ends.begin(), ends.end(), [&](const auto& e) {
        return std::fabs(e.first.x - ends.front().first.x) <= 0.001f &&
               std::fabs(e.second.x - ends.front().second.x) <= 0.001f;
    });
    if (allAlike)
        return;
    SingleLine boundary;
    float minX = 3e38f, maxX = -3e38f;
    {
        auto* self = const_cast<subPlate*>(&panel);
        std::lock_guard<VORN::LightweightMutex> guard(self->lock);
        for (const SingleLine& line : panel.baseOutline.lines) {
            if (line.kind != 0)
                continue;
            if (boundary.vertices.empty())
                boundary = line;
            for (const auto& v : line.vertices)
                minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        }
    }
    if (boundary.vertices.size() < 3)
        return;
    const Matrix4 matrix = view * barGroupWorldMatrix(*panel.trusses);
    for (const auto& [start, end] : ends) {
        std::vector<Vector3> crossings;
        if (!clipLineToOutline(Vector3(minX - 10, 0, start.z), Vector3(maxX + 10, 0, start.z), boundary, crossings) ||
            crossings.size() < 2)
            continue;
        for (const Vector3& p : {start, end}) {
            const Vector3 q = matrix * p;
            processor.addInnerPointDim(0, {q.x, q.y}, 0.1f, 0.08f, 2u);
        }
    }
}

}  // namespace

std::vector<Vector2> drawConsolidatedPieces(const subPlate& panel, DXF_IO& document, const Matrix4& view,
                                            const Vector3& origin)
{
    std::vector<Vector2> centres;
    if (!panel.spacerPads || panel.effectivePlateSetting()->slabType != 2)
        return centres;
    const auto records = panel.spacerPads->collectLiveRecords();
    if (records.empty())
        return centres;
    Vector3 position = Vector3::ZERO, scaleVector(1, 1, 1);
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    panel.spacerPads->worldTransform(position, orientation, scaleVector);
    Matrix4 placement;
    placement.makeTransform(position, scaleVector, orientation);
    const Matrix4 matrix = view * placement;
    DXF_IO::BlockScope block = document.beginBlock({}, origin, "预埋件", true);
    for (const auto& record : records) {
        if (!record)
            continue;
        ConsolidateData shapeOnly = *record;
        shapeOnly.mesh.reset();
        const std::shared_ptr<MoveableMesh> mesh = ConsolidatePlateBatch::buildConsolidateData(shapeOnly);
        if (!mesh || !mesh->positions || mesh->positions->empty())
            continue;
        std::vector<std::pair<int32_t, int32_t>> edges;
        if (mesh->edges && mesh->edges->size() >= 2)
            for (size_t i = 0; i + 1 < mesh->edges->size(); i += 2)
                edges.emplace_back((*mesh->edges)[i], (*mesh->edges)[i + 1]);
        else if (mesh->polygons)
            for (const PolygonData& polygon : *mesh->polygons)
                for (const auto& loop : polygon.loops)
                    for (size_t i = 0; i < loop.size(); ++i)
                        edges.emplace_back(loop[i], loop[(i + 1) % loop.size()]);
        const auto& points = *mesh->positions;
        Vector2 sum(0, 0);
        size_t count = 0;
        for (const auto& [a, b] : edges) {
            if (a < 0 || b < 0 || size_t(a) >= points.size() || size_t(b) >= points.size())
                continue;
            const Vector3 p = matrix * points[size_t(a)], q = matrix * points[size_t(b)];
            document.addLine(Vector3(p.x, p.y, 0) * 1000.0f, Vector3(q.x, q.y, 0) * 1000.0f, "预埋件", "BYLAYER", 256);
            sum = sum + Vector2(p.x + q.x, p.y + q.y);
            count += 2;
        }
        if (count > 0)
            centres.push_back(sum / float(count));
    }
    return centres;
}

void drawLiftingPointSymbol(DXF_IO& document, Vector3& position, std::string_view layer, int32_t markLength,
                            float angle)
{
    position = position * 1000.0f;
    if (markLength != 0) {
        DXF_IO::BlockScope block = document.beginBlock({}, position, "PC-吊点加强筋", true);
        if (DRW_Insert* insert = block.insert())
            insert->angle = angle;  // the marks turn with the symbol
        const float top = float(markLength / 2), bottom = top - float(markLength);
        for (float cx : {100.0f, -100.0f}) {
            const Vector3 a(cx - 4, top, 0), b(cx + 4, top, 0), c(cx + 4, bottom, 0), d(cx - 4, bottom, 0);
            document.addLine(a, b, "PC-吊点加强筋", "BYLAYER", 256);
            document.addLine(b, c, "PC-吊点加强筋", "BYLAYER", 256);
            document.addLine(c, d, "PC-吊点加强筋", "BYLAYER", 256);
            document.addLine(d, a, "PC-吊点加强筋", "BYLAYER", 256);
        }
    }
    document.addInsert(position, layer, "plate_liftpoint", 1.0f, angle, Vector3(0, 0, 1));
}

void subPlate::drawPlanViews(const std::shared_ptr<DXF_IO>& document, const Vector3& viewCentre, int32_t reserved,
                             float scale, bool rotate, int32_t holeMode, bool outlineView, int32_t dimStyle,
                             bool extendDims, SlabSheetData& sheet) const
{
    (void)reserved;
    if (!document)
        return;
    {
        const std::shared_ptr<MoveableMesh> body = mesh;
        if (!body || !body->positions || body->positions->empty())
            return;
        if ((!body->triangles || body->triangles->empty()) && (!body->polygons || body->polygons->empty()))
            return;
    }
    DXF_IO& doc = *document;
    const auto settings = effectivePlateSetting();
    const int32_t kind = settings->slabType;
    const ExportDxfParm options = doc.exportOptions ? *doc.exportOptions : ExportDxfParm{};
    const LayoutManager* manager = LayoutManager::getSingletonPtr();
    const float h = scale * (manager ? manager->tableTextHeight : kDefaultTableTextHeight);
    const float S = 16 * h;
    const Vector3 origin = viewCentre * 1000.0f;

    // The plan view, centred on the panel's outline box, turned a quarter for rotated sheets.
    Vector3 lo(3e38f, 3e38f, 3e38f), hi(-3e38f, -3e38f, -3e38f);
    {
        auto* self = const_cast<subPlate*>(this);
        std::lock_guard<VORN::LightweightMutex> guard(self->lock);
        const MultiLine& outline = activeOutline();
        if (!outline.lines.empty())
            for (const auto& v : outline.lines.front().vertices) {
                lo = Vector3(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
                hi = Vector3(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
            }
    }
    if (lo.x > hi.x)
        return;
    Vector3 position = Vector3::ZERO, scaleVector(1, 1, 1);
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    worldTransform(position, orientation, scaleVector);
    Matrix4 placement;
    placement.makeTransform(position, scaleVector, orientation);
    const Vector3 centre = placement * ((lo + hi) * 0.5f);
    const Matrix4 view = makeViewMatrix(viewRotationForKind(1), centre, Vector2(0, 0),
                                        rotate ? std::numbers::pi_v<float> / 2 : 0.0f, true);

    DimProcessor processor;
    processor.textHeight = h;
    processor.widthFactor = 0.85f;
    processor.rowSpacing[4] = 2.0f;
    processor.sideOptions = planSideOptions(outlineView, rotate, dimStyle, kind, extendDims);

    if (!outlineView)
        addTrussPositionDims(*this, *settings, view, processor);

    std::vector<std::shared_ptr<MultiLine>> outlines;
    std::vector<Vector3> liftPoints;
    const PlanDimensionResult boxes = layoutPlanDimensions(view, outlineView, viewCentre, document, processor, outlines,
                                                           liftPoints, rotate, holeMode, dimStyle,
                                                           options.roundHoleDimStyle);
    const PlanBox& O = boxes.outline;
    const PlanBox& B = boxes.bars;
    // The first row's distance from the extent on each side (left, right, below, above), in text
    // heights; further rows follow every 3 text heights. The margins the dimensions left stay.
    if (outlineView) {
        const float gL = (O[0] - B[0]) / h, gR = (B[2] - O[2]) / h, gB = (O[3] - B[3]) / h, gT = (B[1] - O[1]) / h;
        const float D = dimStyle == 1 ? 4.57f : 2.0f;
        processor.rowSpacing[0] = rotate ? D : 3.57f + planGapAddition(gL);
        processor.rowSpacing[1] = 4.57f + planGapAddition(gR);
        processor.rowSpacing[2] = (rotate && dimStyle == 0 ? 2.0f : 4.57f) + planGapAddition(gB);
        processor.rowSpacing[3] = rotate ? 4.57f + planGapAddition(gT) : D;
    } else {
        processor.rowSpacing[0] = processor.rowSpacing[1] = processor.rowSpacing[2] = processor.rowSpacing[3] = 2.0f;
    }

    // The outline: every polyline of every view outline; corners of a top and bottom outline joined.
    // A TC panel's reinforcement view draws its boundary 0.05 inside and the split lines between
    // its pieces, each measured below the view.
    const bool tcPieces = !outlineView && kind == 2;
    std::vector<std::pair<Vector3, Vector3>> splitLines;
    if (tcPieces)
        for (const auto& [a, b] : pieceSplitLines())
            splitLines.emplace_back(view * (placement * a), view * (placement * b));
    doc.beginBlock({}, DRW_Coord(origin.x, origin.y, origin.z), "PC-板", true);
    for (const auto& outline : outlines)
        for (const SingleLine& line : outline->lines) {
            if (line.kind == 3 || line.kind == 4)
                continue;
            if (tcPieces && line.kind == 0) {
                writeInsetBoundary(doc, line, 0.05f);
                for (const auto& [a, b] : splitLines) {
                    doc.addLine(Vector3(a.x, a.y, 0) * 1000.0f, Vector3(b.x, b.y, 0) * 1000.0f, "PC-板", "BYLAYER",
                                256);
                    processor.addOuterDim(0, Vector2(a.x, a.y), Vector2(b.x, b.y), 0.01f, 4, 0);
                }
                splitLines.clear();
                continue;
            }
            doc.addSingleLine(line, Vector3::ZERO, "PC-板", 0, 1.0f, false);
        }
    if (outlines.size() == 2 && !outlines[0]->lines.empty() && !outlines[1]->lines.empty() &&
        outlines[0]->lines.front().vertices.size() == outlines[1]->lines.front().vertices.size())
        for (size_t i = 0; i < outlines[0]->lines.front().vertices.size(); ++i) {
            const auto& a = outlines[0]->lines.front().vertices[i];
            const auto& b = outlines[1]->lines.front().vertices[i];
            doc.addLine(Vector3(a.x, a.y, 0) * 1000.0f, Vector3(b.x, b.y, 0) * 1000.0f, "PC-板", "BYLAYER", 256);
        }
    doc.endBlock();

    // Built-in boxes as their coded symbols (a 100 mm square), sized to their outlines; a cable
    // box turned along its longest edge.
    if (!outlines.empty()) {
        doc.beginBlock({}, DRW_Coord(origin.x, origin.y, origin.z), "PC-板", true);
        const auto& lines = outlines.front()->lines;
        for (size_t i = 1; i < lines.size(); ++i) {
            const SingleLine& line = lines[i];
            if (line.kind == 3) {
                const CableBoxShape box = cableBoxShape(line);
                const Vector3 c(box.centre.x * 1000.0f, box.centre.y * 1000.0f, 0);
                if (DRW_Insert* mark = doc.addCableBoxMark(c, "PC-线盒", catalogueIndexOr0(2, line.refName), 1.0f)) {
                    mark->xscale = 10.0 * double(box.size.x);
                    mark->yscale = 10.0 * double(box.size.y);
                    mark->angle = double(box.angle);
                }
            } else if (line.kind == 4) {
                PlanBox box = kEmptyPlanBox;
                for (const auto& v : line.vertices) {
                    box[0] = std::min(box[0], v.x), box[1] = std::max(box[1], v.y);
                    box[2] = std::max(box[2], v.x), box[3] = std::min(box[3], v.y);
                }
                const Vector3 c((box[0] + box[2]) / 2 * 1000.0f, (box[1] + box[3]) / 2 * 1000.0f, 0);
                if (DRW_Insert* mark = doc.addWaterStopMark(c, catalogueIndexOr0(3, line.refName2), 1.0f)) {
                    mark->xscale = 10.0 * double(box[2] - box[0]);
                    mark->yscale = 10.0 * double(box[1] - box[3]);
                }
            }
        }
        doc.endBlock();
    }

    // Truss bars projected into the view: in the outline view hidden by the panel's body, in the
    // reinforcement view by nothing.
    const bool trussesShown = outlineView ? kind != 2 : (kind != 1 || options.drawWalkingRebar);
    if (trussesShown && trusses) {
        Vector3Array hidingPoints;
        IndexArray hidingIndices;
        if (outlineView)
            trussHidingBody(*this, placement, options.drawRebarInHole, settings->chamferTop || settings->chamferBottom,
                            hidingPoints, hidingIndices);
        const bool hiding = !hidingPoints.empty() && !hidingIndices.empty();
        HiddenLineMesh hidden;
        ProjectionResult set = projectMeshView(hidden, *trusses, view, hiding ? &hidingPoints : nullptr,
                                               hiding ? &hidingIndices : nullptr, MeshViewOptions{});
        doc.beginBlock({}, DRW_Coord(origin.x, origin.y, origin.z), "PC-桁架筋", true);
        writeProjectedLineGroups(set, doc, "PC-桁架筋", "BYLAYER");
        doc.endBlock();
    }
    // Bars through the plan bar views.
    if (!(outlineView && kind == 2))
        drawBarGroupViews(doc, view, origin, false, !outlineView || options.drawRebarAtPlateMain, nullptr, nullptr);

    // The direction symbol: the box centre, or the chosen corner when it lies inside the panel.
    Vector3 symbol((O[0] + O[2]) / 2, (O[1] + O[3]) / 2, 0);
    sheet.outlineBox = O;
    if (options.liftPosition != 0 && !outlines.empty() && !outlines.front()->lines.empty()) {
        const float w = O[2] - O[0], ht = O[1] - O[3];
        const bool left = options.liftPosition == 1 || options.liftPosition == 2;
        const bool top = options.liftPosition == 1 || options.liftPosition == 3;
        const Vector2 candidate(symbol.x + (left ? -1 : 1) * (w / 2 - 0.12f),
                                symbol.y + (top ? 1 : -1) * (ht / 2 - 0.12f));
        VORN::FastArray<Vector3> polygon;
        for (const auto& v : outlines.front()->lines.front().vertices)
            polygon.push_back(Vector3(v.x, v.y, 0));
        if (polygon.size() >= 3 && pointInPolygon2D(candidate, polygon, 2) == 1)
            symbol = Vector3(candidate.x, candidate.y, 0);
    }
    // Whole degrees of the installation direction, in radians for the insert.
    const float directionAngle = float(((orientationMarkAngle + 270) % 360 + 360) % 360) *
                                 std::numbers::pi_v<float> / 180.0f;
    // The symbol's box, turned with it, reserved in the layout: it may move up to twice its half
    // length from its place to keep clear of the dimensions and labels.
    if (!outlines.empty()) {
        const float s = 0.12f * 0.7f * S;
        const float c = std::fabs(std::cos(directionAngle)), n = std::fabs(std::sin(directionAngle));
        const Vector2 at(symbol.x, symbol.y), reach(2 * s, 2 * s);
        processor.addBox(at, at - reach, at + reach, c * 2 * s / 3 + n * 2 * s, n * 2 * s / 3 + c * 2 * s);
    }

    // Lifting points.
    if (outlineView && kind != 2 && !(liftingBars && settings->createHandRings)) {
        const int32_t L = int32_t(std::lround(double(settings->stiffenerLength) * 1000.0));
        for (const Vector3& p : liftPoints) {
            Vector3 at = viewCentre + p;
            drawLiftingPointSymbol(doc, at, "PC-吊点", L, rotate ? std::numbers::pi_v<float> / 2 : 0.0f);
        }
    }

    std::vector<BarLabelRecord> labels;
    if (!outlineView)
        drawBarLabels(labels, view, processor, rotate, &options);
    if (!outlineView && kind == 2)
        addTrussEndDims(*this, view, processor);

    // Face marks around the outline.
    if (outlineView && kind != 2) {
        const Vector3 marks[4] = {{symbol.x, O[1], 0}, {O[2], symbol.y, 0}, {symbol.x, O[3], 0}, {O[0], symbol.y, 0}};
        const char* const names[4] = {"mian_c_0", "mian_c_1", "mian_c_2", "mian_c_3"};
        for (int i = 0; i < 4; ++i)
            doc.addInsert(origin + marks[i] * 1000.0f, "PC-符号", names[i], S, 0.0f, Vector3(0, 0, 1));
    }

    // The consolidated pieces of a TC panel's reinforcement view.
    if (!outlineView && kind == 2)
        drawConsolidatedPieces(*this, doc, view, origin);

    // Dimensions, texts and labels of the view.
    buildDimensionEntities(processor, doc, "PC-dim1", viewCentre);
    writeTexts(processor, doc, "PC-dim1", viewCentre);
    writeLabels(processor, doc, viewCentre);

    // The direction symbol where its reserved box ended up; a TC panel's outline view names the
    // panel beside it.
    const std::vector<BoundProcessor::BoundData*> symbolBoxes = processor.placedBoxes();
    const bool symbolPlaced = symbolBoxes.size() == 1;
    if (symbolPlaced && outlineView && kind == 2) {
        const float H = 0.2f * (O[1] - O[3]) * 1000.0f;
        const Vector3 at(origin.x + O[0] * 1000.0f + 2 * 1.2f * H, origin.y, 0);
        doc.addInsert(at, "PC-安装方向", "plate_direction", H / 0.12f / 1000.0f, directionAngle, Vector3(0, 0, 1));
        const std::string name = makeQualifiedName(const_cast<subPlate&>(*this), false);
        if (!name.empty())
            doc.addText(name, at + Vector3(1.2f * H, -H / 2, 0), H, "PC-标注文字", 256, 1.0f);
    } else if (symbolPlaced) {
        const Vector2 placed = symbolBoxes.front()->placed();
        doc.addInsert(origin + Vector3(placed.x, placed.y, 0) * 1000.0f, "PC-安装方向", "plate_direction", 0.7f * S,
                      directionAngle, Vector3(0, 0, 1));
    }

    // Title and, in the outline view, the marks of sections 1-1 and 2-2 through the panel's centre.
    if (!outlineView) {
        writeViewTitle(processor, doc, viewCentre, "板配筋图");
        return;
    }
    int32_t titleHeight = 0;
    writeViewTitle(processor, doc, viewCentre, kind == 2 ? "外形尺寸图" : "板模板图", &titleHeight);
    const std::array<float, 4> E = processor.getExtent(false);  // left, top, right, bottom
    const Vector3 P = projectPointToView(centre, view);
    const float markScale = S;
    doc.addSectionMarkLeft(origin + Vector3(E[0] - 0.2f * S, P.y, 0) * 1000.0f, "PC-符号", 1, markScale);
    doc.addSectionMarkRight(origin + Vector3(E[2] + 0.2f * S, P.y, 0) * 1000.0f, "PC-符号", 1, markScale);
    doc.addSectionMarkUp(origin + Vector3(P.x, E[1] + 0.2f * S, 0) * 1000.0f, "PC-符号", 2, markScale);
    doc.addSectionMarkDown(origin + Vector3(P.x, E[3] - 0.3f * float(titleHeight) * 0.001f, 0) * 1000.0f, "PC-符号", 2,
                           markScale);
}

}  // namespace zel
