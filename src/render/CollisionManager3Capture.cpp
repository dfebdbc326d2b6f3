// Point capture, capture markers and tracking points of the scene query manager. Until the
// capture stages are in, nothing is captured and the markers stay as they are.
#include "render/CollisionManager3.h"

namespace zel {

bool CollisionManager3::capturePoint(const VORN::Ray& ray, float tolerance, VORN::Vector3& pointOut)
{
    (void)ray;
    (void)tolerance;
    (void)pointOut;
    currentCapture = CaptureRecord();
    return false;
}

void CollisionManager3::setCapturePoint(const VORN::Vector3& p)
{
    basePoint = std::make_unique<CaptureRecord>();
    basePoint->point = p;
    clearCaptureList(captureHistory);
    dwellPending = false;
    updateCaptureMarkers();
}

void CollisionManager3::resetCapture()
{
    basePoint.reset();
    clearCaptureList(captureHistory);
    dwellPending = false;
    updateCaptureMarkers();
}

void CollisionManager3::clearHighlights() {}

void CollisionManager3::updateCaptureMarkers() {}

void CollisionManager3::showCaptureResult(const CaptureRecord& result) { (void)result; }

void CollisionManager3::trackingDwellStep() {}

void clearCaptureList(std::vector<std::unique_ptr<CollisionManager3::CaptureRecord>>& list) { list.clear(); }

}  // namespace zel
