/*
 * Stores water-stop types and finds or creates them by name in the property library; typeName is
 * not part of the stream.
 */
#include "catalogue/WaterStopProperty2.h"

#include <utility>

#include "catalogue/PropertyLibrary.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

// The copy is taken from the member, which the base has already set, because the parameter of the
// same name has been moved from.
WaterStopProperty2::WaterStopProperty2(std::string name) : propertyBase(std::move(name)), typeName(this->name) {}

void WaterStopProperty2::load(Loader& loader, int32_t version)
{
    propertyBase::load(loader, version);
    loader.readStringOrThrow(materialQuality);
    loader.readIntOrThrow(diameter);
    loader.readIntOrThrow(height);
}

void WaterStopProperty2::save(ArchiveWriter& writer) const
{
    propertyBase::save(writer);
    writer.writeString(materialQuality);
    writer.writeInt(diameter);
    writer.writeInt(height);
}

std::shared_ptr<WaterStopProperty2> getOrCreateWaterStopProperty(const std::string& name)
{
    return std::dynamic_pointer_cast<WaterStopProperty2>(getPropertyLibrary(kPropertyWaterStop).getOrCreate(name));
}

}  // namespace zel
