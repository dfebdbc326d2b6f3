// The stair object: step layout and validated setters of its setting, regeneration of landings
// and flights, settings changes, edits, queries and identity of its flights.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "catalogue/ComponentNumbering.h"
#include "foundation/LogBase.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/UndoStack.h"
#include "stair/LiftPoint.h"
#include "stair/LiftRing.h"
#include "stair/Stair.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"
#include "stair/subStariPlatform.h"

using namespace zel;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Collects printed messages in lines so a test can count and search them. The test that uses it
// only constructs it; no registration call follows, so the object must be alive before the code
// whose messages are wanted runs.
class ConsoleLog : public LogBase {
public:
    bool isVisible() const override { return true; }
    void show() override {}
    void hide() override {}
    void setProgress(float) override {}
    // Keeps the text only and drops the other two arguments, so a test can't tell messages apart
    // by them.
    void print(const std::string& text, int, const std::string&) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

// The stair of the stair dialog's defaults with the height given (two flights).
std::shared_ptr<Stair> stairOfFlights(float height = 3.0f, int flights = 2, int pieces = 1)
{
    auto stair = makeObject<Stair>();
    // A working copy: edits to it reach the stair only through applySetting.
    stairSetting s = stair->getSetting();
    s.flightCount = flights;
    s.cutFlightNum = pieces;
    // The flight count goes in before the height because setTotalHeight divides the rise into
    // steps for the flights. The call refuses a height equal to the stored one, so passing the
    // setting's default height here would fail the expectation.
    EXPECT_TRUE(s.setTotalHeight(height));
    stair->applySetting(s);
    return stair;
}

// Shoelace formula over x and y, ignoring z. The absolute value makes the winding direction
// irrelevant, and the sum runs in double to limit cancellation between the products. An empty list
// gives 0.
float profileArea(const std::vector<Vector3>& points)
{
    double a = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector3& p = points[i];
        // The modulo closes the polygon: the last point pairs with the first, so callers must not
        // repeat the first point.
        const Vector3& q = points[(i + 1) % points.size()];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return float(std::abs(a) / 2);
}

// Counts removed parts too: after a cut is undone below, this number stays the same while
// collectFlights(false) drops from 4 to 2.
size_t childCount(const Stair& stair)
{
    return stair.getChildren().size();
}

}  // namespace

// ---- Setting: steps, outline, setters --------------------------------------------------------------

TEST(StairSetting, DefaultStairInClosedForm)
{
    auto stair = stairOfFlights(3.0f);
    const stairSetting& s = stair->getSetting();
    ASSERT_EQ(s.steps.size(), 2u);
    EXPECT_EQ(s.steps[0], (StepCompList{{0.26f, 0.15f, 10}}));
    const std::vector<Vector2> outline = s.buildFlightOutline(0, false);
    // The underside runs from the foot at floor level to the top landing's surface. The length
    // 3.14 is 0.4 + 9 x 0.26 + 0.4, since the tenth tread belongs to the top landing. The soffit
    // lies 0.12 square to the pitch, which is 0.1385 measured vertically, so it meets the seat's
    // underside at y = -0.18 where x = 0.4 - (0.18 - 0.1385) / (0.15 / 0.26) = 0.3281. The upper
    // bend lies 2.6 further along and 1.5 higher.
    const Vector2 expected[] = {{0, 0}, {0, -0.18f}, {0.3281f, -0.18f}, {2.9281f, 1.32f}, {3.14f, 1.32f}, {3.14f, 1.5f}};
    ASSERT_EQ(outline.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(outline[size_t(k)].x, expected[k].x, 1e-4f) << k;
        EXPECT_NEAR(outline[size_t(k)].y, expected[k].y, 1e-4f) << k;
    }
    // Area under the steps, 0.26 x 0.15 x 45 + 0.4 x 1.5 = 2.355, less the area under the soffit
    // line, 1.7026.
    EXPECT_NEAR(profileArea(s.buildFlightProfile(0, true, nullptr)), 0.6524f, 1e-4f);
    const auto flights = stair->collectFlights(true);
    ASSERT_EQ(flights.size(), 2u);
    // Flights stand 0.02 off both long walls of a 3 m stairwell, so two widths of 1.43 leave 0.1
    // between them.
    EXPECT_NEAR(flights[0]->flightWidth(), 1.43f, 1e-6f);
    // Without the top block's extension over the stairwell gap.
    flights[0]->setSideExtensionFlags(0);
    flights[0]->regenerate();
    // Profile area times width, 0.6524 x 1.43 = 0.9329. The product holds only while the flight
    // has the same section across its whole width, hence the cleared extension flags.
    EXPECT_NEAR(flights[0]->concreteVolume, 0.9329f, 1e-3f);
    EXPECT_NEAR(flights[0]->getVolume(), flights[0]->concreteVolume, 0);

    stairSetting lower = s;
    ASSERT_TRUE(lower.setTotalHeight(2.9f));
    // Each flight now rises 1.45 m. Nine steps of 0.16111 are chosen although ten of 0.145 would
    // also fit the rise.
    EXPECT_EQ(lower.steps[0][0].count, 9);
    EXPECT_NEAR(lower.steps[0][0].height, 0.16111f, 1e-5f);
}

