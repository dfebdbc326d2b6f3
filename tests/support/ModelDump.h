// A text of the model held in memory, field by field, that two processes can print and compare:
// every object of every floor (with its children) by a few accessors and the fields its own save
// routine writes, the reference drawings of floors and walls, the wall properties, every record
// of every settings library, and the project's sections outside the objects (layouts, wall
// settings, the manager's own values, the libraries and blocks behind the objects, the reverse
// models). The same model prints the same text in any process once its objects carry the ids
// they were saved with.
//
// A re-saved project gives its objects new running ids (and so the references by running id
// change too): `IdsInWalkOrder` prints every running id as the object's place in the walk,
// which the fields that refer to it then hold as well, so that the model of a project saved,
// opened and saved again prints as before. Every other field is printed as it is, but for what a
// read derives anew: the floors' numbering prefixes (from the floor's number) and the state bits
// a read clears are shown as a read gives them, bar groups are taken by what they hold, and a
// beam's orientation and section outline (placed anew from its drawing result) are printed
// rounded.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

enum class DumpIds { AsHeld, IdsInWalkOrder };

std::string modelDump(DumpIds ids = DumpIds::AsHeld);

// The fields of a record as the writer stores them, one a line under the indent: each signed
// varint, and a length followed by that many bytes of printable text as that text in quotes.
std::string recordFields(std::string_view bytes, const std::string& indent);

// The first lines (up to `count`) where two texts differ, each with its line number and the line
// of either side; empty when the texts are equal.
std::string firstDifferingLines(const std::string& a, const std::string& b, size_t count = 12);

}  // namespace testsupport
