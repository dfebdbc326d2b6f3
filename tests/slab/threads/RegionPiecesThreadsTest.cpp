// Two drawing tasks ask a slab region for its uncovered pieces while the application thread
// moves a panel and rebuilds them: the tasks only ever get a whole list as last built.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/ObjectFactory.h"
#include "recognition/SearchResult.h"
#include "render/SceneNodePool.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

namespace zel {
namespace {

using VORN::Vector3;

std::shared_ptr<subPlate> rectanglePanel(Plate& region, float x0, float x1)
{
    auto p = makeObject<subPlate>();
    region.addChild(p);
    SingleLine loop;
    loop.closed = true;
    for (const Vector3& v : {Vector3(0, 0, 0), Vector3(x1 - x0, 0, 0), Vector3(x1 - x0, 0, 3), Vector3(0, 0, 3)})
        loop.vertices.push_back(SingleLine::Vertex(v, 0));
    p->baseOutline.lines.push_back(loop);
    p->setPosition(Vector3(x0, 0, 0), false, false);
    return p;
}

TEST(RegionPiecesThreads, DrawingTasksReadWhileTheApplicationThreadEdits)
{
    setModelScene(nullptr);  // this thread is the application thread
    auto floor = makeObject<FloorLayer>();
    auto region = makeObject<Plate>();
    floor->addChild(region);
    region->setOwnSetting(plateSetting());
    auto reference = std::make_shared<SearchResult>(4);
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(6, 0, 0), Vector3(6, 0, 3), Vector3(0, 0, 3)})
        reference->recognisedOutline.push_back(p);
    region->linkReference(reference);
    region->splitData = std::make_shared<plateSplitData>();
    region->splitData->source = reference;
    auto left = rectanglePanel(*region, 0, 2.9f);
    rectanglePanel(*region, 3.1f, 6);
    ASSERT_EQ(region->computeRegionPieces().size(), 1u);

    std::atomic<bool> done{false};
    std::atomic<int> badLists{0};
    auto task = [&] {
        while (!done.load()) {
            const std::vector<MultiLine> pieces = region->computeRegionPieces();
            // The joint, 0.2 or 0.3 m wide, is the one piece: never an empty or torn list.
            if (pieces.size() != 1)
                ++badLists;
            for (const MultiLine& piece : pieces)
                if (piece.lines.empty() || piece.lines.front().vertices.size() < 3)
                    ++badLists;
        }
    };
    std::thread a(task), b(task);
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard<VORN::LightweightMutex> guard(left->lock);
            left->baseOutline.lines.front().vertices[1].x = (i % 2) ? 2.8f : 2.9f;
        }
        left->markRenderDataDirty();
        region->computeRegionPieces();
    }
    done = true;
    a.join();
    b.join();
    EXPECT_EQ(badLists.load(), 0);
    EXPECT_EQ(region->regionPiecesDirty.load(), 0);
}

}  // namespace
}  // namespace zel
