// Beam haunches of a floor layer: slanted plan lines beside beam ends written into the haunch
// entries of the beams' settings.
#include "floor/FloorLayer.h"

#include <cmath>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"

namespace zel {

// ---- Beam haunches ------------------------------------------------------------------------------

int haunchBlockIndex(bool plusXEnd, bool plusZSide)
{
    // The blocks run upper-left, lower-left, left vertical, upper-right, lower-right, right
    // vertical; the plan is seen with -Z up, so the upper side is the -Z side.
    return (plusXEnd ? 3 : 0) + (plusZSide ? 1 : 0);
}

namespace {

struct HaunchCandidate {
    float ex = 0, f = 0, gx = 0, gz = 0;
    Beam2* beam = nullptr;
};

// Tests one plan segment against one beam; true with the candidate filled when the segment can
// be a haunch line of that beam.
bool haunchCandidate(const VORN::Vector3& p, const VORN::Vector3& q, Beam2& beam, HaunchCandidate& out)
{
    const float hl = beam.length * 0.5f;
    const float hw = beam.width * 0.5f;
    const VORN::Vector3 position = beam.MultiThreadSceneNodePack::getPosition();
    const VORN::Quaternion inverse = beam.MultiThreadSceneNodePack::getOrientation().Inverse();
    const VORN::Vector3 la = inverse * VORN::Vector3(p.x - position.x, -position.y, p.z - position.z);
    const VORN::Vector3 lb = inverse * VORN::Vector3(q.x - position.x, -position.y, q.z - position.z);
    float ax = la.x, az = la.z, bx = lb.x, bz = lb.z;

    if ((ax < -hl && bx < -hl) || (ax > hl && bx > hl))
        return false;
    if (std::fabs(az - bz) <= 0.01f)
        return false;  // runs along the beam
    if ((az < 0 && bz > 0) || (az > 0 && bz < 0)) {
        // Cut at the beam axis and keep the part on the side of the beam end it points to.
        const float xc = ax + (bx - ax) * (0.0f - az) / (bz - az);
        if ((xc < 0 && ax < bx) || (xc > 0 && ax > bx)) {
            bx = xc;
            bz = 0;
        }
        else {
            ax = xc;
            az = 0;
        }
    }
    if (std::fabs(ax) > std::fabs(bx)) {
        std::swap(ax, bx);
        std::swap(az, bz);
    }
    if (std::fabs(az) > std::fabs(bz))
        return false;
    const float dx = bx - ax, dz = bz - az;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (!(length > 0.0f) || std::fabs(dx) / length < 0.70710678f)
        return false;
    const float e = bx >= 0 ? hl : -hl;
    const float f = az + (e - ax) / dx * dz;
    if (std::fabs(f) > hw + 0.6f)
        return false;
    const float gz = f >= 0 ? hw : -hw;
    if (dz == 0.0f)
        return false;
    const float gx = ax + (gz - az) / dz * dx;
    if (std::fabs(e - gx) > 1.5f)
        return false;
    out = {e, f, gx, gz, &beam};
    return true;
}

}  // namespace

int FloorLayer::recogniseBeamHaunches(const std::vector<VORN::Vector3>& points, bool undo)
{
    int applied = 0;
    std::vector<std::shared_ptr<Beam2>> beams;
    for (const auto& child : getChildren())
        if (child && child->getTypeFlag() == Beam2::kTypeFlag && !child->isRemoved())
            if (auto beam = std::dynamic_pointer_cast<Beam2>(child))
                beams.push_back(beam);

    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        bool found = false;
        HaunchCandidate best;
        for (const auto& beam : beams) {
            HaunchCandidate c;
            if (haunchCandidate(points[i], points[i + 1], *beam, c) &&
                (!found || std::fabs(c.f) < std::fabs(best.f))) {
                best = c;
                found = true;
            }
        }
        if (!found)
            continue;
        Beam2& beam = *best.beam;
        const float w = std::fabs(best.f) - beam.width * 0.5f;
        const float l = std::fabs(best.ex - best.gx);
        auto copy = std::make_shared<beamSetting2>(beam.setting ? *beam.setting : beamSetting2());
        BeamHaunchBlock& entry = copy->haunches[size_t(haunchBlockIndex(best.ex > 0, best.f > 0))];
        const bool wasEnabled = entry.AxillData_Create != 0;
        entry.AxillData_Create = 1;
        const bool sameWidth = std::fabs(entry.mAxillData_width - w) <= 0.001f;
        const bool sameLength = std::fabs(entry.mAxillData_length - l) <= 0.001f;
        // A haunch of exactly the stored size still has to be switched on.
        if (sameWidth && sameLength && wasEnabled)
            continue;
        if (!sameWidth) {
            if (w >= 0.0499f && w <= 0.6001f && std::fabs(w - entry.mAxillData_width) > 0.0001f)
                entry.mAxillData_width = w;
            else
                continue;
        }
        if (!sameLength && l >= 0.0999f && l <= 1.5001f && std::fabs(l - entry.mAxillData_length) > 0.0001f)
            entry.mAxillData_length = l;
        beam.applyBeamSetting(copy, undo);
        ++applied;
    }
    return applied;
}

}  // namespace zel
