// What a bar end at a panel edge finds beyond it in the recognised drawing: the member ahead
// along a ray or along a panel edge, the support width it gives, columns ahead of an edge and
// the walls and beams that hide them.
#include <gtest/gtest.h>

#include <cmath>

#include "floor/FloorLayer.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// A plan rectangle of the given length along the axis angle (radians from X) and width.
void setTurnedRectangle(SearchResult& r, Vector2 centre, float angle, float length, float width)
{
    const Vector2 u(std::cos(angle), std::sin(angle)), n(-u.y, u.x);
    r.recognisedOutline.clear();
    for (auto [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
        const Vector2 p = centre + u * (a * length / 2) + n * (b * width / 2);
        r.recognisedOutline.push_back(Vector3(p.x, 0, p.y));
    }
}

// A region on a floor with one 2.4 x 2 panel at the origin, its recognition record covering it.
struct Floor {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<Plate> region = makeObject<Plate>();
    std::shared_ptr<SearchResult> record;
    explicit Floor(const plateSetting& s)
    {
        floor->search = std::make_shared<BPCSearch>();
        floor->addChild(region);
        region->setOwnSetting(s);
        auto d = std::make_shared<plateSplitData>();
        d->extentX = 2.4f;
        d->extentZ = 2.0f;
        d->localOutline = {Vector3(0, 0, 0), Vector3(2.4f, 0, 0), Vector3(2.4f, 0, 2), Vector3(0, 0, 2)};
        PanelGroup a;
        a.count = 1, a.width = 2.4f, a.length = 2.0f, a.joint = 0;
        d->panelGroups = {a};
        EXPECT_TRUE(region->layoutPanels(d, false));
        record = floor->search->createResult(5);
        for (const Vector3& p : d->localOutline)
            record->recognisedOutline.push_back(p);
        region->linkReference(record);
    }
    subPlate& panel() { return *region->panels().at(0); }
    std::shared_ptr<SearchResult> member(int32_t kind, Vector2 centre, float angle, float length, float width)
    {
        auto r = floor->search->createResult(kind);
        setTurnedRectangle(*r, centre, angle, length, width);
        return r;
    }
};

plateSetting plain()
{
    plateSetting s;
    s.minPanelWidthLaterPour = 0.3f;
    s.sizeSnapHalf = false;
    return s;
}

}  // namespace

// The members the bar ends look for are the region's linked ones, met along a ray or voted for
// by the rays across an edge.
TEST(BarEndSearch, MemberAlongARayAndAlongAnEdge)
{
    BPCSearch search;
    auto from = search.createResult(5);
    auto beam = search.createResult(3);
    setTurnedRectangle(*beam, Vector2(5.15f, 1), float(M_PI / 2), 4, 0.3f);
    auto near = search.createResult(3);
    setTurnedRectangle(*near, Vector2(3.1f, 1.8f), float(M_PI / 2), 0.4f, 0.2f);  // only across z 1.6 .. 2.0
    auto apart = search.createResult(3);  // not linked: never met
    setTurnedRectangle(*apart, Vector2(1.0f, 1), float(M_PI / 2), 4, 0.3f);
    from->addLink(beam);
    from->addLink(near);

    struct Case {
        Vector2 origin, direction;
        SearchResult* expected;
        float width;
    } cases[] = {
        {Vector2(0, 0.5f), Vector2(1, 0), beam.get(), 0.3f},
        {Vector2(0, 1.9f), Vector2(1, 0), near.get(), 0.2f},
        {Vector2(0, 0.5f), Vector2(-1, 0), nullptr, -1.0f},
    };
    for (const Case& c : cases) {
        const NeighbourHit hit = findNeighbourResultAlongRay(*from, {3}, c.origin, c.direction, false, false);
        EXPECT_EQ(hit.result, c.expected);
        EXPECT_NEAR(hit.width, c.width, 1e-4f);
    }
    EXPECT_EQ(findNeighbourResultAlongRay(*from, {1}, Vector2(0, 0.5f), Vector2(1, 0), false, false).result, nullptr);

    // Along the edge from (0, 0.2) to (0, 1.9): most rays meet the long beam.
    const NeighbourHit edge = findNeighbourResultAlongEdge(*from, {3}, Vector2(0, 0.2f), Vector2(0, 1.9f), Vector2(1, 0), false);
    EXPECT_EQ(edge.result, beam.get());
    EXPECT_NEAR(edge.width, 0.3f, 1e-4f);
    const NeighbourHit none = findNeighbourResultAlongEdge(*from, {2}, Vector2(0, 0.2f), Vector2(0, 0.5f), Vector2(1, 0), false);
    EXPECT_EQ(none.result, nullptr);
    EXPECT_EQ(none.width, -1.0f);
}

