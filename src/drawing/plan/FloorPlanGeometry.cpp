/*
 * Writes a floor's plan geometry into a DXF document, section by section as the bits of the option
 * word ask. Two matrices run through it: the view takes world points, such as panels, walls and
 * meshes, to the plan, and the floor matrix takes data kept relative to the floor, namely
 * reference lines, recognised outlines and beam haunches. Projection gives plan metres, and closed
 * polylines, haunch lines and marks are scaled to millimetres before they are written. A polyline
 * returned by one helper serves as the boundary for a hatch helper, so it is tested for null in
 * between.
 */
#include "drawing/plan/FloorPlanGeometry.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "beam/Beam2.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "drawing/column/ColumnPlanBars.h"
#include "drawing/wall/WallViewHelpers.h"
#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "floor/FloorLayer.h"
#include "floor/PanelPlanLines.h"
#include "geometry/MultiLine.h"
#include "geometry/MoveableMesh.h"
#include "layout/LineProjection.h"
#include "layout/ViewMatrices.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "slab/Plate.h"
#include "render/overlay/TextBatch.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_warm.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector3;

namespace {

constexpr const char* kByLayer = "BYLAYER";
// 256 is the DXF colour number for BYLAYER, so these entities follow the colour of their layer.
constexpr int kColourByLayer = 256;
// Categories of the reference drawing: beam lines and axis lines; text category of axis labels.
constexpr int kBeamLineCategory = 1, kAxisLineCategory = 7, kAxisLabelTextCategory = 0;
// Kinds of recognised results drawn as outlines.
constexpr int kColumnResult = 1, kCastWallResult = 2, kBeamResult = 3;
// Settings-library kinds of the cable-box and water-stop records.
constexpr int kCableBoxLibrary = 2, kWaterStopLibrary = 3;

// A plan point in millimetres.
Vector3 planMillimetres(const Vector3& point, const Matrix4& matrix)
{
    // Projection leaves metres, so a point that lands at (1.25, 0.4) is written as (1250, 400).
    // The depth is dropped to keep the drawing flat.
    const Vector3 p = projectPointToView(point, matrix);
    return Vector3(p.x * 1000.0f, p.y * 1000.0f, 0.0f);
}

// A copy of the line with every vertex in plan metres (z dropped).
SingleLine planLine(const SingleLine& line, const Matrix4& matrix)
{
    SingleLine copy = line;
    for (auto& vertex : copy.vertices)
        vertex.setPosition(projectPointToView(vertex.position(), matrix));
    // Arc data copied with the line belongs to the old vertices, so it is marked stale once all of
    // them have moved.
    copy.markArcsStale();
    return copy;
}

// Fewer than two points give null, which callers must test before hatching. The closed flag
// supplies the last edge, so the list should not repeat its first point.
DRW_LWPolyline* addClosedPolyline(DXF_IO& document, const std::vector<Vector3>& points, const char* layer)
{
    if (points.size() < 2)
        return nullptr;
    DRW_LWPolyline* line = document.addPolyline(points, layer, 0.0f, kByLayer, kColourByLayer);
    if (line)
        line->flags |= 1;
    return line;
}

int libraryIndex(int kind, const std::string& name)
{
    // A result below 1 becomes 0, so callers get a non-negative number but cannot tell a negative
    // result from a real index 0.
    const int index = getPropertyLibrary(kind).indexOf(name);
    return index < 1 ? 0 : index;
}

// The visible outline edges of a mesh seen through the view, as LINEs on the layer.
void addMeshOutline(DXF_IO& document, const std::shared_ptr<MoveableMesh>& mesh, const Matrix4& matrix,
                    const char* layer)
{
    if (!mesh || !mesh->positions || !mesh->polygons || mesh->polygons->empty())
        return;
    document.addSegments(projectMeshOutline(*mesh->positions, *mesh->polygons, matrix, false), layer, kByLayer);
}

// ---- the sections --------------------------------------------------------------------------------

void drawReferenceLines(DXF_IO& document, const FloorLayer& floor, const Matrix4& floorMatrix, uint64_t options)
{
    StrReferenceGraph* drawing = floor.mainReferenceDrawing.get();
    if (!drawing)
        return;
    // Uses find, so a category the drawing lacks gives an empty list and the loops below do
    // nothing.
    auto entities = [drawing](int category) {
        auto it = drawing->objectLists.find(category);
        return it == drawing->objectLists.end() ? std::vector<std::shared_ptr<BaseObject>>() : it->second;
    };
    for (const auto& entity : entities(kBeamLineCategory))
        if (const auto* shape = dynamic_cast<const Shape3D*>(entity.get()))
            document.addOutline(*shape, "PC-梁", floorMatrix, 0);
    // The beam lines above are drawn whatever this bit says; it holds back only the axis lines and
    // their labels.
    if (!(options & kPlanAxisNet))
        return;
    // Kept in a variable because the label writer needs the same axis objects as the outlines.
    const std::vector<std::shared_ptr<BaseObject>> axes = entities(kAxisLineCategory);
    for (const auto& entity : axes)
        if (const auto* shape = dynamic_cast<const Shape3D*>(entity.get()))
            document.addOutline(*shape, "PC-轴线", floorMatrix, 1);
    for (const auto& group : drawing->textCategories[kAxisLabelTextCategory])
        if (group)
            document.addAxisLabels(*group, floorMatrix, axes);
}

void drawRecognisedOutlines(DXF_IO& document, const FloorLayer& floor, const Matrix4& floorMatrix, uint64_t options)
{
    if (!floor.search)
        return;
    struct Kind {
        int kind;
        const char* layer;
        uint64_t fillBit;
    };
    // Beams carry a zero fill bit, so the option test below is always false for them and they stay
    // plain outlines.
    for (const Kind& k : {Kind{kColumnResult, "PC-柱", kPlanFillColumns}, Kind{kCastWallResult, "PC-现浇墙", kPlanFillWalls},
                          Kind{kBeamResult, "PC-梁", 0}}) {
        auto it = floor.search->results.find(k.kind);
        if (it == floor.search->results.end())
            continue;
        for (const auto& result : it->second) {
            if (!result || result->hidden)
                continue;
            std::vector<Vector3> points;
            for (const Vector3& p : result->outline())
                points.push_back(planMillimetres(p, floorMatrix));
            DRW_LWPolyline* line = addClosedPolyline(document, points, k.layer);
            // A non-null line means there were at least two points, so taking the last one is
            // valid here.
            if (line && (options & k.fillBit))
                addPlanSolidFill(document, line, points.back());
        }
    }
}

void drawBeamHaunches(DXF_IO& document, const FloorLayer& floor, const Matrix4& floorMatrix)
{
    for (const Beam2* beam : floor.childrenOfType<Beam2>()) {
        if (!beam->setting)
            continue;
        const Vector3 position = beam->MultiThreadSceneNodePack::getPosition();
        const VORN::Quaternion orientation = beam->MultiThreadSceneNodePack::getOrientation();
        for (int index : {0, 3, 1, 4}) {
            const std::vector<VORN::Vector2> segment = beam->haunchLine(index, 0.0f, 0.0f);
            for (size_t i = 0; i + 1 < segment.size(); i += 2) {
                // The segment's second coordinate is the beam's local z. Rotating first and then
                // adding the beam's position gives a point relative to the floor, hence the floor
                // matrix below.
                const Vector3 a = orientation * Vector3(segment[i].x, 0, segment[i].y) + position;
                const Vector3 b = orientation * Vector3(segment[i + 1].x, 0, segment[i + 1].y) + position;
                document.addLine(planMillimetres(a, floorMatrix), planMillimetres(b, floorMatrix), "PC-梁加腋", kByLayer,
                                 kColourByLayer);
            }
        }
    }
}

void drawPanels(DXF_IO& document, const PanelPlanLines& lines, const Matrix4& view, uint64_t options)
{
    // Runs through both lists without a reset, because holes are keyed by this number: after three
    // standard outlines, 0 to 2, the first non-standard one finds its holes under 3.
    int entry = 0;
    for (const auto& [list, layer] : {std::pair{&lines.standardOutlines, "PC-板"},
                                       std::pair{&lines.nonStandardOutlines, "PC-非标板"}}) {
        for (const SingleLine& outline : *list) {
            const SingleLine plan = planLine(outline, view);
            DRW_Entity* boundary = document.addSingleLine(plan, Vector3::ZERO, layer, 0, 1.0f, false);
            if (options & kPlanHolesAndBoxes) {
                auto holes = lines.holes.find(entry);
                if (holes != lines.holes.end())
                    for (const SingleLine& hole : holes->second)
                        document.addSingleLine(planLine(hole, view), Vector3::ZERO, "PC-洞", 0, 1.0f, false);
            }
            if (boundary && (options & kPlanHatchPanels))
                addPlanCrossHatch(document, boundary, kPanelHatchSpacing);
            // Must advance for every outline, even when no boundary came back or holes are
            // switched off, or later panels would get another panel's holes.
            ++entry;
        }
    }
}

void drawCableBoxesAndWaterStops(DXF_IO& document, const PanelPlanLines& lines, const Matrix4& view)
{
    // Sets, so a name shared by several marks gets one legend row and the rows of each group come
    // out sorted.
    std::set<std::string> cableBoxNames, waterStopNames;
    for (const LabelledPlanLine& box : lines.cableBoxLines) {
        std::vector<Vector3> points;
        // These points stay in metres, since the placement converts to millimetres itself.
        for (const auto& vertex : box.line.vertices)
            points.push_back(projectPointToView(vertex.position(), view));
        if (points.empty())
            continue;
        const CableBoxPlacement place = cableBoxPlacement(points);
        cableBoxNames.insert(box.code);
        if (DRW_Insert* insert =
                document.addCableBoxMark(place.insertion, "PC-线盒", libraryIndex(kCableBoxLibrary, box.code), 1.0f)) {
            insert->xscale = place.xScale;
            insert->yscale = place.yScale;
            insert->angle = place.rotation;
        }
    }
    for (const LabelledPlanLine& stop : lines.waterStopLines) {
        VORN::Aabb box = VORN::Aabb::BOX_NULL;
        for (const auto& vertex : stop.line.vertices)
            box.merge(projectPointToView(vertex.position(), view));
        if (box.isNull())
            continue;
        const Vector3 centre = box.getCenter(), size = box.getSize();
        waterStopNames.insert(stop.code);
        if (DRW_Insert* insert = document.addWaterStopMark(Vector3(centre.x * 1000.0f, centre.y * 1000.0f, 0),
                                                           libraryIndex(kWaterStopLibrary, stop.code), 1.0f)) {
            // The scale is the box size in units of 0.1 m, so a stop 0.25 m wide gets 2.5. The box
            // lies along the plan axes, and unlike a cable box the mark gets no rotation.
            insert->xscale = size.x / 0.1;
            insert->yscale = size.y / 0.1;
        }
    }
    // The legend: one row per name, cable boxes first, 800 apart upwards.
    Vector3 symbolAt(-3000, 0, 0), textAt(-2500, 0, 0);
    // Writes the name, then moves both positions up, so the symbol must be drawn before the call.
    // With two cable boxes at 0 and 800, the first water stop lands at 1600. The step is taken
    // even if no text came back, which keeps symbols and names level.
    auto row = [&](const std::string& name) {
        if (DRW_Text* text = document.addText(name, textAt, 500.0f, "PC-线盒", kColourByLayer, 1.0f)) {
            // DXF places text that is not baseline-aligned by its second point, so that point is
            // filled in along with the middle alignment.
            text->secPoint = text->basePoint;
            text->alignV = DRW_Text::VMiddle;
        }
        symbolAt.y += 800.0f;
        textAt.y += 800.0f;
    };
    for (const std::string& name : cableBoxNames) {
        document.addCableBoxMark(symbolAt, "PC-线盒", libraryIndex(kCableBoxLibrary, name), 5.0f);
        row(name);
    }
    for (const std::string& name : waterStopNames) {
        document.addWaterStopMark(symbolAt, libraryIndex(kWaterStopLibrary, name), 5.0f);
        row(name);
    }
}

void drawMembers(DXF_IO& document, const FloorLayer& floor, const Matrix4& view, uint64_t options)
{
    // Precast walls: the outer leaves, then the insulation layers, then the merged bodies.
    std::vector<std::vector<Vector3>> rectangles[3];
    // Rectangles of all walls are collected before one is written, so the drawing order goes by
    // kind of part across the whole floor and not wall by wall.
    for (const Wall_prefab3D* wall : floor.childrenOfType<Wall_prefab3D>()) {
        const subwall_base* parts[3] = {wall->outerLeafPart, wall->insulationPart, wall->mergedPart};
        for (int k = 0; k < 3; ++k)
            if (parts[k])
                FloorLayer::partPlanRectangle(rectangles[k], *parts[k], parts[k]->size.x, parts[k]->size.z);
    }
    for (const auto& list : rectangles)
        for (const auto& rectangle : list) {
            // Five stored corners give four points. Writing the bound as i + 1 < size also handles
            // an empty rectangle, where an unsigned size - 1 would wrap around.
            std::vector<Vector3> points;
            // The rectangle repeats its first corner at the end; the closed polyline does not.
            for (size_t i = 0; i + 1 < rectangle.size(); ++i)
                points.push_back(planMillimetres(rectangle[i], view));
            DRW_LWPolyline* line = addClosedPolyline(document, points, "PC-预制墙");
            if (line && (options & kPlanFillWalls))
                addPlanCrossHatch(document, line, kPanelHatchSpacing);
        }
    // The mesh is in the member's own space, so its world matrix applies first and the view after
    // it; columns and stair flights follow the same order.
    for (const Beam2* beam : floor.childrenOfType<Beam2>())
        addMeshOutline(document, beam->mesh, view * wallWorldMatrix(*beam), "PC-梁");
    for (const Column2* column : floor.childrenOfType<Column2>())
        addMeshOutline(document, column->mesh, view * wallWorldMatrix(*column), "PC-柱");
    for (const Stair* stair : floor.childrenOfType<Stair>())
        for (const subStairStair* flight : stair->collectFlights(false))
            if (flight)
                addMeshOutline(document, flight->meshData, view * wallWorldMatrix(*flight), "楼梯");
}

// The regions between the panels (the parts of each slab region that no panel covers), the outer
// loop of each cross-hatched at the joint spacing.
void drawSlabJoints(DXF_IO& document, const FloorLayer& floor, const Matrix4& view)
{
    for (Plate* region : floor.childrenOfType<Plate>()) {
        Vector3 position = Vector3::ZERO, scale(1, 1, 1);
        VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
        region->worldTransform(position, orientation, scale);
        for (const MultiLine& piece : region->computeRegionPieces()) {
            bool outer = true;
            for (const SingleLine& line : piece.lines) {
                std::vector<Vector3> points;
                for (const auto& vertex : line.vertices)
                    points.push_back(planMillimetres(orientation * vertex.position() + position, view));
                DRW_LWPolyline* polyline = addClosedPolyline(document, points, "PC-板缝");
                if (polyline && outer)
                    addPlanCrossHatch(document, polyline, kJointHatchSpacing);
                // Cleared after the first line even if that line gave no polyline, so an inner
                // loop never takes over the hatch.
                outer = false;
            }
        }
    }
}

void drawHandHoles(DXF_IO& document, const FloorLayer& floor, const Matrix4& view)
{
    for (const Wall_prefab3D* wall : floor.childrenOfType<Wall_prefab3D>()) {
        // The meshes of both faces are placed by the wall's own matrix, so one product serves the
        // two.
        const Matrix4 matrix = view * wallWorldMatrix(*wall);
        // The hand holes of the wall's two faces.
        for (const WallBuildIn_Mesh* holes : {wall->itemMeshB, wall->itemMeshC})
            if (holes)
                addMeshOutline(document, holes->mesh, matrix, "洞口");
    }
}

}  // namespace

