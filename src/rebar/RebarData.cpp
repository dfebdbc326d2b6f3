#include "rebar/RebarData.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/RecordMergeContext.h"

namespace zel {

void RebarData::copyFrom(const RebarData& other)
{
    if (&other == this) return;
    kindFlag = other.kindFlag;
    offset = other.offset;
    barRadius = other.barRadius;
    shape.lines = other.shape.lines;
    needsRebuild = 1;
}

void RebarData::setOffset(const VORN::Vector3& value)
{
    offset = value;
    needsRebuild = 1;
}

void RebarData::load(Loader& loader, int32_t version)
{
    loader.readIntOrThrow(kindFlag);
    loader.readFloatOrThrow(offset.x).readFloatOrThrow(offset.y).readFloatOrThrow(offset.z);
    loader.readFloatOrThrow(barRadius);
    shape.load(loader, version, RecordMergeContext{});
}

void RebarData::save(ArchiveWriter& writer) const
{
    writer.writeInt(kindFlag);
    writer.writeFloat(offset.x);
    writer.writeFloat(offset.y);
    writer.writeFloat(offset.z);
    writer.writeFloat(barRadius);
    shape.save(writer);
}

void RebarData::clearGeometry()
{
    shape.lines.clear();
    markOwnerDirty();
}

}  // namespace zel
