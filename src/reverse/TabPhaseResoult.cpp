#include "reverse/TabPhaseResoult.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

namespace {

void writeStrings(ArchiveWriter& w, const std::vector<std::string>& list)
{
    w.writeInt(static_cast<int64_t>(list.size()));
    for (const std::string& s : list)
        w.writeString(s);
}

void readStrings(Loader& l, std::vector<std::string>& list)
{
    int32_t n = 0;
    l.readCountOrThrow(n);
    list.clear();
    for (int32_t i = 0; i < n; ++i) {
        std::string s;
        l.readStringOrThrow(s);
        list.push_back(std::move(s));
    }
}

}  // namespace

void PlateInfo::save(ArchiveWriter& w) const
{
    w.writeInt(kind);
    w.writeString(text1);
    w.writeInt(static_cast<int64_t>(values.size()));
    for (int64_t v : values)
        w.writeVarint(v);
    w.writeInt(count);
    w.writeString(text2);
    w.writeString(text3);
    for (float f : plain)
        w.writeFloat(f);
    w.writeString(text4);
}

void PlateInfo::load(Loader& l, int32_t /*version*/)
{
    l.readIntOrThrow(kind);
    l.readStringOrThrow(text1);
    int32_t n = 0;
    l.readCountOrThrow(n);
    values.clear();
    for (int32_t i = 0; i < n; ++i) {
        int64_t v = 0;
        l.readInt64OrThrow(v);
        values.push_back(v);
    }
    l.readIntOrThrow(count);
    l.readStringOrThrow(text2);
    l.readStringOrThrow(text3);
    for (float& f : plain)
        l.readFloatOrThrow(f);
    l.readStringOrThrow(text4);
}

void TabPhaseResoult::save(ArchiveWriter& w) const
{
    w.writeInt(value);
    w.writeBool(plateInfo != nullptr);
    if (plateInfo)
        plateInfo->save(w);
    for (const auto& list : lists)
        writeStrings(w, list);
    writeStrings(w, extraList);
    w.writeInt(static_cast<int64_t>(extraMap.size()));
    for (const auto& [k, v] : extraMap) {
        w.writeString(k);
        w.writeString(v);
    }
}

void TabPhaseResoult::load(Loader& l, int32_t version)
{
    l.readIntOrThrow(value);
    bool hasInfo = false;
    l.readBoolOrThrow(hasInfo);
    if (hasInfo) {
        if (!plateInfo)
            plateInfo = makePlateInfo();
        plateInfo->load(l, version);
    } else {
        plateInfo.reset();
    }
    for (auto& list : lists)
        readStrings(l, list);
    readStrings(l, extraList);
    int32_t n = 0;
    l.readCountOrThrow(n, 2);
    extraMap.clear();
    for (int32_t i = 0; i < n; ++i) {
        std::string k, v;
        l.readStringOrThrow(k);
        l.readStringOrThrow(v);
        extraMap[std::move(k)] = std::move(v);
    }
}

std::shared_ptr<PlateInfo> makePlateInfo() { return std::make_shared<PlateInfo>(); }

std::shared_ptr<TabPhaseResoult> makeAttachedDataRecord()
{
    auto record = std::make_shared<TabPhaseResoult>();
    record->plateInfo = makePlateInfo();
    return record;
}

}  // namespace zel
