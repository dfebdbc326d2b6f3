// The main window's selection machinery: the selection and its undo records, box selection
// with its rectangle and live preview, hover marking under the pointer, locking of members and
// isolation of members for inner editing with its markers. Application thread only.
#include "ui/GUI_Main.h"

#include <CEGUI/Window.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "geometry/PolylineRenderBuffers.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "model/BaseObject.h"
#include "model/CollisionManager3.h"
#include "model/CollisionObjectContainer3.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "render/CollisionData3.h"
#include "render/GUIElement.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "ui/GUI_Base.h"
#include "ui/GUI_Console.h"
#include "ui/SelectionUndo.h"
#include "wall/Wall_prefab3D.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Plane.h"
#include "vorn/core/SceneNode.h"

namespace zel {

namespace {

// Marks of this window on model objects (state words) and on the lines of a line set.
constexpr uint32_t kStateHovered = 0x200;
// Set while an object is among the box candidates, by setBoxPreview, together with the colour flag
// below. The two are separate from the hover bit, so ending a box preview leaves a hover mark on
// the same object standing.
constexpr uint32_t kStateBoxPreview = 0x400;
constexpr uint32_t kColourBoxPreview = 0x10;
// Written into queryMask while hovering. The bit after it is read from baseQueryMask as the
// permission: an object whose base mask lacks it keeps its query mask unchanged.
constexpr uint32_t kQueryHoverParts = 0x20000000;
constexpr uint32_t kQueryAllowsHoverParts = 0x40000000;
// Line marks live in displayFlags of an outline's lines. Hover and box preview share this bit,
// while the selected mark has its own, so clearing a preview leaves the selected lines marked.
constexpr uint32_t kLineHover = 0x400;
constexpr uint32_t kLineSelected = 0x800;
constexpr uint32_t kTypeShape = 0x1;
constexpr uint32_t kTypeBarGroup = 0x2;

// The last colour written to the selection rectangle: one for the program.
std::string gLastBoxColour;

// Compares the whole type flag, not one bit of it. The unchecked casts to RebarBatch further down
// rest on this test, so it has to stay an exact match for that class.
bool isBarGroup(const BaseObject& o) { return o.getTypeFlag() == kTypeBarGroup; }

// Objects that take the selection highlight themselves: anything but a bar group selected by
// its bars.
bool takesHighlight(const BaseObject& o) { return !isBarGroup(o) || o.isMarked(); }

// A bar group draws its bars itself (they are records, not child objects): one holding bars
// opens like an object with children.
bool isOpenableBarGroup(const BaseObject& o)
{
    // Must come before the cast, which checks nothing at run time.
    if (!isBarGroup(o))
        return false;
    const auto& group = static_cast<const RebarBatch&>(o);
    return !group.copyRebarList(true).empty() || !group.copyWalkingList().empty();
}

// Without an object manager marking counts as on. When it is off, setHover still records what lies
// under the pointer and still takes old marks away, but sets no new ones.
bool hoverMarkingOn()
{
    const ObjectManager* om = ObjectManager::getSingletonPtr();
    return !om || (om->viewFlags & 0x2) != 0;
}

template <class F>
void forEachDescendant(BaseObject& object, const F& visit)
{
    // Goes depth first, a child before its own children. The starting object itself is not
    // visited, so callers treat it on their own, as setQueryHover does.
    for (const auto& child : object.getChildren())
        if (child) {
            visit(*child);
            forEachDescendant(*child, visit);
        }
}

void setQueryHover(BaseObject& object, bool on, bool recursive)
{
    // The permission is tested per object: an object without it is left alone, yet its descendants
    // are still walked when recursive is set.
    if (object.baseQueryMask & kQueryAllowsHoverParts)
        object.queryMask = on ? (object.queryMask | kQueryHoverParts) : (object.queryMask & ~kQueryHoverParts);
    if (recursive)
        forEachDescendant(object, [&](BaseObject& d) {
            if (d.baseQueryMask & kQueryAllowsHoverParts)
                d.queryMask = on ? (d.queryMask | kQueryHoverParts) : (d.queryMask & ~kQueryHoverParts);
        });
}

void setBoxPreview(BaseObject& object, bool on)
{
    // Returns early if the state bit and the colour flag both already agree with the request. If
    // just one of them differs, both are written again, which brings them back in step.
    const bool has = (object.stateFlags & kStateBoxPreview) != 0;
    if (has == on && ((object.colourFlags & kColourBoxPreview) != 0) == on)
        return;
    object.stateFlags = on ? (object.stateFlags | kStateBoxPreview) : (object.stateFlags & ~kStateBoxPreview);
    if (on)
        object.addColourFlags(kColourBoxPreview, true);
    else
        object.removeColourFlags(kColourBoxPreview, true);
    object.markRenderDataDirty();
}

void setLabelMark(TextBatch& batch, bool on)
{
    // A batch has a single mark for selection, hover and box preview together. Code that ends one
    // of these reasons therefore recomputes the mark from selection.labels instead of plainly
    // clearing it.
    if (batch.marked == on)
        return;
    batch.marked = on;
    batch.markDirty();
}

template <class T>
bool containsPtr(const std::vector<std::shared_ptr<T>>& sorted, const T* p)
{
    // Binary search by address: the list must be in ascending pointer order, otherwise entries are
    // missed. std::less gives the total order that a plain < on unrelated pointers does not
    // promise.
    auto it = std::lower_bound(sorted.begin(), sorted.end(), p,
                               [](const std::shared_ptr<T>& a, const T* b) { return std::less<const T*>()(a.get(), b); });
    return it != sorted.end() && it->get() == p;
}

std::vector<int32_t> sortedUnion(std::vector<int32_t> a, const std::vector<int32_t>& b)
{
    // Neither input has to be sorted. For example {1, 3} with {3, 5} becomes {1, 3, 3, 5} after
    // the sort and {1, 3, 5} once neighbouring repeats are dropped; unique needs that sort first.
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

std::vector<int32_t> sortedMinus(std::vector<int32_t> a, const std::vector<int32_t>& b)
{
    // Keeps the order of the first list, so the result is sorted if that list was. {1, 3, 5} minus
    // {3} gives {1, 5}; numbers that appear in the second list alone have no effect.
    std::erase_if(a, [&](int32_t x) { return std::find(b.begin(), b.end(), x) != b.end(); });
    return a;
}

void setBarSelectedLines(RebarData& bar, const std::vector<int32_t>& lines)
{
    // The comparison spares the owning group a redraw when nothing changes. It is by order too, so
    // {1, 3} and {3, 1} count as different; the union and minus helpers keep lists sorted, which
    // makes equal sets compare equal.
    if (bar.selectedLines() == lines)
        return;
    bar.setSelectedLines(lines);
    if (bar.owner)
        bar.owner->markRenderDataDirty();
}

void setBarPreviewLines(RebarData& bar, const std::vector<int32_t>& lines)
{
    // Preview lines are held apart from the selected lines, so setting or emptying them leaves the
    // selection marks of the bar as they are.
    if (bar.highlightedLines() == lines)
        return;
    bar.setHighlightedLines(lines);
    if (bar.owner)
        bar.owner->markRenderDataDirty();
}

void setTrussSelectedLines(walkingReinforcement& truss, const std::vector<int32_t>& lines)
{
    if (truss.selectedSegments == lines)
        return;
    truss.setSelectedSegments(lines);
    if (truss.owner)
        truss.owner->markRenderDataDirty();
}

void setTrussPreviewLines(walkingReinforcement& truss, const std::vector<int32_t>& lines)
{
    // This one list serves both the hover mark and the box preview of a truss. Whoever writes last
    // replaces the list as a whole, and an empty list removes either mark.
    if (truss.hoveredSegments == lines)
        return;
    truss.setHoveredSegments(lines);
    if (truss.owner)
        truss.owner->markRenderDataDirty();
}

// Sets or clears a line mark on the listed lines of a shape (others untouched); the shape
// refreshes when a line changed.
void markShapeLines(Shape3D& shape, const std::vector<int32_t>& lines, uint32_t mark, bool on)
{
    if (!shape.outline)
        return;
    bool changed = false;
    for (int32_t i : lines) {
        // Line numbers outside the outline are skipped one by one, so a list with a stale number
        // still marks the remaining lines.
        if (i < 0 || size_t(i) >= shape.outline->lines.size())
            continue;
        uint32_t& flags = shape.outline->lines[size_t(i)].displayFlags;
        // Touches the given bit alone: a line with 0x400 that gains 0x800 ends as 0xC00, and
        // taking 0x400 off again leaves 0x800, the selected mark.
        const uint32_t next = on ? (flags | mark) : (flags & ~mark);
        if (next != flags) {
            flags = next;
            changed = true;
        }
    }
    // Listeners and render data are refreshed once for the whole list, and not at all if every
    // line already had the wanted state.
    if (changed) {
        shape.outline->notifyListeners();
        shape.markRenderDataDirty();
    }
}

void clearShapeMark(Shape3D& shape, uint32_t mark)
{
    if (!shape.outline)
        return;
    // Lists every line of the outline, so the caller need not remember which of them carried the
    // mark.
    std::vector<int32_t> all;
    for (size_t i = 0; i < shape.outline->lines.size(); ++i)
        all.push_back(int32_t(i));
    markShapeLines(shape, all, mark, false);
}

// The content of a selection record without its hover part.
void assignContent(SelectionSet& into, const SelectionSet& from)
{
    // The hover fields of the target stay as they were. setSelection depends on this when it
    // writes into the live selection, where the pointer's present hover must survive.
    into.objects = from.objects;
    into.labels = from.labels;
    into.focusedElement = from.focusedElement;
    into.rebarParts = from.rebarParts;
    into.trussParts = from.trussParts;
    into.outlineLines = from.outlineLines;
}

// The undo group convention: the first record of an edit is pushed and kept in the slot, later
// ones become its children. A record the stack refuses is deleted by it.
void recordUndo(UndoBase* record, UndoBase** slot)
{
    if (!record)
        return;
    // An edit that is already open takes the record as a child, so one undo step covers all of
    // them. With a null slot each call pushes a step of its own.
    if (slot && *slot) {
        (*slot)->addChild(record);
        return;
    }
    UndoStack* stack = UndoStack::getSingletonPtr();
    // This function takes over the record, so with no stack to hand it to it has to be deleted
    // here.
    if (!stack) {
        delete record;
        return;
    }
    // The slot is filled once the stack has accepted the record. After a refusal it stays null,
    // since the record is gone, and the next record of the edit is pushed as a first one again.
    if (stack->push(record) && slot)
        *slot = record;
}

// The overlay element of a label batch under one of its pick primitives, when shown.
std::shared_ptr<GUIElement> elementUnder(const TextBatch& batch, uint32_t primitive)
{
    for (const auto& element : batch.elementsForPickIndices({int32_t(primitive)}))
        if (element && element->visible)
            return element;
    return nullptr;
}

std::shared_ptr<TextBatch> batchOf(const std::shared_ptr<GUIElement>& element)
{
    // The kind is tested before the unchecked cast to TextElement. The batch is held weakly by its
    // element, so the result is null too when the batch no longer exists.
    if (!element || element->elementKind != 1)
        return nullptr;
    return static_cast<TextElement&>(*element).batch.lock();
}

}  // namespace

// ---- queries -------------------------------------------------------------------------------------

bool GUI_Main::isSelectionEmpty(const SelectionSet& set)
{
    // Hover does not count as selection, but a focused element does: a record holding just a label
    // under edit is not empty, although selectionSize reports 0 for it.
    return set.objects.empty() && set.labels.empty() && !set.focusedElement && set.rebarParts.empty() &&
           set.trussParts.empty() && set.outlineLines.empty();
}

size_t GUI_Main::selectionSize(const SelectionSet& set)
{
    size_t n = set.objects.size() + set.labels.size();
    for (const auto& [bar, lines] : set.rebarParts)
        n += lines.size();
    for (const auto& [truss, lines] : set.trussParts)
        n += lines.size();
    for (const auto& [shape, lines] : set.outlineLines)
        n += lines.size();
    return n;
}

bool GUI_Main::hasHover() const
{
    // A hovered shape needs a line number of 0 or more as well, because hover on shapes is by
    // outline line.
    return selection.hoveredObject || selection.hoveredElement || selection.hoveredRebar || selection.hoveredTruss ||
           (selection.hoveredShape && selection.hoveredLineIndex >= 0);
}

size_t GUI_Main::hitCount() const { return hitList ? hitList->size() : 0; }

// ---- replacing the selection -----------------------------------------------------------------

void GUI_Main::setSelection(const SelectionSet& next, UndoBase** undoSlot, bool notify, bool record)
{
    // Works on differences: the wanted content is normalised in a copy, compared with the present
    // selection, and marks change just for what leaves or joins. Hover fields in the argument are
    // ignored, since assignContent does not carry them over.
    SelectionSet wanted;
    assignContent(wanted, next);
    wanted.normalise();
    // Bars, trusses and shapes without any line left are dropped before the comparison. Otherwise
    // an entry that selects nothing would make two equal selections look different and cost an
    // undo record.
    wanted.rebarParts.eraseIf([](const auto& e) { return !e.first || e.second.empty(); });
    wanted.trussParts.eraseIf([](const auto& e) { return !e.first || e.second.empty(); });
    wanted.outlineLines.eraseIf([](const auto& e) { return !e.first || e.second.empty(); });

    // With nothing to change there is no record, no mark and no redraw, but panels are still
    // called when the caller asked for it, so a repeated click on the same object reaches them.
    if (wanted.equals(selection) && wanted.focusedElement == selection.focusedElement) {
        if (notify)
            for (GUI_Base* panel : registeredPanels)
                panel->onSelectionChanged(undoSlot);
        return;
    }
    // Both differences have to be taken before the selection is overwritten. Going from {A, B} to
    // {B, C} gives removed {A} and added {C}; B is in neither, so its marks are not touched.
    const SelectionSet removed = SelectionUndo::subtract(selection, wanted);
    const SelectionSet added = SelectionUndo::subtract(wanted, selection);
    // The record keeps the difference only: a large selection edited a little at a time would
    // otherwise hold a full copy per step.
    if (record && undoRecording)
        recordUndo(new SelectionUndo(
                       SelectionUndo::Difference{removed, added},
                       [this]() -> const SelectionSet& { return selection; },
                       [this](const SelectionSet& s) { restoreSelection(s); }),
                   undoSlot);

    // The marks of leaving items go first, then the record is replaced, then joining items are
    // marked. A bar that loses one line and gains another passes through both steps and ends with
    // the right list.
    for (const auto& o : removed.objects)
        if (o && takesHighlight(*o)) {
            o->setHighlighted(false);
            // A bar group draws its bars from its own render data, so the highlight change shows
            // after that data is rebuilt.
            if (isBarGroup(*o))
                o->markRenderDataDirty();
        }
    for (const auto& label : removed.labels)
        if (label)
            setLabelMark(*label, false);
    for (const auto& [bar, lines] : removed.rebarParts)
        if (bar)
            setBarSelectedLines(*bar, sortedMinus(bar->selectedLines(), lines));
    for (const auto& [truss, lines] : removed.trussParts)
        if (truss)
            setTrussSelectedLines(*truss, sortedMinus(truss->selectedSegments, lines));
    for (const auto& [shape, lines] : removed.outlineLines)
        if (shape)
            markShapeLines(*shape, lines, kLineSelected, false);

    // Replaces the content but leaves the hover fields of the live record, as the pointer has not
    // moved.
    assignContent(selection, wanted);

    for (const auto& o : added.objects)
        if (o && takesHighlight(*o)) {
            o->setHighlighted(true);
            if (isBarGroup(*o))
                o->markRenderDataDirty();
        }
    for (const auto& label : added.labels)
        if (label)
            setLabelMark(*label, true);
    for (const auto& [bar, lines] : added.rebarParts)
        if (bar)
            setBarSelectedLines(*bar, sortedUnion(bar->selectedLines(), lines));
    for (const auto& [truss, lines] : added.trussParts)
        if (truss)
            setTrussSelectedLines(*truss, sortedUnion(truss->selectedSegments, lines));
    for (const auto& [shape, lines] : added.outlineLines)
        if (shape)
            markShapeLines(*shape, lines, kLineSelected, true);
    requestRedraw();

    // Comes last so that a panel reading the selection sees the new content with its marks in
    // place. Panels get the same undo slot, so records they add join this step.
    if (notify)
        for (GUI_Base* panel : registeredPanels)
            panel->onSelectionChanged(undoSlot);
}

// The route taken by undo and redo. It must not record, or undoing a step would push a new one,
// and it sends no selection notice to the panels.
void GUI_Main::restoreSelection(const SelectionSet& next) { setSelection(next, nullptr, false, false); }

void GUI_Main::selectCandidates(const SelectionSet& candidates, bool startEmpty, UndoBase** undoSlot, bool notify,
                                bool record)
{
    // An empty box changes nothing, even with startEmpty set: clearing the selection is left to
    // clearSelection.
    if (isSelectionEmpty(candidates))
        return;
    SelectionSet start;
    if (!startEmpty)
        assignContent(start, selection);
    start.normalise();
    SelectionSet boxed;
    assignContent(boxed, candidates);
    boxed.normalise();

    SelectionSet result;
    // Alt is tested first and so wins when Ctrl is held too. With {A, B} selected and {B, C}
    // boxed, Alt leaves {A}, Ctrl toggles to {A, C}, and no key gives {A, B, C}. With startEmpty
    // the start is empty, so Alt yields nothing.
    if (altHeld) {
        result = SelectionUndo::subtract(start, boxed);
    } else if (ctrlHeld) {
        result = SelectionUndo::unite(SelectionUndo::subtract(start, boxed), SelectionUndo::subtract(boxed, start));
    } else {
        result = SelectionUndo::unite(start, SelectionUndo::subtract(boxed, start));
    }
    const size_t b = selectionSize(boxed);
    const size_t t = selectionSize(result);
    // For a plain add this is the overlap: 2 selected plus 2 boxed minus 3 in the result gives 1
    // item that was already in. The sizes count single lines, so a bar with two lines weighs 2.
    const size_t d = selectionSize(start) + b - t;
    consolePrint("选择了 " + std::to_string(b) + " 个物体" + "（ " + std::to_string(d) + " 个重复），总计 " +
                     std::to_string(t) + " 个  （Shift + 鼠标左键可循环挑选重合物体）",
                 kConsoleHint, kConsoleBlack);
    setSelection(result, undoSlot, notify, record);
}

void GUI_Main::selectObjects(std::vector<std::shared_ptr<BaseObject>> objects, bool startEmpty, UndoBase** undoSlot,
                             bool notify, bool record)
{
    // Follows the same key rules as selectCandidates, but just for objects: labels, bars, trusses
    // and outline lines of the starting selection pass through unchanged.
    SelectionSet result;
    if (!startEmpty)
        assignContent(result, selection);
    result.normalise();
    // Nulls and repeats go, and the list is put in pointer order, because containsPtr searches it
    // by halves below.
    std::erase(objects, nullptr);
    std::sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) {
        return std::less<BaseObject*>()(a.get(), b.get());
    });
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    std::vector<std::shared_ptr<BaseObject>> kept;
    std::vector<std::shared_ptr<BaseObject>> joined;
    for (const auto& o : result.objects) {
        const bool listed = containsPtr(objects, o.get());
        // Alt takes every listed object out; Ctrl toggles the listed ones already in.
        if (listed && (altHeld || ctrlHeld))
            continue;
        kept.push_back(o);
    }
    // Takes in listed objects that are not selected yet. With Ctrl, {A, B} selected and {B, C}
    // listed, the loop above has kept A and dropped B, and this one adds C. With Alt nothing may
    // join.
    if (!altHeld)
        for (const auto& o : objects)
            if (!containsPtr(result.objects, o.get()))
                joined.push_back(o);
    // The two parts together are no longer in pointer order; setSelection normalises its own copy
    // before it compares.
    kept.insert(kept.end(), joined.begin(), joined.end());
    result.objects = std::move(kept);
    setSelection(result, undoSlot, notify, record);
}

