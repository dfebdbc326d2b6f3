#include <gtest/gtest.h>

#include <cmath>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "floor/FloorLayer.h"
#include "model/UndoStack.h"

using namespace zel;

namespace {

std::shared_ptr<Beam2> addBeam(FloorLayer& floor, float length, float width, VORN::Vector3 at, float turnDegrees = 0)
{
    auto beam = makeObject<Beam2>();
    floor.addChild(beam);
    beam->length = length;
    beam->width = width;
    beam->setting = std::make_shared<beamSetting2>();
    beam->setPositionPlain(at);
    if (turnDegrees != 0)
        beam->setOrientation(
            VORN::Quaternion(VORN::Radian(float(turnDegrees * M_PI / 180.0)), VORN::Vector3::UNIT_Y), false);
    return beam;
}

bool untouched(const Beam2& beam)
{
    const beamSetting2 fresh;
    for (size_t i = 0; i < 6; ++i)
        if (haunchBlocksDiffer(beam.setting->haunches[i], fresh.haunches[i]))
            return false;
    return true;
}

}  // namespace

TEST(HaunchTest, SlantedLinesBesideEachBeamEndFillTheirBlock)
{
    // The line from (2.8, 0.15) to (3.0, 0.25) beside the +X end on the +Z side, mirrored to the
    // other corners; either direction of the line gives the same haunch.
    struct Case {
        float sx, sz;
        bool plusX, plusZ;
    };
    const Case cases[] = {{1, 1, true, true}, {1, -1, true, false}, {-1, 1, false, true}, {-1, -1, false, false}};
    for (const Case& c : cases) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.sx << " " << c.sz << " reversed " << reversed);
            auto floor = makeObject<FloorLayer>();
            auto beam = addBeam(*floor, 6.0f, 0.3f, {0, 0, 0});
            VORN::Vector3 p(2.8f * c.sx, 0, 0.15f * c.sz), q(3.0f * c.sx, 0, 0.25f * c.sz);
            if (reversed)
                std::swap(p, q);
            EXPECT_EQ(floor->recogniseBeamHaunches({p, q}, false), 1);
            const int index = haunchBlockIndex(c.plusX, c.plusZ);
            for (int i = 0; i < 6; ++i) {
                const BeamHaunchBlock& block = beam->setting->haunches[size_t(i)];
                if (i != index) {
                    EXPECT_EQ(block.AxillData_Create, 0) << i;
                    continue;
                }
                EXPECT_EQ(block.AxillData_Create, 1);
                EXPECT_NEAR(block.mAxillData_width, 0.1f, 1e-5f);
                EXPECT_NEAR(block.mAxillData_length, 0.2f, 1e-5f);
            }
        }
    }
    EXPECT_EQ(haunchBlockIndex(false, false), 0);  // upper-left: the -X end, -Z side
    EXPECT_EQ(haunchBlockIndex(true, true), 4);    // lower-right
}

TEST(HaunchTest, TurnedAndMovedBeamReadsTheLineInItsOwnFrame)
{
    auto floor = makeObject<FloorLayer>();
    // A quarter turn about Y: local (x, z) lies at world (z, -x) from the beam's origin.
    auto beam = addBeam(*floor, 6.0f, 0.3f, {10, 1.5f, 10}, 90);
    EXPECT_EQ(floor->recogniseBeamHaunches({{10.15f, 0, 7.2f}, {10.25f, 0, 7.0f}}, false), 1);
    const BeamHaunchBlock& block = beam->setting->haunches[size_t(haunchBlockIndex(true, true))];
    EXPECT_EQ(block.AxillData_Create, 1);
    EXPECT_NEAR(block.mAxillData_width, 0.1f, 1e-4f);
    EXPECT_NEAR(block.mAxillData_length, 0.2f, 1e-4f);
}

TEST(HaunchTest, LinesThatAreNoHaunchChangeNothing)
{
    struct Case {
        const char* what;
        VORN::Vector3 p, q;
    };
    const Case cases[] = {
        {"along the beam", {2.0f, 0, 0.2f}, {3.0f, 0, 0.205f}},
        {"beyond the end", {3.1f, 0, 0.15f}, {3.3f, 0, 0.25f}},
        {"steeper than 45 degrees", {2.9f, 0, 0.15f}, {3.0f, 0, 0.4f}},
        {"too far from the axis", {2.8f, 0, 0.75f}, {3.0f, 0, 0.85f}},
        {"too long along the beam", {0.5f, 0, 0.15f}, {3.0f, 0, 0.3f}},
        {"width below 0.05", {2.8f, 0, 0.15f}, {3.0f, 0, 0.17f}},
        {"end nearer the axis lies farther out", {2.8f, 0, 0.3f}, {3.0f, 0, 0.2f}},
    };
    for (const Case& c : cases) {
        auto floor = makeObject<FloorLayer>();
        auto beam = addBeam(*floor, 6.0f, 0.3f, {0, 0, 0});
        EXPECT_EQ(floor->recogniseBeamHaunches({c.p, c.q}, false), 0) << c.what;
        EXPECT_TRUE(untouched(*beam)) << c.what;
    }
}

