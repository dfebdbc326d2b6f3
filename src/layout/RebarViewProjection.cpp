/*
 * Projects the bars, truss bars and anchor plates of a batch into a view as tagged 2D segments
 * plus section items. batchViewInput gathers the matrices and view axes, projectBarTube and
 * projectAnchorPlateTube turn a part into ring chains held by a ProjectionSet, and
 * buildSilhouettesAndSections makes segments per tag and section items from them. Segments are
 * then merged and section items flattened and finalised, in that order. The HiddenLineMesh is
 * state shared by the tube stage, so a function that is given mesh points sets them on it before
 * projecting a tube. projectBarSections stands apart: it cuts the bars' centre lines with the view
 * plane and needs neither tubes nor mesh.
 */
#include "layout/RebarViewProjection.h"

#include <bit>
#include <cmath>
#include <mutex>

#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "geometry/SingleLine.h"
#include "layout/BarTubeModel.h"
#include "layout/HiddenLineMesh.h"
#include "layout/LineProjection.h"
#include "layout/ProjectionReuseScope.h"
#include "layout/TubeSilhouettes.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "recognition/SegmentProcessor.h"

namespace zel {

using VORN::Matrix4;
using VORN::Quaternion;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Source masks: one bit per source, the running number wrapping from 63 back to 0.
struct TagCounter {
    unsigned next = 0;
    // The remainder keeps the shift below the width of the type, where it is defined. The first
    // source gets bit 0 and the 65th, with next at 64, gets bit 0 again, so a mask names one
    // source only among up to 64.
    uint64_t take() { return uint64_t(1) << (next++ % 64); }
};

// A truss bar that follows an explicit list of path points. The bar model keeps no such list
// apart from its runs, so no truss bar counts as one.
bool followsPointList(const walkingReinforcement&) { return false; }

// The truss bar's component bars, its geometry brought up to date under its own lock first.
std::vector<std::shared_ptr<RebarData>> trussComponents(walkingReinforcement& truss)
{
    // The update comes before the copy so that the list holds the current components. The lock
    // taken next covers just the copying; afterwards the returned shared pointers keep the
    // components alive, but nothing here stops them from being changed.
    truss.updateGeometry();
    std::lock_guard lock(truss.mutex);
    std::vector<std::shared_ptr<RebarData>> out;
    for (const std::shared_ptr<RebarData>& bar : truss.bars)
        if (bar && !bar->removed)
            out.push_back(bar);
    return out;
}

std::vector<std::shared_ptr<walkingReinforcement>> liveTrussBars(const RebarBatch& batch)
{
    std::vector<std::shared_ptr<walkingReinforcement>> out;
    for (const auto& truss : batch.copyWalkingList())
        if (truss && !truss->removed)
            out.push_back(truss);
    return out;
}

// Null and removed bars are left out, so a position in this list can be lower than the bar's
// position in the batch. MeshViewOptions::barIndex counts in this filtered list.
std::vector<std::shared_ptr<RebarData>> liveBars(const RebarBatch& batch)
{
    std::vector<std::shared_ptr<RebarData>> out;
    for (const auto& bar : batch.copyRebarList(true))
        if (bar && !bar->removed)
            out.push_back(bar);
    return out;
}

// Adds every segment of the result to the processor with its tag.
void addSegments(SegmentProcessor& processor, const ProjectionResult& result)
{
    // Points come in pairs, start then end. The first point's tag stands for the pair, and a last
    // point without a partner is dropped.
    const auto& points = *result.segments;
    for (size_t i = 0; i + 1 < points.size(); i += 2)
        processor.addSegment(points[i].point.x, points[i].point.y, points[i + 1].point.x, points[i + 1].point.y,
                             points[i].tag);
}

// Appends to out without clearing it. Both ends of a segment get the same mask, which addSegments
// relies on when it reads only the first of the two.
void writeMerged(SegmentProcessor& processor, std::vector<TaggedPoint>& out)
{
    processor.mergeCollinearSegments(0.0014, 0.0004);
    for (const SegmentProcessor::Segment* s : processor.mergedLines) {
        out.push_back({s->userFlags, Vector2(float(s->x0), float(s->y0))});
        out.push_back({s->userFlags, Vector2(float(s->x1), float(s->y1))});
    }
}

// Neither pointer is null, so callers dereference segments and sections without a check even when
// nothing was projected.
ProjectionResult emptyResult()
{
    return {std::make_shared<std::vector<TaggedPoint>>(), std::make_shared<SectionData>()};
}

// Radius or ratio set to 0 for every section item whose centre a face hides, then compacted.
void dropHiddenSections(SectionData& sections, const ViewPoints& points, const ViewPolygons& faces)
{
    // One covering face is enough, so the search stops at the first. The faces hold indices into
    // points, hence both must come from the same view.
    const auto hidden = [&](const Vector3& centre) {
        for (const PolygonData& face : faces)
            if (isPointHiddenByPolygon(centre, points, face, 1e-4f))
                return true;
        return false;
    };
    for (auto& a : sections.arcs)
        if (hidden(a.centre))
            a.radius = 0;
    for (auto& c : sections.circles)
        if (hidden(c.centre))
            c.radius = 0;
    for (auto& e : sections.ellipses)
        if (hidden(e.centre))
            e.ratio = 0;
    sections.compact();
}

}  // namespace

