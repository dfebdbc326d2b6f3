// Where the entities made on the calling thread go: each member task of the IFC export writes
// into lists of its own, which the finish joins in a fixed order, so entity ids never depend on
// the scheduling. Outside a task (the frame, the storeys) entities go to the exporter's list.
#pragma once

#include <memory>
#include <vector>

#include "exchange/IFC_IO.h"

namespace zel {

struct IfcEntitySink {
    IfcEntityList& entities;
    // Elements placed directly in the storey: contained in it by one relation at the finish.
    std::vector<std::shared_ptr<IfcProduct>>& contained;

    static IfcEntitySink* current();
    // Makes the sink the calling thread's for the scope's life.
    class Scope {
    public:
        explicit Scope(IfcEntitySink& sink);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        IfcEntitySink* previous;
    };
};

}  // namespace zel
