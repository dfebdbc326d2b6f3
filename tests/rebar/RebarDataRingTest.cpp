/*
 * Checks the ring bar's two record layouts and the geometry that rebuild() derives from a
 * catalogue property. The bar stores only the property's name, so each geometry test first
 * registers a property in the shared library, then sets the name and calls rebuild(). Vertex
 * counts identify which shape variant was chosen, while positions and arc values check its
 * dimensions. A name, type or size index that cannot be resolved must leave the bar without lines.
 */
#include "rebar/RebarData_Ring.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../stair/HandBytes.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

using namespace zel;
using zel::test::HandBytes;
using VORN::Quaternion;
using VORN::Vector3;

namespace {

// The property library is shared by the whole process. Clearing it on entry and exit keeps one
// test's properties from being found by another, also when an assertion returns early.
struct RingLibrary {
    RingLibrary() { getPropertyLibrary(kPropertyRingRebar).clear(); }
    ~RingLibrary() { getPropertyLibrary(kPropertyRingRebar).clear(); }
    // Lengths are assigned in the order of kRingRebarLengths, and a shorter list leaves the
    // remaining fields untouched. The list must not be longer than that table. Adding an existing
    // name changes the same property.
    std::shared_ptr<RingRebarProperty> add(const std::string& name, int type, std::initializer_list<float> lengths = {})
    {
        auto p = std::dynamic_pointer_cast<RingRebarProperty>(getPropertyLibrary(kPropertyRingRebar).getOrCreate(name));
        p->type = type;
        size_t k = 0;
        // Each table entry is a pointer to a member, so the loop fills named fields by position.
        for (float v : lengths) (*p).*kRingRebarLengths[k++] = v;
        return p;
    }
};

// Drops the arc values and keeps the corner positions for comparison.
std::vector<Vector3> linePoints(const SingleLine& line)
{
    std::vector<Vector3> out;
    for (const auto& v : line.vertices) out.push_back(v.position());
    return out;
}

}  // namespace

TEST(RebarDataRing, RecordFrom329)
{
    RebarData_Ring ring;
    ring.ringOrientation = Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
    ring.setRingName("DD_2");
    ring.assignOffset({1, 2, 3});
    ring.assignRadius(0.006f);
    ArchiveWriter w;
    ring.save(w);
    HandBytes h;
    // The record holds orientation, name, offset and radius, in that order, with no kind or lines.
    h.f(0.5f).f(0.5f).f(0.5f).f(0.5f).s("DD_2").f(1).f(2).f(3).f(0.006f);
    EXPECT_EQ(w.bytes(), h.bytes);

    Loader loader(h.bytes);
    RebarData_Ring back;
    back.load(loader, 329);
    EXPECT_EQ(back.ringName, "DD_2");
    EXPECT_EQ(back.offset, Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(back.radius, 0.006f);
    EXPECT_FLOAT_EQ(back.ringOrientation.w, 0.5f);

    Loader shortLoader(h.bytes.substr(0, h.bytes.size() - 1));
    // One missing byte must raise LoaderError; a ring record reports short input by throwing, not
    // by a return value.
    EXPECT_THROW(back.load(shortLoader, 329), LoaderError);
}

TEST(RebarDataRing, OlderFilesHoldTheGenericRecord)
{
    // The generic bar record as version 328 wrote it: offset, radius, axis points, two end
    // records without plate fields, no extra records, the lines, the spare flag, an unused
    // value and the kind.
    ArchiveWriter w;
    for (float f : {4.0f, 5.0f, 6.0f, 0.007f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}) w.writeFloat(f);
    for (int end = 0; end < 2; ++end) {
        w.writeInt(1);
        for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) w.writeFloat(f);
    }
    w.writeInt(0);
    w.writeInt(0);
    w.writeInt(0);  // no lines, then the line list's cable box, label and water stop of 328
    for (int i = 0; i < 3; ++i) w.writeString("");
    w.writeInt(0);
    w.writeInt(0);
    w.writeInt(4096);
    Loader loader(w.bytes());
    RebarData_Ring ring;
    // Version 328 selects the generic layout, which carries no ring name, so the name stays empty
    // while the kind comes from the last int.
    ring.load(loader, 328);
    EXPECT_EQ(ring.kindFlag, 4096);
    EXPECT_EQ(ring.offset, Vector3(4, 5, 6));
    EXPECT_FLOAT_EQ(ring.radius, 0.007f);
    EXPECT_TRUE(ring.ringName.empty());
    EXPECT_TRUE(loader.atEnd());
    // The same bytes are no ring record of 329.
    Loader as329(w.bytes());
    RebarData_Ring other;
    // The version alone decides how the bytes are read; nothing in them marks the older layout.
    EXPECT_THROW(other.load(as329, 329), LoaderError);
}

