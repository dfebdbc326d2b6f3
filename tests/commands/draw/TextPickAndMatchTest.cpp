// The pick-and-match commands on a floor: members selected, texts of the floor's reference drawing
// picked layer by layer, and the texts in reach becoming names, mould numbers and slab bar
// settings, each run one undo step.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DrawFixture.h"
#include "beam/Beam2.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "commands/CommandMouldMatch.h"
#include "commands/Command_NameIdMatch.h"
#include "commands/Command_PlateSettingMatch.h"
#include "commands/Command_TextPickAndMatch.h"
#include "commands/TextMatching.h"
#include "dxf/DXF_IO.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"
#include "render/TextElement.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "wall/Wall_prefab3D.h"

using namespace zel;
using drawtest::DrawTest;
using drawtest::V;

namespace {

// The drawing font's grade symbols U+0082 + i.
const std::string kGradeA = "\xC2\x82";
// Index 2 of the font's range, so a parsed text with it has grade 2.
const std::string kGradeC = "\xC2\x84";

// Positions are given in plan coordinates; addTexts converts them to the drawing plane. The
// default height of 0.3 matters for matching, because the reach of a text grows with its height.
struct PlacedText {
    std::string text;
    float x, z;         // plan point of the text (world x, z)
    float angle = 0;    // turn in the drawing plane, degrees
    float height = 0.3f;
};

// Builds members and drawing texts on the current floor and drives the commands as a user would:
// select, type the keyword, click texts, confirm with an empty input. The helpers work on whatever
// floor points to, so a test can swap it to fill another floor.
class TextPickAndMatchTest : public DrawTest {
protected:
    // A text layer of the floor's main reference drawing, one text group holding the texts. The
    // group lies in the drawing plane as an import places it (drawing y is plan -z).
    std::shared_ptr<TextBatch> addTexts(const std::string& layer, const std::vector<PlacedText>& texts)
    {
        // The drawing is made on first use and shared by later calls, so several layers end up in
        // one drawing. A second call with the same layer name adds another group to that layer.
        if (!floor->mainReferenceDrawing)
            floor->mainReferenceDrawing = std::make_shared<StrReferenceGraph>();
        auto batch = TextBatch::create();
        VORN::Quaternion plane;
        // Local x stays world x, local y becomes world -z and local z becomes world up. A text set
        // at (x, -z, 0) in the group therefore lands at (x, 0, z) on the plan, which is why z is
        // negated below.
        plane.FromAxes(VORN::Vector3::UNIT_X, VORN::Vector3::NEGATIVE_UNIT_Z, VORN::Vector3::UNIT_Y);
        batch->MultiThreadSceneNodePack::setOrientation(plane);
        for (const PlacedText& t : texts) {
            auto element = batch->addText();
            element->setTextUtf8(t.text.c_str());
            element->setFontSize(t.height);
            element->setPosition(V(t.x, -t.z, 0));
            element->setOrientation(
                VORN::Quaternion(VORN::Radian(t.angle * 3.14159265358979f / 180.0f), VORN::Vector3::UNIT_Z));
        }
        floor->mainReferenceDrawing->textLayerMap[layer].push_back(batch);
        return batch;
    }
    // A click on a text of the group: the main window selects the group.
    void pickText(const std::shared_ptr<TextBatch>& batch)
    {
        // The selection is replaced rather than extended, so one click stands for exactly one
        // group.
        host.mainSelection.clear();
        host.mainSelection.labels.push_back(batch);
        manager->onClick();
    }
    void start(const std::string& keyword, const std::vector<std::shared_ptr<BaseObject>>& members)
    {
        // The members are selected before the keyword is typed. The command takes them over at
        // once and passes its selection step, so tests find it at step 1 (picking), or at step 2
        // if it must ask for the kind.
        host.mainSelection.clear();
        host.mainSelection.objects = members;
        type(keyword);
    }
    // A prefabricated beam over the plan rectangle (the selection files prefabricated members
    // only); its model object.
    std::shared_ptr<BaseObject> beam(float x0, float z0, float x1, float z1)
    {
        UndoBase* group = nullptr;
        auto made = floor->addReferenceLines(drawtest::rectangle(x0, z0, x1, z1), 3, false, group);
        // Creating the beam must not count as a step, since the tests compare undoCount() with the
        // steps of the command alone. Earlier steps are dropped here too, so beams have to be made
        // before the run under test.
        undo.clear();
        auto model = made.first ? made.first->findBeamModel() : nullptr;
        if (model)
            model->setDetailFlag(1);
        return model;
    }
    // A wall 0.2 m thick from a to b.
    std::shared_ptr<Wall_prefab3D> wall(const V& a, const V& b)
    {
        auto w = makeObject<Wall_prefab3D>();
        floor->addChild(w);
        // The thickness of 0.2 gives the half width of 0.1 that the reach of the wall tests is
        // built on.
        w->setSize(V(0, 2.9f, 0.2f), true, 0);
        w->placeBetween(a, b);
        w->regenerate();
        return w;
    }
    // Slab regions over the two bays of addTwoBays, split into panels.
    void addTwoSlabRegions()
    {
        addTwoBays();
        type("dp");
        type("ra");
        click(-1, 0, -1);
        // The two clicked corners, (-1, -1) and (7, 5), enclose the whole frame of 6 by 4.
        click(7, 0, 5);
        type("y");
        // Setup steps and their messages are dropped, so that later checks of undoCount() and
        // printed() see only the command being tested.
        undo.clear();
        console.lines.clear();
    }
    // The region over the bay x 0.3..2.85.
    Plate* leftRegion() const
    {
        for (Plate* r : regions())
            for (subPlate* p : r->panels()) {
                VORN::Vector3 at, scale;
                VORN::Quaternion turn;
                p->worldTransform(at, turn, scale);
                // The beam between the bays is centred on x = 3, so a panel placed left of that
                // belongs to the left bay. Callers have to check for null, which is returned if no
                // panel lies there.
                if (at.x < 3.0f)
                    return r;
            }
        return nullptr;
    }
    // The plan centre of a panel's outline box, in world coordinates.
    static V panelCentre(subPlate& panel)
    {
        std::vector<V> points;
        // The outline is in the panel's own coordinates. Height is dropped because only the plan
        // box is wanted.
        for (const auto& v : panel.baseOutline.lines.front().vertices)
            points.emplace_back(v.x, 0.0f, v.z);
        const auto e = drawtest::extentOf(points);
        VORN::Vector3 at, scale;
        VORN::Quaternion turn;
        panel.worldTransform(at, turn, scale);
        // The box centre is turned and moved into the world, since the panel may be rotated
        // against the plan axes. The scale is not applied.
        return at + turn * V((e.minX + e.maxX) / 2, 0, (e.minZ + e.maxZ) / 2);
    }
    Command_TextPickAndMatch& command(const std::string& keyword)
    {
        // The keyword must belong to a pick-and-match command, as the cast result is used
        // directly. The manager keeps the command object, so its state can still be read after the
        // run has ended.
        return *dynamic_cast<Command_TextPickAndMatch*>(manager->findCommand(keyword));
    }
    static std::string textOf(const std::shared_ptr<TextBatch>& batch, size_t i)
    {
        return batch->snapshot().at(i)->text.asUTF8();
    }
};

}  // namespace

