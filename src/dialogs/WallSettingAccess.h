// What the wall settings panel reaches from the selection and how it reads and writes it: the
// selected walls and wall parts as sets, the parts of given kinds, the settings-record references
// of the selection, readers that reduce one field of those records to one shown value with its
// source, and writers that apply one bounded setter to every reached record with one undo group.
// Everything is rebuilt per refresh or edit; nothing here keeps state or looks at the panel.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace zel {

class BaseObject;
class Wall_prefab3D;
class subwall_base;
class subwall_beam;
class subwall_mainSetting;
class subwall_beamSetting2;
class subwall_flatHoopSetting;
class subwall_endpointSetting2;
class subwall_flatSetting2;
class subwall_linkSetting2;
class subwall_outsideSetting2;

// Shared pointers ordered by the object's address, each object once.
struct ObjectIdentityLess {
    template <class T>
    bool operator()(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) const
    {
        return std::less<const T*>()(a.get(), b.get());
    }
};
using WallSet = std::set<std::shared_ptr<Wall_prefab3D>, ObjectIdentityLess>;
using WallPartSet = std::set<std::shared_ptr<subwall_base>, ObjectIdentityLess>;
using SelectedObjects = std::vector<std::shared_ptr<BaseObject>>;

// Part kind masks of the writers.
inline constexpr int32_t kBeamPartMask = 1, kOutsidePartMask = 2, kFlatPartMask = 16, kEndpointPartMask = 32,
                         kHoopPartMask = 48, kLinkPartMask = 768;

// ---- Selection collection ----------------------------------------------------------------------

// The selected prefabricated walls (type flag 0x8000); removed ones are kept.
WallSet collectSelectedWalls(const SelectedObjects& selection);
// The selected wall parts (type flag 0x1000; weight-reduce blocks have another flag).
WallPartSet collectSelectedWallParts(const SelectedObjects& selection);
// The selected walls and the owner walls of the selected parts whose owner still exists.
WallSet collectWallsOfSelection(const SelectedObjects& selection);
// Adds the owner of every part whose owner still exists.
void addOwnerWalls(WallSet& walls, const WallPartSet& parts);
// The parts of the kinds in the mask that are not flagged removed: per wall its segment parts in
// order, then its outer leaf and its coupling beam; then the selected parts. A selected part of
// a selected wall occurs twice.
std::vector<subwall_base*> collectWallPartsOfKind(int32_t mask, const WallSet& walls, const WallPartSet& parts);
bool selectionHasPlainWall(const SelectedObjects& selection);
bool selectionHasPrefabWallOrPart(const SelectedObjects& selection);

// One entry of the selection's record references: record pointers of one wall or one part (each
// may be null) and whether the user selected that wall or part itself. Entries point into live
// records and must not outlive the refresh or edit that built them.
struct WallSettingRefs {
    subwall_mainSetting* main = nullptr;
    subwall_beamSetting2* beam = nullptr;
    subwall_flatHoopSetting* hoop = nullptr;
    subwall_endpointSetting2* endpoint = nullptr;
    subwall_flatSetting2* flat = nullptr;
    subwall_linkSetting2* link = nullptr;
    subwall_outsideSetting2* outside = nullptr;
    bool direct = false;
};

// The comparisons that drop repeated records of consecutive parts.
bool sameFlatHoopSetting(const subwall_flatHoopSetting& a, const subwall_flatHoopSetting& b);
bool sameEndpointSetting(const subwall_endpointSetting2& a, const subwall_endpointSetting2& b);
bool sameLinkSetting(const subwall_linkSetting2& a, const subwall_linkSetting2& b);
bool sameFlatSetting(const subwall_flatSetting2& a, const subwall_flatSetting2& b);

// The entries of one wall: one with its main, beam and outer-leaf records, then as many as the
// longest of its hoop, end-point, flat and link lists (consecutive repeats dropped).
void appendWallSettingRefs(std::vector<WallSettingRefs>& list, const Wall_prefab3D& wall, bool direct);
// Selected walls (direct), then per selected part its owner's entries (not direct) and one
// direct entry of the part's own records; parts whose owner is gone give nothing.
std::vector<WallSettingRefs> buildWallSettingRefs(const SelectedObjects& selection);

// ---- Readers -----------------------------------------------------------------------------------

enum class SettingSource : uint8_t { None = 0, Inherited = 1, Direct = 2 };

template <class T>
struct SettingReadResult {
    SettingSource source = SettingSource::None;
    T value{};
    bool uniform = false;
};

template <class Record>
Record* settingSlot(const WallSettingRefs& refs);
template <> inline subwall_mainSetting* settingSlot(const WallSettingRefs& r) { return r.main; }
template <> inline subwall_beamSetting2* settingSlot(const WallSettingRefs& r) { return r.beam; }
template <> inline subwall_flatHoopSetting* settingSlot(const WallSettingRefs& r) { return r.hoop; }
template <> inline subwall_endpointSetting2* settingSlot(const WallSettingRefs& r) { return r.endpoint; }
template <> inline subwall_flatSetting2* settingSlot(const WallSettingRefs& r) { return r.flat; }
template <> inline subwall_linkSetting2* settingSlot(const WallSettingRefs& r) { return r.link; }
template <> inline subwall_outsideSetting2* settingSlot(const WallSettingRefs& r) { return r.outside; }

