// Empty and populated models through the real project file: the graphics system writes and
// opens it with the headless front end, and the object manager's section carries the model.
#include <gtest/gtest.h>

#include <filesystem>

#include "HeadlessProjectFixture.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "app/HeadlessProjectFrontEnd.h"
#include "catalogue/PropertyLibrary.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/ProjectEnvelope.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/Wall.h"
#include "ui/GUI_Console.h"

using namespace zel;
namespace fs = std::filesystem;

namespace {

using ProjectFileRoundTrip = testsupport::HeadlessProjectTest;

// Both passes share one ObjectManager singleton, so each starts with a new project to shed what
// the pass before it left. The empty project runs first, then the populated one.
TEST_F(ProjectFileRoundTrip, EmptyAndPopulatedProjects)
{
    for (bool populated : {false, true}) {
        SCOPED_TRACE(populated);
        system->startNewProject();
        ObjectManager& m = ObjectManager::getSingleton();
        if (populated) {
            BuildingRecord& b = m.currentBuilding();
            // Wall k runs from x = 0 to x = k + 1, so the three floors hold outlines ending at 1,
            // 2 and 3. The different ends let the check after loading notice floors that come back
            // in another order.
            for (int k = 0; k < 3; ++k) {
                auto floor = b.addFloor(1);
                auto s = makeObject<Wall>();
                SingleLine line;
                line.addPoint({0, 0, 0});
                line.addPoint({float(k + 1), 0, 0});
                MultiLine outline;
                outline.addLine(line);
                s->setOutline(outline);
                floor->addChild(s);
            }
            // These two values belong to the manager and not to a floor, so the floor loop below
            // would not notice their loss.
            m.addFreeShape();
            m.liftPercent = 60.0f;
        }
        const std::string file = (dir.path() / (populated ? "full.kvtx" : "empty.kvtx")).string();
        ASSERT_TRUE(system->writeProject(file, true, 0));
        // The model is emptied between writing and loading. Otherwise the checks below could pass
        // on objects still in memory instead of on what the file holds.
        system->startNewProject();
        EXPECT_TRUE(m.currentBuilding().floors.empty());
        ASSERT_TRUE(system->loadProject(file, ProjectLoadMode{}));
        const BuildingRecord& b = m.currentBuilding();
        if (populated) {
            ASSERT_EQ(b.floors.size(), 3u);
            for (size_t k = 0; k < 3; ++k) {
                std::vector<std::shared_ptr<BaseObject>> children;
                // Filtering by type flag leaves room for other children on a floor, while the
                // count of exactly one still catches a lost or doubled wall.
                for (const auto& c : b.floors[k]->getChildren())
                    if (c->getTypeFlag() == Wall::kTypeFlag)
                        children.push_back(c);
                ASSERT_EQ(children.size(), 1u);
                auto* s = dynamic_cast<Wall*>(children[0].get());
                ASSERT_TRUE(s);
                // Exact comparison is fine here, as 1, 2 and 3 have exact float values. The at()
                // calls throw if the outline came back short.
                EXPECT_EQ(s->outline->lines.at(0).vertices.at(1).position().x, float(k + 1));
            }
            EXPECT_EQ(m.freeShapes().size(), 1u);
            EXPECT_EQ(m.liftPercent, 60.0f);
        } else {
            EXPECT_TRUE(b.floors.empty());
        }
    }
}

TEST_F(ProjectFileRoundTrip, MergedProjectBecomesASecondBuilding)
{
    ObjectManager& m = ObjectManager::getSingleton();
    // The saved project has two floors with a wall on each, the one it is merged into a single
    // bare floor. The floor counts therefore tell which building is which: record 0 stays the
    // current one, record 1 is the loaded one.
    for (int k = 0; k < 2; ++k) m.currentBuilding().addFloor(1)->addChild(makeObject<Wall>());
    const std::string file = (dir.path() / "other.kvtx").string();
    ASSERT_TRUE(system->writeProject(file, true, 0));
    system->startNewProject();
    m.currentBuilding().addFloor(1);
    ASSERT_TRUE(system->loadProject(file, kProjectMerge));
    ASSERT_EQ(m.buildings.size(), 2u);
    EXPECT_EQ(m.buildings[0]->floors.size(), 1u);
    ASSERT_EQ(m.buildings[1]->floors.size(), 2u);
    size_t walls = 0;
    for (const auto& c : m.buildings[1]->floors[1]->getChildren())
        walls += c->getTypeFlag() == Wall::kTypeFlag;
    EXPECT_EQ(walls, 1u);
}

}  // namespace
