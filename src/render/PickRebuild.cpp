#include "render/PickRebuild.h"

#include <atomic>

namespace zel {

namespace {
// Set on the application thread at start-up, read from worker threads that build text meshes.
std::atomic<PickRebuildRequest> request_{nullptr};
}  // namespace

void setPickRebuildRequest(PickRebuildRequest request) { request_.store(request); }

PickRebuildRequest pickRebuildRequest() { return request_.load(); }

void requestPickRebuild()
{
    if (const PickRebuildRequest request = request_.load())
        request();
}

}  // namespace zel
