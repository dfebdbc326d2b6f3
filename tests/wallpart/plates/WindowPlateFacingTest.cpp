// Bay-window plates and the outer facing: the worked examples of their boxes and bars as one
// table, the facing's defaults against the sandwich-wall rules, plates whose size drops to zero,
// and plates saved with their wall and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "../WallPartFixture.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MoveableMesh.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "render/DynamicRenderable.h"
#include "render/SceneNodePool.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/VisibilityFlags.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/PlateBarHelpers.h"
#include "wallpart/subwall_linkSetting2.h"
#include "wallpart/subwall_link_bottom.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_outsideSetting2.h"
#include "wallpart/subwall_windowplate_Side.h"
#include "wallpart/subwall_windowplate_bottom.h"
#include "wallpart/subwall_windowplate_top.h"

using namespace zel;
using wallfixture::addPart;
using wallfixture::makeWall;

namespace {

// Outer facing 0.06 (counted), insulation 0.05 (not counted), bulge 0.03, end length 0.1: the
// plates' outer face lies at zOut = -0.19 for a 0.2 wall.
std::shared_ptr<Wall_prefab3D> plateWall()
{
    // The outer face adds up from half the wall, the outer facing and the bulge: -0.1 - 0.06 -
    // 0.03 = -0.19. The 0.05 insulation stays out of the sum because haveWarmComponent is 0. The z
    // values expected in WorkedExamples rest on these settings, so a change here moves them.
    auto wall = makeWall(0);
    subwall_mainSetting& m = *wall->mainSetting;
    m.haveOutsideComponent = 1;
    m.outsideComponentWidth = 0.06f;
    m.haveWarmComponent = 0;
    m.warmComponentWidth = 0.05f;
    m.windowPlateBulgWidth = 0.03f;
    m.windowPlateEndLen = 0.1f;
    m.windowPlateWidth_right = 0.2f;
    return wall;
}

// A null batch gives an empty list, so a group the part never made and a group without bars both
// count as zero. Tests that expect no bars accept either.
std::vector<std::shared_ptr<RebarData>> barsOf(RebarBatch* batch)
{
    return batch ? batch->copyRebarList(true) : std::vector<std::shared_ptr<RebarData>>{};
}

// The reference points into the bar itself, so it is valid only as long as the caller's list or
// the batch still holds that bar.
const SingleLine& lineOf(const std::shared_ptr<RebarData>& bar) { return bar->shape.lines.at(0); }

}  // namespace

