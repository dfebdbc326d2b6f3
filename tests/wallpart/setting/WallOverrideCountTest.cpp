// The program's count of bars holding an overridden end record, which lets a wall part's settings
// record skip its bars when it is 0. Seeded random histories of every edit that sets, clears or
// moves end overrides (the end writers, copies, mirrors, resets, bar reads, part and group
// records read back, the settings records' restore, hoop edits, undo and redo, rebuilds): after
// every step the count equals a fresh count of the live bars, and each part's settings record
// equals the one the walk over every bar made before the count existed.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../SyntheticWalls.h"
#include "../WallSceneFixture.h"
#include "dialogs/WallSettingAccess.h"
#include "model/ObjectManager.h"
#include "model/ObjectRecordText.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "render/SceneNodePool.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartSettingsState.h"
#include "wallpart/WallSettingFields.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_flatHoopSetting.h"

using namespace zel;

namespace overridecount {

using wallfixture::partsOf;

// Supplies the scene and the undo stack. The histories run in the free function runHistory, which
// borrows that stack by reference.
class WallOverrideCount : public wallfixture::WallSceneTest {
protected:
    WallOverrideCount() : WallSceneTest("override count") {}
};

// Null slots are dropped here, so a position in this list need not match the one
// collectRebarBatches gave. walkedBarGroups needs the slots and collects for itself.
std::vector<RebarBatch*> groupsOf(const subwall_base& part)
{
    std::vector<RebarBatch*> groups;
    part.collectRebarBatches(groups);
    groups.erase(std::remove(groups.begin(), groups.end(), nullptr), groups.end());
    return groups;
}

// The group's whole list, removed bars too.
std::vector<std::shared_ptr<RebarData>> listOf(const RebarBatch& group)
{
    // The lock covers only the copying of the list. The shared pointers in the copy keep the bars
    // alive for the caller, even if the group changes its list afterwards.
    std::lock_guard lock(group.mutex);
    return group.rebars;
}

// Removed bars are included, so the random edits also land on bars that the settings record leaves
// out but the count still holds.
std::vector<std::shared_ptr<RebarData>> barsOf(const subwall_base& part)
{
    std::vector<std::shared_ptr<RebarData>> out;
    for (RebarBatch* group : groupsOf(part))
        for (const auto& bar : listOf(*group))
            if (bar)
                out.push_back(bar);
    return out;
}

// The bar groups of the settings record as the walk over every bar made them.
std::vector<WallPartBarGroupState> walkedBarGroups(const subwall_base& part)
{
    // Which bars enter the record: a removed bar never does, a hoop does even without shape lines,
    // and another bar only with lines.
    auto saved = [](const RebarData& bar) {
        return !bar.removed && (bar.kindFlag == RebarKind::Hoop || !bar.shape.lines.empty());
    };
    std::vector<RebarBatch*> groups;
    part.collectRebarBatches(groups);
    // One entry per slot, null slots included. These stay as built, so the positions line up with
    // the part's own record in sameGroups.
    std::vector<WallPartBarGroupState> out(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        if (!groups[g])
            continue;
        WallPartBarGroupState& kept = out[g];
        kept.present = true;
        const auto bars = listOf(*groups[g]);
        // Only bars that enter the record decide this. A group whose single override sits on a
        // removed bar reads as having none, although liveWithOverride counts that bar.
        kept.overrides = std::any_of(bars.begin(), bars.end(), [&](const auto& bar) {
            return bar && (bar->extraEndPoints[0] || bar->extraEndPoints[1]) && saved(*bar);
        });
        // Without overrides, kinds and ends stay empty, however many bars the group has.
        if (!kept.overrides)
            continue;
        for (const auto& bar : bars) {
            if (!bar || !saved(*bar))
                continue;
            if (bar->extraEndPoints[0] || bar->extraEndPoints[1]) {
                WallPartBarEnds ends;
                // The index counts recorded bars, not list places, and is taken before this bar's
                // kind is pushed. For a removed bar, a plain hoop and then a bar with an override,
                // kinds holds one entry here, so the index is 1.
                ends.index = uint32_t(kept.kinds.size());
                for (int i = 0; i < 2; ++i)
                    if (bar->extraEndPoints[i])
                        ends.ends[i] = std::make_shared<const RebarData::EndPointProperty>(*bar->extraEndPoints[i]);
                kept.ends.push_back(std::move(ends));
            }
            kept.kinds.push_back(bar->kindFlag);
        }
    }
    return out;
}

// End records are compared by value, since the two sides hold separate objects. The size checks
// come first and keep the indexing into b within range.
bool sameGroups(const std::vector<WallPartBarGroupState>& a, const std::vector<WallPartBarGroupState>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t g = 0; g < a.size(); ++g) {
        if (a[g].present != b[g].present || a[g].overrides != b[g].overrides || a[g].kinds != b[g].kinds ||
            a[g].ends.size() != b[g].ends.size())
            return false;
        for (size_t e = 0; e < a[g].ends.size(); ++e) {
            if (a[g].ends[e].index != b[g].ends[e].index)
                return false;
            for (int i = 0; i < 2; ++i) {
                const auto& x = a[g].ends[e].ends[i];
                const auto& y = b[g].ends[e].ends[i];
                // Two absent ends are equal and one absent end is a difference; values are read
                // only when both are present.
                if (bool(x) != bool(y) || (x && !(*x == *y)))
                    return false;
            }
        }
    }
    return true;
}

