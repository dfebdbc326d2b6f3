// Trimming, extending, cutting and combining recognised beams against a picked line or a
// reference beam, each click undone in one step.
#include "DrawFixture.h"
#include "beam/Beam2.h"
#include "commands/Command_BeamCombine.h"
#include "commands/Command_BeamCut.h"
#include "commands/Command_BeamExtend.h"
#include "commands/Command_BeamShear.h"

using namespace zel;
using drawtest::DrawTest;
using drawtest::V;

namespace {

// The extent of a beam outline in plan, in metres. It doesn't depend on which corner the outline
// starts from, so a beam can be compared after an operation has rewritten its points.
struct PlanBox {
    float minX, maxX, minZ, maxZ;
};

// Builds recognised beams on the test floor and plays the clicks of the four beam commands.
// Results are read from the search records, while the selection holds the beam members, so the
// helpers translate between the two.
class BeamOperationsTest : public DrawTest {
protected:
    // A beam record over the four points (P0-P1 the first long side), with its member.
    std::shared_ptr<SearchResult> beam(const std::vector<V>& points)
    {
        UndoBase* group = nullptr;
        auto made = floor->addReferenceLines(points, 3, false, group);
        // Drops the undo step of the set-up, so that the next undo in a test takes back the
        // command and not the creation of the beam.
        undo.clear();
        return made.first;
    }
    // A beam along x from x0 to x1, z 0..0.3.
    std::shared_ptr<SearchResult> beamAlongX(float x0, float x1, float width = 0.3f)
    {
        // The point order matters: P0 lies at x0 and P1 at x1, which is what the cases mean by the
        // P0 end and the P1 end.
        return beam({V(x0, 0, 0), V(x1, 0, 0), V(x1, 0, width), V(x0, 0, width)});
    }
    void select(const std::vector<std::shared_ptr<SearchResult>>& beams)
    {
        host.mainSelection.clear();
        for (const auto& b : beams) {
            // A click acts on the selected member, so each record is replaced by its beam model.
            // The old selection is cleared first, because some steps accept exactly one beam.
            const auto model = b->findBeamModel();
            ASSERT_TRUE(model);
            host.mainSelection.objects.push_back(model);
        }
    }
    void pickLine(const V& a, const V& b)
    {
        // The host now offers this segment as the edge under the mouse. Without it a click on a
        // reference line finds nothing to take.
        host.hasEdge = true;
        host.edge[0] = a;
        host.edge[1] = b;
    }
    static PlanBox boxOf(const SearchResult& r)
    {
        const auto e = drawtest::extentOf(r.outline());
        return {e.minX, e.maxX, e.minZ, e.maxZ};
    }
    static void expectBox(const SearchResult& r, PlanBox want)
    {
        const PlanBox got = boxOf(r);
        EXPECT_NEAR(got.minX, want.minX, 2e-3f);
        EXPECT_NEAR(got.maxX, want.maxX, 2e-3f);
        EXPECT_NEAR(got.minZ, want.minZ, 2e-3f);
        EXPECT_NEAR(got.maxZ, want.maxZ, 2e-3f);
    }
    size_t liveBeams() const
    {
        size_t n = 0;
        // Beams merged into another can stay among the floor's children with the removed flag set,
        // so they are left out of the count.
        for (Beam2* b : floor->childrenOfType<Beam2>())
            n += (b->stateFlags & BaseObject::kRemoved) ? 0 : 1;
        return n;
    }
};

}  // namespace

TEST_F(BeamOperationsTest, RegisteredWithTheirTextsAndModes)
{
    struct Case {
        const char* keyword;
        const char* title;
        int mode;
        const char* firstPrompt;
    };
    const Case cases[] = {
        {"ShearBeam", "梁裁剪", 1, "请选择裁剪至的参考线 ：  "},
        {"ExtendBeam", "梁延长", 0, "请选择延长端点的参考线 ：  "},
        {"CutBeam", "梁分段", 2, "请选择参考梁（在该梁处打断） ：  "},
        {"CombineBeams", "梁合并", 3, "请选择基准梁（另一个梁合入此梁） ：  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // The cast gives null both for an unknown keyword and for a command outside the shared
        // base class, so one check covers the two.
        auto* command = dynamic_cast<Command_BeamOperationBase*>(manager->findCommand(c.keyword));
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->title, c.title);
        EXPECT_EQ(command->mode, c.mode);
        EXPECT_EQ(command->prompts.at(0), c.firstPrompt);
    }
}

TEST_F(BeamOperationsTest, RefusedOutsideComponentAndModelPhases)
{
    host.phase = 4;
    type("ExtendBeam");
    EXPECT_TRUE(printedLevel("请切换至构件设置或模型编辑使用该命令！", 3));
    // The refused command must not stay active, or it would take the next clicks.
    EXPECT_EQ(activeKeyword(), "");
}

