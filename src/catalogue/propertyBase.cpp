/*
 * Handles the name and comment common to the property records and their conversion to and from
 * bytes, where the virtual load and save bring in the fields of the derived class.
 */
#include "catalogue/propertyBase.h"

#include <utility>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

propertyBase::propertyBase(std::string name) : name(std::move(name)) {}

propertyBase::~propertyBase() = default;

void propertyBase::assign(const propertyBase& other)
{
    if (&other != this)
        comment = other.comment;
}

void propertyBase::load(Loader& loader, int32_t /*version*/)
{
    loader.readStringOrThrow(comment);
}

void propertyBase::save(ArchiveWriter& writer) const
{
    writer.writeString(name);
    writer.writeString(comment);
}

void propertyBase::loadFromBytes(std::string_view bytes)
{
    Loader loader(bytes.data(), bytes.size());
    if (bytes.empty() || loader.streamFormatFlag())
        throw LoaderError();
    std::string readName;
    loader.readStringOrThrow(readName);
    // The old name survives a failed name read, but not a failure in the load that follows.
    name = std::move(readName);
    load(loader, kArchiveVersion);
}

std::string propertyBase::saveToBytes() const
{
    ArchiveWriter writer;
    save(writer);
    return writer.takeBytes();
}

}  // namespace zel