// Two flights share 0.2 m, so each rises 0.1, less than one usual step. The division must still
// give one step, because a count of zero would leave nothing to divide the rise by. The height is
// written directly here, so rebuildDefaultSteps has to be called by hand.
TEST(StairSetting, DefaultDivisionKeepsOneStepOnLowFlights)
{
    stairSetting s;
    s.height = 0.2f;
    s.rebuildDefaultSteps();
    ASSERT_EQ(s.steps.size(), 2u);
    EXPECT_EQ(s.steps[0][0].count, 1);
    EXPECT_FLOAT_EQ(s.steps[0][0].height, 0.1f);
}

// Every case starts from a fresh 3 m setting, so none depends on another. The bounds are tested
// just inside and just outside, and a refused call must leave the setting as it was.
TEST(StairSetting, ValidatedSetterBounds)
{
    struct Case {
        const char* what;
        std::function<bool(stairSetting&)> set;
        bool accepted;
    };
    // A value within the comparison tolerance of the stored one counts as no change and is
    // refused: 3.00005 against 3.0. The step limits apply to the sum over both flights, not to
    // one: 10 x 0.40002 + 10 x 0.4 gives a rise of 8.0002, which is too much although each flight
    // alone stays near 4.
    const Case cases[] = {
        {"height 10", [](stairSetting& s) { return s.setTotalHeight(10.0f); }, true},
        {"height 10.0002", [](stairSetting& s) { return s.setTotalHeight(10.0002f); }, false},
        {"height 10.0001", [](stairSetting& s) { return s.setTotalHeight(10.0001f); }, false},
        {"height 0", [](stairSetting& s) { return s.setTotalHeight(0); }, false},
        {"height equal", [](stairSetting& s) { return s.setTotalHeight(3.00005f); }, false},
        {"top length 0.2", [](stairSetting& s) { return s.setTopPlatformLength(0.2f); }, true},
        {"top length 0.1998", [](stairSetting& s) { return s.setTopPlatformLength(0.1998f); }, false},
        {"top length 2.0002", [](stairSetting& s) { return s.setTopPlatformLength(2.0002f); }, false},
        {"bottom revise 1.5", [](stairSetting& s) { return s.setBottomPlatformLengthRevise(1.5f); }, true},
        {"bottom revise -1.5001", [](stairSetting& s) { return s.setBottomPlatformLengthRevise(-1.5001f); }, false},
        {"top revise -0.1", [](stairSetting& s) { return s.setTopPlatformLengthRevise(-0.1f); }, true},
        {"steps rise 8.0002",
         [](stairSetting& s) { return s.setSteps({{{0.26f, 0.40002f, 10}}, {{0.26f, 0.4f, 10}}}); }, false},
        {"steps run 16.0002",
         [](stairSetting& s) { return s.setSteps({{{0.80001f, 0.15f, 10}}, {{0.8f, 0.15f, 10}}}); }, false},
        {"steps identical", [](stairSetting& s) { return s.setSteps(s.steps); }, false},
        {"steps new", [](stairSetting& s) { return s.setSteps({{{0.27f, 0.16f, 9}}, {{0.27f, 0.16f, 9}}}); }, true},
        {"steps empty", [](stairSetting& s) { return s.setSteps({}); }, false},
    };
    for (const Case& c : cases) {
        stairSetting s;
        ASSERT_TRUE(s.setTotalHeight(3.0f));
        const stairSetting before = s;
        EXPECT_EQ(c.set(s), c.accepted) << c.what;
        if (!c.accepted) {
            // The step tables are compared separately, so the check doesn't rely on equals
            // covering them.
            EXPECT_TRUE(s.equals(before) && s.steps == before.steps) << c.what;
        }
    }
    // An accepted step table sets the height to its total rise.
    stairSetting s;
    // 2 flights x 9 steps x 0.16 = 2.88. The table is the source here and the height follows, the
    // reverse of setTotalHeight.
    ASSERT_TRUE(s.setSteps({{{0.27f, 0.16f, 9}}, {{0.27f, 0.16f, 9}}}));
    EXPECT_NEAR(s.height, 2.88f, 1e-5f);
}

// A stair-wide length affects the outline of every flight, so one flight that can no longer form
// an outline is enough to refuse the new length, even when the others still can.
TEST(StairSetting, SettersTestEveryFlightsOutline)
{
    // A seat the top flight takes but the steep bottom flight does not.
    stairSetting s;
    ASSERT_TRUE(s.setSteps({{{0.3f, 0.12f, 8}}, {{0.15f, 0.2f, 8}}}));
    auto stair = makeObject<Stair>();
    stairSetting withStair = s;
    // The setting needs its owner because the outline takes seat and slab thicknesses from the
    // flight's own record, which it reaches through the stair.
    withStair.owner = stair.get();
    stair->applySetting(withStair);
    subStairStair* bottom = stair->collectFlights(true)[0];
    // A bottom seat so deep that its underside lies below where the steep soffit starts.
    bottom->ownSetting->mEditBoxPlatformDownThickness = 0.8f;
    // Taken after the flight's record was edited. The copy itself holds no trace of that edit, yet
    // its outline for flight 0 comes back empty, since the thickness is read from the live flight.
    stairSetting edited = stair->getSetting();
    ASSERT_TRUE(edited.buildFlightOutline(0, false).empty());
    ASSERT_FALSE(edited.buildFlightOutline(1, false).empty());
    EXPECT_FALSE(edited.setTopPlatformLength(0.5f));
    // The refused length must not stay behind: the old 0.4 is still stored.
    EXPECT_FLOAT_EQ(edited.topPlatformLength, 0.4f);
}

