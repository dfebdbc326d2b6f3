// The main window's selection: hovering over the floor-load benchmark's 30-storey building (the
// main window's hover query: ray query plus hover marks) against the bare scene ray query, and
// 1,000 selection undo records of a 55,000-object selection against records that each keep a
// literal full copy of the old selection (bytes held by the records as counters).
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "floor/FloorLayer.h"
#include "model/CollisionManager3.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "render/SceneNodePool.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "vorn/cegui/GuiSystem.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

// Live heap bytes of the program, for the memory held by undo records.
namespace {
std::atomic<int64_t> gLiveBytes{0};
}  // namespace

void* operator new(std::size_t size)
{
    void* p = std::malloc(size + 16);
    if (!p)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = size;
    gLiveBytes.fetch_add(int64_t(size), std::memory_order_relaxed);
    return static_cast<char*>(p) + 16;
}

void operator delete(void* p) noexcept
{
    if (!p)
        return;
    void* base = static_cast<char*>(p) - 16;
    gLiveBytes.fetch_sub(int64_t(*static_cast<std::size_t*>(base)), std::memory_order_relaxed);
    std::free(base);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

using namespace zel;

namespace {

constexpr int kStoreys = 30;
constexpr int kBaysX = 20, kBaysZ = 6;
constexpr float kBay = 6.0f, kStoreyHeight = 3.0f;
constexpr uint32_t kBoxMemberType = 0x40000000;

// A member as the scene query sees it: its box as pick mesh (edges and faces). The member
// kinds need their settings libraries to regenerate, which a benchmark does not load; the
// query works on the pick meshes alone. Its type flag is none of the member kinds', which the
// model's passes would take it for.
class BoxMember : public BaseObject {
public:
    BoxMember(uint32_t type, const VORN::Vector3& lo, const VORN::Vector3& hi) : type(type), lo(lo), hi(hi) {}
    const uint32_t& getTypeFlag() const override { return type; }
    void updateCollisionData() override
    {
        dirtyFlags[0] = 0;
        auto p = std::make_shared<Vector3Array>();
        for (int k = 0; k < 8; ++k)
            p->push_back(VORN::Vector3(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z));
        auto edges = std::make_shared<IndexArray>();
        for (int k = 0; k < 8; ++k)
            for (int bit : {1, 2, 4})
                if (!(k & bit)) {
                    edges->push_back(k);
                    edges->push_back(k | bit);
                }
        auto faces = std::make_shared<IndexArray>();
        const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& q : quads)
            for (int t : {q[0], q[1], q[2], q[0], q[2], q[3]})
                faces->push_back(t);
        const auto box = VORN::Aabb::newFromExtents(lo, hi);
        setCollisionMesh(box, p, edges, nullptr);
        setCollisionMeshEx(box, p, nullptr, faces, nullptr);
    }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }
    uint32_t type;
    VORN::Vector3 lo, hi;
};

// One storey as the floor-load benchmark lays it out: a column at every grid point of 20 by 6
// bays, beams along both grid directions and a prefabricated wall on every other beam line.
void addStorey(FloorLayer& floor, float y0)
{
    auto add = [&](const VORN::Vector3& lo, const VORN::Vector3& hi) {
        floor.addChild(makeObject<BoxMember>(kBoxMemberType, lo, hi));
    };
    const float top = y0 + kStoreyHeight;
    for (int i = 0; i <= kBaysX; ++i)
        for (int k = 0; k <= kBaysZ; ++k) {
            const float x = float(i) * kBay, z = float(k) * kBay;
            add({x - 0.25f, y0, z - 0.25f}, {x + 0.25f, top, z + 0.25f});
        }
    for (int k = 0; k <= kBaysZ; ++k)
        for (int i = 0; i < kBaysX; ++i) {
            const float x = float(i) * kBay, z = float(k) * kBay;
            add({x + 0.25f, top - 0.6f, z - 0.125f}, {x + kBay - 0.25f, top, z + 0.125f});
        }
    for (int i = 0; i <= kBaysX; ++i)
        for (int k = 0; k < kBaysZ; ++k) {
            const float x = float(i) * kBay, z = float(k) * kBay;
            add({x - 0.125f, top - 0.6f, z + 0.25f}, {x + 0.125f, top, z + kBay - 0.25f});
        }
    for (int k = 0; k <= kBaysZ; k += 2)
        for (int i = 0; i < kBaysX; ++i) {
            const float x = float(i) * kBay, z = float(k) * kBay;
            add({x + 0.25f, y0, z - 0.1f}, {x + kBay - 0.25f, top - 0.6f, z + 0.1f});
        }
}

