// The Shanghai calculator without a display. The shipped tables carry no numbers, so the rows
// that need one show "—" and the console names the table; with numbers put into the captions (a
// fixture of the layout) the take-off of a small building and the three methods are checked
// against hand-worked figures.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include "RateFixture.h"
#include "RecordingConsole.h"
#include "dialogs/GUI_PlaneDesign_ShangHai.h"
#include "model/RateCalculatorRecords.h"
#include "ui/DialogScopes.h"

namespace zel {
namespace {

using Self = GUI_PlaneDesign_ShangHai;

class ShanghaiCalculator : public ratetest::RateFixture {
protected:
    void SetUp() override
    {
        RateFixture::SetUp();
        sh = std::make_unique<GUI_PlaneDesign_ShangHai>();
        ASSERT_NE(sh->rootWindow(), nullptr);
        ASSERT_EQ(sh->toggles().size(), size_t(ShanghaiRecord::kToggleCount));
        for (CEGUI::Window* t : sh->toggles())
            ASSERT_NE(t, nullptr);
        mRoot->addChild(sh->rootWindow());
        mRoot->addChild(sh->weightTable());
        for (int i = 0; i < 3; ++i)
            mRoot->addChild(sh->correctionTable(i));
        sh->setVisible(true);
        console.lines.clear();
    }
    void TearDown() override
    {
        sh.reset();
        RateFixture::TearDown();
    }
    CEGUI::Window* toggle(Self::Range r, size_t i) const { return sh->toggles()[r.first + i]; }
    void select(Self::Range r, size_t i, bool on = true) { setToggleSelected(toggle(r, i), on); }
    // Numbers written into the captions of the value windows, as a filled-in layout has them.
    void fillNumbers()
    {
        CEGUI::Window* c0 = sh->correctionTable(0);
        CEGUI::Window* c1 = sh->correctionTable(1);
        CEGUI::Window* c2 = sh->correctionTable(2);
        for (size_t i = 0; i < 4; ++i)
            c0->getChild("StaticImage4/LabelMulti" + std::to_string(i))->setText(i == 0 ? "0.1" : "0.2");
        for (size_t i = 0; i < 6; ++i) {
            c0->getChild("StaticImage3/LabelMulti_cz" + std::to_string(i))->setText(i == 0 ? "1.2" : "1.0");
            c0->getChild("StaticImage3/LabelMulti_fcz" + std::to_string(i))->setText("0.5");
        }
        for (size_t i = 0; i < 3; ++i) {
            c1->getChild("StaticImage3/LabelMulti_B" + std::to_string(i))->setText("0.8");
            c1->getChild("StaticImage3/LabelMulti_C" + std::to_string(i))->setText(i == 0 ? "0.9 (一类)" : "0.7");
        }
        for (size_t i : {0, 1, 4, 5, 6})
            c1->getChild("StaticImage3/LabelMulti_P" + std::to_string(i))->setText("0.6");
        for (size_t i : {2, 3})
            c1->getChild("StaticImage3/RadioButton" + std::to_string(i))->setText("0.6");
        for (size_t i = 0; i < 7; ++i)
            c2->getChild("StaticImage3/LabelMulti" + std::to_string(i))->setText("0.5");
        CEGUI::Window* w = sh->weightTable();
        const size_t counts[] = {3, 2, 3, 3, 3};
        for (size_t r = 0; r < 5; ++r)
            for (size_t i = 0; i < counts[r]; ++i)
                w->getChild("StaticImage2/StaticImage" + std::to_string(r) + "/RadioButton" + std::to_string(i))
                    ->setText(r == 0 ? "0.5" : "0.4");
        sh->readNumberTables();
    }
    // One floor, H 3 and beam height 0.5: a precast column 1 x 1 (volume 2.5, longest edge 1) and
    // a prefabricated kind-1 2D wall 4 long, 0.25 thick (volume 2.5).
    void buildFloor()
    {
        FloorLayer& f = addFloor(3.0f);
        rect(f, 1, 0, 0, 1, 1, true);
        auto w = wall(f, 1, 4, 20, true);
    }
    std::string row(int r) const { return sh->resultLabel(r)->getText().c_str(); }
    std::string total() const { return sh->totalLabel()->getText().c_str(); }

