/*
 * Matches texts picked in the reference drawings to nearby building members; derived commands
 * decide which members take part and what a text changes. Control follows the step number:
 * selection at 0, a letter for the kind at 2 when kinds are mixed, then layer picks at 1, which
 * fill pickedTexts until an empty line starts runMatch. runMatch brings a floor's texts into plan
 * coordinates, and matchMembers passes those within reach to applyMatch. The undo group pointer
 * goes by reference through these calls, so records from different floors share one step. runMatch
 * must come before end, which empties pickedTexts.
 */
#include "commands/Command_TextPickAndMatch.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "beam/Beam2.h"
#include "building/SelectionSet.h"
#include "column/Column2.h"
#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "commands/TextMatching.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/UndoRecords.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"
#include "render/TextElement.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

namespace {

// Also serves as the test for texts that are already coloured, so onClick does not set the colour
// on them again.
const VORN::ColourValue kPickedTextColour(1.0f, 0.0f, 0.0f, 1.0f);

// Calls visit(number, floor) for each floor layer of the current building (numbers from 1).
template <class F>
void forEachPickFloor(F&& visit)
{
    // Without an object manager nothing is visited, so callers simply see no floors.
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return;
    // The list is copied, and the copy shares ownership of the floors, so a visit may change the
    // building without upsetting this loop.
    const std::vector<std::shared_ptr<BaseObject>> floors = objects->currentBuilding().floors;
    int number = 0;
    for (const auto& object : floors) {
        // Counted before the cast: an entry that is no floor layer still uses up a number. With a
        // floor, another object and a floor, the visits get 1 and 3. onClick and runMatch both go
        // through here, so their pickedTexts keys agree.
        ++number;
        if (auto* floor = dynamic_cast<FloorLayer*>(object.get()))
            visit(number, *floor);
    }
}

// The main and the further reference drawings of a floor.
template <class F>
void forEachPickDrawing(FloorLayer& floor, F&& visit)
{
    if (floor.mainReferenceDrawing)
        visit(*floor.mainReferenceDrawing);
    for (const auto& further : floor.furtherReferenceDrawings)
        if (further)
            visit(*further);
}

bool pickTextHoldsLetter(const std::shared_ptr<TextElement>& text, char lower)
{
    if (!text)
        return false;
    // The capital is derived from the small letter: 'x' is 120, and 120 - 97 + 65 = 88 is 'X'.
    // Bytes of multi-byte UTF-8 characters are 128 or higher, so Chinese text cannot match by
    // accident. The letter counts wherever it stands, so "200x400" holds an x too.
    const std::string s = text->text.asUTF8();
    return s.find(lower) != std::string::npos || s.find(static_cast<char>(lower - 'a' + 'A')) != std::string::npos;
}

}  // namespace

// The key is the coarse direction used for sorting and preselecting in runMatch; dx and dz keep
// the exact direction for the final check in matchMembers.
struct Command_TextPickAndMatch::FloorText {
    std::shared_ptr<TextElement> element;
    PlanTextPoint point;
    float dx = 1.0f, dz = 0.0f;
    int key = 0;
};

Command_TextPickAndMatch::Command_TextPickAndMatch()
{
    refusalText = "不支持的物体";
}

Command_TextPickAndMatch::~Command_TextPickAndMatch() = default;

bool Command_TextPickAndMatch::acceptsInput(const std::string& text)
{
    // Letters are taken at the kind question only: b keeps panels, q walls, l beams and z columns,
    // as onInput applies them.
    return stepPosition() == 2 && (text == "b" || text == "l" || text == "q" || text == "z");
}

void Command_TextPickAndMatch::highlightReferenceDrawings(bool on)
{
    forEachPickFloor([on](int, FloorLayer& floor) {
        forEachPickDrawing(floor, [on](StrReferenceGraph& drawing) { drawing.setHighlighted(on); });
    });
}

void Command_TextPickAndMatch::nextStep()
{
    if (stepPosition() == 0) {
        // Counts the kinds present in the selection. With several, keptKind holds the last one
        // found in the order panels, walls, beams, columns, until the answer at step 2 overwrites
        // it. A command with fewer than three prompts has no kind question and goes on without it.
        int kinds = 0;
        if (!selectedPanels.empty())
            ++kinds, keptKind = subPlate::kTypeFlag;
        if (!selectedWalls.empty())
            ++kinds, keptKind = Wall_prefab3D::kTypeFlag;
        if (!selectedBeams.empty())
            ++kinds, keptKind = Beam2::kTypeFlag;
        if (!selectedColumns.empty())
            ++kinds, keptKind = Column2::kTypeFlag;
        if (kinds > 1 && prompts.size() > 2)
            step = 1;  // the step change below lands on the kind question
        else if (kinds == 1)
            highlightReferenceDrawings(true);
    }
    Command_Base::nextStep();
}

