// The plan boxes of a reference drawing's entities, taken once so that extracting several
// ranges out of one unchanging drawing (every floor of a recognition run) tests each entity's
// box instead of each of its vertices.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zel {

class BaseObject;
class StrReferenceGraph;

class EntityBoxIndex {
public:
    // Where an entity's vertices lie against an open range.
    enum class Placement { Unknown, AllInside, NoneInside };

    // The boxes of every entity of the drawing as it is now; the drawing must not change while
    // the index is used (an index of a changed drawing gives wrong extractions).
    explicit EntityBoxIndex(const StrReferenceGraph& drawing);

    // AllInside when every vertex lies strictly inside (m.x < x < M.x, m.z < z < M.z), NoneInside
    // when none does, Unknown when some may (or the entity is not indexed, or a coordinate is no
    // number): the caller then tests the vertices.
    Placement place(const BaseObject* entity, float mx, float mz, float Mx, float Mz) const;
    // The same test for each line of the entity (in its outline's order), for an entity that
    // place() leaves Unknown: `out` gets one placement per line, or is left empty when the entity
    // is not indexed.
    void placeLines(const BaseObject* entity, float mx, float mz, float Mx, float Mz,
                    std::vector<Placement>& out) const;

private:
    struct Box {
        float minX, minZ, maxX, maxZ;
        bool finite;
    };
    struct Entry {
        Box box;
        uint32_t firstLine = 0, lineCount = 0;  // the entity's line boxes in lineBoxes
    };
    static Placement placeBox(const Box& b, float mx, float mz, float Mx, float Mz);
    std::unordered_map<const BaseObject*, Entry> boxes;
    std::vector<Box> lineBoxes;
};

}  // namespace zel
