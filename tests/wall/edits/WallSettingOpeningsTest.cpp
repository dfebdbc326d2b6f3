// Every field of the wall settings panel's main record, applied to a wall with a door and a window
// of their own heights: the wall keeps its openings (place, size and kind) in the model, through
// undo and redo, in its detail sheet's front and back elevations (read by ezdxf) and in its
// Unitechnik file (read by the format's layout), inside the element's outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "exchange/UnitechnikWriters.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/UndoBase.h"
#include "model/UndoStack.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallSettingFields.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;

namespace {

// An opening as the wall's segments hold it, in millimetres.
struct HeldOpening {
    int x0, x1, bottom, top;
    bool door;
    auto operator<=>(const HeldOpening&) const = default;
    friend void PrintTo(const HeldOpening& o, std::ostream* out)
    {
        *out << (o.door ? "door " : "window ") << o.x0 << ".." << o.x1 << " x " << o.bottom << ".." << o.top;
    }
    int width() const { return x1 - x0; }
    int height() const { return top - bottom; }
};

std::vector<HeldOpening> openingsOf(const Wall_prefab3D& wall)
{
    std::vector<HeldOpening> out;
    const auto mm = [](float v) { return int(std::lround(v * 1000)); };
    for (const auto& segment : wall.segments)
        if (const SegmentOpening* o = segment->firstOpening())
            out.push_back({mm(o->x0), mm(o->x1), mm(o->bottom), mm(o->top), segment->isDoor()});
    return out;
}

std::string described(const std::vector<HeldOpening>& openings)
{
    std::ostringstream s;
    for (const HeldOpening& o : openings) {
        PrintTo(o, &s);
        s << "  ";
    }
    return s.str();
}

// A 6 x 2.9 x 0.2 wall: a door from x 1.0 to 1.9 on the bottom joint, 2.0 high, with a lintel
// part over it, and a window from x 3.2 to 4.4, 0.9 to 2.1 high (its head 100 above the door's).
std::shared_ptr<Wall_prefab3D> doorAndWindowWall(FloorLayer& floor, const std::string& name)
{
    auto wall = makeObject<Wall_prefab3D>();
    floor.addChild(wall);
    wall->name = name;
    wall->verbatimName = true;
    wall->size = {6, 2.9f, 0.2f};
    wall->addOpening(wall->clampOpening({1.0f, 2.0f, 1.9f, wall->mainSetting->onsiteHeight_bottom_main, 0}, -1));
    wall->addOpening(wall->clampOpening({3.2f, 2.1f, 4.4f, 0.9f, 0}, -1));
    wall->layoutSegments(true);
    wall->regenerate();
    return wall;
}

// What a setting does to the openings: nothing; makes door and window heads one (uniform heights
// switched on; the non-load-bearing wall's beam runs at one height); lowers the heads that a coupling beam of its
// least height now reaches into; or fills them with infill walls, so that the drawings show none
// while the model keeps them.
enum class Openings { Kept, OneHead, UnderBeam, Filled };

struct SettingCase {
    std::string name;
    std::function<bool(subwall_mainSetting&, const Wall_prefab3D&)> edit;  // false: the setter refused
    Openings openings = Openings::Kept;
    std::function<bool(subwall_mainSetting&, const Wall_prefab3D&)> second = nullptr;  // applied after the first
};

// A value of the row near the current one (a fiftieth of its range, at least 1 mm, up; or down at
// the top).
float nearbyValue(float current, float low, float high)
{
    const float step = std::max(0.02f * (high - low), 0.001f);
    return current + step <= high - 1e-4f ? current + step : current - step;
}

std::vector<SettingCase> everySettingCase()
{
    std::vector<SettingCase> cases;
    const auto& table = mainSettingFields();
    std::vector<float subwall_mainSetting::*> seen;
    for (const auto& row : table.floats) {
        // A kind-3 row writes the same field under the bounds of truss walls; the wall is of kind 0.
        if (row.scope == WallKindScope::Kind3 || std::find(seen.begin(), seen.end(), row.member) != seen.end())
            continue;
        seen.push_back(row.member);
        cases.push_back({std::string(row.field), [&row](subwall_mainSetting& m, const Wall_prefab3D&) {
                             return row.set(m, nearbyValue(m.*row.member, row.low, row.high));
                         }});
    }
    for (const auto& row : table.ints)
        cases.push_back({std::string(row.field), [&row](subwall_mainSetting& m, const Wall_prefab3D&) {
                             const int32_t v = m.*row.member;
                             return row.set(m, v < row.high ? v + 1 : v - 1);
                         }});
    for (const auto& row : table.flags) {
        const bool fills = row.member == &subwall_mainSetting::createBeamWhenNoWindow;
        const auto toggle = [&row](subwall_mainSetting& m, const Wall_prefab3D&) {
            return row.set(m, m.*row.member ? 0 : 1);
        };
        cases.push_back({std::string(row.field), toggle, fills ? Openings::Filled : Openings::Kept});
        if (fills)
            cases.push_back({std::string(row.field) + " on and off again", toggle, Openings::Kept, toggle});
        // Switched on by the user, uniform heights give the door the window's head.
        if (row.member == &subwall_mainSetting::uniformWindowHeight)
            cases.push_back({std::string(row.field) + " off and on again", toggle, Openings::OneHead, toggle});
    }
    // The fields with setters of their own.
    cases.push_back({"endpointMinLength", [](subwall_mainSetting& m, const Wall_prefab3D&) {
                         return setEndpointMinLength(m, m.endPoinComponentMinLength < 0.5f ? 0.5f : 0.45f);
                     }});
    cases.push_back({"hoistingMargin", [](subwall_mainSetting& m, const Wall_prefab3D&) {
                         return setHoistingMargin(m, m.hoistingMargin + 0.02f);
                     }});
    cases.push_back({"bracePartCountY", [](subwall_mainSetting& m, const Wall_prefab3D& w) {
                         return setBracePartCountY(m, m.bracePartCount_y > 1 ? 1 : 2, w.precastSize().y);
                     }});
    for (int32_t kind : {1, 2, 3})
        cases.push_back({"wallKind " + std::to_string(kind),
                         [kind](subwall_mainSetting& m, const Wall_prefab3D&) { return setWallKind(m, kind); },
                         kind == 2 ? Openings::OneHead : Openings::Kept});
    // A top joint and a least beam height that leave the beam no room over the openings.
    cases.push_back({"onsiteHeightTop into the openings",
                     [](subwall_mainSetting& m, const Wall_prefab3D&) {
                         return mainSettingFields().floatField("onsiteHeightTop")->set(m, 0.5f);
                     },
                     Openings::UnderBeam});
    cases.push_back({"beamPartMinHeight into the openings",
                     [](subwall_mainSetting& m, const Wall_prefab3D&) {
                         return mainSettingFields().floatField("beamPartMinHeight")->set(m, 0.75f);
                     },
                     Openings::UnderBeam});
    for (int32_t plate = 0; plate < 4; ++plate)
        cases.push_back({"hasWindowPlate " + std::to_string(plate),
                         [plate](subwall_mainSetting& m, const Wall_prefab3D&) {
                             return setHasWindowPlate(m, plate, true);
                         }});
    return cases;
}

struct WallSettingOpeningsTest : ::testing::Test {
    ObjectManager manager;
    std::unique_ptr<UndoStack> stack = std::make_unique<UndoStack>();
    std::shared_ptr<FloorLayer> floor;
    testsupport::TempDir dir;