void Command_TextPickAndMatch::onClick()
{
    if (stepPosition() == 0) {
        Command_ObjectRelevant::onClick();
        return;
    }
    if (stepPosition() != 1)
        return;
    CommandHost* host = commandHost();
    SelectionSet* main = host ? host->selection() : nullptr;
    if (!main)
        return;
    // A copy, so the loops below do not depend on the host's selection staying as it is.
    const SelectionSet picked = *main;
    // A pick does not say which drawing it belongs to, so it is looked up in the drawings of every
    // floor; an empty layer name adds nothing.
    forEachPickFloor([&](int number, FloorLayer& floor) {
        forEachPickDrawing(floor, [&](StrReferenceGraph& drawing) {
            auto addLayer = [&](const std::string& layer) {
                if (layer.empty())
                    return;
                const auto found = drawing.textLayerMap.find(layer);
                if (found == drawing.textLayerMap.end())
                    return;
                for (const auto& batch : found->second) {
                    // The set refuses a batch that is already there, so a second pick on the same
                    // layer skips the recolouring. The floor's entry is created here, with its
                    // first batch.
                    if (!batch || !pickedTexts[number].insert(batch).second)
                        continue;
                    batch->marked = false;
                    for (const auto& element : batch->snapshot())
                        if (element && element->textColour != kPickedTextColour)
                            element->setTextColour(kPickedTextColour);
                    batch->markDirty();
                }
            };
            for (const auto& label : picked.labels)
                if (label)
                    addLayer(StrReferenceGraph::layerNameOf(drawing, label.get()));
            // A picked line of the drawing stands for the texts of its layer.
            for (const auto& object : picked.objects)
                if (object)
                    addLayer(StrReferenceGraph::layerNameOf(drawing, object.get()));
        });
    });
    // The step stays at 1, so further layers can be picked until the empty line confirms.
    host->setSelection(SelectionSet());
}

void Command_TextPickAndMatch::onInput(const std::string& text)
{
    if (stepPosition() <= 0) {
        Command_ObjectRelevant::onInput(text);
        return;
    }
    if (stepPosition() == 1) {
        if (!text.empty())
            return;
        // An empty line before the first pick is ignored and the command stays at this step.
        bool any = false;
        for (const auto& [number, texts] : pickedTexts)
            any = any || !texts.empty();
        if (!any)
            return;
        runMatch();
        end(true);
        return;
    }
    if (stepPosition() != 2 || !acceptsInput(text))
        return;
    SelectionSet kept;
    if (text == "b") {
        // The other lists must be emptied, because nextStep below counts the non-empty ones again;
        // with two left it would return to the same question.
        selectedWalls.clear(), selectedBeams.clear(), selectedColumns.clear();
        keptKind = subPlate::kTypeFlag;
        kept.objects.assign(selectedPanels.begin(), selectedPanels.end());
    } else if (text == "q") {
        selectedPanels.clear(), selectedBeams.clear(), selectedColumns.clear();
        keptKind = Wall_prefab3D::kTypeFlag;
        kept.objects.assign(selectedWalls.begin(), selectedWalls.end());
    } else if (text == "l") {
        selectedPanels.clear(), selectedWalls.clear(), selectedColumns.clear();
        keptKind = Beam2::kTypeFlag;
        kept.objects.assign(selectedBeams.begin(), selectedBeams.end());
    } else {
        selectedPanels.clear(), selectedWalls.clear(), selectedBeams.clear();
        keptKind = Column2::kTypeFlag;
        kept.objects.assign(selectedColumns.begin(), selectedColumns.end());
    }
    if (CommandHost* host = commandHost())
        host->setSelection(kept);
    selectionCopy.objects = kept.objects;
    // Back to step 0, so that nextStep runs its selection branch again: it now finds one kind,
    // highlights the drawings and goes on to the text picking. If the answer names a kind that was
    // not selected, the command stays at step 0 for a new selection.
    step = 0;
    if (kept.objects.empty()) {
        consolePrint("没有选中符合要求的构件，请重新选择构件.......", kConsoleHint, kConsoleBlack);
        return;
    }
    nextStep();
}