TEST(WindowPlateFacing, WorkedExamples)
{
    // One checked number with the name that identifies it on failure. Everything is widened to
    // double so that coordinates, counts and flags share one table.
    struct Row {
        std::string name;
        double got, expected, tolerance;
    };
    std::vector<Row> rows;
    // Only records the value; the comparison happens in the loop at the end of the test, so one
    // run can report several mismatches. Coordinates use the default tolerance, while counts pass
    // 0 and must match exactly.
    auto row = [&rows](std::string name, double got, double expected, double tolerance = 1e-5) {
        rows.push_back({std::move(name), got, expected, tolerance});
    };

    // Plate boxes.
    {
        auto wall = plateWall();
        auto bottom = addPart<subwall_windowplate_bottom>(*wall);
        bottom->setSize({1.2f, 0.9f, 0.2f});
        VORN::Vector3 o, s;
        // The origin is the box's lower edge in x but its middle in z. The bottom plate runs from
        // -0.045 - 0.145 = -0.19 to -0.045 + 0.145 = 0.1, the full depth behind the outer face.
        // Its length is the 1.2 width plus an end of 0.1 on both sides.
        bottom->getPlateBox(o, s);
        row("bottom box origin x", o.x, -0.1);
        row("bottom box origin y", o.y, 0);
        row("bottom box origin z", o.z, -0.045);
        row("bottom box size x", s.x, 1.4);
        row("bottom box size y", s.y, 0.9);
        row("bottom box size z", s.z, 0.29);
        auto top = addPart<subwall_windowplate_top>(*wall);
        top->setSize({1.2f, 0.9f, 0.2f});
        // The top plate covers only the part in front of the wall: z runs from -0.145 - 0.045 =
        // -0.19 to -0.1, the wall's outer face. That depth of 0.09 is the 0.03 bulge plus the 0.06
        // facing used in the volume below.
        top->getPlateBox(o, s);
        row("top box origin x", o.x, -0.1);
        row("top box origin z", o.z, -0.145);
        row("top box size x", s.x, 1.4);
        row("top box size y", s.y, 0.9);
        row("top box size z", s.z, 0.09);
        row("top volume", top->getVolume(), 1.4 * 0.9 * (0.03 + 0.06));
        auto left = addPart<subwall_windowplate_Side>(*wall, true);
        left->setSize({0.2f, 1.1f, 0.2f});
        // The position is the plate's lower right corner: with a width of 0.2 it reaches back from
        // x = 3.0 to 2.8, and with a height of 1.1 it rises from 0.9 to 2.0.
        left->setPosition({3.0f, 0.9f, 0.0f}, false, false);
        const ElevationRect r = left->getElevationRect();
        row("left side rect left", r.left, 2.8);
        row("left side rect top", r.top, 2.0);
        row("left side rect right", r.right, 3.0);
        row("left side rect bottom", r.bottom, 0.9);
        auto flat = addPart<subwall_windowplate_top>(*wall);
        flat->setSize({1.2f, 0.0f, 0.2f});
        const ElevationRect zero = flat->getElevationRect();
        // Absolute values are summed so that edges of opposite sign cannot cancel out and pass as
        // an empty rectangle.
        row("zero-height plate rect", std::fabs(zero.left) + std::fabs(zero.top) + std::fabs(zero.right) + std::fabs(zero.bottom), 0);
    }

    // Longitudinal bars and stirrup heights of bottom and top plates 0.9 high.
    for (int32_t kind : {subwall_base::kWindowPlateBottom, subwall_base::kWindowPlateTop}) {
        auto wall = plateWall();
        std::shared_ptr<subwall_windowplate_base> plate;
        if (kind == subwall_base::kWindowPlateBottom)
            plate = addPart<subwall_windowplate_bottom>(*wall);
        else
            plate = addPart<subwall_windowplate_top>(*wall);
        plate->setSize({1.2f, 0.9f, 0.2f});
        plate->generateRebars();
        const std::string k = kind == subwall_base::kWindowPlateBottom ? "bottom " : "top ";
        const auto longitudinal = barsOf(plate->plateBatch1);
        row(k + "longitudinal bar count", double(longitudinal.size()), 2, 0);
        // A plain if rather than an assertion: a wrong count is already in the table, and the test
        // goes on without indexing past the end.
        if (longitudinal.size() == 2) {
            row(k + "first longitudinal z", lineOf(longitudinal[0]).vertices[0].z, -0.122);
            row(k + "second longitudinal z", lineOf(longitudinal[1]).vertices[0].z, -0.152);
            row(k + "longitudinal start x", lineOf(longitudinal[0]).vertices[0].x, -0.1 + 0.015);
        }
        const auto stirrups = barsOf(plate->plateBatch3);
        // A failed ASSERT leaves the test at once, before the table is compared. It is used here
        // because the rows below index the stirrup and its six vertices directly.
        ASSERT_FALSE(stirrups.empty());
        const auto& v = lineOf(stirrups[0]).vertices;
        ASSERT_EQ(v.size(), 6u);
        row(k + "outer leg foot y", v.front().y, 0.038);
        row(k + "top run y", v[2].y, 0.867);
        // Both kinds share the outer leg and the run at 0.867, but the inner leg goes opposite
        // ways: down by 0.15 to 0.717 in the bottom plate, up by 0.15 to 1.017 in the top plate.
        row(k + "inner leg end y", v.back().y, kind == subwall_base::kWindowPlateBottom ? 0.717 : 1.017);
        row(k + "bend arc", v[2].arcValue, -0.015);
        row(k + "stirrup radius", stirrups[0]->radius, 0.005);
        if (kind == subwall_base::kWindowPlateTop) {
            const auto head = barsOf(plate->plateBatch4);
            row("top head bar count", double(head.size()), 2, 0);
            if (head.size() == 2) {
                // Head bars are placed by their offset, whereas the longitudinal bars are checked
                // by their vertices. 0.6 is the middle of the 1.2 wide plate.
                row("head bar x", head[0]->offset.x, 0.6);
                row("head bar spacing", head[0]->offset.z - head[1]->offset.z, 0.115);
                row("head bar half length", lineOf(head[0]).vertices[0].x, 0.8);
                row("head bar kind", head[0]->kindFlag, RebarKind::Bend, 0);
            }
        } else {
            row("bottom plate has no head bars", double(barsOf(plate->plateBatch4).size()), 0, 0);
        }
    }

    // evenLastGap on the stirrup row: available lengths 0.45 and 0.55 (ed = 0.071 with the
    // default edge-member and hoop radii, end length 0.1).
    for (const auto& [available, first, second] :
         {std::tuple{0.45f, 0.125f, 0.325f}, std::tuple{0.55f, 0.2f, 0.4f}}) {
        auto wall = plateWall();
        auto plate = addPart<subwall_windowplate_bottom>(*wall);
        const float ed = 0.071f;
        // Solves for the width that leaves the wanted length between the end stirrups. For 0.45
        // the width is 0.45 - 0.2 + 0.142 = 0.392; the two 0.1 ends make 0.592, and taking ed off
        // both sides gives 0.45 again.
        plate->setSize({available - 0.2f + 2 * ed, 0.9f, 0.2f});
        plate->generateRebars();
        const auto stirrups = barsOf(plate->plateBatch3);
        const std::string k = "stirrups over " + std::to_string(available) + " ";
        row(k + "count", double(stirrups.size()), 4, 0);
        if (stirrups.size() == 4) {
            const float start = -0.1f + ed;
            // Stirrups are not listed in order of x: index 0 is the one at the far end, and the
            // intermediate ones start at index 2. Positions are measured from the near end, -0.1 +
            // 0.071 = -0.029.
            row(k + "end stirrup", lineOf(stirrups[0]).vertices[0].x - start, available);
            row(k + "first intermediate", lineOf(stirrups[2]).vertices[0].x - start, first);
            row(k + "second intermediate", lineOf(stirrups[3]).vertices[0].x - start, second);
        }
    }

    // Side ties over H + HT = 1.0: heights raised by 0.099 so the remainder is shared.
    {
        auto wall = plateWall();
        wall->mainSetting->windowPlateHeight_top = 0.12f;
        auto side = addPart<subwall_windowplate_Side>(*wall, true);
        // The plate's own 0.88 and the top plate height of 0.12 make up the 1.0 that the bars
        // cover, so the vertical bars end at 1.0 - 0.015 = 0.985, above the plate's own height.
        side->setSize({0.2f, 0.88f, 0.2f});
        side->generateRebars();
        const auto ties = barsOf(side->plateBatch3);
        row("side tie count", double(ties.size()), 5, 0);
        const double heights[] = {0.869, 0.669, 0.469, 0.269, 0.069};
        // The second bound keeps the index inside the expected heights when too many ties are
        // laid; the count row reports that case.
        for (size_t i = 0; i < ties.size() && i < 5; ++i)
            row("side tie " + std::to_string(i), lineOf(ties[i]).vertices[0].y, heights[i]);
        const auto verticals = barsOf(side->plateBatch2);
        row("side vertical bars", double(verticals.size()), 2, 0);
        if (!verticals.empty()) {
            row("side vertical foot", lineOf(verticals[0]).vertices[0].y, -0.1 + 0.015);
            row("side vertical head", lineOf(verticals[0]).vertices[1].y, 1.0 - 0.015);
        }
        if (!ties.empty())
            row("left tie foot bends towards -x", lineOf(ties[0]).vertices[2].x - lineOf(ties[0]).vertices[0].x, -0.015);
    }

    // Outer facing: bar positions between breaks, and corner bars shortened to fit.
    {
        // Both breaks get a bar: the gap of 1.0 at 0.2 makes five steps and therefore six
        // positions, from 0.025 to 1.025.
        const std::vector<float> x = subwall_outside::distribute({0.025f, 1.025f}, 0.2f);
        row("distributed count", double(x.size()), 6, 0);
        for (size_t i = 0; i < x.size(); ++i)
            row("distributed " + std::to_string(i), x[i], 0.025 + 0.2 * double(i));
        // The zone is given as left, bottom, right, top. A vertical bar at x = 1.0 falls between
        // 0.5 and 1.5 and is cut into 0 to 0.9 and 2.1 to 2.765; one at x = 0.4 misses the zone
        // and stays whole.
        const std::vector<subwall_outside::Zone> zones{{0.5f, 0.9f, 1.5f, 2.1f}};
        const auto through = subwall_outside::freeIntervals(zones, 1.0f, true, 0, 2.765f);
        row("bar through an opening: pieces", double(through.size()), 2, 0);
        if (through.size() == 2) {
            row("piece below ends at the zone", through[0].second, 0.9);
            row("piece above starts at the zone", through[1].first, 2.1);
        }
        row("bar beside an opening: pieces", double(subwall_outside::freeIntervals(zones, 0.4f, true, 0, 2.765f).size()), 1, 0);

        auto wall = makeWall(0);
        // Set explicitly because the expected corner bar length depends on it: the strip left of
        // the window is 0.3 wide, and (0.3 - 0.015) * sqrt(2) = 0.4031.
        wall->mainSetting->protection_Layer_Thickness = 0.015f;
        auto facing = addPart<subwall_outside>(*wall, true);
        wall->outerLeafPart = facing.get();
        wall->segments.push_back(std::make_unique<WallSegment>(wall.get(), 1.0f));
        SegmentOpening opening;
        opening.x0 = 0.3f;
        opening.x1 = 1.2f;
        opening.bottom = 0.9f;
        opening.top = 2.1f;
        wall->segments.back()->setSingleOpening(opening);
        facing->setSize({3.0f, 2.8f, 0.06f});
        facing->generateRebars();
        row("corner bar length", facing->outsideSetting->conRebea_Len, 0.4031, 1e-4);
        const auto corners = barsOf(facing->re);
        // Two bars at each of the window's four corners.
        row("corner bars of a window", double(corners.size()), 8, 0);
        if (!corners.empty()) {
            const auto& c = lineOf(corners[0]).vertices;
            row("corner bar drawn length", std::hypot(c[1].x - c[0].x, c[1].y - c[0].y), 0.4031, 1e-4);
        }
    }

    // A door reaching the facing's bottom gets only its top corner bars; a window whose top
    // comes within two bar diameters of the top limit drops the break line at that limit.
    {
        auto wall = makeWall(0);
        auto facing = addPart<subwall_outside>(*wall, true);
        wall->outerLeafPart = facing.get();
        SegmentOpening door;
        door.x0 = 1.0f;
        door.x1 = 2.0f;
        door.bottom = 0.0f;
        door.top = 2.1f;
        wall->segments.push_back(std::make_unique<WallSegment>(wall.get(), 1.0f));
        wall->segments.back()->setSingleOpening(door);
        facing->setSize({3.0f, 2.8f, 0.06f});
        facing->generateRebars();
        row("door corner bars", double(barsOf(facing->re).size()), 4, 0);

        const float htop = 2.8f - wall->mainSetting->outSideWall_mKeyPointHeight;
        // The stored opening is changed in place, which turns the door into a window for a second
        // generation on the same facing. Raising the bottom to 0.9 takes it off the facing's lower
        // edge.
        wall->segments.back()->openings.begin()->second.bottom = 0.9f;
        wall->segments.back()->openings.begin()->second.top = htop - 0.06f;
        facing->generateRebars();
        // Starts below any expected height, so a facing that lays no horizontal bars fails the row
        // instead of passing it.
        float highest = -1;
        for (const auto& bar : barsOf(facing->hor))
            highest = std::max(highest, lineOf(bar).vertices[0].y);
        // The topmost bar is the one 0.025 above the window, at htop - 0.035; a bar left at the
        // upper break would lie higher and be caught here.
        row("close top breaks collapse into the lower", highest, htop - 0.06 + 0.025);
    }

    // The only place where the rows are checked, so it has to stay after everything that adds one.
    for (const Row& r : rows)
        EXPECT_NEAR(r.got, r.expected, r.tolerance) << r.name;
}

