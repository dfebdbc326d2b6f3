// A recognised component of an imported drawing (beam, slab region, wall, column) with the
// model objects made from it. This version keeps the record's identity, kind, flags, outline
// and the links to model objects; the drawing-side markers come with the recognition code.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vorn/core/FastArray.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace VORN {
class Matrix4;
class Quaternion;
}

namespace zel {

class BPCSearch;
class BaseObject;
class propertyBase;

class SearchResult {
public:
    SearchResult();
    explicit SearchResult(int32_t kind);

    // Copies the recognised data (kind, flags, outlines, openings, name); the id and the links
    // to model objects stay this record's own.
    void copyFrom(const SearchResult& source);

    // Moves the outlines and openings by the offset (the vertical part is ignored) and the
    // attached model object, unless that is `mover`.
    void moveBy(const VORN::Vector3& offset, BaseObject* mover);
    // Rotates the outlines and openings about the centre, and the attached model object unless
    // it is `mover`.
    void rotateAbout(const VORN::Vector3& centre, const VORN::Quaternion& rotation, BaseObject* mover);
    // Reflects the outlines and openings by the matrix.
    void mirror(const VORN::Matrix4& reflection);
    // Hides or shows the result's markers.
    void setHidden(bool value);

    // The edited outline when it has points, else the recognised one.
    const VORN::FastArray<VORN::Vector3>& outline() const;
    // Adds a weak link to the object unless one to the same live object is there already.
    void addLinkedObject(const std::shared_ptr<BaseObject>& object);
    // The live linked objects.
    std::vector<std::shared_ptr<BaseObject>> linkedObjects() const;

    uint32_t id;
    int32_t kind = 0;
    bool locked = false;
    bool hidden = false;
    bool excluded = false;
    BaseObject* modelObject = nullptr;  // the object made from the result; not owned
    std::vector<std::weak_ptr<BaseObject>> links;
    VORN::FastArray<VORN::Vector3> recognisedOutline;
    VORN::FastArray<VORN::Vector3> editedOutline;
    std::vector<std::pair<VORN::Vector3, VORN::Vector3>> openings;  // opposite corners
    std::string name;

    // ---- Recognised member data: what the floor builds members from -------------------------
    // Recognised annotations, all in millimetres where they are lengths.
    struct ParameterRecord {
        int32_t lengthMm = 0;
        int32_t first = 0, second = 0;
    };
    struct WallRecord {
        int32_t thicknessMm = 0;
        int32_t first = 0, second = 0;
    };
    struct BarRecord {
        int32_t diameterX = 0, diameterX2 = 0, steelGrade = 0, spacingX = 0, diameterZ = 0, diameterZ2 = 0,
                spacingZ = 0;
    };
    struct SlabRecord {
        int32_t coverMm = 0, totalThicknessMm = 0, concreteGrade = 0, seismicClass = 0;
    };
    // Width across the outline and the two ends of its centre line (the first at the larger
    // coordinate of the dominant direction).
    struct Box {
        float width = 0.0f;
        VORN::Vector3 first{0, 0, 0}, second{0, 0, 0};
    };

    // Linked results that still exist and are not hidden, in link order.
    std::vector<std::shared_ptr<SearchResult>> linkedResults() const;
    // Adds a weak link to the other result unless it is there already.
    void linkResult(const std::shared_ptr<SearchResult>& other);
    // Linked model objects that still exist and are not removed.
    std::vector<std::shared_ptr<BaseObject>> liveModels() const;
    // The first linked model that is a beam (type flag 0x200), live or not; null when none.
    std::shared_ptr<BaseObject> findBeamModel() const;
    Box boundingBox() const;

