/*
 * Drives a dialog that splits walls into pieces along their centre lines, from collecting walls to
 * generating the pieces. Every step is gated by mode: collecting needs idle, while editing and
 * applying need ready, and placing points by mouse is a state entered from ready and left back to
 * it. The split positions live in each group's splitMap, keyed by line and measured from the
 * line's start. Edits change that map and set needsRedraw, and update later rebuilds the piece
 * outlines and dimensions from it. An edited dimension finds its position again through
 * dimensionBindings, so bindings and items must keep the same order.
 */
#include "dialogs/GUI_WallSplit.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/GraphicsSystem.h"
#include "command/CommandManager.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/WallSplitGroup.h"
#include "dialogs/WallSplitGrouping.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "geometry/PairCenterLine_DoublePrecission.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "model/BaseObject.h"
#include "model/ObjectFactories.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "recognition/LineNetwork.h"
#include "render/overlay/OverlayEvents.h"
#include "render/TextElement.h"
#include "model/CollisionManager3.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"

namespace zel {

namespace {

// Type flag of the children that stay visible while the dialog is open; setVisible hides children
// of other types.
constexpr uint32_t kSplitPlainWall = 0x4000;
constexpr const char* kSplitBadValue = "输入的数据有误，请重新输入......";

// Line colour of a display shape, plus the class stored in the low four bits of its lineStyle.
struct SplitShapeLook {
    float r, g, b;
    int32_t colourClass;
};
constexpr SplitShapeLook kSplitOutlineLook{0.0f, 0.2f, 0.6f, 1};
constexpr SplitShapeLook kSplitCentreLook{0.0f, 0.4f, 0.8f, 3};
constexpr SplitShapeLook kSplitPieceLook{0.6f, 0.2f, 0.0f, 7};

// Replaces only the low four bits of lineStyle and keeps the rest: 0x23 with class 7 becomes 0x27.
// The render queue is reapplied only when the class really changes.
void setSplitColourClass(Shape3D& shape, int32_t colourClass)
{
    if ((shape.lineStyle & 0xF) != colourClass) {
        shape.lineStyle = (shape.lineStyle & ~0xF) | colourClass;
        shape.applyColourClassRenderQueue();
    }
}

// An index outside the pool or an empty slot is ignored, so callers need not know which previews
// were ever created. The slot goes back to colour class 6, whatever class it was last shown with.
void hideSplitPreview(int index)
{
    CommandManager* manager = commandManager();
    if (!manager || index < 0 || size_t(index) >= manager->previewPool.size() || !manager->previewPool[size_t(index)])
        return;
    Shape3D& shape = *manager->previewPool[size_t(index)];
    shape.setVisible(false);
    setSplitColourClass(shape, 6);
}

// Maps a position s along the line and a sideways offset to world space, where the plan's y
// becomes z and the height is 0. With start (1, 2), dir (1, 0), normal (0, 1), s = 3 and side =
// 0.1, the result is (4, 0, 2.1).
VORN::Vector3 splitPlanPoint(const PairCenterLine_DoublePrecission& line, double s, double side)
{
    return VORN::Vector3(float(line.start.x + s * line.dir.x + side * line.normal.x), 0.0f,
                         float(line.start.y + s * line.dir.y + side * line.normal.y));
}

// Both display flags must be set; a floor with just one of them, or a removed one, does not count
// as shown.
bool splitFloorShown(const BaseObject& floor)
{
    return (floor.displayFlags & (BaseObject::kVisible | BaseObject::kDrawable)) ==
               (BaseObject::kVisible | BaseObject::kDrawable) &&
           !floor.isRemoved();
}

}  // namespace

GUI_WallSplit::GUI_WallSplit()
{
    caption = kTitle;
    windowTitle = kTitle;
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "wallSplitBk");
    if (!root)
        return;
    // The order of kBoxes is the parameter order: refresh reads field(i) for boxes[i]. A box
    // absent from the layout is still pushed as null, so that later boxes keep their index.
    for (std::string_view name : WallSplitParameters::kBoxes)
        boxes.push_back(bindNumberBox(root, std::string(name).c_str()));
    for (const char* name : kButtons)
        if (CEGUI::Window* button = child(name))
            button->subscribeEvent(CEGUI::PushButton::EventClicked,
                                   CEGUI::Event::Subscriber(&GUI_WallSplit::onButtonClicked, this));
    progressBar = dynamic_cast<CEGUI::ProgressBar*>(child("mProgressBar"));
    if (progressBar)
        progressBar->hide();
    GUI_Base::setVisible(false);
}