// The plates' bodies are their boxes.
TEST(WindowPlateFacing, PlateBodiesAreTheirBoxes)
{
    auto wall = plateWall();
    std::vector<std::shared_ptr<subwall_windowplate_base>> plates{addPart<subwall_windowplate_bottom>(*wall),
                                                                  addPart<subwall_windowplate_top>(*wall),
                                                                  addPart<subwall_windowplate_Side>(*wall, true)};
    for (const auto& plate : plates) {
        plate->setSize({1.2f, 0.9f, 0.2f});
        // Builds the body mesh that is measured below. No bars are needed for this.
        plate->updateRenderData();
        VORN::Vector3 o, s;
        plate->getPlateBox(o, s);
        const MoveableMesh& mesh = *plate->bodyMesh;
        ASSERT_GT(mesh.triangles->size(), 0u) << plate->kind;
        double volume = 0;
        const auto& t = *mesh.triangles;
        const auto& p = *mesh.positions;
        // Each triangle spans a signed tetrahedron with the origin, with volume a.(b x c) / 6.
        // Over a closed mesh these add up to the enclosed volume wherever the origin lies. The sum
        // is positive only if the triangles face outwards, so the comparison checks the winding as
        // well as the size.
        for (size_t k = 0; k + 2 < t.size(); k += 3) {
            const VORN::Vector3 &a = p[size_t(t[k])], &b = p[size_t(t[k + 1])], &c = p[size_t(t[k + 2])];
            volume += double(a.dotProduct(b.crossProduct(c))) / 6.0;
        }
        EXPECT_NEAR(volume, plate->getVolume(), 1e-5) << plate->kind;
        // The bounds start inverted, so the first vertex replaces all of them.
        VORN::Vector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
        for (const auto& v : p) {
            lo.makeFloor(v);
            hi.makeCeil(v);
        }
        EXPECT_NEAR(lo.x, o.x, 1e-6f) << plate->kind;
        // getPlateBox gives the middle in z, hence half the depth to either side, while x is
        // compared with the origin directly.
        EXPECT_NEAR(lo.z, o.z - s.z / 2, 1e-6f) << plate->kind;
        EXPECT_NEAR(hi.z, o.z + s.z / 2, 1e-6f) << plate->kind;
    }
}

