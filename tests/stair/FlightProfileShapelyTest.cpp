// The flight's profile checked with Shapely (GEOS) under Debian's python3: a simple polygon whose
// area is the one the flight's volume is made of.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../geometry/ShapelyOracle.h"
#include "geometry/MultiLine.h"
#include "stair/Stair.h"
#include "stair/stairSetting.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"

using namespace zel;

TEST(FlightProfileShapely, ProfileAreasAgreeWithShapely)
{
    struct Case {
        const char* what;
        float height;
        bool chamfer;
        float stepShift, bottomEnd, topEnd;
    };
    const Case cases[] = {
        {"2.9 m", 2.9f, true, 0, 0, 0},
        {"default 3.0 m", 3.0f, true, 0, 0, 0},
        {"3.0 m without chamfers", 3.0f, false, 0, 0, 0},
        {"steps shifted", 3.0f, true, 0.05f, 0, 0},
        {"end offsets", 3.0f, false, 0, 0.12f, 0.2f},
    };
    std::string input;
    std::vector<double> own, perVolume;
    std::vector<std::shared_ptr<Stair>> keep;
    for (const Case& c : cases) {
        auto stair = makeObject<Stair>();
        stairSetting s = stair->getSetting();
        ASSERT_TRUE(s.setTotalHeight(c.height)) << c.what;
        stair->applySetting(s);
        subStairStair* f = stair->collectFlights(true)[0];
        f->ownSetting->mSetChamfer = c.chamfer;
        f->setSideExtensionFlags(0);
        f->bottomEndOffset = c.bottomEnd;
        f->topEndOffset = c.topEnd;
        f->markRenderDataDirty();
        f->regenerate();
        if (c.stepShift != 0) {
            ASSERT_TRUE(f->canShiftSteps(c.stepShift)) << c.what;
            f->setStepShift(c.stepShift);
            f->markRenderDataDirty();
            f->regenerate();
            ASSERT_EQ(f->stepShift, c.stepShift) << c.what;
        }
        ASSERT_FALSE(f->profile->lines.empty()) << c.what;
        SingleLine& line = f->profile->lines[0];
        ASSERT_GE(line.vertices.size(), 6u) << c.what;
        own.push_back(line.getArea());
        // Arc edges (the riser-foot fillets) as the 24-per-circle chords the area is taken over.
        for (size_t i = 0; i < line.vertices.size(); ++i) {
            if (line.vertices[i].arcValue != 0)
                for (const VORN::Vector3& p : line.getArcPoints(int(i), 24)) {
                    test::putNumber(input, p.x);
                    test::putNumber(input, p.y);
                }
            test::putNumber(input, line.vertices[i].x);
            test::putNumber(input, line.vertices[i].y);
        }
        input += '\n';
        perVolume.push_back(f->concreteVolume / f->flightWidth());
        keep.push_back(stair);
    }
    int rc = -1;
    const auto rows = test::runShapely(
        "for r in rows:\n"
        "    p = Polygon(list(zip(r[0::2], r[1::2])))\n"
        "    print(p.area, 1 if p.is_valid else 0, len(p.exterior.coords) - 1)\n",
        input, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(cases[k].what);
        ASSERT_EQ(rows[k].size(), 3u);
        EXPECT_EQ(rows[k][1], 1) << "the profile crosses itself";
        EXPECT_NEAR(std::abs(own[k]), rows[k][0], 1e-5);
        EXPECT_NEAR(perVolume[k], rows[k][0], 1e-5);
    }
    // Shifted steps keep the area; end offsets move the end faces along x (the bottom one into
    // its seat, the top one out of it) over the 0.18 seat heights.
    EXPECT_NEAR(rows[3][0], rows[1][0], 1e-5);
    EXPECT_NEAR(rows[4][0], rows[2][0] + (0.2 - 0.12) * 0.18, 1e-5);
}
