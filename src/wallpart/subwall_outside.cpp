/*
 * Builds, stores and shows the outer facing of a wall. The body is extruded from the face
 * profiles, welded into one mesh and then cut along its lower and upper outer edges; the weld must
 * come first, because the cut finds those edges by vertex indices that two faces share. Settings
 * edits go through applySettings, which records undo state, marks the bars dirty and flags the
 * wall for regeneration. The three bar batches may be null until they are loaded or generated.
 */
#include "wallpart/subwall_outside.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "rebar/AnchorPlateBatch.h"
#include "rebar/RebarBatch.h"
#include "render/DynamicRenderable.h"
#include "vorn/core/VisibilityFlags.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/SettingsLegacyRecords.h"
#include "wallpart/WallPartBodyMesh.h"
#include "wallpart/WallPartRecordIO.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outsideSetting2.h"

namespace zel {

subwall_outside::subwall_outside()
{
    kind = kOutside;
    setSecondCustomColour({0.85882354f, 0.7411765f, 0.5647059f});
    setCustomColour({0.85882354f / 2, 0.7411765f / 2, 0.5647059f / 2});
    colourFlags |= 0x1;
    updateColours();
    outsideSetting = std::make_shared<subwall_outsideSetting2>();
}

subwall_outside::~subwall_outside() { outsideSetting.reset(); }

// The sequence is the format: load reads opening text, base, settings, three batches and closing
// text in this order, so a field added here needs a matching read there.
void subwall_outside::save(ArchiveWriter& w) const
{
    w.writeString("[SWO]");
    saveBase(w);
    outsideSetting->save(w);
    saveRebarBatchSlot(w, "[ve]", ve);
    saveRebarBatchSlot(w, "[hor]", hor);
    saveRebarBatchSlot(w, "[re]", re);
    w.writeString("[EWO]");
}

bool subwall_outside::load(Loader& l, int32_t version)
{
    // Records below 290 are read without marker texts or facing settings, so outsideSetting keeps
    // the values it already has.
    if (version < 290) {
        loadBase(l, version);
        const int32_t legacy = wallrec::readI(l);
        // In versions 226 to 289 a nonzero value is followed by six floats, read and dropped so
        // that the reader stands at the next field.
        if (legacy != 0 && version > 225)
            for (int i = 0; i < 6; ++i)
                wallrec::readF(l);
        if (layerColours) {
            loadRebarBatchSlot(ve, 7, l, version);
            loadRebarBatchSlot(hor, 6, l, version);
            loadRebarBatchSlot(re, 6, l, version);
        }
        return true;
    }
    wallrec::readText(l);
    loadBase(l, version);
    outsideSetting->load(l, version);
    loadRebarBatchSlot(ve, 7, l, version);
    loadRebarBatchSlot(hor, 6, l, version);
    loadRebarBatchSlot(re, 6, l, version);
    wallrec::readText(l);
    return true;
}

// Null pointers are passed on for batches that do not exist yet, so callers must test each entry.
void subwall_outside::collectRebarBatches(std::vector<RebarBatch*>& out) const { out.insert(out.end(), {ve, hor, re}); }

bool subwall_outside::applySettings(const subwall_outsideSetting2& values, UndoBase*& group)
{
    if (values.equals(*outsideSetting))
        return false;
    // Both undo records are taken before the assignment below, or they would hold the new values.
    recordWallRegenerationUndo(group);
    recordStateUndo(group);
    *outsideSetting = values;
    outsideSetting->dirtyIndex = -1;
    markBarsDirty();
    if (std::shared_ptr<Wall_prefab3D> wall = owningWall())
        wall->raiseRegenerationFlag();
    return true;
}

// ---- body -----------------------------------------------------------------------------------------

void subwall_outside::updateRenderData()
{
    if (!dirtyFlags[2])
        return;
    // Cleared ahead of the early exits, so an empty or detached facing is not worked through again
    // until something marks it dirty.
    dirtyFlags[2] = 0;
    MoveableMesh& body = *bodyMesh;
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if ((size.x == 0 && size.y == 0 && size.z == 0) || !wall || !wall->mainSetting) {
        body.clear();
        return;
    }
    const float T = size.z;
    bool first = true;
    for (const auto& profile : wallPartFaceRegion(*this, 32, false))
        addBodyPrism(body, first, profile, VORN::Vector3::ZERO, -T / 2, T / 2, 3);
    if (first) {
        body.clear();
        return;
    }
    // The pieces share their corners from here on, so that the joint's vertices are one each.
    body.weldVertices();
    body.removeUnusedVertices();
    body.updatePolygonNormals();
    // These lists hold polygon indices of the faces at y = 0, z = -T/2 and y = size.y. They stay
    // valid through both cuts because cutJointKey appends polygons and removes none.
    const std::vector<int> bottom = body.findPolygonsOnPlane(VORN::Vector3::ZERO, VORN::Vector3::UNIT_Y, 0);
    const std::vector<int> outer = body.findPolygonsOnPlane(VORN::Vector3(0, 0, -T / 2), VORN::Vector3::UNIT_Z, 0);
    const std::vector<int> top = body.findPolygonsOnPlane(size, VORN::Vector3::UNIT_Y, 0);
    cutJointKey(bottom, outer, false);
    cutJointKey(top, outer, true);
    finishSolidMesh(body);
}

void subwall_outside::cutJointKey(const std::vector<int>& faces, const std::vector<int>& outerFace, bool top)
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting)
        return;
    const subwall_mainSetting& m = *wall->mainSetting;
    const float k = m.outSideWall_mKeyPointHeight, w1 = m.keyStepWidth, w2 = m.keyInnerWidth, T = size.z;
    MoveableMesh& mesh = *bodyMesh;
    auto& positions = *mesh.positions;
    auto& polygons = *mesh.polygons;
    auto firstLoopHas = [&](int polygon, int v) {
        const auto& loops = polygons[size_t(polygon)].loops;
        return !loops.empty() && std::find(loops[0].begin(), loops[0].end(), v) != loops[0].end();
    };
    // 1. The vertices where a horizontal face meets the outer face.
    std::vector<int> edge;
    for (int f : faces)
        for (int b : outerFace) {
            if (polygons[size_t(f)].loops.empty())
                continue;
            for (int v : polygons[size_t(f)].loops[0])
                if (firstLoopHas(b, v))
                    edge.push_back(v);
        }
    if (edge.empty())
        return;
    std::sort(edge.begin(), edge.end(), [&](int a, int b) { return positions[size_t(a)].x < positions[size_t(b)].x; });
    // 2. Each gets a step vertex and a seat vertex, and itself moves down by the key height.
    std::map<int, std::pair<int, int>> extra;  // v -> (s_v, t_v)
    for (int v : edge) {
        // Copied, not referenced: the two push_back calls may move the vertex array.
        const VORN::Vector3 p = positions[size_t(v)];
        const int s = int(positions.size());
        positions.push_back(VORN::Vector3(p.x, p.y - k, p.z + w1));
        positions.push_back(VORN::Vector3(p.x, p.y, p.z + T - w2));
        extra[v] = {s, s + 1};
        positions[size_t(v)].y = p.y - k;
    }
    // 3. The end faces take the step profile.
    const std::vector<int> inFaces = faces, inOuter = outerFace;
    auto listed = [](const std::vector<int>& list, int i) { return std::find(list.begin(), list.end(), i) != list.end(); };
    for (int v : edge) {
        const auto [s, t] = extra[v];
        for (size_t i = 0; i < polygons.size(); ++i) {
            if (listed(inFaces, int(i)) || listed(inOuter, int(i)) || polygons[i].loops.empty())
                continue;
            auto& loop = polygons[i].loops[0];
            const auto at = std::find(loop.begin(), loop.end(), v);
            if (at == loop.end())
                continue;
            const size_t n = loop.size(), iv = size_t(at - loop.begin());
            // The new points belong on the side of v that leads to the horizontal face. With p on
            // that face, the loop [p, v, q] becomes [v, q, p, t, s], which runs p, t, s, v when
            // read cyclically; otherwise it becomes [q, p, v, s, t]. Both keep the winding.
            const int p = loop[(iv + n - 1) % n];
            bool predecessorOnFace = false;
            for (int f : inFaces)
                predecessorOnFace = predecessorOnFace || firstLoopHas(f, p);
            VORN::FastArray<int> rewritten;
            if (predecessorOnFace) {
                for (size_t j = 0; j < n; ++j)
                    rewritten.push_back(loop[(iv + j) % n]);
                rewritten.push_back(t);
                rewritten.push_back(s);
            } else {
                for (size_t j = 1; j <= n; ++j)
                    rewritten.push_back(loop[(iv + j) % n]);
                rewritten.push_back(s);
                rewritten.push_back(t);
            }
            loop = std::move(rewritten);
        }
    }
    // 4. The horizontal faces now end at the seat.
    for (int f : inFaces)
        for (auto& loop : polygons[size_t(f)].loops)
            for (int& i : loop)
                if (auto it = extra.find(i); it != extra.end())
                    i = it->second.second;
    // 5. The step face and the sloped face of each horizontal edge run, turned out of the body.
    const float wanted = top ? 1.0f : -1.0f;
    // Sorted by x, the vertices pair up as run ends. Bottom vertices at x = 0, 1, 2 and 4, with a
    // door from 1 to 2, give the runs 0 to 1 and 2 to 4 and leave the door free.
    for (size_t i = 0; i + 1 < edge.size(); i += 2) {
        const int a = edge[i], b = edge[i + 1];
        const auto [sa, ta] = extra[a];
        const auto [sb, tb] = extra[b];
        for (const std::array<int, 4>& quad : {std::array<int, 4>{a, sa, sb, b}, std::array<int, 4>{sa, ta, tb, sb}}) {
            PolygonData polygon;
            VORN::FastArray<int> loop;
            for (int q : quad)
                loop.push_back(q);
            const VORN::Vector3 n = PolygonData::computeLoopNormal(loop, positions);
            if (n.y * wanted < 0)
                std::reverse(loop.begin(), loop.end());
            polygon.loops.push_back(std::move(loop));
            polygons.push_back(std::move(polygon));
        }
    }
}