// The three commands share one base and differ in accepted kinds and number of steps. The mask
// 0x18A200 contains all bits of 0x180000, so what the mould command accepts the name command
// accepts too. The mould command has no third prompt and so no question about the kind to keep.
TEST_F(TextPickAndMatchTest, RegisteredWithTheirTextsAndKinds)
{
    struct Case {
        const char* keyword;
        const char* title;
        int32_t kinds;
        const char* firstPrompt;
        size_t steps;
    };
    const Case cases[] = {
        {"NameIdMatch", "构件编号拾取", 0x18A200, "请选择要进行编号拾取的构件 ", 3},
        {"MouldMatch", "模具号拾取", 0x180000, "请选择要进行编号拾取的构件 ", 2},
        {"PlateSettingMatch", "板配筋设置拾取", 0x180000, "请选择要进行板配筋设置拾取的构件 ", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        auto* found = dynamic_cast<Command_TextPickAndMatch*>(manager->findCommand(c.keyword));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->title, c.title);
        EXPECT_EQ(found->acceptKinds, c.kinds);
        EXPECT_EQ(found->refusalText, "不支持的物体");
        // The count is asserted before the prompts are indexed; a shorter list would be read out
        // of bounds.
        ASSERT_EQ(found->prompts.size(), c.steps);
        EXPECT_EQ(found->prompts[0], c.firstPrompt);
        EXPECT_EQ(found->prompts[1], "请拾取文字（按原文字图层，可多选），或者 [ 空格或回车 完成拾取并匹配 ] ");
        if (c.steps == 3)
            EXPECT_EQ(found->prompts[2], "选取了多种构件类型，请选择要保留的类型：[ 板(B) / 墙(Q) / 梁(L) / 柱(Z) ]");
    }
    // The default aliases: "idm" is given twice and the later line (the mould numbers) wins.
    type("psm");
    EXPECT_EQ(activeKeyword(), "PlateSettingMatch");
    // Without cancelling, "idm" would be typed into the running command instead of starting a new
    // one.
    manager->cancelAll();
    type("idm");
    EXPECT_EQ(activeKeyword(), "MouldMatch");
}

