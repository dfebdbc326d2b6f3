// Flights that take a kept solid, against the same flights made from the start: random stairs,
// each flight built again after one of its values changed, so that a kept solid of other values
// is at hand whenever a value is missing from what the solids are kept by.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../geometry/MeshBits.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "stair/Stair.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"

using namespace zel;

namespace {

// Holds what one build yields, including the volume, step shift and outline that the build leaves
// in the flight. They are copied because the next build of the same flight overwrites them.
struct Built {
    std::shared_ptr<MoveableMesh> solid;
    MoveableMesh grooved, holes, cut;
    float volume = 0, stepShift = 0;
    std::vector<SingleLine::Vertex> profile;
};

void build(subStairStair& f, bool kept, bool detailed, Built& out)
{
    // The switch is static and so applies to all flights. It is turned on again right after the
    // build, which keeps one reference build from changing how later builds work.
    subStairStair::keepFlightSolids(kept);
    // The one flag drives all three detail arguments, so a build is either fully detailed or
    // plain.
    out.solid = f.buildFlightMesh(detailed, detailed, detailed, &out.grooved, &out.holes, &out.cut, true);
    subStairStair::keepFlightSolids(true);
    out.volume = f.concreteVolume;
    out.stepShift = f.stepShift;
    // Without an outline the copy stays empty, and the size check in expectSame then reports a
    // difference between two builds.
    if (!f.profile->lines.empty())
        out.profile.assign(f.profile->lines[0].vertices.begin(), f.profile->lines[0].vertices.end());
}

// Compares the stored bits instead of the values: 0.0 and -0.0 count as different, and a NaN
// equals another with the same bits.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A null box has no corners to compare, so it must be null on both sides, and corners are compared
// only when neither is.
void expectSameBounds(const MoveableMesh& a, const MoveableMesh& b, const std::string& where)
{
    EXPECT_EQ(a.bounds.isNull(), b.bounds.isNull()) << where;
    if (!a.bounds.isNull() && !b.bounds.isNull()) {
        EXPECT_TRUE(test::sameBits(a.bounds.getMinimum(), b.bounds.getMinimum())) << where;
        EXPECT_TRUE(test::sameBits(a.bounds.getMaximum(), b.bounds.getMaximum())) << where;
    }
}

void expectSame(const Built& a, const Built& b, const std::string& where)
{
    test::expectSameMesh(*a.solid, *b.solid, where + ", solid", true);
    expectSameBounds(*a.solid, *b.solid, where + ", solid");
    test::expectSameMesh(a.grooved, b.grooved, where + ", grooved", true);
    test::expectSameMesh(a.holes, b.holes, where + ", railing items", true);
    test::expectSameMesh(a.cut, b.cut, where + ", cut", true);
    EXPECT_TRUE(sameBits(a.volume, b.volume)) << where << ": " << a.volume << " against " << b.volume;
    EXPECT_TRUE(sameBits(a.stepShift, b.stepShift)) << where;
    // The sizes have to agree before the loop indexes both outlines. ASSERT leaves just this
    // function, so the caller looks for failures itself.
    ASSERT_EQ(a.profile.size(), b.profile.size()) << where;
    for (size_t k = 0; k < a.profile.size(); ++k)
        EXPECT_TRUE(sameBits(a.profile[k].x, b.profile[k].x) && sameBits(a.profile[k].y, b.profile[k].y)) << where;
}

// Takes one number from the generator per call, and the list must not be empty. The value drawn
// may be the one already held, in which case the change has no effect.
template <typename T>
T pick(std::mt19937& rng, std::initializer_list<T> values)
{
    return *(values.begin() + rng() % values.size());
}

// One value of the flight, its setting or its stair changed to one of a few values, so that
// earlier builds of the same flight (kept solids) differ from it in that value alone.
using Change = std::function<void(subStairStair&, subStairSetting&, std::mt19937&)>;

// Built once, on the first call. A value that shapes the solid is covered here only if an entry
// changes it. Adding or moving entries alters which change each draw selects, and so the whole
// random run.
const std::vector<std::pair<const char*, Change>>& changes()
{
    static const std::vector<std::pair<const char*, Change>> table = {
        {"nothing", [](subStairStair&, subStairSetting&, std::mt19937&) {}},
        {"side blocks", [](subStairStair& f, subStairSetting&, std::mt19937& r) { f.sideExtensionFlags = int32_t(r() % 4); }},
        {"bottom offsets",
         [](subStairStair& f, subStairSetting&, std::mt19937& r) {
             // The two values are drawn separately, which gives four combinations. The non-zero
             // ones differ (0.02 and 0.03), so a mix-up of edge and shaft changes the result.
             f.bottomOffsetEdge = pick(r, {0.0f, 0.02f});
             f.bottomOffsetShaft = pick(r, {0.0f, 0.03f});
         }},
        {"top offsets",
         [](subStairStair& f, subStairSetting&, std::mt19937& r) {
             f.topOffsetEdge = pick(r, {0.0f, 0.02f});
             f.topOffsetShaft = pick(r, {0.0f, 0.04f});
         }},
        {"end offsets",
         [](subStairStair& f, subStairSetting&, std::mt19937& r) {
             f.bottomEndOffset = pick(r, {0.0f, 0.03f});
             // One end takes a positive offset and the other a negative one, so both signs occur.
             f.topEndOffset = pick(r, {0.0f, -0.02f});
         }},
        {"step shift", [](subStairStair& f, subStairSetting&, std::mt19937& r) { f.stepShift = pick(r, {0.0f, 0.02f, -0.03f}); }},
        {"chamfer", [](subStairStair&, subStairSetting& s, std::mt19937&) { s.mSetChamfer = !s.mSetChamfer; }},
        {"nosing",
         [](subStairStair&, subStairSetting& s, std::mt19937& r) {
             s.mEditBoxStepChamferUpper_W = pick(r, {0.0f, 0.01f, 0.015f});
             s.mEditBoxStepChamferUpper_H = pick(r, {0.0f, 0.01f});
         }},
        {"riser foot", [](subStairStair&, subStairSetting& s, std::mt19937& r) { s.mEditBoxStepChamferDown_R = pick(r, {0.0f, 0.01f, 0.02f}); }},
        {"key hole switches",
         [](subStairStair&, subStairSetting& s, std::mt19937& r) {
             s.mSetBottomKeyHole = r() % 2;
             s.mSetTopKeyHole = r() % 2;
             s.mSeperateKeyHoleSetting = r() % 2;
         }},
        {"key hole forms",
         [](subStairStair&, subStairSetting& s, std::mt19937& r) {
             s.mKeyHoleType = int32_t(r() % 2);
             s.mKeyHoleType_2 = int32_t(r() % 2);
         }},
        {"key hole radii",
         [](subStairStair&, subStairSetting& s, std::mt19937& r) {
             s.mEditBoxKeyHoleRadius = pick(r, {0.025f, 0.02f});
             s.mEditBoxKeyHoleRadius2 = pick(r, {0.04f, 0.035f});
             // The first value equals that of the matching field above and the second does not, so
             // the two sets agree in some builds and differ in others.
             s.mEditBoxKeyHoleRadius_2 = pick(r, {0.025f, 0.03f});
             s.mEditBoxKeyHoleRadius2_2 = pick(r, {0.04f, 0.045f});
         }},
        {"key hole depths",
         [](subStairStair&, subStairSetting& s, std::mt19937& r) {
             s.mEditBoxKeyHoleDepth1 = pick(r, {0.05f, 0.06f});
             s.mEditBoxKeyHoleDepth1_2 = pick(r, {0.05f, 0.07f});
         }},
        {"key hole places",
         [](subStairStair&, subStairSetting& s, std::mt19937& r) {
             s.mEditBoxKeyHoleSpace_endpoint = pick(r, {0.1f, 0.12f});
             s.mEditBoxKeyHoleSpace_edge = pick(r, {0.3f, 0.25f});
             s.mEditBoxKeyHoleSpace_shaft = pick(r, {0.3f, 0.35f});
         }},
        {"seat thicknesses",
         [](subStairStair&, subStairSetting& s, std::mt19937& r) {
             s.mEditBoxPlatformDownThickness = pick(r, {0.18f, 0.2f});
             s.mEditBoxPlatformUperThickness = pick(r, {0.18f, 0.22f});
         }},
        {"side lifting recesses",
         [](subStairStair&, subStairSetting& s, std::mt19937& r) {
             s.mCreateLiftPoint_Side = r() % 2;
             s.mSideLiftPointType = int32_t(r() % 2);
         }},
        {"grooves and railing holes",
         [](subStairStair&, subStairSetting& s, std::mt19937& r) {
             s.mSetSlip = r() % 2;
             s.mIsCreateStepHole = r() % 2;
         }},
    };
    return table;
}

// Draws the values that are fixed for a whole round: about one stair in three has its start flight
// flipped, and the cut number is 1 or 2. The setting is applied as a whole once all draws are
// made.
std::shared_ptr<Stair> randomStair(std::mt19937& rng)
{
    auto stair = makeObject<Stair>();
    stairSetting s = stair->getSetting();
    s.flipStartFlight = rng() % 3 == 0;
    s.cutFlightNum = 1 + int32_t(rng() % 2);
    s.shaftWidth = pick(rng, {0.1f, 0.12f, 0.015f});
    EXPECT_TRUE(s.setTotalHeight(pick(rng, {2.9f, 3.0f, 3.3f})));
    stair->applySetting(s);
    return stair;
}

}  // namespace