// Places the batch and expresses the view's axes in the batch's own directions by undoing first
// the view's turn, then the object's. With an unturned view and a batch turned 90 degrees about z,
// viewXAxis becomes (0, -1, 0). The clip flags and the box are not filled in here; callers that
// need them set them afterwards.
TubeViewInput batchViewInput(const RebarBatch& batch, const Matrix4& viewMatrix, const Matrix4* extraMatrix)
{
    TubeViewInput input;
    Vector3 position = Vector3::ZERO, scale(1, 1, 1);
    Quaternion orientation = Quaternion::IDENTITY;
    batch.worldTransform(position, orientation, scale);
    Matrix4 placement;
    placement.makeTransform(position, scale, orientation);
    // The extra matrix stands on the left, so it acts after the batch's own placement. The
    // orientation on the next line must come from this product, or the extra turn would be missing
    // from the axes.
    input.objectMatrix = extraMatrix ? *extraMatrix * placement : placement;
    input.objectOrientation = input.objectMatrix.extractQuaternion();
    input.viewMatrix = viewMatrix;
    input.viewOrientation = viewMatrix.extractQuaternion();
    const Quaternion toBatch = input.objectOrientation.Inverse();
    const Quaternion fromView = input.viewOrientation.Inverse();
    input.depthAxis = toBatch * (fromView * Vector3::UNIT_Z);
    input.viewXAxis = toBatch * (fromView * Vector3::UNIT_X);
    input.viewYAxis = toBatch * (fromView * Vector3::UNIT_Y);
    return input;
}

// Pools the segments of all tags in one processor, so merging runs over the whole set and not tag
// by tag. The result is freshly made and shares nothing with earlier ones.
ProjectionResult buildProjectionResult(const HiddenLineMesh&, ProjectionSet& set)
{
    ProjectionResult result = emptyResult();
    SegmentsByTag byTag;
    buildSilhouettesAndSections(set, byTag, *result.sections);
    SegmentProcessor processor;
    for (const auto& [tag, points] : byTag)
        for (size_t i = 0; i + 1 < points.size(); i += 2)
            processor.addSegment(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, tag);
    writeMerged(processor, *result.segments);
    result.sections->flatten();
    result.sections->finalise();
    return result;
}

