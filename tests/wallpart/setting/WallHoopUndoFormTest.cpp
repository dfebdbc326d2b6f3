// The hoop edit keeps each part's settings for undo instead of its whole record with every bar.
// Seeded random hoop, edge-member and wall-body edits, bar end overrides, undo and redo, run once
// with the settings records and once with the former byte records: after every step (the parts
// rebuilt in a random order, as the frame update may) each part saves the same bytes either way,
// and the wall's regeneration flag stands as it does with the former records. The same histories
// check the edit's one regeneration record against the former record per part.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "../SyntheticWalls.h"
#include "../WallSceneFixture.h"
#include "dialogs/WallSettingAccess.h"
#include "foundation/ArchiveWriter.h"
#include "model/ObjectManager.h"
#include "model/ObjectRecordText.h"
#include "model/UndoStack.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "render/SceneNodePool.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallSettingFields.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;

namespace hoopundo {

using wallfixture::partsOf;

class WallHoopUndoForm : public wallfixture::WallSceneTest {
protected:
    WallHoopUndoForm() : WallSceneTest("hoop undo") {}
};

// The part's record as the project file keeps it, with the identity numbers of the part, its
// children and its bars' end devices left out (they name objects, and the two runs make their own).
std::string partBytes(subwall_base& part)
{
    std::vector<std::pair<LoadableIDObject*, std::pair<uint32_t, int64_t>>> ids;
    auto clear = [&ids](LoadableIDObject* object) {
        ids.push_back({object, {object->runtimeId, object->uniqueId}});
        object->runtimeId = 0;
        object->uniqueId = 0;
    };
    std::vector<BaseObject*> objects{&part};
    for (size_t i = 0; i < objects.size(); ++i)
        for (const auto& child : objects[i]->getChildren())
            if (child)
                objects.push_back(child.get());
    for (BaseObject* object : objects)
        clear(object);
    std::vector<RebarBatch*> groups;
    part.collectRebarBatches(groups);
    for (RebarBatch* group : groups)
        if (group)
            for (const auto& bar : group->copyRebarList(false)) {
                for (const auto* plate : {&bar->startPlate, &bar->endPlate})
                    if (*plate)
                        clear(plate->get());
                for (const auto& plate : bar->extraPlates)
                    if (plate)
                        clear(plate.get());
            }
    const std::string bytes = saveObjectToString(part);
    for (auto& [object, id] : ids) {
        object->runtimeId = id.first;
        object->uniqueId = id.second;
    }
    return bytes;
}

void rebuild(Wall_prefab3D& wall, std::mt19937& random)
{
    std::vector<subwall_base*> parts = partsOf(wall);
    std::shuffle(parts.begin(), parts.end(), random);
    for (subwall_base* part : parts)
        part->regenerate();
    wall.regenerate();
}

// One run of the seeded history; every entry is the parts' bytes after one step, with the step.
struct Snapshot {
    std::string step;
    std::vector<std::string> parts;
    bool regenerationRaised = false;  // the wall's flag before the rebuild
};

std::vector<Snapshot> runHistory(UndoStack& stack, int type, unsigned seed, PartUndoForm form,
                                 WallRegenerationUndoForm regeneration = WallRegenerationUndoForm::PerPart)
{
    const FloatFieldSpec<subwall_flatHoopSetting>* hoopFields[] = {hoopSettingFields().floatField("hoopSpacing"),
                                                                   hoopSettingFields().floatField("hoopRadius"),
                                                                   hoopSettingFields().floatField("hoopOutExtendRight")};
    const FloatFieldSpec<subwall_endpointSetting2>* endFields[] = {
        endpointSettingFields().floatField("verticalBarSpacing"),
        endpointSettingFields().floatField("verticalBarRadius")};
    const FloatFieldSpec<subwall_flatSetting2>* flatFields[] = {
        flatSettingFields().floatField("verticalBarSpacingBold"), flatSettingFields().floatField("verticalBarRadiusBold")};
    const std::vector<float> hoopValues[] = {{0.1f, 0.15f, 0.2f}, {0.004f, 0.005f, 0.006f}, {0.0f, 0.05f, 0.1f}};
    const std::vector<float> endValues[] = {{0.1f, 0.15f, 0.2f}, {0.007f, 0.008f, 0.01f}};
    const std::vector<float> flatValues[] = {{0.15f, 0.2f, 0.3f}, {0.006f, 0.007f, 0.008f}};

    stack.reset();
    auto wall = wallfixture::makeSyntheticWall(wallfixture::historyWallOptions(type, seed));
    std::mt19937 random(seed * 104729u + unsigned(type));
    auto pick = [&random](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(random)); };
    rebuild(*wall, random);
    const std::vector<subwall_base*> parts = partsOf(*wall);
    std::vector<subwall_base*> members, bodies;
    for (subwall_base* part : parts)
        (part->kind == subwall_base::kEndpoint ? members : bodies).push_back(part);
    const WallSet walls{wall};
    std::vector<Snapshot> out;
    for (int step = 0; step < 36; ++step) {
        std::string what;
        switch (pick(8)) {
        case 0:
        case 1:
        case 2: {
            const size_t f = pick(3);
            const float value = hoopValues[f][pick(3)];
            auto set = [field = hoopFields[f], value](subwall_flatHoopSetting& h) { return field->set(h, value); };
            UndoBase* group = nullptr;
            if (pick(2)) {
                applyToHoopsRecordedAs(form, set, walls, {}, group, regeneration);
                what = "hoop edit of the wall";
            } else {
                auto part = std::static_pointer_cast<subwall_base>(parts[pick(parts.size())]->shared_from_this());
                applyToHoopsRecordedAs(form, set, {}, {part}, group, regeneration);
                what = "hoop edit of one part";
            }
            break;
        }
        case 3: {
            const size_t f = pick(2);
            const float value = endValues[f][pick(3)];
            auto member = std::static_pointer_cast<subwall_base>(members[pick(members.size())]->shared_from_this());
            applyToEndpoints([field = endFields[f], value](subwall_endpointSetting2& s) { return field->set(s, value); },
                             {}, {member});
            what = "edge member edit";
            break;
        }
        case 4: {
            const size_t f = pick(2);
            const float value = flatValues[f][pick(3)];
            auto body = std::static_pointer_cast<subwall_base>(bodies[pick(bodies.size())]->shared_from_this());
            applyToFlats([field = flatFields[f], value](subwall_flatSetting2& s) { return field->set(s, value); }, {},
                         {body});
            what = "wall body edit";
            break;
        }
        case 5: {
            // A user's end override on one bar of a part, which only the bar carries.
            subwall_base* part = parts[pick(parts.size())];
            std::vector<RebarBatch*> groups;
            part->collectRebarBatches(groups);
            groups.erase(std::remove(groups.begin(), groups.end(), nullptr), groups.end());
            what = "bar end override";
            if (groups.empty())
                break;
            const auto bars = groups[pick(groups.size())]->copyRebarList(false);
            if (bars.empty())
                break;
            RebarData::EndPointProperty end;
            end.type = 1;
            end.extension = 0.05f * float(1 + pick(4));
            if (pick(2))
                bars[pick(bars.size())]->setEndExtraProperty(end);
            else
                bars[pick(bars.size())]->setStartExtraProperty(end);
            break;
        }
        case 6:
            stack.undo();
            what = "undo";
            break;
        default:
            stack.redo();
            what = "redo";
            break;
        }
        // Some steps follow each other before the frame update rebuilds anything.
        if (pick(3) == 0 && what != "undo" && what != "redo")
            continue;
        Snapshot snap;
        snap.regenerationRaised = wall->takeRegenerationFlag(0);
        rebuild(*wall, random);
        snap.step = "step " + std::to_string(step) + " (" + what + ")";
        for (subwall_base* part : parts)
            snap.parts.push_back(partBytes(*part));
        out.push_back(std::move(snap));
    }
    return out;
}

