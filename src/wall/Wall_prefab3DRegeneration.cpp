// The wall's regeneration: the parts first, then each generation step whose flag is raised, the
// zone outlines last. A wall regenerating on a worker thread writes only itself and its
// children; settings and catalogue records are only read, and scene work is left to the
// refresh pass.
#include <array>

#include "geometry/MultiLine.h"
#include "layout/DimBatch.h"
#include "model/ObjectFactory.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

namespace {

Colour3 rgb(int r, int g, int b) { return {{float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f}}; }

Colour3 scaled(const Colour3& c, float f) { return {{c[0] * f, c[1] * f, c[2] * f}}; }

}  // namespace

// ---- Children of the steps ------------------------------------------------------------------------

namespace {

// Slots are told apart by the address of the wall's own member, so callers must pass the member by
// reference all the way down. The address of a copied pointer matches none of the tests and ends
// in the last colour.
Colour3 childColour(const Wall_prefab3D& wall, const void* slot)
{
    if (slot == &wall.barGroupD)
        return rgb(77, 98, 139);
    if (slot == &wall.shapeB)
        return rgb(245, 90, 79);
    if (slot == &wall.shapeC)
        return rgb(50, 98, 150);
    if (slot == &wall.barGroupE || slot == &wall.barGroupF)
        return rgb(172, 64, 167);
    if (slot == &wall.barGroupA || slot == &wall.barGroupB || slot == &wall.barGroupC || slot == &wall.itemMeshE ||
        slot == &wall.shapeA)
        return rgb(36, 36, 36);
    return rgb(107, 138, 189);
}

void finishChild(Wall_prefab3D& wall, BaseObject& child, const void* slot, bool queryAndLayer, int layer)
{
    if (queryAndLayer) {
        // The top two bits of the mask survive; the other thirty are replaced by the one bit
        // 0x04000000.
        child.queryMask = (child.queryMask & 0xC0000000u) | 0x04000000u;
        child.updateQueryFlags(false);
        child.setLayerIndex(layer);
    }
    const Colour3 c = childColour(wall, slot);
    // These three groups take the full colour first and the 70 % shade second; every other slot
    // has the two swapped. For barGroupD the red value 77 becomes 53.9 in the first colour and
    // stays 77 in the second.
    const bool direct = slot == &wall.barGroupA || slot == &wall.barGroupE || slot == &wall.barGroupF;
    child.setCustomColour(direct ? c : scaled(c, 0.7f));
    child.setSecondCustomColour(direct ? scaled(c, 0.7f) : c);
    child.displayFlags |= 0x1;
    child.updateColours();
    child.setOptionBits5(false);
}

}  // namespace

// Creates the child on the first call and returns the same one afterwards. The slot is a raw
// pointer beside the shared one handed to addChild(). If creation fails the slot stays null, so
// the next call tries again.
RebarBatch* Wall_prefab3D::prepareBarGroup(RebarBatch*& slot)
{
    if (slot)
        return slot;
    auto group = std::dynamic_pointer_cast<RebarBatch>(makeObjectByType(RebarBatch::kTypeFlag));
    if (!group)
        return nullptr;
    addChild(group);
    slot = group.get();
    finishChild(*this, *group, &slot, true, 19);
    return slot;
}

Shape3D* Wall_prefab3D::prepareShape(Shape3D*& slot)
{
    if (slot)
        return slot;
    auto shape = std::dynamic_pointer_cast<Shape3D>(makeObjectByType(Shape3D::kTypeFlag));
    if (!shape)
        return nullptr;
    addChild(shape);
    slot = shape.get();
    if ((shape->colourFlags & 0xF) != 2)
        shape->setColourFlags((shape->colourFlags & ~0xFu) | 2u);
    // drawZoneOutlines() writes its rectangles into this outline, and the shape is registered as
    // its listener.
    if (!shape->outline) {
        shape->outline = std::make_shared<MultiLine>();
        shape->outline->addListener(shape.get());
    }
    finishChild(*this, *shape, &slot, true, 17);
    return slot;
}

WallBuildIn_Mesh* Wall_prefab3D::prepareItemMesh(WallBuildIn_Mesh*& slot)
{
    if (slot)
        return slot;
    auto mesh = makeWallBuildInMesh();
    if (!mesh)
        return nullptr;
    addChild(mesh);
    slot = mesh.get();
    // With the flag false finishChild() leaves query mask and layer alone, so the 0 is not used.
    finishChild(*this, *mesh, &slot, false, 0);
    return slot;
}

namespace {

// Every bar of the group, removed ones included, in list order.
std::vector<std::shared_ptr<RebarData>> allBars(const RebarBatch& group)
{
    std::lock_guard lock(group.mutex);
    return group.rebars;
}

}  // namespace

