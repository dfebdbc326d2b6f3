// The bar rows of a beam's statistics snapshot (buildBeamStatisticsSnapshot), with or without the
// groupings kept from one book to the next.
#pragma once

#include <vector>

namespace zel {

class Beam2;
struct BeamRebarTableRow;

// Appends the statistics rows of the beam's listed bar categories (rings left out), categories in
// ascending code: one row per group of identical bar lines with its category, line index, count,
// mark, radius and line length. With keptGroupings, a category whose groups show the change counts
// its grouping was kept at takes the kept grouping, and a grouping made is kept; without, every
// category's live bars are grouped afresh (the plain form, kept to check the other against). The
// rows are the same either way.
void appendBeamStatisticsRows(Beam2& beam, std::vector<BeamRebarTableRow>& out, bool keptGroupings = true);

}  // namespace zel
