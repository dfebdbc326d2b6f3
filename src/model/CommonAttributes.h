// The attributes any two model objects share, copied from one to the other: colours, display
// and option words, bounding box, name and transform. The copy gets no number.
#pragma once

namespace zel {

class BaseObject;

void copyCommonAttributes(BaseObject& target, const BaseObject& source);

}  // namespace zel