TEST(WindowPlateFacing, EvenLastGapSharesTheRemainder)
{
    // With 0.2 spacing and an end at 0.45, the last gap would be 0.05. It is averaged with the
    // first, (0.2 + 0.05) / 2 = 0.125, and the row moves down by 0.075. At 0.55 the remainder of
    // 0.15 is left as it is. The downward row works the same way: a remainder of 0.002 gives end
    // gaps of 0.101, so every height rises by 0.099. An empty row stays empty.
    struct Case {
        std::vector<float> in;
        float end;
        bool downward;
        std::vector<float> out;
    } cases[] = {
        {{0.2f, 0.4f}, 0.45f, false, {0.125f, 0.325f}},
        {{0.2f, 0.4f}, 0.55f, false, {0.2f, 0.4f}},
        {{0.77f, 0.57f, 0.37f, 0.17f, -0.03f}, -0.032f, true, {0.869f, 0.669f, 0.469f, 0.269f, 0.069f}},
        {{}, 1.0f, false, {}},
    };
    for (Case& c : cases) {
        // The positions are rewritten in place, which is why the cases are not const. The number
        // of bars must not change.
        evenLastGap(c.in, c.end, c.downward);
        ASSERT_EQ(c.in.size(), c.out.size());
        for (size_t i = 0; i < c.in.size(); ++i)
            EXPECT_NEAR(c.in[i], c.out[i], 1e-5f) << i;
    }
}

