// A reference drawing: an imported CAD drawing kept with the project as a tracing base. This
// version keeps the drawing's settings, layer names and range rectangles; the line work and
// text groups of the layers are not held yet.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/LoadableIDObject.h"

namespace zel {

class ArchiveWriter;
class BaseObject;
class Loader;

class StrReferenceGraph : public LoadableIDObject {
public:
    static constexpr int kLayerCategoryCount = 25;
    static constexpr int kTextCategoryCount = 6;
    static constexpr int kRangeKindCount = 7;

    // A rectangle in the drawing plane: minimum and maximum corner.
    struct Range {
        float min[3] = {0.0f, 0.0f, 0.0f};
        float max[3] = {0.0f, 0.0f, 0.0f};
    };

    StrReferenceGraph() = default;

    // Writes the drawing's ids, the tag "[ReferenceGraph]" and its block.
    void save(ArchiveWriter& writer) const;
    // Reads a block written by any version from the oldest on. A block whose tag differs is
    // left unread and the drawing unchanged. Raises LoaderError when short or damaged, and for
    // blocks whose layers hold entities or text groups, which cannot be read here.
    void load(Loader& loader, int32_t version);

    std::set<std::string> entityLayers;  // byte order, as the drawing keeps them
    std::set<std::string> textLayers;
    std::string sourcePath;
    bool shown = true;
    float fadeFactor = 0.0f;
    bool onlyPlateOutline = false;
    std::array<std::vector<Range>, kRangeKindCount> ranges;
    // Model objects made from the drawing's entities, by layer category; the object holding
    // the drawing keeps them as children.
    std::map<int32_t, std::vector<std::shared_ptr<BaseObject>>> objectLists;

    // Takes the other drawing's layers, ranges and object lists in.
    void merge(const StrReferenceGraph& other);

private:
    void loadCurrentLayout(Loader& loader, int32_t version);
    void loadOldLayout(Loader& loader, int32_t version);
};

}  // namespace zel
