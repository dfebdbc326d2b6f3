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
        secondText = other.secondText;
}

void propertyBase::load(Loader& loader, int32_t /*version*/)
{
    loader.readStringOrThrow(secondText);
}

void propertyBase::save(ArchiveWriter& writer) const
{
    writer.writeString(name);
    writer.writeString(secondText);
}

}  // namespace zel