namespace {

// What a projection without a hiding mesh reads besides the group: the view, the options and the
// form of the tube stage, bit for bit.
std::vector<uint32_t> reuseKey(const Matrix4& viewMatrix, const MeshViewOptions& options)
{
    std::vector<uint32_t> key;
    // The longest key has 43 words: 16 and 16 for the matrices, 3 for the flags and the index, 8
    // for the two corners.
    key.reserve(48);
    // Comparing bits instead of values means that 0.0 and -0.0 give different keys. That costs at
    // most a repeated projection and can't return the result of another view.
    const auto put = [&](float v) { key.push_back(std::bit_cast<uint32_t>(v)); };
    const auto putMatrix = [&](const Matrix4& m) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                put(m[r][c]);
    };
    putMatrix(viewMatrix);
    // The presence word goes ahead of the optional matrix, so a key without one can't be read as a
    // key with one. The box corners below follow the same pattern.
    key.push_back(options.extraMatrix ? 1u : 0u);
    if (options.extraMatrix)
        putMatrix(*options.extraMatrix);
    // Four switches share one word, one bit each: clipping together with allTrussBars gives 1 + 4
    // = 5. A new option that affects the projection must be added to this key, otherwise a kept
    // result would be returned for a different setting.
    key.push_back(uint32_t(options.clipAtViewPlane) | uint32_t(options.keepFront) << 1 |
                  uint32_t(options.allTrussBars) << 2 | uint32_t(HiddenLineMesh::formerTubeStageOnThisThread) << 3);
    // The value -1 for all bars turns into 0xFFFFFFFF, which no non-negative index can equal.
    key.push_back(uint32_t(options.barIndex));
    for (const auto* corner : {&options.boxMin, &options.boxMax}) {
        key.push_back(corner->has_value() ? 1u : 0u);
        if (*corner)
            for (float v : {(*corner)->x, (*corner)->y, (*corner)->z})
                put(v);
    }
    return key;
}

ProjectionResult projectMeshViewOnce(HiddenLineMesh& mesh, RebarBatch& batch, const Matrix4& viewMatrix,
                                     const MeshViewOptions& options);

}  // namespace

ProjectionResult projectMeshView(HiddenLineMesh& mesh, RebarBatch& batch, const Matrix4& viewMatrix,
                                 const Vector3Array* meshPoints, const IndexArray* meshIndices,
                                 const MeshViewOptions& options)
{
    // Set even when a kept result is returned below, so the mesh is left in the same state either
    // way.
    mesh.setMesh(meshPoints, meshIndices);
    // Reuse is limited to calls without a hiding mesh because the key says nothing about mesh
    // points or indices. Two calls with different meshes would otherwise match.
    ProjectionReuseScope* reuse = meshPoints || meshIndices ? nullptr : ProjectionReuseScope::active();
    if (!reuse)
        return projectMeshViewOnce(mesh, batch, viewMatrix, options);
    std::vector<uint32_t> key = reuseKey(viewMatrix, options);
    ProjectionResult kept;
    if (reuse->find(batch, key, kept)) {
        ++reuse->reused;
        return kept;
    }
    ProjectionResult result = projectMeshViewOnce(mesh, batch, viewMatrix, options);
    reuse->keep(batch, std::move(key), result);
    return result;
}

namespace {

// projectMeshView after the hidden-line mesh is set.
ProjectionResult projectMeshViewOnce(HiddenLineMesh& mesh, RebarBatch& batch, const Matrix4& viewMatrix,
                                     const MeshViewOptions& options)
{
    ProjectionResult result = emptyResult();
    TubeViewInput input = batchViewInput(batch, viewMatrix, options.extraMatrix);
    input.clipAtViewPlane = options.clipAtViewPlane;
    input.keepFront = options.keepFront;
    input.boxMin = options.boxMin;
    input.boxMax = options.boxMax;
    SegmentProcessor processor;
    TagCounter tags;
    // Each bar goes through the whole chain alone and its segments are merged once there; the
    // pooled segments of all bars are merged a second time at the end. The tag must be set before
    // the silhouettes are built, as they are grouped by it.
    const auto projectBar = [&](RebarData& bar, uint64_t tag) {
        ProjectionSet set = projectBarTube(mesh, bar, input);
        set.setTag(tag);
        const ProjectionResult part = buildProjectionResult(mesh, set);
        addSegments(processor, part);
        result.sections->append(*part.sections);
    };
    const auto bars = liveBars(batch);
    for (size_t i = 0; i < bars.size(); ++i) {
        // The tag is taken before the selection test, so a bar keeps its bit whichever bar is
        // asked for: with barIndex 2 the third bar still gets mask 4.
        const uint64_t tag = tags.take();
        // The index is compared unsigned, so a negative value other than -1 matches no bar.
        if (options.barIndex == -1 || size_t(options.barIndex) == i)
            projectBar(*bars[i], tag);
    }
    int trussIndex = 0;
    for (const auto& truss : liveTrussBars(batch)) {
        // Fetched ahead of the selection test, so the geometry of a truss bar is brought up to
        // date even if it is then skipped.
        const std::vector<std::shared_ptr<RebarData>> components = trussComponents(*truss);
        const bool pointList = followsPointList(*truss);
        if (pointList && !options.allTrussBars)
            continue;
        // Truss bars are numbered from 0 on their own, apart from the plain bars. A barIndex of 1
        // therefore picks the second plain bar and the second truss bar.
        const bool selected = options.barIndex == -1 || trussIndex == options.barIndex || pointList;
        ++trussIndex;
        if (!selected)
            continue;
        // Taken once per truss bar, so all its components share a bit. Unlike with plain bars, a
        // truss bar that isn't selected uses up no bit.
        const uint64_t tag = tags.take();
        for (const auto& bar : components)
            projectBar(*bar, tag);
    }
    writeMerged(processor, *result.segments);
    // No flatten here: buildProjectionResult has already flattened the items of every part that
    // was appended.
    result.sections->finalise();
    return result;
}

}  // namespace

