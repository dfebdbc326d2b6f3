// The eleven bar-group slots of a column when a group goes: taken out of the column, moved to
// another owner, dropped by the undo of the edit that made it, or dropped by reading a record
// without it. The slot reads empty (never a freed group), the column's own operations go on, and
// the next regeneration gives the slot a new group of the column's own.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ColumnStackFixture.h"
#include "foundation/ArchiveWriter.h"
#include "model/ObjectFactory.h"

namespace zel {
namespace {

using testing::ColumnStack;

constexpr ColumnBarSlot kAllSlots[] = {
    ColumnBarSlot::VerticalCornerBars, ColumnBarSlot::VerticalBSideBars, ColumnBarSlot::VerticalHSideBars,
    ColumnBarSlot::VerticalAddedBars,  ColumnBarSlot::Hoops,             ColumnBarSlot::AddedHoops,
    ColumnBarSlot::AirOutlets,         ColumnBarSlot::LiftingRings,      ColumnBarSlot::HoldingParts,
    ColumnBarSlot::Mj2Parts,           ColumnBarSlot::Mj3Parts};

std::string recordOf(const Column2& column)
{
    ArchiveWriter writer;
    column.save(writer);
    return writer.bytes();
}

// Everything a column does with its groups besides building them; none may reach a group that
// has gone.
void useEveryGroup(Column2& column)
{
    (void)column.getWeight();
    (void)column.getLiftingCapacities();
    (void)column.updateVisibilityMask(~0u, true);
    (void)recordOf(column);
    column.collectRebarStatistics();
    (void)column.getIdData();
}

// A regenerated column whose every slot holds a group with bars where the steps make them.
struct RegeneratedColumn {
    ColumnStack stack{1};
    std::shared_ptr<Column2> column = stack.column(0, 3, 4);
    RegeneratedColumn()
    {
        column->setSixFlags(1);
        column->regenerate();
        for (ColumnBarSlot slot : kAllSlots)
            column->ensureRebarBatch(slot, false);
    }
    std::shared_ptr<RebarBatch> group(ColumnBarSlot slot) const
    {
        RebarBatch* g = column->barSlot(slot);
        return g ? std::static_pointer_cast<RebarBatch>(g->shared_from_this()) : nullptr;
    }
};

// After a group went: its slot is empty, the column's operations run, and a regeneration fills
// the slot with a new child group.
void expectSlotRefilled(Column2& column, ColumnBarSlot slot, const std::weak_ptr<RebarBatch>& gone)
{
    EXPECT_EQ(column.barSlot(slot), nullptr);
    useEveryGroup(column);
    column.setSixFlags(1);
    column.requestRegeneration();
    column.regenerate();
    RebarBatch* again = column.ensureRebarBatch(slot, false);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(column.hasChild(again));
    if (const auto old = gone.lock()) {
        EXPECT_NE(again, old.get());
    }
    useEveryGroup(column);
}

TEST(ColumnGroupSlots, AGroupTakenOutOfTheColumnEmptiesItsSlot)
{
    struct Way {
        const char* name;
        // Takes the group out of the column; returns what keeps it alive (nothing: it is freed).
        std::function<std::shared_ptr<BaseObject>(Column2&, const std::shared_ptr<RebarBatch>&)> take;
    };
    const Way ways[] = {
        {"removed from the column",
         [](Column2& c, const std::shared_ptr<RebarBatch>& g) {
             c.removeChild(g.get(), true);
             return std::shared_ptr<BaseObject>();
         }},
        {"moved to another owner",
         [](Column2&, const std::shared_ptr<RebarBatch>& g) {
             auto other = makeObject<RebarBatch>();
             other->addChild(g);
             return std::static_pointer_cast<BaseObject>(other);
         }},
    };
    for (const Way& way : ways)
        for (ColumnBarSlot slot : kAllSlots) {
            SCOPED_TRACE(std::string(way.name) + ", slot " + columnBarSlotInfo(slot).tag);
            RegeneratedColumn r;
            std::shared_ptr<RebarBatch> group = r.group(slot);
            ASSERT_NE(group, nullptr);
            const size_t bars = group->copyRebarList(false).size();
            const std::weak_ptr<RebarBatch> weak = group;
            const std::shared_ptr<BaseObject> keeper = way.take(*r.column, group);
            group.reset();
            // Only the new owner keeps it; taken out alone it is gone.
            EXPECT_EQ(weak.expired(), keeper == nullptr);
            expectSlotRefilled(*r.column, slot, weak);
            // A group that went to another owner is left as it was.
            if (const auto moved = weak.lock()) {
                EXPECT_EQ(moved->copyRebarList(false).size(), bars);
                EXPECT_FALSE(r.column->hasChild(moved.get()));
            }
        }
}

// The undo of an edit whose regeneration made the groups reads back the record without them:
// the groups leave with it and the slots are empty; redo brings groups with the same bars back.
TEST(ColumnGroupSlots, UndoOfTheEditThatMadeTheGroupsEmptiesTheSlots)
{
    ColumnStack stack(1);
    auto column = stack.column(0, 3, 4);
    UndoBase* group = nullptr;
    column->recordUndo(group, ColumnEditKinds{});
    ASSERT_NE(group, nullptr);
    column->setSixFlags(1);
    column->regenerate();
    std::vector<std::weak_ptr<BaseObject>> made;
    std::vector<size_t> bars;
    for (ColumnBarSlot slot : kAllSlots) {
        RebarBatch* g = column->ensureRebarBatch(slot, false);
        made.push_back(g->weak_from_this());
        bars.push_back(g->copyRebarList(true).size());
    }

    stack.undo.undo();
    for (size_t k = 0; k < std::size(kAllSlots); ++k) {
        SCOPED_TRACE(columnBarSlotInfo(kAllSlots[k]).tag);
        EXPECT_EQ(column->barSlot(kAllSlots[k]), nullptr);
        const auto left = made[k].lock();
        EXPECT_TRUE(!left || !column->hasChild(left.get()));
    }
    useEveryGroup(*column);

    stack.undo.redo();
    for (size_t k = 0; k < std::size(kAllSlots); ++k) {
        SCOPED_TRACE(columnBarSlotInfo(kAllSlots[k]).tag);
        RebarBatch* back = column->barSlot(kAllSlots[k]);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(column->hasChild(back));
        EXPECT_EQ(back->copyRebarList(true).size(), bars[k]);
    }
    useEveryGroup(*column);
    column->setSixFlags(1);
    column->requestRegeneration();
    column->regenerate();
    useEveryGroup(*column);
}

// Reading a record in which a slot has no group (a copy from a column that has none there) drops
// the column's group of that slot and nothing else; saved again, the slot has no group either.
TEST(ColumnGroupSlots, ReadingARecordWithoutAGroupDropsIt)
{
    for (ColumnBarSlot slot : kAllSlots) {
        SCOPED_TRACE(columnBarSlotInfo(slot).tag);
        RegeneratedColumn r;
        auto source = r.stack.column(0, 8, 4);
        source->setSixFlags(1);
        source->regenerate();
        for (ColumnBarSlot k : kAllSlots)
            source->ensureRebarBatch(k, false);
        source->removeChild(source->barSlot(slot), true);
        const std::string record = recordOf(*source);

        Column2& target = *r.column;
        const std::weak_ptr<RebarBatch> old = r.group(slot);
        std::vector<RebarBatch*> others;
        for (ColumnBarSlot k : kAllSlots)
            others.push_back(k == slot ? nullptr : static_cast<RebarBatch*>(target.barSlot(k)));
        target.copyFrom(*source);
        EXPECT_TRUE(old.expired());
        for (size_t k = 0; k < std::size(kAllSlots); ++k)
            if (kAllSlots[k] != slot) {
                EXPECT_EQ(target.barSlot(kAllSlots[k]), others[k]);
            }
        // Saved again, the slot's section says "no group", as the record read did.
        const std::string emptySection = std::string(columnBarSlotInfo(slot).tag) + std::string(1, '\0');
        EXPECT_NE(record.find(emptySection), std::string::npos);
        EXPECT_NE(recordOf(target).find(emptySection), std::string::npos);
        expectSlotRefilled(target, slot, old);
    }
}

}  // namespace
}  // namespace zel
