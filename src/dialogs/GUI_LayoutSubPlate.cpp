/*
 * Adds two slab panel texts to the table-driven editor: a caption on the first view frame and the
 * size range of the panels on the shown floor. labelViewFrames sets up the caption and
 * decorateViewFrame fills it from a layout set. The range is gathered by refreshOptions through
 * shownFloorRange and panelExtents.
 */
#include "dialogs/GUI_LayoutSubPlate.h"

#include <CEGUI/Window.h>

#include "dialogs/SheetKindTable.h"
#include "geometry/MoveableMesh.h"
#include "layout/LayoutManager.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "ui/CeguiText.h"

namespace zel {

namespace {

// The panel's box: its mesh (or its own bounds) merged with the two bottom-bar groups.
VORN::Aabb panelBox(const subPlate& panel)
{
    // Boxes that are not finite are left out. Nothing may remain to merge, so panelExtents tests
    // the result.
    VORN::Aabb box = VORN::Aabb::BOX_NULL;
    const auto take = [&box](const VORN::Aabb& other) {
        if (other.isFinite())
            box.merge(other);
    };
    if (panel.mesh && panel.mesh->getBounds().isFinite())
        take(panel.mesh->getBounds());
    else
        take(panel.localBounds);
    // Removed bars are skipped, so they no longer enlarge the panel.
    for (const RebarBatch* bars : {panel.rxBars, panel.rzBars})
        if (bars && !(bars->stateFlags & BaseObject::kRemoved))
            take(bars->localBounds);
    return box;
}

}  // namespace

void GUI_LayoutSubPlate::labelViewFrames()
{
    if (!viewFrames.empty() && viewFrames[0].rect) {
        addCaptionLabel(*viewFrames[0].rect, largestPanelLabel);
        if (largestPanelLabel) {
            // Stands until decorateViewFrame writes the text for a set.
            largestPanelLabel->setText(utf8(kLargestPanelCaption));
            largestPanelLabel->setProperty("VertFormatting", "CentreAligned");
        }
    }
    labelViewFramesFromTable();
}

void GUI_LayoutSubPlate::refreshOptions()
{
    refreshOptionsFromTable();
    std::string text;
    // Without a shown floor the label keeps its earlier text.
    if (sizeLabel && shownFloorRange(text))
        sizeLabel->setText(utf8(text));
}

void GUI_LayoutSubPlate::decorateViewFrame(LayoutRow&, LayoutSet_Base& set, int view, float, float, float, float)
{
    if (view != 0 || !largestPanelLabel)
        return;
    // A set without draw areas still gets a caption, built from a default area.
    const DrawAreaSet area = set.drawAreas.empty() ? DrawAreaSet{} : set.drawAreas[0];
    const LayoutManager* layouts = LayoutManager::getSingletonPtr();
    const float t = layouts ? layouts->tableTextHeight : kDefaultTableTextHeight;
    largestPanelLabel->setText(utf8(layoutsheet::largestPanelText(area, t)));
}

std::vector<std::pair<float, float>> GUI_LayoutSubPlate::panelExtents(const BaseObject& floor)
{
    std::vector<std::pair<float, float>> extents;
    for (const Plate* region : floor.childrenOfType<Plate>())
        for (const subPlate* panel : region->childrenOfType<subPlate>()) {
            const VORN::Aabb box = panelBox(*panel);
            if (!box.isFinite())
                continue;
            const VORN::Vector3 size = box.getSize();
            // Height is left out: a box of size (3, 0.1, 2) gives the pair (3, 2).
            extents.emplace_back(size.x, size.z);
        }
    return extents;
}

bool GUI_LayoutSubPlate::shownFloorRange(std::string& text)
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return false;
    const BaseObject* floor = objects->currentBuilding().shownFloor();
    if (!floor)
        return false;
    // A floor without panels passes an empty list and still returns true; text stays untouched
    // only on false.
    text = layoutsheet::panelSizeRangeText(panelExtents(*floor));
    return true;
}

}  // namespace zel