// Covers lookups outside the table as well: a step index past the end answers the flight's end,
// while an unknown flight answers zeros.
TEST(StairSetting, StepPositionsLengthsAndEquality)
{
    stairSetting s;
    ASSERT_TRUE(s.setTotalHeight(3.0f));
    // The first three values are the riser's x, the height of the tread and the tread's run. Step
    // 0 begins after the 0.4 bottom landing and its tread is already one rise up.
    const auto p0 = s.stepPosition(0, 0);
    EXPECT_FLOAT_EQ(p0[0], 0.4f);
    EXPECT_FLOAT_EQ(p0[1], 0.15f);
    EXPECT_FLOAT_EQ(p0[2], 0.26f);
    // Index 50 is past the 10 steps and is held at the end: x = 0.4 + 10 x 0.26 = 3.0, the full
    // rise of 1.5 and no run. This x is not the flight's end, which lies at 3.14.
    const auto top = s.stepPosition(0, 50);
    EXPECT_NEAR(top[0], 3.0f, 1e-5f);
    EXPECT_NEAR(top[1], 1.5f, 1e-5f);
    EXPECT_EQ(top[2], 0);
    EXPECT_EQ(s.stepPosition(5, 0), (std::array<float, 4>{0, 0, 0, 0}));

    const float plain = s.flightLength(0, true);
    EXPECT_NEAR(plain, 3.14f, 1e-5f);
    // Negative revisions don't shorten the flight, and each is cut off at zero on its own. With
    // +0.1 at the bottom and -0.2 at the top the length grows by 0.1 rather than shrinking by 0.1.
    // Passing true leaves revisions out altogether.
    s.bottomPlatformLengthRevise = -0.1f;
    s.topPlatformLengthRevise = -0.2f;
    EXPECT_FLOAT_EQ(s.flightLength(0, false), plain);
    s.bottomPlatformLengthRevise = 0.1f;
    EXPECT_NEAR(s.flightLength(0, false), plain + 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(s.flightLength(0, true), plain);
    EXPECT_EQ(s.flightLength(7, false), 0);

    // The cover moves bars but not concrete, so it separates equals from geometryEquals.
    stairSetting a, b;
    b.coverThickness = 0.03f;
    EXPECT_FALSE(a.equals(b));
    EXPECT_TRUE(a.geometryEquals(b));
    b = a;
    // One table is the start of the other. Both directions are checked because a comparison that
    // walks only the shorter list would find them equal.
    b.steps = {{{0.26f, 0.15f, 10}, {0.26f, 0.15f, 1}}};
    a.steps = {{{0.26f, 0.15f, 10}}};
    EXPECT_FALSE(a.geometryEquals(b));
    EXPECT_FALSE(b.geometryEquals(a));
}

// ---- Regeneration ---------------------------------------------------------------------------------------

TEST(StairRegeneration, PartsStandInTheStairwell)
{
    auto stair = stairOfFlights(3.0f);
    const auto flights = stair->collectFlights(true);
    const auto landings = stair->collectPlatforms(true);
    ASSERT_EQ(flights.size(), 2u);
    ASSERT_EQ(landings.size(), 2u);
    // N = 3.14, O = (5.4 - 3.14) / 2 - 0.03 = 1.1.
    const Vector3 f0 = flights[0]->getPosition(), f1 = flights[1]->getPosition();
    // The flight is centred along the stairwell: (5.4 - 3.14) / 2 = 1.13. Heights run downwards
    // from the stair's origin, so the bottom flight starts at -3.0 and the next at -1.5.
    EXPECT_NEAR(f0.x, 1.13f, 1e-5f);
    EXPECT_NEAR(f0.y, -3.0f, 1e-5f);
    EXPECT_NEAR(f0.z, 0.02f, 1e-5f);
    // The second flight climbs the other way. It is turned half round, so its origin sits at the
    // far end, 1.13 + 3.14 = 4.27, and at the far side, 3 - 0.02 = 2.98.
    EXPECT_NEAR(f1.x, 4.27f, 1e-5f);
    EXPECT_NEAR(f1.y, -1.5f, 1e-5f);
    EXPECT_NEAR(f1.z, 2.98f, 1e-5f);
    // A half turn about y has a quaternion y of 1 or -1, both the same rotation, so the sign is
    // ignored.
    EXPECT_NEAR(std::abs(flights[1]->getOrientation().y), 1.0f, 1e-6f);
    // The landing starts one gap of 0.03 behind the flight, 4.27 + 0.03 = 4.3, and its 1.1 reaches
    // the wall at 5.4.
    EXPECT_NEAR(landings[0]->getPosition().x, 4.3f, 1e-5f);
    EXPECT_NEAR(landings[0]->platformSize.x, 1.1f, 1e-5f);
    EXPECT_NEAR(landings[1]->getPosition().x, 1.1f, 1e-5f);
    EXPECT_NEAR(landings[1]->getPosition().z, 3.0f, 1e-5f);
    for (subStairStair* f : flights) {
        EXPECT_EQ(f->settingLink, 0);
        // Each record must point back to the flight that holds it, not to a flight it was copied
        // from.
        EXPECT_EQ(f->ownSetting->owner, f);
        EXPECT_EQ(f->labelDirty, 1);
    }
    EXPECT_FALSE(stair->isRenderDataDirty());
}

// Shows which changes keep the part objects, which replace them, and whether the flights' own
// settings survive. The first flight's number must survive in every case, even when the objects
// are replaced.
TEST(StairRegeneration, SettingChanges)
{
    struct Case {
        const char* what;
        std::function<void(stairSetting&)> change;
        size_t liveFlights, liveLandings;
        bool sameObjects, settingsKept;
    };
    // A new flight count needs rebuildDefaultSteps, since the table holds one entry per flight.
    // Cutting multiplies the flights but not the landings: 2 x 2 = 4 pieces, still 2 landings.
    const Case cases[] = {
        {"same count", [](stairSetting& s) { s.length = 5.6f; }, 2, 2, true, true},
        {"flip only", [](stairSetting& s) { s.flipStartFlight = true; }, 2, 2, true, true},
        {"flip with a revise",
         [](stairSetting& s) {
             s.flipStartFlight = true;
             s.topPlatformLengthRevise = 0.05f;
         },
         2, 2, true, true},
        {"2 -> 3 flights",
         [](stairSetting& s) {
             s.flightCount = 3;
             s.rebuildDefaultSteps();
         },
         3, 3, false, false},
        {"cut into 2", [](stairSetting& s) { s.cutFlightNum = 2; }, 4, 2, false, true},
    };
    for (const Case& c : cases) {
        auto stair = stairOfFlights(3.0f);
        for (subStairStair* f : stair->collectFlights(false))
            f->ownSetting->mEditBoxStairThickness = 0.13f;
        stair->collectFlights(true)[0]->number = 7;
        const auto before = stair->getChildren();
        stairSetting s = stair->getSetting();
        c.change(s);
        stair->applySetting(s);
        const auto flights = stair->collectFlights(true);
        EXPECT_EQ(flights.size(), c.liveFlights) << c.what;
        EXPECT_EQ(stair->collectPlatforms(false).size(), c.liveLandings) << c.what;
        // Compares the child list by identity and order, so rebuilt parts with the same values
        // would count as different.
        EXPECT_EQ(stair->getChildren() == before, c.sameObjects) << c.what;
        EXPECT_EQ(flights[0]->number, 7) << c.what;
        for (subStairStair* f : flights)
            EXPECT_EQ(f->getActiveSetting()->mEditBoxStairThickness == 0.13f, c.settingsKept) << c.what;
    }
}

// A flip alone mirrors the existing flights, while a flip together with another change regenerates
// them. Both routes must end at the same place, or the result would depend on how the edit was
// made.
TEST(StairRegeneration, FlipMovesFlightsAcrossTheGap)
{
    auto flipOnly = stairOfFlights(3.0f);
    auto regenerated = stairOfFlights(3.0f);
    // A flight without concrete yet has nothing to mirror.
    for (subStairStair* f : flipOnly->collectFlights(false))
        f->regenerate();
    stairSetting a = flipOnly->getSetting(), b = regenerated->getSetting();
    a.flipStartFlight = true;
    b.flipStartFlight = true;
    // A millimetre is enough to make the change more than a flip, and it doesn't affect z.
    b.topPlatformLengthRevise = 0.001f;
    flipOnly->applySetting(a);
    regenerated->applySetting(b);
    // Both put the first flight beside the far wall.
    EXPECT_NEAR(flipOnly->collectFlights(true)[0]->getPosition().z, 2.98f, 1e-4f);
    EXPECT_NEAR(regenerated->collectFlights(true)[0]->getPosition().z, 2.98f, 1e-4f);
}

// Surplus pieces are marked removed and stay among the children, so the child count must not be
// used as the number of live flights.
TEST(StairRegeneration, FewerPiecesAreKeptRemoved)
{
    auto stair = stairOfFlights(3.0f, 2, 2);
    ASSERT_EQ(stair->collectFlights(false).size(), 4u);
    const size_t children = childCount(*stair);
    stairSetting s = stair->getSetting();
    s.cutFlightNum = 1;
    stair->applySetting(s);
    EXPECT_EQ(stair->collectFlights(false).size(), 2u);
    EXPECT_EQ(childCount(*stair), children);
    // The second piece shares the first piece's record.
    auto cut = stairOfFlights(3.0f, 2, 2);
    const auto pieces = cut->collectFlights(true);
    EXPECT_EQ(pieces[0]->getActiveSetting(), pieces[1]->getActiveSetting());
}

// A cover change needs new bars and labels but no new parts, and it must leave the landings alone.
// The flags are cleared first because freshly built parts already carry them, which would hide
// whether the change set them.
TEST(StairRegeneration, CoverAndLandingLevels)
{
    auto stair = stairOfFlights(3.0f);
    for (subStairStair* f : stair->collectFlights(false))
        f->regenerate();
    for (subStairStair* f : stair->collectFlights(false)) {
        f->endBlockBarsDirty = f->liftPointBarsDirty = 0;
        f->labelDirty = 0;
    }
    for (subStariPlatform* l : stair->collectPlatforms(false))
        l->updateRenderData();
    const auto before = stair->getChildren();
    stairSetting s = stair->getSetting();
    s.coverThickness = 0.03f;
    stair->applySetting(s);
    EXPECT_EQ(stair->getChildren(), before);
    for (subStairStair* f : stair->collectFlights(false)) {
        EXPECT_EQ(f->endBlockBarsDirty, 1);
        EXPECT_EQ(f->liftPointBarsDirty, 1);
        EXPECT_EQ(f->labelDirty, 1);
    }
    for (subStariPlatform* l : stair->collectPlatforms(false))
        EXPECT_FALSE(l->isRenderDataDirty());
    // The copy still has the new cover, so this call differs from the stored setting by the
    // landing level only, and the dirty landings can be put down to that.
    s.platformTopDrop = 0.08f;
    stair->applySetting(s);
    for (subStariPlatform* l : stair->collectPlatforms(false))
        EXPECT_TRUE(l->isRenderDataDirty());
}

// When the setting can't be laid out, the old parts stay where they are and a single message is
// logged. The log exists before the stair is built, so the count of one also shows that an
// ordinary build logs nothing.
TEST(StairRegeneration, NoRoomForAFlightKeepsTheParts)
{
    ConsoleLog log;
    auto stair = stairOfFlights(3.0f);
    const auto before = stair->collectFlights(true);
    const Vector3 at = before[0]->getPosition();
    stairSetting s = stair->getSetting();
    // The two wall gaps use up the entire width, leaving zero for both flights and the well.
    s.width = 2 * s.stairGapZ;
    stair->applySetting(s);
    EXPECT_EQ(stair->collectFlights(true), before);
    EXPECT_EQ(before[0]->getPosition(), at);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("楼梯"), std::string::npos);
}

