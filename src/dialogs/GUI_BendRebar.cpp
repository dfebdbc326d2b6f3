/*
 * Moves hook and offset settings between a dialog and the ends of reinforcement bars picked in the
 * 3D view. A state value decides what a selection change does: while reading, the first picked end
 * fills the controls; while writing, the controls are applied to each picked end. Both paths
 * gather candidate bars from the main window's selection and then decide, by rectangle volume or
 * mouse ray, which end of each bar was meant. The updating flag is shared with the base dialog
 * code and keeps the dialog's own selection clearing from being taken for a new pick. Lengths are
 * shown in millimetres and stored in thousandths of that, with the third axis negated in both
 * directions.
 */
#include "dialogs/GUI_BendRebar.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "beam/Beam2.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/DialogNumbers.h"
#include "foundation/LogBase.h"
#include "geometry/SpatialTests.h"
#include "geometry/TriangleCuts.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "render/RenderPackage.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

using BendVector = VORN::Vector3;

// The whole number a box holds; a text that is no number, or one beyond the settings bound, 0.
int boxInteger(const CEGUI::Window* box)
{
    if (!box)
        return 0;
    // The negated comparison also turns a NaN into 0, which a plain greater-than test would let
    // through. Truncation goes toward zero, so -12.7 gives -12.
    const auto v = leadingDialogNumber(box->getText().c_str());
    if (!v || !(std::fabs(*v) <= kDialogNumberLimit))
        return 0;
    return int(std::trunc(*v));
}

// A bar whose ends this dialog may edit: a shape with a first line, an owner group, one of the
// longitudinal kinds and the stored base line its component sets for editable ends.
bool qualifies(const RebarData& bar)
{
    // The shape and vertex tests come before any caller reads the first line's vertices. Without
    // axisSet there is no base line to measure an extension against.
    if (bar.removed || !bar.owner || bar.shape.lines.empty() || bar.shape.lines.front().vertices.size() < 2 ||
        !bar.axisSet)
        return false;
    const int32_t k = bar.kindFlag;
    return k == 1 || k == 8 || k == 512 || k == 0x10000;
}

// Group-local points to world space.
struct Transform {
    BendVector position{0, 0, 0}, scale{1, 1, 1};
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    // The order matters: scale in local axes first, then rotate, then translate.
    BendVector operator()(const BendVector& p) const { return position + orientation * (scale * p); }
};

// An owner that is not a BaseObject leaves the identity transform, so local points are then taken
// as world points.
Transform transformOf(const RebarData& bar)
{
    Transform t;
    if (const auto* group = dynamic_cast<const BaseObject*>(bar.owner))
        group->worldTransform(t.position, t.orientation, t.scale);
    return t;
}

// Both helpers give local points with the bar's own offset added; they still need transformOf
// before being compared with a ray or a volume.
BendVector startOf(const RebarData& bar) { return bar.shape.lines.front().vertices.front().position() + bar.offset; }
BendVector endOf(const RebarData& bar) { return bar.shape.lines.back().vertices.back().position() + bar.offset; }

// The bit of an object's layer in a viewport's visibility mask.
uint32_t bendLayerBit(int32_t layerIndex) { return 1u << ((static_cast<uint32_t>(layerIndex) - 1u) & 31u); }

// The bar groups of a selected object that the view shows: the object itself, a member's groups,
// a slab region's panels' groups.
void collectGroups(const std::shared_ptr<BaseObject>& object, int depth, uint32_t viewMask,
                   std::vector<std::shared_ptr<RebarBatch>>& out)
{
    // Depth counts from 0 at the selected object, so its children and grandchildren are reached
    // and anything deeper is not.
    if (!object || depth > 2)
        return;
    if (auto group = std::dynamic_pointer_cast<RebarBatch>(object)) {
        // The layer number is one-based and wraps at 32: layer 1 tests bit 0, layer 32 bit 31, and
        // layer 33 bit 0 again. The unsigned arithmetic keeps the shift in range even for layer 0,
        // which lands on bit 31.
        if (group->isShownInHierarchy() && !group->isGhosted() && (bendLayerBit(group->layerIndex) & viewMask))
            out.push_back(group);
        // A group ends the descent whether or not it was shown. The same group can still arrive
        // twice, through itself and through a selected parent; candidateBars drops the repeats.
        return;
    }
    for (const auto& child : object->getChildren())
        collectGroups(child, depth + 1, viewMask, out);
}

}  // namespace

