// Settings record of a wall part.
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
