// The reverse-modelling processor a floor owns: the slab detail sheets found in the floor's
// reference drawing and the names and keyword lists the recognition uses. This version keeps the
// maps and keyword lists and the processor's block of the floor record; sheet records come with
// the reverse-modelling code.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zel {

class ArchiveWriter;
class Loader;

class ParmTabSearchProssor {
public:
    struct Keyword {
        std::string text;
        int64_t kindFlags = 0;
    };

    // Writes the block: the sheets (none are held), the truss codes, the embedded-part names and
    // the keyword-list slots.
    void save(ArchiveWriter& writer) const;
    // Reads a block of a file of that version (keyword lists from version 516 on). Raises
    // LoaderError when short, and for blocks holding sheets, which cannot be read here yet.
    void load(Loader& loader, int32_t version);

    // Truss girder type to its code and text.
    std::map<std::string, std::pair<int32_t, std::string>> trussCodes;
    std::set<std::string> embedNames;
    // Per slot a keyword list, or none.
    std::vector<std::unique_ptr<std::vector<Keyword>>> keywordLists;
};

}  // namespace zel
