// The refresh of the beam settings panel: every widget from the values the selected beams share.
#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <iterator>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <unordered_map>
#include <vector>

#include "app/GraphicsSystem.h"
#include "beam/Beam2.h"
#include "beam/BeamDisplayQueryScope.h"
#include "beam/beamSettingFields.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/GUI_BeamSetting.h"
#include "recognition/SearchResult.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/FieldValueDisplay.h"
#include "ui/SelectionValueQueries.h"
#include "ui/Widget_FoldWin.h"
#include "ui/WindowSwitches.h"

namespace zel {

namespace {

using BeamList = std::vector<std::shared_ptr<Beam2>>;

// The plan-notation values of a beam record and the member of the plan-notation record they
// override.
struct PlanValue {
    const char* widget;
    float Beam2D_Data::*real = nullptr;
    int32_t Beam2D_Data::*integer = nullptr;
};

const PlanValue kPlanValues[] = {
    {"mWidth", &Beam2D_Data::width},
    {"mHeight", &Beam2D_Data::height},
    {"mOffset_y", &Beam2D_Data::offset_y},
    {"mHeightOnsite_0", &Beam2D_Data::heightOnsite_0},
    {"mHeightOnsite_1", &Beam2D_Data::heightOnsite_1},
    {"mRebarRadius_Top", &Beam2D_Data::rebarRadius_Top},
    {"mRebarRadius_Top2", &Beam2D_Data::rebarRadius_Top2},
    {"mRebarRadius2_Top", &Beam2D_Data::rebarRadius2_Top},
    {"mRebarRadius2_Top2", &Beam2D_Data::rebarRadius2_Top2},
    {"mRebarCount_Top", nullptr, &Beam2D_Data::rebarCount_Top},
    {"mRebarCount_Top2", nullptr, &Beam2D_Data::rebarCount_Top2},
    {"mRebarCount2_Top", nullptr, &Beam2D_Data::rebarCount2_Top},
    {"mRebarCount2_Top2", nullptr, &Beam2D_Data::rebarCount2_Top2},
    {"mRebarCount_Top_UnExtended", nullptr, &Beam2D_Data::rebarCount_Top_UnExtended},
    {"mRebarCount2_Top_UnExtended", nullptr, &Beam2D_Data::rebarCount2_Top_UnExtended},
    {"mRebarRadius_Bottom", &Beam2D_Data::rebarRadius_Bottom},
    {"mRebarRadius_Bottom2", &Beam2D_Data::rebarRadius_Bottom2},
    {"mRebarRadius2_Bottom", &Beam2D_Data::rebarRadius2_Bottom},
    {"mRebarRadius2_Bottom2", &Beam2D_Data::rebarRadius2_Bottom2},
    {"mRebarCount_Bottom", nullptr, &Beam2D_Data::rebarCount_Bottom},
    {"mRebarCount_Bottom2", nullptr, &Beam2D_Data::rebarCount_Bottom2},
    {"mRebarCount2_Bottom", nullptr, &Beam2D_Data::rebarCount2_Bottom},
    {"mRebarCount2_Bottom2", nullptr, &Beam2D_Data::rebarCount2_Bottom2},
    {"mRebarCount_Bottom_UnExtended", nullptr, &Beam2D_Data::rebarCount_Bottom_UnExtended},
    {"mRebarCount2_Bottom_UnExtended", nullptr, &Beam2D_Data::rebarCount2_Bottom_UnExtended},
    {"mRebarRadius_Twist", &Beam2D_Data::rebarRadius_Twist},
    {"mRebarCount_Twist", nullptr, &Beam2D_Data::rebarCount_Twist},
    {"mRebarRadius_Hoop", &Beam2D_Data::rebarRadius_Hoop},
    {"mRebarCount_HoopLimb", nullptr, &Beam2D_Data::rebarCount_HoopLimb},
    {"mRebarSpaceDensty_Hoop", &Beam2D_Data::rebarSpaceDensty_Hoop},
    {"mRebarSpace_Hoop", &Beam2D_Data::rebarSpace_Hoop},
};

const PlanValue* planValueOf(std::string_view widget)
{
    for (const PlanValue& v : kPlanValues)
        if (widget == v.widget)
            return &v;
    return nullptr;
}

// Display factor and decimals of a number box.
void displayOf(const BeamSettingField& field, float& scale, int& precision)
{
    precision = 0;
    switch (field.input) {
    case BeamFieldInput::Length: scale = 1000; break;
    case BeamFieldInput::Radius: scale = 2000; break;
    case BeamFieldInput::Angle: scale = 57.29578f, precision = 1; break;
    case BeamFieldInput::Percent: scale = 100; break;
    case BeamFieldInput::AsTyped: scale = 1, precision = 1; break;
    default: scale = 1; break;
    }
}

// The record members from the first switch to the last choice: every value a box, switch, option
// or enabled state reads from a beam's record (the haunches among them), without the lifting-ring
// name and the final integer after them.
const std::byte* plainBegin(const beamSetting2& s) { return reinterpret_cast<const std::byte*>(&s.mAutoOnsiteHeight_Edge); }
const std::byte* plainEnd(const beamSetting2& s) { return reinterpret_cast<const std::byte*>(&s.mRingTypeName); }

// Whether two records hold those members byte for byte alike: then every value read from them is
// the same (a difference in padding only makes them count as different).
bool samePlainMembers(const beamSetting2& a, const beamSetting2& b)
{
    return &a == &b || std::memcmp(plainBegin(a), plainBegin(b), size_t(plainEnd(a) - plainBegin(a))) == 0;
}

// Whether the record member lies among those members.
template <typename T>
bool amongPlainMembers(T beamSetting2::*member)
{
    static const beamSetting2 probe;
    if (!member)
        return false;
    const auto* p = reinterpret_cast<const std::byte*>(&(probe.*member));
    return p >= plainBegin(probe) && p + sizeof(T) <= plainEnd(probe);
}

// What one refresh learns once per beam: its plan-notation record and the torsion split.
struct RefreshSplit {
    std::vector<BeamDisplayQueryScope::Entry> plans;  // each beam's, in the beams' order
    BeamList torsion, construction;
    // The refresh's beams, and the plan-notation record of each beam of the three lists by its place.
    const BeamList* all = nullptr;
    std::vector<const Beam2D_Data*> allPlans, torsionPlans, constructionPlans;
    // The place of each beam of the torsion and construction lists among the refresh's beams.
    std::vector<uint32_t> torsionAt, constructionAt;

    // For each beam of one of the three lists, 1 + the place in the list of an earlier beam whose
    // record's plain members this beam's repeat byte for byte, 0 when it repeats none found: a
    // beam that repeats an earlier one agrees with the list's first wherever that one does. Worked
    // out when first asked (nothing changes the records while the panel refreshes). Null for
    // another list, and under full writes: every beam is then read as the panel did before.
    const std::vector<uint32_t>* repeatsOf(const BeamList& list) const
    {
        if (FieldDisplayFullWrites::active())
            return nullptr;
        const int l = &list == all ? 0 : &list == &torsion ? 1 : &list == &construction ? 2 : -1;
        if (l < 0)
            return nullptr;
        std::vector<uint32_t>& repeats = repeats_[l];
        if (known_[l])
            return &repeats;
        known_[l] = true;
        repeats.assign(list.size(), 0);
        if (l == 0) {
            // Every beam of the refresh with a plan-notation record is in one of the part lists,
            // where it repeats an earlier beam of that list, which is earlier here too; the beams
            // without a record are taken as repeating none.
            for (const auto& [part, at] : {std::pair(&torsion, &torsionAt), std::pair(&construction, &constructionAt)})
                if (const std::vector<uint32_t>* own = repeatsOf(*part); own && at->size() == own->size())
                    for (size_t j = 0; j < own->size(); ++j)
                        if ((*own)[j])
                            repeats[(*at)[j]] = (*at)[(*own)[j] - 1] + 1;
            return &repeats;
        }
        // The first beams of the kinds of record met so far (a few at most are compared with).
        std::vector<uint32_t> firsts;
        for (size_t i = 0; i < list.size(); ++i) {
            const beamSetting2& record = *list[i]->setting;
            const auto same = std::find_if(firsts.begin(), firsts.end(), [&](uint32_t f) {
                return samePlainMembers(*list[f]->setting, record);
            });
            if (same != firsts.end())
                repeats[i] = *same + 1;
            else if (firsts.size() < 8)
                firsts.push_back(uint32_t(i));
        }
        return &repeats;
    }

    // The places after the first of the beams of one of the three lists that repeat no earlier
    // beam's record: the beams to read for a value read from the records alone. Null as repeatsOf.
    const std::vector<uint32_t>* beamsToReadOf(const BeamList& list) const
    {
        const std::vector<uint32_t>* repeats = repeatsOf(list);
        if (!repeats)
            return nullptr;
        const int l = &list == all ? 0 : &list == &torsion ? 1 : 2;
        std::vector<uint32_t>& toRead = toRead_[l];
        if (!toReadKnown_[l]) {
            toReadKnown_[l] = true;
            for (size_t i = 1; i < repeats->size(); ++i)
                if (!(*repeats)[i])
                    toRead.push_back(uint32_t(i));
        }
        return &toRead;
    }

