// An object manager for tests of building-wide operations: its services are the recording
// stand-ins, its loading steps the plain ones.
#pragma once

#include <memory>

#include "PostLoadTestFakes.h"
#include "model/ObjectManager.h"
#include "model/PostLoad.h"

namespace modeltest {

struct RecordingModel {
    zel::ObjectManager manager;
    std::shared_ptr<RecordingServices> services = std::make_shared<RecordingServices>();

    RecordingModel()
    {
        manager.serviceOverride = services;
        manager.postLoadOverride = std::make_shared<zel::PostLoadSteps>();
    }
};

}  // namespace modeltest
