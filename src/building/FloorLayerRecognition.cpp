// Members made from recognised results: columns, beams, plain walls and the wall model of a
// recognised wall (prefabricated or plain), the beam depth that sizes a plain wall, and the
// removal of beams that a prefabricated wall replaces.
#include <algorithm>
#include <cmath>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLookups.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "model/ObjectFactory.h"
#include "model/UndoRecords.h"
#include "model/Wall.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector2.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

namespace {

// The type flag of a plain wall. It serves to create one, to recognise one among a result's linked
// objects and to read the type the caller asks for.
constexpr uint32_t kPlainWall = 0x4000;

// A new member of the class registered for the flag, or null when another class answers it.
template <class T>
std::shared_ptr<T> makeMemberOf(uint32_t typeFlag)
{
    return std::dynamic_pointer_cast<T>(makeObjectByType(typeFlag));
}

VORN::Vector3 positionOf(const BaseObject& object) { return object.getPosition(); }

// Plain walls rebuild their solid from their result and ask for the depth of the beams on them;
// the floor is where that depth is known.
void provideBeamDepthToWalls()
{
    // Set only while empty, so calling this before each plain wall is cheap and a function
    // installed earlier is kept.
    if (!Wall::linkedBeamDepth)
        Wall::linkedBeamDepth = deepestFramingBeamDepth;
}

}  // namespace

// ---- Columns, beams and plain walls -----------------------------------------------------------

std::shared_ptr<Column2> FloorLayer::makeColumnFromResult(const std::shared_ptr<SearchResult>& result, bool offFloor)
{
    // An outline needs three points to enclose an area. All the early returns come before the
    // column joins the floor, so a null result leaves the floor unchanged.
    if (!result || result->hidden || result->outline().size() < 3)
        return nullptr;
    auto column = makeMemberOf<Column2>(Column2::kTypeFlag);
    if (!column)
        return nullptr;
    // Off the floor, the column knows the floor as its owner but is not in its child list, so the
    // caller has to hold on to the returned pointer.
    if (offFloor)
        column->owner = weak_from_this();
    else
        addChild(column);
    column->linkReference(result);

    // A setting name alone is not enough: it must also be found in the catalogue. Otherwise the
    // column is made without detail, even for an enabled prefabricated result.
    const bool typeKnown = !result->columnSettingName.empty() && getColumn2DData(result->columnSettingName) != nullptr;
    const bool detailed = result->prefab && result->prefabEnabled && typeKnown;
    column->setDetailFlag(detailed ? 1 : 0);
    ColumnSetting2& setting = *column->setting;
    // As a mask, -1 has all its bits set.
    if (detailed)
        setting.mGrountHoleDirMsk = -1;
    if (result->commentSetting) {
        // The comment's cover is scaled by 0.001 and taken only from 15 to 100, with a margin of
        // 0.1 for float rounding. So 25 becomes 0.025 and is used, while 10 leaves the setting as
        // it was. A cover that already matches is not written again.
        const float cover = float(result->commentSetting->coverThickness) * 0.001f;
        if (cover >= 0.0149f && cover <= 0.1001f && std::fabs(cover - setting.mProtection_layer_thickness) > 1e-4f)
            setting.mProtection_layer_thickness = cover;
        if (result->commentSetting->seismicLevel != setting.mAnti_Earthquake_Level_main)
            setting.mAnti_Earthquake_Level_main = result->commentSetting->seismicLevel;
        if (result->commentSetting->concreteGrade != setting.ComboboxConcreteIntensity)
            setting.ComboboxConcreteIntensity = result->commentSetting->concreteGrade;
    }
    // Comes after the settings, so that the render data is built from their final values.
    column->updateRenderData();
    return column;
}

