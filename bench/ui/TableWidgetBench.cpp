// The table widget on CEGUI's null renderer, 300 rows of 12 integer cells bound to values:
// the first build (free lists empty, every window made) against making the same edit boxes
// directly with the properties the table sets, and a rebuild after warm-up, whose counter
// "created" counts the windows made during the timed rebuilds and must stay 0.
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ui/TabSystem.h"
#include "vorn/cegui/GuiNames.h"
#include "vorn/cegui/GuiSystem.h"

namespace {

using namespace zel;

constexpr int kRows = 300, kColumns = 12;

// Owns the null-rendered GUI. The system has to exist before the window and the root are made, and
// the two raw pointers are usable only while it lives.
struct TableGui {
    TableGui()
    {
        system = std::make_unique<VORN::GuiSystem>(VORN::GuiBackend::createNull(), CEGUI::Sizef(800, 600));
        window = system->createWindow(CEGUI::Sizef(800, 600));
        root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "root");
        // Relative size 1 with no offset on both axes, so the root fills the 800 by 600 window.
        root->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        window->context().setRootWindow(root);
    }
    std::unique_ptr<VORN::GuiSystem> system;
    VORN::GuiWindow* window = nullptr;
    CEGUI::Window* root = nullptr;
};

TableGui& tableGui()
{
    // Created on the first call and kept until the program ends, so the cost of starting CEGUI
    // falls on the first caller; BM_FirstBuild and BM_Rebuild make that call ahead of their timed
    // loops.
    static TableGui instance;
    return instance;
}

std::vector<int32_t>& values()
{
    // 3,600 integers, all 1234. Cells keep pointers into this vector, so it must never be resized
    // while a table is bound to it.
    static std::vector<int32_t> v(size_t(kRows) * kColumns, 1234);
    return v;
}

// Fills the table from any state: clear() comes first, so the same call serves an empty table and
// one that is already filled. Layout runs once at the end, after all headers and cells are in.
void build(TabSystem& table)
{
    table.clear();
    table.setTitle("table");
    for (int c = 0; c < kColumns; ++c)
        table.addHeader("c" + std::to_string(c), 60);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            auto cell = table.addCell(c, r, kTabCellInt);
            // The cast is unchecked and relies on kTabCellInt producing this cell type. Values are
            // stored row by row: row 2, column 5 is bound to element 2 * 12 + 5 = 29.
            static_cast<Tab_ItemBindFunc_Int*>(cell.get())->variable = &values()[size_t(r) * kColumns + size_t(c)];
        }
    table.layout();
}

void BM_FirstBuild(benchmark::State& state)
{
    CEGUI::Window* root = tableGui().root;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the pools before each build forces the table to make its windows anew; without
        // it, later iterations would reuse windows and measure a rebuild instead.
        TabSystem::releaseWindowPools();
        auto table = std::make_unique<TabSystem>();
        root->addChild(table->rootWindow());
        state.ResumeTiming();
        build(*table);
        state.PauseTiming();
        // The root window is noted before the table goes, since it can't be asked for afterwards,
        // and is then destroyed separately.
        CEGUI::Window* tableRoot = table->rootWindow();
        table.reset();
        CEGUI::WindowManager::getSingleton().destroyWindow(tableRoot);
        TabSystem::releaseWindowPools();
        // destroyWindow() only moves windows to CEGUI's dead pool. Emptying it here, with the
        // timer paused, keeps dead windows from piling up across iterations.
        CEGUI::WindowManager::getSingleton().cleanDeadPool();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstBuild)->Unit(benchmark::kMillisecond);

// Does no work and reports the event as handled; it exists so that the baseline pays for the
// subscriptions.
bool directCellHandler(const CEGUI::EventArgs&) { return true; }

