// The slab and wall tables of the overview drawing for a seeded synthetic 30-storey building
// (65 slab panels and 30 walls a storey): one call for the building and one per storey for each
// table, sketches drawn, every table written and the drawing saved; against the same entities
// written straight through our DXF library and saved. And the bar cut records of the building's
// floors, collected through the identity map, against the literal scan of the earlier records
// (the records are checked identical first).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../support/ProgramPool.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"
#include "floor/FloorLayer.h"
#include "foundation/DxfTable.h"
#include "layout/baseExportDataSet.h"
#include "model/ObjectFactory.h"
#include "rebar/BarTexts.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarGroupRecord.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "statistics/SlabOverviewTables.h"
#include "statistics/SlabWorkbookRows.h"
#include "statistics/WallOverviewTables.h"
#include "wall/Wall_prefab3D.h"
#include "../../tests/support/TempDir.h"

namespace {

using namespace zel;
using VORN::Vector3;

// Gives 1950 slab panels and 900 walls in all. buildOverview handles each of them twice, once in
// the pass for the whole building and once in the pass for its storey.
constexpr int kStoreys = 30;
constexpr int kPanels = 65;
constexpr int kWalls = 30;

// Closed ring in the plane y = 0, starting at (x0, z0) and going along x first. The corner order
// matters: slabGroups reads the x of the second corner as the span, which equals the panel length
// because the outlines start at x0 = 0.
SingleLine rectangle(float x0, float z0, float x1, float z1, int kind, const std::string& name = {})
{
    SingleLine line;
    for (const Vector3& p : {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)})
        line.addPoint(p, 0);
    line.closed = true;
    line.kind = kind;
    line.refName = name;
    return line;
}

// Creates an empty bar group, makes it a child of the panel and points the panel's raw field at
// it. The local shared pointer ends with the call, so the field and the returned reference rely on
// the panel's child list to keep the group alive.
RebarBatch& barGroup(subPlate& panel, RebarBatch*& field)
{
    auto g = makeObject<RebarBatch>();
    panel.addChild(g);
    field = g.get();
    return *g;
}

// a and b are the bar's ends before the offset is applied. The bars of one group are therefore
// given the same two vertices and differ only in their offset.
void straightBar(RebarBatch& g, const Vector3& offset, const Vector3& a, const Vector3& b, float radius)
{
    auto r = g.addRebar(RebarKind::Plain);
    SingleLine line;
    line.vertices.emplace_back(a);
    line.vertices.emplace_back(b);
    r->editShape().lines = {line};
    r->assignOffset(offset);
    r->assignRadius(radius);
}

// Owns the model all benchmarks here read. panels and walls repeat, by storey index, the objects
// that hang below floors, so the table builders can be given members directly without walking the
// tree.
struct Building {
    std::vector<std::shared_ptr<FloorLayer>> floors;
    std::vector<std::vector<std::shared_ptr<subPlate>>> panels;      // per storey
    std::vector<std::vector<std::shared_ptr<Wall_prefab3D>>> walls;  // per storey

