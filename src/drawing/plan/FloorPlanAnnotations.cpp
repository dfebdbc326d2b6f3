#include "drawing/plan/FloorPlanAnnotations.h"

#include <algorithm>
#include <any>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "beam/Beam2.h"
#include "building/NumberingState.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/ComponentNumbering.h"
#include "column/Column2.h"
#include "drawing/wall/WallViewHelpers.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/PrintedTextWidth.h"
#include "dxfrw/DRW_Entities.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/RebarGrades.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/DimBatch.h"
#include "layout/DimProcessor.h"
#include "layout/ViewMatrices.h"
#include "model/Shape3D.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"

namespace zel {

using VORN::Matrix4;
using VORN::Quaternion;
using VORN::Vector2;
using VORN::Vector3;

namespace {

constexpr int kPlanAxisCategory = 7;
constexpr float kPlanTextHeight = 0.16f;
constexpr uint32_t kPlanBoundsMask = ~(RebarBatch::kTypeFlag | DimBatch::kTypeFlag);

Quaternion objectWorldRotation(const BaseObject& object)
{
    Vector3 position = Vector3::ZERO, scale(1, 1, 1);
    Quaternion orientation = Quaternion::IDENTITY;
    object.worldTransform(position, orientation, scale);
    return orientation;
}

Vector2 planPoint(const Vector3& world, const Matrix4& view)
{
    const Vector3 p = projectPointToView(world, view);
    return Vector2(p.x, p.y);
}

// The box of a member's body in its frame (its local bounds without a body), as the four corners
// in the x-z plane.
std::vector<Vector3> boxOutline(const BaseObject& object, const std::shared_ptr<MoveableMesh>& mesh)
{
    const VORN::Aabb& b = mesh ? mesh->getBounds() : object.localBounds;
    if (b.isNull() || !b.isFinite())
        return {};
    const Vector3 lo = b.getMinimum(), hi = b.getMaximum();
    return {Vector3(lo.x, 0, lo.z), Vector3(hi.x, 0, lo.z), Vector3(hi.x, 0, hi.z), Vector3(lo.x, 0, hi.z)};
}

// A beam's plan rectangle: its length along x and its width across, centred on its frame; the
// body's box for a beam without both.
std::vector<Vector3> beamOutline(const Beam2& beam)
{
    if (beam.length <= 0 || beam.width <= 0)
        return boxOutline(beam, beam.mesh);
    const float l = beam.length / 2, w = beam.width / 2;
    return {Vector3(-l, 0, -w), Vector3(l, 0, -w), Vector3(l, 0, w), Vector3(-l, 0, w)};
}

// A column's first outline line in its frame; the body's box for a column without one.
std::vector<Vector3> columnOutline(const Column2& column)
{
    std::vector<Vector3> points;
    {
        auto& self = const_cast<Column2&>(column);
        std::lock_guard guard(self.lock);
        if (column.outline && !column.outline->lines.empty())
            for (const auto& v : column.outline->lines.front().vertices)
                points.push_back(v.position());
    }
    return points.empty() ? boxOutline(column, column.mesh) : points;
}

// A wall's plan rectangle: its length along x, its thickness along z.
std::vector<Vector3> wallOutline(const Wall_prefab3D& wall)
{
    const float l = wall.size.x, t = wall.size.z;
    return {Vector3(0, 0, 0), Vector3(l, 0, 0), Vector3(l, 0, t), Vector3(0, 0, t)};
}

std::vector<Vector3> panelOutline(const subPlate& panel)
{
    const MultiLine& outline = panel.activeOutline();
    std::vector<Vector3> points;
    if (!outline.lines.empty())
        for (const auto& v : outline.lines.front().vertices)
            points.push_back(v.position());
    return points;
}

// The label's box from its point: centre (place 0) or the side the place moved it to.
void labelBox(int place, const Vector2& p, float size, Vector2& low, Vector2& high)
{
    switch (place) {
    case 1: low = Vector2(p.x, p.y - size); high = Vector2(p.x + size, p.y); break;
    case 2: low = Vector2(p.x, p.y); high = Vector2(p.x + size, p.y + size); break;
    case 3: low = Vector2(p.x - size, p.y - size); high = Vector2(p.x, p.y); break;
    case 4: low = Vector2(p.x - size, p.y); high = Vector2(p.x, p.y + size); break;
    default: low = Vector2(p.x - size, p.y - size); high = Vector2(p.x + size, p.y + size); break;
    }
}

std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string millimetres(float metres) { return std::to_string(std::lround(double(metres) * 1000.0)); }

struct PlanTextLabel {
    std::string text;
    Vector2 point, boxMin, boxMax;
    float rotation = 0;
};

using PlanBox = std::array<float, 4>;  // left, bottom, right, top, plan metres

bool planBoxesMeet(const PlanBox& a, const PlanBox& b, float gap)
{
    return a[0] < b[2] + gap && b[0] < a[2] + gap && a[1] < b[3] + gap && b[1] < a[3] + gap;
}

// A number or one-line text of height h centred on a point, as wide as a reader prints it, along
// x or, turned, along y.
PlanBox centredTextBox(const Vector2& centre, const std::string& text, float h, bool turned)
{
    const float half = float(printedTextWidth(std::string_view(text), double(h))) / 2;
    const float along = turned ? h / 2 : half, across = turned ? half : h / 2;
    return {centre.x - along, centre.y - across, centre.x + along, centre.y + across};
}

// How wide a line of a label prints, a little on the wide side. A line with ideographs prints in
// the Chinese font (printedTextWidth); another in LibreCAD's standard stroke font, whose glyphs,
// with the spacing after them, run from about a third of the height (a stop, an I) past a whole
// height (M, W, @, the bar grade marks): the labels' bar texts and weights are full of the wide
// ones, so the average width would leave neighbouring labels printing into each other.
float labelLineWidth(std::u16string_view line, float h)
{
    if (line.empty())
        return 0;
    for (const char16_t c : line)
        if (c >= 0x2e80)
            return float(printedTextWidth(line, double(h)));
    const auto width = [](char16_t c) {
        static constexpr std::u16string_view narrow = u"!.:;,'()[]Iil|", slim = u"1`j{}Pfrt^cJ", wide = u"#&AMQVXYmw*",
                                             widest = u"%@W_";
        if (narrow.find(c) != std::u16string_view::npos)
            return 0.45f;
        if (slim.find(c) != std::u16string_view::npos)
            return 0.7f;
        if (wide.find(c) != std::u16string_view::npos)
            return 1.0f;
        if (widest.find(c) != std::u16string_view::npos || c >= 0x80)
            return 1.35f;
        return c >= u'A' && c <= u'Z' ? 0.9f : 0.8f;
    };
    float units = 0;
    for (const char16_t c : line)
        units += width(c);
    return units * h;
}

// The box a label takes where it is placed: its lines as wide as a reader prints them, a line
// 5/3 of a height below the one before, from its attachment point, turned by its angle (the box
// round the turned lines); together with the frame the written text declares (as wide as the
// layout measured it, each line with room for the font's ascent above a capital), which a reader
// that does not print the glyphs takes for the text.
PlanBox printedLabelBox(const BoundProcessor::TextData& t)
{
    const float h = t.height;
    std::vector<std::u16string> lines(1);
    for (const char16_t c : t.text.asWStr()) {
        if (c == u'\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    // Attachment as written: 1 top left, 3 top right, 7 bottom left, 9 bottom right, else middle.
    const int a = t.alignment == 1 ? 1 : t.alignment == 3 ? 3 : t.alignment == 2 ? 7 : t.alignment == 4 ? 9 : 5;
    const int column = (a - 1) % 3, row = (a - 1) / 3;
    const float step = h * 5.0f / 3.0f, whole = h + step * float(lines.size() - 1);
    const Vector2 u(std::cos(t.angle), std::sin(t.angle)), v(-u.y, u.x);
    PlanBox box{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    // A w by height rectangle whose top runs down from the block's top.
    const auto take = [&](float w, float down, float height, float blockHeight) {
        const Vector2 top = t.placed() + v * (blockHeight * float(row) / 2);
        const Vector2 start = top - v * (down + height) - u * (w * float(column) / 2);
        for (const Vector2& c : {start, start + u * w, start + u * w + v * height, start + v * height}) {
            box[0] = std::min(box[0], c.x);
            box[1] = std::min(box[1], c.y);
            box[2] = std::max(box[2], c.x);
            box[3] = std::max(box[3], c.y);
        }
    };
    for (size_t i = 0; i < lines.size(); ++i)
        take(labelLineWidth(lines[i], h), step * float(i), h, whole);
    take(t.bounding.width(), 0, 1.125f * whole, 1.125f * whole);
    return box;
}

// After the layout, labels it could not move far enough within their allowed places (several
// members meeting at one spot, a label of a narrow member beside its region's numbers) may still
// print over another label or over a dimension's number. Each such label, boxed as it prints,
// moves to the nearest spot (up, down or sideways, a quarter of a text height at a time) where it
// prints clear of every number and every other label, no farther than twelve text heights and
// its own size (up to 24 heights more) from where it stood, so that it still names its member; a
// label with no free spot that near stays where it is.
void separateCrowdedLabels(DimProcessor& processor, const std::vector<PlanBox>& numbers)
{
    processor.layoutRows();
    std::vector<BoundProcessor::TextData*> labels;
    std::vector<PlanBox> boxes;
    for (BoundProcessor::TextData* t : processor.bounds.texts)
        if (t && !t->text.empty() && t->enabled && t->height > 0) {
            labels.push_back(t);
            boxes.push_back(printedLabelBox(*t));
        }
    const float h = processor.textHeight, gap = 0.1f * h, unit = h / 4;
    for (size_t k = 0; k < labels.size(); ++k) {
        const PlanBox own = boxes[k];
        const float reach = 12 * h + std::min(std::max(own[2] - own[0], own[3] - own[1]), 24 * h);
        // What could be in the way of this label anywhere within its reach.
        std::vector<const PlanBox*> near;
        const PlanBox around{own[0] - reach, own[1] - reach, own[2] + reach, own[3] + reach};
        for (const PlanBox& n : numbers)
            if (planBoxesMeet(around, n, gap))
                near.push_back(&n);
        for (size_t m = 0; m < boxes.size(); ++m)
            if (m != k && planBoxesMeet(around, boxes[m], gap))
                near.push_back(&boxes[m]);
        const auto clearAt = [&](const Vector2& d) {
            const PlanBox b{own[0] + d.x, own[1] + d.y, own[2] + d.x, own[3] + d.y};
            for (const PlanBox* other : near)
                if (planBoxesMeet(b, *other, gap))
                    return false;
            return true;
        };
        if (clearAt(Vector2(0, 0)))
            continue;
        // The steps within reach, nearest first; of two as near, up or down before sideways.
        const int steps = int(reach / unit);
        std::vector<Vector2> offsets;
        for (int i = -steps; i <= steps; ++i)
            for (int j = -steps; j <= steps; ++j)
                if ((i || j) && i * i + j * j <= steps * steps)
                    offsets.emplace_back(float(i) * unit, float(j) * unit);
        std::sort(offsets.begin(), offsets.end(), [](const Vector2& a, const Vector2& b) {
            const float da = a.squaredLength(), db = b.squaredLength();
            if (da != db)
                return da < db;
            if (std::fabs(a.x) != std::fabs(b.x))
                return std::fabs(a.x) < std::fabs(b.x);
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        });
        for (const Vector2& d : offsets)
            if (clearAt(d)) {
                labels[k]->displacement += d;
                boxes[k] = {own[0] + d.x, own[1] + d.y, own[2] + d.x, own[3] + d.y};
                break;
            }
    }
}

void addLabelText(DimProcessor& processor, const PlanTextLabel& label)
{
    std::string text = label.text;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    processor.addText(label.point, label.boxMin, label.boxMax, text, kPlanTextHeight, 0.6f, 2, label.rotation, false);
}

// The boxes of the last count numbers the processor's rows wrote (drawing millimetres, the view
// at the origin), in plan metres.
void appendRowNumbers(const DimProcessor& processor, size_t count, std::vector<PlanBox>& numbers)
{
    const auto& written = processor.writtenTextBoxes;
    for (size_t i = written.size() - std::min(count, written.size()); i < written.size(); ++i)
        numbers.push_back({float(written[i][0] / 1000.0), float(written[i][1] / 1000.0), float(written[i][2] / 1000.0),
                           float(written[i][3] / 1000.0)});
}

// Step 1: the axis net's dimensions, on a processor of their own. Their numbers' boxes, as
// printed, go to numbers.
void addAxisNetDimensions(DXF_IO& document, const FloorLayer& floor, const Matrix4& floorMatrix,
                          std::vector<PlanBox>& numbers)
{
    const StrReferenceGraph* drawing = floor.mainReferenceDrawing.get();
    if (!drawing)
        return;
    auto it = drawing->objectLists.find(kPlanAxisCategory);
    if (it == drawing->objectLists.end())
        return;
    std::vector<std::vector<Vector3>> polylines;
    VORN::Aabb all;
    for (const auto& entity : it->second) {
        const auto* shape = dynamic_cast<const Shape3D*>(entity.get());
        if (!shape || !shape->outline)
            continue;
        for (const SingleLine& line : shape->outline->lines) {
            std::vector<Vector3> counted;
            for (const auto& v : line.vertices)
                if (v.arcValue == 0)
                    counted.push_back(v.position());
            if (counted.size() < 2)
                continue;
            for (const Vector3& p : counted)
                all.merge(p);
            polylines.push_back(std::move(counted));
        }
    }
    if (polylines.empty())
        return;
    const Vector3 centre = projectPointToView(all.getCenter(), floorMatrix);
    DimProcessor processor;
    float minX = FLT_MAX, maxX = -FLT_MAX, minY = FLT_MAX, maxY = -FLT_MAX;
    bool vertical = false, horizontal = false;
    constexpr float eps = 1.1920929e-7f;
    for (const auto& line : polylines)
        for (size_t k = 1; k < line.size(); ++k) {
            const Vector3 p = projectPointToView(line[k - 1], floorMatrix);
            const Vector3 q = projectPointToView(line[k], floorMatrix);
            const bool isVertical = std::fabs(p.x - q.x) <= eps;
            const bool isHorizontal = !isVertical && std::fabs(p.y - q.y) <= eps;
            if (!isVertical && !isHorizontal)
                continue;
            const bool after = isVertical ? p.y > centre.y : p.x > centre.x;
            const Vector3 near = (p - centre).squaredLength() < (q - centre).squaredLength() ? p : q;
            Vector2 a(near.x, near.y), b = a;
            if (isVertical) {
                vertical = true;
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                b.y += 0.3f;
            } else {
                horizontal = true;
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
                b.x += 0.3f;
            }
            processor.addOuterDim(after ? 1 : 0, a, b, 0.02f, 12, 0);
        }
    if (!vertical || !horizontal)
        return;
    processor.textHeight = kPlanTextHeight;
    processor.frameExtent = processor.memberExtent = {minX, maxY, maxX, minY};
    processor.rowShift = {-2, 2, -2, 2};
    processor.sideOptions = {26, 26, 26, 26};
    const size_t written = buildDimensionEntities(processor, document, "PC-dim1", Vector3::ZERO).size();
    appendRowNumbers(processor, written, numbers);
}

// The dimension chain of a wall along its length (positions in the wall's frame).
void addWallDimensions(PlanDimContext& dims, const Wall_prefab3D& wall, uint64_t options)
{
    std::vector<float> positions{0.0f, wall.size.x};
    if (options & (1ull << 42))
        for (int32_t kind : {subwall_base::kFlat, subwall_base::kEndpoint})
            for (const subwall_base* part : wall.subWallsOfKind(kind)) {
                if (!part->isDisplayed())
                    continue;
                const Matrix4 toWall = wallWorldMatrix(wall).inverseAffine() * wallWorldMatrix(*part);
                std::vector<RebarBatch*> groups;
                const_cast<subwall_base*>(part)->collectRebarBatches(groups);
                const size_t count = kind == subwall_base::kFlat ? 1 : 2;
                for (size_t g = 0; g < std::min(count, groups.size()); ++g)
                    for (const auto& bar : groups[g]->copyRebarList(false))
                        if (bar && !bar->shape.lines.empty() && !bar->shape.lines.front().vertices.empty())
                            positions.push_back(
                                toWall.transformAffine(bar->shape.lines.front().vertices.front().position() + bar->offset)
                                    .x);
            }
    if (options & 0x8000)
        for (const auto& item : wall.buildIns)
            if (dynamic_cast<const WallBuildIn_HandHole*>(item.get()))
                positions.push_back(item->position.x);
    if (positions.size() <= 2)
        return;
    std::sort(positions.begin(), positions.end());
    std::vector<float> kept;
    for (float x : positions)
        if (kept.empty() || x - kept.back() >= 0.01f)
            kept.push_back(x);
    const Matrix4 world = wallWorldMatrix(wall);
    const Quaternion rotation = objectWorldRotation(wall);
    const Vector3 xAxis = rotation * Vector3::UNIT_X;
    const float t = wall.size.z;
    const float side = xAxis.dotProduct(Vector3(0.7071f, 0, -0.7071f)) > 0 ? -1.0f : 1.0f;
    const Vector3 offset = rotation * Vector3(0, 0, side * (t / 2 + 0.25f));
    for (size_t i = 1; i < kept.size(); ++i)
        dims.addAlignedDimension(offset, world.transformAffine(Vector3(kept[i - 1], 0, 0)),
                                 world.transformAffine(Vector3(kept[i], 0, 0)));
}

// The width and length dimensions of a region's panels and the joints between them.
void addPanelDimensions(PlanDimContext& dims, const Plate& plate, uint64_t options)
{
    const Matrix4 plateWorld = wallWorldMatrix(plate);
    const Matrix4 toPlate = plateWorld.inverseAffine();
    const Quaternion rotation = objectWorldRotation(plate);
    const bool rotated = !(rotation == Quaternion::IDENTITY);
    struct Extent {
        float minX, maxX, minZ, maxZ;
    };
    std::vector<Extent> extents;
    for (const subPlate* panel : plate.panels()) {
        if (!panel || panel->isRemoved())
            continue;
        const Matrix4 toPlateFrame = toPlate * wallWorldMatrix(*panel);
        Extent e{FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX};
        for (const Vector3& p : panelOutline(*panel)) {
            const Vector3 q = toPlateFrame.transformAffine(p);
            e.minX = std::min(e.minX, q.x);
            e.maxX = std::max(e.maxX, q.x);
            e.minZ = std::min(e.minZ, q.z);
            e.maxZ = std::max(e.maxZ, q.z);
        }
        if (e.minX <= e.maxX)
            extents.push_back(e);
    }
    if (extents.empty())
        return;
    std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.minX < b.minX; });
    float minZ = FLT_MAX, minX = FLT_MAX, maxX = -FLT_MAX;
    for (const Extent& e : extents) {
        minZ = std::min(minZ, e.minZ);
        minX = std::min(minX, e.minX);
        maxX = std::max(maxX, e.maxX);
    }
    const float zSideX = rotated ? maxX : minX;
    const auto world = [&](float x, float z) { return plateWorld.transformAffine(Vector3(x, 0, z)); };
    if (options & kPlanPanelDims) {
        const Vector3 along = rotation * Vector3(0, 0, 0.25f);
        const Vector3 across = rotation * Vector3(rotated ? 0.25f : -0.25f, 0, 0);
        // The across dimensions all stand on the region's side: panels of one width give it once,
        // not once a panel drawn over each other.
        std::vector<std::pair<float, float>> acrossDone;
        for (const Extent& e : extents) {
            dims.addAlignedDimension(along, world(e.minX, minZ), world(e.maxX, minZ));
            const bool again = std::any_of(acrossDone.begin(), acrossDone.end(), [&](const auto& d) {
                return std::fabs(d.first - e.minZ) < 0.0005f && std::fabs(d.second - e.maxZ) < 0.0005f;
            });
            if (again)
                continue;
            acrossDone.emplace_back(e.minZ, e.maxZ);
            dims.addAlignedDimension(across, world(zSideX, e.minZ), world(zSideX, e.maxZ));
        }
    }
    if (options & kPlanJointDims) {
        // Slab type 2: joints up to the close gap (the settings' gap threshold) are dimensioned
        // on the far side of the panels, the wider ones on the near side.
        const std::shared_ptr<plateSetting> setting = plate.effectivePlateSetting();
        const bool standardWidths = setting && setting->slabType == 2;
        const float threshold = standardWidths ? setting->closeGapMin + 1e-6f : 0.0f;
        float maxZ = -FLT_MAX;
        for (const Extent& e : extents)
            maxZ = std::max(maxZ, e.maxZ);
        const Vector3 near = rotation * Vector3(0, 0, 0.25f), far = rotation * Vector3(0, 0, -0.25f);
        for (size_t i = 1; i < extents.size(); ++i) {
            const float a = extents[i - 1].maxX, b = extents[i].minX;
            if (!standardWidths || b - a > threshold)
                dims.addAlignedDimension(near, world(a, minZ), world(b, minZ));
            else
                dims.addAlignedDimension(far, world(a, maxZ), world(b, maxZ));
        }
    }
}

// The cable boxes of a panel: their centres dimensioned from the panel's edges along both axes,
// each labelled with its type name ("XH" without one). A panel whose x axis lies along a plan
// axis is dimensioned by the plan's processor; another gets a processor of its own in its frame,
// whose entities are then turned into the plan, and leaves keep-out boxes in the plan's.
void addCableBoxDimensions(DimProcessor& processor, DXF_IO& document, const subPlate& panel, const Matrix4& view)
{
    const MultiLine& outline = panel.activeOutline();
    if (outline.lines.size() < 2)
        return;
    bool any = false;
    for (size_t i = 1; i < outline.lines.size(); ++i)
        any |= outline.lines[i].kind == 3;
    if (!any)
        return;
    const Quaternion rotation = objectWorldRotation(panel);
    const Vector3 xAxis = rotation * Vector3::UNIT_X;
    const bool square = std::fabs(xAxis.x) > 1 - 0.001f || std::fabs(xAxis.z) > 1 - 0.001f;
    const Matrix4 world = wallWorldMatrix(panel);
    // Square panels work in plan points, the others in their own frame seen from above.
    const auto point = [&](const Vector3& local) {
        return square ? planPoint(world.transformAffine(local), view) : Vector2(local.x, -local.z);
    };
    const auto box = [&](const SingleLine& line, Vector2& low, Vector2& high) {
        low = Vector2(FLT_MAX, FLT_MAX);
        high = Vector2(-FLT_MAX, -FLT_MAX);
        for (const auto& v : line.vertices) {
            const Vector2 p = point(v.position());
            low.makeFloor(p);
            high.makeCeil(p);
        }
        return low.x <= high.x;
    };
    Vector2 low, high;
    if (!box(outline.lines.front(), low, high))
        return;
    DimProcessor own;
    if (!square) {
        own.textHeight = kPlanTextHeight;
        own.rowSpacing[4] = 1.5f;
        own.sideOptions = {16, 16, 16, 16};
        own.frameExtent = own.memberExtent = {low.x, high.y, high.x, low.y};
    }
    DimProcessor& target = square ? processor : own;
    const uint32_t level = square ? 1 : 2;
    target.clearInnerRows();
    target.addInnerDim(Vector2(low.x, low.y), Vector2(high.x, low.y), 0, level);
    target.addInnerDim(Vector2(low.x, high.y), Vector2(high.x, high.y), 0, level);
    target.addInnerDim(Vector2(low.x, low.y), Vector2(low.x, high.y), 0, level);
    target.addInnerDim(Vector2(high.x, low.y), Vector2(high.x, high.y), 0, level);
    for (size_t i = 1; i < outline.lines.size(); ++i) {
        const SingleLine& line = outline.lines[i];
        if (line.kind != 3)
            continue;
        Vector2 bl, bh;
        if (!box(line, bl, bh))
            continue;
        const Vector2 centre = (bl + bh) / 2;
        const float size = 2.2f * std::max(bh.x - bl.x, bh.y - bl.y) / 2;
        target.addInnerPointDim(0, centre, 0.5f, size, level);
        target.addInnerPointDim(1, centre, 0.5f, size, level);
        const std::string name = line.refName.empty() ? "XH" : line.refName;
        const VORN::UTFString text(name);
        const float halfWidth = (float(text.size()) * kPlanTextHeight * 0.8f + size) / 2;
        const float halfHeight = (kPlanTextHeight + size) / 2;
        target.addText(centre, centre - Vector2(halfWidth, halfHeight), centre + Vector2(halfWidth, halfHeight), text,
                       kPlanTextHeight, 0.8f, 2, 0, false);
        if (!square) {
            const Vector2 planCentre = planPoint(world.transformAffine(Vector3(centre.x, 0, -centre.y)), view);
            processor.addAvoidBox(planCentre, 1.5f * size, 1.5f * size, 5);
        }
    }
    if (square)
        return;
    // The panel's own rows and texts, moved into the plan: back to the panel's frame (metres),
    // through its world placement and the view, in millimetres again.
    const auto toPlan = [&](DRW_Coord& c) {
        const Vector2 p = planPoint(world.transformAffine(Vector3(float(c.x) / 1000.0f, 0, -float(c.y) / 1000.0f)), view);
        c.x = double(p.x) * 1000.0;
        c.y = double(p.y) * 1000.0;
        c.z = 0;
    };
    VORN::Radian angle;
    Vector3 axis;
    rotation.ToAngleAxis(angle, axis);
    double turn = double(angle.valueDegrees());
    if (axis.y < -0.5f)
        turn = -turn;
    for (DRW_DimAligned* dim : buildDimensionEntities(own, document, "PC-dim1", Vector3::ZERO)) {
        if (!dim)
            continue;
        toPlan(dim->defPoint);
        toPlan(dim->textPoint);
        toPlan(dim->def1);
        toPlan(dim->def2);
        if (auto* linear = dynamic_cast<DRW_DimLinear*>(dim))
            linear->angle += turn;
    }
    for (const auto& [text, circle] : writeTexts(own, document, "PC-text", Vector3::ZERO)) {
        if (text) {
            toPlan(text->basePoint);
            if (text->haveXAxis) {
                const Vector3 d = rotation * Vector3(float(text->secPoint.x), 0, -float(text->secPoint.y));
                const Vector3 planD = view.extractQuaternion() * d;
                text->secPoint = DRW_Coord(planD.x, planD.y, 0);
            } else {
                text->angle += turn;
            }
        }
        if (circle)
            toPlan(circle->basePoint);
    }
}

}  // namespace

PlanLabelPlace placeLabel(const Matrix4& view, const BaseObject& object, const std::vector<Vector3>& outline, int place,
                          bool keepUpright, float along, float across)
{
    PlanLabelPlace result;
    if (outline.empty())
        return result;
    float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
    for (const Vector3& p : outline) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    const Quaternion rotation = objectWorldRotation(object);
    const Matrix4 world = wallWorldMatrix(object);
    Vector3 direction = rotation * (maxX - minX > maxZ - minZ ? Vector3::UNIT_X : Vector3::UNIT_Z);
    direction.y = 0;
    direction.normalise();
    if (keepUpright && direction.dotProduct(Vector3::UNIT_X) < 0.70710677f)
        direction = direction.z > 0 ? Vector3(direction.z, 0, -direction.x) : Vector3(-direction.z, 0, direction.x);
    if (std::fabs(direction.x) < 0.01f) {
        if (direction.z > 0)
            direction = -direction;
    } else if (direction.x < -0.02f) {
        direction = -direction;
    }
    // The label frame: x along the direction, z across it, both in the world's plan.
    const Vector3 side(-direction.z, 0, direction.x);
    std::vector<Vector3> points;
    for (const Vector3& p : outline)
        points.push_back(world.transformAffine(p));
    float a0 = FLT_MAX, a1 = -FLT_MAX, c0 = FLT_MAX, c1 = -FLT_MAX;
    const Vector3 origin = points.front();
    for (const Vector3& p : points) {
        const Vector3 d = p - origin;
        a0 = std::min(a0, d.dotProduct(direction));
        a1 = std::max(a1, d.dotProduct(direction));
        c0 = std::min(c0, d.dotProduct(side));
        c1 = std::max(c1, d.dotProduct(side));
    }
    const auto fromFrame = [&](float a, float c) { return origin + direction * a + side * c; };
    Vector3 at;
    if (place < 1 || place > 4) {
        at = fromFrame((a0 + a1) / 2, (c0 + c1) / 2);
    } else {
        const float ca = place <= 2 ? a0 : a1;
        const float cc = place == 1 || place == 3 ? c0 : c1;
        const Vector3 corner = fromFrame(ca, cc);
        Vector3 nearest = points.front();
        float best = FLT_MAX;
        for (const Vector3& p : points)
            if (const float d = (p - corner).squaredLength(); d < best) {
                best = d;
                nearest = p;
            }
        const float sa = place <= 2 ? along : -along;
        const float sc = place == 1 || place == 3 ? across : -across;
        at = nearest + direction * sa + side * sc;
    }
    result.point = projectPointToView(at, view);
    float angle = std::atan2(-direction.z, direction.x);
    if (angle < 0)
        angle += float(2 * M_PI);
    if (std::fabs(angle) < 0.01f || std::fabs(angle - float(2 * M_PI)) < 0.01f)
        angle = 0;
    result.rotation = angle;
    return result;
}

void PlanDimContext::addAlignedDimension(const Vector3& offset, const Vector3& first, const Vector3& second)
{
    if (!document || !processor)
        return;
    const Vector3 turned = viewRotation * offset;
    const Vector3 a = projectPointToView(first, view), b = projectPointToView(second, view);
    const Vector3 shift(turned.x, turned.y, 0);
    const bool vertical = std::fabs(a.x - b.x) <= 0.01f;
    const float h = textHeight, v = 4 * 0.35f * h;
    const Vector3 middle = (a + b) / 2 + shift;
    processor->addAvoidBox(Vector2(middle.x, middle.y), vertical ? 0.0f : v, vertical ? v : 0.0f, 1);
    const Vector3 text = vertical ? middle + Vector3(-0.35f * h * scale, 0, 0) : middle + Vector3(0, 0.35f * h * scale, 0);
    // The number as wide as a reader prints it (its digits about 0.7 of a height each, with room
    // round them), kept clear of the plan's labels.
    const size_t digits = std::to_string(std::lround(double((a - b).length()) * 1000.0)).size();
    const float printed = (0.7f * float(digits) + 0.6f) * h;
    processor->addAvoidBox(Vector2(text.x, text.y), vertical ? 1.2f * h : printed, vertical ? printed : 1.2f * h, 3);
    if ((a - b).length() <= 9e-4f || !document->hasDrawing())
        return;
    const auto mm = [](const Vector3& p) { return Vector3(p.x * 1000.0f, p.y * 1000.0f, 0.0f); };
    DRW_DimAligned* dim = document->addLinearDimension(mm(a + shift), mm(text), mm(a), mm(b), "PC-dim1", 2, 0.0);
    DXF_IO::setDimScaleOverride(dim, scale);
    if (dim)
        numberBoxes.push_back(centredTextBox(Vector2(text.x, text.y),
                                             std::to_string(std::lround(double((a - b).length()) * 1000.0)), h, vertical));
}

void drawPlanAnnotations(DXF_IO& document, const FloorLayer& floor, const Matrix4& view, const Matrix4& floorMatrix,
                         uint64_t options)
{
    const ExportDxfParm* exportOptions = document.exportOptions.get();
    const int liftPlace = exportOptions ? std::clamp(exportOptions->liftPosition, 0, 4) : 0;
    const int labelPlace = exportOptions ? std::clamp(exportOptions->labelPosition, 0, 4) : 0;

    // Every dimension number the plan prints, for the labels to keep clear of.
    std::vector<PlanBox> numbers;
    if (options & 0x800)
        addAxisNetDimensions(document, floor, floorMatrix, numbers);

    DimProcessor main;
    main.textHeight = kPlanTextHeight;
    main.rowSpacing[4] = 1.5f;
    main.sideOptions = {16, 16, 16, 16};
    main.innerEndExtension = 0;
    PlanDimContext dims;
    dims.document = &document;
    dims.view = view;
    dims.viewRotation = view.extractQuaternion();
    dims.processor = &main;

    const auto plates = floor.childrenOfType<Plate>();
    const auto beams = floor.childrenOfType<Beam2>();
    const auto columns = floor.childrenOfType<Column2>();
    const auto walls = floor.childrenOfType<Wall_prefab3D>();

    // Columns of slab component groups keep the labels off their footprint.
    for (const Column2* column : columns) {
        const SearchResult* group = column->getSearchResult();
        if (!group || group->effectiveKind() != kResultSlab)
            continue;
        const VORN::Aabb box = column->getWorldBounds(false, kPlanBoundsMask);
        if (box.isNull() || !box.isFinite())
            continue;
        const Vector2 c = planPoint(box.getCenter(), view);
        const Vector3 half = box.getHalfSize();
        main.addAvoidBox(c, 2 * half.x, 2 * half.z, 1);
    }

    if (options & (kPlanPanelDims | kPlanJointDims))
        for (const Plate* plate : plates)
            addPanelDimensions(dims, *plate, options);
    for (const Wall_prefab3D* wall : walls)
        addWallDimensions(dims, *wall, options);

    // Cable-box positions against the edges of panels standing square to the plan.
    if ((options & 0x4) && (options & 0x4000) && (options & kPlanPanelInfo))
        for (const Plate* plate : plates)
            for (const subPlate* panel : plate->panels())
                if (panel && !panel->isRemoved())
                    addCableBoxDimensions(main, document, *panel, view);

    // Lifting-direction and truss-direction symbols.
    std::vector<std::pair<BoundProcessor::BoundData*, const char*>> symbols;
    const auto addSymbol = [&](const PlanLabelPlace& at, const Vector2& low, const Vector2& high, float reach,
                               const char* tag, float value) {
        BoundProcessor::BoundData* box = main.addBox(Vector2(at.point.x, at.point.y), low, high, 2 * reach, 2 * reach);
        box->map[tag] = value;
        symbols.emplace_back(box, tag);
    };
    const auto liftAngle = [](const BaseObject& object) {
        return float(std::fmod(double(object.orientationMarkAngle) + 270.0, 360.0) * M_PI / 180.0);
    };
    if (options & kPlanLiftSymbols) {
        if (options & kPlanPanelInfo)
            for (const Plate* plate : plates)
                for (const subPlate* panel : plate->panels()) {
                    if (!panel || panel->isRemoved())
                        continue;
                    const PlanLabelPlace at = placeLabel(view, *panel, panelOutline(*panel), liftPlace, true, 0.24f, 0.24f);
                    Vector2 low, high;
                    labelBox(liftPlace, Vector2(at.point.x, at.point.y), 0.4f, low, high);
                    addSymbol(at, low, high, 0.12f, "bbhfx_x", liftAngle(*panel));
                }
        const auto memberSymbol = [&](const BaseObject& member, const std::vector<Vector3>& outline, int place,
                                      bool upright, float box) {
            const PlanLabelPlace at = placeLabel(view, member, outline, place, upright, 0.24f, 0.24f);
            const Vector2 p(at.point.x, at.point.y);
            const Vector2 low = p - Vector2(box, box);
            const Vector2 high = place == 3 ? p : p + Vector2(box, box);
            addSymbol(at, low, high, 0.12f, "bbhfx_x", liftAngle(member));
        };
        if (options & kPlanBeamInfo)
            for (const Beam2* beam : beams)
                if (beam->mesh && beam->setting)
                    memberSymbol(*beam, beamOutline(*beam), 0, false, 0.1f);
        // Columns built with a column setting: cast-in-place ones have a body but no setting.
        if (options & kPlanColumnInfo)
            for (const Column2* column : columns)
                if (column->mesh && column->findDrawingSetting())
                    memberSymbol(*column, columnOutline(*column), 3, true, 0.1f);
        if (options & kPlanWallInfo)
            for (const Wall_prefab3D* wall : walls)
                memberSymbol(*wall, wallOutline(*wall), 0, false, 0.1f);
    }
    if ((options & kPlanTrussSymbols) && (options & kPlanPanelInfo))
        for (const Plate* plate : plates)
            for (const subPlate* panel : plate->panels()) {
                if (!panel || panel->isRemoved())
                    continue;
                const PlanLabelPlace at = placeLabel(view, *panel, panelOutline(*panel), 0, true, 1.6f, 0.5f);
                const Vector2 p(at.point.x, at.point.y);
                Vector3 axis;
                VORN::Radian angle;
                objectWorldRotation(*panel).ToAngleAxis(angle, axis);
                addSymbol(at, p - Vector2(0.4f, 0.4f), p + Vector2(0.4f, 0.4f), 0.8f, "wkdirfx_x",
                          angle.valueRadians());
            }

    // Labels.
    const uint64_t labelBits = 0x10000 | 0x20000 | 0x40000 | 0x80000 | 0x100000 | 0x200000 | 0x400000 | 0x1000000;
    std::vector<PlanTextLabel> labels;
    if (options & labelBits) {
        const auto nameAndWeight = [&](BaseObject& member, std::string& text) {
            if (options & kPlanLabelName)
                text += makeQualifiedName(member, false) + "\n";
            if (options & kPlanLabelWeight)
                text += "(W=" + fixed(double(member.getWeight()) / 1000.0, 3) + "t)\n";
        };
        if (options & kPlanPanelInfo)
            for (const Plate* plate : plates) {
                const std::shared_ptr<plateSetting> setting = plate->effectivePlateSetting();
                for (subPlate* panel : plate->panels()) {
                    if (!panel || panel->isRemoved())
                        continue;
                    const PlanLabelPlace at =
                        placeLabel(view, *panel, panelOutline(*panel), labelPlace, true, 0.08f, 0.08f);
                    PlanTextLabel label;
                    label.point = Vector2(at.point.x, at.point.y);
                    label.rotation = at.rotation;
                    labelBox(labelPlace, label.point, 0.2f, label.boxMin, label.boxMax);
                    std::string& text = label.text;
                    if (options & kPlanLabelName) {
                        text += makeQualifiedName(*panel, false) + "\n";
                    } else if (options & kPlanLabelGroupCode) {
                        // The code of the panel's identity group, once the numbering gave it one.
                        if (const int64_t group = identityGroup(*panel); group >= 0)
                            text += formatPanelCode(uint64_t(group), false) + "\n";
                    }
                    if (options & kPlanLabelWeight)
                        text += "(W=" + fixed(double(panel->getWeight()) / 1000.0, 3) + "t)\n";
                    if ((options & kPlanLabelName) && !panel->secondName.empty())
                        text += "(" + panel->secondName + ")\n";
                    if ((options & kPlanLabelSizes) && setting)
                        text += millimetres(setting->panelThickness) + "+" + millimetres(setting->toppingThickness) +
                                "\n";
                    if (options & kPlanLabelArea) {
                        MultiLine outline = panel->activeOutline();
                        const bool includeHoles = exportOptions && exportOptions->areaVolumeIncludeHole;
                        text += "S=" + fixed(double(outline.getArea(includeHoles, false)), 2) + "m2\n";
                    }
                    if ((options & kPlanLabelBars) && setting) {
                        const std::string grade = rebarGradeSymbolCad(setting->steelGradeIndex);
                        const auto direction = [&](float diameter, float second, float spacing) {
                            std::string t = grade + millimetres(diameter);
                            if (second > 0 && std::fabs(second - diameter) > 1e-4f)
                                t += "/" + millimetres(second);
                            return t + "@" + millimetres(spacing);
                        };
                        text += direction(setting->bottomBarDiameterX, setting->bottomBarDiameterX2,
                                          setting->bottomBarSpacingX) +
                                ", " +
                                direction(setting->bottomBarDiameterZ, setting->bottomBarDiameterZ2,
                                          setting->bottomBarSpacingZ) +
                                "\n";
                    }
                    if ((options & kPlanLabelTruss) && setting && setting->slabType == 0)
                        text += setting->trussName() + "\n";
                    labels.push_back(std::move(label));
                }
            }
        const auto memberLabel = [&](BaseObject& member, const std::vector<Vector3>& outline, bool upright,
                                     const std::string& sizes, const std::string& bars = {}) {
            const PlanLabelPlace at = placeLabel(view, member, outline, 1, upright, 0.04f, 0.04f);
            PlanTextLabel label;
            label.point = Vector2(at.point.x, at.point.y);
            label.rotation = at.rotation;
            label.boxMin = label.point - Vector2(0.1f, 0.1f);
            label.boxMax = label.point + Vector2(0.1f, 0.1f);
            nameAndWeight(member, label.text);
            if ((options & kPlanLabelSizes) && !sizes.empty())
                label.text += sizes + "\n";
            if ((options & kPlanLabelBars) && !bars.empty())
                label.text += bars + "\n";
            labels.push_back(std::move(label));
        };
        if (options & kPlanBeamInfo)
            for (Beam2* beam : beams)
                if (beam->mesh && beam->setting) {
                    const std::shared_ptr<Beam2D_Data> drawing = beam->findDrawingSetting();
                    std::string sizes, bars;
                    if (drawing) {
                        const float a = drawing->width, b = beam->resolveAutoDrawingValue(), c = drawing->heightOnsite_0;
                        sizes = millimetres(a) + "*" + millimetres(b) + "(" + millimetres(b) + "+" + millimetres(c) + ")";
                        bars = drawing->annotationText(false, false);
                    }
                    memberLabel(*beam, beamOutline(*beam), false, sizes, bars);
                }
        if (options & kPlanColumnInfo)
            for (Column2* column : columns)
                if (const std::shared_ptr<Column2D_Data> drawing = column->mesh ? column->findDrawingSetting() : nullptr) {
                    // The section (a circle's diameter twice), the column's height and the offset
                    // of its foot below the node: x*y*(h1+h2).
                    const float x = drawing->size_x, y = drawing->isCycle ? drawing->size_x : drawing->size_y;
                    const float h1 = column->columnHeight();
                    const float h2 = -(column->MultiThreadSceneNodePack::getPosition().y + h1);
                    const std::string sizes =
                        millimetres(x) + "*" + millimetres(y) + "*(" + millimetres(h1) + "+" + millimetres(h2) + ")";
                    memberLabel(*column, columnOutline(*column), true, sizes, drawing->reinforcementText(false));
                }
        if (options & kPlanWallInfo)
            for (Wall_prefab3D* wall : walls) {
                const Vector3 precast = wall->precastSize();
                memberLabel(*wall, wallOutline(*wall), false,
                            millimetres(wall->size.x) + "*" + millimetres(wall->size.z) + "(" +
                                millimetres(precast.y) + "+" + millimetres(wall->size.y - precast.y) + ")");
            }
    }
    for (const PlanTextLabel& label : labels)
        addLabelText(main, label);

    // Installation order of the beams.
    if (options & kPlanInstallOrder)
        for (Beam2* beam : beams) {
            if (!beam->mesh)
                continue;
            const PlanLabelPlace at = placeLabel(view, *beam, beamOutline(*beam), 1, false, 0.04f, 0.04f);
            const float c = std::cos(at.rotation), s = std::sin(at.rotation);
            const Vector2 p(at.point.x + 0.08f * c + 0.08f * s, at.point.y + 0.08f * s - 0.08f * c);
            PlanTextLabel label;
            label.point = p;
            label.rotation = at.rotation;
            label.boxMin = p - Vector2(0.1f, 0.1f);
            label.boxMax = p + Vector2(0.1f, 0.1f);
            // The stored value is the number shifted left by two with a conflict flag below.
            label.text = std::to_string(beam->installOrder[0] >> 2);
            addLabelText(main, label);
        }

    // The layout over the floor's extent: rows, texts, then the symbols where they ended up.
    const VORN::Aabb box = floor.getWorldBounds(false, kPlanBoundsMask);
    if (!box.isNull() && box.isFinite()) {
        const Vector2 c = planPoint(box.getCenter(), view);
        const Vector3 half = box.getHalfSize();
        main.frameExtent = main.memberExtent = {c.x - half.x, c.y + half.z, c.x + half.x, c.y - half.z};
    }
    const size_t rowNumbers = buildDimensionEntities(main, document, "PC-dim1", Vector3::ZERO).size();
    appendRowNumbers(main, rowNumbers, numbers);
    numbers.insert(numbers.end(), dims.numberBoxes.begin(), dims.numberBoxes.end());
    separateCrowdedLabels(main, numbers);
    writeTexts(main, document, "PC-text", Vector3::ZERO);
    for (BoundProcessor::BoundData* box : main.placedBoxes()) {
        for (const auto& [item, tag] : symbols) {
            if (item != box)
                continue;
            const Vector2 at = box->placed();
            const float value = std::any_cast<float>(box->map[tag]);
            const bool lift = std::string(tag) == "bbhfx_x";
            document.addInsert(Vector3(at.x * 1000.0f, at.y * 1000.0f, 0), "PC-安装方向", tag,
                               lift ? 0.6666666f : 1.0f, value, Vector3(0, 0, 1));
        }
    }
}

}  // namespace zel