// The object and all below it, with their meshes made and their nodes' transforms current.
void listDescendants(const std::shared_ptr<BaseObject>& object, std::vector<std::shared_ptr<BaseObject>>& out)
{
    object->updateCollisionData();
    if (object->sceneNode())
        object->sceneNode()->_getFullTransformUpdated();
    out.push_back(object);
    for (const auto& child : object->getChildren())
        listDescendants(child, out);
}

// The building in the scene with its pick meshes published, and the main window over it.
struct Building {
    Building()
    {
        clearObjectLists();
        root = std::make_unique<VORN::Root>();
        setModelScene(root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "bench"));
        objects.reset();
        for (int f = 0; f < kStoreys; ++f)
            addStorey(*objects.currentBuilding().addFloor(1), float(f) * kStoreyHeight);
        for (int j = 0; j < 400 && (objectListSizes().newObjects || objectListSizes().refreshQueue); ++j)
            runObjectRefreshPass(0.016f);
        std::vector<std::shared_ptr<BaseObject>> listed;
        for (const auto& floor : objects.currentBuilding().floors) {
            if (floor->sceneNode())
                floor->sceneNode()->_getFullTransformUpdated();
            for (const auto& member : floor->getChildren())
                listDescendants(member, listed);
        }
        std::vector<std::shared_ptr<CollisionData3>> meshes;
        std::vector<CollisionEntry> entries;
        CollisionObjectContainer3::gatherMeshes(listed, {}, meshes, entries);
        meshCount = entries.size();
        const VORN::Vector3 lo(-1e4f, -1e4f, -1e4f), hi(1e4f, 1e4f, 1e4f);
        manager.frustumPlanes[0] = VORN::Plane(VORN::Vector3(0, 0, -1), VORN::Vector3(0, 0, hi.z));
        manager.frustumPlanes[1] = VORN::Plane(VORN::Vector3(0, 0, 1), VORN::Vector3(0, 0, lo.z));
        manager.frustumPlanes[2] = VORN::Plane(VORN::Vector3(1, 0, 0), VORN::Vector3(lo.x, 0, 0));
        manager.frustumPlanes[3] = VORN::Plane(VORN::Vector3(-1, 0, 0), VORN::Vector3(hi.x, 0, 0));
        manager.frustumPlanes[4] = VORN::Plane(VORN::Vector3(0, -1, 0), VORN::Vector3(0, hi.y, 0));
        manager.frustumPlanes[5] = VORN::Plane(VORN::Vector3(0, 1, 0), VORN::Vector3(0, lo.y, 0));
        manager.busy.store(1);
        manager.rebuildSceneTree(std::move(meshes), std::move(entries));

        gui = std::make_unique<VORN::GuiSystem>(VORN::GuiBackend::createNull(), CEGUI::Sizef(1280, 720));
        window = gui->createWindow(CEGUI::Sizef(1280, 720));
        rootWindow = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "root");
        window->context().setRootWindow(rootWindow);
        main = std::make_unique<GUI_Main>(rootWindow, &console);
    }

    // The ray of step i of a slow sweep over the building, looking down at a slant.
    static VORN::Ray sweep(int i)
    {
        const float t = float(i % 20000) * 0.006f;
        return VORN::Ray(VORN::Vector3(t, 200.0f, 0.5f + t * 0.25f),
                         VORN::Vector3(0.3f, -1.0f, 0.2f).normalisedCopy());
    }

    size_t meshCount = 0;
    GUI_Console console;
    UndoStack undo;
    std::unique_ptr<VORN::Root> root;
    ObjectManager objects;
    CollisionManager3 manager;
    std::unique_ptr<VORN::GuiSystem> gui;
    VORN::GuiWindow* window = nullptr;
    CEGUI::Window* rootWindow = nullptr;
    std::unique_ptr<GUI_Main> main;
};

