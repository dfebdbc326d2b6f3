// Sibling panels of one region regenerating on worker threads at once: each makes its own lifting
// points, gap bars and heights, and ends as a panel regenerated alone does.
#include <gtest/gtest.h>

#include <thread>

#include "../pipeline/PipelineFixtures.h"

using namespace zel;
using pipeline::Vector3;

namespace {

void fill(subPlate& panel)
{
    auto& x = pipeline::group(panel, panel.rxBars);
    for (const float z : {0.0f, 0.2f, 0.4f, 0.9f, 1.1f, 1.3f, 1.5f})
        pipeline::xBar(x, z, 0.0f, 4.4f);
    auto& zb = pipeline::group(panel, panel.rzBars);
    for (int i = 0; i < 4; ++i)
        pipeline::bar(zb, Vector3(0.5f + float(i), 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 1.6f));
    auto& t = pipeline::group(panel, panel.trusses);
    pipeline::trussX(t, 0.1f, 0.68f, 4.2f, 0.3f);
    pipeline::trussX(t, 0.1f, 1.1f, 4.2f, 0.3f);
    panel.steps.trussGapBarsDirty = 1;
    panel.steps.liftingBarsDirty = 1;
    panel.steps.barHeightsDirty = 1;
}

std::vector<float> fingerprint(const subPlate& panel)
{
    std::vector<float> out;
    for (const RebarBatch* g : {panel.rxBars, panel.rzBars})
        for (const auto& bar : pipeline::live(g)) {
            out.push_back(bar->offset.y);
            out.push_back(bar->offset.z);
        }
    for (const auto& truss : panel.trusses->copyWalkingList()) {
        out.push_back(truss->getPosition().y);
        std::vector<BaseObject*> linked;
        truss->collectLinkedObjects(linked);
        for (BaseObject* o : linked)
            out.push_back(o->getPosition().x);
    }
    return out;
}

}  // namespace

TEST(PanelPipelineThreads, SiblingPanelsRegenerateAtOnce)
{
    auto alone = pipeline::rectangle(4.4f, 1.6f);
    auto aloneRegion = pipeline::inRegion(alone);
    fill(*alone);
    alone->regenerate();
    const auto expected = fingerprint(*alone);
    ASSERT_FALSE(expected.empty());

    auto region = makeObject<Plate>();
    std::vector<std::shared_ptr<subPlate>> panels;
    for (int i = 0; i < 4; ++i) {
        panels.push_back(pipeline::rectangle(4.4f, 1.6f));
        region->addChild(panels.back());
        fill(*panels.back());
    }
    std::vector<std::thread> threads;
    for (const auto& panel : panels)
        threads.emplace_back([panel] { panel->regenerate(); });
    for (auto& t : threads)
        t.join();
    for (const auto& panel : panels)
        EXPECT_EQ(fingerprint(*panel), expected);
}
