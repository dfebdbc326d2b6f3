// Beam sheets are drawn on export workers from snapshots: two beams' sheets on two threads at once
// while this thread reads the live beams, and the beams stay as they were.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "../../beam/BeamFixture.h"
#include "../beam/WorkedBeam.h"
#include "TestSupport.h"
#include "beam/BeamSheetSnapshot.h"
#include "drawing/beam/BeamSheetDriver.h"
#include "drawing/beam/BeamSheetViews.h"
#include "dxf/DXF_IO.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {
namespace {

using VORN::Vector3;

void drawAllViews(const BeamSheetSnapshot& snapshot, DXF_IO& doc)
{
    test::beam::drawEveryBeamSheetView(makeBeamSheetContext(snapshot, 40.0f, nullptr), doc);
    drawInPlan(snapshot, true, doc, VORN::Matrix4::IDENTITY, Vector3::ZERO);
}

TEST(BeamSheetThreads, TwoSheetsOnTwoThreadsWhileTheBeamsAreRead)
{
    // The worked beam (every kind of group, ties and side bars included) beside a plain one.
    test::beam::BeamFloor f;
    auto first = test::beam::workedSheetBeam(f);
    test::beam::defineBeamType("B-test");
    auto second = f.beam(0, 3, 6, 3.3f);
    second->regenerate();
    const std::string before = test::beam::sheetBeamDigest(*first) + test::beam::sheetBeamDigest(*second);
    const BeamSheetSnapshot a = buildBeamSheetSnapshot(*first, {.drawing = true});
    const BeamSheetSnapshot b = buildBeamSheetSnapshot(*second, {.drawing = true});

    testsupport::TempDir dir;
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument((dir.path() / "threads.dxf").string(), false));
    std::atomic<int> running{2};
    std::thread one([&] {
        drawAllViews(a, doc);
        doc.closeThreadBlocks();
        --running;
    });
    std::thread two([&] {
        drawAllViews(b, doc);
        doc.closeThreadBlocks();
        --running;
    });
    size_t reads = 0;
    while (running.load() > 0) {
        for (auto* beam : {first.get(), second.get()})
            for (const RebarBatch* group : beam->barSlots)
                if (group)
                    reads += group->copyRebarList(false).size();
        std::this_thread::yield();
    }
    one.join();
    two.join();
    EXPECT_GT(reads, 0u);
    EXPECT_EQ(test::beam::sheetBeamDigest(*first) + test::beam::sheetBeamDigest(*second), before);
    EXPECT_TRUE(doc.save()) << doc.lastError();
}

}  // namespace
}  // namespace zel
