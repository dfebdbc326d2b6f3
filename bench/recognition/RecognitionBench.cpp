// Recognised components of large floors:
// - the link and conflict passes over 9,000 results (rebuildLinks, applySearchResultsAfterLoad)
//   against the plain loops over every pair: identical lists, and the outline tests each needs;
// - loading 30 search blocks against a pass that only decodes their bytes;
// - splitting an imported drawing of 1.5 million edges in 40 layers, 60,000 texts and 30 sheets
//   against one copy of every vertex, with pieces identical to a literal recursive halving;
// - extracting the 30 floors of that split drawing (one per sheet) with the entity boxes taken
//   once against the per-vertex test of every entity for every floor: identical copies. The
//   per-vertex test is the extraction's literal form kept in FloorExtractReference.h (the same
//   work and time as before); the library's own walk without boxes shares the copying with the
//   boxed one, so every change to that part would move the reference too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>

#include "FloorExtractReference.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/GroundPlaneRelations.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/EntityBoxIndex.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "runtime/AllocatorTuning.h"

namespace {

using VORN::FastArray;
using VORN::Vector3;
using zel::BPCSearch;
using zel::SearchResult;

// The program's allocator settings (src/app/main.cpp): without them the heap's top is handed back
// to the system when a pass drops its search objects and faulted in again by the next pass's
// reading, which the program never does.
[[maybe_unused]] const bool allocatorTuned = (zel::tuneAllocatorForWorkers(), true);

FastArray<Vector3> benchRect(float x0, float z0, float x1, float z1)
{
    return {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)};
}

// 9,000 results on a building grid: columns at the crossings, beams and walls between them, slab
// regions in the bays, precast walls on every third bay edge.
void fillFloor(BPCSearch& s)
{
    const int n = 30;
    const float bay = 6.0f;
    int made = 0;
    for (int i = 0; i < n && made < 9000; ++i)
        for (int j = 0; j < n && made < 9000; ++j) {
            const float x = float(i) * bay, z = float(j) * bay;
            s.createResult(1)->recognisedOutline = benchRect(x, z, x + 0.5f, z + 0.5f);
            s.createResult(3)->recognisedOutline = benchRect(x + 0.5f, z, x + bay, z + 0.3f);
            s.createResult(3)->recognisedOutline = benchRect(x, z + 0.5f, x + 0.3f, z + bay);
            s.createResult(4)->recognisedOutline = benchRect(x + 0.3f, z + 0.3f, x + bay, z + bay);
            s.createResult((i + j) % 3 ? 2 : 8)->recognisedOutline = benchRect(x + 1, z + 0.3f, x + 2, z + 0.5f);
            s.createResult(2)->recognisedOutline = benchRect(x + 3, z + 2, x + 3.4f, z + 2.6f);  // overlaps the slab
            s.createResult(3)->recognisedOutline = benchRect(x + 2, z + 3, x + 4, z + 3.3f);
            s.createResult(1)->recognisedOutline = benchRect(x + 5, z + 5, x + 5.4f, z + 5.4f);
            s.createResult(4)->recognisedOutline = benchRect(x + 1, z + 1, x + 1.5f, z + 1.5f);
            s.createResult(8)->recognisedOutline = benchRect(x + 0.6f, z + 4, x + 0.8f, z + 5);
            made += 10;
        }
}

const std::vector<int>& plainLinkLists(int32_t kind)
{
    static const std::vector<int> none, column{5, 4}, beam{1, 2, 3, 5, 4}, slab{4, 2, 3};
    switch (kind) {
    case 1:
    case 2:
    case 8: return column;
    case 3: return beam;
    case 4: return slab;
    default: return none;
    }
}