GUI_WallSplit::~GUI_WallSplit()
{
    // The callback installed by setVisible captures this, so it must not outlive the dialog.
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->placeWallSplitPointAt = nullptr;
    // Button and edit handlers return at once while updating is set, so events raised during
    // teardown cannot touch the groups and walls being cleared.
    updating = true;
    groups.clear();
    walls.clear();
    destroyDialogRoot(*this);
}

CEGUI::Window* GUI_WallSplit::child(const char* name) const
{
    CEGUI::Window* root = rootWindow();
    return root && root->isChild(name) ? root->getChild(name) : nullptr;
}

CEGUI::Editbox* GUI_WallSplit::bindNumberBox(CEGUI::Window* root, const char* name)
{
    auto* box = root->isChild(name) ? dynamic_cast<CEGUI::Editbox*>(root->getChild(name)) : nullptr;
    bindDigitBox(*this, box, [this](const CEGUI::EventArgs& args) { return onParameterEdited(args); }, 0);
    return box;
}

// Returns the floor only if exactly one is shown. Counting goes on after the first hit, since a
// second shown floor makes the choice ambiguous and yields null. The report argument affects the
// console message alone, which lets internal callers probe quietly.
FloorLayer* GUI_WallSplit::singleShownFloor(bool report)
{
    FloorLayer* found = nullptr;
    int shown = 0;
    if (ObjectManager* objects = ObjectManager::getSingletonPtr(); objects && !objects->buildings.empty())
        for (const auto& floor : objects->currentBuilding().floors)
            if (floor && splitFloorShown(*floor)) {
                ++shown;
                if (!found)
                    found = dynamic_cast<FloorLayer*>(floor.get());
            }
    if (shown == 1 && found)
        return found;
    if (report)
        consolePrint("请只显示一个楼层后再操作。", kConsoleError, kConsoleBlack);
    return nullptr;
}

// ---- refresh, modes, showing ------------------------------------------------------------------------

void GUI_WallSplit::refresh()
{
    // Writing the boxes could raise edit events; the flag makes onParameterEdited ignore them.
    restoreUpdatingFlag scope(updating);
    // Boxes show the parameters times 1000, rounded to whole numbers: 0.2 appears as 200.
    // onParameterEdited applies the inverse factor.
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i])
            boxes[i]->setText(std::to_string(std::lround(double(parameters.field(int(i))) * 1000.0)));
    for (const char* name : kButtons)
        if (CEGUI::Window* button = child(name)) {
            const std::string_view n(name);
            const bool collect = n == "mPreProcessorBySelect" || n == "mPreProcessorAll";
            // Collect buttons work only in idle and the others only in ready, so during grouping
            // and point placing every button in kButtons is disabled.
            button->setEnabled(collect ? mode == kModeIdle : mode == kModeReady);
        }
}

// Ends point placing and does nothing in other modes, so it can be called unconditionally. The
// mode changes before the main window is reset, so a nested call would return at the guard.
void GUI_WallSplit::leaveMode()
{
    if (mode != kModePlacing)
        return;
    mode = kModeReady;
    if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
        main->clearHover();
        main->setInteractionMode(0);
        if (CollisionManager3* collisions = CollisionManager3::getSingletonPtr())
            collisions->resetCapture();
        main->updateMouseCursor();
    }
    hideSplitPreview(4);
    refresh();
}

