// The wall's reference drawing: an elevation drawing placed against one face of the wall by its
// base point, shown there, and read for the holes and cable boxes drawn on its layers.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/WallBuildInProperty.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "wall/WallReferenceRegions.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

using VORN::Quaternion;
using VORN::Radian;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Layer categories of a wall drawing read here: holes, holes keeping the bottom bars (the
// embedded-part layers of the wall settings dialog), cable boxes.
constexpr int kReferenceHoleCategory = 2;
constexpr int kReferenceKeptBarsHoleCategory = 3;
constexpr int kReferenceCableBoxCategory = 5;
constexpr float kReferenceSizeTolerance = 0.001f;

VORN::Matrix4 wallWorldMatrix(const Wall_prefab3D& wall)
{
    Vector3 position, scale;
    Quaternion orientation;
    wall.worldTransform(position, orientation, scale);
    VORN::Matrix4 m;
    m.makeTransform(position, scale, orientation);
    return m;
}

Quaternion wallWorldOrientation(const Wall_prefab3D& wall)
{
    Vector3 position, scale;
    Quaternion orientation;
    wall.worldTransform(position, orientation, scale);
    return orientation;
}

// The cable-box type the entity's lines carry (set when its layer became a cable-box layer).
const propertyBase* referenceCableBoxOf(const BaseObject& entity)
{
    const auto* shape = dynamic_cast<const Shape3D*>(&entity);
    return shape && shape->outline ? shape->outline->cableBox.get() : nullptr;
}

// The first wall built-in type of the shape (2 circular, 3 rectangular through hole) whose half
// sizes match; a new one of that shape and size under a fresh "auto_wallHole" name when none does.
std::string referenceHoleTypeName(bool circle, float hx, float hz)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyWallBuildIn);
    const int32_t wanted = circle ? 2 : 3;
    for (const auto& record : library.snapshot()) {
        const auto* type = dynamic_cast<const WallBuildInProperty*>(record.get());
        if (!type || type->type != wanted || std::fabs(type->halfSize_x - hx) > kReferenceSizeTolerance)
            continue;
        if (circle || std::fabs(type->halfSize_y - hz) <= kReferenceSizeTolerance)
            return type->name;
    }
    // The new type takes the shape and size it was made for, so that the item is that hole and
    // the next one of the same size finds it.
    auto record = std::dynamic_pointer_cast<WallBuildInProperty>(library.createRecord(library.makeUniqueName("auto_wallHole")));
    if (!record)
        return {};
    record->type = wanted;
    record->halfSize_x = hx;
    record->halfSize_y = hz;
    return library.insertIfAbsent(record)->name;
}

}  // namespace

Quaternion Wall_prefab3D::referenceOrientation(bool front) const
{
    Quaternion turn(Radian(float(std::numbers::pi / 2)), Vector3::UNIT_X);
    if (!front)
        turn = Quaternion(Radian(float(std::numbers::pi)), Vector3::UNIT_Y) * turn;
    return wallWorldOrientation(*this) * turn;
}

float Wall_prefab3D::referenceFaceZ() const
{
    if (autoHoleFlag)
        return size.z / 2;
    float z = -size.z / 2;
    if (mainSetting) {
        if (mainSetting->haveWarmComponent)
            z -= mainSetting->warmComponentWidth;
        if (mainSetting->haveOutsideComponent)
            z -= mainSetting->outsideComponentWidth;
    }
    return z;
}

Vector3 Wall_prefab3D::referenceOrigin() const
{
    const Vector3 faceMiddle = wallWorldMatrix(*this).transformAffine(Vector3(size.x / 2, 0, referenceFaceZ()));
    return faceMiddle - referenceOrientation(autoHoleFlag) * auxVector;
}

void Wall_prefab3D::showReference(bool hidden)
{
    if (!referenceDrawing)
        return;
    if (hidden) {
        referenceDrawing->setVisible(false);
        return;
    }
    const Quaternion orientation = referenceOrientation(autoHoleFlag);
    const Vector3 origin = referenceOrigin();
    const auto place = [&](const std::shared_ptr<BaseObject>& entity) {
        if (!entity)
            return;
        entity->setOrientationAndNotify(orientation);
        entity->setPosition(origin, false, false);
    };
    // The categories hold entities of the layers; the layers' other entities are shown too and
    // so go onto the wall with them.
    for (const auto& [category, entities] : referenceDrawing->objectLists)
        for (const auto& entity : entities)
            place(entity);
    for (const auto& [layer, entities] : referenceDrawing->entityLayerMap)
        for (const auto& entity : entities)
            place(entity);
    referenceDrawing->refreshDisplay();
    referenceDrawing->setVisible(true);
}

