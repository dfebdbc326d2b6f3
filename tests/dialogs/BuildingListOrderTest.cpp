// The building list's member order: the sort with each member's key found once gives the order of
// the comparator that finds both members' keys at every comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "beam/Beam2.h"
#include "dialogs/GUI_BuildingList.h"
#include "floor/FloorLayer.h"
#include "model/ObjectFactories.h"
#include "model/ObjectManager.h"

namespace zel {
namespace {

TEST(BuildingListOrder, KeyedSortGivesTheComparatorsOrder)
{
    // Names with shared and long prefixes, numbers of every length (leading zeros too), suffixes,
    // bytes above 127, equal names and empty ones.
    const std::vector<std::string> stems = {"KL", "L", "KL1-", "WKL", "XL-long-prefix-", "梁", "", "a", "A"};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        ObjectManager objects;
        objects.workPhase = [] { return 2; };
        auto floor = objects.currentBuilding().addFloor(1);
        std::vector<BaseObject*> members;
        const size_t count = 1 + random() % 120;
        for (size_t i = 0; i < count; ++i) {
            auto beam = makeObject<Beam2>();
            std::string name = stems[random() % stems.size()];
            if (random() % 4 != 0)
                name += (random() % 5 == 0 ? "00" : "") + std::to_string(random() % (1 + random() % 5000));
            if (random() % 3 == 0)
                name += stems[random() % stems.size()] + std::to_string(random() % 30);
            beam->name = name;
            beam->layerColours = 1;
            floor->addChild(beam);
            members.push_back(beam.get());
        }
        std::vector<BaseObject*> literal = members;
        std::stable_sort(literal.begin(), literal.end(), compareListedMembers);
        std::vector<BaseObject*> keyed = members;
        sortListedMembers(static_cast<const FloorLayer&>(*floor), keyed);
        ASSERT_EQ(keyed, literal) << "seed " << seed;
    }
}

}  // namespace
}  // namespace zel
