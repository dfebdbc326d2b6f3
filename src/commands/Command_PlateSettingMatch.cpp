/*
 * Reads bar designations from texts near slab regions and puts them into the regions' bottom-bar
 * settings. collectMembers goes from the selected panels up to their regions and gives each region
 * one axis, taken from the box around its panels. applyMatch parses the candidate texts into at
 * most two designations, assigns them to the X and Z directions, and applies them to a copy of the
 * region's setting. When the region takes the new setting, its state is recorded for undo and its
 * panels are generated again.
 */
#include "commands/Command_PlateSettingMatch.h"

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>

#include "commands/TextMatching.h"
#include "export/PanelRegeneration.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "render/TextElement.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

namespace {

// Texts turned by 90 degrees within this many degrees count as vertical.
constexpr double kSlabTextVerticalTolerance = 1.1920929e-7;

// The turn of the text in its drawing plane, folded into [0, 180].
double slabTextAngle(const TextElement& text)
{
    // This is the direction of the turned X axis within the XY plane, in degrees from -180 to 180
    // before folding.
    const VORN::Quaternion& q = text.orientation;
    double angle = std::atan2(2.0 * (double(q.x) * q.y + double(q.w) * q.z),
                              double(q.w) * q.w + double(q.x) * q.x - double(q.y) * q.y - double(q.z) * q.z) *
                   180.0 / 3.14159265358979323846;
    // Folding makes upward and downward text equal: -90 becomes 270 and then 90. The values 0 and
    // 180 remain distinct.
    while (angle < 0.0)
        angle += 360.0;
    while (angle > 180.0)
        angle -= 180.0;
    return angle;
}

// Bit 1 of direction names X and bit 2 names Y, so 3 covers both. A designation without a
// direction (0) counts as X.
bool slabSpecNamesX(const SlabBarSpec& s) { return (s.direction & 1) || s.direction == 0; }

}  // namespace

Command_PlateSettingMatch::Command_PlateSettingMatch()
{
    keyword = "PlateSettingMatch";
    title = "板配筋设置拾取";
    acceptKinds = 0x180000;
    prompts = {"请选择要进行板配筋设置拾取的构件 ",
               "请拾取文字（按原文字图层，可多选），或者 [ 空格或回车 完成拾取并匹配 ] ",
               "选取了多种构件类型，请选择要保留的类型：[ 板(B) / 墙(Q) / 梁(L) / 柱(Z) ]"};
}

void Command_PlateSettingMatch::collectMembers(FloorLayer& floor, MatchMemberLists& allTexts,
                                               MatchMemberLists& /*directional*/)
{
    // The set takes each region once, however many of its panels are selected.
    std::set<std::shared_ptr<Plate>> regions;
    for (const auto& panel : selectedPanels) {
        if (!panel || panel->isRemoved())
            continue;
        const std::shared_ptr<BaseObject> owner = panel->getOwner().lock();
        if (owner && owner->getTypeFlag() == Plate::kTypeFlag)
            if (auto region = std::dynamic_pointer_cast<Plate>(owner))
                regions.insert(region);
    }
    for (const auto& region : regions) {
        if (region->isRemoved() || region->findFloorLayer() != static_cast<BaseObject*>(&floor))
            continue;
        float minX = std::numeric_limits<float>::max(), maxX = -minX, minZ = minX, maxZ = -minX;
        bool any = false;
        // The box covers the region's unselected panels as well, so the axis does not depend on
        // which panel was picked.
        for (subPlate* panel : region->childrenOfType<subPlate>()) {
            if (panel->baseOutline.lines.empty())
                continue;
            float x0 = std::numeric_limits<float>::max(), x1 = -x0, z0 = x0, z1 = -x0;
            for (const auto& v : panel->baseOutline.lines.front().vertices) {
                x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
                z0 = std::min(z0, v.z), z1 = std::max(z1, v.z);
            }
            // The limits are still crossed when the outline line has no vertices; such a panel
            // adds nothing to the box.
            if (x0 > x1)
                continue;
            const VORN::Vector3 at = panel->getPosition();
            const VORN::Quaternion turn = panel->getOrientation();
            // All four corners are placed because a turned panel's extremes may lie at any of
            // them. A 2 by 2 box turned by 45 degrees spans about 2.83 in the region's frame.
            for (const VORN::Vector3& corner : {VORN::Vector3(x0, 0, z0), VORN::Vector3(x1, 0, z0),
                                                VORN::Vector3(x1, 0, z1), VORN::Vector3(x0, 0, z1)}) {
                const VORN::Vector3 p = at + turn * corner;
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
                any = true;
            }
        }
        if (!any)
            continue;
        MatchMember m = panelAxis(*region, minX, maxX, minZ, maxZ);
        // The box was built in the region's frame, so one placement by the region finishes the
        // axis.
        const VORN::Vector3 a = region->getPosition() + region->getOrientation() * VORN::Vector3(m.ax, 0, m.az);
        const VORN::Vector3 b = region->getPosition() + region->getOrientation() * VORN::Vector3(m.bx, 0, m.bz);
        m.ax = a.x, m.az = a.z, m.bx = b.x, m.bz = b.z;
        allTexts[-1].push_back(m);
    }
}

