/*
 * Finds the run of link segments around a part and lets the run's leader build concrete and bars
 * for the whole run. Both collision updates lay pending bars first, then have the leader rebuild
 * its body mesh and publish it, while other parts publish empty shapes. The dirty flags decide
 * what is rebuilt, and each is dropped when its step runs. applyLinkSetting edits the settings
 * record and marks the run's bars, and save and load must keep the same slot order.
 */
#include "wallpart/subwall_link_base.h"

#include <algorithm>

#include "foundation/ArchiveWriter.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "render/DynamicRenderable.h"
#include "render/MeshArrays.h"
#include "vorn/core/VisibilityFlags.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartBodyMesh.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"
#include "foundation/Loader.h"
#include "rebar/AnchorPlateBatch.h"
#include "rebar/RebarBatch.h"
#include "wallpart/SettingsLegacyRecords.h"
#include "wallpart/WallPartRecordIO.h"
#include "wallpart/subwall_linkSetting2.h"

namespace zel {

// ---- the link run -------------------------------------------------------------------------------------

namespace {

// Only the first entry of the segment decides. An empty segment, or one whose first entry is null,
// is not headed by a link part, even if a link part follows later in the list.
bool headedByLink(const WallSegment& segment)
{
    return !segment.parts.empty() && segment.parts.front() && isLinkKind(segment.parts.front()->kind);
}

}  // namespace

// Walks left from this part's own segment, which is taken without a test. Gives -1 without a wall
// or a segment index.
int32_t subwall_base::linkRunBegin() const
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const int32_t i = segmentIndex();
    if (!wall || i < 0)
        return -1;
    int32_t begin = i;
    for (int32_t s = i - 1; s >= 0; --s) {
        const WallSegment& segment = *wall->segments[size_t(s)];
        // An empty segment neither ends the run nor becomes its start. With link, empty, link and
        // this part in segment 2, segment 1 is passed over and the result is 0.
        if (segment.parts.empty())
            continue;
        if (!headedByLink(segment))
            break;
        begin = s;
    }
    return begin;
}

// Gives the index one past the run's last link segment, so callers loop while s < end. If this
// part is in segment 2, 3 is empty, 4 is headed by a link part and 5 by another kind, the result
// is 5. Empty segments after the last link segment stay outside.
int32_t subwall_base::linkRunEnd() const
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const int32_t i = segmentIndex();
    if (!wall || i < 0)
        return -1;
    int32_t last = i;
    for (size_t s = size_t(i) + 1; s < wall->segments.size(); ++s) {
        const WallSegment& segment = *wall->segments[s];
        if (segment.parts.empty())
            continue;
        if (!headedByLink(segment))
            break;
        last = int32_t(s);
    }
    return last + 1;
}

subwall_base* subwall_base::linkRunLeader() const
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const int32_t begin = linkRunBegin();
    if (!wall || begin < 0)
        return nullptr;
    // A segment may hold other kinds as well, so the first link part in list order is picked. Null
    // is possible, and callers must test for it.
    for (subwall_base* part : wall->segments[size_t(begin)]->parts)
        if (part && isLinkKind(part->kind))
            return part;
    return nullptr;
}

// ---- object ---------------------------------------------------------------------------------------------


subwall_link_base::subwall_link_base()
{
    setCustomColour({0.1f, 0.24313725f, 0.2647059f});
    setSecondCustomColour({0.2f, 0.4862745f, 0.5294118f});
    updateColours();
    // The getters, save, load and applyLinkSetting dereference this pointer without a test, so it
    // must stay set for the life of the part.
    linkSetting = std::make_shared<subwall_linkSetting2>();
}

subwall_link_base::~subwall_link_base() = default;

void subwall_link_base::markRenderDataDirty()
{
    subwall_base* leader = linkRunLeader();
    if (!leader)
        return;
    // The run's mesh belongs to the leader, so a change to this part must mark both. The qualified
    // call marks the leader directly, without its override searching the run again.
    BaseObject::markRenderDataDirty();
    if (leader != this)
        leader->BaseObject::markRenderDataDirty();
}

