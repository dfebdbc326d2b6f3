/*
 * Moves the selected objects, bars, truss bars, outline lines and control points by the vector
 * from a base point to a target point, with a live preview in between. Step 0 gathers the
 * selection, step 1 takes the base point and step 2 the target, either by click or as typed
 * coordinates. Leaving step 1 prunes the selection and records the start values for undo, so it
 * has to come before the first preview. Preview, commit and cancel all go through
 * applyDisplacement, which takes the total displacement and adds its difference from
 * appliedDisplacement. end closes the undo run and refreshes the hosts whose views were moved.
 */
#include "commands/Command_Move.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "command/CommandText.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/VirtualObjectView.h"
#include "model/BaseObject.h"
#include "model/ObjectRecordText.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "vorn/core/Quaternion.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

namespace {

constexpr uint32_t kBarGroupFlag = 0x2;

// Hides the first shape of the preview pool and sets the low four bits of its line style to 6,
// keeping the higher bits: 0x13 becomes 0x16. The render queue is reapplied only when those bits
// change. Without a manager or a pooled shape nothing happens.
void hideMovePreview()
{
    CommandManager* manager = commandManager();
    if (!manager || manager->previewPool.empty() || !manager->previewPool[0])
        return;
    Shape3D& shape = *manager->previewPool[0];
    shape.setVisible(false);
    if ((shape.lineStyle & 0xF) != 6) {
        shape.lineStyle = (shape.lineStyle & ~0xF) | 6;
        shape.applyColourClassRenderQueue();
    }
}

// The world orientation of a frame object (its node's, else the one composed through its owners);
// identity without a frame.
Quaternion worldOrientationOf(const BaseObject* frame)
{
    if (!frame)
        return Quaternion::IDENTITY;
    Vector3 position, scale;
    Quaternion orientation;
    frame->worldTransform(position, orientation, scale);
    return orientation;
}

// The displacement in the frames of the objects moved in one call: most share a few frames
// (the floor, a panel, a bar group), whose world orientation is composed once.
class FrameDisplacements {
public:
    explicit FrameDisplacements(const Vector3& d) : d_(d) {}
    // d in the frame of `frame` (unchanged without one).
    Vector3 in(const BaseObject* frame)
    {
        if (!frame)
            return d_;
        // Neighbours in a list often share their owner, so the last answer is tried before the
        // search through the known frames.
        if (frame == lastFrame_)
            return lastLocal_;
        for (const auto& [known, local] : known_)
            if (known == frame)
                return remember(frame, local);
        // Only the rotation is taken out, because a frame's position has no bearing on a
        // displacement. If the frame's z axis lies along world x, the world displacement (1, 0, 0)
        // becomes (0, 0, 1) in the frame.
        const Vector3 local = worldOrientationOf(frame).Inverse() * d_;
        known_.emplace_back(frame, local);
        return remember(frame, local);
    }

private:
    Vector3 remember(const BaseObject* frame, const Vector3& local)
    {
        lastFrame_ = frame;
        lastLocal_ = local;
        return local;
    }
    Vector3 d_;
    // Frames are told apart by address alone, so an instance must not outlive the objects it has
    // seen. applyDisplacement makes a new one for each call.
    const BaseObject* lastFrame_ = nullptr;
    Vector3 lastLocal_{0, 0, 0};
    std::vector<std::pair<const BaseObject*, Vector3>> known_;
};

// Whether an owner of the object (not the object itself) is in the set.
bool hasListedAncestor(const std::set<const BaseObject*>& listed, const BaseObject* object)
{
    if (!object)
        return false;
    // Climbs the whole chain of owners, so a listed grandparent counts as well. The climb ends at
    // the first object whose owner is unset or gone.
    for (auto owner = object->getOwner().lock(); owner; owner = owner->getOwner().lock())
        if (listed.count(owner.get()))
            return true;
    return false;
}

// Hooked end treatments need the bar rebuilt after a vertex moved.
bool hasHookedEnd(const RebarData& bar)
{
    // An end counts as hooked when neither 0x100 nor 0x200 is set and the low byte is not 1. Type
    // 0x003 is hooked, while 0x103 and 0x001 are not. One hooked end is enough.
    for (int end : {1, 0}) {
        const int32_t type = bar.endPoints[end].type;
        if (!(type & 0x100) && !(type & 0x200) && (type & 0xFF) != 1)
            return true;
    }
    return false;
}

bool arcNonZero(float value)
{
    return !(value == 0.0f);  // a NaN counts as non-zero
}

// A single curved vertex marks the whole line, so the search stops at the first one. A line
// without arc values is left alone.
void markArcsIfCurved(SingleLine& line)
{
    for (const auto& v : line.vertices)
        if (arcNonZero(v.arcValue)) {
            line.markArcsStale();
            return;
        }
}

// The bars of a group holding one of the sorted vertex indices, in the group's flattened
// vertex numbering.
std::vector<std::shared_ptr<RebarData>> barsHoldingVertices(RebarBatch& group, const std::vector<int32_t>& indices)
{
    // The running total is the end of the current bar's index range. With bars of 4 and 3 vertices
    // and indices {1, 5}, the first total 4 exceeds 1 and takes the first bar, then 7 exceeds 5
    // and takes the second. The indices must be ascending, and null bars take up no numbers. An
    // empty index list gives no bars.
    std::vector<std::shared_ptr<RebarData>> out;
    size_t next = 0;
    int64_t total = 0;
    for (const auto& bar : group.copyRebarList(true)) {
        if (next >= indices.size())
            break;
        if (!bar)
            continue;
        for (const auto& line : movableBarLines(*bar))
            total += static_cast<int64_t>(line.vertices.size());
        if (total > indices[next]) {
            out.push_back(bar);
            // Passes over the other indices inside this bar, so that it is listed once however
            // many of its vertices are picked.
            while (next < indices.size() && indices[next] < total)
                ++next;
        }
    }
    return out;
}

// Serves the undo records of moved bar vertices. The lines go to whichever set movableBarLines
// picks at that moment, and the bar is then flagged for rebuilding because its lines have been
// replaced as a whole.
void setBarLines(RebarData& bar, const SingleLineList& lines)
{
    movableBarLines(bar) = lines;
    bar.rebuildPending = true;
    bar.markOwnerDirty();
}

// Bar offsets restored exactly (setOffset ignores changes below 1e-4 and moves the end plates).
void setBarOffsetExact(RebarData& bar, const Vector3& value)
{
    // setOffset goes first because it takes the end plates along; assignOffset then writes the
    // value itself, which also covers a difference too small for setOffset.
    bar.setOffset(value);
    bar.assignOffset(value);
}

// The flags are set before the panel is queued, so that the update finds them in place.
void requestPanelRefresh(subPlate& panel)
{
    panel.steps.dimensionsDirty = 1;
    panel.needsRefresh = 1;
    queueObjectUpdate(panel);
}

// Shared by end and by the undo record of a column, so that a move and its reversal ask for the
// same refresh.
void refreshColumnAfterBoxMove(Column2& column)
{
    column.builtInBoxesDirty = 1;
    column.needsRefresh = 1;
    column.markRenderDataDirty();
}

// A bar group moved inside a slab panel keeps its bars' places in their offsets: its own plan
// position goes into its bars and truss bars and becomes zero.
void bakePlanOffset(RebarBatch& group)
{
    // Only x and z are handed down, while the height stays with the group. A group at (2, 0.1, 3)
    // with a bar offset of (1, 0, 0) ends at (0, 0.1, 0) with a bar offset of (3, 0, 3).
    const Vector3 position = group.MultiThreadSceneNodePack::getPosition();
    const Vector3 plan(position.x, 0, position.z);
    if (plan == Vector3::ZERO)
        return;
    for (const auto& bar : group.copyRebarList(true))
        if (bar)
            setBarOffsetExact(*bar, bar->offset + plan);
    for (const auto& truss : group.copyWalkingList())
        if (truss)
            truss->moveTo(truss->getPosition() + plan);
    // Taking the plan part off the group balances what its bars and truss bars have just received;
    // without this step they would be shifted twice.
    group.setPosition(Vector3(0, position.y, 0), false, false);
    group.markRenderDataDirty();
}

}  // namespace

