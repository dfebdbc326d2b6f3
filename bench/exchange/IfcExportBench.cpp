// The IFC export of one floor with bars (by default about 1.3 million entities), three ways in
// the same run:
//  - BM_IfcExportLiteral: every entity in one lock-guarded list, inserted into IFC++'s model,
//    the inverse attributes unset and resolved again, written by IFC++'s WriterSTEP into a
//    string stream and then into the file;
//  - BM_IfcExportOwn: IFC_IO::exportBuilding as the program runs it: the members' entities built
//    as tasks of the application's thread pool (eight workers), the finish taken up by the
//    application thread's message loop, our own STEP lines, a temporary file renamed over the
//    target;
//  - BM_IfcExportBuffer: the same bar tubes and member bodies swept the same way and their STEP
//    lines formatted straight into a file buffer, no entity objects at all: what the bytes cost.
// Goals: the own export at least 4 times as fast as the literal one and at most 3 times the
// buffer; its peak heap at most 300 bytes per entity beyond the text (it holds no text).
// The size estimate: BM_IfcEstimateCached (the exporter's counts) against BM_IfcEstimateLiteral
// (every bar's lines tessellated and counted); the figures must be identical, the cached one
// at least 10 times as fast. A row click of the export dialog (BM_IfcEstimatePerRowClick) sums the
// per-floor counts kept from the last estimate: at most 2 ms.
// KVTA_IFC_BENCH_PANELS sets the number of slab panels (default 69).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <boost/filesystem.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <ifcpp/IFC4/include/IfcBuilding.h>
#include <ifcpp/IFC4/include/IfcBuildingStorey.h>
#include <ifcpp/IFC4/include/IfcGeometricRepresentationContext.h>
#include <ifcpp/IFC4/include/IfcGloballyUniqueId.h>
#include <ifcpp/IFC4/include/IfcLocalPlacement.h>
#include <ifcpp/IFC4/include/IfcOwnerHistory.h>
#include <ifcpp/IFC4/include/IfcRepresentation.h>
#include <ifcpp/IFC4/include/IfcRoot.h>
#include <ifcpp/model/BuildingGuid.h>
#include <ifcpp/model/BuildingModel.h>
#include <ifcpp/writer/WriterSTEP.h>
#include <malloc.h>
#include <mutex>
#include <new>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "beam/Beam2.h"
#include "exchange/IFC_IO.h"
#include "floor/FloorLayer.h"
#include "foundation/Utf8Text.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "geometry/SweepFrames.h"
#include "geometry/SweptMesh.h"
#include "model/ObjectManager.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "../../tests/support/TempDir.h"

// ---- heap in use and its peak (every operator new of the program and its libraries) ------------
// Counted only while heapCounting is set: one shared counter updated by every allocation of eight
// workers is a contended cache line the program itself does not have, so the timed runs go
// without it and the peak is taken in one more run of the export after them, untimed.

namespace {
std::atomic<bool> heapCounting{false};
std::atomic<int64_t> heapLive{0};
std::atomic<int64_t> heapPeak{0};

void heapAdd(void* p)
{
    const int64_t now = heapLive.fetch_add(int64_t(malloc_usable_size(p))) + int64_t(malloc_usable_size(p));
    int64_t peak = heapPeak.load(std::memory_order_relaxed);
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
}
}  // namespace

