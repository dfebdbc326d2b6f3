// The panel's live dimensions in the 3D view: bottom bars, trusses and their ends, lifting bars,
// openings, stiffeners and edited outline edges, each dimension bound to the edit that a typed
// value makes; and the name labels of the box and sleeve openings.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <type_traits>

#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "layout/DimProcessor.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "render/TextElement.h"
#include "model/ObjectRefresh.h"
#include "render/overlay/LabelColours.h"
#include "render/overlay/TextBatch.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

namespace {

constexpr uint32_t kEditDimLiftPointType = 0x80;
// Added to a truss index to mark its far end: index 3 is sent as 3 for the near end and as 259 for
// the far one. The two ranges stay apart while indices are below 256.
constexpr int32_t kEditDimFarEnd = 0x100;

// Calls a panel edit handler with the bound values, the change and, when it takes one, the
// edited dimension.
template <typename Member, typename... Bound>
void callPanelEdit(subPlate& panel, Member member, DimItem* item, float len, const VORN::Vector3& shift,
                   Bound... bound)
{
    // Chosen at compile time, longest signature first, so a handler gets the item and the end flag
    // only if it declares them. A null item gives a false flag.
    if constexpr (std::is_invocable_v<Member, subPlate&, Bound..., float, const VORN::Vector3&, DimItem*, bool>)
        std::invoke(member, panel, bound..., len, shift, item, item && item->boundAtHighEnd());
    else if constexpr (std::is_invocable_v<Member, subPlate&, Bound..., float, const VORN::Vector3&, DimItem*>)
        std::invoke(member, panel, bound..., len, shift, item);
    else
        std::invoke(member, panel, bound..., len, shift);
}

// Starts inverted, with the minimum above the maximum, so the first point sets all four bounds:
// after (2, 3) both X bounds are 2 and both Z bounds are 3.
struct PanelPlanExtent {
    float minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
    float minZ = std::numeric_limits<float>::max(), maxZ = std::numeric_limits<float>::lowest();
    void add(float x, float z)
    {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minZ = std::min(minZ, z);
        maxZ = std::max(maxZ, z);
    }
    // Looking at X is enough, because add always updates both axes.
    bool empty() const { return minX > maxX; }
};

// Plan bounds of a bar's base shape (the displayed shape when it has none) at the bar's offset.
const SingleLineList& editDimBarLines(const RebarData& bar)
{
    // Returns a reference into the bar, so the bar must outlive its use.
    return bar.baseLines.empty() ? bar.shape.lines : bar.baseLines;
}

// Callers take the first vertex of the first line and the last vertex of the last line; this check
// must come before they do. Lines in between may be empty.
bool editDimBarUsable(const RebarData& bar)
{
    const SingleLineList& lines = editDimBarLines(bar);
    return !lines.empty() && !lines.front().vertices.empty() && !lines.back().vertices.empty();
}

PanelPlanExtent editDimBarExtent(const RebarData& bar)
{
    PanelPlanExtent e;
    for (const SingleLine& line : editDimBarLines(bar))
        for (const auto& v : line.vertices)
            e.add(v.x + bar.offset.x, v.z + bar.offset.z);
    return e;
}

}  // namespace

// Turns a typed value into a call on the panel. The panel is held weakly, so an edit that arrives
// after it has gone does nothing, and the locked pointer keeps it alive during the call. Bar and
// truss handlers get group and index, openings and outline edges the index alone.
void DimEditBinding::operator()(float len, const VORN::Vector3& shift, EventSponor* sender) const
{
    const std::shared_ptr<subPlate> self = std::dynamic_pointer_cast<subPlate>(panel.lock());
    if (!self)
        return;
    DimItem* item = dynamic_cast<DimItem*>(sender);
    switch (handler) {
    case Handler::bottomBar: callPanelEdit(*self, &subPlate::onBottomBarDimChanged, item, len, shift, group, index); break;
    case Handler::zTruss: callPanelEdit(*self, &subPlate::onZTrussDimChanged, item, len, shift, group, index); break;
    case Handler::zTrussEnd: callPanelEdit(*self, &subPlate::onZTrussEndDimChanged, item, len, shift, group, index); break;
    case Handler::xTruss: callPanelEdit(*self, &subPlate::onXTrussDimChanged, item, len, shift, group, index); break;
    case Handler::xTrussEnd: callPanelEdit(*self, &subPlate::onXTrussEndDimChanged, item, len, shift, group, index); break;
    case Handler::pointBar: callPanelEdit(*self, &subPlate::onPointBarDimChanged, item, len, shift, group, index); break;
    case Handler::stiffener: callPanelEdit(*self, &subPlate::onStiffenerDimChanged, item, len, shift, group, index); break;
    case Handler::insertHole: callPanelEdit(*self, &subPlate::onInsertHoleDimChanged, item, len, shift, index); break;
    case Handler::holeEdge: callPanelEdit(*self, &subPlate::onHoleEdgeDimChanged, item, len, shift, index); break;
    case Handler::outlineEdge: callPanelEdit(*self, &subPlate::onOutlineEdgeDimChanged, item, len, shift, index); break;
    }
}

