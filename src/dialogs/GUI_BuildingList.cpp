#include "dialogs/GUI_BuildingList.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_BuildingList::GUI_BuildingList()
{
    makeStandInRoot(*this, "GUI_BuildingList");
}

GUI_BuildingList::~GUI_BuildingList()
{
    destroyStandInRoot(*this);
}

void GUI_BuildingList::buildContents() {}

}  // namespace zel
