// Items of a reference drawing by layer and by category: lookups, clearing and the faded display.
#include "model/BaseObject.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"

namespace zel {

std::array<StrReferenceGraph::Colour, StrReferenceGraph::kLayerCategoryCount>
StrReferenceGraph::defaultCategoryColours()
{
    // Columns, beams, holes, holes keeping bars, walls, cable boxes, water stops, axes, ...: the
    // categories cycle through six plain colours so that neighbours differ.
    static constexpr Colour palette[6] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
    std::array<Colour, kLayerCategoryCount> out{};
    for (int i = 0; i < kLayerCategoryCount; ++i)
        out[static_cast<size_t>(i)] = palette[i % 6];
    return out;
}

namespace {

template <class Map, class Item>
const std::string* findLayer(const Map& map, const Item* item)
{
    for (const auto& [layer, items] : map)
        for (const auto& held : items)
            if (held.get() == item) return &layer;
    return nullptr;
}

}  // namespace

std::string StrReferenceGraph::layerNameOf(const StrReferenceGraph& drawing, const BaseObject* item)
{
    if (const std::string* layer = findLayer(drawing.entityLayerMap, item)) return *layer;
    return {};  // text layers hold text groups only, which are never model objects
}

std::string StrReferenceGraph::layerNameOf(const StrReferenceGraph& drawing, const TextBatch* item)
{
    if (const std::string* layer = findLayer(drawing.textLayerMap, item)) return *layer;
    return {};
}

void StrReferenceGraph::clear()
{
    entityLayerMap.clear();
    textLayerMap.clear();
    for (auto& list : textCategories)
        list.clear();
    objectLists.clear();
    entityLayers.clear();
    textLayers.clear();
}

void StrReferenceGraph::refreshDisplay()
{
    for (int c = 0; c < kLayerCategoryCount; ++c) {
        const Colour& in = categoryColours[static_cast<size_t>(c)];
        const float grey = 0.299f * in[0] + 0.587f * in[1] + 0.114f * in[2];
        Colour& out = displayColours[static_cast<size_t>(c)];
        for (size_t k = 0; k < 3; ++k)
            out[k] = in[k] + (grey - in[k]) * fadeFactor;
        auto it = objectLists.find(c);
        if (it == objectLists.end()) continue;
        for (const auto& item : it->second) {
            if (!item) continue;
            item->setCustomColour(out);
            item->markRenderDataDirty();
        }
    }
}

void StrReferenceGraph::setVisible(bool value)
{
    for (auto& [layer, items] : entityLayerMap)
        for (const auto& item : items)
            if (item) item->setVisible(value);
    for (auto& [layer, items] : textLayerMap)
        for (const auto& item : items)
            if (item) item->setVisible(value);
}

void StrReferenceGraph::setHighlighted(bool value)
{
    for (auto& [layer, items] : entityLayerMap)
        for (const auto& item : items)
            if (item) item->setHighlighted(value);
    for (auto& [layer, items] : textLayerMap)
        for (const auto& item : items)
            if (item) item->marked = value;
}

}  // namespace zel
