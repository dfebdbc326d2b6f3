// Lookups in the GFC building model being read: objects by entity number (through
// currentGfcObjects), descendants of a class below an object, and property entries and values.
#pragma once

#include "gfc/BaseObject.h"
#include "gfc/GfcClasses.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zel {

// The object of an entity number, or null (no model, no such number).
GFCIO::BaseObject* findGfcObject(int number);

// The entity of that number as class T, or null when absent or of another class.
template <class T>
const T* lookupGfcEntity(int number)
{
    GFCIO::BaseObject* object = findGfcObject(number);
    return object ? gfc::classes::x3::entity_cast<T>(object->entity.get()) : nullptr;
}

const gfc::classes::x3::GfcVector3d* getVector3d(int number);
const gfc::classes::x3::GfcSection* getSection(int number);
const gfc::classes::x3::GfcCoordinates3d* getCoordinates3d(int number);
const gfc::classes::x3::GfcCurve2d* getCurve2d(int number);
const gfc::classes::x3::GfcLine3d* getLine3d(int number);

// The first object, depth first (the object at depth 0, each child's subtree before the next
// child, then the openings), whose depth lies in [lowest, highest] and whose entity is of the
// class; never below highest.
GFCIO::BaseObject* findDescendantObject(GFCIO::BaseObject* object, gfc::classes::x3::ClassId cls, int lowest,
                                        int highest);

template <class T>
struct GfcFound {
    GFCIO::BaseObject* object = nullptr;
    const T* entity = nullptr;
    explicit operator bool() const { return object != nullptr; }
};

template <class T>
GfcFound<T> findDescendant(GFCIO::BaseObject* object, int lowest, int highest)
{
    GFCIO::BaseObject* found = findDescendantObject(object, T::kClassId, lowest, highest);
    if (!found)
        return {};
    return {found, static_cast<const T*>(found->entity.get())};
}

// The first hit over depth windows tried in order, e.g. {{0, 1}, {1, 2}}.
template <class T>
GfcFound<T> findDescendant(GFCIO::BaseObject* object, std::initializer_list<std::pair<int, int>> windows)
{
    for (const auto& [lowest, highest] : windows)
        if (GfcFound<T> found = findDescendant<T>(object, lowest, highest))
            return found;
    return {};
}

// The first child of owner whose entity has a property named attribute whose value is the
// string value (exact comparison); null when none.
GFCIO::BaseObject* findPropertyEntry(const GFCIO::BaseObject* owner, std::u16string_view attribute,
                                     std::u16string_view value);

// The children of owner by the string values of their properties named attribute, read once:
// find(value) gives findPropertyEntry(owner, attribute, value) for as long as owner's children
// and their entities stay as they were (an object's readers look up a dozen codes in one set).
class GfcPropertyEntries {
public:
    GfcPropertyEntries(const GFCIO::BaseObject* owner, std::u16string_view attribute);
    GFCIO::BaseObject* find(std::u16string_view value) const;

private:
    struct Entry {
        GFCIO::BaseObject* child;
        std::string_view text;  // UTF-8, in the entity's store
    };
    std::vector<Entry> entries_;  // in the order of the children and their properties
};

// The first property of the object's entity with that name and a value of the getter's type;
// 0, empty, 0.0 or false when there is none.
int getIntProperty(const GFCIO::BaseObject* object, std::u16string_view name);
std::u16string getStringProperty(const GFCIO::BaseObject* object, std::u16string_view name);
double getDoubleProperty(const GFCIO::BaseObject* object, std::u16string_view name);
bool getBoolProperty(const GFCIO::BaseObject* object, std::u16string_view name);

}  // namespace zel