void GUI_WallSplit::enterPlacingMode()
{
    consolePrint("添加自定义切分点，右键退出", kConsoleHint, kConsoleBlack);
    if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
        if (main->selectionRectangle)
            main->selectionRectangle->setVisible(false);
        if (CollisionManager3* collisions = CollisionManager3::getSingletonPtr())
            collisions->clearHighlights();
        // Drops any press, hover or highlight left from normal selection before the main window
        // switches to point input.
        main->leftButtonHeld = false;
        main->clearHover();
        main->setInteractionMode(GUI_Main::kModePointInput);
        main->updateMouseCursor();
    }
    mode = kModePlacing;
    refresh();
}

// clearWork has to run first, because it still needs the shapes to hide them and detach them from
// a floor that is no longer the shown one. Afterwards outlineShape is null, which makes
// ensureDisplayObjects create the whole set anew.
void GUI_WallSplit::releaseModelReferences()
{
    clearWork();
    outlineShape.reset();
    centreLineShape.reset();
    pieceShape.reset();
    dimensionBatch.reset();
    dimensionItems.clear();
}

void GUI_WallSplit::setVisible(bool show)
{
    // Asking for the current state changes no mode, undo list or view; a repeated show just
    // refreshes the boxes and buttons.
    if (show == visible) {
        GUI_Base::setVisible(show);
        if (show)
            refresh();
        return;
    }
    UndoStack* undo = UndoStack::getSingletonPtr();
    GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    if (show) {
        // Checked before anything is changed, so a refused opening leaves undo list, view and mode
        // as they were.
        FloorLayer* floor = singleShownFloor(true);
        if (!floor)
            return;
        if (undo) {
            // The panel's own edits go to the second list; commands typed meanwhile keep theirs.
            undo->useSecondList(true);
            if (undo->listener)
                undo->listener->onUndoListChanged();
        }
        mode = kModeIdle;
        // The view state has to be saved before the loop below hides children, since closing
        // restores visibility from it.
        if (graphics)
            savedViewState = std::make_unique<ViewState>(graphics->saveViewState());
        for (const auto& object : static_cast<BaseObject*>(floor)->children)
            if (object && object->getTypeFlag() != kSplitPlainWall)
                object->setVisible(false);
        ensureDisplayObjects();
        if (GUI_Main* main = GUI_Main::getSingletonPtr())
            main->placeWallSplitPointAt = [this](const VORN::Vector3& point) { placeSplitPointAt(point); };
        GUI_Base::setVisible(true);
        refresh();
        return;
    }
    // The placement ends before the work goes: clearing first would leave the main window in it.
    leaveMode();
    if (savedViewState) {
        if (graphics)
            graphics->restoreViewState(*savedViewState);
        savedViewState.reset();
    }
    clearWork();
    // The panel's records are dropped on closing, and the main list becomes current again for
    // ordinary commands.
    if (undo) {
        undo->clearSecondList();
        undo->useMainList();
        if (undo->listener)
            undo->listener->onUndoListChanged();
    }
    GUI_Base::setVisible(false);
}

