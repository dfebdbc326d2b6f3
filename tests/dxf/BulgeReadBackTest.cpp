// Radius-mode arcs written as bulges: ezdxf's bulge_to_arc recovers their radius and centre.
#include <gtest/gtest.h>

#include <cmath>

#include "EzdxfDump.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "geometry/SingleLine.h"

namespace zel {
namespace {

TEST(BulgeReadBack, RadiusModeEdgesRecoverRadiusAndCentre)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "bulges.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    struct Case {
        float r;      // signed radius of the edge (0,0)-(2,0), metres
        float turn;   // y of the vertex before the first (its sign gives the turning direction)
        DRW_LWPolyline* written = nullptr;
    };
    std::vector<Case> cases;
    for (float r : {1.0f, 1.25f, 1.5f, 3.0f, 10.0f})
        for (float sign : {1.0f, -1.0f})
            for (float turn : {3.0f, -3.0f})
                cases.push_back({sign * r, turn});
    for (Case& c : cases) {
        SingleLine line;
        line.addPoint(VORN::Vector3(0, 0, 0), 0);
        line.addPoint(VORN::Vector3(2, 0, 0), c.r);
        line.addPoint(VORN::Vector3(2, c.turn, 0), 0);
        c.written = dynamic_cast<DRW_LWPolyline*>(doc.addSingleLine(line, VORN::Vector3(), "0", 0, 1.0f, false));
        ASSERT_TRUE(c.written);
    }
    ASSERT_TRUE(doc.save()) << doc.lastError();
    const test::EzdxfDump d = test::readWithEzdxf(path);
    ASSERT_EQ(d.first("audit.errors"), "0") << d.raw.substr(0, 2000);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "r " << c.r << " turn " << c.turn);
        char key[40];
        std::snprintf(key, sizeof key, "arc.%X.0", c.written->handle);
        const auto arc = d.get(key);
        ASSERT_EQ(arc.size(), 3u) << key;
        const double R = std::fabs(c.r) * 1000.0;
        const double h = std::sqrt(R * R - 1000.0 * 1000.0);
        EXPECT_NEAR(std::stod(arc[2]), R, 1e-6 * R);
        EXPECT_NEAR(std::stod(arc[0]), 1000.0, 1e-6 * R);
        // The centre lies off the chord by h, on the side the turning direction and the radius's
        // sign choose (the arc is the one of at most 180 degrees).
        const bool negated = (c.turn > 0 && c.r > 0) || (c.turn < 0 && c.r < 0);
        EXPECT_NEAR(std::stod(arc[1]), negated ? -h : h, 1e-6 * R + 1e-6);
    }
}

}  // namespace
}  // namespace zel
