/*
 * Stores the two direction lists of a floor in an archive and reads them back in the same order, X
 * before Y, falling back to one axis direction per list when nothing was read.
 */
#include "recognition/BeamNotationRecognition.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

namespace {
void writeList(ArchiveWriter& w, const std::vector<VORN::Vector2>& list)
{
    w.writeInt(int64_t(list.size()));
    for (const VORN::Vector2& d : list) {
        w.writeFloat(d.x);
        w.writeFloat(d.y);
    }
}

void readList(Loader& l, std::vector<VORN::Vector2>& list)
{
    int32_t count = 0;
    l.readCountOrThrow(count, 2);
    list.clear();
    list.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        VORN::Vector2 d;
        l.readFloatOrThrow(d.x).readFloatOrThrow(d.y);
        list.push_back(d);
    }
}
}  // namespace

void BeamNotationRecognition::saveDirections(ArchiveWriter& w) const
{
    writeList(w, directionsX);
    writeList(w, directionsY);
}

void BeamNotationRecognition::loadDirections(Loader& l, int32_t version)
{
    // Below version 197 nothing is read and the lists keep what they held, so the defaults below
    // only fill an empty list.
    if (version >= 197) {
        readList(l, directionsX);
        readList(l, directionsY);
    }
    if (directionsX.empty())
        directionsX.push_back(VORN::Vector2(1, 0));
    if (directionsY.empty())
        directionsY.push_back(VORN::Vector2(0, 1));
}

}  // namespace zel
