#include "ui/GUI_Speciality.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_Speciality::GUI_Speciality()
{
    makeStandInRoot(*this, "GUI_Speciality");
}

GUI_Speciality::~GUI_Speciality()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