// Gives the base lines when the bar has some, otherwise the lines of its shape. Counting, moving
// and recording vertices all use this one choice, so a flattened vertex index means the same
// vertex in each of them.
SingleLineList& movableBarLines(RebarData& bar)
{
    return bar.baseLines.empty() ? bar.getShape().lines : bar.editBaseLines();
}

Command_Move::Command_Move()
{
    // The prompts follow the step positions: selection at 0, base point at 1, target point at 2.
    keyword = "move";
    title = "移动";
    prompts = {"请选择要移动的物体  ", "请选择或者输入基准点  ", "请输入移动距离或者选择目标点  "};
}

Command_Move::~Command_Move() = default;

bool Command_Move::selectionEmpty() const
{
    return selectionCopyEmpty();
}

void Command_Move::onClick()
{
    const int position = stepPosition();
    if (position == 0) {
        Command_ObjectRelevant::onClick();
        return;
    }
    CommandHost* host = commandHost();
    // A click without a host, or at another step, changes neither point and does not advance the
    // command.
    if (!host || (position != 1 && position != 2))
        return;
    (position == 1 ? basePoint : targetPoint) = host->cursorPoint();
    // The point has to be stored first, because nextStep reads it for the undo start or the final
    // move.
    nextStep();
}

// Parses the text against the current base point and the cursor, with the base point standing in
// for the cursor when there is no host. On invalid input the failure is reported and the point
// keeps its value, so onInput stays at the same step.
bool Command_Move::readPoint(const std::string& text, Vector3& point)
{
    CommandHost* host = commandHost();
    const Vector3 cursor = host ? host->cursorPoint() : basePoint;
    const PointInput input = parsePointInput(text, basePoint, cursor);
    if (!input.valid) {
        reportInvalidInput();
        return false;
    }
    point = input.point;
    // The host is given the typed point too, as its capture point.
    if (host)
        host->setCapturePoint(point);
    return true;
}