    void SetUp() override
    {
        floor = manager.currentBuilding().addFloor(1);
        floor->storeyHeight = 2.9f;
    }
};

TEST_F(WallSettingOpeningsTest, EverySettingKeepsTheOpeningsInTheModelTheDrawingsAndTheUnitechnikFile)
{
    const std::vector<SettingCase> cases = everySettingCase();
    ASSERT_FALSE(cases.empty());
    std::vector<std::vector<HeldOpening>> expected;
    std::vector<int> joints;  // where each wall's precast part starts above its foot, mm
    const std::string drawing = (dir.path() / "elevations.dxf").string();
    auto elevations = std::make_shared<DXF_IO>();
    ASSERT_TRUE(elevations->newDocument(drawing, false));
    elevations->exportOptions = std::make_shared<ExportDxfParm>();
    elevations->exportOptions->wallSides = 0xF;
    std::vector<std::string> files{drawing};
    constexpr float kViewSpacing = 20.0f;  // metres between the walls' views
    for (size_t i = 0; i < cases.size(); ++i) {
        const SettingCase& c = cases[i];
        SCOPED_TRACE(c.name);
        auto wall = doorAndWindowWall(*floor, "W" + std::to_string(i));
        const std::vector<HeldOpening> before = openingsOf(*wall);
        ASSERT_EQ(before.size(), 2u) << described(before);
        ASSERT_TRUE(before[0].door && !before[1].door) << described(before);
        std::vector<HeldOpening> want = before;
        if (c.openings == Openings::OneHead)
            want[0].top = want[1].top;

        stack->clear();
        size_t records = 0;
        subwall_mainSetting last = *wall->mainSetting;
        for (const auto& edit : {c.edit, c.second}) {
            if (!edit)
                continue;
            subwall_mainSetting changed = *wall->mainSetting;
            ASSERT_TRUE(edit(changed, *wall)) << "the setter refused the value";
            UndoBase* group = nullptr;
            wall->applyMainSetting(changed, group, true);
            ASSERT_NE(group, nullptr) << "the record was taken as unchanged";
            ++records;
            last = changed;
        }
        if (c.openings == Openings::UnderBeam) {
            const float beamBottom = wall->size.y - last.onsiteHeight_upper_main - last.beamComponmentMinHeight;
            const int beam = int(std::lround(beamBottom * 1000));
            for (HeldOpening& o : want)
                o.top = std::min(o.top, beam);
            ASSERT_NE(want, before) << "the case leaves the beam room over the openings";
        }
        wall->regenerate();
        EXPECT_EQ(openingsOf(*wall), want);
        // Undo gives the openings back as they were; redo as the setting made them.
        for (size_t k = 0; k < records; ++k)
            stack->undo();
        wall->regenerate();
        EXPECT_EQ(openingsOf(*wall), before) << "undone";
        for (size_t k = 0; k < records; ++k)
            stack->redo();
        wall->regenerate();
        EXPECT_EQ(openingsOf(*wall), want) << "redone";

        // The sheet's front and back elevations of every wall in one drawing, side by side.
        wall->collectRebarStatistics(false);
        wall->drawFrontBackView(elevations, VORN::Vector3(kViewSpacing * float(i), 0, 0), true);
        wall->drawFrontBackView(elevations, VORN::Vector3(kViewSpacing * float(i), 10, 0), false);
        UnitechnikExportLog log;
        ASSERT_EQ(exportWallUnitechnik(*wall, dir.str(), &log), 0);
        files.push_back((dir.path() / wall->name).string());
        expected.push_back(want);
        joints.push_back(int(std::lround(wall->precastOffset().y * 1000)));
    }
    ASSERT_TRUE(elevations->save()) << elevations->lastError();

    // All files read in one run of the reader.
    std::vector<std::string> argv{testsupport::debianPython(),
                                  std::string(KVTA_SOURCE_DIR) + "/tests/wall/edits/wall_setting_openings.py"};
    argv.insert(argv.end(), files.begin(), files.end());
    std::string out;
    ASSERT_EQ(testsupport::runProgram(argv, &out), 0) << out.substr(0, 2000);
    using Size = std::pair<int, int>;
    using Box = std::array<int, 4>;
    std::vector<std::map<Size, size_t>> marked(cases.size());       // marks across openings by size
    std::vector<std::map<int, Box>> outline(cases.size());          // element -> outline
    std::vector<std::map<int, std::vector<Box>>> cutouts(cases.size());  // element -> openings
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string file, kind;
        fields >> file >> kind;
        if (kind == "diagonal") {
            int x = 0, y = 0;
            Size s;
            fields >> x >> y >> s.first >> s.second;
            const long i = std::lround(double(x) / (1000.0 * kViewSpacing));
            ASSERT_TRUE(i >= 0 && size_t(i) < cases.size()) << line;
            ++marked[size_t(i)][s];
            continue;
        }
        const size_t i = size_t(std::stoul(file.substr(1)));
        ASSERT_LT(i, cases.size()) << line;
        int element = 0;
        Box b{};
        fields >> element >> b[0] >> b[1] >> b[2] >> b[3];
        if (kind == "contour")
            outline[i][element] = b;
        else if (kind == "cutout")
            cutouts[i][element].push_back(b);
    }