ProjectionResult projectMeshViewWithFaces(HiddenLineMesh& mesh, RebarBatch& batch, const Matrix4& viewMatrix,
                                          const Vector3Array* hostPoints,
                                          const VORN::FastArray<PolygonData>* hostPolygons,
                                          const MeshViewOptions& options)
{
    // Without host faces nothing can be cut or hidden, so the plain projection does the work. Its
    // selection is widened to everything to match the path below, which doesn't look at barIndex
    // either.
    if (!hostPoints || !hostPolygons) {
        MeshViewOptions plain = options;
        plain.barIndex = -1;
        plain.allTrussBars = true;
        return projectMeshView(mesh, batch, viewMatrix, nullptr, nullptr, plain);
    }
    TubeViewInput input = batchViewInput(batch, viewMatrix, options.extraMatrix);
    input.clipAtViewPlane = options.clipAtViewPlane;
    input.keepFront = options.keepFront;
    input.boxMin = options.boxMin;
    input.boxMax = options.boxMax;
    ProjectionSet combined;
    TagCounter tags;
    for (const auto& bar : liveBars(batch)) {
        ProjectionSet set = projectBarTube(mesh, *bar, input);
        set.setTag(tags.take());
        combined.append(std::move(set));
    }
    for (const auto& truss : liveTrussBars(batch)) {
        const uint64_t tag = tags.take();
        for (const auto& bar : trussComponents(*truss)) {
            ProjectionSet set = projectBarTube(mesh, *bar, input);
            set.setTag(tag);
            combined.append(std::move(set));
        }
    }
    ViewPoints points;
    ViewPolygons faces;
    std::vector<MeshEdge> unused;
    buildVisibleMeshEdges(*hostPoints, *hostPolygons, viewMatrix, points, faces, unused);
    // A copied polygon shares its plane image with the host's: each view face gets an image of its
    // own, so that the host's stays as it was and no face refreshes another's.
    for (PolygonData& face : faces) {
        face.points2D.reset();
        face.update2DPoints(points);
    }

    // Face cuts: a tube segment that pierces a face ends in a cap lying in the face on either side.
    for (size_t c = 0; c < combined.chains.size(); ++c) {
        // Both loop bounds are read anew on each turn because a cut changes them. The chain is
        // shortened to end in the new cap and the remainder is appended as a chain of its own,
        // which the outer loop reaches later and tests against all faces again.
        for (size_t i = 0; i + 1 < combined.chains[c].size(); ++i) {
            for (const PolygonData& face : faces) {
                // The reference is fetched again for each face, since appending a chain can move
                // the others in memory. The two rings are held by shared pointers, so they survive
                // the resize after a cut.
                RingChain& chain = combined.chains[c];
                const ProjectionArcPtr A = chain[i], B = chain[i + 1];
                Vector3 d = B->position - A->position;
                // Rings at the same place give no direction, so no face can be tested and the
                // segment is left. Written this way the test also catches a length that is not a
                // number.
                const float L = d.length();
                if (!(L > 0))
                    break;
                d = d / L;
                // Cosine between the segment and the face normal. Near 0 the segment runs along
                // the face, and the division below would give a useless distance.
                const float across = d.dotProduct(face.normal);
                if (std::abs(across) < 6e-5f || !face.points2D)
                    continue;
                // Distance along the segment to the face's plane. From z = 0 straight up to a
                // plane at z = 3 it is 3. Hits within 6e-5 of either end are passed over, which
                // also stops a fresh cap from being cut again by its own face.
                const float t = face.normal.dotProduct(face.centroid - A->position) / across;
                if (t < 6e-5f || t > L - 6e-5f)
                    continue;
                const Vector3 hit = A->position + d * t;
                const Vector3 local = face.points2D->toPlane * (hit - face.points2D->origin);
                int count = 0;
                for (const auto& loop : face.points2D->loops2D)
                    if (loop.size() >= 3 && classifyPointToPolygon2D(local.xy(), loop) >= 0)
                        ++count;
                // Even-odd rule: a hit inside the outer loop only counts 1 and cuts, while a hit
                // inside a hole as well counts 2 and passes through.
                if (count % 2 == 0)
                    continue;
                auto Q = std::make_shared<ProjectionData_Arc>();
                Q->setFrame(Vector3::UNIT_Z, face.normal, face.normal, false);
                Q->position = hit;
                // Linear between the two rings: radii 1 and 2, length 10 and a hit at 3 give 1.3.
                Q->radius = A->radius + (B->radius - A->radius) * (t / L);
                Q->tag = A->tag;
                Q->flags |= ProjectionData_Arc::kEndCap;
                Q->updateExtremePoints();
                // The twin is cloned before kJoin is set, so just one of the two caps receives
                // that flag here, depending on whether the segment runs towards positive z.
                ProjectionArcPtr W = cloneRing(*Q);
                (d.z > 0 ? Q : W)->flags |= ProjectionData_Arc::kJoin;
                RingChain rest{W};
                rest.insert(rest.end(), chain.begin() + std::ptrdiff_t(i) + 1, chain.end());
                chain.resize(i + 1);
                chain.push_back(Q);
                combined.chains.push_back(std::move(rest));
            }
        }
    }

    ProjectionResult result = emptyResult();
    SegmentsByTag byTag;
    buildSilhouettesAndSections(combined, byTag, *result.sections);
    for (auto& [tag, segments] : byTag) {
        // The faces index the host's view points: the segments' points go after them.
        ViewPoints indexed = points;
        std::vector<MeshEdge> edges;
        for (size_t k = 0; k + 1 < segments.size(); k += 2) {
            // With 100 view points the first segment becomes the edge 100 to 101. Starting from a
            // fresh copy for each tag keeps the segments of other tags out of the array.
            edges.push_back({int32_t(indexed.size()), int32_t(indexed.size()) + 1});
            indexed.push_back(segments[k]);
            indexed.push_back(segments[k + 1]);
        }
        removeHiddenEdges(indexed, edges, faces, 1e-4f);
        const auto merged = mergeIndexedSegments(indexed, edges);
        for (const Vector2& p : *merged)
            result.segments->push_back({tag, p});
    }
    // Hidden items go first, while their centres are still as the section stage left them and
    // comparable with the faces in depth.
    dropHiddenSections(*result.sections, points, faces);
    result.sections->flatten();
    result.sections->finalise();
    return result;
}