TEST_F(BeamOperationsTest, ExtendAndTrimMoveTheEndChosenByTheClick)
{
    struct Case {
        const char* name;
        const char* keyword;
        float lineX;   // the reference line runs along z at this x
        float clickX;  // where the beam is clicked
        PlanBox after;
    };
    // Extending moves the end nearer the click: at 2.9 on a beam from 0 to 3 that is the end at 3,
    // which goes to the line at 5. Trimming removes the side that was clicked: with the line at 1,
    // a click at 2.5 leaves 0 to 1 and a click at 0.5 leaves 1 to 3. A click exactly on the line
    // counts as the P0 side.
    const Case cases[] = {
        {"extend the end near the click", "ExtendBeam", 5, 2.9f, {0, 5, 0, 0.3f}},
        {"extend the P0 end", "ExtendBeam", -2, 0.1f, {-2, 3, 0, 0.3f}},
        {"extend onto a line inside shortens", "ExtendBeam", 2, 2.9f, {0, 2, 0, 0.3f}},
        {"trim the clicked P1 side away", "ShearBeam", 1, 2.5f, {0, 1, 0, 0.3f}},
        {"trim the clicked P0 side away", "ShearBeam", 1, 0.5f, {1, 3, 0, 0.3f}},
        {"a click on the line moves the P0 end", "ShearBeam", 1, 1, {1, 3, 0, 0.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on a new floor, so beams from the case before can't be hit or counted.
        freshFloor();
        console.lines.clear();
        const auto b = beamAlongX(0, 3);
        type(c.keyword);
        ASSERT_EQ(activeKeyword(), c.keyword);
        pickLine(V(c.lineX, 0, -1), V(c.lineX, 0, 2));
        click(c.lineX, 0, 0.5f);
        // The click on the line has to be accepted first; only at step 1 does a click on a beam
        // change it.
        ASSERT_EQ(manager->activeCommand()->step, 1);
        select({b});
        click(c.clickX, 0, 0.15f);
        expectBox(*b, c.after);
        EXPECT_TRUE(printedLevel("已修改 1 个梁 ，请继续选择要修改的梁，或者 ESC 退出", 3));
        EXPECT_EQ(activeKeyword(), c.keyword);  // stays for further beams
        // The command is ended before the undo, which must then restore the whole beam in one
        // step, and the redo must give the same result again.
        manager->cancelAll();
        undo.undo();
        expectBox(*b, {0, 3, 0, 0.3f});
        undo.redo();
        expectBox(*b, c.after);
        undo.clear();
    }
}

TEST_F(BeamOperationsTest, ExtendToAParallelLineChangesNothing)
{
    const auto b = beamAlongX(0, 3);
    type("ex");
    // The line at z = 1 runs along the beam, so it never crosses the beam's long sides and there
    // is no point to move an end to. The command reports 0 beams and leaves the outline alone.
    pickLine(V(0, 0, 1), V(3, 0, 1));
    click(1, 0, 1);
    select({b});
    click(2.9f, 0, 0.15f);
    expectBox(*b, {0, 3, 0, 0.3f});
    EXPECT_TRUE(printedLevel("已修改 0 个梁 ，请继续选择要修改的梁，或者 ESC 退出", 3));
}

TEST_F(BeamOperationsTest, ALineEndingOnTheBeamSideStillHits)
{
    const auto b = beamAlongX(0, 3);
    type("ExtendBeam");
    // The ends of the line, z = 0 and z = 0.3, fall exactly on the two long sides, so the crossing
    // test must count the end points of the segment as hits.
    pickLine(V(5, 0, 0), V(5, 0, 0.3f));  // exactly the width of the beam
    click(5, 0, 0.1f);
    select({b});
    click(2.9f, 0, 0.15f);
    expectBox(*b, {0, 5, 0, 0.3f});
}

TEST_F(BeamOperationsTest, WithoutAPickedLineTheReferenceClickDoesNothing)
{
    type("ShearBeam");
    // No edge was set on the host, so the command keeps waiting for its reference.
    click(1, 0, 1);
    EXPECT_EQ(manager->activeCommand()->step, 0);
}

TEST_F(BeamOperationsTest, CutLeavesTwoBeamsBesideTheReferenceAndOneUndoJoinsThem)
{
    struct Case {
        const char* name;
        float refMinZ, refMaxZ;  // the reference beam's long sides along z
    };
    // The beam to cut covers z from 0 to 0.3. The first reference reaches past both sides; the
    // second covers only 0.1 to 0.2, ending 0.1 m inside each side, and must still cut the beam
    // through.
    const Case cases[] = {
        {"reference across the beam", -0.5f, 0.8f},
        {"reference sides 1 m short of the beam sides", 0.1f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshFloor();
        console.lines.clear();
        const auto b = beamAlongX(0, 6);
        // The reference takes up x from 2.85 to 3.15, and the cut leaves that strip free: a beam
        // from 0 to 6 becomes 0 to 2.85 and 3.15 to 6.
        const auto ref = beam({V(2.85f, 0, c.refMinZ), V(2.85f, 0, c.refMaxZ), V(3.15f, 0, c.refMaxZ),
                               V(3.15f, 0, c.refMinZ)});
        // Counted after both beams exist, so the only growth is the piece made by the cut.
        const size_t before = records(3);
        type("br");
        select({ref});
        click(3, 0, 0);
        ASSERT_EQ(manager->activeCommand()->step, 1);
        // The reference is dropped from the selection, otherwise it would be among the beams to
        // cut at the next click.
        EXPECT_TRUE(host.mainSelection.objects.empty());
        select({b});
        click(1, 0, 0.15f);
        EXPECT_TRUE(printedLevel("已修改 1 个梁", 3));
        EXPECT_EQ(activeKeyword(), "");  // cut is applied once
        expectBox(*b, {0, 2.85f, 0, 0.3f});
        ASSERT_EQ(records(3), before + 1);
        // The original record keeps the part at its P0 end and the other part is added as a new
        // record, found at the back of the list.
        const auto& all = floor->search->results.at(3);
        const auto piece = all.back();
        expectBox(*piece, {3.15f, 6, 0, 0.3f});
        undo.undo();
        expectBox(*b, {0, 6, 0, 0.3f});
        // The single undo must remove the added record as well as restore the outline.
        EXPECT_EQ(records(3), before);
        undo.clear();
    }
}

TEST_F(BeamOperationsTest, CutNeedsExactlyOneReferenceBeam)
{
    const auto a = beamAlongX(0, 3);
    const auto b = beamAlongX(4, 6);
    type("CutBeam");
    select({a, b});
    click(1, 0, 0);
    EXPECT_TRUE(printedLevel("请只选择一个梁作为参照", 3));
    // The step doesn't advance, so another reference can be picked without starting again.
    EXPECT_EQ(manager->activeCommand()->step, 0);
}

TEST_F(BeamOperationsTest, CombineCases)
{
    struct Case {
        const char* name;
        float otherX0, otherX1, otherWidth;
        bool sidesSwapped;  // the other beam's outline starts on its second side
        bool self;
        // Serves both as the number of beams reported and as the number of members that disappear.
        int changed;
        const char* message;
        PlanBox base;
    };
    // The beams need not touch: the base ends at 3 and the other starts at 3.5, yet the result
    // runs on from 0 to 6. In the second case the gap from -1 to 0 is closed in the same way.
    // Another width, 0.4 against 0.3, is refused and the base stays as it was.
    const Case cases[] = {
        {"beyond the Q1 end", 3.5f, 6, 0.3f, false, false, 1, "已修改 1 个梁", {0, 6, 0, 0.3f}},
        {"beyond the Q0 end", -4, -1, 0.3f, false, false, 1, "已修改 1 个梁", {-4, 3, 0, 0.3f}},
        {"sides the other way round", 3.5f, 6, 0.3f, true, false, 1, "已修改 1 个梁", {0, 6, 0, 0.3f}},
        {"other width", 3.5f, 6, 0.4f, false, false, 0, "梁不平行或不等宽，请重新选择", {0, 3, 0, 0.3f}},
        {"with itself", 0, 0, 0, false, true, 0, "已修改 0 个梁", {0, 3, 0, 0.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshFloor();
        console.lines.clear();
        const auto base = beamAlongX(0, 3);
        std::shared_ptr<SearchResult> other = base;
        if (!c.self) {
            const float w = c.otherWidth;
            // The swapped outline covers the same rectangle but starts at x1 on the far side and
            // runs backwards, so the command can't rely on matching point numbers to pair the
            // sides.
            other = c.sidesSwapped
                        ? beam({V(c.otherX1, 0, w), V(c.otherX0, 0, w), V(c.otherX0, 0, 0), V(c.otherX1, 0, 0)})
                        : beamAlongX(c.otherX0, c.otherX1, w);
        }
        const size_t membersBefore = liveBeams();
        type("mb");
        select({base});
        click(1, 0, 0);
        select({other});
        click(4, 0, 0);
        EXPECT_TRUE(printedLevel(c.message, 3));
        EXPECT_EQ(activeKeyword(), "CombineBeams");  // ready for another beam
        expectBox(*base, c.base);
        // A merge removes the member of the other beam, and the undo below has to bring it back.
        EXPECT_EQ(liveBeams(), membersBefore - c.changed);
        manager->cancelAll();
        if (c.changed) {
            undo.undo();
            expectBox(*base, {0, 3, 0, 0.3f});
            EXPECT_EQ(liveBeams(), membersBefore);
        }
        undo.clear();
    }
}

TEST_F(BeamOperationsTest, CombineNeedsExactlyOneOtherBeam)
{
    const auto base = beamAlongX(0, 3);
    const auto a = beamAlongX(4, 5);
    const auto b = beamAlongX(6, 7);
    type("CombineBeams");
    select({base});
    click(1, 0, 0);
    // Both beams are in line with the base and equally wide, so only their number can cause the
    // refusal.
    select({a, b});
    click(4, 0, 0);
    EXPECT_TRUE(printedLevel("请只选择一个梁", 3));
    expectBox(*base, {0, 3, 0, 0.3f});
}
