// The stair section dialog's flight previews with the seat correction, and its step table.
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include "StairSectionFixture.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "model/Shape3D.h"

namespace zel::stairsectiontest {
namespace {

using Dialog = GUI_CreateStair;

class StairSectionPreviews : public StairSectionFixture {
protected:
    void SetUp() override
    {
        StairSectionFixture::SetUp();
        dialog->setVisible(true);
        dialog->startAssignment(Dialog::kStepLevelZero);
        pick(-300, 0, 4700, 0);
    }
    const SingleLine::VertexList& previewPoints(size_t i) const
    {
        static const SingleLine::VertexList none;
        if (i >= dialog->previews.size() || dialog->previews[i]->outline->lines.empty())
            return none;
        return dialog->previews[i]->outline->lines.front().vertices;
    }
    // x of the lower seat's inner end of flight j, in its own frame, with the lower end at 0.
    float lowerSeatEnd(int j) const
    {
        const auto P = Dialog::buildFlightLayout(dialog->storeys[0].setting, j, true);
        return P.size() > 2 ? P[2].x : 0.0f;
    }
    float firstStepX(int j) const
    {
        const auto P = Dialog::buildFlightLayout(dialog->storeys[0].setting, j, true);
        return P.empty() ? 0.0f : P.back().x;
    }
};

TEST_F(StairSectionPreviews, CompleteStoreysGetOnePreviewAFlightBetweenTheirSupports)
{
    assignStoreyLines(0, true);
    assignStoreyLines(2900, false);
    ASSERT_EQ(dialog->previews.size(), 4u);
    EXPECT_TRUE(dialog->storeyComplete(0));
    EXPECT_TRUE(dialog->storeyComplete(1));
    for (size_t i = 0; i < 4; ++i) {
        const auto& P = previewPoints(i);
        ASSERT_GE(P.size(), 7u) << i;
        EXPECT_TRUE(dialog->previews[i]->outline->lines.front().closed);
        float minZ = 1e9f, maxZ = -1e9f, minX = 1e9f, maxX = -1e9f;
        for (const auto& v : P) {
            minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            EXPECT_EQ(v.y, 0.0f);
        }
        // The flight stands in the section between its landings: 1.45 of rise a flight.
        const float bottom = -1.45f * float(i);
        EXPECT_NEAR(P[0].z, bottom, 1e-4f) << i;
        EXPECT_NEAR(minZ, bottom - 1.45f, 1e-4f) << i;
        // Between the two support ends, which lie at 0.6 and 3.68.
        EXPECT_NEAR(minX, 0.6f, 1e-4f) << i;
        EXPECT_NEAR(maxX, 3.68f, 1e-4f) << i;
        const auto c = dialog->previews[i]->customColour;
        const auto& want = i % 2 == 0 ? Dialog::kForwardColour : Dialog::kBackwardColour;
        EXPECT_EQ(c[0], want[0]);
        EXPECT_EQ(c[1], want[1]);
        EXPECT_EQ(c[2], want[2]);
    }
    // The first step of the lowest flight rises at its step-start line.
    bool stepAtStart = false;
    for (const auto& v : previewPoints(0))
        stepAtStart |= std::abs(v.x - 1.15f) < 1e-4f && std::abs(v.z) < 1e-4f;
    EXPECT_TRUE(stepAtStart);
    // Four overlays, one line each assigned pair, plus the top of the well.
    EXPECT_EQ(dialog->overlays[0]->outline->lines.size(), 3u);
    EXPECT_EQ(dialog->overlays[1]->outline->lines.size(), 4u);
    EXPECT_EQ(dialog->overlays[2]->outline->lines.size(), 6u);
    EXPECT_EQ(dialog->overlays[3]->outline->lines.size(), 4u);
    EXPECT_NEAR(dialog->overlays[0]->outline->lines.back().vertices[0].z, -5.8f, 1e-5f);
}

TEST_F(StairSectionPreviews, ShortSeatsAreWidenedTo150AndTheNeighbourStoreyFollows)
{
    assignStoreyLines(0, true);
    assignStoreyLines(2900, false);
    const float seat = lowerSeatEnd(0);
    const float step = firstStepX(0);
    // The storey below gets a long upper seat at the shared line, so that only the lower seat of
    // the storey above decides.
    dialog->storeys[0].stepStartLines[2]->x = dialog->storeys[0].stepStartLines[3]->x = 3.38f;
    struct SeatCase {
        float seat;  // the lower seat of storey 1's first flight as picked
        bool corrected;
    };
    for (const SeatCase c : {SeatCase{0.148f, true}, SeatCase{0.1495f, false}, SeatCase{0.2f, false}}) {
        // The support line lies where the flight's lower end leaves a seat of that length.
        const float endToStep = step - (seat - c.seat);
        const float x = 1.15f - endToStep;
        dialog->storeys[1].supportLines[0]->x = x;
        dialog->storeys[1].supportLines[1]->x = x;
        dialog->storeys[0].supportLines[4]->x = x;
        dialog->storeys[0].supportLines[5]->x = x;
        const size_t lines = console.entries().size();
        dialog->rebuildOverlays();
        const bool told = console.entries().size() > lines &&
                          console.entries().back().text == "检测到支座长度不正确，已经自动修正......";
        EXPECT_EQ(told, c.corrected) << c.seat;
        const float want = c.corrected ? x - (0.15f - c.seat) : x;
        EXPECT_NEAR(dialog->storeys[1].supportLines[0]->x, want, 2e-5f) << c.seat;
        EXPECT_NEAR(dialog->storeys[1].supportLines[1]->x, want, 2e-5f) << c.seat;
        // The same line is the top support of the storey below: it moves with it.
        EXPECT_NEAR(dialog->storeys[0].supportLines[4]->x, want, 2e-5f) << c.seat;
    }
}

TEST_F(StairSectionPreviews, AMissingStepStartLeavesOneFlightUndrawnAndTheNextAtItsLevel)
{
    assignStoreyLines(0, true);
    dialog->storeys[0].stepStartLines[0].reset();
    dialog->storeys[0].stepStartLines[1].reset();
    dialog->rebuildOverlays();
    EXPECT_TRUE(previewPoints(0).empty());
    ASSERT_GE(previewPoints(1).size(), 7u);
    EXPECT_NEAR(previewPoints(1)[0].z, -1.45f, 1e-4f);
    EXPECT_FALSE(dialog->storeyComplete(0));

    // More storeys, more previews; fewer storeys leave the extra previews empty.
    choose("mFloorCountFrom_1");
    dialog->optionSelected(w("mFloorCountFrom_1"));
    type("mFloorCount", "4");
    dialog->rebuildOverlays();
    EXPECT_EQ(dialog->previews.size(), 8u);
    type("mFloorCount", "1");
    dialog->rebuildOverlays();
    EXPECT_EQ(dialog->previews.size(), 8u);
    for (size_t i = 2; i < 8; ++i)
        EXPECT_TRUE(previewPoints(i).empty()) << i;
}

TEST_F(StairSectionPreviews, ClearingDropsTheLinesButKeepsTheLevelZeroLine)
{
    assignStoreyLines(0, true);
    assignStoreyLines(2900, false);
    dialog->createStairs();
    ASSERT_TRUE(dialog->anyLiveStair());
    click("mClearAsign");
    EXPECT_FALSE(dialog->anyLiveStair());
    EXPECT_TRUE(dialog->zeroLeft.has_value());
    EXPECT_FALSE(dialog->storeys[0].levelLeft.has_value());
    EXPECT_TRUE(dialog->storeys[0].supportLines.empty());
    for (const auto& overlay : dialog->overlays)
        EXPECT_TRUE(overlay->outline->lines.empty());
}

// ---- the step table ----------------------------------------------------------------------------------

class StairSectionSteps : public StairSectionFixture {
protected:
    void SetUp() override
    {
        StairSectionFixture::SetUp();
        dialog->setVisible(true);
    }
    Dialog::StepRowWidgets& row(size_t block, size_t r) { return dialog->stepBlocks.at(block).rows.at(r); }
    void setRow(size_t block, size_t r, const char* tread, const char* riser, const char* count)
    {
        row(block, r).tread->setText(tread);
        row(block, r).riser->setText(riser);
        row(block, r).count->setText(count);
    }
    std::string rowText(size_t block, size_t r)
    {
        const auto& x = row(block, r);
        return std::string(x.tread->getText().c_str()) + "*" + x.riser->getText().c_str() + "*" + x.count->getText().c_str();
    }
    size_t shownRows(size_t block)
    {
        size_t n = 0;
        for (const auto& x : dialog->stepBlocks.at(block).rows)
            n += x.count->isVisible() ? 1 : 0;
        return n;
    }
};

TEST_F(StairSectionSteps, TheTableShowsTheSelectedStoreysFlights)
{
    ASSERT_EQ(dialog->stepBlocks.size(), 2u);
    EXPECT_TRUE(dialog->stepBlocks[1].background->isVisible());
    // 2.9 m in two flights of nine risers of 161.11 mm.
    EXPECT_EQ(rowText(0, 0), "260*161.11*9");
    EXPECT_EQ(std::string(dialog->stepBlocks[0].header->getText().c_str()), "梯板 ( 1 )  长*宽*高 2880*1430*1450");
    EXPECT_FALSE(row(0, 0).remove->isVisible()) << "a flight keeps at least one row";
    EXPECT_TRUE(dynamic_cast<CEGUI::RadioButton*>(w("mFlightCount_0"))->isSelected());
    // The row edits are one Tab group, in block and row order.
    ASSERT_EQ(dialog->tabGroups()[1].size(), 6u);
    EXPECT_EQ(dialog->tabGroups()[1][0], row(0, 0).tread);
    EXPECT_EQ(dialog->tabGroups()[1][5], row(1, 0).count);
}

TEST_F(StairSectionSteps, ARiserWithDecimalsIsReadAndAppliedToTheStorey)
{
    setRow(0, 0, "270", "162.5", "8");
    setRow(1, 0, "270", "162.5", "8");
    const auto table = dialog->readStepTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_FLOAT_EQ(table[0][0].height, 0.1625f);
    EXPECT_FLOAT_EQ(table[0][0].width, 0.27f);
    click("mApplyStepParm");
    const stairSetting& s = dialog->storeys[0].setting;
    ASSERT_EQ(s.steps.size(), 2u);
    EXPECT_EQ(s.steps[0][0].count, 8);
    EXPECT_NEAR(s.height, 2.6f, 1e-5f);
    EXPECT_EQ(text("mFloorHeight"), "2600");
    EXPECT_EQ(rowText(0, 0), "270*162.5*8");
}

TEST_F(StairSectionSteps, DeleteRemovesTheClickedRowEvenAfterAnInvalidOne)
{
    click("mStepComp_AddStepParm_button");
    click("mStepComp_AddStepParm_button");
    ASSERT_EQ(shownRows(0), 3u);
    EXPECT_EQ(rowText(0, 2), "260*161.11*1");
    // Row 1 is invalid (no riser); deleting row 2 deletes row 2, not the third valid row.
    setRow(0, 1, "260", "", "1");
    setRow(0, 2, "300", "150", "2");
    dialog->clickButton(row(0, 2).remove);
    ASSERT_EQ(shownRows(0), 2u);
    EXPECT_EQ(rowText(0, 0), "260*161.11*9");
    EXPECT_EQ(rowText(0, 1), "260**1") << "the invalid row stays until the table is applied";
    // Deleting the invalid row.
    click("mStepComp_AddStepParm_button");
    ASSERT_EQ(shownRows(0), 3u);
    dialog->clickButton(row(0, 1).remove);
    EXPECT_EQ(shownRows(0), 2u);
    EXPECT_EQ(rowText(0, 1), "260*161.11*1");
    // Nothing reached the setting.
    EXPECT_EQ(dialog->storeys[0].setting.steps[0].size(), 1u);
}

TEST_F(StairSectionSteps, RefusedAndInvalidTablesLeaveTheSetting)
{
    const stairSetting before = dialog->storeys[0].setting;
    // A flight without a valid row: nothing applied, the table rebuilt, the message.
    setRow(1, 0, "0", "150", "3");
    click("mApplyStepParm");
    EXPECT_TRUE(printed("踏步参数有误，请检查参数......", kConsoleError));
    EXPECT_TRUE(dialog->storeys[0].setting.equals(before));
    EXPECT_EQ(rowText(1, 0), "260*161.11*9");
    // A total rise beyond 8 m is refused silently.
    const size_t lines = console.entries().size();
    setRow(0, 0, "260", "200", "30");
    setRow(1, 0, "260", "200", "30");
    click("mApplyStepParm");
    EXPECT_TRUE(dialog->storeys[0].setting.equals(before));
    for (size_t i = lines; i < console.entries().size(); ++i)
        EXPECT_NE(console.entries()[i].level, kConsoleError) << console.entries()[i].text;
    // Unbounded digits read as no value.
    setRow(0, 0, "99999999999999999999999999", "150", "3");
    EXPECT_TRUE(dialog->readStepTable()[0].empty());
}

TEST_F(StairSectionSteps, FlightCountResetsEveryFlightAndSelectingAnotherStoreyApplies)
{
    setRow(0, 0, "280", "145", "10");
    setRow(1, 0, "280", "145", "10");
    // Leaving the storey applies its table.
    dialog->selectStorey(1);
    EXPECT_EQ(dialog->selectedStorey(), 1);
    EXPECT_EQ(dialog->storeys[0].setting.steps[0][0].count, 10);
    EXPECT_EQ(text("mLableFloorNmae"), "梯层设置：(2F)");
    // Three flights: uniform rows from the height, the typed rows are gone.
    dialog->selectStorey(0);
    choose("mFlightCount_1");
    dialog->optionSelected(w("mFlightCount_1"));
    const stairSetting& s = dialog->storeys[0].setting;
    EXPECT_EQ(s.flightCount, 3);
    ASSERT_EQ(s.steps.size(), 3u);
    // 2.9 m in three flights: six risers of 161.1 mm, the first tread kept.
    EXPECT_EQ(s.steps[0][0].count, 6);
    EXPECT_NEAR(s.steps[0][0].width, 0.28f, 1e-6f);
    EXPECT_EQ(shownRows(2), 1u);
    EXPECT_TRUE(dialog->stepBlocks[2].background->isVisible());
    choose("mFlightCount_0");
    dialog->optionSelected(w("mFlightCount_0"));
    EXPECT_FALSE(dialog->stepBlocks[2].background->isVisible());
}

}  // namespace
}  // namespace zel::stairsectiontest
