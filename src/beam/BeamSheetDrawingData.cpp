// The private copies the beam sheet views draw: body meshes, key lists, bar groups with their end
// plates, consolidation plates and built-in boxes. Taken on the application thread; the views on
// the export worker read only these copies, so the live beam is never touched while drawing.
#include "beam/BeamSheetSnapshot.h"

#include <mutex>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/PropertyLookups.h"
#include "floor/FloorLayer.h"
#include "floor/NameLabels.h"
#include "floor/ObjectNames.h"
#include "geometry/MoveableMesh.h"
#include "model/ConsolidatePlateBatch.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "wall/WallBuildIn_base.h"

namespace zel {

namespace {

// A null mesh gives null, so callers pass the beam's fields without checking them first.
std::shared_ptr<MoveableMesh> sheetMeshCopy(const std::shared_ptr<MoveableMesh>& mesh)
{
    if (!mesh)
        return nullptr;
    auto copy = std::make_shared<MoveableMesh>();
    copy->append(*mesh);
    return copy;
}

// Fields are carried over one by one onto a fresh plate, so a field the views start to read has to
// be added here too. A null or removed plate gives null.
std::shared_ptr<AnchorPlate> sheetPlateCopy(const std::shared_ptr<AnchorPlate>& plate)
{
    if (!plate || plate->removed)
        return nullptr;
    auto copy = makeAnchorPlate();
    copy->position = plate->position;
    copy->orientation = plate->orientation;
    copy->type = plate->type;
    copy->name = plate->name;
    copy->forwardProfile = plate->forwardProfile;
    copy->barRadius = plate->barRadius;
    copy->catalogueIndex = plate->catalogueIndex;
    copy->frontLength = plate->frontLength;
    copy->backLength = plate->backLength;
    copy->shape = plate->shape;
    return copy;
}

// A detached group holding copies of the bars (and their plates).
std::shared_ptr<RebarBatch> sheetBarsCopy(const std::vector<std::shared_ptr<RebarData>>& bars, int32_t tubeSegments,
                                          bool hoopsSixAsFour)
{
    auto copy = std::make_shared<RebarBatch>();
    copy->tubeSegments = tubeSegments;
    for (const auto& bar : bars) {
        if (!bar || bar->removed)
            continue;
        // The twin is made with the source's kind flag, on which the cast to a hoop further down
        // relies.
        auto twin = copy->addRebar(bar->kindFlag);
        if (!twin)
            continue;
        {
            // The live bar's lock covers its shape and all its plates, so the twin shows one state
            // of the bar. It is released before the twin's own rebuild.
            std::lock_guard lock(bar->mutex);
            twin->copyFrom(*bar);
            // A ring copies only its placement; the sheet draws the lines the ring has now.
            if (twin->shape.lines.empty())
                twin->editShape() = bar->editShape();
            // Both end plates are replaced by copies, or by null where the live plate is removed,
            // so the twin does not point at the live bar's end plates.
            twin->editStartPlate() = sheetPlateCopy(bar->startPlate);
            twin->editEndPlate() = sheetPlateCopy(bar->endPlate);
            // Removed extra plates are left out, so a plate's index in the twin can differ from
            // its index in the live bar.
            for (const auto& plate : bar->extraPlates)
                if (auto p = sheetPlateCopy(plate))
                    twin->extraPlates.push_back(std::move(p));
        }
        twin->setOwner(copy.get());
        // Only the twin's type changes from 6 to 4; the live hoop keeps its own. The rebuild has
        // to follow the change of type, as the lines copied above belong to type 6.
        if (auto* hoop = dynamic_cast<RebarData_Hooping*>(twin.get()); hoop && hoopsSixAsFour && hoop->hoopType == 6) {
            hoop->hoopType = 4;
            hoop->rebuild();
        }
        // Cleared after the edits above, so that no rebuild is left pending on a bar the views
        // only read.
        twin->rebuildPending = false;
    }
    return copy;
}

std::shared_ptr<RebarBatch> sheetGroupCopy(const RebarBatch& group, bool hoopsSixAsFour)
{
    return sheetBarsCopy(group.copyRebarList(true), group.tubeSegments, hoopsSixAsFour);
}

}  // namespace

// With no objects given, the beam stands as the single member; otherwise the objects are taken in
// sorted order. Both lists are cleared first, so a second call replaces the members of the first,
// as buildBeamSheetSnapshot does when its options name sheet members.
void setBeamSheetMembers(BeamSheetDrawingData& data, Beam2& beam, const std::vector<BaseObject*>& objects)
{
    std::vector<BaseObject*> list = objects.empty() ? std::vector<BaseObject*>{&beam} : sortObjectPointers(objects);
    data.members.clear();
    data.memberTransforms.clear();
    for (BaseObject* object : list) {
        if (!object)
            continue;
        BeamSheetMember m;
        m.qualifiedName = makeQualifiedName(*object, false);
        VORN::Vector3 position = VORN::Vector3::ZERO, scale(1, 1, 1);
        VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
        object->worldTransform(position, orientation, scale);
        // makeTransform takes the scale before the orientation, the other way round from
        // worldTransform above.
        m.worldTransform.makeTransform(position, scale, orientation);
        // Climbs the owners and stops at the nearest floor layer. A member under no floor keeps
        // the default floor fields.
        for (auto owner = object->getOwner().lock(); owner; owner = owner->getOwner().lock())
            if (const auto* floor = dynamic_cast<const FloorLayer*>(owner.get())) {
                m.hasFloor = true;
                m.floorId = floor->floorId;
                m.startStorey = floor->startFloorNumber();
                m.storeyCount = floor->storeyCount;
                m.topElevation = floor->topElevation();
                m.storeyHeight = floor->storeyHeight;
                break;
            }
        // Pushed together with the member, so the same index in both lists means the same object;
        // null objects are in neither.
        data.memberTransforms.push_back(m.worldTransform);
        data.members.push_back(std::move(m));
    }
}

// Loose bars come without a group to give a tube segment count, so 16 is used.
std::shared_ptr<RebarBatch> copySheetBars(const std::vector<std::shared_ptr<RebarData>>& bars, bool hoopsSixAsFour)
{
    return sheetBarsCopy(bars, 16, hoopsSixAsFour);
}

std::shared_ptr<BeamSheetDrawingData> copyBeamSheetDrawingData(
    Beam2& beam, const std::vector<std::pair<std::shared_ptr<ConsolidateData>, int32_t>>& plateGroups,
    const std::vector<LayerSectionRecord>& layerSections, bool hoopsSixAsFour)
{
    auto data = std::make_shared<BeamSheetDrawingData>();
    data->bodyMesh = sheetMeshCopy(beam.bodyMesh);
    // Without a separate keyless mesh both fields share one copy, and a change made through one
    // shows in the other.
    data->bodyMeshWithoutKeys = beam.bodyMeshWithoutKeys ? sheetMeshCopy(beam.bodyMeshWithoutKeys) : data->bodyMesh;
    data->keyIndices = beam.keyIndices;
    data->keyLoops = beam.keyLoops;
    data->precast = beam.isPrecast();
    // Sized for every slot, so the index is the slot number and a slot without a group stays null.
    data->groups.resize(kBeamBarSlotCount);
    for (int slot = 0; slot < kBeamBarSlotCount; ++slot)
        if (const RebarBatch* group = beam.barSlots[size_t(slot)])
            data->groups[size_t(slot)] = sheetGroupCopy(*group, hoopsSixAsFour);
    // One group per layer section in the order given, so indices match. These bars are copied
    // apart from the slot groups above.
    for (const auto& layer : layerSections)
        data->layerGroups.push_back(sheetBarsCopy(layer.bars, 16, hoopsSixAsFour));

    if (beam.consolidatePlates)
        for (const auto& plate : beam.consolidatePlates->collectLiveRecords()) {
            if (!plate)
                continue;
            BeamSheetPlate out;
            out.groupNumber = plate->groupNumber;
            // Records are matched by pointer, so the pairs must hold the beam's own records. A
            // match overrides the number stored on the plate, which applyBeamSheetGroups may not
            // have updated yet.
            for (const auto& [record, group] : plateGroups)
                if (record == plate)
                    out.groupNumber = group;
            // The mesh is built from a local copy without its mesh, leaving the live record as it
            // is. If nothing is built, the plate is still listed, with no vertices or edges.
            ConsolidateData shapeOnly = *plate;
            shapeOnly.mesh.reset();
            if (auto mesh = ConsolidatePlateBatch::buildConsolidateData(shapeOnly)) {
                out.vertices.assign(mesh->positions->begin(), mesh->positions->end());
                out.edges.assign(mesh->edges->begin(), mesh->edges->end());
            }
            data->consolidatePlates.push_back(std::move(out));
        }

    for (const auto& item : beam.builtIns) {
        if (!item || item->removed)
            continue;
        auto property = getBeamBuildInProperty(item->name);
        if (!property)
            continue;
        BeamSheetBuiltIn out;
        out.propertyName = property->name;
        out.kind = property->type;
        out.vertical = Beam2::isVerticalBuiltIn(*item);
        const Beam2::LocalBox box = beam.builtInBox(*item);
        out.boxMin = box.min;
        out.boxMax = box.max;
        data->builtIns.push_back(std::move(out));
    }

    data->length = beam.length;
    data->width = beam.width;
    data->height = beam.precastHeight > 0 ? beam.precastHeight : beam.height;
    // A usable body box overrides the three nominal sizes. Half sizes are doubled, with x as
    // length, y as height and z as width: a half size of 3 along x gives a length of 6.
    if (beam.bodyMesh && !beam.bodyMesh->getBounds().isNull()) {
        const auto& b = beam.bodyMesh->getBounds();
        data->length = 2 * b.m_halfSize.x;
        data->height = 2 * b.m_halfSize.y;
        data->width = 2 * b.m_halfSize.z;
    }
    if (beam.setting) {
        data->onsiteHeightMiddle = beam.setting->mOnsite_Height_Middle;
        data->onsiteHeightEdge = beam.setting->mOnsite_Height_Edge;
        data->keyHoleDepth = beam.setting->mKeyHole_Depth;
        data->keyHoleEdgeAngle = beam.setting->mKeyHole_EdgeAngle;
    }
    VORN::Vector3 position = VORN::Vector3::ZERO, scale(1, 1, 1);
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    beam.worldTransform(position, orientation, scale);
    data->nodePosition = position;
    data->worldTransform.makeTransform(position, scale, orientation);
    // The beam alone is the default member.
    setBeamSheetMembers(*data, beam, {});
    data->concreteVolume = beam.getConcreteVolume();
    data->weight = beam.getWeight();
    if (beam.setting) {
        data->concreteGrade = beam.setting->mConcrete_Intensity;
        data->ringTypeName = beam.setting->mRingTypeName;
    }
    // Only the nearest floor counts: the search ends there even if its box is unusable, and
    // hasFloorBox then keeps its default.
    for (auto owner = beam.getOwner().lock(); owner; owner = owner->getOwner().lock())
        if (const auto* floor = dynamic_cast<const FloorLayer*>(owner.get())) {
            const VORN::Aabb box = floor->contentBounds();
            if (!box.isNull() && !box.isInfinite()) {
                const auto lo = box.getMinimum(), hi = box.getMaximum();
                if (lo.x <= hi.x && lo.z <= hi.z) {
                    data->hasFloorBox = true;
                    // Minimum corner first, then maximum, the same order as the snapshot's
                    // drawingBox.
                    data->floorBox = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
                }
            }
            break;
        }
    return data;
}

}  // namespace zel
