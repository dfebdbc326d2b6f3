// The object manager: owner of the model (floor layers and the objects on them) and of the
// project settings that belong to the model.
#pragma once

#include <cstdint>

#include "vorn/core/Singleton.h"

namespace zel {

class ArchiveWriter;
class Loader;

class ObjectManager : public VORN::Singleton<ObjectManager> {
public:
    ObjectManager();
    ~ObjectManager();

    // Writes the model objects between the tags that the project writer puts around them;
    // objectSaveMode 0 for ordinary saves, 1 for verified copies. An empty model writes nothing.
    void saveProject(ArchiveWriter& writer, int objectSaveMode);
    // Reads the model objects; the loader stands just behind "[ObjectManager::start]" and is
    // left just before "[ObjectManager::end]". mode 0 opens, 1 merges. A damaged block, or one
    // holding objects that cannot be read yet, is reported on the console ("读取工程文件失败!")
    // and gives 0; success gives 1. Without an end tag the reader stays where it was.
    int readProject(Loader& loader, int32_t version, int mode);
    // Empties the model and the manager's caches.
    void clearModel();
    // Project settings back to their defaults.
    void resetProjectSettings();

    int32_t currentFloor = -1;  // -1: all floors
    uint64_t displayFlags = 0;
    bool busy = false;
    // View flags: 0x1 shows ghosted objects; 0x8 lets the highlight colour replace face colours.
    uint32_t viewFlags = 0;
    // Kilograms per cubic metre of concrete.
    float concreteDensity = 2500.0f;
};

}  // namespace zel