// Each step makes the flight three times with the same values: without kept solids as the
// reference, with them, and with them once more. If a value were missing from what the solids are
// kept by, the second build could take a solid of an earlier step and differ from the first.
TEST(FlightKeptSolids, KeptSolidsMatchSolidsMadeFromTheStart)
{
    // The seed is fixed and the standard defines this generator's sequence, so a failure comes
    // back at the same round, flight and step.
    std::mt19937 rng(30);
    for (int round = 0; round < 10; ++round) {
        const auto stair = randomStair(rng);
        for (subStairStair* f : stair->collectFlights(false)) {
            f->regenerate();
            for (int step = 0; step < 24; ++step) {
                const auto& [what, change] = changes()[rng() % changes().size()];
                // Changes are not undone, so they pile up over the 24 steps. With so few choices
                // per value, a flight often returns to values it had before.
                change(*f, *f->getActiveSetting(), rng);
                // About one build in four is plain, so detailed and plain solids of the same
                // values are at hand side by side.
                const bool detailed = rng() % 4 != 0;
                const std::string where = "round " + std::to_string(round) + ", flight " +
                                          std::to_string(f->flightIndex) + ", step " + std::to_string(step) +
                                          " (" + what + (detailed ? "" : ", plain") + ")";
                Built fresh, kept, again;
                build(*f, false, detailed, fresh);
                build(*f, true, detailed, kept);
                // The values were built just before, so this build has a matching solid to take
                // even when the previous one found none.
                build(*f, true, detailed, again);
                expectSame(kept, fresh, where);
                expectSame(again, fresh, where + ", again");
                // Also true after a failed EXPECT, not just a fatal one. Stopping here keeps the
                // first difference readable, since later steps build on the same changed values.
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }
}
