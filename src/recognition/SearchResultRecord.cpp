// The archive record of a recognised component: written in the current form, read in every form
// since the early data versions. Links are stored as the running ids of their targets; the block
// reader turns the ids read here into links once every record of the block is read.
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

// A count, then that many points of three floats; the count is bounded by the bytes left (a
// point takes at least three bytes), so a damaged count cannot size the list. The floats are
// read as readFloatOrThrow reads them, the stream's format flag looked at once: a stream of the
// other format raises at the first float.
void readPointList(Loader& l, VORN::FastArray<VORN::Vector3>& points)
{
    const int32_t count = readCount(l, 3);
    points.resize(size_t(count));
    if (count > 0 && l.streamFormatFlag())
        throw LoaderError();
    for (VORN::Vector3& p : points)
        if (!l.readFloat(p.x) || !l.readFloat(p.y) || !l.readFloat(p.z))
            throw LoaderError();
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
