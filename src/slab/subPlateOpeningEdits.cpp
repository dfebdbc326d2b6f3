// Edits of the panel's openings and edge notches typed into its live dimensions, and the names
// committed on its box and sleeve opening labels.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>

#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WaterStopProperty2.h"
#include "foundation/LogBase.h"
#include "layout/DimItem.h"
#include "layout/GeometryBounds.h"
#include "render/overlay/TextBatch.h"
#include "render/TextElement.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr const char* kOpeningEditErrorColour = "FF000000";
// The same kind value that layoutOpeningBars treats as a cable box loop.
constexpr int32_t kBoxOpeningKind = 3;
constexpr int32_t kSleeveOpeningKind = 4;

// Puts the dimension back to its former length before reporting, so the drawing does not keep
// showing a value the panel never took.
void refuseOpeningEdit(const char* text, DimItem* item)
{
    if (item)
        item->revertLength();
    consolePrint(text, 2, kOpeningEditErrorColour);
}

// A fresh box is inverted and counts as empty. Adding to it yields the other box, and adding an
// empty box changes nothing. A box of zero width is not empty, since the test is strict.
struct PanelEditBox {
    float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
    bool empty() const { return minX > maxX || minZ > maxZ; }
    void add(const PanelEditBox& o)
    {
        minX = std::min(minX, o.minX);
        maxX = std::max(maxX, o.maxX);
        minZ = std::min(minZ, o.minZ);
        maxZ = std::max(maxZ, o.maxZ);
    }
};

// The V axis of the plan rectangle is the panel's Z.
PanelEditBox openingBoxOf(const PlanRect& r) { return {r.minX, r.maxX, r.minV, r.maxV}; }

PanelEditBox lineBoxOf(const SingleLine& line) { return openingBoxOf(boundsOfPointRangeXZ(line, -1, -1)); }

// The edge ending at the vertex may be edited: cut back or passed through, and not locked.
bool editableOutlineEdge(const SingleLine::Vertex& v)
{
    return (v.edgeFlags & 0x500) != 0 && (v.edgeFlags & 0x10000000) == 0;
}

// Regular polygon of more than five vertices drawn around the middle of its extents.
bool looksCircular(const SingleLine& line, const PanelEditBox& b)
{
    const size_t n = line.vertices.size();
    // The equal-extents test comes first: a straight-sided regular hexagon of radius 0.1 measures
    // 0.2 by about 0.173 and is rejected, while an octagon lined up with the axes passes.
    if (n <= 5 || std::fabs((b.maxX - b.minX) - (b.maxZ - b.minZ)) > 0.0005f)
        return false;
    const float cx = (b.minX + b.maxX) / 2, cz = (b.minZ + b.maxZ) / 2;
    for (size_t i = 0; i < n; ++i) {
        const SingleLine::Vertex& a = line.vertices[i];
        const SingleLine::Vertex& c = line.vertices[(i + 1) % n];
        const float ex = c.x - a.x, ez = c.z - a.z;
        const float mx = (a.x + c.x) / 2 - cx, mz = (a.z + c.z) / 2 - cz;
        const float el = std::hypot(ex, ez), ml = std::hypot(mx, mz);
        // Coinciding vertices, or an edge whose midpoint is the centre, would make the division
        // below meaningless.
        if (el < 1e-9f || ml < 1e-9f)
            return false;
        // This is the cosine of the angle between edge and midpoint line, so the limit does not
        // depend on the opening's size.
        if (std::fabs((ex * mx + ez * mz) / (el * ml)) > 0.0005f)
            return false;
    }
    return true;
}

// The edited item's midpoint before the typed value moved its end.
Vector3 itemMidpointBefore(const DimItem& item, const Vector3& shift) { return (item.start + item.end - shift) / 2; }

// Index of the element in the label batch, or -1.
int32_t labelElementIndex(const TextBatch& batch, const TextElement* element)
{
    const std::vector<std::shared_ptr<TextElement>> elements = batch.snapshot();
    for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i].get() == element)
            return int32_t(i);
    return -1;
}

}  // namespace

std::vector<int32_t> subPlate::openingLinesOfKind(int32_t kind)
{
    std::vector<int32_t> out;
    std::lock_guard<VORN::LightweightMutex> guard(lock);
    for (size_t j = 1; j < baseOutline.lines.size(); ++j)
        if (baseOutline.lines[j].kind == kind)
            out.push_back(int32_t(j));
    return out;
}

