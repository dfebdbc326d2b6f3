#include "building/ModelArchive.h"

#include <cassert>
#include <exception>
#include <map>
#include <string>
#include <string_view>

#include "catalogue/Beam2D_Data.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "catalogue/WalkingRebarProperty.h"
#include "catalogue/WaterStopProperty2.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "layout/LayoutManager.h"
#include "model/ObjectManager.h"
#include "model/OldSettingRecords.h"
#include "wallpart/SubWallSettingManager.h"

namespace zel {

namespace {

// A settings-library block between its two tags, with the version from which archives hold it.
struct LibraryBlock {
    const char* start;
    const char* end;
    int kind;
    int32_t sinceVersion;
};

constexpr LibraryBlock kBlocksBeforeReferences[] = {
    {"[WallBuildInManage::start]", "[WallBuildInManage::end]", kPropertyWallBuildIn, 293},
    {"[GroutSleeveManage::start]", "[GroutSleeveManage::end]", kPropertyGroutSleeve, 296},
    {"[Column2DManager2::start]", "[Column2DManager2::end]", kPropertyColumnSection, 322},
    {"[Beam2DManager2::start]", "[Beam2DManager2::end]", kPropertyBeamSection, 328},
    {"[RingPropertyManager::start]", "[RingPropertyManager::end]", kPropertyRingRebar, 329},
    {"[WalkingPropertyManager::start]", "[WalkingPropertyManager::end]", kPropertyWalkingRebar, 348},
    {"[BeamBuildInManage::start]", "[BeamBuildInManage::end]", kPropertyBeamBuildIn, 354},
    {"[SteelPipeWalkingManager::start]", "[SteelPipeWalkingManager::end]", kPropertySteelPipeWalking, 428},
};

constexpr LibraryBlock kBlocksAfterObjects[] = {
    {"[PT_CableBox::start]", "[PT_CableBox::end]", kPropertyCableBox, 405},
    {"[PT_WaterStop::start]", "[PT_WaterStop::end]", kPropertyWaterStop, 405},
};

constexpr const char* kCableBoxStart = "[CableBoxManage::start]";
constexpr const char* kCableBoxEnd = "[CableBoxManage::end]";
constexpr const char* kLayoutStart = "[LayeroutManager::start]";
constexpr const char* kLayoutEnd = "[LayeroutManager::end]";
constexpr const char* kSubWallStart = "[SubWallSettingManager::start]";
constexpr const char* kSubWallEnd = "[SubWallSettingManager::end]";
constexpr const char* kObjectsStart = "[ObjectManager::start]";
constexpr const char* kObjectsEnd = "[ObjectManager::end]";

// Old lists hold entries of their own version; 405 moved them into the libraries.
constexpr int32_t kLibraryTypesVersion = 405;

// A section tag must be the expected text: a different one means the bytes are not what this
// reader thinks they are, and reading on would only misinterpret them.
void expectTag(Loader& loader, std::string_view tag)
{
    if (!loader.readTag(tag))
        throw LoaderError();
}

void seekTagOrThrow(Loader& loader, std::string_view tag)
{
    if (!loader.seekTag(tag))
        throw LoaderError();
}

// name, material, five integers; v < 405 updates the library's cable-box types.
void readCableBoxList(Loader& loader)
{
    int32_t version = 0;
    int32_t count = 0;
    loader.readIntOrThrow(version);
    loader.readCountOrThrow(count, 7);
    for (int32_t i = 0; i < count; ++i) {
        std::string name, material;
        int32_t values[5];
        loader.readStringOrThrow(name).readStringOrThrow(material);
        for (int32_t& v : values)
            loader.readIntOrThrow(v);
        if (version >= kLibraryTypesVersion)
            continue;
        if (auto record = getOrCreateCableBoxProperty(name)) {
            record->materialQuality = material;
            record->width = values[0];
            record->length = values[1];
            record->height = values[2];
            record->locknutCount = values[3];
            record->locknutDiameter = values[4];
        }
    }
}

// name, material, two integers; v < 405 updates the library's water-stop types.
void readWaterStopList(Loader& loader)
{
    int32_t version = 0;
    int32_t count = 0;
    loader.readIntOrThrow(version);
    loader.readCountOrThrow(count, 4);
    for (int32_t i = 0; i < count; ++i) {
        std::string name, material;
        int32_t values[2];
        loader.readStringOrThrow(name).readStringOrThrow(material);
        for (int32_t& v : values)
            loader.readIntOrThrow(v);
        if (version >= kLibraryTypesVersion)
            continue;
        if (auto record = getOrCreateWaterStopProperty(name)) {
            record->materialQuality = material;
            record->diameter = values[0];
            record->height = values[1];
        }
    }
}

void readOldColumnSettings(Loader& loader, int32_t version)
{
    if (version < 188)
        return;
    int32_t count = 0;
    loader.readCountOrThrow(count);
    for (int32_t i = 0; i < count; ++i)
        readOldColumnSettingRecord(loader, version);
}

void readOldHoopSettings(Loader& loader, int32_t version)
{
    if (version < 188)
        return;
    int32_t count = 0;
    loader.readCountOrThrow(count);
    for (int32_t i = 0; i < count; ++i)
        readOldHoopSettingRecord(loader, version);
}

// Ring records of archives 212-328: eight floats and a name each, fed through the bounded
// setters of a fresh record so that values out of range keep the presets.
void readOldRingSettings(Loader& loader)
{
    expectTag(loader, "[RingSettingManager::start]");
    int64_t count = 0;
    loader.readCountOrThrow(count, 9);
    for (int64_t i = 0; i < count; ++i) {
        float v[8];
        for (float& value : v)
            loader.readFloatOrThrow(value);
        std::string name;
        loader.readStringOrThrow(name);

        RingRebarProperty fresh;
        fresh.setParam4(v[0] * 0.5f);
        fresh.setParam5(v[1] * 0.5f);
        fresh.setParam6(v[2] * 2.0f);
        fresh.setParam1(v[3]);
        fresh.setParam7(v[4]);
        fresh.setParam8(v[5]);
        fresh.setParam9(v[6]);
        fresh.setParam10(v[7]);
        if (auto record = getOrCreateRingRebarProperty(name))
            record->copyValuesFrom(fresh);
    }
    expectTag(loader, "[RingSettingManager::end]");
}

// Truss types of archives 242-347, converted into the walking-bar library.
void readOldWalkingTypes(Loader& loader)
{
    int32_t ignored = 0;
    int32_t count = 0;
    loader.readIntOrThrow(ignored);
    loader.readCountOrThrow(count, 9);
    PropertyLibrary& library = getPropertyLibrary(kPropertyWalkingRebar);
    library.clear();
    for (int32_t i = 0; i < count; ++i) {
        WalkingReinforceType type = makeWalkingReinforceType();
        type.read(loader);
        if (auto record = std::dynamic_pointer_cast<WalkingRebarProperty>(library.getOrCreate(type.name)))
            record->takeOver(type);
    }
}

// What a merge made of the file's records, per kind: the names given to records whose names
// were taken. The values kept after the libraries follow their records under those names.
using MergedNames = std::map<int, std::map<std::string, std::string>>;

void readLibraryBlock(Loader& loader, const LibraryBlock& block, ProjectLoadMode mode, MergedNames& merged)
{
    expectTag(loader, block.start);
    PropertyLibrary& library = getPropertyLibrary(block.kind);
    if (mode == kProjectMerge) {
        for (auto& [fileName, givenName] : library.loadMerging(loader))
            merged[block.kind].emplace(std::move(fileName), std::move(givenName));
    } else {
        library.load(loader);
    }
    expectTag(loader, block.end);
}

void writeLibraryBlock(ArchiveWriter& writer, const LibraryBlock& block)
{
    writer.writeString(block.start);
    getPropertyLibrary(block.kind).save(writer);
    writer.writeString(block.end);
}

// Values of settings records that the records' own bytes have no room for, in one tagged block
// after everything else of the archive, where readers of the sections above stop: per record
// its kind, its name and the values. Only records holding a value other than the default are
// written, and no block at all when there is none.
constexpr const char* kRecordExtrasTag = "[PropertyExtras]";

// Visits the records that hold such values: (kind, record).
template <class Visit>
void forEachRecordWithExtras(Visit&& visit)
{
    for (const auto& record : getPropertyLibrary(kPropertyBeamBuildIn).snapshot())
        if (const auto* r = dynamic_cast<const BeamBuildInProperty*>(record.get()); r && r->tieHoleDirection != 0)
            visit(kPropertyBeamBuildIn, *record);
    for (int kind : {kPropertyWalkingRebar, kPropertySteelPipeWalking})
        for (const auto& record : getPropertyLibrary(kind).snapshot())
            if (const auto* r = dynamic_cast<const WalkingRebarProperty*>(record.get());
                r && (r->topMode != 0 || r->sideMode != 0 || r->bottomMode != 0))
                visit(kind, *record);
    // Last, so that a reader that knows only the kinds above has read all of those first.
    for (const auto& record : getPropertyLibrary(kPropertyBeamSection).snapshot())
        if (const auto* r = dynamic_cast<const Beam2D_Data*>(record.get()); r && r->madeBySearch)
            visit(kPropertyBeamSection, *record);
}

void writeRecordExtras(ArchiveWriter& writer)
{
    int32_t count = 0;
    forEachRecordWithExtras([&](int, const propertyBase&) { ++count; });
    if (count == 0)
        return;
    ArchiveWriter block;
    block.writeString(kRecordExtrasTag);
    block.writeInt(count);
    forEachRecordWithExtras([&](int kind, const propertyBase& record) {
        block.writeInt(kind);
        block.writeString(record.name);
        if (kind == kPropertyBeamBuildIn) {
            block.writeInt(static_cast<const BeamBuildInProperty&>(record).tieHoleDirection);
            return;
        }
        if (kind == kPropertyBeamSection) {
            block.writeInt(1);  // made by a search
            return;
        }
        const auto& r = static_cast<const WalkingRebarProperty&>(record);
        block.writeInt(r.topMode);
        block.writeInt(r.sideMode);
        block.writeInt(r.bottomMode);
    });
    writer.writeBlock(block);
}

// The block's tag, read past in `block`; empty when the block has none.
std::string trailingBlockTag(Loader& block)
{
    std::string tag;
    if (block.streamFormatFlag() || !block.readString(tag))
        return {};
    return tag;
}

// The record-extras block behind its tag. Never raises: a short block, an unknown kind and a name
// of no record are passed over; the values read before stay. In a merge (`merged` given) a name is
// the file's: a record the merge renamed takes its values under its new name, and the open
// project's record of that name is left alone.
void readRecordExtras(Loader& block, const MergedNames* merged)
{
    int32_t count = 0;
    if (!block.readInt(count))
        return;
    for (int32_t i = 0; i < count; ++i) {
        int32_t kind = 0;
        std::string name;
        if (!block.readInt(kind) || !block.readString(name))
            return;
        if (merged)
            if (const auto renamed = merged->find(kind); renamed != merged->end())
                if (const auto it = renamed->second.find(name); it != renamed->second.end())
                    name = it->second;
        if (kind == kPropertyBeamBuildIn) {
            int32_t direction = 0;
            if (!block.readInt(direction))
                return;
            if (auto r = std::dynamic_pointer_cast<BeamBuildInProperty>(getPropertyLibrary(kind).find(name));
                r && (direction == 0 || direction == 1))
                r->tieHoleDirection = direction;
        } else if (kind == kPropertyBeamSection) {
            int32_t bySearch = 0;
            if (!block.readInt(bySearch))
                return;
            if (auto r = std::dynamic_pointer_cast<Beam2D_Data>(getPropertyLibrary(kind).find(name)))
                r->madeBySearch = bySearch == 1;
        } else if (kind == kPropertyWalkingRebar || kind == kPropertySteelPipeWalking) {
            int32_t modes[3] = {};
            for (int32_t& mode : modes)
                if (!block.readInt(mode))
                    return;
            if (auto r = std::dynamic_pointer_cast<WalkingRebarProperty>(getPropertyLibrary(kind).find(name))) {
                r->topMode = modes[0];
                r->sideMode = modes[1];
                r->bottomMode = modes[2];
            }
        } else {
            return;
        }
    }
}

// The sections behind the version, in their order; raises LoaderError on any fault.
ModelArchiveStatus readSections(Loader& loader, int32_t n, ProjectLoadMode mode, ModelArchiveState& state)
{
    const bool merging = mode == kProjectMerge;
    MergedNames merged;

    // 3: work phase. A missing one keeps the phase; the tag that should follow then fails.
    int32_t phase = 0;
    if (loader.readInt(phase)) {
        if (phase < 0 || phase > 4)
            throw LoaderError();
        if (!merging)
            state.workPhase = phase;
    }

    // 4-9: old cable-box list and the drawing layouts (untagged before 164).
    if (n >= 125) {
        const bool tagged = n >= 164;
        if (tagged)
            expectTag(loader, kCableBoxStart);
        readCableBoxList(loader);
        if (tagged)
            expectTag(loader, kCableBoxEnd);
        if (merging) {
            // The open project's layouts stay; the file's are skipped unread.
            seekTagOrThrow(loader, kLayoutEnd);
        } else {
            if (tagged)
                expectTag(loader, kLayoutStart);
            LayoutManager::getSingleton().loadProject(loader, true, true, true);
            if (tagged)
                expectTag(loader, kLayoutEnd);
        }
    }

    // 10-17: settings libraries.
    for (const LibraryBlock& block : kBlocksBeforeReferences)
        if (n >= block.sinceVersion)
            readLibraryBlock(loader, block, mode, merged);

    // 18: reference drawings and wall-part settings.
    if (n >= 225) {
        expectTag(loader, kSubWallStart);
        SubWallSettingManager::getSingleton().load(loader, n);
        expectTag(loader, kSubWallEnd);
    }

    // Old beam, column and hoop settings.
    if (n >= 195 && n <= 327) {
        expectTag(loader, "[BeamSettingManager::start]");
        if (n <= 321) {
            seekTagOrThrow(loader, "[Column2DManager::start]");
            readOldColumnSettings(loader, n);
        }
        seekTagOrThrow(loader, "[HoopManager::start]");
        readOldHoopSettings(loader, n);
        seekTagOrThrow(loader, "[HoopManager::end]");
    }
    if (n >= 212 && n <= 328)
        readOldRingSettings(loader);

    // 19: reserved word.
    if (n >= 209) {
        int32_t reserved = 0;
        loader.readIntOrThrow(reserved);
    }

    // 20: model objects. The sheets of the reverse modelling are relinked once the appended
    // blocks were read.
    if (n >= 164) {
        expectTag(loader, kObjectsStart);
        ObjectManager& objects = ObjectManager::getSingleton();
        struct Trails {
            ObjectManager& objects;
            explicit Trails(ObjectManager& o) : objects(o) { objects.reverseBuildingTrails = true; }
            ~Trails() { objects.reverseBuildingTrails = false; }
        } trails(objects);
        if (objects.readProject(loader, n, mode) == 0)
            return ModelArchiveStatus::ObjectsFailed;
        expectTag(loader, kObjectsEnd);
    }
    if (n >= 188 && n <= 194) {
        readOldColumnSettings(loader, n);
        readOldHoopSettings(loader, n);
    }
    if (n >= 242 && n <= 347)
        readOldWalkingTypes(loader);

    // 21: old water-stop list.
    if (n >= 264)
        readWaterStopList(loader);

    // 22-23: cable-box and water-stop libraries.
    for (const LibraryBlock& block : kBlocksAfterObjects)
        if (n >= block.sinceVersion)
            readLibraryBlock(loader, block, mode, merged);

    // The appended blocks, each a string led by its tag, in any order; reading stops at anything
    // else. A merge gives a renamed record's values to its new name and brings the structural model
    // only.
    std::string reverseBuilding;
    bool withReverseBuilding = false;
    while (!loader.atEnd()) {
        std::string bytes;
        if (!loader.readString(bytes))
            break;
        Loader block(bytes);
        const std::string tag = trailingBlockTag(block);
        if (tag == kRecordExtrasTag) {
            readRecordExtras(block, merging ? &merged : nullptr);
        } else if (tag == ObjectManager::kReverseBuildingTag) {
            reverseBuilding = std::move(bytes);
            withReverseBuilding = true;
        } else {
            break;
        }
    }
    if (!merging && n >= 164)
        ObjectManager::getSingleton().finishReverseBuilding(withReverseBuilding ? &reverseBuilding : nullptr, n);

    return ModelArchiveStatus::Ok;
}

}  // namespace

void writeModelArchive(ArchiveWriter& writer, int32_t workPhase, int objectSaveMode)
{
    // 1 (the format flag) comes from the writer's construction.
    writer.writeInt(kArchiveVersion);
    writer.writeInt(workPhase);

    writer.writeString(kCableBoxStart);
    writer.writeInt(kArchiveVersion);  // the old list is always written empty
    writer.writeInt(0);
    writer.writeString(kCableBoxEnd);

    writer.writeString(kLayoutStart);
    LayoutManager::getSingleton().saveProject(writer);
    writer.writeString(kLayoutEnd);

    for (const LibraryBlock& block : kBlocksBeforeReferences)
        writeLibraryBlock(writer, block);

    writer.writeString(kSubWallStart);
    if (const SubWallSettingManager* subWalls = SubWallSettingManager::getSingletonPtr())
        subWalls->save(writer);
    else
        SubWallSettingManager::writeLists(writer, {});
    writer.writeString(kSubWallEnd);

    writer.writeInt(0);  // reserved word

    writer.writeString(kObjectsStart);
    ObjectManager::getSingleton().saveProject(writer, objectSaveMode);
    writer.writeString(kObjectsEnd);

    writer.writeInt(kArchiveVersion);  // old water-stop list, empty
    writer.writeInt(0);

    for (const LibraryBlock& block : kBlocksAfterObjects)
        writeLibraryBlock(writer, block);
    // Readers of the former layout stop behind the record extras: the reverse models come last.
    writeRecordExtras(writer);
    ObjectManager::getSingleton().saveReverseBuilding(writer, objectSaveMode);
}

ModelArchiveStatus readModelArchive(Loader& loader, ProjectLoadMode mode, ModelArchiveState& state)
{
    assert(ObjectManager::getSingletonPtr() && LayoutManager::getSingletonPtr());
    int32_t version = 0;
    if (!loader.readInt(version))
        return ModelArchiveStatus::NoVersion;
    if (version > kNewestReadableVersion)
        return ModelArchiveStatus::TooNew;
    if (mode == kProjectMerge && version < kOldestMergeableVersion)
        return ModelArchiveStatus::TooOldToMerge;
    if (mode == kProjectOpen)
        state.projectVersion = version;

    // The settings libraries are replaced section by section; a file that turns out damaged
    // further on must not leave them half replaced, so their state before the read comes back.
    const PropertyLibraryState librariesBefore = saveLibraryState();
    ModelArchiveStatus status = ModelArchiveStatus::Damaged;
    try {
        status = readSections(loader, version, mode, state);
    } catch (const LoaderError&) {
        status = ModelArchiveStatus::Damaged;
    } catch (const std::exception&) {
        // Whatever a section's reader raised on outside bytes, the load fails instead of the program.
        status = ModelArchiveStatus::Damaged;
    }
    if (status != ModelArchiveStatus::Ok)
        restoreLibraryState(librariesBefore);
    return status;
}

}  // namespace zel
