// The GFC building model of one import: one GFCIO object per non-relationship entity of a GFC
// file, the file's relations indexed by their relating end, and the buildings. Read by
// readGfcModel (GfcReading.h); only one model is read and used at a time.
#pragma once

#include <map>
#include <memory>
#include <vector>

namespace gfc::classes::x3 {
class GfcRelAggregates;
class GfcRelVoidsElement;
class GfcRelDefinesByProperties;
class GfcRelDefinesByType;
class GfcRelCoversBldgElements;
class GfcRelConnectsElements;
}  // namespace gfc::classes::x3

namespace zel {

namespace GFCIO {
class BaseObject;
class Building;
}  // namespace GFCIO

using GfcObjectMap = std::map<int, std::unique_ptr<GFCIO::BaseObject>>;

// The objects map of the model being read, for lookups by entity number; null when no model is
// alive (every lookup then finds nothing). Set by readGfcModel, cleared by ~GfcModel.
extern GfcObjectMap* currentGfcObjects;
// The same objects by number in a vector, when the file numbers its entities densely (as files
// do); lookups then skip the map. Set and cleared together with currentGfcObjects; the objects
// map is not changed after reading.
extern const std::vector<GFCIO::BaseObject*>* currentGfcIndex;

// Relations by key; a key can have several relations (an object aggregated by two relations),
// kept in file order and all linked.
template <class Rel>
using GfcRelationMap = std::map<int, std::vector<std::shared_ptr<Rel>>>;

class GfcModel {
public:
    GfcModel();
    ~GfcModel();
    GfcModel(const GfcModel&) = delete;
    GfcModel& operator=(const GfcModel&) = delete;

    std::vector<GFCIO::Building*> buildings;  // ascending entity number
    GfcObjectMap objects;                     // owns every object
    GfcRelationMap<gfc::classes::x3::GfcRelAggregates> aggregates;                // by relating object
    GfcRelationMap<gfc::classes::x3::GfcRelVoidsElement> voids;                   // by opening element
    GfcRelationMap<gfc::classes::x3::GfcRelDefinesByProperties> propertyDefinitions;  // by property set
    GfcRelationMap<gfc::classes::x3::GfcRelDefinesByType> typeDefinitions;        // by type
    GfcRelationMap<gfc::classes::x3::GfcRelCoversBldgElements> coverings;         // by building element
    GfcRelationMap<gfc::classes::x3::GfcRelConnectsElements> connections;         // by relating element
    std::vector<GFCIO::BaseObject*> index;  // the objects by number; empty when numbers are sparse
};

}  // namespace zel
