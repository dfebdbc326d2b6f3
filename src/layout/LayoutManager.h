// The drawing-layout manager: numbering settings, the table text height and the layout sets of
// the open project, saved as one block of the project file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vorn/core/Singleton.h"

namespace zel {

class ArchiveWriter;
class Loader;

class LayoutManager : public VORN::Singleton<LayoutManager> {
public:
    LayoutManager();
    ~LayoutManager();

    // Writes the block: version 516, the numbering settings, the text height and the layout sets.
    void saveProject(ArchiveWriter& writer) const;
    // Reads the block that saveProject writes (and the older forms of it). takeContents keeps
    // the file's contents layout, takeSets its layout sets; clearFirst resets the manager first.
    // Raises LoaderError when short or damaged.
    void loadProject(Loader& loader, bool takeContents, bool takeSets, bool clearFirst);
    // Drops the layouts and sets the first drawing number to 1.
    void reset();

    int32_t firstDrawingNumber = 1;
    int32_t spareNumber = 1;
    int32_t firstCatalogueNumber = 1;
    std::string numberPrefix = "B-10-";
    int32_t contentsRowCount = 21;
    float tableTextHeight = 0.0025f;
    std::vector<int32_t> floorFirstNumbers;
    std::vector<int32_t> floorFirstCatalogueNumbers;
    std::vector<std::string> floorPrefixes;
    std::vector<int32_t> floorRowCounts;
    bool numberPerFloor = false;
};

}  // namespace zel
