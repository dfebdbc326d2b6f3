// Axis grids read from the project's reference drawing (axis lines, their bubbles and the label
// texts in them) and the alignment of every floor's base point on a crossing of axes that all
// floors share.
#include <algorithm>
#include <cmath>

#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"
#include "render/TextElement.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

// A plan circle found in a drawing line: its centre and size (diameter); size -1 for none.
struct PlanCircle {
    VORN::Vector3 centre{0, 0, 0};
    float size = -1.0f;
};

// A closed line whose tessellated points all lie on one circle about the centre of its box.
PlanCircle lineAsCircle(const SingleLine& line, const VORN::Vector3& offset)
{
    PlanCircle out;
    if (!line.closed || line.vertices.empty())
        return out;
    std::vector<VORN::Vector3> points = line.getTessellatedPoints(24);
    if (points.size() < 3)
        return out;
    VORN::Vector3 low = points[0], high = points[0];
    for (const auto& p : points) {
        low.makeFloor(p);
        high.makeCeil(p);
    }
    const float hx = (high.x - low.x) * 0.5f, hz = (high.z - low.z) * 0.5f;
    const float r = std::max(hx, hz);
    if (!(r > 0.0f) || std::fabs(hx - hz) > 0.05f * r)
        return out;
    const VORN::Vector3 c = (low + high) * 0.5f;
    for (const auto& p : points)
        if (std::fabs(std::hypot(p.x - c.x, p.z - c.z) - r) > 0.05f * r)
            return out;
    out.centre = c + offset;
    out.size = 2.0f * r;
    return out;
}

// Every line of the category-7 entities, with the entity's position.
template <class F>
void forEachAxisLine(const StrReferenceGraph& drawing, F&& f)
{
    auto it = drawing.objectLists.find(7);
    if (it == drawing.objectLists.end())
        return;
    for (const auto& item : it->second) {
        const auto* shape = dynamic_cast<const Shape3D*>(item.get());
        if (!shape || !shape->outline)
            continue;
        const VORN::Vector3 offset = shape->getPosition();
        for (const SingleLine& line : shape->outline->lines)
            if (f(line, offset))
                return;
    }
}

float planDistance(const VORN::Vector3& a, const VORN::Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

FloorLayer* axisFloorOf(const std::shared_ptr<BaseObject>& object)
{
    return object && object->getTypeFlag() == FloorLayer::kTypeFlag ? static_cast<FloorLayer*>(object.get()) : nullptr;
}

bool hasDrawingRange(const FloorLayer& floor) { return floor.drawingRangeMarker != nullptr; }

}  // namespace

// ---- Axis lines and labels ----------------------------------------------------------------------

AxisLineHit findAxisLineAtBubble(const StrReferenceGraph& drawing, const VORN::Vector3& centre, float size)
{
    AxisLineHit hit;
    forEachAxisLine(drawing, [&](const SingleLine& line, const VORN::Vector3& offset) {
        if (line.vertices.size() < 2)
            return false;
        for (const auto& v : line.vertices)
            if (v.arcValue != 0.0f)
                return false;
        const VORN::Vector3 a = line.vertices.front().position() + offset;
        const VORN::Vector3 b = line.vertices.back().position() + offset;
        // Axis lines run along x or along z in the drawing plane; a slanted line is no axis.
        if ((a.z - b.z) * (a.x - b.x) != 0.0f)
            return false;
        if (std::min(planDistance(a, centre), planDistance(b, centre)) > size)
            return false;
        if (a.x != b.x) {
            hit.kind = 2;
            hit.coordinate = a.z;
        } else {
            hit.kind = 1;
            hit.coordinate = a.x;
        }
        return true;
    });
    return hit;
}

