// Stairs from a section drawing written by ezdxf (tests/data/stair_section/write_section.py):
// the drawing imported through the program's reference-drawing import, its lines picked as the
// user picks them, the stairs created in the section and placed in plan. The expected values are
// worked out by hand from the drawing's dimensions.
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <cmath>
#include <optional>

#include "StairSectionFixture.h"
#include "TestSupport.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "vorn/core/Quaternion.h"

namespace zel::stairsectiontest {
namespace {

using Dialog = GUI_CreateStair;
using VORN::Vector3;

struct Segment {
    Vector3 a, b;
};

class StairSectionDrawing : public StairSectionFixture {
protected:
    void SetUp() override
    {
        StairSectionFixture::SetUp();
        path = (dir.path() / "section.dxf").string();
        std::string out;
        ASSERT_EQ(testsupport::runProgram(
                      {testsupport::debianPython(),
                       (testsupport::dataDir() / "stair_section" / "write_section.py").string(), path},
                      &out),
                  0)
            << out;
        dialog->setVisible(true);
        ASSERT_TRUE(dialog->importSection(&path));
        ASSERT_NE(dialog->section, nullptr);
        for (const auto& [layer, items] : dialog->section->entityLayerMap)
            for (const auto& item : items)
                if (auto* shape = dynamic_cast<Shape3D*>(item.get()); shape && shape->outline)
                    for (const SingleLine& line : shape->outline->lines)
                        if (line.vertices.size() == 2)
                            segments.push_back({line.vertices[0].position(), line.vertices[1].position()});
        // The import moves the drawing near the origin; the level line's left end was (-300, 0).
        for (const Segment& s : segments)
            if (std::abs(std::abs(s.a.x - s.b.x) - 5.0f) < 1e-3f)
                origin = (s.a.x < s.b.x ? s.a : s.b) - Vector3(-0.3f, 0, 0);
        ASSERT_TRUE(origin.has_value());
    }

    // Picks the imported line whose ends are the drawing's (x1, y1) and (x2, y2), as the main
    // window hands it over (its own end order).
    void pickDrawn(float x1, float y1, float x2, float y2)
    {
        const Vector3 p = *origin + at(x1, y1), q = *origin + at(x2, y2);
        for (const Segment& s : segments)
            if (((s.a - p).length() < 1e-4f && (s.b - q).length() < 1e-4f) ||
                ((s.a - q).length() < 1e-4f && (s.b - p).length() < 1e-4f)) {
                EXPECT_TRUE(dialog->pickSegment(s.a, s.b, 1));
                return;
            }
        ADD_FAILURE() << "no line from (" << x1 << ", " << y1 << ") to (" << x2 << ", " << y2 << ")";
    }

    void assignWholeWell()
    {
        dialog->startAssignment(Dialog::kStepLevelZero);
        pickDrawn(-300, 0, 4700, 0);
        dialog->startAssignment(Dialog::kStepWalls);
        pickDrawn(0, 0, 0, 5800);
        pickDrawn(4400, 0, 4400, 5800);
        dialog->startAssignment(Dialog::kStepSupports);
        for (float level : {0.0f, 2900.0f}) {
            pickDrawn(600, level - 100, 600, level + 200);
            pickDrawn(3680, level + 1450 - 100, 3680, level + 1450 + 200);
        }
        pickDrawn(600, 5600, 600, 5900);
        dialog->startAssignment(Dialog::kStepStepStarts);
        for (float level : {0.0f, 2900.0f}) {
            pickDrawn(1150, level - 100, 1150, level + 200);
            pickDrawn(3180, level + 1450 - 100, 3180, level + 1450 + 200);
        }
    }

