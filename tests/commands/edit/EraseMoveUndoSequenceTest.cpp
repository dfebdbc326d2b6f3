// Erase and move by the commands, undo and redo, in seeded random orders over every member kind of
// the sample building (slab panels, walls, wall parts, beams, columns, the stair, bar groups),
// with the links the program makes between them (bar groups inside panels and walls, parts inside
// walls, stacked columns, regions around their panels), frames of the refresh pass between the
// steps, then the records dropped: all in one process, so that an object an undo record, a
// selection, a scene node or a cache still holds after it died shows in the address-sanitizer
// build. Whatever the order, undoing every step gives back each member where it stood.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../../command/CommandFixture.h"
#include "HeadlessProjectFixture.h"
#include "app/GraphicsSystem.h"
#include "app/SampleProject.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "command/CommandManager.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "model/Shape3D.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"

namespace {

namespace fs = std::filesystem;
using namespace zel;
using VORN::Vector3;

// The sample building made into sample.kvtx (and left open), the commands given a recording host
// for the test, the former host back after it.
class EraseMoveUndoSequence : public testsupport::HeadlessProjectTest {
protected:
    void SetUp() override
    {
        HeadlessProjectTest::SetUp();
        file = workDir / "sample.kvtx";
        std::string problem;
        ASSERT_TRUE(makeSampleProject(*system, (fs::path(KVTA_SOURCE_DIR) / "resource/sample/KVTASample.gfc").string(),
                                      file.string(), problem))
            << problem;
        commands = CommandManager::getSingletonPtr();
        ASSERT_NE(commands, nullptr);
        formerHost = commands->getHost();
        commands->setHost(&host);
        commands->hotkeyPath = (dir.path() / "hotkey.txt").string();
        if (commands->commandMap.empty())
            commands->registerCommands();
    }
    void TearDown() override
    {
        if (commands)
            commands->setHost(formerHost);
        HeadlessProjectTest::TearDown();
    }

    fs::path file;
    CommandManager* commands = nullptr;
    cmdtest::RecordingHost host;
    CommandHost* formerHost = nullptr;
};

struct MemberKind {
    const char* name;
    uint32_t flag;
};
const MemberKind kMemberKinds[] = {
    {"slab panel", subPlate::kTypeFlag}, {"wall", Wall_prefab3D::kTypeFlag}, {"wall part", subwall_base::kTypeFlag},
    {"beam", Beam2::kTypeFlag},          {"column", Column2::kTypeFlag},     {"stair", Stair::kTypeFlag},
    {"bar group", RebarBatch::kTypeFlag},
};

// Live objects of the flag anywhere below the object.
void collectLive(const BaseObject& object, uint32_t flag, std::vector<std::shared_ptr<BaseObject>>& out)
{
    for (const auto& child : object.getChildren()) {
        if (!child || child->isRemoved())
            continue;
        if (child->getTypeFlag() == flag)
            out.push_back(child);
        collectLive(*child, flag, out);
    }
}

std::vector<std::shared_ptr<BaseObject>> liveMembers(uint32_t flag)
{
    std::vector<std::shared_ptr<BaseObject>> out;
    for (const auto& floor : ObjectManager::getSingleton().currentBuilding().floors)
        if (floor)
            collectLive(*floor, flag, out);
    return out;
}

std::string bytesOf(const Vector3& v)
{
    std::string out(sizeof(float) * 3, '\0');
    std::memcpy(out.data(), &v.x, sizeof(float) * 3);
    return out;
}

// Every live member that its regeneration keeps (parts and bar groups are laid again) with its
// own (local) position, exactly.
std::map<const BaseObject*, std::string> memberPlaces()
{
    std::map<const BaseObject*, std::string> out;
    for (const MemberKind& kind : kMemberKinds)
        if (kind.flag != subwall_base::kTypeFlag && kind.flag != RebarBatch::kTypeFlag)
        for (const auto& member : liveMembers(kind.flag))
            out[member.get()] = std::string(kind.name) + " " + bytesOf(member->MultiThreadSceneNodePack::getPosition());
    return out;
}

struct SequenceCase {
    uint32_t seed;
    int steps;
};

TEST_F(EraseMoveUndoSequence, RandomErasesMovesUndosAndRedosOverEveryMemberKind)
{
    UndoStack& undo = UndoStack::getSingleton();
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            system->update(1.0f / 30);
    };

