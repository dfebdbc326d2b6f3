#include "export/BuildingRecordWriter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>
#include <set>

#include <flatbuffers/flatbuffers.h>

#include "beam/Beam2.h"
#include "beam/BeamSheetSnapshot.h"
#include "beam/beamSetting2.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/ComponentNumbering.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WaterStopProperty2.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "drawing/EmbeddedPartEntry.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/LogBase.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "recognition/LinePrefetch.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/TabPhaseResoult.h"
#include "reverse/VirtualRevModel.h"
#include "runtime/ThreadPool.h"
#include "runtime/WorkerSlots.h"
#include "slab/PanelRebarRow.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/stairSetting.h"
#include "stair/subStairStair.h"
#include "catalogue/WallBuildInProperty.h"
#include "rebar/RebarGroupRecord.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_outside.h"

namespace zel {

// The most references to one truss item a reverse model's record writes.
constexpr int32_t kMaxTrussItemRepeat = 10000;

namespace {

bool meshOk(const std::shared_ptr<MoveableMesh>& mesh)
{
    return mesh && mesh->positions->size() >= 4 && mesh->triangles->size() >= 4;
}

RecordBox recordBoxOf(const VORN::Aabb& box)
{
    RecordBox out;
    if (box.isNull() || box.isInfinite())
        return out;
    out.centre = {box.getCenter().x, box.getCenter().y, box.getCenter().z, 0};
    out.halfSize = {box.getHalfSize().x, box.getHalfSize().y, box.getHalfSize().z, 0};
    return out;
}

std::vector<uint32_t> identityOf(const std::shared_ptr<IDData>& id)
{
    std::vector<uint32_t> out;
    if (!id)
        return out;
    for (int i = 0; i < 3; ++i)
        out.insert(out.end(), id->lists[size_t(i)].begin(), id->lists[size_t(i)].end());
    return out;
}

MemberInfoValues commonInfo(BaseObject& member, FloorLayer& floor)
{
    MemberInfoValues info;
    info.floorText = floor.floorRangeText();
    info.startFloor = floor.startFloorNumber();
    info.idText = idText(uint64_t(member.getUniqueId()));
    return info;
}

// Outline extent of the plain lines; 0 for an outline without a plain vertex.
std::pair<float, float> plainExtent(const MultiLine& outline)
{
    float x0 = FLT_MAX, x1 = -FLT_MAX, z0 = FLT_MAX, z1 = -FLT_MAX;
    for (const SingleLine& line : outline.lines) {
        if (line.kind != 0)
            continue;
        for (const auto& v : line.vertices) {
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
            z0 = std::min(z0, v.z), z1 = std::max(z1, v.z);
        }
    }
    if (x0 > x1)
        return {0.0f, 0.0f};
    return {x1 - x0, z1 - z0};
}

// The length of line i of the bar, 0 for an index that names no line.
float lineLengthAt(RebarData& bar, int32_t i)
{
    if (i < 0 || size_t(i) >= bar.shape.lines.size())
        return 0.0f;
    return bar.shapeCaches().lines[size_t(i)].getLength();
}

// The bar statistics rows of a slab panel as record rows: the three part bars of a truss entry,
// the lifting reinforcement (kind 9) and plain bar entries. With settingInForce, s is the
// panel's settings in force (effectivePlateSetting's) and the rows are made with it. Into out,
// whose storage is kept (its rows before are dropped).
void panelRebarRowsInto(subPlate& panel, const plateSetting* s, bool settingInForce, std::vector<RebarItemValues>& out)
{
    out.clear();
    const std::string* trussName = s ? &s->trussSpecName : nullptr;
    for (PanelRebarRow& row : settingInForce && s ? panel.rebarStatisticsRows(nullptr, true, *s)
                                                  : panel.rebarStatisticsRows(nullptr, true)) {
        if (row.trussBar) {
            walkingReinforcement& truss = *row.trussBar;
            truss.updateGeometry();
            const auto& chords = truss.getChordShape();
            struct Part {
                const std::shared_ptr<RebarData>& bar;
                std::string name;
                std::string grade;
                int32_t count;
            };
            const Part parts[] = {
                {chords[0], truss.getSpecificationName(), lookupWalkingChordGradeA(trussName), row.count},
                {chords[1], "腹筋", lookupWalkingWebGrade(trussName), 2 * row.count},
                {chords[3], "下弦", lookupWalkingChordGradeB(trussName), 2 * row.count},
            };
            for (const Part& part : parts) {
                if (!part.bar || part.bar->removed)
                    continue;
                RebarItemValues r;
                r.kind = row.kind;
                r.lineIndex = row.lineIndex;
                r.weight = part.bar->computeWeight(-1);
                r.name = r.specText = part.name;
                r.grade = part.grade;
                r.count = part.count;
                r.label = -1;
                r.length = lineLengthAt(*part.bar, 0);
                r.diameter = 2 * part.bar->radius;
                out.push_back(std::move(r));
            }
        }
        if (row.kind == 9) {
            RebarItemValues r;
            r.kind = 9;
            r.lineIndex = -1;
            r.weight = row.unitWeight;
            r.count = row.count;
            r.length = row.length;
            r.diameter = row.diameter;
            r.name = row.name.empty() ? std::string("吊点加强筋") : row.name;
            r.specText = row.position.empty() ? r.name : row.position;
            r.grade = recordSteelGradeText(row.steelGrade);
            r.label = -1;
            out.push_back(std::move(r));
        }
        if (row.bar) {
            RebarItemValues r;
            r.kind = row.kind;
            r.lineIndex = row.lineIndex;
            const bool inRange = row.lineIndex >= 0 && size_t(row.lineIndex) < row.bar->shape.lines.size();
            r.weight = inRange ? row.bar->computeWeight(row.lineIndex) : 0.0f;
            r.count = row.count;
            r.label = -1;
            r.length = lineLengthAt(*row.bar, row.lineIndex);
            r.diameter = 2 * row.bar->radius;
            r.name = row.name.empty() ? std::string("条筋") : row.name;
            r.specText = row.position.empty() ? r.name : row.position;
            r.grade = recordSteelGradeText(row.steelGrade);
            out.push_back(std::move(r));
        }
    }
}

// panelRebarRowsInto with the panel's settings in force, each row written over a row out holds
// (its texts' storage kept) and out cut to the rows made.
void panelRebarRowsKeptInto(subPlate& panel, const plateSetting& s, std::vector<RebarItemValues>& out)
{
    size_t used = 0;
    auto nextRow = [&]() -> RebarItemValues& {
        if (used == out.size())
            out.emplace_back();
        return out[used++];
    };
    const std::string* trussName = &s.trussSpecName;
    for (PanelRebarRow& row : panel.rebarStatisticsRows(nullptr, true, s)) {
        if (row.trussBar) {
            walkingReinforcement& truss = *row.trussBar;
            truss.updateGeometry();
            const auto& chords = truss.getChordShape();
            struct Part {
                const std::shared_ptr<RebarData>& bar;
                std::string name;
                std::string grade;
                int32_t count;
            };
            const Part parts[] = {
                {chords[0], truss.getSpecificationName(), lookupWalkingChordGradeA(trussName), row.count},
                {chords[1], "腹筋", lookupWalkingWebGrade(trussName), 2 * row.count},
                {chords[3], "下弦", lookupWalkingChordGradeB(trussName), 2 * row.count},
            };
            for (const Part& part : parts) {
                if (!part.bar || part.bar->removed)
                    continue;
                RebarItemValues& r = nextRow();
                r.kind = row.kind;
                r.lineIndex = row.lineIndex;
                r.weight = part.bar->computeWeight(-1);
                r.name = part.name;
                r.specText = part.name;
                r.grade = part.grade;
                r.count = part.count;
                r.label = -1;
                r.length = lineLengthAt(*part.bar, 0);
                r.diameter = 2 * part.bar->radius;
            }
        }
        if (row.kind == 9) {
            RebarItemValues& r = nextRow();
            r.kind = 9;
            r.lineIndex = -1;
            r.weight = row.unitWeight;
            r.count = row.count;
            r.length = row.length;
            r.diameter = row.diameter;
            if (row.name.empty())
                r.name = "吊点加强筋";
            else
                r.name = row.name;
            r.specText = row.position.empty() ? r.name : row.position;
            r.grade = recordSteelGradeText(row.steelGrade);
            r.label = -1;
        }
        if (row.bar) {
            RebarItemValues& r = nextRow();
            r.kind = row.kind;
            r.lineIndex = row.lineIndex;
            const bool inRange = row.lineIndex >= 0 && size_t(row.lineIndex) < row.bar->shape.lines.size();
            r.weight = inRange ? row.bar->computeWeight(row.lineIndex) : 0.0f;
            r.count = row.count;
            r.label = -1;
            r.length = lineLengthAt(*row.bar, row.lineIndex);
            r.diameter = 2 * row.bar->radius;
            if (row.name.empty())
                r.name = "条筋";
            else
                r.name = row.name;
            r.specText = row.position.empty() ? r.name : row.position;
            r.grade = recordSteelGradeText(row.steelGrade);
        }
    }
    out.resize(used);
}

// The same into a list of their own.
std::vector<RebarItemValues> panelRebarRows(subPlate& panel, const plateSetting* s, bool settingInForce = false)
{
    std::vector<RebarItemValues> out;
    panelRebarRowsInto(panel, s, settingInForce, out);
    return out;
}

// One bar row of a member's bar entry: weight and length of the entry's line, the name or "条筋",
// the second name or the name.
RebarItemValues barEntryRow(RebarData& bar, int32_t kind, int32_t lineIndex, int32_t count, const std::string& name,
                            const std::string& secondName, int32_t gradeIndex)
{
    RebarItemValues r;
    r.kind = kind;
    r.lineIndex = lineIndex;
    const bool inRange = lineIndex >= 0 && size_t(lineIndex) < bar.shape.lines.size();
    r.weight = inRange ? bar.computeWeight(lineIndex) : 0.0f;
    r.count = count;
    r.label = -1;
    r.length = lineLengthAt(bar, lineIndex);
    r.diameter = 2 * bar.radius;
    r.name = name.empty() ? std::string("条筋") : name;
    r.specText = secondName.empty() ? r.name : secondName;
    r.grade = recordSteelGradeText(gradeIndex);
    return r;
}

// Bar rows of the grouped bar records of a wall, a flight or a column: one row a record that
// holds a bar.
std::vector<RebarItemValues> groupRecordRows(const std::vector<RebarGroupRecord>& records)
{
    std::vector<RebarItemValues> out;
    for (const RebarGroupRecord& record : records)
        if (record.bar)
            out.push_back(barEntryRow(*record.bar, record.barClassCode, record.lineIndex, record.count,
                                      record.displayName, record.scheduleName, record.gradeIndex));
    return out;
}

std::vector<PartItemValues> partRows(const std::vector<EmbeddedPartEntry>& entries)
{
    std::vector<PartItemValues> out;
    for (const EmbeddedPartEntry& e : entries)
        out.push_back({e.code, e.name, e.count, e.remark});
    return out;
}

ComponentValues componentValues(BaseObject& member, FloorLayer& floor, const VORN::Aabb& box,
                                const std::shared_ptr<IDData>& id, bool wall)
{
    ComponentValues v;
    v.info = commonInfo(member, floor);
    const float volume = member.getVolume();
    v.info.volumeNet = v.info.volumeGross = v.info.volumeNetLarge = v.info.volumeGross2 = volume;
    v.info.concreteVolume = volume;
    v.info.box = recordBoxOf(box);
    v.info.identity = identityOf(id);
    v.name = makeQualifiedName(member, false);
    v.hasItemTypes2 = !wall;
    return v;
}

}  // namespace

VORN::Vector3 floorOriginInBuilding(const FloorLayer& floor)
{
    // Across the plan the floor keeps its own offset; its height is its elevation.
    const VORN::Vector3 at = floor.getPosition();
    return VORN::Vector3(at.x, floor.topElevation(), at.z);
}

VORN::Aabb boxInBuilding(const BaseObject& member, VORN::Aabb box, const FloorLayer& floor)
{
    if (box.isNull() || box.isInfinite())
        return box;
    std::shared_ptr<BaseObject> owner;
    for (const BaseObject* object = &member; object && object != &floor; object = owner.get()) {
        box.transformAffine(object->getLocalMatrix());
        owner = object->getOwner().lock();
    }
    const VORN::Vector3 origin = floorOriginInBuilding(floor);
    box.setExtents(box.getMinimum() + origin, box.getMaximum() + origin);
    return box;
}

namespace {

// A box of the scene's world (the floor where the view shows it) moved to the floor's place in
// the building.
VORN::Aabb shownBoxInBuilding(const VORN::Aabb& box, const FloorLayer& floor)
{
    if (box.isNull() || box.isInfinite())
        return box;
    VORN::Vector3 at, scale;
    VORN::Quaternion orientation;
    floor.worldTransform(at, orientation, scale);
    const VORN::Vector3 shift = floorOriginInBuilding(floor) - at;
    return VORN::Aabb::newFromExtents(box.getMinimum() + shift, box.getMaximum() + shift);
}

// The member's body box in the building, with what the view shows of it and its children (bars,
// built-in items) where the view has drawn them.
VORN::Aabb memberBoxInBuilding(const BaseObject& member, const VORN::Aabb& body, const VORN::Aabb& shown,
                               const FloorLayer& floor)
{
    VORN::Aabb box = boxInBuilding(member, body, floor);
    const VORN::Aabb seen = shownBoxInBuilding(shown, floor);
    if (!seen.isNull() && !seen.isInfinite())
        box.merge(seen);
    return box;
}

// The wall's concrete in its own frame: the merged body and the outer leaf.
VORN::Aabb wallBodyBox(const Wall_prefab3D& wall)
{
    VORN::Aabb box = VORN::Aabb::BOX_NULL;
    for (const subwall_base* part : {static_cast<const subwall_base*>(wall.mergedPart),
                                     static_cast<const subwall_base*>(wall.outerLeafPart)})
        if (part && part->bodyMesh) {
            VORN::Aabb b = part->bodyMesh->getBounds();
            b.transformAffine(part->getLocalMatrix());
            box.merge(b);
        }
    return box;
}

}  // namespace

std::vector<ExportedMember> collectExportedMembers(BuildingRecord& building)
{
    std::vector<ExportedMember> out;
    for (const auto& f : building.floors) {
        if (!f || f->getTypeFlag() != FloorLayer::kTypeFlag || f->isRemoved())
            continue;
        auto* floor = static_cast<FloorLayer*>(f.get());
        auto addReverseModels = [&](BaseObject& owner) {
            for (VirtualRevModel* model : owner.childrenOfType<VirtualRevModel>()) {
                BuildingRecordSet::Kind kind;
                if (reverseModelKind(*model, kind))
                    out.push_back({model, floor, kind, true});
            }
        };
        for (Plate* plate : floor->childrenOfType<Plate>()) {
            if (plate->layerColours)
                for (subPlate* panel : plate->childrenOfType<subPlate>())
                    if (meshOk(panel->mesh))
                        out.push_back({panel, floor, BuildingRecordSet::kSlabPanels});
            addReverseModels(*plate);
        }
        for (Stair* stair : floor->childrenOfType<Stair>()) {
            if (stair->layerColours)
                for (subStairStair* flight : stair->collectFlights(false))
                    if (meshOk(flight->meshData))
                        out.push_back({flight, floor, BuildingRecordSet::kStairs});
            addReverseModels(*stair);
        }
        for (Beam2* beam : floor->childrenOfType<Beam2>())
            if (beam->layerColours && meshOk(beam->mesh))
                out.push_back({beam, floor, BuildingRecordSet::kBeams});
        for (Column2* column : floor->childrenOfType<Column2>())
            if (column->layerColours && meshOk(column->mesh))
                out.push_back({column, floor, BuildingRecordSet::kColumns});
        addReverseModels(*floor);
        for (Wall_prefab3D* wall : floor->childrenOfType<Wall_prefab3D>()) {
            if (!wall->layerColours)
                continue;
            subwall_base* a = wall->mergedPart;
            subwall_base* b = wall->outerLeafPart;
            MoveableMesh joined;
            if (a && a->bodyMesh) {
                const VORN::Matrix4 ta = a->getLocalMatrix();
                joined.append(*a->bodyMesh, &ta);
            }
            if (b && b->bodyMesh) {
                const VORN::Matrix4 tb = b->getLocalMatrix();
                joined.append(*b->bodyMesh, &tb);
            }
            if (joined.positions->size() >= 4 && joined.triangles->size() >= 4)
                out.push_back({wall, floor, BuildingRecordSet::kWalls});
        }
    }
    return out;
}

bool reverseModelKind(const BaseObject& model, BuildingRecordSet::Kind& kind)
{
    const TabPhaseResoult* record = model.drawingResult.get();
    if (!record)
        return false;
    switch (record->componentType) {
    case 0: kind = BuildingRecordSet::kSlabPanels; return true;
    case 1: kind = BuildingRecordSet::kWalls; return true;
    case 2: kind = BuildingRecordSet::kBeams; return true;
    case 3: kind = BuildingRecordSet::kColumns; return true;
    case 4: kind = BuildingRecordSet::kStairs; return true;
    default: return false;
    }
}

void writeReverseModelRecord(BaseObject& model, FloorLayer& floor, BuildingRecordSet& records,
                             std::vector<PictureEntry>& pictures)
{
    BuildingRecordSet::Kind kind;
    if (!reverseModelKind(model, kind))
        return;
    TabPhaseResoult& record = *model.drawingResult;
    const VORN::Aabb box = model.localBounds;
    MemberInfoValues info = commonInfo(model, floor);
    const float volume = record.plate ? record.plate->volume : 0.0f;
    info.thickness = box.isFinite() ? 2 * box.getHalfSize().y : 0.0f;
    info.volumeNet = info.volumeGross = info.volumeNetLarge = info.volumeGross2 = volume;
    info.box = recordBoxOf(boxInBuilding(model, box, floor));
    info.concreteGrade = recordConcreteGradeText(record.plate ? record.plate->concreteGrade : -1);

    auto addPicture = [&pictures](const std::string& png, float w, float h) {
        PictureEntry picture;
        picture.bytes.assign(png.begin(), png.end());
        picture.values = {w, h};
        pictures.push_back(std::move(picture));
        return kPictureNumberBase + int32_t(pictures.size() - 1);
    };
    std::vector<RebarItemValues> rows;
    for (const auto& bar : record.rebars) {
        if (!bar)
            continue;
        RebarItemValues r;
        r.label = addPicture(bar->sketchPng, bar->sketchWidth, bar->sketchHeight);
        r.lineIndex = -1;
        r.weight = bar->unitWeight;
        r.count = bar->count;
        r.length = bar->unitLength;
        r.diameter = 2 * bar->radius;
        r.grade = recordSteelGradeText(bar->grade);
        r.name = bar->name.empty() ? std::string("条筋") : bar->name;
        r.specText = "条筋";
        rows.push_back(std::move(r));
    }
    std::vector<TrussItemValues> trussItems;
    bool countBounded = false;
    for (const auto& truss : record.trusses) {
        if (!truss)
            continue;
        // The item is referred to `count` times: a count read from a drawing is bounded.
        int32_t repeat = std::max(truss->count, 0);
        if (repeat > kMaxTrussItemRepeat) {
            repeat = kMaxTrussItemRepeat;
            countBounded = true;
        }
        if (truss->unitLength > 0)
            trussItems.push_back({truss->unitLength, truss->name, repeat});
        const std::shared_ptr<walkingReinforcement> bar = trussBarOfSetting(*truss);
        if (!bar)
            continue;
        bar->updateGeometry();
        const auto& chords = bar->getChordShape();
        if (!chords[0])
            continue;
        const int32_t first = addPicture(truss->sketchPng, truss->sketchWidth, truss->sketchHeight);
        const int32_t second = addPicture(truss->sketch2Png, truss->sketch2Width, truss->sketch2Height);
        const float pi = 3.14159265f;
        const float W = pi * truss->radius * truss->radius * truss->unitLength * rebarSteelDensity() *
                        rebarWeightFactor();
        const std::string& spec = bar->specName;
        auto row = [&](const std::string& name, const std::string& grade, int32_t count, int32_t label, float length,
                       const std::shared_ptr<RebarData>& part) {
            RebarItemValues r;
            r.kind = 8;
            r.lineIndex = -1;
            r.weight = W;
            r.name = r.specText = name;
            r.grade = grade;
            r.count = count;
            r.label = label;
            r.length = length;
            r.diameter = part ? 2 * part->radius : 0.0f;
            rows.push_back(std::move(r));
        };
        row(truss->name, lookupWalkingChordGradeA(&spec), truss->count, first, truss->unitLength, chords[0]);
        float webLength = 0;
        if (chords[1])
            for (SingleLine& line : chords[1]->editShape().lines)
                webLength += line.getLength();
        row("腹筋", lookupWalkingWebGrade(&spec), 2 * truss->count, second, webLength, chords[1]);
        if (chords[3] && !chords[3]->removed)
            row("下弦", lookupWalkingChordGradeB(&spec), 2 * truss->count, first, truss->unitLength, chords[3]);
    }
    if (countBounded)
        consolePrint("反建模型的桁架筋数量过大，记录中按 " + std::to_string(kMaxTrussItemRepeat) + " 根写出", kConsoleHint,
                     kConsoleBlack);

    std::vector<std::pair<std::string, int32_t>> items;
    int32_t firstCount = 0, secondCount = 0;
    for (const auto& e : record.embeds1)
        if (e) {
            items.push_back({e->name, e->count});
            firstCount += e->count;
        }
    for (const auto& e : record.embeds2)
        if (e) {
            items.push_back({e->name, e->count});
            secondCount += e->count;
        }
    const std::string name = idText(uint64_t(model.getUniqueId()));
    if (kind == BuildingRecordSet::kSlabPanels) {
        SlabPanelValues v;
        v.info = std::move(info);
        v.hasOutline = false;
        v.name = makeQualifiedName(model, false);
        v.trussSpec = record.trusses.empty() || !record.trusses.front() ? std::string() : record.trusses.front()->name;
        v.cableBoxCount = firstCount;
        v.waterStopCount = secondCount;
        v.trusses = std::move(trussItems);
        v.rebars = std::move(rows);
        v.stiffenerLength = 280;
        v.cableBoxTypes = countByName(items);
        records.add(kind, name, [&](flatbuffers::FlatBufferBuilder& b) { return writeSlabPanelRecord(b, v); });
        return;
    }
    ComponentValues v;
    v.info = std::move(info);
    v.name = makeQualifiedName(model, false);
    v.rebars = std::move(rows);
    v.itemTypes = countByName(items);
    v.hasItemTypes2 = true;
    for (const auto& e : record.embeds3)
        if (e)
            v.parts.push_back({1000, e->name, e->count, e->remark});
    records.add(kind, name, [&](flatbuffers::FlatBufferBuilder& b) { return writeComponentRecord(b, v); });
}

namespace {

// What a slab panel's values take from outside the panel, read beforehand: the box of what the
// view shows of the panel and its children (its world bounds: the read may update the scene's
// nodes, which only the application thread does), its settings in force, the floor its name is
// made on (none: no name) and its floor's storey texts (the same for every member of the floor).
// The values are then gathered from these and the panel alone, on any thread.
struct PanelContext {
    VORN::Aabb shown = VORN::Aabb::BOX_NULL;
    std::shared_ptr<plateSetting> setting;
    const FloorLayer* nameFloor = nullptr;
    std::string floorText;
    int32_t startFloor = 0;
};

void readPanelContext(subPlate& panel, FloorLayer& floor, PanelContext& c, const PanelContext* sameFloor)
{
    c.shown = panel.getWorldBounds(false, ~0x200000u);
    c.setting = panel.effectivePlateSetting();
    const BaseObject* f = panel.findFloorLayer();
    c.nameFloor = f && f->getTypeFlag() == FloorLayer::kTypeFlag ? static_cast<const FloorLayer*>(f) : nullptr;
    if (sameFloor) {
        c.floorText = sameFloor->floorText;
        c.startFloor = sameFloor->startFloor;
    } else {
        c.floorText = floor.floorRangeText();
        c.startFloor = floor.startFloorNumber();
    }
}

// What the panels of one region share, read for the first panel of a run of the region's panels
// and taken by the next ones: the region's settings (for the panels without settings of their
// own) and the floor their names are made on.
struct RegionReads {
    const BaseObject* owner = nullptr;  // none read yet
    std::shared_ptr<plateSetting> regionSetting;  // null: not read (the region is no Plate)
    bool nameFloorRead = false;
    const FloorLayer* nameFloor = nullptr;
};

// readPanelContext with what the panel's region gave the panel read before it, when it is the
// same region (the panels are read on the application thread, which changes nothing between
// them).
void readPanelContextKept(subPlate& panel, FloorLayer& floor, PanelContext& c, const PanelContext* sameFloor,
                          RegionReads& region)
{
    c.shown = panel.getWorldBounds(false, ~0x200000u);
    const std::shared_ptr<BaseObject> owner = panel.getOwner().lock();
    if (!owner || owner.get() != region.owner) {
        region = RegionReads{};
        region.owner = owner.get();
    }
    // As subPlate::effectivePlateSetting: a scope's settings, the panel's own, its region's, the
    // project's.
    if (auto kept = subPlate::EdgeQueryScope::keptSetting(panel)) {
        c.setting = std::move(kept);
    } else if (auto own = std::atomic_load(&panel.ownSetting)) {
        c.setting = std::move(own);
    } else if (region.regionSetting) {
        c.setting = region.regionSetting;
    } else if (const auto plate = panel.region()) {
        c.setting = plate->effectivePlateSetting();
        if (owner)
            region.regionSetting = c.setting;
    } else {
        c.setting = projectDefaultPlateSetting();
    }
    if (!region.nameFloorRead || !owner) {
        const BaseObject* f = panel.findFloorLayer();
        region.nameFloor = f && f->getTypeFlag() == FloorLayer::kTypeFlag ? static_cast<const FloorLayer*>(f) : nullptr;
        region.nameFloorRead = owner != nullptr;
    }
    c.nameFloor = region.nameFloor;
    if (sameFloor) {
        c.floorText = sameFloor->floorText;
        c.startFloor = sameFloor->startFloor;
    } else {
        c.floorText = floor.floorRangeText();
        c.startFloor = floor.startFloorNumber();
    }
}

// The cable box or water stop an outline line stands for, written into its values and counted
// on the panel's; other lines are left as they are.
void readOutlineItem(const SingleLine& line, OutlineLineValues& l, SlabPanelValues& v,
                     std::vector<std::pair<std::string, int32_t>>& boxTypes)
{
    if (line.kind == 3) {
        // Looked up only: a type missing from the catalogue is written with the defaults and
        // adds no record to the catalogue.
        l.kind = 1;
        l.itemName = line.refName;
        const auto found = getCableBoxProperty(line.refName);
        const CableBoxProperty2 defaults;
        const CableBoxProperty2& p = found ? *found : defaults;
        l.material = p.materialQuality;
        l.cableBoxHeight = p.height;
        l.cableBoxSizeA = p.width;
        l.cableBoxSizeB = p.length;
        l.cableBoxValue5 = p.locknutDiameter;
        l.cableBoxValue4 = p.locknutCount;
        ++v.cableBoxCount;
        boxTypes.push_back({line.refName, 1});
    } else if (line.kind == 4) {
        l.kind = 2;
        l.itemName = line.refName2;
        const auto found = getWaterStopProperty(line.refName);
        const WaterStopProperty2 defaults;
        const WaterStopProperty2& p = found ? *found : defaults;
        l.material = p.materialQuality;
        l.waterStopSize = p.diameter;
        ++v.waterStopCount;
    }
}

// readOutlineItem with the catalogue's defaults made once.
void readOutlineItemKept(const SingleLine& line, OutlineLineValues& l, SlabPanelValues& v,
                         std::vector<std::pair<std::string, int32_t>>& boxTypes)
{
    if (line.kind == 3) {
        static const CableBoxProperty2 defaults;
        l.kind = 1;
        l.itemName = line.refName;
        const auto found = getCableBoxProperty(line.refName);
        const CableBoxProperty2& p = found ? *found : defaults;
        l.material = p.materialQuality;
        l.cableBoxHeight = p.height;
        l.cableBoxSizeA = p.width;
        l.cableBoxSizeB = p.length;
        l.cableBoxValue5 = p.locknutDiameter;
        l.cableBoxValue4 = p.locknutCount;
        ++v.cableBoxCount;
        boxTypes.emplace_back(line.refName, 1);
    } else if (line.kind == 4) {
        static const WaterStopProperty2 defaults;
        l.kind = 2;
        l.itemName = line.refName2;
        const auto found = getWaterStopProperty(line.refName);
        const WaterStopProperty2& p = found ? *found : defaults;
        l.material = p.materialQuality;
        l.waterStopSize = p.diameter;
        ++v.waterStopCount;
    }
}

SlabPanelValues panelValuesOf(subPlate& panel, const FloorLayer& floor, const PanelContext& c)
{
    SlabPanelValues v;
    const std::shared_ptr<plateSetting>& s = c.setting;
    MultiLine& outline = panel.baseOutline;
    const float t = panel.thickness;
    v.info.floorText = c.floorText;
    v.info.startFloor = c.startFloor;
    v.info.idText = idText(uint64_t(panel.getUniqueId()));
    v.info.thickness = t;
    // Each loop is triangulated once for all the areas and volumes.
    const MultiLine::Areas areas = outline.getAreas();
    v.info.volumeNet = std::fabs(t) * areas.net;
    v.info.volumeGross = std::fabs(t) * areas.outer;
    v.info.volumeNetLarge = std::fabs(t) * areas.netLarge;
    v.info.volumeGross2 = std::fabs(t) * areas.outer;
    v.info.outerArea = areas.outer;
    v.info.netArea = areas.net;
    v.info.box = recordBoxOf(
        memberBoxInBuilding(panel, panel.mesh ? panel.mesh->getBounds() : VORN::Aabb::BOX_NULL, c.shown, floor));
    v.info.concreteGrade = recordConcreteGradeText(s ? s->concreteGradeIndex : -1);
    v.info.identity = s ? panel.outlineIdentityLists(s->panelThickness) : panel.outlineIdentityLists();
    v.info.concreteVolume = v.info.volumeNetLarge - panel.embeddedSteelVolume();

    std::vector<std::pair<std::string, int32_t>> boxTypes;
    v.outline.reserve(outline.lines.size());
    for (SingleLine& line : outline.lines) {
        OutlineLineValues l;
        l.points.reserve(line.vertices.size());
        for (const auto& p : line.vertices)
            l.points.push_back({p.x, p.y, p.z, p.arcValue});
        l.length = line.getLength();
        readOutlineItem(line, l, v, boxTypes);
        v.outline.push_back(std::move(l));
    }
    v.cableBoxTypes = countByName(boxTypes);
    const auto [width, length] = plainExtent(outline);
    v.width = width;
    v.length = length;
    if (s) {
        v.trussSpec = !s->trussSpecName.empty() ? s->trussSpecName : recordTrussTypeText(s->trussTypeIndex);
        v.steelGrade = recordSteelGradeText(s->steelGradeIndex);
        v.trussChordGradeA = lookupWalkingChordGradeA(&s->trussSpecName);
        v.trussWebGrade = lookupWalkingWebGrade(&s->trussSpecName);
        v.trussChordGradeB = lookupWalkingChordGradeB(&s->trussSpecName);
        v.stiffenerLength = int32_t(std::lround(s->stiffenerLength * 1000.0f));
    }
    if (panel.trusses) {
        const auto trusses = panel.trusses->copyWalkingList();
        // The panel's live truss bars, one line each (the objects linked to them are the lifting
        // points, none before they are placed).
        if (s && s->slabType != 2)
            for (const auto& truss : trusses)
                v.trussCount += truss && !truss->removed ? 1 : 0;
        v.trusses.reserve(trusses.size());
        for (const auto& truss : trusses)
            if (truss && !truss->removed)
                v.trusses.push_back({truss->computeLength(-1), truss->specName, 1});
    }
    v.rebars = panelRebarRows(panel, s.get());
    v.outlineLabel = -1;
    if (c.nameFloor)
        makeQualifiedNameOnFloor(*c.nameFloor, panel, false, v.name);
    return v;
}

// The values of the last 16 keys a run met, each found by its key's words (their hash first,
// then every word); a new key takes the place kept longest once all are taken.
template <class Value>
class KeptByWords {
public:
    // The value kept for key, made by make(value) when there is none.
    template <class Make>
    const Value& find(const std::vector<uint32_t>& key, Make&& make)
    {
        // Two words at a time into two sums that do not wait on each other.
        uint64_t hash = 0xCBF29CE484222325ull ^ key.size(), other = 0x84222325CBF29CE4ull;
        size_t i = 0;
        for (; i + 4 <= key.size(); i += 4) {
            hash = (hash ^ (uint64_t(key[i]) << 32 | key[i + 1])) * 0x100000001B3ull;
            other = (other ^ (uint64_t(key[i + 2]) << 32 | key[i + 3])) * 0x100000001B3ull;
        }
        for (; i < key.size(); ++i)
            hash = (hash ^ key[i]) * 0x100000001B3ull;
        hash ^= other * 0x9E3779B97F4A7C15ull;
        for (const Entry& e : entries_)
            if (e.hash == hash && e.key == key)
                return e.value;
        Entry* e = nullptr;
        if (entries_.size() < kEntries) {
            e = &entries_.emplace_back();
        } else {
            e = &entries_[next_];
            next_ = (next_ + 1) % kEntries;
        }
        e->hash = hash;
        e->key = key;
        make(e->value);
        return e->value;
    }

private:
    static constexpr size_t kEntries = 16;
    struct Entry {
        uint64_t hash = 0;
        std::vector<uint32_t> key;
        Value value;
    };
    std::vector<Entry> entries_;
    size_t next_ = 0;
};

// The areas and line lengths of the outlines a run of panels met, by the outlines' exact loops
// (panels of one size repeat them). Only outlines without arc edges are kept: their areas and
// lengths follow from each loop's corners, closed flag and orientation alone, the words compared
// bit for bit.
class OutlineMeasureMemo {
public:
    struct Measures {
        MultiLine::Areas areas;
        std::vector<float> lengths;  // one a line
    };