void Command_Move::onInput(const std::string& text)
{
    const int position = stepPosition();
    if (position < 1) {
        Command_ObjectRelevant::onInput(text);
        return;
    }
    if (position != 1 && position != 2)
        return;
    if (readPoint(text, position == 1 ? basePoint : targetPoint))
        nextStep();
}

bool Command_Move::acceptsInput(const std::string& text)
{
    const int position = stepPosition();
    if (position != 1 && position != 2)
        return false;
    // The test for an empty text must come before front(), which is undefined on an empty string.
    // A leading '@' is passed on as the parser's second argument.
    return parseCoordinateList(text, !text.empty() && text.front() == '@').valid;
}

void Command_Move::prepareStep()
{
    const int position = stepPosition();
    CommandHost* host = commandHost();
    // Both point steps put the host into point picking; the other steps are left to the selection
    // handling of the base class.
    if (position == 1 || position == 2) {
        if (host)
            host->enterPointPick();
        return;
    }
    Command_ObjectRelevant::prepareStep();
}

void Command_Move::onMouseMove()
{
    // Previews belong to step 2 alone: by then nextStep has pruned the selection and recorded the
    // start values that cancel goes back to.
    if (stepPosition() != 2 || selectionEmpty())
        return;
    CommandHost* host = commandHost();
    if (!host)
        return;
    const Vector3 cursor = host->cursorPoint();
    runGuarded(
        [&] {
            if (CommandManager* manager = commandManager())
                manager->showPreviewSegment(basePoint, cursor, 0, 6);
            // Passes the whole way from the base point, not the way since the last mouse event;
            // applyDisplacement works out the difference.
            moveBy(cursor - basePoint, false);
        },
        [this] { abandonRun(); });
}

void Command_Move::nextStep()
{
    const int position = stepPosition();
    runGuarded(
        [&] {
            if (position == 1) {
                // Pruning comes first because the undo records are made from the pruned lists.
                // Otherwise objects that move along with an owner would get records of their own.
                normaliseSelection();
                // The flag stays cleared while the objects are being moved; end sets it again on
                // the same list.
                for (const auto& object : plainObjects)
                    if (object)
                        object->setRebarFlag10Recursive(false);
                // The total starts from zero for this run, so that the first preview adds its full
                // displacement.
                appliedDisplacement = Vector3::ZERO;
                recordMoveUndo();
                consolePrint(" 已选择基准点 ： " + formatPlanPoint(basePoint), kConsoleHint, kConsoleBlack);
            } else if (position == 2) {
                moveBy(targetPoint - basePoint, true);
                consolePrint(" 移动到目标点 ： " + formatPlanPoint(targetPoint), kConsoleHint, kConsoleBlack);
            }
            // The step advances after its work is done, since end zeroes the points that this work
            // reads.
            Command_Base::nextStep();
        },
        [this] { abandonRun(); });
}

