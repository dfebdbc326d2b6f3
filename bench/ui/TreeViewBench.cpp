// The tree view on CEGUI's null renderer: scrolling a page and the layout pass that follows with
// 100,000 top-level rows against the same with 100 rows (virtualised rows make both alike; the
// counter "created" counts windows made after the first screens and must stay 0), and one filter
// keystroke over 100,000 rows, reported beside CEGUI's own Listbox filled with the same texts.
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include <memory>
#include <string>

#include "ui/TreeView_Container.h"
#include "vorn/cegui/GuiSystem.h"

namespace {

using namespace zel;

const char* const kNames[] = {"预制叠合板 KL", "预制楼梯 LT", "预制墙板 WQ", "叠合梁 KL", "预制柱 KZ"};

std::string rowText(int i) { return std::string(kNames[i % 5]) + std::to_string(i); }

struct Gui {
    Gui()
    {
        system = std::make_unique<VORN::GuiSystem>(VORN::GuiBackend::createNull(), CEGUI::Sizef(800, 600));
        window = system->createWindow(CEGUI::Sizef(800, 600));
        root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "root");
        root->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        window->context().setRootWindow(root);
    }
    CEGUI::Window* panel()
    {
        CEGUI::Window* host = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow");
        host->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0, 300), CEGUI::UDim(0, 500)));
        root->addChild(host);
        return host;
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

std::unique_ptr<TreeView_Container> makeTree(int rows, CEGUI::Window* host)
{
    auto tree = std::make_unique<TreeView_Container>();
    tree->attachTo(host);
    for (int i = 0; i < rows; ++i) {
        TreeView_Item* item = tree->addItem();
        item->text = rowText(i);
        item->textColour = 0xFF000000u;
    }
    return tree;
}

void layout(TreeView_Container& tree)
{
    for (int pass = 0; pass < 3 && tree.layoutDirty; ++pass)
        tree.update();
}

void BM_ScrollPage(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    CEGUI::Window* host = gui().panel();
    auto tree = makeTree(rows, host);
    layout(*tree);
    auto* bar = static_cast<CEGUI::Scrollbar*>(tree->verticalScrollbar);
    const float page = bar->getPageSize();
    const float end = bar->getDocumentSize() - page;
    // The first screens fill the pools.
    for (int k = 0; k < 3; ++k) {
        bar->setScrollPosition(page * static_cast<float>(k));
        layout(*tree);
    }
    const size_t before = TreeView_Container::createdRowWindowCount();
    float position = 0;
    for (auto _ : state) {
        position += page;
        if (position > end)
            position = 0;
        bar->setScrollPosition(position);
        layout(*tree);
    }
    state.counters["created"] = static_cast<double>(TreeView_Container::createdRowWindowCount() - before);
    tree.reset();
    gui().root->removeChild(host);
    CEGUI::WindowManager::getSingleton().destroyWindow(host);
}
BENCHMARK(BM_ScrollPage)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_FilterKeystroke(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    CEGUI::Window* host = gui().panel();
    auto tree = makeTree(rows, host);
    tree->setFilterBarVisible(true);
    layout(*tree);
    const CEGUI::String typed[] = {CEGUI::String("kl1"), CEGUI::String("kl12")};
    int k = 0;
    for (auto _ : state) {
        // One keystroke: the filter list is rebuilt and laid out.
        tree->filterEdit->setText(typed[k++ & 1]);
        layout(*tree);
    }
    state.counters["shown"] = static_cast<double>(tree->filterItems.size());
    tree.reset();
    gui().root->removeChild(host);
    CEGUI::WindowManager::getSingleton().destroyWindow(host);
}
BENCHMARK(BM_FilterKeystroke)->Arg(100000)->Unit(benchmark::kMillisecond);

// CEGUI's Listbox lays its items out on every addition, so a fill grows with the square of the
// count: shown at sizes it can still reach.
void BM_CeguiListboxFill(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    CEGUI::Window* host = gui().panel();
    auto* list = static_cast<CEGUI::Listbox*>(CEGUI::WindowManager::getSingleton().createWindow("centre/Listbox"));
    list->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    host->addChild(list);
    for (auto _ : state) {
        list->resetList();
        for (int i = 0; i < rows; ++i) {
            const std::string text = rowText(i);
            list->addItem(new CEGUI::ListboxTextItem(CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(text.c_str()))));
        }
    }
    list->resetList();
    gui().root->removeChild(host);
    CEGUI::WindowManager::getSingleton().destroyWindow(host);
}
BENCHMARK(BM_CeguiListboxFill)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
