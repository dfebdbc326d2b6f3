// The chain of one imported floor run inline: the import building's storeys become column, wall,
// beam, slab-region and hole results of their floors' searches.
#include "gfc/GFC_IO_Import.h"

#include "floor/FloorLayer.h"
#include "geometry/PairCenterLine_DoublePrecission.h"
#include "model/BaseObject.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using namespace zel;

std::u16string chainFixture(const std::string& name)
{
    return (std::filesystem::path(KVTA_TEST_DATA_DIR) / "gfc" / (name + ".gfc")).u16string();
}

double resultArea(const SearchResult& r)
{
    const auto& o = r.recognisedOutline;
    double a = 0;
    for (size_t i = 0, n = o.size(); i < n; ++i)
        a += double(o[i].x) * o[(i + 1) % n].z - double(o[(i + 1) % n].x) * o[i].z;
    return std::fabs(a) / 2;
}

struct ChainRun {
    std::shared_ptr<GFC_IO_Import> importer = std::make_shared<GFC_IO_Import>();
    std::vector<std::shared_ptr<FloorLayer>> floors;

    explicit ChainRun(const std::string& name)
    {
        if (!SearchResult::createInFloor)
            SearchResult::createInFloor = [](FloorLayer* floor, int32_t kind) -> std::shared_ptr<SearchResult> {
                return floor && floor->search ? floor->search->createResult(kind) : nullptr;
            };
        EXPECT_TRUE(importer->readGfcFile(chainFixture(name)));
        for (size_t i = 0; i < importer->floors.size(); ++i) {
            auto floor = makeObject<FloorLayer>();
            auto resource = std::make_shared<GFC_IO_Import::ThreadRunResource>();
            resource->floorIndex = int(i);
            resource->floor = floor;
            resource->importer = importer;
            importer->runWallStage(nullptr, resource);
            floors.push_back(floor);
        }
    }
};

TEST(GfcImportChain, InlineChainFillsTheResultLists)
{
    ChainRun run("import_building_mm");
    ASSERT_EQ(run.floors.size(), 2u);
    for (const auto& floor : run.floors) {
        BPCSearch& s = *floor->search;
        EXPECT_EQ(s.list(1).size(), 12u);
        for (const auto& c : s.list(1)) {
            EXPECT_NEAR(resultArea(*c), 0.36, 1e-3);
            EXPECT_FALSE(c->getColumnSettingName().empty());
            EXPECT_FALSE(c->isPrefab());
        }
        // Two legs of the L, the wall along y = 6 in two pieces between its columns, the stem.
        EXPECT_EQ(s.list(2).size(), 5u);
        // The door goes with the piece of the L's first leg, and only with it.
        size_t doors = 0;
        for (const auto& w : s.list(2))
            doors += w->pointPairs.size();
        EXPECT_EQ(doors, 1u);
        EXPECT_FALSE(s.list(4).empty());
        for (const auto& b : s.list(4)) {
            EXPECT_TRUE(b->commentSetting);
            EXPECT_FALSE(b->getBeamSettingName().empty());
        }
        // The plate over x 0..12, y 0..6 is cut by the beam at x = 6 and the wall stem at x = 9.
        EXPECT_EQ(s.list(5).size(), 3u);
        double area = 0;
        for (const auto& r : s.list(5)) {
            area += resultArea(*r);
            EXPECT_TRUE(r->rbSetting);
        }
        // The two bays less the half beams, half walls and the stem: 5.7 x 5.7 + 5.5 x 5.75.
        EXPECT_NEAR(area, 5.7 * 5.7 + 5.5 * 5.75, 0.6);
        ASSERT_EQ(s.list(6).size(), 1u);
        size_t linked = 0;
        for (const auto& r : s.list(5))
            linked += r->holes.size();
        EXPECT_EQ(linked, 1u);  // the hole lies in the first bay
        EXPECT_TRUE(s.pairResults.empty());
    }
}

}  // namespace

namespace {

TEST(GfcImportPlateEdges, EdgesBesideABeamMoveOntoItsFace)
{
    struct Case {
        double distance;  // from the plate's top edge (y = 4) to the beam's centre line
        float topAfter;
    } cases[] = {{0.2, 4.2f - 0.15f}, {0.1, 4.0f}, {0.35, 4.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        PairCenterLine_DoublePrecission beam;
        beam.start = {-1, 4 + c.distance};
        beam.setDirection({1, 0});
        beam.length = 8;
        beam.width = 0.3;
        std::vector<BPCSearch::PairEntry> beams{{&beam, std::make_shared<SearchResult>(nullptr, kResultBeam)}};
        VORN::FastArray<VORN::Vector2> outline{{0, 0}, {6, 0}, {6, 4}, {0, 4}};
        snapPlateEdges(outline, beams);
        EXPECT_NEAR(outline[2].y, c.topAfter, 1e-4);
        EXPECT_NEAR(outline[3].y, c.topAfter, 1e-4);
        EXPECT_NEAR(outline[2].x, 6, 1e-4);
        EXPECT_NEAR(outline[3].x, 0, 1e-4);
        EXPECT_NEAR(outline[0].y, 0, 1e-6);  // the bottom edge is far from the beam
    }
    // A beam line turned by 0.0015 rad leaves the edge where it is.
    PairCenterLine_DoublePrecission turned;
    turned.start = {-1, 4.2};
    turned.setDirection({std::cos(0.0015), std::sin(0.0015)});
    turned.length = 8;
    turned.width = 0.3;
    std::vector<BPCSearch::PairEntry> beams{{&turned, nullptr}};
    VORN::FastArray<VORN::Vector2> outline{{0, 0}, {6, 0}, {6, 4}, {0, 4}};
    snapPlateEdges(outline, beams);
    EXPECT_NEAR(outline[3].y, 4.0f, 1e-6);
}

}  // namespace
