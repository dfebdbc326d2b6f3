// The beam settings panel's correction of a recognised beam group's outline to its plan-notation
// width, with the neighbours that follow the moved edges, in one undo step.
#include <CEGUI/CEGUI.h>

#include <memory>
#include <string>
#include <vector>

#include "beam/Beam2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLookups.h"
#include "command/CommandManager.h"
#include "dialogs/BeamOutlineCorrection.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/GUI_BeamSetting.h"
#include "dialogs/GUI_BuildingList.h"
#include "dialogs/GUI_Conflict.h"
#include "export/PanelRegeneration.h"
#include "foundation/LogBase.h"
#include "geometry/GroundPlaneRelations.h"
#include "geometry/OutlineCleanup.h"
#include "model/ObjectManager.h"
#include "model/Wall.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"

namespace zel {

namespace {

using Outline = VORN::FastArray<VORN::Vector3>;

// Called directly after an outline change and also from the undo records, so undoing raises the
// same three flags as the change did.
void raiseRefreshFlags(SearchResult& r)
{
    r.labelsDirty = true;
    r.modelShapeDirty = true;
    r.colourDirty = true;
}

// The outline the group shows (its edited one when it has points) as a member pointer.
Outline SearchResult::*shownOutline(const SearchResult& r)
{
    // The choice depends on whether editedOutline is empty at the time of the call, so a caller
    // that must return to the same member later has to keep the pointer.
    return r.editedOutline.empty() ? &SearchResult::recognisedOutline : &SearchResult::editedOutline;
}

// Undo of a group's outline: its refresh flags, then the outline itself.
void recordOutline(UndoBase*& group, const std::shared_ptr<SearchResult>& r)
{
    addToGestureUndo(group, FillValueUndo2::create([r] { raiseRefreshFlags(*r), r->resetOutline(); }, false));
    // The member is picked once and captured by both lambdas. Asking again during undo could name
    // the other outline if editedOutline had been filled or emptied in between.
    Outline SearchResult::*member = shownOutline(*r);
    addToGestureUndo(group, ModifyUndo2<Outline>::make([r, member] { return (*r).*member; },
                                                [r, member](const Outline& v) { (*r).*member = v; }, Outline()));
}

std::vector<VORN::Vector3> toVector(const Outline& o) { return std::vector<VORN::Vector3>(o.begin(), o.end()); }

}  // namespace

// Gives an empty correction when the group has no setting name, the name has no record, the
// outline needs no change, or no base line is selected. It also has a side effect: the correction
// page is enabled as soon as a correction exists, even with no base line chosen.
BeamOutlineCorrection GUI_BeamSetting::computeCorrectedOutline(const SearchResult& group)
{
    const std::string& name = group.getBeamSettingName();
    const auto record = name.empty() ? nullptr : getBeam2DData(name);
    if (!record)
        return {};
    // -1 stands for no selected toggle. The loop has no break, so with toggles 0 and 2 both
    // selected the result is 2.
    int baseLine = -1;
    for (int i = 0; i < 3; ++i)
        if (isToggleSelected(widget(std::string("mCorrecting_BaseLine_") + char('0' + i))))
            baseLine = i;
    // The extent of the outline the group shows (its edited one when it has points).
    const WallBox axis = wallBoundingBox(group.outline());
    // Without a chosen base line, 0 is tried just to learn whether a correction exists; the last
    // line then discards that result.
    BeamOutlineCorrection c = correctBeamOutline(axis.first, axis.second, axis.width, record->width, baseLine < 0 ? 0 : baseLine);
    if (c.empty())
        return c;
    // Enabled before the base line is checked, so the user can reach the page while none is
    // selected yet.
    if (CEGUI::Window* p = page("mModifyBeamFromPF"))
        p->setEnabled(true);
    return baseLine < 0 ? BeamOutlineCorrection{} : c;
}

void GUI_BeamSetting::previewOutlineCorrection() { previewOutlineCorrection(collectSelectedBeamGroups()); }

void GUI_BeamSetting::previewOutlineCorrection(const std::vector<std::shared_ptr<SearchResult>>& groups)
{
    // Disabled first on every path; only computeCorrectedOutline below enables it again, so zero
    // or several groups leave it disabled.
    if (CEGUI::Window* p = page("mModifyBeamFromPF"))
        p->setEnabled(false);
    CommandManager* commands = commandManager();
    // The old preview goes before the early return, otherwise it would stay on screen after the
    // selection changed. The 2 matches the one passed to showPreviewPolyline.
    if (commands)
        commands->hidePreview(2);
    if (groups.size() != 1)
        return;
    // Runs even without a command manager, because this call also decides whether the page is
    // enabled.
    const BeamOutlineCorrection c = computeCorrectedOutline(*groups.front());
    if (!c.empty() && commands) {
        std::vector<VORN::Vector3> ring = c.corners;
        // The first corner is repeated to close the line: corners A, B, C, D are drawn as A, B, C,
        // D, A.
        ring.push_back(c.corners.front());
        commands->showPreviewPolyline(ring, 2);
    }
}

// Works the correction out afresh from the selection and toggles, not from the preview. Returns
// false before anything is changed unless exactly one group is selected and it has a correction.
bool GUI_BeamSetting::correctOutlineByPlanNotation()
{
    const auto groups = collectSelectedBeamGroups();
    if (groups.size() != 1)
        return false;
    const std::shared_ptr<SearchResult> r = groups.front();
    const BeamOutlineCorrection c = computeCorrectedOutline(*r);
    if (c.empty())
        return false;
    // Dereferenced without a check because a non-empty correction implies that the same name has
    // just been found.
    const float planWidth = getBeam2DData(r->getBeamSettingName())->width;
    UndoBase* group = nullptr;
    std::vector<std::shared_ptr<SearchResult>> changed;
    // The same two records as recordOutline makes, written out here so that the beam models'
    // render marks come between them.
    addToGestureUndo(group, FillValueUndo2::create([r] { raiseRefreshFlags(*r), r->resetOutline(); }, false));
    for (const auto& model : r->liveModels())
        if (model->getTypeFlag() == Beam2::kTypeFlag) {
            addToGestureUndo(group, FillValueUndo2::create([model] { model->markRenderDataDirty(); }, false));
            model->markRenderDataDirty();
        }
    Outline SearchResult::*member = shownOutline(*r);
    addToGestureUndo(group, ModifyUndo2<Outline>::make([r, member] { return (*r).*member; },
                                                [r, member](const Outline& v) { (*r).*member = v; }, Outline()));
    Outline corrected;
    for (const auto& p : c.corners)
        corrected.push_back(p);
    (*r).*member = corrected;
    changed.push_back(r);

    // Slab groups are cut only where the beam is at least twice as wide as its new outline.
    const bool cutSlabs = 2.0f * wallBoundingBox(r->outline()).width <= planWidth;
    std::vector<std::shared_ptr<SearchResult>> slabsToCut;
    for (const auto& linked : r->linkedResults()) {
        if (!linked)
            continue;
        // Kind 3 follows the moved edges whatever cutSlabs says; kind 4 does so only when cutSlabs
        // is false, and is otherwise tested for cutting below.
        if (linked->kind == 3 || (linked->kind == 4 && !cutSlabs)) {
            // followMovedEdges works on a copy, so a neighbour it leaves alone gets no undo record
            // and no refresh.
            std::vector<VORN::Vector3> outline = toVector(linked->outline());
            if (!followMovedEdges(outline, c))
                continue;
            recordOutline(group, linked);
            Outline moved;
            for (const auto& p : outline)
                moved.push_back(p);
            (*linked).*shownOutline(*linked) = moved;
            changed.push_back(linked);
        } else if (linked->kind == 4) {
            // One new edge classified 0 or higher is enough. The break keeps a slab from being
            // queued once per edge. Edges are 2D, their y being the ground plane's z.
            for (const auto& edge : c.newEdges)
                if (classifySegmentInPolygonXZ(VORN::Vector3(edge[0].x, 0, edge[0].y), VORN::Vector3(edge[1].x, 0, edge[1].y),
                                               linked->outline()) >= 0) {
                    slabsToCut.push_back(linked);
                    break;
                }
        }
    }
    std::vector<std::shared_ptr<BaseObject>> beams;
    // Runs after all outlines above are written, and gathers Beam2 models from the neighbours as
    // well as from the corrected group.
    for (const auto& g : changed) {
        raiseRefreshFlags(*g);
        g->resetOutline();
        for (const auto& model : g->liveModels())
            if (model->getTypeFlag() == Beam2::kTypeFlag)
                beams.push_back(model);
    }
    std::vector<std::shared_ptr<Plate>> regions;
    for (const auto& slab : slabsToCut) {
        std::vector<VORN::Vector3> rest;
        const SlabCutResult cut = cutSlabOutline(toVector(slab->outline()), c.corners, rest);
        if (cut == SlabCutResult::Split) {
            // Tells the user that the beam would divide this slab group or leave an opening in it,
            // so it was left unmodified. The name is escaped because the console interprets
            // markup.
            consolePrint("楼板组 " + escapeConsoleMarkup(slab->name) + " 被梁分成多块或带有洞口，未修改该楼板组", kConsoleError,
                         kConsoleBlack);
            continue;
        }
        if (cut != SlabCutResult::Cut)
            continue;
        // Recorded only once the cut has succeeded, and before the outline is overwritten; skipped
        // slabs leave nothing to undo.
        recordOutline(group, slab);
        Outline cutOutline;
        for (const auto& p : rest)
            cutOutline.push_back(p);
        removeCollinearPointsXZ(cutOutline);
        (*slab).*shownOutline(*slab) = cutOutline;
        slab->resetOutline();
        raiseRefreshFlags(*slab);
        for (const auto& model : slab->liveModels())
            if (auto region = std::dynamic_pointer_cast<Plate>(model))
                regions.push_back(region);
    }
    // Panels are regenerated in one call for the plates of all cut slabs, and the building list is
    // refreshed only if that call reports kPanelsRegenerated.
    if (!regions.empty()) {
        if (ObjectManager* objects = ObjectManager::getSingletonPtr())
            if (regeneratePanelsBySetting(objects->currentBuilding(), regions, 1) == kPanelsRegenerated)
                if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->buildingList)
                    main->buildingList->refresh();
        // Done whatever the regeneration returned, since the slab outlines have changed either
        // way.
        for (const auto& region : regions)
            region->markChildrenDirty();
    }
    for (const auto& beam : beams) {
        if (auto b = std::dynamic_pointer_cast<Beam2>(beam))
            b->markAllStepsDirty();
        beam->markRenderDataDirty();
    }
    // Comes last, when outlines, panels and dirty marks are all in their final state.
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->conflict)
        main->conflict->refresh();
    // True means the beam outline was corrected, even if some slabs were skipped.
    return true;
}

}  // namespace zel