    const Measures& measure(MultiLine& outline)
    {
        key_.clear();
        auto put = [this](float value) {
            uint32_t word;
            std::memcpy(&word, &value, sizeof word);
            key_.push_back(word);
        };
        bool arcs = false;
        for (const SingleLine& line : outline.lines) {
            key_.push_back(uint32_t(line.vertices.size()));
            key_.push_back(line.closed ? 1u : 0u);
            put(line.orientation.w), put(line.orientation.x), put(line.orientation.y), put(line.orientation.z);
            for (const SingleLine::Vertex& v : line.vertices) {
                arcs = arcs || v.arcValue != 0;
                put(v.x), put(v.y), put(v.z);
            }
            if (arcs)
                break;
        }
        if (arcs) {
            measureInto(outline, arcOutline_);
            return arcOutline_;
        }
        return kept_.find(key_, [&](Measures& m) { measureInto(outline, m); });
    }

private:
    static void measureInto(MultiLine& outline, Measures& m)
    {
        m.areas = outline.getAreas();
        m.lengths.clear();
        for (SingleLine& line : outline.lines)
            m.lengths.push_back(line.getLength());
    }

    std::vector<uint32_t> key_;
    KeptByWords<Measures> kept_;
    Measures arcOutline_;
};

// The identity lists of the panels a run met, by what the lists are made of: the panel thickness
// of the settings, the corners of every loop of the active outline and those of the first loop of
// each chamfer profile the lists take (the same profiles as subPlate::outlineIdentityLists,
// in the same order), the words compared bit for bit. Read under the panel's lock, as the
// lists are (the lock is recursive: a list made here takes it again).
class IdentityMemo {
public:
    const std::vector<uint32_t>& identityOf(const subPlate& panel, float panelThickness)
    {
        auto* self = const_cast<subPlate*>(&panel);
        std::lock_guard<VORN::LightweightMutex> guard(self->lock);
        key_.clear();
        auto put = [this](float value) {
            uint32_t word;
            std::memcpy(&word, &value, sizeof word);
            key_.push_back(word);
        };
        auto putLoop = [&](const SingleLine& line) {
            key_.push_back(uint32_t(line.vertices.size()));
            for (const SingleLine::Vertex& v : line.vertices)
                put(v.x), put(v.y), put(v.z);
        };
        put(panelThickness);
        const MultiLine& active = panel.activeOutline();
        key_.push_back(uint32_t(active.lines.size()));
        for (const SingleLine& line : active.lines)
            putLoop(line);
        for (auto it = panel.profiles.begin(); it != panel.profiles.end(); ++it) {
            const MultiLine* p = it->second.get();
            if (!p || p == panel.outline.get() || p->lines.empty())
                continue;
            bool metBefore = false;
            for (auto earlier = panel.profiles.begin(); earlier != it && !metBefore; ++earlier)
                metBefore = earlier->second.get() == p;
            if (!metBefore) {
                key_.push_back(0xFFFFFFFFu);
                putLoop(p->lines.front());
            }
        }
        return kept_.find(key_, [&](std::vector<uint32_t>& identity) {
            identity = panel.outlineIdentityLists(panelThickness);
        });
    }

private:
    std::vector<uint32_t> key_;
    KeptByWords<std::vector<uint32_t>> kept_;
};

// The values of panelValuesOf into v, whose lists and texts keep their storage from the panel
// gathered into v before (every field is written again). settingsRead names the settings whose
// texts and stiffener length v holds from the panel before (none: null); with the same settings
// they are not made again (the settings, held by the contexts, do not change while the records
// are written).
void panelValuesInto(subPlate& panel, const FloorLayer& floor, const PanelContext& c, SlabPanelValues& v,
                     OutlineMeasureMemo& measureMemo, IdentityMemo& identityMemo,
                     std::vector<std::pair<std::string, int32_t>>& boxTypes, const plateSetting*& settingsRead)
{
    const std::shared_ptr<plateSetting>& s = c.setting;
    const bool settingTextsHeld = s && s.get() == settingsRead;
    MultiLine& outline = panel.baseOutline;
    const float t = panel.thickness;
    MemberInfoValues& info = v.info;
    info.floorText = c.floorText;
    info.startFloor = c.startFloor;
    idTextInto(uint64_t(panel.getUniqueId()), info.idText);
    info.thickness = t;
    // Each loop is triangulated once for all the areas and volumes, and measured once; an outline
    // met before is neither again.
    const OutlineMeasureMemo::Measures& measures = measureMemo.measure(outline);
    const MultiLine::Areas areas = measures.areas;
    info.volumeNet = std::fabs(t) * areas.net;
    info.volumeGross = std::fabs(t) * areas.outer;
    info.volumeNetLarge = std::fabs(t) * areas.netLarge;
    info.volumeGross2 = std::fabs(t) * areas.outer;
    info.outerArea = areas.outer;
    info.netArea = areas.net;
    info.box = recordBoxOf(
        memberBoxInBuilding(panel, panel.mesh ? panel.mesh->getBounds() : VORN::Aabb::BOX_NULL, c.shown, floor));
    if (!settingTextsHeld)
        info.concreteGrade = recordConcreteGradeText(s ? s->concreteGradeIndex : -1);
    if (s)
        info.identity = identityMemo.identityOf(panel, s->panelThickness);
    else
        info.identity = panel.outlineIdentityLists();
    info.concreteVolume = info.volumeNetLarge - panel.embeddedSteelVolume();

    v.hasOutline = true;
    v.cableBoxCount = 0;
    v.waterStopCount = 0;
    boxTypes.clear();
    v.outline.resize(outline.lines.size());
    for (size_t i = 0; i < outline.lines.size(); ++i) {
        SingleLine& line = outline.lines[i];
        OutlineLineValues& l = v.outline[i];
        l.points.clear();
        l.points.reserve(line.vertices.size());
        for (const auto& p : line.vertices)
            l.points.push_back({p.x, p.y, p.z, p.arcValue});
        l.length = measures.lengths[i];
        l.kind = 0;
        l.itemName.clear();
        l.material.clear();
        l.cableBoxHeight = l.cableBoxSizeA = l.cableBoxSizeB = l.cableBoxValue5 = l.cableBoxValue4 = 0;
        l.waterStopSize = 0;
        readOutlineItemKept(line, l, v, boxTypes);
    }
    countByNameInto(boxTypes, v.cableBoxTypes);
    const auto [width, length] = plainExtent(outline);
    v.width = width;
    v.length = length;
    v.rebarIsExEarthquake = false;
    v.trussCount = 0;
    if (settingTextsHeld) {
        // trussSpec, steelGrade, the truss grades and stiffenerLength as the panel before wrote them.
    } else if (s) {
        v.trussSpec = !s->trussSpecName.empty() ? s->trussSpecName : recordTrussTypeText(s->trussTypeIndex);
        v.steelGrade = recordSteelGradeText(s->steelGradeIndex);
        v.trussChordGradeA = lookupWalkingChordGradeA(&s->trussSpecName);
        v.trussWebGrade = lookupWalkingWebGrade(&s->trussSpecName);
        v.trussChordGradeB = lookupWalkingChordGradeB(&s->trussSpecName);
        v.stiffenerLength = int32_t(std::lround(s->stiffenerLength * 1000.0f));
    } else {
        v.trussSpec.clear();
        v.steelGrade.clear();
        v.trussChordGradeA.clear();
        v.trussWebGrade.clear();
        v.trussChordGradeB.clear();
        v.stiffenerLength = 0;
    }
    settingsRead = s.get();
    v.trusses.clear();
    if (panel.trusses) {
        const auto trusses = panel.trusses->copyWalkingList();
        // The panel's live truss bars, one line each (the objects linked to them are the lifting
        // points, none before they are placed).
        if (s && s->slabType != 2)
            for (const auto& truss : trusses)
                v.trussCount += truss && !truss->removed ? 1 : 0;
        v.trusses.reserve(trusses.size());
        for (const auto& truss : trusses)
            if (truss && !truss->removed)
                v.trusses.push_back({truss->computeLength(-1), truss->specName, 1});
    }
    if (s)
        panelRebarRowsKeptInto(panel, *s, v.rebars);
    else
        panelRebarRowsInto(panel, nullptr, true, v.rebars);
    v.outlineLabel = -1;
    if (c.nameFloor)
        makeQualifiedNameOnFloor(*c.nameFloor, panel, false, v.name);
    else
        v.name.clear();
}

// What a run's record builder starts with: room for most panel records at once (a builder that
// runs out grows as ever, and keeps its room for the run's next records).
constexpr size_t kScratchRecordRoom = 4096;

}  // namespace

SlabPanelValues slabPanelValues(subPlate& panel, FloorLayer& floor)
{
    PanelContext c;
    readPanelContext(panel, floor, c, nullptr);
    return panelValuesOf(panel, floor, c);
}

namespace {

// How many members ahead a pass over the slab panels asks for the panel objects.
constexpr size_t kPanelObjectAhead = 4;

// Asks for every line of the slab panel object of member `k` (if it is one): its fields lie over
// some 35 lines, most of which the passes over the panels read (identifier, flags, owner, name
// and number, outline, settings, bar groups), each line a wait on memory. Reads only.
void prefetchPanelObject(const std::vector<ExportedMember>& members, size_t k)
{
    if (k >= members.size())
        return;
    const ExportedMember& m = members[k];
    if (m.kind != BuildingRecordSet::kSlabPanels || m.reverseModel)
        return;
    const char* object = reinterpret_cast<const char*>(static_cast<const subPlate*>(m.object));
    for (size_t at = 0; at < sizeof(subPlate); at += 64)
        prefetchLine(object + at);
}

// The panels lie apart in memory, and a panel's values wait on the first read of its outline's
// corners: while member `k` is written, the outlines of the next slab panels are asked for ahead
// in steps of one read each (four members ahead where the panel keeps its outline, three ahead
// the outline's line list, two ahead its lines, one ahead their corners), so each step reads
// what the step before fetched. Reads only.
void prefetchPanelOutlines(const std::vector<ExportedMember>& members, size_t k)
{
    constexpr size_t kLinesAhead = 4;  // the outline and the first openings
    auto panelAt = [&members](size_t i) -> const subPlate* {
        if (i >= members.size())
            return nullptr;
        const ExportedMember& m = members[i];
        return m.kind == BuildingRecordSet::kSlabPanels && !m.reverseModel ? static_cast<const subPlate*>(m.object)
                                                                           : nullptr;
    };
    // (The panel holds its base outline by reference, stored next to the edited outline.)
    prefetchPanelObject(members, k + kPanelObjectAhead);
    if (const subPlate* panel = panelAt(k + 4))
        prefetchLine(reinterpret_cast<const char*>(&panel->editedOutline));
    if (const subPlate* panel = panelAt(k + 3))
        prefetchLine(reinterpret_cast<const char*>(&panel->baseOutline.lines));
    if (const subPlate* panel = panelAt(k + 2)) {
        // The first fields the values read: thickness, body mesh, own setting.
        prefetchLine(reinterpret_cast<const char*>(&panel->thickness));
        prefetchLine(reinterpret_cast<const char*>(&panel->mesh));
        prefetchLine(reinterpret_cast<const char*>(&panel->ownSetting));
        // Each line's fields (orientation, closed flag, kind, names) lie over three or four
        // cache lines of the list.
        const SingleLineList& lines = panel->baseOutline.lines;
        for (size_t i = 0; i < lines.size() && i < kLinesAhead; ++i) {
            const char* line = reinterpret_cast<const char*>(&lines[i]);
            for (size_t at = 0; at < sizeof(SingleLine); at += 64)
                prefetchLine(line + at);
            prefetchLine(line + sizeof(SingleLine) - 1);
        }
    }
    if (const subPlate* panel = panelAt(k + 1)) {
        if (const MoveableMesh* mesh = panel->mesh.get())
            prefetchLine(reinterpret_cast<const char*>(mesh));
        const SingleLineList& lines = panel->baseOutline.lines;
        for (size_t i = 0; i < lines.size() && i < kLinesAhead; ++i)
            prefetchVertices(lines[i]);
    }
}

// A slab panel's record built ahead of its turn: the finished builder, its root and its name, or
// what building it raised (raised again at the panel's turn).
struct BuiltPanelRecord {
    size_t member = 0;
    PanelContext context;
    std::unique_ptr<flatbuffers::FlatBufferBuilder> builder;  // EachPanel
    FinishedRecordCopy copy;                                   // Kept
    uint32_t root = 0;
    std::string name;
    std::exception_ptr error;
};

// Whether a panel's record can be built on a worker: none of its truss bars waits for a rebuild.
// A rebuild that reading them starts takes out lifting points off the bar only on the application
// thread, so such a panel is written there at its turn, as before.
bool panelReadsOnly(const subPlate& panel)
{
    if (!panel.trusses)
        return true;
    for (const auto& truss : panel.trusses->copyWalkingList())
        if (truss && truss->dirty.load(std::memory_order_acquire))
            return false;
    return true;
}

// The records of the plain slab panels whose values only read the model, built on the program's
// workers and the calling thread in runs of consecutive panels, each panel into its own builder.
// What the values take from outside each panel is read here first, in the members' order.
// The Kept form's records are copied into the blocks of `copiers` (one a run).
std::vector<BuiltPanelRecord> buildPanelRecordsAhead(const std::vector<ExportedMember>& members, PanelRecordReads reads,
                                                     std::vector<FinishedRecordCopier>& copiers)
{
    const bool kept = reads == PanelRecordReads::Kept;
    std::vector<BuiltPanelRecord> built;
    built.reserve(members.size());
    RegionReads region;
    for (size_t k = 0; k < members.size(); ++k) {
        const ExportedMember& m = members[k];
        prefetchPanelObject(members, k + kPanelObjectAhead);
        if (m.reverseModel || m.kind != BuildingRecordSet::kSlabPanels)
            continue;
        const auto& panel = static_cast<const subPlate&>(*m.object);
        if (!panelReadsOnly(panel))
            continue;
        BuiltPanelRecord r;
        r.member = k;
        const bool sameFloor = !built.empty() && members[built.back().member].floor == m.floor;
        if (kept)
            readPanelContextKept(static_cast<subPlate&>(*m.object), *m.floor, r.context,
                                 sameFloor ? &built.back().context : nullptr, region);
        else
            readPanelContext(static_cast<subPlate&>(*m.object), *m.floor, r.context,
                             sameFloor ? &built.back().context : nullptr);
        built.push_back(std::move(r));
    }
    const ThreadPool* pool = ThreadPool::getSingletonPtr();
    // One thread a processor: the calling thread and as many workers as the other processors.
    const int threads = pool ? std::min(pool->workerCount() + 1, allowedProcessorCount()) : 1;
    // A few long runs a thread: the threads keep to panels apart, mostly of other regions and
    // floors, whose owners and settings they then do not share.
    const size_t perRun = std::max<size_t>(16, built.size() / (4 * size_t(threads)) + 1);
    const size_t runs = (built.size() + perRun - 1) / perRun;
    copiers.resize(runs);
    runWorkerRuns(runs, threads, [&](size_t run) {
        const size_t end = std::min(built.size(), (run + 1) * perRun);
        // The run's panels are gathered one after another into these values.
        SlabPanelValues values;
        OutlineMeasureMemo measureMemo;
        IdentityMemo identityMemo;
        std::vector<std::pair<std::string, int32_t>> boxTypes;
        // Each record is built in this builder, whose buffer the run keeps warm, and its finished
        // bytes copied out.
        std::unique_ptr<flatbuffers::FlatBufferBuilder> scratch;
        FinishedRecordCopier& copier = copiers[run];
        const plateSetting* settingsRead = nullptr;
        for (size_t i = run * perRun; i < end; ++i) {
            BuiltPanelRecord& r = built[i];
            const ExportedMember& m = members[r.member];
            prefetchPanelOutlines(members, r.member);
            try {
                auto& panel = static_cast<subPlate&>(*m.object);
                if (kept) {
                    panelValuesInto(panel, *m.floor, r.context, values, measureMemo, identityMemo, boxTypes,
                                    settingsRead);
                    if (scratch)
                        scratch->Clear();
                    else
                        scratch = makeRecordBuilder(kScratchRecordRoom);
                    r.root = writeSlabPanelRecord(*scratch, values);
                    r.copy = copier.copy(*scratch);
                    r.name = values.info.idText;
                } else {
                    const SlabPanelValues v = panelValuesOf(panel, *m.floor, r.context);
                    auto builder = makeRecordBuilder();
                    r.root = writeSlabPanelRecord(*builder, v);
                    r.builder = std::move(builder);
                    r.name = v.info.idText;
                }
            } catch (...) {
                r.error = std::current_exception();
                // A panel that failed part way leaves no values to the next.
                values = SlabPanelValues{};
                settingsRead = nullptr;
            }
        }
    });
    return built;
}

}  // namespace

void giveSharedIdsFreshOnesByMap(const std::vector<ExportedMember>& members, const std::function<int64_t()>& nextId)
{
    std::map<int64_t, std::vector<BaseObject*>> byId;
    for (const ExportedMember& m : members)
        byId[m.object->getUniqueId()].push_back(m.object);
    std::set<int64_t> issued;
    for (auto& [id, holders] : byId) {
        if (holders.size() < 2)
            continue;
        for (BaseObject* holder : holders) {
            int64_t fresh = 0;
            do
                fresh = nextId();
            while (fresh == 0 || byId.count(fresh) || issued.count(fresh));
            issued.insert(fresh);
            holder->uniqueId = fresh;
        }
    }
}

void giveSharedIdsFreshOnes(const std::vector<ExportedMember>& members, const std::function<int64_t()>& nextId)
{
    // Each member's identifier with its place, sorted: the holders of an identifier lie side by
    // side in the members' order.
    std::vector<std::pair<int64_t, size_t>> ids;
    ids.reserve(members.size());
    // (The members lie apart in memory: the identifiers a few members ahead are asked for early.)
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < members.size(); ++i) {
        if (i + kAhead < members.size())
            prefetchLine(reinterpret_cast<const char*>(&members[i + kAhead].object->uniqueId));
        ids.emplace_back(members[i].object->getUniqueId(), i);
    }
    // Members are mostly listed in the order their identifiers were issued: then they are in order.
    if (!std::is_sorted(ids.begin(), ids.end()))
        std::sort(ids.begin(), ids.end());
    const auto sameId = [](const auto& a, const auto& b) { return a.first == b.first; };
    if (std::adjacent_find(ids.begin(), ids.end(), sameId) == ids.end())
        return;
    const auto held = [&ids](int64_t id) {
        const auto at = std::lower_bound(ids.begin(), ids.end(), id, [](const auto& e, int64_t v) { return e.first < v; });
        return at != ids.end() && at->first == id;
    };
    std::set<int64_t> issued;
    for (size_t a = 0, b = 0; a < ids.size(); a = b) {
        b = a + 1;
        while (b < ids.size() && ids[b].first == ids[a].first)
            ++b;
        if (b - a < 2)
            continue;
        for (size_t k = a; k < b; ++k) {
            int64_t fresh = 0;
            do
                fresh = nextId();
            while (fresh == 0 || held(fresh) || issued.count(fresh));
            issued.insert(fresh);
            members[ids[k].second].object->uniqueId = fresh;
        }
    }
}

