/*
 * Stores the kind and half sizes of an item built into beams after the propertyBase part, in the
 * same order for load and save and without version branches.
 */
#include "catalogue/BeamBuildInProperty.h"

#include <utility>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

BeamBuildInProperty::BeamBuildInProperty(std::string name) : propertyBase(std::move(name)) {}

void BeamBuildInProperty::load(Loader& loader, int32_t version)
{
    propertyBase::load(loader, version);
    loader.readIntOrThrow(type);
    loader.readFloatOrThrow(halfSize_x);
    loader.readFloatOrThrow(halfSize_y);
}

// tieHoleDirection is missing from load and save, so it is copied here; a source of another record
// type leaves it unchanged.
void BeamBuildInProperty::takeFieldsOutsideBytes(const propertyBase& other)
{
    if (const auto* r = dynamic_cast<const BeamBuildInProperty*>(&other))
        tieHoleDirection = r->tieHoleDirection;
}

void BeamBuildInProperty::save(ArchiveWriter& writer) const
{
    propertyBase::save(writer);
    writer.writeInt(type);
    writer.writeFloat(halfSize_x);
    writer.writeFloat(halfSize_y);
}

}  // namespace zel
