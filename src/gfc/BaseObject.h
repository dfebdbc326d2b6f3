// The root of the GFC building model's objects: one object per entity of a GFC file, linked into
// trees by the file's relations and references (children) and voids (openings).
#pragma once

#include <memory>
#include <string>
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

// One walk over the object graph (setLevel, dump): each object is entered once, and the walk
// goes at most kMaxDepth deep, so reference cycles and long reference chains of a broken or
// crafted file end instead of exhausting the stack. Marks live in the objects: no set to fill.
class GfcVisited {
public:
    static constexpr int kMaxDepth = 2000;
    GfcVisited();
    // Entered while it lives; false when the object was entered before in this walk or the walk
    // is at its depth limit.
    class Entry {
    public:
        Entry(GfcVisited& walk, const BaseObject& object);
        ~Entry()
        {
            if (entered_)
                --walk_.depth_;
        }
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        explicit operator bool() const { return entered_; }

    private:
        GfcVisited& walk_;
        bool entered_;
    };
    // Starts a new part of the walk: it still enters each object once, but tells an object met
    // again from an earlier part (metEarlierPart) from one met again within this part.
    void beginPart();
    bool metEarlierPart() const { return metEarlier_; }
    // An object lay beyond the depth limit.
    bool reachedDepthLimit() const { return limited_; }

private:
    unsigned id_ = 0;
    unsigned first_ = 0;  // the number of the walk's first part; its parts are first_ .. id_
    int depth_ = 0;
    bool metEarlier_ = false;
    bool limited_ = false;
};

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

private:
    friend class GfcVisited;
    mutable unsigned walkMark_ = 0;

protected:
    // The parts of dump and setLevel that subclasses with typed lists extend; the caller has
    // entered the object in the walk.
    void dumpHead(std::u16string& out, int indent, int flags) const;
    void dumpOwnLists(std::u16string& out, int indent, GfcVisited& visited);
    static void dumpClose(std::u16string& out, int flags);
    void setLevelOwn(int level, GfcVisited& visited);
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
