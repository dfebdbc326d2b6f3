// Beam sheets are drawn on export workers from snapshots: two beams' sheets on two threads at once
// while this thread reads the live beams, and the beams stay as they were.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "../beam/BeamFixture.h"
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

// Shorter fingerprint of a beam's bars: address, x offset and number of lines. The address shows a
// bar that was replaced by an equal one.
std::string barDigest(Beam2& beam)
{
    std::ostringstream out;
    for (const RebarBatch* group : beam.barSlots)
        if (group)
            for (const auto& bar : group->copyRebarList(true))
                out << bar.get() << ' ' << bar->offset.x << ' ' << bar->shape.lines.size() << ';';
    return out.str();
}

// Calls the view functions one by one, without the sheet driver. It is given only the snapshot,
// never the live beam, which is what lets it run on a worker while the beam is read elsewhere.
void drawAllViews(const BeamSheetSnapshot& snapshot, DXF_IO& doc)
{
    const BeamSheetContext context = makeBeamSheetContext(snapshot, 40.0f, nullptr);
    drawSheetLegend(context, doc, Vector3(0, 0, 0));
    drawFrontView(context, doc, Vector3(0, 0, 0));
    drawReinforcementFrontView(context, doc, Vector3(0, -3000, 0));
    drawPlanView(context, doc, Vector3(0, -6000, 0));
    // The snapshot sets how many sections there are, and each goes 2000 below the one before:
    // index 2 lands at y = -4000.
    for (size_t i = 0; i < snapshot.layerSections.size(); ++i)
        drawLayerSection(context, doc, Vector3(8000, -2000 * float(i), 0), i);
    for (size_t i = 0; i < snapshot.crossSections.size(); ++i)
        drawCrossSection(context, doc, Vector3(12000, -2000 * float(i), 0), i);
    drawSideView(context, doc, Vector3(16000, 0, 0), 0);
    drawSideView(context, doc, Vector3(18000, 0, 0), 1);
    drawAxonometricView(context, doc, 0.5f, Vector3(20, 0, 0));
    drawEndKeywayDetail(context, doc, Vector3(22, 0, 0));
    drawSheetTables(context, doc, Vector3(24000, 0, 0));
    drawInPlan(snapshot, true, doc, VORN::Matrix4::IDENTITY, Vector3::ZERO);
}

TEST(BeamSheetThreads, TwoSheetsOnTwoThreadsWhileTheBeamsAreRead)
{
    test::beam::defineBeamType("B-test");
    test::beam::BeamFloor f;
    auto first = f.beam(0, 0, 6, 0.3f);
    auto second = f.beam(0, 3, 6, 3.3f);
    first->regenerate();
    second->regenerate();
    const std::string before = barDigest(*first) + barDigest(*second);
    // Both snapshots are finished before a worker starts. The workers hold them by reference, so
    // they must outlive the joins.
    const BeamSheetSnapshot a = buildBeamSheetSnapshot(*first, {.drawing = true});
    const BeamSheetSnapshot b = buildBeamSheetSnapshot(*second, {.drawing = true});

    testsupport::TempDir dir;
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument((dir.path() / "threads.dxf").string(), false));
    // Set to 2 before the threads exist. If each worker raised it instead, the loop below could
    // see 0 too early and stop without a single read.
    std::atomic<int> running{2};
    std::thread one([&] {
        drawAllViews(a, doc);
        // The worker makes this call itself, before it counts down, so it is done when the reading
        // loop ends.
        doc.closeThreadBlocks();
        --running;
    });
    std::thread two([&] {
        drawAllViews(b, doc);
        doc.closeThreadBlocks();
        --running;
    });
    // Summing the sizes gives the final check proof that the beams really were read.
    size_t reads = 0;
    while (running.load() > 0) {
        for (auto* beam : {first.get(), second.get()})
            for (const RebarBatch* group : beam->barSlots)
                if (group)
                    reads += group->copyRebarList(false).size();
        // Gives up the time slice so that the reader does not hold back the workers on a machine
        // with few cores.
        std::this_thread::yield();
    }
    // A count of 0 only says the drawing is over. The threads must still be joined, as destroying
    // a joinable std::thread ends the program.
    one.join();
    two.join();
    EXPECT_GT(reads, 0u);
    EXPECT_EQ(barDigest(*first) + barDigest(*second), before);
    EXPECT_TRUE(doc.save()) << doc.lastError();
}

}  // namespace
}  // namespace zel
