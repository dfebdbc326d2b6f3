#include "wall/WallBuildIn_base.h"

#include <algorithm>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

namespace {

uint8_t readByte(Loader& loader)
{
    int32_t value = 0;
    loader.readIntOrThrow(value);
    return static_cast<uint8_t>(value);
}

}  // namespace

WallBuildIn_base::WallBuildIn_base(const VORN::Vector2& at, uint8_t frontFace, std::string itemName)
    : position(at), onFrontFace(frontFace), name(std::move(itemName))
{
}

void WallBuildIn_base::save(ArchiveWriter& w) const
{
    w.writeString(name);
    w.writeFloat(position.x);
    w.writeFloat(position.y);
    w.writeInt(int32_t(onFrontFace));
    w.writeWord32(runtimeId);
    w.writeVarint(uniqueId);
    std::vector<int32_t> ids;
    for (const auto& link : links)
        if (auto item = link.lock(); item && !item->detached)
            ids.push_back(static_cast<int32_t>(item->runtimeId));
    w.writeVarint(int64_t(ids.size()));
    for (int32_t id : ids)
        w.writeInt(id);
    w.writeInt(int32_t(reservedFlag));
}

bool WallBuildIn_base::load(Loader& l, int32_t version)
{
    l.readStringOrThrow(name);
    float x = 0, y = 0;
    l.readFloatOrThrow(x).readFloatOrThrow(y);
    position = VORN::Vector2(x, y);
    savedLinkIds.clear();
    if (version >= 395) {
        onFrontFace = readByte(l);
        int32_t id = 0;
        l.readIntOrThrow(id);
        fileId = static_cast<uint32_t>(id);
        l.readInt64OrThrow(uniqueId);
        int32_t count = 0;
        l.readCountOrThrow(count, 1);
        savedLinkIds.resize(size_t(count));
        for (int32_t& linkId : savedLinkIds)
            l.readIntOrThrow(linkId);
    }
    if (version >= 440)
        reservedFlag = readByte(l);
    links.clear();
    return true;
}

std::vector<WallBuildIn_base*> WallBuildIn_base::getLinkedItems()
{
    std::vector<WallBuildIn_base*> out;
    std::vector<std::weak_ptr<WallBuildIn_base>> kept;
    for (const auto& link : links)
        if (auto item = link.lock(); item && !item->detached) {
            out.push_back(item.get());
            kept.push_back(item->weak_from_this());
        }
    links = std::move(kept);
    return out;
}

void WallBuildIn_base::linkBuildIns(WallBuildIn_base& item, const std::shared_ptr<WallBuildIn_base>& other)
{
    if (!other)
        return;
    auto addOneWay = [](WallBuildIn_base& from, const std::shared_ptr<WallBuildIn_base>& to) {
        for (const auto& link : from.links)
            if (auto linked = link.lock(); linked == to) {
                linked->detached = 0;
                return;
            }
        from.links.push_back(to);
    };
    addOneWay(item, other);
    addOneWay(*other, item.shared_from_this());
}

void WallBuildIn_base::unlinkBuildIns(WallBuildIn_base& a, WallBuildIn_base& b)
{
    auto removeOneWay = [](WallBuildIn_base& from, const WallBuildIn_base& to) {
        auto it = std::find_if(from.links.begin(), from.links.end(),
                               [&](const std::weak_ptr<WallBuildIn_base>& link) { return link.lock().get() == &to; });
        if (it != from.links.end())
            from.links.erase(it);
    };
    removeOneWay(a, b);
    removeOneWay(b, a);
}

void WallBuildIn_base::unlinkAll()
{
    for (WallBuildIn_base* item : getLinkedItems())
        unlinkBuildIns(*this, *item);
    links.clear();
}

void WallBuildIn_base::resolveLinks(const std::vector<std::shared_ptr<WallBuildIn_base>>& items)
{
    for (int32_t id : savedLinkIds) {
        auto it = std::find_if(items.begin(), items.end(), [&](const std::shared_ptr<WallBuildIn_base>& item) {
            return item && static_cast<int32_t>(item->fileId) == id;
        });
        if (it != items.end())
            linkBuildIns(*this, *it);
    }
    savedLinkIds.clear();
}

WallBuildIn_CableBox::WallBuildIn_CableBox(const VORN::Vector2& at, uint8_t frontFace, std::string boxName)
    : WallBuildIn_base(at, frontFace, std::move(boxName))
{
    typeCode = kTypeCode;
}

void WallBuildIn_CableBox::save(ArchiveWriter& w) const
{
    WallBuildIn_base::save(w);
    w.writeInt(outletUp);
    w.writeInt(columnFace);
}

bool WallBuildIn_CableBox::load(Loader& l, int32_t version)
{
    WallBuildIn_base::load(l, version);
    l.readIntOrThrow(outletUp);
    if (version >= 430)
        l.readIntOrThrow(columnFace);
    return true;
}

}  // namespace zel
