// initialiseLiftMarker against its first form (three addPoint calls on the outline): the same
// outline, flags and listener marks for markers made new and for shapes that already hold lines,
// an open line, arcs, other listeners and cleared flags.
#include <bit>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "foundation/ArchiveWriter.h"
#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
#include "render/SceneNodePool.h"
#include "stair/LiftMarkerFirstForm.h"
#include "stair/LiftPoint.h"

using namespace zel;
using VORN::Vector3;

namespace {

std::string flagsOf(const BaseObject& object)
{
    std::string out;
    for (uint8_t f : object.dirtyFlags)
        out += char('0' + f);
    return out + char('0' + object.needsRefresh);
}

std::string markerState(const Shape3D& shape, const Shape3D& other)
{
    ArchiveWriter w;
    shape.outline->save(w);
    std::string out = w.bytes();
    out += '|' + std::to_string(shape.outline->currentLine) + '|' + std::to_string(shape.layerIndex) + '|';
    out += std::to_string(shape.outlineFilled) + std::to_string(shape.fillCollidable) + flagsOf(shape);
    out += '|' + flagsOf(other);
    for (const SingleLine& line : shape.outline->lines) {
        for (float f : {line.orientation.w, line.orientation.x, line.orientation.y, line.orientation.z})
            out += std::to_string(std::bit_cast<uint32_t>(f)) + ',';
        out += std::to_string(line.cacheStale.load()) + std::to_string(line.vertices.size());
    }
    return out;
}

// The same random shape each time for a seed: lines, an open line or none, arcs, flags.
void prepare(Shape3D& shape, Shape3D& other, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    if (seed == 0)
        return;  // a marker as made
    const int lines = int(random() % 4);
    for (int k = 0; k < lines; ++k) {
        SingleLine line;
        for (int i = 0, n = int(random() % 4); i < n; ++i)
            line.addPoint(Vector3(unit(random), random() % 2 ? 0.0f : unit(random), unit(random)),
                          random() % 4 == 0 ? 0.3f : 0.0f);
        shape.outline->addLine(line);
    }
    // An open line the next point goes to, now and then.
    if (lines > 0 && random() % 2 == 0)
        shape.outline->currentLine = int32_t(random() % uint32_t(lines));
    if (random() % 3 == 0)
        shape.outline->addListener(&other);
    shape.outlineFilled = random() % 2 == 0;
    shape.fillCollidable = random() % 2 == 0;
    shape.layerIndex = int32_t(random() % 20);
    if (random() % 2 == 0) {
        shape.dirtyFlags = {0, 0, 0, 0};
        shape.needsRefresh = 0;
        other.dirtyFlags = {0, 0, 0, 0};
        other.needsRefresh = 0;
    }
}

}  // namespace

TEST(LiftMarker, MarkersAreMadeAsByTheFirstForm)
{
    setModelScene(nullptr);
    for (uint32_t seed = 0; seed < 3000; ++seed) {
        SCOPED_TRACE(seed);
        Shape3D a, b, otherA, otherB;
        prepare(a, otherA, seed);
        prepare(b, otherB, seed);
        ASSERT_EQ(markerState(a, otherA), markerState(b, otherB));
        initialiseLiftMarkerFirstForm(a);
        initialiseLiftMarker(b);
        ASSERT_EQ(markerState(b, otherB), markerState(a, otherA));
    }
}

TEST(LiftMarker, LiftPointIsATriangleWithItsApexAtTheOrigin)
{
    setModelScene(nullptr);
    LiftPoint lift;
    ASSERT_EQ(lift.outline->lines.size(), 1u);
    const auto& v = lift.outline->lines[0].vertices;
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[2].x, 0.0f);
    EXPECT_EQ(v[2].z, 0.0f);
    EXPECT_EQ(v[0].x, -0.09f);
    EXPECT_EQ(v[1].z, -0.15588f);
    EXPECT_TRUE(lift.outlineFilled);
    EXPECT_TRUE(lift.fillCollidable);
    EXPECT_EQ(lift.layerIndex, 11);
}
