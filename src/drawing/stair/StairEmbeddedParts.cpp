/*
 * Turns a flight's groups and part settings into the rows printed for its embedded parts.
 * listStairEmbeddedParts takes M1 from the ring bars of the lifting group and the other parts from
 * switches of the active setting, while the variant picks notes and the way M1 is counted.
 * collectEmbeddedParts runs it with the List variant and hands the rows on as building-file
 * entries. Nothing is kept between calls.
 */
#include "drawing/stair/StairEmbeddedParts.h"

#include "catalogue/RingRebarProperty.h"
#include "drawing/EmbeddedPartEntry.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarData_Ring.h"
#include "rebar/RebarKinds.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"

namespace zel {

namespace {

constexpr const char* kStairDesignNote = "规格及尺寸需由设计确认后方可生产";
constexpr const char* kStairLiftingItemNote = "吊钉、吊件的规格及尺寸需由设计确认后方可生产";
constexpr const char* kStairHoleNote = "预埋孔的规格及尺寸需由设计确认后方可生产";
constexpr const char* kStairPlateNote = "预埋钢板的规格及尺寸需由设计确认后方可生产";

// The anchor type of the ring item named by the bar, then "，"; empty when the bar names no item
// of the library or the item's type index has no name.
std::string stairRingTypePrefix(const RebarData& bar)
{
    const auto* ring = dynamic_cast<const RebarData_Ring*>(&bar);
    if (!ring)
        return {};
    const std::shared_ptr<RingRebarProperty> property = getRingRebarProperty(ring->ringName);
    if (!property)
        return {};
    const std::string type = anchorSizeName(property->anchorSize);
    // An item without a type name gives no prefix at all, as otherwise the note would begin with a
    // lone comma.
    return type.empty() ? std::string() : type + "，";
}

}  // namespace

std::vector<StairEmbeddedPart> listStairEmbeddedParts(const subStairStair& flight, StairEmbeddedVariant variant)
{
    std::vector<StairEmbeddedPart> out;
    // May be null. M1 needs no setting and is listed before the null check; the other parts all
    // depend on it.
    const std::shared_ptr<subStairSetting> parts = flight.getActiveSetting();
    // Holds back D1 and M3 alone: M2 is listed whatever the link is.
    const bool ownSettings = flight.settingLink == 0;

    if (const RebarBatch* lifting = flight.group(subStairStair::LS)) {
        const auto rings = lifting->copyRingRebarList();
        if (!rings.empty()) {
            // The ring list decides in every variant whether M1 appears. Batching then counts
            // again from the bar list, so its number can differ from the ring count and can even
            // be 0.
            StairEmbeddedPart m1{"M1", 701, "吊钉埋件", int32_t(rings.size()), {}};
            if (variant == StairEmbeddedVariant::Batching) {
                m1.count = 0;
                for (const auto& bar : lifting->copyRebarList(true))
                    if (bar->kindFlag != RebarKind::Hoop && !bar->shape.lines.empty())
                        ++m1.count;
                m1.note = kStairLiftingItemNote;
            } else {
                // The first ring speaks for the whole group; rings of other types are counted but
                // not named.
                m1.note = stairRingTypePrefix(*rings.front()) + kStairDesignNote;
            }
            out.push_back(std::move(m1));
        }
    }
    if (!parts)
        return out;

    if (parts->mCreateLiftPoint_Side) {
        const bool pins = parts->mSideLiftPointType != 0;
        // The count is fixed at 2 and does not follow the bars in the side group.
        StairEmbeddedPart m2{"M2", pins ? 703 : 702, pins ? "侧吊钉埋件" : "侧吊环埋件", 2, kStairLiftingItemNote};
        if (variant == StairEmbeddedVariant::Sheet) {
            const RebarBatch* side = flight.group(subStairStair::LSS);
            const auto rings = side ? side->copyRingRebarList() : std::vector<std::shared_ptr<RebarData>>{};
            // With no side ring the generic word is joined on directly, without the comma that a
            // type name brings.
            m2.note = rings.empty() ? std::string("吊环") + kStairDesignNote
                                    : stairRingTypePrefix(*rings.front()) + kStairDesignNote;
        }
        out.push_back(std::move(m2));
    }

    // D1 and M3 share one list of positions, so with both switched on and 6 positions each is
    // listed with 6.
    const bool holes = parts->mIsCreateStepHole && ownSettings;
    const bool plates = parts->mIsCreateStepHole_M3 && ownSettings;
    if (holes || plates) {
        const int32_t railings = int32_t(flight.getStepHolePositions().size());
        if (holes)
            out.push_back({"D1", 704, "栏杆预埋孔", railings, kStairHoleNote});
        if (plates)
            out.push_back({"M3", 704, "栏杆焊接钢板埋件", railings,
                           variant == StairEmbeddedVariant::Batching ? kStairHoleNote : kStairPlateNote});
    }
    return out;
}

std::vector<EmbeddedPartEntry>& subStairStair::collectEmbeddedParts(std::vector<EmbeddedPartEntry>& list) const
{
    // Appends and leaves entries already in the list alone. The strings can be moved out because
    // the parts belong to this loop; the code ("M1" and so on) is dropped.
    for (StairEmbeddedPart& part : listStairEmbeddedParts(*this, StairEmbeddedVariant::List))
        list.push_back({part.kind, std::move(part.name), part.count, std::move(part.note)});
    return list;
}

}  // namespace zel