void* operator new(size_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    if (heapCounting.load(std::memory_order_relaxed))
        heapAdd(p);
    return p;
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept
{
    if (!p)
        return;
    if (heapCounting.load(std::memory_order_relaxed))
        heapLive.fetch_sub(int64_t(malloc_usable_size(p)));
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

namespace {

using namespace zel;
using VORN::Vector3;

std::shared_ptr<MoveableMesh> benchBox(float w, float d, float h)
{
    MultiLine profile;
    profile.addPoint(Vector3(0, 0, 0));
    profile.addPoint(Vector3(w, 0, 0));
    profile.addPoint(Vector3(w, d, 0));
    profile.addPoint(Vector3(0, d, 0));
    profile.closeCurrentLine(true);
    MultiLine path;
    path.addPoint(Vector3(0, 0, 0));
    path.addPoint(Vector3(0, 0, h));
    return std::shared_ptr<MoveableMesh>(buildExtrudedMesh(&profile, path, 3, false, 24));
}

// A straight bar, or with hook a bar bent up at its end round an arc of 4 radii.
void benchBar(RebarBatch& group, int32_t kind, const Vector3& a, const Vector3& b, bool hook, bool heads)
{
    auto bar = group.addRebar(kind);
    MultiLine shape;
    shape.addPoint(a);
    if (hook) {
        shape.addPoint(b - Vector3(0.05f, 0, 0));
        shape.addPoint(b + Vector3(0, 0.05f, 0), 0.05f);
        shape.addPoint(b + Vector3(0, 0.2f, 0));
    } else {
        shape.addPoint(b);
    }
    shape.closeCurrentLine(false);
    bar->setShape(shape);
    bar->setRadius(0.005f);
    if (heads)
        for (auto* plate : {&bar->editStartPlate(), &bar->editEndPlate()}) {
            *plate = makeAnchorPlate();
            (*plate)->type = 4;
            (*plate)->barRadius = 0.005f;
            (*plate)->owner = &group;
        }
}

// One floor: slab regions of three panels, each panel with bottom bars both ways (a quarter of
// them hooked) and two trusses; beams with straight and headed bent bars.
struct BenchFloor {
    BuildingRecord building;
    std::vector<int32_t> ids;
    FloorLayer* floor = nullptr;
    // What the direct formatter walks: every member mesh with its world offset, every bar.
    std::vector<std::pair<const MoveableMesh*, Vector3>> meshes;
    std::vector<RebarData*> bars;
    std::vector<AnchorPlate*> heads;

    BenchFloor()
    {
        const char* env = std::getenv("KVTA_IFC_BENCH_PANELS");
        const int panels = env ? std::max(1, std::atoi(env)) : 69;
        auto layer = building.addFloor(1);
        layer->storeyHeight = 3.0f;
        ids.push_back(layer->floorId);
        building.restackFloors();
        floor = layer.get();
        for (int s = 0; s * 3 < panels; ++s) {
            auto slab = makeObject<Plate>();
            floor->addChild(slab);
            slab->setPosition(Vector3(float(s % 8) * 7.0f, 2.9f, float(s / 8) * 4.0f), false, false);
            for (int k = 0; k < 3 && s * 3 + k < panels; ++k) {
                auto panel = makeObject<subPlate>();
                slab->addChild(panel);
                panel->setPosition(Vector3(float(k) * 2.2f, 0, 0), false, false);
                panel->mesh = benchBox(2.0f, 0.06f, 3.6f);
                meshes.emplace_back(panel->mesh.get(), Vector3::ZERO);
                panel->ensureBarGroup(panel->rxBars);
                panel->ensureBarGroup(panel->rzBars);
                for (int i = 0; i < 24; ++i)
                    benchBar(*panel->rxBars, RebarKind::Plain, {0, 0.02f, 0.1f + 0.15f * float(i)},
                             {2.0f, 0.02f, 0.1f + 0.15f * float(i)}, i % 4 == 0, false);
                for (int i = 0; i < 12; ++i)
                    benchBar(*panel->rzBars, RebarKind::Plain, {0.1f + 0.16f * float(i), 0.03f, 0},
                             {0.1f + 0.16f * float(i), 0.03f, 3.6f}, i % 4 == 0, false);
                panel->ensureBarGroup(panel->trusses);
                for (int t = 0; t < 2; ++t) {
                    auto truss = panel->trusses->addWalkingReinforcement();
                    truss->setPathPoints({{Vector3(0.5f + float(t), 0, 0.1f), 3.4f}});
                }
            }
        }
        for (int b = 0; b < 40; ++b) {
            auto beam = makeObject<Beam2>();
            floor->addChild(beam);
            beam->setPosition(Vector3(float(b) * 1.5f, 2.5f, -1.0f), false, false);
            beam->mesh = benchBox(0.3f, 0.5f, 6.0f);
            meshes.emplace_back(beam->mesh.get(), Vector3::ZERO);
            RebarBatch* bottom = beam->ensureBarBatch(BeamBarSlot::BottomBars, false);
            for (int i = 0; i < 4; ++i)
                benchBar(*bottom, RebarKind::Plain, {0.05f + 0.06f * float(i), 0.05f, 0},
                         {0.05f + 0.06f * float(i), 0.05f, 6.0f}, false, false);
            for (int i = 0; i < 2; ++i)
                benchBar(*bottom, RebarKind::Bend, {0.08f + 0.12f * float(i), 0.1f, 0},
                         {0.08f + 0.12f * float(i), 0.1f, 6.0f}, false, true);
        }
        // Bring the arc caches and truss geometry in once, as the export does before its tasks.
        IFC_IO().prepareBars(*floor);
        for (Plate* slab : floor->childrenOfType<Plate>())
            for (subPlate* panel : slab->childrenOfType<subPlate>())
                for (RebarBatch* group : {panel->rxBars, panel->rzBars, panel->trusses})
                    collect(group);
        for (Beam2* beam : floor->childrenOfType<Beam2>())
            collect(beam->barSlot(BeamBarSlot::BottomBars));
    }

    void collect(RebarBatch* group)
    {
        for (const auto& bar : group->copyRebarList(true)) {
            bars.push_back(bar.get());
            for (const auto* plate : {&bar->startPlate, &bar->endPlate})
                if (*plate && bar->kindFlag == RebarKind::Bend)
                    heads.push_back(plate->get());
        }
        for (const auto& truss : group->copyWalkingList())
            for (const auto& member : truss->bars)
                if (member)
                    bars.push_back(member.get());
    }
};

BenchFloor& benchFloor()
{
    static BenchFloor floor;
    return floor;
}

boost::filesystem::path benchFile(const char* name)
{
    return boost::filesystem::path((testsupport::programTempDir() / name).string());
}

size_t entityLines(const boost::filesystem::path& file)
{
    FILE* in = std::fopen(file.c_str(), "rb");
    size_t lines = 0;
    char chunk[1 << 16];
    size_t n = 0;
    char previous = 0;
    while (in && (n = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        for (size_t k = 0; k < n; ++k) {
            lines += (previous == '\n' && chunk[k] == '#') ? 1 : 0;
            previous = chunk[k];
        }
    if (in)
        std::fclose(in);
    return lines;
}

void reportSize(benchmark::State& state, const boost::filesystem::path& file, int64_t heapBefore)
{
    const size_t entities = entityLines(file);
    const auto bytes = double(boost::filesystem::file_size(file));
    state.counters["entities"] = double(entities);
    state.counters["file_MB"] = bytes / 1048576.0;
    if (heapBefore >= 0) {
        // Everything the export held at its peak (it writes its text in pieces, never whole).
        const double peak = double(heapPeak.load() - heapBefore);
        state.counters["peak_MB"] = peak / 1048576.0;
        state.counters["peak_B_per_entity"] = peak / double(std::max<size_t>(entities, 1));
    }
}

void writeWhole(const boost::filesystem::path& file, const std::string& text)
{
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0)
        throw std::runtime_error("write failed");
}

// ---- the literal export -----------------------------------------------------------------------

std::mutex literalListLock;

void BM_IfcExportLiteral(benchmark::State& state)
{
    BenchFloor& f = benchFloor();
    const auto file = benchFile("literal.ifc");
    for (auto _ : state) {
        auto io = std::make_shared<IFC_IO>();
        io->createProjectFrame();
        io->prepareBars(*f.floor);
        auto storey = std::make_shared<IfcBuildingStorey>();
        io->addEntity(storey);
        auto placement = io->createLocalPlacement(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1),
                                                  io->buildingPlacement);
        storey->m_ObjectPlacement = placement;
        io->createAggregation(io->building, storey);
        // One list for every entity: the members append to it one after another, each append
        // under the list's lock.
        std::vector<std::shared_ptr<BuildingEntity>> list;
        const auto appendAll = [&] {
            std::lock_guard<std::mutex> lock(literalListLock);
            for (auto& e : io->entities)
                list.push_back(std::move(e));
            io->entities.clear();
        };
        appendAll();
        int32_t i = 0;
        for (Beam2* m : f.floor->childrenOfType<Beam2>()) {
            io->exportBeam(m, {++i, 1}, storey, placement, true);
            appendAll();
        }
        i = 0;
        for (Plate* m : f.floor->childrenOfType<Plate>()) {
            io->exportSlab(m, {++i, 1}, storey, placement, true);
            appendAll();
        }
        auto model = std::make_shared<BuildingModel>();
        int id = 0;
        for (const auto& e : list) {
            e->m_entity_id = ++id;
            if (auto root = std::dynamic_pointer_cast<IfcRoot>(e)) {
                if (!root->m_GlobalId)
                    root->m_GlobalId = std::make_shared<IfcGloballyUniqueId>(createBase64Uuid<wchar_t>().data());
                root->m_OwnerHistory = io->ownerHistory;
            }
            if (auto representation = std::dynamic_pointer_cast<IfcRepresentation>(e))
                representation->m_ContextOfItems = io->context;
            model->insertEntity(e, false, true);
        }
        model->unsetInverseAttributes();
        model->resolveInverseAttributes();
        model->initFileHeader(file.wstring());
        std::stringstream stream;
        WriterSTEP writer;
        writer.writeModelToStream(stream, model);
        model->clearIfcModel();
        writeWhole(file, stream.str());
        list.clear();
        io->reset();
    }
    reportSize(state, file, -1);
}

// ---- the program's export ---------------------------------------------------------------------

class BenchAppSystem : public MessageQueueSystem {
public:
    void handleMessage(uint32_t, const void*, uint32_t) override {}
};

// The application thread's message system: lives for the run, as the application's does.
MessageQueueSystem& benchAppSystem()
{
    static MessageQueueSystem* system = [] {
        auto* made = new BenchAppSystem;
        registerThreadMessageSystem(made);
        return made;
    }();
    return *system;
}

void BM_IfcExportOwn(benchmark::State& state)
{
    BenchFloor& f = benchFloor();
    const auto file = benchFile("own.ifc");
    MessageQueueSystem& app = benchAppSystem();
    // The application's pool, made once at start-up (outside the timing).
    ThreadPool pool(8);
    const auto exportOnce = [&] {
        auto io = std::make_shared<IFC_IO>();
        io->lastResult = 1;
        io->exportBuilding(fromUtf8(file.string()), f.building, f.ids);
        // The export ends in its finish, which the application thread's message loop runs.
        while (io->lastResult == 1) {
            app.processIncoming();
            std::this_thread::yield();
        }
        return io->lastResult == 0;
    };
    for (auto _ : state) {
        state.PauseTiming();
        boost::filesystem::remove(file);
        state.ResumeTiming();
        if (!exportOnce())
            state.SkipWithError("export failed");
    }
    // The peak heap, in one more export with every allocation counted.
    boost::filesystem::remove(file);
    heapLive.store(0);
    heapPeak.store(0);
    heapCounting.store(true);
    const bool counted = exportOnce();
    heapCounting.store(false);
    if (!counted)
        state.SkipWithError("export failed");
    reportSize(state, file, 0);
}

// ---- the same lines formatted straight into a file buffer -------------------------------------

class StepBuffer {
public:
    explicit StepBuffer(const boost::filesystem::path& file)
        : fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644))
    {
        buffer.reserve(kChunk + 4096);
    }
    ~StepBuffer()
    {
        flush();
        ::close(fd);
    }
    int begin(const char* type)
    {
        ++id;
        put('#');
        number(id);
        put('=');
        text(type);
        put('(');
        return id;
    }
    void end()
    {
        text(");\r\n");
        if (buffer.size() >= kChunk)
            flush();
    }
    void put(char c) { buffer.push_back(c); }
    void text(const char* s) { buffer.append(s); }
    void number(int v)
    {
        char t[16];
        buffer.append(t, std::to_chars(t, t + sizeof t, v).ptr);
    }
    void real(double v)
    {
        char t[32];
        buffer.append(t, std::to_chars(t, t + sizeof t, v, std::chars_format::general, 9).ptr);
    }
    void ref(int v)
    {
        put('#');
        number(v);
    }
    void guid()
    {
        put('\'');
        const auto g = createBase64Uuid<char>();
        buffer.append(g.data(), 22);
        put('\'');
    }
    int point(const Vector3& p)
    {
        const int k = begin("IFCCARTESIANPOINT");
        put('(');
        real(p.x);
        put(',');
        real(p.y);
        put(',');
        real(p.z);
        put(')');
        end();
        return k;
    }
    int direction(const Vector3& d)
    {
        const int k = begin("IFCDIRECTION");
        put('(');
        real(d.x);
        put(',');
        real(d.y);
        put(',');
        real(d.z);
        put(')');
        end();
        return k;
    }
    int placement(const Vector3& at, int parent)
    {
        const int axes = id + 1;
        begin("IFCAXIS2PLACEMENT3D");
        ref(axes + 1);
        put(',');
        ref(axes + 2);
        put(',');
        ref(axes + 3);
        end();
        point(at);
        direction(Vector3(0, 0, 1));
        direction(Vector3(1, 0, 0));
        const int k = begin("IFCLOCALPLACEMENT");
        ref(parent);
        put(',');
        ref(axes);
        end();
        return k;
    }
    // A face of one loop: face, bound, loop.
    int face(const std::vector<int>& pointIds, const int* indices, size_t count, bool outer)
    {
        const int k = begin("IFCFACE");
        text("(");
        ref(k + 1);
        text(")");
        end();
        begin(outer ? "IFCFACEOUTERBOUND" : "IFCFACEBOUND");
        ref(k + 2);
        text(",.T.");
        end();
        begin("IFCPOLYLOOP");
        put('(');
        for (size_t i = 0; i < count; ++i) {
            if (i)
                put(',');
            ref(pointIds[size_t(indices[i])]);
        }
        put(')');
        end();
        return k;
    }
    // Shape, body representation, brep, shell over the given faces, box representation.
    int shape(const std::vector<int>& faces, const Vector3& lo, const Vector3& hi)
    {
        const int k = begin("IFCPRODUCTDEFINITIONSHAPE");
        text("$,$,(");
        ref(k + 1);
        put(',');
        ref(k + 4);
        text(")");
        end();
        begin("IFCSHAPEREPRESENTATION");
        ref(1);
        text(",'Body','BRep',(");
        ref(k + 2);
        text(")");
        end();
        begin("IFCFACETEDBREP");
        ref(k + 3);
        end();
        begin("IFCCLOSEDSHELL");
        put('(');
        for (size_t i = 0; i < faces.size(); ++i) {
            if (i)
                put(',');
            ref(faces[i]);
        }
        put(')');
        end();
        begin("IFCSHAPEREPRESENTATION");
        ref(1);
        text(",'Box','BoundingBox',(");
        ref(k + 5);
        text(")");
        end();
        begin("IFCBOUNDINGBOX");
        ref(k + 6);
        put(',');
        real(hi.x - lo.x);
        put(',');
        real(hi.y - lo.y);
        put(',');
        real(hi.z - lo.z);
        end();
        point(lo);
        return k;
    }
    int element(const char* type, const char* name, int placementId, int shapeId)
    {
        const int k = begin(type);
        guid();
        text(",#4,'");
        text(name);
        text("',$,$,");
        ref(placementId);
        put(',');
        ref(shapeId);
        text(",$,$,$,$,0.01,7.85398185E-05,2.,.EDGE.,$");
        end();
        begin("IFCRELAGGREGATES");
        guid();
        text(",#4,$,$,#21,(");
        ref(k);
        text(")");
        end();
        return k;
    }
    void flush()
    {
        size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t n = ::write(fd, buffer.data() + done, buffer.size() - done);
            if (n <= 0)
                throw std::runtime_error("write failed");
            done += size_t(n);
        }
        buffer.clear();
    }

private:
    static constexpr size_t kChunk = 1 << 20;
    int fd;
    int id = 0;
    std::string buffer;
};

