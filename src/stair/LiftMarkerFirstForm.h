// initialiseLiftMarker as it was before it placed the marker's vertices at once: three addPoint
// calls on the outline. Kept as the reference the other is checked against.
#pragma once

#include "model/Shape3D.h"

namespace zel {

void initialiseLiftMarkerFirstForm(Shape3D& marker);

}  // namespace zel