// Reuses bars instead of deleting them: all are restored, missing ones are added, and those past
// the count are marked removed. With five bars and a count of 3, bars 3 and 4 are marked; a later
// count of 6 restores both and adds one.
void Wall_prefab3D::resizeBarGroup(RebarBatch& group, size_t count)
{
    std::vector<std::shared_ptr<RebarData>> bars = allBars(group);
    for (const auto& bar : bars)
        if (bar)
            bar->setRemoved(false, false);
    for (size_t i = bars.size(); i < count; ++i)
        group.addRebar(1);
    // Read again because the first copy does not contain the bars just added.
    bars = allBars(group);
    for (size_t i = count; i < bars.size(); ++i)
        if (bars[i])
            bars[i]->setRemoved(true, false);
    group.markRenderDataDirty();
    queueObjectRefresh(&group);
}

// ---- Driver ------------------------------------------------------------------------------------

bool Wall_prefab3D::spreadPartBarsDirty()
{
    // Reading and clearing in one atomic step means a request raised during the spreading stays
    // for the next pass.
    if (partBarsDirty.exchange(0) == 0)
        return false;
    forEachSubWall(
        [](subwall_base& part) {
            part.barsDirty = part.stageDirty1 = part.stageDirty2 = part.stageDirty3 = part.stageDirty4 = 1;
        },
        0xFFFFFFFFu);
    regenFlags[13] = 1;
    regenFlags[14] = 1;
    return true;
}

void Wall_prefab3D::regenerate()
{
    updateRenderData();
    // Has to come before the parts regenerate, since it raises the part flags for that pass.
    spreadPartBarsDirty();
    forEachSubWall([](subwall_base& part) { part.regenerate(); }, 0xFFFFFFF7u);
    // The parts selected by bit 0x8 wait until all other kinds have regenerated.
    forEachSubWall([](subwall_base& part) { part.regenerate(); }, 0x8u);
    generatedCount = 0;
    // A wall thinner than 0.1 in any direction skips these steps, while the zones, labels,
    // dimensions and outlines below still run.
    if (double(size.x) >= 0.1 && double(size.y) >= 0.1 && double(size.z) >= 0.1) {
        generateHoisting();
        generatePierces();
        generatePiercesTruss();
        generateBraceAnchors();
        generateDoorAnchors();
        generateLinkBolts();
        generateBuildIns();
        generateKeyHoles();
        generateAutoPositionLimiters();
        generatePositionLimiters();
    }
    generateHoopZones();
    removeClashingTies();
    placeNameLabels();
    updateDimensionItems();
    for (DimBatch* batch : {dimBatchA, dimBatchB})
        if (batch)
            batch->updateRenderData();
    drawZoneOutlines();
}

// The steps below keep their flags' contract (a step runs when its flag is raised and clears it);
// what each step builds comes with the wall generation.

void Wall_prefab3D::generateAutoPositionLimiters()
{
    if (!takeRegenerationFlag(9))
        return;
    derivedRecords.clear();
    placeCavityPositionLimiters();
    // Raised after the records have been refilled; regenerate() calls generatePositionLimiters()
    // straight after this step.
    regenFlags[10] = 1;
}

// Redraws each span as a closed rectangle on the +z face, reaching 0.355 past the body at both
// ends. With a height of 2.8, a bottom of 0.02 and an upper of 0.14 it runs from -0.335 to 3.015,
// or from -0.235 to 2.915 with the 0.1 inset.
void Wall_prefab3D::drawZoneOutlines()
{
    const float b = mainSetting->onsiteHeight_bottom_main - 0.355f;
    const float t = size.y - mainSetting->onsiteHeight_upper_main + 0.355f;
    const float z = size.z * 0.5f;
    const auto draw = [&](Shape3D* shape, const std::vector<Span>& spans, float inset) {
        if (!shape || !shape->outline)
            return;
        MultiLine& lines = *shape->outline;
        lines.clear();
        for (const auto& [x1, x2] : spans) {
            lines.addPoint({x1, b + inset, z});
            lines.addPoint({x2, b + inset, z});
            lines.addPoint({x2, t - inset, z});
            lines.addPoint({x1, t - inset, z});
            lines.closeCurrentLine(true);
        }
        shape->markRenderDataDirty();
    };
    // The flag is tested first, so the shape is not created until there is something to draw.
    if (takeRegenerationFlag(11))
        draw(prepareShape(shapeA), spanListB, 0.1f);
    if (takeRegenerationFlag(12))
        draw(prepareShape(shapeB), spanListA, 0.0f);
}

}  // namespace zel