TEST(HaunchTest, LineCrossingTheAxisKeepsThePartTowardsTheEnd)
{
    auto floor = makeObject<FloorLayer>();
    auto beam = addBeam(*floor, 6.0f, 0.3f, {0, 0, 0});
    // From (2.5, -0.1) across the axis to (3.0, 0.25): the part beyond the axis towards the +X
    // end is the haunch line.
    EXPECT_EQ(floor->recogniseBeamHaunches({{2.5f, 0, -0.1f}, {3.0f, 0, 0.25f}}, false), 1);
    const BeamHaunchBlock& block = beam->setting->haunches[size_t(haunchBlockIndex(true, true))];
    EXPECT_EQ(block.AxillData_Create, 1);
    EXPECT_NEAR(block.mAxillData_width, 0.1f, 1e-4f);
    EXPECT_NEAR(block.mAxillData_length, 3.0f - (2.5f + 0.25f / 0.7f), 1e-4f);  // G where the line meets z = 0.15
}

TEST(HaunchTest, OnlyTheBeamWithTheSmallerOffsetTakesTheHaunch)
{
    for (bool secondNearer : {false, true}) {
        auto floor = makeObject<FloorLayer>();
        auto first = addBeam(*floor, 6.0f, 0.3f, {0, 0, 0});
        // Shifted by -0.1 the line meets the second beam's end at F = 0.2 (first: 0.25); shifted
        // by +0.1 at F = 0.3.
        auto second = addBeam(*floor, 6.0f, 0.2f, {secondNearer ? -0.1f : 0.1f, 0, 0});
        EXPECT_EQ(floor->recogniseBeamHaunches({{2.8f, 0, 0.15f}, {3.0f, 0, 0.25f}}, false), 1);
        EXPECT_EQ(untouched(*first), secondNearer);
        EXPECT_EQ(untouched(*second), !secondNearer);
    }
}

TEST(HaunchTest, WidthStepDecidesAndEqualSizesStillEnableTheHaunch)
{
    auto floor = makeObject<FloorLayer>();
    auto beam = addBeam(*floor, 6.0f, 0.3f, {0, 0, 0});
    // A line of the default size (0.6 along, 0.1 across) enables the switched-off haunch.
    EXPECT_EQ(floor->recogniseBeamHaunches({{2.4f, 0, 0.15f}, {3.0f, 0, 0.25f}}, false), 1);
    EXPECT_EQ(beam->setting->haunches[size_t(haunchBlockIndex(true, true))].AxillData_Create, 1);
    // The same line again changes nothing.
    auto before = beam->setting;
    EXPECT_EQ(floor->recogniseBeamHaunches({{2.4f, 0, 0.15f}, {3.0f, 0, 0.25f}}, false), 0);
    EXPECT_EQ(beam->setting, before);
}

TEST(HaunchTest, UndoRestoresTheBeamsSettings)
{
    UndoStack stack;
    auto floor = makeObject<FloorLayer>();
    auto beam = addBeam(*floor, 6.0f, 0.3f, {0, 0, 0});
    auto original = beam->setting;
    beamSetting2 before;
    before.assign(*original);
    EXPECT_EQ(floor->recogniseBeamHaunches({{2.8f, 0, 0.15f}, {3.0f, 0, 0.25f}}, true), 1);
    // The new values are copied into the beam's own record: pointers to it stay valid.
    EXPECT_EQ(beam->setting, original);
    EXPECT_EQ(beam->setting->haunches[4].AxillData_Create, 1);
    ASSERT_EQ(stack.activeRecords().size(), 1u);
    stack.undo();
    EXPECT_EQ(beam->setting, original);
    EXPECT_EQ(beam->setting->haunches[4].AxillData_Create, 0);
    EXPECT_TRUE(beamSetting2::sameValues(*beam->setting, before));
    stack.redo();
    EXPECT_EQ(beam->setting->haunches[4].AxillData_Create, 1);
}