// The hoop writer's former listing of its targets once each: a set of the parts met so far.
std::vector<subwall_base*> firstOfEachBySet(const std::vector<subwall_base*>& list)
{
    std::vector<subwall_base*> out;
    std::unordered_set<const subwall_base*> met;
    for (subwall_base* part : list)
        if (met.insert(part).second)
            out.push_back(part);
    return out;
}

}  // namespace hoopundo

using hoopundo::WallHoopUndoForm;

// Seeded lists of parts with repeats (from none to every entry one part), each listed once in the
// order first met as the former set did.
TEST(WallHoopTargets, EachPartKeptOnceWhereFirstMetAsTheFormerSetKeptIt)
{
    std::vector<std::shared_ptr<subwall_base>> pool;
    for (int i = 0; i < 40; ++i)
        pool.push_back(makeObject<subwall_flat>());
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        const size_t distinct = 1 + random() % pool.size(), length = random() % 160;
        std::vector<subwall_base*> list;
        for (size_t i = 0; i < length; ++i)
            list.push_back(pool[random() % distinct].get());
        const std::vector<subwall_base*> oracle = hoopundo::firstOfEachBySet(list);
        keepFirstOfEach(list);
        ASSERT_EQ(oracle, list) << "seed " << seed;
    }
}

TEST_F(WallHoopUndoForm, SettingsRecordsGiveBackThePartsTheByteRecordsGaveBack)
{
    for (int type : {0, 1, 2, 3})
        for (unsigned seed = 1; seed <= 10; ++seed) {
            SCOPED_TRACE("wall type " + std::to_string(type) + ", seed " + std::to_string(seed));
            const std::vector<hoopundo::Snapshot> oracle = hoopundo::runHistory(*stack, type, seed, PartUndoForm::Bytes);
            const std::vector<hoopundo::Snapshot> got = hoopundo::runHistory(*stack, type, seed, PartUndoForm::Settings);
            ASSERT_EQ(oracle.size(), got.size());
            for (size_t s = 0; s < oracle.size(); ++s) {
                ASSERT_EQ(oracle[s].step, got[s].step);
                ASSERT_EQ(oracle[s].parts.size(), got[s].parts.size());
                for (size_t p = 0; p < oracle[s].parts.size(); ++p)
                    ASSERT_TRUE(oracle[s].parts[p] == got[s].parts[p])
                        << oracle[s].step << ": part " << p << " saves " << got[s].parts[p].size() << " bytes, the byte records "
                        << oracle[s].parts[p].size();
            }
        }
}

