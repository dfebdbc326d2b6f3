// Sections 1-1 (kind 2) and 2-2 (kind 4) of a slab panel's detail sheet: the cut of the concrete
// body, the bars and trusses seen in the section, outline dimensions, face marks and the title.
// Bars are shown with their base lines from copies of the sheet's own: the panel's bars are never
// swapped, not even for a moment.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/slab/SlabPlanViews.h"
#include "dxf/BarViews.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxfrw/DRW_Entities.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "layout/DimProcessor.h"
#include "layout/LayoutManager.h"
#include "layout/LineProjection.h"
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

// A detached group at the original's world placement holding copies of its live bars with their
// base lines as shapes.
std::shared_ptr<RebarBatch> sectionBaseCopy(const RebarBatch& group)
{
    // The copy has no parent, so the group's world position, orientation and scale become its own,
    // and a view matrix maps the copy exactly as it maps the original.
    auto copy = std::make_shared<RebarBatch>();
    Vector3 position = Vector3::ZERO, scale(1, 1, 1);
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    group.worldTransform(position, orientation, scale);
    copy->MultiThreadSceneNodePack::setPosition(position);
    copy->MultiThreadSceneNodePack::setOrientation(orientation);
    copy->MultiThreadSceneNodePack::setScale(scale);
    for (const auto& bar : group.copyRebarList(true)) {
        // The list is a snapshot and may hold empty entries or bars marked as removed; neither
        // gets a twin.
        if (!bar || bar->removed)
            continue;
        auto twin = copy->addRebar(RebarKind::Plain);
        // The bar's mutex is held until the end of the loop body, so its shape and its base lines
        // are read in one consistent state.
        std::lock_guard lock(bar->mutex);
        twin->copyFrom(*bar);
        // A bar whose base lines are already swapped in, or which has none, keeps the lines that
        // copyFrom brought over. Otherwise the base lines replace them in the twin, and the bar
        // itself stays as it was.
        if (!bar->baseSwapped && !bar->baseLines.empty())
            twin->editShape().lines = bar->baseLines;
        twin->rebuildPending = false;
    }
    return copy;
}

// Projects one bar group and writes it as a block of its own on the given layer. With baseLines
// the projection runs on a temporary detached copy, which lives until the function returns;
// without it the group itself is projected. A null group draws nothing, so callers can pass
// optional groups unchecked.
void drawSectionBarGroup(DXF_IO& document, HiddenLineMesh& context, const Matrix4& view, const Vector3& origin,
                         const RebarBatch* group, std::string_view layer, bool baseLines)
{
    if (!group)
        return;
    std::shared_ptr<RebarBatch> copy = baseLines ? sectionBaseCopy(*group) : nullptr;
    // The projection takes a non-const group, hence the cast when no copy was made.
    RebarBatch& shown = copy ? *copy : const_cast<RebarBatch&>(*group);
    ProjectionResult set = projectMeshView(context, shown, view, nullptr, nullptr, MeshViewOptions{});
    document.beginBlock({}, DRW_Coord(origin.x, origin.y, origin.z), layer, true);
    mergeOverlappingBitMasks(set, document, layer, "BYLAYER");
    document.endBlock();
}

}  // namespace

// The walk stops at the first truss past the cut, so the result relies on the list being ordered
// by rising z. With trusses at z = 1.0, 1.6 and 2.2 and cutZ = 1.8, the third stops it at count 2
// and index 1 is returned. The index counts live trusses, and callers must number them the same
// way.
int32_t sectionTrussIndex(const RebarBatch& trusses, float cutZ)
{
    const Matrix4 world = barGroupWorldMatrix(trusses);
    int32_t count = 0;
    for (const auto& truss : trusses.copyWalkingList()) {
        if (!truss || truss->removed)
            continue;
        Vector3 position;
        {
            // The lock covers just the read of the position; the matrix product works on the local
            // copy.
            std::lock_guard lock(truss->mutex);
            position = truss->getPosition();
        }
        // The 0.01 m margin makes a truss standing exactly at the cut count as past it, so the one
        // before it is chosen. The max keeps the index at 0 when the very first truss is already
        // past.
        if ((world * position).z + 0.01f > cutZ)
            return std::max(count - 1, 0);
        ++count;
    }
    // With no live truss the count is still 0 and this gives -1; otherwise it is the last live
    // one.
    return count - 1;
}