// Makes the three shapes and the dimension batch ready, empty and attached to the shown floor. It
// is called on each opening, so it creates objects only when needed and otherwise reuses them.
void GUI_WallSplit::ensureDisplayObjects()
{
    // outlineShape stands for the whole set: all four objects are created together here and
    // released together in releaseModelReferences.
    if (!outlineShape) {
        const std::pair<std::shared_ptr<Shape3D>*, const SplitShapeLook*> shapes[] = {
            {&outlineShape, &kSplitOutlineLook}, {&centreLineShape, &kSplitCentreLook}, {&pieceShape, &kSplitPieceLook}};
        for (const auto& [slot, look] : shapes) {
            *slot = makeShape3D();
            Shape3D& shape = **slot;
            shape.addColourFlags(0x1, true);
            shape.setCustomColour({look->r, look->g, look->b});
            shape.updateColours();
            shape.setOptionBits5(false);
            shape.setRebarFlag10Recursive(true);
            setSplitColourClass(shape, look->colourClass);
        }
        dimensionBatch = std::dynamic_pointer_cast<DimBatch>(makeObjectByType(0x200000));
        if (!dimensionBatch)
            dimensionBatch = std::make_shared<DimBatch>();
    }
    const std::shared_ptr<BaseObject> objects[] = {outlineShape, centreLineShape, pieceShape, dimensionBatch};
    if (FloorLayer* floor = singleShownFloor(false)) {
        BaseObject* floorObject = static_cast<BaseObject*>(floor);
        const std::shared_ptr<BaseObject> owner = outlineShape->getOwner().lock();
        // The outline's owner also speaks for the other three, which are always moved as a set.
        // Each is taken from its old owner before being added, so that none ends up under two
        // floors.
        if (owner.get() != floorObject) {
            for (const auto& object : objects)
                if (const auto old = object->getOwner().lock())
                    old->removeChild(object.get(), false);
            for (const auto& object : objects)
                floorObject->addChild(object);
        }
    }
    for (const auto& shape : {outlineShape, centreLineShape, pieceShape})
        if (shape->outline)
            shape->outline->clear();
    dimensionBatch->clear();
    dimensionItems.clear();
}

// Returns to idle and drops walls, groups and previews, but keeps the display objects for the next
// opening. They are hidden, and detached only if their owner is not the single floor now shown.
void GUI_WallSplit::clearWork()
{
    mode = kModeIdle;
    ++collectionSerial;  // a grouping still running is never installed
    if (CommandManager* manager = commandManager()) {
        if (manager->previewPool.size() > 3)
            hideSplitPreview(3);
        if (manager->previewPool.size() > 4)
            hideSplitPreview(4);
    }
    walls.clear();
    groups.clear();
    if (progressBar)
        progressBar->hide();
    const std::shared_ptr<BaseObject> objects[] = {outlineShape, centreLineShape, pieceShape, dimensionBatch};
    FloorLayer* shownFloor = singleShownFloor(false);
    for (const auto& object : objects)
        if (object)
            object->setVisible(false);
    // With no floor, or several, shown, shownFloor is null and the objects are detached from
    // whatever owns them. The owner is locked once and held through the loop, so removing the
    // outline first does not lose it for the others.
    if (outlineShape)
        if (const auto owner = outlineShape->getOwner().lock(); owner && owner.get() != static_cast<BaseObject*>(shownFloor))
            for (const auto& object : objects)
                if (object)
                    owner->removeChild(object.get(), false);
}

// Recomputes every group with the current parameters; drawing is left to update, so several
// changes before it cost one rebuild.
void GUI_WallSplit::recomputeAutoSplits()
{
    for (WallGroup& group : groups)
        group.computeAutoSplits(parameters);
    needsRedraw = true;
}

// ---- drawing ---------------------------------------------------------------------------------------------

void GUI_WallSplit::update(double)
{
    if (!visible)
        return;
    // While grouping runs the rebuild is put off, not lost: needsRedraw stays set until the mode
    // changes. pieceShape is null before the first opening and after releaseModelReferences.
    if (needsRedraw && pieceShape && mode != kModeGrouping)
        rebuildPiecesAndDimensions();
    if (mode == kModePlacing)
        previewSplitPoint();
}

