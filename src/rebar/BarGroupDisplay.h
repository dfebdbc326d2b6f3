// Tube display arrays of bar groups and anchor-plate groups: centre-line points, one frame per
// point, run records and three index lists, handed to the tube renderables. Also the level of
// detail of the tubes and the word that passes it to the renderer.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "render/MeshArrays.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/FastArray.h"
#include "vorn/core/Matrix3.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class AnchorPlate;
class DynamicRenderable;
class SingleLine;

// One run: `pointCount` consecutive positions drawn with this radius and style code.
struct BarRunRecord {
    float radius = 0;
    int32_t style = 256;
    int32_t pointCount = 0;
    bool operator==(const BarRunRecord&) const = default;
};

// Style codes of runs.
inline constexpr int32_t kBarStyleBase = 256;
inline constexpr int32_t kPlateStyleClash = 4096;

struct BarDisplayArrays {
    std::shared_ptr<Vector3Array> positions;
    std::shared_ptr<VORN::FastArray<VORN::Matrix3>> frames;
    std::shared_ptr<VORN::FastArray<BarRunRecord>> runs;
    SharedIndexArray segmentIndices;  // pairs; open lines end with (last, last)
    SharedIndexArray pickIndices;     // pairs; closed lines end with (last, first)
    SharedIndexArray endIndices;      // (first, last) of open lines and profile lines

    // Replaces every array by a new empty one (holders of the old arrays keep theirs).
    void renew();
    bool empty() const { return !positions || positions->empty(); }
};

// Sides of the tube cross-section for an outer radius seen from a distance.
int32_t tubeSegmentsFor(float radius, float distance);
// The tessellation word: sides in bits 24-31, the sum 6 + ... + (sides - 1) in bits 8-23.
int32_t tubeTessellationWord(int32_t sides);

// Tube frames already made, by line: the frames of a line depend only on its tessellated points,
// its radius and whether it is closed, so a line whose three are byte for byte those of an
// earlier line takes that line's frames and fold flag. A group's bars repeat a few shapes many
// times over; one memo serves one build of a group's arrays.
class TubeFrameMemo {
public:
    struct Entry {
        std::vector<VORN::Vector3> points;
        float radius = 0;
        bool closed = false;
        bool folded = false;
        std::vector<VORN::Matrix3> frames;
    };
    // The frames of the points, made on the first call with them. The entry stays in place until
    // the memo is destroyed.
    const Entry& framesFor(const std::vector<VORN::Vector3>& points, bool closed, float radius);

private:
    std::deque<Entry> entries;
    std::unordered_multimap<uint64_t, const Entry*> byKey;
};

// Appends one centre line drawn as a tube of radius r (points moved by offset). Returns the
// frame computation's fold flag (the line turns back on itself). Lines of fewer than one point
// append nothing. With a memo, frames made for an equal line before are taken from it (a line
// whose points all lie in one place, which keeps the frames left by the line before, excepted).
bool appendTubeLine(BarDisplayArrays& arrays, const SingleLine& line, float r, const VORN::Vector3& offset,
                    VORN::Aabb& box, TubeFrameMemo* memo = nullptr);

// Appends the profile lines of a plate (per-vertex radius = the vertex's arc value), turned by
// the plate's orientation and moved to its position. Raises maxRadius by the plate's outer
// radius (never below 0.005). Nothing for a missing or removed plate or one without profile.
void appendPlateProfile(BarDisplayArrays& arrays, AnchorPlate* plate, float& maxRadius, VORN::Aabb& box);

// Hands the arrays to a renderable as CPU tubes. firstPair: segment indices with the open ends
// as joints; otherwise pick indices with the end indices. False when nothing could be drawn.
bool setTubesOn(DynamicRenderable& renderable, const BarDisplayArrays& arrays, int32_t tessellationWord,
                const VORN::Aabb& box, bool firstPair);

}  // namespace zel