// Pieces of one flight live and die together: removing one of four leaves two. Both removals must
// share one undo record, otherwise a single undo would bring back half a flight.
TEST(StairRegeneration, DeletingAPieceTakesTheWholeFlightInOneUndo)
{
    UndoStack stack;
    auto stair = stairOfFlights(3.0f, 2, 2);
    const auto pieces = stair->collectFlights(true);
    ASSERT_EQ(pieces.size(), 4u);
    pieces[1]->setRemoved(true, false, true);
    EXPECT_EQ(stair->collectFlights(false).size(), 2u);
    EXPECT_EQ(stack.activeRecords().size(), 1u);
    stack.undo();
    EXPECT_EQ(stair->collectFlights(false).size(), 4u);
    stack.redo();
    EXPECT_EQ(stair->collectFlights(false).size(), 2u);
}

// ---- Edits ----------------------------------------------------------------------------------------------

TEST(StairEdits, EdgeHolesSnapAndRefuse)
{
    auto stair = stairOfFlights(3.0f);
    for (subStairStair* f : stair->collectFlights(false))
        f->regenerate();
    // The initialiser order is minX, maxZ, maxX, minZ. The call takes the hole by reference and
    // writes the snapped bounds back: a side on the stairwell's edge at z = 0 moves out to -0.01,
    // so the cut passes clear through the edge.
    EdgeHole first{1.5f, 0.5f, 2.0f, 0};
    ASSERT_TRUE(stair->addEdgeHole(first));
    EXPECT_FLOAT_EQ(first.minZ, -0.01f);
    EXPECT_EQ(stair->getEdgeHoles().back(), first);
    for (subStairStair* f : stair->collectFlights(false)) {
        EXPECT_EQ(f->edgeBarsDirty, 1);
        EXPECT_TRUE(f->isRenderDataDirty());
    }
    struct Case {
        EdgeHole hole;
        bool accepted;
    };
    // The cases run in order on the same stair, so each is judged against the holes accepted
    // before it. Touching counts as overlapping: the first case begins at x = 2.0, exactly where
    // the stored hole ends.
    const Case cases[] = {
        {{2.0f, 1.0f, 2.5f, 0.2f}, false},    // touches the first
        {{-1.0f, 1.0f, -0.5f, 0.5f}, false},  // beyond the start end
        {{6.0f, 1.0f, 7.0f, 0.5f}, false},    // beyond the far end
        {{4.0f, 3.0f, 5.4f, 2.5f}, true},     // on the far corner: snapped outwards
    };
    for (const Case& c : cases) {
        // A copy, because addEdgeHole may change its argument and the table is const.
        EdgeHole h = c.hole;
        EXPECT_EQ(stair->addEdgeHole(h), c.accepted);
    }
    EXPECT_FLOAT_EQ(stair->getEdgeHoles().back().maxX, 5.41f);
    EXPECT_FLOAT_EQ(stair->getEdgeHoles().back().maxZ, 3.01f);
    // The bottom flight (at x 1.13, z 0.02) meets the first hole only, in its own frame.
    subStairStair* bottom = stair->collectFlights(true)[0];
    // Cut-outs are worked out during regeneration. They are the hole's bounds less the flight's
    // position, x from 0.37 to 0.87 and z from -0.03 to 0.48, and they aren't trimmed to the
    // flight, hence the negative minZ. The corner hole starts at z = 2.5, beyond this flight's far
    // side at 1.45.
    bottom->regenerate();
    ASSERT_EQ(bottom->cutOuts.size(), 1u);
    EXPECT_NEAR(bottom->cutOuts[0].minX, 1.5f - 1.13f, 1e-5f);
    EXPECT_NEAR(bottom->cutOuts[0].maxX, 2.0f - 1.13f, 1e-5f);
    EXPECT_NEAR(bottom->cutOuts[0].minZ, -0.01f - 0.02f, 1e-5f);
    EXPECT_NEAR(bottom->cutOuts[0].maxZ, 0.5f - 0.02f, 1e-5f);
}

