#include "drawing/stair/StairDetailSheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <numbers>
#include <optional>
#include <set>

#include "drawing/SheetFrame.h"
#include "drawing/SheetViewFit.h"
#include "dxf/DXF_IO.h"
#include "dxf/ObjectViews.h"
#include "dxf/PrintedTextWidth.h"
#include "dxfrw/DRW_Entities.h"
#include "floor/NameLabels.h"
#include "foundation/LogBase.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/DimLabel.h"
#include "layout/DimProcessor.h"
#include "layout/HiddenLineMesh.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_SubStair.h"
#include "layout/LineProjection.h"
#include "layout/RebarViewProjection.h"
#include "layout/SectionData.h"
#include "layout/SheetElementLists.h"
#include "layout/ViewMatrices.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "runtime/ThreadTaskBase.h"
#include "stair/stairSetting.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

namespace {

constexpr const char* kStairLayer = "楼梯";
constexpr const char* kStairDimLayer = "PC-dim1";
constexpr const char* kStairSymbolLayer = "PC-符号";

bool meshUsable(const MoveableMesh* mesh)
{
    return mesh && mesh->positions && !mesh->positions->empty() && mesh->polygons && !mesh->polygons->empty() &&
           mesh->triangles && !mesh->triangles->empty();
}

// The view of a kind about a centre of the flight's frame, moved on the sheet by a shift (angle 0).
Matrix4 stairViewMatrix(int kind, const Vector3& centre, const Vector2& shift = Vector2(0, 0))
{
    return makeViewMatrix(viewRotationForKind(kind), centre, shift, 0.0f, true);
}

// The sheet shifts of the flight's views: (-s1, s3) for the plan, (-s1, -s3) for the bottom
// and (-s1, -s2) for the elevation.
Vector2 planViewShift(const StairDrawingData& d) { return Vector2(-d.viewShift[0], d.viewShift[2]); }
Vector2 bottomViewShift(const StairDrawingData& d) { return Vector2(-d.viewShift[0], -d.viewShift[2]); }
Vector2 elevationViewShift(const StairDrawingData& d) { return Vector2(-d.viewShift[0], -d.viewShift[1]); }

struct StairExtent {
    float minX = 3e38f, minY = 3e38f, maxX = -3e38f, maxY = -3e38f;
    bool empty() const { return minX > maxX; }
    void add(const Vector2& p)
    {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
};

// Segments (point pairs, metres) into the current block in millimetres; their extent.
StairExtent writeStairSegments(DXF_IO& document, const SharedSegment2DList& segments, const char* layer,
                               const char* lineType)
{
    StairExtent e;
    if (!segments)
        return e;
    for (size_t i = 0; i + 1 < segments->size(); i += 2) {
        const Vector2& a = (*segments)[i];
        const Vector2& b = (*segments)[i + 1];
        document.addLine(Vector3(a.x, a.y, 0) * 1000.0f, Vector3(b.x, b.y, 0) * 1000.0f, layer, lineType, 256);
        e.add(a);
        e.add(b);
    }
    return e;
}

// A cut of a solid by the view plane in a block on "楼梯".
StairExtent drawStairCut(StairSheetContext& sheet, const Vector3& position, const MoveableMesh* solid,
                         const Matrix4& view, const std::function<void(const StairExtent&)>& more = {})
{
    StairExtent e;
    sheet.document->beginBlock({}, DRW_Coord(position.x, position.y, position.z), kStairLayer, true);
    if (meshUsable(solid))
        e = writeStairSegments(*sheet.document,
                               cutMeshWithPlane(*solid->positions, *solid->triangles, view, std::nullopt, std::nullopt,
                                                std::nullopt, std::nullopt),
                               kStairLayer, "BYLAYER");
    if (more)
        more(e);
    sheet.document->endBlock();
    return e;
}

Vector3 areaViewPosition(const LayoutRect& inner, const Vector3& origin)
{
    const float cx = (inner.left + inner.right) * 0.5f, cy = (inner.top + inner.bottom) * 0.5f;
    return Vector3((cx + origin.x) * 1000.0f, (cy + origin.y) * 1000.0f, origin.z * 1000.0f);
}

Matrix4 flightPlacementOf(const BaseObject& object)
{
    Vector3 position = Vector3::ZERO, scale(1, 1, 1);
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    object.worldTransform(position, orientation, scale);
    Matrix4 placement;
    placement.makeTransform(position, scale, orientation);
    return placement;
}


// A group's projection in a block of its own on its layer at the view position, limited to the
// clip box when it has both corners.
void drawStairGroupBlock(StairSheetContext& sheet, RebarBatch* group, const Matrix4& view, const Vector3& position,
                         const char* layer, const char* lineType, const ViewClipBox& clip = {},
                         const MoveableMesh* hiding = nullptr)
{
    if (!group)
        return;
    auto context = std::make_shared<ViewProjectionContext>();
    // The hiding solid lies in the flight's frame, as the view does.
    if (hiding && hiding->positions && hiding->triangles && !hiding->triangles->empty()) {
        context->hidingPoints = hiding->positions.get();
        context->hidingIndices = hiding->triangles.get();
    }
    drawProjectedLinesView(view, *sheet.document, layer, position, group, context, 0, 0, clip, lineType);
}

// The circles where a group's bars cross the view plane, in a block on its layer; their centres
// in the view.
std::vector<Vector2> drawStairGroupSection(StairSheetContext& sheet, RebarBatch* group, const Matrix4& view,
                                           const Vector3& position, const char* layer)
{
    std::vector<Vector2> centres;
    if (!group)
        return centres;
    ProjectionResult cut = projectBarSections(*group, view);
    if (cut.sections)
        for (const auto& circle : cut.sections->circles)
            centres.emplace_back(circle.centre.x, circle.centre.y);
    sheet.document->beginBlock({}, DRW_Coord(position.x, position.y, position.z), layer, true);
    writeProjectedLineGroups(std::move(cut), *sheet.document, layer, "BYLAYER");
    sheet.document->endBlock();
    return centres;
}

}  // namespace

void flagCrowdedSlopeSegments(std::vector<int>& counts, const std::vector<float>& lengths, float room)
{
    const size_t n = std::min(counts.size(), lengths.size());
    auto flagged = [&](size_t i) { return counts[i] < 0; };
    auto flag = [&](size_t i) {
        if (counts[i] > 0)
            counts[i] = -counts[i];
        else if (counts[i] == 0)
            counts[i] = -1;
    };
    for (size_t i = 2; i < n; ++i) {
        if (flagged(i))
            continue;
        const float L = lengths[i];
        if (L < room && i == 2)
            flag(lengths[2] > lengths[1] ? 1 : 2);
        else if (L < room && i + 1 == n - 1) {
            if (L > lengths[i + 1] && flagged(i - 1))
                flag(i + 1);
            else
                flag(i);
        } else if (L < room) {
            if (!flagged(i - 1))
                flag(i);
        } else if (i == 2 && lengths[1] < room)
            flag(1);
    }
}

std::vector<StairDiameterPair> findDowelDiameterPairs(const std::vector<Vector2>& segments, float r1, float r2,
                                                     float y0, float y1, std::vector<float>& centres)
{
    struct Wall {
        Vector2 start, end;  // by ascending y
    };
    std::vector<Wall> walls;
    for (size_t i = 0; i + 1 < segments.size(); i += 2) {
        Vector2 a = segments[i], b = segments[i + 1];
        if (b.y < a.y)
            std::swap(a, b);
        Vector2 d = b - a;
        if (d.length() < 1e-9f)
            continue;
        d.normalise();
        if (std::abs(d.x) <= 1e-4f || std::abs(d.y / d.x) >= 1.5f)
            walls.push_back({a, b});
    }
    std::vector<StairDiameterPair> pairs;
    auto vertical = [](const Wall& w) { return std::abs(w.start.x - w.end.x) <= 1e-4f; };
    for (size_t i = 0; i < walls.size(); ++i)
        for (size_t j = i + 1; j < walls.size(); ++j) {
            const Wall &s1 = walls[i], &s2 = walls[j];
            const float apart = std::abs(s2.start.x - s1.start.x);
            if (std::abs(apart - 2.0f * r1) > 1e-4f && std::abs(apart - 2.0f * r2) > 1e-4f)
                continue;
            centres.push_back((s1.start.x + s2.start.x) * 0.5f);
            const bool nearTop = std::abs((s1.start.y + s1.end.y) * 0.5f - y1) < std::abs((s1.start.y + s1.end.y) * 0.5f - y0);
            if (nearTop)
                pairs.push_back({{s1.end.x, y1}, {s2.end.x, y1}, 1});
            else
                pairs.push_back({{s1.start.x, y0}, {s2.start.x, y0}, -1});
            if (!vertical(s1) || !vertical(s2)) {
                if (nearTop)
                    pairs.push_back({{s1.start.x, y0}, {s2.start.x, y0}, -1});
                else
                    pairs.push_back({{s1.end.x, y1}, {s2.end.x, y1}, 1});
            }
        }
    // Few pairs all go above the section.
    if (pairs.size() <= 2)
        for (StairDiameterPair& p : pairs)
            if (p.a.y != y1) {
                p.a.y = p.b.y = y1;
                p.direction = -p.direction;
            }
    return pairs;
}

void addSectionCutMark(StairSheetContext& sheet, const Vector3& position, Vector2 a, Vector2 b, int number,
                       int variant)
{
    Vector2 d = b - a;
    if (d.length() < 1e-9f)
        return;
    d.normalise();
    const bool horizontal = std::abs(d.x) > std::abs(d.y);
    if ((horizontal && a.x > b.x) || (!horizontal && a.y > b.y)) {
        std::swap(a, b);
        d = -d;
    }
    a -= d * (1.2f * sheet.textHeight);
    b += d * (1.2f * sheet.textHeight);
    float rotation = 0.0f;
    if (std::abs(d.x) > 1e-4f && std::abs(d.y) > 1e-4f) {
        const Vector2 axis = horizontal ? Vector2(1, 0) : Vector2(0, 1);
        rotation = std::acos(std::clamp(d.dotProduct(axis), -1.0f, 1.0f));
        if (axis.crossProduct(d) < 0)
            rotation = -rotation;
        if (rotation < 0)
            rotation += 2.0f * std::numbers::pi_v<float>;
    }
    DXF_IO& doc = *sheet.document;
    for (const Vector2& end : {a, b}) {
        const Vector3 at = position + Vector3(end.x, end.y, 0) * 1000.0f;
        DRW_Insert* insert = horizontal ? (variant == 1 ? doc.addSectionMarkUp(at, kStairSymbolLayer, number, sheet.spacing)
                                                        : doc.addSectionMarkDown(at, kStairSymbolLayer, number, sheet.spacing))
                                        : (variant == 1 ? doc.addSectionMarkRight(at, kStairSymbolLayer, number, sheet.spacing)
                                                        : doc.addSectionMarkLeft(at, kStairSymbolLayer, number, sheet.spacing));
        if (insert)
            insert->angle = rotation;
    }
}

RebarBatch* StairSheetContext::group(int slot) const
{
    if (slot < 0 || slot >= int(groups.size()))
        return nullptr;
    if (groupsTaken)
        return groups[size_t(slot)];
    return flight ? flight->group(slot) : nullptr;
}

StairTableBlockPlacement stairTableBlockPlacement(const LayoutRect& inner, float scale, float tableFactor,
                                                  const Vector3& origin)
{
    const float factor = tableFactor > 0.0f && std::isfinite(tableFactor) ? tableFactor : 1.0f;
    StairTableBlockPlacement out;
    out.anchor = Vector3(inner.right + origin.x - (inner.right - inner.left) * factor, inner.top + origin.y,
                         origin.z) *
                 1000.0f;
    out.scale = scale / 40.0f * factor;
    return out;
}

float stairTableCharHeight(float blockScale, float scale)
{
    constexpr float kPaperMm = 1.85f;  // a little above the least text size of 1.8 mm
    if (!(blockScale > 0.0f) || !std::isfinite(blockScale) || !(scale > 0.0f) || !std::isfinite(scale))
        return 60.0f;
    return std::max(60.0f, kPaperMm * scale / blockScale);
}

namespace {

// A copy of a bar in the given group with the bar's lines and schedule marks as they are (hoops
// and rings copy only the values they are built from); never waiting for a rebuild.
std::shared_ptr<RebarData> copyBarInto(RebarBatch& group, const std::shared_ptr<RebarData>& bar)
{
    std::shared_ptr<RebarData> copy = group.createRebarData(bar->kindFlag);
    {
        std::lock_guard guard(bar->mutex);
        copy->copyFrom(*bar);
        copy->editShape() = bar->editShape();
        copy->setBarClassCode(bar->barClassCode);
        copy->editLineGroupNumbers() = bar->lineGroupNumbers;
        copy->auxListB = bar->auxListB;
    }
    copy->rebuildPending = false;
    return copy;
}

// A copy of the bar at one position of a group's list in a group of its own (empty when the
// list is shorter).
std::shared_ptr<RebarBatch> copyBarAt(const RebarBatch* group, size_t index)
{
    auto out = std::make_shared<RebarBatch>();
    if (!group)
        return out;
    const auto bars = group->copyRebarList(true);
    if (index >= bars.size())
        return out;
    out->addExistingRebar(copyBarInto(*out, bars[index]));
    return out;
}

Vector2 toView2(const Vector3& p, const Matrix4& view)
{
    const Vector3 v = projectPointToView(p, view);
    return Vector2(v.x, v.y);
}

// Processor of a view of this sheet over the extent.
void setUpStairProcessor(DimProcessor& processor, const StairSheetContext& sheet, const StairExtent& e,
                         const std::array<float, 4>& rows, const std::array<uint32_t, 4>& options)
{
    processor.textHeight = sheet.textHeight;
    processor.widthFactor = 0.85f;
    processor.frameExtent = {e.minX, e.maxY, e.maxX, e.minY};
    processor.memberExtent = processor.frameExtent;
    processor.rowSpacing = {rows[0], rows[1], rows[2], rows[3], 3.0f};
    processor.sideOptions = options;
    processor.mergeTolerance = 0.001f;
}

Vector2 writeStairProcessor(DimProcessor& processor, StairSheetContext& sheet, const Vector3& position,
                            const std::string& title)
{
    const Vector3 origin = position / 1000.0f;
    buildDimensionEntities(processor, *sheet.document, kStairDimLayer, origin);
    writeTexts(processor, *sheet.document, kStairDimLayer, origin);
    writeLabels(processor, *sheet.document, origin);
    const Vector2 size = writeViewTitle(processor, *sheet.document, origin, title);
    // The title stands under the view, centred on the member, 1.5 h high with its underline
    // 3 of that below the lowest dimension.
    std::array<float, 4> box = processor.getExtent(true);
    const float c = 1.5f * processor.textHeight;
    const float half = (float(VORN::UTFString(title).size()) + 3.0f) * c * 0.5f;
    const float mid = (processor.memberExtent[0] + processor.memberExtent[2]) * 0.5f;
    box[0] = std::min(box[0], mid - half);
    box[2] = std::max(box[2], mid + half);
    box[3] -= 3.0f * c;
    sheet.lastViewBox = box;
    return size;
}

// The dowel holes against the nearer end: each centre to a point 0.1 towards the middle; in the
// plain plan also each hole's place across the width (both of a pair when they stand apart in
// x). Only a flight with all four centres gets them.
void addDowelHoleDims(DimProcessor& processor, const subStairStair& flight, const Matrix4& view, const StairExtent& e,
                      bool across)
{
    const std::vector<Vector3> holes = flight.getKeyHolePositions(false);
    if (holes.size() != 4)
        return;
    const float cx = (e.minX + e.maxX) * 0.5f;
    std::array<Vector2, 4> q;
    for (size_t i = 0; i < 4; ++i)
        q[i] = toView2(holes[i], view);
    const bool e01 = std::abs(q[0].x - q[1].x) <= 1.1920929e-7f, e23 = std::abs(q[2].x - q[3].x) <= 1.1920929e-7f;
    for (size_t i = 0; i < 4; ++i) {
        const Vector2 towards(q[i].x + (q[i].x < cx ? 0.1f : -0.1f), q[i].y);
        processor.addOuterDim(q[i].x >= cx ? 1 : 0, q[i], towards, 0.04f, 4, 0);
        if (across && (i % 2 == 0 || !(i <= 1 ? e01 : e23)))
            processor.addInnerPointDim(0, q[i], 0.15f, 0.03f, 258);
    }
}

// The reference extent of a plan or bottom view: the part of the view extent beyond the flight's
// side plane.
void setStairReferenceExtent(DimProcessor& processor, const subStairStair& flight, const Matrix4& view,
                             const StairExtent& e)
{
    const stairSetting* stair = flight.getStairSetting();
    const float z = stair && stair->flipStartFlight ? -flight.flightWidth() : flight.flightWidth();
    const float yS = toView2(Vector3(0, 0, z), view).y, yM = (e.minY + e.maxY) * 0.5f;
    processor.memberExtent = yS < yM ? std::array<float, 4>{e.minX, e.maxY, e.maxX, yS}
                                     : std::array<float, 4>{e.minX, yS, e.maxX, e.minY};
}

// Inner dimensions of points against the risers around them: each point, the first riser right
// of it (the view's right edge when there is none) and the one before that; a new row whenever
// the riser on the left changes. Returns the row code base.
uint32_t addRiserSpanDims(DimProcessor& processor, std::vector<Vector2> points, std::vector<float> risers,
                          float rightEdge)
{
    if (points.empty())
        return 512;
    std::sort(points.begin(), points.end(), [](const Vector2& a, const Vector2& b) { return a.x < b.x; });
    std::sort(risers.begin(), risers.end());
    risers.erase(std::unique(risers.begin(), risers.end()), risers.end());
    uint32_t base = 768;
    std::optional<float> previousRight;
    for (const Vector2& p : points) {
        const auto next = std::upper_bound(risers.begin(), risers.end(), p.x);
        const float right = next != risers.end() ? *next : rightEdge;
        const float left = next == risers.begin() ? right : *(next - 1);
        if (left != (previousRight ? *previousRight : p.x))
            base += 256;
        previousRight = right;
        const uint32_t code = base | 9;
        processor.addInnerPointDim(0, p, 0.1f, 0.015f, code);
        processor.addInnerPointDim(0, {right, p.y}, 0.1f, 0.015f, code);
        processor.addInnerPointDim(0, {left, p.y}, 0.1f, 0.015f, code);
    }
    return base;
}

// The non-slip grooves seen in the view: the edges of the loops of the grooved solid that lie
// wholly beyond the vertices of the main solid (the grooves were added after them).
SharedSegment2DList projectStairGrooves(const StairSheetContext& sheet, const Matrix4& view)
{
    const MoveableMesh* main = sheet.mainSolid.get();
    const MoveableMesh* grooved = sheet.secondSolid.get();
    if (!main || !grooved || main == grooved || !main->positions || !grooved->positions || !grooved->polygons)
        return nullptr;
    const size_t base = main->positions->size(), count = grooved->positions->size();
    if (count <= base)
        return nullptr;
    std::set<std::pair<int, int>> seen;
    MultiLine edges;
    for (const PolygonData& polygon : *grooved->polygons)
        for (const auto& loop : polygon.loops) {
            if (loop.size() < 2 || std::any_of(loop.begin(), loop.end(), [&](int k) {
                    return k < 0 || size_t(k) < base || size_t(k) >= count;
                }))
                continue;
            for (size_t i = 0; i < loop.size(); ++i) {
                const int a = loop[i], b = loop[(i + 1) % loop.size()];
                if (a == b || !seen.insert({std::min(a, b), std::max(a, b)}).second)
                    continue;
                SingleLine edge;
                edge.addPoint((*grooved->positions)[size_t(a)]);
                edge.addPoint((*grooved->positions)[size_t(b)]);
                edges.addLine(edge);
            }
        }
    if (edges.lines.empty())
        return nullptr;
    HiddenLineMesh noHiding;
    return projectMultiLine(noHiding, edges, view, false);
}

// The two label bands of a view: above it (horizontal pieces) and left of it (vertical pieces).
struct StairMarkBands {
    Vector2 horizontalStart, horizontalEnd, verticalStart, verticalEnd;
};

StairMarkBands stairMarkBands(const DimProcessor& processor, const StairExtent& e, float h)
{
    const float yB = e.maxY + (processor.rowSpacing[3] + 2.0f) * h;
    const float xB = e.minX - (processor.rowSpacing[0] + 3.0f) * h;
    return {{e.minX, yB}, {e.maxX, yB + 1.5f * h}, {xB, e.minY}, {xB, e.maxY}};
}

}  // namespace

void addBarPieceMark(DimProcessor& processor, const Matrix4& view, const SingleLine& piece, const Vector3& offset,
                     const std::string& text, const Vector2& horizontalStart, const Vector2& horizontalEnd,
                     const Vector2& verticalStart, const Vector2& verticalEnd)
{
    SingleLine viewLine;
    StairExtent e;
    for (const SingleLine::Vertex& v : piece.vertices) {
        Vector3 p = projectPointToView(Vector3(v.x, v.y, v.z) + offset, view);
        p.z = 0;
        viewLine.addPoint(p, v.arcValue);
        e.add(Vector2(p.x, p.y));
    }
    viewLine.closed = piece.closed;
    if (e.empty())
        return;
    const float dx = e.maxX - e.minX, dy = e.maxY - e.minY;
    if (std::sqrt(dx * dx + dy * dy) < 0.01f)
        return;
    const bool horizontal = std::abs(dy) <= std::abs(dx);
    const Vector2 start = horizontal ? horizontalStart : verticalStart;
    const Vector2 end = horizontal ? horizontalEnd : verticalEnd;
    processor.addLineLabel(makeLineLabel(viewLine, (start + end) * 0.5f, start, end, VORN::UTFString(text).asWStr(),
                                         processor.textHeight, 0.85f, 0, Vector2(0, 0)));
}

void addBarGroupMarks(const StairSheetContext& sheet, const Matrix4& view, DimProcessor& processor,
                      const RebarBatch* group, const Vector2& horizontalStart, const Vector2& horizontalEnd,
                      const Vector2& verticalStart, const Vector2& verticalEnd, int barIndex)
{
    if (!group || !sheet.flight)
        return;
    const auto& schedule = sheet.flight->drawingData.schedule;
    const auto bars = group->copyRebarList(true);
    for (size_t i = 0; i < bars.size(); ++i) {
        if (barIndex != -1 && int(i) != barIndex)
            continue;
        std::lock_guard guard(bars[i]->mutex);
        const RebarData& bar = *bars[i];
        for (size_t j = 0; j < bar.shape.lines.size(); ++j) {
            // A line without a schedule entry (a bar added after the preparation) gets no mark.
            if (j >= bar.auxListB.size() || bar.auxListB[j] < 0 || size_t(bar.auxListB[j]) >= schedule.size())
                continue;
            addBarPieceMark(processor, view, bar.shape.lines[j], bar.offset,
                            schedule[size_t(bar.auxListB[j])].legendCode, horizontalStart, horizontalEnd,
                            verticalStart, verticalEnd);
        }
    }
}

namespace {

void markStairGroups(const StairSheetContext& sheet, const Matrix4& view, DimProcessor& processor,
                     const StairExtent& e, std::initializer_list<std::pair<const RebarBatch*, int>> groups)
{
    const StairMarkBands b = stairMarkBands(processor, e, sheet.textHeight);
    for (const auto& [group, index] : groups)
        addBarGroupMarks(sheet, view, processor, group, b.horizontalStart, b.horizontalEnd, b.verticalStart,
                         b.verticalEnd, index);
}

}  // namespace

void addBarGroupExtentDims(const Matrix4& view, DimProcessor& processor, const RebarBatch* group, bool left, bool top,
                           bool right, bool bottom, int mode, const StairBarBox* box)
{
    if (!group)
        return;
    for (const auto& bar : group->copyRebarList(true)) {
        std::lock_guard guard(bar->mutex);
        StairExtent e;
        SingleLineList inBox;
        if (box)
            for (const SingleLine& line : bar->shape.lines)
                line.collectIfInBox(inBox, box->min - bar->offset, box->max - bar->offset);
        for (const SingleLine& line : box ? inBox : bar->shape.lines)
            for (const SingleLine::Vertex& v : line.vertices)
                e.add(toView2(Vector3(v.x, v.y, v.z) + bar->offset, view));
        if (!e.empty())
            processor.addExtentDims({e.minX, e.minY}, {e.maxX, e.maxY}, left, top, right, bottom, mode, 4, true);
    }
}

Vector2 drawFlightPlanView(StairSheetContext& sheet, const Vector3& position, bool withBars)
{
    subStairStair& f = *sheet.flight;
    const Matrix4 view = stairViewMatrix(1, f.drawingData.centre, planViewShift(f.drawingData));
    const Matrix4 barView = view * sheet.worldToFlight;
    StairExtent e;
    sheet.document->beginBlock({}, DRW_Coord(position.x, position.y, position.z), kStairLayer, true);
    const MoveableMesh* solid = sheet.mainSolid.get();
    if (!sheet.planOutline && meshUsable(solid))
        sheet.planOutline = projectMeshOutline(*solid->positions, *solid->polygons, view, false);
    e = writeStairSegments(*sheet.document, sheet.planOutline, kStairLayer, "BYLAYER");
    const std::shared_ptr<subStairSetting> parts = f.getActiveSetting();
    const stairSetting* stair = f.getStairSetting();
    const bool flipped = stair && stair->flipStartFlight;
    const bool own = f.settingLink == 0;
    const bool holes = parts && parts->mIsCreateStepHole && own;
    const bool plates = parts && parts->mIsCreateStepHole_M3 && own;
    // The side lifting parts stand where the flight has a frame for them (not on a short run).
    const std::array<Vector2, 4> sideFrame = f.getSideLiftPointFrame();
    const bool sideLifting = parts && parts->mCreateLiftPoint_Side && sideFrame[2] != Vector2::ZERO;
    // The plain plan shows the non-slip grooves: the loops the grooved solid has beyond the
    // vertices of the main solid.
    StairExtent grooves;
    if (!withBars && parts && parts->mSetSlip && parts->mEditBoxNonSlipCount != 0)
        grooves = writeStairSegments(*sheet.document, projectStairGrooves(sheet, view), kStairLayer, "BYLAYER");
    // The plain plan shows the edges of the railing holes and plates.
    const MoveableMesh* items = sheet.detailSolids.get();
    if (!withBars && (holes || (parts && parts->mIsCreateStepHole_M3)) && items && items->positions && items->edges) {
        MultiLine edges;
        const auto& points = *items->positions;
        const auto& pairs = *items->edges;
        for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
            if (pairs[i] < 0 || pairs[i + 1] < 0 || size_t(pairs[i]) >= points.size() ||
                size_t(pairs[i + 1]) >= points.size())
                continue;
            SingleLine edge;
            edge.addPoint(points[size_t(pairs[i])]);
            edge.addPoint(points[size_t(pairs[i + 1])]);
            edges.addLine(edge);
        }
        HiddenLineMesh noHiding;
        writeStairSegments(*sheet.document, projectMultiLine(noHiding, edges, view, false), kStairLayer, "BYLAYER");
    }
    // Side lifting rings: the recess in the side face, dashed, at both positions.
    const Vector2 m1 = toView2(Vector3(sideFrame[0].x, sideFrame[0].y, 0), view);
    const Vector2 m2 = toView2(Vector3(sideFrame[1].x, sideFrame[1].y, 0), view);
    if (!withBars && sideLifting && parts->mSideLiftPointType == 0)
        for (const Vector2& m : {m1, m2}) {
            const float x = m.x * 1000.0f, y = m.y * 1000.0f, t = flipped ? 20.0f : -20.0f;
            if (DRW_LWPolyline* recess = sheet.document->addPolyline(
                    {Vector3(x - 70, y, 0), Vector3(x + 70, y, 0), Vector3(x + 60, y + t, 0), Vector3(x - 60, y + t, 0)},
                    kStairLayer, 0.0f, "DASHED", 256))
                recess->flags |= 1;
        }
    sheet.document->endBlock();
    if (e.empty())
        return Vector2(0, 0);
    // The side lifting parts: rings hidden by the flight's solid, pins dashed through it.
    if (!withBars && sideLifting)
        drawStairGroupBlock(sheet, sheet.group(subStairStair::LSS), barView, position, "楼梯预埋件",
                            parts->mSideLiftPointType == 1 ? "DASHED" : "BYLAYER", {},
                            parts->mSideLiftPointType == 1 ? nullptr : sheet.mainSolid.get());
    drawStairGroupBlock(sheet, sheet.group(subStairStair::KH), barView, position, "楼梯销键加强筋", "DASHED");

