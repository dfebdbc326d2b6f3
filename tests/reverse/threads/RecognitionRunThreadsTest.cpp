// A recognition run on the worker pool: many sheets whose frames lie so close that entries sit
// inside two of them are read by parallel sheet tasks; every line and text reaches one sheet at
// most, the same one on every run and the one the run without a pool gives it. A failing sheet
// task ends the run with the error message and the busy mark cleared.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "DetailSheetFixture.h"
#include "RecordingConsole.h"
#include "render/SceneNodePool.h"
#include "reverse/ParmTabSearchProssor.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"

namespace zel {
namespace {

using testsupport::SheetDrawing;

class AppThreadSystem : public MessageQueueSystem {
public:
    void handleMessage(uint32_t, const void*, uint32_t) override {}
};

MessageQueueSystem& appThread()
{
    static MessageQueueSystem* system = [] {
        auto* made = new AppThreadSystem;
        registerThreadMessageSystem(made);
        return made;
    }();
    return *system;
}

// 200 sheets in rows of 20, frames 0.07 apart, each with a drawing view; a small table in each gap
// lies inside both neighbouring frames grown by 0.05 (the only table of a sheet, so that no bigger
// one drops it).
void drawSheets(SheetDrawing& d)
{
    for (int i = 0; i < 200; ++i) {
        const float ox = float(i % 20) * 8.47f, oz = float(i / 20) * 6.01f;
        d.addEntity("图框", {19}, {SheetDrawing::rect(ox, oz, ox + 8.4f, oz + 5.94f)}, true);
        d.addEntity("轮廓", {21}, {SheetDrawing::rect(ox + 1.0f, oz + 1.0f, ox + 4.0f, oz + 3.0f)}, true);
        d.addEntity("桁架", {22}, {{{ox + 1.5f, oz + 2.0f}, {ox + 3.5f, oz + 2.0f}}});
        d.addText("引注", ox + 2.0f, oz + 3.02f, "A" + std::to_string(i), 0.2f, 0.05f, true);
        if (i % 20 != 19)
            d.addTable(ox + 8.425f, oz + 2.0f, {0.01f, 0.01f}, 0.01f,
                       {{"a" + std::to_string(i), "b"}, {"c", "d"}}, "缝");
    }
}

// Everything a run gave each sheet, as text; and the check that no line or text went to two places.
std::string digest(const ParmTabSearchProssor& p)
{
    std::ostringstream out;
    std::set<const void*> seen;
    bool twice = false;
    const auto take = [&](const void* entry) { twice = twice || !seen.insert(entry).second; };
    for (const DwgDraw_SingleSubPlate* s : p.sheets) {
        out << "sheet " << s->result->sheetKey << " " << s->frameRect[0] << "," << s->frameRect[3] << "\n";
        for (const SheetTable& t : s->tables) {
            out << " table";
            for (const auto& c : t.cells)
                out << " [" << (c->texts.empty() ? "" : c->texts.front()->text) << "]";
            out << "\n";
            for (const SingleLine* l : t.borderLines)
                take(l);
            for (const SingleLine* l : t.innerLines)
                take(l);
            for (const auto& item : t.texts)
                take(item->source);
        }
        for (const SheetView& v : s->views) {
            out << " view " << v.trussLines.size() << v.barLines.size() << v.noteTexts.size() << v.texts.size() << "\n";
            for (const auto* list : {&v.outlineLines, &v.trussLines, &v.barLines, &v.otherLines, &v.extraLines})
                for (const SingleLine* l : *list)
                    take(l);
            for (const auto* list : {&v.noteTexts, &v.texts})
                for (const auto& item : *list)
                    take(item->source);
        }
    }
    EXPECT_FALSE(twice) << "an entry reached two places";
    return out.str();
}

struct PoolRun {
    testsupport::RecordingConsole console;
    std::vector<bool> busy;
    bool finished = false;