    Building()
    {
        // The fixed seed makes every run measure the same building. The values come from the raw
        // generator output with %, not from a library distribution, and are drawn in a fixed
        // order: two per panel, then one per wall. An extra draw or a changed order alters all
        // later sizes, and with them the counters.
        std::mt19937 random(20261219);
        for (int s = 0; s < kStoreys; ++s) {
            auto floor = makeObject<FloorLayer>();
            // Floor ids start at 1 while the vectors are indexed from 0, so storey s has id s + 1,
            // the same number that buildOverview puts in the table suffix.
            floor->floorId = s + 1;
            floors.push_back(floor);
            panels.emplace_back();
            walls.emplace_back();
            for (int p = 0; p < kPanels; ++p) {
                // Spans and widths to the millimetre: most panels and their bars are of their own size.
                const float length = 2.0f + 0.001f * float(random() % 3000);
                // Lengths run from 2.000 to 4.999 and widths from 1.200 to 2.399.
                const float width = 1.2f + 0.001f * float(random() % 1200);
                plateSetting setting;
                setting.steelGradeIndex = 2;
                auto panel = makeObject<subPlate>();
                panel->ownSetting = std::make_shared<plateSetting>(setting);
                // The outline has to be the first line, since slabGroups takes the span from
                // lines.front(). Clearing removes whatever a new panel may start with.
                panel->baseOutline.clear();
                panel->baseOutline.lines.push_back(rectangle(0, 0, length, width, 0));
                // Two squares of 0.086 a side with different names. They end at x = 1.486 and z =
                // 0.386, so they fit even the smallest panel of 2.0 by 1.2.
                panel->baseOutline.lines.push_back(rectangle(0.4f, 0.3f, 0.486f, 0.386f, 3, "XH-A"));
                panel->baseOutline.lines.push_back(rectangle(1.4f, 0.3f, 1.486f, 0.386f, 3, "XH-B"));
                panel->thickness = 0.06f;
                auto& rx = barGroup(*panel, panel->rxBars);
                // Bars along x, 0.2 apart from z = 0.1: a width of 1.2 gives six, at 0.1 to 1.1.
                // Each stops 0.02 short of both edges, so a length of 2.5 gives bars of 2.46.
                for (float z = 0.1f; z < width; z += 0.2f)
                    straightBar(rx, Vector3(0, 0, z), Vector3(0.02f, 0, 0), Vector3(length - 0.02f, 0, 0), 0.004f);
                auto& rz = barGroup(*panel, panel->rzBars);
                // Bars along z, the first at x = 0.2: a length of 2.5 gives twelve, at 0.2 to 2.4.
                for (float x = 0.2f; x < length; x += 0.2f)
                    straightBar(rz, Vector3(x, 0, 0), Vector3(0, 0, 0.02f), Vector3(0, 0, width - 0.02f), 0.004f);
                auto region = makeObject<Plate>();
                // scanEarlierRecords passes over regions where this is zero, so without it none of
                // the bars would be counted there.
                region->splitIntoPanels = 1;
                region->setOwnSetting(setting);
                region->addChild(panel);
                floor->addChild(region);
                // Names start again at 1 on each storey, so a name identifies a panel only
                // together with its floor.
                panel->name = std::to_string(p + 1);
                panel->verbatimName = 1;
                panels.back().push_back(panel);
            }
            for (int w = 0; w < kWalls; ++w) {
                auto wall = makeObject<Wall_prefab3D>();
                // Six possible lengths, 2.0 to 4.5 in steps of 0.5; height and thickness are
                // fixed.
                wall->size = {2.0f + 0.5f * float(random() % 6), 2.9f, 0.2f};
                wall->layoutSegments(true);
                // Cleared after the size and the segments are set, so the wall goes into the floor
                // with every flag at 0, whatever those steps left in them.
                for (auto& flag : wall->regenFlags)
                    flag = 0;
                floor->addChild(wall);
                wall->name = "Q" + std::to_string(w + 1);
                wall->verbatimName = 1;
                // Every wall gets the same twelve records. For b = 3: code "4", five pieces,
                // radius 0.007, a leg of 1.3 and, as 3 % 3 is 0, a second leg of 0.2. The bars
                // with b = 0, 3, 6 and 9 have this bend; the others are straight.
                for (int b = 0; b < 12; ++b) {
                    RebarGroupRecord r;
                    r.legendCode = std::to_string(b + 1);
                    r.count = 2 + b;
                    r.scheduleName = "砼墙纵筋";
                    // These bars are put in no RebarBatch. The record holds them, and the copy
                    // pushed into barRows shares the same bar.
                    r.bar = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
                    r.bar->assignRadius(0.004f + 0.001f * float(b % 4));
                    r.bar->editShape().addPoint(Vector3(0, 0, 0));
                    r.bar->editShape().addPoint(Vector3(0, 1.0f + 0.1f * float(b), 0));
                    if (b % 3 == 0)
                        r.bar->editShape().addPoint(Vector3(0.2f, 1.0f + 0.1f * float(b), 0));
                    wall->statistics.barRows.push_back(r);
                }
                walls.back().push_back(wall);
            }
        }
    }

    // A negative s gives all floors, otherwise only storey s. The pointers are borrowed and stay
    // valid as long as the building.
    std::vector<FloorLayer*> floorList(int s = -1) const
    {
        std::vector<FloorLayer*> out;
        for (int i = 0; i < kStoreys; ++i)
            if (s < 0 || s == i)
                out.push_back(floors[size_t(i)].get());
        return out;
    }
};

// Built on the first call and kept until the program ends. The benchmarks call this before their
// timed loops, so the one that runs first pays for the construction outside its measured time.
Building& building()
{
    static Building b;
    return b;
}

