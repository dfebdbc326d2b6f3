// Base of the program's systems (the graphics system, the network client): a message queue whose
// first construction in the process also fixes the start folder.
#pragma once

#include "runtime/MessageQueueSystem.h"

namespace zel {

class BaseSystem : public MessageQueueSystem {
public:
    BaseSystem();
    ~BaseSystem() override = default;
};

}  // namespace zel
