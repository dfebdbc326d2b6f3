// The panel outline cut back along recognised beams that cross it, checked against a Shapely
// (GEOS) difference of the panel and the beam body less the clearance.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "../../geometry/ShapelyOracle.h"
#include "PanelFixtures.h"
#include "beam/Beam2.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"

using namespace zel;
using VORN::Vector3;

namespace {

struct BeamTrimRegion {
    std::shared_ptr<Plate> plate = makeObject<Plate>();
    std::shared_ptr<SearchResult> record = std::make_shared<SearchResult>(4);
    std::shared_ptr<SearchResult> beams = std::make_shared<SearchResult>(3);
    std::vector<std::shared_ptr<Beam2>> held;
    BeamTrimRegion() { plate->linkReference(record), record->addLink(beams); }
    // A beam of that width from (x, z) along the plan angle (radians from +X towards +Z).
    void addBeam(float x, float z, float angle, float length, float width)
    {
        auto beam = makeObject<Beam2>();
        beam->length = length;
        beam->width = width;
        beam->setPosition(Vector3(x, 0, z), false, false);
        beam->setOrientation(VORN::Quaternion(VORN::Radian(-angle), Vector3::UNIT_Y), false);
        beams->addLinkedObject(beam);
        held.push_back(beam);
    }
};

// Area of the symmetric difference between our outline and Shapely's panel less the beam bodies
// narrowed by the kept overlap (the panel stays `keep` on each beam; the largest piece when it
// falls apart), and whether ours is valid.
std::pair<double, bool> mismatch(const SingleLine& ours, float length, float width,
                                 const std::vector<std::array<float, 5>>& beams, float keep)
{
    std::string input;
    for (const auto& v : ours.vertices)
        test::putNumber(input, v.x), test::putNumber(input, v.z);
    input += "\n";
    test::putNumber(input, length), test::putNumber(input, width), test::putNumber(input, keep);
    for (const auto& b : beams)
        for (float v : b)
            test::putNumber(input, v);
    input += "\n";
    const std::string body =
        "import math\n"
        "ours = Polygon(list(zip(rows[0][0::2], rows[0][1::2])))\n"
        "L, W, k = rows[1][0], rows[1][1], rows[1][2]\n"
        "p = Polygon([(0,0),(L,0),(L,W),(0,W)])\n"
        "b = rows[1][3:]\n"
        "for i in range(0, len(b), 5):\n"
        "    x, z, a, l, w = b[i:i+5]\n"
        "    h = w / 2 - k\n"
        "    ux, uz = math.cos(a), math.sin(a)\n"
        "    nx, nz = -uz, ux\n"
        "    body = Polygon([(x - nx*h, z - nz*h), (x + ux*l - nx*h, z + uz*l - nz*h),\n"
        "                    (x + ux*l + nx*h, z + uz*l + nz*h), (x + nx*h, z + nz*h)])\n"
        "    p = p.difference(body)\n"
        "parts = list(p.geoms) if p.geom_type == 'MultiPolygon' else [p]\n"
        "big = max(parts, key=lambda q: q.area)\n"
        "print(ours.symmetric_difference(Polygon(big.exterior)).area, 1 if ours.is_valid else 0)\n";
    const auto rows = test::runShapely(body, input);
    if (rows.empty() || rows[0].size() < 2)
        return {1e9, false};
    return {rows[0][0], rows[0][1] > 0.5};
}

}  // namespace

