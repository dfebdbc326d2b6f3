// A block deletes its entities fetching each a few ahead of its deletion; its first form deleted
// them one after the other. Both must delete every entity once, in the order held, over random
// blocks (empty, one entity, fewer and more than the look-ahead, empty slots).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "NotedEntity.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"

namespace zel {
namespace {

// The first form of the deletion.
void deleteEntitiesFirstForm(std::vector<DRW_Entity*>& entities)
{
    for (DRW_Entity* e : entities)
        delete e;
}

std::vector<DRW_Entity*> notedEntities(std::vector<int>& log, const std::vector<int>& numbers)
{
    std::vector<DRW_Entity*> out;
    for (int n : numbers)
        out.push_back(n < 0 ? nullptr : new NotedEntity(log, n));
    return out;
}

TEST(BlockEntityDeletion, DeletesInTheOrderHeldAsTheFirstForm)
{
    std::mt19937 rng(73);
    for (int round = 0; round < 300; ++round) {
        const size_t sizes[] = {0, 1, 2, 7, 8, 9, 16, size_t(rng() % 200)};
        const size_t count = sizes[round % 8];
        std::vector<int> numbers;
        for (size_t i = 0; i < count; ++i)
            numbers.push_back(rng() % 10 == 0 ? -1 : int(rng() % 50));  // repeated numbers, empty slots
        std::vector<int> expected, got;
        std::vector<DRW_Entity*> first = notedEntities(expected, numbers);
        deleteEntitiesFirstForm(first);
        {
            dx_ifaceBlock block;
            block.entities = notedEntities(got, numbers);
        }
        ASSERT_EQ(got, expected) << "round " << round << ", " << count << " entities";
    }
}

}  // namespace
}  // namespace zel