void sweepInto(StepBuffer& out, const std::vector<Vector3>& points, bool closed, float radius,
               const std::vector<Vector3>& circle)
{
    const size_t m = points.size();
    const int n = int(circle.size());
    std::vector<VORN::Matrix3> frames;
    const std::vector<float> radii(m, radius);
    computeSweepFrames(points, closed, frames, &radii);
    std::vector<int> pointIds;
    pointIds.reserve(m * size_t(n));
    Vector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (size_t k = 0; k < m; ++k)
        for (const Vector3& c : circle) {
            const Vector3 v = points[k] + frames[k] * c;
            lo.makeFloor(v);
            hi.makeCeil(v);
            pointIds.push_back(out.point(v));
        }
    std::vector<int> faces;
    std::vector<int> cap(static_cast<size_t>(n));
    for (size_t k = 0; k < m; ++k) {
        const int e = int(k) * n;
        if (!closed && (k == 0 || k == m - 1)) {
            for (int i = 0; i < n; ++i)
                cap[size_t(i)] = e + i;
            faces.push_back(out.face(pointIds, cap.data(), cap.size(), true));
        }
        if (k > 0)
            for (int i = 0; i < n; ++i) {
                const int j = (i == 0 ? n : i) - 1;
                const int quad[4] = {e + j, e + i, e + i - n, e + j - n};
                faces.push_back(out.face(pointIds, quad, 4, true));
            }
    }
    out.shape(faces, lo, hi);
}