    void run(ParmTabSearchProssor& p)
    {
        auto& hooks = ParmTabSearchProssor::runHooks();
        hooks.setBusy = [this](bool on) { busy.push_back(on); };
        hooks.onFinished = [this](ParmTabSearchProssor&) { finished = true; };
        finished = false;
        ASSERT_TRUE(p.startSearch(SearchParams()));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!finished && std::chrono::steady_clock::now() < deadline) {
            appThread().processIncoming();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(finished);
        EXPECT_FALSE(p.isSearching());
    }
    ~PoolRun() { ParmTabSearchProssor::runHooks() = {}; }
};

TEST(RecognitionRunThreads, ParallelSheetTasksClaimEveryEntryOnceAndAlike)
{
    setModelScene(nullptr);
    (void)appThread();
    SheetDrawing d;
    drawSheets(d);

    // The run without a pool is the reference.
    ParmTabSearchProssor inline_;
    inline_.refGraph = d.graph.get();
    {
        PoolRun r;
        r.run(inline_);
    }
    const std::string expected = digest(inline_);
    ASSERT_EQ(inline_.sheets.size(), 200u);
    // Every gap table goes to the sheet on its left, the first of the two in list order.
    size_t tables = 0;
    for (const DwgDraw_SingleSubPlate* s : inline_.sheets) {
        tables += s->tables.size();
        EXPECT_EQ(s->views.size(), 1u);
        for (const SheetTable& t : s->tables) {
            const std::string& first = t.cells.front()->texts.front()->text;
            const int i = std::stoi(first.substr(1));
            EXPECT_EQ(s->frameRect[0], float(i % 20) * 8.47f) << first;
            EXPECT_EQ(s->frameRect[3], float(i / 20) * 6.01f) << first;
        }
    }
    EXPECT_EQ(tables, 190u);

    auto pool = std::make_unique<ThreadPool>(8);
    for (int round = 0; round < 20; ++round) {
        ParmTabSearchProssor p;
        p.refGraph = d.graph.get();
        PoolRun r;
        r.run(p);
        EXPECT_EQ(r.busy, (std::vector<bool>{true, false})) << "round " << round;
        ASSERT_EQ(r.console.lines.size(), 1u);
        EXPECT_EQ(r.console.lines[0].text, "共解析出 200 个图纸，其中 200 个无编号，请尝试指定板编号范围...... ");
        ASSERT_EQ(digest(p), expected) << "round " << round;
    }
    pool.reset();
}

TEST(RecognitionRunThreads, AFailingSheetTaskEndsTheRunWithTheErrorMessage)
{
    setModelScene(nullptr);
    (void)appThread();
    SheetDrawing d;
    for (int i = 0; i < 12; ++i)
        d.addDetailSheet(float(i) * 10, 0);
    auto pool = std::make_unique<ThreadPool>(4);
    ParmTabSearchProssor p;
    p.refGraph = d.graph.get();
    PoolRun r;
    ParmTabSearchProssor::runHooks().sheetAnalysed = [](const DwgDraw_SingleSubPlate& sheet) {
        if (sheet.frameRect[0] == 30.0f)
            throw std::runtime_error("sheet 3");
    };
    r.run(p);
    EXPECT_EQ(r.busy, (std::vector<bool>{true, false}));
    ASSERT_EQ(r.console.lines.size(), 1u);
    EXPECT_EQ(r.console.lines[0].text, "解析有错误，共解析出 12 个图纸，其中 12 个无编号，请尝试指定板编号范围...... ");
    EXPECT_EQ(p.failedSheets, 1);
    // The failing sheet keeps what was read before the failure.
    EXPECT_EQ(p.sheets[3]->tables.size(), 1u);
    // A second run starts normally.
    ParmTabSearchProssor::runHooks().sheetAnalysed = nullptr;
    r.console.lines.clear();
    r.run(p);
    EXPECT_EQ(r.console.lines.back().text, "共解析出 12 个图纸，其中 12 个无编号，请尝试指定板编号范围...... ");
    pool.reset();
}

TEST(RecognitionRunThreads, ProcessorGoneDuringARunWaitsForItsTasks)
{
    setModelScene(nullptr);
    (void)appThread();
    SheetDrawing d;
    for (int i = 0; i < 40; ++i)
        d.addDetailSheet(float(i) * 10, 0);
    auto pool = std::make_unique<ThreadPool>(4);
    std::vector<bool> busy;
    ParmTabSearchProssor::runHooks().setBusy = [&busy](bool on) { busy.push_back(on); };
    {
        ParmTabSearchProssor p;
        p.refGraph = d.graph.get();
        ASSERT_TRUE(p.startSearch(SearchParams()));
        EXPECT_TRUE(p.isSearching());
        // The processor is destroyed while the run goes on: it cancels and waits.
    }
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    // The finish message of the cancelled run finds no processor.
    for (int i = 0; i < 50; ++i) {
        appThread().processIncoming();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ParmTabSearchProssor::runHooks() = {};
    pool.reset();
}

}  // namespace
}  // namespace zel