size_t Wall_prefab3D::importHolesFromReference()
{
    if (!referenceDrawing)
        return 0;
    ReferenceHoleContext context;
    context.wall = this;
    // The items land where the shown drawing has them: the transform is the one the drawing is
    // shown with on its face, mirrored for the -z side.
    VORN::Matrix4 drawing;
    drawing.makeTransform(referenceOrigin(), Vector3::UNIT_SCALE, referenceOrientation(autoHoleFlag));
    context.drawingToWall = wallWorldMatrix(*this).inverse() * drawing;
    context.wallToDrawing = context.drawingToWall.inverse();
    context.face = autoHoleFlag ? 1 : 0;

    const auto& lists = referenceDrawing->objectLists;
    for (const int category : {kReferenceHoleCategory, kReferenceKeptBarsHoleCategory})
        if (const auto it = lists.find(category); it != lists.end())
            holesFromRegions(context, it->second, false);
    if (const auto it = lists.find(kReferenceCableBoxCategory); it != lists.end()) {
        // One set per cable-box type, in the order the types first appear; entities of no type
        // form one set.
        std::vector<std::pair<const propertyBase*, std::vector<std::shared_ptr<BaseObject>>>> sets;
        for (const auto& entity : it->second) {
            if (!entity)
                continue;
            const propertyBase* type = referenceCableBoxOf(*entity);
            auto set = std::find_if(sets.begin(), sets.end(), [&](const auto& s) { return s.first == type; });
            if (set == sets.end())
                set = sets.insert(sets.end(), {type, {}});
            set->second.push_back(entity);
        }
        for (const auto& [type, set] : sets)
            holesFromRegions(context, set, true);
    }

    if (context.droppedSegments > 0 || context.skippedSets > 0)
        consolePrint("墙参照图中有 " + std::to_string(context.droppedSegments) + " 条线段坐标无效或超出范围，已忽略" +
                         (context.skippedSets > 0 ? "；" + std::to_string(context.skippedSets) + " 组图层线段超过 " +
                                                        std::to_string(kMaxReferenceSegments) + " 条，未识别"
                                                  : std::string()),
                     kConsoleHint);
    if (context.refused > 0)
        consolePrint("墙参照图中有 " + std::to_string(context.refused) +
                         " 个孔洞或线盒未能布置（超出墙体、与洞口或其他预埋件重叠，或没有对应的预埋件类型）",
                     kConsoleHint);
    if (context.placed > 0)
        afterBuildInEdit();
    return size_t(context.placed);
}

size_t Wall_prefab3D::holesFromRegions(ReferenceHoleContext& context,
                                       const std::vector<std::shared_ptr<BaseObject>>& set, bool grouped)
{
    if (set.empty())
        return 0;
    const subwall_mainSetting defaults;
    const subwall_mainSetting& m = mainSetting ? *mainSetting : defaults;
    const float margin = std::max({m.outSideCompentHalfSpace_right + m.warmComponentLength_right + m.warmCompentHalfSpace_right,
                                   m.outSideCompentHalfSpace_left + m.warmComponentLength_left + m.warmCompentHalfSpace_left,
                                   0.0f}) +
                         0.005f;
    const Vector3 a = context.wallToDrawing.transformAffine(Vector3(-margin, -margin, 0));
    const Vector3 b = context.wallToDrawing.transformAffine(Vector3(size.x + margin, size.y + margin, 0));
    const Vector2 c0(a.x, a.z), c1(b.x, b.z);

    ReferenceSegmentCounts counts;
    const auto segments = referenceSegments(set, c0, c1, &counts);
    context.droppedSegments += counts.dropped;
    if (counts.overLimit) {
        ++context.skippedSets;
        return 0;
    }
    const auto regions = referenceRegions(segments, c0, c1);

    std::string cableBoxName;
    bool named = false;
    size_t placed = 0;
    for (const auto& region : regions) {
        SingleLine line;
        for (const Vector2& v : region)
            line.addPoint(Vector3(v.x, 0, v.y));
        line.closed = true;
        line.convertToCircle();
        float minX = line.vertices[0].x, maxX = minX, minZ = line.vertices[0].z, maxZ = minZ;
        for (const SingleLine::Vertex& v : line.vertices) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minZ = std::min(minZ, v.z);
            maxZ = std::max(maxZ, v.z);
        }
        const float hx = (maxX - minX) / 2, hz = (maxZ - minZ) / 2;
        const Vector3 at = context.drawingToWall.transformAffine(Vector3((minX + maxX) / 2, 0, (minZ + maxZ) / 2));

        std::string name;
        if (grouped) {
            // One name for the set: its cable-box type, or a new cable-box type.
            if (!named) {
                if (const propertyBase* type = referenceCableBoxOf(*set.front())) {
                    cableBoxName = type->name;
                } else {
                    PropertyLibrary& boxes = getPropertyLibrary(kPropertyCableBox);
                    cableBoxName = boxes.getOrCreate(boxes.makeUniqueName("XH"))->name;
                }
                named = true;
            }
            name = cableBoxName;
        } else {
            name = referenceHoleTypeName(line.isCircle, hx, hz);
        }
        if (addBuiltIn(Vector2(at.x, at.y), context.face, name))
            ++placed;
        else
            ++context.refused;
    }
    context.placed += placed;
    return placed;
}

bool Wall_prefab3D::buildFromWallDrawing()
{
    if (!referenceDrawing)
        return false;
    importHolesFromReference();
    return true;
}

}  // namespace zel