void GUI_Main::clearSelection(UndoBase** undoSlot, bool notify, bool record)
{
    // Hover and box preview are dropped even if nothing is selected, so callers can use this to
    // reset every mark the pointer left behind.
    clearHover();
    clearHighlightedObjects();
    if (selection.focusedElement) {
        // The element that holds the pointer capture lets go of it.
        std::shared_ptr<GUIElement> active = std::move(selection.focusedElement);
        // The focus is emptied before the element stops editing, so code reached from setEditing
        // finds no focused element. The local pointer keeps the element alive during that call.
        selection.focusedElement = nullptr;
        selection.hoveredElement = nullptr;
        active->setEditing(false, false);
    }
    // The focus is already gone here, so a selection that consisted of the focused label alone
    // counts as empty, and neither a record nor a notice to the panels follows.
    if (!isSelectionEmpty(selection))
        setSelection(SelectionSet(), undoSlot, notify, record);
}

void GUI_Main::releaseFinishedLabelEdit()
{
    // Meant to be called while a label may still be in use: it returns at once if no element has
    // the focus or the focused one is still editing. The copy keeps the element alive after the
    // focus is dropped.
    const std::shared_ptr<GUIElement> focused = selection.focusedElement;
    if (!focused || focused->editing)
        return;
    selection.focusedElement = nullptr;
    const std::shared_ptr<TextBatch> batch = batchOf(focused);
    // The label leaves the selection together with its edit. Panels are told, but no undo record
    // is made for it.
    if (batch && containsPtr(selection.labels, batch.get())) {
        SelectionSet next;
        assignContent(next, selection);
        std::erase_if(next.labels, [&](const std::shared_ptr<TextBatch>& b) { return b == batch; });
        setSelection(next, nullptr, true, false);
    }
    // The hover mark of the edited label (or of the label that replaced it when its owner rebuilt
    // its dimensions) would draw the batch as selected until the pointer moves.
    if (selection.hoveredElement == focused || (batch && batchOf(selection.hoveredElement) == batch))
        clearHover();
}

