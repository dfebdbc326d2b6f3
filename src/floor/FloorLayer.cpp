#include "floor/FloorLayer.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/MergedDuplicateLayer.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "ui/LogBase.h"

namespace zel {

namespace {
const ObjectFactoryRegistration registration(FloorLayer::kTypeFlag,
                                             [] { return std::static_pointer_cast<BaseObject>(makeObject<FloorLayer>()); });
}

FloorLayer::FloorLayer() : search(std::make_shared<BPCSearch>()) {}

void FloorLayer::showDuplicateLayers(bool show)
{
    for (const auto& child : getChildren())
        if (child->getTypeFlag() == MergedDuplicateLayer::kTypeFlag && !child->isRemoved())
            child->setVisible(show);
}

const uint32_t& FloorLayer::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

void FloorLayer::saveBody(ArchiveWriter& writer) const
{
    BaseObject::save(writer);
    writer.writeFloat(storeyHeight);
    const std::vector<std::shared_ptr<BaseObject>> list = getChildren();
    writer.writeVarint(int64_t(list.size() + keptRecords.size()));
    size_t kept = 0;
    for (size_t i = 0; i <= list.size(); ++i) {
        while (kept < keptRecords.size() && keptRecords[kept].position == i) {
            writer.writeWord32(keptRecords[kept].typeFlag);
            writer.writeString(keptRecords[kept].bytes);
            ++kept;
        }
        if (i == list.size())
            break;
        ArchiveWriter block;
        list[i]->save(block);
        writer.writeWord32(list[i]->getTypeFlag());
        writer.writeBlock(block);
    }
    for (; kept < keptRecords.size(); ++kept) {
        writer.writeWord32(keptRecords[kept].typeFlag);
        writer.writeString(keptRecords[kept].bytes);
    }
}

void FloorLayer::loadBody(Loader& loader, int32_t version)
{
    BaseObject::load(loader, version);
    loader.readFloatOrThrow(storeyHeight);
    int32_t count = 0;
    loader.readCountOrThrow(count, 2);
    keptRecords.clear();
    size_t made = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t flag = 0;
        std::string bytes;
        loader.readWord32OrThrow(flag).readStringOrThrow(bytes);
        std::shared_ptr<BaseObject> child = makeObjectByType(flag);
        if (!child) {
            keptRecords.push_back({made, flag, std::move(bytes)});
            continue;
        }
        // The block is a stream of its own: it starts with the writer's format flag.
        Loader block(std::move(bytes));
        child->load(block, version);
        addChild(child);
        ++made;
    }
}

std::string FloorLayer::getNumberPrefix(const BaseObject& object) const
{
    auto it = numberPrefixes.find(object.getTypeFlag());
    return it == numberPrefixes.end() ? std::string() : it->second;
}

std::string FloorLayer::getNumberSuffix(const BaseObject& object) const
{
    auto it = numberSuffixes.find(object.getTypeFlag());
    return it == numberSuffixes.end() ? std::string() : it->second;
}

void FloorLayer::setNumberPrefix(const std::string& prefix, const BaseObject& object)
{
    numberPrefixes[object.getTypeFlag()] = prefix;
}

void FloorLayer::setNumberSuffix(const std::string& suffix, const BaseObject& object)
{
    numberSuffixes[object.getTypeFlag()] = suffix;
}

void FloorLayer::removeUnlockedComponents()
{
    constexpr uint32_t kinds = 0x40 | 0x100 | 0x200 | 0x2000 | 0x4000 | 0x8000 | 0x10000 | 0x80000;
    for (const auto& c : getChildren())
        if ((c->getTypeFlag() & kinds) && !(c->stateFlags & kLocked) && !c->isRemoved())
            c->setRemoved(true, true, false);
}

void FloorLayer::setComponentsLocked(bool locked)
{
    for (const auto& c : getChildren()) {
        if (locked)
            c->stateFlags |= kLocked;
        else
            c->stateFlags &= ~kLocked;
    }
}

void FloorLayer::writeCopyRecord(ArchiveWriter& w) const
{
    w.writeFloat(storeyHeight);
    w.writeBool(referencePointSet);
    w.writeBool(secondReferencePointSet);
    for (const VORN::Vector3& p : {referencePoint, secondReferencePoint}) {
        w.writeFloat(p.x);
        w.writeFloat(p.y);
        w.writeFloat(p.z);
    }
    w.writeBool(drawingRangeSet);
}

void FloorLayer::readCopyRecord(Loader& l)
{
    l.readFloatOrThrow(storeyHeight).readBoolOrThrow(referencePointSet).readBoolOrThrow(secondReferencePointSet);
    for (VORN::Vector3* p : {&referencePoint, &secondReferencePoint})
        l.readFloatOrThrow(p->x).readFloatOrThrow(p->y).readFloatOrThrow(p->z);
    l.readBoolOrThrow(drawingRangeSet);
}