int FloorLayer::recogniseAxisLabels()
{
    if (basePointProvisional)
        return 0;
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (!manager || !manager->referenceGraphs[0])
        return 0;
    const StrReferenceGraph& drawing = *manager->referenceGraphs[0];
    const auto inRange = [this](const VORN::Vector3& p) {
        return p.x > drawingRangeMin.x && p.x < drawingRangeMax.x && p.z > drawingRangeMin.z && p.z < drawingRangeMax.z;
    };

    std::vector<PlanCircle> bubbles;
    forEachAxisLine(drawing, [&](const SingleLine& line, const VORN::Vector3& offset) {
        VORN::Vector3 high, low;
        line.getBounds(high, low);
        if (!(low.x <= high.x) || !inRange((high + low) * 0.5f + offset))
            return false;
        const PlanCircle c = lineAsCircle(line, offset);
        if (c.size > 0.0f)
            bubbles.push_back(c);
        return false;
    });

    for (const auto& group : drawing.textCategories[0]) {
        if (!group)
            continue;
        const VORN::Quaternion turn = group->getOrientation();
        const float scaleY = group->getScale().y;
        for (const std::shared_ptr<TextElement>& label : group->snapshot()) {
            if (!label)
                continue;
            const VORN::Vector3 boundsCentre((label->bounds[0] + label->bounds[2]) * 0.5f,
                                             (label->bounds[1] + label->bounds[3]) * 0.5f, 0.0f);
            const VORN::Vector3 centre = turn * (boundsCentre + label->position);
            if (!inRange(centre))
                continue;
            label->buildGlyphs();
            const float h = label->contentHeight();
            float best = 1000000.0f;
            const PlanCircle* bubble = nullptr;
            for (const PlanCircle& c : bubbles) {
                const float distance = planDistance(centre, c.centre);
                if (distance < 2.0f * c.size && c.size < 5.0f * scaleY * h && distance < best) {
                    best = distance;
                    bubble = &c;
                }
            }
            if (!bubble)
                continue;
            const AxisLineHit hit = findAxisLineAtBubble(drawing, bubble->centre, bubble->size);
            const std::string text = label->text.asUTF8();
            if (hit.kind == 1)
                axisGridX[text] = hit.coordinate;
            else if (hit.kind == 2)
                axisGridY[text] = hit.coordinate;
        }
    }
    return 0;
}

// ---- Base-point alignment -----------------------------------------------------------------------

std::vector<std::string> commonAxisLabels(const std::vector<const std::map<std::string, float>*>& grids)
{
    std::vector<std::string> out;
    if (grids.empty() || !grids.front())
        return out;
    for (const auto& [label, value] : *grids.front()) {
        bool everywhere = true;
        for (size_t i = 1; i < grids.size() && everywhere; ++i)
            everywhere = grids[i] && grids[i]->count(label) != 0;
        if (everywhere)
            out.push_back(label);
    }
    return out;
}

void FloorLayer::alignBasePoints()
{
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (!manager)
        return;
    const std::vector<std::shared_ptr<BaseObject>> all = manager->currentBuilding().floors;
    std::vector<FloorLayer*> ranged;
    for (const auto& object : all)
        if (FloorLayer* floor = axisFloorOf(object); floor && hasDrawingRange(*floor))
            ranged.push_back(floor);

    std::vector<const std::map<std::string, float>*> xGrids, yGrids;
    for (FloorLayer* floor : ranged) {
        xGrids.push_back(&floor->axisGridX);
        yGrids.push_back(&floor->axisGridY);
    }
    // The X axis of smallest x and the Y axis of largest z in the first floor; the first label in
    // label order wins a tie.
    const std::string* xLabel = nullptr;
    const std::vector<std::string> xCommon = commonAxisLabels(xGrids);
    for (const std::string& label : xCommon)
        if (!xLabel || ranged.front()->axisGridX.at(label) < ranged.front()->axisGridX.at(*xLabel))
            xLabel = &label;
    const std::string* yLabel = nullptr;
    const std::vector<std::string> yCommon = commonAxisLabels(yGrids);
    for (const std::string& label : yCommon)
        if (!yLabel || ranged.front()->axisGridY.at(label) > ranged.front()->axisGridY.at(*yLabel))
            yLabel = &label;

    if (xLabel && yLabel) {
        for (FloorLayer* floor : ranged) {
            const VORN::Vector3 p(floor->axisGridX.at(*xLabel), 0.0f, floor->axisGridY.at(*yLabel));
            if (floor->originMarker) {
                floor->originMarker->setPosition(p, false, false);
                floor->originMarker->setVisible(true);
            }
            if (floor == this && originMarker)
                originMarker->setCustomColour({0.0f, 1.0f, 0.0f});
            floor->basePoint = floor->referenceBasePoint = p;
            floor->basePointConfirmed = true;
            const auto at = std::find_if(all.begin(), all.end(), [floor](const auto& o) { return o.get() == floor; });
            const int k = int(at - all.begin());
            if (k > 0 && layerSettingRowCount && k < layerSettingRowCount() && showBasePointRow)
                showBasePointRow(k);
        }
    } else {
        for (FloorLayer* floor : ranged) {
            if (!floor->basePointConfirmed)
                continue;
            if (floor->originMarker)
                floor->originMarker->setVisible(false);
            floor->basePointConfirmed = false;
        }
    }
    if (refreshCreateModelButton)
        refreshCreateModelButton();
}

}  // namespace zel