// ---- hover -------------------------------------------------------------------------------------

void GUI_Main::clearHover()
{
    // Passing an empty record lets setHover take the marks off the old objects before the fields
    // are emptied. Resetting the fields alone would leave those marks drawn with nobody left to
    // remove them.
    SelectionSet none;
    none.hoveredRebarIndex = -1;
    none.hoveredTrussIndex = -1;
    setHover(none);
    selection.hoveredObject = nullptr;
    selection.hoveredElement = nullptr;
    selection.hoveredRebar = nullptr;
    selection.hoveredTruss = nullptr;
    selection.hoveredShape = nullptr;
    selection.hoveredRebarIndex = -1;
    selection.hoveredTrussIndex = -1;
    selection.hoveredLineIndex = -1;
    hoverPixelX = hoverPixelY = kNoHoverPixel;
}

void GUI_Main::setHover(const SelectionSet& hover)
{
    // Bars, trusses, outline lines, objects and labels are compared one after the other. For each
    // that changed, the old mark is removed, the new one set if marking is on, and the live record
    // updated, so the next call knows what to undo.
    const bool marking = hoverMarkingOn();
    SelectionSet& cur = selection;

    if (cur.hoveredRebar != hover.hoveredRebar || cur.hoveredRebarIndex != hover.hoveredRebarIndex) {
        if (cur.hoveredRebar) {
            cur.hoveredRebar->activeLine = -1;
            if (cur.hoveredRebar->owner)
                cur.hoveredRebar->owner->markRenderDataDirty();
        }
        if (hover.hoveredRebar && marking) {
            hover.hoveredRebar->activeLine = hover.hoveredRebarIndex;
            if (hover.hoveredRebar->owner)
                hover.hoveredRebar->owner->markRenderDataDirty();
        }
        cur.hoveredRebar = hover.hoveredRebar;
        // A number without its bar is stored as -1, whatever the caller passed, so that the next
        // comparison does not see a change where there is none.
        cur.hoveredRebarIndex = hover.hoveredRebar ? hover.hoveredRebarIndex : -1;
    }
    if (cur.hoveredTruss != hover.hoveredTruss || cur.hoveredTrussIndex != hover.hoveredTrussIndex) {
        if (cur.hoveredTruss)
            setTrussPreviewLines(*cur.hoveredTruss, {});
        if (hover.hoveredTruss && marking && hover.hoveredTrussIndex >= 0)
            setTrussPreviewLines(*hover.hoveredTruss, {hover.hoveredTrussIndex});
        cur.hoveredTruss = hover.hoveredTruss;
        cur.hoveredTrussIndex = hover.hoveredTruss ? hover.hoveredTrussIndex : -1;
    }
    if (cur.hoveredShape != hover.hoveredShape || cur.hoveredLineIndex != hover.hoveredLineIndex) {
        // Clears the hover bit from all lines of the old shape, including any that a box preview
        // set, before one line of the new shape is marked.
        if (cur.hoveredShape)
            clearShapeMark(*cur.hoveredShape, kLineHover);
        if (hover.hoveredShape && marking && hover.hoveredLineIndex >= 0 && hover.hoveredShape->outline)
            hover.hoveredShape->outline->setLineMarks({hover.hoveredLineIndex}, kLineHover);
        cur.hoveredShape = hover.hoveredShape;
        cur.hoveredLineIndex = hover.hoveredShape ? hover.hoveredLineIndex : -1;
    }
    if (cur.hoveredObject != hover.hoveredObject) {
        // A copy of the pointer is held, since the field it came from is replaced further down and
        // the object must outlast the clean-up.
        if (const auto old = cur.hoveredObject) {
            old->stateFlags &= ~kStateHovered;
            if (old->displayFlags & BaseObject::kShowHighlightLines) {
                old->displayFlags &= ~BaseObject::kShowHighlightLines;
                old->updateVisibility();
            }
            // Clearing goes through the object and all its descendants, while setting below
            // reaches the direct children. The wider sweep covers everything that was set, even if
            // the two are changed apart.
            setQueryHover(*old, false, true);
        }
        // A bar group whose bars are picked singly gets no hover mark as a whole; its hovered bar
        // shows instead. The object is still stored, so leaving it works the same way.
        if (const auto& next = hover.hoveredObject; next && marking && takesHighlight(*next)) {
            next->stateFlags |= kStateHovered;
            next->setShowHighlightLines(true);
            for (const auto& child : next->getChildren())
                if (child)
                    setQueryHover(*child, true, false);
        }
        cur.hoveredObject = hover.hoveredObject;
        echoProgramState("hover", cur.hoveredObject ? "object " + std::to_string(cur.hoveredObject->getTypeFlag()) : "-");
        requestRedraw();
    }
    if (cur.hoveredElement != hover.hoveredElement) {
        if (const auto old = cur.hoveredElement) {
            old->highlighted = false;
            // Leaving a label gives it back the mark its selection state calls for: a selected
            // label stays marked, another goes plain.
            if (auto batch = batchOf(old))
                setLabelMark(*batch, containsPtr(selection.labels, batch.get()));
        }
        if (const auto& next = hover.hoveredElement; next && marking) {
            next->highlighted = true;
            if (auto batch = batchOf(next))
                setLabelMark(*batch, true);
        }
        cur.hoveredElement = hover.hoveredElement;
        echoProgramState("hover", cur.hoveredElement ? "label" : "-");
        requestRedraw();
    }
}

