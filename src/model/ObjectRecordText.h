// The state text of a model object: its record as bytes, used by undo records to remember and
// restore an object's whole state.
#pragma once

#include <string>

namespace zel {

class BaseObject;

// A varint 0 and then the object's record (its save), as bytes.
std::string saveObjectToString(const BaseObject& object);
// Reads the leading flag and then the object's record at the current version; LoaderError
// when the text is short or damaged.
void loadObjectFromString(BaseObject& object, const std::string& text);

}  // namespace zel
