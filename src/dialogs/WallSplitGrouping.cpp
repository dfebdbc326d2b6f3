/*
 * Turns wall sections into wall groups, on worker threads when a pool is there. makeWallSplitWork
 * clusters the sections and prepares one group per cluster, and startWallGrouping then runs
 * buildWallGroup for each of them. The tasks share the work object but each writes only its own
 * group, so they need no lock among themselves.
 */
#include "dialogs/WallSplitGrouping.h"

#include <utility>

#include "recognition/ElementSection.h"
#include "recognition/LineNetwork.h"
#include "recognition/WallCentreLines.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"

namespace zel {

WallSplitWork::WallSplitWork() = default;
WallSplitWork::~WallSplitWork() = default;

std::shared_ptr<WallSplitWork> makeWallSplitWork(std::vector<ElementSection> sections, uint64_t serial)
{
    auto work = std::make_shared<WallSplitWork>();
    work->serial = serial;
    work->sections = std::move(sections);
    // The clusters refer to sections by pointer, so clustering runs on the vector stored in the
    // work object, after the move.
    work->clusters = groupSectionsByBounds(work->sections);
    work->groups.resize(work->clusters->size());
    return work;
}

void buildWallGroup(const SectionGroup& cluster, GUI_WallSplit::WallGroup& group)
{
    // An empty cluster leaves the group untouched, without sections or lines.
    if (cluster.members.empty())
        return;
    uniteSectionGroup(cluster, group.sections);
    if (!group.sections.empty()) {
        // The first united section collects the segment records of the whole cluster, so this must
        // happen before the centre lines are built from the sections.
        auto& pairs = group.sections.front().pointPairs;
        for (const ElementSection* section : cluster.members)
            pairs.insert(pairs.end(), section->pointPairs.begin(), section->pointPairs.end());
    }
    std::vector<const ElementSection*> sections;
    for (const ElementSection& s : group.sections)
        sections.push_back(&s);
    std::shared_ptr<WallCentreLines> centre = buildWallCentreLines(sections);
    // The network's lines point into the records: the group's handle keeps both.
    group.lines = std::shared_ptr<LineNetwork>(centre, centre->network.get());
}

void startWallGrouping(const std::shared_ptr<WallSplitWork>& work, std::function<void(float)> progress,
                       std::function<void(const std::shared_ptr<WallSplitWork>&)> done)
{
    ThreadPool* pool = ThreadPool::getSingletonPtr();
    // Both callbacks capture by value, as they can run after this function has returned.
    ThreadTaskBase* task = pool ? pool->createGroupTask(
                                      [progress](ThreadTaskBase*, float fraction, const std::string&) {
                                          if (progress)
                                              progress(fraction);
                                      },
                                      [work, done](ThreadTaskBase*, int, int) {
                                          if (done)
                                              done(work);
                                      })
                                : nullptr;
    // In this fallback done runs before the function returns and progress is not called.
    if (!task) {
        for (size_t i = 0; i < work->groups.size(); ++i)
            buildWallGroup((*work->clusters)[i], work->groups[i]);
        if (done)
            done(work);
        return;
    }
    // All children are added before the group is submitted, each holding its own index and a share
    // in the work.
    for (size_t i = 0; i < work->groups.size(); ++i)
        task->addChildTask([work, i](ThreadTaskBase*) {
            buildWallGroup((*work->clusters)[i], work->groups[i]);
            return 0;
        });
    task->submitChildren(true);
}

}  // namespace zel
