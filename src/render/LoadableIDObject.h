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
    // Takes the given running number (one handed out by a RuntimeIdRun).
    explicit LoadableIDObject(uint32_t running) : runtimeId(running) {}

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

// Running numbers for objects made in a row, as many calls of nextRuntimeId in a row take them.
// On the application thread the numbers of a known count of objects are taken from the counter
// at once, and those not handed out go back to it when the run ends, unless numbers were taken
// behind them meanwhile; elsewhere each is taken by nextRuntimeId.
class RuntimeIdRun {
public:
    explicit RuntimeIdRun(uint32_t count);
    ~RuntimeIdRun();
    RuntimeIdRun(const RuntimeIdRun&) = delete;
    RuntimeIdRun& operator=(const RuntimeIdRun&) = delete;

    uint32_t next() { return next_ != end_ ? next_++ : nextRuntimeId(); }

private:
    uint32_t next_ = 0;
    uint32_t end_ = 0;  // behind the last number taken
};

}  // namespace zel
