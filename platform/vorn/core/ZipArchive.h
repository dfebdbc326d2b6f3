// A zip file as an archive, read through zziplib. Entries are served by their full names as
// stored; entries whose names would leave the archive are left out of it.
#pragma once

#include <memory>
#include <mutex>

#include "vorn/core/Archive.h"

namespace VORN {

class ZipArchive : public Archive {
public:
    explicit ZipArchive(std::string path);
    ~ZipArchive() override;

    // Throws FileNotFoundException when the file is missing and InternalErrorException when it
    // is not a readable zip.
    void load() override;
    void unload() override;

    // The entry's bytes, decompressed in full; throws FileNotFoundException for an unknown
    // name and InternalErrorException for a damaged entry.
    DataStreamPtr open(const std::string& filename) const override;
    StringVectorPtr list(bool recursive = false, bool dirs = false) const override;
    bool exists(const std::string& filename) const override;

private:
    struct Zip;
    std::unique_ptr<Zip> mZip;
    StringVector mFiles;
    StringVector mFolders;
    mutable std::mutex mMutex;  // the zip handle keeps one read position
};

}  // namespace VORN
