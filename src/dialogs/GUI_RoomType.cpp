#include "dialogs/GUI_RoomType.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_RoomType::GUI_RoomType()
{
    makeStandInRoot(*this, "GUI_RoomType");
}

GUI_RoomType::~GUI_RoomType()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