// Binds the layout's controls and builds the hook options from the hookKinds table, then fits the
// frames and the dialog to the resulting height. The values in the table are the type bits stored
// on a bar end, so readBarEnd and applyToPickedBars both depend on them.
GUI_BendRebar::GUI_BendRebar()
{
    caption = kTitle;
    windowTitle = kTitle;
    hookKinds = {{"直线无钩", 1}, {"135度钩", 4}, {"90度钩（向上 / 向内）", 3}, {"90度钩（向下 / 向外）", 6}, {"飞筋", 8},
                 {"截断至保护层", 256}};
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "bendRebarFrame");
    if (!root)
        return;
    typeFrame = findWindowBelow(root, "mTypeFrame");
    conFormFrame = findWindowBelow(root, "mConFormFrame");
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        if (CEGUI::Window* option = child(("mBendDir_" + n).c_str()))
            option->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                   CEGUI::Event::Subscriber(&GUI_BendRebar::onToggle, this));
        // The filter limits characters, not form: a lone minus sign or one in the middle can still
        // be typed, and boxInteger has to cope with such text.
        if (auto* box = dynamic_cast<CEGUI::Editbox*>(child(("mBendDistance_" + n).c_str())))
            box->setValidationString("[0-9-]*");
    }
    if (CEGUI::Window* modify = child("mModifyEndPoint"))
        modify->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                               CEGUI::Event::Subscriber(&GUI_BendRebar::onToggle, this));
    if (auto* box = dynamic_cast<CEGUI::Editbox*>(child("mEndPointLength")))
        box->setValidationString("[0-9]*");
    if (auto* box = dynamic_cast<CEGUI::Editbox*>(child("mExtendLength")))
        box->setValidationString("[0-9-]*");
    // The hook kinds: the layout's "Example" and copies of it, stacked 10 px apart.
    CEGUI::Window* example = findWindowBelow(typeFrame, "Example");
    float y = 10;
    for (size_t i = 0; i < hookKinds.size() && example; ++i) {
        // The first entry reuses the layout's own option; later entries are new windows that take
        // over its size, alignment, images and radio group.
        CEGUI::Window* option = example;
        if (i > 0) {
            option = CEGUI::WindowManager::getSingleton().createWindow("centre/RadioButton", "HookKind_" + std::to_string(i));
            option->setSize(example->getSize());
            option->setHorizontalAlignment(example->getHorizontalAlignment());
            for (const char* property : {"ImageNormal", "ImageSelected"})
                if (example->isPropertyPresent(property) && option->isPropertyPresent(property))
                    option->setProperty(property, example->getProperty(property));
            // Sharing the group ID makes the options exclude each other, so choosing one deselects
            // the rest.
            if (auto* radio = dynamic_cast<CEGUI::RadioButton*>(option))
                radio->setGroupID(dynamic_cast<CEGUI::RadioButton*>(example)->getGroupID());
            typeFrame->addChild(option);
        }
        option->setText(utf8(hookKinds[i].text));
        // The shape of the end beside its text (pictures of the "beamdetail" imageset).
        if (!option->isChild("HookKindPicture")) {
            CEGUI::Window* picture = CEGUI::WindowManager::getSingleton().createWindow("centre/StaticImage", "HookKindPicture");
            // The picture is 48 px wide and 20 px high, centred vertically and 4 px in from the
            // option's right edge.
            picture->setArea(CEGUI::URect(CEGUI::UDim(1, -52), CEGUI::UDim(0.5f, -10), CEGUI::UDim(1, -4), CEGUI::UDim(0.5f, 10)));
            const std::string image = "beamdetail/Hook" + std::to_string(hookKinds[i].value);
            if (CEGUI::ImageManager::getSingleton().isDefined(image))
                picture->setProperty("Image", image);
            picture->setProperty("FrameEnabled", "false");
            picture->setProperty("BackgroundEnabled", "false");
            // Clicks on the picture fall through to the option beneath it; otherwise that part of
            // the option could not be used to select it.
            picture->setMousePassThroughEnabled(true);
            option->addChild(picture);
        }
        // y is the running top edge: with options 20 px high they sit at 10, 40, 70 and so on.
        // After the loop it marks where the anchor option goes.
        option->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, y)));
        y += option->getPixelSize().d_height + 10;
        hookKinds[i].option = option;
    }
    if (CEGUI::Window* anchor = findWindowBelow(typeFrame, "mAnchorEndPoint")) {
        anchor->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, y)));
        y += anchor->getPixelSize().d_height + 10;
    }
    if (typeFrame && conFormFrame) {
        // The type frame grows to the stacked height, the next frame is pushed below it, and the
        // dialog ends 6 px under that. The order is needed because each step uses the position set
        // before it.
        typeFrame->setHeight(CEGUI::UDim(0, y));
        conFormFrame->setYPosition(CEGUI::UDim(0, typeFrame->getYPosition().d_offset + y));
        const float h = conFormFrame->getYPosition().d_offset + conFormFrame->getPixelSize().d_height;
        root->setHeight(CEGUI::UDim(0, h + 6));
        height = uint32_t(h + 6);
    }
    for (const char* name : {"mFillValueByPick", "mSetValueByPick"})
        if (CEGUI::Window* button = child(name))
            button->subscribeEvent(CEGUI::PushButton::EventClicked,
                                   CEGUI::Event::Subscriber(&GUI_BendRebar::onPickButton, this));
    state = kIdle;
}