void GUI_WallSplit::rebuildPiecesAndDimensions()
{
    needsRedraw = false;
    MultiLine& pieces = *pieceShape->outline;
    pieces.clear();
    bool drawn = false;
    for (const WallGroup& group : groups)
        for (const auto& [line, values] : group.splitMap) {
            const double h = line->width / 2;
            // Positions are taken in pairs: each pair gives a closed rectangle across the line's
            // width, and an odd last one gives a single stroke. For {1.0, 1.2, 3.0} that is a
            // rectangle from 1.0 to 1.2 and a stroke at 3.0.
            for (size_t k = 0; k < values.size(); k += 2) {
                drawn = true;
                const double a = values[k];
                if (k + 1 < values.size()) {
                    const double b = values[k + 1];
                    pieces.addPoint(splitPlanPoint(*line, a, -h));
                    pieces.addPoint(splitPlanPoint(*line, a, h));
                    pieces.addPoint(splitPlanPoint(*line, b, h));
                    pieces.addPoint(splitPlanPoint(*line, b, -h));
                    pieces.closeCurrentLine(true);
                } else {
                    pieces.addPoint(splitPlanPoint(*line, a, -h));
                    pieces.addPoint(splitPlanPoint(*line, a, h));
                    pieces.closeCurrentLine(false);
                }
            }
        }
    pieceShape->markRenderDataDirty();
    queueObjectRefresh(pieceShape.get());
    pieceShape->setVisible(drawn);

    // The dimensions of every line: one fixed one over a line without positions, else one per
    // position up to it and the closing one.
    dimensionBindings.clear();
    std::vector<std::pair<float, float>> spans;
    std::vector<bool> reversed;
    std::vector<const PairCenterLine_DoublePrecission*> spanLines;
    // Collects the dimensions into four lists sharing one index. Their number must be known before
    // any item is placed, because it decides whether the existing items can be reused.
    auto plan = [&](const PairCenterLine_DoublePrecission& line, int g, int l, int k, float from, float to, bool editable,
                    bool reverse) {
        dimensionBindings.push_back({g, l, k, editable});
        spans.emplace_back(from, to);
        reversed.push_back(reverse);
        spanLines.push_back(&line);
    };
    for (size_t g = 0; g < groups.size(); ++g) {
        const WallGroup& group = groups[g];
        const auto& lines = group.lineList();
        for (size_t l = 0; l < lines.size(); ++l) {
            const PairCenterLine_DoublePrecission& line = *lines[l];
            const auto entry = group.splitMap.find(lines[l]);
            if (entry == group.splitMap.end() || entry->second.empty()) {
                plan(line, int(g), int(l), 0, 0.0f, float(line.length), false, false);
                continue;
            }
            const std::vector<float>& q = entry->second;
            const int n = int(q.size());
            // n positions give n + 1 dimensions. On a line of length 5 with {1, 2} the spans are 0
            // to 1, 1 to 2 and 2 to 5, bound to positions 0, 1 and 1: the closing span has no
            // position of its own, so editing it moves the last one.
            float u = 0;
            for (int k = 0; k < n; ++k) {
                plan(line, int(g), int(l), k, u, q[size_t(k)], true, k > n / 2);
                u = q[size_t(k)];
            }
            plan(line, int(g), int(l), n - 1, u, float(line.length), true, true);
        }
    }
    // Items are reused while their count matches, which keeps their handlers attached. Otherwise
    // batch and list are emptied together, since an item's place in dimensionItems is its binding
    // index.
    if (dimensionItems.size() != spans.size() || dimensionBatch->items().size() != spans.size()) {
        dimensionBatch->clear();
        dimensionItems.clear();
    }
    // makeSegmentDimension takes its item index from this counter, so it must start at 0 for every
    // rebuild and run in step with dimensionBindings.
    dimensionsPlaced = 0;
    for (size_t i = 0; i < spans.size(); ++i)
        makeSegmentDimension(*spanLines[i], dimensionBindings[i].groupIndex, dimensionBindings[i].lineIndex,
                             dimensionBindings[i].pointIndex, spans[i].first, spans[i].second,
                             dimensionBindings[i].editable, reversed[i]);
    dimensionBatch->markRenderDataDirty();
    queueObjectRefresh(dimensionBatch.get());
    dimensionBatch->setVisible(true);
}

