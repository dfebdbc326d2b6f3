// The recognition engine's block inside a floor record.
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "recognition/BPCSearch.h"

namespace zel {

namespace {
// The lists in the order the block stores them, with the first file version that has each.
struct StoredList {
    int32_t kind;
    int32_t fromVersion;  // read when the version is at least this
};
constexpr StoredList kStoredLists[] = {
    {1, 0},     // columns
    {2, 0},     // cast-in-place walls
    {8, 133},   // prefabricated walls
    {3, 0},     // beams
    {4, 0},     // slab regions
    {5, 0},     // holes
    {7, 108},   // cable boxes
    {6, 165},   // holes keeping the bottom bars
    {15, 165},  // column detail outlines
    {13, 265},  // water stops
    {14, 313},  // slab-outline items
};
constexpr const char* kSearchRecordTag = "[BPCSearch]";
}  // namespace

void BPCSearch::save(ArchiveWriter& w) const
{
    w.writeString(kSearchRecordTag);
    for (size_t i = 0; i < std::size(kStoredLists); ++i)
        w.writeInt(0);
}

void BPCSearch::load(Loader& l, int32_t version)
{
    std::string tag;
    l.readStringOrThrow(tag);
    for (const StoredList& list : kStoredLists) {
        if (version < list.fromVersion)
            continue;
        int32_t count = 0;
        if (!l.readInt(count) || count < 0)
            throw LoaderError();
        if (count != 0)
            throw LoaderError();  // result records are not readable yet
    }
    results.clear();  // the file's lists replace the engine's
}

}  // namespace zel
