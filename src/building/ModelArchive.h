// The model archive: the project's work phase, drawing layouts, settings libraries, reference
// drawings, wall-part settings and model objects in fixed tagged sections. Written in the layout
// of archive version 516; read back from that and every older version, either opening a project
// (it replaces the empty model) or merging one into the open project.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zel {

class ArchiveWriter;
class Loader;

enum ProjectLoadMode : int {
    kProjectOpen = 0,
    kProjectMerge = 1,
};

// Oldest archive that can be merged; newest that can be read at all.
inline constexpr int32_t kOldestMergeableVersion = 348;
inline constexpr int32_t kNewestReadableVersion = 516;

// The graphics-system state that travels in the archive.
struct ModelArchiveState {
    int32_t& projectVersion;  // set by an open, not by a merge
    int32_t& workPhase;       // 0-4; kept by a merge
};

enum class ModelArchiveStatus {
    Ok,
    NoVersion,      // the version cannot be read
    TooNew,         // version 517 or higher
    TooOldToMerge,  // merge of version 347 or lower
    Damaged,        // "Loader error" in a section (short data, wrong tag, bad count or value)
    ObjectsFailed,  // the object manager could not read its section
};

// Writes sections 1-23 (format flag, version 516, phase, ... , water-stop types).
// The wall reference drawings come from the SubWallSettingManager (none written without one).
void writeModelArchive(ArchiveWriter& writer, int32_t workPhase, int objectSaveMode);

// Reads a whole archive; the loader stands behind the format flag (as constructed). Needs the
// ObjectManager, LayoutManager and SubWallSettingManager instances. Never raises: a fault comes
// back as a status; the settings libraries are then put back as they were before the read, the
// other sections read before the fault stay applied.
ModelArchiveStatus readModelArchive(Loader& loader, ProjectLoadMode mode, ModelArchiveState& state);

}  // namespace zel
