#include "model/BaseObjectServices.h"

#include "foundation/Loader.h"

namespace zel {

namespace {

std::unique_ptr<BaseObjectServices>& installed()
{
    static std::unique_ptr<BaseObjectServices> services;
    return services;
}

}  // namespace

// Without the services the bytes of a drawing or a sheet result cannot be skipped: the record
// fails as a damaged one would.
std::shared_ptr<StrReferenceGraph> BaseObjectServices::loadReferenceGraph(Loader&, int32_t)
{
    throw LoaderError();
}

void BaseObjectServices::loadSheetResult(TabPhaseResoult&, Loader&, int32_t) { throw LoaderError(); }

BaseObjectServices& baseObjectServices()
{
    static BaseObjectServices defaults;
    BaseObjectServices* services = installed().get();
    return services ? *services : defaults;
}

void setBaseObjectServices(std::unique_ptr<BaseObjectServices> services) { installed() = std::move(services); }

bool baseObjectServicesInstalled() { return installed() != nullptr; }

}  // namespace zel