// With edge holes present, mirroring the finished bars isn't enough, so a flip has to mark the
// edge and flight bars for rebuilding. The flags are cleared after the hole is added, so only the
// flip can have set them.
TEST(StairEdits, FlipWithEdgeHolesRebuildsTheBars)
{
    auto stair = stairOfFlights(3.0f);
    for (subStairStair* f : stair->collectFlights(false))
        f->regenerate();
    EdgeHole h{1.0f, 1.0f, 1.5f, 0.5f};
    ASSERT_TRUE(stair->addEdgeHole(h));
    for (subStairStair* f : stair->collectFlights(false)) {
        f->regenerate();
        f->edgeBarsDirty = f->flightBarsDirty = 0;
    }
    stairSetting s = stair->getSetting();
    s.flipStartFlight = true;
    stair->applySetting(s);
    for (subStairStair* f : stair->collectFlights(false)) {
        EXPECT_EQ(f->edgeBarsDirty, 1);
        EXPECT_EQ(f->flightBarsDirty, 1);
    }
}

// The half turn is about the middle of the 5.4 x 3.0 plan, which carries the origin to the
// opposite corner. Mirroring instead toggles the starting side in the setting and moves the origin
// across the width.
TEST(StairEdits, HalfTurnAndMirror)
{
    auto stair = stairOfFlights(3.0f);
    stair->rotate180();
    EXPECT_NEAR(stair->getPosition().x, 5.4f, 1e-5f);
    EXPECT_NEAR(stair->getPosition().z, 3.0f, 1e-5f);
    auto other = stairOfFlights(3.0f);
    EXPECT_TRUE(other->mirrorGeometry());
    EXPECT_TRUE(other->getSetting().flipStartFlight);
    EXPECT_NEAR(other->getPosition().z, 3.0f, 1e-5f);
}

