/*
 * Runs the beam settings panel: it moves the pages of a layout into fold windows, wires their
 * boxes, radios, checks and lists, and writes what the user enters to the beams selected at that
 * moment. An event handler finds the window concerned, maps its name to a field or a code through
 * the tables here, and changes a copy of the beam's setting record that is handed back only when
 * accepted. The changes of one user action share one undo group, which starts as null and is
 * passed along by reference. The flag `updating` is shared by the handlers: while it is set,
 * events raised by the panel's own changes to its windows are ignored. A handler that gets as far
 * as writing ends with refresh(), after releasing the flag, so the panel shows the stored values.
 */
#include "dialogs/GUI_BeamSetting.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <unordered_set>

#include "app/GraphicsSystem.h"
#include "beam/Beam2.h"
#include "beam/beamSettingFields.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/RingRebarProperty.h"
#include "command/CommandManager.h"
#include "dialogs/BeamOutlineCorrection.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/DialogNumbers.h"
#include "foundation/LogBase.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "recognition/SearchResult.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/GUI_keyTips_rules.h"
#include "ui/Widget_FoldWin.h"

namespace zel {

namespace {

// Titles and pages are matched by position: the constructor uses entry i of this array and entry i
// of kFoldPages for fold window i. A new fold window therefore needs an entry at the same place in
// both and a larger kFoldCount; a title left out would be a null pointer.
constexpr const char* kFoldTitles[GUI_BeamSetting::kFoldCount] = {
    "梁——总体设置",     "梁——加腋设置",   "梁——按平法参数修正图纸",       "梁——平法设置",
    "梁——混凝土外形设置", "梁——吊点设置",   "梁配筋——纵筋、扭筋或构造筋", "梁配筋——箍筋、拉筋",
    "梁配筋——附加钢筋", "特殊端头设置",    "特殊端头被搭接梁设置",         "批量布置拉模孔",
    "下挂线条"};

// The pages of each fold window, in order.
const std::vector<std::vector<const char*>> kFoldPages = {
    {"mBeamMainSetting"},
    {"mAxillDataSetting"},
    {"mModifyBeamFromPF"},
    {"mBeamPFSetting"},
    {"mKeyHoleSetting", "ConPlateSetting"},
    {"LiftPointSetting"},
    {"RebarSetting_bottom", "RebarSetting_twist", "RebarSetting_construction"},
    {"RebarSetting_hoop", "RebarSetting_shoud"},
    {"RebarSetting_Erection", "RebarSetting_brake"},
    {"RebarSettingEnd"},
    {"LapSetting"},
    {"mBatchPullMould"},
    {"mLine"},
};

// The texts of a list, built once on first use; an unknown number gives an empty list. For the
// lists that acceptListChoice stores by position, the order here is part of the saved data: a
// grade of 2 means "HRB400", so inserting or moving an entry would change the meaning of values
// already stored.
const std::vector<const char*>& itemTable(int table)
{
    static const std::vector<const char*> none;
    static const std::vector<const char*> grade = {"HPB300", "HRB335", "HRB400", "HRB500"};
    static const std::vector<const char*> seismic = {"一级", "二级", "三级", "四级，非抗震"};
    static const std::vector<const char*> concrete = {"C20", "C25", "C30", "C35", "C40", "C45", "C50", "C55", ">=60"};
    static const std::vector<const char*> haunch = {"左上  水平加腋", "左下  水平加腋", "左  竖向加腋",
                                                    "右上  水平加腋", "右下  水平加腋", "右  竖向加腋"};
    static const std::vector<const char*> plate = {
        "槽钢 8#",     "槽钢 10#",    "槽钢 12#",    "槽钢 14A#",   "槽钢 14B#",   "槽钢 16A#",   "槽钢 16B#",
        "槽钢 18A#",   "槽钢 18B#",   "槽钢 C20A#",  "槽钢 C20B#",  "槽钢 C22A#",  "槽钢 C22B#",  "槽钢 C25A#",
        "槽钢 C25B#",  "角钢 L50*3",  "角钢 L50*4",  "角钢 L50*5",  "角钢 L50*6",  "角钢 L80*5",  "角钢 L80*6",
        "角钢 L80*7",  "角钢 L80*8",  "角钢 L80*10", "角钢 L125*8", "角钢 L125*10", "角钢 L125*12", "角钢 L125*14",
        ""};
    switch (table) {
    case 1: return grade;
    case 2: return seismic;
    case 3: return concrete;
    case 4: return haunch;
    case 5: return plate;
    default: return none;
    }
}

// The returned characters belong to the window's name, so use or copy them while the window
// exists. A null window gives an empty text, which lets callers compare names without a check of
// their own.
const char* windowName(const CEGUI::Window* window)
{
    return window ? window->getName().c_str() : "";
}


}  // namespace

// Names that contain the typed text, in library order and without regard to the case of A to Z:
// "kl1" finds "KL10". An empty text is found in every name, so clearing the box brings back the
// whole list.
std::vector<std::string> planNotationNamesContaining(const std::string& typed)
{
    auto lower = [](std::string t) {
        // Only the bytes A to Z change. The bytes of a multi-byte UTF-8 character lie outside that
        // range, so Chinese names pass through intact.
        for (char& c : t)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return t;
    };
    const std::string needle = lower(typed);
    std::vector<std::string> out;
    for (const auto& record : getPropertyLibrary(kPropertyBeamSection).records())
        if (lower(record->name).find(needle) != std::string::npos)
            out.push_back(record->name);
    return out;
}

// ---- selection -------------------------------------------------------------------------------

std::vector<std::shared_ptr<Beam2>> collectSelectedBeams()
{
    std::vector<std::shared_ptr<Beam2>> out;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return out;
    // Keeps the first appearance of each beam, so the result follows the order of the selection.
    // The raw pointers serve only as identities during this call; the shared pointers in the
    // result hold the beams.
    std::unordered_set<const Beam2*> seen;
    for (const auto& object : main->selection.objects) {
        if (!object || object->getTypeFlag() != Beam2::kTypeFlag)
            continue;
        auto beam = std::dynamic_pointer_cast<Beam2>(object);
        if (beam && seen.insert(beam.get()).second)
            out.push_back(beam);
    }
    return out;
}

std::vector<std::shared_ptr<SearchResult>> collectSelectedBeamGroups()
{
    return collectSelectedGroupsOfKind(3);
}

namespace {

// Drops every repeat of an earlier member, keeping the order: the addresses go into an open-addressed
// table of twice the members' number, without a hash node per member (a selection of thousands of
// beams is walked at every panel refresh).
template <typename T>
void keepFirstOfEach(std::vector<std::shared_ptr<T>>& items)
{
    if (items.size() < 2)
        return;
    // The table has at least 16 slots and at least twice as many as there are members. With half
    // of it or more empty, the probe loop below always meets a free slot and ends; a smaller table
    // could make it run for ever.
    int bits = 4;
    while ((size_t(1) << bits) < 2 * items.size())
        ++bits;
    std::vector<const T*> table(size_t(1) << bits, nullptr);
    const size_t mask = table.size() - 1;
    bool nullSeen = false;
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const T* p = items[i].get();
        bool repeat = false;
        // A null pointer marks a free slot in the table, so null members cannot be entered there
        // and are tracked by a flag of their own. The first null is kept like any other member.
        if (!p) {
            repeat = nullSeen;
            nullSeen = true;
        } else {
            // The slot comes from the top bits of the product, which is why the shift depends on
            // the table size: 16 slots use 4 bits and shift by 60. If the slot is taken by another
            // address, the search moves on by one and wraps round at the end.
            size_t slot = size_t((uint64_t(reinterpret_cast<uintptr_t>(p)) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
            while (table[slot] && table[slot] != p)
                slot = (slot + 1) & mask;
            repeat = table[slot] == p;
            table[slot] = p;
        }
        if (repeat)
            continue;
        // Kept members close up towards the front: A, B, A, C leaves A, B, C, with C moved from
        // position 3 to 2. The test avoids moving a member onto itself while nothing has been
        // dropped yet.
        if (kept != i)
            items[kept] = std::move(items[i]);
        ++kept;
    }
    items.resize(kept);
}

}  // namespace

// Gathers beams and beam groups in one walk over the selection. Repeats are let in first and
// removed at the end, so the many beams that share one group cost a cheap append each instead of a
// set lookup.
SelectedBeamsAndGroups collectSelectedBeamsAndGroups()
{
    SelectedBeamsAndGroups out;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return out;
    out.beams.reserve(main->selection.objects.size());
    out.groups.reserve(main->selection.objects.size());
    for (const auto& object : main->selection.objects) {
        if (!object)
            continue;
        if (object->getTypeFlag() == Beam2::kTypeFlag)
            if (auto beam = std::dynamic_pointer_cast<Beam2>(object))
                out.beams.push_back(std::move(beam));
        // The group is taken from any selected object, not only from a beam, and the object may
        // have none or one that no longer exists; lock() then gives null and the object adds no
        // group.
        auto group = object->searchResult.lock();
        if (group && group->kind == 3)
            out.groups.push_back(std::move(group));
    }
    keepFirstOfEach(out.beams);
    keepFirstOfEach(out.groups);
    return out;
}

std::vector<std::shared_ptr<Beam2D_Data>> collectSelectedPlanNotations(
    const std::unordered_map<std::string, std::shared_ptr<Beam2D_Data>>* lookedUp)
{
    return collectSelectedPlanNotations(collectSelectedBeamGroups(), lookedUp);
}

// The records behind the groups' names, each once and in the order met. Two checks are needed: the
// first skips a name already handled, the second a record that was already reached under a
// different name. Groups must not be null; groups without a name are passed over.
std::vector<std::shared_ptr<Beam2D_Data>> collectSelectedPlanNotations(
    const std::vector<std::shared_ptr<SearchResult>>& groups,
    const std::unordered_map<std::string, std::shared_ptr<Beam2D_Data>>* lookedUp)
{
    std::vector<std::shared_ptr<Beam2D_Data>> out;
    // Each name is looked up in the library once, however many groups carry it.
    std::unordered_set<std::string> names;
    std::unordered_set<const Beam2D_Data*> seen;
    for (const auto& group : groups) {
        const std::string& name = group->getBeamSettingName();
        if (name.empty() || !names.insert(name).second)
            continue;
        // A name present in the caller's map is settled by it, even when the map holds null for
        // it: the library is then not asked and the group adds nothing. Only names missing from
        // the map go to the library.
        const std::shared_ptr<Beam2D_Data> record = [&] {
            if (lookedUp)
                if (const auto it = lookedUp->find(name); it != lookedUp->end())
                    return it->second;
            return getBeam2DData(name);
        }();
        if (record && seen.insert(record.get()).second)
            out.push_back(record);
    }
    return out;
}

// The variant for callers that already know the record of many groups. For each named group it
// tries the known pairs first, then the caller's map, then the library. The known pairs hold
// pointers to shared pointers, so what they point to must stay alive and in place during the call.
std::vector<std::shared_ptr<Beam2D_Data>> collectSelectedPlanNotations(
    const std::vector<std::shared_ptr<SearchResult>>& groups, std::span<const KnownGroupRecord> known,
    const std::unordered_map<std::string, std::shared_ptr<Beam2D_Data>>* lookedUp)
{
    // The known groups in an open-addressed table of twice their number (a refresh knows the groups
    // of its thousands of beams).
    int bits = 4;
    while ((size_t(1) << bits) < 2 * known.size())
        ++bits;
    const size_t mask = (size_t(1) << bits) - 1;
    const auto slotOf = [bits](const void* p) {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(p)) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
    };
    std::vector<KnownGroupRecord> table(mask + 1, KnownGroupRecord{nullptr, nullptr});
    for (const KnownGroupRecord& entry : known) {
        // A pair with either half missing is left out, so its group takes the ordinary route by
        // name. This also keeps null free to mean an empty slot.
        if (!entry.first || !entry.second)
            continue;
        size_t slot = slotOf(entry.first);
        while (table[slot].first && table[slot].first != entry.first)
            slot = (slot + 1) & mask;
        // If a group is listed twice, the probe stops at its existing slot and the later pair
        // replaces the earlier one.
        table[slot] = entry;
    }
    // A name gives one record, so the records met are those of the names met: each kept once, in
    // the order met.
    std::vector<std::shared_ptr<Beam2D_Data>> out;
    // Has the same size as the table of known groups because both are indexed by slotOf, whose
    // shift fits only that size.
    std::vector<const Beam2D_Data*> seen(mask + 1, nullptr);
    size_t kept = 0;
    const auto keep = [&](const std::shared_ptr<Beam2D_Data>& record) {
        if (!record)
            return;
        size_t slot = slotOf(record.get());
        while (seen[slot] && seen[slot] != record.get())
            slot = (slot + 1) & mask;
        if (seen[slot])
            return;
        // The table may fill to one half at most, so probing always finds a free slot. With no
        // known groups it has 16 slots: eight records are entered, and the ninth (9 * 2 = 18 > 16)
        // is compared with the result list instead. Since `kept` never goes down, new records stay
        // on that route afterwards.
        if (++kept * 2 > seen.size()) {
            // More records than the table was made for: the slow way from here on.
            for (const auto& r : out)
                if (r == record)
                    return;
        } else {
            seen[slot] = record.get();
        }
        out.push_back(record);
    };
    for (const auto& group : groups) {
        const std::string& name = group->getBeamSettingName();
        if (name.empty())
            continue;
        size_t slot = slotOf(group.get());
        while (table[slot].first && table[slot].first != group.get())
            slot = (slot + 1) & mask;
        if (table[slot].first) {
            keep(*table[slot].second);
            continue;
        }
        if (lookedUp)
            if (const auto it = lookedUp->find(name); it != lookedUp->end()) {
                keep(it->second);
                continue;
            }
        keep(getBeam2DData(name));
    }
    return out;
}

bool beamHasTorsionSideBars(Beam2& beam)
{
    // The setting is tested first, so a beam without one counts as having no torsion bars and
    // hasTorsionSideBars() is not called on it.
    return beam.setting && beam.hasTorsionSideBars() == 1;
}

namespace {

// The bar radius a multiple-of-diameter field multiplies, 0 when the beam has none.
float multipleRadius(Beam2& beam, const BeamSettingField& field, int haunch)
{
    // A plan radius exists only when the beam has a drawing setting. The 0 returned otherwise is
    // not a usable radius: applySettingToBeams treats 0 or less as a refusal for that beam.
    switch (field.radius) {
    case BeamFieldRadius::PlanBottom:
        if (auto plan = beam.findDrawingSetting())
            return plan->rebarRadius_Bottom;
        return 0;
    case BeamFieldRadius::PlanTwist:
        if (auto plan = beam.findDrawingSetting())
            return plan->rebarRadius_Twist;
        return 0;
    case BeamFieldRadius::Haunch: return beam.haunchBarRadius(haunch);
    case BeamFieldRadius::None: break;
    }
    return 0;
}

// The beams a field or switch writes to.
std::vector<std::shared_ptr<Beam2>> beamsOf(const std::vector<std::shared_ptr<Beam2>>& beams, int target)
{
    // Target 0 means all beams, 1 those with torsion side bars, and any other value (the tables
    // here use 2) those without. The filter dereferences each beam, so the list must hold no null,
    // which collectSelectedBeams guarantees.
    if (target == 0)
        return beams;
    std::vector<std::shared_ptr<Beam2>> out;
    for (const auto& beam : beams)
        if (beamHasTorsionSideBars(*beam) == (target == 1))
            out.push_back(beam);
    return out;
}

// The setter of a choice: stores the value unless it is the stored one.
template <typename T, typename V>
bool storeIfChanged(T& field, const V& value)
{
    // The false for an equal value matters to applyToBeams: it then does not hand the copy back,
    // so choosing what is already stored leaves the beam alone.
    if (field == value)
        return false;
    field = value;
    return true;
}

// Hands an accepted copy back to the beam and re-derives the frame-beam flag when its automatic
// switch changed.
void applyCopy(Beam2& beam, const beamSetting2& copy, UndoBase*& group, bool frameBeam)
{
    // Read before the call, because afterwards the beam's setting may already hold the new value
    // and the comparison below would see no change. The frame-beam detection joins the same undo
    // group as the change that caused it.
    const uint8_t autoBefore = beam.setting->mAutoCalIsKL;
    beam.applyBeamSetting(copy, group, true);
    if (frameBeam && copy.mAutoCalIsKL != autoBefore)
        beam.autoDetectFrameBeam(group, true);
}

// The same loop for any setter over the record copy.
template <typename Setter>
bool applyToBeams(const std::vector<std::shared_ptr<Beam2>>& beams, UndoBase*& group, Setter&& set)
{
    // Becomes true when the setter returns false for some beam, and that includes a value that was
    // already stored. It is therefore not an error signal by itself, and the callers here ignore
    // it.
    bool refused = false;
    for (const auto& beam : beams) {
        if (!beam || !beam->setting)
            continue;
        beamSetting2 copy = *beam->setting;
        if (set(*beam, copy))
            applyCopy(*beam, copy, group, true);
        else
            refused = true;
    }
    return refused;
}

}  // namespace

// Writes one field to each beam, working on a copy, so a refused value leaves that beam as it was.
// A refusal does not stop the loop: the other beams still get the value, and the result true means
// that at least one beam refused. Beams without a setting are skipped and do not count as refused.
bool applySettingToBeams(const std::vector<std::shared_ptr<Beam2>>& beams, const BeamSettingField& field,
                         double value, int haunch, UndoBase*& group)
{
    bool refused = false;
    for (const auto& beam : beams) {
        if (!beam || !beam->setting)
            continue;
        beamSetting2 copy = *beam->setting;
        double v = value;
        // A multiple of the diameter has no single value for the whole selection; it is worked out
        // for each beam from that beam's own bar.
        if (field.input == BeamFieldInput::DiameterMultiple) {
            const float r = multipleRadius(*beam, field, haunch);
            if (r <= 0) {
                refused = true;
                continue;
            }
            // Radius times two gives the diameter: a multiple of 35 with a radius of 0.01 stores
            // 35 * 2 * 0.01 = 0.7.
            v = double(float(value) * 2.0f * r);
        }
        if (!setBeamSettingField(copy, field, v, haunch)) {
            refused = true;
            continue;
        }
        // The haunch multiple re-derives nothing else.
        applyCopy(*beam, copy, group, field.input != BeamFieldInput::DiameterMultiple);
    }
    return refused;
}

// ---- switches ---------------------------------------------------------------------------------

std::span<const BeamSettingSwitch> beamSettingSwitches()
{
    using S = beamSetting2;
    using H = BeamHaunchBlock;
    // Built once and kept for the life of the program, so the returned span stays valid. An entry
    // leads either to a byte of the setting record or, when that pointer is null, to a byte of a
    // haunch block. toggleCheck searches by window name and uses the first match, so a name should
    // appear once.
    static const std::vector<BeamSettingSwitch> table = [] {
        std::vector<BeamSettingSwitch> t;
        static const char* const kCreate[6] = {"AxillData_Create_0", "AxillData_Create_1", "AxillData_Create_2",
                                               "AxillData_Create_3", "AxillData_Create_4", "AxillData_Create_5"};
        // These six checks each belong to a fixed haunch, so all of them can be switched whatever
        // haunch the selector shows.
        for (int i = 0; i < 6; ++i)
            t.push_back({kCreate[i], nullptr, &H::AxillData_Create, i});
        t.push_back({"mAxillData_rbRadiusFromBottomRb", nullptr, &H::mAxillData_rbRadiusFromBottomRb});
        t.push_back({"mAxillData_rbAtuoExtendLength", nullptr, &H::mAxillData_rbAtuoExtendLength});
        const std::pair<const char*, uint8_t S::*> all[] = {
            {"mAutoOnsiteHeight_Edge", &S::mAutoOnsiteHeight_Edge},
            {"mThrough", &S::mThrough},
            {"mAutoCalIsKL", &S::mAutoCalIsKL},
            {"mCreateChamfering_Left", &S::mCreateChamfering_Left},
            {"mCreateChamfering_Right", &S::mCreateChamfering_Right},
            {"mUseRingMagrPecent", &S::mUseRingMagrPecent},
            {"mCreateAngleEdgeAtBreak", &S::mCreateAngleEdgeAtBreak},
            {"mIsSetConsolidatePlate", &S::mIsSetConsolidatePlate},
            {"mSpaceEndPointLenghtWhenNotExtend_01", &S::mSpaceEndPointLenghtWhenNotExtend_01},
            {"mGapEndPointExtendOut", &S::mGapEndPointExtendOut},
            {"mAutoExtendLength_bottom", &S::mAutoExtendLength_bottom},
            {"mForceAnchorToColumn", &S::mForceAnchorToColumn},
            {"mUseHwThreshold", &S::mUseHwThreshold},
            {"mBootomRebar_stagger", &S::mBootomRebar_stagger},
            {"mAutoRebarMarg_left", &S::mAutoRebarMarg_left},
            {"mAutoRebarMarg_bottom", &S::mAutoRebarMarg_bottom},
            {"mOnlyExtendBottomMainRebar", &S::mOnlyExtendBottomMainRebar},
            {"mAutoRebarArea_DensityHoop", &S::mAutoRebarArea_DensityHoop},
            {"mAutoAdditionalErectionAngle", &S::mAutoAdditionalErectionAngle},
            {"mAutoAdditionalErectionHorLength", &S::mAutoAdditionalErectionHorLength},
            {"mMakeErecTangent", &S::mMakeErecTangent},
            {"mAutoRebarRadius_shroud", &S::mAutoRebarRadius_shroud},
            {"mErectionOnEachBreak", &S::mErectionOnEachBreak},
            {"mLineLeft", &S::mLineLeft},
            {"mLineRight", &S::mLineRight},
            {"UseSpecialEnd", &S::UseSpecialEnd},
            {"NotThrough", &S::NotThrough},
            {"mLineSet", &S::mLineSet},
        };
        for (const auto& [name, byte] : all)
            t.push_back({name, byte});
        // The torsion and the construction page share their bytes.
        t.push_back({"mAutoExtendLength_twist", &S::mAutoExtendLength_twist, nullptr, -1, 1});
        t.push_back({"mTwistIngoreBreak", &S::mTwistIngoreBreak, nullptr, -1, 1});
        t.push_back({"mAutoTwistExtLength_AtBrake", &S::mAutoTwistExtLength_AtBrake, nullptr, -1, 1});
        // Target 1 or 2 decides which beams are written, since the byte is the same: a check on
        // the construction page reaches only beams without torsion side bars, one on the torsion
        // page only beams with them.
        t.push_back({"mAutoExtendLength_Construction", &S::mAutoExtendLength_twist, nullptr, -1, 2});
        t.push_back({"mConstructionIngoreBreak", &S::mTwistIngoreBreak, nullptr, -1, 2});
        t.push_back({"mAutoConstructionExtLength_AtBrake", &S::mAutoTwistExtLength_AtBrake, nullptr, -1, 2});
        return t;
    }();
    return table;
}

// ---- end codes --------------------------------------------------------------------------------

namespace {

// The option index of a radio of the group ("stem_k"), -1 for another window.
int optionIndex(std::string_view name, std::string_view stem)
{
    // The length must be the stem plus an underscore and one character. "mKeyType_2" with the stem
    // "mKeyType" gives 2, while "mKeyType_12" gives -1, and a stem that merely begins a longer
    // name is not taken for it. The size test also has to come first to keep the two character
    // reads in range.
    if (name.size() != stem.size() + 2 || name.substr(0, stem.size()) != stem || name[stem.size()] != '_')
        return -1;
    const char c = name[stem.size() + 1];
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

}  // namespace

// Each group ties a set of radios ("stem_0", "stem_1" and so on) and an anchor check to the one
// code they form together. A null member means the code lies in the haunch block chosen in the
// selector. The construction groups write the twist fields, but with target 2, so they reach other
// beams than the twist groups do.
std::span<const BeamEndGroup> beamEndGroups()
{
    static const BeamEndGroup groups[] = {
        {"mAxillData_rbExtendType", "mAxillData_achorEndPoint", nullptr, 0},
        {"mRebarExtendType_Bottom_left", "mAnchorEndPoint_Bottom_left", &beamSetting2::mRebarExtendType_Bottom_left, 0},
        {"mRebarExtendType_Bottom_right", "mAnchorEndPoint_Bottom_right", &beamSetting2::mRebarExtendType_Bottom_right, 0},
        {"mRebarExtendType_Twist_left", "mAnchorEndPoint_Twist_left", &beamSetting2::mRebarExtendType_Twist_left, 1},
        {"mRebarExtendType_Twist_right", "mAnchorEndPoint_Twist_right", &beamSetting2::mRebarExtendType_Twist_right, 1},
        {"mRebarExtendType_Construction_left", "mAnchorEndPoint_Construction_left",
         &beamSetting2::mRebarExtendType_Twist_left, 2},
        {"mRebarExtendType_Construction_right", "mAnchorEndPoint_Construction_right",
         &beamSetting2::mRebarExtendType_Twist_right, 2},
    };
    return groups;
}

// Packs a radio and the anchor check into one stored number: option 2 gives 0x003, and with the
// anchor 0x803. Any option outside 0 to 3 gets the code of option 4.
int32_t encodeEndExtensionType(int option, bool anchored)
{
    static constexpr int32_t kCodes[5] = {0x100, 0x001, 0x003, 0x006, 0x004};
    const int32_t code = option >= 0 && option < 4 ? kCodes[option] : kCodes[4];
    return anchored ? code | 0x800 : code;
}

// The reverse of encodeEndExtensionType for the radio part. The anchor bit is masked out first, so
// 0x803 and 0x003 both give option 2. Code 0x100 has no case of its own and reaches option 0
// through the default, as does any unknown code.
int decodeEndExtensionType(int32_t code)
{
    switch (code & ~0x800) {
    case 1: return 1;
    case 3: return 2;
    case 6: return 3;
    case 4: return 4;
    default: return 0;
    }
}

// The radio order differs from the stored numbers, so the two must not be mixed: option 0 is
// stored as 6, option 3 as 9. An option out of range is stored as 4, the number of option 1.
int32_t encodeHoopType(int option)
{
    static constexpr int32_t kTypes[4] = {6, 4, 5, 9};
    return option >= 0 && option < 4 ? kTypes[option] : 4;
}

// Must mirror encodeHoopType; a change to one table needs the same change in the other. Type 4 and
// any unknown number show option 1, matching the fallback used when encoding.
int decodeHoopType(int32_t type)
{
    switch (type) {
    case 6: return 0;
    case 5: return 2;
    case 9: return 3;
    default: return 1;
    }
}

// ---- construction -----------------------------------------------------------------------------

GUI_BeamSetting::GUI_BeamSetting()
{
    // Without a window manager, or when the layout cannot be loaded, the constructor stops early
    // and the maps stay empty. widget() and page() then return null, so code that uses them has to
    // accept a null window.
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    CEGUI::Window* top = nullptr;
    try {
        top = manager->loadLayoutFromFile(kLayout);
    } catch (const CEGUI::Exception& error) {
        consolePrint(std::string("无法读取界面文件 ") + kLayout + ": " + error.getMessage().c_str(), kConsoleError);
        return;
    }
    // The pages are detached from the loaded layout because destroying its top window below would
    // destroy them too. A page missing from the layout is entered as null, and its place in the
    // fold window is simply left out.
    for (const char* name : kPages) {
        CEGUI::Window* window = top->isChild(name) ? top->getChild(name) : nullptr;
        if (window)
            top->removeChild(window);
        pages[name] = window;
    }
    buildWidgets();
    ensureFoldWindows(kFoldCount);
    for (int i = 0; i < kFoldCount; ++i) {
        foldWindows_[size_t(i)]->setTitle(kFoldTitles[i]);
        for (const char* name : kFoldPages[size_t(i)])
            if (CEGUI::Window* window = pages[name])
                foldWindows_[size_t(i)]->addContent(window);
    }
    // Must stay after the loop that detaches the pages. What is still attached to the top window
    // at this point goes with it.
    manager->destroyWindow(top);
    setVisible(false);
}

GUI_BeamSetting::~GUI_BeamSetting()
{
    // Destroying an active box deactivates it: its handler must not run on a panel going away.
    updating = true;
    // The fold windows' windows (and the pages in them) go with the panel.
    destroyFoldWindowTrees();
}

// Finds the window of each table entry on its page and connects the events that fit its kind.
// Entries whose window is not found are still recorded, as null. For number boxes and lists the
// actual window type is checked as well, and a window of another type gets no handlers.
void GUI_BeamSetting::buildWidgets()
{
    for (const BeamSettingWidget& spec : widgetTable()) {
        CEGUI::Window* w = findWindowBelow(pages[spec.page], spec.name);
        widgets[spec.name] = w;
        if (!w)
            continue;
        switch (spec.kind) {
        case BeamWidgetKind::Number:
            if (auto* box = dynamic_cast<CEGUI::Editbox*>(w)) {
                box->setValidationString(spec.validation ? spec.validation : "[0-9]*");
                // Notes the text the box holds on gaining the focus. acceptEdit compares against
                // it to tell an edit from a mere visit, so without this note nothing typed in the
                // box would be accepted.
                box->subscribeEvent(CEGUI::Window::EventActivated, [this, box](const CEGUI::EventArgs& args) {
                    activatedTexts[box] = box->getText();
                    return rememberActivatedText(args);
                });
                // Enter and loss of focus lead to the same handler. An edit is not written twice:
                // acceptEdit notes the accepted text and gives up the focus itself while
                // `updating` is set, so the second event has no effect.
                box->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                                    CEGUI::Event::Subscriber(&GUI_BeamSetting::onEditAccepted, this));
                box->subscribeEvent(CEGUI::Window::EventDeactivated,
                                    CEGUI::Event::Subscriber(&GUI_BeamSetting::onEditAccepted, this));
                if (spec.tabGroup >= 0)
                    addToTabGroup(spec.tabGroup, box);
            }
            break;
        case BeamWidgetKind::Option:
            w->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                              CEGUI::Event::Subscriber(&GUI_BeamSetting::onRadioSelected, this));
            break;
        case BeamWidgetKind::Check:
            w->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                              CEGUI::Event::Subscriber(&GUI_BeamSetting::onCheckToggled, this));
            break;
        case BeamWidgetKind::List:
            if (auto* combo = dynamic_cast<CEGUI::Combobox*>(w)) {
                std::vector<std::string> texts;
                for (const char* text : itemTable(spec.items))
                    texts.emplace_back(text);
                fillComboItems(combo, texts);
                // Only the "mB2dName" list can be typed into, because its text is used as a filter
                // for the names offered; the other lists allow a choice among their items only.
                combo->setReadOnly(std::strcmp(spec.name, "mB2dName") != 0);
                combo->subscribeEvent(CEGUI::Combobox::EventListSelectionAccepted,
                                      CEGUI::Event::Subscriber(&GUI_BeamSetting::onListAccepted, this));
                combo->setMouseInputPropagationEnabled(true);
                combo->subscribeEvent(CEGUI::Window::EventMouseButtonDown, [](const CEGUI::EventArgs&) { return false; });
                combo->subscribeEvent(CEGUI::Combobox::EventDropListRemoved, [combo](const CEGUI::EventArgs&) {
                    // Undoes what opening the list did. While open, the drop list may reach beyond
                    // its parent's edges and must not be clipped there; once closed, the combo box
                    // is clipped like its neighbours again.
                    combo->setClippedByParent(true);
                    combo->getPushButton()->moveToFront();
                    return true;
                });
                combo->subscribeEvent(CEGUI::Combobox::EventDropListDisplayed, [this, combo](const CEGUI::EventArgs&) {
                    if (updating)
                        return true;
                    // Held while the list is refilled and the windows are rearranged, so that
                    // events raised by this do not start the text filter or another handler of the
                    // panel.
                    restoreUpdatingFlag scope(updating);
                    combo->setClippedByParent(false);
                    if (combo->getEditbox()->isActive())
                        combo->getPushButton()->moveToFront();
                    // The two library lists are filled when they open.
                    std::vector<std::string> names;
                    if (combo->getName() == "mB2dName") {
                        for (const auto& record : getPropertyLibrary(kPropertyBeamSection).records())
                            names.push_back(record->name);
                        fillComboItems(combo, names);
                    } else if (combo->getName() == "mRingTypeName") {
                        // Library entries that are not ring bars, or whose type is 0, are not
                        // offered.
                        for (const auto& record : getPropertyLibrary(kPropertyRingRebar).records())
                            if (auto ring = std::dynamic_pointer_cast<RingRebarProperty>(record); ring && ring->type != 0)
                                names.push_back(record->name);
                        fillComboItems(combo, names);
                    }
                    return true;
                });
                if (combo->getName() == "mB2dName")
                    combo->getEditbox()->subscribeEvent(CEGUI::Window::EventTextChanged, [this, combo](const CEGUI::EventArgs&) {
                        // Filters only for text the user types. Text set by the panel itself
                        // arrives while `updating` is set and must not narrow the list.
                        if (!updating)
                            fillComboItems(combo, planNotationNamesContaining(combo->getEditbox()->getText().c_str()));
                        return true;
                    });
            }
            break;
        case BeamWidgetKind::Window:
            if (spec.name == std::string_view("show_tips_rules")) {
                w->setAlpha(0.8f);
                w->subscribeEvent(CEGUI::Window::EventMouseClick, [this](const CEGUI::EventArgs&) {
                    if (GUI_Main* main = GUI_Main::getSingletonPtr(); !updating && main && main->keyTipsRules)
                        main->keyTipsRules->setVisible(true);
                    return true;
                });
                w->subscribeEvent(CEGUI::Window::EventMouseEntersArea, [w](const CEGUI::EventArgs&) {
                    w->setAlpha(1.0f);
                    return true;
                });
                w->subscribeEvent(CEGUI::Window::EventMouseLeavesArea, [w](const CEGUI::EventArgs&) {
                    w->setAlpha(0.8f);
                    return true;
                });
            }
            break;
        case BeamWidgetKind::Button:
            if (spec.name == std::string_view("mCorrecting_Exctue"))
                w->subscribeEvent(CEGUI::PushButton::EventClicked, [this](const CEGUI::EventArgs&) {
                    if (!updating) {
                        correctOutlineByPlanNotation();
                        refresh();
                    }
                    return true;
                });
            break;
        }
    }
    // At construction the haunch list shows its first item; no handler runs.
    restoreUpdatingFlag scope(updating);
    if (auto* selector = dynamic_cast<CEGUI::Combobox*>(widget("mAxillData_SettingSelecter")); selector && selector->getItemCount()) {
        // The item is selected as well as shown, because haunchIndex reads the selected item and
        // not the text.
        selector->setItemSelectState(size_t(0), true);
        selector->setText(selector->getListboxItemFromIndex(0)->getText());
    }
    for (const char* name : {"mPullMouldDiameter", "mPullMouldRemark"})
        if (CEGUI::Window* w = widget(name))
            w->setEnabled(false);
}

