// Drawn entities printed field by field, for tests that compare two ways of drawing the same
// thing bit for bit.
#pragma once

#include <string>
#include <vector>

namespace zel {
class DXF_IO;
}

namespace testsupport {

// Every written field of the model space's entities in order, one line an entity, doubles as
// exact hexadecimal (lines, light polylines and texts in full; other kinds by their common
// fields).
std::vector<std::string> entityPrints(zel::DXF_IO& doc);

}  // namespace testsupport
