// The wall's in-scene annotations: the name labels and face marker, the live dimension chains of
// the viewed face with their bound drag handlers, and the built-in item labels. Application
// thread only (inside regeneration).
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "catalogue/PropertyLookups.h"
#include "catalogue/WallBuildInProperty.h"
#include "floor/NameLabelElements.h"
#include "floor/ObjectNames.h"
#include "geometry/SingleLine.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "layout/DimProcessor.h"
#include "layout/DimProcessorCallable.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "rebar/walkingReinforcement.h"
#include "render/SceneNodePool.h"
#include "render/TextElement.h"
#include "render/overlay/LabelColours.h"
#include "render/overlay/TextBatch.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

// faceNormal is expected at unit length and the camera direction is normalised here, so facing is
// the cosine of the angle between them. The first result picks the face, the second says whether
// the view is clear enough to switch to it. A facing of 0.1 gives front but not turnable, so a
// camera nearly edge-on cannot flip the dimensions to and fro; -0.5 gives the back, turnable.
WallFaceView wallFaceView(const Vector3& faceNormal, const Vector3& toCamera)
{
    Vector3 c = toCamera;
    const float n = c.length();
    // A camera at the wall's origin has no direction. The vector then stays near zero, facing is
    // about 0, and the result is the back face but not turnable.
    if (n > 1e-9f)
        c = c / n;
    const float facing = faceNormal.dotProduct(c);
    // fabs takes in views from below as well. Within about 18 degrees of the vertical the front
    // face is chosen and may be turned to, whatever the sign of facing.
    const bool fromAbove = std::fabs(c.y) > 0.95f;
    return {facing > 0 || fromAbove, std::fabs(facing) > 0.2f || fromAbove};
}

namespace {

// A bound call of the wall: holds the wall weakly, so a dimension outliving it does nothing.
template <typename Fn>
auto wallDimCall(Wall_prefab3D& wall, Fn fn)
{
    // The wall stores its dimensions, and they store these calls, so a strong pointer here would
    // form a cycle that keeps the wall alive.
    std::weak_ptr<BaseObject> weak = wall.weak_from_this();
    return [weak, fn](float delta, const Vector3& dir, EventSponor* sender) {
        // The locked pointer lives until fn returns, so the wall cannot be destroyed in the middle
        // of its own drag handler.
        if (auto self = std::static_pointer_cast<Wall_prefab3D>(weak.lock()))
            fn(*self, delta, dir, sender);
    };
}

// Dimension keys are built by adding these steps to a start value of 256. Both steps leave the low
// byte untouched, which is why the callers can or small flags such as 2 or 4 into a key without
// changing its group.
constexpr uint32_t kNewDimGroup = 0x1000000u;
constexpr uint32_t kNewDimSubGroup = 0x100u;

VORN::ColourValue builtInLabelTextColour() { return VORN::ColourValue(132 / 255.0f, 112 / 255.0f, 1.0f, 1.0f); }

// Puts one built-in item label into its full standard look and shows it. Text and position are
// left to the caller, so a label can be reused for another item by styling it and then setting
// those two.
void styleBuildInLabel(TextElement& e)
{
    // The size is set only when it differs. The exact float comparison works because both sides
    // come from the same literal.
    if (e.fontSize != 0.06f)
        e.setFontSize(0.06f);
    e.setSize(5.0f, 0.06f);
    e.setAlignment(1, 1);
    e.setLineAlign(1);
    e.setSpaceMode(1);
    e.setFrameWidth(0.002f);
    e.setContentMargin(0.01f);
    e.setTextColour(builtInLabelTextColour());
    // Panel and frame colours come from the shared label colours as three components; alpha is
    // fixed at 1 below, so these labels are opaque.
    const std::array<float, 3> panel = sharedLabelColour(0), frame = sharedLabelColour(1);
    e.setBackgroundColour(VORN::ColourValue(panel[0], panel[1], panel[2], 1.0f));
    e.setFrameColour(VORN::ColourValue(frame[0], frame[1], frame[2], 1.0f));
    e.setVisible(true);
}

// Takes over the font size and the three colours only. Text, position, orientation and visibility
// stay as they are in the target, and a caller that wants a different size or colour must set it
// after this call.
void copyLabelStyle(const TextElement& from, TextElement& to)
{
    if (to.fontSize != from.fontSize)
        to.setFontSize(from.fontSize);
    to.setTextColour(from.textColour);
    to.setBackgroundColour(from.backgroundColour);
    to.setFrameColour(from.frameColour);
}

}  // namespace

// ---- Bar dimension handlers ------------------------------------------------------------------------

void Wall_prefab3D::onPierceRowDimDragged(RebarBatch* group, int bar, float delta, const Vector3& ref,
                                          EventSponor* sender)
{
    // A row dimension measures along the wall, so its drag ends in a move in x; the column handler
    // below is its counterpart for y.
    moveBarX(group, bar, delta, ref, sender);
}

void Wall_prefab3D::onPierceColumnDimDragged(RebarBatch* group, int bar, float delta, const Vector3& ref,
                                             EventSponor* sender)
{
    moveBarY(group, bar, delta, ref, sender);
}

void Wall_prefab3D::onTrussDimDraggedX(RebarBatch* group, int truss, float delta, const Vector3& ref,
                                       EventSponor* sender)
{
    // The index goes through unpacked here, unlike in the y handler, because a move along the wall
    // concerns the whole truss and not one of its ends.
    moveTrussBarX(group, truss, delta, ref, sender);
}

void Wall_prefab3D::onTrussDimDraggedY(RebarBatch* group, int truss, int side, float delta, const Vector3& ref,
                                       EventSponor* sender)
{
    // The index has to fit in the low eight bits, since bit 8 carries the side. Index 256 would
    // read as truss 0 with side 1, so anything outside 0 to 255 is dropped.
    if (truss < 0 || truss > 0xFF)
        return;
    // Truss 5 with side 1 is passed as 0x105, with side 0 as 0x005. Any nonzero side counts as 1.
    extendTrussBar(group, truss | ((side ? 1 : 0) << 8), delta, ref, sender);
}

