// A recognition run without a worker pool over hand-drawn detail sheets: the gathered lists, the
// sheets from frames with their keys (recomputed with Debian's libmurmurhash), the contents of
// each sheet, the ruled cells, the head templates and the closing message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <murmurhash.h>

#include "DetailSheetFixture.h"
#include "RecordingConsole.h"
#include "geometry/SingleLine.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/SheetGathering.h"

namespace zel {
namespace {

using testsupport::SheetDrawing;

std::vector<std::string> cellTexts(const SheetTable& table)
{
    std::vector<std::string> out;
    for (const auto& cell : table.cells)
        out.push_back(cell->texts.empty() ? std::string() : cell->texts.front()->text);
    return out;
}

int64_t referenceKey(const SheetRect& f, float minLeft, float minBottom)
{
    const float offsets[4] = {f[0] - minLeft, f[3] - minBottom, f[2] - minLeft, f[1] - minBottom};
    uint32_t k = 0;
    for (float o : offsets) {
        const int32_t v = int32_t(std::lround(double(o) * 100.0));
        uint32_t h = 0;
        lmmh_x86_32(&v, 4, 982448743u, &h);
        unsigned char bytes[8];
        std::memcpy(bytes, &k, 4);
        std::memcpy(bytes + 4, &h, 4);
        lmmh_x86_32(bytes, 8, 982448743u, &k);
    }
    return int64_t(uint64_t(k) << 8);
}

struct SearchRun {
    testsupport::RecordingConsole console;
    ParmTabSearchProssor processor;
    std::vector<bool> busy;

