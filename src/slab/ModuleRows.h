// Choosing a row of standard module widths for a strip of a slab region: the row whose length
// (widths plus the joints between them) comes closest to the strip length without exceeding it.
#pragma once

#include <vector>

namespace zel {

// The chosen row: its widths in order and its remainder (strip length minus row length); found is
// false when no row qualifies.
struct ModuleRowChoice {
    std::vector<float> widths;
    float remainder = 0;
    bool found = false;
};

// Rows are enumerated from each start width in order, widths repeating but never going back to an
// earlier one; a row ends once its next width would exceed the length or it comes within 0.3 of
// it. Of the rows (oddOnly: of an odd count) the first with the least remainder is chosen. Widths
// must be positive (the caller drops the others). With a length not above the first width the
// row is the length itself.
//
// This search remembers the best remainder of each (width index, count, sum) it has explored, so
// that a sum reached along different rows is searched once.
ModuleRowChoice chooseModuleRow(const std::vector<float>& widths, float length, float joint, bool oddOnly);

// The same choice by listing every row (the plain enumeration, kept as the reference the search
// must agree with; it grows combinatorially with the length).
ModuleRowChoice chooseModuleRowByListing(const std::vector<float>& widths, float length, float joint, bool oddOnly);

}  // namespace zel
