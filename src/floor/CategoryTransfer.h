// Moves one category of a newly imported reference drawing into a floor's drawing: optionally
// the floor drawing's old items of the category go, with their whole layers, into an archive
// drawing; then the new items are appended, filed under their layer names and, for entities,
// made children of the floor.
#pragma once

#include <memory>
#include <vector>

namespace zel {

class BaseObject;
class FloorLayer;
class StrReferenceGraph;
class TextBatch;

struct CategoryTransfer {
    FloorLayer& floor;           // owner of the floor drawing (its main reference drawing)
    const StrReferenceGraph& source;  // the newly imported drawing
    StrReferenceGraph& archive;  // the archive drawing being filled
    bool& archived;              // set once any item has moved into the archive

    using EntityList = std::vector<std::shared_ptr<BaseObject>>;
    using TextList = std::vector<std::shared_ptr<TextBatch>>;

    // Lists of one entity category: the source's, the floor drawing's and the archive's.
    void transferEntities(const EntityList& sourceList, EntityList& floorList, EntityList& archiveList,
                          bool archiveOld);
    // The same for a text category; the old texts are always archived.
    void transferTexts(const TextList& sourceList, TextList& floorList, TextList& archiveList);
};

}  // namespace zel