// Room kept beside an opening in Z: half the thicker of the two X bar diameters plus the cover.
// Diameters of 0.010 and 0.008 with a cover of 0.02 give 0.025.
float subPlate::openingMarginZ() const
{
    const std::array<float, 2> d = xBarDiameters();
    return std::max(d[0], d[1]) / 2 + effectivePlateSetting()->coverThickness;
}

// Reports a refusal itself but leaves the dimension alone, so callers must revert the item when it
// returns false.
bool subPlate::canMoveOpening(int32_t index, const Vector3& shift)
{
    PanelEditBox hole, panel;
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        if (index < 1 || size_t(index) >= baseOutline.lines.size())
            return false;
        hole = lineBoxOf(baseOutline.lines[size_t(index)]);
        panel = lineBoxOf(baseOutline.lines.front());
    }
    bool inside = !hole.empty() && !panel.empty();
    if (inside) {
        // Only the dominant axis of the shift is checked. For a hole from 1.0 to 1.2, a margin of
        // 0.03 and a shift of 0.5, the far side reaches 1.73 and must stay below the panel's maxX.
        // Touching the limit is refused.
        if (std::fabs(shift.x) > std::fabs(shift.z)) {
            const float m = barAxisDepth(false);
            inside = hole.minX - m + shift.x > panel.minX && hole.maxX + m + shift.x < panel.maxX;
        } else {
            const float m = openingMarginZ();
            inside = hole.minZ - m + shift.z > panel.minZ && hole.maxZ + m + shift.z < panel.maxZ;
        }
    }
    if (!inside)
        consolePrint("输入数据错误，无法将线盒或洞移出板的范围...", 2, kOpeningEditErrorColour);
    return inside;
}

void subPlate::shiftOutlineLine(int32_t index, const Vector3& shift)
{
    std::lock_guard<VORN::LightweightMutex> guard(lock);
    if (index < 0 || size_t(index) >= baseOutline.lines.size())
        return;
    SingleLine& line = baseOutline.lines[size_t(index)];
    for (SingleLine::Vertex& v : line.vertices) {
        v.x += shift.x;
        v.z += shift.z;
    }
    // The vertices have moved, so arc data worked out from their old positions no longer fits.
    line.markArcsStale();
}

void subPlate::markOpeningEdited()
{
    markEditedForRegeneration();
    markRenderDataDirty();
}

// Moves the whole opening. The index is checked first so that a bad one returns quietly instead of
// reaching the out-of-panel message in canMoveOpening.
void subPlate::onInsertHoleDimChanged(int32_t index, float, const Vector3& shift, DimItem* item)
{
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        if (index < 1 || size_t(index) >= baseOutline.lines.size())
            return;
    }
    if (!canMoveOpening(index, shift)) {
        if (item)
            item->revertLength();
        return;
    }
    UndoBase* undo = nullptr;
    // Recorded before the shift, so the undo state holds the old outline.
    recordStateUndo(undo, PanelUndoScope{.outline = 1});
    shiftOutlineLine(index, shift);
    markOpeningEdited();
}