GUI_BendRebar::~GUI_BendRebar()
{
    // Selection changes that arrive during teardown are then turned away by onSelectionChanged
    // instead of reaching windows that are being destroyed.
    updating = true;
    destroyDialogRoot(*this);
}

CEGUI::Window* GUI_BendRebar::child(const char* name) const
{
    return findWindowBelow(rootWindow(), name);
}

// Each distance box follows its own direction toggle, and all end treatment controls follow the
// single modify toggle. Called on every toggle event and whenever the dialog is shown or
// refreshed.
void GUI_BendRebar::updateEnabledStates()
{
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        if (CEGUI::Window* box = child(("mBendDistance_" + n).c_str()))
            box->setEnabled(isToggleSelected(child(("mBendDir_" + n).c_str())));
    }
    const bool modify = isToggleSelected(child("mModifyEndPoint"));
    for (const char* name : {"mTypeFrame", "mEndPointLength", "mExtendLength", "mUpdir_0", "mUpdir_1", "mUpdir_2",
                             "mUpdir_3", "mUpdir_4", "mUpdir_5"})
        if (CEGUI::Window* w = child(name))
            w->setEnabled(modify);
}

bool GUI_BendRebar::onToggle(const CEGUI::EventArgs&)
{
    updateEnabledStates();
    return true;
}

// Showing the dialog starts it in the reading state with an empty selection; hiding it returns to
// idle, in which pickRay and onSelectionChanged do nothing.
void GUI_BendRebar::setVisible(bool show)
{
    GUI_Base::setVisible(show);
    if (!show) {
        state = kIdle;
        return;
    }
    GUI_Main* main = GUI_Main::getSingletonPtr();
    // Highlights, hover and capture of the view cleared, the plain cursor back.
    if (main)
        main->setInteractionMode(0);
    state = kReading;
    consolePrint(kReadPrompt, kConsoleHint, kConsoleBlack);
    if (main) {
        // The selection is cleared under the guard so that the dialog does not treat its own
        // clearing as a pick.
        restoreUpdatingFlag scope(updating);
        main->clearSelection(nullptr, true, false);
    }
    updateEnabledStates();
}

bool GUI_BendRebar::onPickButton(const CEGUI::EventArgs& args)
{
    if (const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args))
        clickPickButton(event->window);
    return true;
}

