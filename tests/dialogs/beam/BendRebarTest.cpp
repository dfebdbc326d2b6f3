// The bar end bender on the null renderer: its layout, reading a picked bar end into the boxes,
// writing offsets and end treatments into picked ends with undo, and the message that counts what
// was applied, ignored and refused.
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <filesystem>
#include <string>

#include "../../ui/MainWindowFixture.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "beam/Beam2.h"
#include "dialogs/GUI_BendRebar.h"
#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "render/RenderPackage.h"
#include "ui/DialogScopes.h"

namespace zel {
namespace {

using V3 = VORN::Vector3;

TEST(BendRebarLayout, ValidatesAgainstTheToolkitSchema)
{
    const std::string layout =
        (std::filesystem::path(KVTA_SOURCE_DIR) / "resource/CEGUIdatafiles/layouts/BendRebar.layout").string();
    std::string out;
    EXPECT_EQ(::testsupport::runProgram(
                  {"xmllint", "--noout", "--schema", "/usr/share/cegui-0.8.7/xml_schemas/GUILayout.xsd", layout}, &out),
              0)
        << out;
}

class BendRebar : public mainwindowtest::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        dialog = main->bendRebar.get();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->rootWindow(), nullptr);
        member = addMember(0x2000);
        group = makeObject<RebarBatch>();
        member->addChild(group);
        bar = addBar(0);
        // A click straight down on the bar near its start.
        main->pickRay = VORN::Ray(V3(0.3f, 5, 0), V3(0, -1, 0));
        dialog->visible = true;
    }
    // A straight 4 m bar along x at height y.
    std::shared_ptr<RebarData> addBar(float y)
    {
        auto b = group->addRebar(1);
        MultiLine shape;
        SingleLine line;
        line.vertices.push_back(SingleLine::Vertex(V3(0, y, 0)));
        line.vertices.push_back(SingleLine::Vertex(V3(4, y, 0)));
        shape.lines.push_back(line);
        b->setShape(shape);
        b->axisStart = V3(0, y, 0);
        b->axisEnd = V3(4, y, 0);
        b->axisSet = true;
        b->assignRadius(0.01f);
        return b;
    }
    // The member picked again (every step clears the selection), then its picked bar ends.
    std::vector<GUI_BendRebar::BarEnd> pick()
    {
        SelectionSet s;
        s.objects = {member};
        main->selection = s;
        return dialog->collectPickedBarEnds();
    }
    CEGUI::Window* w(const char* name) const { return dialog->child(name); }
    void tick(const char* name, bool on = true) { setToggleSelected(w(name), on); }
    void set(const char* name, const char* text) { w(name)->setText(text); }
    CEGUI::Window* kind(const char* text)
    {
        for (const auto& k : dialog->hookKinds)
            if (std::string(k.text) == text)
                return k.option;
        return nullptr;
    }
    bool printed(const std::string& text) const
    {
        for (const auto& e : console.entries())
            if (e.text == text)
                return true;
        return false;
    }

    GUI_BendRebar* dialog = nullptr;
    std::shared_ptr<mainwindowtest::Member> member;
    std::shared_ptr<RebarBatch> group;
    std::shared_ptr<RebarData> bar;
};

TEST_F(BendRebar, BuiltFromItsLayout)
{
    EXPECT_EQ(dialog->caption, "钢筋端头弯折器（构件边缘）");
    ASSERT_EQ(dialog->hookKinds.size(), 6u);
    for (const auto& k : dialog->hookKinds)
        ASSERT_NE(k.option, nullptr) << k.text;
    EXPECT_EQ(std::string(dialog->hookKinds[5].option->getText().c_str()), "截断至保护层");
    EXPECT_LT(dialog->hookKinds[0].option->getYPosition().d_offset, dialog->hookKinds[1].option->getYPosition().d_offset);
    for (const char* name : {"mBendDir_0", "mBendDistance_2", "mModifyEndPoint", "mUpdir_5", "mEndPointLength",
                             "mExtendLength", "mFillValueByPick", "mSetValueByPick", "mAnchorEndPoint"})
        EXPECT_NE(w(name), nullptr) << name;
    EXPECT_EQ(std::string(dynamic_cast<CEGUI::Editbox*>(w("mBendDistance_0"))->getValidationString().c_str()), "[0-9-]*");
}