// Turns the panel's X axis by its own and its owner's orientation and tests the sign of x + z.
// Unturned, the axis is (1, 0, 0) and the flag is false; after a half turn about Y it is (-1, 0,
// 0) and the flag is true. A panel without an owner uses its own turn alone.
bool subPlate::viewSideFlag() const
{
    VORN::Quaternion own = getOrientation(), ownerTurn = VORN::Quaternion::IDENTITY;
    if (const auto owner = getOwner().lock())
        ownerTurn = owner->getOrientation();
    const VORN::Vector3 x = ownerTurn * own * VORN::Vector3::UNIT_X;
    return x.x + x.z < 0;
}

void subPlate::configureEditDimProcessor(DimProcessor& processor, bool side) const
{
    processor.textHeight = 0.06f;
    processor.widthFactor = 0.85f;
    processor.rowSpacing = {1.25f, 1.25f, 1.25f, 1.25f, 1.0f};
    // Index side + 2 * axis.
    processor.sideOptions = {19, 19, side ? 18u : 19u, side ? 19u : 18u};
}

// Feeds the processor from the panel's current state and records which text belongs to which
// opening. It returns false when either bottom group is missing or empty, and the caller then
// clears the shown dimensions. The processor has been configured by that point but holds no items
// from here.
bool subPlate::addEditDimensionItems(DimProcessor& processor, std::vector<EditDimLabel>& labels)
{
    using H = DimEditBinding::Handler;
    const bool side = viewSideFlag();
    configureEditDimProcessor(processor, side);
    if (!rxBars || !rzBars)
        return false;
    const std::vector<std::shared_ptr<RebarData>> xBars = rxBars->copyRebarList(true);
    const std::vector<std::shared_ptr<RebarData>> zBars = rzBars->copyRebarList(true);
    if (xBars.empty() || zBars.empty())
        return false;
    const std::weak_ptr<BaseObject> weak = weak_from_this();
    // Each binding holds the panel weakly, so a dimension does not keep its panel alive.
    const auto bind = [&](H handler, RebarBatch* group, int32_t index) {
        return DimEditBinding{handler, group, index, weak};
    };
    constexpr uint32_t kPlain = 4;

    // Bottom bars: one outer span per bar at its end on the viewed side.
    PanelPlanExtent barsExtent;
    // The index is the bar's place in the copied list. Unusable bars are skipped without
    // renumbering the rest, so the handler must look the bar up in the same list.
    const auto addBars = [&](const std::vector<std::shared_ptr<RebarData>>& bars, RebarBatch* group, bool xGroup) {
        for (size_t i = 0; i < bars.size(); ++i) {
            const RebarData& bar = *bars[i];
            if (!editDimBarUsable(bar))
                continue;
            const SingleLineList& lines = editDimBarLines(bar);
            const PanelPlanExtent e = editDimBarExtent(bar);
            // The two groups read the flag in opposite ways. When it is false, X bars are
            // dimensioned at their first vertex and Z bars at their last; when it is true, the
            // other way round.
            const bool fromLast = xGroup ? side : !side;
            const VORN::Vector3 end =
                fromLast ? lines.back().vertices.back().position() : lines.front().vertices.front().position();
            const DimEditBinding call = bind(H::bottomBar, group, int32_t(i));
            if (xGroup) {
                const float z = end.z + bar.offset.z;
                processor.addOuterDimCallable(call, side ? 1 : 0, VORN::Vector2(e.minX, z), VORN::Vector2(e.maxX, z),
                                              0.02f, kPlain);
            } else {
                const float x = end.x + bar.offset.x;
                processor.addOuterDimCallable(call, side ? 0 : 1, VORN::Vector2(x, e.minZ), VORN::Vector2(x, e.maxZ),
                                              0.02f, kPlain);
            }
            // Two opposite corners are enough to merge the bar's rectangle into the common extent.
            barsExtent.add(e.minX, e.minZ);
            barsExtent.add(e.maxX, e.maxZ);
        }
    };
    addBars(xBars, rxBars, true);
    addBars(zBars, rzBars, false);

    // Grows in steps of 256, which leaves the low byte free for option bits: 256 | 4 is 260, and
    // the next key gives 516.
    uint32_t key = 256;
    const std::shared_ptr<plateSetting> setting = effectivePlateSetting();
    const bool ringLifting = setting && setting->createHandRings;

    // Trusses: their row position, their two ends, and the lifting points on them.
    if (trusses) {
        int32_t i = -1;
        for (const auto& truss : trusses->copyWalkingList()) {
            if (!truss || truss->removed)
                continue;
            // Counts the trusses that are neither null nor removed, including those with empty
            // paths. If the second of three is removed, the third gets index 1, so a handler has
            // to count the same way.
            ++i;
            if (truss->pathX.empty() && truss->pathZ.empty())
                continue;
            // Must run before the extent is taken, since that is read from the truss's bars.
            truss->updateGeometry();
            PanelPlanExtent e;
            for (const auto& part : truss->bars)
                if (part)
                    for (const SingleLine& line : part->shape.lines)
                        for (const auto& v : line.vertices)
                            e.add(v.x + part->offset.x, v.z + part->offset.z);
            if (e.empty())
                continue;
            const VORN::Vector2 low(e.minX, e.minZ), high(e.maxX, e.maxZ);
            if (truss->alongZ) {
                processor.addOuterDimCallable(bind(H::zTruss, trusses, i), side ? 0 : 1, low, high, 0.08f, kPlain);
                processor.clearInnerRows();
                // The near end is the low corner and the far end the corner at the greatest Z. The
                // far end carries the offset index, so one handler can tell the two apart.
                processor.addInnerPointDimCallable(bind(H::zTrussEnd, trusses, i), 1, low, 0.01f, 0.0f, key | 4, 1);
                processor.addInnerPointDimCallable(bind(H::zTrussEnd, trusses, i + kEditDimFarEnd), 1,
                                                   VORN::Vector2(e.minX, e.maxZ), 0.01f, 0.0f, key | 4, 2);
            } else {
                processor.addOuterDimCallable(bind(H::xTruss, trusses, i), side ? 0 : 1, low, high, 0.08f, kPlain);
                processor.clearInnerRows();
                processor.addInnerPointDimCallable(bind(H::xTrussEnd, trusses, i), 0, low, 0.01f, 0.0f, key | 4, 1);
                processor.addInnerPointDimCallable(bind(H::xTrussEnd, trusses, i + kEditDimFarEnd), 0,
                                                   VORN::Vector2(e.maxX, e.minZ), 0.01f, 0.0f, key | 4, 2);
            }
            key += 256;
            // Lifting points are dimensioned on X trusses alone, and only when lifting rings are
            // off.
            if (ringLifting || truss->alongZ)
                continue;
            std::vector<BaseObject*> linked;
            truss->collectLinkedObjects(linked);
            for (BaseObject* object : linked) {
                if (!object || object->getTypeFlag() != kEditDimLiftPointType || object->isRemoved() ||
                    !object->isDisplayed())
                    continue;
                const VORN::Vector3 p = object->getPosition();
                // This dimension has no binding, so the lifting point's position is shown here
                // without an edit handler.
                processor.addInnerPointDim(0, VORN::Vector2(p.x, p.z), 0.01f, 0.05f, key | 2);
                key += 256;
            }
        }
    }

    // Lifting bars and lifting-point bars: two editable positions each, one pass per axis.
    const auto addPointBars = [&](RebarBatch* group) {
        const std::vector<std::shared_ptr<RebarData>> bars = group->copyRebarList(true);
        // All bars of a group share one key per axis, and the next axis gets a new one: starting
        // from 512, the passes use 514 and 770.
        for (int32_t axis = 0; axis < 2; ++axis) {
            for (size_t i = 0; i < bars.size(); ++i)
                processor.addInnerPointDimCallable(bind(H::pointBar, group, int32_t(i)), axis,
                                                   VORN::Vector2(bars[i]->offset.x, bars[i]->offset.z), 0.01f, 0.05f,
                                                   key | 2, 3);
            key += 256;
        }
    };
    // Lifting bars need the ring setting and a displayed group; lifting-point bars need only a
    // list that is not empty.
    if (ringLifting && liftingBars && liftingBars->isDisplayed())
        addPointBars(liftingBars);
    if (liftPointBars && !liftPointBars->copyRebarList(true).empty())
        addPointBars(liftPointBars);

    // Openings: box and sleeve openings by their centre, with their name label; plain openings
    // by the edges of their bounding rectangle.
    SingleLineList lines;
    {
        // The outline is copied under the lock, so the long work below runs without holding it.
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        lines = baseOutline.lines;
    }
    VORN::Quaternion ownerTurn = VORN::Quaternion::IDENTITY;
    if (const auto owner = getOwner().lock())
        ownerTurn = owner->getOrientation();
    const VORN::Vector3 worldX = ownerTurn * getOrientation() * VORN::Vector3::UNIT_X;
    // Labels turn a quarter when the panel's X axis lies closer to world Z than to world X.
    const float labelAngle = std::fabs(worldX.z) > std::fabs(worldX.x) ? float(M_PI / 2) : 0.0f;
    const auto lineBounds = [](const SingleLine& line) {
        PanelPlanExtent e;
        for (const auto& v : line.vertices)
            e.add(v.x, v.z);
        return e;
    };
    for (const int32_t kind : {3, 4}) {
        processor.clearInnerRows();
        for (size_t j = 1; j < lines.size(); ++j, key += 256) {
            const SingleLine& line = lines[j];
            if (line.kind != kind)
                continue;
            const PanelPlanExtent e = lineBounds(line);
            if (e.empty())
                continue;
            const VORN::Vector2 c((e.minX + e.maxX) / 2, (e.minZ + e.maxZ) / 2);
            // The larger side plus a tenth: an opening of 0.4 by 0.2 gives 0.44.
            const float D = std::max(e.maxX - e.minX, e.maxZ - e.minZ) * 1.1f;
            const DimEditBinding call = bind(H::insertHole, nullptr, int32_t(j));
            processor.addInnerPointDimCallable(call, 0, c, 0.01f, D, kPlain);
            processor.addInnerPointDimCallable(call, 1, c, 0.01f, D, kPlain);
            std::string text = kind == 3 ? line.refName : line.refName2;
            if (text.empty())
                text = kind == 3 ? "XH" : "ZSJ";
            const VORN::UTFString shown(text);
            // Half the size of the label's box, with a character taken as 0.8 of the text height.
            // Four characters and D = 0.44 give (0.192 + 0.44) / 2 = 0.316 across and 0.25 the
            // other way.
            const VORN::Vector2 h((float(shown.length_Characters()) * 0.06f * 0.8f + D) / 2, (D + 0.06f) / 2);
            processor.addText(c, c - h, c + h, shown, 0.06f, processor.widthFactor, 2, labelAngle, false);
            // Refers to the text just added, so nothing may add another text in between.
            // writeOpeningLabels uses this index to find where the text was placed.
            labels.push_back({processor.bounds.texts.size() - 1, text});
        }
    }
    processor.clearInnerRows();
    for (size_t j = 1; j < lines.size(); ++j, key += 256) {
        const SingleLine& line = lines[j];
        if (line.kind == 3 || line.kind == 4)
            continue;
        const PanelPlanExtent e = lineBounds(line);
        if (e.empty())
            continue;
        // All four sides share this binding. Its index names the opening, not the side.
        const DimEditBinding call = bind(H::holeEdge, nullptr, int32_t(j));
        const VORN::Vector2 a(e.minX, e.minZ), b(e.maxX, e.minZ), c(e.maxX, e.maxZ), d(e.minX, e.maxZ);
        processor.addInnerDimCallable(call, a, b, 0.005f, kPlain);
        processor.addInnerDimCallable(call, c, d, 0.005f, kPlain);
        processor.addInnerDimCallable(call, a, d, 0.005f, kPlain);
        processor.addInnerDimCallable(call, b, c, 0.005f, kPlain);
    }

    // Stiffeners.
    if (cxBars) {
        // The cx and cz groups are dimensioned whatever their direction; the edge and region
        // groups below skip slanted bars.
        addStiffenerDims(processor, cxBars);
        key += 256;
    }
    if (czBars) {
        addStiffenerDims(processor, czBars);
        key += 256;
    }
    if (edgeStiffenerBars) {
        addAxisStiffenerDims(processor, edgeStiffenerBars);
        key += 256;
    }
    if (regionBars) {
        addAxisStiffenerDims(processor, regionBars);
        key += 256;
    }

    // Edited outline edges: the edge that ends at each marked vertex of the panel edge.
    processor.clearInnerRows();
    if (!lines.empty()) {
        const auto& edge = lines.front().vertices;
        for (size_t l = 0; l < edge.size(); ++l) {
            const int32_t type = edge[l].edgeFlags;
            // Bits 0x100 and 0x400 mark an edited edge, and 0x10000000 suppresses its dimension:
            // 0x100 gets one, 0x10000100 does not.
            if ((type & 0x500) == 0 || (type & 0x10000000) != 0)
                continue;
            // The first vertex closes the loop with the last one.
            const auto& previous = edge[l == 0 ? edge.size() - 1 : l - 1];
            processor.addInnerDimCallable(bind(H::outlineEdge, nullptr, int32_t(l)),
                                          VORN::Vector2(edge[l].x, edge[l].z), VORN::Vector2(previous.x, previous.z),
                                          0.005f, kPlain);
        }
    }

    // The order is least X, greatest Z, greatest X, least Z. With no usable bar the processor
    // keeps the extent it had.
    if (!barsExtent.empty())
        processor.frameExtent = {barsExtent.minX, barsExtent.maxZ, barsExtent.maxX, barsExtent.minZ};
    if (!lines.empty()) {
        const PanelPlanExtent outline = lineBounds(lines.front());
        if (!outline.empty())
            processor.memberExtent = {outline.minX, outline.maxZ, outline.maxX, outline.minZ};
    }
    return true;
}