// Every bar the history has met, to count the live ones afresh (bars leave the lists into pools
// and records and may come back).
struct BarsMet {
    // Keyed by address so that a bar met in several lists or steps counts once. The pointers are
    // weak because owning ones would keep bars alive and change the very count under test.
    std::unordered_map<RebarData*, std::weak_ptr<RebarData>> bars;  // a freed bar's place may be met again
    std::vector<std::weak_ptr<BaseObject>> groups;                  // their lists are met again at every count

    void meet(const std::vector<std::shared_ptr<RebarData>>& list)
    {
        // Assigning replaces an expired entry at the same address; an insert that kept the old
        // entry would leave the new bar uncounted.
        for (const auto& bar : list)
            if (bar)
                bars[bar.get()] = bar;
    }
    // The groups of the wall's object tree and of its parts' slots.
    void meetAll(Wall_prefab3D& wall)
    {
        for (subwall_base* part : partsOf(wall))
            for (RebarBatch* group : groupsOf(*part))
                groups.push_back(group->shared_from_this());
        std::vector<BaseObject*> objects{&wall};
        // Walks the tree breadth first by index, because objects grows inside the loop and
        // iterators into it could become invalid.
        for (size_t i = 0; i < objects.size(); ++i) {
            if (dynamic_cast<RebarBatch*>(objects[i]))
                groups.push_back(objects[i]->shared_from_this());
            for (const auto& child : objects[i]->getChildren())
                if (child)
                    objects.push_back(child.get());
        }
        // Ordering by owner also works for expired pointers and puts equal ones side by side. A
        // group found both in a part's slot and in the tree, or again at a later step, is then
        // kept once.
        std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.owner_before(b); });
        groups.erase(std::unique(groups.begin(), groups.end(),
                                 [](const auto& a, const auto& b) { return !a.owner_before(b) && !b.owner_before(a); }),
                     groups.end());
    }
    int64_t liveWithOverride()
    {
        // Groups that have left the wall but still live are read again, so bars added to them
        // since are met too. The cast holds because meetAll stores nothing but RebarBatch objects.
        for (const auto& weak : groups)
            if (auto group = std::static_pointer_cast<RebarBatch>(weak.lock()))
                meet(listOf(*group));
        int64_t live = 0;
        // Removed bars count as long as they live, and a bar adds one even when both its ends are
        // overridden.
        for (const auto& [place, weak] : bars)
            if (auto bar = weak.lock(); bar && bar->extraEndPoints.any())
                ++live;
        return live;
    }
};

