// The Zhejiang calculator without a display: item scoring by its bounds and colours, the ratios
// of a small building worked out by hand, the exclusive finish items, the typed fitting ratios,
// and the check states through the project record.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include "RateFixture.h"
#include "dialogs/GUI_PlaneDesign_ZJ.h"
#include "model/RateCalculatorRecords.h"
#include "ui/DialogScopes.h"

namespace zel {
namespace {

class ZhejiangCalculator : public ratetest::RateFixture {
protected:
    void SetUp() override
    {
        RateFixture::SetUp();
        zj = std::make_unique<GUI_PlaneDesign_ZJ>();
        ASSERT_NE(zj->rootWindow(), nullptr);
        mRoot->addChild(zj->rootWindow());
        zj->rootWindow()->show();
    }
    void TearDown() override
    {
        zj.reset();
        RateFixture::TearDown();
    }
    void tick(size_t item, bool on) { setToggleSelected(zj->item(item).toggle, on); }
    bool ticked(size_t item) const { return isToggleSelected(zj->item(item).toggle); }
    std::string ratioText(size_t item) const { return zj->item(item).ratioLabel->getText().c_str(); }
    std::string scoreText(size_t item) const { return zj->item(item).scoreLabel->getText().c_str(); }
    // The score label's text colour as the toolkit gives it back ("tl:AARRGGBB tr:..."), reduced
    // to its first corner.
    std::string colour(size_t item) const
    {
        const std::string rect = zj->item(item).scoreLabel->getProperty("NormalTextColour").c_str();
        const size_t at = rect.find("tl:");
        return at == std::string::npos ? rect : rect.substr(at + 3, 8);
    }
    void type(size_t item, const char* text)
    {
        CEGUI::Window* box = zj->item(item).editBox;
        box->setText(text);
        CEGUI::WindowEventArgs args(box);
        box->fireEvent(CEGUI::Editbox::EventTextAccepted, args, CEGUI::Editbox::EventNamespace);
    }
    void calculate()
    {
        CEGUI::WindowEventArgs args(zj->calculateButton());
        zj->calculateButton()->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
    }

