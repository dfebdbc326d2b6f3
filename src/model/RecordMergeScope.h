// The merge context of the project read in progress on this thread: object records read their
// outlines with it, so a merged project's library names get that merge's prefix. Floors read on
// worker threads open their own scope with the same context.
#pragma once

#include "geometry/RecordMergeContext.h"

namespace zel {

// The context of the innermost open scope of this thread, or a plain (not merging) one.
const RecordMergeContext& currentRecordMergeContext();

class RecordMergeScope {
public:
    explicit RecordMergeScope(const RecordMergeContext& context);
    ~RecordMergeScope();
    RecordMergeScope(const RecordMergeScope&) = delete;
    RecordMergeScope& operator=(const RecordMergeScope&) = delete;

private:
    const RecordMergeContext* previous_;
};

}  // namespace zel