TEST_F(TextPickAndMatchTest, PickingATextPicksItsWholeLayerInRedAndOnlyTextsArePickable)
{
    const auto b = beam(0, 0, 6, 0.3f);
    const auto a1 = addTexts("A", {{"KL1", 1, 0.5f}});
    const auto a2 = addTexts("A", {{"KL2", 3, 0.5f}});
    const auto other = addTexts("B", {{"KL3", 5, 0.5f}});
    // The marks are cleared first, so a mark found after the start was set by the command.
    a1->marked = a2->marked = other->marked = false;
    start("NameIdMatch", {b});
    auto& c = command("NameIdMatch");
    ASSERT_EQ(c.stepPosition(), 1);
    // The drawing is highlighted for picking, and a click picks only drawing texts.
    EXPECT_TRUE(a1->marked);
    EXPECT_TRUE(host.textsPickable);
    EXPECT_FALSE(host.objectsPickable);

    pickText(a1);
    ASSERT_EQ(c.pickedTexts.size(), 1u);
    // Only a1 was clicked, but a2 is on the same layer "A" and comes along. Picks are kept per
    // floor, here under key 1, and counted in groups, not in single texts.
    EXPECT_EQ(c.pickedTexts[1].size(), 2u);
    // A picked layer changes from marked to red, which shows it apart from layers that can still
    // be picked.
    EXPECT_FALSE(a2->marked);
    EXPECT_TRUE(other->marked);
    EXPECT_EQ(a2->snapshot()[0]->textColour, VORN::ColourValue(1, 0, 0, 1));
    // The command takes the click out of the main selection after using it, so the next click
    // starts from an empty selection.
    EXPECT_TRUE(host.mainSelection.labels.empty());
    pickText(other);
    EXPECT_EQ(c.pickedTexts[1].size(), 3u);
    // A text of no drawing layer (a member's own label) picks nothing.
    pickText(TextBatch::create());
    EXPECT_EQ(c.pickedTexts[1].size(), 3u);

    type("");
    // Ending the command must put back all it changed: picks dropped, objects pickable again, and
    // marks removed also from layers.
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_TRUE(c.pickedTexts.empty());
    EXPECT_TRUE(host.textsPickable);
    EXPECT_TRUE(host.objectsPickable);
    EXPECT_FALSE(a1->marked);
    EXPECT_FALSE(other->marked);
}

// An empty input confirms the picks only when there are some. Otherwise the command stays at the
// picking step and prints no result, so an early Enter does not lose the selection.
TEST_F(TextPickAndMatchTest, ConfirmingWithoutPickedTextsWaits)
{
    const auto b = beam(0, 0, 6, 0.3f);
    start("NameIdMatch", {b});
    type("");
    EXPECT_EQ(activeKeyword(), "NameIdMatch");
    EXPECT_EQ(command("NameIdMatch").stepPosition(), 1);
    EXPECT_FALSE(printed("共处理成功 0 个构件"));
}

