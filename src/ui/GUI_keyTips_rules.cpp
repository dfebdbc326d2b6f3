#include "ui/GUI_keyTips_rules.h"

#include "ui/StandInRoot.h"

namespace zel {

GUI_keyTips_rules::GUI_keyTips_rules()
{
    makeStandInRoot(*this, "GUI_keyTips_rules");
}

GUI_keyTips_rules::~GUI_keyTips_rules()
{
    destroyStandInRoot(*this);
}

}  // namespace zel