// Fits the symbol to a box outline, read as a closed loop in plan metres: the centre of the bounds
// gives the insertion, the longest edge the direction, and the extents along and across it the
// scales. Corners (0, 0), (0.2, 0), (0.2, 0.1), (0, 0.1) give insertion (100, 50), scales 2 and 1,
// and rotation 0.
CableBoxPlacement cableBoxPlacement(const std::vector<Vector3>& planPoints)
{
    CableBoxPlacement place;
    if (planPoints.empty())
        return place;
    VORN::Aabb box = VORN::Aabb::BOX_NULL;
    for (const Vector3& p : planPoints)
        box.merge(Vector3(p.x, p.y, 0));
    const Vector3 centre = box.getCenter();
    place.insertion = Vector3(centre.x * 1000.0f, centre.y * 1000.0f, 0);
    // With one to three points only the insertion is set; scales and rotation keep their defaults.
    if (planPoints.size() < 4)
        return place;
    const size_t n = planPoints.size();
    VORN::Vector2 longest(0, 0);
    float best = -1.0f;
    for (size_t k = 0; k < n; ++k) {
        // The index wraps, so k = 0 measures the closing edge from the last point to the first.
        const Vector3& from = planPoints[(k + n - 1) % n];
        const VORN::Vector2 edge(planPoints[k].x - from.x, planPoints[k].y - from.y);
        const float length = edge.squaredLength();
        // Strictly greater, so the first of several equal edges wins. Starting from -1 lets even a
        // zero-length edge count, so the square root below never gets a negative number.
        if (length > best) {
            best = length;
            longest = edge;
        }
    }
    const float length = std::sqrt(best);
    const VORN::Vector2 u = length > 0 ? VORN::Vector2(longest.x / length, longest.y / length) : VORN::Vector2(1, 0);
    // Clamped because rounding can push a component of a unit vector just past 1, where acos
    // returns NaN.
    const float c = std::clamp(u.x, -1.0f, 1.0f), s = -u.y;
    float lo[2] = {FLT_MAX, FLT_MAX}, hi[2] = {-FLT_MAX, -FLT_MAX};
    for (const Vector3& p : planPoints) {
        // Turns the point back by the edge's angle, so x runs along the longest edge and y across
        // it.
        const float x = p.x * c - s * p.y, y = p.y * c + s * p.x;
        lo[0] = std::min(lo[0], x);
        hi[0] = std::max(hi[0], x);
        lo[1] = std::min(lo[1], y);
        hi[1] = std::max(hi[1], y);
    }
    place.xScale = (hi[0] - lo[0]) * 10.0f;
    place.yScale = (hi[1] - lo[1]) * 10.0f;
    // acos loses the sign of the angle and s restores it: an edge pointing up, (0, 1), has s = -1
    // and gives +pi/2, while one pointing down gives -pi/2.
    place.rotation = s < -0.001f ? std::acos(c) : -std::acos(c);
    return place;
}