void GUI_BendRebar::clickPickButton(CEGUI::Window* button)
{
    if (!button)
        return;
    // Any button other than the write button means reading. Both modes start from an empty
    // selection, so bars selected earlier are not read or changed by accident.
    const bool write = button->getName() == "mSetValueByPick";
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (main)
        main->setInteractionMode(0);
    state = write ? kWriting : kReading;
    consolePrint(write ? kWritePrompt : kReadPrompt, kConsoleHint, kConsoleBlack);
    if (main) {
        restoreUpdatingFlag scope(updating);
        main->clearSelection(nullptr, true, false);
    }
}

// Stores the rectangle's planes for the selection change that follows; nothing is picked here. The
// pending flag tells collectPickedBarEnds to use the volume instead of the mouse ray.
bool GUI_BendRebar::pickRay(const std::array<VORN::Plane, 6>& volume)
{
    if (visible && state != kIdle) {
        rectangleVolume = volume;
        rectanglePending = true;
    }
    return false;
}

bool GUI_BendRebar::onSelectionChanged(void*)
{
    // The state stays as it is after a pick, so the user can go on reading or writing with further
    // picks until another button is pressed or the dialog is hidden.
    if (!visible || updating || state == kIdle)
        return false;
    if (state == kReading)
        refresh();
    else
        applyToPickedBars(collectPickedBarEnds());
    return true;
}

// Yields bars without hoops and without duplicates. Individually picked bars win outright: if even
// one qualifies, the selected objects are not searched for groups.
std::vector<std::shared_ptr<RebarData>> GUI_BendRebar::candidateBars() const
{
    std::vector<std::shared_ptr<RebarData>> bars;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return bars;
    // Bars picked one by one come first.
    for (const auto& [bar, lines] : main->selection.rebarParts)
        if (bar && qualifies(*bar) && bar->kindFlag != RebarKind::Hoop &&
            std::find(bars.begin(), bars.end(), bar) == bars.end())
            bars.push_back(bar);
    if (!bars.empty())
        return bars;
    const RenderPackage* package = main->currentPackage();
    // With no current view package every layer bit is set, so the mask hides nothing.
    const uint32_t viewMask = package ? package->visibilityMask : 0xFFFFFFFFu;
    std::vector<std::shared_ptr<RebarBatch>> groups;
    for (const auto& object : main->selection.objects)
        collectGroups(object, 0, viewMask, groups);
    std::set<const RebarBatch*> seen;
    for (const auto& group : groups) {
        if (!seen.insert(group.get()).second)
            continue;
        for (const auto& bar : group->copyRebarList(false))
            if (bar && qualifies(*bar) && bar->kindFlag != RebarKind::Hoop)
                bars.push_back(bar);
    }
    return bars;
}

// A volume yields one entry for every bar it meets, while a ray yields at most the single bar hit
// nearest to its origin side. In both cases the end closer to the hit is chosen, measured in world
// space.
std::vector<GUI_BendRebar::BarEnd> GUI_BendRebar::pickBarEnds(const std::vector<std::shared_ptr<RebarData>>& bars,
                                                              const VORN::Ray* ray,
                                                              const std::array<VORN::Plane, 6>* volume) const
{
    std::vector<BarEnd> out;
    BarEnd nearest;
    float best = std::numeric_limits<float>::max();
    for (const auto& bar : bars) {
        const Transform t = transformOf(*bar);
        const BendVector s = t(startOf(*bar)), e = t(endOf(*bar));
        bool done = false;
        for (const SingleLine& line : bar->shape.lines) {
            // Once a volume has met the bar, done also keeps the remaining lines from being
            // searched, so a bar is not listed twice.
            for (size_t i = 0; !done && i + 1 < line.vertices.size(); ++i) {
                const BendVector a = t(line.vertices[i].position() + bar->offset);
                const BendVector b = t(line.vertices[i + 1].position() + bar->offset);
                BendVector hit;
                if (volume) {
                    if (clipSegmentToPlanes(volume->data(), 1, a, b, &hit)) {
                        // For a bar from x = 0 to x = 6, a hit at x = 2 gives distances 2 and 4
                        // and picks the start. A hit exactly halfway picks the far end, because
                        // the comparison is strict.
                        out.push_back({bar, (hit - s).length() < (hit - e).length()});
                        done = true;
                    }
                } else if (ray && intersectLineWithFrame3D(ray->getOrigin(), ray->getDirection(), bar->radius + 0.01f, a, b, hit)) {
                    const float along = (hit - ray->getOrigin()).dotProduct(ray->getDirection());
                    // The hit's position along the ray decides between overlapping bars; on a tie
                    // the bar tested first stays.
                    if (along < best) {
                        best = along;
                        nearest = {bar, (hit - s).length() < (hit - e).length()};
                    }
                }
            }
        }
    }
    if (!volume && nearest.bar)
        out.push_back(nearest);
    return out;
}