// Draws the trusses first and then the bar groups, each in its own block at the sheet position,
// all projected with one shared context. trussesAlong decides which two groups lie across the
// section and are shown with base lines; trussIndex picks a single truss, and -1 is passed when no
// choice applies.
void subPlate::drawSectionBars(DXF_IO& doc, const Matrix4& view, const Vector3& centre, bool trussesAlong,
                               int32_t trussIndex) const
{
    const Vector3 origin = centre * 1000.0f;
    const auto settings = effectivePlateSetting();
    HiddenLineMesh context;
    if (trusses) {
        MeshViewOptions along;
        along.barIndex = trussIndex;
        ProjectionResult set = projectMeshView(context, *trusses, view, nullptr, nullptr, along);
        doc.beginBlock({}, DRW_Coord(origin.x, origin.y, origin.z), "PC-桁架筋", true);
        mergeOverlappingBitMasks(set, doc, "PC-桁架筋", "BYLAYER");
        doc.endBlock();
    }
    // When the trusses run along the section the Z groups lie across it, otherwise the X groups
    // do. This pair holds the bottom and the strengthening bars of that direction, and it must
    // follow the same flag that selected trussIndex.
    const RebarBatch* across[2] = {trussesAlong ? rzBars : rxBars, trussesAlong ? czBars : cxBars};
    // The null test comes first because an absent group would otherwise equal an absent entry of
    // the pair.
    const auto base = [&](const RebarBatch* g) { return g && (g == across[0] || g == across[1]); };
    for (const RebarBatch* g : {rxBars, rxcBars})
        drawSectionBarGroup(doc, context, view, origin, g, "PC-X底筋", base(g));
    for (const RebarBatch* g : {rzBars, rzcBars})
        drawSectionBarGroup(doc, context, view, origin, g, "PC-Y底筋", base(g));
    for (const RebarBatch* g : {cxBars, czBars, trussAuxBars, regionBars, edgeStiffenerBars})
        drawSectionBarGroup(doc, context, view, origin, g, "PC-加强筋", base(g));
    // The setting governs liftingBars alone; liftPointBars are drawn whatever its value, provided
    // the group exists.
    if (settings->createHandRings)
        drawSectionBarGroup(doc, context, view, origin, liftingBars, "PC-吊环", false);
    drawSectionBarGroup(doc, context, view, origin, liftPointBars, "PC-吊环", false);
}

