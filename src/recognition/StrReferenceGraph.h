// A reference drawing: an imported CAD drawing kept with the project as a tracing base.
#pragma once

#include <cstdint>
#include <string>

namespace zel {

class ArchiveWriter;
class Loader;

class StrReferenceGraph {
public:
    StrReferenceGraph() = default;

    // Writes the tag "[ReferenceGraph]" and the drawing.
    void save(ArchiveWriter& writer) const;
    // Reads what save wrote; raises LoaderError when short.
    void load(Loader& loader, int32_t version);

    std::string name;
};

}  // namespace zel
