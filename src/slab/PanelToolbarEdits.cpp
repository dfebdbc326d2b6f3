/*
 * Carries out two slab tool bar edits on whatever panels a selection stands for. Both reach their
 * panels through forEachSelectedPanel and write undo records into the caller's group before
 * changing a panel. The bar-end correction collects its panels first and records them all before
 * moving a bar, while the cable-box reset finishes each panel as it is reached.
 */
#include "slab/PanelToolbarEdits.h"

#include <set>

#include "model/ObjectRefresh.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

namespace {

// The panels a selected object stands for: a region its live panels, a panel itself.
template <class Visit>
void forEachSelectedPanel(const std::vector<std::shared_ptr<BaseObject>>& objects, Visit&& visit)
{
    for (const auto& object : objects) {
        if (!object || object->isRemoved())
            continue;
        if (object->getTypeFlag() == Plate::kTypeFlag) {
            for (subPlate* panel : object->childrenOfType<subPlate>())
                visit(*panel);
        } else if (object->getTypeFlag() == subPlate::kTypeFlag) {
            visit(static_cast<subPlate&>(*object));
        }
    }
}

}  // namespace

bool pullBarEndsOffOutline(subPlate& panel, RebarBatch* group)
{
    return panel.pullBarTipsFromEdges(panel.effectivePlateSetting()->bendRadiusFactor, group);
}

int correctPanelBarEnds(const std::vector<std::shared_ptr<BaseObject>>& objects, UndoBase*& group)
{
    // A region and one of its own panels may both be selected; the set keeps such a panel from
    // being recorded and counted twice.
    std::set<subPlate*> panels;
    forEachSelectedPanel(objects, [&](subPlate& panel) { panels.insert(&panel); });
    for (subPlate* panel : panels)
        panel->recordStateUndo(group, PanelUndoScope{.xBottomBars = 1, .zBottomBars = 1, .openingBars = 1});
    int changed = 0;
    for (subPlate* panel : panels) {
        bool moved = false;
        // The call stands before || moved because the operator stops at a true left side: with
        // moved first, the groups after the first one that changed would be skipped.
        for (RebarBatch* bars : {panel->rxBars, panel->rzBars, panel->rxcBars, panel->rzcBars, panel->cxBars,
                                 panel->czBars})
            moved = pullBarEndsOffOutline(*panel, bars) || moved;
        if (moved) {
            panel->needsRefresh = 1;
            ++changed;
        }
    }
    return changed;
}

int resetPanelCableBoxes(const std::vector<std::shared_ptr<BaseObject>>& objects, UndoBase*& group)
{
    int visited = 0;
    forEachSelectedPanel(objects, [&](subPlate& panel) {
        panel.recordStateUndo(group, PanelUndoScope{.outline = 1});
        panel.recentreBoxOpenings();
        panel.steps.dimensionsDirty = 1;
        panel.needsRefresh = 1;
        updateCollisionDataExRecursive(&panel);
        updateCollisionDataRecursive(&panel);
        ++visited;
    });
    return visited;
}

}  // namespace zel
