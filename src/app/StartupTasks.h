// What runs once when the program is ready for its user: the main window shown in the start
// phase, the check of the project-file thumbnailer, the update notice, the download of the cloud
// formula stores on a worker, and the export options of the user.
#pragma once

#include <string>

namespace zel {

class GraphicsSystem;

// The per-user thumbnailer of project files counts as installed and current when its MIME type
// and its thumbnailer entry exist below dataHome and the entry runs helperPath.
bool thumbnailHandlerCurrent(const std::string& dataHome, const std::string& helperPath);
// The thumbnailer was registered at all (its MIME type exists below dataHome), current or not.
bool thumbnailHandlerRegistered(const std::string& dataHome);
// $XDG_DATA_HOME, else $HOME/.local/share (empty when neither is known).
std::string userDataHome();

// Application thread, once, when the main window is ready. Thumbnails are only looked at by a
// desktop session's file manager, so the thumbnailer is only checked inside one
// (XDG_CURRENT_DESKTOP set).
void runStartupTasks(GraphicsSystem& graphics);

}  // namespace zel
