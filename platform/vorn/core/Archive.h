// A read-only location of resources: a folder or a zip file. Names inside an archive are
// relative; a name that would leave the archive (absolute, "..", a drive) is never served.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/core/DataStream.h"

namespace VORN {

using StringVector = std::vector<std::string>;
using StringVectorPtr = std::shared_ptr<StringVector>;

class Archive {
public:
    Archive(std::string name, std::string type) : mName(std::move(name)), mType(std::move(type)) {}
    virtual ~Archive() = default;
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // The path the archive was loaded from, and its type ("FileSystem", "Zip").
    const std::string& getName() const { return mName; }
    const std::string& getType() const { return mType; }
    bool isReadOnly() const { return true; }

    // Opens the archive; throws the engine's exception when it is missing or damaged.
    virtual void load() = 0;
    virtual void unload() = 0;

    // Opens a resource for reading; throws FileNotFoundException when the archive has no such
    // name or the name would leave the archive.
    virtual DataStreamPtr open(const std::string& filename) const = 0;
    // Names of the files (or, with dirs, of the folders); recursive lists those in sub-folders
    // too, as paths relative to the archive.
    virtual StringVectorPtr list(bool recursive = false, bool dirs = false) const = 0;
    virtual bool exists(const std::string& filename) const = 0;

    // True for a relative name made of plain components: not empty, no leading separator, no
    // drive, no "." or ".." component, no backslash and no NUL.
    static bool isSafeName(std::string_view name);

protected:
    std::string mName;
    std::string mType;
};

}  // namespace VORN
