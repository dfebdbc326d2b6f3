// Floors of a project section are read on several workers at once, each into its own floor from
// its own block; run under ThreadSanitizer with the other threaded tests.
#include <gtest/gtest.h>

#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/Wall.h"
#include "ui/GUI_Console.h"

using namespace zel;

TEST(ParallelFloorLoad, ManyFloorsReadConcurrentlyKeepTheirOrderAndContent)
{
    GUI_Console console;
    // Declared outside the block so that the saved bytes outlive the source manager, which is
    // cleared and destroyed before anything is loaded.
    std::string bytes;
    constexpr int kFloors = 16;
    {
        ObjectManager source;
        source.reset();
        BuildingRecord& b = source.currentBuilding();
        for (int k = 0; k < kFloors; ++k) {
            // Storey counts repeat as 1, 2, 3, so two neighbouring floors that changed places
            // would show.
            auto floor = b.addFloor(1 + k % 3);
            for (int j = 0; j < 20; ++j) {
                auto s = makeObject<Wall>();
                SingleLine line;
                // The x coordinate carries the floor's index and the length the wall's place in
                // it: wall 4 of floor 7 runs from (7, 0, 0) to (7, 0, 5). A wall read into the
                // wrong floor is thus recognised by its x.
                line.addPoint({float(k), 0, 0});
                line.addPoint({float(k), 0, float(j + 1)});
                MultiLine outline;
                outline.addLine(line);
                s->setOutline(outline);
                floor->addChild(s);
            }
        }
        ArchiveWriter w;
        source.save(w, 0);
        bytes = w.bytes();
        source.clear();
    }
    for (bool merge : {false, true}) {
        ObjectManager m;
        m.reset();
        Loader l(bytes);
        ASSERT_TRUE(m.load(l, kArchiveVersion, merge));
        // Merging puts the loaded floors into a building appended at the end; otherwise they are
        // in the current one.
        const BuildingRecord& b = merge ? *m.buildings.back() : m.currentBuilding();
        ASSERT_EQ(b.floors.size(), size_t(kFloors));
        for (int k = 0; k < kFloors; ++k) {
            const auto& floor = static_cast<const FloorLayer&>(*b.floors[size_t(k)]);
            EXPECT_EQ(floor.floorId, k);
            EXPECT_EQ(floor.storeyCount, 1 + k % 3);
            std::vector<std::shared_ptr<BaseObject>> children;
            for (const auto& c : floor.getChildren())
                if (c->getTypeFlag() == Wall::kTypeFlag)
                    children.push_back(c);
            // Only walls are counted, since a floor may hold children of other types as well.
            ASSERT_EQ(children.size(), 20u);
            auto* s = static_cast<Wall*>(children.back().get());
            EXPECT_EQ(s->outline->lines.at(0).vertices.at(0).position().x, float(k));
        }
        m.clear();
    }
    // The console lived through both loads, so a message from either of them would fail here.
    EXPECT_TRUE(console.entries().empty());
}