CEGUI::Window* GUI_BeamSetting::widget(std::string_view name) const
{
    // Looks up without inserting. Null covers two cases: a name that is not in the table and one
    // whose window was not found in the layout.
    const auto it = widgets.find(name);
    return it == widgets.end() ? nullptr : it->second;
}

CEGUI::Window* GUI_BeamSetting::page(std::string_view name) const
{
    const auto it = pages.find(name);
    return it == pages.end() ? nullptr : it->second;
}

int GUI_BeamSetting::haunchIndex() const
{
    // The position of the item chosen in the haunch selector, 0 when the selector is missing or
    // has no choice. The result indexes the haunch blocks of a setting, hence the clamp to 0 to 5.
    auto* selector = dynamic_cast<CEGUI::Combobox*>(widget("mAxillData_SettingSelecter"));
    if (!selector)
        return 0;
    const CEGUI::ListboxItem* item = selector->getSelectedItem();
    const int index = item ? int(selector->getItemIndex(item)) : 0;
    return std::clamp(index, 0, 5);
}

void GUI_BeamSetting::setVisible(bool show)
{
    GUI_AttachAbleFoldWin::setVisible(show);
    // The correction preview goes with the panel.
    if (!show)
        if (CommandManager* commands = commandManager())
            commands->hidePreview(2);
}