// Distance is kept out of the decision: the text lies 0.45 - 0.15 = 0.3 from the beam's axis, well
// within the reach of 0.15 + 3 x 0.3 = 1.05. Only the angle differs between the cases, with the
// limit between 0.5 and 1.5 degrees.
TEST_F(TextPickAndMatchTest, BeamNamesComeFromTextsRunningTheirWayAndAreUndoneInOneStep)
{
    struct Case {
        const char* name;
        float angle;
        bool taken;
    };
    const Case cases[] = {
        {"along the beam", 0, true},
        {"reversed", 180, true},
        {"half a degree off", 0.5f, true},
        {"a degree and a half off", 1.5f, false},
        {"across", 90, false},
        {"mirror image of 45", 135, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own floor; beams and drawing texts of the case before would
        // otherwise take part in the match.
        freshFloor();
        // A beam along x, 0.3 m wide (axis at z = 0.15), and one at 45 degrees.
        const auto alongX = beam(0, 0, 6, 0.3f);
        ASSERT_TRUE(alongX);
        const auto batch = addTexts("BEAM", {{"KL1(2)", 3, 0.45f, c.angle}});
        start("NameIdMatch", {alongX});
        pickText(batch);
        type("");
        EXPECT_EQ(alongX->name, c.taken ? "KL1" : "");
        // The name and the mark for its origin are written together and must be undone together.
        EXPECT_EQ(alongX->fromDrawing, c.taken ? 1 : 0);
        EXPECT_TRUE(printed(std::string("共处理成功 ") + (c.taken ? "1" : "0") + " 个构件"));
        // A run without a match still reports its count of 0 but leaves no empty step on the undo
        // stack.
        EXPECT_EQ(undoCount(), c.taken ? 1u : 0u);
        if (c.taken) {
            undo.undo();
            EXPECT_EQ(alongX->name, "");
            EXPECT_EQ(alongX->fromDrawing, 0);
            undo.redo();
            EXPECT_EQ(alongX->name, "KL1");
        }
        undo.clear();
        console.lines.clear();
    }
}

TEST_F(TextPickAndMatchTest, NearestTextNamesEachBeamAcrossTwoLayers)
{
    const auto lower = beam(0, 0, 6, 0.3f);
    const auto upper = beam(0, 3, 6, 3.3f);
    const auto along = beam(0, 4, 0.3f, 10);  // along z: a text turned by 90 degrees
    // KL2 and KL7 are both in reach of the lower beam, at 0.35 and 0.75 from its axis at z = 0.15,
    // so the nearer one has to win. L9 is 0.35 from the upper beam's axis at z = 3.15.
    const auto first = addTexts("A", {{"KL2", 2, 0.5f}, {"KL7", 2, 0.9f}, {"L9", 4, 3.5f}});
    const auto second = addTexts("B", {{"KZ3(1)", 0.5f, 7, 90}});
    start("NameIdMatch", {lower, upper, along});
    pickText(first);
    pickText(second);
    type("");
    EXPECT_EQ(lower->name, "KL2");
    EXPECT_EQ(upper->name, "L9");
    // The letters of a text are not compared with the kind of member: a beam takes "KZ3" if that
    // text is nearest and runs its way.
    EXPECT_EQ(along->name, "KZ3");
    EXPECT_TRUE(printed("共处理成功 3 个构件"));
    // Three members named from two layers still make a single step, and one undo clears all three
    // names.
    EXPECT_EQ(undoCount(), 1u);
    undo.undo();
    for (const auto& b : {lower, upper, along})
        EXPECT_EQ(b->name, "");
}

TEST_F(TextPickAndMatchTest, WallsReachTextsWithinHalfTheirThicknessAndThreeTextHeights)
{
    struct Case {
        float offset;  // text centre from the wall's axis
        bool taken;
    };
    // Half thickness 0.1 and text height 0.3: reach 0.1 + 0.9.
    const Case cases[] = {{0.15f, true}, {0.95f, true}, {1.05f, false}, {-0.5f, true}};
    // The limit is 1.0, so 0.95 is taken and 1.05 is not. The negative offset shows that the side
    // of the wall plays no part.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        freshFloor();
        const auto w = wall(V(0, 0, 0), V(3, 0, 0));
        const auto batch = addTexts("WALL", {{"Q1", 1.5f, c.offset}});
        start("NameIdMatch", {w});
        pickText(batch);
        type("");
        EXPECT_EQ(w->name, c.taken ? "Q1" : "");
        console.lines.clear();
    }
    // A wall along z takes the text turned by 90 degrees, a wall along x does not.
    freshFloor();
    const auto alongX = wall(V(0, 0, 0), V(3, 0, 0));
    const auto alongZ = wall(V(5, 0, 0), V(5, 0, 3));
    // Q2 is only 0.2 from the wall along x but turned across it, so that wall stays unnamed. Q3 is
    // 0.2 from the wall along z and runs with it.
    const auto batch = addTexts("WALL", {{"Q2", 1.5f, 0.2f, 90}, {"Q3", 5.2f, 1.5f, 90}});
    start("NameIdMatch", {alongX, alongZ});
    pickText(batch);
    type("");
    EXPECT_EQ(alongX->name, "");
    EXPECT_EQ(alongZ->name, "Q3");
}

// The question about the kind is the last prompt but is asked before the picking: the step goes
// from 2 to 1 once a kind is chosen. An answer that leaves no member returns to step 0.
TEST_F(TextPickAndMatchTest, SeveralKindsAskWhichToKeep)
{
    const auto b = beam(0, 0, 6, 0.3f);
    const auto w = wall(V(0, 0, 2), V(3, 0, 2));
    const auto texts = addTexts("A", {{"KL5", 3, 0.5f}, {"Q5", 1.5f, 2.1f}});
    start("NameIdMatch", {b, w});
    auto& c = command("NameIdMatch");
    ASSERT_EQ(c.stepPosition(), 2);
    EXPECT_EQ(host.prompts.back(), c.prompts[2]);
    // Unknown letters are refused before they reach the step, and lower case is accepted although
    // the prompt shows capitals.
    EXPECT_FALSE(c.acceptsInput("x"));
    EXPECT_TRUE(c.acceptsInput("q"));
    // No column is selected: back to the selection with the message.
    type("z");
    EXPECT_TRUE(printedLevel("没有选中符合要求的构件，请重新选择构件.......", kConsoleHint));
    EXPECT_EQ(c.stepPosition(), 0);
    // Selected again, "q" keeps the wall.
    host.mainSelection.objects = {b, w};
    // The click hands the new selection to the command, and the empty input after it confirms the
    // selection, which again holds two kinds.
    manager->onClick();
    type("");
    ASSERT_EQ(c.stepPosition(), 2);
    type("q");
    ASSERT_EQ(c.stepPosition(), 1);
    EXPECT_EQ(c.keptKind, Wall_prefab3D::kTypeFlag);
    // The members of other kinds leave the selection itself, not just the match.
    ASSERT_EQ(host.mainSelection.objects.size(), 1u);
    EXPECT_EQ(host.mainSelection.objects[0], w);
    pickText(texts);
    type("");
    EXPECT_EQ(w->name, "Q5");
    // KL5 is in reach of the beam and was picked, but the beam was dropped with its kind and must
    // stay unnamed.
    EXPECT_EQ(b->name, "");
}