    // The lifting points: one "dd_point" per item of the lifting group.
    std::vector<Vector2> lifting;
    if (const RebarBatch* group = sheet.group(subStairStair::LS)) {
        sheet.document->beginBlock({}, DRW_Coord(position.x, position.y, position.z), "楼梯吊点加强筋", true);
        for (const auto& item : group->copyRebarList(false)) {
            if (item->kindFlag == RebarKind::Hoop || item->shape.lines.empty())
                continue;
            // The items lie in the group's frame, which is the flight's.
            const Vector2 p = toView2(item->offset, view);
            lifting.push_back(p);
            sheet.document->addInsert(Vector3(p.x, p.y, 0) * 1000.0f, "楼梯吊点加强筋", "dd_point", 15.0f, 0.0f,
                                      Vector3::UNIT_Z);
        }
        sheet.document->endBlock();
    }

    DimProcessor processor;
    const auto& q = f.drawingData.stepProfile;
    if (withBars) {
        setUpStairProcessor(processor, sheet, e, {2.5f, 2.5f, 2.5f, 2.5f}, {2, 2, 18, 1});
        setStairReferenceExtent(processor, f, view, e);
        if (q.size() > 6)
            for (const Vector3& point : {q[6], q.back()}) {
                const Vector2 p = toView2(point, view);
                processor.addOuterDim(0, {p.x, e.minY}, {p.x, e.maxY}, 0.02f, 2, 0);
            }
        drawStairGroupBlock(sheet, sheet.group(subStairStair::TPL), barView, position, "楼梯边缘纵筋", "BYLAYER");
        drawStairGroupBlock(sheet, sheet.group(subStairStair::TPH), barView, position, "楼梯边缘箍筋", "BYLAYER");
        drawStairGroupBlock(sheet, sheet.group(subStairStair::FTLT), barView, position, "楼梯上部纵筋", "BYLAYER");
        drawStairGroupBlock(sheet, sheet.group(subStairStair::FTH), barView, position, "楼梯上下分布筋", "BYLAYER");
        auto edge = copyBarAt(sheet.group(subStairStair::ER), 1);
        drawStairGroupBlock(sheet, edge.get(), view, position, "楼梯边缘加强筋", "BYLAYER");
        drawStairGroupBlock(sheet, sheet.group(subStairStair::LP), barView, position, "楼梯吊点加强筋", "BYLAYER");
        addBarGroupExtentDims(view, processor, sheet.group(subStairStair::TPH), true, false, false, false, -1);
        addBarGroupExtentDims(view, processor, sheet.group(subStairStair::FTLT), false, false, true, false, 0);
        addBarGroupExtentDims(view, processor, sheet.group(subStairStair::FTH), false, true, false, false, 0);
        addBarGroupExtentDims(view, processor, sheet.group(subStairStair::TPL), false, false, false, true, 0);
        // The first half of the lifting-point bars: each piece's extent as an inner dimension.
        if (const RebarBatch* lp = sheet.group(subStairStair::LP)) {
            const auto bars = lp->copyRebarList(true);
            for (size_t i = 0; i < (bars.size() > 0 ? (bars.size() - 1) / 2 : 0); ++i) {
                std::lock_guard guard(bars[i]->mutex);
                for (const SingleLine& line : bars[i]->shape.lines) {
                    StairExtent piece;
                    for (const SingleLine::Vertex& v : line.vertices)
                        piece.add(toView2(v.position() + bars[i]->offset, view));
                    if (!piece.empty())
                        processor.addInnerDim({piece.minX, piece.minY}, {piece.maxX, piece.maxY}, 0.015f, 514);
                }
            }
        }
        markStairGroups(sheet, view, processor, e,
                        {{sheet.group(subStairStair::KH), -1}, {sheet.group(subStairStair::TPL), -1},
                         {sheet.group(subStairStair::TPH), -1}, {sheet.group(subStairStair::FTLT), -1},
                         {sheet.group(subStairStair::FTH), -1}, {edge.get(), -1},
                         {sheet.group(subStairStair::LP), -1}});
    } else {
        setUpStairProcessor(processor, sheet, e, {3.57f, 3.57f, 3.5f, 3.57f}, {2, 10, 26, 5});
        setStairReferenceExtent(processor, f, view, e);
        std::vector<float> risers;
        for (size_t i = 6; i < q.size(); ++i) {
            const Vector2 p = toView2(q[i], view);
            risers.push_back(p.x);
            processor.addOuterDim(1, {p.x, e.minY}, {p.x, e.maxY}, 0.02f, 4, 0);
        }
        addDowelHoleDims(processor, f, view, e, true);
        // The cut marks, numbered from 1: through the inner dowel hole of each end (sections 1-1
        // and 2-2), then along the flight below it (the elevation, 3-3 with both ends' holes).
        int number = 1;
        const std::vector<Vector3> dowels = f.getKeyHolePositions(false);
        if (dowels.size() == 4) {
            const Vector2 q0 = toView2(dowels[0], view), q1 = toView2(dowels[1], view);
            const Vector2 q2 = toView2(dowels[2], view), q3 = toView2(dowels[3], view);
            for (const float x : {q0.x > q1.x ? q0.x : q1.x, q2.x < q3.x ? q2.x : q3.x})
                addSectionCutMark(sheet, position, Vector2(x, e.minY), Vector2(x, e.maxY), number++, 0);
        }
        const float y = e.minY - 1.5f * sheet.textHeight;
        addSectionCutMark(sheet, position, Vector2(e.minX, y), Vector2(e.maxX, y), number, 1);
        if (!grooves.empty()) {
            processor.addInnerPointDim(1, {grooves.minX, grooves.minY}, 0.15f, 0.01f, 514);
            processor.addInnerPointDim(1, {grooves.minX, grooves.maxY}, 0.15f, 0.01f, 514);
        }
        // Railing items across the width, labelled by their codes; their places and those of the
        // lifting points measured against the risers.
        std::vector<Vector2> measured;
        auto label = [&](const Vector2& p, const char* text) {
            processor.addText(p, p - Vector2(0.1f, 0.1f), p + Vector2(0.1f, 0.1f), VORN::UTFString(text),
                              sheet.textHeight, 0.85f, 2, 0.0f, false);
        };
        if (holes || plates) {
            const float zS = flipped ? -f.flightWidth() : f.flightWidth();
            const float inset = f.flightWidth() - parts->mEditBoxStepHoleEdgeSpace;
            for (const auto& item : f.getStepHolePositions()) {
                if (holes) {
                    const Vector2 p = toView2(Vector3(item[0], item[1], flipped ? -inset : inset), view);
                    label(p, "D1");
                    measured.push_back(p);
                }
                if (plates) {
                    const Vector2 p = toView2(Vector3(item[0], item[1], zS), view);
                    label(p, "M3");
                    measured.push_back(p);
                }
            }
        }
        // The lifting anchors of every second layout record, on the line of the last lifting
        // point; without a lifting point there is no line to measure them on.
        if (!lifting.empty()) {
            const auto layout = f.getLiftPointPositions(false);
            for (size_t i = 1; i < layout.size(); i += 2)
                measured.emplace_back(toView2(Vector3(layout[i][0], layout[i][1], layout[i][2]), view).x,
                                      lifting.back().y);
        }
        const uint32_t base = addRiserSpanDims(processor, measured, risers, e.maxX);
        const size_t n = lifting.size();
        for (size_t i = 0; i < n; ++i) {
            if (i >= n / 2)
                processor.addInnerPointDim(1, lifting[i], 0.1f, 0.015f, (base + 256) | 2);
            else
                processor.addAvoidBox(lifting[i], 0.015f, 0.015f, 1);
            label(lifting[i], "M1");
        }
        if (sideLifting) {
            float u = -0.05f;
            if (parts->mSideLiftPointType == 1) {
                const float t = flipped ? 0.075f : -0.075f;
                processor.addAvoidBox({m2.x, m2.y + t}, 0.01f, 0.15f, 1);
                processor.addAvoidBox({m1.x, m1.y + t}, 0.01f, 0.15f, 1);
                u = 0.0f;
            }
            for (const Vector2& m : {m2, m1}) {
                label({m.x, m.y + u}, "M2");
                processor.addAvoidBox({m.x, m.y + u}, 0.01f, 0.02f, 1);
            }
        }
    }
    return writeStairProcessor(processor, sheet, position, withBars ? "平面钢筋布置图" : "平面图");
}

