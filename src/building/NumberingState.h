// The numbering state a component carries beside its number and name: whether numbering may
// touch it, the identity group that identical components share, and whether the numbering
// changed it since its label was last drawn. Kept in the object's property map until the
// components hold them as fields of their own; callers only use these accessors.
#pragma once

#include <cstdint>

namespace zel {

class BaseObject;

// True unless numbering was switched off for the component.
bool numberingEnabled(const BaseObject& object);
void setNumberingEnabled(BaseObject& object, bool value);

// -1 when the component belongs to no identity group yet.
int64_t identityGroup(const BaseObject& object);
void setIdentityGroup(BaseObject& object, int64_t group);

bool numberChanged(const BaseObject& object);
void setNumberChanged(BaseObject& object, bool value);

// The number the component shows: its manual name read as a positive decimal number, -2 for any
// other manual name, else its stored number (-1: none).
int64_t effectiveNumber(const BaseObject& object);

// Not removed and numbering enabled: the components numbering may count or number.
bool takesPartInNumbering(const BaseObject& object);

}  // namespace zel
