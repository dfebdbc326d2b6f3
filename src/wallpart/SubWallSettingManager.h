// Holder of the project's wall reference drawings and of the wall main settings that older
// project files carry, with the body of their project-file section.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vorn/core/Singleton.h"

namespace zel {

class ArchiveWriter;
class Loader;
class StrReferenceGraph;
class subwall_mainSetting;

class SubWallSettingManager : public VORN::Singleton<SubWallSettingManager> {
public:
    SubWallSettingManager();
    ~SubWallSettingManager();

    // Empties both lists (new project, failed merge, before a load).
    void clear();

    // The section body: from version 225 a drawing count and that many drawings, from 226 a
    // settings count and that many settings, appended to the lists. Counts are read leniently (an
    // unreadable count reads nothing and stays for the caller, 0 or less reads nothing); a count
    // beyond the bytes left, or a short drawing or setting, raises LoaderError. Returns false.
    bool load(Loader& loader, int32_t version);
    // The drawings, then the main settings.
    void save(ArchiveWriter& writer) const;
    // Hides and drops the drawing at index; a bad index does nothing.
    void removeReferenceGraph(int index);
    // True when the store holds no wall drawing.
    bool hasNoDrawings() const { return referenceDrawings.empty(); }

    // The reading of load, into the given lists.
    static void readLists(Loader& loader, int32_t version, std::vector<std::shared_ptr<StrReferenceGraph>>& drawings,
                          std::vector<std::shared_ptr<subwall_mainSetting>>& mainSettings);
    static void writeLists(ArchiveWriter& writer, const std::vector<std::shared_ptr<StrReferenceGraph>>& drawings,
                           const std::vector<std::shared_ptr<subwall_mainSetting>>& mainSettings = {});

    std::vector<std::shared_ptr<subwall_mainSetting>> settings;  // main settings
    std::vector<std::shared_ptr<StrReferenceGraph>> referenceDrawings;
};

}  // namespace zel
