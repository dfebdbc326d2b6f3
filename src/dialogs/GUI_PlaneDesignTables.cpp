#include "dialogs/GUI_PlaneDesignTables.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_PlaneDesignTables::GUI_PlaneDesignTables()
{
    makeStandInRoot(*this, "GUI_PlaneDesignTables");
}

GUI_PlaneDesignTables::~GUI_PlaneDesignTables()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
