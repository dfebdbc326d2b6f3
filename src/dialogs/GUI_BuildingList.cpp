#include "dialogs/GUI_BuildingList.h"

#include <CEGUI/CEGUI.h>

#include "floor/FloorLayer.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "ui/StandInRoot.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace zel {

GUI_BuildingList::GUI_BuildingList()
{
    makeStandInRoot(*this, "GUI_BuildingList");
}

GUI_BuildingList::~GUI_BuildingList()
{
    floors_.reset();
    destroyStandInRoot(*this);
}

void GUI_BuildingList::buildContents()
{
    CEGUI::Window* root = rootWindow();
    if (!root || !CEGUI::WindowManager::getSingletonPtr())
        return;
    floors_ = std::make_unique<TreeView_Container>();
    floors_->attachTo(root);
    refresh();
}

void GUI_BuildingList::refresh()
{
    GUI_Base::refresh();
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!floors_ || !objects)
        return;
    const bool before = updating;
    updating = true;
    floors_->clear();
    const auto& floors = objects->currentBuilding().floors;
    for (size_t i = 0; i < floors.size(); ++i) {
        TreeView_Item* item = floors_->addItem();
        const auto* floor = dynamic_cast<const FloorLayer*>(floors[i].get());
        item->setText(floor ? floor->storeyText() : std::string());
        item->userData = int64_t(i);
        item->setTextColour("FF000000");
    }
    updating = before;
}

}  // namespace zel
