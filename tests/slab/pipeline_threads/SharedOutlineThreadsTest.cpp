// A region's panels read one another's published outline (the outline without columns) while
// they regenerate on worker threads, and the application thread edits one panel's outline and
// publishes the outlines again, as its edits and the refresh pass do.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../pipeline/PipelineFixtures.h"
#include "render/SceneNodePool.h"

using namespace zel;
using pipeline::Vector3;

namespace {

void addBars(subPlate& panel)
{
    auto& x = pipeline::group(panel, panel.rxBars);
    for (const float z : {0.1f, 0.5f, 0.9f, 1.3f})
        pipeline::xBar(x, z, 0.0f, 4.4f);
    auto& zb = pipeline::group(panel, panel.rzBars);
    for (int i = 0; i < 4; ++i)
        pipeline::bar(zb, Vector3(0.5f + float(i), 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 1.6f));
}

size_t vertexCount(const MultiLine& outline)
{
    size_t n = 0;
    for (const SingleLine& line : outline.lines)
        n += line.vertices.size();
    return n;
}

}  // namespace

TEST(PanelPipelineThreads, PublishedOutlinesReadWhileTheyAreEditedAndPublishedAgain)
{
    setModelScene(nullptr);  // this thread is the application thread
    auto region = makeObject<Plate>();
    std::vector<std::shared_ptr<subPlate>> panels;
    for (int i = 0; i < 4; ++i) {
        panels.push_back(pipeline::rectangle(4.4f, 1.6f));
        panels.back()->setPositionPlain(Vector3(0, 0, 1.6f * float(i)));
        region->addChild(panels.back());
        addBars(*panels.back());
    }
    panels.front()->publishOutlineWithoutColumns();

    constexpr int kRounds = 100;
    std::atomic<int> running{3};
    std::vector<std::thread> workers;
    for (size_t i = 1; i < panels.size(); ++i)
        workers.emplace_back([&, panel = panels[i]] {
            for (int round = 0; round < kRounds; ++round) {
                panel->steps.xBarsDirty = 1;
                panel->steps.zBarsDirty = 1;
                panel->regenerate();
                // A sibling's outline as the bar ends see it.
                const auto seen = panels.front()->outlineWithoutColumns();
                EXPECT_GE(vertexCount(*seen), 4u);
            }
            --running;
        });
    // The application thread moves the first panel's far edge in and out, publishing each time,
    // and publishes the others' outlines as the refresh pass does after their regenerations.
    int edits = 0;
    while (running.load() > 0 || edits < 2) {
        subPlate& edited = *panels.front();
        {
            std::lock_guard<VORN::LightweightMutex> guard(edited.lock);
            auto& v = edited.baseOutline.lines.front().vertices;
            const float z = (edits % 2 == 0) ? 1.5f : 1.6f;
            v[2].z = z;
            v[3].z = z;
        }
        edited.publishOutlineWithoutColumns();
        for (size_t i = 1; i < panels.size(); ++i)
            panels[i]->publishOutlineWithoutColumns();
        ++edits;
    }
    for (auto& t : workers)
        t.join();
    // Every published outline is the panel's own outline as it stands.
    for (const auto& panel : panels) {
        panel->publishOutlineWithoutColumns();
        const auto published = panel->outlineWithoutColumns();
        ASSERT_EQ(published->lines.size(), panel->baseOutline.lines.size());
        EXPECT_EQ(vertexCount(*published), vertexCount(panel->baseOutline));
        EXPECT_FALSE(pipeline::live(panel->rxBars).empty());
    }
}
