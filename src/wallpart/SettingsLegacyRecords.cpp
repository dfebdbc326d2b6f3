#include "wallpart/SettingsLegacyRecords.h"

#include "foundation/Loader.h"
#include "wallpart/WallPartRecordIO.h"

namespace zel {

using namespace wallrec;

// Apart from the beam record, the old readers took what they could: a value that cannot be read
// keeps its default (the non-raising reads leave it untouched; what follows then fails on its own
// if the record is really cut short).

void subwall_beamSetting::load(Loader& loader, int32_t version)
{
    if (version < 226)
        return;
    for (float& v : values)
        v = readF(loader);
    for (size_t i = 0; i < 6; ++i)
        counts[i] = readLenient(loader);
    counts[6] = readI(loader);
    counts[7] = readI(loader);
}

void Subwall_bodySetting::load(Loader& loader, int32_t version)
{
    if (version < 226)
        return;
    for (float& v : values)
        loader.readFloat(v);
    loader.readInt(counts[0]);
    loader.readInt(counts[1]);
    if (version >= 255)
        counts[2] = readLenient(loader);
}

void Subwall_endpointSetting::load(Loader& loader, int32_t version)
{
    if (version < 226)
        return;
    for (float& v : values)
        loader.readFloat(v);
    loader.readInt(count);
}

void SubwallSetting_flat::load(Loader& loader, int32_t version)
{
    if (version < 226)
        return;
    for (size_t i = 0; i < 7; ++i)
        loader.readFloat(values[i]);
    if (version >= 255)
        count = readLenient(loader);
}

void SubwallSetting_link::load(Loader& loader, int32_t version)
{
    if (version < 226)
        return;
    for (size_t i = 0; i < 6; ++i)
        loader.readFloat(values[i]);
    if (version >= 255) {
        loader.readFloat(values[6]);
        loader.readFloat(values[7]);
    }
}

void SubwallSetting_outside::load(Loader& loader, int32_t version)
{
    if (version < 226)
        return;
    for (float& v : values)
        loader.readFloat(v);
}

}  // namespace zel
