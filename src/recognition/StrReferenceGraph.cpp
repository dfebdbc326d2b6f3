/*
 * Saves and loads a graph of drawing entities and texts held in named layers, plus category lists
 * and range lists. Layers come first in the stream because their records own the objects; a
 * category holds just ids, resolved through maps that are filled while the layers load and dropped
 * when the load ends. Saving writes a single layout, while loading branches on the version into a
 * current and an older layout. The stream has no per-field markers after the leading tag, so the
 * order of reads must mirror the order of writes exactly.
 */
#include "recognition/StrReferenceGraph.h"

#include <cmath>
#include <set>
#include <string_view>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"

namespace zel {

// The first object read keeps an id that two objects share.
struct StrReferenceGraph::IdMaps {
    std::map<uint32_t, std::shared_ptr<BaseObject>> entities;
    std::map<uint32_t, std::shared_ptr<TextBatch>> texts;
};

namespace {

constexpr std::string_view kReferenceGraphTag = "[ReferenceGraph]";

using IdMaps = StrReferenceGraph::IdMaps;

// Appends to the target without clearing it. An id with no loaded record is skipped, so the target
// may end up shorter than the stored count.
void readEntityIdList(Loader& loader, std::vector<std::shared_ptr<BaseObject>>& target, const IdMaps& ids)
{
    int32_t count = 0;
    loader.readCountOrThrow(count, 1);
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        loader.readIntOrThrow(id);
        auto it = ids.entities.find(static_cast<uint32_t>(id));
        if (it == ids.entities.end())
            continue;
        // Flattens the outline to y = 0 in the shared object itself, so the layer and every other
        // category holding it see the change. An entity that no id list names keeps its heights.
        if (auto* shape = dynamic_cast<Shape3D*>(it->second.get()); shape && shape->outline)
            for (SingleLine& line : shape->outline->lines)
                for (auto& v : line.vertices)
                    v.y = 0;
        target.push_back(it->second);
    }
}

void readTextIdList(Loader& loader, std::vector<std::shared_ptr<TextBatch>>& target, const IdMaps& ids)
{
    int32_t count = 0;
    loader.readCountOrThrow(count, 1);
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        loader.readIntOrThrow(id);
        auto it = ids.texts.find(static_cast<uint32_t>(id));
        if (it != ids.texts.end())
            target.push_back(it->second);
    }
}

// Replaces the list, unlike the id readers above. Each record is six floats, the three of min
// before the three of max.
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

// Entity layers: names, then each layer's entities with their own records. Before version 371
// every layer held exactly one.
void readEntityLayers(Loader& loader, int32_t version, StrReferenceGraph& g, IdMaps& ids)
{
    int32_t count = 0;
    loader.readCountOrThrow(count, 1);
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        loader.readStringOrThrow(name);
        int32_t elements = 1;
        if (version >= 371)
            loader.readCountOrThrow(elements, 2);
        // Entries already present under this name are kept and loaded into; places that resize
        // adds are null and get an object below.
        auto& list = g.entityLayerMap[name];
        list.resize(static_cast<size_t>(elements));
        for (auto& entry : list) {
            if (!entry) {
                auto shape = makeShape3D();
                if (!shape->outline)
                    shape->outline = std::make_shared<MultiLine>();
                entry = shape;
            }
            if (!entry->load(loader, version))
                throw LoaderError();
            entry->setLayerIndex(20);
            // Registered after load, so the key is the id the entry has once its record is read.
            ids.entities.emplace(entry->fileId, entry);
        }
        // The name is moved from last, since the map lookup above still needs it.
        g.entityLayers.insert(std::move(name));
    }
}

// Fills the text id map as the entity reader does for entities, so it must run before any text
// category is read.
void readTextLayers(Loader& loader, int32_t version, StrReferenceGraph& g, IdMaps& ids)
{
    int32_t count = 0;
    loader.readCountOrThrow(count, 1);
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        loader.readStringOrThrow(name);
        int32_t elements = 1;
        if (version >= 371)
            loader.readCountOrThrow(elements, 4);
        auto& list = g.textLayerMap[name];
        list.resize(static_cast<size_t>(elements));
        for (auto& entry : list) {
            if (!entry)
                entry = TextBatch::create();
            entry->load(loader, version);
            for (const auto& element : entry->snapshot()) {
                VORN::Vector3 p = element->position;
                // Texts are flattened in z, where entity outlines are flattened in y. Just the
                // elements that move are marked dirty: z = 0.0005 stays as it is, z = 0.2 becomes
                // 0.
                if (std::fabs(p.z) > 0.001f) {
                    p.z = 0;
                    element->position = p;
                    element->markDirty(false);
                }
            }
            entry->setLayerIndex(20);
            ids.texts.emplace(entry->fileId, entry);
        }
        g.textLayers.insert(std::move(name));
    }
}

}  // namespace

