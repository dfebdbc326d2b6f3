// Settings record of a wall part, as the wall-part settings list of a project file holds it.
// Only its name is kept so far; the program writes no such records, it only reads them.
#pragma once

#include <cstdint>
#include <string>

namespace zel {

class ArchiveWriter;
class Loader;

class SubWallSetting {
public:
    SubWallSetting() = default;

    // Reads the record by the archive version; raises LoaderError when short.
    void load(Loader& loader, int32_t version);
    void save(ArchiveWriter& writer) const;

    std::string name;
};

}  // namespace zel
