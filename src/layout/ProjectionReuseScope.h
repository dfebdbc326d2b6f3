// Bar group projections kept while one drawing view is drawn, and drawn again at another scale:
// nothing a projection reads changes while a view is drawn, so the same group seen through the
// same view with the same options projects the same, and the redraw takes the first result.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "layout/ProjectionResult.h"

namespace zel {

class BaseObject;
class RebarBatch;

// While an object of this class lives, projectMeshView on its thread keeps the results of groups
// projected without a hiding mesh and hands a copy of a kept one to the same call again. A group
// is known by its object (a group that has gone and another made where it was are two groups);
// one not held by a shared pointer is never kept. Scopes nest: the innermost one keeps.
class ProjectionReuseScope {
public:
    ProjectionReuseScope();
    ~ProjectionReuseScope();
    ProjectionReuseScope(const ProjectionReuseScope&) = delete;
    ProjectionReuseScope& operator=(const ProjectionReuseScope&) = delete;

    // The scope of this thread, null outside every scope or when offOnThisThread is set.
    static ProjectionReuseScope* active();
    // Every projection computed, as before the scopes (for comparisons).
    static thread_local bool offOnThisThread;

    // A copy of the result kept for the group under the key, or false.
    bool find(const RebarBatch& batch, const std::vector<uint32_t>& key, ProjectionResult& out) const;
    // Keeps a copy of the result for the group under the key.
    void keep(const RebarBatch& batch, std::vector<uint32_t> key, const ProjectionResult& result);

    size_t reused = 0;  // results handed out again

private:
    struct Entry {
        std::weak_ptr<const BaseObject> owner;
        const RebarBatch* batch = nullptr;
        std::vector<uint32_t> key;
        ProjectionResult result;
    };
    std::vector<Entry> entries_;
    ProjectionReuseScope* outer_ = nullptr;
};

}  // namespace zel
