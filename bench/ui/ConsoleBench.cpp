// The console: adding messages while it is shown (wrapping the new one, the scroll bar and drawing
// the visible lines) against the least any console must do per message, one setText of the
// visible block; and what print costs a thread other than the application thread (a queue push).
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "ui/GUI_Console.h"
#include "vorn/cegui/GuiSystem.h"

namespace {

using namespace zel;

constexpr int kMessages = 100000;

struct Gui {
    Gui()
    {
        system = std::make_unique<VORN::GuiSystem>(VORN::GuiBackend::createNull(), CEGUI::Sizef(1600, 1000));
        window = system->createWindow(CEGUI::Sizef(1600, 1000));
        root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "root");
        root->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        window->context().setRootWindow(root);
    }
    CEGUI::Window* consoleRoot()
    {
        CEGUI::Window* w = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow");
        w->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(1, -200), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        root->addChild(w);
        return w;
    }
    std::unique_ptr<VORN::GuiSystem> system;
    VORN::GuiWindow* window = nullptr;
    CEGUI::Window* root = nullptr;
};

Gui& gui()
{
    static Gui instance;
    return instance;
}

std::string message(int i) { return "已生成构件 KB-" + std::to_string(i) + " 的钢筋，共 " + std::to_string(i % 97) + " 根"; }

// 100,000 messages into the shown console, with a frame (drainPending) every `frame` messages.
void BM_ConsolePrintShown(benchmark::State& state)
{
    const int frame = int(state.range(0));
    GUI_Console console;
    CEGUI::Window* root = gui().consoleRoot();
    console.attach(root, nullptr);
    console.show();
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            console.print(message(i), kConsoleHint, kConsoleBlack);
            if ((i + 1) % frame == 0)
                console.drainPending();
        }
        console.drainPending();
        benchmark::DoNotOptimize(console.totalLines());
    }
    state.counters["lines_shown"] = console.visibleLines();
    CEGUI::WindowManager::getSingleton().destroyWindow(root);
}
// One frame per 100 messages (a busy operation reporting), and the worst case of one per message.
BENCHMARK(BM_ConsolePrintShown)->Arg(100)->Arg(1)->Unit(benchmark::kMillisecond);

// The baseline: per message, one setText of the block the console shows (the same text window).
void BM_SetTextOfVisibleBlock(benchmark::State& state)
{
    GUI_Console console;
    CEGUI::Window* root = gui().consoleRoot();
    console.attach(root, nullptr);
    console.show();
    for (int i = 0; i < 2000; ++i)
        console.print(message(i), kConsoleHint, kConsoleBlack);
    const CEGUI::String block = console.textWindow()->getText();
    CEGUI::Window* text = console.textWindow();
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            // A new message as text, as any console must make it, then the visible block.
            benchmark::DoNotOptimize(message(i));
            text->setText(block);
        }
    }
    CEGUI::WindowManager::getSingleton().destroyWindow(root);
}
BENCHMARK(BM_SetTextOfVisibleBlock)->Unit(benchmark::kMillisecond);

// print from a worker thread while the application thread drains: the caller's cost per message.
void BM_PrintOffThread(benchmark::State& state)
{
    std::unique_ptr<GUI_Console> console;
    std::atomic<bool> ready{false}, stop{false};
    std::thread app([&] {
        console = std::make_unique<GUI_Console>();
        ready = true;
        while (!stop.load(std::memory_order_relaxed))
            console->drainPending();
        console->drainPending();
    });
    while (!ready.load())
        std::this_thread::yield();
    const std::string text = message(42);
    for (auto _ : state)
        console->print(text, kConsoleHint, kConsoleBlack);
    stop = true;
    app.join();
    console.reset();
}
BENCHMARK(BM_PrintOffThread);

}  // namespace

BENCHMARK_MAIN();
