/*
 * Stores items built into an owner, writes and reads them, links them to each other and works out
 * where a connection meets an item's outline. Links are weak pointers held on both items, so
 * neither keeps the other alive. In the archive a link is only an id: load collects the ids, and
 * resolveLinks turns them into pointers once the other items have been read too. Derived kinds
 * handle the base fields first and then their own, so save and load must change together. halfSize
 * gives the outline that connectionPort divides among the links of one side.
 */
#include "wall/WallBuildIn_base.h"

#include <algorithm>
#include <cmath>

#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WallBuildInProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

namespace {

// Flags are saved with writeInt, so a whole integer has to be consumed to keep the stream in step.
// Narrowing keeps the low eight bits: 256 would become 0.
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
    // The ids are gathered first because their count precedes them in the archive. Expired and
    // detached targets are left out, so the count covers only links that are written.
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
    // Cleared before the version test, so that an older archive without link ids leaves none
    // behind from an earlier load.
    savedLinkIds.clear();
    if (version >= 395) {
        onFrontFace = readByte(l);
        int32_t id = 0;
        l.readIntOrThrow(id);
        // The runtimeId written by save comes back as fileId, apart from the live runtimeId;
        // resolveLinks matches the saved link ids against it.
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

// Also prunes: expired and detached links are dropped from this item as a side effect. The
// returned raw pointers own nothing and last only as long as the items are held elsewhere.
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
        // An existing link is reused, so linking the same pair twice leaves one entry on each
        // side. Clearing detached makes getLinkedItems and save count the target again.
        for (const auto& link : from.links)
            if (auto linked = link.lock(); linked == to) {
                linked->detached = 0;
                return;
            }
        from.links.push_back(to);
    };
    addOneWay(item, other);
    // shared_from_this needs the item to be owned by a shared_ptr already, so linking cannot be
    // done from a constructor.
    addOneWay(*other, item.shared_from_this());
}