void subwall_link_base::updateCollisionData()
{
    // A removed part returns before its flags are touched, so they stay raised.
    if (stateFlags & kRemoved)
        return;
    layPendingBars();
    if (dirtyFlags[0]) {
        dirtyFlags[0] = 0;
        // updateRenderData must come first, because the bounds and arrays passed on below are read
        // from the mesh it rebuilds.
        if (linkRunLeader() == this) {
            updateRenderData();
            attachToScene();
            setCollisionMesh(bodyMesh->bounds, bodyMesh->positions, bodyMesh->edges, nullptr);
        } else {
            // The leader's mesh already covers this part, so an empty box and empty arrays replace
            // whatever shape the part had as a leader.
            setCollisionMesh(VORN::Aabb::BOX_NULL, std::make_shared<Vector3Array>(), std::make_shared<IndexArray>(),
                             nullptr);
        }
    }
}

// The triangle counterpart of updateCollisionData. It has its own flag, so running one of the two
// does not use up the other's update.
void subwall_link_base::updateCollisionDataEx()
{
    if (stateFlags & kRemoved)
        return;
    layPendingBars();
    if (dirtyFlags[1]) {
        dirtyFlags[1] = 0;
        if (linkRunLeader() == this) {
            updateRenderData();
            attachToScene();
            setCollisionMeshEx(bodyMesh->bounds, bodyMesh->positions, bodyMesh->polygonNormals, bodyMesh->triangles,
                               bodyMesh->trianglePolygons);
        } else {
            setCollisionMeshEx(VORN::Aabb::BOX_NULL, std::make_shared<Vector3Array>(), std::make_shared<Vector3Array>(),
                               std::make_shared<IndexArray>(), std::make_shared<IndexArray>());
        }
    }
}

void subwall_link_base::updateRenderData()
{
    if (!dirtyFlags[2])
        return;
    // The flag drops before the wall and leader tests, so a part that is not the leader uses it up
    // without building anything.
    dirtyFlags[2] = 0;
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting || linkRunLeader() != this)
        return;
    const subwall_mainSetting& m = *wall->mainSetting;
    const int32_t T = m.wallPrefabType;
    MoveableMesh& body = *bodyMesh;
    body.clear();
    const int32_t begin = linkRunBegin(), end = linkRunEnd();
    const std::shared_ptr<MultiLine> profile = wall->sectionProfile();
    // A missing profile counts as zero layers and leads to the plain boxes below.
    const size_t layers = profile ? profile->lines.size() : 0;
    // The mesh is built relative to the leader. With the leader at x = 2, a part at x = 5 starts
    // at d.x = 3.
    const VORN::Vector3 lead = getPosition();
    std::vector<subwall_base*> parts;
    for (int32_t s = begin; s < end; ++s)
        for (subwall_base* part : wall->segments[size_t(s)]->parts)
            if (part && isLinkKind(part->kind))
                parts.push_back(part);
    // Stays true until a shape is added, and finishBodyMesh is then skipped at the end, so an
    // empty mesh is never finished.
    bool first = true;
    // Plain boxes do when there are no two profile lines to follow, or when the wall has neither
    // outline lines nor a height difference of the outside panel.
    if (layers < 2 || (wall->outlineLines.empty() && m.outSidePanelHeightDifference == 0.0f)) {
        for (subwall_base* part : parts) {
            const VORN::Vector3 d = part->getPosition() - lead;
            const float l = part->size.x, h = part->size.y, t = part->size.z;
            if (l <= 0 || h <= 0 || t <= 0)
                continue;
            if (T == 1) {
                // A cavity wall's concrete is its two skins.
                const float E = m.outsidePanelThickness;
                // With t = 0.2 and E = 0.05 this skin spans z from -0.1 to -0.05 and the next one
                // from 0.05 to 0.1. An outside component leaves only the second.
                if (!m.haveOutsideComponent)
                    appendBoxMesh(body, first, VORN::Vector3(d.x, d.y, -t / 2), VORN::Vector3(d.x + l, d.y + h, E - t / 2));
                appendBoxMesh(body, first, VORN::Vector3(d.x, d.y, t / 2 - E), VORN::Vector3(d.x + l, d.y + h, t / 2));
            } else {
                appendBoxMesh(body, first, VORN::Vector3(d.x, d.y, -t / 2), VORN::Vector3(d.x + l, d.y + h, t / 2));
            }
        }
    } else {
        // Rectangles are left, top, right, bottom in wall coordinates: a part at (1, 0.5) sized 2
        // by 0.4 gives (1, 0.9, 3, 0.5). The shift below moves the resulting outlines to the
        // leader's origin.
        std::vector<Wall_prefab3D::Rect> rects;
        for (subwall_base* part : parts) {
            const VORN::Vector3 p = part->getPosition();
            rects.emplace_back(p.x, p.y + part->size.y, p.x + part->size.x, p.y);
        }
        const VORN::Vector2 shift(-lead.x, -lead.y);
        const auto inner = wall->partOutlines(rects, 16, shift);
        const auto outer = wall->partOutlines(rects, 32, shift);
        const SingleLine& l0 = profile->lines[0];
        const SingleLine& l1 = profile->lines[1];
        for (const auto& region : outer)
            addBodyPrism(body, first, region, VORN::Vector3::ZERO, l0.vertices.front().z, l0.vertices.back().z,
                         T == 1 ? 3 : 1);
        for (const auto& region : inner)
            addBodyPrism(body, first, region, VORN::Vector3::ZERO, l1.vertices.front().z, l1.vertices.back().z,
                         T == 1 ? 3 : 2);
        if (!first && T != 1)
            addLayerStepFaces(body, outer, inner, l0.vertices.back().z);
    }
    if (!first)
        finishBodyMesh(body);
}