TEST_F(BendRebar, OnlyBarsWithEditableEndsOfShownGroupsArePicked)
{
    EXPECT_EQ(pick().size(), 1u);
    // A bar whose component keeps no base line for its ends.
    bar->axisSet = false;
    EXPECT_TRUE(pick().empty());
    bar->axisSet = true;
    // A ghosted group, and a group on a layer the view hides.
    group->stateFlags |= BaseObject::kGhosted;
    EXPECT_TRUE(pick().empty());
    group->stateFlags &= ~BaseObject::kGhosted;
    if (RenderPackage* package = main->currentPackage()) {
        const uint32_t mask = package->visibilityMask;
        package->visibilityMask = ~(1u << ((uint32_t(group->layerIndex) - 1u) & 31u));
        EXPECT_TRUE(pick().empty());
        package->visibilityMask = mask;
    }
    // A bar picked on its own is taken before the member's groups.
    auto other = addBar(0.4f);
    SelectionSet s;
    s.objects = {member};
    s.rebarParts[other] = {0};
    main->selection = s;
    const auto ends = dialog->collectPickedBarEnds();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].bar, other);
}

TEST_F(BendRebar, ReadingShowsTheFirstPickedEnd)
{
    struct Case {
        int32_t type;
        V3 direction;
        const char* option;
        const char* toggle;
        bool anchored;
    };
    const Case cases[] = {
        {0x803, V3(0.7f, -0.7f, 0), "90度钩（向上 / 向内）", "mUpdir_1", true},
        {4, V3(0, -1, 0), "135度钩", "mUpdir_2", false},
        {6, V3(0, 0, 1), "90度钩（向下 / 向外）", "mUpdir_4", false},
    };
    for (const Case& c : cases) {
        bar->endPoints[0].type = c.type;
        bar->endPoints[0].hookDirection = c.direction;
        bar->endPoints[0].hookLength = 0.15f;
        const auto ends = pick();
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_TRUE(ends[0].atStart);
        dialog->readBarEnd(ends[0]);
        EXPECT_EQ(isToggleSelected(w("mAnchorEndPoint")), c.anchored) << c.type;
        EXPECT_TRUE(isToggleSelected(kind(c.option))) << c.option;
        EXPECT_TRUE(isToggleSelected(w(c.toggle))) << c.toggle;
        EXPECT_EQ(std::string(w("mEndPointLength")->getText().c_str()), "150");
    }
}

TEST_F(BendRebar, WritingOffsetsAndTreatmentsCountsWhatWasApplied)
{
    // An offset of 50 mm on the third axis is stored negated; the other components stay.
    tick("mBendDir_2");
    set("mBendDistance_2", "50");
    auto count = dialog->applyToPickedBars(pick());
    EXPECT_EQ(count.applied, 1);
    EXPECT_NEAR(bar->startBend.z, -0.05f, 1e-6);
    EXPECT_NEAR(bar->startBend.x, 0.0f, 1e-6);
    EXPECT_TRUE(printed("共修改了 1 个设置"));
    // The same offset again is refused by the bar: counted, not applied.
    count = dialog->applyToPickedBars(pick());
    EXPECT_EQ(count.applied, 0);
    EXPECT_EQ(count.refused, 1);
    EXPECT_TRUE(printed("共修改了 0 个设置，1 个弯折偏移未能应用"));
    tick("mBendDir_2", false);

    // A 135° hook along the bar is ignored; a straight end along the bar is applied.
    tick("mModifyEndPoint");
    setToggleSelected(kind("135度钩"), true);
    tick("mUpdir_1");
    set("mEndPointLength", "100");
    set("mExtendLength", "0");
    count = dialog->applyToPickedBars(pick());
    EXPECT_EQ(count.ignored, 1);
    EXPECT_TRUE(printed("共修改了 0 个设置，忽略了 1 个弯钩方向和钢筋同向的设置"));
    setToggleSelected(kind("直线无钩"), true);
    count = dialog->applyToPickedBars(pick());
    EXPECT_EQ(count.applied, 1);
    EXPECT_EQ(bar->endPoints[0].type, 1);
    // Cut to the cover never takes the anchor bit.
    setToggleSelected(kind("截断至保护层"), true);
    tick("mAnchorEndPoint");
    tick("mUpdir_3");
    dialog->applyToPickedBars(pick());
    EXPECT_EQ(bar->endPoints[0].type, 256);
}