Vector2 drawFlightBottomView(StairSheetContext& sheet, const Vector3& position, bool withBars)
{
    subStairStair& f = *sheet.flight;
    const Matrix4 view = stairViewMatrix(10, f.drawingData.centre, bottomViewShift(f.drawingData));
    const Matrix4 barView = view * sheet.worldToFlight;
    StairExtent e;
    sheet.document->beginBlock({}, DRW_Coord(position.x, position.y, position.z), kStairLayer, true);
    const MoveableMesh* solid = sheet.mainSolid.get();
    if (!sheet.bottomOutline && meshUsable(solid))
        sheet.bottomOutline = projectMeshOutline(*solid->positions, *solid->polygons, view, false);
    e = writeStairSegments(*sheet.document, sheet.bottomOutline, kStairLayer, "BYLAYER");
    sheet.document->endBlock();
    if (e.empty())
        return Vector2(0, 0);
    DimProcessor processor;
    setUpStairProcessor(processor, sheet, e, {2.5f, 2.5f, 2.5f, 2.5f}, {2, 2, 2, 1});
    setStairReferenceExtent(processor, f, view, e);
    const auto& q = f.drawingData.stepProfile;
    const bool flipped = f.getStairSetting() && f.getStairSetting()->flipStartFlight;
    if (q.size() > 6)
        for (size_t i : {size_t(2), size_t(3), size_t(6)}) {
            const Vector2 p = toView2(q[i], view);
            const int side = (i == 6) != flipped ? 1 : 0;
            processor.addOuterDim(side, {p.x, e.minY}, {p.x, e.maxY}, 0.02f, 4, 0);
        }
    if (withBars) {
        drawStairGroupBlock(sheet, sheet.group(subStairStair::TPL), barView, position, "楼梯边缘纵筋", "BYLAYER");
        drawStairGroupBlock(sheet, sheet.group(subStairStair::TPH), barView, position, "楼梯边缘箍筋", "BYLAYER");
        drawStairGroupBlock(sheet, sheet.group(subStairStair::FTL), barView, position, "楼梯下部纵筋", "BYLAYER");
        drawStairGroupBlock(sheet, sheet.group(subStairStair::FTH), barView, position, "楼梯上下分布筋", "BYLAYER");
        auto edge = copyBarAt(sheet.group(subStairStair::ER), 0);
        drawStairGroupBlock(sheet, edge.get(), view, position, "楼梯边缘加强筋", "BYLAYER");
        addBarGroupExtentDims(view, processor, sheet.group(subStairStair::TPH), false, false, true, false, -1);
        addBarGroupExtentDims(view, processor, sheet.group(subStairStair::FTH), false, true, false, false, 0);
        addBarGroupExtentDims(view, processor, sheet.group(subStairStair::FTL), true, false, false, false, 0);
        markStairGroups(sheet, view, processor, e,
                        {{sheet.group(subStairStair::TPL), -1}, {sheet.group(subStairStair::TPH), -1},
                         {sheet.group(subStairStair::FTL), -1}, {sheet.group(subStairStair::FTH), -1},
                         {edge.get(), -1}});
    } else {
        addDowelHoleDims(processor, f, view, e, false);
    }
    return writeStairProcessor(processor, sheet, position, withBars ? "底面钢筋布置图" : "底面图");
}