Building& building()
{
    static Building* b = new Building();
    return *b;
}

constexpr float kTolerance = 0.05f;

void BM_BareRayQuery(benchmark::State& state)
{
    Building& b = building();
    int i = 0;
    size_t hits = 0;
    for (auto _ : state) {
        CollisionHitList list;
        b.manager.pickObjects(list, Building::sweep(i++), false, kTolerance, false);
        hits += list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["meshes"] = double(b.meshCount);
    if (hits == 0)
        state.SkipWithError("the rays found nothing");
    state.counters["hits/query"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_BareRayQuery)->Unit(benchmark::kMicrosecond);

void BM_MainWindowHover(benchmark::State& state)
{
    Building& b = building();
    int i = 0;
    size_t hovered = 0;
    for (auto _ : state) {
        b.main->queryHover(Building::sweep(i++), kTolerance, false);
        hovered += b.main->selection.hoveredObject ? 1 : 0;
    }
    if (hovered == 0)
        state.SkipWithError("nothing was hovered");
    state.counters["hovered"] = double(hovered) / double(state.iterations());
    b.main->clearHover();
}
BENCHMARK(BM_MainWindowHover)->Unit(benchmark::kMicrosecond);

// ---- selection undo records -------------------------------------------------------------------------

class Item : public BaseObject {
public:
    const uint32_t& getTypeFlag() const override { return flag; }
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}
    uint32_t flag = 0x200;
};

struct BigSelection {
    BigSelection()
    {
        for (int i = 0; i < 55000; ++i)
            items.push_back(std::make_shared<Item>());
        for (const auto& o : items)
            full.objects.push_back(o);
        full.normalise();
    }
    // The selection of step k: all but one item, a different one each step.
    SelectionSet step(int k) const
    {
        SelectionSet s = full;
        s.objects.erase(s.objects.begin() + (k * 37) % int(s.objects.size()));
        return s;
    }
    std::vector<std::shared_ptr<Item>> items;
    SelectionSet full;
};

// 1,000 changes of the selection through the main window, each making its undo record.
void BM_SelectionUndoRecords(benchmark::State& state)
{
    Building& b = building();
    static BigSelection big;
    int64_t held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.undo.clear();
        b.main->setSelection(big.full, nullptr, false, false);
        const int64_t before = gLiveBytes.load();
        state.ResumeTiming();
        for (int k = 0; k < 1000; ++k)
            b.main->setSelection(big.step(k), nullptr, false, true);
        state.PauseTiming();
        held = gLiveBytes.load() - before;
        state.ResumeTiming();
    }
    state.counters["records"] = double(b.undo.activeRecords().size());
    state.counters["MB_held"] = double(held) / 1e6;
    b.undo.clear();
    b.main->setSelection(SelectionSet(), nullptr, false, false);
}
BENCHMARK(BM_SelectionUndoRecords)->Iterations(1)->Unit(benchmark::kMillisecond);

// Baseline: 1,000 records that each keep a literal full copy of the old selection.
void BM_FullCopyUndoRecords(benchmark::State& state)
{
    static BigSelection big;
    int64_t held = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<UndoBase>> records;
        SelectionSet current = big.full;
        const int64_t before = gLiveBytes.load();
        for (int k = 0; k < 1000; ++k) {
            records.emplace_back(ModifyUndo2<SelectionSet>::make([&current] { return current; },
                                                                 [&current](const SelectionSet& s) { current = s; },
                                                                 SelectionSet()));
            current = big.step(k);
        }
        state.PauseTiming();
        held = gLiveBytes.load() - before;
        records.clear();
        state.ResumeTiming();
    }
    state.counters["MB_held"] = double(held) / 1e6;
}
BENCHMARK(BM_FullCopyUndoRecords)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
