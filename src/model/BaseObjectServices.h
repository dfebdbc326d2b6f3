// What a model object needs of the types it links to that live above the object core: the
// recognised component it was made from (SearchResult), the reference drawing it carries
// (StrReferenceGraph), the detail-sheet result attached to it (TabPhaseResoult) and the floor
// it stands on. The program installs its services once at start-up, before any object is made;
// until then the defaults do nothing, and a record that carries a drawing or a sheet result
// does not load.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "vorn/core/FastArray.h"
#include "vorn/core/Vector3.h"

namespace VORN {
class Matrix4;
class Quaternion;
}  // namespace VORN

namespace zel {

class ArchiveWriter;
class BaseObject;
class Loader;
class SearchResult;
class StrReferenceGraph;
class TabPhaseResoult;

// A plain wall's view of the recognised wall it is made from; the pointers are into the result
// and live as long as it does.
struct WallSource {
    bool hidden = true;
    // The recognised outline: the wall cleans it in place before building on it.
    VORN::FastArray<VORN::Vector3>* recognisedOutline = nullptr;
    // The edited outline when it has points, else the recognised one.
    const VORN::FastArray<VORN::Vector3>* outline = nullptr;
    // Openings as opposite corners.
    const std::vector<std::pair<VORN::Vector3, VORN::Vector3>>* openings = nullptr;
};

class BaseObjectServices {
public:
    virtual ~BaseObjectServices() = default;

    // ---- the recognised component ---------------------------------------------------------------
    virtual uint32_t resultId(const SearchResult&) const { return 0; }
    // Adds a weak link from the result to the object.
    virtual void addLinkedObject(SearchResult&, const std::shared_ptr<BaseObject>&) {}
    // Gives the result the locked state; when that changes it, the model object made from the
    // result follows with its whole subtree.
    virtual void setResultLocked(SearchResult&, bool /*locked*/) {}
    virtual void setResultHidden(SearchResult&, bool /*hidden*/) {}
    virtual void moveResult(SearchResult&, const VORN::Vector3& /*offset*/, BaseObject* /*mover*/) {}
    virtual void rotateResult(SearchResult&, const VORN::Vector3& /*centre*/, const VORN::Quaternion& /*rotation*/,
                              BaseObject* /*mover*/)
    {
    }
    virtual void mirrorResult(SearchResult&, const VORN::Matrix4& /*reflection*/) {}
    // A new result of the floor's recognition with the source's recognised data, for an object
    // copied onto that floor; null when the floor has no recognition.
    virtual std::shared_ptr<SearchResult> copyResultOnto(BaseObject& /*floor*/, const SearchResult&) { return nullptr; }
    virtual WallSource wallSource(SearchResult&) { return {}; }

    // ---- the reference drawing ------------------------------------------------------------------
    virtual void saveReferenceGraph(const StrReferenceGraph&, ArchiveWriter&) {}
    // A new drawing read from the loader; raises LoaderError when it cannot be read.
    virtual std::shared_ptr<StrReferenceGraph> loadReferenceGraph(Loader&, int32_t version);
    // Merges `other` into `graph`.
    virtual void mergeReferenceGraph(StrReferenceGraph& /*graph*/, const StrReferenceGraph& /*other*/) {}
    // Calls `f` for each object of the drawing's object lists, in list order.
    virtual void forEachReferenceObject(const StrReferenceGraph&,
                                        const std::function<void(const std::shared_ptr<BaseObject>&)>& /*f*/)
    {
    }

    // ---- the detail-sheet result ----------------------------------------------------------------
    virtual void saveSheetResult(const TabPhaseResoult&, ArchiveWriter&) {}
    // A new, empty result; null without the services.
    virtual std::shared_ptr<TabPhaseResoult> makeSheetResult() { return nullptr; }
    // Reads into the result; raises LoaderError when it cannot be read.
    virtual void loadSheetResult(TabPhaseResoult&, Loader&, int32_t version);

    // ---- the floor ------------------------------------------------------------------------------
    // The storey height of a floor (type flag 0x10); false when the object is none.
    virtual bool storeyHeight(BaseObject& /*floor*/, float& /*height*/) { return false; }
};

// The installed services (the do-nothing defaults until the program installs its own).
BaseObjectServices& baseObjectServices();
// Start-up only, before any object is made: the services are read without a lock.
void setBaseObjectServices(std::unique_ptr<BaseObjectServices> services);
// Whether services other than the defaults are installed.
bool baseObjectServicesInstalled();

}  // namespace zel
