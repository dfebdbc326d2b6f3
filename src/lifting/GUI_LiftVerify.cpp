/*
 * Creates and attaches a root window on construction; the destructor tears it down.
 */
#include "lifting/GUI_LiftVerify.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_LiftVerify::GUI_LiftVerify()
{
    setRootWindow(makeStandInRoot("GUI_LiftVerify"));
}

GUI_LiftVerify::~GUI_LiftVerify()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