// Takes a committed label text as the new name of the item at that index in buildIns. When the
// rename is refused, the label is set back to the item's stored name, so the scene does not go on
// showing a name the item does not have.
void Wall_prefab3D::onBuildInNameChanged(int index, TextElement& label)
{
    // labelRebuilding is set while the code itself writes label texts, and renamingBuildIn while a
    // rename is running; both keep such changes from being taken as user edits. The index was
    // bound earlier, so it is checked against the present list.
    if (labelRebuilding || renamingBuildIn || index < 0 || size_t(index) >= buildIns.size() || !buildIns[size_t(index)])
        return;
    const std::string text = label.text.asUTF8();
    if (!renameBuildIn(index, text) && text != buildIns[size_t(index)]->name) {
        // The flag must surround the text change. Without it the handlers reacting to the new text
        // could lead back into this method.
        labelRebuilding = 1;
        label.setTextUtf8(buildIns[size_t(index)]->name.c_str());
        labelRebuilding = 0;
    }
}

// ---- Label elements --------------------------------------------------------------------------------

void Wall_prefab3D::ensureLabelElements(int n)
{
    if (!labelBatch)
        return;
    n = std::max(n, 0);
    const std::weak_ptr<BaseObject> weak = weak_from_this();
    // The loop only adds what is lacking, so the handlers of the four fixed labels are bound once,
    // when the element is created. With n = 3 an empty batch grows to 7 elements, and a second
    // call adds none.
    while (labelBatch->elementCount() < size_t(n) + 4) {
        std::shared_ptr<TextElement> e = labelBatch->addText();
        if (!e)
            break;
        e->setVisible(false);
        const size_t count = labelBatch->elementCount();
        // The count is taken after adding, so 1 and 2 are elements 0 and 1, and 4 is element 3.
        // Element 2, the marker, gets no handler.
        if (count == 1 || count == 2)
            bindNameLabelHandlers(*this, *labelBatch, *e);
        else if (count == 4) {
            // The handlers keep a plain pointer to the label. A shared pointer would let the
            // label's own handler keep it alive.
            TextElement* label = e.get();
            labelBatch->addHandler(label, kEventEditCommitted, makeEvent(kEventEditCommitted, [weak, label] {
                                       if (auto self = weak.lock())
                                           onNameLabelEdited(*self, *label);
                                   }));
        }
    }
    const std::vector<std::shared_ptr<TextElement>> elements = labelBatch->snapshot();
    // The second bound matters when addText failed or when earlier calls left more labels than are
    // needed now.
    for (size_t i = 4; i < elements.size() && i < size_t(n) + 4; ++i) {
        TextElement* label = elements[i].get();
        const int item = int(i - 4);
        // Existing bindings of the label are taken off first, because this loop runs on each call
        // and would otherwise stack up handlers, and one edit would then be handled several times.
        labelBatch->removeSponsor(label);
        labelBatch->addHandler(label, kEventEditCommitted, makeEvent(kEventEditCommitted, [weak, label, item] {
                                   if (auto self = std::static_pointer_cast<Wall_prefab3D>(weak.lock()))
                                       self->onBuildInNameChanged(item, *label);
                               }));
        // Text changes and the start of an edit both go to completeCatalogueName; the flag tells
        // it which of the two it was.
        labelBatch->addHandler(label, kEventTextChanged, makeEvent(kEventTextChanged, [weak, label] {
                                   if (auto self = std::static_pointer_cast<Wall_prefab3D>(weak.lock()))
                                       self->completeCatalogueName(*label, false);
                               }));
        labelBatch->addHandler(label, kEventEditStarted, makeEvent(kEventEditStarted, [weak, label] {
                                   if (auto self = std::static_pointer_cast<Wall_prefab3D>(weak.lock()))
                                       self->completeCatalogueName(*label, true);
                               }));
    }
    for (size_t i = size_t(n) + 4; i < elements.size(); ++i)
        if (elements[i]->visible)
            elements[i]->setVisible(false);
}

// Lays out the wall's name labels when they are marked dirty. placeTextLabel places the first
// label and, for a named wall, the name line; the copy on the face and the marker are then derived
// from that first label. updateDimensionItems does nothing while labelDirty is set, so this has to
// succeed before any dimensions appear.
void Wall_prefab3D::placeNameLabels()
{
    // A wall with neither a number nor a name has nothing to show. It stays dirty, so a later call
    // tries again once one of them is set.
    if (!labelDirty || (number == -1 && name.empty()))
        return;
    // The same holds for a wall not yet placed in the scene: the return comes before labelDirty is
    // cleared, which leaves the work pending.
    if (!labelBatch || !sceneNode() || getOwner().expired())
        return;
    labelDirty = 0;
    // From here on text changes come from the code itself. Each way out of the method below must
    // clear the flag again, or later user edits of the item labels would be ignored.
    labelRebuilding = 1;
    // Asking for 0 item labels hides all those already present. They come back when
    // updateDimensionItems rebuilds the dimensions.
    ensureLabelElements(0);
    const std::vector<std::shared_ptr<TextElement>> elements = labelBatch->snapshot();
    if (elements.size() < 4) {
        labelRebuilding = 0;
        return;
    }
    TextElement& copy = *elements[0];
    TextElement& first = *elements[1];
    TextElement& marker = *elements[2];
    TextElement& nameLine = *elements[3];
    const float L = size.x, H = size.y, t = size.z;
    SingleLine outline;
    // The footprint at floor level, centred on the wall's middle plane: for L = 3 and t = 0.2 it
    // runs from (0, -0.1) to (3, 0.1) in x and z.
    outline.addPoint(Vector3(0, 0, -t / 2));
    outline.addPoint(Vector3(L, 0, -t / 2));
    outline.addPoint(Vector3(L, 0, t / 2));
    outline.addPoint(Vector3(0, 0, t / 2));
    outline.closed = true;
    Vector3 anchor;
    bool rotated = false;
    VORN::Quaternion frameRotation, anchorRotation;
    const bool named = !name.empty();
    placeTextLabel(*this, first, named ? &nameLine : nullptr, 0.1f, outline, anchor, rotated, frameRotation,
                   anchorRotation, false);
    if (named) {
        // With a name there are two lines, so the first label moves 0.1 aside in z and leaves the
        // anchor to the name line. Without one it takes the anchor itself, and an older name line
        // has to be hidden.
        first.setPosition(Vector3(anchor.x, anchor.y, anchor.z - 0.1f));
        nameLine.setPosition(anchor);
        nameLine.setVisible(true);
    } else {
        first.setPosition(anchor);
        nameLine.setVisible(false);
    }
    first.setVisible(true);

    copyLabelStyle(first, copy);
    copy.setOrientation(VORN::Quaternion::IDENTITY);
    // The height is the wall's height less both cast-in-place joints, so H = 3 with joints of 0.1
    // and 0.02 gives 2.88. The extra 0.001 keeps the text just clear of the surface.
    // updateDimensionItems later changes only z, to suit the viewed face.
    copy.setPosition(Vector3(0.05f, H - mainSetting->onsiteHeight_upper_main - mainSetting->onsiteHeight_bottom_main,
                             t / 2 + 0.001f));
    if (copy.text != first.text)
        copy.setText(first.text);
    copy.setVisible(true);

    copyLabelStyle(first, marker);
    // Size and text colour must be set after copyLabelStyle, which would overwrite them with those
    // of the first label.
    marker.setFontSize(0.07f);
    marker.setTextColour(VORN::ColourValue(0, 0.14901961f, 0.7058824f, 1));
    marker.setEnabled(false);
    const Vector3 at = first.position;
    // The marker sits beyond the first label by the wall's thickness less 0.04, so 0.16 further in
    // z for a wall 0.2 thick. It reads the label's final position, after the shift made for a
    // name.
    marker.setPosition(Vector3(at.x, at.y, at.z + t - 0.04f));
    if (marker.text.asUTF8() != "(正/内)") {
        marker.setTextUtf8("(正/内)");
        // The event is sent by hand so that whatever listens for text changes also learns of this
        // one. It is sent only when the text really changed, so a repeated call does not raise it
        // again.
        labelBatch->dispatch(&marker, kEventTextChanged);
    }
    marker.setVisible(true);
    labelRebuilding = 0;
}