    explicit SearchRun(SheetDrawing& drawing)
    {
        ParmTabSearchProssor::runHooks().setBusy = [this](bool on) { busy.push_back(on); };
        processor.refGraph = drawing.graph.get();
        SearchParams params;
        params.componentType = 0;
        EXPECT_TRUE(processor.startSearch(params));
    }
    ~SearchRun() { ParmTabSearchProssor::runHooks() = {}; }
};

TEST(RecognitionRun, OneSheetWithItsTableAndView)
{
    SheetDrawing d;
    d.addDetailSheet(100, 50);
    SearchRun run(d);
    ParmTabSearchProssor& p = run.processor;
    ASSERT_EQ(p.sheets.size(), 1u);
    const DwgDraw_SingleSubPlate& s = *p.sheets[0];
    EXPECT_EQ(s.frameRect, (SheetRect{100, 55.94f, 108.4f, 50}));
    EXPECT_EQ(s.frameLines.size(), 1u);
    // Lowest and leftmost frame: offsets a = b = 0.
    EXPECT_EQ(s.result->sheetKey, referenceKey(s.frameRect, 100, 50));
    EXPECT_EQ(s.keywordRules, &p.params.keywordRules);

    ASSERT_EQ(s.tables.size(), 1u);
    const SheetTable& t = s.tables[0];
    // The box of the cells, shrunk by 0.01.
    EXPECT_NEAR(t.rect[0], 105.01f, 1e-4);
    EXPECT_NEAR(t.rect[1], 51.39f, 1e-4);
    EXPECT_NEAR(t.rect[2], 107.99f, 1e-4);
    EXPECT_NEAR(t.rect[3], 50.51f, 1e-4);
    EXPECT_EQ(t.borderLines.size(), 5u);
    EXPECT_EQ(t.texts.size(), 9u);
    // Without a head the cells go by columns.
    EXPECT_EQ(cellTexts(t), (std::vector<std::string>{"构件编号", "DBD67-3620-2", "钢筋", "规格", "3600*2000*(60+70)",
                                                      "%%13210", "数量", "1", "12"}));
    // One sub-table of three rows, the grid spans numbered from the smallest z.
    ASSERT_EQ(t.rowBlocks.size(), 1u);
    ASSERT_EQ(t.rowBlocks[0].size(), 3u);
    const tabItem* spec = t.rowBlocks[0][2][1];
    EXPECT_EQ(spec->texts.front()->text, "%%13210");
    EXPECT_EQ(spec->firstRow, 2);
    EXPECT_EQ(spec->lastRow, 2);
    EXPECT_EQ(spec->firstColumn, 1);
    EXPECT_EQ(spec->lastColumn, 1);
    EXPECT_NE(t.rowBlocks[0][0][0]->kinds & 0x100, 0u);  // "构件编号": number
    // The second cell of the middle row, ruled by x = 106, 107 and z = 50.8, 51.1.
    const SheetRect cell = t.cells[4]->rect;
    const SheetRect expected = {106, 51.1f, 107, 50.8f};
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(cell[k], expected[k], 1e-4);

    ASSERT_EQ(s.views.size(), 1u);
    const SheetView& v = s.views[0];
    EXPECT_EQ(v.kind, 4);
    EXPECT_EQ(v.outlineLines.size(), 1u);
    EXPECT_EQ(v.trussLines.size(), 1u);
    EXPECT_EQ(v.barLines.size(), 1u);
    ASSERT_EQ(v.noteTexts.size(), 1u);
    EXPECT_EQ(v.noteTexts[0]->text, "A80");
    ASSERT_EQ(v.texts.size(), 1u);
    EXPECT_EQ(v.texts[0]->text, "3600");
    EXPECT_LT(v.clusterRect[3], v.rect[3]);  // grown by the dimension text below the outline

    EXPECT_EQ(run.busy, (std::vector<bool>{true, false}));
    ASSERT_EQ(run.console.lines.size(), 1u);
    EXPECT_EQ(run.console.lines[0].text, "共解析出 1 个图纸，其中 1 个无编号，请尝试指定板编号范围...... ");
    EXPECT_EQ(run.console.lines[0].level, 3);
    EXPECT_EQ(run.console.lines[0].colour, "FF000000");
    EXPECT_FALSE(p.isSearching());
}

TEST(RecognitionRun, FramesKeysAndMovedDrawing)
{
    const auto keysAt = [](float ox, float oz) {
        SheetDrawing d;
        d.addDetailSheet(ox, oz);
        d.addDetailSheet(ox + 10, oz + 0.5f);
        d.addDetailSheet(ox, oz + 8);
        // Too low for a sheet: 3.0 x 2.9.
        d.addEntity("图框", {19}, {SheetDrawing::rect(ox + 30, oz, ox + 33, oz + 2.9f)}, true);
        SearchRun run(d);
        std::vector<int64_t> keys;
        for (const auto* s : run.processor.sheets) {
            keys.push_back(s->result->sheetKey);
            EXPECT_EQ(s->result->sheetKey, referenceKey(s->frameRect, ox, oz));
        }
        return keys;
    };
    const std::vector<int64_t> here = keysAt(0, 0);
    ASSERT_EQ(here.size(), 3u);
    EXPECT_NE(here[0], here[1]);
    EXPECT_EQ(keysAt(1000.25f, -350.5f), here);
    // A frame far beyond the range of the key offsets is clamped, not undefined.
    EXPECT_EQ(ParmTabSearchProssor::sheetKeyOf({0, 1e30f, 1e30f, 0}, -1e30f, 0),
              ParmTabSearchProssor::sheetKeyOf({0, 3e30f, 3e30f, 0}, -2e30f, 0));
}

TEST(RecognitionRun, NoDrawingOrNoFrame)
{
    {
        testsupport::RecordingConsole console;
        ParmTabSearchProssor p;
        p.sheets.push_back(newDrawingRecord());
        EXPECT_TRUE(p.startSearch(SearchParams()));
        EXPECT_TRUE(p.sheets.empty());
        EXPECT_TRUE(console.lines.empty());
    }
    SheetDrawing d;
    d.addTable(0, 0, {1, 1}, 0.3f, {{"a", "b"}, {"c", "d"}});
    SearchRun run(d);
    EXPECT_TRUE(run.processor.sheets.empty());
    ASSERT_EQ(run.console.lines.size(), 1u);
    EXPECT_EQ(run.console.lines[0].text, "共解析出 0 个图纸");
}

TEST(RecognitionRun, EntriesInsideTwoFramesGoToTheFirstSheet)
{
    // Frames 0.07 apart are two sheets; a small table in the gap lies inside both frames grown by
    // 0.05 and goes to the first sheet.
    SheetDrawing d;
    d.addEntity("图框", {19}, {SheetDrawing::rect(0, 0, 8.4f, 5.94f)}, true);
    d.addEntity("图框", {19}, {SheetDrawing::rect(8.47f, 0, 16.87f, 5.94f)}, true);
    d.addTable(8.425f, 2.0f, {0.01f, 0.01f}, 0.01f, {{"a", "b"}, {"c", "d"}}, "缝");
    SearchRun run(d);
    ASSERT_EQ(run.processor.sheets.size(), 2u);
    ASSERT_EQ(run.processor.sheets[0]->tables.size(), 1u);
    EXPECT_EQ(run.processor.sheets[1]->tables.size(), 0u);
    EXPECT_EQ(cellTexts(run.processor.sheets[0]->tables[0]), (std::vector<std::string>{"a", "c", "b", "d"}));
}

TEST(RecognitionRun, HeadTemplatesFromRanges)
{
    SheetDrawing d;
    d.addDetailSheet(0, 0);
    // Head range over the first row of the table (kind 2: rebar table heads).
    d.addRange(2, 5.0f, 0.5f, 8.0f, 0.8f);
    // Multi-component heads (range kind 6) become head kind 5.
    d.addRange(6, 5.0f, 0.5f, 6.0f, 1.1f);
    // A range over no sheet leaves no entry.
    d.addRange(3, 50, 50, 51, 51);
    SearchRun run(d);
    const auto& heads = run.processor.tableHeads;
    ASSERT_EQ(heads.count(2), 1u);
    ASSERT_EQ(heads.at(2).size(), 1u);
    EXPECT_TRUE(heads.at(2)[0].horizontal);
    EXPECT_EQ(heads.at(2)[0].rows, (std::vector<std::vector<std::string>>{{"构件编号", "规格", "数量"}}));
    ASSERT_EQ(heads.count(5), 1u);
    EXPECT_FALSE(heads.at(5)[0].horizontal);
    EXPECT_EQ(heads.at(5)[0].rows, (std::vector<std::vector<std::string>>{{"构件编号"}, {"DBD67-3620-2"}}));
    EXPECT_EQ(heads.count(3), 0u);
    EXPECT_EQ(heads.count(1), 0u);
}

TEST(RecognitionRun, GatheredListsByCategory)
{
    SheetDrawing d;
    d.addDetailSheet(0, 0);
    ParmTabSearchProssor p;
    p.refGraph = d.graph.get();
    // Lines without vertices and arcs bulging out of their chord.
    auto shape = d.addEntity("其它", {24}, {{}});
    SingleLine arc;
    arc.addPoint(VORN::Vector3(20, 0, 0), 0);
    arc.addPoint(VORN::Vector3(22, 0, 0), 1.0f);  // half circle of radius 1
    arc.buildArcCaches();
    shape->outline->lines.push_back(arc);
    std::vector<LineRect> out;
    p.gatherLineRects(nullptr, {shape.get()}, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_GT(std::abs(out[0].maxZ() - out[0].minZ()), 0.9f);

    // Sheet ranges: a line whose box leaves every range is not gathered.
    d.addRange(5, -1, -1, 9, 7);
    std::vector<const Shape3D*> frames;
    for (const auto& o : d.graph->entityCategory(19))
        frames.push_back(static_cast<const Shape3D*>(o.get()));
    auto outside = d.addEntity("图框", {19}, {SheetDrawing::rect(8, 0, 10, 1)}, true);
    frames.push_back(outside.get());
    out.clear();
    p.gatherLineRects(nullptr, frames, out);
    EXPECT_EQ(out.size(), 1u);

    // Order: minX within 0.01 ordered by minZ.
    auto a = d.addEntity("x", {}, {{{0.005f, 5}, {1, 5}}});
    auto b = d.addEntity("x", {}, {{{0.0f, 6}, {1, 6}}});
    auto c = d.addEntity("x", {}, {{{0.001f, 1}, {1, 1}}});
    d.graph->ranges[5].clear();
    out.clear();
    p.gatherLineRects(nullptr, {a.get(), b.get(), c.get()}, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].minZ(), 1.0f);
    EXPECT_EQ(out[1].minZ(), 5.0f);
    EXPECT_EQ(out[2].minZ(), 6.0f);

    // Texts of the leader category go to the leader list, never to the plain one.
    std::vector<TextPoint> all, plain, leader;
    std::vector<const TextBatch*> batches, plainBatches, leaderBatches;
    for (const auto& [name, list] : d.graph->textLayerMap)
        for (const auto& batch : list) {
            batches.push_back(batch.get());
            const bool isLeader = d.graph->textCategories[5].front() == batch;
            (isLeader ? leaderBatches : plainBatches).push_back(batch.get());
        }
    p.gatherTextPoints(nullptr, batches, all);
    p.gatherTextPoints(nullptr, leaderBatches, leader);
    p.gatherTextPoints(nullptr, plainBatches, plain);
    EXPECT_EQ(all.size(), 11u);
    ASSERT_EQ(leader.size(), 1u);
    EXPECT_EQ(plain.size(), 10u);
    EXPECT_FLOAT_EQ(leader[0].pos.x, 2.0f);
    EXPECT_FLOAT_EQ(leader[0].pos.y, 3.02f);
}

}  // namespace
}  // namespace zel