std::shared_ptr<Beam2> FloorLayer::makeBeamFromResult(const std::shared_ptr<SearchResult>& result, bool offFloor)
{
    // A beam needs at least four outline points, where a column makes do with three.
    if (!result || result->hidden || result->outline().size() < 4)
        return nullptr;
    auto beam = makeMemberOf<Beam2>(Beam2::kTypeFlag);
    if (!beam)
        return nullptr;
    if (offFloor)
        beam->owner = weak_from_this();
    else
        addChild(beam);
    beam->linkReference(result);

    // Null both when the result names no type and when the catalogue does not know the name; the
    // code below treats the two alike.
    const std::shared_ptr<Beam2D_Data> type =
        result->beamSettingName.empty() ? nullptr : getBeam2DData(result->beamSettingName);
    // The whole chain of conditions is the test of the ?: operator. The preset below depends only
    // on the type, so it is applied to beams without detail as well.
    beam->setDetailFlag(result->prefab && result->prefabEnabled && type ? 1 : 0);
    beamSetting2& setting = *beam->setting;
    if (type)
        setting.applyTwoStatePreset(type->isTwistMatchTwist && type->rebarCount_Twist > 0);
    if (result->commentSetting) {
        const float cover = float(result->commentSetting->coverThickness) * 0.001f;
        // The range is narrower than for columns, 10 to 30 with the same rounding margin: 20 gives
        // 0.02, while 40 is ignored.
        if (cover >= 0.0099f && cover <= 0.0301f && std::fabs(cover - setting.mProtection_Layer_Thickness) > 1e-4f)
            setting.mProtection_Layer_Thickness = cover;
        if (result->commentSetting->seismicLevel != setting.mAnti_Earthquake_Level)
            setting.mAnti_Earthquake_Level = result->commentSetting->seismicLevel;
        if (result->commentSetting->concreteGrade != setting.mConcrete_Intensity)
            setting.mConcrete_Intensity = result->commentSetting->concreteGrade;
    }
    // Placing comes before storeAutoDefaults, so the defaults are stored for a beam that already
    // has its place and settings.
    beam->placeFromSearchResult();
    beam->storeAutoDefaults();
    return beam;
}

// Gives 0.6 when no linked beam yields a depth. The maximum starts at 0 and only grows, so a value
// within float epsilon of 0 means that nothing was found.
float deepestFramingBeamDepth(const SearchResult& result)
{
    const float a = maxLinkedBeamDepth(result);
    return std::fabs(a) <= 1.1920929e-7f ? 0.6f : a;
}

float maxLinkedBeamDepth(const SearchResult& result)
{
    float a = 0.0f;
    for (const auto& linked : result.linkedResults()) {
        // Kind 3 marks beams; other linked results have no bearing on the depth.
        if (linked->kind != 3)
            continue;
        const std::shared_ptr<BaseObject> beam = linked->findBeamModel();
        const float y = beam ? positionOf(*beam).y : 0.0f;
        // Heights count down from 0 at the top of the floor, so a beam at y = -0.5 gives a depth
        // of 0.5. A y of exactly 0 tells nothing, and the catalogue type is used instead, as it is
        // when there is no model.
        if (beam && y != 0.0f) {
            a = std::max(a, -y);
        } else if (!linked->beamSettingName.empty()) {
            // The underside of a beam lies its height below its top, which the type's top offset
            // lowers (negative) or raises.
            if (auto type = getBeam2DData(linked->beamSettingName))
                a = std::max(a, type->height - type->offset_y);
        }
    }
    return a;
}