// The histories with the settings in a record of their own against the modify record they were
// kept in before.
TEST_F(WallHoopUndoForm, SettingsRecordOfItsOwnGivesWhatTheModifyRecordGave)
{
    for (int type : {0, 1, 2, 3})
        for (unsigned seed = 11; seed <= 20; ++seed) {
            SCOPED_TRACE("wall type " + std::to_string(type) + ", seed " + std::to_string(seed));
            const std::vector<hoopundo::Snapshot> oracle = hoopundo::runHistory(
                *stack, type, seed, PartUndoForm::SettingsThroughGetterAndSetter, WallRegenerationUndoForm::PerPart);
            const std::vector<hoopundo::Snapshot> got = hoopundo::runHistory(
                *stack, type, seed, PartUndoForm::Settings, WallRegenerationUndoForm::PerPart);
            ASSERT_EQ(oracle.size(), got.size());
            for (size_t s = 0; s < oracle.size(); ++s) {
                ASSERT_EQ(oracle[s].step, got[s].step);
                ASSERT_EQ(oracle[s].regenerationRaised, got[s].regenerationRaised) << oracle[s].step;
                ASSERT_TRUE(oracle[s].parts == got[s].parts) << oracle[s].step;
            }
        }
}

// The histories above with the edit's one regeneration record against the former record per part.
TEST_F(WallHoopUndoForm, OneRegenerationRecordForTheEditGivesWhatOneRecordPerPartGave)
{
    for (int type : {0, 1, 2, 3})
        for (unsigned seed = 1; seed <= 10; ++seed) {
            SCOPED_TRACE("wall type " + std::to_string(type) + ", seed " + std::to_string(seed));
            const std::vector<hoopundo::Snapshot> oracle = hoopundo::runHistory(
                *stack, type, seed, PartUndoForm::Settings, WallRegenerationUndoForm::PerPart);
            const std::vector<hoopundo::Snapshot> got = hoopundo::runHistory(
                *stack, type, seed, PartUndoForm::Settings, WallRegenerationUndoForm::OncePerEdit);
            ASSERT_EQ(oracle.size(), got.size());
            for (size_t s = 0; s < oracle.size(); ++s) {
                ASSERT_EQ(oracle[s].step, got[s].step);
                ASSERT_EQ(oracle[s].regenerationRaised, got[s].regenerationRaised) << oracle[s].step;
                ASSERT_TRUE(oracle[s].parts == got[s].parts) << oracle[s].step;
            }
        }
}