std::vector<GUI_BendRebar::BarEnd> GUI_BendRebar::collectPickedBarEnds()
{
    const auto bars = candidateBars();
    const bool rectangle = rectanglePending;
    // The flag is used up before the early return, so a rectangle that found no bars cannot
    // influence the next single click.
    rectanglePending = false;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (bars.empty() || !main)
        return {};
    return rectangle ? pickBarEnds(bars, nullptr, &rectangleVolume) : pickBarEnds(bars, &main->pickRay, nullptr);
}

void GUI_BendRebar::refresh()
{
    restoreUpdatingFlag scope(updating);
    updateEnabledStates();
    const auto ends = collectPickedBarEnds();
    // A pick without a usable end leaves both the controls and the selection untouched.
    if (ends.empty())
        return;
    consolePrint("共选择了 " + std::to_string(ends.size()) + " 个符合条件的钢筋，已获取其中的第 1 个设置.......", kConsoleHint,
                 kConsoleBlack);
    readBarEnd(ends.front());
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->clearSelection(nullptr, true, false);
}

// Fills the controls from one bar end, without changing the bar. It must mirror the conversions in
// applyToPickedBars, or reading an end and writing it back would alter it.
void GUI_BendRebar::readBarEnd(const BarEnd& end)
{
    const RebarData& bar = *end.bar;
    const BendVector bend = end.atStart ? bar.startBend : bar.endBend;
    // Stored values (0.1, 0, -0.05) appear as 100, 0 and 50.
    const float shown[3] = {bend.x, bend.y, -bend.z};
    for (int i = 0; i < 3; ++i)
        if (CEGUI::Window* box = child(("mBendDistance_" + std::to_string(i)).c_str()))
            box->setText(utf8(std::to_string(std::lround(double(shown[i]) * 1000.0))));
    const RebarData::EndPointProperty& p = bar.endPoints[end.atStart ? 0 : 1];
    setToggleSelected(child("mAnchorEndPoint"), (p.type & 0x800) != 0);
    // The anchor bit is masked off before comparing, so type 0x804 ticks the anchor option and
    // selects the entry with value 4. A type that matches no entry leaves the present choice
    // standing.
    for (const HookKind& kind : hookKinds)
        if (kind.value == (p.type & ~0x800))
            setToggleSelected(kind.option, true);
    // The hook direction with its third axis negated, as the offsets are shown.
    const float d[3] = {p.hookDirection.x, p.hookDirection.y, -p.hookDirection.z};
    int axis = 0;
    // The component with the largest magnitude wins, the lower axis on a tie. Each axis has two
    // options, negative then positive: a stored direction of (0, 0, -1) is negated to +1 on axis 2
    // and selects mUpdir_5.
    for (int i = 1; i < 3; ++i)
        if (std::fabs(d[i]) > std::fabs(d[axis]))
            axis = i;
    setToggleSelected(child(("mUpdir_" + std::to_string(2 * axis + (d[axis] > 0 ? 1 : 0))).c_str()), true);
    if (CEGUI::Window* box = child("mEndPointLength"))
        box->setText(utf8(std::to_string(std::lround(double(p.hookLength) * 1000.0))));
    // The extension is measured from the stored base line's end to the outermost vertex of the
    // shape.
    const BendVector base = end.atStart ? bar.axisStart : bar.axisEnd;
    const BendVector vertex = end.atStart ? bar.shape.lines.front().vertices.front().position()
                                  : bar.shape.lines.back().vertices.back().position();
    if (CEGUI::Window* box = child("mExtendLength"))
        box->setText(utf8(std::to_string(std::lround(double((vertex - base).length()) * 1000.0))));
}