// One input serves every plate, so all of them must belong to the same placement. The pointers are
// dereferenced unchecked and must be non-null and stay valid during the call.
ProjectionResult projectAnchorPlates(HiddenLineMesh& mesh, const std::vector<AnchorPlate*>& plates,
                                     const TubeViewInput& input, const Vector3Array* meshPoints,
                                     const IndexArray* meshIndices)
{
    mesh.setMesh(meshPoints, meshIndices);
    ProjectionSet combined;
    TagCounter tags;
    for (AnchorPlate* plate : plates) {
        ProjectionSet set = projectAnchorPlateTube(mesh, *plate, input);
        set.setTag(tags.take());
        combined.append(std::move(set));
    }
    return buildProjectionResult(mesh, combined);
}

ProjectionResult projectObject(HiddenLineMesh& mesh, RebarBatch& batch, const Matrix4& viewMatrix,
                               const Vector3Array* meshPoints, const IndexArray* meshIndices,
                               const MeshViewOptions& options)
{
    TubeViewInput input = batchViewInput(batch, viewMatrix, options.extraMatrix);
    input.clipAtViewPlane = options.clipAtViewPlane;
    input.keepFront = options.keepFront;
    input.boxMin = options.boxMin;
    input.boxMax = options.boxMax;
    std::vector<AnchorPlate*> plates;
    const auto bars = batch.copyRebarList(true);
    for (const auto& bar : bars) {
        if (!bar)
            continue;
        for (const std::shared_ptr<AnchorPlate>& plate : {bar->startPlate, bar->endPlate})
            if (plate && !plate->removed)
                plates.push_back(plate.get());
    }
    return projectAnchorPlates(mesh, plates, input, meshPoints, meshIndices);
}

