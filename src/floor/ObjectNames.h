// Object names as drawings, tables and labels show them: the floor layer's numbering prefix, the
// object's own name or number and the suffix; the edit form of name labels, where "*" stands
// for the "[]" separators; and the caption of lifting parts.
#pragma once

#include <cstdint>
#include <string>

namespace zel {

class RingRebarProperty;

class BaseObject;
class EventMaintainer;
class FloorLayer;
class TextElement;

// Trims blanks and tabs at both ends; marks the label dirty when the name changes.
void setObjectName(BaseObject& object, const std::string& text);
// The name, or the decimal number when the name is empty.
std::string objectName(const BaseObject& object);
// -2 for a name that is not a positive whole number; the stored number for an empty name.
int64_t objectNumber(const BaseObject& object);
void setMouldName(BaseObject& object, const std::string& text);
std::string makeQualifiedName(BaseObject& object, bool withSeparators);
// The same for an object known to stand on floor, written into out (its buffer reused): for
// passes over many objects of one floor.
void makeQualifiedNameOnFloor(const FloorLayer& floor, const BaseObject& object, bool withSeparators,
                              std::string& out);

std::string toLabelEditForm(const std::string& text);
std::string fromLabelEditForm(const std::string& text);

// A committed name-label text split into prefix, name and suffix.
struct LabelEdit {
    std::string prefix, name, suffix;
};
LabelEdit splitLabelEdit(const std::string& text);

// What a committed name-label edit changed: the object's name, its floor's affixes for its kind,
// or its verbatim switch. Returns the label's new text; an ignored edit returns the text as given.
std::string applyNameLabelEdit(BaseObject& object, const std::string& text);

// Label edit handlers of an object's name label (element 0) and second line (element 1, the
// mould name). Editing started: the label shows its edit form. A committed name edit goes
// through applyNameLabelEdit and the values it changed (name, verbatim switch, the floor's
// affixes for the object) are recorded for undo as one group; a committed second line sets
// the mould name, undoably. Both do nothing while the object rebuilds its labels.
void onNameLabelEditStarted(TextElement& label);
void onNameLabelEdited(BaseObject& object, TextElement& label);
void onMouldLabelEdited(BaseObject& object, TextElement& label);
// Bind the handlers above through the batch that maintains the elements: events 3 and 2 of
// the name label, event 3 of the second line. The object is held weakly.
void bindNameLabelHandlers(BaseObject& object, EventMaintainer& maintainer, TextElement& nameLabel);
void bindSecondLineHandler(BaseObject& object, EventMaintainer& maintainer, TextElement& secondLine);
// The check-mark marker's handlers: editing started offers the check-mark kinds, an ended edit
// with a chosen entry shows that kind's boxes.
void bindCheckMarkerHandlers(BaseObject& object, EventMaintainer& maintainer, TextElement& marker);

// "直径<d>，承载力<capacity>KN" of a lifting bar of that radius in metres.
std::string liftingBarLabel(float radius);
// The lifting part's label: the anchor's catalogue name for a lifting nail (type 3), else
// liftingBarLabel of the ring bar.
std::string liftingPartLabel(const RingRebarProperty& ring);

}  // namespace zel
