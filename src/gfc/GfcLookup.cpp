/*
 * Answers questions about the GFC model currently set in currentGfcObjects and currentGfcIndex:
 * which object has a number, which descendant is of a class, and what value a named property has.
 * Number lookups go through these two globals, so they depend on a model being alive; the tree
 * search and the property readers work only on the object they are given. Results are plain
 * pointers into the model and must not be used after it is destroyed. Missing objects and
 * properties give null or a default value instead of an error.
 */
#include "gfc/GfcLookup.h"

#include "foundation/Utf8Text.h"
#include "gfc/GfcModel.h"

#include <algorithm>

namespace zel {

using namespace gfc::classes::x3;
using gfc::engine::CPropValue;

GFCIO::BaseObject* findGfcObject(int number)
{
    if (!currentGfcObjects)
        return nullptr;
    // When the index is filled it alone decides, and the map is not tried afterwards. The position
    // in the vector is the entity number: with 500 slots, number 499 is the last that can be found
    // and 500 gives null.
    if (currentGfcIndex && !currentGfcIndex->empty())
        return number >= 0 && static_cast<std::size_t>(number) < currentGfcIndex->size()
                   ? (*currentGfcIndex)[static_cast<std::size_t>(number)]
                   : nullptr;
    const auto it = currentGfcObjects->find(number);
    return it == currentGfcObjects->end() ? nullptr : it->second.get();
}

const GfcVector3d* getVector3d(int number) { return lookupGfcEntity<GfcVector3d>(number); }
const GfcSection* getSection(int number) { return lookupGfcEntity<GfcSection>(number); }
const GfcCoordinates3d* getCoordinates3d(int number) { return lookupGfcEntity<GfcCoordinates3d>(number); }
const GfcCurve2d* getCurve2d(int number) { return lookupGfcEntity<GfcCurve2d>(number); }
const GfcLine3d* getLine3d(int number) { return lookupGfcEntity<GfcLine3d>(number); }

namespace {

// Expects a non-null object, and the child and opening lists must hold no nulls. With lowest 1 and
// highest 2 the start object is not tested, its children and grandchildren are, and nothing deeper
// is visited.
GFCIO::BaseObject* search(GFCIO::BaseObject* object, std::uint16_t cls, int depth, int lowest, int highest)
{
    if (depth >= lowest && depth <= highest && object->entity && object->entity->isKindOf(cls))
        return object;
    // Stops before descending, which also bounds the recursion to highest levels.
    if (depth >= highest)
        return nullptr;
    for (GFCIO::BaseObject* child : object->children)
        if (GFCIO::BaseObject* found = search(child, cls, depth + 1, lowest, highest))
            return found;
    // An opening counts as one level deeper, just like a child.
    for (GFCIO::BaseObject* opening : object->openings)
        if (GFCIO::BaseObject* found = search(opening, cls, depth + 1, lowest, highest))
            return found;
    return nullptr;
}

// The value of the first property of that name whose value is of kind T.
template <class T>
std::optional<T> firstProperty(const GFCIO::BaseObject* object, std::u16string_view name)
{
    if (!object || !object->entity)
        return std::nullopt;
    const auto& e = *object->entity;
    for (int i = 0; i < e.getPropCount(); ++i) {
        const gfc::engine::CProperty prop = e.getProps(i);
        if (prop.name() != name)
            continue;
        // A property with the right name but another value type does not end the search. If a name
        // occurs first with a string and then with an integer, getIntProperty returns the integer.
        if (auto v = prop.value().as<T>())
            return v;
    }
    return std::nullopt;
}

}  // namespace

GFCIO::BaseObject* findDescendantObject(GFCIO::BaseObject* object, ClassId cls, int lowest, int highest)
{
    if (!object)
        return nullptr;
    return search(object, static_cast<std::uint16_t>(cls), 0, lowest, highest);
}

namespace {

// The value as the store keeps texts. Codes are ASCII: they need no conversion through the
// code-page library on every lookup.
std::string storedText(std::u16string_view value)
{
    // Each UTF-16 unit below 0x80 is exactly one equal byte in UTF-8, so narrowing the units loses
    // nothing.
    if (std::all_of(value.begin(), value.end(), [](char16_t c) { return c < 0x80; }))
        return std::string(value.begin(), value.end());
    return toUtf8(value);
}

// Runs f(child, text) for each property named attribute with a string value, children in order
// and each child's properties in order, until f returns true.
template <class F>
void forEachNamedString(const GFCIO::BaseObject* owner, std::u16string_view attribute, F&& f)
{
    for (GFCIO::BaseObject* child : owner->children) {
        if (!child->entity)
            continue;
        const auto& e = *child->entity;
        for (int i = 0; i < e.getPropCount(); ++i) {
            const gfc::engine::CProperty prop = e.getProps(i);
            if (prop.name() != attribute)
                continue;
            // The return leaves both loops, so no further child is read once f has accepted a
            // text.
            if (auto s = prop.value().as<gfc::engine::CStringValue>(); s && f(child, s->utf8()))
                return;
        }
    }
}

}  // namespace

GFCIO::BaseObject* findPropertyEntry(const GFCIO::BaseObject* owner, std::u16string_view attribute,
                                     std::u16string_view value)
{
    if (!owner)
        return nullptr;
    // Converted once before the walk, so each comparison is a plain byte comparison with the
    // stored text.
    const std::string wanted = storedText(value);
    GFCIO::BaseObject* found = nullptr;
    forEachNamedString(owner, attribute, [&](GFCIO::BaseObject* child, std::string_view text) {
        if (text != wanted)
            return false;
        found = child;
        return true;
    });
    return found;
}

GfcPropertyEntries::GfcPropertyEntries(const GFCIO::BaseObject* owner, std::u16string_view attribute)
{
    if (!owner)
        return;
    // One entry per child is only an estimate: a child with two matching properties adds two
    // entries, and one without a match adds none.
    entries_.reserve(owner->children.size());
    forEachNamedString(owner, attribute, [&](GFCIO::BaseObject* child, std::string_view text) {
        entries_.push_back({child, text});
        // Returning false keeps the walk going, so every match is collected in walk order. As find
        // takes the first equal entry, it picks the same child as findPropertyEntry.
        return false;
    });
}

GFCIO::BaseObject* GfcPropertyEntries::find(std::u16string_view value) const
{
    if (entries_.empty())
        return nullptr;
    // Compares without building a string. The lengths must agree as well, so A1 does not match a
    // stored A12. The cast to unsigned char keeps bytes of multi-byte characters at 128 or above,
    // where they cannot equal an ASCII unit.
    if (std::all_of(value.begin(), value.end(), [](char16_t c) { return c < 0x80; })) {
        // An ASCII value equals a stored text byte for unit.
        for (const Entry& entry : entries_)
            if (std::equal(entry.text.begin(), entry.text.end(), value.begin(), value.end(),
                           [](char a, char16_t b) { return static_cast<unsigned char>(a) == b; }))
                return entry.child;
        return nullptr;
    }
    const std::string wanted = toUtf8(value);
    for (const Entry& entry : entries_)
        if (entry.text == wanted)
            return entry.child;
    return nullptr;
}

// A stored 0 and a missing property look the same to the caller; the string, double and bool
// getters share this trait with their own defaults.
int getIntProperty(const GFCIO::BaseObject* object, std::u16string_view name)
{
    const auto v = firstProperty<gfc::engine::CIntegerValue>(object, name);
    return v ? v->getValue() : 0;
}

std::u16string getStringProperty(const GFCIO::BaseObject* object, std::u16string_view name)
{
    const auto v = firstProperty<gfc::engine::CStringValue>(object, name);
    return v ? v->getValue() : std::u16string();
}

double getDoubleProperty(const GFCIO::BaseObject* object, std::u16string_view name)
{
    const auto v = firstProperty<gfc::engine::CDoubleValue>(object, name);
    return v ? v->getValue() : 0.0;
}

bool getBoolProperty(const GFCIO::BaseObject* object, std::u16string_view name)
{
    const auto v = firstProperty<gfc::engine::CBooleanValue>(object, name);
    return v && v->getValue();
}

}  // namespace zel