TEST(PanelBeamTrim, MatchesShapely)
{
    // productionWidthIndent g = 0.01: the side line is taken 2g inside the beam and the cut runs g
    // beside it, on the side that takes less away: the panel keeps 3g on the beam.
    const float keep = 0.03f;
    struct Case {
        const char* what;
        std::vector<std::array<float, 5>> beams;  // x, z, angle, length, width
        size_t vertices;
    };
    const float quarter = float(M_PI / 2);
    const Case cases[] = {
        {"beam across the +X end", {{3.0f, -0.5f, quarter, 2.2f, 0.4f}}, 4},
        {"beam along the +Z edge", {{-0.5f, 1.2f, 0, 4.0f, 0.4f}}, 4},
        {"beam along the -Z edge", {{-0.5f, 0.0f, 0, 4.0f, 0.4f}}, 4},
        {"beams at both X ends", {{3.0f, -0.5f, quarter, 2.2f, 0.4f}, {0.0f, -0.5f, quarter, 2.2f, 0.3f}}, 4},
        {"oblique beam over a corner", {{2.2f, -0.5f, float(M_PI / 4), 2.0f, 0.3f}}, 5},
        {"beam across the middle: the larger part stays", {{1.2f, -0.5f, quarter, 2.2f, 0.3f}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto panel = testpanel::rectangle(3.0f, 1.2f);
        BeamTrimRegion region;
        region.plate->addChild(panel);
        for (const auto& b : c.beams)
            region.addBeam(b[0], b[1], b[2], b[3], b[4]);
        const auto trimmed = panel->trimOutlineAtBeams();
        ASSERT_NE(trimmed, panel->outline);
        ASSERT_EQ(trimmed->lines.size(), 1u);
        EXPECT_EQ(trimmed->lines[0].vertices.size(), c.vertices);
        const auto [area, valid] = mismatch(trimmed->lines[0], 3.0f, 1.2f, c.beams, keep);
        // Single-precision placement of the beams: within 10 mm² of the exact difference.
        EXPECT_LT(area, 1e-5);
        EXPECT_TRUE(valid);
        // Without notIntoColumn the edited outline is the trimmed one.
        panel->updateOutlineLayers(false);
        EXPECT_FALSE(panel->editedOutline.lines.empty());
    }

    // A beam beside the panel cuts nothing.
    auto panel = testpanel::rectangle(3.0f, 1.2f);
    BeamTrimRegion region;
    region.plate->addChild(panel);
    region.addBeam(-0.5f, 3.0f, 0, 4.0f, 0.4f);
    EXPECT_EQ(panel->trimOutlineAtBeams(), panel->outline);
}

TEST(PanelBeamTrim, RandomBeamsGiveValidOutlines)
{
    // Seeded beams across a rectangle and an L-shaped panel: the trimmed outline is a valid polygon
    // inside the panel (Shapely's is_valid and containment).
    std::mt19937 random(132);
    std::uniform_real_distribution<float> unit(0, 1);
    std::string input;
    std::vector<std::string> shown;  // ours and the panel, for the failure message
    int cases = 0;
    for (int i = 0; i < 240; ++i) {
        auto panel = testpanel::rectangle(3.0f, 1.2f);
        const bool lShape = i % 2 == 1;
        if (lShape) {
            // (0,0) (3,0) (3,0.6) (1.5,0.6) (1.5,1.2) (0,1.2)
            auto& v = panel->baseOutline.lines[0].vertices;
            v[2].z = 0.6f;
            v.insert(v.begin() + 3, {SingleLine::Vertex(Vector3(1.5f, 0, 0.6f)), SingleLine::Vertex(Vector3(1.5f, 0, 1.2f))});
        }
        BeamTrimRegion region;
        region.plate->addChild(panel);
        const int beams = 1 + i % 3;
        for (int k = 0; k < beams; ++k) {
            const float angle = unit(random) * float(M_PI);
            const float cx = unit(random) * 3.0f, cz = unit(random) * 1.2f;
            const float x = cx - 2.5f * std::cos(angle), z = cz - 2.5f * std::sin(angle);
            region.addBeam(x, z, angle, 5.0f, 0.2f + 0.2f * unit(random));
        }
        const auto trimmed = panel->trimOutlineAtBeams();
        ASSERT_FALSE(trimmed->lines.empty());
        const auto& v = trimmed->lines[0].vertices;
        if (v.size() < 3)
            continue;  // cut away entirely: nothing to check as a polygon
        std::string pair;
        for (const auto& p : v)
            test::putNumber(pair, p.x), test::putNumber(pair, p.z);
        pair += "\n";
        for (const auto& p : panel->baseOutline.lines[0].vertices)
            test::putNumber(pair, p.x), test::putNumber(pair, p.z);
        pair += "\n";
        input += pair;
        shown.push_back(pair);
        ++cases;
    }
    const std::string body =
        "for i in range(0, len(rows), 2):\n"
        "    ours = Polygon(list(zip(rows[i][0::2], rows[i][1::2])))\n"
        "    base = Polygon(list(zip(rows[i+1][0::2], rows[i+1][1::2])))\n"
        "    print(1 if ours.is_valid else 0, 1 if base.buffer(1e-4).contains(ours) else 0)\n";
    const auto rows = test::runShapely(body, input);
    ASSERT_EQ(int(rows.size()), cases);
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 2u);
        EXPECT_EQ(rows[i][0], 1.0) << "not valid:\n" << shown[i];
        EXPECT_EQ(rows[i][1], 1.0) << "leaves the panel:\n" << shown[i];
    }
}