// ---- number boxes -----------------------------------------------------------------------------

bool GUI_BeamSetting::onEditAccepted(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (event)
        acceptEdit(event->window);
    return true;
}

// Takes over the text of a number box in three stages: write it to the beams with `updating` set,
// refresh the panel with the flag released, then move the focus with the flag set again. Text that
// is unchanged since activation ends the call before the first stage, with no undo record and no
// refresh.
void GUI_BeamSetting::acceptEdit(CEGUI::Window* w)
{
    auto* box = dynamic_cast<CEGUI::Editbox*>(w);
    if (updating || !box)
        return;
    bool refused = false;
    {
        restoreUpdatingFlag scope(updating);
        box->setSelection(0, 0);
        const CEGUI::String text = box->getText();
        // Each box against the text it had when it was activated: the toolkit activates the
        // next box before the last one hears that it lost the focus.
        // A box never activated was never typed into.
        const auto remembered = activatedTexts.find(box);
        if (remembered == activatedTexts.end() || text == remembered->second)
            return;
        // Noted before anything is written, so a further event from this box with the same text
        // counts as unchanged.
        GUI_Base::lastActivatedText() = text;
        activatedTexts[box] = text;
        const std::string name = windowName(box);
        const std::string typed = text.c_str();
        const auto beams = collectSelectedBeams();
        UndoBase* group = nullptr;

        if (name == "mMouldName") {
            for (const auto& beam : beams) {
                // The undo functions capture this shared pointer by value, so the object stays
                // alive for as long as an undo record refers to it.
                std::shared_ptr<BaseObject> object = beam;
                addToGestureUndo(group, FillValueUndo2::create([object] { object->markRenderDataDirty(); }, false));
                addToGestureUndo(group, ModifyUndo2<std::string>::make([object] { return object->mouldName; },
                                                                   [object](const std::string& v) { object->mouldName = v; },
                                                                   std::string()));
                if (beam->mouldName != typed)
                    beam->mouldName = typed;
                beam->markRenderDataDirty();
            }
        } else if (name == "mPriolity") {
            // The beams' priority (their installation order) takes the rounded number as it is:
            // no setter and no undo. A number that cannot be an order is refused.
            const double t = leadingDialogNumber(typed).value_or(0.0);
            // The range is tested before rounding, because lround has no defined result for a
            // value too large for its type. Written as a negated comparison, the test also refuses
            // a number that is not a number. 2.5 is stored as 3; -0.4 rounds to 0 and is accepted,
            // -0.6 rounds to -1 and is refused. Unreadable text counts as 0.
            if (!(std::fabs(t) <= kDialogNumberLimit) || std::lround(t) < 0) {
                refused = true;
                GUI_Base::lastActivatedText() = box->getText();
                activatedTexts[box] = box->getText();
                consolePrint(kRefused, kConsoleHint, kConsoleBlack);
            } else {
                const auto priority = uint32_t(std::lround(t));
                for (const auto& beam : beams)
                    beam->auxCode = priority;
            }
        } else if (const BeamSettingField* field = findBeamSettingField(name)) {
            // One parser for every box; a huge value is refused before it becomes an integer.
            const double t = leadingDialogNumber(typed).value_or(0.0);
            if (!(std::fabs(t) <= kDialogNumberLimit)) {
                refused = true;
            } else {
                // Two readings of the same input: `v` is converted as the field requires and is
                // the one stored, while `length` takes the number as millimetres (600 gives 0.6)
                // and serves only the shape checks below.
                const double v = convertBeamFieldInput(field->input, t);
                const float length = float(t) * 0.001f;
                // All selected beams are checked before the first one is written, so a length that
                // does not fit one beam is stored in none of them.
                bool outOfShape = false;
                for (const auto& beam : beams) {
                    // Each limit is measured on the beam itself. With a resolved value of 0.6, an
                    // end height of 595 (0.595) is refused and 580 passes, while a lap height must
                    // stay below 0.5. On a beam of length 6, a lap length of 3000 passes thanks to
                    // the 0.001 margin, and 3002 does not.
                    if (name == "EditBoxEndHeight")
                        outOfShape |= length >= beam->resolveAutoDrawingValue() - 0.01f;
                    else if (name == "EditBoxLapHeight")
                        outOfShape |= length >= beam->resolveAutoDrawingValue() - 0.1f;
                    else if (name == "mLineHeight")
                        outOfShape |= length >= beam->maxHangingLineHeight();
                    else if (name == "EditBoxLapLength")
                        outOfShape |= length >= beam->length * 0.5f + 0.001f;
                }
                if (outOfShape) {
                    consolePrint(kRefused, kConsoleHint, kConsoleBlack);
                } else {
                    const auto targets = beamsOf(beams, int(field->target));
                    // Here a refusal can be partial: beams that accepted the value keep it, and
                    // the result only says that some beam did not.
                    refused = applySettingToBeams(targets, *field, v, haunchIndex(), group);
                }
            }
            if (refused) {
                GUI_Base::lastActivatedText() = box->getText();
                activatedTexts[box] = box->getText();
                consolePrint(kRefused, kConsoleHint, kConsoleBlack);
            }
        }
    }
    refresh();
    // Moving the focus deactivates another box: its handler must not run inside this one.
    restoreUpdatingFlag scope(updating);
    if (refused) {
        // The refresh shows the stored value again; that text is the remembered one, so leaving
        // the box without typing does nothing (else two refused boxes would take the focus from
        // each other for ever).
        GUI_Base::lastActivatedText() = box->getText();
        activatedTexts[box] = box->getText();
        // The whole text is selected and the box keeps the focus, so the next key typed replaces
        // the refused entry.
        box->setSelection(0, box->getText().length());
        box->activate();
    } else {
        box->setSelection(0, 0);
        box->deactivate();
    }
}