void BM_IfcExportBuffer(benchmark::State& state)
{
    BenchFloor& f = benchFloor();
    const auto file = benchFile("buffer.ifc");
    IFC_IO levels;
    const std::vector<Vector3> circle = levels.sectionCircle();
    const int segments = SingleLine::kLevelSegments[levels.arcLevel];
    for (auto _ : state) {
        StepBuffer out(file);
        // The frame's 21 entities stand in as comments of the same size.
        for (int k = 0; k < 21; ++k) {
            out.begin("IFCFRAMEENTITY");
            out.text("'placeholder of a frame entity of the usual length'");
            out.end();
        }
        for (const auto& [mesh, offset] : f.meshes) {
            std::vector<int> pointIds;
            Vector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
            for (const Vector3& p : *mesh->positions) {
                pointIds.push_back(out.point(p + offset));
                lo.makeFloor(p);
                hi.makeCeil(p);
            }
            std::vector<int> faces;
            for (const PolygonData& polygon : *mesh->polygons)
                for (size_t l = 0; l < polygon.loops.size(); ++l)
                    faces.push_back(out.face(pointIds, polygon.loops[l].data(), polygon.loops[l].size(), l == 0));
            const int shape = out.shape(faces, lo, hi);
            const int placement = out.placement(offset, 19);
            out.element("IFCSLAB", "member", placement, shape);
        }
        for (RebarData* bar : f.bars) {
            const int placement = out.placement(bar->offset, 19);
            int shape = 0;
            for (SingleLine& line : bar->getShape().lines) {
                const std::vector<Vector3> points = line.getTessellatedPoints(segments);
                if (points.size() >= 2) {
                    sweepInto(out, points, line.closed, bar->radius, circle);
                    shape = shape ? shape : placement + 1;
                }
            }
            out.element("IFCREINFORCINGBAR", "bar", placement, shape);
        }
        for (AnchorPlate* head : f.heads) {
            const MultiLine* profile = head->getShapeRecord();
            const int placement = out.placement(head->position, 19);
            for (const SingleLine& line : profile->lines) {
                std::vector<Vector3> points;
                for (const auto& v : line.vertices)
                    points.push_back(v.position());
                if (points.size() >= 2)
                    sweepInto(out, points, line.closed, line.vertices.front().arcValue, circle);
            }
            out.element("IFCREINFORCINGBAR", "head", placement, placement + 1);
        }
    }
    reportSize(state, file, -1);
}