namespace {

// An aligned dimension from a to b (view metres) with its line through lineAt and its text at
// textAt, on "PC-dim1" with DIMSCALE = S.
void addStairAlignedDimension(StairSheetContext& sheet, const Vector3& position, const Vector2& a, const Vector2& b,
                              const Vector2& lineAt, const Vector2& textAt)
{
    auto mm = [&position](const Vector2& p) { return Vector3(p.x * 1000.0f + position.x, p.y * 1000.0f + position.y, position.z); };
    DRW_DimAligned* dim = sheet.document->addLinearDimension(mm(lineAt), mm(textAt), mm(a), mm(b), kStairDimLayer, 2, 0.0);
    DXF_IO::setDimScaleOverride(dim, sheet.spacing);
}

// The perpendicular distance of q from the line a-b as an aligned dimension beside it. When
// avoid is given, the place of its number (view metres) goes there as a box the view's texts
// keep off, as wide as the number prints.
void addSlopeDistanceDimension(StairSheetContext& sheet, const Vector3& position, const Vector2& a, const Vector2& b,
                               const Vector2& q, DimProcessor* avoid = nullptr)
{
    Vector2 d = b - a;
    if (d.length() < 1e-6f)
        return;
    d.normalise();
    const Vector2 n(-d.y, d.x);
    const float distance = std::abs((q - a).dotProduct(n));
    const Vector2 foot = q - n * ((q - a).dotProduct(n));
    if (distance < 1e-6f)
        return;
    const Vector2 mid = (q + foot) * 0.5f;
    const Vector2 textAt = mid + d * (2.0f * sheet.textHeight);
    addStairAlignedDimension(sheet, position, q, foot, mid + d * (1.5f * sheet.textHeight), textAt);
    if (avoid) {
        const float size = 1.2f * float(printedTextWidth(std::to_string(std::lround(distance * 1000.0f)), sheet.textHeight));
        avoid->addAvoidBox(textAt, std::max(size, 1.2f * sheet.textHeight), std::max(size, 1.2f * sheet.textHeight), 5);
    }
}

}  // namespace

