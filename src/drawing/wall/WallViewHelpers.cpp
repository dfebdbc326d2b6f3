/*
 * Projects a wall's concrete parts, bars, openings and weight-reduction blocks through a view
 * matrix and writes them as drawing entities. The free functions handle one part, bar group or set
 * of marks; the Wall_prefab3D methods pick what belongs in a view and pass it on. Model
 * coordinates are metres and entities are millimetres, hence the factors of 1000, while the
 * DimProcessor is fed in metres. Bars travel in two parallel lists, entries and layers, which must
 * stay the same length. The methods read the wall's stored statistics, which therefore have to be
 * current before drawing starts.
 */
#include "drawing/wall/WallViewHelpers.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "drawing/wall/WallEmbeddedParts.h"
#include "dxf/BarViews.h"
#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "layout/DimProcessor.h"
#include "dxf/ExportDxfParm.h"
#include "layout/HiddenLineMesh.h"
#include "layout/LineProjection.h"
#include "layout/RebarViewProjection.h"
#include "layout/ViewMatrices.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "vorn/core/Matrix4.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_WeightReduce.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_warm.h"

namespace zel {

namespace {

// The list holds point pairs, not a chain. The block is opened before the null check, so a missing
// list still leaves an empty block on the layer.
void writeSegmentsBlock(DXF_IO& document, const std::string& layer, const VORN::Vector3& origin,
                        const SharedSegment2DList& segments)
{
    auto scope = document.beginBlock("", origin, layer, true);
    if (!segments)
        return;
    const Segment2DList& s = *segments;
    // The bound i + 1 drops an unpaired last point: five points give two lines.
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        document.addLine(VORN::Vector3(s[i].x * 1000.0f, s[i].y * 1000.0f, 0),
                         VORN::Vector3(s[i + 1].x * 1000.0f, s[i + 1].y * 1000.0f, 0), layer, "BYLAYER", 256);
}

// Without export options hiding is on, so a caller has to supply options to get see-through views.
bool hidesLines(const DXF_IO& document)
{
    return !document.exportOptions || document.exportOptions->hideLinesInViews;
}

// A single NaN or infinite side rejects the box.
bool finiteBox(const std::array<float, 4>& box)
{
    return std::all_of(box.begin(), box.end(), [](float v) { return std::isfinite(v); });
}

}  // namespace

// Draws one part's outline in its own block, either as the projected outline of its polygons or as
// its raw edges. A missing part, mesh or point list draws nothing, so callers can pass optional
// layers unchecked.
void drawPartOutlineBlock(const VORN::Matrix4& view, DXF_IO& document, const std::string& layer,
                          const VORN::Vector3& origin, const subwall_base* part, int /*useOwnLists*/,
                          bool hiddenLineOutline, bool cutOption)
{
    if (!part || !part->bodyMesh || !part->bodyMesh->positions)
        return;
    const MoveableMesh& mesh = *part->bodyMesh;
    // Applied right to left: part coordinates go to the wall's frame first and then to the view.
    const VORN::Matrix4 M = view * part->getLocalMatrix();
    SharedSegment2DList segments;
    // A mesh without polygons falls back to its edge list even when the hidden-line outline is
    // asked for.
    if (hiddenLineOutline && mesh.polygons && !mesh.polygons->empty()) {
        segments = projectMeshOutline(*mesh.positions, *mesh.polygons, M, cutOption);
    } else {
        MultiLine edges;
        if (mesh.edges)
            for (size_t i = 0; i + 1 < mesh.edges->size(); i += 2) {
                const int a = (*mesh.edges)[i], b = (*mesh.edges)[i + 1];
                // An edge with a bad index is dropped and the others are kept. The sign is tested
                // before the casts, because a negative int would turn into a huge size_t.
                if (a < 0 || b < 0 || size_t(a) >= mesh.positions->size() || size_t(b) >= mesh.positions->size())
                    continue;
                SingleLine line;
                line.addPoint((*mesh.positions)[size_t(a)]);
                line.addPoint((*mesh.positions)[size_t(b)]);
                edges.lines.push_back(line);
            }
        // An empty occluder: the edges are projected with nothing in front of them.
        HiddenLineMesh none;
        segments = projectMultiLine(none, edges, M, cutOption);
    }
    writeSegmentsBlock(document, layer, origin, segments);
}

// Cuts the part's triangles with the view plane and writes the cut lines in their own block. The
// optional box takes effect only when both corners are given.
void drawPartSectionBlock(const VORN::Matrix4& view, DXF_IO& document, const std::string& layer,
                          const VORN::Vector3& origin, const subwall_base* part, const VORN::Vector3* boxCornerA,
                          const VORN::Vector3* boxCornerB)
{
    if (!part || !part->bodyMesh || !part->bodyMesh->positions || !part->bodyMesh->triangles)
        return;
    const VORN::Matrix4 W = part->getLocalMatrix();
    const VORN::Matrix4 M = view * W;
    std::optional<VORN::Vector3> a, b;
    if (boxCornerA && boxCornerB) {
        // The corners arrive in the wall's frame, but the mesh points are in the part's own frame,
        // so the corners go through the inverse of the part's matrix.
        const VORN::Matrix4 inverse = W.inverseAffine();
        a = inverse.transformAffine(*boxCornerA);
        b = inverse.transformAffine(*boxCornerB);
    }
    const IndexArray& triangles = *part->bodyMesh->triangles;
    writeSegmentsBlock(document, layer, origin, cutMeshWithPlane(*part->bodyMesh->positions, triangles, M, a, b, a, b));
}

// Appends a bar group and its layer name as a pair, so layers[i] always belongs to entries[i]. Add
// groups through this function only; pushing to one list would shift the layers of the groups that
// follow.
void addRebarViewEntry(std::vector<RebarViewEntry>& entries, std::vector<std::string>& layers, RebarBatch* group,
                       const VORN::Matrix4& matrix, uint8_t option1, uint8_t option2, const std::string& layer)
{
    if (!group)
        return;
    // The entry shares ownership, which keeps the group alive while it is drawn. A group not held
    // by a shared_ptr cannot be locked and is skipped like a null one.
    auto shared = std::dynamic_pointer_cast<RebarBatch>(group->weak_from_this().lock());
    if (!shared)
        return;
    RebarViewEntry entry;
    entry.endPlates = option1;
    entry.startPlates = option2;
    entry.extraMatrix = matrix;
    entry.batch = std::move(shared);
    entries.push_back(std::move(entry));
    layers.push_back(layer);
}

// Gives the first part of a block name, to which drawFaceMarks adds the side digit: "c" on the
// right edge becomes "mian_c_1". Case does not matter, and any other code, the empty one included,
// falls to the hatch family.
std::string faceMarkFamily(const std::string& code)
{
    if (code == "C" || code == "c")
        return "mian_c_";
    if (code == "M" || code == "m")
        return "mian_m_";
    if (code == "J" || code == "j")
        return "mian_j_";
    return "mian_hach_";
}

// Marks the chosen sides of a rectangle. The rectangle, codes and sides share one order: left,
// top, right, bottom. A box or size that is not finite draws nothing.
void drawFaceMarks(const std::array<float, 4>& rect, DXF_IO& document, const VORN::Vector3& origin,
                   const std::array<std::string, 4>& codes, const std::array<bool, 4>& sides, float size,
                   DimProcessor& processor)
{
    if (!finiteBox(rect) || !std::isfinite(size))
        return;
    // For size 1 the insert scale s is 0.75, the avoid box measures 0.1125 by 0.0975, and its
    // centre lies g = 0.04875 outside the edge, half its short side.
    const float s = size * 0.75f, f = s * 0.13f, h = s * 0.15f, g = f / 2;
    const float l = rect[0], t = rect[1], r = rect[2], b = rect[3];
    const float mx = (l + r) / 2, my = (t + b) / 2;
    struct Mark {
        const char* digit;
        VORN::Vector2 point, avoid;
        float w, h;
    };
    // The digits start with 0 at the top and run clockwise, unlike the array order. On the left
    // and right sides the box is turned, so its width and height swap.
    const Mark marks[4] = {{"3", {l, my}, {l - g, my}, f, h},
                           {"0", {mx, t}, {mx, t + g}, h, f},
                           {"1", {r, my}, {r + g, my}, f, h},
                           {"2", {mx, b}, {mx, b - g}, h, f}};
    for (int k = 0; k < 4; ++k) {
        if (!sides[size_t(k)])
            continue;
        const Mark& m = marks[k];
        document.addInsert(VORN::Vector3(m.point.x * 1000.0f, m.point.y * 1000.0f, 0) + origin, "详细标注",
                           faceMarkFamily(codes[size_t(k)]) + m.digit, s, 0.0f, VORN::Vector3(0, 0, 1));
        processor.addAvoidBox(m.avoid, m.w, m.h, 1);
    }
}

// ---- Wall members -----------------------------------------------------------------------------

namespace {

// The matrix that brings a bar group's world placement back into the wall's frame: the rebar
// view applies it after the group's own world placement.
VORN::Matrix4 wallFrameOf(const Wall_prefab3D& wall)
{
    VORN::Vector3 position = VORN::Vector3::ZERO, scale(1, 1, 1);
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    wall.worldTransform(position, orientation, scale);
    VORN::Matrix4 m;
    // makeTransform takes the scale before the orientation, the reverse of worldTransform above.
    m.makeTransform(position, scale, orientation);
    return m.inverseAffine();
}

// Ties appear only for wallPrefabType 1 and 3; a wall without settings has none.
bool tiesDrawn(const subwall_mainSetting* m) { return m && (m->wallPrefabType == 1 || m->wallPrefabType == 3); }

}  // namespace

// Collects the wall's bar groups with their layers and draws them in one drawRebarView call, with
// the combined body as outline and, if wanted, as the hiding surface. An empty slot yields a null
// group, which addRebarViewEntry ignores, so slots can be listed without checks.
void Wall_prefab3D::drawWallRebars(const VORN::Matrix4& view, DXF_IO& document, const VORN::Vector3& origin,
                                   bool withBeamPart, bool withoutAdditionalBars) const
{
    const subwall_mainSetting* m = mainSetting.get();
    const bool ties = tiesDrawn(m);
    const VORN::Matrix4 toWall = wallFrameOf(*this);
    std::vector<RebarViewEntry> entries;
    std::vector<std::string> layers;
    // The one option goes into both the start and the end plate setting, so a group shows plates
    // at both ends or at neither.
    const auto slot = [&](const subwall_base* part, int n, const char* layer, uint8_t option = 0) {
        addRebarViewEntry(entries, layers, barGroupInSlot(*part, n), toWall, option, option, layer);
    };
    if (withBeamPart && beamPart) {
        slot(beamPart, 1, "PC-下部钢筋", 1);
        for (int n : {2, 6, 7})
            slot(beamPart, n, "PC-扭筋", 1);
        slot(beamPart, 3, "PC-箍筋");
        slot(beamPart, 4, "PC-箍筋");
        if (ties)
            slot(beamPart, 5, "PC-拉筋");
    }
    // Walls on the top floor leave out slot 6 of the endpoint parts. Without settings the slot is
    // drawn.
    const bool omitSecond = m && m->isTopFloorWall != 0;
    for (const subwall_base* part : subWallsOfKind(subwall_base::kEndpoint)) {
        slot(part, 5, "PC-纵筋");
        slot(part, 7, "PC-纵筋");
        if (!omitSecond)
            slot(part, 6, "PC-纵筋");
        slot(part, 9, "PC-箍筋");
        slot(part, 10, "PC-箍筋");
        if (ties)
            slot(part, 11, "PC-拉筋");
    }
    for (const subwall_base* part : subWallsOfKind(subwall_base::kFlat)) {
        for (int n : {1, 2, 3})
            slot(part, n, "PC-纵筋");
        for (int n : {4, 5, 6, 9})
            slot(part, n, "PC-箍筋");
        if (ties)
            slot(part, 7, "PC-拉筋");
    }
    // For groups held by the wall itself instead of by a part's slot; both plate options are off.
    const auto own = [&](RebarBatch* group, const char* layer) {
        addRebarViewEntry(entries, layers, group, toWall, 0, 0, layer);
    };
    own(barGroupCH, "PC-纵筋");
    own(barGroupCV, "PC-箍筋");
    own(barGroupCS, "PC-拉筋");
    own(barGroupE, "PC-箍筋");
    own(barGroupF, "PC-箍筋");
    if (!withoutAdditionalBars)
        own(barGroupG, "PC-附加钢筋");

    const MoveableMesh* body = statistics.combinedMesh.get();
    RebarViewSource source;
    // The source holds plain pointers into the combined mesh, so that mesh must stay unchanged
    // until drawRebarView returns.
    source.bodyPoints = body && body->positions ? body->positions.get() : nullptr;
    source.bodyPolygons = body && body->polygons ? body->polygons.get() : nullptr;
    // The list is moved away here, so slot and own must not be called after this point.
    source.entries = std::move(entries);
    ViewProjectionContext hiding;
    // Hiding needs both points and triangles. If either is missing, or hiding is switched off, the
    // context stays empty.
    if (body && body->positions && body->triangles && hidesLines(document)) {
        hiding.hidingPoints = body->positions.get();
        hiding.hidingIndices = body->triangles.get();
    }
    drawRebarView(view, document, origin * 1000.0f, source, hiding, "墙主体", layers, false);
}

// Fills the processor's two rectangles from two boxes: A to B is the member itself, C to D the
// frame around all its parts. The flags stretch them vertically before both are projected.
void Wall_prefab3D::setWallViewExtents(const VORN::Matrix4& view, DimProcessor& processor, bool fullHeight,
                                       bool fullHeightDrawing, bool outerLeafBottom, bool raiseTop) const
{
    const subwall_mainSetting* m = mainSetting.get();
    VORN::Vector3 A = statistics.bodyMin, B = statistics.bodyMax, C = statistics.partsMin, D = statistics.partsMax;
    // The frame's top follows the raised member but is never lowered by it.
    if (raiseTop && m) {
        B.y += m->outSidePanelHeightDifference;
        D.y = std::max(D.y, B.y);
    }
    if ((fullHeight || fullHeightDrawing) && m) {
        // The full height starts one joint below the body: a body bottom at 0.02 with a joint of
        // 0.02 and size.y = 3 gives the range 0 to 3. Either flag makes the frame cover that
        // range; only fullHeight sets the member box to it as well, replacing a raise applied
        // above.
        const float y0 = A.y - m->onsiteHeight_bottom_main, y1 = y0 + size.y;
        D.y = std::max(D.y, y1);
        C.y = std::min(C.y, y0);
        if (fullHeight) {
            A.y = y0;
            B.y = y1;
        }
    }
    if (outerLeafBottom && outerLeafPart && m)
        C.y -= m->onsiteHeight_bottom_outside - outerLeafPart->getPosition().y;
    const auto extent = [&view](const VORN::Vector3& p, const VORN::Vector3& q) -> std::array<float, 4> {
        const VORN::Vector3 a = view.transformAffine(p), b = view.transformAffine(q);
        return {std::min(a.x, b.x), std::max(a.y, b.y), std::max(a.x, b.x), std::min(a.y, b.y)};
    };
    processor.frameExtent = extent(C, D);
    processor.memberExtent = extent(A, B);
}

// Draws each segment's first opening and, when the wall has window plates, a second rectangle
// around the plates. The side flags choose which edges are dimensioned.
void Wall_prefab3D::drawOpeningOutlines(const VORN::Matrix4& view, DXF_IO& document, const VORN::Vector3& origin,
                                        bool skipUncut, bool dashedFrame, bool diagonal, bool plateDiagonal,
                                        bool plateDimensions, DimProcessor& processor, bool side0, bool side1,
                                        bool side2, bool side3, bool outerLevel) const
{
    const subwall_mainSetting* m = mainSetting.get();
    // Nothing is drawn without settings, nor for filled openings unless wallPrefabType is 2.
    if (!m || (m->fillsOpenings() && m->wallPrefabType != 2))
        return;
    // Gives 4 normally and 20 when outerLevel is set.
    const uint32_t level = 4u + 16u * uint32_t(outerLevel);
    const auto drawRect = [&](const VORN::Vector3& p1, const VORN::Vector3& p2, bool withDiagonal, bool dims) {
        const VORN::Vector3 a = view.transformAffine(p1), b = view.transformAffine(p2);
        // The view plane is z = 0, so two corners with the same sign mean the box is not cut. A
        // corner exactly on the plane counts as cut, because the comparisons are strict.
        if (skipUncut && ((a.z > 0 && b.z > 0) || (a.z < 0 && b.z < 0)))
            return;
        const VORN::Vector3 mn(std::min(a.x, b.x), std::min(a.y, b.y), 0), mx(std::max(a.x, b.x), std::max(a.y, b.y), 0);
        processor.addExtentDims(VORN::Vector2(mx.x, mx.y), VORN::Vector2(mn.x, mn.y), side0 && dims, side1 && dims,
                                side2 && dims, side3 && dims, -1, level, true);
        if (withDiagonal) {
            SingleLine line;
            line.addPoint(mx);
            // The diagonal is bent near the upper left corner. For an opening from (0, 0) to (1,
            // 2) it runs from (1, 2) through (0.1, 1.8) to (0, 0).
            line.addPoint(VORN::Vector3(mn.x + 0.1f * std::fabs(mx.x - mn.x), mx.y - 0.1f * std::fabs(mx.y - mn.y), 0));
            line.addPoint(mn);
            document.addSingleLine(line, origin, "洞口", 0, 1.0f, false);
        }
        if (dashedFrame) {
            SingleLine frame;
            // The corners are listed in order around the rectangle; any other order would make the
            // closed line cross itself.
            for (const VORN::Vector3& p : {mx, VORN::Vector3(mn.x, mx.y, 0), mn, VORN::Vector3(mx.x, mn.y, 0)})
                frame.addPoint(p);
            frame.closed = true;
            if (DRW_Entity* e = document.addSingleLine(frame, origin, "洞口", 0, 1.0f, false))
                e->lineType = std::string("DASHED");
        }
    };
    for (const auto& segment : segments) {
        const SegmentOpening* o = segment->firstOpening();
        if (!o)
            continue;
        drawRect(VORN::Vector3(o->x0, o->bottom, statistics.bodyMin.z), VORN::Vector3(o->x1, o->top, statistics.bodyMax.z),
                 diagonal, true);
        if (!statistics.hasWindowPlates)
            continue;
        const subwall_base* bottomPlate = nullptr;
        const subwall_base* topPlate = nullptr;
        // The first plate of each kind wins; later ones of the same kind are ignored.
        for (const subwall_base* part : segment->parts) {
            if (part && part->kind == subwall_base::kWindowPlateBottom && !bottomPlate)
                bottomPlate = part;
            if (part && part->kind == subwall_base::kWindowPlateTop && !topPlate)
                topPlate = part;
        }
        const subwall_base* leftPlate = nullptr;
        const subwall_base* rightPlate = nullptr;
        // Each pair holds the right plate first and the left plate second. The two sides are
        // searched separately, so they may come from different pairs.
        for (const auto& [plate20000, plate10000] : segment->sidePlates) {
            if (!leftPlate && plate10000)
                leftPlate = plate10000;
            if (!rightPlate && plate20000)
                rightPlate = plate20000;
        }
        // Each edge moves out by its plate, and a missing plate leaves it at the opening: a bottom
        // at 0.9 with a plate 0.1 high gives 0.8. The top is taken from the plate's own position,
        // not from the opening.
        const float bottom = o->bottom - (bottomPlate ? bottomPlate->size.y : 0.0f);
        const float top = topPlate ? topPlate->getPosition().y + topPlate->size.y : o->top;
        const float left = o->x0 - (leftPlate ? leftPlate->size.x : 0.0f);
        const float right = o->x1 + (rightPlate ? rightPlate->size.x : 0.0f);
        // In depth this rectangle reaches from the outermost part to the body's near face, while
        // the opening itself spans the body. skipUncut can therefore drop one and keep the other.
        drawRect(VORN::Vector3(left, bottom, statistics.partsMin.z), VORN::Vector3(right, top, statistics.bodyMin.z),
                 plateDiagonal, plateDimensions);
    }
}

// ---- Weight-reduction blocks ----------------------------------------------------------------

void Wall_prefab3D::drawWeightReductionBlocks(const VORN::Matrix4& view, DXF_IO& document, const std::string& layer,
                                              const VORN::Vector3& origin, bool nearPlaneOnly, DimProcessor& processor,
                                              bool thirdSide) const
{
    // A block's outline in view coordinates with its bounding box, kept until all blocks have been
    // read, because the way of drawing depends on the whole set.
    struct Kept {
        MultiLine shape;
        std::array<float, 4> box;  // left, top, right, bottom
    };
    std::vector<Kept> kept;
    enum class Facing { FaceOn, FlatInY, FlatInX } facing = Facing::FaceOn;
    for (const auto& segment : segments)
        for (const subwall_base* part : segment->parts) {
            if (!part)
                continue;
            const VORN::Matrix4 partMatrix = view * part->getLocalMatrix();
            for (const auto& block : part->weightReduceBlocks()) {
                // A block without an outline, or with an empty first line, is skipped; the code
                // below relies on that first line having a vertex.
                const std::shared_ptr<MultiLine> outline = block->sectionOutline(false);
                if (!outline || outline->lines.empty() || outline->lines.front().vertices.empty())
                    continue;
                const VORN::Matrix4 M = partMatrix * block->getLocalMatrix();
                Kept k;
                // A copy, since the vertices are moved into view coordinates in place and the
                // block's own outline must not change.
                k.shape = *outline;
                for (SingleLine& line : k.shape.lines)
                    for (SingleLine::Vertex& v : line.vertices) {
                        const VORN::Vector3 p = M.transformAffine(v.position());
                        v.x = p.x, v.y = p.y, v.z = p.z;
                    }
                // Only the first line decides the box and the depth; further lines are drawn but
                // not measured.
                const auto& first = k.shape.lines.front().vertices;
                float zMin = first.front().z, zMax = zMin, l = first.front().x, r = l, t = first.front().y, b = t;
                for (const SingleLine::Vertex& v : first) {
                    zMin = std::min(zMin, v.z), zMax = std::max(zMax, v.z);
                    l = std::min(l, v.x), r = std::max(r, v.x), b = std::min(b, v.y), t = std::max(t, v.y);
                }
                // A block is dropped only when both its nearest and farthest depth lie more than
                // 0.2 from the view plane: 0.3 to 0.5 goes, 0.1 to 0.5 stays.
                if (nearPlaneOnly && std::fabs(zMin) > 0.2f && std::fabs(zMax) > 0.2f)
                    continue;
                k.box = {l, t, r, b};
                if (!finiteBox(k.box))
                    continue;
                // An outline flatter than 1e-4 is seen edge-on. One such block switches the whole
                // set, as a later face-on block does not set the value back, so the blocks are
                // expected to face the same way.
                if (std::fabs(t - b) <= 1e-4f)
                    facing = Facing::FlatInY;
                else if (std::fabs(r - l) <= 1e-4f)
                    facing = Facing::FlatInX;
                kept.push_back(std::move(k));
            }
        }

    std::vector<std::array<float, 4>> boxes;
    {
        auto scope = document.beginBlock("", origin, layer, true);
        if (facing == Facing::FaceOn) {
            for (const Kept& k : kept)
                for (DRW_Entity* e : document.addMultiLine(k.shape, VORN::Vector3::ZERO, layer, 1.0f, false))
                    if (e)
                        e->lineType = std::string("DASHED");
            for (const Kept& k : kept)
                boxes.push_back(k.box);
        } else {
            // Seen edge-on: one 0.1 thick rectangle per distinct position.
            const bool inY = facing == Facing::FlatInY;
            for (const Kept& k : kept)
                boxes.push_back(k.box);
            // Blocks behind one another project to the same place. Sorting by position brings them
            // together, which matters because each box is compared only with the last one kept.
            std::stable_sort(boxes.begin(), boxes.end(), [inY](const auto& a, const auto& b) {
                return inY ? a[0] < b[0] : a[3] < b[3];
            });
            std::vector<std::array<float, 4>> distinct;
            for (const auto& box : boxes) {
                if (!distinct.empty()) {
                    const auto& prev = distinct.back();
                    // Both ends must agree within 1e-4, so blocks with the same start but
                    // different lengths stay separate.
                    const bool same = inY ? std::fabs(prev[0] - box[0]) <= 1e-4f && std::fabs(prev[2] - box[2]) <= 1e-4f
                                          : std::fabs(prev[3] - box[3]) <= 1e-4f && std::fabs(prev[1] - box[1]) <= 1e-4f;
                    if (same)
                        continue;
                }
                distinct.push_back(box);
            }
            for (auto& box : distinct) {
                // The flat box has no thickness of its own, so it grows by 0.05 on both sides: a
                // line at y = 0.10 becomes a strip from 0.05 to 0.15.
                if (inY)
                    box[3] -= 0.05f, box[1] += 0.05f;
                else
                    box[0] -= 0.05f, box[2] += 0.05f;
                SingleLine rect;
                for (const VORN::Vector3& p : {VORN::Vector3(box[0], box[3], 0), VORN::Vector3(box[2], box[3], 0),
                                               VORN::Vector3(box[2], box[1], 0), VORN::Vector3(box[0], box[1], 0)})
                    rect.addPoint(p);
                rect.closed = true;
                if (DRW_Entity* e = document.addSingleLine(rect, VORN::Vector3::ZERO, layer, 0, 1.0f, false))
                    e->lineType = std::string("DASHED");
            }
            // The widened boxes replace the originals, so the dimensions measure the rectangles as
            // drawn, one per distinct position.
            boxes = std::move(distinct);
        }
    }
    // Runs after the block is closed, for either way of drawing. The fourth side is dimensioned in
    // all cases, the third only on request.
    for (const auto& box : boxes)
        processor.addExtentDims(VORN::Vector2(box[0], box[3]), VORN::Vector2(box[2], box[1]), false, false, thirdSide,
                                true, -1, 4, true);
}

// ---- Axonometric view -------------------------------------------------------------------------

void Wall_prefab3D::collectAxonometricGeometry(std::shared_ptr<MoveableMesh>& meshA, std::shared_ptr<MoveableMesh>& meshB,
                                               std::vector<RebarViewEntry>& entries,
                                               std::vector<std::string>& layers) const
{
    // Both lists are emptied first, so earlier content of the caller's lists is lost and the
    // indices of the two start out equal.
    entries.clear();
    layers.clear();
    const subwall_mainSetting* m = mainSetting.get();
    const bool ties = tiesDrawn(m);
    auto mesh = std::make_shared<MoveableMesh>();
    // The concrete layers with their placement in the wall, the item meshes as they stand. The
    // statistics step made these current on the application thread; drawing only reads them.
    for (const subwall_base* part : {static_cast<const subwall_base*>(mergedPart),
                                     static_cast<const subwall_base*>(insulationPart),
                                     static_cast<const subwall_base*>(outerLeafPart)})
        if (part && part->bodyMesh) {
            const VORN::Matrix4 at = part->getLocalMatrix();
            mesh->append(*part->bodyMesh, &at);
        }
    for (const WallBuildIn_Mesh* items : {itemMeshA, itemMeshB, itemMeshC, itemMeshD})
        if (items && items->mesh)
            mesh->append(*items->mesh);
    // Both results point to the same mesh, so changing one changes the other. The caller takes the
    // outline from the first and the hiding triangles from the second.
    meshA = mesh;
    meshB = mesh;

    const VORN::Matrix4 toWall = wallFrameOf(*this);
    const auto add = [&](RebarBatch* group, const char* layer, uint8_t option = 0) {
        addRebarViewEntry(entries, layers, group, toWall, option, option, layer);
    };
    add(barGroupCH, "PC-纵筋");
    add(barGroupCV, "PC-箍筋");
    add(barGroupG, "PC-附加钢筋");
    add(barGroupE, "PC-箍筋");
    add(barGroupF, "PC-箍筋");
    if (ties)
        add(barGroupCS, "PC-拉筋");
    // Slots 6 and 7 go on the "PC-纵筋" layer here, whereas drawWallRebars puts them on "PC-扭筋".
    if (beamPart) {
        add(barGroupInSlot(*beamPart, 1), "PC-纵筋", 1);
        add(barGroupInSlot(*beamPart, 2), "PC-扭筋", 1);
        add(barGroupInSlot(*beamPart, 3), "PC-箍筋");
        add(barGroupInSlot(*beamPart, 4), "PC-箍筋");
        add(barGroupInSlot(*beamPart, 6), "PC-纵筋", 1);
        add(barGroupInSlot(*beamPart, 7), "PC-纵筋", 1);
        if (ties)
            add(barGroupInSlot(*beamPart, 5), "PC-拉筋");
    }
    for (const subwall_base* part : subWallsOfKind(subwall_base::kFlat)) {
        for (int n : {1, 2, 3})
            add(barGroupInSlot(*part, n), "PC-纵筋");
        // The slots differ from those in drawWallRebars: here slot 9 is not taken and slot 8 joins
        // the ties. A change to the slot numbering has to be carried into both methods.
        for (int n : {4, 5, 6})
            add(barGroupInSlot(*part, n), "PC-箍筋");
        if (ties)
            for (int n : {7, 8})
                add(barGroupInSlot(*part, n), "PC-拉筋");
    }
    const bool omitSecond = m && m->isTopFloorWall != 0;
    for (const subwall_base* part : subWallsOfKind(subwall_base::kEndpoint)) {
        add(barGroupInSlot(*part, 5), "PC-纵筋");
        if (!omitSecond)
            add(barGroupInSlot(*part, 6), "PC-纵筋");
        add(barGroupInSlot(*part, 7), "PC-纵筋");
        for (int n : {8, 9, 10})
            add(barGroupInSlot(*part, n), "PC-箍筋");
        if (ties)
            for (int n : {11, 12})
                add(barGroupInSlot(*part, n), "PC-拉筋");
    }
    // The link parts are drawn in this view only; drawWallRebars does not collect them.
    for (int32_t kind : {subwall_base::kLinkTop, subwall_base::kLinkBottom})
        for (const subwall_base* part : subWallsOfKind(kind)) {
            for (int n = 1; n <= 5; ++n)
                add(barGroupInSlot(*part, n), "PC-构造筋");
            if (ties)
                add(barGroupInSlot(*part, 6), "PC-拉筋");
        }
}

// Draws the wall in the axonometric view, scaled through its block insert, and puts the title
// under it. Returns (0, 0) without a document. Its DimProcessor carries no dimensions and serves
// only to tell writeViewTitle how large the drawing is.
VORN::Vector2 Wall_prefab3D::drawAxonometricView(const std::shared_ptr<DXF_IO>& document, float axonometricScale,
                                                 const VORN::Vector3& position) const
{
    if (!document)
        return VORN::Vector2(0, 0);
    DXF_IO& doc = *document;
    const VORN::Vector3 reference(size.x / 2, size.y / 2, size.z / 2);
    const VORN::Matrix4 view = makeViewMatrixForKind(5, VORN::Matrix4::IDENTITY, reference, VORN::Vector2(0, 0), 0.0f);
    std::shared_ptr<MoveableMesh> meshA, meshB;
    RebarViewSource source;
    std::vector<std::string> layers;
    collectAxonometricGeometry(meshA, meshB, source.entries, layers);
    // Plain pointers again: the local shared pointers meshA and meshB keep the data alive until
    // drawing is done.
    source.bodyPoints = meshA->positions.get();
    source.bodyPolygons = meshA->polygons.get();
    ViewProjectionContext hiding;
    if (hidesLines(doc)) {
        hiding.hidingPoints = meshB->positions.get();
        hiding.hidingIndices = meshB->triangles.get();
    }
    ViewExtent drawn{0, 0, 0, 0};
    {
        auto scope = doc.beginBlock("", position * 1000.0f, "PC-板", true);
        // The scale sits on the insert, so the contents are drawn at full size. That is why the
        // returned extent still has to be scaled below.
        if (DRW_Insert* insert = scope.insert()) {
            insert->xscale = axonometricScale;
            insert->yscale = axonometricScale;
            insert->zscale = axonometricScale;
        }
        // Inside the block, at its origin; the body outline on "墙主体", each group on its layer.
        drawn = drawRebarView(view, doc, VORN::Vector3::ZERO, source, hiding, "墙主体", layers, true);
    }
    // The drawn box (millimetres) in sheet metres at the insert's scale.
    const float k = axonometricScale / 1000.0f;
    // Elements 1 and 3 change places because the box wants left, top, right, bottom. At scale 0.5
    // the factor k is 0.0005, so a right edge at 3000 becomes 1.5.
    std::array<float, 4> box{drawn[0] * k, drawn[3] * k, drawn[2] * k, drawn[1] * k};
    // An extent that is not finite falls back to a zero box, so the title is still placed, at the
    // view's position.
    if (!finiteBox(box))
        box = {0, 0, 0, 0};
    DimProcessor processor;
    processor.textHeight = drawingScaleB;
    processor.widthFactor = 0.85f;
    processor.frameExtent = box;
    processor.memberExtent = box;
    return writeViewTitle(processor, doc, position, "轴测图");
}

}  // namespace zel
