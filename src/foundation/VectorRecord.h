// A point or direction in a record: three floats, x, y, z.
#pragma once

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "vorn/core/Vector3.h"

namespace zel {

[[gnu::flatten]] inline void writeVector(ArchiveWriter& w, const VORN::Vector3& v)
{
    w.writeFloat(v.x);
    w.writeFloat(v.y);
    w.writeFloat(v.z);
}

// Raises LoaderError when the record ends early. The three reads are decoded in place.
[[gnu::flatten]] inline void readVector(Loader& l, VORN::Vector3& v)
{
    l.readFloatOrThrow(v.x).readFloatOrThrow(v.y).readFloatOrThrow(v.z);
}

}  // namespace zel
