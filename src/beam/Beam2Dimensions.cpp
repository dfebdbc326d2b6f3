// The beam's live dimensions: an elevation set on its +Z side face and a plan set above its top,
// with the bar extents and the editable dimensions of the user notches.
#include <cmath>
#include <memory>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "geometry/MoveableMesh.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "layout/DimProcessor.h"
#include "layout/DimProcessorCallable.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"

namespace zel {

namespace {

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
    std::vector<VORN::Vector3> out;
    if (bar.kindFlag == RebarKind::Hoop) {
        if (const auto* hoop = dynamic_cast<const RebarData_Hooping*>(&bar)) {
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
                std::vector<VORN::Vector3> points;
                for (const auto& v : line.vertices)
                    points.push_back(bar->offset + v.position());
                boxes.push_back(points);
            }
        for (const auto& points : boxes) {
            if (points.empty())
                continue;
            VORN::Vector3 lo = points.front(), hi = lo;
            for (const auto& p : points) {
                lo.makeFloor(p);
                hi.makeCeil(p);
            }
            processor.addExtentDims(VORN::Vector2(lo.x, lo.y), VORN::Vector2(hi.x, hi.y), sideFirst, false, false,
                                    sideLast, endSelector, 4, false);
        }
    }
}

DimBatch* Beam2::ensureDimBatch(int which)
{
    auto& slot = dimensionBatches[size_t(which)];
    if (!slot) {
        slot = std::dynamic_pointer_cast<DimBatch>(makeObjectByType(DimBatch::kTypeFlag));
        if (!slot)
            slot = makeObject<DimBatch>();
        addChild(slot);
        slot->updateQueryFlags(false);
        slot->setLayerIndex(28);
        if (which == 0)
            slot->setOrientation(VORN::Quaternion(VORN::Radian(float(M_PI / 2)), VORN::Vector3::UNIT_X), false);
    }
    return slot.get();
}

void Beam2::updateDimensions()
{
    if (!dirtyDimensions)
        return;
    dirtyDimensions = 0;
    if (!isPrecast() || !bodyMesh) {
        for (const auto& batch : dimensionBatches)
            if (batch)
                batch->clear();
        return;
    }
    const float H = height, W = width;
    DimBatch* elevation = ensureDimBatch(0);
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
    bars.box.merge(mesh.getCenter());
    for (const RebarBatch* group : {bottomBars, sideBars, hoops})
        bars.addBatch(group);
    VORN::Aabb overall = bars.box;
    overall.merge(mesh);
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
            e.addOuterDim(1, VORN::Vector2(n.x + n.width, H), VORN::Vector2(n.x + n.width + 0.05f, H), 0.02f,
                          std::make_shared<Level>(level, 1));
            e.addOuterDim(1, VORN::Vector2(n.x + n.width, n.depth), VORN::Vector2(n.x + n.width + 0.05f, n.depth),
                          0.02f, std::make_shared<Level>(level, 1));
        }
        for (const float x : {n.x - n.width / 2, n.x + n.width / 2})
            e.addOuterDim(0, VORN::Vector2(x, 0), VORN::Vector2(x, 0.05f), 0.02f, std::make_shared<Edge>(edge, 1));
    }
    createDimItems(e, *elevation, 0.0f);
    createDimItems(p, *plan, 0.0f);
}

}  // namespace zel