// The plain passes over every pair, as the operations read before the box grid: connections
// then conflicts; the number of outline tests is returned.
uint64_t plainPasses(BPCSearch& s)
{
    uint64_t tests = 0;
    const float tolerance = 0.01f;
    for (int number = 1; number <= 5; ++number)
        for (const auto& r : s.list(number))
            r->connections.clear();
    for (int number = 1; number <= 5; ++number)
        for (const auto& r : s.list(number)) {
            if (r->hidden)
                continue;
            for (int target : plainLinkLists(r->kind))
                for (const auto& o : s.list(target)) {
                    if (o == r || o->hidden)
                        continue;
                    ++tests;
                    if (zel::classifyPolygonOverlapXZ(r->recognisedOutline, o->outline(), &tolerance) >= 0)
                        r->addLink(o);
                }
        }
    for (const auto& slab : s.list(5))
        slab->setOutlineOffset(-0.0005f);
    for (int a = 1; a <= 4; ++a)
        for (int b = a + 1; b <= 5; ++b)
            for (const auto& x : s.list(a))
                for (const auto& y : s.list(b)) {
                    ++tests;
                    x->addConflictIfOverlapping(y);
                }
    for (const auto& slab : s.list(5))
        slab->resetOutline();
    return tests;
}

uint64_t indexedPasses(BPCSearch& s)
{
    const uint64_t before = BPCSearch::polygonTests.load();
    s.rebuildLinks();
    s.applySearchResultsAfterLoad();
    return BPCSearch::polygonTests.load() - before;
}

// Connections and conflicts of every result, as indices into the lists.
std::vector<std::vector<int>> snapshotOf(BPCSearch& s)
{
    std::map<const SearchResult*, int> index;
    for (int number = 1; number <= 5; ++number)
        for (const auto& r : s.list(number))
            index.emplace(r.get(), int(index.size()));
    std::vector<std::vector<int>> out;
    for (int number = 1; number <= 5; ++number)
        for (const auto& r : s.list(number)) {
            std::vector<int> row;
            for (const auto& l : r->connections)
                row.push_back(index[l.lock().get()]);
            row.push_back(-1);
            for (const auto& [l, ignored] : r->conflictList)
                row.push_back(index[l.lock().get()]);
            out.push_back(std::move(row));
        }
    return out;
}

void clearConflicts(BPCSearch& s)
{
    for (int number = 1; number <= 5; ++number)
        for (const auto& r : s.list(number))
            r->conflictList.clear();
}

void checkSameLinks()
{
    static bool checked = false;
    if (checked)
        return;
    checked = true;
    BPCSearch a, b;
    fillFloor(a);
    fillFloor(b);
    const uint64_t plain = plainPasses(a);
    const uint64_t indexed = indexedPasses(b);
    if (snapshotOf(a) != snapshotOf(b)) {
        std::fprintf(stderr, "the box grid's links or conflicts differ from every pair's\n");
        std::abort();
    }
    std::fprintf(stderr, "outline tests: every pair %llu, box grid %llu (%.1fx fewer)\n",
                 static_cast<unsigned long long>(plain), static_cast<unsigned long long>(indexed),
                 double(plain) / double(std::max<uint64_t>(indexed, 1)));
}

// One floor's link and conflict passes, timed; the outline tests of the last pass as a counter.
template <class Passes>
void timeLinkPasses(benchmark::State& state, Passes passes)
{
    checkSameLinks();
    BPCSearch s;
    fillFloor(s);
    uint64_t tests = 0;
    for (auto _ : state) {
        clearConflicts(s);
        tests = passes(s);
    }
    state.counters["outline_tests"] = double(tests);
}

void BM_LinksEveryPair(benchmark::State& state)
{
    timeLinkPasses(state, plainPasses);
}
BENCHMARK(BM_LinksEveryPair)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LinksBoxGrid(benchmark::State& state)
{
    timeLinkPasses(state, indexedPasses);
}
BENCHMARK(BM_LinksBoxGrid)->Unit(benchmark::kMillisecond);

// ---- Loading search blocks -------------------------------------------------------------------

const std::vector<std::string>& savedBlocks()
{
    static const std::vector<std::string> blocks = [] {
        std::vector<std::string> out;
        for (int f = 0; f < 30; ++f) {
            BPCSearch s;
            for (int i = 0; i < 20; ++i)
                for (int j = 0; j < 20; ++j) {
                    const float x = float(i) * 6, z = float(j) * 6;
                    auto column = s.createResult(1);
                    column->recognisedOutline = benchRect(x, z, x + 0.5f, z + 0.5f);
                    auto beam = s.createResult(3);
                    beam->recognisedOutline = benchRect(x + 0.5f, z, x + 6, z + 0.3f);
                    beam->beamSettingName = "KL" + std::to_string(j);
                    auto slab = s.createResult(4);
                    slab->recognisedOutline = benchRect(x + 0.5f, z + 0.3f, x + 6, z + 6);
                    auto hole = s.createResult(5);
                    hole->recognisedOutline = benchRect(x + 2, z + 2, x + 3, z + 3);
                    beam->addLink(column);
                    beam->addLink(slab);
                    slab->addHole(hole);
                }
            zel::ArchiveWriter w;
            s.save(w);
            out.push_back(w.bytes());
        }
        return out;
    }();
    return blocks;
}

