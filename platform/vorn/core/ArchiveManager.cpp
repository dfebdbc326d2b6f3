/*
 * Maps each path to its one loaded archive and owns that object, so the raw pointers handed out
 * stay valid only until the path is unloaded or the manager is destroyed.
 */
#include "vorn/core/ArchiveManager.h"

#include "vorn/core/Exception.h"
#include "vorn/core/FileSystemArchive.h"
#include "vorn/core/ZipArchive.h"

namespace VORN {

ArchiveManager::ArchiveManager() = default;

ArchiveManager::~ArchiveManager() = default;

Archive* ArchiveManager::load(const std::string& filename, const std::string& archiveType, bool readOnly)
{
    if (!readOnly)
        throw InvalidParametersException(Exception::ERR_INVALIDPARAMS,
                                         "Archives can only be opened read-only: '" + filename + "'",
                                         "ArchiveManager::load");
    std::lock_guard lock(mMutex);
    // Only the path is compared, so a repeated load returns the first object whatever archiveType
    // says.
    if (auto it = mArchives.find(filename); it != mArchives.end())
        return it->second.get();
    std::unique_ptr<Archive> archive;
    if (archiveType == "FileSystem")
        archive = std::make_unique<FileSystemArchive>(filename);
    else if (archiveType == "Zip")
        archive = std::make_unique<ZipArchive>(filename);
    else
        throw ItemIdentityException(Exception::ERR_ITEM_NOT_FOUND,
                                    "Cannot find an archive factory to deal with archive of type " + archiveType,
                                    "ArchiveManager::load");
    // Loading comes before the insert, so an archive that throws here is freed and leaves no entry
    // behind.
    archive->load();
    Archive* result = archive.get();
    mArchives.emplace(filename, std::move(archive));
    return result;
}

void ArchiveManager::unload(Archive* archive)
{
    // The copy keeps the name alive while erase() destroys the archive that owns the original.
    if (archive)
        unload(std::string(archive->getName()));
}

void ArchiveManager::unload(const std::string& filename)
{
    std::lock_guard lock(mMutex);
    mArchives.erase(filename);
}

Archive* ArchiveManager::getArchive(const std::string& filename) const
{
    std::lock_guard lock(mMutex);
    auto it = mArchives.find(filename);
    return it == mArchives.end() ? nullptr : it->second.get();
}

}  // namespace VORN
