// Helpers shared by the beam's body mesh edits and its undo records (private to src/beam).
#pragma once

#include <memory>
#include <string>

namespace zel {

class BaseObject;
class MoveableMesh;
class UndoBase;

// Puts the position into every polygon edge it lies on (inside the edge), so that faces meeting
// there share the vertex; the polygon skipPolygon is left alone.
void splitBeamMeshEdgesAt(MoveableMesh& mesh, int index, int skipPolygon);

// The first record of an edit is pushed and becomes the group (a refused push drops it and leaves
// the slot empty, so the next record is offered in the same way); later records are its children.
void addToBeamUndoGroup(UndoBase*& group, UndoBase* record);

// The object's record as text, holding no more memory than its bytes.
std::string compactStateText(const BaseObject& object);
// A record that puts the object's state text back (undo and redo alike).
UndoBase* objectStateRecord(const std::shared_ptr<BaseObject>& object);

}  // namespace zel