std::shared_ptr<BaseObject> FloorLayer::makeCastWallFromResult(const std::shared_ptr<SearchResult>& result)
{
    if (!result || result->hidden || result->outline().size() < 4)
        return nullptr;
    auto wall = makeMemberOf<Wall>(kPlainWall);
    if (!wall)
        return nullptr;
    // Must come before the link and the update below, since the wall asks for the beam depth
    // through this hook when it rebuilds its solid.
    provideBeamDepthToWalls();
    addChild(wall);
    wall->linkReference(result);

    const float depth = deepestFramingBeamDepth(*result);
    const auto& points = result->outline();
    // Takes the smallest x, y and z over all points as the outline's origin; it need not be one of
    // the points.
    VORN::Vector3 m = points[0];
    for (const auto& p : points)
        m.makeFloor(p);
    for (const auto& p : points)
        wall->outline->addPoint(p - m, 0.0f);
    wall->outline->closeCurrentLine(true);
    // Here the thickness is the upright measure, the storey less the beam depth: 3.0 - 0.6 = 2.4.
    wall->thickness = storeyHeight - depth;
    wall->markRenderDataDirty();
    // The outline was stored relative to m, so putting the wall at m.x and m.z brings it back to
    // its place in plan. The y comes from the storey, not from the points.
    wall->setPosition(VORN::Vector3(m.x, -storeyHeight, m.z), false, false);
    wall->updateAll();
    return wall;
}

// ---- Wall model of a recognised wall ----------------------------------------------------------

