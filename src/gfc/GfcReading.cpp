/*
 * Turns the entities of a reader into linked objects. An entity is either kept as a relationship
 * or gets an object whose class follows from its kind; the objects go into the model's map, and
 * ObjectIndex finds them by number during linking. Order matters: relations are filed under their
 * keys before linking, because the openings are recognised by those keys; links and references
 * come before organising, and organising before levels, floor sorting and joints. The map and the
 * index are also published through currentGfcObjects and currentGfcIndex, which are set to the
 * model being built.
 */
#include "gfc/GfcReading.h"

#include "gfc/Building.h"
#include "gfc/GfcClasses.h"
#include "gfc/GfcModel.h"

#include <algorithm>
#include <iterator>

namespace zel {

using namespace gfc::classes::x3;
using gfc::engine::CEntity;

// The model's names are taken in by blocks and this helper namespace only: at namespace scope
// they would meet the object core's classes of the same names (BaseObject, Plate, Beam, ...).
namespace gfcreading {
using namespace GFCIO;
namespace {

struct CodeKind {
    const char16_t* code;
    int kind;
};

// Matched as whole codes, since neighbours can differ in kind: 14-07.45.15 gives kPlate and
// 14-07.45.22 gives kPlateRbSetting. A code that is not listed, such as 14-07.40.40, becomes a
// plain kElement.
constexpr CodeKind kCodes[] = {
    {u"14-07.35.00", kColumn},        {u"14-07.35.07", kColumn},    {u"14-07.35.20", kColumn},
    {u"14-07.35.25", kColumn},        {u"14-07.35.30", kColumn},    {u"14-07.84.00", kColumn},
    {u"14-07.40.00", kBeam},          {u"14-07.40.07", kBeam},      {u"14-07.40.10", kBeam},
    {u"14-07.40.15", kBeam},          {u"14-07.40.20", kBeam},      {u"14-07.40.25", kBeam},
    {u"14-07.40.30", kBeam},          {u"14-07.40.35", kBeam},      {u"14-07.40.45", kBeam},
    {u"14-07.20.00", kWall},          {u"14-07.20.07", kWall},      {u"14-07.20.10", kWall},
    {u"14-07.20.15", kWall},          {u"14-07.20.20", kWall},      {u"14-07.20.25", kWall},
    {u"14-07.20.30", kWall},          {u"14-07.45.00", kPlate},     {u"14-07.45.10", kPlate},
    {u"14-07.45.12", kPlate},         {u"14-07.45.15", kPlate},     {u"14-09.05.10", kSlabJoint},
    {u"14-14.05.10", kSlabJoint},     {u"14-07.82.07", kSlabHole},  {u"14-11.10.10", kCableBox},
    {u"14-11.10.05", kCableBox},      {u"14-12.05.05", kWaterStop}, {u"14-07.45.22", kPlateRbSetting},
    {u"14-07.50.00", kStair},         {u"14-07.50.07", kStair},     {u"14-07.50.15", kStair},
};

// Lookups while linking: by a dense index when the numbers allow it (files number their
// entities 1, 2, 3, ...), else in the map; the results are the same.
class ObjectIndex {
public:
    // From the objects as taken into the map (ascending, one per number); `collected` is how many
    // objects the file gave, a number given twice counted twice.
    ObjectIndex(GfcObjectMap& objects, std::vector<GFCIO::BaseObject*>& dense, std::size_t collected)
        : objects_(objects), dense_(dense)
    {
        // An empty dense_ is the sign for the map lookup, so it is cleared before the early
        // returns; negative numbers cannot index a vector.
        dense_.clear();
        if (objects.empty() || objects.begin()->first < 0)
            return;
        const int high = std::prev(objects.end())->first;
        // Bounds the memory when numbers are sparse: with 100 objects the limit is 1424, so a
        // highest number of 1424 still gets the vector and 1425 goes to the map.
        if (static_cast<std::size_t>(high) > 4 * collected + 1024)
            return;
        dense_.assign(static_cast<std::size_t>(high) + 1, nullptr);
        // These pointers do not own; the map does. Numbers without an object stay null, and
        // replacing an object in the map later would leave a stale pointer here.
        for (const auto& [number, object] : objects)
            dense_[static_cast<std::size_t>(number)] = object.get();
    }
    GFCIO::BaseObject* operator()(int number) const
    {
        if (!dense_.empty())
            return number >= 0 && static_cast<std::size_t>(number) < dense_.size() ? dense_[static_cast<std::size_t>(number)]
                                                                                   : nullptr;
        const auto it = objects_.find(number);
        return it == objects_.end() ? nullptr : it->second.get();
    }
    // Every object in ascending entity number.
    template <class F>
    void forEach(F&& f) const
    {
        if (dense_.empty()) {
            for (auto& [number, object] : objects_)
                f(*object);
            return;
        }
        for (GFCIO::BaseObject* object : dense_)
            if (object)
                f(*object);
    }

private:
    GfcObjectMap& objects_;
    std::vector<GFCIO::BaseObject*>& dense_;
};

// The cast is unchecked, so Rel must be the class that entity_cast has just confirmed. The first
// relation under a key creates its list.
template <class Rel>
void index(GfcRelationMap<Rel>& map, int key, const std::shared_ptr<CEntity>& rel)
{
    map[key].push_back(std::static_pointer_cast<Rel>(rel));
}

// Adds every entity referred to by a value (a reference, or the references of a list) as a child.
void addReferences(const ObjectIndex& find, GFCIO::BaseObject& object, const gfc::engine::CPropValue& value)
{
    // Goes one level deep: list items that are no references are passed over, and lists within
    // lists are not opened. addChild also gets the null that find returns for an unknown number.
    if (auto ref = value.as<gfc::engine::CEntityRefValue>()) {
        object.addChild(find(ref->getValue()));
    } else if (auto list = value.as<gfc::engine::CCompositePropValue>()) {
        for (int i = 0; i < list->getCount(); ++i)
            if (auto item = list->getItem(i).as<gfc::engine::CEntityRefValue>())
                object.addChild(find(item->getValue()));
    }
}

}  // namespace
}  // namespace gfcreading

int gfcKindOfEType(std::u16string_view eType)
{
    using namespace gfcreading;
    for (const CodeKind& c : kCodes)
        if (eType == c.code)
            return c.kind;
    if (eType.substr(0, 11) == u"14-06.81.04")
        return kElevation;
    if (eType.substr(0, 11) == u"14-06.81.02")
        return kGridDot;
    return kElement;
}

namespace gfcreading {
namespace {

// make.operator()<T>() for the class T of the kind; null for an unknown kind.
template <class Make>
auto withClassOfKind(int kind, Make&& make) -> decltype(make.template operator()<GFCIO::BaseObject>())
{
    // The caller's make settles how the object is created, this switch only which class. Each
    // result has to convert to what make gives for BaseObject. A new kind needs a case here,
    // otherwise the result is null.
    switch (kind) {
    case kBaseObject: return make.template operator()<GFCIO::BaseObject>();
    case kPlateRbSetting: return make.template operator()<GFCIO::PlateRbSetting>();
    case kElement: return make.template operator()<GFCIO::Element>();
    case kElevation: return make.template operator()<GFCIO::Elevation>();
    case kGridDot: return make.template operator()<GFCIO::GridDot>();
    case kPlate: return make.template operator()<GFCIO::Plate>();
    case kSlabJoint: return make.template operator()<GFCIO::SlabJoint>();
    case kSlabHole: return make.template operator()<GFCIO::SlabHole>();
    case kCableBox: return make.template operator()<GFCIO::CableBox>();
    case kWaterStop: return make.template operator()<GFCIO::WaterStop>();
    case kBeam: return make.template operator()<GFCIO::Beam>();
    case kColumn: return make.template operator()<GFCIO::Column>();
    case kWall: return make.template operator()<GFCIO::Wall>();
    case kStair: return make.template operator()<GFCIO::Stair>();
    case kFloor: return make.template operator()<GFCIO::Floor>();
    case kBuilding: return make.template operator()<GFCIO::Building>();
    default: return nullptr;
    }
}

// The kind of object an entity becomes: building, floor, element by classification code, or a
// plain object.
int objectKindOf(const CEntity& entity)
{
    if (entity.isKindOf(static_cast<std::uint16_t>(ClassId::GfcBuilding)))
        return kBuilding;
    if (entity.isKindOf(static_cast<std::uint16_t>(ClassId::GfcFloor)))
        return kFloor;
    if (const auto* element = entity_cast<GfcElement>(&entity))
        return gfcKindOfEType(element->hasEType() ? element->getEType() : std::u16string());
    return kBaseObject;
}

}  // namespace
}  // namespace gfcreading

std::unique_ptr<GFCIO::BaseObject> makeGfcObject(int kind, const std::shared_ptr<CEntity>& entity)
{
    using namespace gfcreading;
    return withClassOfKind(kind, [&]<class T>() -> std::unique_ptr<GFCIO::BaseObject> { return std::make_unique<T>(entity); });
}

std::unique_ptr<GFCIO::BaseObject> createGfcObject(const std::shared_ptr<CEntity>& entity)
{
    using namespace gfcreading;
    return makeGfcObject(objectKindOf(*entity), entity);
}

void collectGfcEntities(gfc::engine::CEntityIterator& iterator, int skip, int step, GfcObjectMap& store,
                        std::vector<GfcObjectPtr>& objects, std::vector<std::shared_ptr<CEntity>>& relationships)
{
    using namespace gfcreading;
    // Rewinds first, so the iterator's earlier position does not matter. Counting from 0, skip 1
    // and step 3 take entities 1, 4, 7 and so on; step must be at least 1, or the loop would stay
    // on one entity.
    iterator.first();
    for (int i = 0; i < skip; ++i)
        iterator.next();
    while (!iterator.isDone()) {
        std::shared_ptr<CEntity> entity = iterator.current();
        if (entity->isKindOf(static_cast<std::uint16_t>(ClassId::GfcRelationShip)))
            relationships.push_back(std::move(entity));
        else {
            // The kind is read before the entity is moved into the object; after the move the
            // pointer is no longer usable here.
            const int kind = objectKindOf(*entity);
            objects.push_back(withClassOfKind(kind, [&]<class T>() { return store.make<T>(std::move(entity)); }));
        }
        for (int i = 0; i < step; ++i)
            iterator.next();
    }
}

bool readGfcModel(GfcModel& model, const char16_t* path, std::string* error)
{
    using namespace gfcreading;
    auto reader = std::make_unique<gfc::classes::x3::CReader>();
    if (!path || !reader->open(path)) {
        if (error)
            *error = path ? reader->errorText() : "no file name";
        return false;
    }
    buildGfcModel(model, *reader);
    return true;
}

void buildGfcModel(GfcModel& model, gfc::engine::CReader& reader, GfcFloorWalks floorWalks)
{
    using namespace gfcreading;
    model.objects.clear();
    model.buildings.clear();

    std::vector<GfcObjectPtr> objects;
    std::vector<std::shared_ptr<CEntity>> relationships;
    objects.reserve(reader.entityCount());
    relationships.reserve(10000);
    collectGfcEntities(*reader.getIterator(), 0, 1, model.objects, objects, relationships);

    // A number that occurs twice keeps the object made last.
    const std::size_t collected = objects.size();
    model.objects.assign(std::move(objects));
    // Made after assign, as it reads the finished map. It fills model.index, which stays when find
    // goes out of scope.
    const ObjectIndex find(model.objects, model.index, collected);
    // Every relation is kept under its key, in file order (several per key are all linked).
    for (const auto& rel : relationships) {
        rel->ref();
        // A relation is filed under the first class that fits, and other relationships are
        // dropped. The key is the end the relation names once: the whole of an aggregate, the
        // opening of a void, the property set, the type, the covered element, the relating
        // element.
        if (const auto* a = entity_cast<GfcRelAggregates>(rel.get()))
            index(model.aggregates, a->getRelatingObject(), rel);
        else if (const auto* v = entity_cast<GfcRelVoidsElement>(rel.get()))
            index(model.voids, v->getRelatedOpeningElement(), rel);
        else if (const auto* p = entity_cast<GfcRelDefinesByProperties>(rel.get()))
            index(model.propertyDefinitions, p->getRelatingPropertySet(), rel);
        else if (const auto* t = entity_cast<GfcRelDefinesByType>(rel.get()))
            index(model.typeDefinitions, t->getRelatingType(), rel);
        else if (const auto* c = entity_cast<GfcRelCoversBldgElements>(rel.get()))
            index(model.coverings, c->getRelatingBuildingElement(), rel);
        else if (const auto* k = entity_cast<GfcRelConnectsElements>(rel.get()))
            index(model.connections, k->getRelatingElement(), rel);
    }
    // Swapping with an empty vector gives the memory back before linking, which clear would not.
    // Relations that were filed live on in the model's maps.
    std::vector<GfcObjectPtr>().swap(objects);
    std::vector<std::shared_ptr<CEntity>>().swap(relationships);
    // These point into the model, so it must neither move nor be destroyed while they are in use.
    currentGfcObjects = &model.objects;
    currentGfcIndex = &model.index;

    // voids is keyed by opening, so a key there marks an opening. The aggregate, covering and
    // connection loops leave openings out; elements get them through addOpening instead.
    const auto isOpening = [&](int number) { return model.voids.count(number) != 0; };
    for (const auto& [key, rels] : model.aggregates)
        if (GFCIO::BaseObject* relating = find(key))
            for (const auto& rel : rels)
                for (int i = 0; i < rel->getRelatedObjectsCount(); ++i)
                    if (const int n = rel->getRelatedObjects(i); !isOpening(n))
                        relating->addChild(find(n));
    for (const auto& [key, rels] : model.voids)
        if (GFCIO::BaseObject* opening = find(key))
            for (const auto& rel : rels)
                for (int i = 0; i < rel->getRelatingBuildingElementCount(); ++i)
                    if (GFCIO::BaseObject* element = find(rel->getRelatingBuildingElement(i)))
                        element->addOpening(opening);
    // The direction turns round here: the key is the child. One set can serve many objects, so the
    // same child may hang below several parents and the graph is not a tree.
    for (const auto& [key, rels] : model.propertyDefinitions)
        if (GFCIO::BaseObject* set = find(key))
            for (const auto& rel : rels)
                for (int i = 0; i < rel->getRelatedObjectsCount(); ++i)
                    if (GFCIO::BaseObject* object = find(rel->getRelatedObjects(i)))
                        object->addChild(set);
    for (const auto& [key, rels] : model.typeDefinitions)
        if (GFCIO::BaseObject* type = find(key))
            for (const auto& rel : rels)
                for (int i = 0; i < rel->getRelatingElementCount(); ++i)
                    if (GFCIO::BaseObject* element = find(rel->getRelatingElement(i)))
                        element->addChild(type);
    for (const auto& [key, rels] : model.coverings)
        if (GFCIO::BaseObject* element = find(key))
            for (const auto& rel : rels)
                for (int i = 0; i < rel->getRelatedCoveringsCount(); ++i)
                    if (const int n = rel->getRelatedCoverings(i); !isOpening(n))
                        element->addChild(find(n));
    for (const auto& [key, rels] : model.connections)
        if (GFCIO::BaseObject* element = find(key))
            for (const auto& rel : rels)
                if (const int n = rel->getConnectionGeometry(); !isOpening(n))
                    element->addChild(find(n));

    // References: the entries of property sets and the shapes of elements come to lie below.
    std::vector<PlateRbSetting*> settings;
    // Runs after the relation loops, so children from relations precede those from references. The
    // ascending walk also puts buildings and settings in order of entity number.
    find.forEach([&](GFCIO::BaseObject& object) {
        const CEntity& e = *object.entity;
        e.ref();
        // Room for every reference at once (most objects have a few): no regrowth per child.
        std::size_t references = 0;
        for (int i = 0; i < e.getPropCount(); ++i) {
            const gfc::engine::CPropValue value = e.getProps(i).value();
            if (value.kind() == gfc::engine::CPropValue::Kind::EntityRef)
                ++references;
            else if (auto list = value.as<gfc::engine::CCompositePropValue>())
                references += static_cast<std::size_t>(list->getCount());
        }
        // references counts every list item, reference or not, so it is an upper bound. The
        // existing children are added in because reserve takes the total.
        if (references > 0)
            object.children.reserve(object.children.size() + references);
        for (int i = 0; i < e.getPropCount(); ++i)
            addReferences(find, object, e.getProps(i).value());
        // The static_cast relies on kind naming the class the object was made as.
        if (object.kind == kBuilding)
            model.buildings.push_back(static_cast<Building*>(&object));
        else if (object.kind == kPlateRbSetting)
            settings.push_back(static_cast<PlateRbSetting*>(&object));
    });

    for (Building* building : model.buildings)
        building->organise();
    for (Building* building : model.buildings) {
        // A floor whose objects the building's walk reached first needs no second walk of its
        // own: it would set the same levels again.
        std::vector<bool> levelsSet;
        if (floorWalks == GfcFloorWalks::WhereNeeded)
            levelsSet = building->setLevelNotingSeparateFloors(1);
        else
            building->setLevel(1);
        // With Always, levelsSet stays empty and each floor gets false. With {true, false} and
        // three floors the first gets true, the other two false. The flags go by position, so
        // floors must keep their order until this loop ends; sorting follows it.
        for (std::size_t i = 0; i < building->floors.size(); ++i)
            building->floors[i]->organise(i < levelsSet.size() && levelsSet[i]);
        sortFloors(*building);
        attachJointsAndHoles(*building);
    }
    // The settings are gathered from the whole model, not per building, so they are read even when
    // there is no building.
    for (PlateRbSetting* setting : settings) {
        setting->readProperties();
        setting->readGeometry();
    }
}

}  // namespace zel
