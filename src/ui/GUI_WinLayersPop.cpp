/*
 * Narrows or widens one category of drawing objects by layer. open stores pointers to the caller's
 * lists and fills the check list with the layers holding their objects; a check box change then
 * runs applyChoice, which splits the objects by the ticked names and hands both parts to the
 * drawing. The lists are borrowed, not copied, so they must stay alive until the next open
 * replaces them or the popup is no longer used.
 */
#include "ui/GUI_WinLayersPop.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <set>

#include "dialogs/GUI_LayerSetting.h"
#include "model/ObjectManager.h"
#include "recognition/StrReferenceGraph.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace zel {

namespace {

// Null entries in a layer do not match, because identities leaves null out of the wanted set.
template <class Item>
bool layerHoldsAny(const std::vector<std::shared_ptr<Item>>& layer, const std::set<const Item*>& wanted)
{
    return std::any_of(layer.begin(), layer.end(), [&](const auto& item) { return wanted.count(item.get()) > 0; });
}

template <class Item>
std::set<const Item*> identities(const std::vector<std::shared_ptr<Item>>& list)
{
    std::set<const Item*> set;
    for (const auto& item : list)
        if (item)
            set.insert(item.get());
    return set;
}

// The objects of the named layers, and the list's objects outside them.
template <class Item>
void splitByLayers(const std::map<std::string, std::vector<std::shared_ptr<Item>>>& layers,
                   const std::set<std::string>& names, const std::vector<std::shared_ptr<Item>>& list,
                   std::vector<std::shared_ptr<Item>>& onLayers, std::vector<std::shared_ptr<Item>>& rest)
{
    // Objects are compared by address across the layers, so one that lies on two named layers is
    // added once. Example: with layers A {a, b} and B {b, c}, only A named and the list {b, c},
    // onLayers becomes {a, b} and rest {c}; a joins although the list did not hold it, which is
    // how ticking a layer brings objects back.
    std::set<const Item*> taken;
    for (const auto& [name, items] : layers) {
        if (!names.count(name))
            continue;
        for (const auto& item : items)
            if (item && taken.insert(item.get()).second)
                onLayers.push_back(item);
    }
    for (const auto& item : list)
        if (item && !taken.count(item.get()))
            rest.push_back(item);
}

}  // namespace

GUI_WinLayersPop::GUI_WinLayersPop()
{
    caption = "指定图层";
    windowTitle = "指定图层";
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    CEGUI::Window* layout = loadLayoutTopWith(kLayout, {"WinLayersTree"});
    if (!layout)
        return;
    CEGUI::Window* root = layout->getChild("WinLayersTree");
    layout->removeChild(root);
    manager->destroyWindow(layout);
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    width = uint32_t(root->getPixelSize().d_width);
    height = uint32_t(root->getPixelSize().d_height);
    root->setVisible(false);
    setRootWindow(root);
    list_ = std::make_unique<TreeView_Container>();
    list_->setMultiSelect(true);
    list_->attachTo(root);
    list_->subscribeEvent(TreeView_Container::EventItemCheckBoxSelectionChanged,
                          [this](TreeView_Container&) { applyChoice(); });
}

GUI_WinLayersPop::~GUI_WinLayersPop()
{
    // The container goes first, while the root it was attached to still exists.
    list_.reset();
    if (CEGUI::Window* root = rootWindow(); root && CEGUI::WindowManager::getSingletonPtr()) {
        detach();
        CEGUI::WindowManager::getSingleton().destroyWindow(root);
        setRootWindow(nullptr);
    }
}

StrReferenceGraph* GUI_WinLayersPop::currentDrawing() const
{
    if (drawing)
        return drawing;
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    return objects ? objects->currentReferenceGraph : nullptr;
}

std::vector<std::string> GUI_WinLayersPop::layersHolding(const StrReferenceGraph& drawing, const EntityList* entities,
                                                         const TextList* texts)
{
    std::set<std::string> names;
    if (entities) {
        const auto wanted = identities(*entities);
        for (const auto& [name, items] : drawing.entityLayerMap)
            if (layerHoldsAny(items, wanted))
                names.insert(name);
    }
    if (texts) {
        const auto wanted = identities(*texts);
        for (const auto& [name, items] : drawing.textLayerMap)
            if (layerHoldsAny(items, wanted))
                names.insert(name);
    }
    return {names.begin(), names.end()};
}

void GUI_WinLayersPop::open(int kind, EntityList* entities, TextList* texts)
{
    kind_ = kind;
    entities_ = entities;
    texts_ = texts;
    if (list_) {
        // If filling the rows raises the check box event, applyChoice must not run: it would see
        // only the rows added so far and drop the objects of layers still to come. The previous
        // value is put back afterwards, so a guard set by a caller survives.
        const bool before = updating;
        updating = true;
        list_->clear();
        if (const StrReferenceGraph* source = currentDrawing()) {
            for (const std::string& name : layersHolding(*source, entities, texts)) {
                TreeView_Item* item = list_->addItem();
                // The row text doubles as a key: applyChoice looks it up in the layer maps, so it
                // must stay the exact layer name.
                item->setText(name);
                item->setTextColour("FF000000");
                item->setCheckBoxShown(true);
                item->setCheckState(true);
                item->userData2 = 16;
            }
        }
        updating = before;
    }
    setVisible(true);
}

void GUI_WinLayersPop::applyChoice()
{
    if (updating || !list_ || (!entities_ && !texts_))
        return;
    StrReferenceGraph* source = currentDrawing();
    if (!source)
        return;
    // With no row ticked this set stays empty, so onLayers is empty too and the listed objects go
    // to rest.
    std::set<std::string> names;
    for (const auto& item : list_->items)
        if (item->checkState)
            names.insert(item->text);
    // Both parts are built in local lists before the call, so the split reads the stored list
    // while it is still unchanged. kind_ goes only with the entities; the text call takes no kind.
    if (entities_) {
        EntityList onLayers, rest;
        splitByLayers(source->entityLayerMap, names, *entities_, onLayers, rest);
        source->replaceCategory(kind_, *entities_, onLayers, rest);
    }
    if (texts_) {
        TextList onLayers, rest;
        splitByLayers(source->textLayerMap, names, *texts_, onLayers, rest);
        source->replaceTextCategory(*texts_, onLayers, rest);
    }
    // Comes last, so that the refresh runs after both the entities and the texts have been
    // replaced.
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->layerSetting)
        main->layerSetting->refreshCategories();
}

}  // namespace zel
