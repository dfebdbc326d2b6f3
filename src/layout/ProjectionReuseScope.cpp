/*
 * Keeps projection results in the innermost live scope of a thread and hands out separate copies.
 * The scopes form a stack through innermost and outer_, so they must end on their own thread in
 * reverse order of creation.
 */
#include "layout/ProjectionReuseScope.h"

#include "rebar/RebarBatch.h"

namespace zel {

namespace {

thread_local ProjectionReuseScope* innermost = nullptr;

// A plain copy would share both parts, and a later change by the caller would reach the kept
// entry.
ProjectionResult copyOf(const ProjectionResult& r)
{
    ProjectionResult out;
    out.segments = r.segments ? std::make_shared<std::vector<TaggedPoint>>(*r.segments) : nullptr;
    out.sections = r.sections ? std::make_shared<SectionData>(*r.sections) : nullptr;
    return out;
}

}  // namespace

thread_local bool ProjectionReuseScope::offOnThisThread = false;

ProjectionReuseScope::ProjectionReuseScope() : outer_(innermost) { innermost = this; }

ProjectionReuseScope::~ProjectionReuseScope() { innermost = outer_; }

ProjectionReuseScope* ProjectionReuseScope::active() { return offOnThisThread ? nullptr : innermost; }

bool ProjectionReuseScope::find(const RebarBatch& batch, const std::vector<uint32_t>& key,
                                ProjectionResult& out) const
{
    for (const Entry& e : entries_) {
        if (e.batch != &batch || e.key != key)
            continue;
        // The same address may hold another group by now.
        const std::shared_ptr<const BaseObject> owner = e.owner.lock();
        if (owner.get() != static_cast<const BaseObject*>(&batch))
            continue;
        out = copyOf(e.result);
        return true;
    }
    return false;
}

void ProjectionReuseScope::keep(const RebarBatch& batch, std::vector<uint32_t> key, const ProjectionResult& result)
{
    std::weak_ptr<const BaseObject> owner = batch.weak_from_this();
    if (owner.expired())
        return;
    // Leaves one entry per address and key; this also drops an entry whose former owner lived at
    // the same address.
    std::erase_if(entries_, [&](const Entry& e) { return e.batch == &batch && e.key == key; });
    entries_.push_back({std::move(owner), &batch, std::move(key), copyOf(result)});
}

}  // namespace zel
