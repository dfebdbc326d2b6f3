// The first forms of steps of DXF_IO::save, kept to compare with.
#pragma once

namespace zel {

// On: a save on several threads seeds every block's hatches on the saving thread before it
// normalises the blocks (the first form). Off, the default: the threads that normalise a block's
// entities seed its hatches, and the block list is walked once. Process-wide; the same bytes.
void setSaveSeedsHatchesInTurn(bool on);
bool saveSeedsHatchesInTurn();

}  // namespace zel