void Command_TextPickAndMatch::prepareStep()
{
    if (CommandManager* manager = commandManager())
        manager->busy = false;
    CommandHost* host = commandHost();
    if (!host)
        return;
    // The idle state is restored first and the pick targets are set after it. Step 2 sets none,
    // since it is answered by a letter.
    host->restoreIdleState();
    if (stepPosition() == 0)
        host->setPickTargets(false, true);
    else if (stepPosition() == 1)
        host->setPickTargets(true, false);
}

void Command_TextPickAndMatch::end(bool completed)
{
    // Runs for a completed and for a cancelled command alike. Both pick targets are switched on
    // again, and the drawings are refreshed and lose their highlight whether or not a text was
    // picked in them.
    pickedTexts.clear();
    CommandHost* host = commandHost();
    if (host) {
        host->clearSelection(false);
        host->setPickTargets(true, true);
    }
    Command_ObjectRelevant::end(completed);
    forEachPickFloor([](int, FloorLayer& floor) {
        forEachPickDrawing(floor, [](StrReferenceGraph& drawing) {
            drawing.refreshDisplay();
            drawing.setHighlighted(false);
        });
    });
}

int Command_TextPickAndMatch::runMatch()
{
    int changed = 0;
    // The whole run is one undo step, over every floor.
    UndoBase* group = nullptr;
    // The group stays null until the first record joins it through joinRunGroup, which also pushes
    // it; a run without records therefore leaves no undo step from here.
    forEachPickFloor([&](int number, FloorLayer& floor) {
        const auto picked = pickedTexts.find(number);
        if (picked == pickedTexts.end() || picked->second.empty())
            return;
        std::vector<FloorText> texts;
        for (const auto& batch : picked->second) {
            const VORN::Vector3 origin = batch->getPosition();
            const VORN::Quaternion turn = batch->getOrientation();
            for (const auto& element : batch->snapshot()) {
                // Bounds hold two opposite corners: 0, 0, 4, 2 give the middle (2, 1). The
                // element's own turn is applied first, then the batch's turn and origin; plan
                // coordinates are the x and z of the result.
                if (!element)
                    continue;
                // The centre of the laid-out text, turned with the text.
                const VORN::Vector3 middle((element->bounds[0] + element->bounds[2]) * 0.5f,
                                           (element->bounds[1] + element->bounds[3]) * 0.5f, 0.0f);
                const VORN::Vector3 centre = origin + turn * (element->position + element->orientation * middle);
                const VORN::Vector3 direction = turn * (element->orientation * VORN::Vector3::UNIT_X);
                FloorText t;
                t.element = element;
                t.point = {centre.x, centre.z, element->fontSize};
                t.dx = direction.x, t.dz = direction.z;
                t.key = directionKey(direction.x, direction.z);
                texts.push_back(std::move(t));
            }
        }
        // Stable, so texts with the same key keep the order in which they were collected.
        std::stable_sort(texts.begin(), texts.end(), [](const FloorText& a, const FloorText& b) { return a.key < b.key; });
        MatchMemberLists allTexts, directional;
        collectMembers(floor, allTexts, directional);
        // The counts of both lists are added up, so collectMembers should put a member in one of
        // them only; one in both would be matched and counted twice.
        for (const auto& [key, members] : allTexts)
            changed += matchMembers(group, members, texts, false);
        for (const auto& [key, members] : directional) {
            // Texts whose key lies next to the members' (1° either side, across the fold);
            // matchMembers keeps those within a degree of each member.
            std::vector<FloorText> near;
            for (const FloorText& t : texts) {
                // For members with key 0, texts with keys 0, 1 and 179 pass, while 2 and 178 do
                // not.
                const int d = std::abs(t.key - key);
                if (d <= 1 || d >= 179)
                    near.push_back(t);
            }
            if (!near.empty())
                changed += matchMembers(group, members, near, true);
        }
    });
    consolePrint("共处理成功 " + std::to_string(changed) + " 个构件", kConsoleHint, kConsoleBlack);
    return changed;
}

