// One bar record of a bar group: kind, offset, radius and the bar's lines, with the removed flag
// and the group that holds the record. The generic record and the end plates are filled in by
// the reinforcement code; bar kinds override the virtual operations.
#pragma once

#include <cstdint>

#include "geometry/MultiLine.h"
#include "vorn/core/Vector3.h"

namespace zel {

class ArchiveWriter;
class Loader;
class RebarBatch;

class RebarData {
public:
    RebarData() = default;
    virtual ~RebarData() = default;

    // Tells the group holding the bar that its render data is stale.
    virtual void markOwnerDirty() {}
    virtual MultiLine& getShape() { return shape; }
    // Kind, offset, radius and lines of the other bar; the bar is to be rebuilt.
    virtual void copyFrom(const RebarData& other);
    virtual void setOffset(const VORN::Vector3& value);
    // The generic bar record: kind (int), offset (3 floats), radius (float), lines; raises
    // LoaderError on damaged data.
    virtual void load(Loader& loader, int32_t version);
    virtual void save(ArchiveWriter& writer) const;
    virtual void rebuild() { needsRebuild = 0; }

    // Drops the bar's lines and tells the owner.
    void clearGeometry();

    int32_t kindFlag = 0;
    uint8_t needsRebuild = 0;
    VORN::Vector3 offset = VORN::Vector3::ZERO;
    float barRadius = 0.004f;
    MultiLine shape;
    uint8_t removed = 0;           // taken out of its group but kept for undo
    RebarBatch* group = nullptr;   // the group holding the record; not owned
};

}  // namespace zel
