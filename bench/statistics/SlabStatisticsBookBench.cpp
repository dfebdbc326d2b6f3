// The slab statistics book of a seeded synthetic building of 30 storeys, each with 65 slab panels
// (bars, a truss with two lifting points, a cable box and a water stop; about 16,000 batching rows and the cut-list
// pictures), against:
// - libxlsxwriter writing the same cells, merges and pictures with each image once (targets: at
//   most 1.5x in time and 1.05x in file size; counters "bytes");
// - the cut-list rows with every row's picture encoded anew instead of once per book (target:
//   the cached run at least 5x faster);
// - the same book as .xls (target: at most 1.0x of the .xlsx run).
// Walls, beams, columns and stairs do not enter the slab book, so the building holds slab panels only.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "../support/DirectXlsxWriter.h"
#include "catalogue/ComponentNumbering.h"
#include "catalogue/PropertyLibrary.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/SketchImageSet.h"
#include "floor/FloorLayer.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "production/SlabStatisticsSheets.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "stair/LiftPoint.h"
#include "statistics/SlabWorkbookRows.h"
#include "vorn/core/Image.h"
#include "xl/Book.h"
#include "xl/Sheet.h"
#include "../../tests/support/TempDir.h"

namespace {

using namespace zel;
using VORN::Vector3;

// 1950 panels in all. With only 24 sketches for many thousands of bars, nearly every picture is a
// repeat, which is what the per-book cache is measured on.
constexpr int kStoreys = 30, kPanels = 65, kSketches = 24;

// Lets a bare panel enter the numbering. It holds a share of the panel, so the pointer from
// memberObject stays valid as long as the component. The number is fixed at -1 and setting it does
// nothing, so writing the book repeatedly leaves the components unchanged.
class BenchPanelComponent : public NumberedComponent {
public:
    explicit BenchPanelComponent(std::shared_ptr<BaseObject> object) : object_(std::move(object)) {}
    int64_t componentNumber() const override { return -1; }
    void setComponentNumber(int64_t) override {}
    std::string qualifiedName() const override { return object_->name; }
    BaseObject* memberObject() const override { return object_.get(); }

private:
    std::shared_ptr<BaseObject> object_;
};

// The floors in parm and the components given to numbering are plain pointers. Members are
// destroyed in reverse order, so numbering and parm go before the components and the building that
// own the objects.
struct SyntheticBuilding {
    BuildingRecord building;
    std::vector<std::shared_ptr<BenchPanelComponent>> components;
    ComponentNumbering numbering;
    ExportDxfParm parm;
    SketchImageSet sketches;

