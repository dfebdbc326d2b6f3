#include "commands/Command_SearchBoundery.h"

#include <set>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "commands/DrawingFloor.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/OutlineCleanup.h"
#include "geometry/PlaneClassification.h"
#include "geometry/cgal/SegmentArrangement.h"
#include "model/BaseObject.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

constexpr uint32_t kBoundaryPointCapture = 0x400, kBoundaryOrtho = 0x800;
constexpr double kMergeAngle = 0.008726535;  // half a degree
constexpr double kMergeDistance = 0.001;
constexpr float kLengthening = 0.02f;
constexpr float kCollinearTolerance = 4e-5f;

bool isBoundaryRecordKind(int32_t kind)
{
    return kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 8;
}

// The record an object of the floor stands for: its own, or for a wall part or slab panel the
// one of its owner.
SearchResult* boundaryRecordOf(const BaseObject& object)
{
    if (SearchResult* own = object.getSearchResult())
        return own;
    const uint32_t flag = object.getTypeFlag();
    if (flag == 0x1000 || flag == 0x100000)
        if (auto owner = object.getOwner().lock())
            return owner->getSearchResult();
    return nullptr;
}

void collectFloorObjects(const BaseObject& node, std::vector<const BaseObject*>& out)
{
    for (const auto& child : node.getChildren()) {
        if (!child || child->isRemoved())
            continue;
        out.push_back(child.get());
        collectFloorObjects(*child, out);
    }
}

}  // namespace

Command_SearchBoundery::Command_SearchBoundery()
{
    keyword = "SearchBoundery";
    title = "搜索闭合区域(只针对当前屏幕中的构件搜索边界，忽略底图)";
    prompts = {"请选择点  "};
}

bool Command_SearchBoundery::phaseAllowsRun() const
{
    CommandHost* host = commandHost();
    const int phase = host ? host->workPhase() : 0;
    bool phaseOk = false;
    for (int allowed : allowedPhases)
        phaseOk = phaseOk || allowed == phase;
    if (phaseOk && currentFloorLayer())
        return true;
    std::string text = "请切换到模型阶段";
    for (size_t i = 1; i < allowedPhases.size(); ++i)
        if (allowedPhases[i] == 1)
            text += "/识别(搜索)完成阶段";
    text += "，并确保在相应楼层的时候进行此操作。";
    consolePrint(text, kConsoleHint, kConsoleBlack);
    return false;
}

void Command_SearchBoundery::suspendSnapping()
{
    CommandHost* host = commandHost();
    if (!host)
        return;
    const uint32_t flags = host->snapFlags();
    savedPointCapture = (flags & kBoundaryPointCapture) != 0;
    savedOrtho = (flags & kBoundaryOrtho) != 0;
    snappingSuspended = true;
    if (savedPointCapture) {
        host->setSnapFlags(host->snapFlags() & ~kBoundaryPointCapture);
        if ((flags & 0x300) == 0)
            host->clearCaptureList();
        host->appendPrompt(std::string("  < 抓点 ： ") + "关闭 >  ");
    }
    if (savedOrtho) {
        host->setSnapFlags(host->snapFlags() & ~kBoundaryOrtho);
        if ((flags & 0x300) == 0)
            host->clearCaptureList();
        host->appendPrompt(std::string("  < 正交 ： ") + "关 >  ");
    }
}

void Command_SearchBoundery::restoreSnapping()
{
    CommandHost* host = commandHost();
    if (!host || !snappingSuspended)
        return;
    snappingSuspended = false;
    const uint32_t flags = host->snapFlags();
    if (((flags & kBoundaryPointCapture) != 0) != savedPointCapture) {
        host->setSnapFlags(savedPointCapture ? host->snapFlags() | kBoundaryPointCapture : host->snapFlags() & ~kBoundaryPointCapture);
        host->appendPrompt(savedPointCapture ? "  < 抓点 ： 开启 >  " : "  < 抓点 ： 关闭 >  ");
    }
    if (((flags & kBoundaryOrtho) != 0) != savedOrtho) {
        host->setSnapFlags(savedOrtho ? host->snapFlags() | kBoundaryOrtho : host->snapFlags() & ~kBoundaryOrtho);
        host->appendPrompt(savedOrtho ? "  < 正交 ： 开 >  " : "  < 正交 ： 关 >  ");
    }
}

