// Reading one of a panel's bar groups no further than the tag of the section that follows it in
// the panel's record, so that a damaged group costs only that group.
#pragma once

#include <cstdint>
#include <string_view>

namespace zel {

class Loader;
class RebarBatch;

// Reads the group (none: nothing is read): whole when it reads so and nextTag follows it (or the
// record is older than the tags), else bounded by the next occurrence of nextTag. True when it
// read; otherwise the reader stands just before that tag when the tag follows, else where the
// group's reading left it.
bool readGroupBoundedByTag(Loader& l, int32_t version, RebarBatch* group, std::string_view nextTag);

// The same, looking for the tag before the group is read (the first form, kept as the reference
// of the tests).
bool readGroupBoundedByTagScanFirst(Loader& l, int32_t version, RebarBatch* group, std::string_view nextTag);

}  // namespace zel