// Only section circles are produced; the segments stay empty. In view coordinates the cutting
// plane is z = 0, and a circle is added wherever a bar's centre line meets it.
ProjectionResult projectBarSections(RebarBatch& batch, const Matrix4& viewMatrix, const std::optional<Vector3>& boxMin,
                                    const std::optional<Vector3>& boxMax)
{
    ProjectionResult result = emptyResult();
    Vector3 position = Vector3::ZERO, scale(1, 1, 1);
    Quaternion orientation = Quaternion::IDENTITY;
    batch.worldTransform(position, orientation, scale);
    Matrix4 placement;
    placement.makeTransform(position, scale, orientation);
    const Matrix4 matrix = viewMatrix * placement;
    std::optional<Vector3> lo, hi;
    // The box counts only if both corners are given. Turning into the view can swap smaller and
    // larger coordinates, so they are sorted per axis: (5, 0) and (1, 4) become (1, 0) and (5, 4).
    if (boxMin && boxMax) {
        const Vector3 a = matrix * *boxMin, b = matrix * *boxMax;
        lo = a;
        lo->makeFloor(b);
        hi = a;
        hi->makeCeil(b);
    }
    SectionData& sections = *result.sections;
    const auto addCircle = [&](const Vector3& centre, float radius) {
        // Only x and y are tested, with the border counted as inside.
        if (lo && !(centre.x >= lo->x && centre.x <= hi->x && centre.y >= lo->y && centre.y <= hi->y))
            return;
        SectionData::Circle circle;
        circle.centre = centre;
        circle.radius = radius;
        sections.circles.push_back(circle);
    };
    const auto sectionOf = [&](RebarData& bar) {
        for (SingleLine& line : bar.shapeCaches().lines) {
            const float radius = line.sweepRadius != 0 ? line.sweepRadius : bar.radius;
            // The arc caches are built before the line is tessellated. This works on the bar's own
            // cached lines, not on copies.
            if (line.hasArcEdges())
                line.buildArcCaches();
            std::vector<Vector3> points = line.getTessellatedPoints(6);
            for (Vector3& p : points)
                p = matrix * (p + bar.offset);
            for (size_t i = 0; i < points.size(); ++i) {
                // Point 0 pairs with the last point, an edge that exists only in a closed line.
                if (i == 0 && !line.closed)
                    continue;
                const Vector3& q = points[i];
                const Vector3& p = points[i == 0 ? points.size() - 1 : i - 1];
                // A depth of exactly 0 counts as reaching the plane, so both edges that meet in
                // such a vertex pass this test.
                if (!((q.z <= 0 && 0 <= p.z) || (q.z >= 0 && 0 >= p.z)))
                    continue;
                // After the test above, equal depths can only both be 0, so this branch also keeps
                // the division below from being 0 by 0.
                if (q.z == p.z) {
                    // The edge lies in the view plane: no single crossing; both ends are cut.
                    addCircle(p, radius);
                    addCircle(q, radius);
                    continue;
                }
                // Linear crossing: from p at depth 2 to q at depth -6 the factor is -2 / -8 =
                // 0.25, a quarter of the way from p.
                addCircle(p + (q - p) * (-p.z / (q.z - p.z)), radius);
            }
        }
    };
    for (const auto& bar : liveBars(batch))
        sectionOf(*bar);
    for (const auto& truss : liveTrussBars(batch))
        for (const auto& bar : trussComponents(*truss))
            sectionOf(*bar);
    sections.flatten();
    sections.finalise();
    return result;
}