// Handles both sizes and positions of an opening. len is the signed change in the dimension's
// length, not the new length. The item's old midpoint tells the cases apart: within the opening's
// extent along the edited axis it measures the opening and resizes it, otherwise the opening
// moves.
void subPlate::onHoleEdgeDimChanged(int32_t index, float len, const Vector3& shift, DimItem* item)
{
    PanelEditBox old, panel;
    bool circular = false;
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        if (!item || index < 1 || size_t(index) >= baseOutline.lines.size())
            return;
        old = lineBoxOf(baseOutline.lines[size_t(index)]);
        panel = lineBoxOf(baseOutline.lines.front());
        circular = looksCircular(baseOutline.lines[size_t(index)], old);
    }
    if (old.empty())
        return;
    const bool alongX = std::fabs(shift.x) > std::fabs(shift.z);
    const Vector3 m = itemMidpointBefore(*item, shift);
    PanelEditBox now = old;
    bool resize = false;
    if (alongX && m.x > old.minX && m.x < old.maxX) {
        resize = true;
        // The change is split over both sides so the centre stays put: a width of 0.2 with len 0.1
        // grows by 0.05 on each side.
        now.minX -= len / 2;
        now.maxX += len / 2;
    } else if (!alongX && m.z > old.minZ && m.z < old.maxZ) {
        resize = true;
        now.minZ -= len / 2;
        now.maxZ += len / 2;
    }
    // The signed tests are needed too: a 0.2 width with len -0.3 turns the box inside out, to
    // -0.1, which the absolute value alone would accept.
    if (std::fabs(now.maxX - now.minX) < 0.001f || std::fabs(now.maxZ - now.minZ) < 0.001f ||
        now.maxX < now.minX || now.maxZ < now.minZ) {
        refuseOpeningEdit("输入数据错误，洞的尺寸过小...", item);
        return;
    }
    // Joins the old extents with the edited ones, so bars freed by a shrinking side are refreshed
    // as well as those a growing side reaches.
    PanelEditBox changed = old;
    changed.add(now);

    if (!resize) {
        if (!canMoveOpening(index, shift)) {
            item->revertLength();
            return;
        }
        UndoBase* undo = nullptr;
        recordStateUndo(undo, kOpeningEditScope);
        shiftOutlineLine(index, shift);
        // For a move, now still equals the old box, so the destination has to be joined in here.
        changed.minX = std::min(changed.minX, old.minX + shift.x);
        changed.maxX = std::max(changed.maxX, old.maxX + shift.x);
        changed.minZ = std::min(changed.minZ, old.minZ + shift.z);
        changed.maxZ = std::max(changed.maxZ, old.maxZ + shift.z);
        updateBottomBarGroups(changed.minX, changed.maxX, changed.minZ, changed.maxZ, true);
        markOpeningEdited();
        return;
    }

    // The grown opening, with the bars' room around it, must stay inside the panel.
    PanelEditBox grown = old;
    const float mx = barAxisDepth(false), mz = openingMarginZ();
    grown.minX -= mx;
    grown.maxX += mx;
    grown.minZ -= mz;
    grown.maxZ += mz;
    // A circular opening is scaled on both axes whichever one was typed, so both are checked
    // against the panel.
    const bool growX = circular || alongX, growZ = circular || !alongX;
    if (growX) {
        grown.minX -= len / 2;
        grown.maxX += len / 2;
    }
    if (growZ) {
        grown.minZ -= len / 2;
        grown.maxZ += len / 2;
    }
    if (!(grown.minX > panel.minX && grown.maxX < panel.maxX && grown.minZ > panel.minZ && grown.maxZ < panel.maxZ)) {
        refuseOpeningEdit("输入数据错误，洞超出了板的范围...", item);
        return;
    }
    const float L = item->length();
    // L - len is the length before the edit. A value near zero cannot serve as the base of a scale
    // factor, so the edit ends without changing the outline.
    if (std::fabs(L - len) < 1e-6f)
        return;
    // With a new length of 0.3 and len 0.1 the factor is 1.5, so a vertex 0.1 from the centre ends
    // up 0.15 from it.
    const float f = L / (L - len);
    UndoBase* undo = nullptr;
    recordStateUndo(undo, kOpeningEditScope);
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        SingleLine& line = baseOutline.lines[size_t(index)];
        const float cx = (old.minX + old.maxX) / 2, cz = (old.minZ + old.maxZ) / 2;
        for (SingleLine::Vertex& v : line.vertices) {
            if (circular || alongX)
                v.x = cx + (v.x - cx) * f;
            if (circular || !alongX)
                v.z = cz + (v.z - cz) * f;
            // Arc values are scaled only along with a uniform scaling of both axes.
            if (circular)
                v.arcValue *= f;
        }
        line.markArcsStale();
    }
    updateBottomBarGroups(changed.minX, changed.maxX, changed.minZ, changed.maxZ, true);
    markOpeningEdited();
}