// The same text feeds both commands, each into its own field. Mould numbers are cut at the bracket
// just like names, and each run is a separate step.
TEST_F(TextPickAndMatchTest, PanelsTakeNamesAndMouldNumbersFromTextsInsideThem)
{
    addTwoSlabRegions();
    Plate* region = leftRegion();
    ASSERT_NE(region, nullptr);
    const auto panels = region->panels();
    ASSERT_FALSE(panels.empty());
    subPlate& panel = *panels.front();
    const V centre = panelCentre(panel);
    // One text sits at the panel's centre, the other far off the slab. The small height of 0.1
    // keeps the slab margin, a tenth of the height, at 0.01.
    const auto texts = addTexts("SLAB", {{"YB1(2)", centre.x, centre.z, 0, 0.1f}, {"YB9", -5, -5, 0, 0.1f}});
    // The selection needs a shared pointer to the base type, and holding it keeps the panel alive
    // while the reference above is in use.
    const std::shared_ptr<BaseObject> held = panel.shared_from_this();

    start("NameIdMatch", {held});
    pickText(texts);
    type("");
    EXPECT_EQ(panel.name, "YB1");
    EXPECT_TRUE(printed("共处理成功 1 个构件"));

    start("MouldMatch", {held});
    pickText(texts);
    type("");
    EXPECT_EQ(panel.mouldName, "YB1");
    EXPECT_EQ(undoCount(), 2u);
    // Steps are undone in reverse, so the mould number goes first and the name from the earlier
    // run must remain.
    undo.undo();
    EXPECT_EQ(panel.mouldName, "");
    EXPECT_EQ(panel.name, "YB1");
    undo.undo();
    EXPECT_EQ(panel.name, "");
}

TEST_F(TextPickAndMatchTest, SlabAxesAndTheReachOfTexts)
{
    // A square panel runs along z through the box centre.
    struct Axis {
        float minX, maxX, minZ, maxZ;
        float ax, az, bx, bz, halfWidth;
    };
    // The axis runs through the box centre along the longer side, from the maximum end to the
    // minimum end, and the half width is half the shorter side. A box of 4 by 1 gives (4, 0.5) to
    // (0, 0.5) with 0.5. A 2 by 2 square has no longer side, so the choice of z is fixed here.
    const Axis axes[] = {
        {0, 2, 0, 2, 1, 2, 1, 0, 1},
        {0, 4, 0, 1, 4, 0.5f, 0, 0.5f, 0.5f},
        {0, 1, 0, 3, 0.5f, 3, 0.5f, 0, 0.5f},
    };
    for (const Axis& a : axes) {
        const MatchMember m = Command_TextPickAndMatch::panelAxis(*floor, a.minX, a.maxX, a.minZ, a.maxZ);
        EXPECT_FLOAT_EQ(m.ax, a.ax);
        EXPECT_FLOAT_EQ(m.az, a.az);
        EXPECT_FLOAT_EQ(m.bx, a.bx);
        EXPECT_FLOAT_EQ(m.bz, a.bz);
        EXPECT_FLOAT_EQ(m.halfWidth, a.halfWidth);
    }
    struct Reach {
        const char* name;
        PlanTextPoint text;
        PlanMatchAxis axis;
        bool counts;
    };
    // Two rules are covered. With the flag false the distance must be below half width + 3 x
    // height, and a text past the end still counts: 0.5 < 0.15 + 0.9. With the flag true it must
    // be below half width - 0.1 x height, and the text must also project onto the axis. The text
    // at 3.1 is just 0.1 away but beyond the end, so it is refused.
    const Reach reaches[] = {
        {"wall: 0.15 < 0.1 + 3 x 0.3", {1, 0.15f, 0.3f}, {0, 0, 3, 0, 0.1f, false}, true},
        {"slab: 0.2 is not below 0.25 - 0.06", {1, 0.2f, 0.6f}, {0, 0, 3, 0, 0.25f, true}, false},
        {"slab: inside and near", {1, 0.1f, 0.6f}, {0, 0, 3, 0, 0.25f, true}, true},
        {"slab: beyond the axis end", {3.1f, 0, 0.1f}, {0, 0, 3, 0, 0.25f, true}, false},
        {"beam: beyond the end, within reach of it", {3.5f, 0, 0.3f}, {0, 0, 3, 0, 0.15f, false}, true},
    };
    for (const Reach& r : reaches) {
        SCOPED_TRACE(r.name);
        float distance = 0;
        EXPECT_EQ(textReachesAxis(r.text, r.axis, distance), r.counts);
    }
}