// Works in three stages: read the controls once, record undo, then edit each end. The returned
// counts separate ends visited, ends changed, hooks ignored and offsets refused, and one end can
// fall into several of them.
GUI_BendRebar::WriteCount GUI_BendRebar::applyToPickedBars(const std::vector<BarEnd>& ends)
{
    WriteCount count;
    if (ends.empty())
        return count;
    restoreUpdatingFlag scope(updating);
    // The offset: the chosen axes' millimetres, the third negated.
    BendVector offset(0, 0, 0);
    bool offsetOn = false;
    for (int i = 0; i < 3; ++i)
        if (isToggleSelected(child(("mBendDir_" + std::to_string(i)).c_str()))) {
            offsetOn = true;
            // Typing 50 for the third axis gives 0.05 here and -0.05 after the negation below, the
            // value readBarEnd shows as 50 again.
            offset[size_t(i)] = float(boxInteger(child(("mBendDistance_" + std::to_string(i)).c_str()))) * 0.001f;
        }
    offset.z = -offset.z;
    const bool modify = isToggleSelected(child("mModifyEndPoint"));
    RebarData::EndPointProperty treatment;
    if (modify) {
        int32_t kind = 0;
        for (const HookKind& k : hookKinds)
            if (isToggleSelected(k.option))
                kind |= k.value;
        // The anchor bit is not combined with the 256 kind, even when its toggle is on.
        if (isToggleSelected(child("mAnchorEndPoint")) && !(kind & 256))
            kind |= 0x800;
        treatment = RebarData::EndPointProperty{};
        treatment.type = kind;
        treatment.hookLength = float(boxInteger(child("mEndPointLength"))) * 0.001f;
        treatment.extension = float(boxInteger(child("mExtendLength"))) * 0.001f;
        // The same sense as the reading step: the third axis negated.
        BendVector direction(0, 0, 0);
        for (int i = 0; i < 6; ++i)
            if (isToggleSelected(child(("mUpdir_" + std::to_string(i)).c_str()))) {
                direction[size_t(i / 2)] = (i % 2) ? 1.0f : -1.0f;
                break;
            }
        direction.z = -direction.z;
        // With no direction option selected, the second axis serves as the default, so the hook
        // direction is not a zero vector.
        if (direction == BendVector(0, 0, 0))
            direction = BendVector(0, 1, 0);
        treatment.hookDirection = direction;
    }
    // Neither part is switched on, so the method leaves before any undo record is made and keeps
    // the selection.
    if (!offsetOn && !modify) {
        consolePrint("共修改了 0 个设置", kConsoleHint, kConsoleBlack);
        return count;
    }
    // Undo: the beams' bent-bar check, then every touched bar group's state.
    UndoBase* group = nullptr;
    std::vector<std::shared_ptr<Beam2>> beams;
    std::set<RebarBatch*> groups;
    for (const BarEnd& end : ends) {
        auto* batch = dynamic_cast<RebarBatch*>(end.bar->owner);
        if (!batch)
            continue;
        groups.insert(batch);
        // A beam re-checks its bent bars after one of its ends was bent aside.
        if (auto beam = offsetOn ? std::dynamic_pointer_cast<Beam2>(batch->getOwner().lock()) : nullptr) {
            if (std::find(beams.begin(), beams.end(), beam) == beams.end())
                beams.push_back(beam);
        }
    }
    for (const auto& beam : beams)
        addToGestureUndo(group, FillValueUndo2::create(beam, &Beam2::raiseBentBarCheckFlag, false));
    // Each group is recorded once, however many of its bars were picked, and before the first
    // edit, so that the snapshot holds the earlier state.
    for (RebarBatch* batch : groups)
        pushRebarGroupSnapshotUndo(group, batch);
    // When an undo stack exists but no record was created, the bars are left unchanged. Without a
    // stack the edits go ahead unrecorded.
    if (!group && UndoStack::getSingletonPtr())
        return count;
    for (const BarEnd& end : ends) {
        RebarData& bar = *end.bar;
        ++count.records;
        bool changed = false;
        if (offsetOn) {
            // Starting from the bar's present bend keeps the axes whose toggle is off; the ticked
            // ones are replaced, not added to.
            BendVector w = end.atStart ? bar.startBend : bar.endBend;
            for (int i = 0; i < 3; ++i)
                if (isToggleSelected(child(("mBendDir_" + std::to_string(i)).c_str())))
                    w[size_t(i)] = offset[size_t(i)];
            if (bar.bendEnd(w, end.atStart, false))
                changed = true;
            else
                ++count.refused;
        }
        if (modify) {
            BendVector d = bar.axisEnd - bar.axisStart;
            d.normalise();
            // Above 0.999 the hook direction lies within about 2.6 degrees of the bar's axis, in
            // either sense, and gives no sideways direction for a hook. The straight kind, bit 1,
            // needs none and is accepted regardless.
            const bool alongBar = std::fabs(d.dotProduct(treatment.hookDirection)) > 0.999f;
            if ((treatment.type & 1) || !alongBar) {
                auto& lines = bar.editShape().lines;
                BendVector vertex = end.atStart ? lines.front().vertices.front().position() : lines.back().vertices.back().position();
                // The signed distance by which the vertex lies beyond its base point, positive
                // outward at either end.
                const float current = end.atStart ? (bar.axisStart - vertex).dotProduct(d) : (vertex - bar.axisEnd).dotProduct(d);
                if (std::fabs(current - treatment.extension) > 1.1920929e-7f) {
                    // The axis points from start to end, so the signs differ per end. Going from
                    // 0.02 to 0.05 moves a start vertex by -0.03 along the axis and an end vertex
                    // by +0.03, both outward. Sideways displacement of the vertex is kept, as the
                    // move is purely axial.
                    const BendVector move = end.atStart ? d * (current - treatment.extension) : d * (treatment.extension - current);
                    SingleLine::Vertex& v = end.atStart ? lines.front().vertices.front() : lines.back().vertices.back();
                    v.x += move.x, v.y += move.y, v.z += move.z;
                }
                if (end.atStart) {
                    bar.setStartTreatment(treatment.type, treatment.hookLength, treatment.hookDirection);
                    bar.setStartExtraProperty(treatment);
                } else {
                    bar.setEndTreatment(treatment.type, treatment.hookLength, treatment.hookDirection);
                    bar.setEndExtraProperty(treatment);
                }
                changed = true;
            } else {
                // Just the end treatment is skipped; an offset applied above still stands and
                // still counts as a change.
                ++count.ignored;
            }
        }
        if (changed) {
            ++count.applied;
            // The owner hears of the change first (it may rebuild the bar itself).
            bar.rebuildPending = true;
            bar.markOwnerDirty();
            // If the owner's handling has already cleared the flag, the bar is not rebuilt a
            // second time here.
            if (bar.rebuildPending) {
                bar.rebuild();
                bar.rebuildPending = false;
            }
        }
    }
    // Raised after all bars have been edited and rebuilt, so the check is requested for the final
    // shapes.
    for (const auto& beam : beams)
        beam->raiseBentBarCheckFlag();
    // Ends that took a change: an ignored hook or a refused offset alone does not count.
    std::string message = "共修改了 " + std::to_string(count.applied) + " 个设置";
    if (count.ignored)
        message += "，忽略了 " + std::to_string(count.ignored) + " 个弯钩方向和钢筋同向的设置";
    if (count.refused)
        message += "，" + std::to_string(count.refused) + " 个弯折偏移未能应用";
    consolePrint(message, kConsoleHint, kConsoleBlack);
    // The undo group of this edit is passed along with the clearing. The updating guard is still
    // in force, so the cleared selection does not start another write.
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->clearSelection(&group, true, true);
    return count;
}

}  // namespace zel
