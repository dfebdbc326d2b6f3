#include "column/Column2.h"

#include "column/ColumnPartColours.h"
#include "column/ColumnSetting2.h"
#include "rebar/RebarBatch.h"
#include "render/overlay/TextBatch.h"
#include "wall/WallBuildIn_base.h"

namespace zel {

namespace {

// Tag, bar kind, colour index, layer, layer on every ensure, option bits cleared, in weight.
const ColumnBarSlotInfo kSlotInfo[kColumnBarSlotCount] = {
    {"[vco]", 8, 1, 22, false, false, true},
    {"[vbs]", 8, 2, 22, false, false, true},
    {"[vhs]", 8, 3, 22, false, false, true},
    {"[vad]", 1, 4, 22, false, false, true},
    {"[ho]", 0x200000, 5, 22, false, false, true},
    {"[hoa]", 0x200000, 6, 22, false, false, true},
    {"[ao]", 0x200000, 7, 23, true, false, false},
    {"[ri]", 0x4000, 7, 23, true, true, true},
    {"[mjh]", 0x200000, 7, 23, true, true, false},
    {"[mj2]", 0x200000, 8, 23, true, true, false},
    {"[mj3]", 0x200000, 9, 23, true, true, false},
};

}  // namespace

RebarBatch* ColumnGroupSlot::get() const
{
    const std::shared_ptr<RebarBatch> group = group_.lock();
    if (!group)
        return nullptr;
    // Still the child of the owner it was put in under: both weak references name the same object
    // (an owner that has gone, or a group without one, never matches).
    const std::weak_ptr<BaseObject>& now = group->owner;
    if (owner_.expired() || now.owner_before(owner_) || owner_.owner_before(now))
        return nullptr;
    // The owner's child list holds the group while the group names it as owner.
    return group.get();
}

ColumnGroupSlot& ColumnGroupSlot::operator=(const std::shared_ptr<RebarBatch>& group)
{
    group_ = group;
    owner_ = group ? group->owner : std::weak_ptr<BaseObject>();
    return *this;
}

ColumnGroupSlot& ColumnGroupSlot::operator=(std::nullptr_t)
{
    group_.reset();
    owner_.reset();
    return *this;
}

const ColumnBarSlotInfo& columnBarSlotInfo(ColumnBarSlot slot) { return kSlotInfo[static_cast<int>(slot)]; }

std::array<float, 3> columnBarColour(int index)
{
    const VORN::Vector3& c = ColumnPartColours[size_t(index >= 0 && index < 10 ? index : 0)];
    return {c.x, c.y, c.z};
}

Column2::Column2() : setting(std::make_shared<ColumnSetting2>())
{
    layerIndex = 4;
}

Column2::~Column2() = default;

const uint32_t& Column2::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

void Column2::setSixFlags(uint8_t value)
{
    verticalBarsDirty = barLinkDirty = barEndPartsDirty = hoopsDirty = ringsDirty = embeddedPartsDirty = value;
}

void Column2::setDetailFlag(uint8_t value)
{
    const uint8_t byte = value ? 1 : 0;
    if (byte == layerColours)
        return;
    layerColours = byte;
    markRenderDataDirty();
    setSixFlags(1);
    labelDirty = 1;
}

std::shared_ptr<WallBuildIn_CableBox> makeCableBox(float u, float v, uint8_t constructionFlag)
{
    return std::make_shared<WallBuildIn_CableBox>(VORN::Vector2(u, v), constructionFlag, std::string());
}

std::shared_ptr<WallBuildIn_CableBox> makeCableBoxCopy(const WallBuildIn_CableBox& box)
{
    auto copy = std::make_shared<WallBuildIn_CableBox>(box.position, box.onFrontFace, box.name);
    copy->reservedFlag = box.reservedFlag;
    copy->columnFace = box.columnFace;
    copy->outletUp = box.outletUp;
    return copy;
}

}  // namespace zel
