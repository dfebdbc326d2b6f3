// A weight-reduction block cast into a wall part: a child of the part (not a wall part itself)
// with its size grade and, for a custom block, its own size. Its position is its lower left
// corner on the part's middle plane, in the part's frame; the block spans z from -length/2 to
// +length/2.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/BaseObject.h"
#include "vorn/core/Vector3.h"

namespace zel {

class MoveableMesh;
class MultiLine;

class subwall_WeightReduce : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x800;
    // Grades: 0 custom, 1 "B5", 2 "B30", 3 "B45", 4 "B50".
    static constexpr int32_t kGradeCount = 5;
    static constexpr float kStandardLength = 0.1f;

    subwall_WeightReduce();
    ~subwall_WeightReduce() override;

    const uint32_t& getTypeFlag() const override;
    void regenerate() override {}
    float getVolume() override { return 0.0f; }
    float getWeight() override { return 0.0f; }
    void updateCollisionData() override;
    void updateCollisionDataEx() override;
    void updateRenderData() override;
    void updateLevelOfDetail(uint32_t viewMask, float distance, bool recurse) override;
    // The object record, the grade and, for a custom block, its label; then the custom size in
    // an extension block (older records end before it and keep the size).
    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;

    std::string gradeLabel() const;
    // The section width and height of the grade (custom: from customSize).
    float sectionWidth() const;
    float sectionHeight() const;
    // The cross-section in the block's x-y plane: a rectangle (rounded corners and a centre hole
    // for sections of 0.1 and more).
    std::shared_ptr<MultiLine> sectionOutline(bool fourArcCircle) const;
    // The section swept along z over the size's length; empty for a negative size.
    std::shared_ptr<MoveableMesh> buildMesh(const VORN::Vector3& size) const;

    int32_t grade = 4;
    VORN::Vector3 customSize = VORN::Vector3::ZERO;  // width, height, length of a custom block
    std::shared_ptr<MoveableMesh> mesh;
    int32_t detailLevel = 24;
};

}  // namespace zel
