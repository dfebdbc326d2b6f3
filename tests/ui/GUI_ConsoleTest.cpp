// The console takes messages from any thread; the owning thread sees them in order.
#include <gtest/gtest.h>

#include <thread>

#include "ui/GUI_Console.h"

namespace zel {
namespace {

TEST(GUI_Console, MessagesOfWorkerThreadsReachTheOwner)
{
    GUI_Console console;
    console.print("first", kConsoleNotice, kConsoleBlack);
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t)
        workers.emplace_back([&console, t] {
            for (int i = 0; i < 100; ++i)
                console.print(std::to_string(t) + ":" + std::to_string(i), kConsoleHint, "FF000000");
            console.print("hidden", kConsoleDebug, kConsoleBlack);
        });
    for (auto& w : workers)
        w.join();
    const auto& entries = console.entries();
    ASSERT_EQ(entries.size(), 801u);
    EXPECT_EQ(entries.front().text, "first");
    std::vector<int> next(8, 0);
    for (size_t i = 1; i < entries.size(); ++i) {
        const std::string& text = entries[i].text;
        const int t = std::stoi(text.substr(0, text.find(':')));
        EXPECT_EQ(std::stoi(text.substr(text.find(':') + 1)), next[size_t(t)]++);
        EXPECT_EQ(entries[i].level, kConsoleHint);
    }
    console.print("last", kConsoleSuccess, kConsoleBlack);
    EXPECT_EQ(console.entries().back().text, "last");
}

TEST(GUI_Console, QueueKeepsTheLimit)
{
    GUI_Console console;
    std::thread([&console] {
        for (size_t i = 0; i < GUI_Console::kMaxEntries + 10; ++i)
            console.print("m" + std::to_string(i), kConsoleNotice, kConsoleBlack);
    }).join();
    ASSERT_EQ(console.entries().size(), GUI_Console::kMaxEntries);
    EXPECT_EQ(console.entries().front().text, "m10");
}

}  // namespace
}  // namespace zel