// ---- the size estimate ------------------------------------------------------------------------

void BM_IfcEstimateCached(benchmark::State& state)
{
    BenchFloor& f = benchFloor();
    auto io = std::make_shared<IFC_IO>();
    std::array<float, 2> figures{};
    for (auto _ : state)
        benchmark::DoNotOptimize(figures = io->estimateSize(f.building, f.ids));
    state.counters["first_G"] = figures[0];
    state.counters["second_M"] = figures[1];
}

// The counts of one tube of n sides swept along m points (none below two points).
void addTubeCounts(IfcSizeCounts& c, int32_t m, bool closed, int n)
{
    if (m < 2)
        return;
    c.points += n * m;
    c.faces += closed ? n * m : 2 + n * (m - 1);
    c.loopPoints += closed ? 4 * n * m : 4 * n * (m - 1) + 2 * n;
}

// Every bar's lines tessellated into point lists and counted, as the export would sweep them.
IfcSizeCounts literalBarCount(RebarData& bar, int segments, int n)
{
    IfcSizeCounts c;
    for (SingleLine& line : bar.getShape().lines) {
        line.buildArcCaches();
        const std::vector<Vector3> points = line.getTessellatedPoints(segments);
        const std::vector<float> radii(points.size(), bar.radius);
        addTubeCounts(c, int32_t(points.size()), line.closed, n);
    }
    return c;
}