TEST(RebarDataRing, CopyTakesValuesAndAsksForRebuild)
{
    RebarData_Ring a, b;
    a.ringOrientation = Quaternion(0, 1, 0, 0);
    a.setRingName("X");
    a.assignOffset({1, 1, 1});
    a.assignRadius(0.01f);
    b.copyFrom(a);
    EXPECT_EQ(b.ringName, "X");
    EXPECT_EQ(b.offset, a.offset);
    // Name and orientation determine the shape, so the copy is flagged to have its geometry built
    // anew.
    EXPECT_TRUE(b.rebuildPending);
}

TEST(RebarDataRing, Type0LoopWithoutTails)
{
    RingLibrary lib;
    // H, H1, H3, r, r2, D1, L1, L2, L3, L4
    lib.add("loop", 0, {0.11f, 0.075f, 0.075f, 0.006f, 0.005f, 0.08f, 0.25f, 0.6f, 0, 0});
    RebarData_Ring ring;
    ring.setRingName("loop");
    ring.rebuild();
    ASSERT_EQ(ring.shape.lines.size(), 1u);
    const auto& line = ring.shape.lines[0];
    // L3 and L4 are zero, so the loop has no tails and keeps to eight vertices.
    ASSERT_EQ(line.vertices.size(), 8u);
    const float v = 0.021f;
    // The feet end at L1 = 0.25 on either side of the origin.
    EXPECT_EQ(linePoints(line).front(), Vector3(-0.25f, 0, 0));
    EXPECT_EQ(linePoints(line).back(), Vector3(0.25f, 0, 0));
    // With H = 0.11 and half of D1 = 0.04 the expected height is 0.07.
    EXPECT_FLOAT_EQ(line.vertices[4].y, 0.11f - 0.04f);  // top of the arch at Hh - a
    EXPECT_FLOAT_EQ(line.vertices[4].arcValue, -0.04f);
    EXPECT_FLOAT_EQ(line.vertices[2].arcValue, -v);
    EXPECT_FLOAT_EQ(ring.radius, 0.006f);
}

TEST(RebarDataRing, Type0TailsAndOrientation)
{
    RingLibrary lib;
    lib.add("loop", 0, {0.11f, 0.075f, 0.075f, 0.006f, 0.005f, 0.08f, 0.25f, 0.6f, 0.1f, -0.1f});
    RebarData_Ring ring;
    ring.setRingName("loop");
    ring.ringOrientation = Quaternion(VORN::Radian(VORN::Math::HALF_PI), Vector3::UNIT_Y);
    ring.rebuild();
    const auto pts = linePoints(ring.shape.lines[0]);
    // Nonzero L3 and L4 add two vertices at each end: 8 + 4 = 12.
    ASSERT_EQ(pts.size(), 12u);
    // Local (-E, 0, L4) = (-0.25, 0, -0.1) turned a quarter about +Y: (x, z) -> (z, -x).
    EXPECT_NEAR(pts[0].x, -0.1f, 1e-6f);
    EXPECT_NEAR(pts[0].z, 0.25f, 1e-6f);
    // The other end is local (0.25, 0, 0.1), which the same turn takes to (0.1, 0, -0.25). The
    // quaternion rotation rounds, hence the tolerance.
    EXPECT_NEAR(pts[11].x, 0.1f, 1e-6f);
    EXPECT_NEAR(pts[11].z, -0.25f, 1e-6f);
}

TEST(RebarDataRing, Type1HairpinTurnsShrinkToTheGap)
{
    RingLibrary lib;
    // G - E = 0.07 - 0.04 = 0.03 <= D = 2 x 0.021 + 0.001: turns of radius 0.015
    lib.add("hairpin", 1, {0.3f, 0.1f, 0.1f, 0.006f, 0.005f, 0.08f, 0.07f, 0, 0, 0});
    RebarData_Ring ring;
    ring.setRingName("hairpin");
    ring.rebuild();
    const auto& line = ring.shape.lines[0];
    ASSERT_EQ(line.vertices.size(), 8u);
    // The gap of 0.03 is too small for two full turns, so each takes half of it, 0.015.
    EXPECT_FLOAT_EQ(line.vertices[2].arcValue, -0.015f);
    EXPECT_FLOAT_EQ(line.vertices[4].arcValue, -0.04f);
    // Wide legs: bend, straight, bend.
    lib.add("wide", 1, {0.3f, 0.1f, 0.1f, 0.006f, 0.005f, 0.08f, 0.2f, 0, 0, 0});
    ring.setRingName("wide");
    ring.rebuild();
    EXPECT_EQ(ring.shape.lines[0].vertices.size(), 12u);
    // Narrow legs: the plain arch.
    lib.add("arch", 1, {0.3f, 0.1f, 0.1f, 0.006f, 0.005f, 0.08f, 0.04f, 0, 0, 0});
    ring.setRingName("arch");
    ring.rebuild();
    EXPECT_EQ(ring.shape.lines[0].vertices.size(), 4u);
}

