#include "slab/BoundedGroupRead.h"

#include <string>

#include "foundation/Loader.h"
#include "rebar/RebarBatch.h"

namespace zel {

namespace {
// After a failed group: just before the tag found at `at` (npos: not found), unless already there.
void placeBeforeTag(Loader& l, size_t at)
{
    if (at != std::string::npos && at > 0 && l.position() != at - 1)
        l.seekTag(std::string_view(), at - 1);
}
}  // namespace

bool readGroupBoundedByTag(Loader& l, int32_t version, RebarBatch* group, std::string_view nextTag)
{
    // The group only reads the bytes: where the tag occurs behind the start does not change.
    const uint64_t start = l.position();
    if (group && group->loadBounded(l, version, nextTag))
        return true;
    placeBeforeTag(l, l.buffer().find(nextTag, size_t(start)));
    return false;
}

bool readGroupBoundedByTagScanFirst(Loader& l, int32_t version, RebarBatch* group, std::string_view nextTag)
{
    const size_t at = l.buffer().find(nextTag, size_t(l.position()));
    if (group && group->loadBounded(l, version, nextTag))
        return true;
    placeBeforeTag(l, at);
    return false;
}

}  // namespace zel