std::shared_ptr<BaseObject> FloorLayer::makeWallFromResult(const std::shared_ptr<SearchResult>& result,
                                                           uint32_t typeFlag)
{
    // Reuses a model the result already has where it can, and otherwise makes one. A wall that
    // cannot be prefabricated continues to the plain wall at the end, so the returned type may
    // differ from the one asked for.
    if (!result)
        return nullptr;
    // Beams resting on the wall settle their automatic drawing values before the wall is made.
    for (const auto& linked : result->linkedResults())
        if (linked->kind == 3)
            if (auto beam = std::dynamic_pointer_cast<Beam2>(linked->findBeamModel()))
                beam->storeAutoDefaults();
    // Tested only after the beams, so these settle their values even when no wall is made.
    if (result->hidden || result->outline().size() < 4)
        return nullptr;

    std::shared_ptr<Wall_prefab3D> prefab;
    std::shared_ptr<BaseObject> plain;
    // Looks for models made earlier, including ones marked as removed, which can be brought back.
    // If several have the same type, the last one counts.
    for (const auto& model : result->linkedObjects()) {
        if (model->getTypeFlag() == Wall_prefab3D::kTypeFlag)
            prefab = std::dynamic_pointer_cast<Wall_prefab3D>(model);
        else if (model->getTypeFlag() == kPlainWall)
            plain = model;
    }

    // Results in the search are looked up by kind, so the change goes through the search when
    // there is one; setting the field alone would leave the result filed under its old kind.
    const auto moveTo = [&](int32_t kind) {
        if (result->kind == kind)
            return;
        if (search)
            search->changeResultKind(result, kind);
        else
            result->kind = kind;
    };
    // Any other flag leaves the kind alone, and the result's present kind decides which wall is
    // made.
    if (typeFlag == Wall_prefab3D::kTypeFlag)
        moveTo(8);
    else if (typeFlag == kPlainWall)
        moveTo(2);

    // Only an outline of exactly four points can be prefabricated. A result of kind 8 with five
    // points goes on to the plain wall and becomes kind 2.
    if (result->kind == 8 && result->outline().size() == 4) {
        result->modelSwitches[0] = result->modelSwitches[1] = true;
        result->markerShown = true;
        if (plain)
            plain->setRemoved(true, false, false);
        // An existing wall comes back as it stands: placement, openings and settings from the
        // comment are not applied again.
        if (prefab) {
            prefab->setRemoved(false, false, false);
            return prefab;
        }
        auto wall = makeMemberOf<Wall_prefab3D>(Wall_prefab3D::kTypeFlag);
        if (wall) {
            addChild(wall);
            subwall_mainSetting& setting = *wall->mainSetting;
            setting.haveOutsideComponent = setting.haveWarmComponent = 0;
            if (setting.wallPrefabType != 2)
                setting.setWallPrefabType(2);
            const SearchResult::Box box = result->boundingBox();
            // The length is left at 0 here, as the two end points are only given to placeBetween
            // below.
            wall->setSize(VORN::Vector3(0.0f, storeyHeight, box.width), false, 0);

            VORN::Vector3 start = box.first, end = box.second;
            const VORN::Vector3 u = end - start;
            // The wall has to run in the positive direction of its longer axis. From x = 5 to x =
            // 1 the difference is -4, so the ends are swapped. When both axes are equally long, z
            // decides.
            const bool alongX = std::fabs(u.x) > std::fabs(u.z);
            if ((alongX ? u.x : u.z) < 0.0f)
                std::swap(start, end);
            start.y = end.y = -storeyHeight;
            // Beams are removed and plan lines added only once the wall is placed, so a wall that
            // does not fit leaves both untouched.
            if (wall->placeBetween(start, end)) {
                // The parameter is a reference and needs a variable, but with recording off it is
                // never written.
                UndoBase* noUndo = nullptr;
                removeBeamsAlongLine(noUndo, start, end, false);
                wall->linkReference(result);
                wall->addPlanLinesToFloor(start, end);
                // The ends go back to y = 0 so that the distances along the wall are measured from
                // that level and not from the foot of the storey.
                start.y = end.y = 0.0f;

                // Window marks give no heights, so windows take a fixed band: from 0.6 up to 0.8
                // below the storey height, or 2.2 in a storey of 3.0.
                const float bandTop = storeyHeight - 0.8f, bandBottom = 0.6f;
                const auto insertClamped = [&](const Wall_prefab3D::Opening& rect) {
                    const Wall_prefab3D::Opening c = wall->clampOpening(rect, 0);
                    // Clamping may shrink an opening to nothing; those under 0.05 long are
                    // dropped. The parts are rebuilt after each insertion, before the next opening
                    // is clamped.
                    if (c.end + 1e-4f >= c.start + 0.05f) {
                        wall->insertOpening(c);
                        wall->rebuildParts(true);
                    }
                };
                // Window marks come in pairs along the wall: each pair of sorted distances from
                // the start spans one window.
                std::vector<float> distances;
                for (const auto& [a, b] : result->openingMarks) {
                    const VORN::Vector3 mid = (a + b) * 0.5f;
                    distances.push_back((mid - start).length());
                }
                // The marks come in no set order, and pairing works only on sorted distances: 1.0,
                // 2.5, 4.0 and 5.2 give windows 1.0 to 2.5 and 4.0 to 5.2. A last mark without a
                // partner is ignored.
                std::sort(distances.begin(), distances.end());
                for (size_t i = 0; i + 1 < distances.size(); i += 2)
                    insertClamped({distances[i], bandTop, distances[i + 1], bandBottom});

                if (result->commentSetting) {
                    // Scaled by 0.001 and accepted from 15 to 40 with the same rounding margin;
                    // outside that range the wall keeps its own value.
                    const float t = float(result->commentSetting->thickness) * 0.001f;
                    if (t >= 0.0149f && t <= 0.0401f && std::fabs(t - setting.protection_Layer_Thickness) > 1e-4f)
                        setting.protection_Layer_Thickness = t;
                    if (setting.anti_Earthquake_Level != result->commentSetting->seismicLevel)
                        setting.anti_Earthquake_Level = result->commentSetting->seismicLevel;
                    if (setting.concrete_Intensity != result->commentSetting->concreteGrade)
                        setting.concrete_Intensity = result->commentSetting->concreteGrade;
                }

                if (!result->openings.empty()) {
                    // Brings the corners into the wall's frame by undoing the move and then the
                    // rotation. The position's y is set to 0 first, so that the openings keep
                    // their heights. Minimum and maximum are taken afterwards, since the rotation
                    // can reverse the order of the corners.
                    const VORN::Quaternion q = wall->getOrientation();
                    const VORN::Quaternion qi = q.Inverse();
                    VORN::Vector3 position = wall->getPosition();
                    position.y = 0.0f;
                    for (const auto& [c1, c2] : result->openings) {
                        const VORN::Vector3 a = qi * (c1 - position), b = qi * (c2 - position);
                        const Wall_prefab3D::Opening rect{std::min(a.x, b.x), std::max(a.y, b.y), std::max(a.x, b.x),
                                                          std::min(a.y, b.y)};
                        // Openings narrower than 0.3 are added as small ones and skip the
                        // clamping. The second test looks at the storey alone: below a height of
                        // about 1.9 every opening goes this way.
                        if (rect.end - rect.start < 0.2999f || bandTop - bandBottom < 0.4999f)
                            wall->addSmallOpening(rect, 48);
                        else
                            insertClamped(rect);
                    }
                }
                return std::static_pointer_cast<BaseObject>(wall->shared_from_this());
            }
            // Too short to stand as a precast wall: the result becomes a plain wall.
            removeChild(wall.get(), true);
            // No return here: control leaves the block and goes on to make or bring back the plain
            // wall.
            moveTo(2);
            result->modelSwitches[0] = false;
            result->markerShown = false;
        }
    }

    // Does nothing when the kind is already 2, so coming here from the failed placement above is
    // harmless.
    moveTo(2);
    result->modelSwitches[0] = false;
    result->markerShown = false;
    // The prefabricated wall is only marked as removed, so a later call for that type can bring it
    // back.
    if (prefab)
        prefab->setRemoved(true, false, false);
    if (plain) {
        plain->setRemoved(false, false, false);
        plain->markRenderDataDirty();
        return plain->shared_from_this();
    }
    std::shared_ptr<BaseObject> wall = makeObjectByType(kPlainWall);
    if (!wall)
        return nullptr;
    provideBeamDepthToWalls();
    addChild(wall);
    wall->linkReference(result);
    wall->setDetailFlag(result->modelSwitches[0] && result->modelSwitches[1] ? 1 : 0);
    wall->updateAll();
    return wall->shared_from_this();
}

