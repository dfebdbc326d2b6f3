// The scene query that owns the pick trees sits above render; render's pickable meshes ask it
// for a rebuild of its trees through this hook, set once at start-up. Unset, nothing is asked.
#pragma once

namespace zel {

using PickRebuildRequest = void (*)();

void setPickRebuildRequest(PickRebuildRequest request);
PickRebuildRequest pickRebuildRequest();

// Asks the scene query to rebuild its trees at its next update.
void requestPickRebuild();

}  // namespace zel