// Facing spacings come from the part's record: one that would fill a gap with more bars than a
// row holds (or a broken gap) lays no bars instead of millions; a spacing of 0 keeps the breaks.
TEST(WindowPlateFacing, FacingRowWithBrokenSpacingLaysNoBars)
{
    // A gap of 10 at a spacing of 1e-5 would take a million bars, and 1e-30 gives a quotient
    // beyond any integer type. An infinite spacing or a NaN break also gives an empty row, whereas
    // a spacing of 0 still returns the two breaks.
    struct Case {
        std::vector<float> breaks;
        float spacing;
        size_t count;
    } cases[] = {
        {{0.025f, 10.025f}, 1e-5f, 0},
        {{0.025f, 10.025f}, 1e-30f, 0},
        {{0.025f, 10.025f}, std::numeric_limits<float>::infinity(), 0},
        {{0.025f, std::numeric_limits<float>::quiet_NaN()}, 0.2f, 0},
        {{0.025f, 1.025f}, 0.0f, 2},
        {{0.025f, 1.025f}, 0.2f, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(subwall_outside::distribute(c.breaks, c.spacing).size(), c.count) << c.spacing;
}

// Plate rows follow sizes and settings from the project file: a row that would need more bars than
// a row holds (or a broken length) lays only its end bars.
TEST(WindowPlateFacing, PlateRowsFromBrokenSettingsStayBounded)
{
    // An end length of 1500 makes the plate 1.2 + 3000 = 3001.2 long, which at 0.2 apart would
    // take about 15,000 stirrups. NaN is the other way a length can break, since it fails every
    // ordinary comparison.
    for (float endLength : {1500.0f, std::numeric_limits<float>::quiet_NaN()}) {
        auto wall = plateWall();
        wall->mainSetting->windowPlateEndLen = endLength;
        auto plate = addPart<subwall_windowplate_bottom>(*wall);
        plate->setSize({1.2f, 0.9f, 0.2f});
        plate->generateRebars();
        EXPECT_LE(barsOf(plate->plateBatch3).size(), size_t(2)) << endLength;
    }
}

TEST(WindowPlateFacing, LinkBarsNarrowThePlateStirrups)
{
    auto wall = plateWall();
    auto plate = addPart<subwall_windowplate_bottom>(*wall);
    // Without a link part both diameters are zero, which shows that the later values come from the
    // link alone.
    EXPECT_EQ(plate->linkDiameters(), (std::pair<float, float>{0.0f, 0.0f}));
    auto link = addPart<subwall_link_bottom>(*wall);
    link->kind = subwall_base::kLinkBottom;
    link->linkSetting->horizonRebar_link_Radius = 0.005f;
    link->linkSetting->verticalRebar_link_Radius = 0.006f;
    // The pair is ordered horizontal, then vertical, and holds diameters: the radii 0.005 and
    // 0.006 come back doubled.
    const auto [h, v] = plate->linkDiameters();
    EXPECT_FLOAT_EQ(h, 0.01f);
    EXPECT_FLOAT_EQ(v, 0.012f);
    // A side plate counts only the segment whose middle slot holds it.
    auto side = addPart<subwall_windowplate_Side>(*wall, true);
    // The flag alone is not enough: the link is already on the wall, yet the diameters stay zero
    // until a segment's sidePlates slot 1 points at this plate.
    side->sideFlag = 1;
    EXPECT_EQ(side->linkDiameters().first, 0.0f);
    wall->segments.back()->sidePlates[1].second = side.get();
    EXPECT_FLOAT_EQ(side->linkDiameters().first, 0.01f);
}

// A plate whose size drops to zero keeps no bars of its earlier size.
TEST(WindowPlateFacing, ZeroSizePlateEmptiesItsGroups)
{
    auto wall = plateWall();
    // A top plate is used because, unlike the bottom one, it also fills plateBatch4, so the
    // emptying covers the head bars too.
    auto plate = addPart<subwall_windowplate_top>(*wall);
    plate->setSize({1.2f, 0.9f, 0.2f});
    plate->regenerate();
    // Makes sure there are bars to remove; otherwise the checks after the resize would pass
    // without showing anything.
    ASSERT_FALSE(barsOf(plate->plateBatch3).empty());
    ASSERT_FALSE(barsOf(plate->plateBatch4).empty());
    plate->setSize({1.2f, 0.0f, 0.2f});
    plate->regenerate();
    for (RebarBatch* batch : {plate->plateBatch1, plate->plateBatch3, plate->plateBatch4})
        EXPECT_TRUE(barsOf(batch).empty());
    EXPECT_EQ(plate->getRebarWeight(), 0.0f);
}

TEST(WindowPlateFacing, FacingDefaultsMeetTheSandwichWallRules)
{
    // A leaf of at least 50 mm and a two-way mesh at most 200 mm apart.
    const subwall_mainSetting m;
    EXPECT_GE(m.outsideComponentWidth, 0.05f);
    const subwall_outsideSetting2 s;
    EXPECT_LE(s.verticalRebar_outside_Spacing, 0.2f);
    EXPECT_LE(s.horizonRebar_outside_Spacing, 0.2f);

    auto wall = makeWall(0);
    auto facing = addPart<subwall_outside>(*wall, true);
    wall->outerLeafPart = facing.get();
    facing->setSize({3.0f, 2.8f, m.outsideComponentWidth});
    facing->generateRebars();
    // Vertical bars are spaced along x and horizontal ones along y, so the flag picks the
    // coordinate in which neighbours are compared.
    for (auto [batch, vertical] : {std::pair{facing->ve, true}, std::pair{facing->hor, false}}) {
        const auto bars = barsOf(batch);
        ASSERT_GT(bars.size(), 2u);
        for (size_t i = 1; i < bars.size(); ++i) {
            const auto& a = lineOf(bars[i - 1]).vertices[0];
            const auto& b = lineOf(bars[i]).vertices[0];
            EXPECT_LE(vertical ? b.x - a.x : b.y - a.y, 0.2f + 1e-5f);
        }
        // Without openings the mesh lies at half a bar off the facing's middle plane.
        if (vertical) {
            // Half a bar is 0.004 here, so this value follows the default bar radius.
            EXPECT_FLOAT_EQ(lineOf(bars[0]).vertices[0].z, 0.004f);
        }
    }
    EXPECT_TRUE(barsOf(facing->re).empty());
    // The vertical bars run from the cover to the top limit less the cover.
    const auto& v = lineOf(barsOf(facing->ve)[0]).vertices;
    EXPECT_NEAR(v[0].y, m.protection_Layer_Thickness, 1e-6f);
    EXPECT_NEAR(v[1].y, 2.8f - m.outSideWall_mKeyPointHeight - m.protection_Layer_Thickness, 1e-6f);
}

TEST(WindowPlateFacing, FacingSettingsEditUndoes)
{
    // The stack is handed to none of the calls below, yet undo() and redo() act on the edit, so it
    // must exist before applySettings runs.
    UndoStack stack;
    auto wall = makeWall(0);
    auto facing = addPart<subwall_outside>(*wall, true);
    wall->outerLeafPart = facing.get();
    facing->setSize({3.0f, 2.8f, 0.06f});
    facing->regenerate();
    const size_t barsBefore = barsOf(facing->ve).size();
    // A copy, so changing it leaves the facing's own settings alone until applySettings compares
    // the two and takes over the difference.
    subwall_outsideSetting2 values = *facing->outsideSetting;
    UndoBase* group = nullptr;
    // Applying unchanged values reports false and opens no undo group, so an edit that changes
    // nothing leaves no step to undo.
    EXPECT_FALSE(facing->applySettings(values, group));
    EXPECT_EQ(group, nullptr);
    values.verticalRebar_outside_Spacing = 0.1f;
    EXPECT_TRUE(facing->applySettings(values, group));
    ASSERT_NE(group, nullptr);
    // The edit only marks the bars as out of date; the closer row appears with the regenerate()
    // that follows.
    EXPECT_EQ(facing->barsDirty, 1);
    facing->regenerate();
    EXPECT_GT(barsOf(facing->ve).size(), barsBefore);
    stack.undo();
    EXPECT_FLOAT_EQ(facing->outsideSetting->verticalRebar_outside_Spacing, 0.2f);
    // There is no regenerate() after undo(): the earlier bar count is expected as soon as the step
    // is undone.
    EXPECT_EQ(barsOf(facing->ve).size(), barsBefore);
    stack.redo();
    EXPECT_FLOAT_EQ(facing->outsideSetting->verticalRebar_outside_Spacing, 0.1f);
}

// The plates' record holds no bars: a wall read back lays them again on its next regeneration.
TEST(WindowPlateFacing, ReloadedPlatesHaveTheirBars)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {6.0f, 2.9f, 0.2f};
    // The opening is passed as left, top, right, bottom: x from 2.0 to 3.0 and y from 0.9 to 2.0.
    wall->addOpening(wall->clampOpening({2.0f, 2.0f, 3.0f, 0.9f, 0}, -1));
    wall->layoutSegments(true);
    wall->setWindowPlates(true, true, true, true);
    wall->regenerate();
    // Kinds are combined as bits into a filter. It lets through plate kinds only, and the
    // static_cast relies on that. The pointers are borrowed from the wall and must not outlive it.
    auto plates = [](const Wall_prefab3D& w) {
        std::vector<subwall_windowplate_base*> out;
        w.forEachSubWall([&out](subwall_base& p) { out.push_back(static_cast<subwall_windowplate_base*>(&p)); },
                         subwall_base::kWindowPlateBottom | subwall_base::kWindowPlateTop |
                             subwall_base::kWindowPlateSide);
        return out;
    };
    auto barCount = [](subwall_windowplate_base* p) {
        std::vector<RebarBatch*> batches;
        p->collectRebarBatches(batches);
        size_t n = 0;
        for (RebarBatch* b : batches)
            n += barsOf(b).size();
        return n;
    };
    ASSERT_EQ(plates(*wall).size(), 4u);
    for (auto* p : plates(*wall))
        ASSERT_GT(barCount(p), 0u) << p->kind;

    ArchiveWriter w;
    wall->save(w);
    auto copy = makeObject<Wall_prefab3D>();
    Loader l(w.bytes());
    ASSERT_TRUE(copy->load(l, 516));
    // Needed before counting, since loading restores the plates but not their bars.
    copy->regenerate();
    ASSERT_EQ(plates(*copy).size(), 4u);
    for (auto* p : plates(*copy))
        EXPECT_GT(barCount(p), 0u) << p->kind;
}

// The display switches: plate bars show under the bay-window bar bit, facing bars under the
// facing bit; with the per-wall switch (bit 35) a wall whose bar-hiding byte is set hides them.
class PlateDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::make_unique<VORN::Root>();
        scene = root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "plates");
        setModelScene(scene);
    }
    void TearDown() override
    {
        // Runs after the test body's walls and parts are gone but while root still exists. Objects
        // queued for release and pooled nodes belong to the scene, so they have to go before root
        // is destroyed with the fixture.
        releaseDeferredSceneObjects();
        setModelScene(nullptr);
        clearSceneNodePool();
    }
    std::unique_ptr<VORN::Root> root;
    // Created by root and usable only while root lives.
    VORN::SceneManager* scene = nullptr;
};