TEST(BarEndSearch, SupportWidthFromTheRecognisedBeam)
{
    // A beam (kind 3) beyond the -X edge at various crossing angles; the fallback is the region's
    // half width of that side.
    struct Case {
        float angle;  // of the beam axis from X
        float expected;
    } cases[] = {
        {float(M_PI / 2), 0.1f},
        {float(M_PI / 3), 0.1f / std::sin(float(M_PI / 3))},
        {0.0f, 0.07f},  // parallel to the bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Floor f(plain());
        f.region->supportHalfWidths = {0.07f, -1, -1, -1};
        const Vector2 centre = c.angle == 0.0f ? Vector2(-2.0f, 1) : Vector2(-0.3f, 1);
        f.record->addLink(f.member(3, centre, c.angle, 3, 0.2f));
        float extra = -5;
        const BarEndTreatment t = f.panel().queryEdgeEndTreatment(Vector3(0, 0, 1), Vector3::NEGATIVE_UNIT_X, &extra);
        EXPECT_EQ(t.type, 1);
        EXPECT_NEAR(extra, c.expected, 1e-4f);
    }

    // Another kind (a wall, 2) ahead of the edge: half the smaller of its width along the ray and
    // its width across the edge.
    Floor w(plain());
    w.record->addLink(w.member(2, Vector2(-0.5f, 1), float(M_PI / 2), 3, 0.4f));
    float extra = -5;
    EXPECT_EQ(w.panel().queryEdgeEndTreatment(Vector3(0, 0, 1), Vector3::NEGATIVE_UNIT_X, &extra).type, 1);
    EXPECT_NEAR(extra, 0.5f * 0.4f, 1e-3f);

    // Without recognition data nothing is measured and a missing half width gives 0 (no offset).
    plateSetting offset = plain();
    offset.halfBeamOffset = 0.05f;
    Floor bare(offset);
    bare.region->supportHalfWidths = {-1, -1, -1, -1};
    extra = -5;
    bare.panel().queryEdgeEndTreatment(Vector3(0, 0, 1), Vector3::NEGATIVE_UNIT_X, &extra);
    EXPECT_FLOAT_EQ(extra, 0.0f);
    bare.region->supportHalfWidths = {0.1f, -1, -1, -1};
    bare.panel().queryEdgeEndTreatment(Vector3(0, 0, 1), Vector3::NEGATIVE_UNIT_X, &extra);
    EXPECT_NEAR(extra, 0.15f, 1e-5f);
}

TEST(BarEndSearch, ColumnAhead)
{
    // Columns are reached through the beams and walls linked to the region's record.
    struct Case {
        const char* what;
        Vector2 column;
        float sizeX, sizeZ;
        bool blocker;  // a wall between the origin and the column
        bool found;
        float distance;
    } cases[] = {
        {"square column ahead", Vector2(-1.2f, 1), 0.4f, 0.4f, false, true, 1.0f},
        {"elongated outline is no column", Vector2(-1.2f, 1), 0.4f, 1.6f, false, false, -1},
        {"hidden behind a wall", Vector2(-1.2f, 1), 0.4f, 0.4f, true, false, 1.0f},
        {"off the ray", Vector2(-1.2f, 3), 0.4f, 0.4f, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Floor f(plain());
        auto beam = f.member(3, Vector2(-1.2f, -2), 0, 3, 0.3f);  // beside the ray, not across it
        f.record->addLink(beam);
        auto column = f.floor->search->createResult(1);
        column->recognisedOutline.clear();
        for (auto [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
            column->recognisedOutline.push_back(
                Vector3(c.column.x + a * c.sizeX / 2, 0, c.column.y + b * c.sizeZ / 2));
        beam->addLink(column);
        if (c.blocker) {
            auto wall = f.member(2, Vector2(-0.5f, 1), float(M_PI / 2), 3, 0.2f);
            f.record->addLink(wall);
        }
        const ColumnHit hit = f.panel().findColumnAhead(Vector2(0, 1), Vector2(-1, 0), 5);
        EXPECT_EQ(hit.found, c.found);
        if (c.found || c.blocker) {
            EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        }
    }

    Floor f(plain());
    f.region->linkReference(nullptr);
    EXPECT_FALSE(f.panel().findColumnAhead(Vector2(0, 1), Vector2(-1, 0), 5).found);
}

TEST(BarEndSearch, ColumnReachedStopsTheBarShort)
{
    // Mode 2: a column just beyond the support edge stops the end short by the cover.
    plateSetting s = plain();
    s.bottomBarExtendType = 2;
    Floor f(s);
    auto beam = f.member(3, Vector2(-1.2f, -2), 0, 3, 0.3f);
    f.record->addLink(beam);
    auto column = f.member(1, Vector2(-0.2f, 1), 0, 0.4f, 0.4f);
    beam->addLink(column);
    const EdgeNeighbourInfo n = f.panel().findNeighbourAcrossEdge(Vector3(0, 0, 1), Vector3::NEGATIVE_UNIT_X);
    EXPECT_EQ(n.situation, 0x10000000);
    const BarEndTreatment t = f.panel().queryEdgeEndTreatment(Vector3(0, 0, 1), Vector3::NEGATIVE_UNIT_X);
    EXPECT_EQ(t.type, 256);
    EXPECT_LE(t.shift, -s.coverThickness + 1e-4f);

    // Mode 0 never looks for columns: a support.
    s.bottomBarExtendType = 0;
    f.region->setOwnSetting(s);
    EXPECT_EQ(f.panel().findNeighbourAcrossEdge(Vector3(0, 0, 1), Vector3::NEGATIVE_UNIT_X).situation, 1);
}
