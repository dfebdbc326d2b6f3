// The Ningbo calculator without a display: the points of its bounds, the specified coefficients,
// the assembly-rate items and group colours on a small building worked out by hand, the typed
// counts and ratios of both forms, the precast volume share, and the ticks and texts through the
// project record (applied into a fresh calculator and into one that already holds other choices).
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include "RateFixture.h"
#include "dialogs/GUI_PlanDesign_Ningbo.h"
#include "model/RateCalculatorRecords.h"
#include "ui/DialogScopes.h"

namespace zel {
namespace {

using NB = GUI_PlanDesign_Ningbo;

class NingboCalculator : public ratetest::RateFixture {
protected:
    void SetUp() override
    {
        RateFixture::SetUp();
        nb = std::make_unique<NB>();
        ASSERT_NE(nb->assemblyForm(), nullptr);
        ASSERT_NE(nb->prefabForm(), nullptr);
        ASSERT_NE(nb->coefficientForm(), nullptr);
        for (CEGUI::Window* w : {nb->coefficientForm(), nb->assemblyForm(), nb->prefabForm()}) {
            mRoot->addChild(w);
            w->show();
        }
    }
    void TearDown() override
    {
        for (CEGUI::Window* w : {nb->coefficientForm(), nb->assemblyForm(), nb->prefabForm()})
            mRoot->removeChild(w);
        nb.reset();
        RateFixture::TearDown();
    }
    static std::string text(const CEGUI::Window* w) { return w ? std::string(w->getText().c_str()) : "<none>"; }
    static void type(CEGUI::Window* box, const char* t) { box->setText(t); }
    static void tick(CEGUI::Window* toggle, bool on) { setToggleSelected(toggle, on); }
    void tick(NB::Item item, bool on) { setToggleSelected(nb->toggle(item), on); }
    std::string label(NB::Item item) const { return text(nb->itemLabel(item)); }
    std::string row(NB::Item item) const { return text(nb->rowScoreLabel(item)); }
    static std::string colour(const CEGUI::Window* w)
    {
        const std::string rect = w->getProperty("NormalTextColour").c_str();
        const size_t at = rect.find("tl:");
        return at == std::string::npos ? rect : rect.substr(at + 3, 8);
    }
    void click(CEGUI::Window* button)
    {
        CEGUI::WindowEventArgs args(button);
        button->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
    }
    // Coefficient A and B and the reference area typed by hand.
    void coefficients(const char* a, const char* b, const char* area)
    {
        type(nb->coefficientWindow("StaticImage2/Editbox"), a);
        type(nb->coefficientWindow("StaticImage4/Editbox"), b);
        type(nb->coefficientWindow("Editbox"), area);
    }
    // On a floor of storey height 3 (beam height 0.5): a precast 1 x 1 column, precast beams of
    // 3 m², a cast slab area of 1 m², a precast stairwell (left out of the horizontal share), a
    // prefabricated kind-0 wall of 4 m inside a cast recognised wall (so not a vertical member of
    // its own) and a cast kind-0 wall of 1 m.
    static void furnish(FloorLayer& f)
    {
        rect(f, 1, 0, 0, 1, 1, true);
        rect(f, 3, 10, 0, 13, 1, true);
        rect(f, 4, 20, 0, 21, 1, false);
        rect(f, 4, 30, 0, 32, 2, true, 7);
        rect(f, 2, -1, 49.8f, 5, 50.2f, false);
        wall(f, 0, 4, 50, true);
        wall(f, 0, 1, 60, false);
    }
    FloorLayer& smallBuilding()
    {
        FloorLayer& f = addFloor(3.0f);
        furnish(f);
        return f;
    }

