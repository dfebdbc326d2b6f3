// The bar grid of a slab region reuses its rows while nothing they depend on changed: random
// regions whose panels are moved, turned and reshaped, and whose settings change, between the
// questions must give the same positions, bit for bit, as the grid laid out afresh on every call.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../../bench/slab/SlabBarGridReference.h"
#include "app/ObjectMakers.h"
#include "floor/FloorLayer.h"
#include "model/ObjectFactory.h"

using namespace zel;
using VORN::Vector3;

namespace {

// A panel outline: a rectangle, now and then with a notch in one corner; edges of plain or
// joint kind.
SingleLine randomOutline(std::mt19937& rng)
{
    std::uniform_real_distribution<float> width(1.2f, 3.0f), length(2.5f, 6.0f), notch(0.2f, 0.6f);
    const float w = width(rng), l = length(rng);
    std::vector<Vector3> corners{Vector3(0, 0, 0), Vector3(w, 0, 0), Vector3(w, 0, l), Vector3(0, 0, l)};
    // One outline in three loses a corner and gets six vertices. The notch is at most 0.6 and the
    // width at least 1.2, so w - n stays at 0.6 or more and the outline cannot fold over itself.
    if (rng() % 3 == 0) {
        const float n = notch(rng);
        corners = {Vector3(0, 0, 0), Vector3(w, 0, 0), Vector3(w, 0, l - n), Vector3(w - n, 0, l - n),
                   Vector3(w - n, 0, l), Vector3(0, 0, l)};
    }
    SingleLine outline;
    for (const Vector3& p : corners) {
        SingleLine::Vertex v(p);
        // The flags are one of two values, 0x400 for about one edge in four and 1 for the rest;
        // the flip in the test below relies on that pair.
        v.edgeFlags = rng() % 4 == 0 ? 0x400 : 1;
        outline.vertices.push_back(v);
    }
    outline.closed = true;
    return outline;
}

plateSetting randomSettings(std::mt19937& rng)
{
    // Fields not set here keep their defaults, so two draws can differ in these five alone, and
    // now and then not at all.
    plateSetting s;
    s.jointMode = int32_t(rng() % 2);
    s.edgeBarExtendType = int32_t(rng() % 4);
    s.keepBarsAwayFromEdge = rng() % 4 != 0;
    s.bottomBarStartType = rng() % 2;
    s.tooCloseBarAction = int32_t(1 + rng() % 2);
    return s;
}

// Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different, and a NaN
// equals a NaN of the same bits.
bool sameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }

}  // namespace

