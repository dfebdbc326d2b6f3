/*
 * Passes the shared file section on to SubWallSettingManager's static readers and writers,
 * choosing where the settings go.
 */
#include "wallpart/ReferenceAndSubWallLists.h"

#include "wallpart/SubWallSettingManager.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

void readReferenceAndSubWallLists(Loader& loader, int32_t version,
                                  std::vector<std::shared_ptr<StrReferenceGraph>>& referenceDrawings)
{
    std::vector<std::shared_ptr<subwall_mainSetting>> scratch;
    SubWallSettingManager* manager = SubWallSettingManager::getSingletonPtr();
    // Without a manager the settings are still read, into a list dropped on return, so the loader
    // ends up past them.
    SubWallSettingManager::readLists(loader, version, referenceDrawings, manager ? manager->settings : scratch);
}

void writeReferenceAndSubWallLists(ArchiveWriter& writer,
                                   const std::vector<std::shared_ptr<StrReferenceGraph>>& referenceDrawings)
{
    SubWallSettingManager::writeLists(writer, referenceDrawings);
}

}  // namespace zel