void WallBuildIn_base::unlinkBuildIns(WallBuildIn_base& a, WallBuildIn_base& b)
{
    auto removeOneWay = [](WallBuildIn_base& from, const WallBuildIn_base& to) {
        // An expired link locks to null and so never equals the address searched for. Erasing one
        // entry is enough because linkBuildIns adds no duplicates.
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
    // The loop runs over the separate vector that getLinkedItems returns, so unlinkBuildIns can
    // erase from links meanwhile.
    for (WallBuildIn_base* item : getLinkedItems())
        unlinkBuildIns(*this, *item);
    links.clear();
}

// Call this after all the items have been loaded, since it searches their fileId. A pair that
// saved each other is linked by whichever item comes first, and the second pass finds the link in
// place. Ids without a match are skipped.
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

// A stored 1 means up and 0 leaves the choice to bit 2 of the catalogue entry's lineFlags; other
// values mean not up, as does 0 with no entry.
bool WallBuildIn_CableBox::isOutletUp() const
{
    if (outletUp == 1)
        return true;
    if (outletUp != 0)
        return false;
    const auto type = getWallBuildInProperty(name);
    return type && (type->lineFlags & 2) != 0;
}

VORN::Vector2 WallBuildIn_base::halfSize() const
{
    const auto type = getWallBuildInProperty(name);
    if (!type)
        return {0.0f, 0.0f};
    const float a = type->halfSize_x, b = type->halfSize_y;
    switch (type->type) {
    case 0: {
        // Read only (tubes are laid on worker threads): a cable-box type the library lacks
        // stands in with the sizes of a new record.
        const auto found = getCableBoxProperty(name);
        const CableBoxProperty2 box = found ? *found : CableBoxProperty2(name);
        // The factor halves and scales by a thousandth in one step: a width of 86 gives 0.043.
        return {float(box.width) * 0.0005f, float(box.length) * 0.0005f};
    }
    case 1:
    case 2:
        return {a, a};
    case 3:
        return {a, b};
    case 7:
        // The two half sizes trade places unless bit 2 or bit 8 of lineFlags is set.
        return (type->lineFlags & (2 | 8)) ? VORN::Vector2(a, b) : VORN::Vector2(b, a);
    case 4:
    case 5:
    case 6:
        return {a, 0.0f};
    default:
        return {0.0f, 0.0f};
    }
}

// Returns a default port when other is not a live link of this item. Sides are numbered 0 for -x,
// 1 for +y, 2 for +x and 3 for -y.
ConnectionPort WallBuildIn_base::connectionPort(const WallBuildIn_base& other)
{
    const auto sideOf = [&](const WallBuildIn_base& item) {
        const VORN::Vector2 d = item.position - position;
        // Equal offsets fall to the y sides, and an item at the very same position counts as side
        // 3.
        if (std::fabs(d.x) > std::fabs(d.y))
            return d.x > 0 ? 2 : 0;
        return d.y > 0 ? 1 : 3;
    };
    const std::vector<WallBuildIn_base*> linked = getLinkedItems();
    if (std::find(linked.begin(), linked.end(), &other) == linked.end())
        return {};
    const int side = sideOf(other);
    std::vector<WallBuildIn_base*> onSide;
    for (WallBuildIn_base* item : linked)
        if (sideOf(*item) == side)
            onSide.push_back(item);

    const VORN::Vector2 h = halfSize(), p = position;
    const bool vertical = side == 0 || side == 2;
    const float fixed = side == 0 ? p.x - h.x : side == 2 ? p.x + h.x : side == 1 ? p.y + h.y : p.y - h.y;
    const float low = vertical ? p.y - h.y : p.x - h.x;
    const float high = vertical ? p.y + h.y : p.x + h.x;
    const auto at = [&](float along) {
        return vertical ? VORN::Vector2(fixed, along) : VORN::Vector2(along, fixed);
    };
    ConnectionPort port;
    port.side = side;
    if (onSide.size() == 1) {
        port.portSize = 0.0175f;
        port.point = at((low + high) * 0.5f);
        return port;
    }
    // Position along the side is judged by direction, not distance, so connections leave in
    // angular order. On side 2 an offset of (1, 0.2) gives 0.196 and sorts before (0.2, 0.1) with
    // 0.447, although its y is larger. A zero offset is not divided and yields 0.
    const auto along = [&](const WallBuildIn_base* item) {
        VORN::Vector2 d = item->position - p;
        const float len = d.length();
        if (len > 0.0f)
            d = d / len;
        return vertical ? d.y : d.x;
    };
    std::stable_sort(onSide.begin(), onSide.end(),
                     [&](const WallBuildIn_base* a, const WallBuildIn_base* b) { return along(a) < along(b); });
    float start = low + 0.015f, stop = high - 0.015f;
    if (typeCode == WallBuildIn_HandHole::kTypeCode) {
        start += 0.005f;
        stop -= 0.005f;
    }
    const size_t n = onSide.size();
    // n ports and the n - 1 gaps between them share the side as equal slots, with ports in the
    // even ones. For a hand hole reaching from -0.05 to 0.05 with two links, start and stop are
    // -0.03 and 0.03, w is 0.02, the centres lie at -0.02 and 0.02, and each port is 0.01 wide.
    const float w = (stop - start) / float(2 * n - 1);
    const size_t rank = size_t(std::find(onSide.begin(), onSide.end(), &other) - onSide.begin());
    port.point = at(start + w * 0.5f + 2.0f * w * float(rank));
    // The lower limit takes over on crowded sides: a slot of 0.014 would leave 0.004, so 0.005 is
    // used.
    port.portSize = w - 0.01f > 0.005f ? w - 0.01f : 0.005f;
    return port;
}

// Puts the item farthest towards the given side first, numbered as in connectionPort. Expired
// entries go last and compare equal to each other, which keeps the strict weak ordering that
// standard sorting requires.
bool WallBuildIn_base::compareBuildInsByDirection(int direction, const std::weak_ptr<WallBuildIn_base>& a,
                                                  const std::weak_ptr<WallBuildIn_base>& b)
{
    const auto pa = a.lock();
    if (!pa)
        return false;
    const auto pb = b.lock();
    if (!pb)
        return true;
    switch (direction) {
    case 0:
        return pa->position.x < pb->position.x;
    case 1:
        return pa->position.y > pb->position.y;
    case 2:
        return pa->position.x > pb->position.x;
    default:
        return pa->position.y < pb->position.y;
    }
}

// ---- Kinds -------------------------------------------------------------------------------------

WallBuildIn_KeyHole::WallBuildIn_KeyHole(const VORN::Vector2& at, int32_t towards)
    : WallBuildIn_base(at, 1, "KeyHole"), orientation(towards)
{
    typeCode = kTypeCode;
}

WallBuildIn_HandHole::WallBuildIn_HandHole(uint8_t frontFace)
    : WallBuildIn_base(VORN::Vector2(0.0f, 0.0f), frontFace, "HandHole")
{
    typeCode = kTypeCode;
}

void WallBuildIn_HandHole::save(ArchiveWriter& w) const
{
    WallBuildIn_base::save(w);
    w.writeFloat(size.x);
    w.writeFloat(size.y);
    w.writeFloat(size.z);
    w.writeFloat(topWidth);
    w.writeInt(int32_t(openFace));
}

bool WallBuildIn_HandHole::load(Loader& l, int32_t version)
{
    WallBuildIn_base::load(l, version);
    l.readFloatOrThrow(size.x).readFloatOrThrow(size.y).readFloatOrThrow(size.z).readFloatOrThrow(topWidth);
    openFace = readByte(l);
    return true;
}

VORN::Vector2 WallBuildIn_HandHole::halfSize() const
{
    // A topWidth of exactly 0 means no separate top width, so size.x sets the outline.
    const float width = topWidth == 0.0f ? size.x : topWidth;
    return {width * 0.5f, size.y * 0.5f};
}

WallBuildIn_PositionLimter::WallBuildIn_PositionLimter()
    : WallBuildIn_base(VORN::Vector2(0.0f, 0.0f), 1, "PositionLimter")
{
    typeCode = kTypeCode;
}

WallBuildIn_FreeTube::WallBuildIn_FreeTube(const VORN::Vector2& start, uint8_t frontFace, const VORN::Vector2& to,
                                           uint8_t toFrontFace, float tubeRadius)
    : WallBuildIn_base(start, frontFace, "FreeTube"), end(to), endOnFrontFace(toFrontFace), radius(tubeRadius)
{
    typeCode = kTypeCode;
}

void WallBuildIn_FreeTube::save(ArchiveWriter& w) const
{
    WallBuildIn_base::save(w);
    w.writeFloat(end.x);
    w.writeFloat(end.y);
    w.writeInt(int32_t(endOnFrontFace));
    w.writeFloat(radius);
}

bool WallBuildIn_FreeTube::load(Loader& l, int32_t version)
{
    WallBuildIn_base::load(l, version);
    float x = 0, y = 0;
    l.readFloatOrThrow(x).readFloatOrThrow(y);
    end = VORN::Vector2(x, y);
    endOnFrontFace = readByte(l);
    l.readFloatOrThrow(radius);
    return true;
}

std::shared_ptr<WallBuildIn_HandHole> makeWallBuildInHandHole(uint8_t onFrontFace)
{
    return std::make_shared<WallBuildIn_HandHole>(onFrontFace);
}

std::shared_ptr<WallBuildIn_PositionLimter> makeWallBuildInPositionLimter()
{
    return std::make_shared<WallBuildIn_PositionLimter>();
}

std::shared_ptr<WallBuildIn_KeyHole> makeWallBuildInKeyHole(const VORN::Vector2& position, int32_t orientation)
{
    return std::make_shared<WallBuildIn_KeyHole>(position, orientation);
}

// Makes an item with placeholder values, which load can then overwrite. An unknown code gives a
// plain base item, so the result is never null.
std::shared_ptr<WallBuildIn_base> makeWallBuildInOfType(int32_t typeCode)
{
    switch (typeCode) {
    case WallBuildIn_KeyHole::kTypeCode:
        return makeWallBuildInKeyHole(VORN::Vector2(0.0f, 0.0f), 0);
    case WallBuildIn_HandHole::kTypeCode:
        return makeWallBuildInHandHole(1);
    case WallBuildIn_PositionLimter::kTypeCode:
        return makeWallBuildInPositionLimter();
    case WallBuildIn_CableBox::kTypeCode:
        return std::make_shared<WallBuildIn_CableBox>(VORN::Vector2(0.0f, 0.0f), 1, std::string());
    case WallBuildIn_FreeTube::kTypeCode:
        return std::make_shared<WallBuildIn_FreeTube>(VORN::Vector2(0.0f, 0.0f), 1, VORN::Vector2(0.0f, 0.0f), 1,
                                                      0.04f);
    default:
        return std::make_shared<WallBuildIn_base>(VORN::Vector2(0.0f, 0.0f), 1, std::string());
    }
}

}  // namespace zel