    std::unique_ptr<GUI_PlaneDesign_ZJ> zj;
};

TEST_F(ZhejiangCalculator, EveryItemIsFoundInTheLayout)
{
    for (size_t i = 0; i < GUI_PlaneDesign_ZJ::kItemCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(zj->item(i).toggle, nullptr);
        EXPECT_NE(zj->item(i).ratioLabel, nullptr);
        EXPECT_NE(zj->item(i).scoreLabel, nullptr);
        EXPECT_EQ(zj->item(i).editBox != nullptr, i >= 11);
        if (zj->item(i).editBox)
            EXPECT_FALSE(zj->item(i).editBox->isVisible());
    }
    for (int g = 0; g < 3; ++g)
        EXPECT_NE(zj->subtotalLabel(g), nullptr);
    EXPECT_NE(zj->totalLabel(), nullptr);
}

TEST_F(ZhejiangCalculator, ScoresFollowTheBounds)
{
    struct Case {
        size_t item;
        float ratio;
        const char* score;
        bool reached;
    } cases[] = {
        {0, 0.5f, "23.33", true},  {0, 0.9f, "30.00", true},  {0, 0.35f, "20.00", true},
        {0, 0.3f, "0.00", false},  {2, 0.7f, "4.00", true},   {2, 0.95f, "4.00", true},
        {2, 0.69f, "0.00", false}, {11, 0.01f, "6.00", true}, {11, 1.0f, "6.00", true},
        {6, 0.8f, "3.50", true},   {7, 0.65f, "2.10", true},  {1, 2.0f, "10.00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " at " << c.ratio);
        const ScoreItem& item = zj->item(c.item);
        EXPECT_EQ(formatScore(item.score(c.ratio)), c.score);
        EXPECT_EQ(colour(c.item), c.reached ? "FF000000" : "FFF0141E");
    }
}

TEST_F(ZhejiangCalculator, VerticalItemScoresTheLoadedColumns)
{
    FloorLayer& f = addFloor(3.0f);
    rect(f, 1, 0, 0, 1, 1, true);
    auto castInPlace = rect(f, 1, 5, 5, 6, 6, false);
    const int32_t changes = undo->changeCounter;
    tick(0, true);
    EXPECT_EQ(undo->changeCounter, changes + 1);  // no undo record, but the project changed
    EXPECT_EQ(ratioText(0), "3.000 / 6.000 = 0.500");
    EXPECT_EQ(scoreText(0), "23.33");
    EXPECT_EQ(std::string(zj->subtotalLabel(0)->getText().c_str()), "23.33");
    EXPECT_EQ(std::string(zj->totalLabel()->getText().c_str()), "23.33");
    // Items 1 and 2 are unticked: empty.
    EXPECT_EQ(ratioText(1), "");
    EXPECT_EQ(scoreText(1), "");

    // The precast state is the model object's, as the user sets it.
    castInPlace->getModel()->layerColours = 1;
    tick(2, true);
    EXPECT_EQ(scoreText(0), "30.00");
    EXPECT_EQ(scoreText(2), "4.00");
    EXPECT_EQ(std::string(zj->totalLabel()->getText().c_str()), "34.00");
    // The second click of "calculate" without other changes gives the same.
    calculate();
    calculate();
    EXPECT_EQ(std::string(zj->totalLabel()->getText().c_str()), "34.00");
}

TEST_F(ZhejiangCalculator, WallItemsWithoutWallsAndWithThem)
{
    addFloor(3.0f);
    tick(4, true);
    tick(8, true);
    EXPECT_EQ(ratioText(4), "0.000/0.000=0.000");
    EXPECT_EQ(scoreText(4), "0.00");
    EXPECT_EQ(colour(4), "FFF0141E");

    FloorLayer& f = addFloor(3.0f);  // H - h = 2.5
    wall(f, 0, 4, 0, true);
    wall(f, 0, 1, 10, false);
    wall(f, 2, 2, 20, true);
    wall(f, 2, 2, 30, false);
    calculate();
    EXPECT_EQ(ratioText(4), "10.000/12.500=0.800");
    EXPECT_EQ(scoreText(4), "5.00");
    EXPECT_EQ(ratioText(8), "5.000/10.000=0.500");
    EXPECT_EQ(scoreText(8), "5.00");
    EXPECT_EQ(std::string(zj->subtotalLabel(1)->getText().c_str()), "10.00");
}

TEST_F(ZhejiangCalculator, FinishItemsExcludeEachOther)
{
    tick(5, true);
    tick(6, true);
    EXPECT_FALSE(ticked(5));
    EXPECT_TRUE(ticked(6));
    tick(7, true);
    EXPECT_FALSE(ticked(6));
    tick(7, false);
    EXPECT_FALSE(ticked(5) || ticked(6) || ticked(7));
    tick(9, true);
    tick(10, true);
    EXPECT_FALSE(ticked(9));
    EXPECT_TRUE(ticked(10));
}

TEST_F(ZhejiangCalculator, TypedFittingRatios)
{
    addFloor(3.0f);
    CEGUI::Window* box = zj->item(11).editBox;
    tick(11, true);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(scoreText(11), "");  // empty box: nothing scored yet
    type(11, "0.5");
    EXPECT_EQ(scoreText(11), "6.00");
    EXPECT_EQ(std::string(zj->subtotalLabel(2)->getText().c_str()), "6.00");
    // Out of (0, 1]: the box is emptied, nothing is added, the score label keeps its text.
    type(11, "1.5");
    EXPECT_EQ(std::string(box->getText().c_str()), "");
    EXPECT_EQ(scoreText(11), "6.00");
    EXPECT_EQ(std::string(zj->subtotalLabel(2)->getText().c_str()), "0.00");
    // Not a number: emptied without a recalculation.
    type(11, "0.5");
    type(11, "abc");
    EXPECT_EQ(std::string(box->getText().c_str()), "");
    EXPECT_EQ(std::string(zj->subtotalLabel(2)->getText().c_str()), "6.00");
    // Unticking hides and empties the box; ticking again shows it empty and scores nothing.
    type(11, "0.5");
    tick(11, false);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(std::string(box->getText().c_str()), "");
    tick(11, true);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(std::string(zj->subtotalLabel(2)->getText().c_str()), "0.00");
}

TEST_F(ZhejiangCalculator, ChoicesThroughTheRecord)
{
    FloorLayer& f = addFloor(3.0f);
    rect(f, 1, 0, 0, 1, 1, true);
    ZhejiangRecord record;
    record.items[0] = record.items[13] = true;
    const int32_t changes = undo->changeCounter;
    zj->applyChoices(record);
    EXPECT_EQ(undo->changeCounter, changes);  // a load is no change of the user's
    EXPECT_TRUE(ticked(0));
    EXPECT_TRUE(ticked(13));
    EXPECT_FALSE(ticked(1));
    EXPECT_EQ(scoreText(0), "30.00");
    // Applied again with the toggles already in that state: still scored from the model.
    zj->item(0).scoreLabel->setText("");
    zj->applyChoices(record);
    EXPECT_EQ(scoreText(0), "30.00");
    ZhejiangRecord back;
    zj->storeChoices(back);
    EXPECT_EQ(back, record);
}

}  // namespace
}  // namespace zel
