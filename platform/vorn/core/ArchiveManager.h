// Keeps the loaded archives by path; an archive loaded twice is the same object.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "vorn/core/Singleton.h"

namespace VORN {

class Archive;

class ArchiveManager : public Singleton<ArchiveManager> {
public:
    ArchiveManager();
    ~ArchiveManager();

    // Loads (or returns the already loaded) archive of the given type: "FileSystem" or "Zip".
    // Only read-only archives exist. Throws ItemIdentityException for an unknown type and the
    // archive's own exception when it is missing or damaged.
    Archive* load(const std::string& filename, const std::string& archiveType, bool readOnly = true);
    void unload(Archive* archive);
    void unload(const std::string& filename);
    // The loaded archive of that path, or null.
    Archive* getArchive(const std::string& filename) const;

private:
    std::map<std::string, std::unique_ptr<Archive>> mArchives;
    mutable std::mutex mMutex;
};

}  // namespace VORN
