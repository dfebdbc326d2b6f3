/*
 * Reads and writes one sleeve record as its base part followed by floats in a fixed order, and
 * finds sleeves by name in the shared library.
 */
#include "catalogue/GroutSleeveProperty.h"

#include <utility>

#include "catalogue/PropertyLibrary.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

GroutSleeveProperty::GroutSleeveProperty(std::string name) : propertyBase(std::move(name)) {}

// The fields are read in the order save writes them, so both lists have to change together.
void GroutSleeveProperty::load(Loader& loader, int32_t version)
{
    propertyBase::load(loader, version);
    for (float* field : {&heightTotal, &heightTop, &outSideRadius_top, &outSideRadius_bottom, &rebarLengthTop,
                         &rebarLengthBottom, &groutMargin_Top, &groutMargin_Bottom, &groutRadius_Top, &groutRadius_Bottom})
        loader.readFloatOrThrow(*field);
    // For older archives the field keeps what the record held, 0.008 in a new one.
    if (version >= 447)
        loader.readFloatOrThrow(insideRadius);
}

void GroutSleeveProperty::save(ArchiveWriter& writer) const
{
    propertyBase::save(writer);
    for (float field : {heightTotal, heightTop, outSideRadius_top, outSideRadius_bottom, rebarLengthTop, rebarLengthBottom,
                        groutMargin_Top, groutMargin_Bottom, groutRadius_Top, groutRadius_Bottom, insideRadius})
        writer.writeFloat(field);
}

// The cast also gives null for a record of another class.
std::shared_ptr<GroutSleeveProperty> getGroutSleeveProperty(const std::string& name)
{
    return std::dynamic_pointer_cast<GroutSleeveProperty>(getPropertyLibrary(kPropertyGroutSleeve).find(name));
}

}  // namespace zel