// Works in view coordinates in metres around the body's centre and turns them into millimetres at
// the sheet position when writing. The cut comes first because its extents place everything after
// it: dimension frame, corner bands and face marks. Dimensions are gathered in one processor and
// written near the end, so any new one has to be added before buildDimensionEntities runs.
void subPlate::drawSections(const std::shared_ptr<DXF_IO>& document, const Vector3& centre, int32_t kind,
                            int32_t reserved, float scale, bool vertical, bool extendDims) const
{
    (void)reserved;
    if (!document || (kind != 2 && kind != 4))
        return;
    // A shared pointer of its own keeps the mesh alive for the whole drawing, even if the panel's
    // member is replaced meanwhile.
    const std::shared_ptr<MoveableMesh> body = mesh;
    if (!body || !body->positions || body->positions->empty())
        return;
    // The body's triangles: the mesh's list, else those of its polygons.
    IndexArray indices;
    if (body->triangles)
        for (int i : *body->triangles)
            indices.push_back(i);
    // The polygons' triangles are a fallback, used when the mesh's own list is absent or empty, so
    // no triangle is taken from both sources.
    if (indices.empty() && body->polygons)
        for (const PolygonData& polygon : *body->polygons)
            for (int i : polygon.triangles)
                indices.push_back(i);
    if (indices.empty())
        return;
    DXF_IO& doc = *document;
    const auto settings = effectivePlateSetting();
    const LayoutManager* manager = LayoutManager::getSingletonPtr();
    const float t = manager ? manager->tableTextHeight : kDefaultTableTextHeight;
    // Text height at the drawing scale; the row offsets below count in multiples of it, and the
    // face marks are inserted at 16 times this size.
    const float h = scale * t;
    const float S = 16 * h;
    const Vector3 origin = centre * 1000.0f;

    // 2. The section plane through the middle of the body.
    Vector3 position = Vector3::ZERO, scaleVector(1, 1, 1);
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    worldTransform(position, orientation, scaleVector);
    Matrix4 placement;
    placement.makeTransform(position, scaleVector, orientation);
    const VORN::Aabb& bounds = body->getBounds();
    // The centre of the body's box in world coordinates. Both views are built around it, so view
    // coordinates are measured from the panel's middle, and its z also serves as the cut position
    // for choosing a truss.
    const Vector3 reference = placement * bounds.m_center;
    // The two sections differ in view kind and in the turn handed to the matrix: none for 1-1, a
    // quarter turn for 2-2.
    const Matrix4 view = kind == 2
                             ? makeViewMatrixForKind(2, Matrix4::IDENTITY, reference, Vector2(0, 0), 0.0f)
                             : makeViewMatrixForKind(4, Matrix4::IDENTITY, reference, Vector2(0, 0),
                                                     std::numbers::pi_v<float> / 2);

    // 3. The cut.
    const SharedSegment2DList cut =
        cutMeshWithPlane(*body->positions, indices, view * placement, std::nullopt, std::nullopt, std::nullopt,
                         std::nullopt);
    // The extents start inverted, so the first point sets all four, and minX > maxX afterwards
    // means that the cut has no segment.
    float minX = 3e38f, minY = 3e38f, maxX = -3e38f, maxY = -3e38f;
    doc.beginBlock({}, DRW_Coord(origin.x, origin.y, origin.z), "PC-板", true);
    // The cut is a flat list in which points 2k and 2k + 1 form one segment; the i + 1 test also
    // leaves a lone last point out.
    if (cut)
        for (size_t i = 0; i + 1 < cut->size(); i += 2) {
            const Vector2& a = (*cut)[i];
            const Vector2& b = (*cut)[i + 1];
            doc.addLine(Vector3(a.x, a.y, 0) * 1000.0f, Vector3(b.x, b.y, 0) * 1000.0f, "PC-板", "BYLAYER", 256);
            for (const Vector2& p : {a, b}) {
                minX = std::min(minX, p.x), minY = std::min(minY, p.y);
                maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
            }
        }
    doc.endBlock();
    // Without a segment there is no frame to dimension, so the section ends here, with bars, marks
    // and title left out.
    if (minX > maxX)
        return;
    const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;

    // 6. The section the trusses run along shows the one just before its cut; the other all.
    const bool trussesAlong = vertical ? kind == 4 : kind == 2;
    // The index is needed just where the trusses run along the section: 2-2 for a vertical panel,
    // 1-1 otherwise. The -1 in other cases leaves the choice of a single truss open.
    const int32_t trussIndex = trusses && trussesAlong ? sectionTrussIndex(*trusses, reference.z) : -1;

    // 7. Bars and trusses, the groups across the section with their base lines.
    drawSectionBars(doc, view, centre, trussesAlong, trussIndex);

    // 9. The consolidated pieces of a TC panel; in section 2-2 a chain of their heights, and those
    // of the trusses, beside them.
    const std::vector<Vector2> pieces = drawConsolidatedPieces(*this, doc, view, origin);
    if (kind == 4 && !pieces.empty()) {
        std::vector<Vector2> chain;
        // The chain stands 0.2 m left of the pieces' mean points; their heights are kept.
        for (const Vector2& c : pieces)
            chain.emplace_back(c.x - 0.2f, c.y);
        if (trusses) {
            const Matrix4 matrix = view * barGroupWorldMatrix(*trusses);
            for (const auto& truss : trusses->copyWalkingList())
                if (truss && !truss->removed) {
                    Vector3 trussPoint;
                    {
                        std::lock_guard lock(truss->mutex);
                        trussPoint = truss->getPosition();
                    }
                    // The trusses take the x of the first piece's chain point and add just their
                    // height. The front element exists because pieces is not empty, and it is read
                    // before the sort reorders the chain.
                    chain.emplace_back(chain.front().x, (matrix * trussPoint).y);
                }
        }
        // Rising order makes neighbours in the list neighbours on the sheet. The stable sort keeps
        // pieces ahead of trusses at equal height, so the piece's point survives the thinning
        // below.
        std::stable_sort(chain.begin(), chain.end(), [](const Vector2& a, const Vector2& b) { return a.y < b.y; });
        std::vector<Vector2> kept;
        // Points within 1 mm in height of one already kept are dropped, which prevents dimensions
        // of zero length. Heights 0.100, 0.1005 and 0.160 leave 0.100 and 0.160, hence one
        // dimension of 60 mm.
        for (const Vector2& p : chain)
            if (std::none_of(kept.begin(), kept.end(), [&](const Vector2& k) { return std::fabs(k.y - p.y) <= 0.001f; }))
                kept.push_back(p);
        const float u = scale * 0.0025f;
        // Unlike the blocks, whose contents are relative to their insertion point, dimensions are
        // written in sheet coordinates, so the centre is added before the change to millimetres.
        const auto at = [&](float x, float y) { return Vector3((x + centre.x) * 1000.0f, (y + centre.y) * 1000.0f, 0); };
        for (size_t i = 0; i + 1 < kept.size(); ++i) {
            const Vector2& p0 = kept[i];
            const Vector2& p1 = kept[i + 1];
            // The angle of 90 measures the vertical distance even when the two pieces have
            // different x. The dimension line and its text lie 1.5 and 2 units left of the upper
            // point. The result is tested before the scale override because it may be null.
            if (DRW_DimAligned* dim = doc.addLinearDimension(at(p1.x - 1.5f * u, p1.y), at(p1.x - 2 * u, (p0.y + p1.y) / 2),
                                                             at(p0.x, p0.y), at(p1.x, p1.y), "PC-dim1", 0, 90.0))
                DXF_IO::setDimScaleOverride(dim, double(16 * u));
        }
    }

    // 8, 10. The dimensions of the cut.
    DimProcessor processor;
    processor.textHeight = h;
    processor.widthFactor = 0.85f;
    // The order is left, top, right, bottom, thus maximum y before minimum y. Frame and member
    // extents are the same box here, that of the cut.
    processor.frameExtent = {minX, maxY, maxX, minY};
    processor.memberExtent = {minX, maxY, maxX, minY};
    // The two option values differ in the lowest bit alone; extendDims sets it for one side, at
    // index 0 in section 1-1 and at index 3 in 2-2.
    const uint32_t extended = extendDims ? 19u : 18u;
    std::array<float, 4> offsets;  // left, right, below, above (text heights)
    if (kind == 2) {
        offsets = vertical ? std::array<float, 4>{4, 5.3f, 4, 4.5f} : std::array<float, 4>{3, 3, 4, 4};
        processor.sideOptions = {extended, 18, 18, 18};
    } else {
        offsets = vertical ? std::array<float, 4>{4, 4, 3, 3} : std::array<float, 4>{4.5f, 4, 5.3f, 4};
        processor.sideOptions = {18, 18, 18, extended};
    }
    for (size_t i = 0; i < 4; ++i)
        processor.rowSpacing[i] = offsets[i];

    // 11. Outline positions: the corner vertices of the cut (bands of 0.01 at the faces).
    if (cut) {
        // The chamfer widths of the settings stand for the two edge widths of section 1-1.
        const float w1 = settings->chamferWidthTop, w2 = settings->chamferWidthBottom;
        // In section 1-1 the left band is widened by the larger active chamfer, so corners set
        // back by it are still found. With a top chamfer of 0.02 and none at the bottom f is 0.02,
        // and the band reaches 0.0305 from minX. In 2-2 it stays 0.
        const float f = kind == 2 ? std::max({settings->chamferTop ? w1 : 0.0f, settings->chamferBottom ? w2 : 0.0f,
                                              0.0f})
                                  : 0.0f;
        // The list holds the ends of all segments, so a corner shared by two segments comes up
        // twice and offers the same position again.
        std::vector<Vector2> vertices(cut->begin(), cut->end());
        for (const Vector2& p : vertices) {
            const bool lowBand = p.y <= minY + 0.0105f, highBand = p.y >= maxY - 0.0105f;
            const bool leftBand = p.x <= minX + f + 0.0105f;
            // Section 2-2 takes its corners from the lower and upper bands, section 1-1 from the
            // left band; other vertices are skipped.
            const bool inBand = kind == 4 ? (lowBand || highBand) : leftBand;
            if (!inBand)
                continue;
            if (p.x < cx)
                processor.addOuterDim(0, {minX, p.y}, {maxX, p.y}, 0.02f, 12, 0);
            if (p.x > cx)
                processor.addOuterDim(1, {minX, p.y}, {maxX, p.y}, 0.02f, 12, 0);
            if (p.y < cy)
                processor.addOuterDim(0, {p.x, maxY}, {p.x, minY}, 0.02f, 12, 0);
            if (p.y > cy)
                processor.addOuterDim(1, {p.x, maxY}, {p.x, minY}, 0.02f, 12, 0);
        }
    }
    // 12. Truss positions against the box of the projected body: the trusses across the section
    // by their reference points, the run of those along it by its ends.
    if (trusses) {
        // This box covers the whole projected body, whereas minX to maxY cover just the cut; the
        // truss positions are measured against the body.
        float pMinX = 3e38f, pMinY = 3e38f, pMaxX = -3e38f, pMaxY = -3e38f;
        const Matrix4 bodyMatrix = view * placement;
        for (const Vector3& v : *body->positions) {
            const Vector3 q = bodyMatrix * v;
            pMinX = std::min(pMinX, q.x), pMinY = std::min(pMinY, q.y);
            pMaxX = std::max(pMaxX, q.x), pMaxY = std::max(pMaxY, q.y);
        }
        const Matrix4 matrix = view * barGroupWorldMatrix(*trusses);
        std::vector<Vector3> references, starts;  // trusses along X: reference points; along Z: first points
        float tMinX = 3e38f, tMinY = 3e38f, tMaxX = -3e38f, tMaxY = -3e38f;
        // Numbers the live trusses as sectionTrussIndex does, so that the comparison with
        // trussIndex below hits the same one. It has to advance for trusses along Z too, before
        // any of the later skips.
        int32_t index = -1;
        for (const auto& truss : trusses->copyWalkingList()) {
            if (!truss || truss->removed)
                continue;
            ++index;
            // A copy of the sheet's own brings the chords up to date; the model's truss is only read.
            walkingReinforcement copy;
            {
                // The lock is released once the copy is made; the chords are then worked out on
                // the copy without holding up users of the model.
                std::lock_guard lock(truss->mutex);
                copy.copyFrom(*truss);
            }
            const auto& chords = copy.getChordShape();
            // A truss along Z gives one point, the first vertex of its first chord, if there is
            // one. It adds neither a reference point nor anything to the run.
            if (copy.alongZ) {
                const auto& chord = chords[0];
                if (chord && !chord->shape.lines.empty() && !chord->shape.lines.front().vertices.empty()) {
                    const auto& v = chord->shape.lines.front().vertices.front();
                    starts.push_back(matrix * (Vector3(v.x, v.y, v.z) + chord->offset));
                }
                continue;
            }
            references.push_back(matrix * copy.getPosition());
            // The run along a section vertical 2-2 is that of the truss at its cut.
            if (kind == 4 && vertical && trussIndex >= 0 && index != trussIndex)
                continue;
            for (const auto& chord : chords) {
                if (!chord)
                    continue;
                for (const SingleLine& line : chord->shape.lines)
                    for (const auto& v : line.vertices) {
                        const Vector3 q = matrix * (Vector3(v.x, v.y, v.z) + chord->offset);
                        tMinX = std::min(tMinX, q.x), tMinY = std::min(tMinY, q.y);
                        tMaxX = std::max(tMaxX, q.x), tMaxY = std::max(tMaxY, q.y);
                    }
            }
        }
        // True when at least one chord vertex was met, since the run box starts inverted as well;
        // it keeps the sentinel values out of the dimensions.
        const bool run = tMinX <= tMaxX && pMinX <= pMaxX;
        // Four cases follow from section and panel direction. Where the trusses lie across the
        // section (2-2 not vertical, 1-1 vertical) the reference points are dimensioned; where
        // they run along it, the ends of the run and the first points of the trusses along Z are.
        if (pMinX <= pMaxX && kind == 4 && !vertical) {
            const uint32_t flags = settings->slabType == 2 ? 268u : 260u;
            for (const Vector3& p : references)
                processor.addOuterDim(0, {p.x, p.y}, {pMinX, p.y}, 0.02f, flags, 0);
            // A TC panel's X-bottom bars: the heights of their offsets.
            if (settings->slabType == 2 && rxBars) {
                const Matrix4 barMatrix = view * barGroupWorldMatrix(*rxBars);
                for (const auto& bar : rxBars->copyRebarList(true)) {
                    if (!bar)
                        continue;
                    Vector3 offset;
                    {
                        std::lock_guard lock(bar->mutex);
                        offset = bar->offset;
                    }
                    // The bar's offset is a point in the group's own coordinates, so it passes
                    // through the group's matrix as the trusses' points do.
                    const Vector3 p = barMatrix * offset;
                    processor.addOuterDim(0, {p.x, p.y}, {pMinX, p.y}, 0.02f, 276, 0);
                }
            }
        } else if (pMinX <= pMaxX && kind == 4) {
            // Heights go to the left side as short level lines that start at the body's left edge
            // and are 0.1 m long.
            std::vector<float> heights;
            if (run)
                heights = {tMinY, tMaxY};
            for (const Vector3& p : starts)
                heights.push_back(p.y);
            for (float y : heights)
                processor.addOuterDim(0, {pMinX, y}, {pMinX + 0.1f, y}, 0.02f, 4, 0);
        } else if (pMinX <= pMaxX && !vertical) {
            // The counterpart for section 1-1: x positions go to the upper side as upright lines
            // reaching 0.1 m down from the body's top edge.
            std::vector<float> abscissae;
            if (run)
                abscissae = {tMinX, tMaxX};
            for (const Vector3& p : starts)
                abscissae.push_back(p.x);
            for (float x : abscissae)
                processor.addOuterDim(1, {x, pMaxY}, {x, pMaxY - 0.1f}, 0.02f, 260, 0);
        } else if (pMinX <= pMaxX) {
            for (const Vector3& p : references)
                processor.addOuterDim(1, {p.x, p.y}, {p.x, pMaxY}, 0.02f, 260, 0);
        }
    }
    // The depth of a TC panel's form beside section 2-2: the panel thickness and the heel height
    // of its settings above the body's bottom face.
    if (kind == 4 && settings->slabType == 2) {
        // The middle of the bottom face in the body's own coordinates, before placement and view
        // are applied.
        const Vector3 low(bounds.m_center.x, bounds.getMinimum().y, bounds.m_center.z);
        const Matrix4 bodyMatrix = view * placement;
        const Vector3 bottom = bodyMatrix * low;
        const Vector3 p = bodyMatrix * (low + Vector3(0, settings->panelThickness + settings->tcHeelHeight, 0));
        // The larger shift tells which way the body's height runs in the view, and the mark is
        // drawn across it. With a thickness of 0.06 and a heel of 0.10 the point lies 0.16 from
        // the bottom; if that shift falls along x, an upright line at p.x is added, otherwise a
        // level one at p.y.
        if (std::fabs(p.x - bottom.x) >= std::fabs(p.y - bottom.y))
            processor.addOuterDim(0, {p.x, maxY}, {p.x, minY}, 0.1f, 268, 0);
        else
            processor.addOuterDim(0, {minX, p.y}, {maxX, p.y}, 0.1f, 268, 0);
    }
    // Set before the rows are built from the gathered positions; it amounts to 1 mm.
    processor.mergeTolerance = 0.001f;

    // 13. Rows and texts.
    buildDimensionEntities(processor, doc, "PC-dim1", centre);
    writeTexts(processor, doc, "PC-dim1", centre);

    // 14. Face marks of the top and bottom faces.
    if (settings->slabType != 2) {
        // In 2-2 the two faces lie left and right, so the marks go to the middle of those edges;
        // in 1-1 they lie above and below.
        if (kind == 4) {
            doc.addInsert(origin + Vector3(minX, cy, 0) * 1000.0f, "PC-表格线", "mian_c_3", S, 0, Vector3(0, 0, 1));
            doc.addInsert(origin + Vector3(maxX, cy, 0) * 1000.0f, "PC-表格线", "mian_m_1", S, 0, Vector3(0, 0, 1));
        } else {
            doc.addInsert(origin + Vector3(cx, maxY, 0) * 1000.0f, "PC-表格线", "mian_c_0", S, 0, Vector3(0, 0, 1));
            doc.addInsert(origin + Vector3(cx, minY, 0) * 1000.0f, "PC-表格线", "mian_m_2", S, 0, Vector3(0, 0, 1));
        }
    }
    // 15.
    writeViewTitle(processor, doc, centre, kind == 4 ? "2-2" : "1-1");
}

}  // namespace zel