// Groups of panels of equal span (one group per span over the storeys given; most hold one panel).
std::vector<baseExportDataSet> slabGroups(const Building& b, int storey)
{
    // groups and spans run in parallel: spans[k] is the span shared by the members of groups[k].
    // Groups stand in the order in which their spans first appear.
    std::vector<baseExportDataSet> groups;
    std::vector<float> spans;
    for (int s = 0; s < kStoreys; ++s) {
        if (storey >= 0 && s != storey)
            continue;
        for (const auto& panel : b.panels[size_t(s)]) {
            const float span = panel->baseOutline.lines.front().vertices[1].position().x;
            size_t k = 0;
            // Exact comparison of floats is enough, because equal draws go through the same
            // arithmetic and give the same bits. Spans of 3.1, 2.4 and 3.1 give two groups, the
            // first with panels 0 and 2. This search is part of the timed work of
            // BM_OverviewTables.
            while (k < spans.size() && spans[k] != span)
                ++k;
            if (k == spans.size()) {
                spans.push_back(span);
                groups.emplace_back();
            }
            groups[k].members.push_back(panel);
        }
    }
    return groups;
}

// One group per wall, even where walls are alike: 30 for a storey, 900 for a negative storey
// number.
std::vector<baseExportDataSet> wallGroups(const Building& b, int storey)
{
    std::vector<baseExportDataSet> groups;
    for (int s = 0; s < kStoreys; ++s) {
        if (storey >= 0 && s != storey)
            continue;
        for (const auto& wall : b.walls[size_t(s)]) {
            baseExportDataSet set;
            set.members.push_back(wall);
            groups.push_back(set);
        }
    }
    return groups;
}

// Every table of the overview file, for the building and per storey, written into the document;
// returns the number of table rows.
size_t buildOverview(const Building& b, DXF_IO& doc)
{
    // Tables of the first list get their origin in the loop below; those of the second come from
    // calls that take the document and a start point. Both lists keep the tables alive until they
    // are written after the loop.
    std::vector<std::shared_ptr<DxfTable>> placedByCaller, placedThemselves;
    const SlabAccessoryColumns accessoryTypes = collectSlabAccessoryColumns();  // once per export
    float band = 0;
    // Pass -1 covers the whole building and has no suffix; passes 0 to 29 cover one storey each,
    // which makes 31 passes.
    for (int s = -1; s < kStoreys; ++s) {
        const std::string suffix = s < 0 ? std::string() : "(第" + std::to_string(s + 1) + "层)";
        std::vector<std::shared_ptr<DxfTable>> band1;
        makeSlabStatisticsTables(slabGroups(b, s), band1, nullptr, suffix);
        makeSlabAccessoryTables(slabGroups(b, s), band1, nullptr, suffix, &accessoryTypes);
        makeWallStatisticsTables(wallGroups(b, s), band1, suffix);
        // The three calls above share one vector, so the index spaces their tables along x without
        // overlap of origins. The origin is in units 1000 times finer than band: for storey 0,
        // band is -400 and y is -400000.
        for (size_t i = 0; i < band1.size(); ++i)
            band1[i]->origin = Vector3(20000.0f * float(i), band * 1000.0f, 0);
        placedByCaller.insert(placedByCaller.end(), band1.begin(), band1.end());
        const std::vector<FloorLayer*> floors = b.floorList(s);
        // The start point is set anew before each of the three calls that use it, so a table's
        // place does not depend on what the call before did. For storey 0 the starts are -420,
        // -440 and -600, all above the next band at -800.
        Vector3 at(0, band - 20.0f, 0);
        makeSlabBarCutTables(floors, placedThemselves, doc, at, makeSlabLiftingPointBars(floors), suffix);
        std::vector<subPlate*> panels;
        std::vector<Wall_prefab3D*> walls;
        // Flattens the members of the pass into plain pointers, storey by storey; the building
        // keeps owning them.
        for (int k = 0; k < kStoreys; ++k) {
            if (s >= 0 && k != s)
                continue;
            for (const auto& p : b.panels[size_t(k)])
                panels.push_back(p.get());
            for (const auto& w : b.walls[size_t(k)])
                walls.push_back(w.get());
        }
        at = Vector3(0, band - 40.0f, 0);
        makeSlabBatchingListTables(panels, placedThemselves, doc, at, suffix);
        at = Vector3(0, band - 200.0f, 0);
        makeWallBatchingListTables(walls, placedThemselves, doc, at, suffix);
        band -= 400.0f;
    }
    // Written only after all passes, when every origin is set.
    for (const auto& t : placedByCaller)
        writeDxfTable(*t, doc);
    // Rows are counted from the row heights, so heading rows that have a height count too.
    size_t rows = 0;
    for (const auto& t : placedByCaller)
        rows += t->rowHeights.size();
    for (const auto& t : placedThemselves) {
        writeDxfTable(*t, doc);
        rows += t->rowHeights.size();
    }
    return rows;
}

