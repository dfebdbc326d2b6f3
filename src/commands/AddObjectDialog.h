// The built-in settings dialog the add-object commands read their catalogue records and sizes
// from: the main window's, else (no window) one kept for the process.
#pragma once

namespace zel {

class GUI_CustomBuildInManager;

GUI_CustomBuildInManager* builtInDialog();

}  // namespace zel
