// A wall's bars after any order of settings edits, undo and redo are those a new wall of the same
// parts lays from the final settings, byte for byte; so are they after a save and a reopen. Seeded random
// sequences of hoop, edge-member and wall-body edits on walls with edge members, the parts
// rebuilt in a random order between the steps as the frame update may.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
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

namespace {

using wallfixture::partsOf;

class WallBarOrder : public wallfixture::WallSceneTest {
protected:
    WallBarOrder() : WallSceneTest("bar order") {}
};

// The record the project file keeps of one bar. The identity numbers of the bar-end devices name
// objects, not bars, and are left out.
std::string barBytes(const RebarData& bar)
{
    std::vector<std::pair<AnchorPlate*, std::pair<uint32_t, int64_t>>> ids;
    for (const auto* plate : {&bar.startPlate, &bar.endPlate})
        if (*plate) {
            ids.push_back({plate->get(), {(*plate)->runtimeId, (*plate)->uniqueId}});
            (*plate)->runtimeId = 0;
            (*plate)->uniqueId = 0;
        }
    ArchiveWriter w;
    bar.save(w);
    for (auto& [plate, id] : ids) {
        plate->runtimeId = id.first;
        plate->uniqueId = id.second;
    }
    return std::string(w.bytes());
}

// Every part's bar groups in slot order, each group's saved bars in list order.
std::vector<std::string> wallBars(const Wall_prefab3D& wall)
{
    std::vector<std::string> out;
    for (subwall_base* part : partsOf(wall)) {
        std::vector<RebarBatch*> groups;
        part->collectRebarBatches(groups);
        for (size_t g = 0; g < groups.size(); ++g) {
            std::string bytes;
            if (groups[g])
                for (const auto& bar : groups[g]->copyRebarList(false))
                    bytes += barBytes(*bar);
            out.push_back(bytes);
        }
    }
    return out;
}

// The parts rebuilt one by one in a random order, then the wall (its parts in its own order and
// its steps), as the refresh pass may meet them.
void rebuild(Wall_prefab3D& wall, std::mt19937& random)
{
    std::vector<subwall_base*> parts = partsOf(wall);
    std::shuffle(parts.begin(), parts.end(), random);
    for (subwall_base* part : parts)
        part->regenerate();
    wall.regenerate();
}

// A new wall of the same parts whose settings records take the edited wall's values, built once.
std::shared_ptr<Wall_prefab3D> freshCopy(const wallfixture::SyntheticWallOptions& options, const Wall_prefab3D& edited)
{
    auto fresh = wallfixture::makeSyntheticWall(options);
    *fresh->mainSetting = *edited.mainSetting;
    const std::vector<subwall_base*> from = partsOf(edited), to = partsOf(*fresh);
    for (size_t i = 0; i < from.size(); ++i) {
        if (auto* member = dynamic_cast<subwall_endpoint*>(from[i])) {
            auto* copy = static_cast<subwall_endpoint*>(to[i]);
            *copy->hoopSetting = *member->hoopSetting;
            *copy->setting = *member->setting;
        } else if (auto* body = dynamic_cast<subwall_flat*>(from[i])) {
            auto* copy = static_cast<subwall_flat*>(to[i]);
            *copy->hoopSetting = *body->hoopSetting;
            *copy->flatSetting = *body->flatSetting;
        }
    }
    fresh->regenerate();
    return fresh;
}

std::shared_ptr<Wall_prefab3D> reopen(const Wall_prefab3D& wall)
{
    auto again = makeObject<Wall_prefab3D>();
    loadObjectFromString(*again, saveObjectToString(wall));
    return again;
}

void expectSameBars(const std::vector<std::string>& want, const std::vector<std::string>& got, const std::string& what)
{
    ASSERT_EQ(want.size(), got.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_TRUE(want[i] == got[i]) << what << ": bar group " << i << " differs (" << want[i].size() << " bytes new, "
                                       << got[i].size() << " bytes edited)";
    }
}

}  // namespace

