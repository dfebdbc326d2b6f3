#include "ui/ToolBar_Function.h"

#include "ui/StandInRoot.h"

namespace zel {

ToolBar_Function::ToolBar_Function()
{
    makeStandInRoot(*this, "ToolBar_Function");
}

ToolBar_Function::~ToolBar_Function()
{
    destroyStandInRoot(*this);
}

void ToolBar_Function::applyPhase(int32_t) {}

void ToolBar_Function::syncToggles() {}

}  // namespace zel