    const SequenceCase cases[] = {{1, 120}, {7, 120}, {2027, 120}, {424242, 120}, {90210, 120}, {31337, 120}};
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        system->startNewProject();
        ASSERT_TRUE(system->loadProject(file.string(), kProjectOpen));
        frames(2);
        undo.clear();
        for (const MemberKind& kind : kMemberKinds)
            ASSERT_FALSE(liveMembers(kind.flag).empty()) << kind.name;
        const auto start = memberPlaces();
        std::mt19937 random(c.seed);
        auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
        // One or two members of random kinds (a bar group with the panel or wall it lies in, a
        // part with its wall, ...).
        auto chooseMembers = [&] {
            std::vector<std::shared_ptr<BaseObject>> chosen;
            const int count = 1 + pick(2);
            for (int i = 0; i < count; ++i) {
                const MemberKind& kind = kMemberKinds[pick(int(std::size(kMemberKinds)))];
                const auto members = liveMembers(kind.flag);
                if (!members.empty())
                    chosen.push_back(members[size_t(pick(int(members.size())))]);
            }
            return chosen;
        };
        std::string trail;
        int recorded = 0;  // erases and moves that left an undo step
        for (int step = 0; step < c.steps; ++step) {
            const int action = pick(6);
            const size_t recordsBefore = undo.cursorIndex();
            trail += std::to_string(action);
            switch (action) {
            case 0: {
                host.mainSelection.clear();
                host.mainSelection.objects = chooseMembers();
                commands->executeText("erase");
                break;
            }
            case 1: {
                host.mainSelection.clear();
                host.mainSelection.objects = chooseMembers();
                commands->executeText("move");
                host.cursor = Vector3(0, 0, 0);
                commands->onClick();
                host.cursor = Vector3(0.1f * float(1 + pick(5)), 0, -0.1f * float(pick(4)));
                commands->onMouseMove();
                commands->onClick();
                break;
            }
            case 2:
            case 3:
                undo.undo();
                break;
            case 4:
                undo.redo();
                break;
            default:
                frames(1 + pick(2));
                break;
            }
            // A command refused for its selection waits for another: it is left.
            if (commands->hasActiveCommand())
                commands->cancelAll();
            if (action <= 1 && undo.cursorIndex() > recordsBefore)
                ++recorded;
            // An open record left behind would refuse every later push.
            ASSERT_FALSE(!undo.activeRecords().empty() && undo.activeRecords().back()->isOpen()) << trail;
        }
        EXPECT_GE(recorded, c.steps / 8) << trail;
        std::fprintf(stderr, "seed %u: %d of %d steps recorded an erase or a move (%s)\n", c.seed, recorded, c.steps,
                     trail.c_str());
        frames(2);
        // Everything undone gives the model of the start back, redone and undone again as well.
        while (undo.cursorIndex() > 0)
            undo.undo();
        frames(2);
        EXPECT_EQ(memberPlaces(), start) << trail;
        while (undo.cursorIndex() < undo.activeRecords().size())
            undo.redo();
        frames(2);
        while (undo.cursorIndex() > 0)
            undo.undo();
        frames(2);
        EXPECT_EQ(memberPlaces(), start) << trail;
        // The records go (their cleanups take erased objects out of their owners), and the
        // frames after them still find every object they reach alive.
        while (undo.cursorIndex() < undo.activeRecords().size() / 2)
            undo.redo();
        undo.clear();
        host.mainSelection.clear();
        frames(3);
        // Each member laid out again reaches the groups, parts and views it names.
        for (const MemberKind& kind : kMemberKinds)
            if (kind.flag != subwall_base::kTypeFlag && kind.flag != RebarBatch::kTypeFlag)
                for (const auto& member : liveMembers(kind.flag))
                    member->regenerate();
        frames(3);
    }
}

}  // namespace

namespace {

// The bar groups, item meshes and shapes a wall names by slot.
std::vector<zel::BaseObject*> wallSlots(const zel::Wall_prefab3D& wall)
{
    return {wall.barGroupA, wall.barGroupPE, wall.barGroupB, wall.barGroupC, wall.barGroupD, wall.barGroupCV,
            wall.barGroupCH, wall.barGroupCS, wall.barGroupE, wall.barGroupF, wall.barGroupG, wall.barGroupH,
            wall.itemMeshA, wall.itemMeshB, wall.itemMeshC, wall.itemMeshD, wall.itemMeshE, wall.itemMeshF,
            wall.shapeA, wall.shapeB, wall.shapeC};
}

// A bar group a wall names by slot, picked alone for erasing, then the history cleared (its
// records dropped, as past the undo limit): the erase leaves a group its wall names where it is,
// so the wall lays its bars again with every slot naming a live child.
TEST_F(EraseMoveUndoSequence, AWallsOwnBarGroupPickedForErasingStaysWithItsWall)
{
    UndoStack& undo = UndoStack::getSingleton();
    std::shared_ptr<Wall_prefab3D> wall;
    std::shared_ptr<BaseObject> group;
    for (const auto& member : liveMembers(Wall_prefab3D::kTypeFlag)) {
        auto candidate = std::dynamic_pointer_cast<Wall_prefab3D>(member);
        if (!candidate || wall)
            continue;
        for (BaseObject* slot : wallSlots(*candidate))
            if (slot && slot->getTypeFlag() == RebarBatch::kTypeFlag && candidate->hasChild(slot) && !group) {
                wall = candidate;
                group = slot->shared_from_this();
            }
    }
    ASSERT_TRUE(wall && group);
    host.mainSelection.objects = {group};
    commands->executeText("erase");
    if (commands->hasActiveCommand())
        commands->cancelAll();
    undo.clear();
    EXPECT_FALSE(group->isRemoved());
    EXPECT_TRUE(wall->hasChild(group.get()));
    host.mainSelection.clear();
    group.reset();
    wall->regenerate();
    for (int i = 0; i < 3; ++i)
        system->update(1.0f / 30);
    for (BaseObject* slot : wallSlots(*wall))
        if (slot)
            EXPECT_TRUE(wall->hasChild(slot));
}

}  // namespace