    testsupport::TempDir dir;
    std::string path;
    std::vector<Segment> segments;
    std::optional<Vector3> origin;
};

TEST_F(StairSectionDrawing, ImportedSectionLiesInTheGroundPlaneWithItsUpwardDirectionAlongMinusZ)
{
    EXPECT_EQ(segments.size(), 12u);
    EXPECT_EQ(text("mImportDwg"), "重新导入");
    // The walls run 5.8 m towards -z from the level line.
    int walls = 0;
    for (const Segment& s : segments)
        if (std::abs(std::abs(s.a.z - s.b.z) - 5.8f) < 1e-4f) {
            ++walls;
            EXPECT_NEAR(std::max(s.a.z, s.b.z), origin->z, 1e-4f);
            EXPECT_EQ(s.a.y, 0.0f);
        }
    EXPECT_EQ(walls, 2);
    for (const auto& [layer, items] : dialog->section->entityLayerMap)
        for (const auto& item : items)
            EXPECT_EQ(item->layerIndex, 1) << layer;
    // A drawing that cannot be read leaves the section as it was.
    const std::string missing = (dir.path() / "missing.dxf").string();
    StrReferenceGraph* before = dialog->section.get();
    EXPECT_FALSE(dialog->importSection(&missing));
    EXPECT_EQ(dialog->section.get(), before);
    // A DWG drawing cannot be read here: refused with its message, the section stays.
    const std::string dwg = (dir.path() / "section.dwg").string();
    testsupport::writeFileBytes(dwg, std::string("AC1027") + std::string(200, '\0'));
    EXPECT_FALSE(dialog->importSection(&dwg));
    EXPECT_EQ(dialog->section.get(), before);
    bool told = false;
    for (const auto& e : console.entries())
        told |= e.level == kConsoleError && e.text.find("暂不支持直接读取DWG图纸") != std::string::npos;
    EXPECT_TRUE(told);
}

TEST_F(StairSectionDrawing, StairsAreMadeFromTheLinesAndPlacedIntoTheirFloorLayers)
{
    assignWholeWell();
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(dialog->storeyComplete(k)) << k;
        EXPECT_NEAR(dialog->storeys[size_t(k)].level(), origin->z - 2.9f * float(k), 1e-4f);
    }
    EXPECT_FALSE(printed("检测到支座长度不正确，已经自动修正......", kConsoleHint));
    EXPECT_NEAR(dialog->storeys[0].setting.length, 4.4f, 1e-4f) << "the walls are 4.4 apart";

    type("mStairWidth", "2600");
    choose("mWichFlightAtFront_0");
    click("mCreateStari");
    EXPECT_TRUE(boxes.asked.empty());
    for (int k = 0; k < 2; ++k) {
        const Dialog::SectionStorey& s = dialog->storeys[size_t(k)];
        ASSERT_TRUE(s.stair) << k;
        const stairSetting& set = s.stair->getSetting();
        EXPECT_NEAR(set.width, 2.6f, 1e-6f);
        // Supports 0.6 to 3.68 apart (3.08) around flights of 2.08 run: landings of 0.5.
        EXPECT_NEAR(set.bottomPlatformLength, 0.5f, 1e-5f);
        EXPECT_NEAR(set.topPlatformLength, 0.5f, 1e-5f);
        // 0.6 from the left wall, less the 0.03 gap.
        EXPECT_NEAR(set.flightStartOffset, 0.57f, 1e-5f);
        EXPECT_TRUE(set.flipStartFlight);
        EXPECT_FALSE(s.turned);
        // Laid into the section at the left wall, its top at the storey's top.
        const Vector3 p = s.stair->getPosition();
        EXPECT_NEAR(p.x, origin->x, 1e-4f);
        EXPECT_NEAR(p.z, origin->z - 2.9f * float(k + 1), 1e-4f);
        const Vector3 up = s.stair->getOrientation() * Vector3::UNIT_Y;
        EXPECT_NEAR(up.z, -1.0f, 1e-5f);
        // The first flight starts 0.05 after the landing; its supports end at the lines.
        const auto flights = s.stair->collectFlights(true);
        ASSERT_EQ(flights.size(), 2u);
        EXPECT_NEAR(flights[0]->getStepShift(), 0.05f, 1e-5f);
        EXPECT_NEAR(flights[1]->getStepShift(), 0.0f, 1e-5f);
        for (const subStairStair* f : flights) {
            EXPECT_NEAR(f->getSupportLengthA(), 0.0f, 1e-5f);
            EXPECT_NEAR(f->getSupportLengthB(), 0.0f, 1e-5f);
        }
        // The joint of the two flights lies on one side: the lower flight's top or the upper
        // flight's bottom, never both or neither.
        const bool atLower = flights[0]->getSideExtensionFlags() & 0x1;
        const bool atUpper = flights[1]->getSideExtensionFlags() & 0x2;
        EXPECT_NE(atLower, atUpper);
    }
    // Pressing again asks before making them anew; No keeps them.
    boxes.answers = {os::MessageBoxAnswer::No};
    std::weak_ptr<Stair> first = dialog->storeys[0].stair;
    click("mCreateStari");
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "已有生成过的楼梯，是否全部重新生成？");

