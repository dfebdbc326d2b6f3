// Eight threads print and report progress to the console while the application thread draws its
// frames: every message arrives once, in each thread's order, and only the application thread
// touches the windows (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "GuiTestFixture.h"
#include "ui/GUI_Console.h"

namespace zel {
namespace {

using ConsoleThreads = testsupport::GuiTestFixture;

TEST_F(ConsoleThreads, EightThreadsPrintWhileTheFrameDrains)
{
    GUI_Console console;
    console.attach(make("DefaultWindow", 0, 400, 600, 160), nullptr);
    constexpr int kThreads = 8, kMessages = 100;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&console, &running, t] {
            for (int i = 0; i < kMessages; ++i) {
                console.print("线程" + std::to_string(t) + ":" + std::to_string(i) + " [layer]", kConsoleHint, "FF000000");
                console.setProgress(float(i) / kMessages);
            }
            console.print("hidden", kConsoleDebug, kConsoleBlack);
            running.fetch_sub(1);
        });
    // The application thread's frames: the queue is drained first, then the GUI would draw.
    while (running.load() > 0) {
        console.drainPending();
        std::this_thread::yield();
    }
    for (auto& w : workers)
        w.join();
    console.drainPending();

    const auto& entries = console.entries();
    ASSERT_EQ(entries.size(), size_t(kThreads * kMessages));
    std::vector<int> next(kThreads, 0);
    for (const ConsoleEntry& e : entries) {
        const size_t colon = e.text.find(':');
        const int t = std::stoi(e.text.substr(std::string("线程").size(), colon));
        EXPECT_EQ(std::stoi(e.text.substr(colon + 1)), next[size_t(t)]++) << e.text;
        EXPECT_GT(e.lineCount, 0);
    }
    for (int n : next)
        EXPECT_EQ(n, kMessages);
    // The last progress value of some thread was applied on this thread.
    EXPECT_NEAR(console.progress(), 0.99f, 1e-6f);
    EXPECT_NE(std::string(console.textWindow()->getText().c_str()).find(":99"), std::string::npos);
}

}  // namespace
}  // namespace zel
