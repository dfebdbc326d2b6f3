// A weight-reduction block cast into a wall part: a child of the part (not a wall part itself)
// with its size grade and, for a custom block, its own size. Its position is in the part's frame.
#pragma once

#include <cstdint>
#include <memory>

#include "model/BaseObject.h"
#include "vorn/core/Vector3.h"

namespace zel {

class MoveableMesh;

class subwall_WeightReduce : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x800;
    // Grades: 0 custom, 1 "B5", 2 "B30", 3 "B45", 4 "B50".
    static constexpr int32_t kGradeCount = 5;

    subwall_WeightReduce();
    ~subwall_WeightReduce() override;

    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override;
    void updateCollisionDataEx() override;
    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;

    int32_t grade = 4;
    VORN::Vector3 customSize = VORN::Vector3::ZERO;  // width, height, length of a custom block
    std::shared_ptr<MoveableMesh> mesh;
    int32_t detailLevel = 24;
};

}  // namespace zel
