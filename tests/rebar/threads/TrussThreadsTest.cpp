// Truss bars whose member bars one worker rebuilds while another reads them (run under
// ThreadSanitizer with the other threaded tests).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"

using namespace zel;
using VORN::Vector3;

// A table brings a truss bar up to date only when it is flagged dirty and then reads its chord
// bars, while a sheet on another worker rebuilds the same truss bar: the table either waits for
// the rebuild or sees the finished one, never a top chord or web still being laid.
TEST(TrussThreads, ChordBarsReadOnlyOnceTheRebuildIsComplete)
{
    for (int round = 0; round < 200; ++round) {
        RebarBatch group;
        auto truss = group.addWalkingReinforcement();
        truss->setPathPoints({{Vector3(0, 0.1f, 1), 1.0f + 0.01f * float(round % 7)},
                              {Vector3(1.5f, 0.1f, 1), 0.8f}});
        truss->updateGeometry();
        truss->markDirty();
        std::atomic<int> waiting{2};
        const auto startTogether = [&] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
        };
        size_t topLines = 0, webLines = 0;
        std::thread sheet([&] {
            startTogether();
            truss->updateGeometry();
        });
        std::thread table([&] {
            startTogether();
            if (truss->dirty)
                truss->updateGeometry();
            const auto top = truss->bars[0], web = truss->bars[1];
            {
                std::lock_guard lock(top->mutex);
                topLines = top->shape.lines.size();
            }
            std::lock_guard lock(web->mutex);
            webLines = web->shape.lines.size();
        });
        sheet.join();
        table.join();
        ASSERT_EQ(topLines, 2u) << round;
        ASSERT_EQ(webLines, 2u) << round;
    }
}