TEST(RebarDataRing, Type2HookedFeet)
{
    RingLibrary lib;
    // The third length is H3. At 0.03 it lies below D = 0.043, the limit worked out for the
    // hairpin with the same r.
    lib.add("hooks", 2, {0.3f, 0.1f, 0.03f, 0.006f, 0.005f, 0.08f, 0.2f, 0.1f, 0, 0});
    RebarData_Ring ring;
    ring.setRingName("hooks");
    ring.rebuild();
    EXPECT_EQ(ring.shape.lines[0].vertices.size(), 12u);  // H3 <= D: half-circle hooks
    // H3 = 0.1 exceeds D, so the hook is no longer one half circle and needs four more vertices.
    lib.add("long hooks", 2, {0.3f, 0.1f, 0.1f, 0.006f, 0.005f, 0.08f, 0.2f, 0.1f, 0, 0});
    ring.setRingName("long hooks");
    ring.rebuild();
    EXPECT_EQ(ring.shape.lines[0].vertices.size(), 16u);
    // H3 = 0.01 is too short for a hook, and the foot falls back to eight vertices.
    lib.add("flat", 2, {0.3f, 0.1f, 0.01f, 0.006f, 0.005f, 0.08f, 0.2f, 0.1f, 0, 0});
    ring.setRingName("flat");
    ring.rebuild();
    EXPECT_EQ(ring.shape.lines[0].vertices.size(), 8u);
}

TEST(RebarDataRing, CatalogueAnchorTakesItsRadiusFromTheCatalogue)
{
    RingLibrary lib;
    auto p = lib.add("anchor", 3, {0.11f, 0.075f, 0.075f, 0.012f});
    // Selects the row of the anchor table that supplies the dimensions for type 3.
    p->anchorSize = 2;
    RebarData_Ring ring;
    ring.setRingName("anchor");
    ring.rebuild();
    ASSERT_EQ(ring.shape.lines.size(), 3u);
    // The property's own r is 0.012, but the bar takes 0.009 from the table row. The three lines
    // are swept with 1, 2 and 2.5 times that radius.
    EXPECT_FLOAT_EQ(ring.radius, 0.009f);
    EXPECT_FLOAT_EQ(ring.shape.lines[0].sweepRadius, 0.009f);
    EXPECT_FLOAT_EQ(ring.shape.lines[1].sweepRadius, 0.018f);
    EXPECT_FLOAT_EQ(ring.shape.lines[2].sweepRadius, 0.0225f);
    EXPECT_FLOAT_EQ(ring.shape.lines[2].vertices[0].y, -0.21f);
    EXPECT_FLOAT_EQ(ring.shape.lines[1].vertices[0].y, 0);
    // Row 8 is still valid; index 9 is among the rejected cases below.
    EXPECT_STREQ(liftingAnchorRow(8)->name, "KK32*700 (32.0T)");
}

TEST(RebarDataRing, BadPropertiesClearTheGeometry)
{
    RingLibrary lib;
    lib.add("loop", 0, {0.11f, 0.075f, 0.075f, 0.006f, 0.005f, 0.08f, 0.25f, 0.6f, 0, 0});
    // Each case pairs a label for failure messages with one change that makes the property
    // unusable. Some lambdas capture lib by reference, so lib must outlive the table.
    struct Case {
        const char* what;
        std::function<void(RebarData_Ring&)> spoil;
    } cases[] = {
        {"empty name", [](RebarData_Ring& r) { r.setRingName(""); }},
        {"renamed property", [](RebarData_Ring& r) { r.setRingName("gone"); }},
        {"index 9", [&](RebarData_Ring& r) { lib.add("bad", 3)->anchorSize = 9; r.setRingName("bad"); }},
        {"index -1", [&](RebarData_Ring& r) { lib.add("bad", 3)->anchorSize = -1; r.setRingName("bad"); }},
        {"type 7", [&](RebarData_Ring& r) { lib.add("odd", 7); r.setRingName("odd"); }},
    };
    for (const Case& c : cases) {
        RebarData_Ring ring;
        ring.setRingName("loop");
        ring.ringOrientation = Quaternion(VORN::Radian(1), Vector3::UNIT_Z);
        ring.rebuild();
        // Valid geometry has to exist first; otherwise empty lines at the end would prove nothing
        // about clearing.
        ASSERT_FALSE(ring.shape.lines.empty()) << c.what;
        c.spoil(ring);
        // The failed rebuild must discard the earlier loop rather than leave it showing a property
        // that no longer applies.
        ring.rebuild();
        EXPECT_TRUE(ring.shape.lines.empty()) << c.what;
    }
}