namespace hoopundo {

// One seeded hoop edit over several walls (some selected whole, some through single parts), then
// undo and redo. Per stage: which walls raised their regeneration flag, whether the edit left a
// step on the stack, and every part's bytes after the rebuild.
struct BuildingRun {
    std::vector<std::vector<bool>> raised;  // after the edit, the undo, the redo
    std::vector<std::vector<std::string>> parts;  // before the edit, after it, after the undo, after the redo
    std::vector<size_t> cursor;  // the stack's place after the edit, the undo, the redo
};

BuildingRun runBuildingEdit(UndoStack& stack, unsigned seed, WallRegenerationUndoForm regeneration)
{
    stack.reset();
    std::mt19937 random(seed);
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    for (int w = 0; w < 5; ++w)
        walls.push_back(wallfixture::makeSyntheticWall(wallfixture::historyWallOptions(w % 4, seed * 5 + unsigned(w))));
    WallSet selected;
    WallPartSet parts;
    for (const auto& wall : walls) {
        rebuild(*wall, random);
        if (random() % 3 == 0)
            selected.insert(wall);
        else if (random() % 2 == 0) {
            const std::vector<subwall_base*> own = partsOf(*wall);
            for (int k = 0; k < 2; ++k)
                parts.insert(std::static_pointer_cast<subwall_base>(own[random() % own.size()]->shared_from_this()));
        }
    }
    // A value some parts may already hold: those refuse, the rest change.
    const float spacing = std::array{0.1f, 0.15f, 0.2f}[random() % 3];
    auto set = [field = hoopSettingFields().floatField("hoopSpacing"), spacing](subwall_flatHoopSetting& h) {
        return field->set(h, spacing);
    };
    BuildingRun run;
    auto snapshotParts = [&] {
        std::vector<std::string> bytes;
        for (const auto& wall : walls) {
            rebuild(*wall, random);
            for (subwall_base* part : partsOf(*wall))
                bytes.push_back(partBytes(*part));
        }
        run.parts.push_back(std::move(bytes));
    };
    auto takeRaised = [&] {
        std::vector<bool> flags;
        for (const auto& wall : walls)
            flags.push_back(wall->takeRegenerationFlag(0));
        run.raised.push_back(std::move(flags));
        run.cursor.push_back(stack.cursorIndex());
    };
    snapshotParts();
    for (const auto& wall : walls)
        wall->takeRegenerationFlag(0);
    UndoBase* group = nullptr;
    applyToHoopsRecordedAs(PartUndoForm::Settings, set, selected, parts, group, regeneration);
    takeRaised();
    snapshotParts();
    stack.undo();
    takeRaised();
    snapshotParts();
    stack.redo();
    takeRaised();
    snapshotParts();
    return run;
}

}  // namespace hoopundo

