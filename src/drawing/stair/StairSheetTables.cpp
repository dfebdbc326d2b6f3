// The tables of a stair flight's detail sheet.
#include "drawing/stair/StairDetailSheet.h"
#include "stair/subStairStair.h"

namespace zel {

void subStairStair::drawSheetTables(const StairSheetContext& /*sheet*/, DXF_IO& /*document*/) {}

}  // namespace zel