TEST_F(PlateDisplay, BarSwitchesShowAndHideTheBars)
{
    constexpr uint32_t user = VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;
    // Also passed to no call: the parts pick up its viewFlags when their masks are updated, so
    // every change of the flags must be followed by updateVisibilityMask.
    ObjectManager manager;
    auto wall = plateWall();
    auto plate = addPart<subwall_windowplate_top>(*wall);
    plate->setSize({1.2f, 0.9f, 0.2f});
    auto facing = addPart<subwall_outside>(*wall, true);
    wall->outerLeafPart = facing.get();
    facing->setSize({3.0f, 2.8f, 0.06f});
    std::vector<RebarBatch*> plateBatches, facingBatches;
    // Both pointers are cast to the common base because a braced list needs a single element type.
    for (subwall_base* part : {static_cast<subwall_base*>(plate.get()), static_cast<subwall_base*>(facing.get())}) {
        part->regenerate();
        part->attachToScene();
        part->updateCollisionData();
        part->queryMask |= 0x20000000u;
    }
    plate->collectRebarBatches(plateBatches);
    facing->collectRebarBatches(facingBatches);
    // Each batch draws its bars through its own renderable, so it is attached separately from its
    // part. The lists may contain null entries.
    for (auto* list : {&plateBatches, &facingBatches})
        for (RebarBatch* b : *list)
            if (b) {
                b->attachToScene();
                b->updateCollisionData();
                b->queryMask |= 0x20000000u;
            }
    // The shift is done in 64 bits; a plain int has no bit 35.
    const uint64_t bit35 = uint64_t(1) << 35;
    // 0x400000 switches the plate bars and 0x80000 the facing bars, as the second and third cases
    // show by leaving out one each. The last three separate the two halves of the per-wall switch:
    // bars disappear only when bit 35 and hideBars are both set, and either one alone leaves them
    // visible.
    const struct {
        uint64_t display;
        uint8_t hideBars;
        bool plateBars, facingBars;
    } cases[] = {
        {0x200000 | 0x400000 | 0x80000, 0, true, true},
        {0x200000 | 0x80000, 0, false, true},
        {0x200000 | 0x400000, 0, true, false},
        {0x200000 | 0x400000 | 0x80000 | bit35, 1, false, false},
        {0x200000 | 0x400000 | 0x80000 | bit35, 0, true, true},
        {0x200000 | 0x400000 | 0x80000, 1, true, true},
    };
    for (const auto& c : cases) {
        manager.viewFlags = c.display;
        wall->hideBars = c.hideBars;
        // The plate itself stays visible in every case, even when its bars are hidden.
        EXPECT_NE(plate->updateVisibilityMask(0xFFFFFFFFu, false), 0u);
        facing->updateVisibilityMask(0xFFFFFFFFu, false);
        for (auto [list, on] : {std::pair{&plateBatches, c.plateBars}, std::pair{&facingBatches, c.facingBars}})
            for (RebarBatch* b : *list) {
                // Only the parts were updated above, so the flags read here show that a part
                // passes the result on to its batches. Batches without bars are skipped, as they
                // need not have a renderable.
                if (!b || b->copyRebarList(true).empty())
                    continue;
                ASSERT_TRUE(b->lineRenderable);
                EXPECT_EQ((b->lineRenderable->getVisibilityFlags() & user) != 0, on) << std::hex << c.display;
            }
    }
    // Without the facing bit the facing's own body is hidden too.
    manager.viewFlags = 0x200000 | 0x400000;
    // hideBars is still 1 from the last case but has no effect, because bit 35 is not set; the
    // missing 0x80000 alone hides the body.
    facing->updateVisibilityMask(0xFFFFFFFFu, false);
    ASSERT_TRUE(facing->lineRenderable);
    EXPECT_EQ(facing->lineRenderable->getVisibilityFlags() & user, 0u);
}