    // The records of one of the three lists, null for another list.
    const std::vector<const Beam2D_Data*>* plansOf(const BeamList& list) const
    {
        if (&list == all)
            return &allPlans;
        if (&list == &torsion)
            return &torsionPlans;
        return &list == &construction ? &constructionPlans : nullptr;
    }

private:
    mutable std::vector<uint32_t> repeats_[3], toRead_[3];
    mutable bool known_[3] = {false, false, false}, toReadKnown_[3] = {false, false, false};
};
// The split of the refresh that runs now (application thread only), null outside one.
const RefreshSplit* gSplit = nullptr;

// The beam's plan-notation record: inside a refresh the one its split knows (every beam of the
// refresh is there), through the beam's display query; keep holds it when it was looked up.
const Beam2D_Data* planOf(const Beam2& beam, std::shared_ptr<Beam2D_Data>& keep)
{
    return beam.readDrawingSetting(keep);
}

// commonValue of a value that get reads from the plain members of each beam's record alone: inside
// a refresh, a beam that repeats an earlier beam's record gives that one's value and is passed over.
template <typename F>
auto commonRecordValue(const BeamList& list, F&& get)
{
    const std::vector<uint32_t>* toRead = gSplit ? gSplit->beamsToReadOf(list) : nullptr;
    if (!toRead)
        return commonValue(list, [&](const std::shared_ptr<Beam2>& b) { return get(*b->setting); });
    OptionalValue<std::decay_t<decltype(get(std::declval<const beamSetting2&>()))>> out;
    if (list.empty())
        return out;
    out.value = get(*list.front()->setting);
    for (const uint32_t i : *toRead)
        if (!selectionvalue::sameValue(get(*list[i]->setting), out.value, 1e-4f))
            return out;
    out.present = true;
    return out;
}

BeamList targetsOf(const BeamList& beams, BeamFieldTarget target)
{
    if (target == BeamFieldTarget::All)
        return beams;
    if (gSplit)
        return target == BeamFieldTarget::Torsion ? gSplit->torsion : gSplit->construction;
    BeamList out;
    for (const auto& beam : beams)
        if (beam->findDrawingSetting() && beamHasTorsionSideBars(*beam) == (target == BeamFieldTarget::Torsion))
            out.push_back(beam);
    return out;
}

// The same without copying the lists the refresh split already holds; scratch holds the list
// when it has to be made.
const BeamList& targetListOf(const BeamList& beams, BeamFieldTarget target, BeamList& scratch)
{
    if (target == BeamFieldTarget::All)
        return beams;
    if (gSplit)
        return target == BeamFieldTarget::Torsion ? gSplit->torsion : gSplit->construction;
    return scratch = targetsOf(beams, target);
}

void setRadios(const GUI_BeamSetting& panel, const std::string& stem, int count, const OptionalValue<int32_t>& value)
{
    std::vector<CEGUI::Window*> buttons;
    for (int i = 0; i < count; ++i)
        buttons.push_back(panel.widget(stem + "_" + char('0' + i)));
    setOptionalRadioGroup(buttons, value);
}

template <typename F>
OptionalValue<bool> commonFlag(const BeamList& beams, F&& get)
{
    const auto v = commonValue(beams, [&](const std::shared_ptr<Beam2>& b) { return int32_t(get(*b) ? 1 : 0); });
    return {v.present, v.value != 0};
}

BeamFieldTarget switchTarget(const BeamSettingSwitch& sw)
{
    return sw.target == 0 ? BeamFieldTarget::All : sw.target == 1 ? BeamFieldTarget::Torsion : BeamFieldTarget::Construction;
}

// The shared flag of each record switch (not the haunch ones) over its beams, one switch after the
// other; nothing for the others.
std::vector<OptionalValue<bool>> switchFlagsOneByOne(const BeamList& beams, std::span<const BeamSettingSwitch> switches)
{
    std::vector<OptionalValue<bool>> out(switches.size());
    for (size_t k = 0; k < switches.size(); ++k)
        if (const BeamSettingSwitch& sw = switches[k]; sw.byte) {
            BeamList scratch;
            const BeamList& targets = targetListOf(beams, switchTarget(sw), scratch);
            out[k] = commonFlag(targets, [&](Beam2& b) { return (*b.setting).*sw.byte; });
        }
    return out;
}

// The same, the switches of each beam list read one beam after the other, every switch whose
// beams agree so far at once: one walk over the beams' records per list instead of one per switch.
std::vector<OptionalValue<bool>> switchFlagsBeamByBeam(const BeamList& beams,
                                                       std::span<const BeamSettingSwitch> switches)
{
    std::vector<OptionalValue<bool>> out(switches.size());
    // A switch whose beams agree so far: its place, the byte it reads and the first beam's flag.
    struct Open {
        uint32_t k;
        uint8_t beamSetting2::*byte;
        bool first;
    };
    std::vector<Open> open;
    for (const BeamFieldTarget target : {BeamFieldTarget::All, BeamFieldTarget::Torsion, BeamFieldTarget::Construction}) {
        BeamList scratch;
        const BeamList& list = targetListOf(beams, target, scratch);
        if (list.empty())
            continue;  // nothing shared: not present, false
        const beamSetting2& first = *list.front()->setting;
        open.clear();
        for (size_t k = 0; k < switches.size(); ++k)
            if (switches[k].byte && switchTarget(switches[k]) == target)
                open.push_back({uint32_t(k), switches[k].byte, first.*switches[k].byte != 0});
        for (const Open& o : open)
            out[o.k].value = o.first;
        // A beam that repeats an earlier beam's record agrees on every switch where that one does.
        static const bool kPlainSwitches = [] {
            const auto all = beamSettingSwitches();
            return std::all_of(all.begin(), all.end(),
                               [](const BeamSettingSwitch& sw) { return !sw.byte || amongPlainMembers(sw.byte); });
        }();
        const std::vector<uint32_t>* toRead = gSplit && kPlainSwitches ? gSplit->beamsToReadOf(list) : nullptr;
        const size_t count = toRead ? toRead->size() : list.size() - 1;
        size_t n = open.size();
        for (size_t t = 0; t < count && n; ++t) {
            const beamSetting2& record = *list[toRead ? (*toRead)[t] : t + 1]->setting;
            for (size_t j = 0; j < n;)
                if ((record.*open[j].byte != 0) == open[j].first)
                    ++j;
                else
                    open[j] = open[--n];
        }
        for (size_t j = 0; j < n; ++j)
            out[open[j].k].present = true;
    }
    return out;
}

// A beam's resolved value of a record member (its plan notation's where the record leaves it
// automatic).
using Resolver = int32_t (Beam2::*)();

// commonValue of each resolver over the beams, one resolver after the other.
template <size_t N>
std::array<OptionalValue<int32_t>, N> commonResolvedOneByOne(const BeamList& beams, const Resolver (&resolvers)[N])
{
    std::array<OptionalValue<int32_t>, N> out;
    for (size_t k = 0; k < N; ++k)
        out[k] = commonValue(beams, [&](const std::shared_ptr<Beam2>& b) { return ((*b).*resolvers[k])(); });
    return out;
}

// The same, every resolver still open asked of one beam after the other: each resolver asks for the
// beam's plan-notation record, which a display query scope answers at once for the beam asked
// last. Resolvers only read, so asking them in another order gives the same values.
template <size_t N>
std::array<OptionalValue<int32_t>, N> commonResolvedBeamByBeam(const BeamList& beams, const Resolver (&resolvers)[N])
{
    std::array<OptionalValue<int32_t>, N> out;
    if (beams.empty())
        return out;
    std::array<bool, N> open;
    open.fill(true);
    size_t remaining = N;
    Beam2& first = *beams.front();
    for (size_t k = 0; k < N; ++k)
        out[k].value = (first.*resolvers[k])();
    for (size_t i = 1; i < beams.size() && remaining; ++i) {
        Beam2& beam = *beams[i];
        for (size_t k = 0; k < N; ++k)
            if (open[k] && (beam.*resolvers[k])() != out[k].value) {
                open[k] = false;
                --remaining;
            }
    }
    for (size_t k = 0; k < N; ++k)
        out[k].present = open[k];
    return out;
}

// The value a box shows where the beam works with another than the stored one (automatic
// lengths, the plan-notation bar radius of the haunch bars, the computed edge height).
// Where a box's shown value comes from when it is not the stored one: the beam's working value
// (effective lengths, radii, heights). Found once per box, then asked of every beam.
struct EffectiveSource {
    using Getter = float (Beam2::*)();
    enum Kind { kStored, kGetter, kOnsiteHeight, kHaunchRadius, kHaunchExtension, kHaunchEndLength } kind = kStored;
    Getter getter = nullptr;
    int slot = -1;  // the same for every box that shows this working value
};

EffectiveSource effectiveSourceOf(std::string_view widget)
{
    using Getter = EffectiveSource::Getter;
    static const std::pair<const char*, Getter> plain[] = {
        {"mRebarExtend_Bottom_left", &Beam2::bottomBarExtensionLeft},
        {"mRebarExtend_Bottom_right", &Beam2::bottomBarExtensionRight},
        {"mRebarEndPointLen_Bottom_left", &Beam2::bottomBarEndLengthLeft},
        {"mRebarEndPointLen_Bottom_right", &Beam2::bottomBarEndLengthRight},
        {"mRebarExtend_Twist_left", &Beam2::sideBarExtensionLeft},
        {"mRebarExtend_Twist_right", &Beam2::sideBarExtensionRight},
        {"mRebarExtend_Construction_left", &Beam2::sideBarExtensionLeft},
        {"mRebarExtend_Construction_right", &Beam2::sideBarExtensionRight},
        {"mRebarEndPointLen_Twist_left", &Beam2::sideBarEndLengthLeft},
        {"mRebarEndPointLen_Twist_right", &Beam2::sideBarEndLengthRight},
        {"mRebarEndPointLen_Construction_left", &Beam2::sideBarEndLengthLeft},
        {"mRebarEndPointLen_Construction_right", &Beam2::sideBarEndLengthRight},
        {"mRebarTwistExtLength_AtBrake", &Beam2::sideBarExtensionAtBreak},
        {"mRebarConstructionExtLength_AtBrake", &Beam2::sideBarExtensionAtBreak},
        {"mShroudRadius", &Beam2::resolveShroudRadius},
    };
    EffectiveSource source;
    if (widget == "mOnsite_Height_Edge")
        source.kind = EffectiveSource::kOnsiteHeight;
    else if (widget == "mAxillData_rbradius")
        source.kind = EffectiveSource::kHaunchRadius;
    else if (widget == "mAxillData_rbExtendlenth" || widget == "mAxillData_rbExtendlenth_D")
        source.kind = EffectiveSource::kHaunchExtension;
    else if (widget == "mAxillData_rbEndPointLen")
        source.kind = EffectiveSource::kHaunchEndLength;
    source.slot = 100 + int(source.kind);
    for (size_t k = 0; k < std::size(plain); ++k)
        if (widget == plain[k].first)
            source = {EffectiveSource::kGetter, plain[k].second, int(k)};
    // The _D boxes divide the effective length of their plain box.
    if (source.kind == EffectiveSource::kStored && widget.size() > 2 && widget.substr(widget.size() - 2) == "_D")
        return effectiveSourceOf(widget.substr(0, widget.size() - 2));
    return source;
}

// The beam's working value into out; false (out untouched) for a box that shows the stored one.
bool effectiveValue(const EffectiveSource& source, Beam2& b, int haunch, float& out)
{
    switch (source.kind) {
    case EffectiveSource::kStored: return false;
    case EffectiveSource::kGetter: out = (b.*source.getter)(); return true;
    case EffectiveSource::kOnsiteHeight: out = b.onsiteHeightAtEdge(); return true;
    case EffectiveSource::kHaunchRadius: out = b.haunchBarRadius(haunch); return true;
    case EffectiveSource::kHaunchExtension: out = b.haunchBarExtension(haunch); return true;
    case EffectiveSource::kHaunchEndLength: out = b.haunchBarEndLength(haunch); return true;
    }
    return false;
}

// The working values of the beams of one list for one source, worked out in this refresh as the
// boxes ask for them: the plain box of a bar end and its "_D" box show the same ones, and nothing
// a working value reads changes while the panel refreshes.
struct WorkingValues {
    const BeamList* list;
    int slot;
    std::vector<float> value;
    std::vector<uint8_t> known;
    bool complete = false;  // every beam's value known
};

bool samePlanValues(const Beam2D_Data* a, const Beam2D_Data* b);

// Whether the plan-notation record member lies among the values samePlanValues compares.
template <typename T>
bool amongPlanValues(T Beam2D_Data::*member)
{
    static const Beam2D_Data probe;
    const auto* p = reinterpret_cast<const std::byte*>(&(probe.*member));
    return p >= reinterpret_cast<const std::byte*>(&probe.width) &&
           p + sizeof(T) <= reinterpret_cast<const std::byte*>(&probe.madeBySearch);
}

// For the beams of one of the refresh's lists, the earlier beam whose working values a beam has.
// Besides the beam's place (the edge height alone reads it, and is always worked out) the working
// values read the beam's record, its plan-notation record, and through the support-measure memo the
// measures of its end supports and, for a frame beam, its end columns (and where a found one lies).
// A beam whose record repeats an earlier beam's plain members byte for byte and whose plan-notation
// record holds that one's values (or neither has one) takes the same steps as that one up to the
// first support or column asked, the same one: where the answers agree (measures bit for bit, no
// column found by either) it asks the same next, and so reads the same and has the same values.
// Only the supports and columns the earlier beam's values asked for are compared.
class WorkingValueDonors {
public:
    explicit WorkingValueDonors(const BeamList& list) : list_(list)
    {
        // Every record and plan-notation member the working values read lies among those compared.
        static const bool kComparedMembers = [] {
            using S = beamSetting2;
            using D = Beam2D_Data;
            bool in = true;
            for (auto m : {&S::mAutoOnsiteHeight_Edge, &S::mIsKL, &S::mForceAnchorToColumn, &S::mUseHwThreshold,
                           &S::mAutoExtendLength_bottom, &S::mAutoExtendLength_twist, &S::mBootomRebar_stagger,
                           &S::mAutoTwistExtLength_AtBrake, &S::mAutoRebarRadius_shroud})
                in = in && amongPlainMembers(m);
            for (auto m : {&S::mProtection_Layer_Thickness, &S::mOnsite_Height_Edge, &S::mExtension_Into_Support_Length,
                           &S::mExtension_Into_Support_Length_right, &S::mAutoExtendLength_MarginToColumnEdgeWhenUnPrefab,
                           &S::mHwThresholdValue, &S::mShroudRadius, &S::mWidth, &S::mHeight,
                           &S::mRebarExtend_Bottom_left, &S::mRebarExtend_Bottom_right, &S::mRebarExtend_Twist_left,
                           &S::mRebarExtend_Twist_right, &S::mRebarExtend_Bottom_Ratio, &S::mRebarExtend_Twist_Ratio,
                           &S::mBootomRebar_stagger_distance, &S::mRebarEndPointLen_Bottom_left,
                           &S::mRebarEndPointLen_Bottom_right, &S::mRebarEndPointLen_Twist_left,
                           &S::mRebarEndPointLen_Twist_right, &S::mRebarTwistExtLength_AtBrake,
                           &S::mRebarRadius_Bottom, &S::mRebarRadius2_Bottom, &S::mRebarRadius_Twist})
                in = in && amongPlainMembers(m);
            for (auto m : {&S::mRebarExtendType_Bottom_left, &S::mRebarExtendType_Bottom_right,
                           &S::mRebarExtendType_Twist_left, &S::mRebarExtendType_Twist_right, &S::mRebarCount_Twist,
                           &S::mIsTwistMatchTwist, &S::mAnti_Earthquake_Level, &S::mConcrete_Intensity,
                           &S::mRebarIntensity_Bottom, &S::mRebarIntensity_Twist})
                in = in && amongPlainMembers(m);
            in = in && amongPlainMembers(&S::haunches);
            for (auto m : {&D::width, &D::height, &D::rebarRadius_Bottom, &D::rebarRadius2_Bottom, &D::rebarRadius_Twist})
                in = in && amongPlanValues(m);
            for (auto m : {&D::rebarCount_Twist, &D::rebarIntensity_Bottom, &D::rebarIntensity_Twist})
                in = in && amongPlanValues(m);
            return in && amongPlanValues(&D::isTwistMatchTwist);
        }();
        const std::vector<uint32_t>* repeats = gSplit && kComparedMembers ? gSplit->repeatsOf(list) : nullptr;
        const std::vector<const Beam2D_Data*>* plans = gSplit ? gSplit->plansOf(list) : nullptr;
        if (!repeats || !plans || repeats->size() != list.size() || plans->size() != list.size())
            return;
        repeats_ = repeats;
        plans_ = plans;
        asked_.resize(list.size());
        donor_.assign(list.size(), 0);
        for (size_t i = 0; i < list.size(); ++i)
            if (const uint32_t r = (*repeats)[i]; r && r - 1 < i)
                donor_[r - 1] = 1;
        while ((size_t(1) << bits_) < 2 * list.size())
            ++bits_;
        table_.assign(size_t(1) << bits_, Slot{});
    }