std::shared_ptr<GUIElement> GUI_Main::dimensionLabelAt(const VORN::Ray& ray) const
{
    CollisionManager3* cm = CollisionManager3::getSingletonPtr();
    if (!cm || !overlayItemsPickable)
        return nullptr;
    // Only the labels themselves, without the pick tolerance that lets lines near the pointer
    // come first; the nearest label of a dimension wins over what lies under it.
    std::vector<CollisionHit> hits;
    cm->pickObjects(hits, ray, false, 0.0f, false);
    // Hits are tried in the order the pick returned them. One without a label batch, or whose
    // label is hidden, disabled or not fed by a dimension, is passed over and the search goes on
    // with the next.
    for (const CollisionHit& h : hits) {
        const std::shared_ptr<TextBatch> batch = h.mesh ? h.mesh->ownerBatch.lock() : nullptr;
        if (!batch || h.items.empty())
            continue;
        if (auto element = elementUnder(*batch, h.items.front().id);
            element && element->enabled && dynamic_cast<DimItem*>(element->valueSource))
            return element;
    }
    return nullptr;
}

namespace {

// Whether the ray meets the laid-out rectangle of a shown text element (its batch's node taken
// into the world). Labels that take no edit have no pick mesh, so they are met here by hand.
bool rayMeetsLabel(const TextElement& e, const VORN::Ray& ray)
{
    // Hidden or empty elements have no rectangle to meet. The rest is worked out in world space
    // from the element's own bounds.
    if (!e.visible || !e.hasContent())
        return false;
    const std::shared_ptr<TextBatch> batch = e.batch.lock();
    VORN::SceneNode* node = batch ? batch->sceneNode() : nullptr;
    // Applies the element's scale, turn and position first and those of the batch's scene node
    // after. The order matters, as the element's position is itself scaled and turned by the node.
    // Without a node the local point is taken as the world point.
    const auto world = [&](float x, float y) {
        const VORN::Vector3 local = e.position + e.scale * (e.orientation * VORN::Vector3(x, y, 0));
        return node ? node->_getDerivedOrientation() * (node->_getDerivedScale() * local) + node->_getDerivedPosition()
                    : local;
    };
    // One corner and the two edges leaving it describe the rectangle, and their cross product
    // gives the plane it lies in.
    const VORN::Vector3 o = world(e.bounds[0], e.bounds[1]);
    const VORN::Vector3 ex = world(e.bounds[2], e.bounds[1]) - o, ey = world(e.bounds[0], e.bounds[3]) - o;
    const VORN::Vector3 normal = ex.crossProduct(ey);
    // A rectangle with no width or no height has no plane. Leaving here also keeps the divisions
    // by the squared edge lengths below away from zero.
    if (normal.squaredLength() < 1e-12f)
        return false;
    const auto [hit, t] = ray.intersects(VORN::Plane(normal.normalisedCopy(), o));
    if (!hit)
        return false;
    const VORN::Vector3 d = ray.getPoint(t) - o;
    // The position along each edge as a fraction of its length. On an edge 4 long, a hit 1 from
    // the corner gives 1 * 4 / 16 = 0.25; values from 0 to 1 on both edges lie inside, border
    // included.
    const float a = d.dotProduct(ex) / ex.squaredLength(), b = d.dotProduct(ey) / ey.squaredLength();
    return a >= 0 && a <= 1 && b >= 0 && b <= 1;
}

// Whether a shown label of a dimension that takes no edit, of the batch, meets the ray.
bool rayMeetsFixedLabel(const DimBatch& batch, const VORN::Ray& ray)
{
    // Looks at disabled labels alone, as the enabled ones can be edited and are found by
    // dimensionLabelAt.
    for (const auto& item : batch.items())
        if (item && item->label && !item->label->enabled && rayMeetsLabel(*item->label, ray))
            return true;
    return false;
}

void collectWalls(const BaseObject& object, std::vector<const Wall_prefab3D*>& out)
{
    // Walks down from the children; the starting object is not tested. A removed child is skipped
    // with everything below it. The raw pointers collected are good for as long as the tree holds
    // the walls, so use them within the same call.
    for (const auto& child : object.getChildren()) {
        if (!child || child->isRemoved())
            continue;
        // The flag decides whether to descend, the cast whether to collect. An object with the
        // wall flag is not searched for further walls inside it.
        if (child->getTypeFlag() == Wall_prefab3D::kTypeFlag) {
            if (const auto* wall = dynamic_cast<const Wall_prefab3D*>(child.get()))
                out.push_back(wall);
        } else {
            collectWalls(*child, out);
        }
    }
}

void collectRegions(const BaseObject& object, std::vector<const Plate*>& out)
{
    // The same walk as collectWalls, for slab regions: a region found is collected and not
    // entered.
    for (const auto& child : object.getChildren()) {
        if (!child || child->isRemoved())
            continue;
        if (child->getTypeFlag() == Plate::kTypeFlag) {
            if (const auto* region = dynamic_cast<const Plate*>(child.get()))
                out.push_back(region);
        } else {
            collectRegions(*child, out);
        }
    }
}

}  // namespace

std::string GUI_Main::fixedDimensionHintAt(const VORN::Ray& ray) const
{
    // The panel widths of slab regions: their labels take no edit (the region's outline sets
    // them), while the lengths and joints beside them are dragged or typed into.
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    // An empty string means there is no hint to show. Regions are looked at before walls, and the
    // first fixed label met by the ray decides the text.
    if (!objects || !overlayItemsPickable)
        return {};
    std::vector<const Plate*> regions;
    for (const auto& floor : objects->currentBuilding().floors)
        if (floor && floor->isShownInHierarchy())
            collectRegions(*floor, regions);
    for (const Plate* region : regions) {
        // Ghosted members are passed over, so while something is isolated the labels of the
        // members around it give no hint.
        if (!region->panelDimensions || !region->isShownInHierarchy() || region->isGhosted())
            continue;
        if (rayMeetsFixedLabel(*region->panelDimensions, ray))
            return "板宽尺寸不可修改：拖动或双击板长、板缝尺寸重新切分板区域";
    }
    // A wall's chains mix fixed dimensions (its overall length where openings split it, the
    // heights of its parts) with the ones bound to an edit (the segments and openings).
    std::vector<const Wall_prefab3D*> walls;
    for (const auto& floor : objects->currentBuilding().floors)
        if (floor && floor->isShownInHierarchy())
            collectWalls(*floor, walls);
    for (const Wall_prefab3D* wall : walls) {
        if (!wall->isShownInHierarchy() || wall->isGhosted())
            continue;
        // A wall has up to two dimension batches and either may be null. Both are tested, as fixed
        // labels can stand in each.
        for (const DimBatch* batch : {wall->dimBatchA, wall->dimBatchB})
            if (batch && rayMeetsFixedLabel(*batch, ray))
                return "此尺寸不可修改：双击墙段或洞口尺寸（绿色数字）输入新值或 +300 等增减量，回车修改墙";
    }
    return {};
}

bool GUI_Main::queryHover(const VORN::Ray& ray, float tolerance, bool detailMeshes)
{
    // With nothing pickable the present hover is left as it is; the caller gets false and no marks
    // change.
    if (!objectsPickable && !overlayItemsPickable)
        return false;
    if (!hitList)
        hitList = std::make_shared<std::vector<CollisionHit>>();
    // The list object is kept and refilled. It outlives this call, so makeHoverRecord can later be
    // asked for another row of the same hits.
    hitList->clear();
    if (CollisionManager3* cm = CollisionManager3::getSingletonPtr())
        cm->pickObjects(*hitList, ray, detailMeshes, tolerance, false);
    // Hovering starts at row 0 unless an opened panel gives way to one of its bars. The row goes
    // into cycleIndex, the place in the hit list. If the list is empty, row 0 does not exist, so
    // the hover is cleared and false returned.
    cycleIndex = int(openedPanelPartRow());
    return makeHoverRecord(size_t(cycleIndex));
}