bool Command_PlateSettingMatch::applyMatch(UndoBase*& group, BaseObject& member,
                                           const std::vector<MatchCandidate>& candidates)
{
    if (member.getTypeFlag() != Plate::kTypeFlag)
        return false;
    auto* region = dynamic_cast<Plate*>(&member);
    if (!region)
        return false;
    // Candidates are read in the order given and earlier ones win. The first designation found
    // fills first, and the next one fills second, whether it stands in the same text or a later
    // one.
    SlabBarSpec first, second;
    for (const MatchCandidate& candidate : candidates) {
        if (!candidate.text)
            continue;
        const std::string text = candidate.text->text.asUTF8();
        const bool vertical = std::fabs(slabTextAngle(*candidate.text) - 90.0) <= kSlabTextVerticalTolerance;
        if (!first.found()) {
            const size_t after = parseSlabBarSpec(text, 0, vertical, first);
            if (!first.found())
                continue;
            // Parsing goes on behind the first designation, so a single text can supply both.
            // Direction 3 already covers X and Y and needs no second.
            if (first.direction != 3)
                parseSlabBarSpec(text, after, vertical, second);
        } else if (!second.found()) {
            parseSlabBarSpec(text, 0, vertical, second);
        }
        if (first.direction == 3 || (first.found() && second.found()))
            break;
    }
    // An X designation is required: a lone Y one changes nothing and the region counts as
    // unmatched.
    const SlabBarSpec* x = nullptr;
    if (first.found() && slabSpecNamesX(first))
        x = &first;
    else if (second.found() && slabSpecNamesX(second))
        x = &second;
    if (!x)
        return false;
    // Without a designation for Y, the X one serves both ways. With first naming Y and second
    // naming X, the two simply swap places.
    const SlabBarSpec* y = x;
    if (first.found() && (first.direction & 2))
        y = &first;
    else if (second.found() && (second.direction & 2))
        y = &second;

    // The setters work on a copy, so the setting in use stays untouched until applySetting takes
    // the new one.
    auto setting = std::make_shared<plateSetting>(*region->effectivePlateSetting());
    // Each setter refuses a value outside its range (the spacing range depends on the slab
    // type) and keeps the old one; the others still go in.
    setting->setBottomBarDiameterX(static_cast<float>(x->diameter) * 0.001f);
    setting->setBottomBarDiameterZ(static_cast<float>(y->diameter) * 0.001f);
    setting->setBottomBarDiameterX2(static_cast<float>(x->secondDiameter) * 0.001f);
    setting->setBottomBarDiameterZ2(static_cast<float>(y->secondDiameter) * 0.001f);
    // Designations are in millimetres and the setting in metres: a spacing of 200 goes in as 0.2.
    setting->setBottomBarSpacingX(static_cast<float>(x->spacing) * 0.001f);
    setting->setBottomBarSpacingZ(static_cast<float>(y->spacing) * 0.001f);

    const std::shared_ptr<Plate> self = std::static_pointer_cast<Plate>(region->shared_from_this());
    if (region->applySetting(setting, group)) {
        // The region must be laid out into panels again.
        region->recordStateUndo(group);
        if (ObjectManager* objects = ObjectManager::getSingletonPtr())
            if (regeneratePanelsBySetting(objects->currentBuilding(), {self}, 1) == kPanelsRegenerated)
                region->markChildrenDirty();
    }
    // The region counts as matched once a designation was found, even when applySetting returned
    // false.
    return true;
}

}  // namespace zel
