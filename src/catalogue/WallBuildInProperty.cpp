/*
 * Loads and saves the type records of items built into walls. Loading depends on the archive
 * version, while saving writes every field in the order the newest layout is read.
 */
#include "catalogue/WallBuildInProperty.h"

#include <utility>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

WallBuildInProperty::WallBuildInProperty(std::string name) : propertyBase(std::move(name)) {}

void WallBuildInProperty::load(Loader& loader, int32_t version)
{
    propertyBase::load(loader, version);
    loader.readIntOrThrow(type);
    loader.readFloatOrThrow(halfSize_x);
    loader.readFloatOrThrow(halfSize_y);
    // The stored half sizes are read first even where they are replaced, to keep the stream
    // position right.
    if (version <= 294) {
        // Cable boxes of that time had one fixed size, whatever the record held.
        if (type == 0) {
            halfSize_x = 0.075f;
            halfSize_y = 0.09f;
            halfSize_x_top = 0.07f;
        }
        // Nothing more is read for these versions, so the remaining fields keep their present
        // values, such as 0.09 for size_z_cablebox on a fresh record.
        return;
    }
    loader.readFloatOrThrow(halfSize_x_top);
    loader.readFloatOrThrow(size_z_cablebox);
    if (version >= 297)
        loader.readIntOrThrow(lineFlags);
    // The version tests add up: a version 402 record has lineFlags, size_z and size_Edge_x but not
    // type2.
    if (version >= 402) {
        loader.readFloatOrThrow(size_z);
        loader.readFloatOrThrow(size_Edge_x);
    }
    if (version >= 442)
        loader.readIntOrThrow(type2);
    if (version >= 489) {
        loader.readFloatOrThrow(outPutLineLength_top);
        loader.readFloatOrThrow(outPutLineInsideCableBoxDistance);
    }
}

void WallBuildInProperty::save(ArchiveWriter& writer) const
{
    propertyBase::save(writer);
    writer.writeInt(type);
    writer.writeFloat(halfSize_x);
    writer.writeFloat(halfSize_y);
    writer.writeFloat(halfSize_x_top);
    writer.writeFloat(size_z_cablebox);
    writer.writeInt(lineFlags);
    writer.writeFloat(size_z);
    writer.writeFloat(size_Edge_x);
    writer.writeInt(type2);
    writer.writeFloat(outPutLineLength_top);
    writer.writeFloat(outPutLineInsideCableBoxDistance);
}

}  // namespace zel