void StrReferenceGraph::save(ArchiveWriter& writer) const
{
    LoadableIDObject::save(writer);
    writer.writeString(kReferenceGraphTag);

    // Names come from both the name set and the map keys, so a layer known to just one of them is
    // still written: a name without a list gets a count of 0. The sets also make the order
    // alphabetical.
    std::set<std::string> entityNames = entityLayers, textNames = textLayers;
    for (const auto& [name, items] : entityLayerMap)
        entityNames.insert(name);
    for (const auto& [name, items] : textLayerMap)
        textNames.insert(name);
    // A named empty list lets the conditional further down yield a reference in both cases,
    // without copying a category.
    static const std::vector<std::shared_ptr<BaseObject>> noEntities;

    // Every named layer with its live items, each in its own record.
    auto writeLayers = [&writer](const std::set<std::string>& names, const auto& layerMap) {
        writer.writeInt(static_cast<int64_t>(names.size()));
        for (const auto& name : names) {
            writer.writeString(name);
            auto it = layerMap.find(name);
            if (it == layerMap.end()) {
                writer.writeInt(0);
                continue;
            }
            // The count precedes the records and must match them, so empty places are left out of
            // both: three places with one empty give the count 2 and two records.
            int64_t live = 0;
            for (const auto& item : it->second)
                live += item ? 1 : 0;
            writer.writeInt(live);
            for (const auto& item : it->second)
                if (item)
                    item->save(writer);
        }
    };
    // A category as the ids of its items that a layer writes: the reader finds an item only by
    // the record written for it, so an id of anything else (an item outside every layer, an
    // empty place) would dangle and be dropped on reading.
    auto itemsOf = [](const auto& layerMap) {
        std::set<const void*> items;
        for (const auto& [name, list] : layerMap)
            for (const auto& item : list)
                if (item)
                    items.insert(item.get());
        return items;
    };
    const std::set<const void*> writtenEntities = itemsOf(entityLayerMap), writtenTexts = itemsOf(textLayerMap);
    // Null is never in the written set, so an empty place in a category fails the test and is not
    // dereferenced. The reader looks these ids up by fileId, so runtimeId here has to agree with
    // the id in the item's own record.
    auto writeIds = [&writer](const auto& list, const std::set<const void*>& written) {
        int64_t count = 0;
        for (const auto& item : list)
            count += written.count(item.get()) != 0 ? 1 : 0;
        writer.writeInt(count);
        for (const auto& item : list)
            if (written.count(item.get()) != 0)
                writer.writeInt(static_cast<int64_t>(item->runtimeId));
    };
    writeLayers(entityNames, entityLayerMap);
    writeLayers(textNames, textLayerMap);
    // Categories have no key in the stream and are known by position alone, so a missing one still
    // writes a zero count.
    for (int c = 0; c < kLayerCategoryCount; ++c) {
        auto it = objectLists.find(c);
        writeIds(it == objectLists.end() ? noEntities : it->second, writtenEntities);
    }
    for (const auto& list : textCategories)
        writeIds(list, writtenTexts);
    for (int kind = 0; kind < 5; ++kind)
        writeRangeList(writer, ranges[static_cast<size_t>(kind)]);
    writer.writeString(sourcePath);
    writer.writeFloat(fadeFactor);
    // Kinds 5 and 6 stand apart from 0 to 4 because the reader expects them after the fade factor,
    // each behind its own version check.
    writeRangeList(writer, ranges[5]);
    writeRangeList(writer, ranges[6]);
    writer.writeBool(onlyPlateOutline);
}

void StrReferenceGraph::load(Loader& loader, int32_t version)
{
    if (version >= 225)
        LoadableIDObject::load(loader, version);
    std::string tag;
    // Without the tag the load ends quietly: nothing is thrown, the layers stay as they were and
    // the display is not refreshed.
    if (!loader.readString(tag) || tag != kReferenceGraphTag)
        return;
    IdMaps ids;
    readEntityLayers(loader, version, *this, ids);
    if (version >= 184)
        readTextLayers(loader, version, *this, ids);
    if (version >= 371)
        loadCurrentLayout(loader, version, ids);
    else
        loadOldLayout(loader, version, ids);
    refreshDisplay();
}