TEST_F(WallBarOrder, AnyOrderOfEditsUndoAndRedoGivesTheBarsOfANewWall)
{
    const FloatFieldSpec<subwall_flatHoopSetting>* hoopFields[] = {hoopSettingFields().floatField("hoopSpacing"),
                                                                   hoopSettingFields().floatField("hoopRadius"),
                                                                   hoopSettingFields().floatField("hoopOutExtendRight")};
    const FloatFieldSpec<subwall_endpointSetting2>* endFields[] = {
        endpointSettingFields().floatField("verticalBarSpacing"),
        endpointSettingFields().floatField("verticalBarRadius")};
    const FloatFieldSpec<subwall_flatSetting2>* flatFields[] = {
        flatSettingFields().floatField("verticalBarRadiusBold"), flatSettingFields().floatField("verticalBarSpacingBold")};
    const std::vector<float> hoopValues[] = {{0.1f, 0.15f, 0.2f}, {0.004f, 0.005f, 0.006f}, {0.0f, 0.05f, 0.1f}};
    const std::vector<float> endValues[] = {{0.1f, 0.15f, 0.2f}, {0.007f, 0.008f, 0.01f}};
    const std::vector<float> flatValues[] = {{0.006f, 0.007f, 0.008f}, {0.15f, 0.2f, 0.3f}};
    for (const auto* f : hoopFields)
        ASSERT_NE(f, nullptr);
    for (const auto* f : endFields)
        ASSERT_NE(f, nullptr);
    for (const auto* f : flatFields)
        ASSERT_NE(f, nullptr);

    for (int type : {0, 1, 2, 3})
        for (unsigned seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE("wall type " + std::to_string(type) + ", seed " + std::to_string(seed));
            stack->reset();
            const wallfixture::SyntheticWallOptions options = wallfixture::historyWallOptions(type, seed);
            auto wall = wallfixture::makeSyntheticWall(options);
            std::mt19937 random(seed * 7919u + unsigned(type));
            auto pick = [&random](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(random)); };
            rebuild(*wall, random);
            const std::vector<subwall_base*> parts = partsOf(*wall);
            std::vector<subwall_base*> members, bodies;
            for (subwall_base* part : parts)
                (part->kind == subwall_base::kEndpoint ? members : bodies).push_back(part);
            const WallSet walls{wall};
            for (int step = 0; step < 40; ++step) {
                switch (pick(6)) {
                case 0:
                case 1: {
                    // A hoop edit of the whole wall or of one part.
                    const size_t f = pick(3);
                    const float value = hoopValues[f][pick(3)];
                    auto set = [field = hoopFields[f], value](subwall_flatHoopSetting& h) { return field->set(h, value); };
                    if (pick(2)) {
                        applyToHoops(set, walls, {});
                    } else {
                        auto part = std::static_pointer_cast<subwall_base>(parts[pick(parts.size())]->shared_from_this());
                        applyToHoops(set, {}, {part});
                    }
                    break;
                }
                case 2: {
                    const size_t f = pick(2);
                    const float value = endValues[f][pick(3)];
                    auto member = std::static_pointer_cast<subwall_base>(members[pick(members.size())]->shared_from_this());
                    applyToEndpoints([field = endFields[f], value](subwall_endpointSetting2& s) { return field->set(s, value); },
                                     {}, {member});
                    break;
                }
                case 3: {
                    const size_t f = pick(2);
                    const float value = flatValues[f][pick(3)];
                    auto body = std::static_pointer_cast<subwall_base>(bodies[pick(bodies.size())]->shared_from_this());
                    applyToFlats([field = flatFields[f], value](subwall_flatSetting2& s) { return field->set(s, value); }, {},
                                 {body});
                    break;
                }
                case 4: stack->undo(); break;
                default: stack->redo(); break;
                }
                // Some edits follow each other before the frame update rebuilds anything.
                if (pick(3))
                    rebuild(*wall, random);
            }
            rebuild(*wall, random);
            auto fresh = freshCopy(options, *wall);
            const std::vector<std::string> want = wallBars(*fresh);
            expectSameBars(want, wallBars(*wall), "after the edits");

            // Saved and opened again, the edited wall has the bars of the new wall saved and opened
            // again, and a rebuild of every part from its settings lays the new wall's bars.
            auto reopened = reopen(*wall);
            expectSameBars(wallBars(*reopen(*fresh)), wallBars(*reopened), "reopened");
            for (subwall_base* part : partsOf(*reopened))
                part->markBarsDirty();
            reopened->regenerate();
            expectSameBars(want, wallBars(*reopened), "reopened and rebuilt");
        }
}


