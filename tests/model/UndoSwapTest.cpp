// Swap functions of the list-exchanging undo records: the two lists trade contents (a list
// swapped with itself stays), every shape of both is marked for a render-data refresh and every
// text batch of both gets its layout and mesh flags; undo and redo of a swap record restore the
// live list in order.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ModelTestSupport.h"
#include "model/ModifyUndo_Swap.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "model/UndoSwapHelpers.h"
#include "render/overlay/TextBatch.h"

namespace {

using namespace zel;

using Shapes = std::vector<std::shared_ptr<BaseObject>>;
using Batches = std::vector<std::shared_ptr<TextBatch>>;

void settle(const Shapes& shapes)
{
    for (const auto& s : shapes) {
        s->dirtyFlags = {0, 0, 0, 0};
        s->needsRefresh = 0;
    }
}

bool marked(const Shapes& shapes)
{
    for (const auto& s : shapes)
        if (s->dirtyFlags != std::array<uint8_t, 4>{1, 1, 1, 1} || !s->needsRefresh)
            return false;
    return true;
}

void settle(const Batches& batches)
{
    for (const auto& b : batches)
        b->layoutDirty = b->meshDirty = false;
}

bool marked(const Batches& batches)
{
    for (const auto& b : batches)
        if (!b->layoutDirty || !b->meshDirty)
            return false;
    return true;
}

class UndoSwap : public modeltest::SceneFixture {};

TEST_F(UndoSwap, ShapeListsTradeContentsAndRedraw)
{
    const Shapes one{std::make_shared<Shape3D>(), std::make_shared<Shape3D>()};
    const Shapes two{std::make_shared<Shape3D>()};
    Shapes a = one, b = two;
    settle(one);
    settle(two);
    undoSwapShapeLists(a, b);
    EXPECT_EQ(a, two);
    EXPECT_EQ(b, one);
    EXPECT_TRUE(marked(one));
    EXPECT_TRUE(marked(two));

    // The same list twice: unchanged, still marked.
    settle(one);
    undoSwapShapeLists(b, b);
    EXPECT_EQ(b, one);
    EXPECT_TRUE(marked(one));
}

TEST_F(UndoSwap, TextBatchListsTradeContentsAndRelayout)
{
    const Batches one{TextBatch::create(), TextBatch::create()};
    const Batches two{TextBatch::create()};
    Batches a = one, b = two;
    settle(one);
    settle(two);
    undoSwapTextBatchLists(a, b);
    EXPECT_EQ(a, two);
    EXPECT_EQ(b, one);
    EXPECT_TRUE(marked(one));
    EXPECT_TRUE(marked(two));

    settle(two);
    undoSwapTextBatchLists(a, a);
    EXPECT_EQ(a, two);
    EXPECT_TRUE(marked(two));
}

TEST_F(UndoSwap, UndoAndRedoOfASwapRecordRestoreTheLiveListInOrder)
{
    UndoStack stack;
    const Shapes before{std::make_shared<Shape3D>(), std::make_shared<Shape3D>(), std::make_shared<Shape3D>()};
    Shapes live = before;
    // The edit: a copy is kept, then the live list is changed.
    ASSERT_NE(ModifyUndo_Swap<std::shared_ptr<BaseObject>>::create(&live, undoSwapShapeLists, live, true), nullptr);
    live.erase(live.begin() + 1);
    std::reverse(live.begin(), live.end());
    const Shapes after = live;

    stack.undo();
    EXPECT_EQ(live, before);
    stack.redo();
    EXPECT_EQ(live, after);
    stack.undo();
    EXPECT_EQ(live, before);
}

}  // namespace