// The recovery path handed to runGuarded by the preview and by nextStep. Unlike cancel, it does
// not first move the objects back by the applied amount, because a failed move may have shifted
// only part of the selection.
void Command_Move::abandonRun()
{
    // Back to the start through the run's own records, which hold the exact start values.
    run.undoGroupIfNewest();
    run.discard();
    undoRecorded = false;
    // The records have put the start values back, so nothing counts as applied any more.
    appliedDisplacement = Vector3::ZERO;
    // Calls the base class directly, as this class's cancel would try to move the selection again.
    // A step of -1 skips the call.
    if (step != -1)
        Command_Base::cancel();
}

void Command_Move::cancel()
{
    // A total of zero takes back what the previews added: after an applied (3, 0, 1) the
    // difference is (-3, 0, -1).
    moveBy(Vector3::ZERO, false);
    // The increments of a preview may leave rounding behind: the run's records put back the exact
    // start values before they are removed.
    if (run.group && run.group->isOpen())
        run.undoGroupIfNewest();
    // Comes after the undo, which still needs the records.
    run.discard();
    undoRecorded = false;
    Command_Base::cancel();
}

void Command_Move::end(bool completed)
{
    // Puts back the flag that nextStep cleared, on completed and cancelled runs alike, before the
    // base class ends the selection.
    for (const auto& object : plainObjects)
        if (object)
            object->setRebarFlag10Recursive(true);
    Command_ObjectRelevant::end(completed);
    hideMovePreview();
    // Only a run that recorded something is closed; reset then lets go of it in either case.
    if (undoRecorded)
        run.close();
    run.reset();
    undoRecorded = false;
    targetPoint = basePoint = appliedDisplacement = Vector3::ZERO;
    // A run that was not completed has gone back to its start, so the hosts below need no refresh.
    if (!completed)
        return;
    // These walls, beams and columns own the moved views. Their positions were changed from
    // outside, so the host has to be told to rebuild what depends on them.
    for (Wall_prefab3D* wall : viewHostWalls) {
        wall->raiseFlags({6, 7});
        wall->markRenderDataDirty();
    }
    for (Beam2* beam : viewHostBeams) {
        beam->dirtyBuiltIns = 1;
        beam->dirtyDimensions = 1;
    }
    for (Column2* column : viewHostColumns)
        refreshColumnAfterBoxMove(*column);
    for (Wall_prefab3D* wall : handleHostWalls) {
        wall->raiseRegenerationFlag();
        wall->markRenderDataDirty();
    }
}

// The displacement is the total from the base point. With an empty selection nothing is applied
// and appliedDisplacement keeps its value.
void Command_Move::moveBy(const Vector3& displacement, bool commit)
{
    if (selectionEmpty())
        return;
    applyDisplacement(&selectionCopy.rebarParts, &selectionCopy.trussParts, &selectionCopy.outlineLines,
                      &plainObjects, &outlineControlPoints, &barControlPoints, &controlPointObjects, displacement,
                      commit);
}