namespace {

// Adds one position dimension per usable bar, at the middle between its first and last point. The
// index again counts skipped bars, so it matches the bar's place in the group's list.
void addStiffenerPositions(subPlate& panel, DimProcessor& processor, RebarBatch* group, bool axisParallelOnly)
{
    processor.clearInnerRows();
    const std::weak_ptr<BaseObject> weak = panel.weak_from_this();
    const std::vector<std::shared_ptr<RebarData>> bars = group->copyRebarList(true);
    for (size_t i = 0; i < bars.size(); ++i) {
        const RebarData& bar = *bars[i];
        if (!editDimBarUsable(bar))
            continue;
        const SingleLineList& lines = editDimBarLines(bar);
        const VORN::Vector3 first = lines.front().vertices.front().position() + bar.offset;
        const VORN::Vector3 last = lines.back().vertices.back().position() + bar.offset;
        // A bar counts as slanted when its ends differ by more than 0.001 on both axes: (0, 0) to
        // (2, 0.5) is skipped, (0, 0) to (2, 0) is kept.
        if (axisParallelOnly && std::fabs(first.x - last.x) > 0.001f && std::fabs(first.z - last.z) > 0.001f)
            continue;
        const PanelPlanExtent e = editDimBarExtent(bar);
        // The position is measured across the bar: one that is longer in X gets axis 1, which is
        // Z; any other gets axis 0.
        const int32_t axis = e.maxX - e.minX > e.maxZ - e.minZ ? 1 : 0;
        const VORN::Vector2 m((first.x + last.x) / 2, (first.z + last.z) / 2);
        processor.addInnerPointDimCallable(DimEditBinding{DimEditBinding::Handler::stiffener, group, int32_t(i), weak},
                                           axis, m, 0.2f, 0.02f, 4);
    }
}

}  // namespace

