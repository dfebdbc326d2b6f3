// The beam's live dimensions: an elevation set on its +Z side face and a plan set above its top,
// with the bar extents and the editable dimensions of the user notches.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/PropertyLookups.h"
#include "geometry/MoveableMesh.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "layout/DimProcessor.h"
#include "layout/DimProcessorCallable.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "render/TextElement.h"
#include "render/overlay/LabelColours.h"
#include "render/overlay/TextBatch.h"
#include "wall/WallBuildIn_base.h"

namespace zel {

namespace {

// Settings shared by elevation and plan. The text height of 0.06 recurs in the name texts and in
// showBuiltInNames, so change them together.
void setUpProcessor(DimProcessor& p)
{
    p.textHeight = 0.06f;
    p.widthFactor = 0.9f;
    p.rowSpacing = {2, 2, 3, 2, 2};
    p.sideOptions = {11, 2, 11, 19};
}

// Points that outline one bar: a hoop's four corners, else every vertex of its lines.
std::vector<VORN::Vector3> barPoints(const RebarData& bar)
{
    // Points are in the batch's own frame: the bar's offset is included, the batch's transform is
    // not.
    std::vector<VORN::Vector3> out;
    if (bar.kindFlag == RebarKind::Hoop) {
        // A bar flagged as a hoop but of another class gives no points, so callers must cope with
        // an empty list.
        if (const auto* hoop = dynamic_cast<const RebarData_Hooping*>(&bar)) {
            // The cross product gives the width direction in the hoop's plane. With normal X and
            // up Y it is Z, so a hoop 0.5 high and 0.2 wide has corners at ±0.25 in y and ±0.1 in
            // z.
            const VORN::Vector3 up = hoop->hoopUp, across = hoop->hoopNormal.crossProduct(hoop->hoopUp);
            for (float a : {-1.0f, 1.0f})
                for (float b : {-1.0f, 1.0f})
                    out.push_back(bar.offset + up * (a * hoop->hoopHeight / 2) + across * (b * hoop->hoopWidth / 2));
        }
        return out;
    }
    for (const SingleLine& line : bar.shape.lines)
        for (const auto& v : line.vertices)
            out.push_back(bar.offset + v.position());
    return out;
}

}  // namespace

// Grows the box by every bar point of the batch. A null batch changes nothing, and any becomes
// true with the first point.
void BeamDimExtent::addBatch(const RebarBatch* group)
{
    if (!group)
        return;
    for (const auto& bar : group->copyRebarList(false))
        for (const VORN::Vector3& p : barPoints(*bar)) {
            box.merge(p);
            any = true;
        }
}

// Adds extent dimensions to the processor from the bars' x-y boxes: one box per hoop, one per line
// for other bars. A null batch adds none.
void addBarBatchExtentDims(DimProcessor& processor, const RebarBatch* group, bool sideFirst, bool sideLast,
                           int32_t endSelector)
{
    if (!group)
        return;
    VORN::Vector3 at, scale;
    VORN::Quaternion turn;
    group->worldTransform(at, turn, scale);
    (void)turn;
    for (const auto& bar : group->copyRebarList(true)) {
        std::vector<std::vector<VORN::Vector3>> boxes;
        if (bar->kindFlag == RebarKind::Hoop)
            boxes.push_back(barPoints(*bar));
        else
            for (const SingleLine& line : bar->shape.lines) {
                // Each line gets its own box, so the separate lines of one bar are dimensioned
                // separately.
                std::vector<VORN::Vector3> points;
                for (const auto& v : line.vertices)
                    points.push_back(bar->offset + v.position());
                boxes.push_back(points);
            }
        for (const auto& points : boxes) {
            if (points.empty())
                continue;
            // Both corners start at the first point rather than at zero, which would pull the
            // origin into the box.
            VORN::Vector3 lo = points.front(), hi = lo;
            for (const auto& p : points) {
                lo.makeFloor(p);
                hi.makeCeil(p);
            }
            // The z values are dropped here. A hoop whose normal lies along x therefore has no
            // extent in x, only in y.
            processor.addExtentDims(VORN::Vector2(lo.x, lo.y), VORN::Vector2(hi.x, hi.y), sideFirst, false, false,
                                    sideLast, endSelector, 4, false);
        }
    }
}

namespace {
// Declared early because updateDimensions calls it before its definition. Both unnamed namespace
// blocks in this file are the same namespace, so this and the body below are one function.
void showBuiltInNames(Beam2& beam, DimProcessor& e);
}  // namespace

// Returns the batch for the elevation (0) or the plan (1), made on first use and then kept as a
// child of the beam. The caller sets its position on each update, since that depends on the beam's
// size.
DimBatch* Beam2::ensureDimBatch(int which)
{
    // A reference into the array, so the new batch is stored in the beam.
    auto& slot = dimensionBatches[size_t(which)];
    if (!slot) {
        slot = std::dynamic_pointer_cast<DimBatch>(makeObjectByType(DimBatch::kTypeFlag));
        // The factory may give nothing or an object of another class; the cast then yields null
        // and the batch is made directly.
        if (!slot)
            slot = makeObject<DimBatch>();
        addChild(slot);
        slot->updateQueryFlags(false);
        slot->setLayerIndex(28);
        // Only the elevation is turned: a quarter turn about X stands its x-z plane upright and
        // points its z down the beam. The plan keeps the beam's own axes.
        if (which == 0)
            slot->setOrientation(VORN::Quaternion(VORN::Radian(float(M_PI / 2)), VORN::Vector3::UNIT_X), false);
    }
    return slot.get();
}

// Rebuilds both dimension sets from the current geometry, but only when dirtyDimensions is set.
// Code that changes items, rings or notches has to set that flag to see new dimensions.
void Beam2::updateDimensions()
{
    if (!dirtyDimensions)
        return;
    // Cleared before the work, so a change flagged while it runs is kept for the next call.
    dirtyDimensions = 0;
    // Without a precast body old dimensions are emptied, but no batch is created just to stay
    // empty.
    if (!isPrecast() || !bodyMesh) {
        for (const auto& batch : dimensionBatches)
            if (batch)
                batch->clear();
        return;
    }
    const float H = height, W = width;
    DimBatch* elevation = ensureDimBatch(0);
    // The small offset keeps the dimensions from lying in the same plane as the side face.
    elevation->setPosition(VORN::Vector3(0, 0, W / 2 + 0.001f), false, false);
    elevation->clear();
    DimBatch* plan = ensureDimBatch(1);
    plan->setPosition(VORN::Vector3(0, H + 0.05f, 0), false, false);
    plan->clear();

    DimProcessor e, p;
    setUpProcessor(e);
    setUpProcessor(p);
    e.mirrorY = 1;

    // Extents: the body and the bars.
    const VORN::Aabb mesh = bodyMesh->getBounds();
    BeamDimExtent bars;
    // Starting from the mesh centre gives a valid box even without bars, and that point cannot
    // enlarge the overall box because it lies inside the mesh.
    bars.box.merge(mesh.getCenter());
    for (const RebarBatch* group : {bottomBars, sideBars, hoops})
        bars.addBatch(group);
    VORN::Aabb overall = bars.box;
    overall.merge(mesh);
    // Both extents are stored as minimum x, maximum y, maximum x, minimum y; the plan uses z in
    // place of y.
    e.frameExtent = {overall.getMinimum().x, overall.getMaximum().y, overall.getMaximum().x, overall.getMinimum().y};
    e.memberExtent = {mesh.getMinimum().x, mesh.getMaximum().y, mesh.getMaximum().x, mesh.getMinimum().y};
    p.frameExtent = {overall.getMinimum().x, overall.getMaximum().z, overall.getMaximum().x, overall.getMinimum().z};
    p.memberExtent = {mesh.getMinimum().x, mesh.getMaximum().z, mesh.getMaximum().x, mesh.getMinimum().z};

    addBarBatchExtentDims(e, bottomBars, true, false, -1);
    addBarBatchExtentDims(e, sideBars, true, false, -1);
    addBarBatchExtentDims(e, hoops, false, true, 0);
    addBarBatchExtentDims(e, additionalHoops, false, true, 0);

    // User notches: level dimensions (without seats) and edge dimensions, bound to the handlers.
    const std::weak_ptr<BaseObject> weak = weak_from_this();
    for (size_t k = 0; k < breaks.size(); ++k) {
        const BeamBreak& n = breaks[k];
        // Handlers identify the notch by its index, so the dimensions must be rebuilt whenever the
        // order of breaks changes.
        const int index = int(k);
        auto level = [weak, index](float delta, const VORN::Vector3& dir, EventSponor* sender) {
            if (auto self = std::static_pointer_cast<Beam2>(weak.lock()))
                self->onNotchLevelDimChanged(index, delta, dir, dynamic_cast<DimItem*>(sender));
        };
        auto edge = [weak, index](float delta, const VORN::Vector3& dir, EventSponor* sender) {
            if (auto self = std::static_pointer_cast<Beam2>(weak.lock()))
                self->onNotchEdgeDimChanged(index, delta, dir, dynamic_cast<DimItem*>(sender));
        };
        using Level = DimProcessor::DimPositionItem_CallAble<decltype(level)>;
        using Edge = DimProcessor::DimPositionItem_CallAble<decltype(edge)>;
        if (!setting->NotThrough) {
            // The level points sit half a notch width beyond its right edge. For x = 1 and width
            // 0.4 the edges are 0.8 and 1.2 and the level points start at 1.4.
            e.addOuterDim(1, VORN::Vector2(n.x + n.width, H), VORN::Vector2(n.x + n.width + 0.05f, H), 0.02f,
                          std::make_shared<Level>(level, 1));
            e.addOuterDim(1, VORN::Vector2(n.x + n.width, n.depth), VORN::Vector2(n.x + n.width + 0.05f, n.depth),
                          0.02f, std::make_shared<Level>(level, 1));
        }
        for (const float x : {n.x - n.width / 2, n.x + n.width / 2})
            e.addOuterDim(0, VORN::Vector2(x, 0), VORN::Vector2(x, 0.05f), 0.02f, std::make_shared<Edge>(edge, 1));
    }

    // Lifting rings: a marker above each ring moves it along the beam.
    if (liftingRings) {
        const VORN::Vector3 at = liftingRings->getPosition();
        // onRingDimensionDragged reads its list with the same argument, so the index captured here
        // picks the same ring there.
        const auto rings = liftingRings->copyRebarList(false);
        for (size_t i = 0; i < rings.size(); ++i) {
            const int index = int(i);
            auto ring = [weak, index](float delta, const VORN::Vector3& dir, EventSponor* sender) {
                auto self = std::static_pointer_cast<Beam2>(weak.lock());
                const auto* item = dynamic_cast<const DimItem*>(sender);
                // Handles the drag only if the beam still exists and the sender is a DimItem,
                // whose end points supply the limits for the sign of the move.
                if (self && item)
                    self->onRingDimensionDragged(index, delta, VORN::Vector2(dir.x, dir.z), item->start.x,
                                                 item->end.x, item->start.z, item->end.z);
            };
            auto marker = std::make_shared<DimProcessor::DimPositionItem_CallAble<decltype(ring)>>(ring, 1);
            marker->flags = 4;
            const VORN::Vector3 c = at + rings[i]->offset;
            e.addOuterDim(1, VORN::Vector2(c.x, c.y + 0.15f), VORN::Vector2(c.x, c.y + 0.25f), 0.02f, marker);
        }
    }

    // Built-in parts: two point dimensions each (upright ones in the plan) and a name text.
    uint32_t withProperty = 0;
    // j counts the skipped entries too, because the drag handler looks the item up in builtIns by
    // this index.
    for (size_t j = 0; j < builtIns.size(); ++j) {
        if (!builtIns[j])
            continue;
        const WallBuildIn_base& item = *builtIns[j];
        const std::shared_ptr<BeamBuildInProperty> property = getBeamBuildInProperty(item.name);
        if (!property)
            continue;
        const LocalBox local = builtInLocalBox(*property);
        // The larger side serves both axes, so a box of 0.2 by 0.4 gives s = 0.4 and an inner size
        // of 0.52.
        const float s = std::max(local.max.x - local.min.x, local.max.y - local.min.y);
        // The top byte numbers the items shown: 0x102, then 0x1000102, and so on. The codes are
        // distinct for 256 items; the next one wraps back to 0x102.
        const uint32_t code = 0x102u + withProperty++ * 0x1000000u;
        const bool inPlan = property->type == 2 && isVerticalBuiltIn(item);
        // The variant tells onBuiltInDimensionDragged which view was dragged, as the sign for
        // position.y is reversed between them.
        const int index = int(j), variant = inPlan ? 2 : 1;
        auto drag = [weak, index, variant](float delta, const VORN::Vector3& dir, EventSponor* sender) {
            auto self = std::static_pointer_cast<Beam2>(weak.lock());
            const auto* dim = dynamic_cast<const DimItem*>(sender);
            if (self && dim)
                self->onBuiltInDimensionDragged(variant, index, delta, VORN::Vector2(dir.x, dir.z), dim->start.x,
                                                dim->end.x, dim->start.z, dim->end.z);
        };
        using Drag = DimProcessor::DimPositionItem_CallAble<decltype(drag)>;
        const VORN::Vector2 at(item.position.x, item.position.y);
        // One point per axis with the same code, so both dimensions of an item can be matched to
        // it.
        for (int32_t axis : {0, 1}) {
            auto point = std::make_shared<Drag>(drag, 1);
            point->flags = code;
            (inPlan ? p : e).addInnerPointDim(axis, at, s + 0.12f, s, point);
        }
        // Names of upright items go to the elevation processor too, since showBuiltInNames reads
        // only the texts of e.
        e.addText(at, VORN::Vector2(at.x - s / 2 - 0.06f, at.y - s / 2 - 0.03f),
                  VORN::Vector2(at.x + s / 2 + 0.06f, at.y + s / 2 + 0.03f), VORN::UTFString(item.name), 0.06f, 0.9f,
                  2, 0.0f, false);
    }
    createDimItems(e, *elevation, 0.0f);
    createDimItems(p, *plan, 0.0f);
    showBuiltInNames(*this, e);
}

namespace {

// Copies the built-in names from the processor into the beam's label elements, pairing them by
// order: the first text goes to element 6, the second to element 7.
void showBuiltInNames(Beam2& beam, DimProcessor& e)
{
    // The label batch's elements after its six info texts show the names, one per built-in.
    beam.labelEditGuard = 1;
    // Has to come before the snapshot, which is a list taken once and not refreshed in the loop.
    beam.ensureLabelElements();
    const std::vector<std::shared_ptr<TextElement>> elements = beam.labelSet->snapshot();
    const std::array<float, 3> first = sharedLabelColour(0), second = sharedLabelColour(1);
    const float W = beam.width;
    size_t next = 6;
    for (const BoundProcessor::TextData* text : e.bounds.texts) {
        // Stops at a null text or when the elements run out. It leaves by break, not return, so
        // labelEditGuard is still lowered at the end.
        if (!text || next >= elements.size())
            break;
        TextElement& label = *elements[next++];
        // Unchanged names are not set again, which spares the label a needless text update.
        if (label.text != text->text)
            label.setText(text->text);
        const VORN::Vector2 at = text->placed();
        label.setPosition(VORN::Vector3(at.x, at.y, W / 2 + 0.001f));
        label.setFontSize(0.06f);
        // The label has a fixed width of five text heights, 0.3 by 0.06, whatever the length of
        // the name.
        label.setSize(5 * 0.06f, 0.06f);
        label.setAlignment(1, 1);
        label.setLineAlign(1);
        label.setTextColour(VORN::ColourValue(first[0], first[1], first[2], 1.0f));
        label.setBackgroundColour(VORN::ColourValue(second[0], second[1], second[2], 1.0f));
        label.setFrameColour(VORN::ColourValue(0.5176f, 0.4392f, 1.0f, 1.0f));
        label.setVisible(true);
    }
    beam.labelEditGuard = 0;
}

}  // namespace

}  // namespace zel