uint32_t subwall_link_base::updateVisibilityMask(uint32_t viewMask, bool recurse)
{
    // The base call runs even when the bar groups report no wall and its mask is replaced by 0.
    const uint32_t mask = subwall_base::updateVisibilityMask(viewMask, recurse);
    const bool hasWall = showBarGroups(viewMask, recurse,
                                       {{verticalBars, 0x10000}, {bottomBars, 0x10000}, {horizontalBars, 0x20000},
                                        {conBars, 0x20000}, {conRoundBars, 0x20000}, {shroudBars, 0x40000}});
    return hasWall ? mask : 0;
}

void subwall_link_base::markBarsDirty()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const int32_t begin = linkRunBegin(), end = linkRunEnd();
    if (!wall || begin < 0)
        return;
    wall->markPartBarsDirty();
    // The leader lays bars for the whole run, so a change in one part concerns them all. The other
    // parts are marked too, so that their own bar pass empties their groups.
    for (int32_t s = begin; s < end && size_t(s) < wall->segments.size(); ++s)
        for (subwall_base* part : wall->segments[size_t(s)]->parts) {
            if (!part || !isLinkKind(part->kind))
                continue;
            part->barsDirty = part->stageDirty1 = part->stageDirty2 = part->stageDirty3 = part->stageDirty4 = 1;
            if (std::shared_ptr<Wall_prefab3D> owner = part->owningWall()) {
                owner->regenFlags[13] = 1;
                owner->regenFlags[14] = 1;
            }
        }
}

std::pair<float, float> subwall_link_base::getBarZone(int mode) const
{
    const subwall_base* leader = linkRunLeader();
    if (!leader)
        return {0.0f, 0.0f};
    // The qualified call is required: the leader is its own leader, so a virtual call would come
    // back here without end.
    return leader->subwall_base::getBarZone(mode);
}

void subwall_link_base::generateRebars()
{
    if (linkRunLeader() == this) {
        updateVerticalBars();
        updateHorizontalBars();
        updateOpeningBars();
        updateTieBars();
        return;
    }
    for (RebarBatch* batch : {verticalBars, bottomBars, horizontalBars, conBars, conRoundBars, shroudBars})
        if (batch)
            batch->clear();
    // The stage functions do not run for this part, so the flags they would drop are dropped here.
    stageDirty1 = stageDirty2 = stageDirty3 = 0;
}

