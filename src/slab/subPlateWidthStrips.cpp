// Re-splitting a slab region into strips: evenly, or by standard module widths.
#include <algorithm>
#include <cmath>

#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "slab/ModuleRows.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"

namespace zel {

namespace {

// Both values come from the same joint mode, so their difference is the play splitEvenly has for
// rounding widths.
struct StripJoints {
    float least = 0;     // the joint the strips get
    float greatest = 0;  // the largest the settings allow
};

// Mode 1 takes the later-pour limits, and every other mode falls back to the close-gap limits.
StripJoints stripJoints(const plateSetting& s)
{
    if (s.jointMode == 1)
        return {s.laterPourWidthMin, s.laterPourWidthMax};
    return {s.closeGapMin, s.closeGapMax};
}

PanelGroup strip(int32_t count, float width, float length, float joint)
{
    PanelGroup g;
    g.count = count;
    g.width = width;
    g.length = length;
    g.joint = joint;
    g.updateSizeKey();
    return g;
}

// Joints lie only between strips: 2.4 and 2.4 with a 0.01 joint give 4.81. The empty case returns
// early because size() - 1 would wrap around.
float rowLength(const std::vector<float>& row, float joint)
{
    float sum = 0;
    for (float w : row)
        sum += w;
    return row.empty() ? 0.0f : sum + float(row.size() - 1) * joint;
}

}  // namespace

// Turns the split frame so that X runs along the divided side, and empties the strips.
static void orientSplitFrame(Plate& region)
{
    // A square region is not turned, whatever splitAlongLongSide says.
    plateSplitData& split = *region.splitData;
    const float along = split.extentX, across = split.extentZ;
    if ((along > across && !region.splitAlongLongSide) || (along < across && region.splitAlongLongSide))
        split.rotateQuarterTurn();
    split.panelGroups.clear();
}

static void layOutStrips(Plate& region, bool onWorker)
{
    // Ids are saved before the panels are laid out anew and restored after it, so this order must
    // stay.
    region.savePanelIds();
    region.layoutPanels(region.splitData, false);
    region.restorePanelIds();
    // A worker run leaves the manager's shared set alone. Otherwise the floor is queued for
    // relinking, provided the region's owner is a floor and the manager exists.
    if (!onWorker)
        if (const auto floor = std::dynamic_pointer_cast<FloorLayer>(region.getOwner().lock()))
            if (auto* manager = ObjectManager::getSingletonPtr())
                manager->relinkFloors.insert(floor->floorId);
    for (subPlate* panel : region.panels())
        panel->setMarkedAndRefresh(true);
    region.markChildrenDirty();
}

void Plate::splitEvenly(int32_t count, bool onWorker)
{
    if (count < 1 || !splitData)
        return;
    orientSplitFrame(*this);
    const StripJoints j = stripJoints(*effectivePlateSetting());
    // Read only after orientSplitFrame, which may have turned the frame.
    const float length = splitData->extentX;
    float joint = j.least;
    float f = (length - float(count - 1) * joint) / float(count);
    // With at least 3 mm of play, widths go down to a multiple of 5 mm and the joints take up the
    // rest. For length 6, count 3 and joints from 0.01 to 0.02, f goes from 1.9933 to 1.99 and
    // joint becomes (6 - 5.97) / 2 = 0.015. The added 0.0005 lets a width just short of a multiple
    // count as that multiple.
    if (count > 1 && j.greatest - j.least >= 0.003f) {
        f = std::floor((f + 0.0005f) / 0.005f) * 0.005f;
        joint = (length - float(count) * f) / float(count - 1);
    }
    splitData->panelGroups.push_back(strip(count, f, splitData->extentZ, count > 1 ? joint : 0.0f));
    layOutStrips(*this, onWorker);
}

void Plate::splitByModules(const std::vector<float>& moduleWidths, bool oddOnly, bool onWorker)
{
    // Widths of zero or less are dropped before the search; if none remain, the present strips
    // stay untouched.
    std::vector<float> widths;
    for (float w : moduleWidths)
        if (w > 0)
            widths.push_back(w);
    if (widths.empty() || !splitData)
        return;
    orientSplitFrame(*this);
    const float joint = stripJoints(*effectivePlateSetting()).least;
    const float length = splitData->extentX, span = splitData->extentZ;
    const ModuleRowChoice choice = chooseModuleRow(widths, length, joint, oddOnly);
    const ModuleRowChoice* chosen = choice.found ? &choice : nullptr;
    // No fitting row, or a row of one module, gives a single strip over the whole length without a
    // joint.
    if (!chosen || chosen->widths.size() == 1) {
        splitData->panelGroups.push_back(strip(1, length, span, 0));
    } else {
        std::vector<float> row = chosen->widths;
        // A remainder under 0.3 is too narrow for a strip and goes to the last one: 2.4 and 2.4 in
        // a length of 5 leave 0.19, so the last becomes 2.59. A larger remainder becomes a strip
        // itself.
        const float d = length - rowLength(row, joint);
        if (d < 0.3f)
            row.back() += d;
        else
            row.push_back(d);
        for (float w : row)
            splitData->panelGroups.push_back(strip(1, w, span, joint));
    }
    layOutStrips(*this, onWorker);
}

// Returns 0 for fewer than two panels, 1 when two extents overlap by more than 1 mm, and -1
// otherwise, also when skipped panels leave fewer than two extents.
int32_t Plate::panelRowOverlap() const
{
    const std::vector<subPlate*> list = panels();
    if (list.size() < 2)
        return 0;
    // Extents across the divided side of the split frame overlap when the panels lie side by side
    // along it (the side the last split divided); measured on the panels' outer loops in the world.
    const bool acrossZ = splitData ? splitData->extentX >= splitData->extentZ : true;
    const VORN::Quaternion toWorld = splitData ? splitData->toWorld : VORN::Quaternion::IDENTITY;
    const VORN::Vector3 axis = toWorld * (acrossZ ? VORN::Vector3::UNIT_Z : VORN::Vector3::UNIT_X);
    std::vector<std::pair<float, float>> extents;
    for (const subPlate* panel : list) {
        const MultiLine& outline = panel->getOutline();
        if (panel->isRemoved() || outline.lines.empty() || outline.lines.front().vertices.empty())
            continue;
        VORN::Vector3 position, scale;
        VORN::Quaternion orientation;
        panel->worldTransform(position, orientation, scale);
        float lo = 1e30f, hi = -1e30f;
        for (const auto& vertex : outline.lines.front().vertices) {
            const VORN::Vector3 v(vertex.x * scale.x, vertex.y * scale.y, vertex.z * scale.z);
            const float x = (position + orientation * v).dotProduct(axis);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        extents.emplace_back(lo, hi);
    }
    // After sorting by lower end, comparing neighbours is enough: an extent that reaches into any
    // later one also reaches into the next, which starts no later.
    std::sort(extents.begin(), extents.end());
    for (size_t i = 1; i < extents.size(); ++i)
        if (extents[i - 1].second > extents[i].first + 1e-3f)
            return 1;
    return -1;
}

}  // namespace zel
