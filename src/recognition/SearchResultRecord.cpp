// The archive record of a recognised component: written in the current form, read in every form
// since the early data versions. Links are stored as the running ids of their targets; the block
// reader turns the ids read here into links once every record of the block is read.
#include <bit>
#include <cstring>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/propertyBase.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObjectManager.h"
#include "model/ObsoleteRecords.h"
#include "recognition/SearchResult.h"

namespace zel {

namespace {

void writePointList(ArchiveWriter& w, const VORN::FastArray<VORN::Vector3>& points)
{
    w.writeInt(int32_t(points.size()));
    for (const VORN::Vector3& p : points) {
        w.writeFloat(p.x);
        w.writeFloat(p.y);
        w.writeFloat(p.z);
    }
}

// A count as Loader::readCountOrThrow reads it (raising where it raises, at the same place),
// inline: a record reads a dozen of them.
[[gnu::always_inline]] inline int32_t readCount(Loader& l, size_t minBytesPerItem)
{
    int32_t count = 0;
    if (!l.readInt(count) || count < 0 || uint64_t(count) * minBytesPerItem > l.bytesLeft())
        throw LoaderError();
    return count;
}

// One float at `at` of the stream's bytes as Loader::readFloat reads it (the low 32 bits of a
// varint of at most 6 bytes: six bits and the sign in the first byte, seven in each further
// one); false, with `at` unchanged, where that read fails. With eight bytes left the varint is
// taken from one 64-bit word: its end is the first byte with bit 7 clear, and the bits of the
// bytes up to it are gathered without a loop.
[[gnu::always_inline]] inline bool decodeFloatAt(const uint8_t* bytes, uint64_t size, uint64_t& at, float& out)
{
    if (at >= size)
        return false;
    const uint8_t* p = bytes + at;
    const uint64_t left = size - at;
    uint64_t magnitude = 0, count = 0;
    static_assert(std::endian::native == std::endian::little, "the word holds the first byte lowest");
    if (left >= 8) {
        uint64_t word = 0;
        std::memcpy(&word, p, sizeof word);
        const uint64_t ends = ~word & 0x8080808080808080ULL;
        // A varint ends by its sixth byte or the read fails (no end, or one further on).
        if (ends == 0)
            return false;
        count = uint64_t(std::countr_zero(ends)) / 8 + 1;
        if (count > 6)
            return false;
        word &= count == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * count)) - 1;
        magnitude = (word & 0x3F) | ((word >> 8 & 0x7F) << 6) | ((word >> 16 & 0x7F) << 13) | ((word >> 24 & 0x7F) << 20)
                    | ((word >> 32 & 0x7F) << 27) | ((word >> 40 & 0x7F) << 34);
    } else {
        const uint64_t limit = left < 6 ? left : 6;
        uint8_t byte = p[0];
        magnitude = byte & 0x3F;
        count = 1;
        if (byte & 0x80) {
            unsigned shift = 6;
            do {
                if (count >= limit)
                    return false;
                byte = p[count];
                magnitude |= static_cast<uint64_t>(byte & 0x7F) << shift;
                shift += 7;
                ++count;
            } while (byte & 0x80);
        }
    }
    const bool negative = (p[0] & 0x40) != 0;
    out = std::bit_cast<float>(static_cast<uint32_t>(negative ? uint64_t{0} - magnitude : magnitude));
    at += count;
    return true;
}

// A count, then that many points of three floats; the count is bounded by the bytes left (a
// point takes at least three bytes), so a damaged count cannot size the list. The floats are
// read as readFloatOrThrow reads them, the stream's format flag looked at once: a stream of the
// other format raises at the first float. A float that cannot be read raises with the position
// where its read began, as the loader's own read leaves it.
void readPointList(Loader& l, VORN::FastArray<VORN::Vector3>& points)
{
    const int32_t count = readCount(l, 3);
    points.resize(size_t(count));
    if (count == 0)
        return;
    if (l.streamFormatFlag())
        throw LoaderError();
    const auto* bytes = reinterpret_cast<const uint8_t*>(l.bytes().data());
    const uint64_t size = l.size();
    uint64_t at = l.position();
    for (VORN::Vector3& p : points)
        if (!decodeFloatAt(bytes, size, at, p.x) || !decodeFloatAt(bytes, size, at, p.y)
            || !decodeFloatAt(bytes, size, at, p.z)) {
            l.moveTo(at);
            throw LoaderError();
        }
    l.moveTo(at);
}

void readIdList(Loader& l, std::vector<int32_t>& ids)
{
    const int32_t count = readCount(l, 1);
    ids.clear();
    ids.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        if (!l.readInt(id))
            throw LoaderError();
        ids.push_back(id);
    }
}

// While a second project is merged into the current one, its library names carry "2_".
std::string mergedLibraryName(const std::string& name)
{
    const ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (manager && manager->buildings.size() == 2)
        return "2_" + name;
    return name;
}

}  // namespace

void writeLinkIds(ArchiveWriter& w, const SearchResult::LinkList& list)
{
    std::vector<int32_t> ids;
    for (const auto& link : list)
        if (auto target = link.lock(); target && !target->hidden)
            ids.push_back(int32_t(target->runtimeId));
    w.writeInt(int32_t(ids.size()));
    for (int32_t id : ids)
        w.writeInt(id);
}

