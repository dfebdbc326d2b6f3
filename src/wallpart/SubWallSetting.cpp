/*
 * Reads and writes the record as its name alone, whatever the version, so both sides must stay
 * matched.
 */
#include "wallpart/SubWallSetting.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

void SubWallSetting::load(Loader& loader, int32_t /*version*/)
{
    loader.readStringOrThrow(name);
}

void SubWallSetting::save(ArchiveWriter& writer) const
{
    writer.writeString(name);
}

}  // namespace zel