uint32_t subwall_outside::updateVisibilityMask(uint32_t viewMask, bool recurse)
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall)
        return 0;
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    const uint64_t display = manager ? manager->viewFlags : 0;
    // hideBars counts only while bit 35 of the view flags is set; otherwise the bars ignore it.
    const bool barsShown = !(display & (uint64_t(1) << 35)) || wall->hideBars == 0;
    const uint32_t mask = BaseObject::updateVisibilityMask(viewMask, recurse);
    const bool main = (display & 0x80000) != 0;
    const bool overlay = main && (display & 0x800000) != 0;
    constexpr uint32_t user = VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;
    auto apply = [&](DynamicRenderable* r, bool shown) {
        // Replaces the bits covered by the reserved mask and keeps the renderable's other flags.
        if (r)
            r->setVisibilityFlags((r->getVisibilityFlags() & ~user) | ((shown ? mask : 0) & user));
    };
    apply(lineRenderable, main);
    apply(highlightLineRenderable, main);
    apply(faceRenderable, overlay);
    apply(seeThroughFaceRenderable, overlay);
    for (RebarBatch* batch : {ve, hor, re})
        if (batch) {
            // The batch is updated even when its bars are hidden; the flags set next then override
            // the result with zero.
            const uint32_t v = batch->updateVisibilityMask(viewMask, false);
            batch->setVisibilityFlags(main && barsShown ? v : 0);
        }
    return mask;
}

}  // namespace zel
