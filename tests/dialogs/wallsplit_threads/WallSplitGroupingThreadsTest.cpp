// The wall split grouping of a floor of 400 walls on four workers while the panel lets go of the
// first collection and collects again: the abandoned work stays alive for its tasks and is not
// installed, the new one gives the groups of a run on one thread.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "dialogs/WallSplitGrouping.h"
#include "recognition/ElementSection.h"
#include "recognition/LineNetwork.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"

namespace zel {
namespace {

class SplitTestThreadSystem : public MessageQueueSystem {
public:
    void handleMessage(uint32_t, const void*, uint32_t) override {}
};

MessageQueueSystem& splitThreadSystem()
{
    // The thread keeps the first system registered for it (another test file may have made it).
    static MessageQueueSystem* system = []() -> MessageQueueSystem* {
        if (MessageQueueSystem* current = currentThreadMessageSystem())
            return current;
        auto* made = new SplitTestThreadSystem;
        registerThreadMessageSystem(made);
        return made;
    }();
    return *system;
}

ElementSection splitWallRect(float x0, float y0, float x1, float y1)
{
    ElementSection s;
    for (const VORN::Vector2& p : {VORN::Vector2(x0, y0), VORN::Vector2(x1, y0), VORN::Vector2(x1, y1), VORN::Vector2(x0, y1)})
        s.outline.push_back(p);
    return s;
}

// 100 rooms of four walls each, 6 m apart.
std::vector<ElementSection> roomFloor()
{
    std::vector<ElementSection> walls;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            const float x = float(i) * 6.0f, y = float(j) * 6.0f;
            walls.push_back(splitWallRect(x, y, x + 4.2f, y + 0.2f));
            walls.push_back(splitWallRect(x, y + 3.0f, x + 4.2f, y + 3.2f));
            walls.push_back(splitWallRect(x, y, x + 0.2f, y + 3.2f));
            walls.push_back(splitWallRect(x + 4.0f, y, x + 4.2f, y + 3.2f));
        }
    return walls;
}

std::vector<size_t> lineCounts(const WallSplitWork& work)
{
    std::vector<size_t> counts;
    for (const auto& group : work.groups)
        counts.push_back(group.lineList().size() * 100 + group.sections.size());
    return counts;
}

TEST(WallSplitGroupingThreads, ACollectionAbandonedWhileItsTasksRunIsNeverInstalled)
{
    MessageQueueSystem& app = splitThreadSystem();
    std::vector<size_t> expected;
    {
        auto serial = makeWallSplitWork(roomFloor(), 0);
        for (size_t i = 0; i < serial->groups.size(); ++i)
            buildWallGroup((*serial->clusters)[i], serial->groups[i]);
        expected = lineCounts(*serial);
        ASSERT_EQ(expected.size(), 100u);
    }

    auto pool = std::make_unique<ThreadPool>(4);
    uint64_t collectionSerial = 1;
    std::shared_ptr<WallSplitWork> installed;
    int completions = 0;
    auto done = [&](const std::shared_ptr<WallSplitWork>& work) {
        ++completions;
        if (work->serial == collectionSerial)
            installed = work;
    };
    startWallGrouping(makeWallSplitWork(roomFloor(), collectionSerial), nullptr, done);
    // The panel is hidden and collects again at once: it keeps no reference to the first work.
    ++collectionSerial;
    startWallGrouping(makeWallSplitWork(roomFloor(), collectionSerial), nullptr, done);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (completions < 2 && std::chrono::steady_clock::now() < deadline) {
        app.processIncoming();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(completions, 2);
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->serial, collectionSerial);
    EXPECT_EQ(lineCounts(*installed), expected);
    pool.reset();
}

}  // namespace
}  // namespace zel
