// What a record reader needs to know about the load it is part of: whether a second project is
// being merged into the model, in which case names that refer into the settings libraries are
// read with the merge prefix so they find the merged project's (renamed) entries.
#pragma once

#include <string>

namespace zel {

struct RecordMergeContext {
    // Set while the records of a second project are read into a model that holds one already.
    bool merging = false;

    // The prefix that the entries of the first merged project carry.
    static constexpr const char* kMergePrefix = "2_";
    // This merge's prefix: each further merged project gets one of its own.
    std::string prefix = kMergePrefix;

    // An empty name stays empty; otherwise, while merging, the name gains the prefix.
    std::string apply(std::string name) const
    {
        if (merging && !name.empty())
            name.insert(0, prefix);
        return name;
    }
};

}  // namespace zel
