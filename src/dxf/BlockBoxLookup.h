// The first form of DXF_IO::blockContentBox's look-up of inserted blocks, kept to compare with.
#pragma once

namespace zel {

// On: the document mutex is taken and the name index asked for every insert a content box walks
// (the first form). Off, the default: each name found is kept for the rest of the walk, the mutex
// taken once a name. Process-wide; the same boxes either way.
void setBlockBoxesLockEachInsert(bool on);
bool blockBoxesLockEachInsert();

}  // namespace zel
