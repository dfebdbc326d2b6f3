/*
 * Serves files from one folder on disk and refuses file names that lead outside it. load() fixes
 * the canonical root; until it succeeds, open() throws, exists() says false and list() is empty.
 * All three pass file names through resolve(), which returns the full path, or an empty string for
 * anything not to be served.
 */
#include "vorn/core/FileSystemArchive.h"

#include <cstdio>
#include <filesystem>

#include "vorn/core/Exception.h"
#include "vorn/core/FileHandleDataStream.h"

namespace fs = std::filesystem;

namespace VORN {

FileSystemArchive::FileSystemArchive(std::string folder) : Archive(std::move(folder), "FileSystem")
{
}

void FileSystemArchive::load()
{
    std::error_code ec;
    // Canonical means absolute with links resolved, the same form resolve() produces, so the two
    // paths can be compared part by part.
    const fs::path root = fs::canonical(fs::path(mName), ec);
    if (ec || !fs::is_directory(root, ec))
        throw FileNotFoundException(Exception::ERR_FILE_NOT_FOUND, "Cannot find folder '" + mName + "'",
                                    "FileSystemArchive::load");
    mRoot = root.string();
}

std::string FileSystemArchive::resolve(const std::string& filename) const
{
    if (mRoot.empty() || !isSafeName(filename))
        return {};
    std::error_code ec;
    const fs::path full = fs::canonical(fs::path(mRoot) / filename, ec);
    if (ec || !fs::is_regular_file(full, ec))
        return {};
    // A link inside the folder may still point elsewhere.
    const fs::path rel = full.lexically_relative(fs::path(mRoot));
    // With the root /data/a, a link to /data/b/x gives ../b/x, whose first part gets it refused.
    if (rel.empty() || *rel.begin() == "..")
        return {};
    return full.string();
}

DataStreamPtr FileSystemArchive::open(const std::string& filename) const
{
    const std::string full = resolve(filename);
    std::FILE* file = full.empty() ? nullptr : std::fopen(full.c_str(), "rb");
    if (!file)
        throw FileNotFoundException(Exception::ERR_FILE_NOT_FOUND,
                                    "Cannot open file '" + filename + "' in folder '" + mName + "'",
                                    "FileSystemArchive::open");
    // The stream takes over the FILE and closes it.
    return std::make_shared<FileHandleDataStream>(file, filename);
}

StringVectorPtr FileSystemArchive::list(bool recursive, bool dirs) const
{
    auto names = std::make_shared<StringVector>();
    if (mRoot.empty())
        return names;
    std::error_code ec;
    const fs::path root(mRoot);
    auto take = [&](const fs::directory_entry& entry) {
        const bool isDir = entry.is_directory(ec);
        if (isDir != dirs)
            return;
        // Relative to the root and with forward slashes, the form open() takes back.
        std::string name = entry.path().lexically_relative(root).generic_string();
        // Only what open() would serve: links leading out of the folder are left out.
        if (isDir || !resolve(name).empty())
            names->push_back(std::move(name));
    };
    if (recursive) {
        // The error_code forms do not throw; a failed step ends the walk, and the names found so
        // far are returned.
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            take(*it);
    } else {
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            take(*it);
    }
    return names;
}

bool FileSystemArchive::exists(const std::string& filename) const
{
    return !resolve(filename).empty();
}

}  // namespace VORN