TEST_F(TextPickAndMatchTest, XAndYTextsAreOfferedFirstWhateverTheirDistances)
{
    // Stands in for a real command to expose the order in which runMatch offers the candidates. It
    // supplies one fixed member and records the texts instead of applying them.
    struct Recorder final : Command_TextPickAndMatch {
        void collectMembers(FloorLayer& f, MatchMemberLists& all, MatchMemberLists&) override
        {
            MatchMember m;
            m.member = member;
            // The axis lies at z = 1 from x = 0 to 6, so the distances of the texts below are
            // simply their z minus 1.
            m.ax = 0, m.bx = 6, m.az = m.bz = 1;
            m.halfWidth = 1;
            // The member may be offered only for the floor it stands on. The cast makes both sides
            // base pointers, so that the same object is compared.
            if (member->findFloorLayer() == static_cast<BaseObject*>(&f))
                all[-1].push_back(m);
        }
        bool applyMatch(UndoBase*&, BaseObject&, const std::vector<MatchCandidate>& candidates) override
        {
            // Cleared on each call, so the list holds the last call's candidates and the recorder
            // can be run twice.
            order.clear();
            for (const auto& c : candidates)
                order.push_back(c.text->text.asUTF8());
            return true;
        }
        BaseObject* member = nullptr;
        std::vector<std::string> order;
    } recorder;
    const auto b = beam(0, 0.85f, 6, 1.15f);
    recorder.member = b.get();
    const auto texts = addTexts("A", {{"A", 1, 1.1f, 0, 0.05f},
                                      {"Y8", 2, 1.2f, 0, 0.05f},
                                      {"B", 3, 1.3f, 0, 0.05f},
                                      {"x10", 4, 1.4f, 0, 0.05f}});
    // The picks are entered directly and runMatch is called without the manager, which leaves out
    // the selecting and clicking steps.
    recorder.pickedTexts[1].insert(texts);
    recorder.runMatch();
    // By distance the order is A, Y8, B, x10. The x text trades places with the first candidate
    // and a y text belongs in second place, where Y8 already is. A therefore ends last, behind B,
    // although it is the nearest: the candidates after the first two are not sorted by distance.
    EXPECT_EQ(recorder.order, (std::vector<std::string>{"x10", "Y8", "B", "A"}));
    // An x text that names y as well keeps the first place; the next y text follows it.
    floor->mainReferenceDrawing->textLayerMap.clear();
    const auto both = addTexts("B", {{"A", 1, 1.1f, 0, 0.05f}, {"X&Y12", 2, 1.2f, 0, 0.05f}, {"y8", 3, 1.3f, 0, 0.05f}});
    recorder.pickedTexts[1] = {both};
    recorder.runMatch();
    // X&Y12 trades places with A and holds the first place. The y text for the second place is
    // looked for after it, so y8 moves ahead of A.
    EXPECT_EQ(recorder.order, (std::vector<std::string>{"X&Y12", "y8", "A"}));
}

