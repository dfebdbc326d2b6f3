// The slab panels' lifting positions travel at the end of their floor's block: written, read
// back, and kept at the default when a file written before them has no such block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObjectManager.h"
#include "slab/Plate.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

namespace zel {
namespace {

// Panels come out in child order, region by region, and the test compares the read positions as an
// ordered list, so this order has to match the one the positions were saved in. Children that are
// not a Plate are skipped.
std::vector<subPlate*> floorPanels(FloorLayer& floor)
{
    std::vector<subPlate*> out;
    for (const auto& child : floor.getChildren())
        if (auto* region = dynamic_cast<Plate*>(child.get()))
            for (subPlate* panel : region->panels())
                out.push_back(panel);
    return out;
}

TEST(LiftPositionRecord, PanelPositionsRoundTripAndOldBlocksKeepTheDefault)
{
    ObjectManager manager;
    BuildingRecord& building = manager.currentBuilding();
    auto& floor = static_cast<FloorLayer&>(*building.addFloor(1));
    auto region = makeObject<Plate>();
    region->splitData = std::make_shared<plateSplitData>();
    floor.addChild(region);
    const int positions[] = {3, 5, 9};
    for (int position : positions) {
        auto panel = makeObject<subPlate>();
        region->addChild(panel);
        panel->orientationMarkAnchor = position;
    }
    ArchiveWriter written;
    floor.saveContents(written);
    const std::string bytes = written.bytes();

    // The block the positions take at the very end.
    ArchiveWriter expected;
    expected.writeString("[liftpos]");
    expected.writeInt(3);
    for (int position : positions)
        expected.writeInt(position);
    // writeBlock wraps the expected numbers as the floor's own writer does. An ArchiveWriter is
    // not empty when new, so cutting as many bytes as a fresh one holds leaves just the block as
    // it stands inside a longer stream.
    ArchiveWriter wrapped;
    wrapped.writeBlock(expected);
    const std::string tail = wrapped.bytes().substr(ArchiveWriter().size());
    // The subtraction below is unsigned, so a record shorter than the tail has to stop the test
    // here.
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);

    struct Case {
        const char* what;
        std::string record;
        std::vector<int> read;
    };
    // The second stored position equals the default 5, so 3 and 9 are what tell a read block from
    // an absent one. The cut record expects 5 for the first panel too: a damaged block is dropped
    // whole, not applied up to the cut.
    const Case cases[] = {
        {"with the block", bytes, {3, 5, 9}},
        {"written before the block", bytes.substr(0, bytes.size() - tail.size()), {5, 5, 5}},
        {"cut inside the block", bytes.substr(0, bytes.size() - 2), {5, 5, 5}},
    };
    for (const Case& c : cases) {
        auto& again = static_cast<FloorLayer&>(*building.addFloor(1));
        Loader loader(c.record);
        // A missing or cut block must not raise, since the rest of the floor is still good.
        ASSERT_NO_THROW(again.loadContents(loader, 516)) << c.what;
        std::vector<int> read;
        for (subPlate* panel : floorPanels(again))
            read.push_back(panel->orientationMarkAnchor);
        EXPECT_EQ(read, c.read) << c.what;
    }
}

}  // namespace
}  // namespace zel
