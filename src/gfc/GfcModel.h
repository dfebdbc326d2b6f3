// The GFC building model of one import: one GFCIO object per non-relationship entity of a GFC
// file, the file's relations indexed by their relating end, and the buildings. Read by
// readGfcModel (GfcReading.h); only one model is read and used at a time.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <new>
#include <utility>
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

// Owner of an object that lives in the blocks of a GfcObjectMap: releasing it runs its
// destructor; the memory goes with the map's blocks.
struct GfcObjectRelease {
    void operator()(GFCIO::BaseObject* object) const;
};
using GfcObjectPtr = std::unique_ptr<GFCIO::BaseObject, GfcObjectRelease>;

// The model's objects by entity number, in ascending number: a sorted array of (number, object)
// rather than a tree, and the objects made in large blocks of the map's own rather than one
// allocation each (a file has hundreds of thousands of small objects). Files number their
// entities in order, so filling is appending.
class GfcObjectMap {
public:
    using value_type = std::pair<int, GfcObjectPtr>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    GfcObjectMap() = default;
    ~GfcObjectMap() { clear(); }
    GfcObjectMap(const GfcObjectMap&) = delete;
    GfcObjectMap& operator=(const GfcObjectMap&) = delete;

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // The entry of the number, or end().
    iterator find(int number);
    const_iterator find(int number) const;
    // The object of the number; std::out_of_range when there is none.
    const GfcObjectPtr& at(int number) const;
    // Destroys every object, also those made but not taken in, and frees the blocks.
    void clear();

    // A new object of class T in the map's blocks; not in the map until assign takes it.
    template <class T, class... Args>
    GfcObjectPtr make(Args&&... args)
    {
        static_assert(alignof(T) <= kAlign);
        void* slot = allocate(sizeof(T));
        return GfcObjectPtr(::new (slot) T(std::forward<Args>(args)...));
    }
    // Takes the objects made by make, in file order, as the map's entries (which must be empty):
    // of a number given twice the later object stays and the earlier one is destroyed.
    void assign(std::vector<GfcObjectPtr>&& objects);

private:
    static constexpr std::size_t kAlign = alignof(std::max_align_t);
    static constexpr std::size_t kBlockSize = std::size_t{1} << 18;
    void* allocate(std::size_t size);

    std::vector<value_type> entries_;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;  // the last one is being filled
    std::vector<std::unique_ptr<std::byte[]>> large_;   // one object each
    std::size_t used_ = kBlockSize;                     // bytes taken of the last block
};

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