// ---- choices ----------------------------------------------------------------------------------

bool GUI_BeamSetting::onRadioSelected(const CEGUI::EventArgs& args)
{
    if (const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args))
        selectOption(event->window);
    return true;
}

// Handles a radio that has just been switched on. The name decides: preview, precast flag, a plain
// choice stored by index or code, or, when none of these match, one of the end groups. A radio
// without a match changes nothing, but the panel is still refreshed.
void GUI_BeamSetting::selectOption(CEGUI::Window* button)
{
    if (updating || !button)
        return;
    {
        restoreUpdatingFlag scope(updating);
        // The event of the radio that was switched off changes nothing.
        if (!isToggleSelected(button))
            return;
        const std::string name = windowName(button);
        const auto beams = collectSelectedBeams();
        UndoBase* group = nullptr;
        auto setInt = [&](const std::vector<std::shared_ptr<Beam2>>& targets, int32_t beamSetting2::*member, int32_t v) {
            applyToBeams(targets, group, [&](Beam2&, beamSetting2& copy) { return storeIfChanged(copy.*member, v); });
        };
        int option = -1;
        if (optionIndex(name, "mCorrecting_BaseLine") >= 0) {
            // Only draws the proposed correction; the beams are changed later, by the
            // "mCorrecting_Exctue" button. Hiding the panel removes the preview.
            previewOutlineCorrection();
        } else if (name == "mIsPrefab_0" || name == "mIsPrefab_1") {
            const uint8_t precast = name == "mIsPrefab_1" ? 1 : 0;
            bool skipped = false;
            for (const auto& beam : beams) {
                // A beam needs a drawing setting before it can become precast. Those without one
                // are left as they are and reported together in a single message after the loop,
                // while the rest are changed. Switching back to not precast has no such condition.
                if (precast && !beam->findDrawingSetting()) {
                    skipped = true;
                    continue;
                }
                std::shared_ptr<BaseObject> object = beam;
                addToGestureUndo(group, ModifyUndo2<uint8_t>::make([object] { return object->layerColours; },
                                                               [object](const uint8_t& v) { object->setDetailFlag(v); },
                                                               uint8_t(0)));
                beam->setDetailFlag(precast);
            }
            if (skipped)
                consolePrint("部分没有梁平法，无法设置为预制，请先指定梁平法", kConsoleError, kConsoleBlack);
        } else if ((option = optionIndex(name, "mKeyType")) >= 0) {
            setInt(beams, &beamSetting2::mKeyType, option);
        } else if ((option = optionIndex(name, "mIsTwistMatchTwist")) >= 0) {
            applyToBeams(beams, group, [&](Beam2&, beamSetting2& copy) {
                // The preset runs only when the choice really changes. Running it again for the
                // same choice could overwrite settings the user adjusted after the first time.
                if (copy.mIsTwistMatchTwist == option)
                    return false;
                copy.mIsTwistMatchTwist = option;
                copy.applyTwoStatePreset(option == 1);
                return true;
            });
        } else if (name == "mIsKL" || name == "mIsNotKL") {
            const uint8_t frame = name == "mIsKL" ? 1 : 0;
            applyToBeams(beams, group, [&](Beam2&, beamSetting2& copy) { return storeIfChanged(copy.mIsKL, frame); });
        } else if ((option = optionIndex(name, "mRebar_Type_Hooping")) >= 0) {
            setInt(beams, &beamSetting2::mRebar_Type_Hooping, encodeHoopType(option));
        } else if ((option = optionIndex(name, "mShroudLayout")) >= 0) {
            setInt(beams, &beamSetting2::mShroudLayout, option);
        } else {
            // Reached when no other name matched. The clicked radio only identifies the group;
            // writeEndCode reads the selected option and the anchor from the windows again, since
            // both go into one number.
            for (const BeamEndGroup& end : beamEndGroups()) {
                option = optionIndex(name, end.stem);
                if (option < 0)
                    continue;
                writeEndCode(end, beamsOf(beams, end.target), group);
                break;
            }
        }
    }
    refresh();
}

