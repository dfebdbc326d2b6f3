#include "model/OldSettingRecords.h"

#include <string>

#include "foundation/Loader.h"
#include "render/LoadableIDObject.h"

namespace zel {

namespace {

// Forms of the obsolete records that never fail: a damaged tail ends the record early.
void skipOldNumber(Loader& loader)
{
    int32_t ignored = 0;
    (void)loader.readInt(ignored);
}

void skipOldNumbers(Loader& loader, int n)
{
    for (int i = 0; i < n; ++i)
        skipOldNumber(loader);
}

void skipOldText(Loader& loader)
{
    std::string ignored;
    (void)loader.readString(ignored);
}

int32_t strictInt(Loader& loader)
{
    int32_t value = 0;
    loader.readIntOrThrow(value);
    return value;
}

}  // namespace

void readOldHoopSettingRecord(Loader& loader, int32_t version)
{
    if (version < 188)
        return;
    if (version >= 207) {
        LoadableIDObject ids;
        ids.load(loader, version);
    }
    const int32_t count = strictInt(loader);
    for (int32_t i = 0; i < count; ++i) {
        // Once an entry consumes nothing, none of the rest can either: stop instead of spinning
        // through a count that the data cannot hold.
        const uint64_t before = loader.position();
        skipOldNumbers(loader, 6);
        if (loader.position() == before)
            break;
    }
    skipOldText(loader);
}

void readOldColumnSettingRecord(Loader& loader, int32_t version)
{
    if (version < 188)
        return;
    if (version >= 207) {
        if (strictInt(loader) != 0)
            (void)strictInt(loader);
    }
    if (strictInt(loader) != 0)
        skipOldNumbers(loader, version >= 229 ? 6 : 4);
    if (version < 207) {
        if (strictInt(loader) != 0)
            readOldHoopSettingRecord(loader, version);
    }
    // The shapes these records carried need the geometry records of the object model, which
    // cannot be read here; a record holding any is refused as damaged rather than misread.
    if (strictInt(loader) != 0)
        throw LoaderError();
    std::string ignored;
    loader.readStringOrThrow(ignored);
}

}  // namespace zel
