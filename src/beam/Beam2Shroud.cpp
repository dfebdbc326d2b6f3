// Shroud wires tying the side bars to the hoops at their crossings, and the bars and embedded-item
// mesh of the beam's built-in items.
#include <algorithm>

#include "beam/Beam2.h"
#include "beam/Beam2BarSteps.h"
#include "beam/beamSetting2.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/PropertyLookups.h"
#include "foundation/PartColour.h"
#include "model/ObjectFactory.h"
#include "model/ObjectRefresh.h"
#include "rebar/TieGrid.h"
#include "render/SceneNodePool.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/WallBuildIn_base.h"

namespace zel {

namespace {

// The custom colour is the second colour darkened to 0.7, so the two stay in step when the base
// grey changes.
void colourAsBuiltIn(BaseObject& object)
{
    const VORN::Vector3 c = partColour(36, 36, 36);
    object.setSecondCustomColour({c.x, c.y, c.z});
    object.setCustomColour({c.x * 0.7f, c.y * 0.7f, c.z * 0.7f});
    object.addColourFlags(0x1, true);
    object.setOptionBits5(false);
    object.optionMask = 0;
}

}  // namespace

void Beam2::generateShroudWires()
{
    // The flag is dropped before the work, so repeated calls cost nothing until something sets it
    // again. A beam that is not precast, or has no setting, still passes through here once to
    // empty its slot.
    if (!dirtyShroud)
        return;
    dirtyShroud = 0;
    if (!isPrecast() || !findDrawingSetting()) {
        emptyBarSlot(BeamBarSlot::ShroudWires, RebarKind::ShroudingWire);
        return;
    }
    // The hoops must be up to date first, since their bars are copied into the layout below.
    generateHoops();
    const float rw = resolveShroudRadius();
    RebarBatch* target = ensureBarBatch(BeamBarSlot::ShroudWires, false);
    TieGridLayout layout = barSpecDefaults();
    layout.axisU = 0;
    layout.axisV = 1;
    layout.normalAxis = 2;
    layout.alternateRows = setting->mShroudLayout;
    layout.outputMode = 4;
    // Hoops and side bars go into one layout as two families, told apart by the last argument. The
    // ties are generated once, after both are in, because a crossing needs a bar of each.
    if (hoops)
        appendBarBoxes(layout, hoops->copyRebarList(false), target, rw, 1, true);
    if (sideBars)
        appendBarBoxes(layout, sideBars->copyRebarList(false), target, rw, 1, false);
    generateTies(layout, -1, 0, 0);
}

// One straight bar of kind 0x200000 for a hole item: across the width for a horizontal hole, from
// the bottom to the top for a vertical one.
void addBuiltInBar(Beam2& beam, RebarBatch* group, const WallBuildIn_base* item, const BeamBuildInProperty* property)
{
    if (!group || !item || !property || (property->type != 0 && property->type != 2))
        return;
    std::shared_ptr<RebarData> bar = group->addRebar(RebarKind::Beam);
    if (!bar)
        return;
    bar->assignRadius(property->halfSize_x);
    // The item's second coordinate is read in two ways: as the position across the width (z) for a
    // vertical bar, and as the height (y) for a horizontal one.
    const float p = item->position.x, q = item->position.y;
    if (property->type == 2 && Beam2::isVerticalBuiltIn(*item)) {
        bar->editShape().addPoint(VORN::Vector3(p, 0, q));
        bar->editShape().addPoint(VORN::Vector3(p, beam.precastHeight, q));
    } else {
        // The bar passes each side face by 0.0004: a width of 0.3 gives ends at -0.1504 and
        // 0.1504.
        const float half = beam.width / 2 + 0.0004f;
        bar->editShape().addPoint(VORN::Vector3(p, q, -half));
        bar->editShape().addPoint(VORN::Vector3(p, q, half));
    }
    bar->editShape().currentLine = -1;
    bar->rebuildPending = true;
    bar->markOwnerDirty();
}

void Beam2::generateBuiltIns()
{
    if (!dirtyBuiltIns)
        return;
    dirtyBuiltIns = 0;
    if (!isPrecast()) {
        // The mesh is made together with the bars, so testing for it inside this branch is enough.
        if (builtInBars) {
            builtInBars->clear();
            if (builtInMesh) {
                builtInMesh->items.clear();
                builtInMesh->renderDirty = 1;
                builtInMesh->markRenderDataDirty();
            }
        }
        return;
    }
    // A beam without built-in items needs neither child; they are made with its first item.
    if (!builtInBars && builtIns.empty()) {
        refreshBuiltInMarkers();
        return;
    }
    // Both children are made once and then reused. The fields are raw pointers, so the objects
    // must be kept alive by the shared pointers handed to addChild.
    if (!builtInBars) {
        auto made = std::dynamic_pointer_cast<RebarBatch>(makeObjectByType(2));
        // The cast yields null when the factory returns nothing or another type; a plain group
        // then takes its place.
        if (!made)
            made = std::make_shared<RebarBatch>();
        addChild(made);
        // The two highest mask bits are kept and the rest replaced.
        made->queryMask = (made->queryMask & 0xC0000000u) | 0x8000000u;
        made->setLayerIndex(27);
        colourAsBuiltIn(*made);
        builtInBars = made.get();
        auto mesh = makeWallBuildInMesh();
        addChild(mesh);
        colourAsBuiltIn(*mesh);
        builtInMesh = mesh.get();
    }
    // Everything is emptied and refilled from the item list, so a removed item leaves no bar or
    // mesh entry behind.
    builtInBars->clear();
    if (builtInMesh) {
        builtInMesh->items.clear();
        builtInMesh->renderDirty = 1;
        builtInMesh->markRenderDataDirty();
        queueObjectRefresh(builtInMesh);
    }
    queueObjectRefresh(builtInBars);
    for (const auto& item : builtIns) {
        if (!item || item->removed)
            continue;
        // The property is looked up by the item's name, and an item without one is skipped. Types
        // 0 and 2 become bars, type 1 goes to the mesh, and other types add nothing here.
        const std::shared_ptr<BeamBuildInProperty> property = getBeamBuildInProperty(item->name);
        if (!property)
            continue;
        if (property->type == 0 || property->type == 2)
            addBuiltInBar(*this, builtInBars, item.get(), property.get());
        else if (property->type == 1 && builtInMesh)
            builtInMesh->items.push_back(item);
    }
    refreshBuiltInMarkers();
}

void Beam2::refreshBuiltInMarkers()
{
    // Markers are scene objects: a regeneration on a worker leaves them to the application thread.
    if (onApplicationThread()) {
        // The flag is cleared before the rebuild, so a request raised during it is not lost.
        markersPending = 0;
        rebuildBuiltInMarkers();
    } else {
        markersPending = 1;
    }
}

}  // namespace zel