// glibc keeps the small blocks freed when the search objects are dropped unmerged until the next
// request of a large block, which then merges all of them: a request of that size made here does
// the merging while the timing is paused, where the dropping is, instead of at the first large
// request of the next timed reads.
void mergeFreedBlocks()
{
    void* block = std::malloc(64 * 1024);
    benchmark::DoNotOptimize(block);
    std::free(block);
}

// The blocks read into fresh search objects; making and dropping the objects is not timed.
template <class Read>
void timeBlockReads(benchmark::State& state, Read read)
{
    const auto& blocks = savedBlocks();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<BPCSearch>> searches;
        for (size_t i = 0; i < blocks.size(); ++i)
            searches.push_back(std::make_unique<BPCSearch>());
        state.ResumeTiming();
        for (size_t i = 0; i < blocks.size(); ++i) {
            zel::Loader l(blocks[i]);
            read(*searches[i], l);
            benchmark::DoNotOptimize(searches[i]->list(4).size());
        }
        state.PauseTiming();
        searches.clear();
        mergeFreedBlocks();
        state.ResumeTiming();
    }
}

// The whole block: records, links, edge holes cut and the passes after loading.
void BM_LoadSearchBlocks(benchmark::State& state)
{
    timeBlockReads(state, [](BPCSearch& s, zel::Loader& l) { s.load(l, 516); });
}
BENCHMARK(BM_LoadSearchBlocks)->Unit(benchmark::kMillisecond);

// The records and the links between them only (the geometry passes after loading are those of
// the link benchmarks above).
void BM_ReadSearchBlockRecords(benchmark::State& state)
{
    timeBlockReads(state, [](BPCSearch& s, zel::Loader& l) { s.readRecords(l, 516); });
}
BENCHMARK(BM_ReadSearchBlockRecords)->Unit(benchmark::kMillisecond);

// Reads the same bytes field by field into nothing: the tag, then per list the records' varints.
void decodeRecord(zel::Loader& l)
{
    int64_t v = 0;
    std::string s;
    const auto points = [&] {
        l.readVarint(v);
        for (int64_t i = 0; i < v * 3; ++i) {
            int64_t c = 0;
            l.readVarint(c);
        }
    };
    const auto ids = [&] {
        int64_t n = 0;
        l.readVarint(n);
        for (int64_t i = 0; i < n; ++i)
            l.readVarint(v);
    };
    l.readVarint(v);  // id
    l.readVarint(v);  // unique id
    l.readVarint(v);  // kind
    l.readVarint(v);  // sub-kind
    points();
    points();
    ids();
    ids();
    ids();
    l.readString(s);
    l.readVarint(v);
    l.readVarint(v);
    points();
    points();
    l.readVarint(v);
    l.readVarint(v);
    ids();
    ids();
    points();
    l.readString(s);
    l.readString(s);
    l.readVarint(v);
    int64_t flag = 0;
    l.readVarint(flag);
    for (int i = 0; flag == 1 && i < 8; ++i)
        l.readVarint(v);
    l.readVarint(flag);
    for (int i = 0; flag == 1 && i < 4; ++i)
        l.readVarint(v);
    int64_t pairs = 0;
    l.readVarint(pairs);
    for (int64_t i = 0; i < pairs * 6; ++i)
        l.readVarint(v);
}

// Every field of the block's records, up to its end.
void decodeBlock(zel::Loader& l)
{
    std::string tag;
    l.readString(tag);
    for (int list = 0; list < 11; ++list) {
        int64_t count = 0;
        l.readVarint(count);
        for (int64_t i = 0; i < count; ++i)
            decodeRecord(l);
    }
}

