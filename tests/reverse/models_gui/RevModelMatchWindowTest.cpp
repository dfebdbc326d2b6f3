// The reverse-model matching command in the running program under a virtual X server, on the
// sample project: a slab sheet's reverse model is generated for a panel of the sample (its name
// and size), "rpa" typed into the command line starts the matching (the structural members
// greyed), "a" links the model to the panel and ends the command, one Ctrl+Z takes the link back and
// "rpa", "a" make it again; while the command runs the pointer picks models, not the drawing's
// entities. The match committed, the saved project read back holds the matched
// panel. Screenshots rev_match_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "../../app/gui/InProcessWindow.h"
#include "TestSupport.h"
#include "app/SampleProject.h"
#include "building/ModelArchive.h"
#include "command/CommandManager.h"
#include "command/Command_Base.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "os/MessageBox.h"
#include "reverse/ParmTabSearchProssor.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "dialogs/GUI_ProjectFile.h"
#include "ui/GUI_Main.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

SingleLine planLoop(float x0, float z0, float x1, float z1)
{
    SingleLine l;
    for (auto [x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}})
        l.addPoint(VORN::Vector3(x, 0, z), 0);
    l.closed = true;
    return l;
}

// A sheet of a slab panel of L x W metres with its plan, one truss box and bottom bars.
DwgDraw_SingleSubPlate* panelSheet(const std::string& number, float L, float W)
{
    DwgDraw_SingleSubPlate* s = newDrawingRecord();
    s->result = makeAttachedDataRecord();
    PlateInfo& p = *s->result->plate;
    p.number = number;
    p.length = L;
    p.width = W;
    p.thickness = 0.06f;
    s->result->trusses.push_back(std::make_shared<rebarInfo>());
    s->result->rebars.push_back(std::make_shared<rebarInfo>());
    SheetView v;
    v.kind = 1;
    v.clusterRect = {10, W, 10 + L, 0};
    v.outline = std::make_shared<MultiLine>();
    v.outline->addLine(planLoop(10, 0, 10 + L, W));
    v.trussBoxes = {{10.2f, W / 2 + 0.05f, 10 + L - 0.2f, W / 2 - 0.05f}};
    SheetMark bars;
    for (float z = 0.1f; z < W - 0.05f; z += 0.2f) {
        auto b = std::make_shared<rebarData2D>();
        b->points = {{10.02f, z}, {10 + L - 0.02f, z}};
        b->startPoint = {10.02f, z};
        b->endPoint = {10 + L - 0.02f, z};
        b->halfSpacing = 0.004f;
        bars.targets.push_back({b, {}, {}});
    }
    v.rebarMarks.push_back(bars);
    s->views.push_back(v);
    return s;
}

class RevModelMatchWindow : public apptest::InProcessWindowTest {
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        fs::current_path(start.path());
        apptest::InProcessWindowTest::SetUp();
    }
    void TearDown() override
    {
        apptest::InProcessWindowTest::TearDown();
        if (!previous.empty())
            fs::current_path(previous);
    }
    void shoot(const std::string& name)
    {
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (previous / name).string()});
    }
    std::string activeKeyword() const
    {
        CommandManager* commands = CommandManager::getSingletonPtr();
        return commands && commands->activeCommand() ? commands->activeCommand()->keyword : std::string();
    }
    // Typed into the command line as the user types, after a click at its end.
    void typeLine(const std::string& text)
    {
        apptest::xdotool({"windowfocus", "--sync", mainX});
        const std::map<std::string, int> g = geometryOf(mainX);
        const CEGUI::Rectf r = console.inputLine()->getUnclippedOuterRect().get();
        apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + int(r.right() - 20)),
                          std::to_string(g.at("Y") + int(r.top() + r.getHeight() / 2))});
        frames(3);
        apptest::xdotool({"click", "1"});
        frames(5);
        if (!text.empty())
            apptest::xdotool({"type", "--delay", "40", text});
        frames(5);
        apptest::xdotool({"key", "Return"});
        frames(8);
    }

    fs::path previous;
    std::string mainX;
};

