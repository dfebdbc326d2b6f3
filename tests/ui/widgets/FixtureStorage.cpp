#include "WidgetFixture.h"

namespace zel::widgettest {

// One GUI system for the whole program: CEGUI cannot be started twice in one process reliably.
VORN::GuiSystem* WidgetFixture::sGui = nullptr;

}  // namespace zel::widgettest