TEST(BarGridReferenceTest, KeptRowsGiveTheGridLaidOutAfreshWhilePanelsChange)
{
    registerObjectMakers();
    // The fixed seed repeats the same run, so the region and query numbers in a failure's trace
    // lead back to the same state.
    std::mt19937 rng(147147);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int compared = 0, withPoints = 0;
    for (int regionIndex = 0; regionIndex < 12; ++regionIndex) {
        auto floor = makeObject<FloorLayer>();
        auto plate = makeObject<Plate>();
        floor->addChild(plate);
        plate->setOwnSetting(randomSettings(rng));
        std::vector<std::shared_ptr<subPlate>> panels;
        const int count = 1 + int(rng() % 9);
        // A whole region turned a little now and then (the tilt correction across the joints).
        const float regionTurn = rng() % 4 == 0 ? (unit(rng) - 0.5f) * 0.2f : 0.0f;
        float x = 0;
        for (int i = 0; i < count; ++i) {
            auto panel = makeObject<subPlate>();
            // Exactly one line is left in the outline; the changes below reach for lines[0]
            // without a check.
            panel->baseOutline.clear();
            panel->baseOutline.lines.push_back(randomOutline(rng));
            panel->setPosition(Vector3(x, 0, 0), false, false);
            if (regionTurn != 0)
                panel->setOrientation(VORN::Quaternion(VORN::Radian(regionTurn), Vector3::UNIT_Y), false);
            // The step is larger than the greatest width of 3.0, so unturned panels start with
            // gaps between 0.1 and 1.9.
            x += 3.1f;
            plate->addChild(panel);
            panels.push_back(panel);
        }
        // The changes pile up on one region over all its queries, so rows kept from any earlier
        // state are still there to be reused wrongly.
        for (int query = 0; query < 400; ++query) {
            // Values 6 to 11 change nothing, so about half of the queries meet an unchanged region
            // and give the kept rows a chance to answer.
            const unsigned change = rng() % 12;
            subPlate& changed = *panels[rng() % panels.size()];
            if (change == 0) {
                changed.setPosition(changed.getPosition() + Vector3((unit(rng) - 0.5f) * 0.1f, 0, (unit(rng) - 0.5f) * 0.1f),
                                    false, false);
            } else if (change == 1) {
                // The vertex is written directly, with no setter involved, so the grid has to
                // notice the new outline by itself when it is next asked.
                changed.baseOutline.lines[0].vertices[rng() % changed.baseOutline.lines[0].vertices.size()].z +=
                    (unit(rng) - 0.5f) * 0.2f;
            } else if (change == 2) {
                // The exclusive or swaps the two kinds: 0x400 ^ 0x401 is 1, and 1 ^ 0x401 is
                // 0x400.
                changed.baseOutline.lines[0].vertices[rng() % changed.baseOutline.lines[0].vertices.size()].edgeFlags ^= 0x401;
            } else if (change == 3) {
                // This works as a toggle: the first hit gives the panel an edited outline, the
                // next one takes it away, so the grid must follow both its coming and its going.
                if (changed.editedOutline.lines.empty()) {
                    changed.editedOutline.lines.push_back(randomOutline(rng));
                } else {
                    changed.editedOutline.clear();
                }
            } else if (change == 4) {
                plate->setOwnSetting(randomSettings(rng));
            } else if (change == 5) {
                // A quarter turn or back to the region's own turn, so a panel can also return to
                // an orientation it had before.
                changed.setOrientation(VORN::Quaternion(VORN::Radian(rng() % 2 ? 1.5707964f : regionTurn), Vector3::UNIT_Y),
                                       false);
            }
            // Drawn independently of the changed panel: a change in one panel must also show in
            // the answer given to another.
            const subPlate& asking = *panels[rng() % panels.size()];
            const bool alongZ = rng() % 2;
            // Few distinct values on purpose of repetition: two spacings, three margins and two
            // half sizes recur often enough that the same question comes again after a change.
            const float spacing = rng() % 3 == 0 ? 0.15f : 0.2f, margin = 0.02f + 0.01f * float(rng() % 3);
            const float edgeZone = 0.015f, half = 0.004f + 0.002f * float(rng() % 2);
            const BarPositions got = plate->layoutBarPositions(alongZ, asking, spacing, margin, edgeZone, half);
            const BarPositions want =
                barGridReference::layoutBarPositions(*plate, alongZ, asking, spacing, margin, edgeZone, half);
            SCOPED_TRACE("region " + std::to_string(regionIndex) + " query " + std::to_string(query));
            ASSERT_EQ(got.acrossJoints, want.acrossJoints);
            // The sizes must agree before the loop, which indexes both lists with one counter.
            ASSERT_EQ(got.points.size(), want.points.size());
            for (size_t i = 0; i < got.points.size(); ++i)
                ASSERT_TRUE(sameBits(got.points[i], want.points[i]))
                    << i << ": " << got.points[i].x << " " << got.points[i].z << " against " << want.points[i].x << " "
                    << want.points[i].z;
            ++compared;
            withPoints += got.points.empty() ? 0 : 1;
        }
    }
    // Two empty grids would match trivially. Of the 12 x 400 = 4800 comparisons, more than 2400
    // must have had points for the agreement to mean something.
    EXPECT_GT(withPoints, compared / 2);
}
