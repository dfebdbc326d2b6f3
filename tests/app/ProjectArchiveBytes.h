// The smallest project archive: just the header varints, with a chosen file version.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ArchiveWriter.h"

namespace apptest {

inline std::string archiveWithVersion(int32_t version)
{
    std::string bytes;
    zel::appendVarint(bytes, 0);
    zel::appendVarint(bytes, version);
    zel::appendVarint(bytes, 0);
    return bytes;
}

}  // namespace apptest
