// Every benchmark program starts as the program does: the object factory's makers and the
// registries through which the lower layers reach the higher ones are filled before main, so a
// benchmark that loads or regenerates members measures what the program runs.
#include "app/ObjectMakers.h"

namespace {

[[maybe_unused]] const bool registered = (zel::registerObjectMakers(), true);

}  // namespace
