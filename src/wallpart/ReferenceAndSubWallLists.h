// The reference drawings and wall-part settings of a project file, stored together in one section
// (the reading and writing of SubWallSettingManager, over lists given by the caller).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zel {

class ArchiveWriter;
class Loader;
class StrReferenceGraph;

// Version > 224: a count and that many reference drawings, appended to referenceDrawings;
// version > 225: a count and that many wall-part settings, appended to the
// SubWallSettingManager. Raises LoaderError when short.
void readReferenceAndSubWallLists(Loader& loader, int32_t version,
                                  std::vector<std::shared_ptr<StrReferenceGraph>>& referenceDrawings);
// Writes the drawings, then a count of 0 wall-part settings.
void writeReferenceAndSubWallLists(ArchiveWriter& writer,
                                   const std::vector<std::shared_ptr<StrReferenceGraph>>& referenceDrawings);

}  // namespace zel