// Removes null entries and whatever would be moved along with a selected owner, so that no such
// item receives the displacement twice. It also drops control points of bars whose lines are
// picked as a whole.
void Command_Move::normaliseSelection()
{
    std::set<const BaseObject*> listed;
    // Holds the selection as it was before pruning, so an object is measured against each selected
    // owner whether or not that owner is itself removed.
    for (const auto& object : plainObjects)
        if (object)
            listed.insert(object.get());
    std::erase_if(plainObjects, [&](const auto& o) { return !o || hasListedAncestor(listed, o.get()); });

    // Vertex ranges of the whole bars picked inside their groups.
    std::map<const BaseObject*, std::vector<std::pair<int64_t, int64_t>>> ranges;
    for (const auto& [bar, picked] : selectionCopy.rebarParts) {
        auto* group = bar ? dynamic_cast<RebarBatch*>(bar->owner) : nullptr;
        if (!group)
            continue;
        int64_t first = 0;
        // Numbers the group's vertices just as applyDisplacement does. If the first bar has 4
        // vertices and the picked line of the second has 3, the range is [4, 7).
        for (const auto& listedBar : group->copyRebarList(true)) {
            if (!listedBar)
                continue;
            const auto& lines = movableBarLines(*listedBar);
            for (size_t i = 0; i < lines.size(); ++i) {
                const auto count = static_cast<int64_t>(lines[i].vertices.size());
                if (listedBar == bar && std::find(picked.begin(), picked.end(), static_cast<int>(i)) != picked.end())
                    ranges[group].emplace_back(first, first + count);
                // Unpicked lines are counted too, since the numbering runs through the whole
                // group.
                first += count;
            }
        }
    }
    // The binary search below needs the ranges in ascending order.
    for (auto& [group, list] : ranges)
        std::sort(list.begin(), list.end());

    for (auto it = barControlPoints.begin(); it != barControlPoints.end();) {
        if (!it->first || hasListedAncestor(listed, it->first.get())) {
            it = barControlPoints.erase(it);
            continue;
        }
        auto found = ranges.find(it->first.get());
        if (found != ranges.end()) {
            const auto& list = found->second;
            std::erase_if(it->second, [&](int32_t index) {
                // Finds the first range ending beyond the index, then checks that the index is not
                // before its start. With [0, 4) and [7, 9), index 8 is dropped, while 5 lands on
                // [7, 9) but lies before 7 and is kept.
                auto r = std::upper_bound(list.begin(), list.end(), index,
                                          [](int64_t value, const auto& range) { return value < range.second; });
                return r != list.end() && index >= r->first;
            });
        }
        // A group left without indices loses its entry; erase returns the next iterator, so the
        // loop never steps from an erased one.
        it = it->second.empty() ? barControlPoints.erase(it) : std::next(it);
    }

    auto dropIf = [&](auto& map, auto ownerOf) {
        // The null test must stay ahead of ownerOf, which gets the dereferenced key.
        for (auto it = map.begin(); it != map.end();)
            it = (!it->first || hasListedAncestor(listed, ownerOf(*it->first))) ? map.erase(it) : std::next(it);
    };
    // Bars and truss bars are tested from the group that holds them. One without a group has no
    // owner chain to search and is kept.
    dropIf(selectionCopy.rebarParts, [](const RebarData& bar) { return static_cast<const BaseObject*>(bar.owner); });
    dropIf(selectionCopy.trussParts,
           [](const walkingReinforcement& truss) { return static_cast<const BaseObject*>(truss.owner); });
    dropIf(selectionCopy.outlineLines, [](const Shape3D& shape) { return static_cast<const BaseObject*>(&shape); });
    dropIf(outlineControlPoints, [](const subPlate& panel) { return static_cast<const BaseObject*>(&panel); });
}