void subPlate::addStiffenerDims(DimProcessor& processor, RebarBatch* group)
{
    if (group)
        addStiffenerPositions(*this, processor, group, false);
}

void subPlate::addAxisStiffenerDims(DimProcessor& processor, RebarBatch* group)
{
    if (group)
        addStiffenerPositions(*this, processor, group, true);
}

// Rebuilds the dimension batch from a fresh collection. When there is nothing to dimension, an
// existing batch is emptied but kept for the next run, and none is created.
void subPlate::buildEditDimensions(DimProcessor& processor)
{
    std::vector<EditDimLabel> labels;
    if (!addEditDimensionItems(processor, labels)) {
        if (editDimensions) {
            editDimensions->clear();
            queueObjectRefresh(editDimensions.get());
        }
        return;
    }
    if (!editDimensions) {
        // The factory is tried first; if it yields no DimBatch, one is made directly, so the code
        // below has a batch to work with.
        editDimensions = std::dynamic_pointer_cast<DimBatch>(makeObjectByType(DimBatch::kTypeFlag));
        if (!editDimensions)
            editDimensions = makeObject<DimBatch>();
        addChild(editDimensions);
        // Keeps the top two bits of the mask and replaces the rest with one bit: 0x80000001
        // becomes 0x84000000. The flags are updated after this so that they follow the new mask.
        editDimensions->baseQueryMask = (editDimensions->baseQueryMask & 0xC0000000u) | 0x4000000u;
        editDimensions->updateQueryFlags(false);
        editDimensions->setLayerIndex(15);
    }
    // Items of the previous run go first, or old and new dimensions would show together.
    editDimensions->clear();
    const std::shared_ptr<plateSetting> s = effectivePlateSetting();
    // The height is the panel plus its topping, for example 0.06 + 0.07 = 0.13, or zero without a
    // setting.
    createDimItems(processor, *editDimensions, s ? s->panelThickness + s->toppingThickness : 0.0f);
    writeOpeningLabels(processor, labels);
    // The batch, made or refilled here (on the regeneration's thread), is drawn and picked once
    // the refresh pass has taken it.
    queueObjectRefresh(editDimensions.get());
}

