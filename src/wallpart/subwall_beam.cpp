/*
 * Keeps a coupling beam's path, concrete mesh, settings and bar groups in step with its wall. The
 * path arrives through setOutline, which marks mesh and bars dirty; updateRenderData then turns it
 * into concrete, asking the wall for the path when it is still empty. Seven bar-group slots are
 * the state that saving, visibility, mirroring and undo share, and a slot may be null. Edits come
 * in through applySetting, which takes its undo records before it changes the settings and then
 * marks the bars and the wall for renewal.
 */
#include "wallpart/subwall_beam.h"

#include <cmath>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/ObjectRecordText.h"
#include "model/UndoRecords.h"
#include "rebar/AnchorPlateBatch.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "render/DynamicRenderable.h"
#include "vorn/core/VisibilityFlags.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/SettingsLegacyRecords.h"
#include "wallpart/WallPartBodyMesh.h"
#include "wallpart/WallPartRecordIO.h"
#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"

namespace zel {

namespace {

// The first record of an edit is pushed and becomes the group; later ones are its children.
void addToBeamUndoGroup(UndoBase*& group, UndoBase* record)
{
    // A null record leaves the slot as it was, so it cannot become the group.
    if (!record)
        return;
    if (group) {
        group->addChild(record);
        return;
    }
    // The slot belongs to the caller: storing the pushed record in it is what turns the next
    // record into a child.
    group = pushIfAsked(record, true);
}

}  // namespace

subwall_beam::subwall_beam()
{
    kind = kBeam;
    setCustomColour({0.0f, 0.6f, 0.8666667f});
    setSecondCustomColour({0.0f, 0.3f, 0.43333335f});
    updateColours();
    // Made here because save, load and applySetting dereference the settings without a null test.
    setting = std::make_shared<subwall_beamSetting2>();
}

subwall_beam::~subwall_beam() = default;

// The order of the slots is part of the format, as load reads them back one after another. A new
// group needs a matching read at the same place, behind a version test.
void subwall_beam::save(ArchiveWriter& w) const
{
    w.writeString("[SWB]");
    saveBase(w);
    setting->save(w);
    saveRebarBatchSlot(w, "[bo]", bottomBars);
    saveRebarBatchSlot(w, "[tw]", topAndWaistBars);
    saveRebarBatchSlot(w, "[ho]", stirrups);
    saveRebarBatchSlot(w, "[sh]", tieBars);
    saveRebarBatchSlot(w, "[ebo]", extraBottomBars);
    saveRebarBatchSlot(w, "[etw]", extraWaistBars);
    // The tag and the zero hold the place of the anchor-plate block, which load still reads
    // between the extra waist bars and the extra stirrups.
    w.writeString("[ap]");
    w.writeInt(0);
    saveRebarBatchSlot(w, "[aho]", extraStirrups);
    w.writeString("[EWB]");
}

// Reads two layouts. Below 290 there is no opening or closing text and at most four bar groups
// follow the base record; from 290 on the order is that of save, with later groups read by
// version. In the old layout a batch that fails to load throws LoaderError instead of giving
// false.
bool subwall_beam::load(Loader& l, int32_t version)
{
    if (version < 290) {
        loadBase(l, version);
        if (version >= 224 && layerColours) {
            // The old layout stores the ties second, unlike save, so this list must keep its own
            // order or a batch would read another group's bytes.
            for (RebarBatch** slot : {&bottomBars, &tieBars, &topAndWaistBars, &stirrups}) {
                RebarBatch* batch = ensureRebarBatch(*slot, slot == &tieBars ? 5 : slot == &stirrups ? 4 : 2, true);
                if (!batch->load(l, version))
                    throw LoaderError();
            }
            const std::shared_ptr<AnchorPlateBatch> plates = makeAnchorPlateBatch();
            if (!plates->load(l, version))
                throw LoaderError();
            // The plates follow the bars in the record, so the bottom bars can be tied to them
            // only after both are read.
            relinkAnchorPlatesOf(bottomBars, *plates);
            markRenderDataDirty();
        }
        if (version >= 226) {
            // Read into a local to move the loader past the old settings; the values are not
            // carried over into the part's own settings.
            subwall_beamSetting legacy;
            legacy.load(l, version);
        }
        return true;
    }
    wallrec::readText(l);
    loadBase(l, version);
    setting->load(l, version);
    loadRebarBatchSlot(bottomBars, 2, l, version);
    loadRebarBatchSlot(topAndWaistBars, 1, l, version);
    loadRebarBatchSlot(stirrups, 4, l, version);
    loadRebarBatchSlot(tieBars, 5, l, version);
    const std::shared_ptr<AnchorPlateBatch> plates = makeAnchorPlateBatch();
    // Records below 379 hold neither extra group and those below 453 no extra stirrups; the slots
    // then stay as they are.
    if (version >= 379) {
        loadRebarBatchSlot(extraBottomBars, 2, l, version);
        loadRebarBatchSlot(extraWaistBars, 1, l, version);
    }
    loadAnchorPlateBatchSlot(*plates, l, version);
    if (version >= 453)
        loadRebarBatchSlot(extraStirrups, 4, l, version);
    wallrec::readText(l);
    return true;
}

// Null slots are appended too, so a caller gets seven entries in a fixed order and must test each
// one.
void subwall_beam::collectRebarBatches(std::vector<RebarBatch*>& out) const
{
    out.insert(out.end(), {bottomBars, topAndWaistBars, stirrups, extraStirrups, tieBars, extraBottomBars, extraWaistBars});
}

// Each piece counts by the distance from its first to its last vertex. Pieces of 1.2 and 0.9 with
// height 0.4 and thickness 0.2 give 2.1 * 0.4 * 0.2 = 0.168.
float subwall_beam::getVolume()
{
    if (!outline)
        return 0.0f;
    float length = 0.0f;
    for (const SingleLine& line : outline->lines)
        if (line.vertices.size() >= 2)
            length += (line.vertices.back().position() - line.vertices.front().position()).length();
    return length * size.y * size.z;
}

// A null path counts as an empty one. An unchanged path returns before anything is marked, so the
// wall can set it repeatedly without the bars being laid anew.
void subwall_beam::setOutline(const std::shared_ptr<MultiLine>& path)
{
    if (!outline)
        outline = std::make_shared<MultiLine>();
    const MultiLine empty;
    const MultiLine& next = path ? *path : empty;
    bool same = next.lines.size() == outline->lines.size();
    // Testing same first keeps both indexes in range: with differing piece or vertex counts it is
    // already false and nothing is compared.
    for (size_t i = 0; same && i < next.lines.size(); ++i) {
        const auto& a = next.lines[i].vertices;
        const auto& b = outline->lines[i].vertices;
        same = a.size() == b.size();
        for (size_t k = 0; same && k < a.size(); ++k)
            same = a[k].position().positionEquals(b[k].position(), 0.001f);
    }
    if (same)
        return;
    // The outline is worked out from the wall, not read with the part: its first setting after a
    // read or a creation lays the beam's bars alone, as the other parts' bars already follow it.
    const bool first = outline->lines.empty();
    // Must come after first is taken, since this fills the very lines that first tests.
    outline->assign(next);
    markRenderDataDirty();
    if (!first) {
        markBarsDirty();
        return;
    }
    // Sets the part's own flags directly; markBarsDirty, used for later changes, is passed by
    // here.
    barsDirty = stageDirty1 = stageDirty2 = stageDirty3 = stageDirty4 = 1;
    if (std::shared_ptr<Wall_prefab3D> wall = owningWall()) {
        wall->regenFlags[13] = 1;
        wall->regenFlags[14] = 1;
    }
}

void subwall_beam::updateRenderData()
{
    if (!dirtyFlags[2])
        return;
    dirtyFlags[2] = 0;
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting)
        return;
    if (!outline || outline->lines.empty()) {
        // Laying the path out must not dirty the bars.
        const uint8_t saved[4] = {barsDirty, stageDirty1, stageDirty2, stageDirty3};
        wall->updateBeamPath();
        barsDirty = saved[0];
        stageDirty1 = saved[1];
        stageDirty2 = saved[2];
        stageDirty3 = saved[3];
        // Setting the path marks the render data dirty again; without this second clearing the
        // mesh would be built once more at the next update.
        dirtyFlags[2] = 0;
        if (!outline || outline->lines.empty())
            return;
    }
    const subwall_mainSetting& m = *wall->mainSetting;
    const float t = size.z, H = size.y;
    const int32_t T = m.wallPrefabType;
    const std::shared_ptr<MultiLine> profile = wall->sectionProfile();
    const size_t layers = profile ? profile->lines.size() : 0;
    MoveableMesh& body = *bodyMesh;
    bool first = true;
    if ((wall->openingOutlines.empty() && m.outSidePanelHeightDifference == 0.0f) || layers < 2) {
        std::vector<std::pair<float, float>> across;
        // Depth ranges of the concrete. For type 1 with t = 0.2 and a panel thickness of 0.05 they
        // are -0.1 to -0.05 and 0.05 to 0.1, the second left out with an outside component; other
        // types fill -0.1 to 0.1.
        if (T == 1) {
            across.emplace_back(-t / 2, m.outsidePanelThickness - t / 2);
            if (!m.haveOutsideComponent)
                across.emplace_back(t / 2 - m.outsidePanelThickness, t / 2);
        } else {
            across.emplace_back(-t / 2, t / 2);
        }
        for (const SingleLine& line : outline->lines) {
            if (line.vertices.size() < 2)
                continue;
            // A piece may run either way along x, so its ends are sorted before the box is made.
            const float x0 = std::min(line.vertices.front().x, line.vertices.back().x);
            const float x1 = std::max(line.vertices.front().x, line.vertices.back().x);
            if (x1 - x0 <= 0.0f)
                continue;
            for (const auto& [z0, z1] : across)
                appendBoxMesh(body, first, VORN::Vector3(x0, 0, z0), VORN::Vector3(x1, H, z1));
        }
        // Still true when no piece gave a box; the body is then emptied so that no earlier
        // concrete stays.
        if (first)
            body.clear();
        else
            finishBodyMesh(body);
        return;
    }
    const VORN::Vector3 o = getPosition();
    std::vector<Wall_prefab3D::Rect> plain, raised;
    for (const SingleLine& line : outline->lines) {
        if (line.vertices.size() < 2)
            continue;
        const float left = o.x + line.vertices.front().x, right = o.x + line.vertices.back().x;
        plain.emplace_back(left, o.y + H, right, o.y);
        raised.emplace_back(left, o.y + H + m.outSidePanelHeightDifference, right, o.y);
    }
    const VORN::Vector2 shift(-o.x, -o.y);
    const auto outer = wall->partOutlines(raised, 32, shift);
    const auto inner = wall->partOutlines(plain, 16, shift);
    const SingleLine& l0 = profile->lines[0];
    const SingleLine& l1 = profile->lines[1];
    const VORN::Vector3 at = VORN::Vector3::ZERO;
    for (const auto& region : outer)
        addBodyPrism(body, first, region, at, l0.vertices.front().z, l0.vertices.back().z, T == 1 ? 3 : 1);
    for (const auto& region : inner)
        addBodyPrism(body, first, region, at, l1.vertices.front().z, l1.vertices.back().z, T == 1 ? 3 : 2);
    if (first) {
        body.clear();
        return;
    }
    // The two layers can end at different outlines, so the step between them is closed at the
    // depth where layer 0 ends; type 1 gets no such faces.
    if (T != 1)
        addLayerStepFaces(body, outer, inner, l0.vertices.back().z);
    finishBodyMesh(body);
}

