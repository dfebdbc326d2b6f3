#include "model/ObjectManagerServices.h"

#include <thread>

#include "app/GraphicsShell.h"
#include "app/GraphicsSystem.h"
#include "app/ProjectFrontEnd.h"
#include "foundation/DeferredRelease.h"
#include "foundation/LogBase.h"
#include "model/CollisionManager3.h"
#include "model/ObjectRefresh.h"
#include "model/UndoStack.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"
#include "runtime/ThreadTasks.h"
#include "ui/GUI_Main.h"

namespace zel {

void ObjectManagerServices::changeInputSuspension(int delta)
{
    inputSuspension_ += delta;
    if (GraphicsSystem* gs = GraphicsSystem::getSingletonPtr())
        if (GraphicsShell* shell = gs->shell())
            shell->changeEventSuspension(delta);
}

void ObjectManagerServices::clearViewSelection()
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
        main->clearHighlightedObjects();
        main->endIsolation();
        main->clearSelection(nullptr, false, false);
    }
}

void ObjectManagerServices::switchMainWindowPhase(int phase)
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->switchPhase(phase);
}

int ObjectManagerServices::workPhase() const
{
    const GraphicsSystem* gs = GraphicsSystem::getSingletonPtr();
    return gs ? gs->workPhase : 0;
}

void ObjectManagerServices::setWorkPhase(int phase)
{
    if (GraphicsSystem* gs = GraphicsSystem::getSingletonPtr())
        gs->setWorkPhase(phase);
}

void ObjectManagerServices::setGraphicsLoading(bool on)
{
    if (GraphicsSystem* gs = GraphicsSystem::getSingletonPtr())
        gs->busy = on;
}

void ObjectManagerServices::queueDeferred(std::function<void()> call)
{
    if (GraphicsSystem* gs = GraphicsSystem::getSingletonPtr()) {
        gs->queueDeferred(GraphicsSystem::kDeferredA, std::move(call));
        return;
    }
    // Tools without a frame loop finish the load at once.
    call();
}

void ObjectManagerServices::setPickingEnabled(bool on)
{
    CollisionManager3* cm = CollisionManager3::getSingletonPtr();
    if (!cm)
        return;
    if (!on)
        cm->enabled.store(0);
    // Taking and releasing the lock byte: no query or rebuild is still at work afterwards.
    uint8_t expected = 0;
    while (!cm->busy.compare_exchange_weak(expected, 1)) {
        expected = 0;
        std::this_thread::yield();
    }
    cm->busy.store(0);
    if (on)
        cm->enabled.store(1);
}

void ObjectManagerServices::runWave(std::vector<std::function<void()>> jobs)
{
    if (jobs.empty())
        return;
    ThreadPool* pool = ThreadPool::getSingletonPtr();
    if (!pool) {
        for (auto& job : jobs)
            job();
        return;
    }
    // What the jobs let go of on the workers is freed here, on the waiting thread, while it waits
    // and after (shared, so that a job outliving the wait still hands over to a live collector).
    auto retired = std::make_shared<DeferredReleases>();
    auto* group = new ThreadGroupTask_NonePecentNoneEnd(pool);
    for (auto& job : jobs)
        group->addChildTask([job = std::move(job), retired](ThreadTaskBase*) {
            DeferredReleaseScope parked(*retired);
            // What the job has refreshed is queued once, when it ends.
            ObjectRefreshBatch refreshes;
            job();
            return 0;
        });
    group->runAndWait([&retired] { retired->release(); });
    retired->release();
}

void ObjectManagerServices::runGroupThenReport(std::vector<std::function<void()>> jobs, std::function<void()> report)
{
    ThreadPool* pool = ThreadPool::getSingletonPtr();
    if (!pool) {
        for (auto& job : jobs)
            job();
        report();
        return;
    }
    ThreadTaskBase* group =
        pool->createGroupTaskNoPercent([report = std::move(report)](ThreadTaskBase*, int, int) { report(); });
    for (auto& job : jobs)
        group->addChildTask([job = std::move(job)](ThreadTaskBase*) {
            job();
            return 0;
        });
    group->submitChildren(true);
}

void ObjectManagerServices::print(const std::string& text, int level) { consolePrint(text, level, kConsoleBlack); }

void ObjectManagerServices::messageBox(const std::string& title, const std::string& text)
{
    if (GraphicsSystem* gs = GraphicsSystem::getSingletonPtr()) {
        gs->frontEnd().showMessageBox(text, title, ProjectFrontEnd::MessageIcon::Information);
        return;
    }
    consolePrint(text, kConsoleNotice, kConsoleBlack);
}

bool ObjectManagerServices::askYesNo(const std::string& title, const std::string& text)
{
    (void)title, (void)text;
    return false;
}

void ObjectManagerServices::clearUndoLists()
{
    if (UndoStack* undo = UndoStack::getSingletonPtr()) {
        undo->clear();
        undo->clearSecondList();
    }
}

}  // namespace zel
