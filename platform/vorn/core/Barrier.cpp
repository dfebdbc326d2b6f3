#include "vorn/core/Barrier.h"

namespace VORN {

Barrier::Barrier(size_t threadCount) : mThreadCount(threadCount ? threadCount : 1)
{
}

void Barrier::sync()
{
    std::unique_lock lock(mMutex);
    const size_t generation = mGeneration;
    if (++mWaiting == mThreadCount) {
        // The last one opens this round; the generation tells waiters their round is over even
        // if fast threads already arrive for the next one.
        mWaiting = 0;
        ++mGeneration;
        mAllArrived.notify_all();
        return;
    }
    mAllArrived.wait(lock, [&] { return mGeneration != generation; });
}

}  // namespace VORN
