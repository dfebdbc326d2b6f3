/*
 * Reduces the selected slab panels, walls, beams and columns of one floor to axes in plan, and
 * writes the name found in the matched texts back to a member. collectMembers fills two lists:
 * panels and columns go under key -1 of allTexts, walls and beams under a key made from their plan
 * direction in directional. applyMatch then takes one member with its candidate texts and changes
 * it, adding the undo records to the caller's group.
 */
#include "commands/Command_NameIdMatch.h"

#include <limits>
#include <memory>
#include <string>

#include "beam/Beam2.h"
#include "catalogue/Column2D_Data.h"
#include "column/Column2.h"
#include "commands/TextMatching.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "model/BaseObject.h"
#include "model/UndoRecords.h"
#include "render/TextElement.h"
#include "slab/subPlate.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

namespace {

// Brings an axis end from the object's frame into its owner's.
void nameMatchPlace(const BaseObject& object, float& x, float& z)
{
    // Height is dropped: the end goes in at y 0 and only x and z come back, since the axes are
    // compared with texts in plan.
    const VORN::Vector3 p = object.getPosition() + object.getOrientation() * VORN::Vector3(x, 0.0f, z);
    x = p.x, z = p.z;
}

void nameMatchPlaceAxis(const BaseObject& object, MatchMember& m)
{
    nameMatchPlace(object, m.ax, m.az);
    nameMatchPlace(object, m.bx, m.bz);
}

}  // namespace

Command_NameIdMatch::Command_NameIdMatch()
{
    keyword = "NameIdMatch";
    title = "构件编号拾取";
    acceptKinds = 0x18A200;
    prompts = {"请选择要进行编号拾取的构件 ", "请拾取文字（按原文字图层，可多选），或者 [ 空格或回车 完成拾取并匹配 ] ",
               "选取了多种构件类型，请选择要保留的类型：[ 板(B) / 墙(Q) / 梁(L) / 柱(Z) ]"};
}

void Command_NameIdMatch::collectPanels(const std::set<std::shared_ptr<subPlate>>& panels, FloorLayer& floor,
                                        MatchMemberLists& allTexts)
{
    for (const auto& panel : panels) {
        if (!panel || panel->isRemoved() || panel->findFloorLayer() != static_cast<BaseObject*>(&floor))
            continue;
        // Without a vertex the limits below would stay crossed (minimum above maximum) and give a
        // meaningless axis.
        if (panel->baseOutline.lines.empty() || panel->baseOutline.lines.front().vertices.empty())
            continue;
        float minX = std::numeric_limits<float>::max(), maxX = -minX, minZ = minX, maxZ = -minX;
        for (const auto& v : panel->baseOutline.lines.front().vertices) {
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
        }
        MatchMember m = panelAxis(*panel, minX, maxX, minZ, maxZ);
        nameMatchPlaceAxis(*panel, m);
        // A panel is placed within its slab region, so its own placement comes first and the
        // owner's second. In the other order the panel's offset would not be turned with the
        // region.
        if (const std::shared_ptr<BaseObject> region = panel->getOwner().lock())
            nameMatchPlaceAxis(*region, m);
        allTexts[-1].push_back(m);
    }
}

void Command_NameIdMatch::collectMembers(FloorLayer& floor, MatchMemberLists& allTexts, MatchMemberLists& directional)
{
    BaseObject* const onFloor = static_cast<BaseObject*>(&floor);
    collectPanels(selectedPanels, floor, allTexts);
    for (const auto& column : selectedColumns) {
        if (!column || column->isRemoved() || column->findFloorLayer() != onFloor)
            continue;
        const std::shared_ptr<Column2D_Data> section = column->findDrawingSetting();
        if (!section)
            continue;
        const float w = section->size_x;
        const float d = section->isCycle ? w : section->size_y;
        MatchMember m;
        m.member = column.get();
        // The axis follows the longer side. A 0.4 by 0.8 section gets ends at z 0.4 and -0.4 with
        // half width 0.2; square and round sections also run along z.
        if (d < w) {
            m.ax = w / 2, m.bx = -w / 2;
            m.halfWidth = d / 2;
        } else {
            m.az = d / 2, m.bz = -d / 2;
            m.halfWidth = w / 2;
        }
        nameMatchPlaceAxis(*column, m);
        allTexts[-1].push_back(m);
    }
    for (const auto& wall : selectedWalls) {
        if (!wall || wall->isRemoved() || wall->findFloorLayer() != onFloor)
            continue;
        MatchMember m;
        m.member = wall.get();
        m.ax = wall->length();
        nameMatchPlaceAxis(*wall, m);
        m.halfWidth = wall->thickness() / 2;
        // The outer leaf and the insulation widen the wall on one face.
        if (wall->mainSetting) {
            // The whole leaf and insulation depths are added to the half width, so it reaches the
            // farther face: thickness 0.2, leaf 0.06 and insulation 0.05 give 0.1 + 0.06 + 0.05 =
            // 0.21.
            if (wall->outerLeafPart)
                m.halfWidth += wall->outerLeafSize().z;
            if (wall->insulationPart)
                m.halfWidth += wall->insulationSize().z;
        }
        const VORN::Vector3 along = wall->getOrientation() * VORN::Vector3::UNIT_X;
        directional[directionKey(along.x, along.z)].push_back(m);
    }
    for (const auto& beam : selectedBeams) {
        if (!beam || beam->isRemoved() || beam->findFloorLayer() != onFloor)
            continue;
        MatchMember m;
        m.member = beam.get();
        // A beam's origin is at its middle, so the axis runs half the length each way, while a
        // wall's starts at its origin.
        m.ax = beam->length / 2, m.bx = -beam->length / 2;
        nameMatchPlaceAxis(*beam, m);
        m.halfWidth = beam->width / 2;
        const VORN::Vector3 along = beam->getOrientation() * VORN::Vector3::UNIT_X;
        directional[directionKey(along.x, along.z)].push_back(m);
    }
}

bool Command_NameIdMatch::applyMatch(UndoBase*& group, BaseObject& member, const std::vector<MatchCandidate>& candidates)
{
    std::string name;
    // Leaves before anything is recorded, so a member without a usable text adds nothing to the
    // undo group.
    if (!nearestTextName(candidates, name))
        return false;
    // The undo closures hold this shared pointer, which keeps the member alive as long as the
    // records exist.
    const std::shared_ptr<BaseObject> o = member.shared_from_this();
    recordLabelRefresh(group, member);
    // The records are made while the old name and flag are still in place. Undo sets the name
    // through setObjectName too, the same way as the change itself.
    joinRunGroup(group, ModifyUndo2<std::string>::make([o] { return o->name; },
                                                       [o](const std::string& v) { setObjectName(*o, v); }, {}));
    joinRunGroup(group, ModifyUndo2<uint8_t>::make([o] { return o->fromDrawing; },
                                                   [o](const uint8_t& v) { o->fromDrawing = v; }, 0));
    setObjectName(member, name);
    member.fromDrawing = 1;
    member.labelDirty = 1;
    return true;
}

}  // namespace zel