void SearchResult::save(ArchiveWriter& w) const
{
    LoadableIDObject::save(w);
    w.writeInt(kind);
    w.writeInt(subKind);
    writePointList(w, recognisedOutline);
    writePointList(w, editedOutline);
    writeLinkIds(w, connections);
    writeLinkIds(w, holes);
    writeLinkIds(w, cableBoxes);
    w.writeString(cableBoxSetting ? cableBoxSetting->name : std::string());
    w.writeBool(prefab);
    w.writeBool(prefabEnabled);
    writePointList(w, splitLines);
    writePointList(w, centreLine);
    w.writeInt(0);  // no embedded settings record
    w.writeInt(0);  // no legacy name
    writeLinkIds(w, waterStops);
    writeLinkIds(w, outlineItems);
    writePointList(w, barLines);
    w.writeString(columnSettingName);
    w.writeString(beamSettingName);
    w.writeBool(notationConsistent);
    if (rbSetting) {
        w.writeInt(1);
        for (int32_t v : {rbSetting->xDiameter, rbSetting->xSecondDiameter, rbSetting->xGrade, rbSetting->xSpacing,
                          rbSetting->yDiameter, rbSetting->ySecondDiameter, rbSetting->yGrade, rbSetting->ySpacing})
            w.writeInt(v);
    } else {
        w.writeInt(0);
    }
    if (commentSetting) {
        w.writeInt(1);
        for (int32_t v : {commentSetting->coverThickness, commentSetting->concreteGrade, commentSetting->seismicLevel,
                          commentSetting->thickness})
            w.writeInt(v);
    } else {
        w.writeInt(0);
    }
    w.writeInt(int32_t(pointPairs.size()));
    for (const auto& [a, b] : pointPairs)
        for (float v : {a.x, a.y, a.z, b.x, b.y, b.z})
            w.writeFloat(v);
}

bool SearchResult::load(Loader& l, int32_t v)
{
    LoadableIDObject::load(l, v);
    l.readIntOrThrow(kind);
    if (v >= 140)
        l.readIntOrThrow(subKind);
    readPointList(l, recognisedOutline);
    readPointList(l, editedOutline);
    if (v <= 100) {
        // Point groups of the early layout, read and dropped.
        int32_t groups = 0;
        l.readCountOrThrow(groups, 1);
        VORN::FastArray<VORN::Vector3> dropped;
        for (int32_t g = 0; g < groups; ++g)
            readPointList(l, dropped);
    }
    readIdList(l, pendingConnectionIds);
    readIdList(l, pendingHoleIds);
    if (v >= 108)
        readIdList(l, pendingCableBoxIds);
    if (v >= 127) {
        std::string setting;
        l.readStringOrThrow(setting);
        cableBoxSetting = setting.empty() ? nullptr
                                          : getPropertyLibrary(kPropertyCableBox).getOrCreate(mergedLibraryName(setting));
    }
    if (v >= 134)
        l.readBoolOrThrow(prefab);
    if (v >= 220)
        l.readBoolOrThrow(prefabEnabled);
    if (v >= 137)
        readPointList(l, splitLines);
    if (v >= 156)
        readPointList(l, centreLine);
    if (v >= 195) {
        int32_t flag = 0;
        l.readIntOrThrow(flag);
        if (flag == 1) {
            readObsoleteSearchResultBlock(l, v);
            std::string dropped;
            l.readStringOrThrow(dropped);
        }
    }
    if (v >= 208) {
        int32_t flag = 0;
        l.readIntOrThrow(flag);
        if (flag == 1) {
            std::string dropped;
            l.readStringOrThrow(dropped);
        }
    }
    if (v >= 265)
        readIdList(l, pendingWaterStopIds);
    if (v >= 313)
        readIdList(l, pendingOutlineItemIds);
    if (v >= 315)
        readPointList(l, barLines);
    if (v >= 321)
        l.readStringOrThrow(columnSettingName);
    if (v >= 328)
        l.readStringOrThrow(beamSettingName);
    if (v >= 333)
        l.readBoolOrThrow(notationConsistent);
    if (v < 418)
        return true;
    {
        int32_t flag = 0;
        l.readIntOrThrow(flag);
        if (flag == 1) {
            auto bars = std::make_shared<GfcRbSetting>();
            for (int32_t* field : {&bars->xDiameter, &bars->xSecondDiameter, &bars->xGrade, &bars->xSpacing,
                                   &bars->yDiameter, &bars->ySecondDiameter, &bars->yGrade, &bars->ySpacing})
                l.readIntOrThrow(*field);
            rbSetting = std::move(bars);
        } else {
            rbSetting = nullptr;
        }
    }
    if (v < 424)
        return true;
    {
        int32_t flag = 0;
        l.readIntOrThrow(flag);
        if (flag == 1) {
            auto properties = std::make_shared<GfcCommentSetting>();
            l.readIntOrThrow(properties->coverThickness)
                .readIntOrThrow(properties->concreteGrade)
                .readIntOrThrow(properties->seismicLevel);
            if (v >= 437)
                l.readIntOrThrow(properties->thickness);
            commentSetting = std::move(properties);
        } else {
            commentSetting = nullptr;
        }
    }
    if (v < 426)
        return true;
    int32_t pairs = 0;
    l.readCountOrThrow(pairs, 6);
    pointPairs.clear();
    for (int32_t i = 0; i < pairs; ++i) {
        VORN::Vector3 a, b;
        l.readFloatOrThrow(a.x).readFloatOrThrow(a.y).readFloatOrThrow(a.z);
        l.readFloatOrThrow(b.x).readFloatOrThrow(b.y).readFloatOrThrow(b.z);
        pointPairs.emplace_back(a, b);
    }
    return true;
}

}  // namespace zel