bool subwall_link_base::applyLinkSetting(const subwall_linkSetting2& value, UndoBase*& group)
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    // The comparison goes through near for the floats, so a change within its tolerance counts as
    // none and records no undo step.
    if (!wall || value.equals(*linkSetting))
        return false;
    // Both undo records must be taken before the first field is written, or they would hold the
    // new values.
    recordWallRegenerationUndo(group);
    recordStateUndo(group);
    // The fields are copied into the existing record, so anyone sharing the pointer sees the edit.
    // dirtyIndex is reset and not copied.
    subwall_linkSetting2& s = *linkSetting;
    s.verticalRebar_link_Radius = value.verticalRebar_link_Radius;
    s.verticalRebar_link_Spacing = value.verticalRebar_link_Spacing;
    s.horizonRebar_link_Radius = value.horizonRebar_link_Radius;
    s.horizonRebar_link_Spacing = value.horizonRebar_link_Spacing;
    s.horizonRebar_link_HoleDistance = value.horizonRebar_link_HoleDistance;
    s.horizonRebar_link_BottomDistance = value.horizonRebar_link_BottomDistance;
    s.horizonRebar_link_ExtenLen = value.horizonRebar_link_ExtenLen;
    s.shourdingRebar_link_Radius = value.shourdingRebar_link_Radius;
    s.conRebar_link_Radius = value.conRebar_link_Radius;
    s.conRebar_link_ExtenLen = value.conRebar_link_ExtenLen;
    s.conRebar_link_HoleDistance = value.conRebar_link_HoleDistance;
    s.createConRebarRound = value.createConRebarRound;
    s.createConRebar = value.createConRebar;
    s.verticalRebar_link_Type = value.verticalRebar_link_Type;
    s.wallShroudLayout = value.wallShroudLayout;
    s.dirtyIndex = -1;
    markBarsDirty();
    wall->raiseRegenerationFlag();
    return true;
}

int32_t subwall_link_base::verticalRebar_link_Type() const { return linkSetting->verticalRebar_link_Type; }
uint8_t subwall_link_base::createConRebar() const { return linkSetting->createConRebar; }
uint8_t subwall_link_base::createConRebarRound() const { return linkSetting->createConRebarRound; }
int32_t subwall_link_base::wallShroudLayout() const { return linkSetting->wallShroudLayout; }

void subwall_link_base::save(ArchiveWriter& w) const
{
    w.writeString("[SWL]");
    saveBase(w);
    linkSetting->save(w);
    saveRebarBatchSlot(w, "[ve]", verticalBars);
    saveRebarBatchSlot(w, "[bo]", bottomBars);
    saveRebarBatchSlot(w, "[hor]", horizontalBars);
    saveRebarBatchSlot(w, "[wc]", conBars);
    saveRebarBatchSlot(w, "[sh]", shroudBars);
    // Stands last because it is the slot that archives below 457 lack.
    saveRebarBatchSlot(w, "[wcr]", conRoundBars);
    w.writeString("[EWL]");
}

bool subwall_link_base::load(Loader& l, int32_t version)
{
    if (version < 290) {
        loadBase(l, version);
        // The integer is read for every version here, so the operands must not be swapped. The
        // legacy record is loaded only to move the stream past it, and linkSetting keeps its
        // current values.
        if (wallrec::readI(l) != 0 && version >= 226) {
            SubwallSetting_link legacy;
            legacy.load(l, version);
        }
        if (layerColours) {
            // Old slots: a presence integer, then the batch.
            for (RebarBatch** slot : {&verticalBars, &horizontalBars})
                if (wallrec::readI(l) != 0) {
                    RebarBatch* batch = ensureRebarBatch(*slot, slot == &verticalBars ? 7 : 6, true);
                    if (!batch->load(l, version))
                        throw LoaderError();
                }
        }
        // This layout brings at most two of the six groups, so the run's bars are marked to be
        // laid again.
        markBarsDirty();
        return true;
    }
    wallrec::readText(l);
    loadBase(l, version);
    linkSetting->load(l, version);
    loadRebarBatchSlot(verticalBars, 7, l, version);
    loadRebarBatchSlot(bottomBars, 7, l, version);
    loadRebarBatchSlot(horizontalBars, 6, l, version);
    loadRebarBatchSlot(conBars, 6, l, version);
    loadRebarBatchSlot(shroudBars, 5, l, version);
    // Without this test an older archive would have its closing text read as the start of a bar
    // slot.
    if (version >= 457)
        loadRebarBatchSlot(conRoundBars, 6, l, version);
    wallrec::readText(l);
    return true;
}

void subwall_link_base::collectRebarBatches(std::vector<RebarBatch*>& out) const
{
    // Six entries are added every time, null for a group that was never created.
    out.insert(out.end(), {verticalBars, bottomBars, horizontalBars, conBars, conRoundBars, shroudBars});
}

}  // namespace zel