size_t GUI_Main::openedPanelPartRow() const
{
    // An opened slab panel is looked into: its bottom bars lie inside its concrete, whose faces
    // come first along the ray, yet they are what the opening made pickable one by one. A bar of
    // the opened panel further along the ray wins over the panel's own body.
    if (!hitList || hitList->size() < 2 || isolationStack.empty() || !objectsPickable)
        return 0;
    // Only the innermost opened group matters; panels opened further out do not count as opened
    // here.
    const IsolationGroup& open = isolationStack.back();
    const auto opened = [&](const BaseObject* o) {
        return o && o->getTypeFlag() == subPlate::kTypeFlag &&
               std::any_of(open.begin(), open.end(), [o](const auto& g) { return g.get() == o; });
    };
    const std::shared_ptr<BaseObject> first = (*hitList)[0].mesh ? (*hitList)[0].mesh->owner.lock() : nullptr;
    // Applies when the first hit is the body of an opened panel. A hit that belongs to a label
    // batch keeps row 0, so labels in front of the panel stay reachable.
    if (!first || !opened(first.get()) || ((*hitList)[0].mesh && (*hitList)[0].mesh->ownerBatch.lock()))
        return 0;
    // With the panel body in row 0, a foreign object in row 1 and a bar of this panel in row 2,
    // the result is 2. Row 0 is returned when no later row qualifies.
    for (size_t row = 1; row < hitList->size(); ++row) {
        const CollisionHit& h = (*hitList)[row];
        const std::shared_ptr<BaseObject> object = h.mesh ? h.mesh->owner.lock() : nullptr;
        // Groups still selected as a whole, locked ones and hits without a primitive cannot give a
        // single bar, so they are passed over.
        if (!object || h.items.empty() || !isBarGroup(*object) || object->isMarked() || object->isLockedInHierarchy())
            continue;
        const std::shared_ptr<BaseObject> panel = object->getOwner().lock();
        if (panel.get() != first.get())
            continue;
        const auto& group = static_cast<const RebarBatch&>(*object);
        const std::vector<int32_t> at{int32_t(h.items.front().id)};
        // The picked primitive has to lead to a line of a bar; being a group of the panel is not
        // enough.
        const auto bars = group.rebarLinesFromPickIndices(at);
        if (!bars.empty() && !bars.begin()->second.empty())
            return row;
    }
    return 0;
}

bool GUI_Main::makeHoverRecord(size_t row, SelectionSet* record)
{
    // Starts empty, so a missing row, a locked object or a primitive that leads nowhere clears the
    // old hover when the record is passed to setHover.
    SelectionSet hover;
    hover.hoveredRebarIndex = -1;
    hover.hoveredTrussIndex = -1;
    hover.hoveredLineIndex = -1;
    const bool hit = hitList && row < hitList->size();
    if (hit) {
        const CollisionHit& h = (*hitList)[row];
        const uint32_t primitive = h.items.empty() ? 0 : h.items.front().id;
        std::shared_ptr<BaseObject> object = h.mesh ? h.mesh->owner.lock() : nullptr;
        std::shared_ptr<TextBatch> batch = h.mesh ? h.mesh->ownerBatch.lock() : nullptr;
        if (objectsPickable && object) {
            // The lock is tested on the object hit, including its owners, before it is exchanged
            // for its selection target.
            if (object->isLockedInHierarchy())
                object = nullptr;
            else
                object = object->getSelectionTarget();
        } else {
            object = nullptr;
        }
        // Independent of the object branch: one hit can give both a label and an object.
        if (overlayItemsPickable && batch && !h.items.empty())
            hover.hoveredElement = elementUnder(*batch, primitive);
        // A group that is not marked as a whole is hovered by bar or truss line. If the primitive
        // leads to none, nothing of it is hovered, in particular not the group itself.
        if (object && !object->isMarked() && isBarGroup(*object)) {
            const auto& group = static_cast<const RebarBatch&>(*object);
            const std::vector<int32_t> at{int32_t(primitive)};
            const auto bars = group.rebarLinesFromPickIndices(at);
            if (!bars.empty() && !bars.begin()->second.empty()) {
                hover.hoveredRebar = bars.begin()->first;
                hover.hoveredRebarIndex = bars.begin()->second.front();
            }
            const auto trusses = group.walkingLinesFromPickIndices(at);
            if (!trusses.empty() && !trusses.begin()->second.empty()) {
                hover.hoveredTruss = trusses.begin()->first;
                hover.hoveredTrussIndex = trusses.begin()->second.front();
            }
        } else if (object && !object->isMarked() && object->getTypeFlag() == kTypeShape) {
            // The unchecked cast relies on the type flag tested just above.
            auto shape = std::static_pointer_cast<Shape3D>(object);
            if (shape->outline) {
                const auto lines = linesFromPickedIndices(*shape->outline, {int32_t(primitive)}, true);
                if (!lines.empty()) {
                    hover.hoveredShape = shape;
                    hover.hoveredLineIndex = lines.front();
                }
            }
        } else {
            // Everything selected as a whole lands here, marked bar groups and shapes included, as
            // does a null object.
            hover.hoveredObject = object;
        }
    }
    setHover(hover);
    if (record)
        *record = hover;
    // Tells whether the row exists, not whether something got hovered: a locked object under the
    // pointer still gives true.
    return hit;
}

// ---- box selection -------------------------------------------------------------------------------

bool GUI_Main::updateSelectionBox()
{
    // Outside the rectangle modes there is nothing to draw, and false is also the answer for a box
    // that is not crossing.
    if (!(mode & 0x66000))
        return false;
    if (viewports.empty() || !selectionRectangle)
        return false;
    viewExtents = currentViewExtents();
    const auto& [left, top, right, bottom] = viewExtents;
    const CEGUI::Rectf image = viewports[currentViewport].imageWindow->getUnclippedOuterRect().get();
    // At least 1, so a window that has no size yet does not lead to a division by zero.
    const float vw = std::max(1.0f, image.getWidth());
    const float vh = std::max(1.0f, image.getHeight());
    const float w = right - left;
    const float h = bottom - top;
    // Keeps the first corner on the same spot of the model if the view moves during the drag. With
    // an 800 wide image at 0, anchor 200 and start extents 0 to 8 the corner is at 2. After a pan
    // to 1 to 9 its fraction is (2 - 1) / 8 = 0.125, which is pixel 100.
    const float ax = w != 0 ? ((float(anchorX) - image.left()) / vw * (boxStartExtents[2] - boxStartExtents[0]) +
                               boxStartExtents[0] - left) /
                                  w
                            : 0.0f;
    const float ay = h != 0 ? ((float(anchorY) - image.top()) / vh * (boxStartExtents[3] - boxStartExtents[1]) +
                               boxStartExtents[1] - top) /
                                  h
                            : 0.0f;
    // The moving corner follows the pointer, so its fraction comes straight from the image without
    // going through the extents.
    const float px = (float(pointerX) - image.left()) / vw;
    const float py = (float(pointerY) - image.top()) / vh;

    bool crossing = false;
    std::string colour;
    if (mode & (kModeBoxPressed | kModeBoxRunning)) {
        // A drag from right to left makes a crossing box, drawn green; left to right is drawn
        // blue. The panel rectangles have one colour of their own and report no crossing.
        crossing = ax > px;
        colour = crossing ? "4F00FF00" : "4F0000FF";
    } else {
        colour = "4F7a31e0";
    }
    // Setting the property is skipped while the colour stays the same, which is the usual case
    // from one step of a drag to the next.
    if (colour != gLastBoxColour) {
        gLastBoxColour = colour;
        selectionRectangle->setProperty("BackgroundColours", colour);
    }
    // Ordering the corners lets the drag run in any direction; the size below would turn negative
    // otherwise. It has to follow the crossing test, which needs the original order.
    const float minX = std::min(ax, px), minY = std::min(ay, py);
    const float maxX = std::max(ax, px), maxY = std::max(ay, py);
    selectionRectangle->setPosition(CEGUI::UVector2(CEGUI::UDim(minX, 0), CEGUI::UDim(minY, 0)));
    selectionRectangle->setSize(CEGUI::USize(CEGUI::UDim(maxX - minX, 0), CEGUI::UDim(maxY - minY, 0)));

    // The camera frustum with its side planes moved onto the rectangle's edges.
    if (const RenderPackage* package = currentPackage(); package && package->camera) {
        const VORN::Plane* planes = package->camera->getFrustumPlanes();
        // All six planes are taken from the camera, so the two not moved below keep the camera's
        // own near and far limits.
        for (int i = 0; i < 6; ++i)
            boxFrustum[i] = planes[i];
        const float l = planes[VORN::FRUSTUM_PLANE_LEFT].d, r = planes[VORN::FRUSTUM_PLANE_RIGHT].d;
        const float t = planes[VORN::FRUSTUM_PLANE_TOP].d, b = planes[VORN::FRUSTUM_PLANE_BOTTOM].d;
        // Slides each side plane between its own place and the opposite one by changing its
        // distance alone, which takes opposite planes as parallel. With l = r = 5, minX 0.25 gives
        // -10 * 0.25 + 5 = 2.5 and maxX 0.75 gives 2.5, so the middle half remains. At fractions 0
        // and 1 the camera's planes come back.
        boxFrustum[VORN::FRUSTUM_PLANE_LEFT].d = (-r - l) * minX + l;
        boxFrustum[VORN::FRUSTUM_PLANE_RIGHT].d = -((-r - l) * maxX + l);
        boxFrustum[VORN::FRUSTUM_PLANE_TOP].d = (-b - t) * minY + t;
        boxFrustum[VORN::FRUSTUM_PLANE_BOTTOM].d = -((-b - t) * maxY + t);
    }
    return crossing;
}