// The command is started with one panel, but the values go to the setting of its region. Texts are
// in millimetres and settings in metres, so "10@200" becomes 0.010 and 0.2. The y direction of a
// text fills the Z fields. A designation for y alone changes nothing, as the case turned by 90
// degrees shows.
TEST_F(TextPickAndMatchTest, SlabBarSettingsAreReadFromTheRegionsTexts)
{
    struct Case {
        const char* name;
        std::vector<PlacedText> texts;  // offsets from the region's centre
        int32_t slabType;
        bool changed;
        float diameterX, spacingX, diameterZ, spacingZ, secondX;
    };
    const Case cases[] = {
        {"an x and a y text, the nearer first",
         {{"Y" + kGradeC + "8@150", 0, 0.1f}, {"X" + kGradeC + "10@200", 0, 0.2f}},
         0, true, 0.010f, 0.2f, 0.008f, 0.15f, 0},
        {"one text without direction fills both", {{kGradeA + "8@200", 0, 0.1f}}, 0, true, 0.008f, 0.2f, 0.008f, 0.2f, 0},
        {"turned by 90 degrees it names y only", {{kGradeA + "8@200", 0, 0.1f, 90}}, 0, false, 0.008f, 0.2f, 0.008f, 0.2f, 0},
        {"two diameters", {{kGradeA + "8/10@180", 0, 0.1f}}, 0, true, 0.008f, 0.18f, 0.008f, 0.18f, 0.010f},
        {"no spacing", {{kGradeA + "12@", 0, 0.1f}}, 0, false, 0.008f, 0.2f, 0.008f, 0.2f, 0},
        {"no grade symbol", {{"X12@150", 0, 0.1f}}, 0, false, 0.008f, 0.2f, 0.008f, 0.2f, 0},
        {"250 refused on a composite slab, the diameter taken", {{kGradeA + "10@250", 0, 0.1f}}, 0, true, 0.010f, 0.2f,
         0.010f, 0.2f, 0},
        {"250 taken on slab type 2", {{kGradeA + "10@250", 0, 0.1f}}, 2, true, 0.010f, 0.25f, 0.010f, 0.25f, 0},
        {"both directions in one text", {{"X&Y" + kGradeA + "12@100", 0, 0.1f}}, 0, true, 0.012f, 0.1f, 0.012f, 0.1f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshFloor();
        addTwoSlabRegions();
        Plate* region = leftRegion();
        ASSERT_NE(region, nullptr);
        {
            // A copy is changed and given to the region as its own setting, so the slab type of
            // the case applies to this region.
            plateSetting own = *region->effectivePlateSetting();
            own.slabType = c.slabType;
            region->setOwnSetting(own);
        }
        // This must be a copy: the run changes the effective setting, and the old values are
        // needed for the comparison after the undo.
        const plateSetting before = *region->effectivePlateSetting();
        // The bay x 0.3..2.85, z 0.3..3.7: its panels' box runs along z.
        std::vector<PlacedText> placed = c.texts;
        // The panels' box is 2.55 by 3.4, so its axis runs along z at x = 1.575. The case's z
        // offset is therefore turned into an x offset to become the distance from that axis. It
        // has to be read before z is overwritten with the bay's centre, 2.0.
        for (PlacedText& t : placed)
            t.x += 1.575f + t.z, t.z = 2.0f, t.height = 0.1f;
        const auto texts = addTexts("BARS", placed);
        start("PlateSettingMatch", {region->panels().front()->shared_from_this()});
        pickText(texts);
        type("");
        const plateSetting& after = *region->effectivePlateSetting();
        EXPECT_TRUE(printed(std::string("共处理成功 ") + (c.changed ? "1" : "0") + " 个构件"));
        EXPECT_NEAR(after.bottomBarDiameterX, c.diameterX, 1e-6);
        EXPECT_NEAR(after.bottomBarSpacingX, c.spacingX, 1e-6);
        EXPECT_NEAR(after.bottomBarDiameterZ, c.diameterZ, 1e-6);
        EXPECT_NEAR(after.bottomBarSpacingZ, c.spacingZ, 1e-6);
        EXPECT_NEAR(after.bottomBarDiameterX2, c.secondX, 1e-6);
        // A text can match and count as processed while giving the values already set, as "8@200"
        // does here. The undo checks are therefore made only when the setting really differs.
        if (c.changed && !(before == after)) {
            EXPECT_EQ(undoCount(), 1u);
            undo.undo();
            // The effective setting is fetched again after the undo rather than read through the
            // earlier reference.
            EXPECT_NEAR(region->effectivePlateSetting()->bottomBarDiameterX, before.bottomBarDiameterX, 1e-6);
            EXPECT_NEAR(region->effectivePlateSetting()->bottomBarSpacingZ, before.bottomBarSpacingZ, 1e-6);
        }
        undo.clear();
        console.lines.clear();
    }
}

// Runs the whole path from a DXF file made by a Python script through the import to names and bar
// settings, so the texts have the codes, turns and positions of a real drawing instead of those
// made by addTexts.
TEST_F(TextPickAndMatchTest, ADrawingWrittenByEzdxfNamesBeamsAndSetsSlabBars)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "plan_texts.dxf").string();
    std::string out;
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/commands/draw/text_match_drawing.py";
    // The script's output is kept for the checks below and printed if the script fails.
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), script, path}, &out), 0) << out;
    // ezdxf reads its own file back with the four texts and their turns.
    EXPECT_NE(out.find("X%%13210@200 1300.0 -2000.0 0.0"), std::string::npos) << out;
    // The code is the three digits 132, and the 8 after it is the diameter. 132 is 0x84, the
    // symbol kGradeC, so the text reads as diameter 8 at 150.
    EXPECT_NE(out.find("%%1328@150 1800.0 -2000.0 90.0"), std::string::npos) << out;

    auto drawing = std::make_shared<StrReferenceGraph>();
    DXF_IO document;
    ASSERT_TRUE(document.importDrawing(false, *drawing, &path));
    floor->mainReferenceDrawing = drawing;
    ASSERT_EQ(drawing->textLayerMap.count("BEAM_TEXT"), 1u);
    ASSERT_EQ(drawing->textLayerMap.count("SLAB_BAR"), 1u);
    // The import centres the drawing: drawing millimetres (x, y) lie at (x - cx, 0, cy - y) / 1000.
    const float dx = float(-document.pointSum[0] / 1000), dz = float(document.pointSum[1] / 1000);
    // The grade codes arrive as the drawing font's grade symbols.
    bool gradeSymbol = false;
    // The layer may hold several groups, so all are searched for the converted text.
    for (const auto& batch : drawing->textLayerMap["SLAB_BAR"])
        for (const auto& element : batch->snapshot())
            gradeSymbol = gradeSymbol || element->text.asUTF8() == "X" + kGradeC + "10@200";
    EXPECT_TRUE(gradeSymbol);

    // The frame of two bays (as addTwoBays), moved with the drawing; the bays become regions.
    auto shifted = [&](float x0, float z0, float x1, float z1) { return beam(x0 + dx, z0 + dz, x1 + dx, z1 + dz); };
    const auto lower = shifted(0, 0, 6, 0.3f);
    shifted(0, 3.7f, 6, 4);
    shifted(0, 0, 0.3f, 4);
    shifted(5.7f, 0, 6, 4);
    // This beam divides the frame into two bays, which is what makes two regions out of one.
    const auto middle = shifted(2.85f, 0.3f, 3.15f, 3.7f);
    type("dp");
    type("ra");
    click(-1 + dx, 0, -1 + dz);
    click(7 + dx, 0, 5 + dz);
    type("y");
    undo.clear();
    ASSERT_EQ(regions().size(), 2u);

    const auto& beamTexts = drawing->textLayerMap["BEAM_TEXT"].front();
    start("NameIdMatch", {lower, middle});
    pickText(beamTexts);
    type("");
    EXPECT_EQ(lower->name, "KL1");
    EXPECT_EQ(middle->name, "A(1)B");

    Plate* region = nullptr;
    for (Plate* r : regions())
        if (r->getWorldBounds(false, 0xFFFFFFFF).getCenter().x < 3 + dx)
            region = r;
    ASSERT_NE(region, nullptr);
    start("PlateSettingMatch", {region->panels().front()->shared_from_this()});
    pickText(drawing->textLayerMap["SLAB_BAR"].front());
    type("");
    const plateSetting& after = *region->effectivePlateSetting();
    EXPECT_NEAR(after.bottomBarDiameterX, 0.010f, 1e-6);
    EXPECT_NEAR(after.bottomBarSpacingX, 0.2f, 1e-6);
    // The vertical text is the y direction's designation.
    EXPECT_NEAR(after.bottomBarDiameterZ, 0.008f, 1e-6);
    EXPECT_NEAR(after.bottomBarSpacingZ, 0.15f, 1e-6);
}

