// Every benchmark program starts as the program does: the object factory's makers and the
// registries through which the lower layers reach the higher ones are filled before main, and
// the allocator is tuned as the program's main tunes it (large blocks kept in the arenas rather
// than mapped and faulted in anew for every call), so a benchmark that loads or regenerates
// members measures what the program runs.
#include "app/ObjectMakers.h"
#include "runtime/AllocatorTuning.h"

namespace {

[[maybe_unused]] const bool registered = (zel::registerObjectMakers(), zel::tuneAllocatorForWorkers(), true);

}  // namespace