// Edits a notch in the outer outline. Depending on the edited direction and the item's old
// midpoint, either the edge from vertex k - 1 to k shifts and its neighbours stretch, or the whole
// notch moves. The work is planned on a copy of the vertices, and the outline is changed only once
// the result fits the panel.
void subPlate::onOutlineEdgeDimChanged(int32_t index, float len, const Vector3& shift, DimItem* item)
{
    SingleLine::VertexList vertices;
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        if (!item || baseOutline.lines.empty())
            return;
        vertices = baseOutline.lines.front().vertices;
    }
    const int32_t n = int32_t(vertices.size());
    const int32_t k = index;
    if (n < 3 || k < 0 || k >= n)
        return;
    // The notch run around the edited edge (from vertex k - 1 to k).
    int32_t e = -1, s = -1;
    // Neither search wraps past the ends of the list; -1 means no limit was found. With editable
    // flags on vertices 3, 4 and 5 of 8 and k = 4, e becomes 6 and s becomes 2, so the notch has
    // vertices 2 to 5.
    for (int32_t i = k + 1; i < n; ++i)
        if (!editableOutlineEdge(vertices[size_t(i)])) {
            e = i;
            break;
        }
    for (int32_t i = k; i >= 0; --i)
        if (!editableOutlineEdge(vertices[size_t(i)])) {
            s = i;
            break;
        }
    SingleLine edge;
    edge.vertices = vertices;
    edge.closed = true;
    const PanelEditBox run = openingBoxOf(boundsOfPointRangeXZ(edge, s, e));
    const PanelEditBox panel = lineBoxOf(edge);

    const bool alongX = std::fabs(shift.x) > std::fabs(shift.z);
    const int32_t s0 = s < 0 ? 0 : s;
    const SingleLine::Vertex& a = vertices[size_t(s0)];
    const SingleLine::Vertex& b = vertices[size_t((s0 + 1) % n)];
    // The direction of the notch's first edge. An edit along the same axis changes the notch in
    // that direction and never moves it as a whole.
    const bool firstAlongX = std::fabs(b.x - a.x) > std::fabs(b.z - a.z);
    const Vector3 m = itemMidpointBefore(*item, shift);
    PanelEditBox now = run;
    bool move = false;
    if (firstAlongX == alongX) {
        if (alongX)
            (b.x - a.x >= 0 ? now.maxX += len : now.minX -= len);
        else
            (b.z - a.z >= 0 ? now.maxZ += len : now.minZ -= len);
    } else if (alongX) {
        // Across the first edge, a midpoint within the notch means its width was typed, and the
        // side nearer vertex k takes the change. A midpoint outside means a distance to the notch
        // was typed, so all of it moves.
        if (m.x > run.minX && m.x < run.maxX) {
            (vertices[size_t(k)].x >= (run.minX + run.maxX) / 2 ? now.maxX += len : now.minX -= len);
        } else {
            move = true;
            now.minX += shift.x;
            now.maxX += shift.x;
        }
    } else {
        if (m.z > run.minZ && m.z < run.maxZ) {
            (vertices[size_t(k)].z >= (run.minZ + run.maxZ) / 2 ? now.maxZ += len : now.minZ -= len);
        } else {
            move = true;
            now.minZ += shift.z;
            now.maxZ += shift.z;
        }
    }
    // Equality is allowed here, unlike for inner openings, because a notch lies on the panel's
    // border.
    if (now.minX < panel.minX || now.maxX > panel.maxX || now.minZ < panel.minZ || now.maxZ > panel.maxZ) {
        refuseOpeningEdit("输入数据错误，洞超出了板的范围或洞尺寸过小...", item);
        return;
    }
    UndoBase* undo = nullptr;
    recordStateUndo(undo, kOpeningEditScope);
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        SingleLine& line = baseOutline.lines.front();
        // The lock was released after the copy was taken. If the vertex count has changed since,
        // the indices worked out from it no longer apply.
        if (int32_t(line.vertices.size()) != n)
            return;
        const auto moveVertex = [&](int32_t i) {
            // Wraps negative indices as well: with k = 0 and n = 8, vertex -1 becomes 7, the start
            // of the closing edge.
            SingleLine::Vertex& v = line.vertices[size_t(((i % n) + n) % n)];
            v.x += shift.x;
            v.z += shift.z;
        };
        if (!move) {
            moveVertex(k - 1);
            moveVertex(k);
        } else {
            const int32_t e0 = e < 0 ? n : e;
            // The vertices from s0 up to, but not including, e0. For s0 = 2, e0 = 6 and n = 8 that
            // is 4. With no limit on either side the remainder is 0, which stands for the whole
            // outline.
            int32_t count = ((e0 - s0) % n + n) % n;
            if (count == 0)
                count = n;
            for (int32_t i = 0; i < count; ++i)
                moveVertex(s0 + i);
        }
        line.markArcsStale();
    }
    PanelEditBox changed = run;
    changed.add(now);
    // The notch rectangles must follow the new outline before the bars around them are updated.
    rebuildHoleRectangles();
    updateBottomBarGroups(changed.minX, changed.maxX, changed.minZ, changed.maxZ, true);
    markOpeningEdited();
}