std::shared_ptr<std::vector<Vector2>> mergeIndexedSegments(const VORN::FastArray<Vector3>& points,
                                                           const std::vector<MeshEdge>& pairs)
{
    std::vector<Vector2> flat;
    flat.reserve(pairs.size() * 2);
    for (const MeshEdge& e : pairs) {
        // An edge with a negative first index is taken as dropped and adds nothing. Depth is left
        // behind here, so any hiding must be done before this call.
        if (e.first < 0)
            continue;
        flat.push_back(points[size_t(e.first)].xy());
        flat.push_back(points[size_t(e.second)].xy());
    }
    return mergeSegments2D(flat);
}

namespace {

// The unit circle at 16 steps, built once.
const std::vector<Vector3>& unitCirclePoints()
{
    static const std::vector<Vector3> points = [] {
        std::vector<Vector3> out;
        for (int k = 0; k < 16; ++k) {
            const float a = float(k) * 2.0f * 3.14159265358979323846f / 16.0f;
            out.emplace_back(std::cos(a), std::sin(a), 0.0f);
        }
        return out;
    }();
    return points;
}

}  // namespace

// Fills output with one merged segment list per entry, keyed by the entry's position, and the
// body's outline under -1, a key no position can take. An entry that yields no segments gets no
// key.
void projectRebarView(HiddenLineMesh& mesh, const Vector3Array& bodyPoints,
                      const VORN::FastArray<PolygonData>& bodyPolygons, const Matrix4& viewMatrix,
                      const std::vector<RebarViewEntry>& entries,
                      std::map<int64_t, std::shared_ptr<std::vector<Vector2>>>& output, SectionData& sections,
                      const Vector3Array* meshPoints, const IndexArray* meshIndices)
{
    mesh.setMesh(meshPoints, meshIndices);
    ViewPoints bodyView;
    ViewPolygons faces;
    std::vector<MeshEdge> outline;
    buildVisibleMeshEdges(bodyPoints, bodyPolygons, viewMatrix, bodyView, faces, outline);

    ProjectionSet combined;
    for (size_t k = 0; k < entries.size(); ++k) {
        const RebarViewEntry& entry = entries[k];
        // A skipped entry still uses up its number, so the keys in output keep matching positions
        // in entries.
        if (!entry.batch)
            continue;
        const TubeViewInput input = batchViewInput(*entry.batch, viewMatrix, &entry.extraMatrix);
        const auto take = [&](ProjectionSet&& set) {
            // The tag here is the plain position, not a bit mask: entry 3 has tag 3. Bars, plates,
            // pipes and truss components of an entry share it and end up in the same list.
            set.setTag(uint64_t(k));
            combined.append(std::move(set));
        };
        for (const auto& bar : liveBars(*entry.batch)) {
            take(projectBarTube(mesh, *bar, input));
            for (const auto& [wanted, plate] : {std::pair{entry.startPlates != 0, bar->startPlate},
                                                std::pair{entry.endPlates != 0, bar->endPlate}}) {
                if (!wanted || !plate || plate->removed)
                    continue;
                take(projectAnchorPlateTube(mesh, *plate, input));
                // A plate's pipes are projected as bars, and only if the plate itself is wanted
                // and not removed.
                for (const auto& pipe : {plate->nearPipe, plate->farPipe})
                    if (pipe)
                        take(projectBarTube(mesh, *pipe, input));
            }
        }
        for (const auto& truss : liveTrussBars(*entry.batch))
            for (const auto& bar : trussComponents(*truss))
                take(projectBarTube(mesh, *bar, input));
    }
    SegmentsByTag byTag;
    buildSilhouettesAndSections(combined, byTag, sections);

    // The bars as occluders: a disc for every end cap, a face for every tube quad.
    ViewPoints occluderPoints;
    ViewPolygons occluders;
    // Every face gets corner points of its own, even where neighbours touch. The points must be
    // stored before the centroid and normal are worked out from them. Quads are split into
    // triangles 0-1-2 and 0-2-3; discs get none here.
    const auto addFace = [&](const std::vector<Vector3>& corners) {
        PolygonData face;
        VORN::FastArray<int> loop;
        for (const Vector3& p : corners) {
            loop.push_back(int(occluderPoints.size()));
            occluderPoints.push_back(p);
        }
        face.loops.push_back(loop);
        face.updateCentroidAndNormal(occluderPoints);
        if (corners.size() == 4)
            face.triangles = VORN::FastArray<int>{loop[0], loop[1], loop[2], loop[0], loop[2], loop[3]};
        occluders.push_back(face);
    };
    for (const RingChain& chain : combined.chains)
        for (const ProjectionArcPtr& ring : chain) {
            if (!(ring->flags & ProjectionData_Arc::kEndCap))
                continue;
            const Quaternion turn = Vector3::UNIT_Z.getRotationTo(ring->normal);
            std::vector<Vector3> disc;
            for (const Vector3& u : unitCirclePoints())
                disc.push_back(turn * (u * std::abs(ring->radius)) + ring->position + Vector3(0, 0, 0.001f));
            addFace(disc);
        }
    // Four consecutive points form a quad, and an incomplete group at the end is ignored.
    for (size_t k = 0; k + 3 < combined.occluders.size(); k += 4)
        addFace({combined.occluders[k], combined.occluders[k + 1], combined.occluders[k + 2], combined.occluders[k + 3]});

    // The occluders index their own points: they go after the body's, the loops shifted.
    const bool former = HiddenLineMesh::formerTubeStageOnThisThread;
    // With 8 body points, occluder index 5 becomes 13. The shift is applied to copies, so the
    // original loops can be shifted again without adding up.
    const int shift = int(bodyView.size());
    const auto withOccluderPoints = [&] {
        ViewPoints points = bodyView;
        points.reserve(bodyView.size() + occluderPoints.size());
        for (const Vector3& p : occluderPoints)
            points.push_back(p);
        return points;
    };
    const auto shiftedOccluders = [&] {
        ViewPolygons shifted = occluders;
        for (PolygonData& face : shifted)
            for (auto& loop : face.loops)
                for (int& i : loop)
                    i += shift;
        return shifted;
    };
    // The same for every group: built once (the former form built them again for each).
    const ViewPoints basePoints = former ? ViewPoints() : withOccluderPoints();
    const ViewPolygons baseShifted = former ? ViewPolygons() : shiftedOccluders();

    // Body outline behind the bars.
    {
        ViewPoints points = former ? withOccluderPoints() : basePoints;
        const ViewPolygons shifted = former ? shiftedOccluders() : ViewPolygons();
        removeHiddenEdges(points, outline, former ? shifted : baseShifted, 1e-4f);
        output[-1] = mergeIndexedSegments(points, outline);
    }
    for (auto& [tag, segments] : byTag) {
        // A copy for each group, because its segments are appended. The body's and the occluders'
        // points keep their places in front, so the face indices stay valid.
        ViewPoints points = former ? withOccluderPoints() : basePoints;
        std::vector<MeshEdge> edges;
        edges.reserve(segments.size() / 2);
        points.reserve(points.size() + segments.size());
        for (size_t k = 0; k + 1 < segments.size(); k += 2) {
            edges.push_back({int32_t(points.size()), int32_t(points.size()) + 1});
            points.push_back(segments[k]);
            points.push_back(segments[k + 1]);
        }
        removeHiddenEdges(points, edges, faces, 1e-4f);
        const ViewPolygons shifted = former ? shiftedOccluders() : ViewPolygons();
        // The second pass works on what the body faces left visible. It uses the larger distance,
        // 0.005 instead of 1e-4, against the tubes from which the segments themselves were taken.
        removeHiddenEdges(points, edges, former ? shifted : baseShifted, 0.005f);
        output[int64_t(tag)] = mergeIndexedSegments(points, edges);
    }
    // Section items are tested against the body's faces only; the bars' own discs and quads don't
    // hide them.
    dropHiddenSections(sections, bodyView, faces);
    sections.flatten();
    sections.finalise();
}

}  // namespace zel
