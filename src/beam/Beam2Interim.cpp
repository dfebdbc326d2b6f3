// Interim bodies of beam operations whose full versions are written with the beam body, the
// resolvers, the bar-group slots, labels and dimensions; each goes when its full version lands.
#include <cmath>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/RingRebarProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"

namespace zel {

void Beam2::updateDimensions() { dirtyDimensions = 0; }

}  // namespace zel

namespace zel {

}  // namespace zel