// A changed ring type must reach just the flights whose record names it; the other flight's
// lifting bars stay valid.
TEST(StairEdits, RingTypesInUse)
{
    auto stair = stairOfFlights(3.0f);
    stair->collectFlights(true)[1]->ownSetting->mSideRingTypeName = "DD_9";
    EXPECT_TRUE(stair->usesRingType("DD_9"));
    EXPECT_FALSE(stair->usesRingType("DD_8"));
    for (subStairStair* f : stair->collectFlights(false))
        f->liftPointBarsDirty = 0;
    stair->refreshRingTypeUsers("DD_9");
    EXPECT_EQ(stair->collectFlights(true)[1]->liftPointBarsDirty, 1);
    EXPECT_EQ(stair->collectFlights(true)[0]->liftPointBarsDirty, 0);
}

// The target starts with three uncut flights, so the copy has to replace its parts as well as its
// setting. Owners must then point to the target, and the records must be separate objects, or an
// edit to the copy would alter the source.
TEST(StairEdits, CopyKeepsPartsAndOwnSettings)
{
    auto source = stairOfFlights(3.0f, 2, 2);
    source->collectFlights(true)[0]->ownSetting->mEditBoxStairThickness = 0.14f;
    source->collectFlights(true)[0]->sideExtensionFlags = 2;
    auto copy = stairOfFlights(3.0f, 3);
    copy->copyFrom(*source);
    EXPECT_EQ(copy->getSetting().owner, copy.get());
    const auto flights = copy->collectFlights(true);
    ASSERT_EQ(flights.size(), 4u);
    EXPECT_EQ(copy->collectPlatforms(false).size(), 2u);
    EXPECT_FLOAT_EQ(flights[0]->getActiveSetting()->mEditBoxStairThickness, 0.14f);
    EXPECT_EQ(flights[0]->sideExtensionFlags, 2);
    EXPECT_EQ(flights[0]->number, -1);
    EXPECT_EQ(flights[0]->endBlockBarsDirty, 0);
    EXPECT_NE(flights[0]->ownSetting, source->collectFlights(true)[0]->ownSetting);
    // Pieces share their first piece's record again.
    EXPECT_EQ(flights[0]->getActiveSetting(), flights[1]->getActiveSetting());
    EXPECT_FALSE(copy->isRenderDataDirty());
}

// ---- Flights: settings, values, queries, identity -----------------------------------------------------------

TEST(StairFlight, ActiveSettingAndLinks)
{
    auto stair = stairOfFlights(3.0f, 2, 2);
    const auto pieces = stair->collectFlights(true);
    // Finds the linked piece by its link, so the check doesn't rely on the order of the pieces
    // within a flight.
    subStairStair* second = pieces[0]->settingLink == 1 ? pieces[0] : pieces[1];
    ASSERT_EQ(second->settingLink, 1);
    // Back to link 0: a fresh default record, not a copy of the shared one.
    pieces[0]->ownSetting->mEditBoxStairThickness = 0.15f;
    second->setSettingLink(0);
    EXPECT_FLOAT_EQ(second->getActiveSetting()->mEditBoxStairThickness, 0.12f);
    EXPECT_EQ(second->ownSetting->owner, second);
    // A link with no first piece of the index answers the flight's own record.
    auto lone = makeObject<Stair>();
    // The cast is unchecked and relies on createPart(1) making a flight. The link of 2 then has no
    // partner in the otherwise empty stair, and the flight falls back to its own record instead of
    // returning null.
    auto f = std::static_pointer_cast<subStairStair>(lone->createPart(1));
    f->settingLink = 2;
    EXPECT_EQ(f->getActiveSetting(), f->ownSetting);
}

