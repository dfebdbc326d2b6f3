// Undo of wall edits: the records each change mask makes, the state texts and their restore,
// and a seeded script of edits that undoes to the first record and redoes to the last.
#include <gtest/gtest.h>

#include <random>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/WallBuildInProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/UndoBase.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;

namespace {

class WallUndoTest : public ::testing::Test {
protected:
    void SetUp() override { stack = std::make_unique<UndoStack>(); }
    void TearDown() override { stack.reset(); }

    static std::shared_ptr<Wall_prefab3D> wall(float length = 6.0f)
    {
        auto w = makeObject<Wall_prefab3D>();
        w->size = {length, 2.9f, 0.2f};
        w->layoutSegments(true);
        return w;
    }

    static std::string record(const Wall_prefab3D& w)
    {
        ArchiveWriter out;
        w.save(out);
        return out.bytes();
    }

    // The records of the wall's live parts, bars included, in visit order.
    static std::vector<std::string> partRecords(const Wall_prefab3D& w)
    {
        std::vector<std::string> out;
        w.forEachSubWall(
            [&out](subwall_base& part) {
                ArchiveWriter writer;
                part.save(writer);
                out.push_back(writer.bytes());
            },
            0xFFFFFFFFu);
        return out;
    }

    std::unique_ptr<UndoStack> stack;
};

std::string holeType()
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyWallBuildIn);
    auto record = std::dynamic_pointer_cast<WallBuildInProperty>(library.createRecord("wall undo test hole"));
    record->type = 2;
    record->halfSize_x = 0.05f;
    record->lineFlags = 0;
    return library.insertIfAbsent(record)->name;
}

TEST_F(WallUndoTest, LayoutMasksRecordTheLayoutTextAndStop)
{
    struct Case {
        const char* name;
        uint64_t mask;
        size_t children;
    };
    // The refresh record is the group; 0x800 adds the layout text, -1 the end-member zones too.
    const Case cases[] = {{"layout", 0x800, 1}, {"everything", ~uint64_t(0), 2}, {"zones and layout", 1ull << 40, 2}};
    for (const Case& c : cases) {
        auto w = wall();
        UndoBase* group = nullptr;
        w->recordChangeUndo(group, c.mask);
        ASSERT_TRUE(group) << c.name;
        EXPECT_EQ(group->children.size(), c.children) << c.name;
    }
}

TEST_F(WallUndoTest, HoopBreakZonesUndoAndRedo)
{
    auto w = wall();
    w->spanListB = {{1.0f, 1.5f}};
    UndoBase* group = nullptr;
    w->recordChangeUndo(group, 1ull << 41);
    ASSERT_TRUE(group);
    ASSERT_GE(group->children.size(), 2u);
    w->spanListB = {{2.0f, 2.5f}, {3.0f, 3.5f}};
    stack->undo();
    ASSERT_EQ(w->spanListB.size(), 1u);
    EXPECT_FLOAT_EQ(w->spanListB[0].first, 1.0f);
    EXPECT_EQ(w->regenFlags[11], 1);
    stack->redo();
    EXPECT_EQ(w->spanListB.size(), 2u);
}

TEST_F(WallUndoTest, AddedBarGroupTextAndItsRestore)
{
    auto w = wall();
    ASSERT_FALSE(w->barGroupCH);
    const std::string empty = w->barGroupStateText(0);
    EXPECT_EQ(empty, std::string(2, '\0'));
    UndoBase* group = nullptr;
    w->recordChangeUndo(group, 0x2000);
    // The group appears and gets a bar; undo clears its bars and keeps the group.
    RebarBatch* ch = w->prepareBarGroup(w->barGroupCH);
    ch->addRebar(RebarKind::Plain);
    stack->undo();
    ASSERT_EQ(w->barGroupCH, ch);
    EXPECT_TRUE(ch->copyRebarList(true).empty());
    // A text with a group makes the group when missing.
    auto other = wall();
    other->restoreBarGroupState(w->barGroupStateText(0), 1);
    EXPECT_TRUE(other->barGroupCV);
    EXPECT_THROW(other->restoreBarGroupState(std::string(1, '\0'), 1), LoaderError);
}

