// A folder on disk as an archive. Resources are opened by names relative to the folder; the
// resolved file must lie inside the folder's canonical path (symbolic links included).
#pragma once

#include "vorn/core/Archive.h"

namespace VORN {

class FileSystemArchive : public Archive {
public:
    explicit FileSystemArchive(std::string folder);

    // Throws FileNotFoundException when the folder does not exist.
    void load() override;
    void unload() override {}

    DataStreamPtr open(const std::string& filename) const override;
    StringVectorPtr list(bool recursive = false, bool dirs = false) const override;
    bool exists(const std::string& filename) const override;

private:
    // The full path of a name inside the folder, or empty when it is unsafe, missing or outside.
    std::string resolve(const std::string& filename) const;

    std::string mRoot;  // canonical folder path, set by load()
};

}  // namespace VORN