void GUI_BeamSetting::writeEndCode(const BeamEndGroup& end, const std::vector<std::shared_ptr<Beam2>>& beams,
                                   UndoBase*& group)
{
    // Options 0 to 3 are looked for; if none is selected, 4 stands, so the fifth radio needs no
    // test. With "_1" selected and the anchor on, the code becomes 0x001 | 0x800 = 0x801.
    int option = 4;
    for (int i = 0; i < 4; ++i)
        if (isToggleSelected(widget(std::string(end.stem) + "_" + char('0' + i))))
            option = i;
    const int32_t code = encodeEndExtensionType(option, isToggleSelected(widget(end.anchor)));
    // Read once before the loop, so all beams are written at the same haunch. It matters only for
    // the group whose code pointer is null.
    const int haunch = haunchIndex();
    applyToBeams(beams, group, [&](Beam2&, beamSetting2& copy) {
        return storeIfChanged(end.code ? copy.*end.code : copy.haunches[size_t(haunch)].mAxillData_rbExtendType, code);
    });
}

bool GUI_BeamSetting::onCheckToggled(const CEGUI::EventArgs& args)
{
    if (const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args))
        toggleCheck(event->window);
    return true;
}

// Handles a check being switched on or off. An anchor check is not a byte of its own: it makes the
// whole end code be written again from the windows. Other checks are looked up in
// beamSettingSwitches and written as 0 or 1 to the beams their target admits.
void GUI_BeamSetting::toggleCheck(CEGUI::Window* box)
{
    if (updating || !box)
        return;
    {
        restoreUpdatingFlag scope(updating);
        const std::string name = windowName(box);
        const uint8_t on = isToggleSelected(box) ? 1 : 0;
        const auto beams = collectSelectedBeams();
        UndoBase* group = nullptr;
        bool handled = false;
        for (const BeamEndGroup& end : beamEndGroups())
            if (name == end.anchor) {
                writeEndCode(end, beamsOf(beams, end.target), group);
                handled = true;
            }
        for (const BeamSettingSwitch& sw : beamSettingSwitches()) {
            if (handled || name != sw.widget)
                continue;
            handled = true;
            // A switch tied to one haunch ignores the selector; the others write to the haunch
            // currently chosen there.
            const int haunch = sw.fixedHaunch >= 0 ? sw.fixedHaunch : haunchIndex();
            applyToBeams(beamsOf(beams, sw.target), group, [&](Beam2&, beamSetting2& copy) {
                return storeIfChanged(sw.byte ? copy.*sw.byte : copy.haunches[size_t(haunch)].*sw.haunchByte, on);
            });
        }
        // Besides being stored, these three checks control whether the inputs that depend on them
        // can be used. The windows are switched here directly, even when no beam is selected and
        // nothing is stored.
        if (name == "UseSpecialEnd")
            enablePageBut("RebarSettingEnd", "UseSpecialEnd", on != 0);
        else if (name == "mLineSet")
            enablePageBut("mLine", "mLineSet", on != 0);
        else if (name == "NotThrough")
            for (const char* lap : {"EditBoxLapHeight", "EditBoxLapLength"})
                if (CEGUI::Window* w = widget(lap))
                    w->setEnabled(on != 0);
    }
    refresh();
}

