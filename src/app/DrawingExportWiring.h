// The window's side of the drawing exports: their busy state (input, picking and the object
// manager's update off while the export's tasks read the model), the project file that names
// their files, and the selection of the selection-only export.
#pragma once

namespace zel {

class GraphicsSystem;

// Installs the hooks for the system; null removes them.
void installDrawingExportHooks(GraphicsSystem* system);

}  // namespace zel