Vector2 drawFlightElevationView(StairSheetContext& sheet, const Vector3& position)
{
    subStairStair& f = *sheet.flight;
    const Matrix4 view = stairViewMatrix(2, f.drawingData.centre, elevationViewShift(f.drawingData));
    const MoveableMesh* solid = sheet.mainSolid.get();
    const stairSetting* stair = f.getStairSetting();
    const std::shared_ptr<subStairSetting> parts = f.getActiveSetting();
    const bool flipped = stair && stair->flipStartFlight;
    const bool own = f.settingLink == 0;
    const bool holes = parts && parts->mIsCreateStepHole && own;
    const bool plates = parts && parts->mIsCreateStepHole_M3 && own;
    const float zS = flipped ? -f.flightWidth() : f.flightWidth();
    // The railing items stand this far in from the side face.
    const float zRail = flipped ? -(f.flightWidth() - (parts ? parts->mEditBoxStepHoleEdgeSpace : 0.0f))
                                : f.flightWidth() - (parts ? parts->mEditBoxStepHoleEdgeSpace : 0.0f);
    StairExtent e;
    sheet.document->beginBlock({}, DRW_Coord(position.x, position.y, position.z), kStairLayer, true);
    if (meshUsable(solid))
        e = writeStairSegments(*sheet.document, projectMeshOutline(*solid->positions, *solid->polygons, view, false),
                               kStairLayer, "BYLAYER");
    // The railing holes cut through their axes, dashed; the railing plates' edges at the side
    // face, dashed.
    const MoveableMesh* items = sheet.detailSolids.get();
    if (holes && meshUsable(items)) {
        const Vector3 c = f.drawingData.centre;
        const Matrix4 cut = stairViewMatrix(2, Vector3(c.x, c.y, zRail), elevationViewShift(f.drawingData));
        // The cut is placed as the outline is: shifted by the difference of the two centres.
        SharedSegment2DList segments = cutMeshWithPlane(*items->positions, *items->triangles, cut, std::nullopt,
                                                        std::nullopt, std::nullopt, std::nullopt);
        writeStairSegments(*sheet.document, segments, kStairLayer, "DASHED");
    }
    if (plates && items && items->positions && items->edges && !items->edges->empty()) {
        HiddenLineMesh noHiding;
        writeStairSegments(*sheet.document,
                           projectMultiLineInBox(noHiding, *items->positions, *items->edges, view, false,
                                                 Vector3(-1e4f, -1e4f, zS - 0.02f), Vector3(1e4f, 1e4f, zS + 0.02f)),
                           kStairLayer, "DASHED");
    }
    sheet.document->endBlock();
    if (e.empty())
        return Vector2(0, 0);
    sheet.elevationExtent = {e.minX, e.minY, e.maxX, e.maxY};
    sheet.elevationDrawn = true;
    // A flipped stair shows its side lifting parts from this side.
    // Rings are hidden by the flight's solid; pins show through it.
    if (flipped && parts && parts->mCreateLiftPoint_Side)
        drawStairGroupBlock(sheet, sheet.group(subStairStair::LSS), view * sheet.worldToFlight, position, "楼梯预埋件",
                            "BYLAYER", {}, parts->mSideLiftPointType == 1 ? nullptr : sheet.mainSolid.get());

    DimProcessor processor;
    setUpStairProcessor(processor, sheet, e, {2.57f, 3.57f, 3.5f, 2.57f}, {2, 2, 2, 10});
    // Railing item labels.
    if (holes || plates)
        for (const auto& item : f.getStepHolePositions()) {
            const Vector2 p = toView2(Vector3(item[0], item[1], zRail), view);
            if (holes)
                processor.addText(p, p - Vector2(0.1f, 0.0f), p + Vector2(0.1f, 0.1f), VORN::UTFString("D1"),
                                  sheet.textHeight, 0.85f, 2, 0.0f, false);
            if (plates) {
                const Vector2 m(p.x, p.y - 0.045f);
                processor.addText(m, m - Vector2(0.1f, 0.0f), m + Vector2(0.1f, 0.1f), VORN::UTFString("M3"),
                                  sheet.textHeight, 0.85f, 2, 0.0f, false);
            }
            if (holes) {
                processor.addAvoidBox({p.x, p.y - 0.03f}, 0.03f, 0.06f, 1);
                processor.addAvoidBox({p.x, p.y - 0.12f}, 0.045f, 0.045f, 1);
            }
        }
    const auto& q = f.drawingData.stepProfile;
    auto at = [&view](const Vector3& p) {
        const Vector3 v = projectPointToView(p, view);
        return Vector2(v.x, v.y);
    };
    // The steps: risers along the top, treads on the left.
    for (size_t i = 6; i < q.size(); ++i) {
        const Vector2 p = at(q[i]);
        processor.addOuterDim(1, {p.x, e.minY}, {p.x, e.maxY}, 0.02f, 4, 0);
        processor.addOuterDim(0, {e.minX, p.y}, {e.maxX, p.y}, 0.02f, 4, 1);
    }
    if (q.size() >= 4) {
        const Vector2 a = at(q[2]), b = at(q[3]);
        for (const Vector2& p : {a, b}) {
            processor.addOuterDim(0, {p.x, e.minY}, {p.x, e.maxY}, 0.02f, 4, 0);
            processor.addOuterDim(1, {e.minX, p.y}, {e.maxX, p.y}, 0.02f, 4, 0);
        }
        // The slope: its length and the slab's distance to the last profile point. Coinciding
        // soffit points give no direction, and no slope dimension.
        Vector2 d = b - a;
        if (d.length() >= 1e-6f) {
            d.normalise();
            const Vector2 n(-d.y, d.x);
            const Vector2 mid = (a + b) * 0.5f;
            addStairAlignedDimension(sheet, position, a, b, mid - n * (2.0f * sheet.textHeight),
                                     mid - n * (2.5f * sheet.textHeight));
            addSlopeDistanceDimension(sheet, position, a, b, at(q.back()));
        }
        // A flipped stair shows its side lifting parts here: their labels and the distance of
        // the upper one to the soffit.
        const std::array<Vector2, 4> frame = f.getSideLiftPointFrame();
        if (flipped && parts && parts->mCreateLiftPoint_Side && frame[2] != Vector2::ZERO) {
            const Vector2 m1 = at(Vector3(frame[0].x, frame[0].y, 0)), m2 = at(Vector3(frame[1].x, frame[1].y, 0));
            addSlopeDistanceDimension(sheet, position, a, b, m2, &processor);
            processor.addAvoidBox(m2, 0.05f, 0.03f, 1);
            for (const Vector2& m : {m2, m1})
                processor.addText(m, m - Vector2(0.1f, 0.1f), m + Vector2(0.1f, 0.1f), VORN::UTFString("M2"),
                                  sheet.textHeight, 0.85f, 2, 0.0f, false);
        }
    }
    return writeStairProcessor(processor, sheet, position, "3-3立面");
}

Vector2 drawFlightAxonometricView(StairSheetContext& sheet, const Vector3& position, float viewScale)
{
    const Matrix4 view = stairViewMatrix(5, sheet.flight->drawingData.centre);
    const float k = viewScale > 0.0f && std::isfinite(viewScale) ? viewScale : 1.0f;
    StairExtent e;
    {
        DXF_IO::BlockScope block = sheet.document->beginBlock({}, position, kStairLayer, true);
        if (DRW_Insert* insert = block.insert()) {
            insert->xscale = k;
            insert->yscale = k;
            insert->zscale = k;
        }
        const MoveableMesh* solid = sheet.fullSolid.get();
        if (meshUsable(solid))
            e = writeStairSegments(*sheet.document,
                                   projectMeshOutline(*solid->positions, *solid->polygons, view, true), kStairLayer,
                                   "BYLAYER");
    }
    if (e.empty())
        return Vector2(0, 0);
    // A flipped stair shows its side lifting parts from this side, hidden by the flight's solid,
    // in a block of the same scale.
    subStairStair& f = *sheet.flight;
    const stairSetting* stair = f.getStairSetting();
    const std::shared_ptr<subStairSetting> parts = f.getActiveSetting();
    RebarBatch* side = sheet.group(subStairStair::LSS);
    if (side && stair && stair->flipStartFlight && parts && parts->mCreateLiftPoint_Side) {
        DXF_IO::BlockScope block = sheet.document->beginBlock({}, position, "楼梯预埋件", true);
        if (DRW_Insert* insert = block.insert()) {
            insert->xscale = k;
            insert->yscale = k;
            insert->zscale = k;
        }
        ViewProjectionContext context;
        if (const MoveableMesh* own = sheet.mainSolid.get(); meshUsable(own)) {
            context.hidingPoints = own->positions.get();
            context.hidingIndices = own->triangles.get();
        }
        writeProjectedLineGroups(projectObjectLines(context, *side, view * sheet.worldToFlight, false, false, {}),
                                 *sheet.document, "楼梯预埋件", "BYLAYER");
    }
    DimProcessor processor;
    processor.textHeight = sheet.textHeight;
    processor.widthFactor = 0.85f;
    processor.rowSpacing[4] = 3.0f;
    processor.frameExtent = {e.minX * k, e.maxY * k, e.maxX * k, e.minY * k};
    processor.memberExtent = processor.frameExtent;
    return writeViewTitle(processor, *sheet.document, position / 1000.0f, "轴测图");
}

namespace {

// Copies (owned by a group of their own, outside the model) of the bars of a group that the
// main section shows: below the mid-width plane, the nearest to it that starts before the section
// point and the nearest that starts after it. The flight's bars and groups are not touched.
std::shared_ptr<RebarBatch> copySectionBars(const RebarBatch* group, float xM, float zM)
{
    auto out = std::make_shared<RebarBatch>();
    if (!group)
        return out;
    std::shared_ptr<RebarData> nearest[2];
    float distance[2] = {3e38f, 3e38f};
    for (const auto& bar : group->copyRebarList(true)) {
        std::lock_guard guard(bar->mutex);
        if (bar->shape.lines.empty() || bar->shape.lines[0].vertices.empty())
            continue;
        const SingleLine::Vertex& v = bar->shape.lines[0].vertices[0];
        const float z = v.z + bar->offset.z;
        if (!(z < zM))
            continue;
        const int side = v.x + bar->offset.x < xM ? 0 : 1;
        if (zM - z < distance[side]) {
            distance[side] = zM - z;
            nearest[side] = bar;
        }
    }
    for (const auto& bar : nearest) {
        if (!bar)
            continue;
        out->addExistingRebar(copyBarInto(*out, bar));
    }
    return out;
}

// A copy of the edge reinforcement for the second main section: a bar that starts below the
// mid-width plane keeps only its first piece, any other loses it (with their marks).
std::shared_ptr<RebarBatch> copyEdgeBarsForSection(const RebarBatch* group, float zM)
{
    auto out = std::make_shared<RebarBatch>();
    if (!group)
        return out;
    for (const auto& bar : group->copyRebarList(true)) {
        std::shared_ptr<RebarData> copy = copyBarInto(*out, bar);
        auto& lines = copy->editShape().lines;
        if (!lines.empty() && !lines[0].vertices.empty()) {
            const bool below = lines[0].vertices[0].z + copy->offset.z < zM;
            // The per-line marks follow their lines.
            const size_t count = lines.size();
            auto keep = [below, count](auto& list) {
                if (list.size() != count)
                    return;
                if (below)
                    list.resize(1);
                else
                    list.erase(list.begin());
            };
            keep(copy->auxListB);
            keep(copy->editLineGroupNumbers());
            keep(lines);
        }
        out->addExistingRebar(copy);
    }
    return out;
}

// The chain of aligned dimensions along the soffit A-B through the feet of the distribution bars;
// runs of equal spacing read "150x10".
void addSlopeChain(StairSheetContext& sheet, const Vector3& position, const Vector2& a, const Vector2& b,
                   const std::vector<Vector2>& feet, float offset, bool flagCrowded)
{
    Vector2 d = b - a;
    if (d.length() < 1e-6f)
        return;
    d.normalise();
    const Vector2 m(d.y, -d.x);
    std::vector<Vector2> points{a};
    points.insert(points.end(), feet.begin(), feet.end());
    points.push_back(b);
    std::sort(points.begin(), points.end(), [](const Vector2& p, const Vector2& q) { return p.x < q.x; });
    struct Entry {
        Vector2 point;
        int count;
    };
    std::vector<Entry> chain{{points.front(), 0}};
    float previous = -1.0f;
    for (size_t i = 1; i < points.size(); ++i) {
        const float squared = (points[i] - points[i - 1]).squaredLength();
        if (squared < 1e-10f)
            continue;
        if (chain.size() > 1 && std::abs(squared - previous) <= 1.1920929e-7f)
            chain.back() = {points[i], chain.back().count + 1};
        else
            chain.push_back({points[i], 1});
        previous = squared;
    }
    if (flagCrowded) {
        std::vector<int> counts;
        std::vector<float> lengths{0.0f};
        for (size_t i = 0; i < chain.size(); ++i) {
            counts.push_back(chain[i].count);
            if (i > 0)
                lengths.push_back((chain[i].point - chain[i - 1].point).length());
        }
        flagCrowdedSlopeSegments(counts, lengths, 0.85f * 2.5f * sheet.textHeight);
        for (size_t i = 0; i < chain.size(); ++i)
            chain[i].count = counts[i];
    }
    for (size_t i = 1; i < chain.size(); ++i) {
        const Vector2 p = chain[i].point, q = chain[i - 1].point;
        const Vector2 mid = (p + q) * 0.5f;
        auto mm = [&position](const Vector2& v) {
            return Vector3(v.x * 1000.0f + position.x, v.y * 1000.0f + position.y, position.z);
        };
        DRW_DimAligned* dim = sheet.document->addLinearDimension(
            mm(mid + m * offset), mm(mid + m * (offset + 0.8f * sheet.textHeight)), mm(p), mm(q), kStairDimLayer, 2,
            0.0);
        DXF_IO::setDimScaleOverride(dim, sheet.spacing);
        // A segment too short for its text has the text placed by the dimension's text point.
        if (dim && chain[i].count < 0)
            dim->type |= 0x80;
        const int k = std::abs(chain[i].count);
        if (dim && k > 1)
            dim->setText(std::to_string(std::lround((p - q).length() / float(k) * 1000.0f)) + "x" + std::to_string(k));
    }
}

}  // namespace

