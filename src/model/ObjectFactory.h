// Making model objects from their type flags. The makers are registered by one function called
// at start-up (registerObjectMakers, app/ObjectMakers.h), never by static objects.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace zel {

class BaseObject;

using ObjectMaker = std::function<std::shared_ptr<BaseObject>()>;

// A new, empty, shared-owned object of the class registered for exactly that flag; an empty
// pointer for any other value (several bits, unknown bits, kinds their owners make directly).
std::shared_ptr<BaseObject> makeObjectByType(uint32_t typeFlag);

// Registers (or replaces) the maker of a flag; returns false for a flag with more or fewer than
// one bit.
bool registerObjectMaker(uint32_t typeFlag, ObjectMaker maker);
// The maker registered for the flag (empty when none), so that a stand-in registered for a while
// can hand the kind back.
ObjectMaker registeredObjectMaker(uint32_t typeFlag);

}  // namespace zel
