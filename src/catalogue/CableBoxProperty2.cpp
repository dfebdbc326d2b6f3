/*
 * Stores a cable-box type and keeps its type name in step with the cable boxes that refer to it.
 * load and save cover the material and dimensions but not typeName, which starts as the record's
 * name and is afterwards changed through setTypeName.
 */
#include "catalogue/CableBoxProperty2.h"

#include <utility>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLibraryUsers.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

// Reads the member because the parameter has already been moved from by the time typeName is
// initialised.
CableBoxProperty2::CableBoxProperty2(std::string name) : propertyBase(std::move(name)), typeName(this->name) {}

void CableBoxProperty2::load(Loader& loader, int32_t version)
{
    propertyBase::load(loader, version);
    loader.readStringOrThrow(materialQuality);
    for (int32_t* field : {&width, &length, &height, &locknutCount, &locknutDiameter})
        loader.readIntOrThrow(*field);
    if (version >= 417) {
        loader.readIntOrThrow(locknutCount2);
        loader.readIntOrThrow(locknutDiameter2);
    }
}

void CableBoxProperty2::save(ArchiveWriter& writer) const
{
    propertyBase::save(writer);
    writer.writeString(materialQuality);
    for (int32_t field : {width, length, height, locknutCount, locknutDiameter})
        writer.writeInt(field);
    writer.writeInt(locknutCount2);
    writer.writeInt(locknutDiameter2);
}

bool CableBoxProperty2::setTypeName(const std::string& newTypeName)
{
    if (newTypeName == typeName)
        return true;
    const auto holder = getPropertyLibrary(kPropertyCableBox).find(newTypeName);
    // Finding this very record is no conflict, so a type can go back to its own library name.
    if (holder && holder.get() != this)
        return false;
    // Must run before typeName is overwritten, since the users are looked up by the old name.
    // Without registered users only the record changes.
    if (const auto users = propertyLibraryUsers())
        users->renameCableBoxType(typeName, newTypeName);
    typeName = newTypeName;
    return true;
}

std::shared_ptr<CableBoxProperty2> getOrCreateCableBoxProperty(const std::string& name)
{
    // The cast yields null if the library returns a record of another type.
    return std::dynamic_pointer_cast<CableBoxProperty2>(getPropertyLibrary(kPropertyCableBox).getOrCreate(name));
}

}  // namespace zel