// ---- Dimension positions ---------------------------------------------------------------------------

bool Wall_prefab3D::hasDimensionLayers() const
{
    const float raised = mainSetting->outSidePanelHeightDifference;
    // An outline on either face counts as a layer, even when the wall has neither outer leaf nor
    // insulation. A negative height difference counts too, since only exactly zero is excluded.
    return outerLeafPart || insulationPart || !(raised == 0.0f) || !openingOutlines.empty();
}

// Collects the dimension points of the viewed face: the pierce bars go to sleeve, everything else
// to main. It returns the number of item texts added to main, and the caller uses that number to
// size and fill the labels, so each addText must be matched by one count.
int Wall_prefab3D::addDimensionPositions(DimProcessor& main, DimProcessor& sleeve, bool front)
{
    const subwall_mainSetting& s = *mainSetting;
    const float L = size.x, H = size.y;
    const float sBot = s.onsiteHeight_bottom_main, sTop = s.onsiteHeight_upper_main;
    const bool layers = hasDimensionLayers();
    uint32_t keyA = 256, keyB = 256;

    // Pierce bars: rows move a bar along the wall, columns up or down.
    if (barGroupPE) {
        // The bars are read from a copy of the list, so indices, sizes and pointers stay
        // consistent through the four passes below.
        const auto bars = barGroupPE->copyRebarList(true);
        const auto barAt = [&](int32_t index, Vector2& out) {
            // The index lists can hold entries that no longer match a bar. These are skipped and
            // do not supply the first point of the list either.
            if (index < 0 || size_t(index) >= bars.size() || !bars[size_t(index)])
                return false;
            out = Vector2(bars[size_t(index)]->offset.x, bars[size_t(index)]->offset.y);
            return true;
        };
        RebarBatch* group = barGroupPE;
        for (int list = 0; list < 4; ++list) {
            const std::vector<int32_t>& indices = peIndexLists[size_t(list)];
            // Lists 0 and 1 are rows, 2 and 3 are columns.
            const bool row = list < 2;
            Vector2 firstPoint;
            bool haveFirst = false;
            for (size_t i = 0; i < indices.size(); ++i) {
                Vector2 p;
                if (!barAt(indices[i], p))
                    continue;
                if (!haveFirst) {
                    firstPoint = p;
                    haveFirst = true;
                }
                const int bar = indices[i];
                if (row) {
                    // sides is a two-bit mask. The first bar of a row drops to 2 when there is no
                    // left pierce, and the last to 1 when there is no right one; bars between them
                    // keep both bits.
                    int sides = 3;
                    if (i == 0 && !s.createPierce_left)
                        sides = 2;
                    else if (i + 1 == indices.size() && !s.createPierce_right)
                        sides = 1;
                    sleeve.addInnerDimCallable(
                        wallDimCall(*this,
                                    [group, bar](Wall_prefab3D& w, float d, const Vector3& r, EventSponor* e) {
                                        w.onPierceRowDimDragged(group, bar, d, r, e);
                                    }),
                        p, Vector2(p.x, p.y - 0.01f), 0.2f, keyB | 4, sides);
                } else if (i == 0 || i + 1 == indices.size()) {
                    // The two end bars of a column are shown but have no handler, so they cannot
                    // be dragged. In a list of four, entries 0 and 3 are fixed and 1 and 2 can be
                    // moved.
                    sleeve.addInnerDim(p, Vector2(p.x - 0.01f, p.y), 0.01f, keyB | 4);
                } else {
                    sleeve.addInnerDimCallable(
                        wallDimCall(*this,
                                    [group, bar](Wall_prefab3D& w, float d, const Vector3& r, EventSponor* e) {
                                        w.onPierceColumnDimDragged(group, bar, d, r, e);
                                    }),
                        p, Vector2(p.x - 0.01f, p.y), 0.2f, keyB | 4, 3);
                }
            }
            if (row && haveFirst) {
                // The fixed dimensions near the wall's ends share the height of the row's first
                // bar and the row's key, so they join the same chain. For L = 3 and a gap of 0.05
                // they stand at x = 0.05 and 2.95.
                const float gap = s.pierceMarginWallGap;
                if (s.createPierce_left)
                    sleeve.addInnerDim(Vector2(gap, firstPoint.y), Vector2(gap, firstPoint.y - 0.01f), 0.2f, keyB | 4);
                if (s.createPierce_right)
                    sleeve.addInnerDim(Vector2(L - gap, firstPoint.y), Vector2(L - gap, firstPoint.y - 0.01f), 0.2f,
                                       keyB | 4);
            }
            keyA += kNewDimSubGroup;
            // The key advances for an empty list too, so each list has its own group whatever the
            // others hold.
            keyB += kNewDimGroup;
        }
    }

    // Layer rectangles: the outer layers' reach, then the insulation part's own rectangle.
    if (layers) {
        const float wL = s.warmComponentLength_left, wR = s.warmComponentLength_right;
        const float oBot = s.onsiteHeight_bottom_outside, oTop = s.onsiteHeight_upper_outside;
        // All four edges are added without a handler, so the layers are measured but cannot be
        // dragged from here.
        const auto rectangle = [&](float x0, float y0, float x1, float y1) {
            main.addOuterDim(0, Vector2(x0, y0), Vector2(x0, y1), 0.02f, 4, 0);
            main.addOuterDim(0, Vector2(x1, y0), Vector2(x1, y1), 0.02f, 4, 0);
            main.addOuterDim(0, Vector2(x0, y0), Vector2(x1, y0), 0.02f, 4, 0);
            main.addOuterDim(0, Vector2(x0, y1), Vector2(x1, y1), 0.02f, 4, 0);
        };
        // The outer layers reach past the wall at both ends. With L = 3, a warm length of 0.1 and
        // a half space of 0.01 on each side, the rectangle runs from x = -0.11 to 3.11.
        rectangle(-(wL + s.warmCompentHalfSpace_left), oBot, L + wR + s.warmCompentHalfSpace_right, H - oTop);
        if (insulationPart) {
            const Vector3 at = insulationPart->getPosition();
            // The insulation starts at its own part position and leaves out the half spaces: the
            // same figures give a width of 3.2.
            rectangle(at.x, at.y, at.x + wL + L + wR, at.y + H - oTop - oBot);
        }
    }

    // Openings: the first opening of each segment, its edges bound to the segment.
    uint32_t K = 256;
    for (size_t si = 0; si < segments.size(); ++si) {
        const WallSegment* segment = segments[si].get();
        const SegmentOpening* o = segment ? segment->firstOpening() : nullptr;
        if (!o)
            continue;
        const int index = int(si);
        // The segment's index is bound by value, not its pointer, so the handler looks up the
        // segment at the time of the drag. All edges of one opening share this call; the handler
        // tells them apart by the drag data.
        const auto call = wallDimCall(*this, [index](Wall_prefab3D& w, float d, const Vector3& r, EventSponor* e) {
            w.onOpeningDimDragged(index, d, r, e);
        });
        // Only the bottom edge depends on this test; the top and both sides are dimensioned for
        // each opening found.
        if (isAboveFirstPoint(*segment))
            main.addInnerDimCallable(call, Vector2(o->x0, o->bottom), Vector2(o->x1, o->bottom), 0.005f, K | 4);
        main.addInnerDimCallable(call, Vector2(o->x1, o->top), Vector2(o->x0, o->top), 0.005f, K | 4);
        main.addOuterDimCallable(call, 0, Vector2(o->x0, o->bottom), Vector2(o->x0, o->top), 0.005f, 20);
        main.addOuterDimCallable(call, 0, Vector2(o->x1, o->bottom), Vector2(o->x1, o->top), 0.005f, 20);
        // Moves on one group and one subgroup at once. Segments without an opening are skipped
        // before this, so they use up no key.
        K += 0x1000100u;
    }

    // Overall: the heights at both ends, the lengths along the bottom and the top joint.
    for (const bool along : {false, true}) {
        // The two dimensions of a pair are bound to the same call, which carries only the
        // direction. Which end was pulled has to come from the reference vector and the sender.
        const auto call = wallDimCall(*this, [along](Wall_prefab3D& w, float d, const Vector3& r, EventSponor* e) {
            w.onBoundaryDimDragged(along, d, r, e);
        });
        if (!along) {
            main.addOuterDimCallable(call, 1, Vector2(0, sBot), Vector2(0, H - sTop), 0.02f, 52);
            main.addOuterDimCallable(call, 1, Vector2(L, sBot), Vector2(L, H - sTop), 0.02f, 52);
        } else {
            main.addOuterDimCallable(call, 0, Vector2(0, sBot), Vector2(L, sBot), 0.02f, 52);
            main.addOuterDimCallable(call, 0, Vector2(0, H - sTop), Vector2(L, H - sTop), 0.02f, 52);
        }
    }

    // Free outlines of the viewed face.
    uint32_t key = K;
    // Without layers the front outlines are used from both sides; only a layered wall viewed from
    // the back switches to those marked 0x20.
    const uint8_t faceBit = (front || !layers) ? 0x10 : 0x20;
    for (size_t oi = 0; oi < openingOutlines.size(); ++oi) {
        const SingleLine& line = openingOutlines[oi];
        if (!(line.kind & faceBit) || line.vertices.empty())
            continue;
        Vector3 hi, lo;
        // getBounds fills the upper corner first, then the lower one; swapping the two arguments
        // would turn the spans below around.
        line.getBounds(hi, lo);
        const float x0 = lo.x, x1 = hi.x, y0 = lo.y, y1 = hi.y;
        const int index = int(oi);
        const auto call = wallDimCall(*this, [index](Wall_prefab3D& w, float, const Vector3& r, EventSponor* e) {
            w.onOutlineDimDragged(index, r, e);
        });
        // Each vertex gives a horizontal and a vertical line across the whole bounding box, so
        // inner corners of an irregular outline are measured as well. An L-shaped outline of six
        // vertices makes twelve calls.
        for (const auto& v : line.vertices) {
            main.addInnerDimCallable(call, Vector2(x0, v.y), Vector2(x1, v.y), 0.02f, key | 4);
            main.addInnerDimCallable(call, Vector2(v.x, y0), Vector2(v.x, y1), 0.02f, key | 4);
        }
        key += kNewDimGroup;
    }

    // Hoop-break and end-member zones, then the hoop densified rectangles.
    const float hp = H - sTop - sBot;
    // Hoop-break spans from spanListB come first, then the end members from spanListA. Index and
    // list are bound together, because the same index occurs in both lists.
    for (const bool endMembers : {false, true}) {
        const std::vector<Span>& spans = endMembers ? spanListA : spanListB;
        for (size_t zi = 0; zi < spans.size(); ++zi) {
            const int index = int(zi);
            const auto call =
                wallDimCall(*this, [index, endMembers](Wall_prefab3D& w, float, const Vector3& r, EventSponor* e) {
                    if (endMembers)
                        w.onEndPointZoneDimDragged(index, r, e);
                    else
                        w.onHoopBrakeDimDragged(index, r, e);
                });
            for (const float x : {spans[zi].first, spans[zi].second})
                main.addInnerDimCallable(call, Vector2(x, 0), Vector2(x, hp), 0.02f, key | 4);
            key += kNewDimGroup;
        }
    }
    for (size_t ri = 0; ri < rectList.size(); ++ri) {
        const Rect& r = rectList[ri];
        const int index = int(ri);
        const auto call = wallDimCall(*this, [index](Wall_prefab3D& w, float, const Vector3& ref, EventSponor* e) {
            w.onRectZoneDimDragged(index, ref, e);
        });
        for (const float x : {r.left, r.right})
            main.addInnerDimCallable(call, Vector2(x, r.bottom), Vector2(x, r.top), 0.02f, key | 4);
        for (const float y : {r.bottom, r.top})
            main.addInnerDimCallable(call, Vector2(r.left, y), Vector2(r.right, y), 0.02f, (key + kNewDimGroup) | 4);
        // Each rectangle uses two groups, one for its left and right edges and the next for bottom
        // and top, so the key has to advance by twice kNewDimGroup.
        key += 0x2000000u;
    }

    // Bar extents of the edge parts and the first part of every segment, the flat body's trusses
    // and the coupling beam; from the back of a wall with an outer leaf only the leaf's bars.
    int labelled = 0;
    const bool itemsShown = !outerLeafPart || front;
    // itemsShown is false only when there is an outer leaf, so outerLeafPart can be used here
    // without a further check.
    if (!itemsShown) {
        addBarGroupExtentDims(main, outerLeafPart->getPosition(), barGroupInSlot(*outerLeafPart, 1), false, false,
                              false, true);
        addBarGroupExtentDims(main, outerLeafPart->getPosition(), barGroupInSlot(*outerLeafPart, 2), true, false,
                              false, false);
    } else {
        addPartBarDimensions(main, K);
    }
    if (itemsShown) {
        for (size_t ii = 0; ii < buildIns.size(); ++ii) {
            const WallBuildIn_base* item = buildIns[ii].get();
            // Hand holes are left to the second loop below, which gives them a single dimension
            // and no text.
            if (!item || item->typeCode == WallBuildIn_HandHole::kTypeCode || bool(item->onFrontFace) != front)
                continue;
            const std::shared_ptr<WallBuildInProperty> type = getWallBuildInProperty(item->name);
            // An item whose name is not in the catalogue gets neither dimensions nor a label, and
            // is not counted.
            if (!type)
                continue;
            const ItemBox box = buildInBox(*item);
            // The larger side of the box stands for the item's size in both directions, so a 0.1
            // by 0.06 item is treated as 0.1 wide.
            const float w = std::max(box.max.x - box.min.x, box.max.y - box.min.y);
            Vector2 p = item->position;
            const int index = int(ii);
            const auto call = wallDimCall(*this, [index](Wall_prefab3D& wall, float d, const Vector3& r,
                                                         EventSponor* e) { wall.onItemDimDragged(index, d, r, e); });
            if (type->type == 4 || type->type == 5 || type->type == 6) {
                // These types are measured at an edge of their box instead of the item's position,
                // the lower edge for 4 and the upper for 5 and 6. Their second dimension carries
                // no handler, so they can be dragged in one direction only.
                p.y = type->type == 4 ? box.min.y : box.max.y;
                main.addInnerPointDimCallable(call, 0, p, w + 0.12f, w, key | 2);
                main.addInnerPointDim(1, p, w + 0.12f, w, key | 2);
            } else {
                main.addInnerPointDimCallable(call, 0, p, w + 0.12f, w, key | 2);
                main.addInnerPointDimCallable(call, 1, p, w + 0.12f, w, key | 2);
            }
            // The text box is centred on the item and grows with it: w = 0.1 gives 0.11 to each
            // side and 0.08 up and down.
            main.addText(item->position, Vector2(item->position.x - w / 2 - 0.06f, item->position.y - w / 2 - 0.03f),
                         Vector2(item->position.x + w / 2 + 0.06f, item->position.y + w / 2 + 0.03f),
                         VORN::UTFString(item->name), 0.06f, 0.9f, 2, 0.0f, false);
            ++labelled;
            key += kNewDimGroup;
        }
        for (size_t ii = 0; ii < buildIns.size(); ++ii) {
            const WallBuildIn_base* item = buildIns[ii].get();
            if (!item || item->typeCode != WallBuildIn_HandHole::kTypeCode || bool(item->onFrontFace) != front)
                continue;
            const ItemBox box = buildInBox(*item);
            const float w = std::max(box.max.x - box.min.x, box.max.y - box.min.y);
            const int index = int(ii);
            // The key is not advanced in this loop, so all hand holes of the face share one group.
            main.addInnerPointDimCallable(wallDimCall(*this,
                                                      [index](Wall_prefab3D& wall, float d, const Vector3& r,
                                                              EventSponor* e) { wall.onItemDimDragged(index, d, r, e); }),
                                          0, item->position, w + 0.12f, w, key | 4);
        }

        // Free tubes: their ends on the viewed face.
        for (size_t ti = 0; ti < tubes.size(); ++ti) {
            const auto* tube = dynamic_cast<const WallBuildIn_FreeTube*>(tubes[ti].get());
            if (!tube)
                continue;
            const int index = int(ti);
            const auto end = [&](int which) {
                return wallDimCall(*this, [index, which](Wall_prefab3D& w, float d, const Vector3& r, EventSponor* e) {
                    w.onFreeTubeDimDragged(index, which, d, r, e);
                });
            };
            const Vector2 st = tube->position, en = tube->end;
            const float r = tube->radius;
            // A tube may enter on one face and leave on the other, so each end is tested by itself
            // and only the ends on the viewed face are dimensioned.
            const bool startShown = bool(tube->onFrontFace) == front, endShown = bool(tube->endOnFrontFace) == front;
            if (startShown)
                main.addInnerPointDimCallable(end(0), 0, st, 2 * r + 0.12f, 2 * r, key | 4);
            // When both ends stand at nearly the same x, a second dimension would fall on the
            // start's, so the end is left out within 0.001.
            if (std::fabs(en.x - st.x) > 0.001f && endShown)
                main.addInnerPointDimCallable(end(1), 0, en, 2 * r + 0.12f, 2 * r, key | 4);
            if (startShown)
                main.addInnerPointDimCallable(end(0), 1, st, 2 * r + 0.12f, 2 * r, key | 4);
            if (endShown)
                main.addInnerPointDimCallable(end(1), 1, en, 2 * r + 0.12f, 2 * r, key | 4);
            key += kNewDimGroup;
        }
    }
    (void)keyA;
    return labelled;
}