// Runs one wall through 60 random steps with checks after each. A failed ASSERT leaves only this
// function, so the caller goes on with the next seed.
void runHistory(UndoStack& stack, int type, unsigned seed, int64_t baseline)
{
    const FloatFieldSpec<subwall_flatHoopSetting>* spacing = hoopSettingFields().floatField("hoopSpacing");
    stack.reset();
    auto wall = wallfixture::makeSyntheticWall(wallfixture::historyWallOptions(type, seed));
    // Types stay far below 7919, so each pair of type and seed gets its own sequence: type 2 with
    // seed 3 gives 23759. The same build repeats a history from these two numbers.
    std::mt19937 random(seed * 7919u + unsigned(type));
    // Needs n of at least 1, as n - 1 would wrap round at 0. Lists that may be empty are therefore
    // checked before a draw.
    auto pick = [&random](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(random)); };
    auto rebuild = [&] {
        for (subwall_base* part : partsOf(*wall))
            part->regenerate();
        wall->regenerate();
    };
    rebuild();
    // Taken once and used as raw pointers to the end, so the parts must outlive every edit, undo
    // and rebuild. The indices in records refer to this list.
    const std::vector<subwall_base*> parts = partsOf(*wall);
    const WallSet walls{wall};
    BarsMet met;
    std::vector<std::pair<size_t, std::string>> records;  // part records taken along the way, read back later
    // Gives null when the drawn part has no bars; the step then changes nothing but is still
    // checked.
    auto someBar = [&]() -> std::shared_ptr<RebarData> {
        const auto bars = barsOf(*parts[pick(parts.size())]);
        return bars.empty() ? nullptr : bars[pick(bars.size())];
    };
    // Types run from 1 to 4 and extensions from 0.05 to 0.2; a draw of 2 for the extension gives
    // 0.15.
    auto someEnd = [&] {
        RebarData::EndPointProperty end;
        end.type = int32_t(1 + pick(4));
        end.extension = 0.05f * float(1 + pick(4));
        return end;
    };
    for (int step = 0; step < 60; ++step) {
        std::string what;
        // Thirteen cases take the draws 0 to 12, which leaves 13 for the default.
        switch (pick(14)) {
        case 0:
            what = "start override";
            if (auto bar = someBar())
                bar->setStartExtraProperty(someEnd());
            break;
        case 1:
            what = "end override";
            if (auto bar = someBar())
                bar->setEndExtraProperty(someEnd());
            break;
        case 2:
            what = "one end set or cleared";
            if (auto bar = someBar())
                bar->setExtraEnd(pick(2), pick(2) ? std::make_shared<RebarData::EndPointProperty>(someEnd()) : nullptr);
            break;
        case 3:
            what = "copy of another bar";
            // The two bars are drawn independently, so they may belong to different parts, or be
            // one bar copied onto itself.
            if (auto to = someBar(), from = someBar(); to && from)
                to->copyFrom(*from);
            break;
        case 4:
            what = "mirror";
            if (auto bar = someBar())
                bar->mirrorZ(pick(2) != 0);
            break;
        case 5:
            what = "reset";
            if (auto bar = someBar())
                bar->reset(pick(2) != 0);
            break;
        case 6: {
            what = "hoop edit";
            UndoBase* group = nullptr;
            // With just two values, edits often meet a setting that already holds the value. The
            // undo form is drawn as well, so later undo and redo steps cross both kinds of record.
            const float value = pick(2) ? 0.15f : 0.2f;
            applyToHoopsRecordedAs(pick(2) ? PartUndoForm::Settings : PartUndoForm::Bytes,
                                   [spacing, value](subwall_flatHoopSetting& h) { return spacing->set(h, value); },
                                   walls, {}, group);
            break;
        }
        case 7: {
            what = "part record kept";
            const size_t p = pick(parts.size());
            records.push_back({p, saveObjectToString(*parts[p])});
            break;
        }
        case 8: {
            // An earlier record of the part read into it again, as an undo of a byte record does.
            what = "part record read back";
            if (records.empty())
                break;
            // A record stays in the list after use and can be read back several times, over bars
            // that have changed since it was taken.
            const auto& [p, text] = records[pick(records.size())];
            parts[p]->restoreStateText(text);
            break;
        }
        case 9: {
            what = "group record read back";
            const auto groups = groupsOf(*parts[pick(parts.size())]);
            if (groups.empty())
                break;
            RebarBatch* group = groups[pick(groups.size())];
            // Written and read straight back into the same group, so the bars' overrides must be
            // neither lost from the count nor added twice.
            const std::string text = saveObjectToString(*group);
            loadObjectFromString(*group, text);
            break;
        }
        case 10: {
            what = "settings record restored";
            subwall_base* part = parts[pick(parts.size())];
            // The state is taken before the new override, so the restore has to go back over it if
            // the bar is in this part. The bar may belong to another part, whose override then
            // stays.
            const WallPartSettingsState state = part->settingsState();
            if (auto bar = someBar())
                bar->setEndExtraProperty(someEnd());
            part->restoreSettingsState(state);
            break;
        }
        case 11:
            what = "undo";
            // May be drawn before anything was recorded, just as a redo may come with nothing
            // undone.
            stack.undo();
            break;
        case 12:
            what = "redo";
            stack.redo();
            break;
        default:
            what = "rebuild";
            rebuild();
            break;
        }
        // About half the steps are followed by a rebuild, so the checks see both freshly edited
        // bars and regenerated ones.
        if (pick(2))
            rebuild();
        // Must come before the count below, which knows only the groups and bars met so far.
        met.meetAll(*wall);
        const std::string where = "step " + std::to_string(step) + " (" + what + ")";
        // The count covers the whole program, so bars that existed before the test are taken off
        // through the baseline.
        ASSERT_EQ(RebarData::overriddenBarCount() - baseline, met.liveWithOverride()) << where;
        // A count wrongly at 0 would make a part skip its bars, which shows here as overrides
        // missing from its record.
        for (size_t p = 0; p < parts.size(); ++p)
            ASSERT_TRUE(sameGroups(parts[p]->settingsState().barGroups, walkedBarGroups(*parts[p])))
                << where << ": part " << p << "'s settings record differs from the walked one";
    }
}

}  // namespace overridecount

using overridecount::WallOverrideCount;

TEST_F(WallOverrideCount, CountEqualsAFreshCountAndSettingsRecordsEqualTheWalkedOnes)
{
    // Read before the first wall is built; all 24 histories measure against it.
    const int64_t baseline = RebarData::overriddenBarCount();
    for (int type : {0, 1, 2, 3})
        for (unsigned seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE("wall type " + std::to_string(type) + ", seed " + std::to_string(seed));
            overridecount::runHistory(*stack, type, seed, baseline);
        }
    // Undo records can hold bars, so they are dropped before the last reading.
    stack->reset();
    EXPECT_EQ(RebarData::overriddenBarCount(), baseline) << "bars gone with their walls leave the count";
}
