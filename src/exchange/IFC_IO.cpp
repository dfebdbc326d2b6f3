#include "exchange/IFC_IO.h"

#include <boost/filesystem.hpp>
#include <atomic>
#include <cstdio>
#include <thread>
#include <ifcpp/IFC4/include/IfcBuilding.h>
#include <ifcpp/IFC4/include/IfcBuildingStorey.h>
#include <ifcpp/IFC4/include/IfcLabel.h>
#include <ifcpp/IFC4/include/IfcLengthMeasure.h>
#include <ifcpp/IFC4/include/IfcLocalPlacement.h>
#include <ifcpp/IFC4/include/IfcProduct.h>
#include <ifcpp/IFC4/include/IfcRelContainedInSpatialStructure.h>
#include <ifcpp/IFC4/include/IfcText.h>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "exchange/IfcEntitySink.h"
#include "floor/FloorLayer.h"
#include "foundation/FileDialogs.h"
#include "foundation/LogBase.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "foundation/Utf8Text.h"
#include "model/ObjectManager.h"
#include "model/Wall.h"
#include "os/MessageBox.h"
#include "os/Process.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"
#include "slab/Plate.h"
#include "stair/Stair.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

namespace {

thread_local IfcEntitySink* currentSink = nullptr;

std::string fixed3(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

}  // namespace

IfcEntitySink* IfcEntitySink::current() { return currentSink; }

IfcEntitySink::Scope::Scope(IfcEntitySink& sink) : previous(currentSink) { currentSink = &sink; }
IfcEntitySink::Scope::~Scope() { currentSink = previous; }

IFC_IO::IFC_IO() = default;
IFC_IO::~IFC_IO() = default;

void IFC_IO::addEntity(const std::shared_ptr<BuildingEntity>& entity)
{
    if (IfcEntitySink* sink = currentSink)
        sink->entities.push_back(entity);
    else
        entities.push_back(entity);
}

std::string IFC_IO::viewerProgram() { return getGlobalSettingValue("IfcViewerProgram"); }

std::string IFC_IO::viewerFolder()
{
    const std::string folder = getGlobalSettingValue("IfcViewerFolder");
    if (folder.empty() || folder.front() == '/')
        return folder;
    return (boost::filesystem::path(startupFolder) / folder).generic_string();
}

void IFC_IO::exportBuilding(const std::u16string& path, BuildingRecord& building, const std::vector<int32_t>& floorIds)
{
    options = effectiveOptions(options);
    filePath = path;
    if (filePath.empty()) {
        std::string chosen;
        const std::string filter("IFC文件(*.ifc)\0*.ifc\0\0", sizeof("IFC文件(*.ifc)\0*.ifc\0\0") - 1);
        if (!showFileDialog(filter, chosen, true, nullptr, {"导出IFC", {}}) || chosen.empty())
            return;
        if (chosen.find(".ifc") == std::string::npos)
            chosen += ".ifc";
        filePath = fromUtf8(chosen);
    }
    const std::string target = toUtf8(filePath);
    boost::system::error_code ec;
    if (boost::filesystem::exists(target, ec)) {
        os::MessageBoxRequest ask;
        ask.text = "文件已经存在，是否要覆盖？";
        ask.caption = "警告";
        ask.buttons = os::MessageBoxButtons::OkCancel;
        ask.icon = os::MessageBoxIcon::Question;
        if (os::showMessageBox(ask) != os::MessageBoxAnswer::Ok) {
            filePath.clear();
            return;
        }
    }
    // The file is written at the end through a temporary file beside it; here only whether
    // its folder takes a file is checked, so that nothing runs for a target that cannot be made.
    const boost::filesystem::path folder = boost::filesystem::path(target).parent_path();
    if (!folder.empty() && !boost::filesystem::is_directory(folder, ec)) {
        consolePrint("无法读写指定的目录，导出失败。", kConsoleError, "FF000000");
        filePath.clear();
        lastResult = -20;
        return;
    }
    consolePrint("正在导出IFC信息模型.....", kConsoleHint, "FF000000");
    createProjectFrame();
    exportFloors(building, floorIds);
}

void IFC_IO::exportFloors(BuildingRecord& buildingRecord, const std::vector<int32_t>& floorIds)
{
    jobs.clear();
    const bool split = options & (kBarsOnCopies | kBodiesOnCopies);
    std::vector<std::shared_ptr<IfcProduct>> storeys;
    for (const auto& object : buildingRecord.floors) {
        auto* floor = dynamic_cast<FloorLayer*>(object.get());
        if (!floor || std::find(floorIds.begin(), floorIds.end(), floor->floorId) == floorIds.end())
            continue;
        const int32_t first = floor->startFloorNumber();
        const double h = floor->storeyHeight;
        const int32_t c = floor->storeyCount;
        double b = double(floor->topElevation()) - h;
        VORN::Vector3 v(0.0f, float(b), 0.0f);
        const int32_t n = split ? c : 1;
        const double e = split ? h : c * h;
        for (int32_t d = 0; d < n; ++d) {
            const std::string name = "楼层" + std::to_string(d + first) + " ( 标高 " + fixed3(b) + "~" + fixed3(b + e) + " )";
            const std::string description =
                c > 1 ? "第 " + std::to_string(first) + "-" + std::to_string(first + c - 1) + "层为重复楼层" : "";
            auto storey = std::make_shared<IfcBuildingStorey>();
            addEntity(storey);
            storeys.push_back(storey);
            auto placement = createLocalPlacement(v, VORN::Vector3(1, 0, 0), VORN::Vector3(0, 0, 1), buildingPlacement);
            storey->m_ObjectPlacement = placement;
            storey->m_Name = std::make_shared<IfcLabel>(toIfcText(name));
            storey->m_Elevation = std::make_shared<IfcLengthMeasure>(b);
            storey->m_Description = std::make_shared<IfcText>(toIfcText(description));
            auto job = std::make_shared<IfcStoreyJob>();
            job->floor = floor;
            job->storey = storey;
            job->placement = placement;
            job->floorPlacement =
                createLocalPlacement(VORN::Vector3(0.0f, float(h), 0.0f), VORN::Vector3(1, 0, 0), VORN::Vector3(0, 0, 1), placement);
            job->firstCopy = d == 0;
            job->storeyNumber = d + first;
            job->exporter = shared_from_this();
            jobs.push_back(job);
            v.y += float(h);
            b += h;
        }
    }
    // Storeys are parts of the building: one aggregation per storey.
    for (const auto& storey : storeys)
        createAggregation(building, storey);

    // What the bar writers would otherwise build lazily on the workers is built here, once.
    {
        std::vector<FloorLayer*> prepared;
        for (const auto& job : jobs)
            if (std::find(prepared.begin(), prepared.end(), job->floor) == prepared.end()) {
                prepared.push_back(job->floor);
                prepareBars(*job->floor);
            }
    }
    ThreadPool* pool = ThreadPool::getSingletonPtr();
    if (jobs.empty() || !pool) {
        for (const auto& job : jobs)
            exportStorey(nullptr, job);
        finishExport(nullptr, 0, 0);
        return;
    }
    auto self = shared_from_this();
    ThreadTaskBase* group = pool->createGroupTask(
        nullptr, [self](ThreadTaskBase* task, int cancelled, int result) { self->finishExport(task, cancelled, result); });
    // The full busy state: the tasks read meshes and bar lists, so neither the user nor the
    // object manager's per-frame update may change them meanwhile.
    if (ObjectManager* manager = ObjectManager::getSingletonPtr())
        manager->beginBusy();
    if (enterBusyHook)
        enterBusyHook();
    busy = true;
    for (const auto& job : jobs)
        group->addChildTask([self, job](ThreadTaskBase* task) { return self->exportStorey(task, job); });
    group->submitChildren(true);
}

bool IFC_IO::exportsModelMembers(const FloorLayer& floor) const
{
    if (options & (kPrecast | kCastInPlace))
        return true;
    // The whole model: once members are built from the recognised outlines, the floor's members
    // stand for it (the outlines alone are what a floor without members still has).
    return (options & kRecognised) &&
           (!floor.childrenOfType<Column2>().empty() || !floor.childrenOfType<Wall>().empty() ||
            !floor.childrenOfType<Wall_prefab3D>().empty() || !floor.childrenOfType<Beam2>().empty() ||
            !floor.childrenOfType<Plate>().empty() || !floor.childrenListOf<Stair>().empty());
}

std::array<std::vector<std::shared_ptr<SearchResult>>, 5> recognisedResultLists(const FloorLayer& floor)
{
    std::array<std::vector<std::shared_ptr<SearchResult>>, 5> lists;
    const std::shared_ptr<BPCSearch> search = floor.search;
    if (!search)
        return lists;
    const int32_t kinds[5] = {1, 2, 8, 3, 4};
    for (size_t k = 0; k < 5; ++k) {
        const auto found = search->results.find(kinds[k]);
        if (found != search->results.end())
            lists[k] = found->second;
    }
    return lists;
}

namespace {

// The members of one storey in the fixed order kind, then member: each one call writing into
// its own entity list.
using IfcMemberCall = std::function<void(IFC_IO&)>;

std::vector<IfcMemberCall> storeyMemberCalls(IFC_IO& io, const IfcStoreyJob& job)
{
    std::vector<IfcMemberCall> calls;
    const uint32_t o = io.options;
    auto parent = std::static_pointer_cast<IfcObjectDefinition>(job.storey);
    // Model members are given in the floor's frame, recognised members from the storey's floor.
    auto placement = job.floorPlacement ? job.floorPlacement : job.placement;
    const bool first = job.firstCopy;
    const int32_t storey = job.storeyNumber;
    FloorLayer& floor = *job.floor;
    if (io.exportsModelMembers(floor)) {
        if (o & (IFC_IO::kColumnBodies | IFC_IO::kColumnBars)) {
            int32_t i = 0;
            for (Column2* m : floor.childrenOfType<Column2>())
                calls.push_back([=, n = ++i](IFC_IO& x) { x.exportColumn(m, {n, storey}, parent, placement, first); });
        }
        if (o & (IFC_IO::kWallBodies | IFC_IO::kWallBars)) {
            int32_t i = 0;
            for (Wall* m : floor.childrenOfType<Wall>())
                calls.push_back([=, n = ++i](IFC_IO& x) { x.exportWall(m, {n, storey}, parent, placement, first); });
            i = 0;
            for (Wall_prefab3D* m : floor.childrenOfType<Wall_prefab3D>())
                calls.push_back([=, n = ++i](IFC_IO& x) { x.exportPrecastWall(m, {n, storey}, parent, placement, first); });
        }
        if (o & (IFC_IO::kBeamBodies | IFC_IO::kBeamBars)) {
            int32_t i = 0;
            for (Beam2* m : floor.childrenOfType<Beam2>())
                calls.push_back([=, n = ++i](IFC_IO& x) { x.exportBeam(m, {n, storey}, parent, placement, first); });
        }
        if (o & (IFC_IO::kSlabBodies | IFC_IO::kSlabBars)) {
            int32_t i = 0;
            for (Plate* m : floor.childrenOfType<Plate>())
                calls.push_back([=, n = ++i](IFC_IO& x) { x.exportSlab(m, {n, storey}, parent, placement, first); });
        }
        int32_t i = 0;
        for (Stair* m : floor.childrenListOf<Stair>())
            calls.push_back([=, n = ++i](IFC_IO& x) { x.exportStair(m, {n, storey}, parent, placement, first); });
    } else if ((o & IFC_IO::kRecognised) && (first || (o & IFC_IO::kBodiesOnCopies))) {
        const FloorLayer* layer = &floor;
        auto storeyPlacement = job.placement;
        const auto lists = recognisedResultLists(floor);
        using Writer = void (IFC_IO::*)(SearchResult*, IfcNumbering, const std::shared_ptr<IfcObjectDefinition>&,
                                        const std::shared_ptr<IfcLocalPlacement>&, const FloorLayer*);
        const auto add = [&](const std::vector<std::shared_ptr<SearchResult>>& results, Writer writer, int32_t& i) {
            for (const auto& r : results)
                calls.push_back([=, n = ++i](IFC_IO& x) { (x.*writer)(r.get(), {n, storey}, parent, storeyPlacement, layer); });
        };
        int32_t i = 0;
        if (o & IFC_IO::kColumnBodies)
            add(lists[0], &IFC_IO::exportRecognizedColumn, i);
        i = 0;
        if (o & IFC_IO::kWallBodies) {
            // One index runs on across both wall kinds.
            add(lists[1], &IFC_IO::exportRecognizedWall, i);
            add(lists[2], &IFC_IO::exportRecognizedWall, i);
        }
        i = 0;
        if (o & IFC_IO::kBeamBodies)
            add(lists[3], &IFC_IO::exportRecognizedBeam, i);
        i = 0;
        if (o & IFC_IO::kSlabBodies)
            add(lists[4], &IFC_IO::exportRecognizedSlab, i);
    }
    return calls;
}

}  // namespace

int IFC_IO::exportStorey(ThreadTaskBase* task, const std::shared_ptr<IfcStoreyJob>& job)
{
    const std::vector<IfcMemberCall> calls = storeyMemberCalls(*this, *job);
    job->memberEntities.assign(calls.size(), {});
    job->memberElements.assign(calls.size(), {});
    if (!task) {
        for (size_t k = 0; k < calls.size(); ++k) {
            IfcEntitySink sink{job->memberEntities[k], job->memberElements[k]};
            IfcEntitySink::Scope scope(sink);
            calls[k](*this);
        }
        return 0;
    }
    auto self = shared_from_this();
    for (size_t k = 0; k < calls.size(); ++k)
        task->addChildTask([self, job, k, call = calls[k]](ThreadTaskBase*) {
            IfcEntitySink sink{job->memberEntities[k], job->memberElements[k]};
            IfcEntitySink::Scope scope(sink);
            call(*self);
            return 0;
        });
    task->submitChildren(true);
    return 0;
}

void IFC_IO::finishExport(ThreadTaskBase* /*task*/, int cancelled, int result)
{
    // Every storey's elements stay in their member lists, which the writer walks in the fixed
    // order; after them the storey's one containment relation.
    for (const auto& job : jobs) {
        std::vector<std::shared_ptr<IfcProduct>> contained;
        for (const auto& elements : job->memberElements)
            contained.insert(contained.end(), elements.begin(), elements.end());
        if (contained.empty())
            continue;
        IfcEntitySink sink{job->closing, contained};
        IfcEntitySink::Scope scope(sink);
        createContainment(job->storey, contained);
    }
    // Storeys without a single element are no model to hand on: nothing is written then.
    bool anyElement = false;
    for (const auto& job : jobs)
        for (const auto& elements : job->memberElements)
            anyElement = anyElement || !elements.empty();
    const bool nothing = !jobs.empty() && !anyElement && cancelled == 0 && result == 0;
    bool written = false;
    if (!nothing && cancelled == 0 && result == 0)
        written = writeFile(filePath);
    if (nothing) {
        consolePrint("所选楼层没有可导出的构件，未导出IFC文件。", kConsoleHint, "FF000000");
        lastResult = -2;
    } else if (!written) {
        consolePrint("IFC文件写入失败，请检查磁盘空间或写入权限。", kConsoleError, "FF000000");
        lastResult = -1;
    } else {
        lastResult = 0;
        const std::string target = toUtf8(filePath);
        const std::string program = viewerProgram();
        const std::string folder = viewerFolder();
        bool viewer = false;
        if (!folder.empty()) {
            boost::system::error_code ec;
            const boost::filesystem::path copy = boost::filesystem::path(folder) / "tmpifc.ifc";
            boost::filesystem::copy_file(target, copy, boost::filesystem::copy_options::overwrite_existing, ec);
            if (!ec && !program.empty()) {
                const boost::filesystem::path programPath = boost::filesystem::path(program).is_absolute()
                                                                ? boost::filesystem::path(program)
                                                                : boost::filesystem::path(folder) / program;
                if (boost::filesystem::is_regular_file(programPath, ec))
                    viewer = os::startDetachedIn(programPath.generic_string(), {"tmpifc.ifc"}, folder);
            }
        }
        std::string message = viewer ? "导出成功，请在ifc查看器中查看结果，导出文件文件保存在 " : "导出成功，导出文件文件保存在 ";
        std::string generic = target;
        std::replace(generic.begin(), generic.end(), '\\', '/');
        consolePrint(message + generic, kConsoleSuccess, "FF000000");
        if (const int undecided = undecidedBodies.load())
            consolePrint("有 " + std::to_string(undecided) + " 个构件的实体不封闭或没有体积，无法判定其内外方向，已按原样导出。",
                         kConsoleHint, "FF000000");
    }
    const bool wasBusy = busy;
    reset();
    if (wasBusy) {
        if (leaveBusyHook)
            leaveBusyHook();
        if (ObjectManager* manager = ObjectManager::getSingletonPtr())
            manager->finishRun();
    }
}

void IFC_IO::releaseMemberEntities()
{
    // A storey's containment relation names every element of its members: it lets go of them
    // first, so that each member's entities are held by the member's own lists only (and by
    // nothing of another member) and are freed, whole, where those lists are cleared.
    std::vector<std::pair<IfcEntityList*, std::vector<std::shared_ptr<IfcProduct>>*>> members;
    size_t count = 0;
    for (const auto& job : jobs) {
        for (const auto& entity : job->closing)
            if (auto* relation = dynamic_cast<IfcRelContainedInSpatialStructure*>(entity.get()))
                relation->m_RelatedElements.clear();
        for (size_t k = 0; k < job->memberEntities.size(); ++k) {
            members.emplace_back(&job->memberEntities[k], &job->memberElements[k]);
            count += job->memberEntities[k].size();
        }
    }
    std::atomic<size_t> next{0};
    const auto work = [&members, &next] {
        for (size_t k; (k = next.fetch_add(1)) < members.size();) {
            members[k].second->clear();
            members[k].first->clear();
        }
    };
    const size_t threadCount = std::min(
        {size_t(std::max(1, stepWorkers)), members.size(), count / std::max<size_t>(1, entitiesPerReleaseThread) + 1});
    std::vector<std::thread> threads;
    for (size_t t = 1; t < threadCount; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
}

void IFC_IO::reset()
{
    releaseMemberEntities();
    entities.clear();
    jobs.clear();
    building.reset();
    context.reset();
    ownerHistory.reset();
    buildingPlacement.reset();
    filePath.clear();
    busy = false;
    undecidedBodies = 0;
}

}  // namespace zel