    for (size_t i = 0; i < cases.size(); ++i) {
        const SettingCase& c = cases[i];
        const std::vector<HeldOpening>& want = expected[i];
        SCOPED_TRACE(c.name);
        // Both elevations mark every opening across, each as often as the other; an infilled
        // wall's show none.
        std::set<size_t> times;
        for (const HeldOpening& o : want) {
            const auto it = marked[i].find({o.width(), o.height()});
            times.insert(it == marked[i].end() ? 0 : it->second);
        }
        if (c.openings == Openings::Filled) {
            EXPECT_EQ(times, std::set<size_t>{0}) << described(want);
            continue;
        }
        EXPECT_EQ(times.size(), 1u) << "marks differ between " << described(want);
        EXPECT_GE(*times.begin(), 2u) << "marks of " << described(want);
        // The first element of the Unitechnik file holds both openings at their sizes, each inside
        // the element's outline and as far from its start as on the wall: as much of each as the
        // precast part holds, a door standing below a raised bottom joint from the part's edge.
        const Box frame = outline[i][0];
        std::vector<Box> cut = cutouts[i][0];
        if (!outline[i].count(0) || cut.size() != want.size()) {
            ADD_FAILURE() << cut.size() << " openings written: " << out.substr(0, 2000);
            continue;
        }
        std::sort(cut.begin(), cut.end());
        for (size_t k = 0; k < want.size(); ++k) {
            const Box& b = cut[k];
            EXPECT_EQ(b[2] - b[0], want[k].width()) << k;
            const int held = std::max(want[k].bottom, joints[i]);
            EXPECT_EQ(b[3] - b[1], want[k].top - held) << k;
            EXPECT_EQ(b[1] - frame[1], held - joints[i]) << k;
            EXPECT_EQ(b[0] - frame[0], want[k].x0) << k;
            EXPECT_TRUE(b[0] >= frame[0] && b[1] >= frame[1] && b[2] <= frame[2] && b[3] <= frame[3])
                << k << ": opening " << b[0] << "," << b[1] << ".." << b[2] << "," << b[3] << " outline " << frame[0]
                << "," << frame[1] << ".." << frame[2] << "," << frame[3];
        }
    }
}

}  // namespace