void GUI_Main::boxSelectionStep()
{
    // Both directions must exceed 5 pixels before a press turns into a box: 40 across and 3 down
    // is still a press. The mode changes before updateSelectionBox runs, which chooses by mode.
    if (mode == kModeBoxPressed && std::abs(pointerX - anchorX) > 5 &&
        std::abs(pointerY - anchorY) > 5) {
        enterRectangleMode(kModeBoxRunning);
    }
    const bool crossing = updateSelectionBox();
    if (mode == kModePanelRect2 || mode == kModePanelRect3) {
        // A panel's own rectangle: the panel follows the drag as it runs.
        std::array<VORN::Plane, 6> volume;
        // The first panel that accepts the volume ends the round. Members are not queried in these
        // modes.
        std::copy(std::begin(boxFrustum), std::end(boxFrustum), volume.begin());
        for (GUI_Base* panel : registeredPanels)
            if (panel && panel->pickRayDragging(volume))
                break;
        return;
    }
    // With picking suspended the rectangle still follows the pointer, since it was updated above,
    // but no candidates are gathered.
    if (!(mode & (kModeBoxPressed | kModeBoxRunning)) || pickingSuspended)
        return;

    boxQueryRunning = true;
    std::vector<CollisionHit> hits;
    if (objectsPickable)
        if (CollisionManager3* cm = CollisionManager3::getSingletonPtr()) {
            const bool detail = viewportDetailMeshes();
            // The lowest flag bit carries the crossing state: 3 is passed for a crossing box and 2
            // for the other kind.
            CollisionObjectContainer3::queryFrustum(cm->currentSceneTree(), boxFrustum, detail, hits,
                                                    (crossing ? 1 : 0) | 2, true, false);
        }

    // Candidates are gathered afresh in each step. The marks of the last step must come off first,
    // or members the box has moved away from would stay marked. The query has its own list, so
    // clearing here does not disturb it.
    clearHighlightedObjects();
    for (CollisionHit& hit : hits) {
        std::shared_ptr<BaseObject> object = hit.mesh ? hit.mesh->owner.lock() : nullptr;
        if (object) {
            // A part hit by the box stands for the object that is selected in its place, and the
            // lock is looked up on that one.
            object = object->getSelectionTarget();
            if (object->stateFlags & BaseObject::kLocked)
                object = nullptr;
        }
        if (object) {
            std::vector<int32_t> ids(hit.ids.begin(), hit.ids.end());
            std::sort(ids.begin(), ids.end());
            // Set once the hit is expressed by single lines. If it stays false the object joins as
            // a whole, which also happens to a bar group or shape whose hit primitives lead to no
            // line.
            bool viaParts = false;
            if (!object->isMarked() && isBarGroup(*object)) {
                const auto& group = static_cast<const RebarBatch&>(*object);
                for (auto& [bar, lines] : group.rebarLinesFromPickIndices(ids))
                    if (bar && !lines.empty()) {
                        // Several hits can belong to the same bar, so lines are appended here and
                        // the record is normalised once after the loop.
                        auto& into = boxCandidates.rebarParts[bar];
                        into.insert(into.end(), lines.begin(), lines.end());
                        viaParts = true;
                    }
                for (auto& [truss, lines] : group.walkingLinesFromPickIndices(ids))
                    if (truss && !lines.empty()) {
                        auto& into = boxCandidates.trussParts[truss];
                        into.insert(into.end(), lines.begin(), lines.end());
                        viaParts = true;
                    }
            } else if (!object->isMarked() && object->getTypeFlag() == kTypeShape) {
                auto shape = std::static_pointer_cast<Shape3D>(object);
                if (shape->outline) {
                    const auto lines = linesFromPickedIndices(*shape->outline, ids, true);
                    if (!lines.empty()) {
                        auto& into = boxCandidates.outlineLines[shape];
                        into.insert(into.end(), lines.begin(), lines.end());
                        viaParts = true;
                    }
                }
            }
            if (!viaParts)
                boxCandidates.objects.push_back(object);
        }
        if (overlayItemsPickable)
            if (auto batch = hit.mesh ? hit.mesh->ownerBatch.lock() : nullptr)
                boxCandidates.labels.push_back(batch);
    }
    boxCandidates.normalise();

    // The live preview: what would leave the selection loses its marks, what would join gets
    // the preview marks.
    SelectionSet sorted;
    assignContent(sorted, boxCandidates);
    // The first part holds candidates that are not selected yet, the second those that are. Alt
    // and Ctrl treat them differently below.
    auto [outside, inside] = sorted.split(selection);
    // Changes marks alone. The selection record stays as it is until selectCandidates is called
    // with the candidates, so the preview commits nothing.
    auto showLeaving = [&](const SelectionSet& part) {
        for (const auto& o : part.objects)
            if (o) {
                o->setHighlighted(false);
                setBoxPreview(*o, false);
            }
        for (const auto& label : part.labels)
            if (label)
                setLabelMark(*label, false);
        for (const auto& [bar, lines] : part.rebarParts)
            if (bar)
                setBarSelectedLines(*bar, sortedMinus(bar->selectedLines(), lines));
        for (const auto& [truss, lines] : part.trussParts)
            if (truss)
                setTrussSelectedLines(*truss, sortedMinus(truss->selectedSegments, lines));
        for (const auto& [shape, lines] : part.outlineLines)
            if (shape)
                markShapeLines(*shape, lines, kLineSelected, false);
    };
    // The last argument chooses between adding the hover bit to the given lines, with other lines
    // untouched, and handing the list to the outline's own setLineMarks.
    auto showJoining = [&](const SelectionSet& part, bool addLineMarks) {
        for (const auto& o : part.objects)
            if (o)
                setBoxPreview(*o, true);
        for (const auto& label : part.labels)
            if (label)
                setLabelMark(*label, true);
        for (const auto& [bar, lines] : part.rebarParts)
            if (bar)
                setBarPreviewLines(*bar, lines);
        for (const auto& [truss, lines] : part.trussParts)
            if (truss)
                setTrussPreviewLines(*truss, lines);
        for (const auto& [shape, lines] : part.outlineLines)
            if (shape) {
                if (addLineMarks)
                    markShapeLines(*shape, lines, kLineHover, true);
                else if (shape->outline)
                    shape->outline->setLineMarks(lines, kLineHover);
            }
    };
    // Has to follow the same key order as selectCandidates so that the preview matches the
    // outcome. With {A, B} selected and {B, C} boxed, Alt shows B leaving, Ctrl shows B leaving
    // and C joining, and no key marks both B and C.
    if (altHeld) {
        showLeaving(inside);
    } else if (ctrlHeld) {
        showLeaving(inside);
        showJoining(outside, true);
    } else {
        showJoining(boxCandidates, false);
    }
    requestRedraw();
}

void GUI_Main::addHoverToCandidates()
{
    // Null keys and negative numbers are turned away before the map is touched, because the index
    // operator would create an entry for them. A line already listed is not added twice.
    auto addIndex = [](auto& map, const auto& key, int32_t index) {
        if (!key || index < 0)
            return;
        auto& list = map[key];
        if (std::find(list.begin(), list.end(), index) == list.end())
            list.push_back(index);
    };
    addIndex(boxCandidates.rebarParts, selection.hoveredRebar, selection.hoveredRebarIndex);
    addIndex(boxCandidates.trussParts, selection.hoveredTruss, selection.hoveredTrussIndex);
    addIndex(boxCandidates.outlineLines, selection.hoveredShape, selection.hoveredLineIndex);
    if (const auto& o = selection.hoveredObject) {
        if (std::find(boxCandidates.objects.begin(), boxCandidates.objects.end(), o) == boxCandidates.objects.end())
            boxCandidates.objects.push_back(o);
        // The preview marks are set even if the object was listed before. clearHighlightedObjects
        // takes them off again, going by the candidate list, which is why the object has to be in
        // it.
        setBoxPreview(*o, true);
    }
    if (auto batch = batchOf(selection.hoveredElement)) {
        if (std::find(boxCandidates.labels.begin(), boxCandidates.labels.end(), batch) == boxCandidates.labels.end())
            boxCandidates.labels.push_back(batch);
        setLabelMark(*batch, true);
    }
}

void GUI_Main::clearHighlightedObjects()
{
    // The candidate lists are the record of what carries preview marks, so each list is emptied
    // after its members are unmarked, not before.
    for (const auto& o : boxCandidates.objects)
        if (o)
            setBoxPreview(*o, false);
    boxCandidates.objects.clear();
    // A candidate label may also be selected, so its mark goes back to what the selection says
    // instead of being cleared outright.
    for (const auto& label : boxCandidates.labels)
        if (label)
            setLabelMark(*label, containsPtr(selection.labels, label.get()));
    boxCandidates.labels.clear();
    for (const auto& [bar, lines] : boxCandidates.rebarParts)
        if (bar)
            setBarPreviewLines(*bar, {});
    for (const auto& [truss, lines] : boxCandidates.trussParts)
        if (truss)
            setTrussPreviewLines(*truss, {});
    // Takes off the hover bit that previews use; lines selected earlier keep their own mark.
    for (const auto& [shape, lines] : boxCandidates.outlineLines)
        if (shape)
            clearShapeMark(*shape, kLineHover);
    boxCandidates.rebarParts.clear();
    boxCandidates.trussParts.clear();
    boxCandidates.outlineLines.clear();
}