void writeBuildingRecords(BuildingRecord& building, BuildingRecordSet& records, std::vector<PictureEntry>& pictures)
{
    writeBuildingRecords(building, records, pictures, PanelRecordReads::Kept);
}

void writeBuildingRecords(BuildingRecord& building, BuildingRecordSet& records, std::vector<PictureEntry>& pictures,
                          PanelRecordReads reads)
{
    const std::vector<ExportedMember> members = collectExportedMembers(building);

    // Members sharing an identifier all get fresh ones.
    giveSharedIdsFreshOnes(members, newUniqueId);

    std::vector<FinishedRecordCopier> copiers;
    std::vector<BuiltPanelRecord> built = buildPanelRecordsAhead(members, reads, copiers);
    for (FinishedRecordCopier& copier : copiers)
        records.keepCopyBlocks(copier);
    size_t nextBuilt = 0;
    for (size_t k = 0; k < members.size(); ++k) {
        const ExportedMember& m = members[k];
        if (nextBuilt < built.size() && built[nextBuilt].member == k) {
            BuiltPanelRecord& r = built[nextBuilt++];
            if (r.error)
                std::rethrow_exception(r.error);
            if (r.builder)
                records.addBuilt(m.kind, std::move(r.name), std::move(r.builder), r.root);
            else
                records.addCopied(m.kind, std::move(r.name), std::move(r.copy), r.root);
            continue;
        }
        prefetchPanelOutlines(members, k);
        if (m.reverseModel) {
            writeReverseModelRecord(*m.object, *m.floor, records, pictures);
            continue;
        }
        if (m.kind == BuildingRecordSet::kSlabPanels) {
            // Named by the identifier text its values hold.
            const SlabPanelValues v = slabPanelValues(static_cast<subPlate&>(*m.object), *m.floor);
            records.add(m.kind, v.info.idText, [&](flatbuffers::FlatBufferBuilder& b) { return writeSlabPanelRecord(b, v); });
            continue;
        }
        const std::string name = idText(uint64_t(m.object->getUniqueId()));
        switch (m.kind) {
        case BuildingRecordSet::kBeams: {
            auto& beam = static_cast<Beam2&>(*m.object);
            ComponentValues v = componentValues(beam, *m.floor, boxInBuilding(beam, beam.mesh->getBounds(), *m.floor),
                                                beam.makeIdData(), false);
            const BeamSheetSnapshot snapshot = buildBeamSheetSnapshot(beam);
            v.info.concreteGrade = recordConcreteGradeText(beam.setting ? beam.setting->mConcrete_Intensity : -1);
            for (const BeamRebarTableRow& row : snapshot.barRows)
                if (row.firstBar)
                    v.rebars.push_back(barEntryRow(*row.firstBar, row.category, row.lineIndex, row.count,
                                                   row.categoryName, row.scheduleName, row.grade));
            for (BeamAccessoryRecord& part : buildBeamAccessoryList(beam, snapshot.plateRows))
                v.parts.push_back({part.code, std::move(part.name), part.count, std::move(part.description)});
            records.add(m.kind, name, [&](flatbuffers::FlatBufferBuilder& b) { return writeComponentRecord(b, v); });
            break;
        }
        case BuildingRecordSet::kColumns: {
            auto& column = static_cast<Column2&>(*m.object);
            ComponentValues v = componentValues(column, *m.floor, boxInBuilding(column, column.mesh->getBounds(), *m.floor),
                                                column.makeIdData(0), false);
            column.collectRebarStatistics();
            v.info.concreteGrade = recordConcreteGradeText(column.getSetting().concreteGrade());
            v.rebars = groupRecordRows(column.rebarGroupRecords);
            v.parts = partRows(column.listEmbeddedParts());
            records.add(m.kind, name, [&](flatbuffers::FlatBufferBuilder& b) { return writeComponentRecord(b, v); });
            break;
        }
        case BuildingRecordSet::kStairs: {
            auto& flight = static_cast<subStairStair&>(*m.object);
            ComponentValues v =
                componentValues(flight, *m.floor, boxInBuilding(flight, flight.meshData->getBounds(), *m.floor), nullptr, false);
            flight.prepareDrawingData();
            const stairSetting* setting = flight.getStairSetting();
            v.info.concreteGrade = recordConcreteGradeText(setting ? setting->concreteIntensity : -1);
            v.steelGrade = recordSteelGradeText(setting ? setting->rebarIntensity : -1);
            v.rebars = groupRecordRows(flight.drawingData.schedule);
            std::vector<EmbeddedPartEntry> parts;
            v.parts = partRows(flight.collectEmbeddedParts(parts));
            records.add(m.kind, name, [&](flatbuffers::FlatBufferBuilder& b) { return writeComponentRecord(b, v); });
            break;
        }
        case BuildingRecordSet::kWalls: {
            auto& wall = static_cast<Wall_prefab3D&>(*m.object);
            wall.collectRebarStatistics(false);
            ComponentValues v =
                componentValues(wall, *m.floor, memberBoxInBuilding(wall, wallBodyBox(wall), wall.getWorldBounds(false, ~0u), *m.floor),
                                wall.makeIdData(), true);
            wall.collectRebarStatistics(true);
            const subwall_mainSetting* setting = wall.mainSetting.get();
            v.info.concreteGrade = recordConcreteGradeText(setting ? setting->concrete_Intensity : -1);
            v.steelGrade = recordSteelGradeText(setting ? setting->rebar_Intensity : -1);
            v.rebars = groupRecordRows(wall.statistics.barRows);
            v.parts = partRows(wall.collectEmbeddedPartList());
            // Built-in items whose catalogue type is 0, counted by name.
            std::vector<std::pair<std::string, int32_t>> items;
            for (const auto& item : wall.buildIns)
                if (item)
                    if (const auto property = getWallBuildInProperty(item->name); property && property->type == 0)
                        items.emplace_back(item->name, 1);
            v.itemTypes = countByName(items);
            records.add(m.kind, name, [&](flatbuffers::FlatBufferBuilder& b) { return writeComponentRecord(b, v); });
            break;
        }
        default: break;
        }
    }
}

}  // namespace zel