// Fills the next dimension in sequence, reusing an item if there is one. The handler is attached
// only on creation, so reuse does not stack up handlers.
std::shared_ptr<DimItem> GUI_WallSplit::makeSegmentDimension(const PairCenterLine_DoublePrecission& line, int,
                                                             int, int, float from, float to, bool editable,
                                                             bool reverse)
{
    const double h = line.width / 2;
    // Puts the dimension on one edge of the wall: the negative normal side for lines running
    // mainly along x, the positive side for the others. A width of 0.2 gives -0.1 or 0.1.
    const double side = std::fabs(line.dir.x) > std::fabs(line.dir.y) ? -h : h;
    const size_t index = dimensionsPlaced++;
    std::shared_ptr<DimItem> item;
    if (index < dimensionItems.size()) {
        item = dimensionItems[index];
    } else {
        item = dimensionBatch->createDimItem();
        if (!item)
            return item;
        dimensionItems.push_back(item);
        // The binding is read when the edit arrives: a reused item speaks for its new place.
        dimensionBatch->addHandler(
            item.get(), DimItem::kDimChangedEvent,
            makeDimChangedEvent(DimItem::kDimChangedEvent, [this, index](float len, const VORN::Vector3& dir,
                                                                          EventSponor* sponsor) {
                if (index >= dimensionBindings.size() || !dimensionBindings[index].editable)
                    return;
                const DimensionBinding b = dimensionBindings[index];
                onSegmentDimensionChanged(b.groupIndex, b.lineIndex, b.pointIndex, len, dir,
                                          dynamic_cast<DimItem*>(sponsor));
            }));
    }
    item->start = splitPlanPoint(line, from, side);
    item->end = splitPlanPoint(line, to, side);
    item->offset = 0.125f;
    item->movingEnd = reverse ? 1 : 0;
    item->textHeight = 0.25f;
    item->updateGeometry();
    // The single dimension of a line without positions has nothing to move, so its label takes no
    // input.
    if (item->label)
        item->label->setEnabled(editable);
    return item;
}

void GUI_WallSplit::previewSplitPoint()
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    CommandManager* manager = commandManager();
    if (!main || !manager)
        return;
    // Uses the same search as placeSplitPointAt, so the stroke appears where a click at that point
    // would try to add one.
    const FoundLine found = findSplitLine(main->hitPoint.x, main->hitPoint.z);
    if (!found.group) {
        if (manager->previewPool.size() > 4)
            hideSplitPreview(4);
        return;
    }
    const double h = found.line->width / 2;
    manager->showPreviewSegment(splitPlanPoint(*found.line, found.position, -h),
                                splitPlanPoint(*found.line, found.position, h), 4, 7);
}

// ---- buttons and boxes ---------------------------------------------------------------------------------

bool GUI_WallSplit::onButtonClicked(const CEGUI::EventArgs& args)
{
    // The flag blocks handlers that run while this click is still being dealt with, such as edits
    // caused by refresh.
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    const auto& e = static_cast<const CEGUI::WindowEventArgs&>(args);
    const std::string name = e.window ? e.window->getName().c_str() : "";
    if (name == "mPreProcessorBySelect" || name == "mPreProcessorAll") {
        if (mode == kModeIdle)
            collectWalls(name == "mPreProcessorBySelect");
    } else if (name == "mAddSplitPoint") {
        if (mode == kModeReady)
            enterPlacingMode();
    } else if (name == "mAutoSplit") {
        if (mode == kModeReady)
            recomputeAutoSplits();
    } else if (name == "mClearAllSplit") {
        if (mode == kModeReady) {
            // Only the positions go; groups and lines stay, so each line is redrawn with one fixed
            // dimension over its full length.
            for (WallGroup& group : groups)
                group.splitMap.clear();
            needsRedraw = true;
        }
    } else if (name == "mApplySplit") {
        if (mode == kModeReady && applySplit()) {
            updating = false;
            setVisible(false);
        }
    }
    return true;
}