    SyntheticBuilding()
    {
        // The fixed seed and the fixed order of draws (length, width, then one sketch per bar)
        // make the same building in every run, so times and file sizes stay comparable.
        std::mt19937 random(98);
        // Creates the library entry under the name that the water stops below carry in refName2.
        getPropertyLibrary(kPropertyWaterStop).getOrCreate("ZSJ-50");
        for (int k = 0; k < kSketches; ++k) {
            auto image = std::make_shared<VORN::Image>();
            image->create(240, 60 + uint32_t(k % 5) * 10, VORN::PF_R8G8B8);
            // i counts bytes, three to a pixel and 720 to a row. The first 8 columns and every
            // 20th row are black, the rest is 255 - k, so no two sketches are equal. For i = 750:
            // pixel 250, column 10, row 1, hence background.
            for (uint32_t i = 0; i < image->getWidth() * image->getHeight() * 3; ++i)
                image->getData()[i] = uint8_t((i / 3 % 240 < 8 || i / 720 % 20 == 0) ? 0 : 255 - k);
            // The key is the sketchId of the bars, drawn below from 0 to 23, so every bar finds
            // its image.
            sketches.images[k] = image;
        }
        for (int storey = 0; storey < kStoreys; ++storey) {
            auto floor = building.addFloor(1);
            parm.floors.push_back(floor.get());
            for (int i = 0; i < kPanels; ++i) {
                // Lengths from 2.4 to 5.7 and widths from 1.2 to 2.1, both in steps of 0.3: at
                // most 48 different sizes, so many panels and bars repeat.
                const float length = 2.4f + 0.3f * float(random() % 12);
                const float width = 1.2f + 0.3f * float(random() % 4);
                auto panel = makeObject<subPlate>();
                panel->ownSetting = std::make_shared<plateSetting>();
                panel->thickness = 0.06f;
                SingleLine boundary;
                for (const Vector3& p : {Vector3(0, 0, 0), Vector3(length, 0, 0), Vector3(length, 0, width),
                                         Vector3(0, 0, width)})
                    boundary.addPoint(p);
                // The ring is closed before its orientation is worked out, and the outline is then
                // assigned as the first line; the box and the water stop follow it.
                boundary.closed = true;
                boundary.updateOrientation();
                panel->baseOutline.lines = {boundary};
                SingleLine box;
                for (const Vector3& p : {Vector3(0.5f, 0, 0.3f), Vector3(0.586f, 0, 0.3f), Vector3(0.586f, 0, 0.386f),
                                         Vector3(0.5f, 0, 0.386f)})
                    box.addPoint(p);
                box.closed = true;
                box.kind = 3;
                box.refName = "XH-86";
                panel->baseOutline.lines.push_back(box);
                // The copy takes over the closed ring and the name of the box. It is moved by 1.0
                // along x, to 1.5 to 1.586, which still lies inside the shortest panel of 2.4, and
                // gets its own kind and second name.
                SingleLine stop = box;
                for (auto& v : stop.vertices)
                    v.x += 1.0f;
                stop.kind = 4;
                stop.refName2 = "ZSJ-50";
                panel->baseOutline.lines.push_back(stop);
                // Names repeat within a storey: panels 0 and 40 are both "DB1", and 25 names occur
                // twice among the 65 panels.
                panel->name = "DB" + std::to_string(1 + i % 40);
                panel->verbatimName = 1;
                auto region = makeObject<Plate>();
                region->addChild(panel);
                region->splitIntoPanels = 1;
                floor->addChild(region);

                // Makes the group a child of the panel and stores a plain pointer in the panel's
                // field, so the panel has to keep the child for the field to stay valid.
                auto addGroup = [&](RebarBatch*& field) {
                    auto g = makeObject<RebarBatch>();
                    panel->addChild(g);
                    field = g.get();
                    return g.get();
                };
                RebarBatch* rx = addGroup(panel->rxBars);
                // A width of 1.2 gives six bars, at z = 0.1 to 1.1. Here the position is part of
                // the vertices; no offset is assigned.
                for (float z = 0.1f; z < width; z += 0.2f) {
                    auto bar = rx->addRebar(RebarKind::Plain);
                    bar->assignRadius(0.004f);
                    SingleLine line;
                    line.addPoint(Vector3(0.02f, 0, z));
                    line.addPoint(Vector3(length - 0.02f, 0, z));
                    line.sketchId = int32_t(random() % kSketches);
                    bar->editShape().lines = {line};
                }
                RebarBatch* rz = addGroup(panel->rzBars);
                // A length of 2.4 gives twelve bars, at x = 0.1 to 2.3.
                for (float x = 0.1f; x < length; x += 0.2f) {
                    auto bar = rz->addRebar(RebarKind::Plain);
                    bar->assignRadius(0.005f);
                    SingleLine line;
                    line.addPoint(Vector3(x, 0, 0.02f));
                    line.addPoint(Vector3(x, 0, width - 0.02f));
                    line.sketchId = int32_t(random() % kSketches);
                    bar->editShape().lines = {line};
                }
                RebarBatch* trusses = addGroup(panel->trusses);
                auto truss = trusses->addWalkingReinforcement();
                // One path in the middle of the width, starting at 0.1 with the length less 0.2,
                // so it ends 0.1 before the far edge. The geometry is updated after the path is
                // set, since it is derived from it.
                truss->setPathPoints({{Vector3(0.1f, 0.05f, width / 2), length - 0.2f}});
                truss->updateGeometry();
                // For a length of 2.4 the points lie at 0.72 and 1.68. Each is a child of the
                // panel and is also linked to the truss.
                for (float x : {0.3f * length, 0.7f * length}) {
                    auto point = makeObject<LiftPoint>();
                    panel->addChild(point);
                    point->setPositionPlain(Vector3(x, 0.08f, width / 2));
                    truss->addLink(point);
                }
                IDData data;
                // List 0 varies with the panel size in millimetres, while list 16 is the same for
                // all panels. Rounding keeps a float just below a whole millimetre from losing
                // one.
                data.lists[0] = {uint32_t(32000 + std::lround(length * 1000)), uint32_t(32000 + std::lround(width * 1000))};
                data.lists[16] = {32060, 32070};
                // The component is stored before its plain pointer goes to the numbering. When the
                // vector grows it moves only the shared pointers, so the address of the component
                // stays the same.
                components.push_back(std::make_shared<BenchPanelComponent>(panel));
                numbering.addComponent(data, components.back().get(), floor->floorId);
            }
        }
    }
};

// Built once, on the first call, and shared by all benchmarks; they call it ahead of their timed
// loops.
SyntheticBuilding& building()
{
    static SyntheticBuilding b;
    return b;
}

std::string benchPath(const char* name) { return (testsupport::programTempDir() / name).string(); }

// Each iteration fills a new book and saves it over the same path, so statistics, cell writing,
// compression and file output are all in the time.
void BM_SlabBookXlsx(benchmark::State& state)
{
    SyntheticBuilding& b = building();
    const std::string path = benchPath("slabstats_book.xlsx");
    int rows = 0;
    for (auto _ : state) {
        xl::Book book(xl::Book::Kind::Xlsx);
        writeSlabStatisticsSheets(b.parm, book, b.numbering, &b.sketches);
        rows = book.getSheet(4)->lastRow();
        if (!book.save(path))
            state.SkipWithError("save failed");
    }
    // Read after the loop, when the file of the last iteration is complete.
    state.counters["bytes"] = double(std::filesystem::file_size(path));
    state.counters["batchingRows"] = rows;
}

void BM_LibxlsxwriterSameBook(benchmark::State& state)
{
    SyntheticBuilding& b = building();
    // The book is filled once, outside the timing. The loop measures only writing its finished
    // contents through libxlsxwriter, without the work of computing the rows.
    xl::Book book(xl::Book::Kind::Xlsx);
    writeSlabStatisticsSheets(b.parm, book, b.numbering, &b.sketches);
    const std::string path = benchPath("slabstats_direct.xlsx");
    for (auto _ : state)
        if (!benchxl::writeDirect(book, path, true))
            state.SkipWithError("libxlsxwriter failed");
    state.counters["bytes"] = double(std::filesystem::file_size(path));
}

void BM_SlabBookXls(benchmark::State& state)
{
    SyntheticBuilding& b = building();
    const std::string path = benchPath("slabstats_book.xls");
    for (auto _ : state) {
        // Differs from BM_SlabBookXlsx only in the kind of book and the file name, so the ratio of
        // the times is that of the two formats.
        xl::Book book(xl::Book::Kind::Xls);
        writeSlabStatisticsSheets(b.parm, book, b.numbering, &b.sketches);
        if (!book.save(path))
            state.SkipWithError("save failed");
    }
    state.counters["bytes"] = double(std::filesystem::file_size(path));
}

// The cut-list records of every floor, collected once.
const std::vector<std::vector<SlabBarCutRecord>>& cutRecords()
{
    // The outer vector has one entry per floor, in the order of parm.floors, which lets cutRows
    // restart its serial numbers at each floor.
    static const std::vector<std::vector<SlabBarCutRecord>> records = [] {
        std::vector<std::vector<SlabBarCutRecord>> out;
        for (FloorLayer* floor : building().parm.floors)
            out.push_back(collectSlabBarCutRecords(*floor));
        return out;
    }();
    return records;
}

// The cut-list rows of every floor, pictures from one per-book cache or encoded for every row.
void cutRows(bool encodeEveryRow)
{
    SyntheticBuilding& b = building();
    xl::Book book(xl::Book::Kind::Xlsx);
    xl::Format* format = book.addFormat();
    xl::Sheet* sheet = book.addSheet("钢筋下料统计表");
    sheet->setCol(4, 4, 27.71);
    // Lives exactly as long as the book of this call, so pictures are reused between rows and
    // floors but never carried over to the next iteration.
    SlabSketchPictures shared;
    int row = 0;
    for (const auto& records : cutRecords()) {
        // The serial starts at 1 on each floor, while row is declared outside the loop and runs on
        // through the sheet.
        int serial = 1;
        for (const SlabBarCutRecord& record : records) {
            // Empty for every record, so a row that uses it finds no picture from an earlier row.
            // It is constructed in both modes, which leaves the choice of cache as the only
            // difference between them.
            SlabSketchPictures fresh;
            writeSlabBarCutRow(*sheet, record, row, serial++, 1, format, format, book, &b.sketches,
                               encodeEveryRow ? fresh : shared);
        }
    }
}

void BM_CutRowsPicturesOncePerBook(benchmark::State& state)
{
    // Called for its side effect: the building and the records are made here, before the timed
    // loop, so that cutRows only reads them.
    cutRecords();
    for (auto _ : state)
        cutRows(false);
}

void BM_CutRowsPicturesEveryRow(benchmark::State& state)
{
    cutRecords();
    for (auto _ : state)
        cutRows(true);
}

}  // namespace

// The fixed count of iterations limits the run time and gives the compared benchmarks the same
// number of repeats.
BENCHMARK(BM_SlabBookXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibxlsxwriterSameBook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SlabBookXls)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CutRowsPicturesOncePerBook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CutRowsPicturesEveryRow)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