// Several walls, each raised on undo and redo as the former records raised it; undo gives back
// every part's settings and bars as they were before the edit.
TEST_F(WallHoopUndoForm, EditOverSeveralWallsUndoneAndRedoneAsWithARecordPerPart)
{
    int changedRuns = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const hoopundo::BuildingRun oracle = hoopundo::runBuildingEdit(*stack, seed, WallRegenerationUndoForm::PerPart);
        const hoopundo::BuildingRun got = hoopundo::runBuildingEdit(*stack, seed, WallRegenerationUndoForm::OncePerEdit);
        ASSERT_EQ(oracle.raised, got.raised);
        ASSERT_EQ(oracle.cursor, got.cursor);
        ASSERT_TRUE(oracle.parts == got.parts);
        EXPECT_TRUE(got.parts[2] == got.parts[0]) << "undo gives back the parts as they were";
        EXPECT_TRUE(got.parts[3] == got.parts[1]) << "redo gives back the edit";
        if (got.parts[1] != got.parts[0])
            ++changedRuns;
    }
    EXPECT_GT(changedRuns, 10) << "most seeds change some part";
}

// The overlap search of the hoop edit's targets against the walk it made before (the removed
// check ahead of the box test): seeded walls of bodies and edge members at random places along the
// wall, some overlapping, with some parts, or the whole wall, flagged removed.
TEST_F(WallHoopUndoForm, OverlapSearchFindsThePartsTheWalkWithTheRemovedCheckFirstFound)
{
    size_t found = 0, removedSkipped = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        auto wall = makeObject<Wall_prefab3D>();
        wall->mainSetting = std::make_shared<subwall_mainSetting>();
        wall->size = {6.0f, 2.9f, 0.2f};
        std::vector<subwall_base*> all;
        const int segments = 2 + int(random() % 4);
        for (int g = 0; g < segments; ++g) {
            wall->segments.push_back(std::make_unique<WallSegment>(wall.get(), 1.5f));
            const int count = 1 + int(random() % 4);
            for (int i = 0; i < count; ++i) {
                std::shared_ptr<subwall_base> part;
                if (random() % 2)
                    part = makeObject<subwall_endpoint>();
                else
                    part = makeObject<subwall_flat>();
                wall->addChild(part);
                wall->segments.back()->parts.push_back(part.get());
                part->setPositionPlain(VORN::Vector3(6.0f * unit(random), 0, 0));
                part->setSize(VORN::Vector3(0.0005f + 1.5f * unit(random), 2.8f, 0.2f));
                if (random() % 4 == 0)
                    part->stateFlags |= BaseObject::kRemoved;
                all.push_back(part.get());
            }
        }
        if (seed % 8 == 0)
            wall->stateFlags |= BaseObject::kRemoved;
        for (subwall_base* part : all)
            for (int32_t kind : {subwall_base::kEndpoint, subwall_base::kFlat}) {
                std::vector<subwall_base*> oracle;
                const ElevationRect mine = part->getElevationRect();
                for (subwall_base* other : all) {
                    if (other == part || other->kind != kind)
                        continue;
                    const ElevationRect r = other->getElevationRect();
                    const bool meets = r.left < mine.right - 0.001f && r.right > mine.left + 0.001f;
                    if (other->isRemoved()) {
                        removedSkipped += meets;
                        continue;
                    }
                    if (meets)
                        oracle.push_back(other);
                }
                ASSERT_EQ(oracle, part->overlappingSubWallsOfKind(kind));
                found += oracle.size();
            }
    }
    EXPECT_GT(found, 50u);
    EXPECT_GT(removedSkipped, 20u);
}
