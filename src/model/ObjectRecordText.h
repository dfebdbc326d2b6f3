// The state text of a model object: its record as bytes, used by undo records to remember and
// restore an object's whole state.
#pragma once

#include <string>

namespace zel {

class BaseObject;

// A varint 0 and then the object's record (its save), as bytes.
std::string saveObjectToString(const BaseObject& object);
// The same bytes as saveObjectToString, for texts that are kept (undo records): written into a
// buffer this thread reuses and copied out at their exact size, so that a run of records is
// written into warm memory and each kept text costs one allocation of its own size.
std::string saveObjectToKeptString(const BaseObject& object);
// Reads the leading flag and then the object's record at the current version; LoaderError
// when the text is short or damaged.
void loadObjectFromString(BaseObject& object, const std::string& text);

}  // namespace zel