// ---- locking -------------------------------------------------------------------------------------

void GUI_Main::lockSelectedMembers()
{
    // Serves as the undo slot for the whole call, so locking several members is undone in one
    // step.
    UndoBase* group = nullptr;
    std::vector<BaseObject*> locked;
    for (const auto& selected : selection.objects) {
        std::shared_ptr<BaseObject> member = selected;
        // Climbs from the selected object through its owners to the first one of the listed types,
        // which is what gets locked. If the top is reached without one, member ends as null and
        // the selected object is skipped.
        while (member) {
            const uint32_t type = member->getTypeFlag();
            if (type == 0x40 || type == 0x100 || type == 0x200 || type == 0x2000 || type == 0x4000 ||
                type == 0x8000 || type == 0x80000)
                break;
            member = member->getOwner().lock();
        }
        // Two selected parts can lead to the same member. It is locked and recorded once, so undo
        // does not meet it twice.
        if (!member || std::find(locked.begin(), locked.end(), member.get()) != locked.end())
            continue;
        locked.push_back(member.get());
        BaseObject* plain = member.get();
        // The record is made before the flag is set, so that the state it reads is the one from
        // before. The reading function holds a shared pointer, which keeps the member alive for
        // the plain pointer used by the other.
        recordUndo(ModifyUndo2<bool>::make([member] { return (member->stateFlags & BaseObject::kLocked) != 0; },
                                           [plain](const bool& v) { plain->setFlag10000Recursive(v, true); }, false),
                   &group);
        member->setFlag10000Recursive(true, true);
    }
    // Comes after the loop, which walks selection.objects and would lose its list. The change of
    // selection gets no record of its own, but panels hear of it.
    setSelection(SelectionSet(), nullptr, true, false);
    requestRedraw();
}

// ---- isolation -----------------------------------------------------------------------------------

void GUI_Main::isolateSelection(UndoBase** undoSlot, bool record)
{
    if (isolationLocked)
        return;
    // Called with nothing selected, the same command steps one level out.
    if (isSelectionEmpty(selection)) {
        popIsolation(undoSlot, record);
        return;
    }
    IsolationGroup group;
    // Points into the stack, so it and the tests built on it hold until the new group is pushed at
    // the end, which may move the stored groups.
    const IsolationGroup* open = isolationStack.empty() ? nullptr : &isolationStack.back();
    const auto isOpen = [open](const BaseObject* object) {
        return open && object &&
               std::any_of(open->begin(), open->end(), [object](const auto& o) { return o.get() == object; });
    };
    const auto isIn = [](const IsolationGroup& g, const BaseObject* object) {
        return std::any_of(g.begin(), g.end(), [object](const auto& o) { return o.get() == object; });
    };
    // A slab panel of an opened slab region: the region's opening took the whole-selection mark
    // off its panels, yet a double click on one opens it as a double click on the region did.
    const auto isPanelOfOpenRegion = [&](const BaseObject& o) {
        if (o.getTypeFlag() != subPlate::kTypeFlag || isOpen(&o))
            return false;
        const std::shared_ptr<BaseObject> region = o.getOwner().lock();
        return region && region->getTypeFlag() == Plate::kTypeFlag && isOpen(region.get());
    };
    // Opens objects selected as a whole that have something inside, and panels of an opened region
    // even though they are unmarked. Other selected objects are passed over without a word.
    for (const auto& o : selection.objects)
        if (o && ((o->isMarked() && (!o->getChildren().empty() || isOpenableBarGroup(*o))) || isPanelOfOpenRegion(*o)))
            group.push_back(o);
    // Bars picked one by one inside an opened slab panel open the bar group they belong to; inside
    // an opened slab region they open their panel first.
    const auto addPickedGroup = [&](BaseObject* owner) {
        // Bars outside a slab panel do not open anything by themselves: the group must have a
        // panel as its direct owner.
        if (!owner || !isOpenableBarGroup(*owner))
            return;
        const std::shared_ptr<BaseObject> panel = owner->getOwner().lock();
        if (!panel || panel->getTypeFlag() != subPlate::kTypeFlag)
            return;
        if (isPanelOfOpenRegion(*panel)) {
            // Bars from several groups of one panel would add that panel more than once; the test
            // keeps one entry.
            if (!isIn(group, panel.get()))
                group.push_back(panel);
            return;
        }
        // Three picked bars of one group give one entry, and a group that is already open is not
        // opened again on top of itself.
        if (isIn(group, owner) || isOpen(owner))
            return;
        group.push_back(owner->shared_from_this());
    };
    for (const auto& [bar, lines] : selection.rebarParts)
        if (bar && !lines.empty())
            addPickedGroup(bar->owner);
    for (const auto& [truss, lines] : selection.trussParts)
        if (truss && !lines.empty())
            addPickedGroup(truss->owner);
    // A selection with nothing to open leaves the stack, the selection and the undo history
    // unchanged.
    if (group.empty())
        return;
    // Recorded before the push, while the stack still has its old content. The record deals in the
    // whole stack and puts it back through setIsolationStack, which also redoes the display.
    if (record && undoRecording)
        recordUndo(ModifyUndo2<IsolationStack>::make([this] { return isolationStack; },
                                                     [this](const IsolationStack& s) { setIsolationStack(s); }, {}),
                   undoSlot);
    // The hint has to be read before the group is moved into the stack, which leaves the local one
    // without its content.
    const std::string hint = record ? openingHint(group) : std::string();
    isolationStack.push_back(std::move(group));
    // Clears the selection among other things, so the objects just opened are no longer selected
    // afterwards.
    applyIsolation();
    if (!hint.empty())
        consolePrint(hint, kConsoleHint, kConsoleBlack);
}

std::string GUI_Main::openingHint(const IsolationGroup& group)
{
    // What the next double click opens, told where a user opens a slab step by step.
    if (group.size() != 1 || !group.front())
        return {};
    // One opened object gets a hint by its type; groups of several and other types give an empty
    // string, and the caller prints nothing.
    const uint32_t type = group.front()->getTypeFlag();
    if (type == Plate::kTypeFlag)
        return "已打开板区域：双击其中的一块板打开该板，Esc 返回";
    if (type == subPlate::kTypeFlag)
        return "已打开板：单击选择其中的钢筋，双击一根钢筋单独打开它所在的钢筋组，Esc 返回";
    if (type == RebarBatch::kTypeFlag && group.front()->getOwner().lock() &&
        group.front()->getOwner().lock()->getTypeFlag() == subPlate::kTypeFlag)
        return "已单独打开一组钢筋：输入 re（钢筋端点定位）将选中的钢筋裁剪或延长至边界，Esc 返回";
    // A wall's dimensions stand on its face: seen edge on (the front view of a wall running
    // front to back) they cannot be reached. An edited dimension stays selected, and Esc first
    // clears a selection before it leaves the wall.
    if (type == Wall_prefab3D::kTypeFlag)
        return "已打开墙：在正对墙面的视图（前视、后视、左视或右视）中双击墙段或洞口尺寸输入新值或 +300 等增减量，回车修改墙，Esc 返回（有选中时第一次 Esc 取消选择）";
    return {};
}

void GUI_Main::popIsolation(UndoBase** undoSlot, bool record)
{
    if (isolationStack.empty() || isolationLocked)
        return;
    // Recording needs both the caller's wish and the window's own switch; the closing itself runs
    // either way.
    const bool recording = record && undoRecording;
    for (const auto& o : isolationStack.back()) {
        if (!o)
            continue;
        if (recording) {
            BaseObject* plain = o.get();
            // A second shared pointer goes into the record, so the object outlives the stack entry
            // that is about to be popped and the plain pointer stays valid.
            auto keep = o;
            recordUndo(ModifyUndo2<bool>::make([keep] { return keep->isMarked(); },
                                               [plain](const bool& v) { plain->setMarkedRecursive(v, true); }, false),
                       undoSlot);
        }
        // The closed objects are selected as wholes again. This has to come before the pop, as the
        // group being closed is the list walked here.
        o->setMarkedRecursive(true, true);
    }
    if (recording)
        recordUndo(ModifyUndo2<IsolationStack>::make([this] { return isolationStack; },
                                                     [this](const IsolationStack& s) { setIsolationStack(s); }, {}),
                   undoSlot);
    // Popped after its record was made. applyIsolation then works on the group further out, if one
    // is left, or returns the model to normal display.
    isolationStack.pop_back();
    applyIsolation();
}

