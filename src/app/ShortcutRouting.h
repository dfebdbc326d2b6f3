// Where the main window's fixed shortcuts go: the project commands of the graphics system, the
// undo stack, the search panel and the erase of the selection.
#pragma once

#include "app/Shortcuts.h"

namespace zel {

class GraphicsSystem;

void routeShortcut(GraphicsSystem& graphics, ShortcutAction action);

}  // namespace zel