// ---- Beams under a prefabricated wall and numbering prefixes ----------------------------------

void FloorLayer::removeBeamsAlongLine(UndoBase*& undoGroup, const VORN::Vector3& start, const VORN::Vector3& end,
                                      bool recordUndo)
{
    // Only the middle of the line is tested, in plan. A beam goes when its outline contains that
    // point; one that merely crosses the line elsewhere stays.
    const VORN::Vector2 mid((start.x + end.x) * 0.5f, (start.z + end.z) * 0.5f);
    for (const auto& child : getChildren()) {
        // Beams already removed are passed over, so they get no undo record and an undo does not
        // bring them back.
        if (child->getTypeFlag() != Beam2::kTypeFlag || child->isRemoved())
            continue;
        const std::shared_ptr<SearchResult> result = child->searchResult.lock();
        if (!result || result->recognisedOutline.size() < 3 ||
            pointInPolygon2D(mid, result->recognisedOutline, 1) != 1)
            continue;
        if (recordUndo) {
            // Both callbacks capture this shared pointer by value, so the undo record keeps the
            // beam alive for as long as it exists.
            std::shared_ptr<BaseObject> beam = child;
            UndoBase* record = ModifyUndo2<bool>::create(
                [beam] { return (beam->stateFlags & BaseObject::kRemoved) != 0; },
                [beam](const bool& removed) { beam->setRemoved(removed, true, false); }, false, nullptr,
                undoGroup == nullptr);
            // The first record becomes the group and is handed back through the reference; later
            // ones become its children, so one undo step covers all the beams.
            if (record && undoGroup)
                undoGroup->addChild(record);
            else if (record)
                undoGroup = record;
        }
        // Comes after the record is made, so that the record is created while the beam is still
        // present.
        child->setRemoved(true, true, false);
    }
}

void FloorLayer::setNumberingPrefix(const BaseObject& member, const std::string& prefix)
{
    setNamePrefixOf(prefix, member);
}

}  // namespace zel
