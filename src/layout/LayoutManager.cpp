#include "layout/LayoutManager.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

namespace {

void readIntList(Loader& loader, std::vector<int32_t>& list)
{
    int32_t count = 0;
    loader.readCountOrThrow(count, 1);
    list.clear();
    for (int32_t i = 0; i < count; ++i) {
        int32_t value = 0;
        loader.readIntOrThrow(value);
        list.push_back(value);
    }
}

void writeIntList(ArchiveWriter& writer, const std::vector<int32_t>& list)
{
    writer.writeInt(static_cast<int64_t>(list.size()));
    for (int32_t value : list)
        writer.writeInt(value);
}

// Layout sets of one member kind. None are held yet, and their records cannot be read here: a
// block that holds any is refused rather than misread.
void readNoLayoutSets(Loader& loader)
{
    int32_t count = 0;
    loader.readCountOrThrow(count, 1);
    if (count != 0)
        throw LoaderError();
}

}  // namespace

LayoutManager::LayoutManager() = default;

LayoutManager::~LayoutManager() = default;

void LayoutManager::reset()
{
    firstDrawingNumber = 1;
}

void LayoutManager::saveProject(ArchiveWriter& writer) const
{
    writer.writeInt(kArchiveVersion);
    writer.writeInt(firstDrawingNumber);
    writer.writeInt(spareNumber);
    writer.writeInt(0);  // no contents layout
    writer.writeInt(0);  // slab-panel layout sets
    writer.writeInt(firstDrawingNumber);
    writer.writeInt(spareNumber);
    writer.writeInt(firstCatalogueNumber);
    writer.writeString(numberPrefix);
    writer.writeInt(contentsRowCount);
    writeIntList(writer, floorFirstNumbers);
    writeIntList(writer, floorFirstCatalogueNumbers);
    writer.writeInt(static_cast<int64_t>(floorPrefixes.size()));
    for (const auto& prefix : floorPrefixes)
        writer.writeString(prefix);
    writeIntList(writer, floorRowCounts);
    writer.writeBool(numberPerFloor);
    writer.writeFloat(tableTextHeight);
    for (int kind = 0; kind < 4; ++kind)
        writer.writeInt(0);  // beam, column, wall and stair layout sets
}

void LayoutManager::loadProject(Loader& loader, bool /*takeContents*/, bool /*takeSets*/, bool clearFirst)
{
    if (clearFirst)
        reset();

    int32_t version = 0;
    int32_t headNumber = 0;
    int32_t headSpare = 0;
    int32_t contentsFlag = 0;
    loader.readIntOrThrow(version).readIntOrThrow(headNumber).readIntOrThrow(headSpare).readIntOrThrow(contentsFlag);
    // A contents layout cannot be read here; any other flag value carries nothing.
    if (contentsFlag == 1)
        throw LoaderError();
    readNoLayoutSets(loader);

    floorFirstNumbers.clear();
    floorFirstCatalogueNumbers.clear();
    floorPrefixes.clear();
    floorRowCounts.clear();

    if (version >= 159) {
        loader.readIntOrThrow(firstDrawingNumber).readIntOrThrow(spareNumber).readIntOrThrow(firstCatalogueNumber);
        loader.readStringOrThrow(numberPrefix).readIntOrThrow(contentsRowCount);
        readIntList(loader, floorFirstNumbers);
        readIntList(loader, floorFirstCatalogueNumbers);
        int32_t prefixCount = 0;
        loader.readCountOrThrow(prefixCount, 1);
        for (int32_t i = 0; i < prefixCount; ++i) {
            std::string prefix;
            loader.readStringOrThrow(prefix);
            floorPrefixes.push_back(std::move(prefix));
        }
        readIntList(loader, floorRowCounts);
        loader.readBoolOrThrow(numberPerFloor);
    }
    if (version >= 162)
        loader.readFloatOrThrow(tableTextHeight);
    if (version >= 505) {
        for (int kind = 0; kind < 4; ++kind)
            readNoLayoutSets(loader);
    }
}

}  // namespace zel