void Command_Move::recordMoveUndo()
{
    if (selectionEmpty())
        return;
    // A foreign open record would refuse every push of this run.
    assert(!EditUndoRun::foreignOpenRecordNewest());
    run.reset();
    undoRecorded = recordRefreshUndo(run.group, true);
    // Counts as recorded only when a group was really opened for the run.
    run.recorded = undoRecorded && run.group;

    // A named variable, not a structured binding: the lambdas below capture it.

    for (const auto& entry : selectionCopy.rebarParts) {
        const auto& bar = entry.first;
        if (!bar)
            continue;
        RebarData* plain = bar.get();
        // The reading lambda holds the shared pointer and so keeps the bar alive with the record,
        // which lets the writing one do with a plain pointer. The truss and object records below
        // work the same way.
        run.place(ModifyUndo2<Vector3>::make([bar] { return bar->offset; },
                                             [plain](const Vector3& v) { setBarOffsetExact(*plain, v); },
                                             Vector3::ZERO));
    }
    // A named variable, not a structured binding: the lambdas below capture it.
    for (const auto& entry : selectionCopy.trussParts) {
        const auto& truss = entry.first;
        if (!truss)
            continue;
        walkingReinforcement* plain = truss.get();
        run.place(ModifyUndo2<Vector3>::make([truss] { return truss->getPosition(); },
                                             [plain](const Vector3& v) { plain->moveTo(v); }, Vector3::ZERO));
    }
    for (const auto& [shape, indices] : selectionCopy.outlineLines) {
        if (!shape || !shape->outline)
            continue;
        std::shared_ptr<MultiLine> lines = shape->outline;
        Shape3D* owner = shape.get();
        for (int i : indices) {
            // The same range check as in applyDisplacement, so a line gets a record exactly when
            // it can be moved.
            if (i < 0 || static_cast<size_t>(i) >= lines->lines.size())
                continue;
            run.place(ModifyUndo2<SingleLine>::make(
                [lines, i] { return lines->lines[static_cast<size_t>(i)]; },
                [lines, i, owner](const SingleLine& line) {
                    lines->setLine(line, i);
                    owner->markRenderDataDirty();
                },
                SingleLine()));
        }
    }
    for (const auto& object : plainObjects) {
        // Virtual views get no position record of their own; their hosts are recorded further
        // down.
        if (!object || object->getTypeFlag() == VirtualObjectView::kTypeFlag)
            continue;
        BaseObject* plain = object.get();
        run.place(ModifyUndo2<Vector3>::make([object] { return object->MultiThreadSceneNodePack::getPosition(); },
                                             [plain](const Vector3& v) { plain->setPosition(v, true, true); },
                                             Vector3::ZERO));
    }
    collectViewHosts();
    // Records may be pushed singly only if no group was opened above.
    recordViewHostUndo(run, run.group == nullptr);
    for (const auto& [panel, lines] : outlineControlPoints) {
        if (!panel || !panel->outline)
            continue;
        auto self = std::static_pointer_cast<subPlate>(panel->shared_from_this());
        subPlate* plain = self.get();
        // Keeps the whole outline, although only some of its lines may move.
        run.place(ModifyUndo2<MultiLine>::make([self] { return *self->outline; },
                                               [plain](const MultiLine& value) {
                                                   plain->setOutline(value);
                                                   plain->markRenderDataDirty();
                                               },
                                               MultiLine()));
    }
    for (const auto& [groupObject, indices] : barControlPoints) {
        auto* group = dynamic_cast<RebarBatch*>(groupObject.get());
        if (!group)
            continue;
        // Only bars with a picked vertex are recorded, each with its complete line list.
        for (const auto& bar : barsHoldingVertices(*group, indices)) {
            RebarData* plain = bar.get();
            run.place(ModifyUndo2<SingleLineList>::make(
                [bar] { return movableBarLines(*bar); },
                [plain](const SingleLineList& lines) { setBarLines(*plain, lines); }, {}));
        }
    }
    // Read again after the last record, because end uses this flag to decide whether to close the
    // run.
    undoRecorded = run.recorded;
}

// Sorts the owners of the selected views by how their state is saved and refreshed. The sets hold
// a host once, even when several of its views are moved.
void Command_Move::collectViewHosts()
{
    viewHostWalls.clear();
    viewHostBeams.clear();
    viewHostColumns.clear();
    handleHostWalls.clear();
    for (const auto& object : plainObjects) {
        if (!object || object->getTypeFlag() != VirtualObjectView::kTypeFlag)
            continue;
        auto host = object->getOwner().lock();
        if (!host)
            continue;
        if (auto* wall = dynamic_cast<Wall_prefab3D*>(host.get())) {
            auto listed = [&](const auto& list) {
                return std::any_of(list.begin(), list.end(), [&](const auto& v) { return v.get() == object.get(); });
            };
            // A wall's listed views and its two single views lead to different sets: the first are
            // covered by the built-in state text, the second need the whole wall saved.
            if (listed(wall->viewListA) || listed(wall->viewListB))
                viewHostWalls.insert(wall);
            else if (wall->viewA.get() == object.get() || wall->viewB.get() == object.get())
                handleHostWalls.insert(wall);
        } else if (auto* beam = dynamic_cast<Beam2*>(host.get())) {
            if (std::any_of(beam->builtInMarkers.begin(), beam->builtInMarkers.end(),
                            [&](const auto& v) { return v.get() == object.get(); }))
                viewHostBeams.insert(beam);
        } else if (auto* column = dynamic_cast<Column2*>(host.get())) {
            // A negative index means that the view is not one of the column's control points, so
            // the column is left out.
            if (column->controlPointIndex(object.get()) >= 0)
                viewHostColumns.insert(column);
        }
    }
}