bool GUI_WallSplit::onParameterEdited(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    auto* box = dynamic_cast<CEGUI::Editbox*>(static_cast<const CEGUI::WindowEventArgs&>(args).window);
    if (!box)
        return true;
    box->setSelection(0, 0);
    // Text equal to the remembered one means nothing was edited, so the parameter is not set
    // again.
    if (box->getText() == lastActivatedText())
        return true;
    lastActivatedText() = box->getText();
    const std::string text = box->getText().c_str();
    double typed = 0;
    // Characters other than digits are skipped: "1,250" reads as 1250 and becomes 1.25, and an
    // empty box reads as 0. Whether the value is accepted is up to parameters.set.
    for (char c : text)
        if (c >= '0' && c <= '9')
            typed = typed * 10 + (c - '0');
    const float value = float(typed) * 0.001f;
    const int index = WallSplitParameters::indexOfBox(box->getName().c_str());
    if (index >= 0 && parameters.set(index, value)) {
        refresh();
        box->setSelection(0, 0);
        box->deactivate();
        return true;
    }
    // Puts the stored value back first, then remembers that text, so leaving the box unchanged
    // afterwards is not taken for a new edit. The box stays active with its text selected for
    // retyping.
    refresh();
    lastActivatedText() = box->getText();
    consolePrint(kSplitBadValue, kConsoleHint, kConsoleBlack);
    box->setSelection(0, box->getText().length());
    box->activate();
    return true;
}

// ---- custom split points and typed lengths -------------------------------------------------------------

GUI_WallSplit::FoundLine GUI_WallSplit::findSplitLine(double x, double y) const
{
    // A result whose group is null means no line was hit; both callers test for that.
    FoundLine found;
    double best = std::numeric_limits<double>::max();
    for (const WallGroup& group : groups)
        for (PairCenterLine_DoublePrecission* line : group.lineList()) {
            // Projects the point onto the line for the position, and uses the cross product for
            // the distance from the centre line; both need dir to have unit length. With start (0,
            // 0), dir (1, 0) and width 0.2, the point (1.5, 0.08) gives position 1.5 and distance
            // 0.08, a hit.
            const double dx = x - line->start.x, dy = y - line->start.y;
            const double along = dy * line->dir.y + dx * line->dir.x;
            if (along < -0.001 || along > line->length + 0.001)
                continue;
            const double dist = std::fabs(dx * line->dir.y - dy * line->dir.x);
            // Where walls overlap, the line whose centre is nearest wins; on a tie the first one
            // found stays.
            if (dist <= line->width / 2 + 0.001 && dist < best) {
                best = dist;
                found = {float(along), line, const_cast<WallGroup*>(&group)};
            }
        }
    return found;
}

// Builds an undo record for one group's split map. The group is looked up by index on each access,
// because groups may have been cleared since; a stale index then reads as an empty map and writes
// nothing.
UndoBase* GUI_WallSplit::splitMapRecord(int groupIndex, bool push)
{
    UndoBase* record = ModifyUndo2<WallGroup::SplitMap>::create(
        [this, groupIndex] {
            return size_t(groupIndex) < groups.size() ? groups[size_t(groupIndex)].getSplitMap() : WallGroup::SplitMap();
        },
        [this, groupIndex](const WallGroup::SplitMap& map) {
            if (size_t(groupIndex) < groups.size())
                groups[size_t(groupIndex)].setSplitMap(map);
        },
        WallGroup::SplitMap(), nullptr, push);
    // The child record requests a redraw, so that piece outlines and dimensions follow a restored
    // map.
    if (UndoBase* redraw = record ? FillValueUndo2::create([this] { requestRedraw(); }, false) : nullptr)
        record->addChild(redraw);
    return record;
}