TEST_F(WallUndoTest, BuiltInTextKeepsItemsOfTheSameType)
{
    auto w = wall();
    w->buildIns = {std::make_shared<WallBuildIn_base>(VORN::Vector2(1, 1), 1, "a"),
                   std::make_shared<WallBuildIn_CableBox>(VORN::Vector2(2, 1), 1, "b")};
    const std::string text = w->buildInStateText();
    auto first = w->buildIns[0];
    auto second = w->buildIns[1];
    // The second entry now holds an item of another type: it is replaced, the first kept.
    w->buildIns[1] = std::make_shared<WallBuildIn_PositionLimter>();
    auto limiter = w->buildIns[1];
    w->buildIns[0]->position = {5, 5};
    w->restoreBuildInState(text);
    ASSERT_EQ(w->buildIns.size(), 2u);
    EXPECT_EQ(w->buildIns[0], first);
    EXPECT_FLOAT_EQ(first->position.x, 1.0f);
    EXPECT_NE(w->buildIns[1], limiter);
    EXPECT_EQ(w->buildIns[1]->typeCode, WallBuildIn_CableBox::kTypeCode);
    EXPECT_EQ(w->buildIns[1]->name, "b");
    EXPECT_THROW(w->restoreBuildInState(text.substr(0, text.size() / 2)), LoaderError);
}

TEST_F(WallUndoTest, SeededEditsUndoToTheFirstRecordAndRedoToTheLast)
{
    const std::string hole = holeType();
    // A cavity wall: its parts lay real bars but carry no anchor devices, whose run-time numbers
    // are written with the bars and differ each time a recorded state is loaded again.
    auto w = makeObject<Wall_prefab3D>();
    w->size = {8.0f, 2.9f, 0.2f};
    ASSERT_TRUE(w->mainSetting->setWallPrefabType(1));
    w->layoutSegments(true);
    // The parts record their states regenerated (bars laid), so the first and last records are
    // taken from a regenerated wall too.
    w->regenerate();
    const std::string first = record(*w);
    const std::vector<std::string> firstParts = partRecords(*w);
    std::mt19937 random(35);
    std::uniform_real_distribution<float> x(0.3f, 7.7f), y(0.3f, 2.4f);
    int edits = 0;
    for (int i = 0; i < 40; ++i) {
        UndoBase* group = nullptr;
        switch (random() % 5) {
        case 0:
            w->recordChangeUndo(group, 1ull << 37);
            w->addBuiltIn({x(random), y(random)}, uint8_t(random() % 2), hole);
            break;
        case 1: {
            w->recordChangeUndo(group, 1ull << 41);
            const float a = x(random);
            w->spanListB.push_back({a, a + 0.2f});
            break;
        }
        case 2: {
            w->recordChangeUndo(group, 1ull << 42);
            const float a = x(random), b = y(random);
            w->rectList.push_back(Wall_prefab3D::Rect(a, b + 0.3f, a + 0.3f, b));
            break;
        }
        case 3: {
            w->recordChangeUndo(group, 1ull << 40);
            const float a = x(random);
            w->addEndPointZone(a, a + 0.3f);
            break;
        }
        default:
            w->recordChangeUndo(group, 1ull << 37);
            if (!w->buildIns.empty())
                w->buildIns.pop_back();
            break;
        }
        ++edits;
    }
    w->regenerate();
    const std::string last = record(*w);
    const std::vector<std::string> lastParts = partRecords(*w);
    for (int i = 0; i < edits; ++i)
        stack->undo();
    // Undo restores the parts' recorded states, bars included, byte for byte; the wall's own
    // steps follow on regeneration.
    EXPECT_TRUE(partRecords(*w) == firstParts);
    w->regenerate();
    EXPECT_EQ(record(*w), first);
    for (int i = 0; i < edits; ++i)
        stack->redo();
    EXPECT_TRUE(partRecords(*w) == lastParts);
    w->regenerate();
    const std::string redone = record(*w);
    size_t k = 0;
    while (k < redone.size() && k < last.size() && redone[k] == last[k])
        ++k;
    EXPECT_EQ(redone, last) << "first difference at " << k << " of " << last.size() << ": "
                              << ::testing::PrintToString(last.substr(k > 60 ? k - 60 : 0, 90)) << " vs "
                              << ::testing::PrintToString(redone.substr(k > 60 ? k - 60 : 0, 90));
}

}  // namespace