Vector2 drawFlightMainSection(StairSheetContext& sheet, const Vector3& position, int variant)
{
    subStairStair& f = *sheet.flight;
    if (variant == 1) {
        const RebarBatch* edge = sheet.group(subStairStair::ER);
        bool any = false;
        if (edge)
            for (const auto& bar : edge->copyRebarList(false))
                any |= bar->kindFlag != RebarKind::Hoop && !bar->shape.lines.empty();
        if (!any)
            return Vector2(0, 0);
    }
    const Matrix4 view = stairViewMatrix(2, f.drawingData.centre);
    const Matrix4 barView = view * sheet.worldToFlight;
    const stairSetting* stair = f.getStairSetting();
    const std::shared_ptr<subStairSetting> parts = f.getActiveSetting();
    const bool flipped = stair && stair->flipStartFlight;
    const MoveableMesh* second = sheet.secondSolid.get();
    const StairExtent e = drawStairCut(sheet, position, second, view, [&](const StairExtent& cut) {
        if (cut.empty())
            return;
        // End parts the section does not reach (a skewed end), dashed when they lie behind it.
        if (sheet.elevationDrawn && parts) {
            const float ex0 = sheet.elevationExtent[0], ex1 = sheet.elevationExtent[2];
            const float hL = parts->mEditBoxPlatformDownThickness, hU = parts->mEditBoxPlatformUperThickness;
            auto endPart = [&](float cx, float cy, float ex, float h, bool behind) {
                const std::vector<Vector3> points{Vector3(cx, cy, 0) * 1000.0f, Vector3(ex, cy, 0) * 1000.0f,
                                                  Vector3(ex, cy + h, 0) * 1000.0f, Vector3(cx, cy + h, 0) * 1000.0f};
                sheet.document->addPolyline(points, kStairLayer, 0.0f, behind ? "DASHED" : "BYLAYER", 256);
            };
            if (std::abs(cut.minX - ex0) > 0.001f)
                endPart(cut.minX, cut.minY, ex0, hL, (f.bottomOffsetShaft > f.bottomOffsetEdge) != flipped);
            if (std::abs(cut.maxX - ex1) > 0.001f)
                endPart(cut.maxX, cut.maxY, ex1, -hU, (f.topOffsetShaft > f.topOffsetEdge) != flipped);
        }
        // The dowel holes cut in their own plane, dashed; only with all four centres.
        const std::vector<Vector3> holes = f.getKeyHolePositions(false);
        if (holes.size() == 4 && parts && meshUsable(second)) {
            const Vector3 qa = holes[flipped ? 1 : 0], qb = holes[flipped ? 3 : 2];
            const float r = std::max({parts->mEditBoxKeyHoleRadius, parts->mEditBoxKeyHoleRadius2,
                                      parts->mEditBoxKeyHoleRadius_2, parts->mEditBoxKeyHoleRadius2_2});
            const Vector3 c = f.drawingData.centre;
            const Matrix4 holeView = stairViewMatrix(2, Vector3(c.x, c.y, qa.z));
            writeStairSegments(*sheet.document,
                               cutMeshWithPlane(*second->positions, *second->triangles, holeView,
                                                Vector3(qa.x - r, qa.y - 1.0f, qa.z), Vector3(qa.x + r, qa.y, qa.z),
                                                Vector3(qb.x - r, qb.y - 1.0f, qb.z), Vector3(qb.x + r, qb.y, qb.z)),
                               kStairLayer, "DASHED");
        }
    });
    const auto& q = f.drawingData.stepProfile;
    const float zM = f.drawingData.centre.z;
    const float xM = q.size() >= 4 ? (q[2].x + q[3].x) * 0.5f : f.drawingData.centre.x;

    // The edge longitudinal bars cut by the section.
    drawStairGroupSection(sheet, sheet.group(subStairStair::TPL), barView, position, "楼梯边缘纵筋");
    // Copies of the bars nearest the section; the flight's groups stay as they are.
    auto t1 = copySectionBars(sheet.group(subStairStair::TPH), xM, zM);
    std::shared_ptr<RebarBatch> t2, t3, t4;
    drawStairGroupBlock(sheet, t1.get(), view, position, "楼梯边缘箍筋", "BYLAYER");
    if (variant == 1) {
        t2 = copyEdgeBarsForSection(sheet.group(subStairStair::ER), zM);
        drawStairGroupBlock(sheet, t2.get(), view, position, "楼梯边缘加强筋", "BYLAYER");
    } else {
        t2 = copySectionBars(sheet.group(subStairStair::FTL), xM, zM);
        t3 = copySectionBars(sheet.group(subStairStair::FTLT), xM, zM);
        t4 = copySectionBars(sheet.group(subStairStair::KH), xM, zM);
        drawStairGroupBlock(sheet, t2.get(), view, position, "楼梯下部纵筋", "BYLAYER");
        drawStairGroupBlock(sheet, t3.get(), view, position, "楼梯上部纵筋", "BYLAYER");
        drawStairGroupBlock(sheet, t4.get(), view, position, "楼梯销键加强筋", "BYLAYER");
        drawStairGroupBlock(sheet, sheet.group(subStairStair::FTH), barView, position, "楼梯上下分布筋", "BYLAYER");
        drawStairGroupBlock(sheet, sheet.group(subStairStair::LP), barView, position, "楼梯吊点加强筋", "BYLAYER");
        drawStairGroupBlock(sheet, sheet.group(subStairStair::LS), barView, position, "楼梯吊点加强筋", "BYLAYER");
    }

    // The slope chain through the distribution bars (variant 0) or from end to end.
    if (q.size() >= 4 && !e.empty()) {
        const Vector3 a3 = projectPointToView(q[2], view), b3 = projectPointToView(q[3], view);
        const Vector2 a(a3.x, a3.y), b(b3.x, b3.y);
        std::vector<Vector2> feet;
        Vector2 d = b - a;
        if (variant == 0 && d.length() >= 1e-6f) {
            d.normalise();
            const Vector2 m(d.y, -d.x);
            if (const RebarBatch* distribution = sheet.group(subStairStair::FTH))
                for (const auto& bar : distribution->copyRebarList(false)) {
                    if (bar->shape.lines.empty())
                        continue;
                    const Vector3 o = projectPointToView(bar->offset, view);
                    // Moved along m onto the soffit line; bars beyond its ends are left out.
                    const Vector2 p(o.x, o.y);
                    const float t = (p - a).dotProduct(d);
                    const float along = b.x != a.x || b.y != a.y ? (b - a).length() : 0.0f;
                    if (t < -1e-5f || t > along + 1e-5f)
                        continue;
                    feet.push_back(a + d * t);
                }
        }
        addSlopeChain(sheet, position, a, b, feet, (variant == 0 ? 3.5f : 1.8f) * sheet.textHeight,
                      variant == 0 && sheet.group(subStairStair::FTH));
    }

    if (variant == 0 && !e.empty()) {
        // The cut marks of 4-4 and 5-5 through the end blocks 0.15 inside the cut's ends (from
        // below the lower one, 2.5 row spacings being the bottom row's), 6-6 across the slab at
        // mid-soffit.
        const float hL = parts ? parts->mEditBoxPlatformDownThickness : 0.0f;
        const float hU = parts ? parts->mEditBoxPlatformUperThickness : 0.0f;
        const float h = sheet.textHeight;
        addSectionCutMark(sheet, position, Vector2(e.minX + 0.15f, e.minY - (2.5f + 0.5f) * h),
                          Vector2(e.minX + 0.15f, e.minY + hL), 4, 1);
        addSectionCutMark(sheet, position, Vector2(e.maxX - 0.15f, e.maxY), Vector2(e.maxX - 0.15f, e.maxY - hU), 5,
                          0);
        if (q.size() >= 4) {
            const Vector3 p2 = projectPointToView(q[2], view), p3 = projectPointToView(q[3], view);
            Vector2 slope(p3.x - p2.x, p3.y - p2.y);
            // Coinciding soffit points give no direction: the mark is left out.
            if (slope.length() >= 1e-6f) {
                slope.normalise();
                const Vector2 mid((p2.x + p3.x) * 0.5f, (p2.y + p3.y) * 0.5f);
                const Vector2 n(-slope.y, slope.x);
                const float reach = f.getActiveSetting() ? f.getActiveSetting()->mEditBoxStairThickness + 0.1f : 0.25f;
                addSectionCutMark(sheet, position, mid - n * 0.1f, mid + n * reach, 6, 1);
            }
        }
    }
    if (e.empty())
        return Vector2(0, 0);
    DimProcessor processor;
    setUpStairProcessor(processor, sheet, e, {1.57f, 1.57f, 2.5f, 2.5f}, {2, 2, 2, 2});
    // The profile chains: soffit ends below, first and last step above, seat tops at the sides.
    if (q.size() > 6) {
        for (size_t i : {size_t(2), size_t(3), size_t(6), q.size() - 1}) {
            const Vector2 p = toView2(q[i], view);
            processor.addOuterDim(i == 2 || i == 3 ? 0 : 1, {p.x, e.minY}, {p.x, e.maxY}, 0.02f, 4, 0);
        }
        const Vector2 p0 = toView2(q[0], view), p3 = toView2(q[3], view);
        processor.addOuterDim(0, {e.minX, p0.y}, {e.maxX, p0.y}, 0.02f, 4, 0);
        processor.addOuterDim(1, {e.minX, p3.y}, {e.maxX, p3.y}, 0.02f, 4, 0);
    }
    // Marks: the stirrups, then the edge bars (second section) or the dowel-hole bars, the
    // fourth distribution bar (when there is one) and the longitudinal bars.
    if (variant == 1) {
        markStairGroups(sheet, view, processor, e, {{t1.get(), -1}, {t2.get(), -1}});
    } else {
        markStairGroups(sheet, view, processor, e, {{t1.get(), -1}, {t4.get(), -1}});
        markStairGroups(sheet, barView, processor, e, {{sheet.group(subStairStair::FTH), 3}});
        markStairGroups(sheet, view, processor, e, {{t2.get(), -1}, {t3.get(), -1}});
    }
    return writeStairProcessor(processor, sheet, position, variant == 0 ? "主剖面配筋图（一）" : "主剖面配筋图（二）");
}

