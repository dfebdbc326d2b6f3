// Bar kinds that add their own fields: the bent bar, the hoop (stirrup with optional inner hoops)
// and the shrouding wire (tie bar hooked around two bars). Rings are in RebarData_Ring.h.
#pragma once

#include <array>
#include <vector>

#include "catalogue/RectHoopShape.h"
#include "rebar/RebarData.h"

namespace zel {

class AnchorPlateBatch;
class RebarBatch;

class BendRebarData : public RebarData {
public:
    explicit BendRebarData(BaseObject* owner = nullptr) : RebarData(owner, RebarKind::Bend) {}
    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;

    // Links the bar's ends to the plates of the group named by the plate ids of old records.
    static void relinkAnchorPlates(const std::shared_ptr<BendRebarData>& bar, const AnchorPlateBatch& plates);
    // The same for every bent bar of a group; nothing for a null group.
    static void relinkAnchorPlates(const RebarBatch* group, const AnchorPlateBatch& plates);

    int32_t legacyValueA = 0, legacyValueB = 0;  // from records of versions 189 to 346 only
};

class RebarData_Hooping : public RebarData {
public:
    struct InnerHoop {
        float minX = 0, maxY = 0, maxX = 0, minY = 0, z = 0;
        bool operator==(const InnerHoop&) const = default;
    };

    explicit RebarData_Hooping(BaseObject* owner = nullptr, int32_t kind = RebarKind::Hoop) : RebarData(owner, kind) {}
    void copyFrom(const RebarData& other) override;
    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;
    void rebuild() override;
    void rebuildFirstForm() override;

    void addHoopLines(float width, float height, const VORN::Vector3& centre, int32_t type);

    float hoopWidth = -1, hoopHeight = -1;
    float notchWidth = -1, notchDepth = -1;
    bool notchFlag = false;
    VORN::Vector3 hoopNormal{0, 0, 1};
    VORN::Vector3 hoopUp{0, 1, 0};
    float bendRadius = 0;  // 0: 3.5 x radius
    float hookLengthA = 0, hookLengthB = 0;
    std::vector<InnerHoop> innerHoops;
    int32_t hoopType = 15;
    int32_t innerHoopType = 15;

private:
    void rebuildLines(bool keepEqual);

    size_t usedLines_ = 0;
    SingleLineList* building_ = nullptr;
    SingleLineList spareLines_;
};

class ShroudingWireRebarData : public RebarData {
public:
    explicit ShroudingWireRebarData(BaseObject* owner = nullptr) : RebarData(owner, RebarKind::ShroudingWire) {}
    void copyFrom(const RebarData& other) override;
    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;

    void setWireParams(const VORN::Vector3& start, const VORN::Vector3& end, float radiusStart, float radiusEnd,
                       float offsetStart, float offsetEnd, int32_t turn, bool equal, float leg);
    void buildWireShape();
    // Whether the shape is the one buildWireShape makes of the present fields, with no rebuild
    // pending: laying the same wire again leaves it (and its lines' caches) as it is.
    bool shapeIsBuilt() const;

    VORN::Vector3 wireStart = VORN::Vector3::ZERO, wireEnd = VORN::Vector3::ZERO;
    float wrappedRadiusStart = -1, wrappedRadiusEnd = -1;
    float legLength = 0;  // 0: 10 x radius
    float startOffset = 0, endOffset = 0;
    int32_t turnCode = 0;
    bool equalRadii = false;

private:
    // The six points of the wire's line worked out from its fields.
    void wireShapePoints(SingleLine::Vertex (&points)[6]) const;
    // The six points from the last ones worked out on this thread when their inputs are the same.
    const SingleLine::Vertex (&keptShapePoints() const)[6];
};

}  // namespace zel