// Times the whole path: grouping, building the tables, filling a new document and saving it. The
// document is made anew in each iteration, so entities of one run do not add to the next.
void BM_OverviewTables(benchmark::State& state)
{
    const Building& b = building();
    const std::string path = (testsupport::programTempDir() / "overview_tables.dxf").string();
    size_t entities = 0, rows = 0;
    for (auto _ : state) {
        DXF_IO doc;
        doc.newDocument(path, false);
        rows = buildOverview(b, doc);
        // Taken from the model space before saving, so it counts what the tables really produced.
        entities = doc.data->modelSpace->entities.size();
        doc.save();
    }
    state.counters["entities"] = double(entities);
    state.counters["rows"] = double(rows);
    std::filesystem::remove(path);
}
BENCHMARK(BM_OverviewTables)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same numbers of texts and lines (and the polyline edges as lines), written straight and saved.
void BM_SameEntitiesStraight(benchmark::State& state)
{
    // The entities of one overview document, built once and untimed.
    DXF_IO counted;
    // This document only serves as a source of entities; it is not saved, so its name is never
    // used for a file here.
    counted.newDocument("unused.dxf", false);
    buildOverview(building(), counted);
    // items[i] and texts[i] belong together, so every item pushes a text, an empty one for lines.
    // The meaning of the numbers depends on the kind: four end coordinates for a line, position
    // and height for a text, and for an MTEXT the width and default height before the height.
    std::vector<std::pair<int, std::vector<double>>> items;  // kind 0 MTEXT, 1 LINE, 2 TEXT
    std::vector<std::string> texts;
    for (DRW_Entity* e : counted.data->modelSpace->entities) {
        // The order of the casts matters. In libdxfrw DRW_MText derives from DRW_Text, and
        // DRW_Text from DRW_Line, so testing for a line first would catch the texts as well.
        if (auto* m = dynamic_cast<DRW_MText*>(e)) {
            items.push_back({0, {m->basePoint.x, m->basePoint.y, m->widthscale, m->defHeight, m->height}});
            texts.push_back(m->text);
        } else if (auto* t = dynamic_cast<DRW_Text*>(e)) {
            items.push_back({2, {t->basePoint.x, t->basePoint.y, t->height}});
            texts.push_back(t->text);
        } else if (auto* l = dynamic_cast<DRW_Line*>(e)) {
            items.push_back({1, {l->basePoint.x, l->basePoint.y, l->secPoint.x, l->secPoint.y}});
            texts.emplace_back();
        } else if (auto* p = dynamic_cast<DRW_LWPolyline*>(e)) {
            // Each pair of neighbouring vertices becomes one line: five vertices give four items.
            // With fewer than two vertices the loop does not run.
            for (size_t k = 1; k < p->vertlist.size(); ++k) {
                items.push_back(
                    {1, {p->vertlist[k - 1].x, p->vertlist[k - 1].y, p->vertlist[k].x, p->vertlist[k].y}});
                texts.emplace_back();
            }
        }
    }
    const std::string path = (testsupport::programTempDir() / "overview_straight.dxf").string();
    // Only writing the collected items and saving is timed; the table logic that produced them ran
    // above.
    for (auto _ : state) {
        DXF_IO doc;
        doc.newDocument(path, false);
        for (size_t i = 0; i < items.size(); ++i) {
            const auto& [kind, v] = items[i];
            if (kind == 0)
                doc.addMText(texts[i], Vector3(float(v[0]), float(v[1]), 0), float(v[2]), float(v[3]), float(v[4]),
                             "PC-表格字", 0, 256, 5);
            else if (kind == 2)
                doc.addText(texts[i], Vector3(float(v[0]), float(v[1]), 0), float(v[2]), "PC-表格字", 256, 1.0f);
            else
                doc.addLine(DRW_Coord(v[0], v[1], 0), DRW_Coord(v[2], v[3], 0), "PC-表格线", "BYLAYER", 256);
        }
        doc.save();
    }
    // Counts polyline edges singly, so it can be higher than the entities counter of
    // BM_OverviewTables.
    state.counters["entities"] = double(items.size());
    std::filesystem::remove(path);
}
BENCHMARK(BM_SameEntitiesStraight)->Unit(benchmark::kMillisecond)->Iterations(1);