// The base call runs first in any case; without a wall its mask is dropped and 0 returned.
// Longitudinal bars, stirrups and ties each have their own display bit.
uint32_t subwall_beam::updateVisibilityMask(uint32_t viewMask, bool recurse)
{
    const uint32_t mask = subwall_base::updateVisibilityMask(viewMask, recurse);
    const bool hasWall = showBarGroups(viewMask, recurse,
                                       {{bottomBars, 0x10000}, {topAndWaistBars, 0x10000}, {extraBottomBars, 0x10000},
                                        {extraWaistBars, 0x10000}, {stirrups, 0x20000}, {extraStirrups, 0x20000},
                                        {tieBars, 0x40000}});
    return hasWall ? mask : 0;
}

// With L = 3, x = 0.4 becomes 2.6, and a second call brings it back. Longitudinal bars are
// mirrored vertex by vertex; stirrups and ties keep their shape and only their offset moves.
void subwall_beam::mirrorRebars()
{
    const float L = size.x;
    for (RebarBatch* g : {bottomBars, topAndWaistBars, extraBottomBars, extraWaistBars}) {
        if (!g)
            continue;
        for (const auto& bar : g->copyRebarList(true)) {
            for (SingleLine& line : bar->editShape().lines)
                for (auto& v : line.vertices)
                    v.x = L - v.x;
            bar->markOwnerDirty();
        }
        g->markRenderDataDirty();
    }
    for (RebarBatch* g : {stirrups, tieBars, extraStirrups}) {
        if (!g)
            continue;
        for (const auto& bar : g->copyRebarList(true)) {
            bar->setOffset(VORN::Vector3(L - bar->offset.x, bar->offset.y, bar->offset.z));
            bar->markOwnerDirty();
        }
        g->markRenderDataDirty();
    }
}

