/*
 * Gives the shared wall type panel a reference to the wall's enclosure finish type, so that the
 * base class can read and write it in place.
 */
#include "dialogs/GUI_Retaining_OrnamentType.h"

#include "wall/Wall2D.h"

namespace zel {

GUI_Retaining_OrnamentType::GUI_Retaining_OrnamentType() : WallTypePanel("Wall2", kTypeCount, 0) {}

int32_t& GUI_Retaining_OrnamentType::typeOf(Wall2D& wall) const
{
    return wall.enclosureFinishType();
}

}  // namespace zel