void FloorLayer::setFloorId(int32_t id)
{
    floorId = id;
    floorName = "FloorLayer-" + std::to_string(id);
}

void FloorLayer::copyFrom(BaseObject& /*source*/)
{
    consolePrint("无法直接复制楼层...", kConsoleError, kConsoleBlack);
}

void FloorLayer::setOptionBits5(bool value)
{
    constexpr uint32_t members = 0x100 | 0x200 | 0x2000 | 0x4000 | 0x8000 | 0x10000 | 0x80000;
    for (const auto& child : getChildren())
        if (child->getTypeFlag() & members)
            child->setOptionBits5(value);
}

void FloorLayer::setBasePoint(const VORN::Vector3& point, bool confirmed)
{
    basePoint = point;
    basePointConfirmed = confirmed;
    basePointProvisional = !confirmed;
}

std::string FloorLayer::storeyText() const
{
    int32_t start = 1;
    int32_t before = 0;
    if (building) {
        start = building->firstStorey;
        for (const auto& f : building->floors) {
            if (f.get() == this)
                break;
            if (f && f->getTypeFlag() == kTypeFlag)
                before += static_cast<const FloorLayer&>(*f).storeyCount - 1;
        }
    }
    // Steps from the start storey to a storey number, skipping storey 0 below a negative start.
    auto number = [start](int64_t step) {
        const int64_t n = int64_t(start) + step;
        return (start < 0 && n >= 0) ? n + 1 : n;
    };
    const int64_t first = int64_t(floorId) + before;
    const int64_t count = storeyCount < 1 ? 1 : storeyCount;
    std::string text = "第" + std::to_string(number(first)) + "层";
    if (count != 1)
        text += "~第" + std::to_string(number(first + count - 1)) + "层";
    return text;
}

int FloorLayer::nameGroupOf(const BaseObject& member)
{
    switch (member.getTypeFlag()) {
    case 0x100000: return (isNonStandardPanel && isNonStandardPanel(member)) ? kNonStandardPanels : kPanels;
    case 0x200: return (isBeamOfFirstKind && isBeamOfFirstKind(member)) ? kBeamsKind1 : kBeamsKind2;
    case 0x400: return kStairParts;
    case 0x8000: return kPrefabWalls;
    case 0x2000: return kColumns;
    default: return -1;
    }
}

void FloorLayer::rebuildNamePrefixes()
{
    const std::string n = std::to_string(int64_t(floorId) + 1);
    for (int g = 0; g < kNameGroupCount; ++g) {
        const int seed = (g == kNonStandardPanels) ? kPanels : g;
        nameTexts[g].prefix = n + nameTexts[seed].basePrefix;
    }
}

namespace {
// The floor whose stair-part prefix a building-wide stair part uses: the building's first floor.
const FloorLayer* firstFloorOf(const FloorLayer& floor)
{
    if (!floor.building)
        return &floor;
    for (const auto& f : floor.building->floors)
        if (f && f->getTypeFlag() == FloorLayer::kTypeFlag)
            return static_cast<const FloorLayer*>(f.get());
    return &floor;
}
}  // namespace

std::string FloorLayer::namePrefixOf(const BaseObject* member) const
{
    if (!member)
        return {};
    const int group = nameGroupOf(*member);
    if (group < 0)
        return nameTexts[kPanels].prefix;
    if (group == kStairParts && member->crossFloorNumbering)
        return firstFloorOf(*this)->nameTexts[kStairParts].prefix;
    return nameTexts[group].prefix;
}

std::string FloorLayer::nameSuffixOf(const BaseObject* member) const
{
    if (!member)
        return {};
    const int group = nameGroupOf(*member);
    return nameTexts[group < 0 ? int(kPanels) : group].suffix;
}

void FloorLayer::setNamePrefixOf(const std::string& text, const BaseObject& member)
{
    const int group = nameGroupOf(member);
    if (group < 0)
        return;
    if (group == kStairParts && member.crossFloorNumbering) {
        const_cast<FloorLayer*>(firstFloorOf(*this))->nameTexts[kStairParts].prefix = text;
        return;
    }
    nameTexts[group].prefix = text;
}

void FloorLayer::setNameSuffixOf(const std::string& text, const BaseObject& member)
{
    const int group = nameGroupOf(member);
    if (group >= 0)
        nameTexts[group].suffix = text;
}

std::string namePrefixCallback(const FloorLayer& floor, const BaseObject* member)
{
    return floor.namePrefixOf(member);
}

std::string nameSuffixCallback(const FloorLayer& floor, const BaseObject* member)
{
    return floor.nameSuffixOf(member);
}

BPCSearch* floorSearchOf(BaseObject& object)
{
    if (object.getTypeFlag() != FloorLayer::kTypeFlag)
        return nullptr;
    return static_cast<FloorLayer&>(object).search.get();
}

}  // namespace zel