void BM_DecodeSearchBlocksOnly(benchmark::State& state)
{
    const auto& blocks = savedBlocks();
    // The decode reads the whole of every block: it ends where the block does.
    for (const std::string& bytes : blocks) {
        zel::Loader l(bytes);
        decodeBlock(l);
        if (!l.atEnd() || l.position() != l.size()) {
            std::fprintf(stderr, "the decode stops before the end of a search block\n");
            std::abort();
        }
    }
    for (auto _ : state)
        for (const std::string& bytes : blocks) {
            zel::Loader l(bytes);
            decodeBlock(l);
            benchmark::DoNotOptimize(l.position());
        }
}
BENCHMARK(BM_DecodeSearchBlocksOnly)->Unit(benchmark::kMillisecond);

// ---- Splitting a drawing ---------------------------------------------------------------------

// 30 sheets in a row of 6 by 5, 40 layers; each layer holds one entity with 1.5 million / 40
// edges in closed squares spread over the sheets; 60,000 texts in 40 text groups.
struct BigDrawing {
    zel::StrReferenceGraph drawing;
    size_t vertices = 0;
};

void fillDrawing(BigDrawing& d)
{
    std::mt19937 random(30);
    const int layers = 40;
    const size_t squaresPerLayer = 1500000 / 4 / layers;
    for (int layer = 0; layer < layers; ++layer) {
        auto shape = zel::makeShape3D();
        shape->outline = std::make_shared<zel::MultiLine>();
        for (size_t i = 0; i < squaresPerLayer; ++i) {
            const int sheet = int(random() % 30);
            const float x = float(sheet % 6) * 120 + float(random() % 100000) * 0.001f;
            const float z = float(sheet / 6) * 80 + float(random() % 60000) * 0.001f;
            zel::SingleLine line;
            for (const Vector3& p : {Vector3(x, 0, z), Vector3(x + 0.3f, 0, z), Vector3(x + 0.3f, 0, z + 0.3f),
                                     Vector3(x, 0, z + 0.3f)})
                line.vertices.emplace_back(p);
            line.closed = true;
            shape->outline->lines.push_back(std::move(line));
            d.vertices += 4;
        }
        // The sheet frames.
        if (layer == 0)
            for (int sheet = 0; sheet < 30; ++sheet) {
                const float x = float(sheet % 6) * 120, z = float(sheet / 6) * 80;
                zel::SingleLine frame;
                for (const Vector3& p : {Vector3(x, 0, z), Vector3(x + 100, 0, z), Vector3(x + 100, 0, z + 60),
                                         Vector3(x, 0, z + 60)})
                    frame.vertices.emplace_back(p);
                frame.closed = true;
                shape->outline->lines.push_back(std::move(frame));
                d.vertices += 4;
            }
        d.drawing.entityLayerMap["L" + std::to_string(layer)] = {shape};
    }
    for (int layer = 0; layer < 40; ++layer) {
        auto group = zel::TextBatch::create();
        for (int i = 0; i < 1500; ++i) {
            auto text = group->addText();
            const int sheet = int(random() % 30);
            text->position = Vector3(float(sheet % 6) * 120 + float(random() % 100), float(sheet / 6) * 80 + float(random() % 60), 0);
        }
        d.drawing.textLayerMap["T" + std::to_string(layer)] = {group};
    }
}