// Each record holds a shared pointer to the part, so the part outlives its place in the wall for
// as long as the record exists.
void subwall_beam::makeStateUndo(UndoBase*& group, uint64_t mask)
{
    std::shared_ptr<BaseObject> self = shared_from_this();
    auto record = [&](RebarBatch* subwall_beam::*slot) {
        auto* part = this;
        addToBeamUndoGroup(group, ModifyUndo2<std::string>::make(
                              [self, part, slot] {
                                  // The slot is looked up when the record is used, not when it is
                                  // made, so a batch replaced in between is the one read or
                                  // restored.
                                  RebarBatch* b = part->*slot;
                                  return b ? saveObjectToString(*b) : std::string();
                              },
                              [self, part, slot](const std::string& text) {
                                  RebarBatch* b = part->*slot;
                                  // A missing group is kept as empty text, which is skipped here;
                                  // restoring neither creates nor empties a batch.
                                  if (b && !text.empty())
                                      loadObjectFromString(*b, text);
                              },
                              std::string()));
    };
    if (mask & 0x2000000)
        record(&subwall_beam::bottomBars);
    if (mask & 0x20000000)
        record(&subwall_beam::extraBottomBars);
    if (mask & 0x40000000)
        record(&subwall_beam::extraWaistBars);
    if (mask & 0x4000000)
        record(&subwall_beam::tieBars);
    if (mask & 0x8000000)
        record(&subwall_beam::topAndWaistBars);
    if (mask & 0x10000000) {
        record(&subwall_beam::stirrups);
        record(&subwall_beam::extraStirrups);
    }
}

// Without a wall, without main settings or with equal values it returns false before the undo slot
// is touched.
bool subwall_beam::applySetting(const subwall_beamSetting2& value, UndoBase*& group)
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting || value.equals(*setting))
        return false;
    recordWallRegenerationUndo(group);
    // Has to precede the assignment below, or the record would hold the new settings and undo
    // would change nothing.
    recordStateUndo(group);
    *setting = value;
    setting->dirtyIndex = -1;
    if (setting->autoHoopingRebarHeight) {
        const subwall_mainSetting& m = *wall->mainSetting;
        // Uses the radius just assigned. With height 0.42, on-site height 0.18, radius 0.005 and
        // cover 0.015 the result is 0.6 - 2 * 0.02 = 0.56.
        const float h = size.y + m.onsiteHeight_upper_main -
                        2.0f * (setting->hoopingRebar_Radius + m.protection_Layer_Thickness);
        // Heights outside the setter's range keep the stored value.
        setting->setHoopingRebarHeight(h);
    }
    markBarsDirty();
    wall->raiseRegenerationFlag();
    return true;
}

}  // namespace zel