// Bars depend on each other, so a change in one group can mark several: landing bars mark
// everything but lifting, while key-hole bars mark only themselves. A missing mark would leave old
// bars in place after an edit.
TEST(StairFlight, ReplacingTheActiveSettingMarksByGroup)
{
    struct Case {
        const char* what;
        std::function<void(subStairSetting&)> change;
        std::array<uint8_t, 5> flags;  // end block, flight, key hole, edge, lifting
    };
    const Case cases[] = {
        {"key-hole bars", [](subStairSetting& s) { s.mKeyHoleRebar_Count = 3; }, {0, 0, 1, 0, 0}},
        {"landing bars", [](subStairSetting& s) { s.mTopHooping_Space = 0.2f; }, {1, 1, 1, 1, 0}},
        {"flight bars", [](subStairSetting& s) { s.mFlightHooping_Radius = 0.005f; }, {0, 1, 0, 1, 1}},
        {"edge bars", [](subStairSetting& s) { s.mCreateEdgeRebar = false; }, {0, 0, 0, 1, 0}},
        {"lifting", [](subStairSetting& s) { s.mLiftPoint_EachCount = 2; }, {0, 0, 0, 0, 1}},
        {"geometry", [](subStairSetting& s) { s.mEditBoxStairThickness = 0.13f; }, {1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        auto stair = stairOfFlights(3.0f, 2, 2);
        for (subStairStair* f : stair->collectFlights(false)) {
            f->endBlockBarsDirty = f->flightBarsDirty = f->keyHoleBarsDirty = f->edgeBarsDirty =
                f->liftPointBarsDirty = f->labelDirty = 0;
        }
        const auto pieces = stair->collectFlights(true);
        // The edit goes in through the second piece. As both pieces share a record, the flags must
        // appear on both, while the other flight, pieces[2], stays unmarked.
        subStairSetting edited = *pieces[1]->getActiveSetting();
        c.change(edited);
        pieces[1]->setActiveSetting(edited);
        for (int k : {0, 1}) {
            const subStairStair* f = pieces[size_t(k)];
            const std::array<uint8_t, 5> got{f->endBlockBarsDirty, f->flightBarsDirty, f->keyHoleBarsDirty,
                                             f->edgeBarsDirty, f->liftPointBarsDirty};
            EXPECT_EQ(got, c.flags) << c.what << " piece " << k;
            EXPECT_EQ(f->labelDirty, 1) << c.what;
        }
        EXPECT_EQ(pieces[2]->keyHoleBarsDirty, 0) << c.what;
    }
}

// Changes within the tolerance do nothing. The result of setStepShift doesn't signal a refusal: it
// is true for an equal value and false for a shift that takes effect and marks the bars.
TEST(StairFlight, ValueSetters)
{
    auto stair = stairOfFlights(3.0f);
    subStairStair* f = stair->collectFlights(true)[0];
    for (subStariPlatform* l : stair->collectPlatforms(false))
        l->updateRenderData();
    f->endBlockBarsDirty = 0;
    EXPECT_TRUE(f->setStepShift(0.00005f));  // equal within the tolerance
    EXPECT_EQ(f->endBlockBarsDirty, 0);
    EXPECT_FALSE(f->setStepShift(0.05f));
    EXPECT_EQ(f->endBlockBarsDirty, 1);
    f->setSupportLengthA(0.00005f);
    for (subStariPlatform* l : stair->collectPlatforms(false))
        EXPECT_FALSE(l->isRenderDataDirty());
    // The landings adjoin the flight's supports, so a real change in support length has to redraw
    // them too.
    f->setSupportLengthA(0.02f);
    for (subStariPlatform* l : stair->collectPlatforms(false))
        EXPECT_TRUE(l->isRenderDataDirty());
}

// Only the difference between the two offsets skews the end: equal offsets of 0.2 move it without
// turning it, giving 0 at any depth. At half the width the skew is half the difference, with a
// negative sign.
TEST(StairFlight, EndSkewAtADepth)
{
    auto stair = stairOfFlights(3.0f);
    subStairStair* f = stair->collectFlights(true)[0];
    f->bottomOffsetEdge = f->bottomOffsetShaft = 0.2f;
    EXPECT_EQ(f->bottomEndSkewAt(0.7f), 0);
    f->bottomOffsetEdge = 0;
    f->bottomOffsetShaft = 0.3f;
    // Piece width 1.43 here: (0.3 - 0) x (-z) / 1.43.
    EXPECT_NEAR(f->bottomEndSkewAt(0.715f), -0.15f, 1e-6f);
}

TEST(StairFlight, Queries)
{
    auto stair = stairOfFlights(3.0f);
    subStairStair* f = stair->collectFlights(true)[0];
    f->regenerate();
    // Top seat underside 3.14 - 2.9281 = 0.2119.
    EXPECT_TRUE(f->canShiftSteps(0));
    EXPECT_TRUE(f->canShiftSteps(0.1f));
    // A shift of 0.1 leaves 0.2119 - 0.1 = 0.1119 of the top seat and is allowed; 0.12 leaves only
    // 0.0919 and is not.
    EXPECT_FALSE(f->canShiftSteps(0.12f));
    EXPECT_TRUE(f->canShiftSteps(-0.2f));  // the bottom seat (0.4 - 0.3281) is not longer
    EXPECT_FLOAT_EQ(f->getBottomPlatformLength(), 0.4f);

    // Holes sit 0.1 in from each end, so the far pair is at 3.14 - 0.1 = 3.04, and 0.225 in from
    // the sides of the 1.43 width.
    const auto holes = f->getKeyHolePositions(false);
    ASSERT_EQ(holes.size(), 4u);
    EXPECT_NEAR(holes[0].x, 0.1f, 1e-6f);
    EXPECT_NEAR(holes[1].z, 1.43f - 0.225f, 1e-6f);
    EXPECT_NEAR(holes[3].x, 3.04f, 1e-5f);

    // The third value is the position across the flight: 0.2 from one side and 1.43 - 0.2 = 1.23
    // for the other.
    const auto lifts = f->getLiftPointPositions(true);
    ASSERT_EQ(lifts.size(), 4u);
    EXPECT_FLOAT_EQ(lifts[0][2], 0.2f);
    EXPECT_NEAR(lifts[1][2], 1.23f, 1e-6f);

    // A span of 2 leaves two steps free between holes. The end steps 0 and 9 come first in the
    // list, then 3 and 6, so callers can't take it as sorted along the flight. Each hole sits
    // mid-tread, for example 0.53 + 3 x 0.26 = 1.31 for step 3.
    f->ownSetting->mStepHoleArrangeType = 1;
    f->ownSetting->mStepHoleSpan = 2;
    const auto rails = f->getStepHolePositions();
    ASSERT_EQ(rails.size(), 4u);
    const float firstMiddle = 0.4f + 0.13f;
    for (auto [k, step] : std::vector<std::pair<int, int>>{{0, 0}, {1, 9}, {2, 3}, {3, 6}})
        EXPECT_NEAR(rails[size_t(k)][0], firstMiddle + 0.26f * float(step), 1e-5f) << k;
}

// The searches must end with an empty list when no step qualifies; a loop that waits for a
// suitable step would never return here.
TEST(StairFlight, ShortFlightsHaveNoLiftingPointsAndNoEndlessSearch)
{
    auto stair = makeObject<Stair>();
    stairSetting s = stair->getSetting();
    ASSERT_TRUE(s.setSteps({{{0.26f, 0.15f, 2}}, {{0.26f, 0.15f, 2}}}));
    stair->applySetting(s);
    subStairStair* f = stair->collectFlights(true)[0];
    f->regenerate();
    // Two steps: no step lies between 20 % and 80 % of the run as the searches need.
    EXPECT_TRUE(f->getLiftPointPositions(true).empty());
    EXPECT_TRUE(f->getStepHolePositions().empty());
}

// Two flights from separately built stairs count as the same component when their lists match, so
// identity must cover what alters the product and leave out display values such as the drawing
// scale.
TEST(StairFlight, IdentityPairs)
{
    struct Case {
        const char* what;
        std::function<void(subStairStair&)> change;
        bool equal;
    };
    const Case cases[] = {
        {"nothing", [](subStairStair&) {}, true},
        {"drawing scale", [](subStairStair& f) { f.drawingScale = 50; }, true},
        {"side extensions", [](subStairStair& f) { f.sideExtensionFlags = 3; }, false},
        {"setting link", [](subStairStair& f) { f.settingLink = 1; }, false},
        {"railing holes off", [](subStairStair& f) { f.ownSetting->mIsCreateStepHole = false; }, false},
        {"key-hole form", [](subStairStair& f) { f.ownSetting->mKeyHoleType = 1; }, false},
        {"grooves", [](subStairStair& f) { f.ownSetting->mEditBoxNonSlipCount = 3; }, false},
        {"chamfers off", [](subStairStair& f) { f.ownSetting->mSetChamfer = false; }, false},
    };
    for (const Case& c : cases) {
        auto a = stairOfFlights(3.0f), b = stairOfFlights(3.0f);
        subStairStair* fa = a->collectFlights(true)[0];
        subStairStair* fb = b->collectFlights(true)[0];
        fa->regenerate();
        fb->regenerate();
        // Applied after regeneration without a second one, so getIdData has to read the current
        // flags and settings when it is called.
        c.change(*fb);
        const auto ia = fa->getIdData(), ib = fb->getIdData();
        EXPECT_EQ(ia->lists == ib->lists, c.equal) << c.what;
        EXPECT_EQ(ia->typeFlag, 0x400u);
    }
}

TEST(StairFlight, WeightCountsConcrete)
{
    auto stair = stairOfFlights(3.0f);
    subStairStair* f = stair->collectFlights(true)[0];
    // Regenerated first because a new flight has no concrete yet and so nothing to weigh.
    f->regenerate();
    EXPECT_NEAR(f->getWeight(), f->concreteVolume * 2500.0f, 1e-3f);
}

// ---- Lifting markers --------------------------------------------------------------------------------------

TEST(LiftMarkers, KindsAndRemoval)
{
    auto point = makeObject<LiftPoint>();
    auto ring = makeObject<LiftRing>();
    EXPECT_EQ(point->getKindParameter(), 0);
    EXPECT_EQ(ring->getKindParameter(), 1);
    EXPECT_EQ(point->getTypeFlag(), 0x80u);
    EXPECT_EQ(ring->getTypeFlag(), 0x8u);
    EXPECT_EQ(point->layerIndex, 11);
    ASSERT_EQ(point->outline->lines.size(), 1u);
    EXPECT_EQ(point->outline->lines[0].vertices.size(), 3u);
    // Removing a marker asks its owner to refresh; restoring asks nothing.
    auto stair = stairOfFlights(3.0f);
    subStairStair* f = stair->collectFlights(true)[0];
    f->addChild(ring);
    // Cleared after addChild so that whatever the adding marked can't be mistaken for the effect
    // of the removal.
    f->needsRefresh = 0;
    f->labelDirty = 0;
    ring->setRemoved(true, false, false);
    EXPECT_EQ(f->needsRefresh, 1);
    EXPECT_EQ(f->labelDirty, 1);
    f->needsRefresh = 0;
    ring->setRemoved(false, false, false);
    EXPECT_EQ(f->needsRefresh, 0);
    // A marker whose owner is gone is only marked removed.
    auto orphan = makeObject<LiftPoint>();
    orphan->setRemoved(true, false, false);
    EXPECT_TRUE(orphan->isRemoved());
}