TEST_F(BendRebar, AReadHookWrittenBackKeepsItsDirection)
{
    bar->endPoints[0].type = 3;
    bar->endPoints[0].hookDirection = V3(0, 0, 1);
    dialog->readBarEnd(pick().front());
    tick("mModifyEndPoint");
    dialog->applyToPickedBars(pick());
    EXPECT_EQ(bar->endPoints[0].type, 3);
    EXPECT_NEAR(bar->endPoints[0].hookDirection.z, 1.0f, 1e-6);
    EXPECT_NEAR(bar->endPoints[0].hookDirection.y, 0.0f, 1e-6);
}

TEST_F(BendRebar, ARectanglePicksEveryBarAndUndoRestoresThem)
{
    auto second = addBar(0.2f);
    // A box around x in [3.5, 4.5]: both bars, at their end.
    std::array<VORN::Plane, 6> volume = {
        VORN::Plane(V3(1, 0, 0), -3.5f), VORN::Plane(V3(-1, 0, 0), 4.5f), VORN::Plane(V3(0, 1, 0), 1.0f),
        VORN::Plane(V3(0, -1, 0), 1.0f), VORN::Plane(V3(0, 0, 1), 1.0f), VORN::Plane(V3(0, 0, -1), 1.0f)};
    dialog->state = GUI_BendRebar::kWriting;
    dialog->pickRay(volume);
    const auto ends = pick();
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_FALSE(ends[0].atStart);
    EXPECT_FALSE(ends[1].atStart);
    tick("mBendDir_1");
    set("mBendDistance_1", "40");
    const size_t before = undo.activeRecords().size();
    dialog->applyToPickedBars(ends);
    EXPECT_EQ(undo.activeRecords().size(), before + 1);
    EXPECT_NEAR(group->copyRebarList(false)[0]->endBend.y, 0.04f, 1e-6);
    undo.undo();
    for (const auto& b : group->copyRebarList(false))
        EXPECT_NEAR(b->endBend.y, 0.0f, 1e-6);
}

TEST_F(BendRebar, ABeamWhoseBarWasBentChecksItsBentBarsAgainAfterEveryStep)
{
    // A beam owning a bent bar; the fixture's column member is left out of the pick.
    auto beam = makeObject<Beam2>();
    floor->addChild(beam);
    auto beamGroup = makeObject<RebarBatch>();
    beam->addChild(beamGroup);
    auto bent = beamGroup->addRebar(8);
    bent->setShape(bar->shape);
    bent->axisStart = bar->axisStart;
    bent->axisEnd = bar->axisEnd;
    bent->axisSet = true;
    bent->assignRadius(0.01f);
    SelectionSet s;
    s.objects = {beam};
    main->selection = s;
    auto ends = dialog->collectPickedBarEnds();
    ASSERT_EQ(ends.size(), 1u);
    ASSERT_EQ(ends[0].bar, bent);

    // A treatment alone leaves the beam's check down; an offset raises it.
    tick("mModifyEndPoint");
    setToggleSelected(kind("直线无钩"), true);
    tick("mUpdir_1");
    dialog->applyToPickedBars(ends);
    EXPECT_EQ(beam->bentBarCheckPending, 0);
    tick("mModifyEndPoint", false);
    tick("mBendDir_1");
    set("mBendDistance_1", "60");
    main->selection = s;
    dialog->applyToPickedBars(dialog->collectPickedBarEnds());
    EXPECT_NEAR(bent->startBend.y, 0.06f, 1e-6f);
    EXPECT_EQ(beam->bentBarCheckPending, 1);

    // Undo and redo raise it again, so the beam follows the restored bar as well.
    beam->bentBarCheckPending = 0;
    undo.undo();
    EXPECT_NEAR(beamGroup->copyRebarList(false)[0]->startBend.y, 0.0f, 1e-6f);
    EXPECT_EQ(beam->bentBarCheckPending, 1);
    beam->bentBarCheckPending = 0;
    undo.redo();
    EXPECT_EQ(beam->bentBarCheckPending, 1);
}

}  // namespace
}  // namespace zel