    ::testsupport::RecordingConsole console;
    std::unique_ptr<GUI_PlaneDesign_ShangHai> sh;
};

TEST_F(ShanghaiCalculator, CaptionsReadAsLeadingNumbers)
{
    struct Case {
        const char* text;
        std::optional<float> value;
    } cases[] = {{"1.2", 1.2f}, {"  0.85 (外墙)", 0.85f}, {"权重", std::nullopt}, {"", std::nullopt},
                 {"-0.5", -0.5f},  {"1e", 1.0f},           {"x1", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(leadingNumber(c.text), c.value);
    }
}

TEST_F(ShanghaiCalculator, ShippedTablesHaveNoNumbersAndSaySo)
{
    buildFloor();
    select(Self::kMethods, 0);
    select(Self::kWalls, 0);
    select(Self::kColumns, 1);
    console.lines.clear();  // every choice recalculated already; one line per recalculation
    sh->recalculate();
    EXPECT_EQ(row(0), "—");
    EXPECT_EQ(row(1), "—");
    EXPECT_EQ(row(2), "0.000000");  // no beam choice: no number needed
    EXPECT_EQ(total(), "—");
    ASSERT_EQ(console.count(2), 1) << (console.lines.empty() ? "" : console.lines.back().text);
    EXPECT_EQ(console.lines.back().text, "上海预制率计算表缺少系数数据：墙体修正系数表、柱修正系数表");
}

TEST_F(ShanghaiCalculator, VolumeMethodWithIncrementAndCorrection)
{
    fillNumbers();
    buildFloor();
    select(Self::kMethods, 0);
    select(Self::kIncrements, 0);
    select(Self::kWalls, 0);
    select(Self::kColumns, 0);
    sh->recalculate();
    // V = 2.5 + 2.5; r0 = (0.1 + 1.2) x 2.5 / 5, r1 = 0.9 x 2.5 / 5.
    EXPECT_EQ(row(0), "0.650000");
    EXPECT_EQ(row(1), "0.450000");
    EXPECT_EQ(row(2), "0.000000");
    EXPECT_EQ(total(), "1.100000");
    EXPECT_EQ(console.count(2), 0);
    // Method button 2: the same rows plus half of 2 x 0.5 in each of the five.
    select(Self::kMethods, 0, false);
    select(Self::kMethods, 2);
    select(Self::kCorrections, 0);
    sh->correctionBox(0)->setText("2");
    sh->recalculate();
    EXPECT_EQ(row(0), "1.150000");
    EXPECT_EQ(row(4), "0.500000");
    EXPECT_EQ(total(), "3.600000");
}

TEST_F(ShanghaiCalculator, WeightedMethod)
{
    fillNumbers();
    buildFloor();
    select(Self::kMethods, 1);
    select(Self::kIncrements, 0);
    select(Self::kWalls, 0);
    select(Self::kColumns, 0);
    sh->recalculate();
    EXPECT_EQ(row(0), "0.000000");  // no weight chosen in row 0
    select(Self::kWeightRows[0], 0);
    select(Self::kWeightRows[1], 0);
    sh->recalculate();
    // r0 = 0.5 x (4 / 4 x (0.1 + 1.2)); r1 = 0.9 x 1 / 1 x 0.4.
    EXPECT_EQ(row(0), "0.650000");
    EXPECT_EQ(row(1), "0.360000");
}

TEST_F(ShanghaiCalculator, EmptyBuildingReportsNoVolume)
{
    select(Self::kMethods, 0);
    console.lines.clear();
    sh->recalculate();
    ASSERT_EQ(console.count(2), 1);
    EXPECT_EQ(console.lines.back().text, Self::kNoVolume);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(row(r), "0.000000");
    EXPECT_EQ(total(), "0.000000");
}

TEST_F(ShanghaiCalculator, TakeOffOfWallsInsideRecognisedWalls)
{
    FloorLayer& f = addFloor(3.0f);
    // A recognised wall 4 x 0.25 with no linked edge: its volume counts, its length is 0 (not the
    // search's start value).
    rect(f, 2, 0, 0, 4, 0.25f, true);
    // A prefabricated kind-1 2D wall inside it and one of kind 3 outside.
    wall(f, 1, 2, 0.125f, true);
    wall(f, 3, 2, 10, true);
    const ShanghaiQuantities q = GUI_PlaneDesign_ShangHai::collectQuantities(building(), 0);
    EXPECT_FLOAT_EQ(q.P1V, 2 * 0.25f * 2.5f);
    EXPECT_FLOAT_EQ(q.P1L, 2);
    EXPECT_FLOAT_EQ(q.P3L, 2);
    EXPECT_FLOAT_EQ(q.L3, 2);
    // WV: the recognised wall (1 x 2.5) and the kind-3 wall outside, not the one inside.
    EXPECT_FLOAT_EQ(q.WV, 2.5f + 1.25f);
    EXPECT_FLOAT_EQ(q.WL, 2);
    // The beam-height part of the recognised wall: a x (h - t), t = 0.06 + 0.07.
    EXPECT_NEAR(q.BV, 1 * (0.5f - 0.13f), 1e-6);
}

TEST_F(ShanghaiCalculator, MemberIndexFindsPointsInAndOnOutlines)
{
    FloorLayer& f = addFloor(3.0f);
    rect(f, 2, 0, 0, 4, 0.25f, true);
    rect(f, 1, 10, 10, 10.6f, 10.6f, true);
    rect(f, 8, -40, -40, 40, -39, true);          // a long wall over many cells
    rect(f, 2, 20, 20, 24, 21, true)->hidden = true;  // hidden: left out
    rect(f, 3, 30, 30, 34, 31, true);             // a beam: not a member the walls lie in
    const RecognisedMemberIndex index(f);
    struct Case {
        float x, z;
        bool inside;
    } cases[] = {{2, 0.125f, true}, {4, 0.1f, true},   {4.3f, 0.1f, false}, {10.3f, 10.3f, true},
                 {-3.99f, -39.5f, true}, {22, 20.5f, false}, {32, 30.5f, false}, {1e12f, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(index.contains(c.x, c.z), c.inside) << c.x << ", " << c.z;
}

TEST_F(ShanghaiCalculator, ExclusiveGroupsAndMethodsWhileShownInPhase4)
{
    select(Self::kPartitions, 1);
    select(Self::kPartitions, 4);
    EXPECT_FALSE(isToggleSelected(toggle(Self::kPartitions, 1)));
    EXPECT_TRUE(isToggleSelected(toggle(Self::kPartitions, 4)));
    select(Self::kWeightRows[0], 0);
    select(Self::kMethods, 0);  // not method 1: weights cleared and disabled
    EXPECT_FALSE(isToggleSelected(toggle(Self::kWeightRows[0], 0)));
    EXPECT_TRUE(toggle(Self::kWeightRows[0], 0)->isDisabled());
    select(Self::kMethods, 0, false);
    select(Self::kMethods, 1);
    EXPECT_FALSE(toggle(Self::kWeightRows[0], 0)->isDisabled());
    EXPECT_FALSE(isToggleSelected(toggle(Self::kWeightRows[0], 0)));
    // In another phase the calculator leaves the groups alone.
    services->phase = 2;
    select(Self::kPartitions, 2);
    EXPECT_TRUE(isToggleSelected(toggle(Self::kPartitions, 4)));
}

TEST_F(ShanghaiCalculator, ChoicesThroughTheRecord)
{
    ShanghaiRecord record;
    record.toggles[Self::kMethods.first + 1] = true;
    record.toggles[Self::kWeightRows[2].first + 1] = true;
    record.toggles[Self::kCorrections.first + 6] = true;
    record.beamHeightText = "600";
    record.correctionTexts[3] = "1.5";
    sh->applyChoices(record);
    EXPECT_TRUE(isToggleSelected(sh->methodButton(1)));
    EXPECT_FALSE(toggle(Self::kWeightRows[2], 1)->isDisabled());
    EXPECT_EQ(std::string(sh->correctionBox(3)->getText().c_str()), "1.5");
    ShanghaiRecord back;
    sh->storeChoices(back);
    EXPECT_EQ(back, record);
}

}  // namespace
}  // namespace zel
