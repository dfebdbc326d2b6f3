#include "vorn/core/ZipArchive.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <zzip/zzip.h>

#include "vorn/core/Exception.h"
#include "vorn/core/MemoryDataStream.h"

namespace VORN {

struct ZipArchive::Zip {
    ZZIP_DIR* dir = nullptr;
};

ZipArchive::ZipArchive(std::string path) : Archive(std::move(path), "Zip")
{
}

ZipArchive::~ZipArchive()
{
    unload();
}

void ZipArchive::load()
{
    std::lock_guard lock(mMutex);
    if (mZip)
        return;
    std::error_code ec;
    // zziplib would also open a plain folder; only a file is a zip here.
    if (!std::filesystem::is_regular_file(mName, ec))
        throw FileNotFoundException(Exception::ERR_FILE_NOT_FOUND, "Cannot find zip archive '" + mName + "'",
                                    "ZipArchive::load");
    zzip_error_t error = ZZIP_NO_ERROR;
    ZZIP_DIR* dir = zzip_dir_open(mName.c_str(), &error);
    if (!dir)
        throw InternalErrorException(Exception::ERR_INTERNAL_ERROR,
                                     "Cannot read zip archive '" + mName + "': " + zzip_strerror(error),
                                     "ZipArchive::load");
    mFiles.clear();
    mFolders.clear();
    ZZIP_DIRENT entry;
    while (zzip_dir_read(dir, &entry)) {
        std::string name = entry.d_name ? entry.d_name : "";
        const bool folder = !name.empty() && name.back() == '/';
        if (folder)
            name.pop_back();
        if (!isSafeName(name))
            continue;
        (folder ? mFolders : mFiles).push_back(std::move(name));
    }
    mZip = std::make_unique<Zip>();
    mZip->dir = dir;
}

void ZipArchive::unload()
{
    std::lock_guard lock(mMutex);
    if (mZip && mZip->dir)
        zzip_dir_close(mZip->dir);
    mZip.reset();
    mFiles.clear();
    mFolders.clear();
}

DataStreamPtr ZipArchive::open(const std::string& filename) const
{
    std::lock_guard lock(mMutex);
    if (!mZip || std::find(mFiles.begin(), mFiles.end(), filename) == mFiles.end())
        throw FileNotFoundException(Exception::ERR_FILE_NOT_FOUND,
                                    "Cannot find '" + filename + "' in zip archive '" + mName + "'",
                                    "ZipArchive::open");
    ZZIP_FILE* file = zzip_file_open(mZip->dir, filename.c_str(), 0);
    if (!file)
        throw InternalErrorException(Exception::ERR_INTERNAL_ERROR,
                                     "Cannot open '" + filename + "' in zip archive '" + mName + "'",
                                     "ZipArchive::open");
    // The sizes in the zip's directory are not trusted: read until the entry ends.
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    for (;;) {
        const zzip_ssize_t got = zzip_file_read(file, chunk, sizeof(chunk));
        if (got < 0) {
            zzip_file_close(file);
            throw InternalErrorException(Exception::ERR_INTERNAL_ERROR,
                                         "Damaged entry '" + filename + "' in zip archive '" + mName + "'",
                                         "ZipArchive::open");
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    zzip_file_close(file);
    return std::make_shared<MemoryDataStream>(std::move(bytes), filename);
}

StringVectorPtr ZipArchive::list(bool recursive, bool dirs) const
{
    std::lock_guard lock(mMutex);
    auto names = std::make_shared<StringVector>();
    for (const auto& name : dirs ? mFolders : mFiles) {
        if (recursive || name.find('/') == std::string::npos)
            names->push_back(name);
    }
    return names;
}

bool ZipArchive::exists(const std::string& filename) const
{
    std::lock_guard lock(mMutex);
    return std::find(mFiles.begin(), mFiles.end(), filename) != mFiles.end();
}

}  // namespace VORN
