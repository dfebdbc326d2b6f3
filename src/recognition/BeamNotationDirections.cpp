// The notation directions of a floor's record and the display switches of its notation.
#include "recognition/BeamNotationSearch.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "recognition/BPCSearch.h"

namespace zel {

namespace {

// The count goes first because readDirectionList sizes its loop from it; both must keep the same
// x, y order for an entry.
void writeDirectionList(ArchiveWriter& w, const std::vector<VORN::Vector2>& list)
{
    w.writeInt(int64_t(list.size()));
    for (const VORN::Vector2& d : list) {
        w.writeFloat(d.x);
        w.writeFloat(d.y);
    }
}

void readDirectionList(Loader& l, std::vector<VORN::Vector2>& list)
{
    int32_t count = 0;
    l.readCountOrThrow(count, 2);
    // The old entries go only after the count has been read, so they survive if that read throws.
    list.clear();
    list.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        VORN::Vector2 d;
        l.readFloatOrThrow(d.x).readFloatOrThrow(d.y);
        list.push_back(d);
    }
}

// Marks the floor's beam labels dirty even when the bit already had the wanted value. The
// resultsOfFloor hook and the floor may both be unset; then only the flag changes.
void setDisplayBit(BeamNotationSearch& search, uint32_t bit, bool show)
{
    search.displayFlags = show ? search.displayFlags | bit : search.displayFlags & ~bit;
    if (BeamNotationSearch::resultsOfFloor && search.floor)
        if (BPCSearch* results = BeamNotationSearch::resultsOfFloor(search.floor))
            results->beamLabelsDirty = true;
}

}  // namespace

void BeamNotationSearch::saveDirections(ArchiveWriter& w) const
{
    writeDirectionList(w, savedDirectionsX);
    writeDirectionList(w, savedDirectionsY);
}

void BeamNotationSearch::loadDirections(Loader& l, int32_t version)
{
    // Records before version 197 have no lists to read here. Lists that are empty afterwards, also
    // from a newer record that stored none, get the defaults (1, 0) and (0, 1).
    if (version >= 197) {
        readDirectionList(l, savedDirectionsX);
        readDirectionList(l, savedDirectionsY);
    }
    if (savedDirectionsX.empty())
        savedDirectionsX.push_back(VORN::Vector2(1, 0));
    if (savedDirectionsY.empty())
        savedDirectionsY.push_back(VORN::Vector2(0, 1));
}

void BeamNotationSearch::setShowX(bool show, bool refresh)
{
    // With refresh false the layers and shapes keep their state until refreshDisplay runs;
    // setShowY refreshes on each call.
    setDisplayBit(*this, kShowX, show);
    if (refresh)
        refreshDisplay(drawingOfFloor && floor ? drawingOfFloor(floor) : nullptr);
}

void BeamNotationSearch::setShowY(bool show)
{
    setDisplayBit(*this, kShowY, show);
    refreshDisplay(drawingOfFloor && floor ? drawingOfFloor(floor) : nullptr);
}

}  // namespace zel