    // Placement: the lowest stair follows the cursor, then turns with it.
    click("mAlignPosition");
    EXPECT_TRUE(dialog->aligning);
    EXPECT_EQ(text("mAlignPosition"), "重新对位");
    EXPECT_EQ(dialog->step, Dialog::kStepBasePoint);
    EXPECT_EQ(main->mode, GUI_Main::kModePointInput);
    EXPECT_EQ(dialog->placingIndex, 0);
    dialog->cursorOverride = Vector3(2, 0, 0);
    dialog->update(0.016);
    EXPECT_NEAR((dialog->storeys[0].stair->getPosition() - Vector3(2, 0, 0)).length(), 0.0f, 1e-6f);
    EXPECT_TRUE(dialog->pickPoint(Vector3::ZERO));
    EXPECT_EQ(dialog->step, Dialog::kStepDirection);
    dialog->cursorOverride = Vector3(2, 0, 0.049f);
    EXPECT_TRUE(dialog->pickPoint(Vector3::ZERO));
    EXPECT_TRUE(printed("选择的点太近，请重新选择......", kConsoleError));
    EXPECT_EQ(dialog->step, Dialog::kStepDirection);
    dialog->cursorOverride = Vector3(2, 0, 0.05f);
    EXPECT_TRUE(dialog->pickPoint(Vector3::ZERO));
    EXPECT_EQ(dialog->step, Dialog::kStepPlaced);
    EXPECT_TRUE(printed("完成按剖面创建楼梯，创建的楼梯已自动设置到各自的楼层中，您可以继续创建新的楼梯", kConsoleHint));

    // One storey a floor layer: each stair in its own layer, both where the first was placed,
    // the stairs' x axis along the picked direction.
    const auto& floors = objects.currentBuilding().floors;
    for (size_t k = 0; k < 2; ++k) {
        const auto stairs = floors[k]->childrenOfType<Stair>();
        ASSERT_EQ(stairs.size(), 1u) << k;
        EXPECT_NEAR((stairs[0]->getPosition() - Vector3(2, 0, 0)).length(), 0.0f, 1e-5f);
        const Vector3 x = stairs[0]->getOrientation() * Vector3::UNIT_X;
        EXPECT_NEAR(x.z, 1.0f, 1e-5f);
        EXPECT_NEAR((stairs[0]->getOrientation() * Vector3::UNIT_Y).y, 1.0f, 1e-5f);
    }
    EXPECT_FALSE(dialog->storeys[0].stair);
    EXPECT_FALSE(dialog->aligning);
    // Placed stairs belong to the layers: hiding asks nothing.
    boxes.asked.clear();
    dialog->setVisible(false);
    EXPECT_TRUE(boxes.asked.empty());
}