// Hatches an entity already in the document with two crossing sets of lines. The spacing is
// compared exactly with the joint constant to choose the x offset, so pass the named constant
// itself; other values take the second offset. The hatch goes on PC-板 whatever layer its boundary
// is on.
DRW_Entity* addPlanCrossHatch(DXF_IO& document, DRW_Entity* boundary, double spacing)
{
    DRW_Hatch* hatch = document.addHatch(Vector3::ZERO, "PC-板", "ANSI37");
    if (!hatch)
        return nullptr;
    hatch->solid = 0;
    hatch->scale = 1.0;
    hatch->pixelSize = 2.470603739672716;
    // The pattern's x offset is written a little short of the spacing, as CAD programs save it.
    const double offsetX = spacing == kJointHatchSpacing ? -180.0128060534575 : -449.0128060534575;
    hatch->patternLines = {{45.0, 0.0, 0.0, offsetX, spacing, {}}, {135.0, 0.0, 0.0, offsetX, -spacing, {}}};
    hatch->seedlist = {DRW_Coord(3014.637313062755, 5895.338196841612, 0),
                       DRW_Coord(11557.68034859745, 5895.338196841612, 0),
                       DRW_Coord(3014.637313062755, 1483.640646886098, 0),
                       DRW_Coord(11557.68034859745, 1483.640646886098, 0)};
    // The boundary is passed on without a null test, so the caller must have made one.
    DXF_IO::addHatchBoundary(hatch, boundary);
    return hatch;
}