// One field over the records of one kind: the records of direct entries (every main setting
// counts as direct) when there are any, else those of the other entries; the first record's
// value, and whether every other record agrees (floats within the tolerance, everything else
// exactly). No record of the kind: source None, the value's default, not uniform.
template <class Record, class Get>
auto readSetting(const std::vector<WallSettingRefs>& entries, Get get, float tolerance = 0.0001f)
    -> SettingReadResult<std::decay_t<decltype(get(std::declval<const Record&>()))>>
{
    using T = std::decay_t<decltype(get(std::declval<const Record&>()))>;
    constexpr bool everyEntryDirect = std::is_same_v<Record, subwall_mainSetting>;
    SettingReadResult<T> result;
    for (SettingSource pass : {SettingSource::Direct, SettingSource::Inherited}) {
        bool first = true;
        for (const WallSettingRefs& entry : entries) {
            const Record* record = settingSlot<Record>(entry);
            if (!record || ((everyEntryDirect || entry.direct) != (pass == SettingSource::Direct)))
                continue;
            const T value = get(*record);
            if (first) {
                result.source = pass;
                result.value = value;
                result.uniform = true;
                first = false;
                continue;
            }
            bool same;
            if constexpr (std::is_floating_point_v<T>)
                same = std::fabs(double(value) - double(result.value)) <= double(tolerance);
            else
                same = value == result.value;
            if (!same) {
                result.uniform = false;
                return result;
            }
        }
        if (!first)
            return result;
    }
    return result;
}

struct ComputedReadResult {
    bool uniform = false;
    float value = 0.0f;
};
// A computed value of coupling-beam parts: the first part's value and whether every other part's
// lies within the tolerance; empty list: not uniform, 0.
ComputedReadResult readComputedBeamValue(const std::function<float(const subwall_beam&)>& compute,
                                         const std::vector<subwall_beam*>& parts, float tolerance = 0.0001f);

// ---- Writers -----------------------------------------------------------------------------------

// A bounded setter with its value bound: true when it stored the value in the record.
template <class Record>
using SetterBinding = std::function<bool(Record&)>;

// Each writer applies the setter to a copy of every record of its kind that the walls and parts
// reach and hands every accepted copy to its owner; all undo records of one call form one group.
// Returns true when at least one target refused (an unchanged value counts as refused). Removed
// walls and parts, parts whose wall is gone and parts without the record are skipped.
// Targets: the walls not flagged removed and the live owners of the parts, each once.
bool applyToWalls(const SetterBinding<subwall_mainSetting>& setter, const WallSet& walls, const WallPartSet& parts);
// The hoop records of the body and edge-member parts, widened to the edge members overlapping a
// body and the bodies next to an edge member; bodies not already marked are rebuilt as well.
bool applyToHoops(const SetterBinding<subwall_flatHoopSetting>& setter, const WallSet& walls,
                  const WallPartSet& parts);
bool applyToFlats(const SetterBinding<subwall_flatSetting2>& setter, const WallSet& walls, const WallPartSet& parts);
// A change of the edge member's bar margins or spacing also rebuilds its neighbouring body.
bool applyToEndpoints(const SetterBinding<subwall_endpointSetting2>& setter, const WallSet& walls,
                      const WallPartSet& parts);
bool applyToLinks(const SetterBinding<subwall_linkSetting2>& setter, const WallSet& walls, const WallPartSet& parts);
bool applyToOutsides(const SetterBinding<subwall_outsideSetting2>& setter, const WallSet& walls,
                     const WallPartSet& parts);
bool applyToBeams(const SetterBinding<subwall_beamSetting2>& setter, const WallSet& walls, const WallPartSet& parts);

enum class PartUndoForm;
// How the hoop writer records the raise of the walls' regeneration flags for undo and redo: one
// record for the whole edit, naming every wall it changed (what the program records), or one
// record per changed part (the former records, kept to check the first).
enum class WallRegenerationUndoForm { OncePerEdit, PerPart };
// The same writers with one undo group shared across calls, so that an edit split into two
// calls (by wall kind) is undone in one step. The group starts as null.
class UndoBase;
bool applyToWalls(const SetterBinding<subwall_mainSetting>& setter, const WallSet& walls, const WallPartSet& parts,
                  UndoBase*& group);
bool applyToHoops(const SetterBinding<subwall_flatHoopSetting>& setter, const WallSet& walls,
                  const WallPartSet& parts, UndoBase*& group);
// The hoop writer with the parts' undo records in the given form: their settings (what the
// program records) or their whole records as bytes (the former records, kept to check the first).
bool applyToHoopsRecordedAs(PartUndoForm form, const SetterBinding<subwall_flatHoopSetting>& setter,
                            const WallSet& walls, const WallPartSet& parts, UndoBase*& group,
                            WallRegenerationUndoForm regeneration = WallRegenerationUndoForm::OncePerEdit);
// Drops every repeat of a part from the list, keeping the first of each in its place (how the hoop
// writer lists its targets once each).
void keepFirstOfEach(std::vector<subwall_base*>& list);

}  // namespace zel