void BM_SplitDrawing(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        BigDrawing d;
        fillDrawing(d);
        state.ResumeTiming();
        d.drawing.splitImported();
        benchmark::DoNotOptimize(d.drawing.entityLayerMap.size());
        state.PauseTiming();
        size_t pieces = 0;
        for (const auto& [layer, items] : d.drawing.entityLayerMap)
            pieces += items.size();
        state.counters["entity_pieces"] = double(pieces);
        d = BigDrawing();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SplitDrawing)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CopyEveryVertexOnce(benchmark::State& state)
{
    BigDrawing d;
    fillDrawing(d);
    for (auto _ : state) {
        std::vector<zel::SingleLine::Vertex> copy;
        copy.reserve(d.vertices);
        for (const auto& [layer, items] : d.drawing.entityLayerMap)
            for (const auto& item : items)
                for (const zel::SingleLine& line : static_cast<zel::Shape3D&>(*item).outline->lines)
                    copy.insert(copy.end(), line.vertices.begin(), line.vertices.end());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyEveryVertexOnce)->Unit(benchmark::kMillisecond);

// ---- Extracting the floors of a drawing --------------------------------------------------------

// The split drawing of fillDrawing, built once for both extraction benchmarks.
const zel::StrReferenceGraph& splitBigDrawing()
{
    static BigDrawing* d = [] {
        auto* made = new BigDrawing;
        fillDrawing(*made);
        made->drawing.splitImported();
        return made;
    }();
    return d->drawing;
}

// The ranges of the 30 floors: one sheet each (with a small margin), the base point at its corner.
std::vector<std::pair<Vector3, Vector3>> floorRanges()
{
    std::vector<std::pair<Vector3, Vector3>> ranges;
    for (int sheet = 0; sheet < 30; ++sheet) {
        const float x = float(sheet % 6) * 120, z = float(sheet / 6) * 80;
        ranges.emplace_back(Vector3(x - 1, 0, z - 1), Vector3(x + 101, 0, z + 61));
    }
    return ranges;
}

// Without boxes: the literal form of the extraction.
size_t extractFloors(const zel::StrReferenceGraph& source, const zel::EntityBoxIndex* boxes,
                     std::vector<zel::StrReferenceGraph>* keep = nullptr)
{
    size_t copies = 0;
    for (const auto& [m, M] : floorRanges()) {
        zel::StrReferenceGraph floor;
        copies += (boxes ? floor.mergeEntities(source, m, m, M, false, boxes)
                         : zel::extract_reference::mergeEntities(floor, source, m, m, M))
                      .size();
        if (keep)
            keep->push_back(std::move(floor));
    }
    return copies;
}

bool sameFloorCopies(const std::vector<zel::StrReferenceGraph>& a, const std::vector<zel::StrReferenceGraph>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t f = 0; f < a.size(); ++f) {
        const auto& x = a[f].entityLayerMap;
        const auto& y = b[f].entityLayerMap;
        if (x.size() != y.size())
            return false;
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
            if (i->first != j->first || i->second.size() != j->second.size())
                return false;
            for (size_t k = 0; k < i->second.size(); ++k) {
                const auto& p = static_cast<zel::Shape3D&>(*i->second[k]).outline->lines;
                const auto& q = static_cast<zel::Shape3D&>(*j->second[k]).outline->lines;
                if (p.size() != q.size())
                    return false;
                for (size_t l = 0; l < p.size(); ++l) {
                    if (p[l].closed != q[l].closed || p[l].vertices.size() != q[l].vertices.size())
                        return false;
                    for (size_t v = 0; v < p[l].vertices.size(); ++v)
                        if (!(p[l].vertices[v].position() == q[l].vertices[v].position()))
                            return false;
                }
            }
        }
    }
    return true;
}

void BM_ExtractFloorsEveryVertex(benchmark::State& state)
{
    const zel::StrReferenceGraph& source = splitBigDrawing();
    for (auto _ : state) {
        std::vector<zel::StrReferenceGraph> floors;
        benchmark::DoNotOptimize(extractFloors(source, nullptr, &floors));
        state.PauseTiming();  // the floors' drawings go outside the measure
        floors.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExtractFloorsEveryVertex)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExtractFloorsEntityBoxes(benchmark::State& state)
{
    const zel::StrReferenceGraph& source = splitBigDrawing();
    {
        std::vector<zel::StrReferenceGraph> literal, boxed;
        extractFloors(source, nullptr, &literal);
        const zel::EntityBoxIndex boxes(source);
        extractFloors(source, &boxes, &boxed);
        state.counters["identical"] = sameFloorCopies(literal, boxed) ? 1 : 0;
    }
    // The boxes are taken once per run, as the recognition of all floors does.
    for (auto _ : state) {
        std::vector<zel::StrReferenceGraph> floors;
        const zel::EntityBoxIndex boxes(source);
        benchmark::DoNotOptimize(extractFloors(source, &boxes, &floors));
        state.PauseTiming();
        floors.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExtractFloorsEntityBoxes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