// Category lists are appended to, while range lists are replaced. A field whose version check
// fails keeps the value it had before.
void StrReferenceGraph::loadCurrentLayout(Loader& loader, int32_t version, const IdMaps& ids)
{
    for (int c = 0; c < kLayerCategoryCount; ++c)
        readEntityIdList(loader, objectLists[c], ids);
    for (auto& list : textCategories)
        readTextIdList(loader, list, ids);
    for (int kind = 0; kind < 5; ++kind)
        readRangeList(loader, ranges[static_cast<size_t>(kind)]);
    loader.readStringOrThrow(sourcePath);
    loader.readFloatOrThrow(fadeFactor);
    if (version >= 372)
        readRangeList(loader, ranges[5]);
    // Stream order, not version order: this list precedes the flag checked against 480. For
    // version 500 the flag therefore follows kind 5 directly.
    if (version >= 514)
        readRangeList(loader, ranges[6]);
    if (version >= 480)
        loader.readBoolOrThrow(onlyPlateOutline);
}

void StrReferenceGraph::loadOldLayout(Loader& loader, int32_t version, const IdMaps& ids)
{
    // Old layouts replace every category and range kinds 0-4 with what the block holds, empty
    // where it holds none.
    std::array<std::vector<Range>, 5> collected;
    std::array<std::vector<std::shared_ptr<BaseObject>>, kLayerCategoryCount> entities;
    std::array<std::vector<std::shared_ptr<TextBatch>>, kTextCategoryCount> texts;
    // Everything is collected in locals and moved in at the end, so every return must call this
    // first. If a read throws, the categories and ranges keep their earlier content, though fields
    // read directly, such as sourcePath, may already have changed.
    auto finish = [&] {
        for (size_t kind = 0; kind < collected.size(); ++kind)
            ranges[kind] = std::move(collected[kind]);
        for (int c = 0; c < kLayerCategoryCount; ++c)
            objectLists[c] = std::move(entities[static_cast<size_t>(c)]);
        for (size_t t = 0; t < texts.size(); ++t)
            textCategories[t] = std::move(texts[t]);
    };
    auto entityList = [&](int c) { readEntityIdList(loader, entities[static_cast<size_t>(c)], ids); };
    auto textList = [&](int t) { readTextIdList(loader, texts[static_cast<size_t>(t)], ids); };
    // The ids must still be consumed to reach what follows. Entities they name have their outlines
    // flattened even though the list is dropped.
    auto discardList = [&] {
        std::vector<std::shared_ptr<BaseObject>> ignored;
        readEntityIdList(loader, ignored, ids);
    };

    // The calls from here on follow the stream, so they must not be sorted by category number.
    for (int c : {0, 1, 2, 4, 7})
        entityList(c);
    if (version <= 100) {
        for (int i = 0; i < 10; ++i) {
            std::string ignored;
            loader.readStringOrThrow(ignored);
            discardList();
        }
        finish();
        return;
    }
    if (version >= 104)
        entityList(5);
    if (version >= 135) {
        entityList(8);
        entityList(9);
    }
    if (version >= 165)
        entityList(3);
    // Version 140, for example, has read categories 0, 1, 2, 4, 7, 5, 8, 9 and 3 stays empty
    // unless the version is at least 165.
    if (version < 141) {
        finish();
        return;
    }
    loader.readStringOrThrow(sourcePath);
    // These versions end with two named lists that are read and dropped. Versions 141 to 171 skip
    // this block and fail every later check, so they end after sourcePath.
    if (version >= 172 && version <= 184) {
        for (int i = 0; i < 2; ++i) {
            std::string ignored;
            (void)loader.readString(ignored);  // a length past the data reads as empty
            discardList();
        }
        finish();
        return;
    }
    if (version >= 185) {
        entityList(13);
        textList(1);
    }
    if (version >= 187) {
        entityList(14);
        textList(2);
        entityList(15);
        textList(3);
    }
    if (version >= 221)
        textList(4);
    if (version >= 247)
        textList(0);
    if (version >= 263)
        entityList(6);
    if (version >= 313) {
        entityList(16);
        entityList(17);
    }
    if (version >= 315)
        entityList(18);
    if (version >= 343) {
        entityList(19);
        entityList(20);
    }
    if (version >= 349) {
        entityList(21);
        entityList(22);
        // Category 24 comes before 23, which was placed further on and is read from version 351.
        entityList(24);
        textList(5);
    }
    if (version >= 298) {
        loader.readBoolOrThrow(shown);
        loader.readFloatOrThrow(fadeFactor);
    }
    if (version >= 345)
        readRangeList(loader, collected[0]);
    if (version >= 351)
        entityList(23);
    // The caller sends versions below 371 here, so this block applies to version 370 alone.
    if (version >= 370) {
        for (size_t kind = 1; kind <= 4; ++kind)
            readRangeList(loader, collected[kind]);
    }
    finish();
}

// Appends without removing duplicates, and copies shared pointers, so both graphs then refer to
// the same objects. The argument must be a different graph, because a vector cannot insert a range
// of its own elements.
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
    forgetDisplay();
}

}  // namespace zel