namespace {

// The region of an end whose bars the end section shows: from the end face to the first riser
// (the dowel holes' end), across the width and the stair's gap.
StairBarBox stairEndBarBox(const subStairStair& f, const stairSetting& stair,
                           const SingleLine::VertexList& outline, const std::vector<Vector3>& holes, int end)
{
    const std::shared_ptr<subStairSetting> parts = f.getActiveSetting();
    const float hL = parts ? parts->mEditBoxPlatformDownThickness : 0.0f;
    const float zS = f.flightWidth(), g = stair.stairGapZ;
    const Vector3 q0 = holes.size() == 4 ? holes[0] : outline[0].position();
    Vector3 u = q0, v = holes.size() == 4 ? holes[1] : outline[0].position();
    float startZ = 0.0f;
    if (end == 1) {
        const SingleLine::Vertex& o5 = outline[5];
        float x5 = o5.x;
        if (f.topOffsetShaft > f.topOffsetEdge)
            x5 += f.topOffsetShaft - f.topOffsetEdge;
        v = Vector3(x5, o5.y, zS + g);
        u = Vector3(outline[6].x, q0.y - hL, 0.0f);
    } else {
        const SingleLine::Vertex& o0 = outline[0];
        float x0 = o0.x;
        if (f.bottomOffsetShaft > f.bottomOffsetEdge)
            x0 -= f.bottomOffsetShaft - f.bottomOffsetEdge;
        u = Vector3(x0, -hL, o0.z);
        v = Vector3(outline.back().x, o0.y, zS + g);
        startZ = o0.z;
    }
    if (stair.flipStartFlight) {
        u.z = -(zS + g);
        v.z = -startZ;
    }
    StairBarBox box;
    box.min = u;
    box.min.makeFloor(v);
    box.max = u;
    box.max.makeCeil(v);
    return box;
}

}  // namespace

Vector2 drawFlightEndSection(StairSheetContext& sheet, const Vector3& position, int end, bool bars)
{
    subStairStair& f = *sheet.flight;
    const stairSetting* stair = f.getStairSetting();
    if (!stair || f.drawingData.sectionPoints.size() != 2)
        return Vector2(0, 0);
    const Matrix4 view = stairViewMatrix(end == 0 ? 3 : 4, f.drawingData.sectionPoints[size_t(end != 0)]);
    const Matrix4 barView = view * sheet.worldToFlight;
    // The dowel holes of this end: the solid cut through the first hole's centre, repeated at
    // both centres (in the view block). A flight without its four centres has no holes to show.
    const std::vector<Vector3> holes = f.getKeyHolePositions(false);
    const std::shared_ptr<subStairSetting> parts = f.getActiveSetting();
    const bool withHoles = holes.size() == 4 && parts && meshUsable(sheet.mainSolid.get());
    const size_t h0 = end == 0 ? 0 : 2, h1 = end == 0 ? 1 : 3;
    const bool second = end == 0 && parts && parts->mSeperateKeyHoleSetting;
    const float r1 = !parts ? 0.0f : second ? parts->mEditBoxKeyHoleRadius_2 : parts->mEditBoxKeyHoleRadius;
    const float r2 = !parts ? 0.0f : second ? parts->mEditBoxKeyHoleRadius2_2 : parts->mEditBoxKeyHoleRadius2;
    // The hole outlines as drawn (point pairs in the view); their level runs give the holes'
    // depths, their walls the diameters.
    std::vector<float> holeLevels;
    std::vector<Vector2> holeSegments;
    const StairExtent e = drawStairCut(sheet, position, sheet.mainSolid.get(), view, [&](const StairExtent&) {
        if (!withHoles)
            return;
        const MoveableMesh& solid = *sheet.mainSolid;
        const float ro = std::max(r1, r2);
        const Vector3 c = holes[h0];
        const Matrix4 holeView = stairViewMatrix(end == 0 ? 3 : 4, c);
        const SharedSegment2DList cut =
            cutMeshWithPlane(*solid.positions, *solid.triangles, holeView, Vector3(c.x - ro, c.y - 1.0f, c.z - ro),
                             Vector3(c.x + ro, c.y, c.z + ro), std::nullopt, std::nullopt);
        if (!cut)
            return;
        for (size_t h : {h0, h1}) {
            const Vector2 at = toView2(holes[h], view);
            auto moved = std::make_shared<std::vector<Vector2>>(*cut);
            for (Vector2& p : *moved)
                p += at;
            writeStairSegments(*sheet.document, moved, kStairLayer, bars ? "DASHED" : "BYLAYER");
            holeSegments.insert(holeSegments.end(), moved->begin(), moved->end());
            for (size_t i = 0; i + 1 < moved->size(); i += 2) {
                const Vector2 d = (*moved)[i + 1] - (*moved)[i];
                if (d.length() > 1e-6f && std::abs(d.y / d.length()) <= 1e-4f)
                    holeLevels.push_back((*moved)[i].y);
            }
        }
    });
    if (e.empty())
        return Vector2(0, 0);
    DimProcessor processor;
    setUpStairProcessor(processor, sheet, e, {1.57f, 1.57f, 2.5f, 3.5f}, {2, 2, 10, 2});
    // The side face of the flight across the cut, dashed.
    const float zS = stair->flipStartFlight ? -f.flightWidth() : f.flightWidth();
    const float xS = toView2(Vector3(0, 0, zS), view).x;
    if (!bars)
        processor.addOuterDim(1, {xS, e.minY}, {xS, e.maxY}, 0.02f, 4, 0);
    sheet.document->addLine(position + Vector3(xS, e.minY, 0) * 1000.0f, position + Vector3(xS, e.maxY, 0) * 1000.0f,
                            kStairLayer, "DASHED", 256);
    if (bars) {
        // Only the bars of this end's region: a box of the flight's frame from the end face to
        // the first riser, across the whole width.
        const auto* outline = f.profile && !f.profile->lines.empty() ? &f.profile->lines[0].vertices : nullptr;
        std::optional<StairBarBox> box;
        if (outline && outline->size() >= 7)
            box = stairEndBarBox(f, *stair, *outline, holes, end);
        ViewClipBox clip;
        if (box) {
            // The groups drawn lie in the world unless the prepared copies are.
            const Matrix4 toWorld = sheet.worldToFlight.inverse();
            Vector3 a = toWorld * box->min, b = toWorld * box->max;
            clip.min = a;
            clip.min->makeFloor(b);
            clip.max = a;
            clip.max->makeCeil(b);
        }
        drawStairGroupBlock(sheet, sheet.group(subStairStair::TPL), barView, position, "楼梯边缘纵筋", "BYLAYER", clip);
        drawStairGroupBlock(sheet, sheet.group(subStairStair::TPH), barView, position, "楼梯边缘箍筋", "BYLAYER", clip);
        drawStairGroupBlock(sheet, sheet.group(subStairStair::KH), barView, position, "楼梯销键加强筋", "DASHED", clip);
        drawStairGroupSection(sheet, sheet.group(subStairStair::ER), barView, position, "楼梯边缘加强筋");
        addBarGroupExtentDims(view, processor, sheet.group(subStairStair::TPH), false, true, false, false, 1,
                              box ? &*box : nullptr);
    } else {
        // The widths across the cut.
        processor.addOuterDim(0, {e.minX, e.minY}, {e.maxX, e.minY}, 0.02f, 4, 0);
        processor.addOuterDim(0, {e.minX, e.minY}, {e.minX, e.maxY}, 0.02f, 4, 0);
    }
    // Without bars: the level edges of the holes (their ends in the seat) on the right.
    if (!bars)
        for (float y : holeLevels)
            processor.addOuterDim(1, {e.minX, y}, {e.maxX, y}, 0.02f, 4, 0);
    // Without bars: each hole's place across and its diameters, measured between its walls.
    if (withHoles && !bars) {
        std::vector<float> centres;
        const std::vector<StairDiameterPair> pairs =
            findDowelDiameterPairs(holeSegments, r1, r2, e.minY, e.maxY, centres);
        for (float x : centres)
            processor.addOuterDim(1, {x, e.minY}, {x, e.maxY}, 0.02f, 4, 0);
        auto mm = [&position](const Vector2& v) {
            return Vector3(v.x * 1000.0f + position.x, v.y * 1000.0f + position.y, position.z);
        };
        for (const StairDiameterPair& pair : pairs) {
            const float x = (pair.a.x + pair.b.x) * 0.5f, s = float(pair.direction), h = sheet.textHeight;
            DRW_DimAligned* dim = sheet.document->addLinearDimension(
                mm({x, pair.b.y + 1.5f * s * h}), mm({x, pair.b.y + 2.0f * s * h}), mm(pair.a), mm(pair.b),
                kStairDimLayer, 0, 0.0);
            DXF_IO::setDimScaleOverride(dim, sheet.spacing);
        }
    }
    const int k = (bars ? 4 : 1) + end;
    return writeStairProcessor(processor, sheet, position, std::to_string(k) + "-" + std::to_string(k) + "剖面");
}

Vector2 drawFlightSlabSection(StairSheetContext& sheet, const Vector3& position)
{
    subStairStair& f = *sheet.flight;
    const stairSetting* stair = f.getStairSetting();
    const auto* outline = f.profile && !f.profile->lines.empty() ? &f.profile->lines[0].vertices : nullptr;
    if (!stair || !outline || outline->size() < 4)
        return Vector2(0, 0);
    // The cut across the slab at the middle of the soffit (outline points 2 and 3), looking down
    // the slope: x across the width (along -Z), y up from the soffit, z along the slope.
    const Vector3 o2 = (*outline)[2].position(), o3 = (*outline)[3].position();
    Vector3 d = o3 - o2;
    d.z = 0;
    // Coinciding soffit points give no slope to cut across.
    if (d.length() < 1e-6f)
        return Vector2(0, 0);
    d.normalise();
    const float zS = stair->flipStartFlight ? -f.flightWidth() : f.flightWidth();
    const Vector3 origin((o2.x + o3.x) * 0.5f, (o2.y + o3.y) * 0.5f, zS * 0.5f);
    const Vector3 xAxis(0, 0, -1), zAxis = d, yAxis = d.crossProduct(Vector3(0, 0, -1));
    const Matrix4 view(xAxis.x, xAxis.y, xAxis.z, -xAxis.dotProduct(origin), yAxis.x, yAxis.y, yAxis.z,
                       -yAxis.dotProduct(origin), zAxis.x, zAxis.y, zAxis.z, -zAxis.dotProduct(origin), 0, 0, 0, 1);
    const Matrix4 barView = view * sheet.worldToFlight;
    // The slab drawn as the rectangle of its width and thickness, whatever the real cut.
    const float w = std::abs(zS) * 0.5f;
    const std::shared_ptr<subStairSetting> parts = f.getActiveSetting();
    const float t = parts ? parts->mEditBoxStairThickness : 0.0f;
    if (!(t > 0.0f) || !(w > 0.0f))
        return Vector2(0, 0);
    {
        DXF_IO::BlockScope block = sheet.document->beginBlock({}, position, kStairLayer, true);
        if (DRW_LWPolyline* slab = sheet.document->addPolyline(
                {Vector3(-w, 0, 0) * 1000.0f, Vector3(w, 0, 0) * 1000.0f, Vector3(w, t, 0) * 1000.0f,
                 Vector3(-w, t, 0) * 1000.0f},
                kStairLayer, 0.0f, "BYLAYER", 256))
            slab->flags |= 1;
    }
    StairExtent e;
    e.add({-w, 0});
    e.add({w, t});
    DimProcessor processor;
    setUpStairProcessor(processor, sheet, e, {1.57f, 1.57f, 2.5f, 3.5f}, {2, 2, 10, 2});
    drawStairGroupBlock(sheet, sheet.group(subStairStair::FTH), barView, position, "楼梯上下分布筋", "BYLAYER");
    // The longitudinal and edge bars cut by the plane; each bar's place across the width.
    for (const Vector2& c :
         drawStairGroupSection(sheet, sheet.group(subStairStair::FTL), barView, position, "楼梯下部纵筋"))
        processor.addOuterDim(0, c, {c.x, 0.0f}, 0.02f, 4, 0);
    for (const Vector2& c :
         drawStairGroupSection(sheet, sheet.group(subStairStair::FTLT), barView, position, "楼梯上部纵筋"))
        processor.addOuterDim(1, c, {c.x, t}, 0.02f, 4, 0);
    for (const Vector2& c :
         drawStairGroupSection(sheet, sheet.group(subStairStair::ER), barView, position, "楼梯边缘加强筋"))
        processor.addInnerPointDim(0, c, 0.1f, 0.01f, 258);
    return writeStairProcessor(processor, sheet, position, "6-6剖面");
}

