#include "rebar/BarOwnerServices.h"

namespace zel {

namespace {

// Set at start-up, before any worker reads it; read without a lock.
std::shared_ptr<BarOwnerServices> gBarOwnerServices;

}  // namespace

BarOwnerServices& barOwnerServices()
{
    static BarOwnerServices defaults;
    return gBarOwnerServices ? *gBarOwnerServices : defaults;
}

void setBarOwnerServices(std::shared_ptr<BarOwnerServices> services) { gBarOwnerServices = std::move(services); }

bool barOwnerServicesInstalled() { return gBarOwnerServices != nullptr; }

}  // namespace zel
