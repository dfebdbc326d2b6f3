// Items of a reference drawing by layer and by category: lookups, clearing and the faded display.
#include <limits>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/BaseObject.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"
#include "render/TextElement.h"
#include "render/overlay/GUIManager.h"

namespace zel {

namespace {

// 8-bit colours as colours of 0-1.
template <size_t N>
std::array<StrReferenceGraph::Colour, N> coloursOf(const int (&rgb)[N][3])
{
    std::array<StrReferenceGraph::Colour, N> out{};
    for (size_t i = 0; i < N; ++i)
        for (size_t k = 0; k < 3; ++k)
            out[i][k] = static_cast<float>(rgb[i][k]) / 255.0f;
    return out;
}

}  // namespace

std::array<StrReferenceGraph::Colour, StrReferenceGraph::kLayerCategoryCount>
StrReferenceGraph::defaultCategoryColours()
{
    static constexpr int rgb[kLayerCategoryCount][3] = {
        {7, 69, 119},   {255, 255, 0}, {237, 128, 24}, {237, 128, 24}, {7, 117, 113}, {19, 166, 206},
        {255, 0, 255},  {121, 9, 183}, {17, 100, 135}, {242, 10, 172}, {7, 69, 119},  {237, 128, 24},
        {242, 10, 50},  {1, 144, 29},  {0, 31, 63},    {242, 10, 172}, {0, 150, 200}, {100, 0, 255},
        {0, 150, 200},  {237, 128, 24}, {242, 10, 172}, {242, 10, 50}, {7, 69, 119},  {255, 255, 0},
        {121, 9, 183},
    };
    return coloursOf(rgb);
}

std::array<StrReferenceGraph::Colour, StrReferenceGraph::kTextCategoryCount> StrReferenceGraph::textCategoryColours()
{
    static constexpr int rgb[kTextCategoryCount][3] = {{121, 9, 183}, {1, 144, 29},  {0, 31, 63},
                                                       {242, 10, 172}, {0, 31, 63},  {121, 9, 183}};
    return coloursOf(rgb);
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

void StrReferenceGraph::resetCategories()
{
    objectLists.clear();
    for (int c = 0; c < kLayerCategoryCount; ++c)
        objectLists[c];
    for (auto& list : textCategories)
        list.clear();
    for (auto& list : ranges)
        list.clear();
}

void StrReferenceGraph::clear()
{
    resetCategories();
    for (auto& [layer, items] : entityLayerMap)
        for (const auto& item : items) {
            if (!item)
                continue;
            if (auto owner = item->getOwner().lock())
                owner->removeChild(item.get(), false);
            else
                item->setRemoved(true, false, false);
        }
    entityLayerMap.clear();
    GUIManager* manager = GUIManager::getSingletonPtr();
    for (auto& [layer, items] : textLayerMap)
        for (const auto& item : items) {
            if (!item)
                continue;
            if (item->visible)
                item->setVisible(false);
            if (manager)
                manager->unregisterBatch(item.get());
        }
    textLayerMap.clear();
    entityLayers.clear();
    textLayers.clear();
}

namespace {

void setPickFlag(BaseObject& item, bool value)
{
    if (value)
        item.optionMask |= 0x5u;
    else
        item.optionMask &= ~0x5u;
}

}  // namespace

void StrReferenceGraph::refreshDisplay()
{
    static const Colour grey{0.3f, 0.3f, 0.3f};
    for (auto& [layer, items] : entityLayerMap)
        for (const auto& item : items) {
            if (!item)
                continue;
            item->setColourFlags(1);
            setPickFlag(*item, true);
            item->setCustomColour(grey);
            item->markRenderDataDirty();
        }
    for (auto& [layer, items] : textLayerMap)
        for (const auto& batch : items) {
            if (!batch)
                continue;
            batch->pickable = true;
            for (const auto& element : batch->snapshot())
                element->setTextColour(VORN::ColourValue(grey[0], grey[1], grey[2], 1.0f));
        }
    auto faded = [this](const Colour& in) {
        const float luma = 0.299f * in[0] + 0.587f * in[1] + 0.114f * in[2];
        Colour out;
        for (size_t k = 0; k < 3; ++k)
            out[k] = in[k] + (luma - in[k]) * fadeFactor;
        return out;
    };
    for (int c = 0; c < kLayerCategoryCount; ++c) {
        const Colour shown = faded(categoryColours[static_cast<size_t>(c)]);
        displayColours[static_cast<size_t>(c)] = shown;
        auto it = objectLists.find(c);
        if (it == objectLists.end())
            continue;
        for (const auto& item : it->second) {
            if (!item)
                continue;
            item->setColourFlags(1);
            setPickFlag(*item, false);
            item->setCustomColour(shown);
            item->markRenderDataDirty();
        }
    }
    const auto textColours = textCategoryColours();
    for (int t = 0; t < kTextCategoryCount; ++t) {
        const Colour shown = faded(textColours[static_cast<size_t>(t)]);
        for (const auto& batch : textCategories[static_cast<size_t>(t)]) {
            if (!batch)
                continue;
            batch->pickable = false;
            for (const auto& element : batch->snapshot())
                element->setTextColour(VORN::ColourValue(shown[0], shown[1], shown[2], 1.0f));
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
            if (item && item->visible != value) item->setVisible(value);
}

void StrReferenceGraph::setPickable(bool value)
{
    for (auto& [layer, items] : entityLayerMap)
        for (const auto& item : items)
            if (item) setPickFlag(*item, value);
    for (auto& [layer, items] : textLayerMap)
        for (const auto& item : items)
            if (item) item->pickable = value;
}

void StrReferenceGraph::hideCategorised()
{
    setVisible(true);
    for (const auto& [c, list] : objectLists)
        for (const auto& item : list)
            if (item) item->setVisible(false);
    for (const auto& list : textCategories)
        for (const auto& batch : list)
            if (batch && batch->visible) batch->setVisible(false);
}

VORN::Aabb StrReferenceGraph::boundingBox() const
{
    VORN::Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    bool any = false;
    auto widen = [&](const VORN::Vector3& p) {
        lo.makeFloor(p);
        hi.makeCeil(p);
        any = true;
    };
    for (const auto& [layer, items] : entityLayerMap)
        for (const auto& item : items)
            if (auto* shape = dynamic_cast<const Shape3D*>(item.get()); shape && shape->outline)
                for (const SingleLine& line : shape->outline->lines)
                    for (const auto& v : line.vertices)
                        widen(v.position());
    for (const auto& [layer, items] : textLayerMap)
        for (const auto& batch : items) {
            if (!batch)
                continue;
            const VORN::Vector3 origin = batch->getPosition();
            const VORN::Quaternion turn = batch->getOrientation();
            for (const auto& element : batch->snapshot())
                widen(origin + turn * element->position);
        }
    if (!any)
        return VORN::Aabb::BOX_NULL;
    return VORN::Aabb::newFromExtents(lo, hi);
}

void StrReferenceGraph::append(const StrReferenceGraph& other)
{
    for (const auto& [name, items] : other.entityLayerMap) {
        auto& into = entityLayerMap[name];
        into.insert(into.end(), items.begin(), items.end());
        entityLayers.insert(name);
    }
    for (const auto& [name, items] : other.textLayerMap) {
        auto& into = textLayerMap[name];
        into.insert(into.end(), items.begin(), items.end());
        textLayers.insert(name);
    }
    for (const auto& [c, list] : other.objectLists) {
        auto& into = objectLists[c];
        into.insert(into.end(), list.begin(), list.end());
    }
    for (size_t t = 0; t < textCategories.size(); ++t)
        textCategories[t].insert(textCategories[t].end(), other.textCategories[t].begin(),
                                 other.textCategories[t].end());
    for (size_t k = 0; k < ranges.size(); ++k)
        ranges[k].insert(ranges[k].end(), other.ranges[k].begin(), other.ranges[k].end());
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
