// A region's panels regenerate on worker threads while the application thread moves and turns a
// sibling, as a drag or a typed move does: the bar ends of the regenerating panels read the
// sibling's placement as it was last published, never the transform being written. And a panel
// regenerating on a worker while the application thread edits its outline under its lock builds
// its mesh from a copy taken under that lock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../pipeline/PipelineFixtures.h"
#include "model/ObjectRecordText.h"
#include "render/SceneNodePool.h"

using namespace zel;
using pipeline::Vector3;

namespace {

void laySiblingBars(subPlate& panel)
{
    auto& x = pipeline::group(panel, panel.rxBars);
    for (const float z : {0.1f, 0.5f, 0.9f, 1.3f})
        pipeline::xBar(x, z, 0.0f, 4.4f);
    auto& zb = pipeline::group(panel, panel.rzBars);
    for (int i = 0; i < 4; ++i)
        pipeline::bar(zb, Vector3(0.5f + float(i), 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 1.6f));
}

}  // namespace

TEST(PanelPipelineThreads, SiblingMovedAndTurnedWhileTheOthersRegenerate)
{
    setModelScene(nullptr);  // this thread is the application thread
    auto region = makeObject<Plate>();
    std::vector<std::shared_ptr<subPlate>> panels;
    for (int i = 0; i < 4; ++i) {
        panels.push_back(pipeline::rectangle(4.4f, 1.6f));
        panels.back()->setPositionPlain(Vector3(0, 0, 1.6f * float(i)));
        region->addChild(panels.back());
        laySiblingBars(*panels.back());
    }
    for (const auto& panel : panels)
        panel->publishOutlineWithoutColumns();

    constexpr int kRounds = 60;
    std::atomic<int> running{3};
    std::vector<std::thread> workers;
    for (size_t i = 1; i < panels.size(); ++i)
        workers.emplace_back([&, panel = panels[i]] {
            for (int round = 0; round < kRounds; ++round) {
                panel->steps.xBarsDirty = 1;
                panel->steps.zBarsDirty = 1;
                panel->regenerate();
            }
            --running;
        });
    // The first panel slides along the region's Z axis and back, turning a quarter and back.
    const VORN::Quaternion quarter(VORN::Radian(float(M_PI / 2)), VORN::Vector3::UNIT_Y);
    int moves = 0;
    while (running.load() > 0 || moves < 2) {
        subPlate& moved = *panels.front();
        moved.setPositionPlain(Vector3(0, 0, (moves % 2 == 0) ? -0.2f : 0.0f));
        moved.setOrientation(moves % 2 == 0 ? quarter : VORN::Quaternion::IDENTITY, false);
        ++moves;
    }
    for (auto& t : workers)
        t.join();
    // What the siblings read is the panel's placement as it stands once the moves are over.
    const subPlate& moved = *panels.front();
    const PanelPlacement seen = moved.placement();
    EXPECT_EQ(seen.position, moved.getPosition());
    EXPECT_EQ(seen.orientation, moved.getOrientation());
    EXPECT_EQ(seen.scale, moved.getScale());
    for (size_t i = 1; i < panels.size(); ++i)
        EXPECT_FALSE(pipeline::live(panels[i]->rxBars).empty());
}

TEST(PanelPipelineThreads, OutlineEditedUnderTheLockWhileThePanelRegenerates)
{
    setModelScene(nullptr);  // this thread is the application thread
    auto region = makeObject<Plate>();
    auto panel = pipeline::rectangle(4.4f, 1.6f);
    region->addChild(panel);
    laySiblingBars(*panel);
    panel->publishOutlineWithoutColumns();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int round = 0; round < 40; ++round) {
            panel->steps.xBarsDirty = 1;
            panel->steps.edgeGeometryDirty = 1;
            panel->markRenderDataDirty();
            panel->regenerate();
        }
        done = true;
    });
    // The far edge in and out, as an outline edit does, until the worker is through.
    int edits = 0;
    while (!done.load() || edits < 2) {
        std::lock_guard<VORN::LightweightMutex> guard(panel->lock);
        auto& v = panel->baseOutline.lines.front().vertices;
        const float z = (edits % 2 == 0) ? 1.5f : 1.6f;
        v[2].z = z;
        v[3].z = z;
        ++edits;
    }
    worker.join();
    // Rebuilt once more here: the solid is the outline as it stands.
    panel->markRenderDataDirty();
    panel->regenerate();
    const float depth = panel->baseOutline.lines.front().vertices[2].z;
    EXPECT_NEAR(panel->volume, 4.4f * depth * panel->thickness, 1e-4f);
}

TEST(PanelPipelineThreads, APlacementReadBackWithTheRecordIsTheOneSiblingsSee)
{
    // Moved and turned (publishing each placement), then its record of before read back, as an
    // undo of the move does: the siblings read the restored placement, not the moved one.
    setModelScene(nullptr);
    auto panel = pipeline::rectangle(4.4f, 1.6f);
    auto region = pipeline::inRegion(panel);
    panel->setPositionPlain(Vector3(1, 0, 2));
    const std::string before = saveObjectToString(*panel);
    panel->setPositionPlain(Vector3(5, 0, -3));
    panel->setOrientation(VORN::Quaternion(VORN::Radian(0.5f), VORN::Vector3::UNIT_Y), false);
    loadObjectFromString(*panel, before);
    ASSERT_EQ(panel->getPosition(), Vector3(1, 0, 2));
    const PanelPlacement seen = panel->placement();
    EXPECT_EQ(seen.position, panel->getPosition());
    EXPECT_EQ(seen.orientation, panel->getOrientation());
}