TEST_F(StairSectionDrawing, CustomStoreysGoIntoTheFirstLayerStackedByTheirHeights)
{
    choose("mFloorCountFrom_1");
    dialog->optionSelected(w("mFloorCountFrom_1"));
    type("mFloorCount", "2");
    for (int k = 0; k < 2; ++k) {
        dialog->selectStorey(k);
        type("mFloorHeight", "2900");
    }
    assignWholeWell();
    click("mCreateStari");
    click("mAlignPosition");
    dialog->cursorOverride = Vector3(1, 0, 1);
    dialog->pickPoint(Vector3::ZERO);
    dialog->cursorOverride = Vector3(3, 0, 1);
    ASSERT_TRUE(dialog->pickPoint(Vector3::ZERO));
    const auto stairs = objects.currentBuilding().floors[0]->childrenOfType<Stair>();
    ASSERT_EQ(stairs.size(), 2u);
    EXPECT_TRUE(objects.currentBuilding().floors[1]->childrenOfType<Stair>().empty());
    std::vector<float> heights;
    for (const Stair* s : stairs)
        heights.push_back(s->getPosition().y);
    std::sort(heights.begin(), heights.end());
    EXPECT_NEAR(heights[0], 0.0f, 1e-6f);
    EXPECT_NEAR(heights[1], 2.9f, 1e-5f);
}

TEST_F(StairSectionDrawing, AStoreyRunningToTheLeftIsTurnedAndPlacedAtTheRightWall)
{
    assignWholeWell();
    // Storey 0 mirrored: its first flight runs towards -x (supports 3800, 720, 3800).
    Dialog::SectionStorey& s = dialog->storeys[0];
    const float base = origin->x;
    for (size_t i = 0; i < s.supportLines.size(); ++i)
        s.supportLines[i]->x = base + (i / 2 == 1 ? 0.72f : 3.8f);
    s.stepStartLines[0]->x = s.stepStartLines[1]->x = base + 3.8f - 0.55f;
    s.stepStartLines[2]->x = s.stepStartLines[3]->x = base + 0.72f + 0.5f;
    dialog->rebuildOverlays();
    ASSERT_TRUE(dialog->storeyComplete(0));
    click("mCreateStari");
    ASSERT_TRUE(s.stair);
    EXPECT_TRUE(s.turned);
    EXPECT_FALSE(dialog->storeys[1].turned);
    // Turned about its vertical axis, then laid down: its x axis runs towards -x.
    EXPECT_NEAR((s.stair->getOrientation() * Vector3::UNIT_X).x, -1.0f, 1e-5f);
    EXPECT_NEAR(s.stair->getPosition().x, base + 4.4f, 1e-4f);
    // 4.4 - 3.8 - 0.03 from the right wall.
    EXPECT_NEAR(s.stair->getSetting().flightStartOffset, 0.57f, 1e-5f);
    const auto flights = s.stair->collectFlights(true);
    ASSERT_EQ(flights.size(), 2u);
    EXPECT_NEAR(flights[0]->getStepShift(), 0.05f, 1e-5f);
}

TEST_F(StairSectionDrawing, IncompleteStoreysAreAskedForAndWidthsStillTaken)
{
    assignWholeWell();
    // Storey 2F lacks its middle landing's support line (and so both flights' previews).
    dialog->storeys[1].supportLines[2].reset();
    dialog->storeys[1].supportLines[3].reset();
    dialog->rebuildOverlays();
    type("mStairWidth", "2400");
    boxes.answers = {os::MessageBoxAnswer::No};
    click("mCreateStari");
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "2F  没有完成设定，是否忽略这些楼层？");
    EXPECT_FALSE(dialog->anyLiveStair());
    boxes.answers = {os::MessageBoxAnswer::Yes};
    click("mCreateStari");
    EXPECT_TRUE(dialog->storeys[0].stair);
    EXPECT_FALSE(dialog->storeys[1].stair);
    EXPECT_NEAR(dialog->storeys[1].setting.width, 2.4f, 1e-6f) << "the ignored storey takes the width too";
    // Before any stair, placement says so.
    click("mClearAsign");
    click("mAlignPosition");
    EXPECT_TRUE(printed("先创建楼梯......", kConsoleError));
    EXPECT_FALSE(dialog->aligning);
}

}  // namespace
}  // namespace zel::stairsectiontest
