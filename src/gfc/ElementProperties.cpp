// readProperties of the element classes: values looked up by code in the element's property set.
#include "gfc/Element.h"
#include "gfc/ElementKinds.h"
#include "gfc/GfcLookup.h"
#include "gfc/GfcPropertyText.h"

namespace zel::GFCIO {

using namespace gfc::classes::x3;

namespace {

// Null when the element has no property set. The callers test for that before they build Entries,
// and their fields then keep the values they had.
BaseObject* propertySet(BaseObject* object)
{
    return findDescendant<GfcPropertySet>(object, 0, 1).object;
}

// A property set's entries by code ("Code" holds an entry's code).
class Entries {
public:
    // The set is handed to the lookup once, so a method that reads several codes builds one
    // Entries and reuses it. A null result means that the set has no entry of that code.
    explicit Entries(const BaseObject* set) : byCode_(set, u"Code") {}
    BaseObject* operator()(std::u16string_view code) const { return byCode_.find(code); }

private:
    GfcPropertyEntries byCode_;
};

// Sets field from the entry's integer Val when the entry exists and the value is not 0.
void readNonZeroInt(const Entries& entry, std::u16string_view code, int& field)
{
    // A 0 in the file counts as not given: with thickness at 120, an entry "Thickness" of 0 leaves
    // 120 in place.
    if (BaseObject* e = entry(code))
        if (const int v = getIntProperty(e, u"Val"); v != 0)
            field = v;
}

void readDouble(const Entries& entry, std::u16string_view code, double& field)
{
    // Unlike readNonZeroInt, a 0 that is present is taken over. An elevation at level 0 therefore
    // replaces the default -1000 and stays distinct from one without a level.
    if (BaseObject* e = entry(code))
        field = getDoubleProperty(e, u"Val");
}

void readString(const Entries& entry, std::u16string_view code, std::u16string& field)
{
    if (BaseObject* e = entry(code))
        field = getStringProperty(e, u"Val");
}

}  // namespace

Element::Element(std::shared_ptr<gfc::engine::CEntity> e, int k) : BaseObject(std::move(e), k) {}

Element::~Element() = default;

// Returns a reference, so callers change the counter in place. Being thread_local, floors read on
// different threads do not disturb each other's depth.
int& Element::openingWalkDepth()
{
    thread_local int depth = 0;
    return depth;
}

// Fills the values common to all kinds. Overrides call it before or after their own values. Name
// and id are reset when the entity is no GfcObject or lacks them, so no old text survives a second
// read. Floor::organise later finds slabs by this id.
void Element::readProperties()
{
    if (const auto* object = entity_cast<GfcObject>(entity.get())) {
        name = object->hasName() ? object->getName() : std::u16string();
        id = object->hasID() ? object->getID() : std::u16string();
    } else {
        name.clear();
        id.clear();
    }
    if (BaseObject* set = propertySet(this)) {
        const Entries entry(set);
        readNonZeroInt(entry, u"ProtectiveThickness", protectiveThickness);
        readNonZeroInt(entry, u"Thickness", thickness);
        readNonZeroInt(entry, u"ConcGradeID", concGradeId);
        readNonZeroInt(entry, u"AseismaticLevel", aseismaticLevel);
        if (BaseObject* e = entry(u"PrecastSlabPostCasting"))
            precastSlabPostCasting = getBoolProperty(e, u"Val");
    }
    // The call is virtual, so an opening reads the values of its own class, and its own openings
    // in turn through the base method.
    forEachOpeningElement([](Element& opening) { opening.readProperties(); });
}

void PlateRbSetting::readProperties()
{
    // The search takes two steps here, where propertySet takes one, so the set is found a level
    // further down. The common values at the end still come from propertySet.
    BaseObject* set = findDescendant<GfcPropertySet>(this, {{0, 1}, {1, 2}}).object;
    if (set) {
        const Entries entry(set);
        // One setting can name several slabs. The pieces are appended to the list, not assigned.
        if (BaseObject* e = entry(u"RelationRevitSlabID"))
            for (std::u16string& piece : splitSlabIds(getStringProperty(e, u"Val")))
                relatedSlabIds.push_back(std::move(piece));
        if (BaseObject* e = entry(u"CurveData"); e && e->entity) {
            const auto* geo = entity_cast<GfcGeoProperty>(e->entity.get());
            if (geo && geo->hasGeo()) {
                for (BaseObject* child : e->children) {
                    const auto* line = child->entity ? entity_cast<GfcLine2d>(child->entity.get()) : nullptr;
                    if (!line)
                        continue;
                    // The line refers to its end points by entity number; -1 stands for an end
                    // that is not given.
                    const int start = line->hasStartPt() ? line->getStartPt() : -1;
                    const int end = line->hasEndPt() ? line->getEndPt() : -1;
                    for (BaseObject* point : child->children) {
                        const auto* v = point->entity ? entity_cast<GfcVector2d>(point->entity.get()) : nullptr;
                        if (!v)
                            continue;
                        // Two separate tests, not an else: a line whose ends refer to the same
                        // point gets both ends from it.
                        if (v->getEntityNumber() == start)
                            lineStart = {v->getX(), v->getY()};
                        if (v->getEntityNumber() == end)
                            lineEnd = {v->getX(), v->getY()};
                    }
                    // The first 2D line gives the curve; further lines under the entry are
                    // ignored.
                    break;
                }
            }
        }
        if (BaseObject* e = entry(u"BarInfo")) {
            const std::u16string text = getStringProperty(e, u"Val");
            // Splits at the last @: "C8@200" gives barSpec "C8" and barSpacing 200. Without an @
            // both fields stay as they were, and a spacing that reads as 0 leaves barSpacing
            // alone.
            if (const auto at = text.rfind(u'@'); at != std::u16string::npos) {
                if (const int spacing = leadingInteger(std::u16string_view(text).substr(at + 1)); spacing != 0)
                    barSpacing = spacing;
                barSpec = text.substr(0, at);
            }
        }
    }
    Element::readProperties();
}

// Does not call the base method, so name and id stay unread. Without an entry absoluteLevel stays
// -1000, which Floor::organise takes as "no level".
void Elevation::readProperties()
{
    if (BaseObject* set = propertySet(this))
        readDouble(Entries(set), u"absolutelevel", absoluteLevel);
}

void SlabJoint::readProperties()
{
    if (BaseObject* set = propertySet(this))
        readString(Entries(set), u"RelationSlabID", relationSlabId);
    Element::readProperties();
}

void SlabHole::readProperties()
{
    if (BaseObject* set = propertySet(this))
        readString(Entries(set), u"ParentObjectID", parentObjectId);
    Element::readProperties();
}

void CableBox::readProperties()
{
    if (BaseObject* set = propertySet(this)) {
        const Entries entry(set);
        readDouble(entry, u"DevElev", devElev);
        readString(entry, u"ElementName", elementName);
    }
    Element::readProperties();
}

void WaterStop::readProperties()
{
    if (BaseObject* set = propertySet(this)) {
        const Entries entry(set);
        readDouble(entry, u"DevElev", devElev);
        readDouble(entry, u"NominalDiameter", nominalDiameter);
        readDouble(entry, u"CasingOuterDiameter", casingOuterDiameter);
    }
    Element::readProperties();
}

void Beam::readProperties()
{
    Element::readProperties();
    BaseObject* set = propertySet(this);
    if (!set)
        return;
    const Entries entry(set);
    // The second code is tried only when the first entry is absent. A first entry with empty text
    // still wins and empties the field.
    const auto either = [&](std::u16string_view first, std::u16string_view second, std::u16string& field) {
        if (BaseObject* e = entry(first))
            field = getStringProperty(e, u"Val");
        else if (BaseObject* e2 = entry(second))
            field = getStringProperty(e2, u"Val");
    };
    either(u"TopHoriBar", u"TopThroughBar", topBar);
    either(u"BottomHoriBar", u"BottomThroughBar", bottomBar);
    either(u"SideBarAL", u"SideBar", sideBar);
    readString(entry, u"HoopBar", hoopBar);
    // The value is read as text and its leading number taken, so a 0 is stored too, unlike in
    // readNonZeroInt.
    if (BaseObject* e = entry(u"Limb"))
        limb = leadingInteger(getStringProperty(e, u"Val"));
    readDouble(entry, u"StartPtTopElev", startPtTopElev);
    // Comes last because it works on the beam as filled above; moved further up, the plain entries
    // would overwrite what it sets.
    if (BaseObject* e = entry(u"BeamSpansInfo"))
        applyBeamSpans(getStringProperty(e, u"Val"), *this);
}

void Column::readProperties()
{
    Element::readProperties();
    if (BaseObject* set = propertySet(this))
        if (BaseObject* e = Entries(set)(u"SBEInfo"))
            readColumnBars(getStringProperty(e, u"Val"), *this);
}

}  // namespace zel::GFCIO