    std::string columnTypeName, beamTypeName;
    // Stores a different column detail name and marks the label changed.
    void setColumnTypeName(const std::string& value);
    // Set when a name shown in the result's label changed; the label code clears it.
    bool labelChanged = false;
    // The result of the kind (not this one, not hidden) whose outline a ray from the plan point
    // (x, z) in the direction meets first; null when none does. `distance` receives the distance
    // along the ray to that outline.
    std::shared_ptr<SearchResult> findNeighbourResultAlongRay(const BPCSearch& search, const VORN::Vector2& from,
                                                              const VORN::Vector2& direction, int32_t kind,
                                                              float* distance = nullptr) const;
    // The result of the kind that rays from both ends of an edge (plan points) in the direction
    // meet first, with its width across (boundingBox) and the distance to it; null when neither
    // ray meets one.
    struct EdgeNeighbour {
        std::shared_ptr<SearchResult> result;
        float width = 0.0f;
        float distance = -1.0f;
    };
    EdgeNeighbour findNeighbourResultAlongEdge(const BPCSearch& search, int32_t kind, const VORN::Vector2& first,
                                               const VORN::Vector2& second, const VORN::Vector2& direction) const;
    // Both set: the members made from the result are prefabricated with a detail drawing.
    bool prefabricated = false;
    bool withDetailDrawing = false;
    std::optional<ParameterRecord> parameters;
    std::optional<WallRecord> wallRecord;
    std::optional<BarRecord> barRecord;
    std::optional<SlabRecord> slabRecord;
    std::vector<std::weak_ptr<SearchResult>> resultLinks;
    std::vector<std::pair<VORN::Vector3, VORN::Vector3>> openingMarks;  // window marks, point pairs
    bool modelSwitches[2] = {false, false};
    bool markerShown = false;

    // ---- Openings on a slab region: display offset, edge-cut marks, link lists, stiffeners ----
    // 2 marks a linked opening that reaches over its region's shown outline (an edge cut).
    int32_t state = 0;
    // The outline is shown moved inwards by this distance.
    float outlineOffset = 0.0f;
    VORN::FastArray<VORN::Vector3> displayOutline;
    // Linked water stops (list A) and cable boxes (list B); other openings are in resultLinks.
    std::vector<std::weak_ptr<SearchResult>> waterStopLinks, cableBoxLinks;
    // Catalogue record of a cable box or water stop result (its name names the line it makes).
    std::shared_ptr<propertyBase> catalogueRecord;
    // Direction segments drawn on a slab outline, read in pairs (points 0-1, 2-3, ...): panels
    // of the slab span along them.
    VORN::FastArray<VORN::Vector3> directionSegments;
    // Pieces the recognition already drew inside a slab outline.
    std::vector<std::weak_ptr<SearchResult>> pieceLinks;
    // 2: an item that only counts for the pieces the recognition drew inside its slab.
    int32_t linkMode = 0;
    // Stiffener bar lines assigned to the region, plan points (x, z).
    std::vector<std::pair<VORN::Vector2, VORN::Vector2>> stiffenerLines;
    // Extra straight bars of a slab region, taken two by two (start, end) in the region's frame;
    // every panel of the region lays those that cross it (subPlate::layoutRegionBars).
    VORN::FastArray<VORN::Vector3> regionBarPoints;

    // Stores a changed offset, shows the outline moved inwards by it and marks the linked
    // openings: state 2 for each that reaches onto or over the shown outline, else 0.
    void setOutlineOffset(float value);
    // Drops the edited outline, shows the outline unmoved and marks the links again.
    void resetOutline();
    // Hide every live result of the water-stop (A) or cable-box (B) list and empty the list.
    void hideAndClearLinksA();
    void hideAndClearLinksB();
    // Replaces the stiffener lines by the segments lying on the outline grown by 0.026 that are
    // at least 0.2999 long; true when any did.
    bool assignStiffenerLines(const std::vector<std::pair<VORN::Vector2, VORN::Vector2>>& segments);
    // Every link list of the result (openings, water stops, cable boxes).
    std::vector<std::shared_ptr<SearchResult>> allLinkedResults() const;
};

}  // namespace zel
