#include "model/ObjectRecordText.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/BaseObject.h"

namespace zel {

namespace {

// A buffer grown past this by one large record is given back rather than kept for the thread.
constexpr size_t kKeptScratchLimit = 64 * 1024;

}  // namespace

std::string saveObjectToString(const BaseObject& object)
{
    ArchiveWriter writer;  // starts with the format flag 0
    object.save(writer);
    return writer.takeBytes();
}

std::string saveObjectToKeptString(const BaseObject& object)
{
    thread_local ArchiveWriter scratch;
    thread_local bool busy = false;
    // A save that itself keeps a state text writes into a writer of its own.
    if (busy)
        return saveObjectToString(object);
    struct Release {
        ~Release()
        {
            busy = false;
            if (scratch.capacity() > kKeptScratchLimit)
                scratch = ArchiveWriter();
        }
    } release;
    busy = true;
    scratch.restart();
    object.save(scratch);
    return std::string(scratch.view());
}

void loadObjectFromString(BaseObject& object, const std::string& text)
{
    Loader reader(text);  // reads the leading flag
    object.load(reader, kArchiveVersion);
}

}  // namespace zel
