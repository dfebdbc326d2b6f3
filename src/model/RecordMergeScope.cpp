#include "model/RecordMergeScope.h"

namespace zel {

namespace {
thread_local const RecordMergeContext* tCurrent = nullptr;
const RecordMergeContext kPlain{};
}  // namespace

const RecordMergeContext& currentRecordMergeContext()
{
    return tCurrent ? *tCurrent : kPlain;
}

RecordMergeScope::RecordMergeScope(const RecordMergeContext& context) : previous_(tCurrent)
{
    tCurrent = &context;
}

RecordMergeScope::~RecordMergeScope()
{
    tCurrent = previous_;
}

}  // namespace zel