    // The place of the earlier beam whose working values the beam at place i has, else i. Asked of
    // each beam in turn inside a support-measure memo, before the beam's values are worked out.
    size_t donorOf(size_t i)
    {
        if (!repeats_)
            return i;
        const uint32_t r = (*repeats_)[i];
        if (!r || r - 1 >= i || !donor_[r - 1])
            return i;
        const size_t j = r - 1;
        if (representative((*plans_)[i]) != representative((*plans_)[j]))
            return i;
        const BeamSupportMeasureMemo::Asked& asked = asked_[j];
        const Beam2& beam = *list_[i];
        for (size_t e = 0; e < 2; ++e) {
            if (asked.column[e] && (asked.found[e] || beam.findEndColumn(e == 1)))
                return i;
            if (asked.end[e] &&
                std::bit_cast<uint32_t>(beam.endSupportMeasure(e == 1)) != std::bit_cast<uint32_t>(asked.measure[e]))
                return i;
        }
        return j;
    }

    // After the values of the beam at place i are worked out, still inside the memo: what they asked.
    void worked(size_t i)
    {
        if (repeats_ && donor_[i])
            asked_[i] = BeamSupportMeasureMemo::askedOf(*list_[i]);
    }

private:
    // The first record met whose values the record holds (itself when a few such are known and it
    // holds none of theirs); null for null.
    const Beam2D_Data* representative(const Beam2D_Data* r)
    {
        if (!r)
            return nullptr;
        const size_t mask = table_.size() - 1;
        size_t slot = size_t((uint64_t(reinterpret_cast<uintptr_t>(r)) * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
        while (table_[slot].record && table_[slot].record != r)
            slot = (slot + 1) & mask;
        if (!table_[slot].record) {
            const Beam2D_Data* like = r;
            for (const Beam2D_Data* known : representatives_)
                if (samePlanValues(known, r)) {
                    like = known;
                    break;
                }
            if (like == r && representatives_.size() < 8)
                representatives_.push_back(r);
            table_[slot] = {r, like};
        }
        return table_[slot].like;
    }

    struct Slot {
        const Beam2D_Data* record = nullptr;
        const Beam2D_Data* like = nullptr;
    };
    const BeamList& list_;
    const std::vector<uint32_t>* repeats_ = nullptr;
    const std::vector<const Beam2D_Data*>* plans_ = nullptr;
    std::vector<BeamSupportMeasureMemo::Asked> asked_;
    std::vector<uint8_t> donor_;  // an earlier beam some later one repeats
    std::vector<const Beam2D_Data*> representatives_;
    int bits_ = 4;
    std::vector<Slot> table_;
};

class WorkingValueMemo {
public:
    // Under full writes every value is computed afresh for each box, as the panel did before.
    WorkingValues* find(const EffectiveSource& source, const BeamList& list)
    {
        if (source.kind == EffectiveSource::kStored || FieldDisplayFullWrites::active())
            return nullptr;
        for (WorkingValues& w : lists_)
            if (w.list == &list && w.slot == source.slot)
                return &w;
        lists_.push_back({&list, source.slot, std::vector<float>(list.size()), std::vector<uint8_t>(list.size())});
        return &lists_.back();
    }

    // The working values of every source for every beam of the list, one beam after the other (not
    // one source after the other): the values of one beam ask for the same plan-notation record
    // and end supports in a row, and the supports are searched once per beam and end.
    void fillBeamByBeam(const BeamList& list, std::span<const EffectiveSource> sources, int haunch)
    {
        if (FieldDisplayFullWrites::active())
            return;
        rows_.clear();
        for (const EffectiveSource& source : sources)
            if (WorkingValues* w = find(source, list))
                rows_.push_back(w);
        if (rows_.empty())
            return;
        const BeamSupportMeasureMemo supports;
        WorkingValueDonors donors(list);
        for (size_t i = 0; i < list.size(); ++i) {
            Beam2& beam = *list[i];
            const size_t from = donors.donorOf(i);
            for (size_t k = 0; k < rows_.size(); ++k) {
                WorkingValues& w = *rows_[k];
                if (w.known[i])
                    continue;
                float v = 0;
                if (from != i && w.known[from] && sources[k].kind != EffectiveSource::kOnsiteHeight)
                    v = w.value[from];
                else
                    effectiveValue(sources[k], beam, haunch, v);
                w.value[i] = v;
                w.known[i] = 1;
            }
            donors.worked(i);
        }
        for (WorkingValues* w : rows_)
            w->complete = true;
    }

private:
    std::deque<WorkingValues> lists_;
    std::vector<WorkingValues*> rows_;
};

// effectiveValue through the memo of the list that holds b (null: computed directly).
bool workingValue(WorkingValues* memo, const EffectiveSource& source, const std::shared_ptr<Beam2>& b, int haunch,
                  float& out)
{
    if (!memo)
        return effectiveValue(source, *b, haunch, out);
    const BeamList& list = *memo->list;
    const size_t i = size_t(&b - list.data());
    if (i >= list.size() || &list[i] != &b)
        return effectiveValue(source, *b, haunch, out);
    if (!memo->known[i]) {
        float v = 0;
        effectiveValue(source, *b, haunch, v);
        memo->value[i] = v;
        memo->known[i] = 1;
    }
    out = memo->value[i];
    return true;
}

// The plan-notation records of the beams of one list by their place in it, found once a refresh
// instead of once a box.
class PlanRecordMemo {
public:
    struct Records {
        const BeamList* list;
        std::vector<const Beam2D_Data*> record;
        std::vector<std::shared_ptr<Beam2D_Data>> kept;  // records not held by the refresh's split
    };
    // Null under full writes: each box then asks each beam for its record, as the panel did.
    const Records* find(const BeamList& list)
    {
        if (FieldDisplayFullWrites::active())
            return nullptr;
        for (const Records& r : lists_)
            if (r.list == &list)
                return &r;
        Records& r = lists_.emplace_back();
        r.list = &list;
        // The refresh's split knows the records of its lists: the ones the beams' display query
        // answers with inside the refresh.
        if (const auto* known = gSplit ? gSplit->plansOf(list) : nullptr; known && known->size() == list.size()) {
            r.record = *known;
            return &r;
        }
        r.record.reserve(list.size());
        for (const auto& b : list) {
            std::shared_ptr<Beam2D_Data> keep;
            r.record.push_back(planOf(*b, keep));
            if (keep)
                r.kept.push_back(std::move(keep));
        }
        return &r;
    }

private:
    std::deque<Records> lists_;
};

// planOf through the records of the list that holds b (null: asked directly).
const Beam2D_Data* planAt(const PlanRecordMemo::Records* records, const std::shared_ptr<Beam2>& b,
                          std::shared_ptr<Beam2D_Data>& keep)
{
    if (records) {
        const BeamList& list = *records->list;
        const size_t i = size_t(&b - list.data());
        if (i < list.size() && &list[i] == &b)
            return records->record[i];
    }
    return planOf(*b, keep);
}

// The shared stored values of the boxes that show a record value as it is (counts, and the lengths
// without a working value) for each of the refresh's beam lists, read one beam after the other,
// every such box of a beam at once: reading them box by box walks all the beams' records again
// for each of some hundred boxes. The same values as commonValue of the stored values box by box
// (floats within 1e-4 of the first beam's, counts exactly); under full writes, and outside a
// refresh, no box is read here.
struct StoredCommons {
    enum Kind : uint8_t { kNone, kCount, kLength, kPlanCount, kPlanLength };
    std::vector<uint8_t> kind;
    std::vector<OptionalValue<int32_t>> count;
    std::vector<OptionalValue<float>> length;
    // The boxes of plan-notation values: commonValueWithAuto of each beam's stored value against
    // its own plan-notation record's.
    std::vector<InheritedValue<int32_t>> planCount;
    std::vector<InheritedValue<float>> planLength;
};

// Whether two plan-notation records hold the values from the width to the last bar radius byte for
// byte alike (null records alike only with each other).
bool samePlanValues(const Beam2D_Data* a, const Beam2D_Data* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    const auto begin = [](const Beam2D_Data* r) { return reinterpret_cast<const std::byte*>(&r->width); };
    const auto end = [](const Beam2D_Data* r) { return reinterpret_cast<const std::byte*>(&r->madeBySearch); };
    return std::memcmp(begin(a), begin(b), size_t(end(a) - begin(a))) == 0;
}

// For each beam by its place, whether its plan-notation record holds the first beam's record's
// values: each record compared once, found again by its address in an open-addressed table (a
// refresh meets a few hundred records among thousands of beams).
class PlanRecordsLikeFirst {
public:
    explicit PlanRecordsLikeFirst(const std::vector<const Beam2D_Data*>& records) : records_(records)
    {
        while ((size_t(1) << bits_) < 2 * records.size())
            ++bits_;
        table_.assign(size_t(1) << bits_, Slot{});
    }

    bool operator()(size_t i)
    {
        const Beam2D_Data* r = records_[i];
        if (!r || r == records_.front())
            return r == records_.front();
        const size_t mask = table_.size() - 1;
        size_t slot = size_t((uint64_t(reinterpret_cast<uintptr_t>(r)) * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
        while (table_[slot].record && table_[slot].record != r)
            slot = (slot + 1) & mask;
        if (!table_[slot].record)
            table_[slot] = {r, samePlanValues(r, records_.front())};
        return table_[slot].like;
    }

private:
    struct Slot {
        const Beam2D_Data* record = nullptr;
        bool like = false;
    };
    const std::vector<const Beam2D_Data*>& records_;
    int bits_ = 4;
    std::vector<Slot> table_;
};

// The plan-notation boxes of all beams into `out` the same way, each beam's record and plan-notation
// record read once for all of them; records holds the plan-notation record of each beam by its place.
void planCommonsOf(std::span<const BeamSettingField> fields, std::span<CEGUI::Window* const> boxes,
                   const BeamList& beams, const std::vector<const Beam2D_Data*>& records, StoredCommons& out)
{
    out.planCount.resize(fields.size());
    out.planLength.resize(fields.size());
    if (beams.empty() || records.size() != beams.size())
        return;
    std::vector<std::tuple<uint32_t, float beamSetting2::*, float Beam2D_Data::*>> reals;
    std::vector<std::tuple<uint32_t, int32_t beamSetting2::*, int32_t Beam2D_Data::*>> integers;
    static const std::vector<const PlanValue*> kPlans = [fields] {
        std::vector<const PlanValue*> plans;
        for (const BeamSettingField& field : fields)
            plans.push_back(planValueOf(field.widget));
        return plans;
    }();
    for (size_t f = 0; f < fields.size(); ++f) {
        const BeamSettingField& field = fields[f];
        const PlanValue* plan = kPlans[f];
        if (!boxes[f] || !plan || field.target != BeamFieldTarget::All || field.isHaunchValue())
            continue;
        if (plan->real && field.real) {
            out.kind[f] = StoredCommons::kPlanLength;
            reals.emplace_back(uint32_t(f), field.real, plan->real);
        } else if (plan->integer && field.integer) {
            out.kind[f] = StoredCommons::kPlanCount;
            integers.emplace_back(uint32_t(f), field.integer, plan->integer);
        }
    }
    constexpr float tolerance = 1e-4f;
    const auto isAuto = [](auto v) { return std::fabs(double(v) - kAutomaticMark) <= double(tolerance); };
    const auto shared = [&out](uint32_t f, auto value) -> auto& {
        if constexpr (std::is_same_v<decltype(value), float>)
            return out.planLength[f];
        else
            return out.planCount[f];
    };
    // As commonValueWithAuto does for the first member, then for each later one.
    const auto first = [&](const auto& boxesOfKind) {
        const beamSetting2& record = *beams.front()->setting;
        const Beam2D_Data* plan = records.front();
        for (const auto& [f, stored, reference] : boxesOfKind) {
            auto v = record.*stored;
            const auto r0 = plan ? (*plan).*reference : decltype(v)(0);
            auto& common = shared(f, v);
            if (isAuto(v)) {
                v = r0;
                common.inherited = true;
            } else {
                common.inherited = selectionvalue::sameValue(r0, v, tolerance);
            }
            common.value = v;
        }
    };
    const auto compare = [&](auto& boxesOfKind, const beamSetting2& record, const Beam2D_Data* plan) {
        for (size_t k = 0; k < boxesOfKind.size();) {
            const auto& [f, stored, reference] = boxesOfKind[k];
            auto h = record.*stored;
            const auto r = plan ? (*plan).*reference : decltype(h)(0);
            auto& common = shared(f, h);
            if (isAuto(h))
                h = r;
            else if (!selectionvalue::sameValue(r, h, tolerance))
                common.inherited = false;
            if (selectionvalue::sameValue(h, common.value, tolerance)) {
                ++k;
            } else {
                boxesOfKind[k] = boxesOfKind.back();
                boxesOfKind.pop_back();
            }
        }
    };
    first(reals);
    first(integers);
    // A beam that repeats an earlier beam's record, their plan-notation records holding the first
    // beam's record's values, agrees on every box where that one does, unless a first value is not
    // a number.
    static const bool kPlainFields = [] {
        const Beam2D_Data probe;
        const auto* begin = reinterpret_cast<const std::byte*>(&probe.width);
        const auto* end = reinterpret_cast<const std::byte*>(&probe.madeBySearch);
        for (const PlanValue& v : kPlanValues) {
            const auto* p = v.real ? reinterpret_cast<const std::byte*>(&(probe.*v.real))
                                   : reinterpret_cast<const std::byte*>(&(probe.*v.integer));
            if (p < begin || p + 4 > end)
                return false;
            if (const BeamSettingField* field = findBeamSettingField(v.widget);
                field && !(field->real ? amongPlainMembers(field->real) : amongPlainMembers(field->integer)))
                return false;
        }
        return true;
    }();
    const std::vector<uint32_t>* repeats =
        kPlainFields && gSplit && std::none_of(reals.begin(), reals.end(), [&](const auto& box) {
            return std::isnan(out.planLength[std::get<0>(box)].value);
        }) ? gSplit->repeatsOf(beams) : nullptr;
    std::optional<PlanRecordsLikeFirst> plansLike;
    if (repeats)
        plansLike.emplace(records);
    for (size_t i = 1; i < beams.size() && !(reals.empty() && integers.empty()); ++i) {
        if (repeats && (*repeats)[i] && (*plansLike)(i) && (*plansLike)((*repeats)[i] - 1))
            continue;
        compare(reals, *beams[i]->setting, records[i]);
        compare(integers, *beams[i]->setting, records[i]);
    }
    for (const auto& [f, stored, reference] : reals)
        out.planLength[f].present = true;
    for (const auto& [f, stored, reference] : integers)
        out.planCount[f].present = true;
}

// A box of storedCommonsOf whose beams agree so far: the record member it reads and the first
// beam's value of it.
template <typename Member, typename V>
struct OpenBox {
    uint32_t f;
    Member member;
    V first{};
};

// The boxes are the panel's fields in table order; what each field shows is worked out once from
// the table itself.
StoredCommons storedCommonsOf(std::span<CEGUI::Window* const> boxes, const BeamList& beams, int haunch)
{
    const std::span<const BeamSettingField> fields = beamSettingFields();
    StoredCommons out;
    out.kind.assign(fields.size(), StoredCommons::kNone);
    out.count.resize(fields.size());
    out.length.resize(fields.size());
    if (FieldDisplayFullWrites::active() || !gSplit)
        return out;
    // What each box shows, from its name and field alone.
    static const std::vector<uint8_t> kKinds = [] {
        const std::span<const BeamSettingField> table = beamSettingFields();
        std::vector<uint8_t> kinds(table.size(), StoredCommons::kNone);
        for (size_t f = 0; f < table.size(); ++f) {
            const BeamSettingField& field = table[f];
            if (planValueOf(field.widget) || field.input == BeamFieldInput::DiameterMultiple)
                continue;
            if (field.isInteger())
                kinds[f] = StoredCommons::kCount;
            else if (effectiveSourceOf(field.widget).kind == EffectiveSource::kStored)
                kinds[f] = StoredCommons::kLength;
        }
        return kinds;
    }();
    // Every member those boxes read lies among the record's plain members.
    static const bool kPlainFields = [] {
        const std::span<const BeamSettingField> table = beamSettingFields();
        for (size_t f = 0; f < table.size(); ++f)
            if (kKinds[f] != StoredCommons::kNone &&
                !(table[f].haunchInteger || table[f].haunchReal ? amongPlainMembers(&beamSetting2::haunches)
                  : table[f].integer                          ? amongPlainMembers(table[f].integer)
                                                              : amongPlainMembers(table[f].real)))
                return false;
        return true;
    }();
    const BeamList* lists[] = {&beams, &gSplit->torsion, &gSplit->construction};
    const BeamFieldTarget targets[] = {BeamFieldTarget::All, BeamFieldTarget::Torsion, BeamFieldTarget::Construction};
    std::vector<uint32_t> open;  // the list's boxes whose beams agree so far
    for (size_t l = 0; l < std::size(lists); ++l) {
        open.clear();
        for (size_t f = 0; f < fields.size(); ++f)
            if (boxes[f] && fields[f].target == targets[l] && kKinds[f] != StoredCommons::kNone) {
                out.kind[f] = kKinds[f];
                open.push_back(uint32_t(f));
            }
        const BeamList& list = *lists[l];
        if (list.empty())
            continue;  // nothing shared: not present, value 0
        // The boxes by the kind of value they read, each read straight from the record.
        std::vector<OpenBox<float beamSetting2::*, float>> reals;
        std::vector<OpenBox<int32_t beamSetting2::*, int32_t>> integers;
        std::vector<OpenBox<float BeamHaunchBlock::*, float>> haunchReals;
        std::vector<OpenBox<int32_t BeamHaunchBlock::*, int32_t>> haunchIntegers;
        for (uint32_t f : open) {
            const BeamSettingField& field = fields[f];
            if (field.haunchInteger)
                haunchIntegers.push_back({f, field.haunchInteger});
            else if (field.haunchReal)
                haunchReals.push_back({f, field.haunchReal});
            else if (field.integer)
                integers.push_back({f, field.integer});
            else
                reals.push_back({f, field.real});
        }
        // The first beam's value of each box (beamSettingFieldValue's, converted as the box converts
        // it: the member's own value), then each later beam's compared with it.
        const size_t block = size_t(std::clamp(haunch, 0, 5));
        const auto plain = [](const beamSetting2& record, auto member) { return record.*member; };
        const auto ofHaunch = [block](const beamSetting2& record, auto member) { return record.haunches[block].*member; };
        const auto shared = [&out](uint32_t f, auto value) -> auto& {
            if constexpr (std::is_same_v<decltype(value), float>)
                return out.length[f];
            else
                return out.count[f];
        };
        const auto firstValues = [&](auto& boxes, auto&& valueOf) {
            for (auto& box : boxes) {
                box.first = valueOf(*list.front()->setting, box.member);
                shared(box.f, box.first).value = box.first;
            }
        };
        const auto compare = [&](auto& boxes, const beamSetting2& record, auto&& valueOf) {
            size_t n = boxes.size();
            for (size_t k = 0; k < n;) {
                if (selectionvalue::sameValue(valueOf(record, boxes[k].member), boxes[k].first, 1e-4f))
                    ++k;
                else
                    boxes[k] = boxes[--n];
            }
            boxes.resize(n);
        };
        firstValues(reals, plain);
        firstValues(integers, plain);
        firstValues(haunchReals, ofHaunch);
        firstValues(haunchIntegers, ofHaunch);
        // A beam that repeats an earlier beam's record agrees on every box where that one does,
        // unless a first value is not a number (which agrees with none, its own repeat included).
        const auto notANumber = [](const auto& ofKind) {
            return std::any_of(ofKind.begin(), ofKind.end(), [](const auto& box) { return std::isnan(box.first); });
        };
        const std::vector<uint32_t>* toRead =
            kPlainFields && !notANumber(reals) && !notANumber(haunchReals) ? gSplit->beamsToReadOf(list) : nullptr;
        const size_t count = toRead ? toRead->size() : list.size() - 1;
        for (size_t t = 0; t < count; ++t) {
            const beamSetting2& record = *list[toRead ? (*toRead)[t] : t + 1]->setting;
            compare(reals, record, plain);
            compare(integers, record, plain);
            compare(haunchReals, record, ofHaunch);
            compare(haunchIntegers, record, ofHaunch);
        }
        const auto agreed = [&](const auto& boxes) {
            for (const auto& box : boxes)
                out.count[box.f].present = out.length[box.f].present = true;
        };
        agreed(reals);
        agreed(integers);
        agreed(haunchReals);
        agreed(haunchIntegers);
    }
    return out;
}

}  // namespace

void GUI_BeamSetting::markPagesMixed()
{
    // Pages that a refresh without plan notation does not fill show the mixed mark rather than
    // the values of an earlier selection.
    for (const BeamSettingField& field : beamSettingFields()) {
        if (field.isHaunchValue() || planValueOf(field.widget))
            continue;
        if (CEGUI::Window* box = widget(field.widget))
            setOptionalFloatText(box, {}, 1, 0);
    }
    for (const BeamSettingSwitch& sw : beamSettingSwitches())
        if (sw.byte)
            setOptionalCheck(widget(sw.widget), {});
    for (const char* list : {"mAnti_Earthquake_Level", "mConcrete_Intensity", "mConsolidatePlateType"})
        setOptionalComboIndex(widget(list), {});
}

void GUI_BeamSetting::refresh()
{
    if (!isVisible())
        return;
    restoreUpdatingFlag scope(updating);
    // The selection is walked once: its beams, and its beam groups for the plan-notation records
    // and the outline preview.
    SelectedBeamsAndGroups selected = collectSelectedBeamsAndGroups();
    const BeamList beams = std::move(selected.beams);
    RefreshSplit split;
    split.plans.reserve(beams.size());
    split.all = &beams;
    split.allPlans.reserve(beams.size());
    // One library lookup per plan-notation name, however many beams carry it.
    std::unordered_map<std::string, std::shared_ptr<Beam2D_Data>> byName;
    // The record each beam's group found, for the plan-notation records of the selected groups.
    std::vector<KnownGroupRecord> groupRecords;
    groupRecords.reserve(beams.size());
    for (const auto& beam : beams) {
        std::shared_ptr<Beam2D_Data> plan;
        if (const SearchResult* group = beam->getSearchResult(); group && !group->beamSettingName.empty()) {
            auto [it, added] = byName.try_emplace(group->beamSettingName);
            if (added)
                it->second = getBeam2DData(group->beamSettingName);
            plan = it->second;
            groupRecords.emplace_back(group, &it->second);
        }
        split.allPlans.push_back(plan.get());
        split.plans.emplace_back(beam.get(), std::move(plan));
    }
    // The beams' own resolvers ask for the same records many times per beam.
    const BeamDisplayQueryScope knownPlans(std::span<const BeamDisplayQueryScope::Entry>(split.plans));
    for (size_t i = 0; i < beams.size(); ++i)
        if (const Beam2D_Data* plan = split.allPlans[i]) {
            const bool torsion = beams[i]->hasTorsionSideBars() == 1;
            (torsion ? split.torsion : split.construction).push_back(beams[i]);
            (torsion ? split.torsionPlans : split.constructionPlans).push_back(plan);
            (torsion ? split.torsionAt : split.constructionAt).push_back(uint32_t(i));
        }
    struct SplitScope {
        explicit SplitScope(const RefreshSplit& s) { gSplit = &s; }
        ~SplitScope() { gSplit = nullptr; }
    } splitScope(split);
    const auto planNotations =
        FieldDisplayFullWrites::active() ? collectSelectedPlanNotations(selected.groups, &byName)
                                         : collectSelectedPlanNotations(selected.groups, groupRecords, &byName);

    const auto prefab = commonValue(beams, [](const std::shared_ptr<Beam2>& b) { return int32_t(b->isPrecast() ? 1 : 0); });
    setRadios(*this, "mIsPrefab", 2, prefab);

    const GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    const int phase = graphics ? graphics->workPhase : 2;
    bool editable = false;
    if (phase == 1) {
        for (size_t i = 0; i < foldWindows_.size(); ++i)
            if (i != 2 && i != 3 && foldWindows_[i]->outer)
                foldWindows_[i]->outer->setVisible(false);
    } else if (phase == 2) {
        for (Widget_FoldWin* fold : foldWindows_)
            if (fold->outer)
                fold->outer->setVisible(true);
        const bool mainDisabled = page("mBeamMainSetting") && page("mBeamMainSetting")->isDisabled();
        setEnabled(page("mBeamPFSetting"), !mainDisabled);
        setEnabled(page("mModifyBeamFromPF"), !mainDisabled);
        editable = prefab.present && prefab.value != 0 && !mainDisabled;
        for (const char* name : {"mKeyHoleSetting", "LiftPointSetting", "ConPlateSetting", "RebarSetting_bottom",
                                 "RebarSetting_twist", "RebarSetting_hoop", "RebarSetting_brake", "RebarSetting_Erection",
                                 "RebarSetting_shoud", "RebarSettingEnd", "LapSetting", "mBatchPullMould", "mLine"})
            setEnabled(page(name), editable);
    } else {
        return;
    }

    previewOutlineCorrection(selected.groups);
    const int haunch = haunchIndex();
    // Haunches.
    for (const BeamSettingSwitch& sw : beamSettingSwitches())
        if (sw.haunchByte) {
            const int h = sw.fixedHaunch >= 0 ? sw.fixedHaunch : haunch;
            setOptionalCheck(widget(sw.widget), commonFlag(beams, [&](Beam2& b) { return b.setting->haunches[size_t(h)].*sw.haunchByte; }));
        }
    {
        const auto code = commonValue(beams, [&](const std::shared_ptr<Beam2>& b) {
            return int32_t(b->setting->haunches[size_t(haunch)].mAxillData_rbExtendType);
        });
        setRadios(*this, "mAxillData_rbExtendType", 5, {code.present, decodeEndExtensionType(code.value)});
        setOptionalCheck(widget("mAxillData_achorEndPoint"), {code.present, (code.value & 0x800) != 0});
        const auto exists = commonFlag(beams, [&](Beam2& b) { return b.setting->haunches[size_t(haunch)].AxillData_Create; });
        setEnabled(findBelowPage("mAxillDataSetting", "mAxillData_rbsetting"), exists.present && exists.value);
    }

    fillPullMouldList();

    // Plan-notation name, mould name.
    setOptionalComboText(widget("mB2dName"),
                         [&] {
                             const auto v = commonValue(planNotations, [](const std::shared_ptr<Beam2D_Data>& r) -> const std::string& { return r->name; });
                             return OptionalString{v.present, v.value};
                         }());
    if (CEGUI::Window* mould = widget("mMouldName")) {
        const auto v = commonValue(beams, [](const std::shared_ptr<Beam2>& b) -> const std::string& { return b->mouldName; });
        mould->setText(utf8(v.present || beams.empty() ? v.value : std::string("--")));
    }
    setOptionalIntText(widget("mPriolity"),
                       commonValue(beams, [](const std::shared_ptr<Beam2>& b) { return int32_t(b->auxCode); }));

    // Plan-notation page.
    if (CEGUI::Window* frame = findBelowPage("mBeamPFSetting", "B2dFrame"))
        for (size_t i = 0; i < frame->getChildCount(); ++i) {
            CEGUI::Window* child = frame->getChildAtIdx(i);
            const std::string name = child->getName().c_str();
            if (name != "mHeight" && name != "mOffset_y" && name != "mHeight_label" && name != "mOffset_y_label" &&
                name != "LabelBlack222322223333" && name != "LabelBlack2223222233332")
                child->setEnabled(editable);
        }
    if (planNotations.empty()) {
        // Beams without plan notation take the plain defaults of their unset height and offset.
        for (const auto& beam : beams) {
            if (beam->setting->mHeight == beamSetting2::kAutomatic)
                beam->setting->mHeight = 0.6f;
            if (beam->setting->mOffset_y == beamSetting2::kAutomatic)
                beam->setting->mOffset_y = 0.0f;
        }
        for (const char* name : {"mHeight", "mOffset_y"}) {
            const BeamSettingField* field = findBeamSettingField(name);
            setOptionalFloatText(widget(name), commonValue(beams, [&](const std::shared_ptr<Beam2>& b) {
                                     return float(beamSettingFieldValue(*b->setting, *field));
                                 }),
                                 1000, 0);
        }
        markPagesMixed();
        return;
    }
    fillNumberBoxes(beams, true);
    fillSwitches(beams);
    fillOptions(beams);
    enableByValues(beams);
}

void GUI_BeamSetting::enableByValues(const BeamList& beams)
{
    const int haunch = haunchIndex();
    auto on = [&](const BeamList& list, auto get) {
        const auto v = commonRecordValue(list, [&](const beamSetting2& s) { return int32_t(get(s)); });
        return v.present && v.value != 0;
    };
    auto off = [&](const BeamList& list, auto get) {
        const auto v = commonRecordValue(list, [&](const beamSetting2& s) { return int32_t(get(s)); });
        return v.present && v.value == 0;
    };
    using S = const beamSetting2&;
    // Haunch details.
    const bool fromBottom = on(beams, [&](S s) { return s.haunches[size_t(haunch)].mAxillData_rbRadiusFromBottomRb; });
    const bool autoLength = on(beams, [&](S s) { return s.haunches[size_t(haunch)].mAxillData_rbAtuoExtendLength; });
    const bool anchored = on(beams, [&](S s) { return s.haunches[size_t(haunch)].mAxillData_rbExtendType & 0x800; });
    setEnabled(widget("mAxillData_rbradius"), !fromBottom);
    for (const char* name : {"mAxillData_rbExtendlenth", "mAxillData_rbExtendlenth_D", "mAxillData_rbEndPointLen"})
        setEnabled(widget(name), !(autoLength || !anchored));
    setEnabled(widget("mAxillData_rbAutoExtend_Ratio"), autoLength);
    // Overall, keys, lifting points, plates.
    setEnabled(widget("mOnsite_Height_Edge"), off(beams, [](S s) { return s.mAutoOnsiteHeight_Edge; }));
    const bool manualFrame = off(beams, [](S s) { return s.mAutoCalIsKL; });
    setEnabled(widget("mIsKL"), manualFrame);
    setEnabled(widget("mIsNotKL"), manualFrame);
    const auto key = commonRecordValue(beams, [](const beamSetting2& s) { return s.mKeyType; });
    setEnabled(widget("mKeyHole_Space"), key.present && key.value != 1);
    const bool percent = on(beams, [](S s) { return s.mUseRingMagrPecent; });
    const bool lengths = off(beams, [](S s) { return s.mUseRingMagrPecent; });
    setEnabled(widget("mRingMagrPecent_min"), percent);
    setEnabled(widget("mRingMagrPecent_max"), percent);
    setEnabled(widget("mRingMagr_min"), lengths);
    setEnabled(widget("mRingMagr_max"), lengths);
    setEnabled(widget("mBreak_EdgeAngle"), on(beams, [](S s) { return s.mCreateAngleEdgeAtBreak; }));
    setEnabled(widget("mConsolidatePlateType"), on(beams, [](S s) { return s.mIsSetConsolidatePlate; }));
    // Bottom bars.
    setEnabled(widget("mBootomRebar_stagger_distance"), on(beams, [](S s) { return s.mBootomRebar_stagger; }));
    setEnabled(widget("mRebarMargin_left"), off(beams, [](S s) { return s.mAutoRebarMarg_left; }));
    setEnabled(widget("mRebarMargin_bottom"), off(beams, [](S s) { return s.mAutoRebarMarg_bottom; }));
    const bool autoBottom = on(beams, [](S s) { return s.mAutoExtendLength_bottom; });
    const bool manualBottom = off(beams, [](S s) { return s.mAutoExtendLength_bottom; });
    setEnabled(widget("mAutoExtendLength_MarginToColumnEdgeWhenUnPrefab"), autoBottom);
    setEnabled(widget("mRebarExtend_Bottom_Ratio"), autoBottom);
    // The three boxes of an end: its option uniform and not 0, the automatic length off.
    auto enableEnd = [&](const BeamList& list, int32_t beamSetting2::*code, bool manual, const std::string& stem,
                         const char* endLength) {
        const auto c = commonRecordValue(list, [&](const beamSetting2& s) { return s.*code; });
        const bool open = c.present && decodeEndExtensionType(c.value) != 0 && manual;
        setEnabled(widget(stem), open);
        setEnabled(widget(stem + "_D"), open);
        setEnabled(widget(endLength), open);
    };
    enableEnd(beams, &beamSetting2::mRebarExtendType_Bottom_left, manualBottom, "mRebarExtend_Bottom_left",
              "mRebarEndPointLen_Bottom_left");
    enableEnd(beams, &beamSetting2::mRebarExtendType_Bottom_right, manualBottom, "mRebarExtend_Bottom_right",
              "mRebarEndPointLen_Bottom_right");
    // Side bars: the torsion page for torsion beams, the construction page for the others.
    BeamList torsionScratch, constructionScratch;  // the lists when no refresh split holds them
    const BeamList& torsion = targetListOf(beams, BeamFieldTarget::Torsion, torsionScratch);
    const BeamList& construction = targetListOf(beams, BeamFieldTarget::Construction, constructionScratch);
    setEnabled(page("RebarSetting_twist"), !torsion.empty());
    if (CEGUI::Window* p = page("RebarSetting_construction")) {
        if (!construction.empty())
            p->setEnabled(true);
        for (size_t i = 0; i < p->getChildCount(); ++i) {
            CEGUI::Window* child = p->getChildAtIdx(i);
            const std::string name = child->getName().c_str();
            if (name != "mHwThresholdValue" && name != "mHwRebarRadius" && name != "mUseHwThreshold" &&
                name != "mHwThresholdValue_label" && name != "mHwRebarRadius_label")
                child->setEnabled(!construction.empty());
        }
    }
    const bool threshold = on(beams, [](S s) { return s.mUseHwThreshold; });
    setEnabled(widget("mHwThresholdValue"), threshold);
    setEnabled(widget("mHwRebarRadius"), threshold);
    struct SidePage {
        const BeamList& list;
        const char* stem;        // "Twist" / "Construction"
        const char* extAtBreak;  // the break-length box
        const char* autoAtBreak;
        const char* ignoreBreak;
    };
    for (const SidePage& side : {SidePage{torsion, "Twist", "mRebarTwistExtLength_AtBrake", "mAutoTwistExtLength_AtBrake",
                                          "mTwistIngoreBreak"},
                                 SidePage{construction, "Construction", "mRebarConstructionExtLength_AtBrake",
                                          "mAutoConstructionExtLength_AtBrake", "mConstructionIngoreBreak"}}) {
        if (side.list.empty())
            continue;
        const bool manual = off(side.list, [](S s) { return s.mAutoExtendLength_twist; });
        const std::string stem = side.stem;
        enableEnd(side.list, &beamSetting2::mRebarExtendType_Twist_left, manual, "mRebarExtend_" + stem + "_left",
                  ("mRebarEndPointLen_" + stem + "_left").c_str());
        enableEnd(side.list, &beamSetting2::mRebarExtendType_Twist_right, manual, "mRebarExtend_" + stem + "_right",
                  ("mRebarEndPointLen_" + stem + "_right").c_str());
        setEnabled(widget("mRebarExtend_" + stem + "_Ratio"), on(side.list, [](S s) { return s.mAutoExtendLength_twist; }));
        const bool ignore = on(side.list, [](S s) { return s.mTwistIngoreBreak; });
        setEnabled(widget(side.autoAtBreak), !ignore);
        setEnabled(widget(side.extAtBreak), !ignore && !on(side.list, [](S s) { return s.mAutoTwistExtLength_AtBrake; }));
    }
    // Hoops, additional and erection bars, shroud.
    setEnabled(widget("mRebarArea_DensityHoop"), off(beams, [](S s) { return s.mAutoRebarArea_DensityHoop; }));
    setEnabled(widget("mRebarHoriLen_AdditionalErection"), off(beams, [](S s) { return s.mAutoAdditionalErectionHorLength; }));
    setEnabled(widget("mRebarAngle_AdditionalErection"), off(beams, [](S s) { return s.mAutoAdditionalErectionAngle; }));
    setEnabled(widget("mErection_DuplicateLen"), off(beams, [](S s) { return s.mMakeErecTangent; }));
    setEnabled(widget("mShroudRadius"), off(beams, [](S s) { return s.mAutoRebarRadius_shroud; }));
}

void GUI_BeamSetting::fillPullMouldList()
{
    auto* list = dynamic_cast<CEGUI::Combobox*>(widget("mPullMouldName"));
    if (!list)
        return;
    const CEGUI::ListboxItem* chosen = list->getSelectedItem();
    const size_t keep = chosen ? size_t(chosen->getID()) : 0;
    std::vector<std::string> names;
    for (const auto& record : getPropertyLibrary(kPropertyBeamBuildIn).records())
        if (auto item = std::dynamic_pointer_cast<BeamBuildInProperty>(record); item && item->type == 2)
            names.push_back(item->name);
    list->resetList();
    for (size_t i = 0; i < names.size(); ++i) {
        auto* item = new CEGUI::ListboxTextItem(utf8(names[i]), CEGUI::uint(i));
        item->setTextColours(CEGUI::Colour(0, 0, 0, 1));
        list->addItem(item);
    }
    list->setReadOnly(true);
    if (names.empty())
        return;
    const size_t index = keep < names.size() ? keep : 0;
    list->setItemSelectState(index, true);
    list->setText(utf8(names[index]));
    showPullMould(names[index]);
}

void GUI_BeamSetting::showPullMould(const std::string& name)
{
    auto record = std::dynamic_pointer_cast<BeamBuildInProperty>(getPropertyLibrary(kPropertyBeamBuildIn).find(name));
    if (!record)
        return;
    if (CEGUI::Window* diameter = widget("mPullMouldDiameter"))
        diameter->setText(utf8(std::to_string(std::lround(double(record->halfSize_x) * 2000.0))));
    if (CEGUI::Window* remark = widget("mPullMouldRemark"))
        remark->setText(utf8(record->comment));
}

CEGUI::Window* GUI_BeamSetting::findBelowPage(const char* pageName, const char* name) const
{
    return findWindowBelow(page(pageName), name);
}

void GUI_BeamSetting::fillNumberBoxes(const BeamList& beams, bool)
{
    const int haunch = haunchIndex();
    WorkingValueMemo memo;
    PlanRecordMemo plans;
    // Where each box's value comes from, found once from the names.
    struct BoxSource {
        const PlanValue* plan;
        EffectiveSource source;
    };
    static const std::vector<BoxSource> kSources = [] {
        std::vector<BoxSource> out;
        for (const BeamSettingField& field : beamSettingFields())
            out.push_back({planValueOf(field.widget), effectiveSourceOf(field.widget)});
        return out;
    }();
    const std::span<const BeamSettingField> fields = beamSettingFields();
    std::vector<CEGUI::Window*> boxes(fields.size());
    for (size_t f = 0; f < fields.size(); ++f)
        boxes[f] = widget(fields[f].widget);
    StoredCommons commons = storedCommonsOf(boxes, beams, haunch);
    if (gSplit && !FieldDisplayFullWrites::active()) {
        // The working values the boxes of each of the refresh's lists show, each source once.
        const BeamList* lists[] = {&beams, &gSplit->torsion, &gSplit->construction};
        const BeamFieldTarget targets[] = {BeamFieldTarget::All, BeamFieldTarget::Torsion, BeamFieldTarget::Construction};
        std::vector<EffectiveSource> sources;
        for (size_t l = 0; l < std::size(lists); ++l) {
            sources.clear();
            for (size_t f = 0; f < fields.size(); ++f) {
                const EffectiveSource& source = kSources[f].source;
                if (!boxes[f] || fields[f].target != targets[l] || kSources[f].plan ||
                    source.kind == EffectiveSource::kStored ||
                    (fields[f].isInteger() && fields[f].input != BeamFieldInput::DiameterMultiple))
                    continue;
                if (std::none_of(sources.begin(), sources.end(),
                                 [&](const EffectiveSource& s) { return s.slot == source.slot; }))
                    sources.push_back(source);
            }
            memo.fillBeamByBeam(*lists[l], sources, haunch);
        }
    }
    if (!FieldDisplayFullWrites::active())
        if (const PlanRecordMemo::Records* records = plans.find(beams))
            planCommonsOf(fields, boxes, beams, records->record, commons);
    for (size_t f = 0; f < fields.size(); ++f) {
        const BeamSettingField& field = fields[f];
        CEGUI::Window* box = boxes[f];
        if (!box)
            continue;
        // The beams the box shows, without copying the selection for every box.
        BeamList picked;
        const BeamList* shownBeams = &beams;
        if (field.target != BeamFieldTarget::All) {
            if (gSplit)
                shownBeams = field.target == BeamFieldTarget::Torsion ? &gSplit->torsion : &gSplit->construction;
            else
                shownBeams = &(picked = targetsOf(beams, field.target));
        }
        const BeamList& targets = *shownBeams;
        const EffectiveSource& source = kSources[f].source;
        // The memos know their lists by address: a list made for this box alone lives no longer
        // than the box (the next box's list may take its place), so its values are not kept.
        const bool lastingList = shownBeams != &picked;
        WorkingValues* const working = lastingList ? memo.find(source, targets) : nullptr;
        const PlanRecordMemo::Records* const records =
            lastingList && (kSources[f].plan || field.input == BeamFieldInput::DiameterMultiple) ? plans.find(targets)
                                                                                                  : nullptr;
        if (const PlanValue* plan = kSources[f].plan) {
            // Each beam against its own plan-notation record.
            if (commons.kind[f] == StoredCommons::kPlanCount) {
                setTrackedIntText(box, commons.planCount[f].tracked());
            } else if (commons.kind[f] == StoredCommons::kPlanLength) {
                setTrackedFloatText(box, commons.planLength[f].tracked(),
                                    field.input == BeamFieldInput::Radius ? 2000.0f : 1000.0f);
            } else if (plan->integer) {
                const auto v = commonValueWithAuto(
                    targets, [&](const std::shared_ptr<Beam2>& b) { return int32_t(beamSettingFieldValue(*b->setting, field)); },
                    [&](const std::shared_ptr<Beam2>& b) {
                        std::shared_ptr<Beam2D_Data> keep;
                        const Beam2D_Data* r = planAt(records, b, keep);
                        return r ? (*r).*plan->integer : int32_t(0);
                    });
                setTrackedIntText(box, v.tracked());
            } else {
                const auto v = commonValueWithAuto(
                    targets, [&](const std::shared_ptr<Beam2>& b) { return float(beamSettingFieldValue(*b->setting, field)); },
                    [&](const std::shared_ptr<Beam2>& b) {
                        std::shared_ptr<Beam2D_Data> keep;
                        const Beam2D_Data* r = planAt(records, b, keep);
                        return r ? (*r).*plan->real : 0.0f;
                    });
                setTrackedFloatText(box, v.tracked(), field.input == BeamFieldInput::Radius ? 2000.0f : 1000.0f);
            }
            continue;
        }
        if (field.input == BeamFieldInput::DiameterMultiple) {
            // The stored length in bar diameters; a beam without the radius leaves it mixed.
            bool missing = false;
            // The haunch bars' radius is the working value the haunch radius box shows.
            static const EffectiveSource haunchRadius = effectiveSourceOf("mAxillData_rbradius");
            WorkingValues* const radii =
                lastingList && field.radius == BeamFieldRadius::Haunch ? memo.find(haunchRadius, targets) : nullptr;
            // The multiple of the last length and radius, which the next beam often repeats (under
            // full writes each beam's is worked out).
            const bool repeats = !FieldDisplayFullWrites::active();
            float lastLength = 0, lastRadius = 0;
            int32_t lastMultiple = 0;
            bool lastKnown = false;
            const auto v = commonValue(targets, [&](const std::shared_ptr<Beam2>& b) {
                float r = 0;
                // The beam's place in the list, for the values known by place.
                const size_t at = size_t(&b - targets.data());
                if (field.radius == BeamFieldRadius::Haunch) {
                    if (radii && radii->complete)
                        r = radii->value[at];
                    else if (!radii || !workingValue(radii, haunchRadius, b, haunch, r))
                        r = b->haunchBarRadius(haunch);
                }
                else if (std::shared_ptr<Beam2D_Data> keep; const Beam2D_Data* plan = planAt(records, b, keep))
                    r = field.radius == BeamFieldRadius::PlanBottom ? plan->rebarRadius_Bottom : plan->rebarRadius_Twist;
                if (r <= 0) {
                    missing = true;
                    return int32_t(0);
                }
                float length = 0;
                if (working && working->complete) {
                    length = working->value[at];
                } else {
                    length = float(beamSettingFieldValue(*b->setting, field, haunch));
                    workingValue(working, source, b, haunch, length);
                }
                if (repeats && lastKnown && length == lastLength && r == lastRadius)
                    return lastMultiple;
                const int32_t multiple = int32_t(std::lround(length / (2.0 * r)));
                if (repeats) {
                    lastLength = length, lastRadius = r, lastMultiple = multiple;
                    lastKnown = true;
                }
                return multiple;
            });
            setOptionalIntText(box, {v.present && !missing, v.value});
            continue;
        }
        if (field.isInteger()) {
            if (commons.kind[f] == StoredCommons::kCount) {
                setOptionalIntText(box, commons.count[f]);
                continue;
            }
            setOptionalIntText(box, commonValue(targets, [&](const std::shared_ptr<Beam2>& b) {
                                   return int32_t(beamSettingFieldValue(*b->setting, field, haunch));
                               }));
            continue;
        }
        float scale = 1;
        int precision = 0;
        displayOf(field, scale, precision);
        // Most boxes show the stored value: their beams are read without asking for a working one
        // (under full writes every beam is asked, as the panel did before).
        const bool stored = source.kind == EffectiveSource::kStored && !FieldDisplayFullWrites::active();
        // A box whose working values are all known compares them as they lie, without reading
        // the stored value each beam's working value replaces.
        auto shown = commons.kind[f] == StoredCommons::kLength ? commons.length[f]
                     : working && working->complete
                         ? commonValue(working->value, [](float v) { return v; })
                         : commonValue(targets, [&](const std::shared_ptr<Beam2>& b) {
                               float v = float(beamSettingFieldValue(*b->setting, field, haunch));
                               if (!stored)
                                   workingValue(working, source, b, haunch, v);
                               return v;
                           });
        if (std::string_view(field.widget) == "mRebarArea_DensityHoop" && shown.present) {
            // The automatic dense zone: 2.0 h for seismic grade one, else 1.5 h.
            const auto autoOn = commonValue(targets, [](const std::shared_ptr<Beam2>& b) { return int32_t(b->setting->mAutoRebarArea_DensityHoop); });
            const auto grade = commonValue(targets, [](const std::shared_ptr<Beam2>& b) { return b->setting->mAnti_Earthquake_Level; });
            const auto h = commonValue(targets, [](const std::shared_ptr<Beam2>& b) { return b->resolveAutoDrawingValue(); });
            if (autoOn.present && autoOn.value && grade.present && h.present)
                shown.value = (grade.value == 0 ? 2.0f : 1.5f) * h.value;
        }
        setOptionalFloatText(box, shown, scale, precision);
    }
}

void GUI_BeamSetting::fillSwitches(const BeamList& beams)
{
    const std::span<const BeamSettingSwitch> switches = beamSettingSwitches();
    const std::vector<OptionalValue<bool>> flags =
        FieldDisplayFullWrites::active() ? switchFlagsOneByOne(beams, switches) : switchFlagsBeamByBeam(beams, switches);
    for (size_t k = 0; k < switches.size(); ++k)
        if (switches[k].byte)
            setOptionalCheck(widget(switches[k].widget), flags[k]);
    auto uniformlyOn = [&](uint8_t beamSetting2::*byte) {
        const auto v = commonFlag(beams, [&](Beam2& b) { return (*b.setting).*byte; });
        return v.present && v.value;
    };
    enablePageBut("RebarSettingEnd", "UseSpecialEnd", uniformlyOn(&beamSetting2::UseSpecialEnd));
    enablePageBut("mLine", "mLineSet", uniformlyOn(&beamSetting2::mLineSet));
    for (const char* lap : {"EditBoxLapHeight", "EditBoxLapLength"})
        setEnabled(widget(lap), uniformlyOn(&beamSetting2::NotThrough));
}

void GUI_BeamSetting::fillOptions(const BeamList& beams)
{
    auto common = [&](const BeamList& list, auto get) {
        return commonRecordValue(list, [&](const beamSetting2& s) { return int32_t(get(s)); });
    };
    for (const BeamEndGroup& end : beamEndGroups()) {
        if (!end.code)
            continue;
        BeamList scratch;
        const BeamList& targets = targetListOf(
            beams, end.target == 0 ? BeamFieldTarget::All : end.target == 1 ? BeamFieldTarget::Torsion : BeamFieldTarget::Construction,
            scratch);
        const auto code = common(targets, [&](const beamSetting2& s) { return s.*end.code; });
        setRadios(*this, end.stem, 5, {code.present, decodeEndExtensionType(code.value)});
        setOptionalCheck(widget(end.anchor), {code.present, (code.value & 0x800) != 0});
    }
    setRadios(*this, "mKeyType", 3, common(beams, [](const beamSetting2& s) { return s.mKeyType; }));
    const auto hoop = common(beams, [](const beamSetting2& s) { return s.mRebar_Type_Hooping; });
    setRadios(*this, "mRebar_Type_Hooping", 4, {hoop.present, decodeHoopType(hoop.value)});
    setRadios(*this, "mShroudLayout", 2, common(beams, [](const beamSetting2& s) { return s.mShroudLayout; }));
    const auto frame = common(beams, [](const beamSetting2& s) { return s.mIsKL; });
    std::vector<CEGUI::Window*> kl{widget("mIsKL"), widget("mIsNotKL")};
    setOptionalRadioGroup(kl, {frame.present, frame.value ? 0 : 1});
    // The resolved values: the twist match and the four bar grades.
    static constexpr Resolver kResolved[] = {&Beam2::resolveIsTwistMatchTwist, &Beam2::resolveRebarIntensity_Top,
                                             &Beam2::resolveRebarIntensity_Bottom, &Beam2::resolveRebarIntensity_Twist,
                                             &Beam2::resolveRebarIntensity_Hoop};
    const auto resolved = FieldDisplayFullWrites::active() ? commonResolvedOneByOne(beams, kResolved)
                                                           : commonResolvedBeamByBeam(beams, kResolved);
    setRadios(*this, "mIsTwistMatchTwist", 2, resolved[0]);
    setOptionalComboIndex(widget("mAnti_Earthquake_Level"), common(beams, [](const beamSetting2& s) { return s.mAnti_Earthquake_Level; }));
    setOptionalComboIndex(widget("mConcrete_Intensity"), common(beams, [](const beamSetting2& s) { return s.mConcrete_Intensity; }));
    setOptionalComboIndex(widget("mConsolidatePlateType"), common(beams, [](const beamSetting2& s) { return s.mConsolidatePlateType; }));
    const char* const grades[] = {"mRebarIntensity_Top", "mRebarIntensity_Bottom", "mRebarIntensity_Twist",
                                  "mRebarIntensity_Hoop"};
    for (size_t k = 0; k < std::size(grades); ++k)
        setOptionalComboIndex(widget(grades[k]), resolved[k + 1]);
    const auto ring = commonValue(beams, [](const std::shared_ptr<Beam2>& b) -> const std::string& {
        return b->setting->mRingTypeName;  // compared in place, not copied for every beam
    });
    setOptionalComboText(widget("mRingTypeName"), {ring.present, ring.value});
}

}  // namespace zel