namespace {

using StairViewDraw = std::function<void(StairSheetContext&, const Vector3&)>;

// How far left the column of sections must move (millimetres) so that what its views draw,
// dimensions and titles included, stays a table text (marginUnit high) short of the tables' box
// (left, bottom, right, top; millimetres): each view drawn once into a scratch drawing at its place
// for the box it takes. No further left than the views beside the column allow, kept two table
// texts from them.
float stairSectionColumnShift(const StairSheetContext& sheet, const LayoutSet_SubStair& layout, const Vector3& origin,
                              const std::vector<std::pair<Vector3, StairViewDraw>>& views,
                              const std::array<double, 4>& tables, float marginUnit)
{
    using Area = LayoutSet_SubStair::DrawAreaDef;
    const subStairStair* flight = sheet.flight;
    const LayoutRect column = layout.getDrawArea(Area::Section1).rect;
    // A flight narrower than the column by a text's room on either side stays inside it.
    if (!flight || !(flight->flightWidth() + 4.0f * sheet.textHeight > column.right - column.left) ||
        !(tables[2] > tables[0]) || !(tables[3] > tables[1]))
        return 0.0f;
    const float gap = 2.0f * (marginUnit > 0.0f && std::isfinite(marginUnit) ? marginUnit : 0.0025f) * layout.scale;
    const double limit = tables[0] - 500.0 * double(gap);
    // The views left of the column: the bottom views and the second main section.
    float neighbourRight = -std::numeric_limits<float>::infinity();
    for (int area : {int(Area::BottomView), int(Area::BottomRebarView), int(Area::MainSectionRebar2)})
        neighbourRight = std::max(neighbourRight, layout.getDrawArea(area).rect.right + origin.x);
    DXF_IO scratch;
    if (!scratch.newDocument({}, false))
        return 0.0f;
    scratch.exportOptions = sheet.document ? sheet.document->exportOptions : nullptr;
    StairSheetContext probe = sheet;
    probe.document = &scratch;
    double reach = 0.0, left = std::numeric_limits<double>::infinity();
    for (const auto& [position, draw] : views) {
        probe.lastViewBox = {0, 0, 0, 0};
        draw(probe, position);
        const std::array<float, 4>& b = probe.lastViewBox;  // left, top, right, bottom (metres)
        const bool finite = std::all_of(b.begin(), b.end(), [](float v) { return std::isfinite(v); });
        if (!finite || b == std::array<float, 4>{0, 0, 0, 0})
            continue;
        const double l = position.x + 1000.0 * b[0], r = position.x + 1000.0 * b[2];
        const double t = position.y + 1000.0 * b[1], u = position.y + 1000.0 * b[3];
        left = std::min(left, l);
        if (t > tables[1] && u < tables[3])
            reach = std::max(reach, r - limit);
    }
    if (!(reach > 0.0) || !std::isfinite(left))
        return 0.0f;
    return float(std::clamp(reach, 0.0, std::max(0.0, left - 1000.0 * double(neighbourRight + gap))));
}

}  // namespace

int subStairStair::drawDetailSheet(ThreadTaskBase* task, DXF_IO& document, const Vector3& origin,
                                   const std::shared_ptr<LayoutSet_SubStair>& layout,
                                   const std::shared_ptr<LayoutSet_Contents>& contents, int sheetNumber,
                                   const std::vector<BaseObject*>& identical, const std::string& /*name*/,
                                   int numberingIndex, bool duplicate, const LayoutManagerState* numbering)
{
    if (!layout)
        return 0;
    StairSheetContext sheet;
    sheet.flight = this;
    sheet.document = &document;
    // 1. The group in floor and number order; the flight alone for an empty group.
    sheet.identical = sortObjectPointers(identical);
    if (sheet.identical.empty())
        sheet.identical.push_back(this);
    // 2. Scale values of this sheet.
    sheet.scale = layout->scale;
    sheet.textHeight = sheet.scale * 0.0025f;
    sheet.spacing = sheet.textHeight * 16.0f;
    // 3. Solids: the flight keeps its solid, the grooved copy and the railing items from its own
    // regeneration (on the application thread); the sheet draws from those.
    // The copies taken by prepareDrawingData on the application thread, when there are any;
    // else the flight's own (a sheet drawn without preparation, on the application thread).
    const StairDrawingData& prepared = drawingData;
    sheet.mainSolid = prepared.solid ? prepared.solid : meshData;
    sheet.secondSolid = prepared.secondSolid ? prepared.secondSolid : detailMesh;
    sheet.fullSolid = sheet.secondSolid ? sheet.secondSolid : sheet.mainSolid;
    sheet.detailSolids = prepared.solid ? prepared.detailSolids : stepHoleMesh;
    if (std::any_of(prepared.barGroups.begin(), prepared.barGroups.end(), [](const auto& g) { return g != nullptr; })) {
        sheet.groupsTaken = true;
        for (size_t slot = 0; slot < sheet.groups.size(); ++slot)
            sheet.groups[slot] = prepared.barGroups[slot].get();
    } else {
        sheet.worldToFlight = flightPlacementOf(*this).inverse();
    }

    // The margin unit: the export's copy of the table text height, else the layout manager's.
    auto innerRect = [&](int area) {
        return numbering ? layout->drawAreaInnerRect(layout->getDrawArea(area), numbering->tableTextHeight)
                         : layout->drawAreaInnerRect(layout->getDrawArea(area));
    };
    // Six reports of 16667 units of 100000 each (the task caps the sum).
    auto report = [task]() {
        if (task)
            task->addProgress(1.0f / 6.0f, "");
    };

    // 5. Frame and title block.
    if (SheetSwitchSet* copy = ScopedSheetSwitchTarget::active())
        std::copy(copy->stair.begin(), copy->stair.end(), sheet.switches.begin());
    else
        std::copy(stairSheetOptions.begin(), stairSheetOptions.end(), sheet.switches.begin());
    const auto& switches = sheet.switches;
    std::string drawingNumber;
    const LayoutSet_Contents emptyContents;
    drawSheetFrame(document, origin, *layout, contents ? *contents : emptyContents, sheetNumber, numberingIndex,
                   duplicate, collectQualifiedNames(sheet.identical, 0, int(sheet.identical.size())), switches[3] != 0,
                   switches[4] != 0, switches[5] != 0, false, drawingNumber, 0, "", numbering);
    report();

    using Area = LayoutSet_SubStair::DrawAreaDef;
    auto at = [&](int area) { return areaViewPosition(innerRect(area), origin); };
    drawFlightPlanView(sheet, at(Area::PlanView), false);
    drawFlightPlanView(sheet, at(Area::PlanRebarView), true);
    report();
    drawFlightElevationView(sheet, at(Area::Elevation3));
    report();
    drawFlightBottomView(sheet, at(Area::BottomView), false);
    drawFlightBottomView(sheet, at(Area::BottomRebarView), true);
    report();
    // The end and slab sections stand in a narrow column left of the tables, which may spread
    // up to that column: a wide flight's sections (and their dimensions) would reach under them.
    const std::vector<std::pair<Vector3, StairViewDraw>> sections = {
        {at(Area::Section1), [](StairSheetContext& s, const Vector3& p) { drawFlightEndSection(s, p, 0, false); }},
        {at(Area::Section2), [](StairSheetContext& s, const Vector3& p) { drawFlightEndSection(s, p, 1, false); }},
        {at(Area::Section4), [](StairSheetContext& s, const Vector3& p) { drawFlightEndSection(s, p, 0, true); }},
        {at(Area::Section5), [](StairSheetContext& s, const Vector3& p) { drawFlightEndSection(s, p, 1, true); }},
        {at(Area::Section6), [](StairSheetContext& s, const Vector3& p) { drawFlightSlabSection(s, p); }},
    };
    drawFlightAxonometricView(sheet, at(Area::AxonometricView), layout->axonometricScale);
    report();
    drawFlightMainSection(sheet, at(Area::MainSectionRebar1), 0);
    drawFlightMainSection(sheet, at(Area::MainSectionRebar2), 1);

    // 9. The table block, scaled by the table factor and the drawing scale.
    if (!(layout->tableTextFactor > 0.0f) || !std::isfinite(layout->tableTextFactor))
        consolePrint("楼梯详图的表格比例不大于 0，表格按比例 1 绘制", kConsoleNotice);
    const float marginUnit = numbering ? numbering->tableTextHeight : LayoutManager::getSingleton().tableTextHeight;
    const LayoutRect inner = innerRect(Area::Tables);
    const StairTableBlockPlacement table = stairTableBlockPlacement(inner, sheet.scale, layout->tableTextFactor, origin);
    std::array<double, 4> tableBox{0, 0, 0, 0};  // left, bottom, right, top as placed
    {
        DXF_IO::BlockScope block = document.beginBlock({}, table.anchor, kStairSymbolLayer, true);
        if (DRW_Insert* insert = block.insert()) {
            insert->xscale = table.scale;
            insert->yscale = table.scale;
        }
        sheet.tableCharHeight = stairTableCharHeight(table.scale, sheet.scale);
        {
            std::lock_guard guard(mutex);
            drawSheetTables(sheet, document);
        }
        block.end();
        // Tables longer than their area take the free band around it; only what does not fit
        // even there is scaled down, so that it never runs off the frame.
        const LayoutRect room = sheetTableRoom(*layout, Area::Tables, marginUnit);
        fitInsertedBlock(document, block.insert(), block.block(), room, room, origin);
        double local[4];
        if (const DRW_Insert* insert = block.insert();
            insert && block.block() && document.blockContentBox(block.block(), local))
            tableBox = {insert->basePoint.x + insert->xscale * local[0], insert->basePoint.y + insert->yscale * local[1],
                        insert->basePoint.x + insert->xscale * local[2], insert->basePoint.y + insert->yscale * local[3]};
    }
    // The sections, moved left where they would reach under the tables.
    const Vector3 columnShift(stairSectionColumnShift(sheet, *layout, origin, sections, tableBox, marginUnit), 0.0f,
                              0.0f);
    for (const auto& [position, draw] : sections)
        draw(sheet, position - columnShift);
    report();
    return 0;
}

}  // namespace zel