void Command_SearchBoundery::onInput(const std::string& /*text*/)
{
    if (!phaseAllowsRun()) {
        cancel();
        return;
    }
    if (step != -1)
        return;
    suspendSnapping();
    nextStep();
}

void Command_SearchBoundery::prepareStep()
{
    if (CommandHost* host = commandHost())
        host->enterPointPick();
}

void Command_SearchBoundery::onClick()
{
    if (step != 0)
        return;
    CommandHost* host = commandHost();
    const VORN::Vector3 cursor = host ? host->cursorPoint() : VORN::Vector3(0, 0, 0);
    searchBoundaries({VORN::Vector2(cursor.x, cursor.z)});
    if (!boundaries.empty())
        nextStep();
}

void Command_SearchBoundery::end(bool completed)
{
    restoreSnapping();
    Command_Base::end(completed);
}

void Command_SearchBoundery::searchBoundaries(const std::vector<VORN::Vector2>& seeds)
{
    boundaries.clear();
    FloorLayer* floor = currentFloorLayer();
    CommandHost* host = commandHost();
    if (floor) {
        // Records hold their outlines in the floor's frame; seeds and results are world plan points.
        const VORN::Vector3 origin = floor->getPosition();
        const VORN::Quaternion turn = floor->getOrientation();
        const VORN::Quaternion back = turn.Inverse();
        auto toWorld = [&](const VORN::Vector3& local) { return origin + turn * local; };

        std::vector<const BaseObject*> objects;
        collectFloorObjects(*floor, objects);
        std::set<const SearchResult*> visitedSet;
        std::vector<const SearchResult*> visited;
        SegmentProcessor segments;
        for (const BaseObject* object : objects) {
            const SearchResult* record = boundaryRecordOf(*object);
            if (!record || record->hidden || !isBoundaryRecordKind(record->kind) || !visitedSet.insert(record).second)
                continue;
            visited.push_back(record);
            const auto& outline = record->outline();
            const size_t n = outline.size();
            for (size_t i = 0; i < n; ++i) {
                const VORN::Vector3 a = toWorld(outline[(i + n - 1) % n]);
                const VORN::Vector3 b = toWorld(outline[i]);
                if (host && host->isOutsideView(a) && host->isOutsideView(b))
                    continue;
                segments.addSegment(a.x, a.z, b.x, b.z, 0);
            }
        }
        segments.mergeCollinear(static_cast<float>(kMergeAngle), static_cast<float>(kMergeDistance));
        segments.extendEnds(kLengthening);

        cgal::SegmentArrangement arrangement;
        for (const auto& s : segments.planSegments())
            arrangement.insertSegment({s.a.x, s.a.y}, {s.b.x, s.b.y});

        for (const VORN::Vector2& seed : seeds) {
            const VORN::Vector3 local = back * (VORN::Vector3(seed.x, 0, seed.y) - origin);
            bool insideMember = false;
            for (const SearchResult* record : visited)
                if (record->containsPoint(VORN::Vector2(local.x, local.z))) {
                    insideMember = true;
                    break;
                }
            if (insideMember)
                continue;
            bool found = false;
            for (const auto& boundary : boundaries) {
                VORN::FastArray<VORN::Vector2> polygon;
                for (const auto& p : boundary)
                    polygon.push_back(p);
                if (classifyPointToPolygon2D(seed, polygon) != -1) {
                    found = true;
                    break;
                }
            }
            if (found)
                continue;
            const auto& loops = arrangement.faceLoopsAt({seed.x, seed.y});
            if (loops.empty() || static_cast<int>(loops.size()) != requiredCycleCount)
                continue;
            for (auto loop : loops) {
                // Lengthened ends that reach into the bay leave spikes in its loop.
                cgal::SegmentArrangement::removeAntennas(loop);
                VORN::FastArray<VORN::Vector2> points;
                for (const auto& p : loop)
                    points.push_back(VORN::Vector2(static_cast<float>(p.x), static_cast<float>(p.y)));
                removeCollinearPoints2D(points, kCollinearTolerance);
                if (points.size() < 4)
                    continue;
                boundaries.emplace_back(points.begin(), points.end());
            }
        }
    }
    const std::string count = std::to_string(boundaries.size());
    if (boundaries.empty())
        consolePrint("共搜索到 " + count + " 个符合要求的边界" + "，请重新尝试", kConsoleError, kConsoleBlack);
    else
        consolePrint("共搜索到 " + count + " 个符合要求的边界", kConsoleHint, kConsoleBlack);
}

}  // namespace zel
