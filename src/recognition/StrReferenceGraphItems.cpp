// Items of a reference drawing by layer and by category: lookups, clearing and the faded display.
#include <algorithm>
#include <atomic>
#include <limits>
#include <unordered_set>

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
    forgetDisplay();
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
    forgetDisplay();
}

namespace {

void setPickFlag(BaseObject& item, bool value) { item.setOptionBits5(value); }

// Counts the display passes of every drawing: copies of a drawing share its entities, so a pass
// of one makes what another recorded of them stale.
std::atomic<uint64_t> displayPasses{0};

uint64_t nextDisplayEpoch() { return displayPasses.fetch_add(1, std::memory_order_relaxed) + 1; }

// A category colour as shown: c + (g - c) x fade, g its luma.
StrReferenceGraph::Colour fadedColour(const StrReferenceGraph::Colour& in, float fade)
{
    const float luma = 0.299f * in[0] + 0.587f * in[1] + 0.114f * in[2];
    StrReferenceGraph::Colour out;
    for (size_t k = 0; k < 3; ++k)
        out[k] = in[k] + (luma - in[k]) * fade;
    return out;
}

template <class Key, class Item>
void printListsOf(const std::map<Key, std::vector<std::shared_ptr<Item>>>& lists,
                  std::vector<std::array<const void*, 4>>& out)
{
    for (const auto& entry : lists) {
        const auto& list = entry.second;
        out.push_back({&entry, reinterpret_cast<const void*>(list.size()), list.data(),
                       list.empty() ? nullptr : list.back().get()});
    }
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
    auto faded = [this](const Colour& in) { return fadedColour(in, fadeFactor); };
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
    recordDisplay(false);
}

void StrReferenceGraph::refreshJoined(std::span<const std::shared_ptr<BaseObject>> joined, int c)
{
    // The drawing was in step before the category grew by the joined entities: an entity takes
    // the category's colour unless a higher category holds it, and everything else keeps what
    // it shows.
    const Colour shown = fadedColour(categoryColours[static_cast<size_t>(c)], fadeFactor);
    displayColours[static_cast<size_t>(c)] = shown;
    displayRecord.shown.reserve(displayRecord.shown.size() + joined.size());
    for (const auto& item : joined) {
        if (!item)
            continue;
        auto [at, fresh] = displayRecord.shown.try_emplace(item.get(), c);
        if (!fresh) {
            if (at->second >= c)
                continue;
            at->second = c;
        }
        item->setColourFlagsAndCustomColour(1, shown);
        setPickFlag(*item, false);
        item->markRenderDataDirty();
        if (fresh && displayRecord.hidden)
            displayRecord.toHide.push_back(item);
    }
    displayRecord.lists = listPrint();
    displayRecord.epoch = nextDisplayEpoch();
}

std::vector<std::array<const void*, 4>> StrReferenceGraph::listPrint() const
{
    std::vector<std::array<const void*, 4>> out;
    out.reserve(objectLists.size() + entityLayerMap.size() + textCategories.size());
    printListsOf(objectLists, out);
    printListsOf(entityLayerMap, out);
    for (const auto& list : textCategories)
        out.push_back({nullptr, reinterpret_cast<const void*>(list.size()), list.data(),
                       list.empty() ? nullptr : list.back().get()});
    return out;
}

std::vector<std::array<const void*, 4>> StrReferenceGraph::layerPrint() const
{
    std::vector<std::array<const void*, 4>> out;
    out.reserve(entityLayerMap.size());
    printListsOf(entityLayerMap, out);
    return out;
}

void StrReferenceGraph::recordDisplay(bool hidden)
{
    DisplayRecord& r = displayRecord;
    r.shown.clear();
    for (const auto& [c, list] : objectLists)
        for (const auto& item : list)
            if (item)
                r.shown[item.get()] = c;  // categories in rising order: the highest stays
    r.fade = fadeFactor;
    r.colours = categoryColours;
    r.lists = listPrint();
    r.hidden = hidden;
    r.toHide.clear();
    r.epoch = nextDisplayEpoch();
}

void StrReferenceGraph::forgetDisplay()
{
    nextDisplayEpoch();
    displayRecord.epoch = 0;
    displayRecord.shown.clear();
    displayRecord.toHide.clear();
    displayRecord.hidden = false;
}

void StrReferenceGraph::forgetDisplays() { nextDisplayEpoch(); }

bool StrReferenceGraph::displayInStep() const
{
    const DisplayRecord& r = displayRecord;
    return r.epoch != 0 && r.epoch == displayPasses.load(std::memory_order_relaxed) && r.fade == fadeFactor &&
           r.colours == categoryColours && r.lists == listPrint();
}

std::set<std::string> StrReferenceGraph::layersOfEntities(const std::vector<std::shared_ptr<BaseObject>>& selection)
{
    // The first layer of every entity is indexed once per arrangement of the layers; a click then
    // looks its selection up instead of passing over every layer.
    DisplayRecord& r = displayRecord;
    using Place = DisplayRecord::LayerPlace;
    const auto byItem = [](const Place& a, const Place& b) { return std::less<const BaseObject*>()(a.item, b.item); };
    if (auto print = layerPrint(); print != r.layerPrint) {
        r.firstLayer.clear();
        for (const auto& layer : entityLayerMap)
            for (size_t i = 0; i < layer.second.size(); ++i)
                if (const BaseObject* item = layer.second[i].get())
                    r.firstLayer.push_back({item, &layer, i, item->getTypeFlag() == Shape3D::kTypeFlag});
        // Stable: of the places of an item, the first layer's comes first.
        std::stable_sort(r.firstLayer.begin(), r.firstLayer.end(), byItem);
        r.layerPrint = std::move(print);
    }
    // A selection in address order (as a normalised one is) is looked up walking forwards.
    std::vector<const BaseObject*> wanted;
    wanted.reserve(selection.size());
    for (const auto& object : selection)
        if (object)
            wanted.push_back(object.get());
    if (!std::is_sorted(wanted.begin(), wanted.end(), std::less<const BaseObject*>()))
        std::sort(wanted.begin(), wanted.end(), std::less<const BaseObject*>());
    // The layers found, kept sorted and without repeats as they come: the selected entities of a
    // few layers interleave in address order, so a list of every hit would be as long as the
    // selection.
    using LayerEntry = decltype(Place::layer);
    std::vector<LayerEntry> hit;
    LayerEntry last = nullptr;
    bool stale = false;
    auto from = r.firstLayer.begin();
    for (const BaseObject* object : wanted) {
        // Galloping from the last place: the next selected entity lies close after it.
        const Place key{object, nullptr, 0, false};
        auto to = from;
        for (size_t step = 1; to != r.firstLayer.end() && byItem(*to, key); step *= 2) {
            from = to;
            to = size_t(r.firstLayer.end() - to) > step ? to + std::ptrdiff_t(step) : r.firstLayer.end();
        }
        from = std::lower_bound(from, to, key, byItem);
        if (from == r.firstLayer.end())
            break;
        if (from->item != object || !from->shape)
            continue;
        const auto& items = from->layer->second;
        if (from->index >= items.size() || items[from->index].get() != object) {
            stale = true;  // an item replaced in its place since the index was made
            break;
        }
        if (from->layer != last) {
            last = from->layer;
            const auto at = std::lower_bound(hit.begin(), hit.end(), last, std::less<LayerEntry>());
            if (at == hit.end() || *at != last)
                hit.insert(at, last);
        }
    }
    std::set<std::string> layers;
    if (!stale)
        for (const auto* layer : hit)
            layers.insert(layer->first);
    if (!stale)
        return layers;
    r.layerPrint.clear();
    r.firstLayer.clear();
    layers.clear();
    std::unordered_set<const BaseObject*> unplaced;
    for (const auto& object : selection)
        if (object && object->getTypeFlag() == Shape3D::kTypeFlag)
            unplaced.insert(object.get());
    for (const auto& [name, items] : entityLayerMap) {
        if (unplaced.empty())
            break;
        for (const auto& item : items)
            if (unplaced.erase(item.get()) != 0)
                layers.insert(name);
    }
    return layers;
}

void StrReferenceGraph::setVisible(bool value)
{
    const bool inStep = displayInStep();
    for (auto& [layer, items] : entityLayerMap)
        for (const auto& item : items)
            if (item) item->setVisible(value);
    for (auto& [layer, items] : textLayerMap)
        for (const auto& item : items)
            if (item && item->visible != value) item->setVisible(value);
    if (!inStep) {
        forgetDisplay();
        return;
    }
    displayRecord.hidden = false;
    displayRecord.toHide.clear();
    displayRecord.epoch = nextDisplayEpoch();
}

void StrReferenceGraph::setPickable(bool value)
{
    for (auto& [layer, items] : entityLayerMap)
        for (const auto& item : items)
            if (item) setPickFlag(*item, value);
    for (auto& [layer, items] : textLayerMap)
        for (const auto& item : items)
            if (item) item->pickable = value;
    forgetDisplay();
}

void StrReferenceGraph::hideCategorised()
{
    const bool inStep = displayInStep();
    // Hidden before and in step since: only the entities categorised since are shown still.
    if (inStep && displayRecord.hidden) {
        for (const auto& item : displayRecord.toHide)
            item->setVisible(false);
        displayRecord.toHide.clear();
        displayRecord.epoch = nextDisplayEpoch();
        return;
    }
    setVisible(true);
    for (const auto& [c, list] : objectLists)
        for (const auto& item : list)
            if (item) item->setVisible(false);
    for (const auto& list : textCategories)
        for (const auto& batch : list)
            if (batch && batch->visible) batch->setVisible(false);
    if (!inStep) {
        forgetDisplay();
        return;
    }
    displayRecord.hidden = true;
    displayRecord.toHide.clear();
    displayRecord.epoch = nextDisplayEpoch();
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
    forgetDisplay();
}

void StrReferenceGraph::setHighlighted(bool value)
{
    for (auto& [layer, items] : entityLayerMap)
        for (const auto& item : items)
            if (item) item->setHighlighted(value);
    for (auto& [layer, items] : textLayerMap)
        for (const auto& item : items)
            if (item) item->marked = value;
    forgetDisplay();
}

}  // namespace zel
