// Small straight members attached to a beam or slab panel (channel and angle sections from a
// table, or rectangular blocks): each a ConsolidateData record with its own cached mesh, merged
// by the batch into one mesh; and the grouping of identical members.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "model/BaseObject.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class ConsolidatePlateBatch;
class MoveableMesh;

struct ConsolidateSection {
    float h, b, t;
};
// Rows 0..14 channels, 15..27 equal angles; index 28 is the free rectangle.
extern const std::array<ConsolidateSection, 28> consolidateSectionTable;

class ConsolidateData {
public:
    void markStale();
    // Orientation with X = b, Y = a, Z = b x a; nothing happens when it is already that.
    void setAxes(const VORN::Vector3& a, const VORN::Vector3& b);

    int32_t groupNumber = 0;
    bool removed = false;
    bool stale = true;
    std::shared_ptr<MoveableMesh> mesh;
    int32_t sectionIndex = 2;
    float length = 0.2f;
    float width = 0.2f;
    float height = 0.01f;
    VORN::Vector3 position{0, 0, 0};
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    std::weak_ptr<ConsolidatePlateBatch> owner;
};

class ConsolidatePlateBatch : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x800000;

    ~ConsolidatePlateBatch() override;

    // Raises std::bad_weak_ptr when the batch is not held by a shared pointer.
    std::shared_ptr<ConsolidateData> addConsolidateData();
    std::vector<std::shared_ptr<ConsolidateData>> copyConsolidateData() const;
    std::vector<std::shared_ptr<ConsolidateData>> collectLiveRecords() const;
    static std::shared_ptr<MoveableMesh> buildConsolidateData(ConsolidateData& record);

    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override;
    void updateCollisionDataEx() override;
    void updateRenderData() override;

    std::vector<std::shared_ptr<ConsolidateData>> records;
    std::shared_ptr<MoveableMesh> mesh;
};

using ConsolidateGroups = std::vector<std::vector<std::shared_ptr<ConsolidateData>>>;
// Groups of members equal in section and length, width and height in whole millimetres.
ConsolidateGroups groupConsolidateData(const std::vector<std::shared_ptr<ConsolidateData>>& records);
// Groups of members equal in section and length in whole millimetres.
ConsolidateGroups groupConsolidateDataByLength(const std::vector<std::shared_ptr<ConsolidateData>>& records);

}  // namespace zel