void GUI_WallSplit::placeSplitPointAt(const VORN::Vector3& point)
{
    // The main window keeps this callback outside placing mode too, so the mode is checked on
    // every call.
    if (!visible || mode != kModePlacing)
        return;
    const FoundLine found = findSplitLine(point.x, point.z);
    if (!found.group)
        return;
    // A clicked split point makes no undo record: the panel's points are its own until the walls
    // are generated, which is one undo step.
    if (found.group->addSplitPoint(found.line, found.position)) {
        needsRedraw = true;
        consolePrint("成功添加切分点，可继续添加，右键退出", kConsoleHint, kConsoleBlack);
    } else {
        consolePrint("该位置无法添加自定义切分点，请重新选择，右键退出", kConsoleError, kConsoleBlack);
    }
}

void GUI_WallSplit::onSegmentDimensionChanged(int groupIndex, int lineIndex, int pointIndex, float len,
                                              const VORN::Vector3& dir, DimItem* dimension)
{
    // Set before the checks, so that even a rejected edit redraws the dimension from the stored
    // positions.
    needsRedraw = true;
    if (groupIndex < 0 || size_t(groupIndex) >= groups.size())
        return;
    WallGroup& group = groups[size_t(groupIndex)];
    const auto& lines = group.lineList();
    if (lineIndex < 0 || size_t(lineIndex) >= lines.size())
        return;
    PairCenterLine_DoublePrecission* line = lines[size_t(lineIndex)];
    const auto entry = group.splitMap.find(line);
    if (entry == group.splitMap.end() || pointIndex < 0 || size_t(pointIndex) >= entry->second.size())
        return;
    std::vector<float>& q = entry->second;
    const size_t k = size_t(pointIndex);
    float o = q[k];
    // Which end of the dimension the position is decides the sign: compared along the line, so
    // that lines running towards -x or -z move the same way as the others.
    double midAlong = (double(q[k]) + (k == 0 ? 0.0 : double(q[k - 1]))) / 2;
    if (dimension) {
        const VORN::Vector3 mid = (dimension->start + dimension->end - dir) * 0.5f;
        midAlong = (mid.x - line->start.x) * line->dir.x + (mid.z - line->start.y) * line->dir.y;
    }
    // len is the change in length. With {1, 2} on a line of length 5, lengthening the span 1 to 2
    // by 0.5 has its middle at 1.5, so position 2 moves to 2.5. Lengthening the closing span has
    // its middle beyond 2, so the position moves back to 1.5.
    if (double(o) > midAlong)
        o += len;
    else
        o -= len;
    // Only the first position stops at the start and only the last at the end; another position
    // pushed past an end is removed further down.
    if (k == 0 && o < 0)
        o = 0;
    if (k + 1 == q.size() && o >= float(line->length))
        o = float(line->length);

    {
        // The record is made while the map still holds the old positions, and within a scope that
        // directs it to the panel's own list.
        const UndoStack::SecondListRecords own(UndoStack::getSingletonPtr());
        splitMapRecord(groupIndex, true);
    }

    q[k] = o;
    // An edit may carry a position past its neighbour; the merge below compares only adjacent
    // values and so needs them sorted.
    std::sort(q.begin(), q.end());
    const float length = float(line->length);
    q.erase(std::remove_if(q.begin(), q.end(), [length](float v) { return v <= -0.001f || v >= length + 0.001f; }),
            q.end());
    // Positions at most 0.01 apart collapse into the lower one: {1.0, 1.005, 2.0} becomes {1.0,
    // 2.0}. The count may shrink here, so existing bindings are out of date until the requested
    // redraw.
    std::vector<float> kept;
    for (float v : q)
        if (kept.empty() || std::fabs(v - kept.back()) > 0.01f)
            kept.push_back(v);
    // Values within 0.001 of an end are set exactly onto it, which removes small rounding
    // remainders.
    if (!kept.empty() && std::fabs(kept.front()) < 0.001f)
        kept.front() = 0;
    if (!kept.empty() && std::fabs(kept.back() - length) < 0.001f)
        kept.back() = length;
    q = std::move(kept);
}

}  // namespace zel