// A head's profile lines copied into point and radius lists and counted.
IfcSizeCounts literalHeadCount(AnchorPlate& plate, int n)
{
    IfcSizeCounts c;
    const MultiLine* shape = plate.getShapeRecord();
    if (!shape)
        return c;
    for (const SingleLine& line : shape->lines) {
        std::vector<Vector3> points;
        std::vector<float> radii;
        for (const auto& v : line.vertices) {
            points.push_back(v.position());
            radii.push_back(v.arcValue);
        }
        addTubeCounts(c, int32_t(points.size()), line.closed, n);
    }
    return c;
}

void BM_IfcEstimateLiteral(benchmark::State& state)
{
    BenchFloor& f = benchFloor();
    IFC_IO io;
    const int segments = SingleLine::kLevelSegments[io.arcLevel];
    const int n = int(io.sectionCircle().size());
    std::array<float, 2> figures{};
    for (auto _ : state) {
        IfcSizeCounts sum;
        for (Beam2* beam : f.floor->childrenOfType<Beam2>()) {
            sum += io.countMesh(beam->mesh.get());
            for (const auto& bar : beam->barSlot(BeamBarSlot::BottomBars)->copyRebarList(true)) {
                sum += literalBarCount(*bar, segments, n);
                for (const auto* plate : {&bar->startPlate, &bar->endPlate})
                    if (*plate && !(*plate)->removed)
                        sum += literalHeadCount(**plate, n);
            }
        }
        for (Plate* slab : f.floor->childrenOfType<Plate>())
            for (subPlate* panel : slab->childrenListOf<subPlate>()) {
                sum += io.countMesh(panel->mesh.get());
                for (const auto& [group, text] : slabPanelBarGroups(*panel, true)) {
                    if (!group)
                        continue;
                    for (const auto& bar : group->copyRebarList(true))
                        sum += literalBarCount(*bar, segments, n);
                    for (const auto& truss : group->copyWalkingList()) {
                        truss->updateGeometry();
                        for (const auto& member : truss->bars)
                            if (member)
                                sum += literalBarCount(*member, segments, n);
                    }
                }
            }
        benchmark::DoNotOptimize(figures = IFC_IO::figuresFromSums(sum.faces, sum.loopPoints, sum.points));
    }
    state.counters["first_G"] = figures[0];
    state.counters["second_M"] = figures[1];
    if (figures != io.estimateSize(f.building, f.ids))
        state.SkipWithError("the estimate's figures differ from the literal count");
}

// A row click of the export dialog: the floor ticked and cleared in turn, the per-floor counts
// of the first estimate summed again (goal: at most 2 ms a click).
void BM_IfcEstimatePerRowClick(benchmark::State& state)
{
    BenchFloor& f = benchFloor();
    IFC_IO io;
    const std::array<float, 2> counted = io.estimateSize(f.building, f.ids);
    io.clearEstimateCache();
    if (io.estimateSizeCached(f.building, f.ids) != counted) {
        state.SkipWithError("the kept counts give other figures than a new count");
        return;
    }
    const std::vector<int32_t> none;
    bool ticked = false;
    std::array<float, 2> figures{};
    for (auto _ : state) {
        ticked = !ticked;
        benchmark::DoNotOptimize(figures = io.estimateSizeCached(f.building, ticked ? f.ids : none));
    }
    if (io.estimateSizeCached(f.building, f.ids) != counted)
        state.SkipWithError("the kept counts changed");
}

}  // namespace

BENCHMARK(BM_IfcExportLiteral)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IfcExportOwn)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IfcExportBuffer)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IfcEstimateLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IfcEstimateCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IfcEstimatePerRowClick)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