// Stores the catalogue name found for the typed text on the opening and writes the stored name
// back to the label. The guard stays set throughout, so label events raised meanwhile return at
// once; every exit after it is set must clear it.
void subPlate::commitOpeningLabel(TextElement* element, bool box)
{
    if (labelUpdateGuard || !element || !labelBatch)
        return;
    labelUpdateGuard = 1;
    const std::vector<int32_t> boxes = openingLinesOfKind(kBoxOpeningKind);
    const std::vector<int32_t> sleeves = openingLinesOfKind(kSleeveOpeningKind);
    // The labels of openings start at the seventh element of the batch, boxes first and then
    // sleeves. With 2 boxes and 3 sleeves, element 9 gives 3 and so the second sleeve. An element
    // not in the batch gives -7 and matches nothing.
    const int32_t at = labelElementIndex(*labelBatch, element) - 6;
    int32_t line = -1;
    if (box && at >= 0 && size_t(at) < boxes.size())
        line = boxes[size_t(at)];
    else if (!box && at >= int32_t(boxes.size()) && size_t(at) < boxes.size() + sleeves.size())
        line = sleeves[size_t(at) - boxes.size()];
    if (line >= 0) {
        UndoBase* undo = nullptr;
        recordStateUndo(undo, PanelUndoScope{.outline = 1});
    }
    const std::string typed = element->text.asUTF8();
    std::string found;
    if (box) {
        if (const auto record = getOrCreateCableBoxProperty(typed))
            found = record->name;
    } else if (const auto record = getWaterStopProperty(typed)) {
        found = record->name;
    }
    if (line < 0) {
        labelUpdateGuard = 0;
        return;
    }
    std::string shown;
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        SingleLine& opening = baseOutline.lines[size_t(line)];
        std::string& name = box ? opening.refName : opening.refName2;
        // Text without a catalogue record leaves the stored name as it was, and the label then
        // goes back to that name.
        if (!found.empty())
            name = found;
        shown = name;
    }
    // The placeholder is only shown; the opening's own name stays empty.
    if (shown.empty())
        shown = box ? "XH" : "ZSJ";
    element->setText(VORN::UTFString(shown));
    labelUpdateGuard = 0;
}

void subPlate::onBoxLabelCommitted(TextElement* element) { commitOpeningLabel(element, true); }

void subPlate::onSleeveLabelCommitted(TextElement* element) { commitOpeningLabel(element, false); }

// Offers catalogue names while a label is being edited. It also stays quiet while
// commitOpeningLabel is rewriting the text.
void subPlate::offerOpeningNames(TextElement* element, bool justStarted, bool box)
{
    if (labelUpdateGuard || !element || !element->editing)
        return;
    // When editing has just begun, the text already in the label is left out of the search, so it
    // does not narrow the list.
    const std::string query = justStarted ? std::string() : element->text.asUTF8();
    const std::vector<std::string> names = getPropertyLibrary(box ? 2 : 3).findNamesContaining(query);
    // Sizes are compared first, so std::equal cannot run past the shorter string. The casts matter
    // because std::tolower is undefined for negative char values, which UTF-8 bytes can be.
    const auto sameIgnoringCase = [](const std::string& a, const std::string& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    // A single name equal to the typed text leaves nothing to choose, so the list is closed just
    // as when nothing matches.
    if (names.empty() || (names.size() == 1 && sameIgnoringCase(names.front(), element->text.asUTF8()))) {
        if (element->optionList)
            element->closeOptionList(false);
        return;
    }
    element->showOptionList(names);
}

void subPlate::onBoxLabelTyped(TextElement* element, bool justStarted) { offerOpeningNames(element, justStarted, true); }

void subPlate::onSleeveLabelTyped(TextElement* element, bool justStarted)
{
    offerOpeningNames(element, justStarted, false);
}

}  // namespace zel
