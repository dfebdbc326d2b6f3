#include "floor/FloorLayer.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/MergedDuplicateLayer.h"
#include "model/ObjectFactory.h"
#include "recognition/BPCSearch.h"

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

BPCSearch* floorSearchOf(BaseObject& object)
{
    if (object.getTypeFlag() != FloorLayer::kTypeFlag)
        return nullptr;
    return static_cast<FloorLayer&>(object).search.get();
}

}  // namespace zel