void Command_Move::recordViewHostUndo(EditUndoRun& target, bool pushAllowed)
{
    // The group is looked at again for each record, so single pushing stops as soon as the run has
    // a group.
    auto place = [&](UndoBase* record) { target.place(record, pushAllowed && target.group == nullptr); };
    // Each host gets records for refreshing it as well as a text of its state, since restoring the
    // state alone would leave the shown parts as they were.
    for (Wall_prefab3D* wall : viewHostWalls) {
        auto self = std::static_pointer_cast<Wall_prefab3D>(wall->shared_from_this());
        place(wall->makeCallUndo([self] { self->refreshControlPoints(); }, false));
        place(FillValueUndo2::create([wall] { wall->raiseFlags({6, 7}); }, false));
        place(ModifyUndo2<std::string>::make([wall] { return wall->buildInStateText(); },
                                             [wall](const std::string& text) { wall->restoreBuildInState(text); },
                                             std::string()));
    }
    for (Beam2* beam : viewHostBeams) {
        auto self = std::static_pointer_cast<Beam2>(beam->shared_from_this());
        place(FillValueUndo2::createWithValue([self] { self->refreshBuiltInMarkers(); }, false, false));
        place(FillValueUndo2::create([beam] { beam->dirtyDimensions = 1; }, false));
        place(ModifyUndo2<std::string>::make([beam] { return beam->builtInsToText(); },
                                             [beam](const std::string& text) { beam->builtInsFromText(text); },
                                             std::string()));
    }
    // Cable boxes of columns and the end handles of walls change their host in ways the item
    // texts do not cover: the whole host is kept.
    for (Column2* column : viewHostColumns) {
        auto self = std::static_pointer_cast<BaseObject>(column->shared_from_this());
        place(FillValueUndo2::create([column] { refreshColumnAfterBoxMove(*column); }, false));
        place(ModifyUndo2<std::string>::make([self] { return saveObjectToString(*self); },
                                             [column](const std::string& text) { loadObjectFromString(*column, text); },
                                             std::string()));
    }
    for (Wall_prefab3D* wall : handleHostWalls) {
        auto self = std::static_pointer_cast<Wall_prefab3D>(wall->shared_from_this());
        place(wall->makeCallUndo([self] { self->refreshControlPoints(); }, false));
        place(ModifyUndo2<std::string>::make([self] { return saveObjectToString(*self); },
                                             [wall](const std::string& text) { loadObjectFromString(*wall, text); },
                                             std::string()));
    }
}

