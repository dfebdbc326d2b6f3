/*
 * Turns the text of one named box into writes on the setting records of the selected walls and
 * parts. applyWallSettingEdit gathers the targets, tries the boxes with rules of their own first,
 * and then offers the name to one field table after another through partEdit until a table knows
 * it. The converted value is bound into a small setter, and a writer runs that setter over the
 * targets; a true return from a writer means refused. Where one edit needs several writer calls,
 * they share an undo group pointer that starts null, so the calls must run one after another on
 * the same variable.
 */
#include "dialogs/WallSettingEdits.h"

#include <algorithm>

#include "model/UndoRecords.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallSettingFields.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
#include "wallpart/subwall_linkSetting2.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outsideSetting2.h"

namespace zel {

namespace {

// The targets of one edit, parted by whether the wall's wallPrefabType is 3, because some fields
// have a different row for those walls.
struct KindGroups {
    WallSet kind3Walls, otherWalls;
    WallPartSet kind3Parts, otherParts;
};

// A wall without a main setting counts as one of the others. A part follows the type of its owning
// wall, and a part with no owning wall lands in neither group, so a split edit passes it by.
KindGroups splitByWallKind(const WallSet& walls, const WallPartSet& parts)
{
    KindGroups g;
    for (const auto& wall : walls)
        (wall->mainSetting && wall->mainSetting->wallPrefabType == 3 ? g.kind3Walls : g.otherWalls).insert(wall);
    for (const auto& part : parts)
        if (std::shared_ptr<Wall_prefab3D> owner = part->owningWall())
            (owner->mainSetting && owner->mainSetting->wallPrefabType == 3 ? g.kind3Parts : g.otherParts).insert(part);
    return g;
}

// A number box of a part record: the row of the box and the writer of its record.
template <class Record, class Writer>
bool partEdit(const WallSettingFieldTable<Record>& table, std::string_view control, std::string_view text,
              const WallSet& walls, const WallPartSet& parts, Writer writer, WallEditResult& result)
{
    // The return value tells whether this table knows the box, not whether the write went well.
    // Unreadable text also returns true, with refused set, so that the caller does not go on to
    // the next table.
    if (const FloatFieldSpec<Record>* row = table.floatControl(control)) {
        result.known = true;
        const std::optional<float> value = convertTypedFloat(text, row->conversion);
        // The test of the value comes first: with no value the writer is not called and *value is
        // not read.
        result.refused = !value || writer([row, v = *value](Record& r) { return row->set(r, v); }, walls, parts);
        return true;
    }
    // An integer row with the conversion Entry is treated as not found here, so the search goes on
    // and the box stays unknown unless a later table has it.
    if (const IntFieldSpec<Record>* row = table.intControl(control); row && row->conversion != TypedConversion::Entry) {
        result.known = true;
        const std::optional<int32_t> value = convertTypedInt(text, row->conversion);
        result.refused = !value || writer([row, v = *value](Record& r) { return row->set(r, v); }, walls, parts);
        return true;
    }
    return false;
}

// The boxes whose field takes another range on walls of kind 3: two writer calls, one per
// group, into one undo group.
template <class Record, class Writer>
bool kindSplitEdit(const WallSettingFieldTable<Record>& table, std::string_view field, std::string_view text,
                   const KindGroups& groups, bool kind3First, Writer writer)
{
    // The same field is looked up for kind 0 and kind 3, and both rows must exist in the table, as
    // they are used without a test. The text is converted once, by the rule of the kind 0 row, and
    // that value serves both groups.
    const FloatFieldSpec<Record>* other = table.floatField(field, 0);
    const FloatFieldSpec<Record>* kind3 = table.floatField(field, 3);
    const std::optional<float> value = convertTypedFloat(text, other->conversion);
    // True means refused; it is returned before a writer runs, so unreadable text changes no
    // record.
    if (!value)
        return true;
    // Handed by reference to both writer calls, so the second one sees the group the first one may
    // have opened.
    UndoBase* group = nullptr;
    auto call = [&](const FloatFieldSpec<Record>* row, const WallSet& walls, const WallPartSet& parts) {
        return writer([row, v = *value](Record& r) { return row->set(r, v); }, walls, parts, group);
    };
    // The |= below does not short-circuit, so the second group is still written when the first
    // refuses, and one refusal is enough for the result.
    bool refused = false;
    if (kind3First) {
        refused |= call(kind3, groups.kind3Walls, groups.kind3Parts);
        refused |= call(other, groups.otherWalls, groups.otherParts);
    } else {
        refused |= call(other, groups.otherWalls, groups.otherParts);
        refused |= call(kind3, groups.kind3Walls, groups.kind3Parts);
    }
    return refused;
}

bool isExtraAnchorBox(std::string_view control)
{
    for (std::string_view box : {"mExtraAPRadius", "mExtraAPMargin", "mExtraAPSpace", "mExtraAPBottomLen", "mExtraAPTopLen"})
        if (control == box)
            return true;
    return false;
}

using WallsWriter = bool (*)(const SetterBinding<subwall_mainSetting>&, const WallSet&, const WallPartSet&, UndoBase*&);
using HoopsWriter = bool (*)(const SetterBinding<subwall_flatHoopSetting>&, const WallSet&, const WallPartSet&,
                             UndoBase*&);
// The typed pointers pick the form of each function that takes the undo group, which kindSplitEdit
// needs for its four-argument call.
constexpr WallsWriter kWallsWithGroup = &applyToWalls;
constexpr HoopsWriter kHoopsWithGroup = &applyToHoops;

}  // namespace

void applyWeightReduceBlocks(bool place, const WallSet& walls, const WallPartSet& parts)
{
    // One pointer for all parts: the layout call gets its address and the clear call gets the
    // pointer itself, so whichever part records first decides the group for the rest.
    UndoBase* group = nullptr;
    auto apply = [place, &group](subwall_base* part) {
        if (!part || (part->kind != subwall_base::kFlat && part->kind != subwall_base::kLinkBottom))
            return;
        if (place)
            part->layoutWeightReduceBlocks(&group);
        else
            part->clearWeightReduceBlocks(group);
    };
    for (const auto& wall : walls)
        for (const auto& segment : wall->segments)
            for (subwall_base* part : segment->parts)
                apply(part);
    for (const auto& part : parts)
        apply(part.get());
}

int endCodeToRadioIndex(int32_t code)
{
    // The mask drops everything above the low byte: 0x803 becomes 3 and gives 1, while 0x800
    // becomes 0 and gives 0.
    switch (code & 0xff) {
    case 3: return 1;
    case 6: return 2;
    case 4: return 3;
    default: return 0;
    }
}

float leastPrecastHeight(const WallSet& walls, const WallPartSet& parts)
{
    // The start value is also a ceiling. Heights of 2.8 and 3.1 give 2.8, but a single height of
    // 120 still gives 100.
    float least = 100.0f;
    auto take = [&least](const Wall_prefab3D& wall) { least = std::min(least, wall.precastSize().y); };
    for (const auto& wall : walls)
        take(*wall);
    for (const auto& part : parts)
        if (std::shared_ptr<Wall_prefab3D> owner = part->owningWall())
            take(*owner);
    return least;
}

void applyMouldName(std::string_view text, const WallSet& walls)
{
    UndoBase* group = nullptr;
    const std::string name(text);
    for (const std::shared_ptr<Wall_prefab3D>& wall : walls) {
        Wall_prefab3D* plain = wall.get();
        // The first wall's regeneration record opens the group and those of later walls join it.
        // If pushIfAsked gives back null, the function returns before any name has changed.
        UndoBase* regenerate = FillValueUndo2::create([wall] { wall->requestRegeneration(); }, false);
        if (group)
            group->addChild(regenerate);
        else if (!(group = pushIfAsked(regenerate, true)))
            return;
        // Made before the assignment below, while the wall still has its old name. The getter
        // holds the shared pointer and the setter only the plain one, so the setter relies on
        // another holder to keep the wall alive.
        group->addChild(ModifyUndo2<std::string>::make([wall] { return wall->mouldName; },
                                                       [plain](const std::string& v) { plain->mouldName = v; },
                                                       std::string()));
        if (wall->mouldName != name)
            wall->mouldName = name;
        wall->requestRegeneration();
    }
}

WallEditResult applyWallSettingEdit(std::string_view control, std::string_view text, const SelectedObjects& selection)
{
    WallEditResult result;
    // Not const, unlike the parts, because the extra-anchor boxes add owner walls to it further
    // down.
    WallSet walls = collectSelectedWalls(selection);
    const WallPartSet parts = collectSelectedWallParts(selection);
    const KindGroups groups = splitByWallKind(walls, parts);
    const auto& main = mainSettingFields();

    if (control == "mMouldName") {
        result.known = true;
        applyMouldName(text, walls);
        return result;
    }
    // mainRecord picks the field table and the writer together, as the two must agree on the
    // record type. kind3First sets which group is written first.
    struct Split {
        std::string_view control, field;
        bool mainRecord, kind3First;
    };
    static constexpr Split kSplits[] = {
        {"mOnsiteHeight_upper_main", "onsiteHeightTop", true, false},
        {"mOnsiteHeight_bottom_main", "onsiteHeightBottom", true, false},
        {"mOutSidePanelHeightDifference", "outsidePanelHeightDifference", true, false},
        {"mHoopBottomMargin", "hoopBottomMargin", false, false},
        {"mHoopTopMargin", "hoopTopMargin", false, false},
        {"mRbBandMargin", "bandBarMargin", false, true},
    };
    for (const Split& split : kSplits) {
        if (control != split.control)
            continue;
        result.known = true;
        result.refused = split.mainRecord
                             ? kindSplitEdit(main, split.field, text, groups, split.kind3First, kWallsWithGroup)
                             : kindSplitEdit(hoopSettingFields(), split.field, text, groups, split.kind3First,
                                             kHoopsWithGroup);
        return result;
    }
    if (control == "mHoistingMargin") {
        // Cavity walls (kind 1) take the number as the lifting bar's diameter, the others as the
        // lifting point's offset; one undo step for both groups.
        result.known = true;
        const std::optional<float> e = parseTypedNumber(text);
        // Known but refused: the box is ours, the text is not a number.
        if (!e)
            return {true, true};
        WallSet cavityWalls, otherWalls;
        WallPartSet cavityParts, otherParts;
        auto isCavity = [](const Wall_prefab3D& w) { return w.mainSetting && w.mainSetting->wallPrefabType == 1; };
        for (const auto& wall : walls)
            (isCavity(*wall) ? cavityWalls : otherWalls).insert(wall);
        for (const auto& part : parts)
            if (std::shared_ptr<Wall_prefab3D> owner = part->owningWall())
                (isCavity(*owner) ? cavityParts : otherParts).insert(part);
        const FloatFieldSpec<subwall_mainSetting>* radius = main.floatField("hoistingBarRadius");
        // A typed 20 gives 0.01 for the bar radius, half of 20 thousandths, and 0.02 for the
        // margin. The variable called diameter thus already holds the halved value that the radius
        // row expects.
        const float diameter = *e * 0.0005f, margin = *e * 0.001f;
        UndoBase* group = nullptr;
        result.refused |= applyToWalls([radius, diameter](subwall_mainSetting& m) { return radius->set(m, diameter); },
                                       cavityWalls, cavityParts, group);
        result.refused |= applyToWalls([margin](subwall_mainSetting& m) { return setHoistingMargin(m, margin); },
                                       otherWalls, otherParts, group);
        return result;
    }
    if (control == "mBracePartCount_y") {
        result.known = true;
        const std::optional<int32_t> n = convertTypedInt(text, TypedConversion::WholeRounded);
        // The least height over all targets is taken once and passed with the count to each setter
        // call, so one low wall counts for the whole selection.
        const float h = leastPrecastHeight(walls, parts);
        result.refused =
            !n || applyToWalls([n = *n, h](subwall_mainSetting& m) { return setBracePartCountY(m, n, h); }, walls, parts);
        return result;
    }
    if (control == "mEndPoinComponentMinLength" || control == "mEndPoinComponentMinLength2") {
        result.known = true;
        const std::optional<float> v = convertTypedFloat(text, TypedConversion::Millimetre);
        result.refused =
            !v || applyToWalls([v = *v](subwall_mainSetting& m) { return setEndpointMinLength(m, v); }, walls, parts);
        return result;
    }
    // Has to come before the table lookup, which passes this set to the writers. The groups split
    // earlier do not see the added walls, but the boxes that use them have already returned.
    if (isExtraAnchorBox(control))
        addOwnerWalls(walls, parts);

    // Wraps the three-argument form in a lambda, since partEdit takes its writer as a template
    // argument and calls it without an undo group.
    auto wallsWriter = [](const SetterBinding<subwall_mainSetting>& s, const WallSet& w, const WallPartSet& p) {
        return applyToWalls(s, w, p);
    };
    auto hoopsWriter = [](const SetterBinding<subwall_flatHoopSetting>& s, const WallSet& w, const WallPartSet& p) {
        return applyToHoops(s, w, p);
    };
    // The chain stops at the first table that knows the name, so a name found in two tables would
    // go to the earlier one.
    if (partEdit(main, control, text, walls, parts, wallsWriter, result) ||
        partEdit(hoopSettingFields(), control, text, walls, parts, hoopsWriter, result) ||
        partEdit(flatSettingFields(), control, text, walls, parts, applyToFlats, result) ||
        partEdit(endpointSettingFields(), control, text, walls, parts, applyToEndpoints, result) ||
        partEdit(wallBeamSettingFields(), control, text, walls, parts, applyToBeams, result) ||
        partEdit(linkSettingFields(), control, text, walls, parts, applyToLinks, result) ||
        partEdit(outsideSettingFields(), control, text, walls, parts, applyToOutsides, result))
        return result;
    // Reached when no table knows the box; known is still false, which lets the caller tell this
    // from a refusal.
    return result;
}

}  // namespace zel
