/*
 * Gives the column's two label steps empty bodies, without effect.
 */
#include "column/Column2.h"

namespace zel {

void Column2::updateLabel() {}
void Column2::placeLabel() {}

}  // namespace zel
