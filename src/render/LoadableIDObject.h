// The id part shared by model objects, text groups and reference drawings: a running number of
// this process, the running number read back from a file, and an identity kept across runs.
#pragma once

#include <cstdint>

namespace zel {

class ArchiveWriter;
class Loader;

class LoadableIDObject {
public:
    // Takes the next running number of the process (the first object gets 1).
    LoadableIDObject();

    // Reads the file id and, from version 258 on, the unique id; raises LoaderError when short.
    void load(Loader& loader, int32_t version);
    // Writes the running id and the unique id.
    void save(ArchiveWriter& writer) const;

    uint32_t runtimeId = 0;
    uint32_t fileId = 0;
    int64_t uniqueId = 0;  // 0: not yet assigned
};

// The next running number of the process.
uint32_t nextRuntimeId();

}  // namespace zel
