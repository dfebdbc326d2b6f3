// A floor's record carries the reverse-modelling state of its slab detail sheets, whose class
// lives with reverse modelling above the building layer. These hooks make, write and read it;
// reverse modelling installs them at start-up, before any floor is saved or read.
#pragma once

#include <cstdint>
#include <memory>

namespace zel {

class ArchiveWriter;
class Loader;
class ObjectManager;
struct BuildingRecord;
class ParmTabSearchProssor;

struct SlabDrawingProcessorRecord {
    static inline std::shared_ptr<ParmTabSearchProssor> (*make)() = nullptr;
    // Writes `processor`, or an empty one where it is null.
    static inline void (*save)(const ParmTabSearchProssor* processor, ArchiveWriter& w) = nullptr;
    static inline void (*load)(ParmTabSearchProssor& processor, Loader& l, int32_t version) = nullptr;
    // After a project was read: the sheets take back the reverse models saved with them (by the
    // ids both were saved with). Optional.
    static inline void (*relink)(ParmTabSearchProssor& processor, ObjectManager& manager) = nullptr;
    // The sheets' position matches and generated poses, in a block of their own after the rest
    // of the floor's record: save returns false when there is nothing to keep; load never
    // raises. Optional.
    static inline bool (*saveMatches)(const ParmTabSearchProssor& processor, ArchiveWriter& w) = nullptr;
    static inline void (*loadMatches)(ParmTabSearchProssor& processor, Loader& l) = nullptr;
    // Whether the building holds reverse models that sheets of the processor stand for: such a
    // building goes with the project until the models are committed. Optional.
    static inline bool (*holdsReverseModels)(const ParmTabSearchProssor& processor, const BuildingRecord& building) =
        nullptr;

    // The hooks, or a logic_error naming what is missing: a floor record written without them
    // would lose its tail, so nothing is written or read half.
    static void require();
};

}  // namespace zel