void Wall_prefab3D::addBarGroupExtentDims(DimProcessor& main, const Vector3& origin, const RebarBatch* group,
                                          bool left, bool top, bool right, bool bottom)
{
    if (!group)
        return;
    // Bar coordinates are local to the group and the group's are local to its part, so both
    // offsets are needed to reach the wall's coordinates used by main.
    const Vector3 at = origin + group->getPosition();
    for (const auto& bar : group->copyRebarList(true)) {
        bool any = false;
        Vector3 lo, hi;
        const auto add = [&](const Vector3& p) {
            if (!any) {
                lo = hi = p;
                any = true;
            } else {
                lo.makeFloor(p);
                hi.makeCeil(p);
            }
        };
        const auto* hoop = bar->kindFlag == RebarKind::Hoop ? dynamic_cast<const RebarData_Hooping*>(bar.get())
                                                             : nullptr;
        // A hoop with known dimensions is measured from its centre line rectangle instead of its
        // drawn lines. One without them falls through to the vertices like any other bar.
        if (hoop && hoop->hoopWidth > 0 && hoop->hoopHeight > 0) {
            const Vector3 up = hoop->hoopUp * (hoop->hoopHeight * 0.5f);
            // Half the width across the hoop. The sign of the cross product does not matter, since
            // all four combinations are added: a width of 0.6 and a height of 0.2 give corners at
            // 0.3 and 0.1 either side of the offset.
            const Vector3 across = hoop->hoopNormal.crossProduct(hoop->hoopUp) * (hoop->hoopWidth * 0.5f);
            for (const Vector3& corner : {up + across, up - across, -up + across, -up - across})
                add(hoop->offset + corner);
        } else {
            // The bar's shape is read under its own lock, and the lock is released before the
            // dimensions are added.
            std::lock_guard guard(bar->mutex);
            for (const SingleLine& line : bar->shape.lines)
                for (const LineVertex& v : line.vertices)
                    add(Vector3(v.x, v.y, v.z) + bar->offset);
        }
        // A bar without any vertices has no extent, and lo and hi were never set from a point, so
        // it is passed over.
        if (any)
            main.addExtentDims(Vector2(lo.x + at.x, lo.y + at.y), Vector2(hi.x + at.x, hi.y + at.y), left, top,
                               right, bottom, 0, 4, true);
    }
}

