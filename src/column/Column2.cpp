#include "column/Column2.h"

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

constexpr std::array<float, 3> rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

const std::array<float, 3> kColours[10] = {
    rgb(86, 86, 86),   rgb(199, 156, 46), rgb(33, 194, 46), rgb(0, 143, 205), rgb(180, 100, 180),
    rgb(107, 95, 125), rgb(92, 79, 112),  rgb(89, 105, 97), rgb(245, 90, 79), rgb(87, 183, 81),
};

}  // namespace

const ColumnBarSlotInfo& columnBarSlotInfo(ColumnBarSlot slot) { return kSlotInfo[static_cast<int>(slot)]; }

const std::array<float, 3>& columnBarColour(int index) { return kColours[index >= 0 && index < 10 ? index : 0]; }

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