void GUI_Main::endIsolation()
{
    // Closes all levels in one go and makes no undo record. Marks of the innermost group are
    // restored here; applyIsolation goes over everything below the floors.
    if (!isolationStack.empty())
        for (const auto& o : isolationStack.back())
            if (o)
                o->setMarkedRecursive(true, true);
    isolationStack.clear();
    applyIsolation();
}

void GUI_Main::setIsolationStack(const IsolationStack& stack)
{
    // Used by the isolation undo records. The display follows from the stack, so it is enough to
    // replace the stack and apply it again.
    isolationStack = stack;
    applyIsolation();
}

void GUI_Main::applyIsolation()
{
    // Brings the display in line with the stack. The order counts: selection off, all floors
    // ghosted or shown with their members marked as wholes, and then the innermost group taken out
    // of both states.
    clearSelection(nullptr, true, false);
    const bool isolating = !isolationStack.empty();
    if (ObjectManager* om = ObjectManager::getSingletonPtr())
        for (const auto& building : om->buildings)
            if (building)
                for (const auto& floor : building->floors)
                    if (floor) {
                        // Runs with false when nothing is isolated, which is how ghosting ends for
                        // the whole model.
                        floor->setGhosted(isolating, true);
                        for (const auto& child : floor->getChildren())
                            if (child)
                                child->setMarkedRecursive(true, true);
                    }
    if (isolating) {
        // Must follow the pass over the floors, which ghosted these objects along with the rest.
        for (const auto& o : isolationStack.back())
            if (o)
                o->setGhosted(false, true);
        rebuildLoopMarkers();
        rebuildBarPointMarkers();
        // Without the whole-selection mark the parts of the opened objects can be picked singly.
        // With a region and then one of its panels opened, the floor pass has marked the region
        // again and just the panel is unmarked here.
        for (const auto& o : isolationStack.back())
            if (o)
                o->setMarkedRecursive(false, true);
    } else {
        // Markers are hidden but kept, so the next isolation can use them again.
        for (const auto& marker : loopMarkers)
            if (marker)
                marker->setVisible(false);
        for (const auto& marker : barPointMarkers)
            if (marker)
                marker->setVisible(false);
    }
    // Panels are told last, when ghosting, marks and markers are all settled.
    for (GUI_Base* panel : registeredPanels)
        panel->onDisplayStateChanged();
    requestRedraw();
}

// ---- isolation markers -----------------------------------------------------------------------------

namespace {

std::shared_ptr<Shape3D> makeFlatSquare(float half, uint32_t colourClass)
{
    // The square lies flat in the xz plane around its own origin, with sides of twice the given
    // half size. A half size of 1 gives a 2 by 2 square, which rebuildLoopMarkers stretches
    // through the node's scale.
    auto marker = makeObject<Shape3D>();
    marker->collisionEnabled = 1;
    marker->lineStyle = int32_t(colourClass);
    marker->addColourFlags(0x1, true);
    MultiLine square;
    square.addPoint(VORN::Vector3(-half, 0, -half));
    square.addPoint(VORN::Vector3(-half, 0, half));
    square.addPoint(VORN::Vector3(half, 0, half));
    square.addPoint(VORN::Vector3(half, 0, -half));
    square.closeCurrentLine(true);
    // The outline may be missing on a new shape, and its content is then filled in by copy, so an
    // outline object that exists stays the same one.
    if (!marker->outline)
        marker->outline = std::make_shared<MultiLine>();
    *marker->outline = square;
    marker->setOutlineFilled(true);
    marker->markRenderDataDirty();
    return marker;
}

void hideMarkers(std::vector<std::shared_ptr<Shape3D>>& markers)
{
    for (const auto& marker : markers)
        if (marker) {
            marker->setVisible(false);
            // The properties hold shared pointers to the marked objects; emptying them lets those
            // objects go while the markers wait for reuse.
            marker->properties.clear();
        }
}

void placeMarker(Shape3D& marker, const BaseObject& frame, const VORN::Vector3& local,
                 const VORN::Vector3& scale)
{
    VORN::Vector3 position;
    VORN::Quaternion orientation;
    VORN::Vector3 frameScale;
    frame.worldTransform(position, orientation, frameScale);
    // The point is scaled, turned and then moved by the frame. With a frame at (10, 0, 0),
    // unturned and at scale 1, local (2, 0, 3) lands on (12, 0, 3).
    marker.setPosition(position + orientation * (local * frameScale), false, false);
    marker.setOrientation(orientation, false);
    // The size is given by the caller alone; the frame's scale affects the position but not the
    // size of the marker.
    if (VORN::SceneNode* node = marker.sceneNode())
        node->setScale(scale);
    marker.setVisible(true);
}

}  // namespace

void GUI_Main::rebuildLoopMarkers()
{
    // All markers are hidden first, then as many as needed are placed again. Those beyond the
    // count stay hidden from here on.
    hideMarkers(loopMarkers);
    if (isolationStack.empty())
        return;
    // The program's marker colours: inner loops, and loops of kind 3.
    static const Colour3 kLoopColours[2] = {{1.0f, 0.55f, 0.0f}, {0.0f, 0.6f, 1.0f}};
    size_t used = 0;
    for (const auto& o : isolationStack.back()) {
        // By class, not by type flag alone: only a real panel has the loops read here.
        auto* shown = o && o->getTypeFlag() == subPlate::kTypeFlag ? dynamic_cast<subPlate*>(o.get()) : nullptr;
        if (!shown)
            continue;
        subPlate& panel = *shown;
        if (!panel.outline || panel.outline->lines.size() < 2)
            continue;
        // Starts at 1, as the line at 0 is not treated as an inner loop. The number stored below
        // is therefore the index in the outline and not a count from zero.
        for (size_t loop = 1; loop < panel.outline->lines.size(); ++loop) {
            const SingleLine& line = panel.outline->lines[loop];
            if (line.vertices.empty())
                continue;
            // Both corners start at the first vertex, which is why a loop without vertices is
            // skipped above.
            VORN::Vector3 lo = line.vertices.front().position(), hi = lo;
            for (const auto& v : line.vertices) {
                lo.makeFloor(v.position());
                hi.makeCeil(v.position());
            }
            // The pool grows by one when all its markers are in use; used is also the index of the
            // next free one.
            if (used == loopMarkers.size())
                loopMarkers.push_back(makeFlatSquare(1.0f, 1));
            Shape3D& marker = *loopMarkers[used++];
            // The middle of the loop's extent, lifted by 0.001 over the panel thickness so the
            // square does not coincide with that face. For x from 1 to 3 the centre is 2 and the
            // scale 1, which makes the square 2 wide and covers the extent exactly.
            const VORN::Vector3 centre((lo.x + hi.x) / 2, panel.getThickness() + 0.001f, (lo.z + hi.z) / 2);
            placeMarker(marker, panel, centre, VORN::Vector3((hi.x - lo.x) / 2, 1, (hi.z - lo.z) / 2));
            // Set on every use, since a marker taken from the pool may have shown the other kind
            // of loop before.
            marker.setCustomColour(kLoopColours[line.kind == 3 ? 1 : 0]);
            // Ties the marker to its panel and loop number. hideMarkers wiped the old entries, so
            // both are written anew on each rebuild.
            marker.properties["SP"] = std::any(o);
            marker.properties["SLI"] = std::any(int32_t(loop));
        }
    }
}

void GUI_Main::rebuildBarPointMarkers()
{
    hideMarkers(barPointMarkers);
    if (isolationStack.empty())
        return;
    size_t used = 0;
    for (const auto& o : isolationStack.back()) {
        auto* shown = o && isBarGroup(*o) ? dynamic_cast<RebarBatch*>(o.get()) : nullptr;
        if (!shown)
            continue;
        RebarBatch& group = *shown;
        // Groups get point markers while their point editing is on; the others in the opened group
        // are left without.
        if (!group.pointEdit)
            continue;
        // Numbers the points through all bars and lines of one group and starts again for the next
        // group. If the first bar has 4 points they are 0 to 3, and the second bar begins at 4.
        int32_t running = 0;
        for (const auto& bar : group.copyRebarList(false)) {
            // Removed bars use up no numbers, so the numbering shifts when a bar is removed; code
            // that reads the number back has to skip them likewise.
            if (!bar || bar->removed)
                continue;
            for (const auto& line : bar->shape.lines)
                for (const auto& vertex : line.vertices) {
                    if (used == barPointMarkers.size()) {
                        auto marker = makeFlatSquare(0.012f, 6);
                        // Set once at creation, unlike the loop markers, because all point markers
                        // share one colour.
                        marker->setCustomColour({0.5f, 0.0f, 0.5f});
                        barPointMarkers.push_back(marker);
                    }
                    Shape3D& marker = *barPointMarkers[used++];
                    // Vertices are relative to the bar, so its offset is added to get a point in
                    // the group's frame. The unit scale keeps the square at the size it was built
                    // with.
                    placeMarker(marker, group, bar->offset + vertex.position(), VORN::Vector3::UNIT_SCALE);
                    marker.properties["RBB"] = std::any(o);
                    marker.properties["PoI"] = std::any(running++);
                }
        }
    }
}

}  // namespace zel