// Adds the bar dimensions that depend on where a part stands in the wall: left from the first
// parts, right from the last ones or the coupling beam, bottom from each segment's first part.
// trussKey is a copy, so its steps here do not reach the caller.
void Wall_prefab3D::addPartBarDimensions(DimProcessor& main, uint32_t trussKey)
{
    const subwall_mainSetting& s = *mainSetting;
    const float H = size.y;
    subwall_base *firstEnd = nullptr, *lastEnd = nullptr, *firstFlat = nullptr, *lastFlat = nullptr;
    for (const auto& segment : segments)
        for (subwall_base* part : segment->parts) {
            if (!part || part->isRemoved())
                continue;
            if (part->kind == subwall_base::kEndpoint)
                (firstEnd ? lastEnd : firstEnd) = part;
            else if (part->kind == subwall_base::kFlat)
                (firstFlat ? lastFlat : firstFlat) = part;
        }
    // Groups are named by their slot in the part, counted from 0 (the slot lookup counts from 1).
    const auto extents = [&](subwall_base* part, std::initializer_list<int> slots, bool left, bool top, bool right,
                             bool bottom) {
        if (!part)
            return;
        for (const int slot : slots)
            addBarGroupExtentDims(main, part->getPosition(), barGroupInSlot(*part, slot + 1), left, top, right, bottom);
    };
    extents(firstEnd, {7, 8, 9}, true, false, false, false);
    extents(firstFlat, {3, 4, 5}, true, false, false, false);

    // The trusses of the first flat body part: along the wall at the top, their ends up and down.
    if (firstFlat)
        if (RebarBatch* trusses = barGroupInSlot(*firstFlat, 9)) {
            struct TrussReach {
                int index;
                float xMin, xAt, yMin, yMax;
            };
            std::vector<TrussReach> reaches;
            const Vector3 at = firstFlat->getPosition() + trusses->getPosition();
            const auto list = trusses->copyWalkingList();
            // The position in the full list is kept with each reach. If truss 1 is removed, the
            // reaches carry 0 and 2, and a drag still addresses the right truss.
            for (size_t i = 0; i < list.size(); ++i) {
                walkingReinforcement* truss = list[i].get();
                if (!truss || truss->removed)
                    continue;
                const bool chords = std::any_of(truss->bars.begin(), truss->bars.end(),
                                                [](const auto& bar) { return bar && !bar->shape.lines.empty(); });
                if (!chords)
                    continue;
                bool any = false;
                TrussReach r{int(i), 0, truss->getPosition().x + at.x, 0, 0};
                for (const auto& bar : truss->bars) {
                    if (!bar)
                        continue;
                    for (const SingleLine& line : bar->shape.lines)
                        for (const LineVertex& v : line.vertices) {
                            const Vector3 p = Vector3(v.x, v.y, v.z) + bar->offset + at;
                            if (!any) {
                                r.xMin = p.x;
                                r.yMin = r.yMax = p.y;
                                any = true;
                            } else {
                                r.xMin = std::min(r.xMin, p.x);
                                r.yMin = std::min(r.yMin, p.y);
                                r.yMax = std::max(r.yMax, p.y);
                            }
                        }
                }
                if (any)
                    reaches.push_back(r);
            }
            // The first pass puts all trusses under one key, so their positions along the wall
            // form one chain. The second pass gives each truss its own key for its two ends.
            for (const TrussReach& r : reaches) {
                const int index = r.index;
                main.addOuterDimCallable(
                    wallDimCall(*this,
                                [trusses, index](Wall_prefab3D& w, float d, const Vector3& ref, EventSponor* e) {
                                    w.onTrussDimDraggedX(trusses, index, d, ref, e);
                                }),
                    1, Vector2(r.xMin, H), Vector2(r.xMin, H - 0.01f), 0.01f, trussKey | 4);
            }
            trussKey += kNewDimSubGroup;
            for (const TrussReach& r : reaches) {
                const int index = r.index;
                // Side 1 is the upper end and side 0 the lower one. The same number goes to the
                // handler, which packs it into bit 8.
                for (const int side : {1, 0}) {
                    main.addInnerPointDimCallable(
                        wallDimCall(*this,
                                    [trusses, index, side](Wall_prefab3D& w, float d, const Vector3& ref,
                                                           EventSponor* e) {
                                        w.onTrussDimDraggedY(trusses, index, side, d, ref, e);
                                    }),
                        1, Vector2(r.xAt, side ? r.yMax : r.yMin), 0.01f, 0.0f, trussKey | 4, side ? 2 : 1);
                }
                trussKey += kNewDimSubGroup;
            }
        }

    // With a coupling beam the right-hand dimensions come from the beam's bars at the end of this
    // method, so those of the last parts are left out.
    if (!beamPart) {
        extents(lastEnd, {8, 9}, false, false, true, false);
        extents(lastFlat, {3, 4, 5}, false, false, true, false);
    }
    for (const auto& segment : segments) {
        // Removed and null parts are passed over, so the segment's first part still in use decides
        // which slots are measured. A segment with none left adds nothing.
        subwall_base* first = nullptr;
        for (subwall_base* part : segment->parts)
            if (part && !part->isRemoved()) {
                first = part;
                break;
            }
        if (!first)
            continue;
        switch (first->kind) {
        case subwall_base::kEndpoint:
            // On the top floor slot 5 of an end part is not measured.
            if (s.isTopFloorWall)
                extents(first, {4, 6}, false, false, false, true);
            else
                extents(first, {4, 5, 6}, false, false, false, true);
            break;
        case subwall_base::kFlat:
            extents(first, {0, 1, 2}, false, false, false, true);
            break;
        case subwall_base::kLinkTop:
        case subwall_base::kLinkBottom:
            extents(first, {0, 1}, false, false, false, true);
            break;
        default:
            break;
        }
    }
    if (beamPart) {
        extents(beamPart, {2, 3}, false, true, false, false);
        extents(beamPart, {0, 1}, false, false, true, false);
        const Vector3 at = beamPart->getPosition();
        main.addOuterDim(1, Vector2(at.x, at.y), Vector2(at.x + beamPart->size.x, at.y), 0.02f, 4, 0);
    }
}

