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


// True when the section tag is the next record of the stream; the position stays.
bool tagFollows(Loader& l, std::string_view tag)
{
    const uint64_t at = l.position();
    std::string text;
    const bool follows = l.readString(text) && text == tag;
    l.moveTo(at);
    return follows;
}

// Records before this version hold no section tags.
constexpr int32_t kFirstTaggedVersion = 236;
}  // namespace

bool readGroupBoundedByTag(Loader& l, int32_t version, RebarBatch* group, std::string_view nextTag)
{
    const uint64_t start = l.position();
    // The tag's bytes can occur inside a sound group (in a coordinate, a name), where a bound at
    // their first occurrence cuts the group short and loses its bars. So the group is read whole
    // first, and that read stands when the tag follows it (in records without tags, when it
    // reads); only a group that does not read so is read again bounded by the tag.
    if (group && group->loadBounded(l, version, std::string_view())
        && (version < kFirstTaggedVersion || tagFollows(l, nextTag)))
        return true;
    l.moveTo(start);
    // The group only reads the bytes: where the tag occurs behind the start does not change.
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