// The baseline: the same number of edit boxes made, set up, subscribed and placed by hand.
void BM_DirectCells(benchmark::State& state)
{
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    CEGUI::Window* root = tableGui().root;
    for (auto _ : state) {
        CEGUI::Window* host = manager.createWindow("DefaultWindow");
        root->addChild(host);
        // 302 rows of 12, so 3,624 boxes, 24 more than the 3,600 value cells.
        const int cells = (kRows + 2) * kColumns;
        for (int i = 0; i < cells; ++i) {
            CEGUI::Window* box = manager.createWindow("centre/Editbox_Tab");
            box->setFont("Font_small");
            box->setMouseInputPropagationEnabled(true);
            box->setText(std::to_string(1234));
            box->setProperty("NormalTextColour", "FF000000");
            box->setProperty("SelectedTextColour", "FF000000");
            box->setProperty("TextFormatting", "CentreAligned");
            box->setProperty("FrameColours", "tl:FFA0A0A0 tr:FFA0A0A0 bl:FFA0A0A0 br:FFA0A0A0");
            // The pattern accepts digits and minus signs in any order, and empty text as well.
            static_cast<CEGUI::Editbox*>(box)->setValidationString("[0-9-]*");
            // A working cell needs its handlers: the five events the table listens to.
            for (const CEGUI::String& event : {CEGUI::Editbox::EventTextAccepted, CEGUI::Window::EventDeactivated,
                                               CEGUI::Window::EventActivated, VORN::GuiEvents::CursorActivate,
                                               VORN::GuiEvents::SemanticEvent})
                VORN::subscribeGuiEvent(box, event, CEGUI::Event::Subscriber(&directCellHandler));
            host->addChild(box);
            // Boxes run left to right, then down. Box 25 is in column 1, row 2, so it lands at x =
            // 60, y = 44; the row relies on the integer division happening before the conversion
            // to float.
            const float x = float(i % kColumns) * 60.0f, y = float(i / kColumns) * 22.0f;
            box->setArea(CEGUI::URect(CEGUI::UDim(0, x), CEGUI::UDim(0, y), CEGUI::UDim(0, x + 60), CEGUI::UDim(0, y + 22)));
            box->setProperty("BackgroundColours", "tl:FFE8F2FC tr:FFE8F2FC bl:FFE8F2FC br:FFE8F2FC");
        }
        state.PauseTiming();
        // Destroying the host takes its boxes with it, so the parent is the only window that has
        // to be named.
        manager.destroyWindow(host);
        manager.cleanDeadPool();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DirectCells)->Unit(benchmark::kMillisecond);

void BM_Rebuild(benchmark::State& state)
{
    CEGUI::Window* root = tableGui().root;  // the GUI first: the table makes its windows at once
    // Starts from empty pools, so the two builds below do the whole warm-up whatever ran earlier.
    TabSystem::releaseWindowPools();
    TabSystem table;
    root->addChild(table.rootWindow());
    build(table);
    build(table);  // warm: every window has been made
    // The count is static, shared by all tables, so only its growth from this point says anything
    // about the timed rebuilds.
    const size_t before = TabSystem::createdWindowCount();
    double clearing = 0, adding = 0, laying = 0;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    for (auto _ : state) {
        // build(), its three parts timed apart.
        const auto t0 = Clock::now();
        table.clear();
        const auto t1 = Clock::now();
        // These steps repeat build() by hand so that clock readings can go between them; a change
        // to build() has to be made here too, or the warm-up and the timed work will differ.
        table.setTitle("table");
        for (int c = 0; c < kColumns; ++c)
            table.addHeader("c" + std::to_string(c), 60);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                auto cell = table.addCell(c, r, kTabCellInt);
                static_cast<Tab_ItemBindFunc_Int*>(cell.get())->variable = &values()[size_t(r) * kColumns + size_t(c)];
            }
        const auto t2 = Clock::now();
        table.layout();
        const auto t3 = Clock::now();
        // The parts are summed over all iterations and divided after the loop: 50 ms of clearing
        // over 10 iterations is reported as 5.
        clearing += ms(t1 - t0), adding += ms(t2 - t1), laying += ms(t3 - t2);
    }
    const double n = double(state.iterations());
    // Left as a total, not an average, so a single window made in any one iteration still shows.
    state.counters["created"] = double(TabSystem::createdWindowCount() - before);
    state.counters["clear_ms"] = clearing / n;
    state.counters["add_ms"] = adding / n;
    state.counters["layout_ms"] = laying / n;
    // The table is cleared before the pools are released, while its cells are still bound to live
    // values.
    table.clear();
    TabSystem::releaseWindowPools();
}
BENCHMARK(BM_Rebuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
