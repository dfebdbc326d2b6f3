// The root of the GFC building model's objects: one object per entity of a GFC file, linked into
// trees by the file's relations and references (children) and voids (openings).
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace gfc::engine {
class CEntity;
}

namespace zel::GFCIO {

// Class numbers of the model's objects (makeGfcObject creates the class of a kind).
enum GfcKind : int {
    kBaseObject = 0,
    kPlateRbSetting = 1,
    kElement = 2,
    kElevation = 3,
    kGridDot = 4,
    kPlate = 5,
    kSlabJoint = 6,
    kSlabHole = 7,
    kCableBox = 8,
    kWaterStop = 9,
    kBeam = 10,
    kColumn = 11,
    kWall = 12,
    kStair = 13,
    kFloor = 14,
    kBuilding = 15,
};

// "GFCIO::Beam" for kBeam.
const char16_t* gfcKindName(int kind);

class BaseObject;
using GfcVisited = std::unordered_set<const BaseObject*>;

class BaseObject {
public:
    BaseObject(std::shared_ptr<gfc::engine::CEntity> entity, int kind = kBaseObject);
    virtual ~BaseObject();
    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;

    // Debug text of the subtree: a new line; with flags & 1 the indent, "{", the class name;
    // the entity line ("#12 GfcElement  ID:abc  ..."); openings and children with indent + 1
    // and flags 3; with flags & 2 "}". An object met twice in one dump (a reference cycle of a
    // broken file) is written once, without its subtree.
    // `visited` is the walk's own set (null from outside callers).
    virtual void dump(std::u16string& out, int indent, int flags, GfcVisited* visited = nullptr);
    // Sets the level, and level + 1 on each child, then each opening, recursively; each object
    // once per call, so reference cycles end.
    virtual void setLevel(int level, GfcVisited* visited = nullptr);
    virtual void organise() {}

    // No duplicates: a second addition changes nothing (the level stays the first one's).
    void addChild(BaseObject* object);
    void addOpening(BaseObject* object);

    int kind = kBaseObject;
    int level = 0;
    std::vector<BaseObject*> children;
    std::vector<BaseObject*> openings;
    std::shared_ptr<gfc::engine::CEntity> entity;

protected:
    // The parts of dump and setLevel that subclasses with typed lists extend: each returns
    // whether the object was met for the first time in this walk (its lists are then due).
    bool dumpOpen(std::u16string& out, int indent, int flags, GfcVisited& visited);
    static void dumpClose(std::u16string& out, int flags);
    bool setLevelOwn(int level, GfcVisited& visited);
    template <class T>
    static void dumpTyped(std::u16string& out, const std::vector<T*>& list, int indent, GfcVisited& visited)
    {
        for (T* object : list)
            object->dump(out, indent + 1, 3, &visited);
    }
    template <class T>
    static void setLevelTyped(const std::vector<T*>& list, int level, GfcVisited& visited)
    {
        for (T* object : list)
            object->setLevel(level, &visited);
    }
};

// Appends the entity line of dump: "#n Class  name:value  ...".
void dumpEntityLine(std::u16string& out, const gfc::engine::CEntity& entity);

}  // namespace zel::GFCIO
