// The settings library manager's record list of kind 7 with 1,000 plan notations used by 12,000
// beams (headless manager, no GUI):
// - showKind collecting the names in use in one walk over the beams into a hash set, against the
//   list built by asking the model once per record (goal: at least 20 times faster and at most
//   5 ms, with the same colours; the baseline is measured in the same run).
// - The column details read from 200 drawn sections among 6,000 texts (the section search
//   already run): the texts tried per section found by their sorted left edges, against the same
//   reading with the texts narrowed through a Boost.Geometry rtree over their boxes (goal: at most 1.5 times the
//   rtree reading and at most 300 ms, with the same records).
#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>
#include <cstdio>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "beam/Beam2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "floor/FloorLayer.h"
#include "geometry/SingleLine.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace {

using namespace zel;

constexpr int kRecords = 1000;
constexpr int kBeams = 12000;

// The model and the headless manager; the model is made once per process and shared.
struct ManagerScene {
    ManagerScene()
    {
        if (!ObjectManager::getSingletonPtr())
            objects = std::make_unique<ObjectManager>();
        if (!UndoStack::getSingletonPtr())
            undo = std::make_unique<UndoStack>();
        manager = std::make_unique<GUI_CustomBuildInManager>();
    }
    std::unique_ptr<ObjectManager> objects;
    std::unique_ptr<UndoStack> undo;
    std::unique_ptr<GUI_CustomBuildInManager> manager;
};

struct ListScene : ManagerScene {
    ListScene()
    {
        const auto floor = ObjectManager::getSingleton().currentBuilding().addFloor(1);
        floor->storeyHeight = 3.0f;
        if (!floor->search)
            floor->search = std::make_shared<BPCSearch>();
        PropertyLibrary& library = getPropertyLibrary(kPropertyBeamSection);
        library.clear();
        for (int i = 0; i < kRecords; ++i)
            library.getOrCreate("KL" + std::to_string(i));
        // Three of four records in use, twelve beams per used record or so.
        for (int i = 0; i < kBeams; ++i) {
            auto r = floor->search->createResult(3);
            const float z = float(i) * 0.5f;
            for (const VORN::Vector3& p : {VORN::Vector3(0, 0, z), VORN::Vector3(6, 0, z), VORN::Vector3(6, 0, z + 0.3f),
                                           VORN::Vector3(0, 0, z + 0.3f)})
                r->recognisedOutline.push_back(p);
            r->beamSettingName = "KL" + std::to_string((i % 750) * 4 / 3);
            r->prefab = r->prefabEnabled = true;
            floor->makeBeamFromResult(r);
        }
    }
};

ListScene& listScene()
{
    static ListScene scene;
    return scene;
}

void BM_ShowKindOneWalk(benchmark::State& state)
{
    ListScene& s = listScene();
    for (auto _ : state) {
        s.manager->showKind(kPropertyBeamSection, true);
        benchmark::DoNotOptimize(s.manager->listEntries().data());
    }
    size_t used = 0;
    for (const auto& e : s.manager->listEntries())
        used += e.colour != GUI_CustomBuildInManager::kColourUnused;
    state.counters["records_in_use"] = double(used);
}
BENCHMARK(BM_ShowKindOneWalk)->Unit(benchmark::kMillisecond);

void BM_ListAskingPerRecord(benchmark::State& state)
{
    ListScene& s = listScene();
    for (auto _ : state) {
        auto entries = GUI_CustomBuildInManager::buildListEntriesPerRecord(kPropertyBeamSection, 0);
        benchmark::DoNotOptimize(entries.data());
    }
    // Same colours as the one walk.
    const auto entries = GUI_CustomBuildInManager::buildListEntriesPerRecord(kPropertyBeamSection, 0);
    s.manager->showKind(kPropertyBeamSection, true);
    size_t differing = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        differing += entries[i].colour != s.manager->listEntries()[i].colour;
    state.counters["differing_colours"] = double(differing);
}
BENCHMARK(BM_ListAskingPerRecord)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- column details from drawn sections --------------------------------------------------------------

constexpr int kSections = 200;
constexpr int kTexts = 6000;

