#include "model/ObjectRecordText.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/BaseObject.h"

namespace zel {

std::string saveObjectToString(const BaseObject& object)
{
    ArchiveWriter writer;  // starts with the format flag 0
    object.save(writer);
    return writer.takeBytes();
}

void loadObjectFromString(BaseObject& object, const std::string& text)
{
    Loader reader(text);  // reads the leading flag
    object.load(reader, kArchiveVersion);
}

}  // namespace zel