// Both beams and both texts have the same plan position, so distance and direction cannot tell
// them apart. The names come out right only if each floor's members are matched with the texts of
// that floor's drawing.
TEST_F(TextPickAndMatchTest, TextsOfTwoFloorsNameTheirOwnFloorsMembersInOneUndoStep)
{
    const auto lower = beam(0, 0, 6, 0.3f);
    const auto ground = addTexts("A", {{"KL1", 3, 0.5f}});
    // A second floor with a beam at the same place and a drawing of its own.
    const std::shared_ptr<FloorLayer> first = floor;
    // From here beam() and addTexts() work on the second floor, which gets a drawing of its own.
    floor = objects.currentBuilding().addFloor(1);
    const auto upper = beam(0, 0, 6, 0.3f);
    ASSERT_TRUE(upper);
    ASSERT_EQ(upper->findFloorLayer(), static_cast<BaseObject*>(floor.get()));
    const auto second = addTexts("A", {{"KL2", 3, 0.5f}});
    start("NameIdMatch", {lower, upper});
    pickText(ground);
    pickText(second);
    // One entry per floor, although both picks come from a layer named "A".
    EXPECT_EQ(command("NameIdMatch").pickedTexts.size(), 2u);
    type("");
    EXPECT_EQ(lower->name, "KL1");
    EXPECT_EQ(upper->name, "KL2");
    EXPECT_TRUE(printed("共处理成功 2 个构件"));
    // The run over two floors is still one step, and a single undo clears the names on both.
    EXPECT_EQ(undoCount(), 1u);
    undo.undo();
    EXPECT_EQ(lower->name, "");
    EXPECT_EQ(upper->name, "");
    // The fixture's own floor is put back before the test ends.
    floor = first;
}

// The two columns and their texts are laid out alike, so the section name is the only difference
// that can decide. The column without one is left out of the match and of the reported count.
TEST_F(TextPickAndMatchTest, ColumnsWithASectionTakeTheNearestNameAndOthersAreLeftOut)
{
    // The section must be in the library under the name the column refers to; the column stores
    // just that name.
    auto section = std::dynamic_pointer_cast<Column2D_Data>(getPropertyLibrary(kPropertyColumnSection).getOrCreate("Z1"));
    ASSERT_TRUE(section);
    section->size_x = 0.8f, section->size_y = 0.4f, section->isCycle = false;
    auto column = [&](float x0, float z0, float x1, float z1, const std::string& sectionName) {
        UndoBase* group = nullptr;
        auto made = floor->addReferenceLines(drawtest::rectangle(x0, z0, x1, z1), 1, false, group);
        undo.clear();
        // The name is set on the reference line object after creation, while the model returned
        // below is what gets selected and named.
        made.first->columnSettingName = sectionName;
        const std::shared_ptr<BaseObject> model = made.second.lock();
        if (model)
            model->setDetailFlag(1);
        return model;
    };
    const auto withSection = column(0, 0, 0.8f, 0.4f, "Z1");
    const auto without = column(3, 0, 3.8f, 0.4f, "");
    ASSERT_TRUE(withSection && without);
    // Both texts lie 0.3 m beside the columns' long sides: within 0.2 + 3 x 0.3.
    const auto texts = addTexts("COLUMN", {{"KZ1(1)", 0.4f, 0.5f}, {"KZ2", 3.4f, 0.5f}});
    start("NameIdMatch", {withSection, without});
    pickText(texts);
    type("");
    EXPECT_EQ(withSection->name, "KZ1");
    EXPECT_EQ(without->name, "");
    EXPECT_TRUE(printed("共处理成功 1 个构件"));
    // The library is reached through a global function and outlives this test, so the section is
    // removed again to keep it out of other tests.
    getPropertyLibrary(kPropertyColumnSection).clear();
}