// The boundary gives the filled shape. The point, in plan millimetres, goes in only as the hatch's
// position, with its height set to zero.
DRW_Entity* addPlanSolidFill(DXF_IO& document, DRW_Entity* boundary, const Vector3& last)
{
    DRW_Hatch* hatch = document.addHatch(Vector3(last.x, last.y, 0), "PC-填充", "SOLID");
    if (!hatch)
        return nullptr;
    DXF_IO::addHatchBoundary(hatch, boundary);
    return hatch;
}

// Each section has its own bit test, but holes and boxes count only together with the reference
// and panel section, since they need the panel lines collected there. The order of the tests is
// the order in which entities enter the document.
void drawPlanGeometry(ThreadTaskBase* task, DXF_IO& document, const FloorLayer& floor, const Matrix4& view,
                      const Matrix4& floorMatrix, uint64_t options)
{
    (void)task;
    if (!document.hasDrawing())
        return;
    if (options & kPlanReferenceAndPanels) {
        drawReferenceLines(document, floor, floorMatrix, options);
        drawRecognisedOutlines(document, floor, floorMatrix, options);
        drawBeamHaunches(document, floor, floorMatrix);
        PanelPlanLines lines;
        floor.collectPanelDrawingLines(lines);
        drawPanels(document, lines, view, options);
        if (options & kPlanHolesAndBoxes)
            drawCableBoxesAndWaterStops(document, lines, view);
    }
    if (options & kPlanMembers)
        drawMembers(document, floor, view, options);
    if (options & kPlanSlabJoints)
        drawSlabJoints(document, floor, view);
    if (options & kPlanHandHoles)
        drawHandHoles(document, floor, view);
    if (options & kPlanSections) {
        // The section writers take the document shared; the plan holds it only for this call,
        // so they run at once, each column's bars in blocks of their own.
        const std::shared_ptr<DXF_IO> shared(std::shared_ptr<DXF_IO>(), &document);
        // The handle above has no reference count, so a writer that kept a copy past this call
        // would not keep the document alive.
        for (const Column2* column : floor.childrenOfType<Column2>())
            drawPlanLongitudinalBars(task, shared, *column, view, Vector3::ZERO);
    }
}

}  // namespace zel