struct DetailScene : ManagerScene {
    DetailScene()
    {
        // 20 x 10 sections of 0.6 m, 1.5 m apart; above each its name and two bar notes, the
        // rest of the texts scattered between them (dimensions, axis marks).
        const float size = 0.6f, pitch = 1.5f;
        auto text = [this](float x, float z, std::string value) {
            ColumnDetailText t;
            t.minX = x;
            t.maxX = x + 0.05f * float(value.size());
            t.minZ = z;
            t.maxZ = z + 0.05f;
            t.height = 0.05f;
            t.text = std::move(value);
            texts.push_back(std::move(t));
        };
        for (int i = 0; i < kSections; ++i) {
            const float x0 = float(i % 20) * pitch, z0 = float(i / 20) * pitch;
            ColumnDetailSection section;
            section.result = std::make_shared<SearchResult>(1);
            for (const auto& [x, z] : {std::pair{x0, z0}, {x0 + size, z0}, {x0 + size, z0 + size}, {x0, z0 + size}})
                section.result->recognisedOutline.push_back(VORN::Vector3(x, 0, z));
            // Twelve bar circles along the inside of the cover.
            for (int b = 0; b < 12; ++b) {
                const int side = b / 3, step = b % 3;
                const float t = 0.05f + float(step) * 0.25f;
                const float along[4][2] = {{t, 0.05f}, {0.55f, t}, {0.55f - t + 0.05f, 0.55f}, {0.05f, 0.55f - t + 0.05f}};
                const float cx = x0 + along[side][0], cz = z0 + along[side][1];
                SingleLine circle;
                for (int k = 0; k < 8; ++k) {
                    const float a = float(k) * 0.7853982f;
                    circle.addPoint(VORN::Vector3(cx + 0.0125f * std::cos(a), 0, cz + 0.0125f * std::sin(a)));
                }
                section.result->barChains.push_back(std::move(circle));
            }
            sections.push_back(std::move(section));
            text(x0, z0 + size + 0.1f, "KZ" + std::to_string(i + 1));
            text(x0, z0 + size + 0.2f, "4C25+8C22");
            text(x0, z0 + size + 0.3f, "C8@100/200");
        }
        for (int i = int(texts.size()); i < kTexts; ++i) {
            const int cell = i % kSections;
            const float x = float(cell % 20) * pitch + 0.7f + 0.02f * float(i % 7);
            const float z = float(cell / 20) * pitch + 0.03f * float(i % 23);
            text(x, z, std::to_string(100 + i % 900));
        }
    }
    std::vector<ColumnDetailSection> sections;
    std::vector<ColumnDetailText> texts;
};

DetailScene& detailScene()
{
    static DetailScene scene;
    return scene;
}

// What the records read say, for comparing the two readings.
std::vector<std::string> detailRecordDigest()
{
    std::vector<std::string> out;
    for (const auto& record : getPropertyLibrary(kPropertyColumnSection).snapshot()) {
        const auto* c = dynamic_cast<const Column2D_Data*>(record.get());
        if (!c)
            continue;
        char line[256];
        std::snprintf(line, sizeof line, "%s %.4f %.4f %.4f %.4f %.4f %.4f %zu", c->name.c_str(), c->size_x,
                      c->size_y, c->rbRadius_Conner, c->rbRadius_BSide, c->hoopSpace1, c->hoopSpace2, c->hoops.size());
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> gWalkDigest, gTreeDigest;

// Reads the scene's details once per iteration from an empty library; `read` makes one reading.
template <class Read>
void readDetailsRepeatedly(benchmark::State& state, std::vector<std::string>& digest, Read read)
{
    ColumnDetailSummary summary;
    for (auto _ : state) {
        state.PauseTiming();
        getPropertyLibrary(kPropertyColumnSection).clear();
        state.ResumeTiming();
        summary = read(detailScene());
    }
    digest = detailRecordDigest();
    state.counters["records"] = double(summary.added + summary.updated);
}

void BM_DetailTextsWalk(benchmark::State& state)
{
    readDetailsRepeatedly(state, gWalkDigest,
                          [](DetailScene& s) { return s.manager->processColumnSections(s.sections, s.texts); });
}
BENCHMARK(BM_DetailTextsWalk)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DetailTextsRtree(benchmark::State& state)
{
    namespace bg = boost::geometry;
    namespace bgi = boost::geometry::index;
    using Point = bg::model::point<float, 2, bg::cs::cartesian>;
    using Box = bg::model::box<Point>;
    using Entry = std::pair<Box, size_t>;
    readDetailsRepeatedly(state, gTreeDigest, [](DetailScene& s) {
        std::vector<Entry> entries;
        entries.reserve(s.texts.size());
        float lowest = 0.0f, highest = 0.0f;
        for (size_t i = 0; i < s.texts.size(); ++i) {
            const ColumnDetailText& t = s.texts[i];
            entries.emplace_back(Box(Point(t.minX, t.minZ), Point(t.maxX, t.maxZ)), i);
            lowest = std::min(lowest, t.minZ);
            highest = std::max(highest, t.maxZ);
        }
        const bgi::rtree<Entry, bgi::quadratic<16>> tree(entries.begin(), entries.end());
        return s.manager->processColumnSections(
            s.sections, s.texts, [&](float minX, float maxX, std::vector<size_t>& out) {
                const Box range(Point(minX, lowest - 1.0f), Point(maxX, highest + 1.0f));
                tree.query(bgi::intersects(range), boost::make_function_output_iterator(
                                                       [&out](const Entry& e) { out.push_back(e.second); }));
            });
    });
    state.counters["same_records"] = gTreeDigest == gWalkDigest && !gWalkDigest.empty() ? 1.0 : 0.0;
}
BENCHMARK(BM_DetailTextsRtree)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