TEST_F(RevModelMatchWindow, TypedMatchLinksTheModelAndTheCommittedPanelIsSaved)
{
    frames(5);
    std::string problem;
    const fs::path sample = start.path() / "sample.kvtx";
    ASSERT_TRUE(makeSampleProject(*system, (fs::path(KVTA_SOURCE_DIR) / "resource/sample/KVTASample.gfc").string(),
                                  sample.string(), problem))
        << problem;
    system->startNewProject();
    ASSERT_TRUE(system->loadProject(sample.string(), kProjectOpen)) << consoleText();
    frames(30);
    system->workPhase = 2;
    ObjectManager& manager = ObjectManager::getSingleton();
    BuildingRecord& current = manager.currentBuilding();
    ASSERT_FALSE(current.floors.empty());
    auto& floor = static_cast<FloorLayer&>(*current.floors.front());
    if (!floor.slabDrawingProcessor)
        floor.slabDrawingProcessor = std::make_shared<ParmTabSearchProssor>();
    ParmTabSearchProssor& proc = *floor.slabDrawingProcessor;
    proc.params.componentType = 0;

    // The sheet of the first panel of the first floor: its name and plan size.
    std::shared_ptr<subPlate> position;
    for (Plate* r : floor.childrenOfType<Plate>())
        for (subPlate* p : r->childrenOfType<subPlate>())
            if (!position)
                position = std::static_pointer_cast<subPlate>(p->shared_from_this());
    ASSERT_TRUE(position);
    VORN::Vector3 max, min;
    position->getOutline().getBounds(max, min);
    DwgDraw_SingleSubPlate* sheet = panelSheet(makeQualifiedName(*position, false), max.x - min.x, max.z - min.z);
    proc.sheets.push_back(sheet);
    boxes.answers = {os::MessageBoxAnswer::Ok};
    ASSERT_TRUE(proc.generateReverseModels());
    frames(10);
    ASSERT_TRUE(sheet->revModel);
    GUI_Main& main = GUI_Main::getSingleton();
    // The start page and the parsing dialog are closed, as the user closes them before matching.
    if (main.projectFile && main.projectFile->visible)
        main.projectFile->setVisible(false);
    if (reverseModelHooks().showParsingDialog)
        reverseModelHooks().showParsingDialog(false);
    main.viewTop();
    main.zoomExtents();
    frames(20);
    if (UndoStack* undo = UndoStack::getSingletonPtr())
        undo->clear();

    mainX = xWindow("KVTA-");
    ASSERT_FALSE(mainX.empty());
    typeLine("rpa");
    shoot("rev_match_started.png");
    ASSERT_EQ(activeKeyword(), "RevModelMatch") << consoleText();
    EXPECT_TRUE(position->colourFlags & 0x1);  // greyed while matching
    // While matching the pointer picks models only, not the drawing's entities.
    EXPECT_FALSE(main.overlayItemsPickable);
    EXPECT_TRUE(main.objectsPickable);
    const VORN::Vector3 unlinked = sheet->revModel->getPosition();
    typeLine("a");
    EXPECT_EQ(activeKeyword(), "") << consoleText();
    EXPECT_TRUE(main.overlayItemsPickable);
    EXPECT_TRUE(main.objectsPickable);
    EXPECT_TRUE(consoleHas("共匹配成功 1 个，匹配失败 0 个")) << consoleText();
    ASSERT_EQ(sheet->matchedObject, position);
    EXPECT_FALSE(position->colourFlags & 0x1);
    const VORN::Vector3 placed = sheet->revModel->getPosition();
    EXPECT_GT((placed - unlinked).length(), 1.0f);

    // One Ctrl+Z takes the link back; the command makes it again.
    pressKeys("ctrl+z");
    ASSERT_TRUE(framesUntil([&] { return !sheet->matchedObject; }, 10000)) << consoleText();
    EXPECT_LT((sheet->revModel->getPosition() - unlinked).length(), 1e-4f);
    typeLine("rpa");
    typeLine("a");
    ASSERT_EQ(sheet->matchedObject, position) << consoleText();
    frames(10);
    shoot("rev_match_linked.png");

    // The matched model replaces its position (the positions kept), and the saved project, read
    // back, holds the committed panel in the structural region.
    const int64_t key = sheet->result->sheetKey;
    boxes.answers = {os::MessageBoxAnswer::No};
    proc.commitReverseModels();
    frames(10);
    const fs::path saved = start.path() / "matched.kvtx";
    ASSERT_TRUE(system->writeProject(saved.string(), true, 0)) << consoleText();
    position.reset();
    system->startNewProject();
    frames(5);
    ASSERT_TRUE(system->loadProject(saved.string(), kProjectOpen)) << consoleText();
    frames(10);
    bool committed = false;
    for (const auto& f : ObjectManager::getSingleton().currentBuilding().floors)
        for (Plate* r : f->childrenOfType<Plate>())
            for (subPlate* p : r->childrenOfType<subPlate>())
                committed = committed || p->uniqueId == key;
    EXPECT_TRUE(committed) << consoleText();
}

}  // namespace
}  // namespace zel
