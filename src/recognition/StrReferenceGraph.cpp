#include "recognition/StrReferenceGraph.h"

#include <string_view>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

namespace {

constexpr std::string_view kTag = "[ReferenceGraph]";

// An id list of a category. The ids name entities or text groups of the block; none are held
// here, so every id resolves to nothing and is dropped, as an unknown id always is.
void skipIdList(Loader& loader)
{
    int32_t count = 0;
    loader.readCountOrThrow(count, 1);
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        loader.readIntOrThrow(id);
    }
}

void skipIdLists(Loader& loader, int n)
{
    for (int i = 0; i < n; ++i)
        skipIdList(loader);
}

void readRangeList(Loader& loader, std::vector<StrReferenceGraph::Range>& list)
{
    int32_t count = 0;
    loader.readCountOrThrow(count, 6);
    list.clear();
    for (int32_t i = 0; i < count; ++i) {
        StrReferenceGraph::Range range;
        for (float& f : range.min)
            loader.readFloatOrThrow(f);
        for (float& f : range.max)
            loader.readFloatOrThrow(f);
        list.push_back(range);
    }
}

void writeRangeList(ArchiveWriter& writer, const std::vector<StrReferenceGraph::Range>& list)
{
    writer.writeInt(static_cast<int64_t>(list.size()));
    for (const auto& range : list) {
        for (float f : range.min)
            writer.writeFloat(f);
        for (float f : range.max)
            writer.writeFloat(f);
    }
}

// Layer names with their element counts. Before version 371 every layer held exactly one.
void readLayers(Loader& loader, int32_t version, std::set<std::string>& layers)
{
    int32_t count = 0;
    loader.readCountOrThrow(count, 1);
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        loader.readStringOrThrow(name);
        int32_t elements = 1;
        if (version >= 371)
            loader.readCountOrThrow(elements, 1);
        if (elements > 0)
            throw LoaderError();
        layers.insert(std::move(name));
    }
}

void writeLayers(ArchiveWriter& writer, const std::set<std::string>& layers)
{
    writer.writeInt(static_cast<int64_t>(layers.size()));
    for (const auto& name : layers) {
        writer.writeString(name);
        writer.writeInt(0);
    }
}

}  // namespace

void StrReferenceGraph::save(ArchiveWriter& writer) const
{
    LoadableIDObject::save(writer);
    writer.writeString(kTag);
    writeLayers(writer, entityLayers);
    writeLayers(writer, textLayers);
    for (int i = 0; i < kLayerCategoryCount + kTextCategoryCount; ++i)
        writer.writeInt(0);
    for (int kind = 0; kind < 5; ++kind)
        writeRangeList(writer, ranges[static_cast<size_t>(kind)]);
    writer.writeString(sourcePath);
    writer.writeFloat(fadeFactor);
    writeRangeList(writer, ranges[5]);
    writeRangeList(writer, ranges[6]);
    writer.writeBool(onlyPlateOutline);
}

void StrReferenceGraph::load(Loader& loader, int32_t version)
{
    if (version >= 225)
        LoadableIDObject::load(loader, version);
    std::string tag;
    if (!loader.readString(tag) || tag != kTag)
        return;
    readLayers(loader, version, entityLayers);
    if (version >= 184)
        readLayers(loader, version, textLayers);
    if (version >= 371)
        loadCurrentLayout(loader, version);
    else
        loadOldLayout(loader, version);
}

void StrReferenceGraph::loadCurrentLayout(Loader& loader, int32_t version)
{
    skipIdLists(loader, kLayerCategoryCount + kTextCategoryCount);
    for (int kind = 0; kind < 5; ++kind)
        readRangeList(loader, ranges[static_cast<size_t>(kind)]);
    loader.readStringOrThrow(sourcePath);
    loader.readFloatOrThrow(fadeFactor);
    if (version >= 372)
        readRangeList(loader, ranges[5]);
    if (version >= 514)
        readRangeList(loader, ranges[6]);
    if (version >= 480)
        loader.readBoolOrThrow(onlyPlateOutline);
}

void StrReferenceGraph::loadOldLayout(Loader& loader, int32_t version)
{
    // Old layouts replace range kinds 0-4 with what the block holds, empty when it holds none.
    std::array<std::vector<Range>, 5> collected;
    auto finish = [&] {
        for (size_t kind = 0; kind < collected.size(); ++kind)
            ranges[kind] = std::move(collected[kind]);
    };

    skipIdLists(loader, 5);  // categories 0, 1, 2, 4, 7
    if (version <= 100) {
        for (int i = 0; i < 10; ++i) {
            std::string ignored;
            loader.readStringOrThrow(ignored);
            skipIdList(loader);
        }
        finish();
        return;
    }
    if (version >= 104)
        skipIdList(loader);  // category 5
    if (version >= 135)
        skipIdLists(loader, 2);  // categories 8, 9
    if (version >= 165)
        skipIdList(loader);  // category 3
    if (version < 141) {
        finish();
        return;
    }
    loader.readStringOrThrow(sourcePath);
    if (version >= 172 && version <= 184) {
        for (int i = 0; i < 2; ++i) {
            std::string ignored;
            (void)loader.readString(ignored);  // a length past the data reads as empty
            skipIdList(loader);
        }
        finish();
        return;
    }
    if (version >= 185)
        skipIdLists(loader, 2);  // category 13, text category 1
    if (version >= 187)
        skipIdLists(loader, 4);  // categories 14, text 2, 15, text 3
    if (version >= 221)
        skipIdList(loader);  // text category 4
    if (version >= 247)
        skipIdList(loader);  // text category 0
    if (version >= 263)
        skipIdList(loader);  // category 6
    if (version >= 313)
        skipIdLists(loader, 2);  // categories 16, 17
    if (version >= 315)
        skipIdList(loader);  // category 18
    if (version >= 343)
        skipIdLists(loader, 2);  // categories 19, 20
    if (version >= 349)
        skipIdLists(loader, 4);  // categories 21, 22, 24, text category 5
    if (version >= 298) {
        loader.readBoolOrThrow(shown);
        loader.readFloatOrThrow(fadeFactor);
    }
    if (version >= 345)
        readRangeList(loader, collected[0]);
    if (version >= 351)
        skipIdList(loader);  // category 23
    if (version >= 370) {
        for (size_t kind = 1; kind <= 4; ++kind)
            readRangeList(loader, collected[kind]);
    }
    finish();
}

void StrReferenceGraph::merge(const StrReferenceGraph& other)
{
    entityLayers.insert(other.entityLayers.begin(), other.entityLayers.end());
    textLayers.insert(other.textLayers.begin(), other.textLayers.end());
    for (size_t kind = 0; kind < ranges.size(); ++kind)
        ranges[kind].insert(ranges[kind].end(), other.ranges[kind].begin(), other.ranges[kind].end());
    for (const auto& [key, objects] : other.objectLists) {
        auto& into = objectLists[key];
        into.insert(into.end(), objects.begin(), objects.end());
    }
}

}  // namespace zel