// Writes the opening names into the label batch's existing elements from index 6 on; the first six
// are not touched here. It stops when either the labels or the elements run out.
void subPlate::writeOpeningLabels(const DimProcessor& processor, const std::vector<EditDimLabel>& labels)
{
    ensureLabelElements();
    if (!labelBatch)
        return;
    const std::shared_ptr<plateSetting> s = effectivePlateSetting();
    const float h = s && s->slabType == 2 ? 0.03f : 0.06f;
    const std::vector<std::shared_ptr<TextElement>> elements = labelBatch->snapshot();
    // Undoes the batch's turn, so that a position given in the panel's plan can be set in the
    // batch's own frame.
    const VORN::Quaternion toBatch = labelBatch->getOrientation().Inverse();
    const std::array<float, 3> first = sharedLabelColour(0), second = sharedLabelColour(1);
    size_t k = 0;
    for (; k < labels.size() && 6 + k < elements.size(); ++k) {
        TextElement& e = *elements[6 + k];
        const EditDimLabel& label = labels[k];
        // Stays at the origin when the recorded text index has no entry.
        VORN::Vector2 at(0, 0);
        if (label.textIndex < processor.bounds.texts.size() && processor.bounds.texts[label.textIndex])
            at = processor.bounds.texts[label.textIndex]->placed();
        // Size, position, text and visibility are compared before they are set, so an unchanged
        // label skips those setters.
        if (e.fontSize != h)
            e.setFontSize(h);
        if (e.requestedSize[0] != 5.0f || e.requestedSize[1] != h)
            e.setSize(5.0f, h);
        e.setHAlign(1);
        e.setVAlign(1);
        e.setLineAlign(1);
        e.setFrameWidth(0.002f);
        e.setContentMargin(0.01f);
        e.setSpaceMode(1);
        e.setTextColour(VORN::ColourValue(132 / 255.0f, 112 / 255.0f, 1.0f, 1.0f));
        e.setBackgroundColour(VORN::ColourValue(second[0], second[1], second[2], 1.0f));
        e.setFrameColour(VORN::ColourValue(first[0], first[1], first[2], 1.0f));
        // The second plan coordinate becomes Z, and the height is zero.
        const VORN::Vector3 position = toBatch * VORN::Vector3(at.x, 0, at.y);
        if (e.position.distance(position) > 0.001f)
            e.setPosition(position);
        if (e.text.asUTF8() != label.text)
            e.setTextUtf8(label.text.c_str());
        if (!e.visible)
            e.setVisible(true);
    }
    // Elements without a label are hidden rather than removed, so a later run can use them again.
    // With ten elements and three labels, 6 to 8 are written and 9 is hidden.
    for (size_t i = 6 + k; i < elements.size(); ++i)
        if (elements[i]->visible)
            elements[i]->setVisible(false);
}

}  // namespace zel