// Enables or disables the direct children of a page except `keep`, the check that governs them; if
// it were disabled too, the user could not switch the page on again. `keep` has to be a direct
// child: deeper down, it would be disabled together with its parent.
void GUI_BeamSetting::enablePageBut(const char* pageName, const char* keep, bool on)
{
    CEGUI::Window* p = page(pageName);
    if (!p)
        return;
    for (size_t i = 0; i < p->getChildCount(); ++i) {
        CEGUI::Window* child = p->getChildAtIdx(i);
        if (child->getName() != keep)
            child->setEnabled(on);
    }
}

bool GUI_BeamSetting::onListAccepted(const CEGUI::EventArgs& args)
{
    if (const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args))
        acceptListChoice(event->window);
    return true;
}

// Handles a choice made in a list. Most lists store the position of the item, the ring type stores
// its text, the pull mould is only displayed, and the plan notation name goes either to groups or
// to beams. With no item selected the call ends without a refresh.
void GUI_BeamSetting::acceptListChoice(CEGUI::Window* w)
{
    auto* combo = dynamic_cast<CEGUI::Combobox*>(w);
    if (updating || !combo)
        return;
    {
        restoreUpdatingFlag scope(updating);
        const std::string name = windowName(combo);
        const CEGUI::ListboxItem* item = combo->getSelectedItem();
        if (!item)
            return;
        const auto index = int32_t(combo->getItemIndex(item));
        const std::string text = item->getText().c_str();
        const auto beams = collectSelectedBeams();
        UndoBase* group = nullptr;
        const std::pair<const char*, int32_t beamSetting2::*> lists[] = {
            {"mAnti_Earthquake_Level", &beamSetting2::mAnti_Earthquake_Level},
            {"mConcrete_Intensity", &beamSetting2::mConcrete_Intensity},
            {"mConsolidatePlateType", &beamSetting2::mConsolidatePlateType},
            {"mRebarIntensity_Top", &beamSetting2::mRebarIntensity_Top},
            {"mRebarIntensity_Bottom", &beamSetting2::mRebarIntensity_Bottom},
            {"mRebarIntensity_Twist", &beamSetting2::mRebarIntensity_Twist},
            {"mRebarIntensity_Hoop", &beamSetting2::mRebarIntensity_Hoop},
        };
        for (const auto& [list, member] : lists)
            if (name == list)
                applyToBeams(beams, group, [&, member = member](Beam2&, beamSetting2& copy) {
                    return storeIfChanged(copy.*member, index);
                });
        if (name == "mPullMouldName") {
            // Only shown: the batch button reads the type.
            showPullMould(text);
        } else if (name == "mRingTypeName") {
            applyToBeams(beams, group, [&](Beam2&, beamSetting2& copy) { return storeIfChanged(copy.mRingTypeName, text); });
        } else if (name == "mB2dName") {
            const GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
            // Phase 1 changes the name on the selected groups, with one undo record per group. In
            // any other phase, or without a graphics system, each selected beam is assigned the
            // record of that name instead, and its undo steps join the same group.
            if (graphics && graphics->workPhase == 1) {
                // Recognition phase: the beam groups take the name, the beams stay as they are.
                for (const auto& result : collectSelectedBeamGroups()) {
                    addToGestureUndo(group, ModifyUndo2<std::string>::make(
                                            [result] { return result->getBeamSettingName(); },
                                            [result](const std::string& v) { result->setBeamSettingName(v); },
                                            std::string()));
                    result->setBeamSettingName(text);
                }
            } else {
                for (const auto& beam : beams)
                    beam->assignNotationRecord(text, group);
            }
        }
    }
    // Done after the block above has released `updating`, and for both phases, so the property
    // panel is told about the new name once the groups or beams carry it.
    if (std::string_view(windowName(combo)) == "mB2dName")
        if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->selectionProperty)
            main->selectionProperty->onSelectionChanged(nullptr);
    refresh();
}

}  // namespace zel
