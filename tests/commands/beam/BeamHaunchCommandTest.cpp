// The beam haunch command: a click on a line of the reference drawing takes every line of its CAD
// layer and sets the haunches they give; after "s" each picked line sets its haunch on its own.
#include <gtest/gtest.h>

#include "../draw/DrawFixture.h"
#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"

namespace {

using V = VORN::Vector3;

class BeamHaunchCommandTest : public drawtest::DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        beam = zel::makeObject<zel::Beam2>();
        floor->addChild(beam);
        beam->length = 6.0f;
        beam->width = 0.3f;
        beam->setting = std::make_shared<zel::beamSetting2>();
        beam->setPositionPlain(V(0, 0, 0));
        floor->mainReferenceDrawing = std::make_shared<zel::StrReferenceGraph>();
        undo.clear();
    }
    void TearDown() override
    {
        manager->clear();
        beam.reset();
        DrawTest::TearDown();
    }
    static std::shared_ptr<zel::Shape3D> line(const V& a, const V& b)
    {
        auto shape = zel::makeObject<zel::Shape3D>();
        shape->outline = std::make_shared<zel::MultiLine>();
        shape->outline->addPoint(a);
        shape->outline->addPoint(b);
        return shape;
    }
    int haunches() const
    {
        int n = 0;
        for (const auto& block : beam->setting->haunches)
            n += block.AxillData_Create ? 1 : 0;
        return n;
    }

    std::shared_ptr<zel::Beam2> beam;
};

TEST_F(BeamHaunchCommandTest, AClickedLineTakesItsWholeLayerAndEndsTheCommand)
{
    // Two slanted lines beside the +x end on a layer, a third on another layer beside the -x end;
    // only the clicked line's layer counts.
    auto a = line(V(2.8f, 0, 0.15f), V(3.0f, 0, 0.25f));
    auto b = line(V(2.8f, 0, -0.15f), V(3.0f, 0, -0.25f));
    auto c = line(V(-2.8f, 0, 0.15f), V(-3.0f, 0, 0.25f));
    auto& drawing = *floor->mainReferenceDrawing;
    drawing.entityLayerMap["AXILL"] = {a, b};
    drawing.entityLayerMap["OTHER"] = {c};
    type("beam_addaxill");
    ASSERT_EQ(activeKeyword(), "Beam_AddAxill");
    host.mainSelection.objects = {a};
    console.lines.clear();
    manager->onClick();
    EXPECT_EQ(haunches(), 2);
    EXPECT_TRUE(printed("共设置（修改）了 2 个加腋部位"));
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_TRUE(host.mainSelection.objects.empty());
    // Each haunch set is an undo step of the beam's settings.
    EXPECT_EQ(undoCount(), 2u);
    undo.undo();
    undo.undo();
    EXPECT_EQ(haunches(), 0);
}

TEST_F(BeamHaunchCommandTest, SelectedLinesOnNoLayerAreTakenThemselves)
{
    auto a = line(V(-2.8f, 0, -0.15f), V(-3.0f, 0, -0.25f));
    type("beam_addaxill");
    host.mainSelection.objects = {a};
    manager->onClick();
    EXPECT_EQ(haunches(), 1);
}

TEST_F(BeamHaunchCommandTest, SingleLinesAfterSEachSetTheirHaunchUntilEsc)
{
    type("beam_addaxill");
    type("s");
    EXPECT_EQ(host.mode, 0x200000u);
    host.hasEdge = true;
    host.edge[0] = V(2.8f, 0, 0.15f);
    host.edge[1] = V(3.0f, 0, 0.25f);
    manager->onClick();
    EXPECT_EQ(haunches(), 1);
    EXPECT_TRUE(printedLevel("设置成功，可以继续选线设置，ESC退出......", 3));
    // A line beside no beam end.
    host.edge[0] = V(10, 0, 5);
    host.edge[1] = V(10.2f, 0, 5.1f);
    manager->onClick();
    EXPECT_TRUE(printedLevel("设置失败，没有找到附近的梁或加腋尺寸过大，请重新选线设置，ESC退出......", 2));
    EXPECT_EQ(activeKeyword(), "Beam_AddAxill");
    manager->cancelAll();
    EXPECT_FALSE(manager->hasActiveCommand());
}

}  // namespace