// ---- The dimension step ----------------------------------------------------------------------------

namespace {
// The camera position the application thread saw last, for walls regenerated on workers.
std::mutex viewCameraMutex;
// Both values are guarded by the mutex above. Until the application thread has obtained a position
// once, this stays false and workers get no camera.
bool viewCameraKnown = false;
Vector3 viewCameraSeen;
}  // namespace

// Returns false and leaves out untouched when no camera is known. The application thread asks the
// hook and stores the answer; other threads read the stored one, so they never call the hook.
bool Wall_prefab3D::viewCameraPosition(Vector3& out)
{
    if (onApplicationThread()) {
        Vector3 live;
        const bool known = cameraPositionHook && cameraPositionHook(live);
        std::lock_guard<std::mutex> lock(viewCameraMutex);
        // A failed query is stored as well, so workers do not go on using an old position.
        viewCameraKnown = known;
        if (known)
            viewCameraSeen = live;
    }
    // The lock above ended with its block. The mutex is not recursive, so taking this one inside
    // that block would deadlock.
    std::lock_guard<std::mutex> lock(viewCameraMutex);
    if (viewCameraKnown)
        out = viewCameraSeen;
    return viewCameraKnown;
}

// Brings the dimensions into line with the camera and the wall's state. It picks the face, creates
// the two batches if needed, rebuilds their content when the face turned or regeneration was asked
// for, and then, while turns are outstanding, mirrors and moves the batches to the viewed face.
void Wall_prefab3D::updateDimensionItems()
{
    if (labelDirty)
        return;
    const subwall_mainSetting& s = *mainSetting;
    const float L = size.x, H = size.y, t = size.z;

    Vector3 p, scale;
    VORN::Quaternion q;
    worldTransform(p, q, scale);
    const Vector3 f = q * Vector3::UNIT_Z;
    Vector3 camera;
    // Without a camera the present side is kept and marked as not turnable, so only regenFlags can
    // cause a rebuild.
    WallFaceView view{dimensionSide, false};
    if (viewCameraPosition(camera))
        view = wallFaceView(f, camera - p);
    const bool front = view.front;

    for (DimBatch** slot : {&dimBatchA, &dimBatchB}) {
        if (*slot)
            continue;
        auto batch = std::dynamic_pointer_cast<DimBatch>(makeObjectByType(DimBatch::kTypeFlag));
        if (!batch)
            batch = makeObject<DimBatch>();
        // The slot holds a plain pointer, so the wall's child list is what keeps the batch alive
        // after this block.
        addChild(batch);
        batch->updateQueryFlags(false);
        batch->setLayerIndex(18);
        batch->setOrientation(VORN::Quaternion(VORN::Radian(float(M_PI / 2)), Vector3::UNIT_X), true);
        *slot = batch.get();
    }

    const bool turned = front != dimensionSide && view.turnable;
    const bool layers = hasDimensionLayers();
    bool rebuild = false;
    // A turn leads to a rebuild of its own only in these states; otherwise regenFlags alone
    // decides.
    if (turned && ((stateFlags & 0x100u) || !(stateFlags & 0x1u))) {
        ++pendingDimensionTurns;
        rebuild = true;
    } else {
        rebuild = regenFlags[0] != 0;
    }
    if (rebuild) {
        // Each call uses up one turn at the end. A rebuild from zero sets 2, so this call and the
        // next one place the batches; a turned view adds one more call.
        pendingDimensionTurns += 2;
        regenFlags[0] = 0;
        dimBatchA->clear();
        dimBatchB->clear();
        DimProcessor main, sleeve;
        const uint32_t a = outerLeafPart ? 19 : 3, b = layers ? 19 : 3;
        for (DimProcessor* processor : {&main, &sleeve}) {
            processor->textHeight = 0.06f;
            processor->widthFactor = 0.9f;
            processor->rowSpacing = {2, 2, 2, 2, 2};
            processor->mirrorY = 1;
        }
        // Side options are kept bottom, top, left, right.
        main.sideOptions = {b, 19, 23, a};
        // Note the order when changing these: side options run bottom, top, left, right, while the
        // extents below run left, top, right, bottom.
        sleeve.sideOptions = {b, 19, 19, a};

        float left = 0, right = 0;
        if (s.haveOutsideComponent) {
            // The reach is clamped at zero, so negative settings cannot pull the outer frame
            // inside the wall's ends.
            left = std::max(s.warmCompentHalfSpace_left + s.warmComponentLength_left, 0.0f);
            right = std::max(s.warmCompentHalfSpace_right + s.warmComponentLength_right, 0.0f);
        } else {
            const auto& bars = bodyBarSettings();
            left = bars.hoopOutExtend_left;
            right = bars.hoopOutExtend_right;
        }
        float top = H, bottom = 0;
        if (layers) {
            if (outerLeafPart)
                bottom = s.onsiteHeight_bottom_main - s.outSideWall_mKeyPointHeight;
            else
                top = H - s.onsiteHeight_upper_main + std::max(s.outSidePanelHeightDifference, 0.0f);
        }
        const std::array<float, 4> outer{-left, top, L + right, bottom};
        std::array<float, 4> inner{0, H - s.onsiteHeight_upper_main, L, s.onsiteHeight_bottom_main};
        // From behind, the leaf covers the body, so both frames take the outer extent.
        if (!front && outerLeafPart)
            inner = outer;
        for (DimProcessor* processor : {&main, &sleeve}) {
            processor->frameExtent = outer;
            processor->memberExtent = inner;
        }
        const int labelled = addDimensionPositions(main, sleeve, front);
        createDimItems(sleeve, *dimBatchB, 0.0f);
        createDimItems(main, *dimBatchA, 0.0f);

        labelRebuilding = 1;
        // Has to follow addDimensionPositions, which supplies the count. It also hides labels left
        // over from a larger earlier build.
        ensureLabelElements(labelled);
        if (labelBatch) {
            const std::vector<std::shared_ptr<TextElement>> elements = labelBatch->snapshot();
            const float z = (front ? 1.0f : -1.0f) * (precastSize().z / 2 + 0.001f);
            size_t k = 0;
            for (const BoundProcessor::TextData* text : main.bounds.texts) {
                // Labels are matched to texts by order. The loop also stops at the element count,
                // because adding labels may have failed part way.
                if (!text || 4 + k >= elements.size() || int(k) >= labelled)
                    break;
                TextElement& label = *elements[4 + k++];
                styleBuildInLabel(label);
                const Vector2 at = text->placed();
                label.setPosition(Vector3(at.x, at.y, z));
                if (label.text != text->text)
                    label.setText(text->text);
            }
        }
        labelRebuilding = 0;
    }

    // Takes one outstanding turn, none when there is none left.
    int pending = pendingDimensionTurns.load();
    do {
        // compare_exchange_weak reloads pending when it fails, so this test runs on the fresh
        // value and the counter is never taken below zero.
        if (pending <= 0)
            return;
    } while (!pendingDimensionTurns.compare_exchange_weak(pending, pending - 1));
    dimensionSide = front;
    dimensionsMirrored = !front;
    // The side has been recorded just above; mirroring both batches and the labels keeps the texts
    // readable from behind.
    dimBatchA->setMirrored(dimensionsMirrored, true);
    dimBatchB->setMirrored(dimensionsMirrored, true);
    if (labelBatch)
        labelBatch->setMirrorX(dimensionsMirrored);
    float z = t / 2 + 0.001f;
    if (!front) {
        // The back face lies behind any insulation and outer leaf. With t = 0.2, insulation 0.05
        // and a leaf of 0.06, z becomes -0.211.
        z = -z;
        if (insulationPart)
            z -= insulationSize().z;
        if (outerLeafPart)
            z -= outerLeafSize().z;
    }
    dimBatchA->setPosition(Vector3(0, 0, z), false, false);
    dimBatchB->setPosition(Vector3(0, 0, z), false, false);
    // front() on an empty snapshot would be undefined, hence the count check. Element 0 is the
    // name copy on the face; it keeps the x and y from placeNameLabels.
    if (labelBatch && labelBatch->elementCount() > 0) {
        TextElement& copy = *labelBatch->snapshot().front();
        copy.setPosition(Vector3(copy.position.x, copy.position.y, z));
    }
}

}  // namespace zel
