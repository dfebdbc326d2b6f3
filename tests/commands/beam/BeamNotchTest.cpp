// The beam notch command: one beam selected, clicks on it cut notches with the popup's width,
// depth and side; a notch that comes within the clearance tan 15° · H + 0.2 of another is refused
// and leaves the undo stack as it was, an accepted one is undone in one step.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "../draw/DrawFixture.h"
#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "commands/Command_Beam_AddBreak.h"

namespace {

using V = VORN::Vector3;

class BeamNotchTest : public drawtest::DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        beam = zel::makeObject<zel::Beam2>();
        floor->addChild(beam);
        beam->length = 6.0f;
        beam->width = 0.3f;
        beam->setting = std::make_shared<zel::beamSetting2>();
        beam->setting->mHeight = 0.5f;
        beam->setPositionPlain(V(0, 0, 0));
        undo.clear();
    }
    void TearDown() override
    {
        manager->clear();
        beam.reset();
        DrawTest::TearDown();
    }
    // "Beam_AddBreak" on the selected beam, then clicks at plan points along it (x, z across).
    void start()
    {
        host.mainSelection.objects = {beam};
        type("beam_addbreak");
    }
    zel::Command_Beam_AddBreak& command()
    {
        return *dynamic_cast<zel::Command_Beam_AddBreak*>(manager->findCommand("Beam_AddBreak"));
    }
    std::vector<float> faces(const zel::BeamBreak& b) const
    {
        std::vector<float> out;
        for (uint32_t v : b.values)
            out.push_back(std::bit_cast<float>(v));
        return out;
    }

    std::shared_ptr<zel::Beam2> beam;
};

TEST_F(BeamNotchTest, OneSelectedBeamTakesNotchesAtThePointsClickedInOrderAlongIt)
{
    start();
    ASSERT_EQ(activeKeyword(), "Beam_AddBreak");
    EXPECT_EQ(command().stepPosition(), 1);
    EXPECT_TRUE(host.notchPopupShown);
    EXPECT_EQ(command().pickedBeam, beam);
    click(1.5f, 0.25f, 0.05f);
    click(-1.5f, 0.25f, -0.05f);
    ASSERT_EQ(beam->breaks.size(), 2u);
    // Sorted by position; both faces cut; depth 0.1 leaves 0.4 of the 0.5 m beam.
    EXPECT_NEAR(beam->breaks[0].x, -1.5f, 1e-5f);
    EXPECT_NEAR(beam->breaks[1].x, 1.5f, 1e-5f);
    EXPECT_NEAR(beam->breaks[0].width, 0.2f, 1e-6f);
    EXPECT_NEAR(beam->breaks[0].depth, 0.4f, 1e-6f);
    EXPECT_EQ(faces(beam->breaks[0]), (std::vector<float>{0.01f, -0.01f}));
    EXPECT_EQ(undoCount(), 2u);
    undo.undo();
    ASSERT_EQ(beam->breaks.size(), 1u);
    EXPECT_NEAR(beam->breaks[0].x, 1.5f, 1e-5f);
    // Esc ends the command and hides the popup.
    manager->cancelAll();
    EXPECT_FALSE(host.notchPopupShown);
}

TEST_F(BeamNotchTest, ANotchWithinTheClearanceOfAnotherIsRefusedAndLeavesNoUndoStep)
{
    // H = 0.5: clearance tan 15° · 0.5 + 0.2 = 0.334 m between the spans. The notch at 0 spans
    // -0.1..0.1, so a new 0.2 m notch must stand at least 0.1 + 0.334 + 0.1 = 0.534 from it.
    const float c = float(std::tan(15.0 * M_PI / 180.0)) * 0.5f + 0.2f;
    EXPECT_NEAR(c, 0.334f, 1e-3f);
    struct Case {
        float x;
        bool added;
    };
    const Case cases[] = {{0.3f, false}, {0.2f + c - 0.001f, false}, {0.2f + c + 0.002f, true}, {-0.6f, true},
                          {-0.5f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        beam->breaks = {{0.0f, 0.4f, 0.2f, {}}};
        undo.clear();
        start();
        console.lines.clear();
        click(k.x, 0.25f, 0.0f);
        EXPECT_EQ(beam->breaks.size(), k.added ? 2u : 1u);
        EXPECT_EQ(undoCount(), k.added ? 1u : 0u);
        EXPECT_EQ(printed("点不合法"), !k.added);
        manager->cancelAll();
    }
    // The notches derived from members meeting the beam count the same.
    beam->breaks.clear();
    beam->derivedBreaks = {{1.0f, 0.4f, 0.2f, {}}};
    start();
    click(1.3f, 0.25f, 0.0f);
    EXPECT_TRUE(beam->breaks.empty());
    EXPECT_EQ(undoCount(), 0u);
}

TEST_F(BeamNotchTest, DepthWidthAndSideComeFromThePopupAndADeepNotchLeavesFiveCentimetres)
{
    struct Case {
        float depth;
        bool single;
        float clickZ;
        float remaining;
        std::vector<float> faces;
    };
    const Case cases[] = {
        {0.1f, false, 0.05f, 0.4f, {0.01f, -0.01f}},
        {0.8f, false, 0.05f, 0.05f, {0.01f, -0.01f}},
        {0.2f, true, 0.1f, 0.3f, {0.01f}},
        {0.2f, true, -0.1f, 0.3f, {-0.01f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.depth);
        beam->breaks.clear();
        host.notchDepth = k.depth;
        host.notchSingleSide = k.single;
        host.notchLength = 0.35f;
        start();
        click(0.5f, 0.25f, k.clickZ);
        ASSERT_EQ(beam->breaks.size(), 1u);
        EXPECT_NEAR(beam->breaks[0].depth, k.remaining, 1e-6f);
        EXPECT_NEAR(beam->breaks[0].width, 0.35f, 1e-6f);
        EXPECT_EQ(faces(beam->breaks[0]), k.faces);
        manager->cancelAll();
    }
}

TEST_F(BeamNotchTest, PointsOffTheBeamOrNearItsEndsAndSelectionsOfOtherThanOneBeamAreRefused)
{
    start();
    console.lines.clear();
    // Across the beam, past its ends (|x| ≤ L/2 − 2e with the key-hole depth e).
    const float e = beam->setting->mKeyHole_Depth;
    for (const V& p : {V(1, 0.25f, 0.3f), V(3.01f - 2 * e, 0.25f, 0), V(-3.2f, 0.25f, 0)}) {
        click(p.x, p.y, p.z);
        EXPECT_TRUE(printed("点不在梁上")) << p.x << " " << p.z;
        console.lines.clear();
    }
    EXPECT_TRUE(beam->breaks.empty());
    manager->cancelAll();

    // Two beams selected: no target, the step advances all the same and clicks cut nothing.
    auto second = zel::makeObject<zel::Beam2>();
    floor->addChild(second);
    second->length = 6.0f;
    second->width = 0.3f;
    second->setting = std::make_shared<zel::beamSetting2>();
    second->setPositionPlain(V(0, 0, 2));
    host.mainSelection.objects = {beam, second};
    console.lines.clear();
    type("beam_addbreak");
    EXPECT_TRUE(printed("请只选择一个梁后进行操作"));
    EXPECT_TRUE(host.mainSelection.objects.empty());
    click(0, 0.25f, 0);
    EXPECT_TRUE(beam->breaks.empty());
    EXPECT_EQ(undoCount(), 0u);
}

}  // namespace