// Moves each kind of selected item by the displacement expressed in the frame in which its
// coordinates are kept. A null list is skipped, and commit adds the refresh work that previews
// leave out.
void Command_Move::applyDisplacement(BarMap* bars, TrussMap* trusses, LineMap* lines, ObjectList* objects,
                                     OutlinePoints* outlinePoints, BarPoints* barPoints, ObjectList* pointObjects,
                                     const Vector3& displacement, bool commit)
{
    // If (3, 0, 0) has been applied and the total is now (5, 0, 0), only (2, 0, 0) is added. When
    // the last preview already stood at the target the difference is zero, but a commit still runs
    // the refresh below.
    const Vector3 d = displacement - appliedDisplacement;
    appliedDisplacement = displacement;
    FrameDisplacements toFrame(d);

    if (bars) {
        // Bars of one group follow each other in the map's order often enough to keep its frame.
        const BaseObject* lastGroup = nullptr;
        Vector3 local = d;
        for (const auto& [bar, picked] : *bars) {
            if (!bar)
                continue;
            // A bar without a group takes this branch each time, which resets the displacement to
            // the unrotated one after a bar that had a frame.
            if (bar->owner != lastGroup || !lastGroup) {
                lastGroup = bar->owner;
                // Bar offsets are kept in the frame of the group's owner, not of the group itself;
                // bakePlanOffset relies on the same.
                local = toFrame.in(lastGroup ? lastGroup->owner.lock().get() : nullptr);
            }
            bar->setOffset(bar->offset + local);
        }
    }
    if (trusses)
        for (const auto& [truss, picked] : *trusses) {
            if (!truss)
                continue;
            const BaseObject* frame = truss->owner ? truss->owner->owner.lock().get() : nullptr;
            truss->moveTo(truss->getPosition() + toFrame.in(frame));
        }
    if (lines)
        for (const auto& [shape, indices] : *lines) {
            if (!shape || !shape->outline)
                continue;
            // Outline vertices lie in the shape's own frame, so the shape itself is the frame
            // here, not its owner.
            const Vector3 local = toFrame.in(shape.get());
            auto& set = shape->outline->lines;
            for (int i : indices) {
                if (i < 0 || static_cast<size_t>(i) >= set.size())
                    continue;
                for (auto& v : set[static_cast<size_t>(i)].vertices) {
                    v.x += local.x;
                    v.y += local.y;
                    v.z += local.z;
                }
            }
            shape->markRenderDataDirty();
        }
    auto moveObjects = [&](ObjectList* list) {
        if (!list)
            return;
        for (const auto& object : *list) {
            if (!object)
                continue;
            auto owner = object->getOwner().lock();
            // A position is relative to the owner, so the owner supplies the frame; an object
            // without one takes the world displacement.
            const Vector3 local = toFrame.in(owner.get());
            object->setPosition(object->MultiThreadSceneNodePack::getPosition() + local, true, true);
        }
    };
    moveObjects(objects);
    moveObjects(pointObjects);

    if (outlinePoints && !outlinePoints->empty())
        for (const auto& [panel, indices] : *outlinePoints) {
            if (!panel || !panel->outline)
                continue;
            const Vector3 local = toFrame.in(panel.get());
            auto& set = panel->outline->lines;
            // These indices name whole outline lines, so both ends and everything between them
            // move together.
            for (int32_t i : indices) {
                if (i < 0 || static_cast<size_t>(i) >= set.size())
                    continue;
                SingleLine& line = set[static_cast<size_t>(i)];
                for (auto& v : line.vertices) {
                    v.x += local.x;
                    v.y += local.y;
                    v.z += local.z;
                }
                markArcsIfCurved(line);
            }
            panel->markRenderDataDirty();
        }

    if (barPoints && !barPoints->empty())
        for (const auto& [groupObject, indices] : *barPoints) {
            auto* group = dynamic_cast<RebarBatch*>(groupObject.get());
            if (!group || indices.empty())
                continue;
            // Unlike bar offsets, bar vertices are turned into the frame of the group itself.
            const Vector3 local = toFrame.in(group);
            // Both counters only run forward: j numbers the vertices of the group and next waits
            // at the next wanted index. The indices must therefore ascend without repeats, as a
            // repeated one would hold up those after it.
            size_t next = 0;
            int64_t j = 0;
            for (const auto& bar : group->copyRebarList(true)) {
                if (next >= indices.size())
                    break;
                if (!bar)
                    continue;
                bool moved = false;
                for (auto& line : movableBarLines(*bar)) {
                    float previousArc = 0.0f;
                    bool previousMoved = false;
                    for (auto& v : line.vertices) {
                        const bool hit = next < indices.size() && j == indices[next];
                        if (hit) {
                            v.x += local.x;
                            v.y += local.y;
                            v.z += local.z;
                            if (arcNonZero(v.arcValue) || (previousMoved && arcNonZero(previousArc)))
                                markArcsIfCurved(line);
                            ++next;
                            moved = true;
                        }
                        previousMoved = hit;
                        previousArc = v.arcValue;
                        // Counts unmoved vertices too, otherwise the later indices would point at
                        // the wrong ones.
                        ++j;
                    }
                }
                if (moved) {
                    if (hasHookedEnd(*bar)) {
                        bar->rebuildPending = true;
                        group->markRenderDataDirty();
                    }
                    bar->markOwnerDirty();
                }
            }
        }

    // Previews stop here, so the refresh of plates and panels is not repeated for each mouse
    // movement.
    if (!commit)
        return;
    if (barPoints)
        for (const auto& [groupObject, indices] : *barPoints)
            if (auto* group = dynamic_cast<RebarBatch*>(groupObject.get()))
                for (const auto& bar : barsHoldingVertices(*group, indices))
                    if (hasHookedEnd(*bar)) {
                        bar->rebuildPending = true;
                        group->markRenderDataDirty();
                    }
    for (const auto& plate : ownerPlates)
        if (plate)
            plate->markSplitDisplayDirty();
    for (const auto& panel : ownerPanels)
        if (panel)
            requestPanelRefresh(*panel);
    // Baking waits for the commit, when the group's final plan position is known. It applies to
    // groups directly owned by a slab panel; others keep their own position.
    if (objects)
        for (const auto& object : *objects) {
            if (!object || object->getTypeFlag() != kBarGroupFlag)
                continue;
            auto owner = object->getOwner().lock();
            // By class, not by the flag alone: another object carrying the group's flag has no bars.
            auto* group = dynamic_cast<RebarBatch*>(object.get());
            if (group && owner && owner->getTypeFlag() == subPlate::kTypeFlag)
                bakePlanOffset(*group);
        }
}

}  // namespace zel