    std::unique_ptr<NB> nb;
};

TEST(NingboPoints, LinearAndThresholdBounds)
{
    struct Case {
        float ratio, r0, r1, p0, p1, points;
    } cases[] = {
        {0.35f, 0.35f, 0.8f, 20, 30, 20.0f}, {1.2f, 0.35f, 0.8f, 20, 30, 30.0f}, {0.3f, 0.35f, 0.8f, 20, 30, 0.0f},
        {0.75f, 0.7f, 0.9f, 5, 10, 6.25f},   {0.7f, 0.7f, 0.7f, 4, 4, 4.0f},     {0.69f, 0.7f, 0.7f, 4, 4, 0.0f},
        {0.5f, 0.3f, 0.7f, 2, 4, 3.0f},      {0.5f, 0.3f, 0.7f, 3, 5, 4.0f},     {30, 20, 40, 4, 6, 5.0f},
        {19.9f, 20, 40, 4, 6, 0.0f},         {45, 20, 40, 4, 6, 6.0f},           {0.7f, 0.5f, 0.7f, 1, 3, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        EXPECT_NEAR(ningboPoints(c.ratio, c.r0, c.r1, c.p0, c.p1), c.points, 1e-5f);
    }
    EXPECT_EQ(formatFixed(0.3142, 4), "0.3142");
    EXPECT_EQ(formatFixed(0.3, 2), "0.30");
}

TEST_F(NingboCalculator, EveryWindowIsFound)
{
    for (size_t i = 0; i < NB::kItemCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(nb->toggle(NB::Item(i)), nullptr);
        EXPECT_NE(nb->itemLabel(NB::Item(i)), nullptr);
        EXPECT_NE(nb->rowScoreLabel(NB::Item(i)), nullptr);
    }
    for (NB::Item i : {NB::kStairs, NB::kDryFloor, NB::kVerticalPipes, NB::kHorizontalPipes})
        EXPECT_NE(nb->itemBox(i), nullptr);
    EXPECT_NE(nb->stairTotalBox(), nullptr);
    for (int g = 0; g < 3; ++g)
        EXPECT_NE(nb->groupLabel(g), nullptr);
    EXPECT_NE(nb->assemblyTotalButton(), nullptr);
    EXPECT_NE(nb->assemblyTotalLabel(), nullptr);
    for (size_t k = 0; k < 9; ++k)
        EXPECT_NE(nb->kindToggle(k), nullptr);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NE(nb->bonusToggle(k), nullptr);
        EXPECT_NE(nb->bonusMark(k), nullptr);
    }
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NE(nb->structureOption(k), nullptr);
    for (CEGUI::Window* w : {nb->volumeRateLabel(), nb->volumeRateText(), nb->structureLabel(), nb->countToggle(),
                             nb->countBox(), nb->countLabel(), nb->valueToggle(), nb->valueBox(), nb->valueLabel(),
                             nb->fixedToggle(), nb->fixedLabel(), nb->bonusBox(0), nb->bonusBox(1),
                             nb->bonusSubtotalLabel(), nb->prefabTotalButton(), nb->prefabTotalLabel()})
        EXPECT_NE(w, nullptr);
    // The prefabrication-rate form's boxes wait for their ticks.
    for (CEGUI::Window* box : {nb->countBox(), nb->valueBox(), nb->bonusBox(0), nb->bonusBox(1)})
        EXPECT_TRUE(static_cast<CEGUI::Editbox*>(box)->isReadOnly());
}

TEST_F(NingboCalculator, SpecifiedCoefficientsFollowRowAndColumn)
{
    CEGUI::Window* aBox = nb->coefficientWindow("StaticImage2/Editbox");
    CEGUI::Window* bBox = nb->coefficientWindow("StaticImage4/Editbox");
    tick(nb->coefficientWindow("StaticImage/RadioButtonPlanTable2"), true);
    tick(nb->coefficientWindow("StaticImage2/RadioButtonPlanTable4"), true);
    EXPECT_EQ(text(aBox), "0.3507");
    tick(nb->coefficientWindow("StaticImage/RadioButtonPlanTable"), true);
    EXPECT_EQ(text(aBox), "0.3438");
    tick(nb->coefficientWindow("StaticImage2/RadioButtonPlanTable5"), true);
    EXPECT_EQ(text(aBox), "0.3330");
    tick(nb->coefficientWindow("StaticImage3/RadioButtonPlanTable"), true);
    tick(nb->coefficientWindow("StaticImage4/RadioButtonPlanTable5"), true);
    EXPECT_EQ(text(bBox), "0.30");
    tick(nb->coefficientWindow("StaticImage3/RadioButtonPlanTable2"), true);
    EXPECT_EQ(text(bBox), "0.33");
    // A typed value is used as typed until the block's buttons change again.
    FloorLayer& f = addFloor(3.0f);
    rect(f, 1, 0, 0, 1, 1, true);
    type(aBox, "0.5");
    type(bBox, "0.5");
    type(nb->coefficientWindow("Editbox"), "10");
    tick(NB::kVerticalPrefab, true);
    EXPECT_EQ(label(NB::kVerticalPrefab), "3.000/2.500=1.200");
    EXPECT_EQ(row(NB::kVerticalPrefab), "30.0");
    tick(nb->coefficientWindow("StaticImage4/RadioButtonPlanTable3"), true);
    EXPECT_EQ(text(bBox), "0.28");
}

TEST_F(NingboCalculator, MainStructureScoresTheModel)
{
    smallBuilding();
    coefficients("0.5", "0.4", "20");  // whole 4 against the column's 3
    for (NB::Item i : {NB::kVerticalPrefab, NB::kVerticalMould, NB::kVerticalRebar})
        tick(i, true);
    EXPECT_EQ(label(NB::kVerticalPrefab), "3.000/4.000=0.750");
    EXPECT_NEAR(nb->itemScore(NB::kVerticalPrefab), 28.8889f, 1e-3f);
    EXPECT_NEAR(nb->itemScore(NB::kVerticalMould), 6.25f, 1e-4f);
    EXPECT_FLOAT_EQ(nb->itemScore(NB::kVerticalRebar), 4.0f);
    EXPECT_EQ(row(NB::kVerticalPrefab), "39.1");
    EXPECT_EQ(colour(nb->groupLabel(0)), NB::kReachedColour);
    // Beams 3 of 3 + 1 m² by plan area; the stairwell is left out.
    tick(NB::kHorizontalPrefab, true);
    EXPECT_EQ(label(NB::kHorizontalPrefab), "3.000 / 4.000 = 0.750");
    EXPECT_FLOAT_EQ(nb->q1bScore(), 15.0f);
    EXPECT_EQ(row(NB::kHorizontalPrefab), "15.0");
    // Unticking empties the item and takes its points out of the row.
    tick(NB::kVerticalPrefab, false);
    EXPECT_EQ(label(NB::kVerticalPrefab), "_");
    EXPECT_FLOAT_EQ(nb->q1Score(), 10.25f);
    tick(NB::kVerticalMould, false);
    tick(NB::kHorizontalPrefab, false);
    EXPECT_EQ(colour(nb->groupLabel(0)), NB::kMissedColour);
}

TEST_F(NingboCalculator, StairFlights)
{
    CEGUI::Window* precast = nb->itemBox(NB::kStairs);
    CEGUI::Window* all = nb->stairTotalBox();
    EXPECT_TRUE(static_cast<CEGUI::Editbox*>(precast)->isReadOnly());
    tick(NB::kStairs, true);
    EXPECT_FALSE(static_cast<CEGUI::Editbox*>(precast)->isReadOnly());
    EXPECT_EQ(text(precast), "");
    EXPECT_EQ(text(all), "");
    struct Case {
        const char *precast, *all, *label;
        float score;
    } cases[] = {{"3", "4", "0.750000", 4.0f}, {"", "4", "0.000000", 0.0f}, {"", "", "_", 0.0f},
                 {"4", "4", "1.000000", 5.0f}, {"x", "4", "0.000000", 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.precast) + "/" + c.all);
        type(precast, c.precast);
        type(all, c.all);
        EXPECT_EQ(label(NB::kStairs), c.label);
        EXPECT_FLOAT_EQ(nb->itemScore(NB::kStairs), c.score);
    }
    // At 5 points: unticking leaves only the horizontal members in the row.
    type(precast, "4");
    EXPECT_FLOAT_EQ(nb->q1bScore(), 5.0f);
    tick(NB::kStairs, false);
    EXPECT_FLOAT_EQ(nb->q1bScore(), 0.0f);
    EXPECT_EQ(label(NB::kStairs), "_");
    EXPECT_EQ(text(precast), "预制梯道");
    EXPECT_EQ(text(all), "总梯道");
    EXPECT_TRUE(static_cast<CEGUI::Editbox*>(all)->isReadOnly());
}

TEST_F(NingboCalculator, WallItemsAndGroupColour)
{
    // No walls: a zero ratio with its text, no points.
    FloorLayer& f = addFloor(3.0f);
    tick(NB::kWall0, true);
    EXPECT_EQ(label(NB::kWall0), "0.000/0.000=0.000");
    EXPECT_FLOAT_EQ(nb->itemScore(NB::kWall0), 0.0f);
    tick(NB::kWall0, false);
    furnish(f);  // kind-0 faces 10 of 12.5
    tick(NB::kWall0, true);
    EXPECT_EQ(label(NB::kWall0), "10.000/12.500=0.800");
    EXPECT_EQ(row(NB::kWall0), "5.0");
    EXPECT_EQ(colour(nb->groupLabel(1)), NB::kMissedColour);
    tick(NB::kWall1, true);
    EXPECT_EQ(row(NB::kWall0), "10.0");
    EXPECT_EQ(colour(nb->groupLabel(1)), NB::kReachedColour);
    // Cast interior share of no interior walls: nothing.
    tick(NB::kWall6, true);
    EXPECT_EQ(row(NB::kWall6), "0.0");
}

TEST_F(NingboCalculator, FinishItems)
{
    FloorLayer& f = addFloor(3.0f);
    tick(NB::kFinish4, true);
    EXPECT_EQ(row(NB::kFinish4), "4");
    EXPECT_EQ(label(NB::kFinish4), "4");
    tick(NB::kFinish6, true);
    EXPECT_FALSE(isToggleSelected(nb->toggle(NB::kFinish4)));
    EXPECT_EQ(label(NB::kFinish4), "_");
    EXPECT_EQ(row(NB::kFinish6), "6");
    EXPECT_EQ(colour(nb->groupLabel(2)), NB::kReachedColour);
    tick(NB::kFinish6, false);
    EXPECT_EQ(row(NB::kFinish6), "_");

    // Typed ratios: the box opens with the tick, the label copies it, points by the bounds.
    CEGUI::Window* dry = nb->itemBox(NB::kDryFloor);
    EXPECT_TRUE(static_cast<CEGUI::Editbox*>(dry)->isReadOnly());
    tick(NB::kDryFloor, true);
    EXPECT_FALSE(static_cast<CEGUI::Editbox*>(dry)->isReadOnly());
    struct Case {
        const char* typed;
        const char* row;
    } dryCases[] = {{"0.7", "6.0"}, {"0.69", "0.0"}, {"abc", "0.0"}, {"", "0.0"}, {"0.9", "6.0"}};
    for (const Case& c : dryCases) {
        SCOPED_TRACE(c.typed);
        type(dry, c.typed);
        EXPECT_EQ(label(NB::kDryFloor), c.typed);
        EXPECT_EQ(row(NB::kDryFloor), c.row);
    }
    tick(NB::kDryFloor, false);
    EXPECT_EQ(text(dry), "");
    EXPECT_EQ(label(NB::kDryFloor), "");
    EXPECT_EQ(row(NB::kDryFloor), "0.0");

    // Five points short of six are red, six black.
    tick(NB::kVerticalPipes, true);
    tick(NB::kHorizontalPipes, true);
    type(nb->itemBox(NB::kVerticalPipes), "0.7");
    type(nb->itemBox(NB::kHorizontalPipes), "0.69");
    EXPECT_EQ(row(NB::kVerticalPipes), "5.9");
    EXPECT_EQ(colour(nb->groupLabel(2)), NB::kMissedColour);
    type(nb->itemBox(NB::kHorizontalPipes), "0.7");
    EXPECT_EQ(row(NB::kVerticalPipes), "6.0");
    EXPECT_EQ(colour(nb->groupLabel(2)), NB::kReachedColour);

    // Kitchens: the surface of integrated rooms; unticking takes the points out of the total.
    rect(f, 4, 0, 0, 2, 2, false, 5);  // a dry integrated kitchen: all of its surface
    tick(NB::kKitchens, true);
    EXPECT_EQ(row(NB::kKitchens), "6.0");
    click(nb->assemblyTotalButton());
    EXPECT_EQ(text(nb->assemblyTotalLabel()), "12.0");
    tick(NB::kKitchens, false);
    EXPECT_EQ(row(NB::kKitchens), "0.0");
    click(nb->assemblyTotalButton());
    EXPECT_EQ(text(nb->assemblyTotalLabel()), "6.0");
}

// A state set while the calculator is updating its own widgets: the next change of the user's
// reads the toggle itself, and the record holds what the widgets show.
TEST_F(NingboCalculator, TicksAreTheWidgetStates)
{
    smallBuilding();
    {
        restoreUpdatingFlag scope(nb->updating);
        tick(NB::kWall0, true);
        tick(nb->structureOption(1), true);
    }
    EXPECT_EQ(label(NB::kWall0), "_");  // no handler ran
    NingboRecord r;
    nb->storeChoices(r);
    EXPECT_TRUE(r.pairTicks[1]);
    EXPECT_TRUE(r.structureOptions[1]);
    tick(NB::kWall0, false);
    EXPECT_EQ(label(NB::kWall0), "_");
    EXPECT_FLOAT_EQ(nb->itemScore(NB::kWall0), 0.0f);
    tick(NB::kWall0, true);
    EXPECT_EQ(row(NB::kWall0), "5.0");
    nb->storeChoices(r);
    EXPECT_TRUE(r.pairTicks[1]);
    // A user's choice counts as a change of the project.
    const int32_t before = undo->changeCounter;
    tick(NB::kWall1, true);
    EXPECT_GT(undo->changeCounter, before);
}

TEST_F(NingboCalculator, BonusItems)
{
    addFloor(3.0f);
    // Structural options: one at a time.
    tick(nb->structureOption(1), true);
    EXPECT_EQ(text(nb->structureLabel()), "4");
    tick(nb->structureOption(0), true);
    EXPECT_FALSE(isToggleSelected(nb->structureOption(1)));
    EXPECT_EQ(text(nb->structureLabel()), "6");
    EXPECT_FLOAT_EQ(nb->structureOptionScore(), 6.0f);
    tick(nb->structureOption(0), false);
    EXPECT_EQ(text(nb->structureLabel()), "_");
    EXPECT_FLOAT_EQ(nb->structureOptionScore(), 0.0f);

    tick(nb->countToggle(), true);
    EXPECT_FALSE(static_cast<CEGUI::Editbox*>(nb->countBox())->isReadOnly());
    struct Count {
        const char* typed;
        const char* points;
    } counts[] = {{"7", "4"}, {"12", "4"}, {"5", "3"}, {"6", "3"}, {"4", "2"}, {"1", "2"},
                  {"0", "_"}, {"-3", "_"}, {"x", "_"}, {"2.5", "_"}};
    for (const Count& c : counts) {
        SCOPED_TRACE(c.typed);
        type(nb->countBox(), c.typed);
        EXPECT_EQ(text(nb->countLabel()), c.points);
    }
    type(nb->countBox(), "7");
    tick(nb->countToggle(), false);
    EXPECT_EQ(text(nb->countBox()), "");
    EXPECT_EQ(text(nb->countLabel()), "_");
    EXPECT_TRUE(static_cast<CEGUI::Editbox*>(nb->countBox())->isReadOnly());

    tick(nb->valueToggle(), true);
    struct Value {
        const char* typed;
        const char* points;
    } values[] = {{"30", "5.0"}, {"19.9", "0.0"}, {"45", "6.0"}, {"20", "4.0"}, {"nope", "0.0"}};
    for (const Value& v : values) {
        SCOPED_TRACE(v.typed);
        type(nb->valueBox(), v.typed);
        EXPECT_EQ(text(nb->valueLabel()), v.points);
    }

    tick(nb->fixedToggle(), true);
    EXPECT_EQ(text(nb->fixedLabel()), "6");

    // Typed standardisation ratios: copied to their marks, points from 2 at 0.3 to 4 at 0.7.
    tick(nb->bonusToggle(2), true);
    type(nb->bonusBox(0), "0.5");
    EXPECT_EQ(text(nb->bonusMark(2)), "0.5");
    EXPECT_EQ(text(nb->bonusSubtotalLabel()), "3.0");
    tick(nb->bonusToggle(3), true);
    type(nb->bonusBox(1), "0.8");
    EXPECT_EQ(text(nb->bonusSubtotalLabel()), "7.0");
    tick(nb->bonusToggle(2), false);
    EXPECT_EQ(text(nb->bonusBox(0)), "");
    EXPECT_EQ(text(nb->bonusSubtotalLabel()), "4.0");

    // Total: the same on a second click; a model bonus item raises the subtotal by its points.
    tick(nb->structureOption(2), true);
    type(nb->valueBox(), "30");
    click(nb->prefabTotalButton());
    EXPECT_EQ(text(nb->prefabTotalLabel()), "17.0");  // 2 + 5 + 0 + 6 + 4 + 0
    click(nb->prefabTotalButton());
    EXPECT_EQ(text(nb->prefabTotalLabel()), "17.0");
}

TEST_F(NingboCalculator, WallStandardisationFromTheModel)
{
    FloorLayer& f = addFloor(3.0f);
    wall(f, 0, 4, 0, true);
    wall(f, 0, 4, 2, true);
    wall(f, 1, 2, 4, true);
    tick(nb->bonusToggle(1), true);
    EXPECT_EQ(text(nb->bonusMark(1)), "2.500/2.500=1.000");
    EXPECT_EQ(text(nb->bonusSubtotalLabel()), "5.0");
    tick(nb->bonusToggle(1), false);
    EXPECT_EQ(text(nb->bonusMark(1)), "_");
    EXPECT_EQ(text(nb->bonusSubtotalLabel()), "0.0");
}

TEST_F(NingboCalculator, PrecastVolumeShare)
{
    // No reference area and no walls: the share is 0.
    FloorLayer& f = addFloor(3.0f);
    tick(nb->kindToggle(0), true);
    EXPECT_EQ(text(nb->volumeRateLabel()), "0.0");
    furnish(f);
    coefficients("0.5", "0.4", "20");  // 10 m³ estimated, plus the prefabricated kind-0 wall of 2.5 m³
    tick(nb->kindToggle(0), false);
    tick(nb->kindToggle(0), true);     // the column: 1 m² x 2.5
    EXPECT_EQ(text(nb->volumeRateText()), "2.500/12.500=0.200");
    EXPECT_EQ(text(nb->volumeRateLabel()), "20.0");
    tick(nb->kindToggle(7), true);     // the kind-0 wall as well
    EXPECT_EQ(text(nb->volumeRateLabel()), "40.0");
    // The wall factor 0.9 weighs the wall's share of the whole.
    tick(nb->coefficientWindow("RadioButtonPlanTable2"), true);
    click(nb->prefabTotalButton());
    EXPECT_EQ(text(nb->volumeRateText()), "5.000/12.250=0.408");
    // The two further kinds count for nothing.
    tick(nb->kindToggle(5), true);
    tick(nb->kindToggle(6), true);
    EXPECT_EQ(text(nb->volumeRateText()), "5.000/12.250=0.408");
    EXPECT_EQ(text(nb->prefabTotalLabel()), "40.8");
}

TEST_F(NingboCalculator, ChoicesThroughTheRecordScoreTheModel)
{
    smallBuilding();
    coefficients("0.5", "0.4", "20");
    tick(NB::kVerticalPrefab, true);
    tick(NB::kWall0, true);
    tick(NB::kStairs, true);
    type(nb->itemBox(NB::kStairs), "3");
    type(nb->stairTotalBox(), "4");
    tick(NB::kDryFloor, true);
    type(nb->itemBox(NB::kDryFloor), "0.8");
    tick(nb->kindToggle(0), true);
    tick(nb->structureOption(1), true);
    tick(nb->countToggle(), true);
    type(nb->countBox(), "5");
    tick(nb->bonusToggle(2), true);
    type(nb->bonusBox(0), "0.5");
    tick(nb->bonusToggle(3), true);
    type(nb->bonusBox(1), "0.7");
    NingboRecord saved;
    nb->storeChoices(saved);
    EXPECT_EQ(saved.referenceArea, "20");
    EXPECT_EQ(saved.precastStairText, "3");
    EXPECT_EQ(saved.precastStairTextAgain, "3");
    EXPECT_EQ(saved.stairText, "4");
    EXPECT_TRUE(saved.countItem);
    EXPECT_EQ(saved.bonusText, "0.7");

    // Into a fresh calculator: toggles, boxes and every score from the model.
    auto fresh = std::make_unique<NB>();
    type(fresh->coefficientWindow("StaticImage2/Editbox"), "0.5");
    type(fresh->coefficientWindow("StaticImage4/Editbox"), "0.4");
    const int32_t before = undo->changeCounter;
    fresh->applyChoices(saved);
    EXPECT_EQ(undo->changeCounter, before);
    EXPECT_TRUE(isToggleSelected(fresh->toggle(NB::kVerticalPrefab)));
    EXPECT_EQ(text(fresh->itemLabel(NB::kVerticalPrefab)), "3.000/4.000=0.750");
    EXPECT_NEAR(fresh->itemScore(NB::kVerticalPrefab), 28.8889f, 1e-3f);
    EXPECT_EQ(text(fresh->rowScoreLabel(NB::kWall0)), "5.0");
    EXPECT_EQ(text(fresh->itemLabel(NB::kStairs)), "0.750000");
    EXPECT_EQ(text(fresh->stairTotalBox()), "4");
    EXPECT_EQ(text(fresh->rowScoreLabel(NB::kDryFloor)), "6.0");
    EXPECT_EQ(text(fresh->assemblyTotalLabel()), "43.9");  // 28.89 + 4 + 5 + 6
    EXPECT_EQ(text(fresh->volumeRateLabel()), "20.0");
    EXPECT_EQ(text(fresh->structureLabel()), "4");
    EXPECT_EQ(text(fresh->countLabel()), "3");
    // The first typed standardisation ratio is not kept: its box is empty, its tick restored.
    EXPECT_TRUE(isToggleSelected(fresh->bonusToggle(2)));
    EXPECT_EQ(text(fresh->bonusBox(0)), "");
    EXPECT_EQ(text(fresh->bonusSubtotalLabel()), "4.0");
    // 4 + 3 + 0 (value) + 0 (fixed) + 4 + 20
    EXPECT_EQ(text(fresh->prefabTotalLabel()), "31.0");
    NingboRecord back;
    fresh->storeChoices(back);
    EXPECT_EQ(back.pairTicks, saved.pairTicks);
    EXPECT_EQ(back.optionTicks, saved.optionTicks);
    EXPECT_EQ(back.memberKinds, saved.memberKinds);
    EXPECT_EQ(back.structureOptions, saved.structureOptions);
    EXPECT_EQ(back.bonusItems, saved.bonusItems);
    EXPECT_EQ(back.stairText, saved.stairText);

    // Into the running calculator whose toggles already hold the states: scored again all the
    // same, and what the record does not tick is unticked.
    tick(NB::kWall1, true);
    nb->itemLabel(NB::kVerticalPrefab)->setText("");
    nb->applyChoices(saved);
    EXPECT_EQ(label(NB::kVerticalPrefab), "3.000/4.000=0.750");
    EXPECT_FALSE(isToggleSelected(nb->toggle(NB::kWall1)));
    EXPECT_EQ(label(NB::kWall1), "_");
    EXPECT_EQ(row(NB::kWall0), "5.0");
}

// A file from before the stair texts: its record keeps the texts the calculator showed, the
// unticked hints; the stair tick it holds opens the boxes empty, and the count item stays unticked.
TEST_F(NingboCalculator, RecordWithoutStairTexts)
{
    addFloor(3.0f);
    NingboRecord r;
    nb->storeChoices(r);
    EXPECT_EQ(r.precastStairText, "预制梯道");
    EXPECT_EQ(r.stairText, "总梯道");
    r.pairTicks[6] = true;  // the stair item
    nb->applyChoices(r);
    EXPECT_TRUE(isToggleSelected(nb->toggle(NB::kStairs)));
    EXPECT_EQ(text(nb->itemBox(NB::kStairs)), "");
    EXPECT_EQ(text(nb->stairTotalBox()), "");
    EXPECT_FALSE(static_cast<CEGUI::Editbox*>(nb->stairTotalBox())->isReadOnly());
    EXPECT_EQ(label(NB::kStairs), "_");
    EXPECT_FALSE(isToggleSelected(nb->countToggle()));
    // Unticked in the record: the hints again, boxes closed.
    r.pairTicks[6] = false;
    nb->applyChoices(r);
    EXPECT_EQ(text(nb->itemBox(NB::kStairs)), "预制梯道");
    EXPECT_TRUE(static_cast<CEGUI::Editbox*>(nb->itemBox(NB::kStairs))->isReadOnly());
}

// Stored states that cannot stand together come back as when they are set in turn: the later
// fixed finish option, the last structural option.
TEST_F(NingboCalculator, RecordWithConflictingChoices)
{
    addFloor(3.0f);
    NingboRecord r;
    nb->storeChoices(r);
    r.pairTicks[3] = r.pairTicks[9] = true;  // both fixed finish options
    r.structureOptions = {true, false, true};
    nb->applyChoices(r);
    EXPECT_FALSE(isToggleSelected(nb->toggle(NB::kFinish4)));
    EXPECT_TRUE(isToggleSelected(nb->toggle(NB::kFinish6)));
    EXPECT_EQ(row(NB::kFinish6), "6");
    EXPECT_FALSE(isToggleSelected(nb->structureOption(0)));
    EXPECT_TRUE(isToggleSelected(nb->structureOption(2)));
    EXPECT_EQ(text(nb->structureLabel()), "2");
}

}  // namespace
}  // namespace zel
