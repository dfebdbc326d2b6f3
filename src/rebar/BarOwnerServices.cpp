#include "rebar/BarOwnerServices.h"

namespace zel {

namespace {

// Set at start-up, before any worker reads it; read without a lock.
std::shared_ptr<BarOwnerServices> gServices;

}  // namespace

BarOwnerServices& barOwnerServices()
{
    static BarOwnerServices defaults;
    return gServices ? *gServices : defaults;
}

void setBarOwnerServices(std::shared_ptr<BarOwnerServices> services) { gServices = std::move(services); }

bool barOwnerServicesInstalled() { return gServices != nullptr; }

}  // namespace zel
