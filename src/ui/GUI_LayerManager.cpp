#include "ui/GUI_LayerManager.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_LayerManager::GUI_LayerManager()
{
    makeStandInRoot(*this, "GUI_LayerManager");
}

GUI_LayerManager::~GUI_LayerManager()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