int Command_TextPickAndMatch::matchMembers(UndoBase*& group, const std::vector<MatchMember>& members,
                                           const std::vector<FloorText>& texts, bool directional)
{
    std::vector<PlanTextPoint> points;
    points.reserve(texts.size());
    for (const FloorText& t : texts)
        points.push_back(t.point);
    // The points were added in the order of texts, so an index answered by the grid is also the
    // index into texts.
    const PlanTextGrid grid(std::move(points));
    int changed = 0;
    std::vector<std::pair<float, uint32_t>> found;
    std::vector<MatchCandidate> candidates;
    for (const MatchMember& m : members) {
        if (!m.member)
            continue;
        const uint32_t flag = m.member->getTypeFlag();
        const PlanMatchAxis axis{m.ax, m.az, m.bx, m.bz, m.halfWidth,
                                 flag == Plate::kTypeFlag || flag == subPlate::kTypeFlag};
        grid.candidates(axis, found);
        candidates.clear();
        for (const auto& [distance, index] : found) {
            const FloorText& t = texts[index];
            if (directional && !directionsMatch(m.bx - m.ax, m.bz - m.az, t.dx, t.dz))
                continue;
            candidates.push_back({distance, t.element});
        }
        // Puts an x text first and a y text next, for kinds that read one text per direction. From
        // "T1", "Y8", "X10" the first swap makes "X10", "Y8", "T1", and the second finds Y8
        // already in place 1. Without an x text, place stays 0 and the y text comes first. A
        // swapped-out text takes the other's place, so the rest need no longer be ordered by
        // distance.
        if (candidates.size() >= 2) {
            size_t place = 0;
            for (size_t i = 0; i < candidates.size(); ++i)
                if (pickTextHoldsLetter(candidates[i].text, 'x')) {
                    std::swap(candidates[0], candidates[i]);
                    place = 1;
                    break;
                }
            // The y text goes behind the x text (which keeps its place even when it holds a y).
            for (size_t i = place; i < candidates.size(); ++i)
                if (pickTextHoldsLetter(candidates[i].text, 'y')) {
                    std::swap(candidates[place], candidates[i]);
                    break;
                }
        }
        // Called even when nothing lies within reach, so applyMatch must cope with an empty list.
        if (applyMatch(group, *m.member, candidates))
            ++changed;
    }
    return changed;
}

MatchMember Command_TextPickAndMatch::panelAxis(BaseObject& member, float minX, float maxX, float minZ, float maxZ)
{
    MatchMember m;
    m.member = &member;
    // A box from 0 to 6 in x and 0 to 4 in z gives A = (6, 2), B = (0, 2) and a half width of 2. A
    // is the end with the larger coordinate.
    const float midX = (minX + maxX) * 0.5f, midZ = (minZ + maxZ) * 0.5f;
    if (maxX - minX > maxZ - minZ) {
        m.ax = maxX, m.az = midZ, m.bx = minX, m.bz = midZ;
        m.halfWidth = (maxZ - minZ) * 0.5f;
    } else {
        m.ax = midX, m.az = maxZ, m.bx = midX, m.bz = minZ;
        m.halfWidth = (maxX - minX) * 0.5f;
    }
    return m;
}

void Command_TextPickAndMatch::joinRunGroup(UndoBase*& group, UndoBase* record)
{
    // Only the first record is pushed on its own; later ones join the group already on the stack,
    // since pushing them too would split the run into several undo steps.
    UndoBase::group(group, group ? record : pushIfAsked(record, true));
}

bool Command_TextPickAndMatch::nearestTextName(const std::vector<MatchCandidate>& candidates, std::string& name)
{
    // Looks at the front candidate alone, which after the reordering in matchMembers may be an x
    // text rather than the closest one. The name is left untouched when the answer is false.
    if (candidates.empty() || !candidates.front().text)
        return false;
    name = cutNameAtLastBracket(candidates.front().text->text.asUTF8());
    return true;
}

void Command_TextPickAndMatch::recordLabelRefresh(UndoBase*& group, BaseObject& member)
{
    // Held weakly, so the undo record does not keep the member alive and does nothing once it is
    // gone.
    const std::weak_ptr<BaseObject> weak = member.weak_from_this();
    FillValueUndo2::Call relabel = [weak] {
        if (const std::shared_ptr<BaseObject> target = weak.lock())
            target->labelDirty = 1;
    };
    joinRunGroup(group, member.getTypeFlag() == Beam2::kTypeFlag ? FillValueUndo2::createForBeam(std::move(relabel), false)
                                                                  : FillValueUndo2::create(std::move(relabel), false));
}

}  // namespace zel