// The literal scan: every line compared with every earlier record.
std::vector<SlabBarCutRecord> scanEarlierRecords(const std::vector<FloorLayer*>& floors)
{
    // ids[k] is the identity of out[k]; the two grow together. Records stay in the order of first
    // appearance and keep the bar that first produced them.
    std::vector<SlabBarCutRecord> out;
    std::vector<BarLineIdentity> ids;
    for (const FloorLayer* floor : floors)
        for (Plate* region : floor->childrenOfType<Plate>()) {
            if (!region->splitIntoPanels)
                continue;
            for (subPlate* panel : region->panels()) {
                if (!panel || panel->isRemoved())
                    continue;
                const auto settings = panel->effectivePlateSetting();
                // The order of this list decides which bar becomes the first of its kind and so
                // which bar and side a record carries. It has to match the order of
                // collectSlabBarCutRecords, or sameRecords reports a difference. The lifting bars
                // enter only when the settings ask for hand rings.
                const std::pair<const RebarBatch*, int32_t> groups[] = {
                    {panel->rxBars, 0},
                    {panel->rzBars, 0},
                    {panel->ccBars, 0},
                    {panel->cxBars, 0},
                    {panel->czBars, 0},
                    {settings->createHandRings ? panel->liftingBars : nullptr, 1},
                    {panel->liftPointBars, 1},
                    {panel->regionBars, 0},
                };
                for (const auto& [group, side] : groups) {
                    // Null stands for a group the panel does not have; in this building only
                    // rxBars and rzBars are filled.
                    if (!group)
                        continue;
                    for (const auto& bar : group->copyRebarList(false))
                        for (int32_t i = 0; bar && i < int32_t(bar->shape.lines.size()); ++i) {
                            BarLineIdentity id = barLineIdentity(*bar, settings->steelGradeIndex, i, false);
                            size_t k = 0;
                            // A line joins an earlier record only if both the identity and the
                            // seismic class agree. The search starts at record 0 for each line, so
                            // the time grows with lines times records, which is the cost compared
                            // with the identity map.
                            while (k < out.size() && !(ids[k] == id && out[k].seismic == settings->seismicClassIndex))
                                ++k;
                            if (k < out.size()) {
                                // A repeated line only raises the count: three equal lines leave
                                // one record with count 3.
                                ++out[k].count;
                                continue;
                            }
                            ids.push_back(std::move(id));
                            out.push_back({bar, i, settings->steelGradeIndex, settings->seismicClassIndex, 1, side});
                        }
                }
            }
        }
    return out;
}

// Compares the bars by pointer, not by content, so both collections must have chosen the same
// first bar and the same order of records, with equal counts.
bool sameRecords(const std::vector<SlabBarCutRecord>& a, const std::vector<SlabBarCutRecord>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].bar != b[i].bar || a[i].line != b[i].line || a[i].count != b[i].count || a[i].side != b[i].side)
            return false;
    return true;
}

void BM_CollectBarCutRecords(benchmark::State& state)
{
    const std::vector<FloorLayer*> floors = building().floorList();
    // Checked once before the timed loop. If the results differ, the benchmark ends with an error
    // instead of giving a time for different work.
    if (!sameRecords(collectSlabBarCutRecords(floors), scanEarlierRecords(floors))) {
        state.SkipWithError("the two collections differ");
        return;
    }
    size_t records = 0;
    for (auto _ : state)
        records = collectSlabBarCutRecords(floors).size();
    state.counters["records"] = double(records);
}
BENCHMARK(BM_CollectBarCutRecords)->Unit(benchmark::kMillisecond);

void BM_ScanEarlierRecords(benchmark::State& state)
{
    // Same floors as in BM_CollectBarCutRecords, so the two times and the records counters can be
    // compared directly.
    const std::vector<FloorLayer*> floors = building().floorList();
    size_t records = 0;
    for (auto _ : state)
        records = scanEarlierRecords(floors).size();
    state.counters["records"] = double(records);
}
BENCHMARK(BM_ScanEarlierRecords)->Unit(benchmark::kMillisecond);

}  // namespace

// The bar cut records' loop runs on the program's worker pool, as in the program.
int main(int argc, char** argv)
{
    return benchsupport::runBenchmarksOnProgramPool(argc, argv);
}
