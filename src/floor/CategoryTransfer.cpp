#include "floor/CategoryTransfer.h"

#include <set>
#include <string>

#include "floor/FloorLayer.h"
#include "model/BaseObject.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"

namespace zel {

namespace {

// Archives the floor drawing's list: the archive's list becomes a copy of it, every item joins
// the archive layer of its name, the list empties and the named layers leave the floor drawing
// whole (items of other categories on them stay in their category lists).
template <class Item>
void archiveList(const StrReferenceGraph& floorDrawing, std::vector<std::shared_ptr<Item>>& floorList,
                 std::vector<std::shared_ptr<Item>>& archiveList,
                 std::map<std::string, std::vector<std::shared_ptr<Item>>>& floorLayers,
                 std::map<std::string, std::vector<std::shared_ptr<Item>>>& archiveLayers, bool& archived)
{
    archiveList = floorList;
    std::set<std::string> names;
    for (const auto& item : floorList) {
        const std::string layer = StrReferenceGraph::layerNameOf(floorDrawing, item.get());
        archiveLayers[layer].push_back(item);
        names.insert(layer);
        archived = true;
    }
    floorList.clear();
    for (const std::string& layer : names)
        floorLayers.erase(layer);
}

}  // namespace

void CategoryTransfer::transferEntities(const EntityList& sourceList, EntityList& floorList, EntityList& archiveList_,
                                        bool archiveOld)
{
    StrReferenceGraph& floorDrawing = *floor.mainReferenceDrawing;
    if (archiveOld)
        archiveList(floorDrawing, floorList, archiveList_, floorDrawing.entityLayerMap, archive.entityLayerMap,
                    archived);
    // Copy first: the source list may be the floor's own list when a drawing is applied twice.
    const EntityList incoming = sourceList;
    floorList.insert(floorList.end(), incoming.begin(), incoming.end());
    for (const auto& item : incoming) {
        if (!item) continue;
        floorDrawing.entityLayerMap[StrReferenceGraph::layerNameOf(source, item.get())].push_back(item);
        floor.addChild(item);
    }
}

void CategoryTransfer::transferTexts(const TextList& sourceList, TextList& floorList, TextList& archiveList_)
{
    StrReferenceGraph& floorDrawing = *floor.mainReferenceDrawing;
    archiveList(floorDrawing, floorList, archiveList_, floorDrawing.textLayerMap, archive.textLayerMap, archived);
    const TextList incoming = sourceList;
    floorList.insert(floorList.end(), incoming.begin(), incoming.end());
    for (const auto& item : incoming) {
        if (!item) continue;
        floorDrawing.textLayerMap[StrReferenceGraph::layerNameOf(source, item.get())].push_back(item);
    }
}

}  // namespace zel
