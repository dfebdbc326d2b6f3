// The whole job's test case: see WholeJobWindow.h.
#include "WholeJobWindow.h"

#include <json/json.h>

#include "FreshProcess.h"
#include "ModelDump.h"
#include "SheetScaleChecks.h"
#include "dialogs/GUI_ProjectFile.h"
#include "ui/ToolBarManager.h"

namespace jobtest {

void WholeJobWindow::exportSheetsAndBooksOfEveryKind(const std::string& stemName, bool precastWalls, bool withStairs)
{
    ObjectManager& objects = ObjectManager::getSingleton();
    GUI_Export& dialog = *main->exportDialog;
    struct Kind {
        int button;
        const char* page;
        const char* word;
        uint32_t typeFlag;
        int bookKind;  // member kind of the workbooks
    };
    const Kind kinds[] = {{0, "plate_frame", "板", kExportSlabPanels, 0},
                          {1, "BeamFrame", "梁", kExportBeams, 1},
                          {2, "ColumnFrame", "柱", kExportColumns, 2},
                          {3, "WallFrame", "墙", kExportWalls, 3},
                          {5, "Stair", "楼梯", kExportStairs, 4}};
    for (const Kind& kind : kinds) {
        if (kind.typeFlag == kExportWalls && !precastWalls)
            continue;
        if (kind.typeFlag == kExportStairs && !withStairs)
            continue;
        SCOPED_TRACE(kind.word);
        ASSERT_NO_FATAL_FAILURE(chooseKindAndFloors(kind.button, [](size_t) { return true; }));
        ASSERT_EQ(dialog.selectedFloors().size(), 2u);
        apptest::shoot((previous / (std::string("job_export_") + kind.page + ".png")).string());
        const fs::path drawings = start.path() / (std::string("出图-") + kind.word);
        fs::create_directories(drawings);
        files.answers = {std::vector<std::string>{drawings.string()}};
        boxes.answers.assign(4, os::MessageBoxAnswer::Yes);
        ASSERT_TRUE(clickAndWaitFor(std::string(kind.page) + "/export", {"全部文件导出成功", "部分文件保存失败", "已取消导出"}))
            << consoleText();
        EXPECT_EQ(lastText(), "全部文件导出成功 , 文件位于 \"" + drawings.string() + "\" 中。") << consoleText();
        // Without a project file the files take the program's default stem. One file a storey,
        // each with one sheet a member of the kind (a wall's sheet has two frames, its two
        // halves); the overview beside them.
        const std::string stem = (drawings / (stemName + "-" + kind.word)).string();
        ASSERT_TRUE(fs::exists(stem + "_Bom表.dxf")) << listing(drawings);
        std::future<std::string> printing = startPrintingDrawingsIn(drawings);
        // The overview and each storey's sheet, read by one ezdxf run while they print.
        std::vector<fs::path> sheets = {stem + "_Bom表.dxf"};
        for (const auto& f : objects.currentBuilding().floors) {
            auto& floor = static_cast<FloorLayer&>(*f);
            sheets.push_back(floorDrawingFileName(stem, "dxf", floor.startFloorNumber(), floor.storeyCount));
            ASSERT_TRUE(fs::exists(sheets.back())) << listing(drawings);
        }
        const std::vector<drawingtest::DrawingFacts> read = drawingtest::readDrawings(sheets);
        ASSERT_EQ(read.size(), sheets.size());
        EXPECT_TRUE(read[0].auditClean());
        const size_t halves = kind.typeFlag == kExportWalls ? 2 : 1;
        std::vector<int> expectedSerials;  // each storey's members numbered from 1
        for (size_t i = 0; i < objects.currentBuilding().floors.size(); ++i) {
            auto& floor = static_cast<FloorLayer&>(*objects.currentBuilding().floors[i]);
            const MemberCounts n = countMembers(floor);
            const size_t members = exportMembersOf(floor, kind.typeFlag).size();
            const size_t inModel = kind.typeFlag == kExportSlabPanels ? n.slabPanels
                                   : kind.typeFlag == kExportBeams    ? n.beams
                                   : kind.typeFlag == kExportColumns  ? n.columns
                                   : kind.typeFlag == kExportStairs   ? n.stairFlights
                                                                      : n.walls;
            EXPECT_EQ(members, inModel) << floor.getName();
            EXPECT_GT(members, 0u) << floor.getName();
            const fs::path& sheet = sheets[i + 1];
            const drawingtest::DrawingFacts& facts = read[i + 1];
            EXPECT_TRUE(facts.auditClean()) << facts.raw.substr(0, 2000);
            size_t frames = 0;
            for (const auto& insert : facts.all("insert"))
                frames += insert.size() >= 2 && insert[0] == "tz_template" && insert[1] == "PC-图框";
            EXPECT_EQ(frames, members * halves) << sheet;
            expectedSerials.insert(expectedSerials.end(), members, 0);
            std::iota(expectedSerials.end() - std::ptrdiff_t(members), expectedSerials.end(), 1);
        }
        EXPECT_EQ(printing.get(), "ok") << drawings;
        // As printed: each storey's sheets inside their frames, the overview's tables apart, every
        // Chinese text on a style readers show.
        ASSERT_NO_FATAL_FAILURE(expectPrintableSheets({sheets.begin() + 1, sheets.end()}));
        ASSERT_NO_FATAL_FAILURE(expectSheetsAtTheirScales({sheets.begin() + 1, sheets.end()}, {sheets[0]}));
        // (The bar sketches' segment labels of the stair cutting list may touch by a few units.)
        ASSERT_NO_FATAL_FAILURE(expectPrintableSheets({sheets[0]}, "PC-表格线", 5.0));

        // The workbooks of the same floors; the statistics book read by openpyxl. The overview
        // sheet of beams, columns and walls has a row a member under each storey's title, its
        // serial in the first column; the slab book has sheets of its own.
        const fs::path books = start.path() / (std::string("表格-") + kind.word);
        fs::create_directories(books);
        files.answers = {std::vector<std::string>{books.string()}};
        ASSERT_TRUE(clickAndWaitFor(std::string(kind.page) + "/export2", {"Excel已导出"})) << consoleText();
        const ExcelExportNames names = excelExportNames(books.string(), stemName, kind.bookKind, 10, false);
        const std::vector<std::string> written = filesWrittenByRun(names, kind.bookKind, 10);
        for (const std::string& book : written)
            ASSERT_TRUE(fs::exists(book)) << book << "\n" << listing(books);
        const std::vector<std::string> verdicts = testsupport::validateWorkbooks(written);
        ASSERT_EQ(verdicts.size(), written.size());
        for (size_t i = 0; i < written.size(); ++i)
            EXPECT_EQ(verdicts[i], "ok") << written[i];
        const std::vector<std::string> statistics = testsupport::dumpWorkbook(names.statistics);
        if (kind.bookKind == 0) {
            EXPECT_TRUE(testsupport::hasDumpLine(statistics, "sheet 叠合板")) << testsupport::joinedLines(statistics);
            continue;
        }
        std::vector<int> serials;
        size_t titles = 0;
        bool overview = false;
        for (const std::string& line : statistics) {
            if (line.rfind("sheet ", 0) == 0)
                overview = line == "sheet 统计一览";
            if (!overview)
                continue;
            titles += line.find(" s:构件统计一览表(第") != std::string::npos;
            if (line.rfind("cell A", 0) == 0 && line.find(" n:") != std::string::npos)
                serials.push_back(int(std::stod(line.substr(line.find(" n:") + 3))));
        }
        EXPECT_EQ(titles, 2u) << testsupport::joinedLines(statistics);
        EXPECT_EQ(serials, expectedSerials) << testsupport::joinedLines(statistics);
    }
}


namespace {

TEST_F(WholeJobWindow, APlanDrawingBecomesDetailedMembers)
{
    const fs::path dxf = start.path() / "job_plan.dxf";
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                       std::string(KVTA_SOURCE_DIR) + "/tests/data/job/job_plan.py", dxf.string()}),
              0);
    ObjectManager& objects = ObjectManager::getSingleton();

    // The file dialogs the job meets are the desktop's own (zenity), windows of their own beside
    // the program's: the path set in `files.answers` before the click that opens one is typed
    // into it by the keyboard, and every dialog must give back the path typed. Prepared in code:
    // the message boxes' answers (`boxes.answers`), handed over by the scripted backend (not played by
    // keys here yet; the boxes themselves are read and answered by pointer and keys in the
    // MessageBoxWindow test). Every other step is played by pointer
    // and keys but those whose comment says they are prepared in code.
    files.typing = true;

    // 0. The program starts on its start page over the empty model; the ribbon's file page and
    // its "新建" start a new project, which rebuilds the main window: the test takes the new one.
    ASSERT_TRUE(main->projectFile && main->projectFile->visible);
    apptest::shoot("job_start_page.png");
    {
        ToolBarManager* ribbon = ToolBarManager::instance();
        ASSERT_NE(ribbon, nullptr);
        CEGUI::Window* filePage = ribbon->findWindow("file");
        for (const auto& [tab, page] : ribbon->tabButtons())
            if (page == filePage)
                ASSERT_NO_FATAL_FAILURE(clickIn(mainX, tab));
        ASSERT_TRUE(framesUntil([&] { return filePage->isEffectiveVisible(); }));
        GUI_Main* before = main;
        ASSERT_NO_FATAL_FAILURE(clickIn(mainX, main->mainMenu->control("file/new")));
        ASSERT_TRUE(framesUntil([&] { return GUI_Main::getSingletonPtr() != before || !system->pendingFlag; }));
        frames(10);
        main = GUI_Main::getSingletonPtr();
        ASSERT_NE(main, nullptr);
        layers = main->layerSetting.get();
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
        EXPECT_TRUE(objects.currentBuilding().floors.empty());
    }

    // 1. The drawing in, its layers assigned.
    StrReferenceGraph* imported = importThroughPanel(dxf.string(), "BEAM");
    ASSERT_NE(imported, nullptr) << consoleText();
    StrReferenceGraph& drawing = *imported;
    assignLayer(drawing, "ButtonColumn", "COLU", 0);
    assignLayer(drawing, "ButtonLiang", "BEAM", 1);
    assignLayer(drawing, "ButtonPrefebWall", "PWALL", 8);
    assignLayer(drawing, "ButtonHole", "HOLE", 2);
    assignLayer(drawing, "BeamDimX", "XNOTE", -1);
    assignLayer(drawing, "BeamDimY", "YNOTE", -1);
    EXPECT_FALSE(drawing.textCategories[1].empty());
    EXPECT_FALSE(drawing.textCategories[2].empty());
    apptest::shoot("job_layers.png");

    // 2. Two storeys, each with its range and base point.
    click(layers->findWindow("AddStandardLayer"));
    click(layers->findWindow("AddStandardLayer"));
    ASSERT_EQ(objects.currentBuilding().floors.size(), 2u);
    const VORN::Aabb box = drawing.boundingBox();
    ASSERT_FALSE(box.isNull());
    const float midX = (box.getMinimum().x + box.getMaximum().x) / 2;
    for (size_t i = 0; i < 2; ++i) {
        const float x0 = i == 0 ? box.getMinimum().x - 1 : midX, x1 = i == 0 ? midX : box.getMaximum().x + 1;
        click(layers->floorRows[i].rangeButton);
        EXPECT_EQ(layers->assignMode, 22);
        // The range by two clicks in the view at its corners (the view shows the whole drawing
        // from above): the storey takes the box they span, to within a pixel of the view.
        auto& floor = static_cast<FloorLayer&>(*objects.currentBuilding().floors[i]);
        const float z0 = box.getMinimum().z - 1, z1 = box.getMaximum().z + 1;
        clickInTheView(VORN::Vector3(x0, 0, z0));
        clickInTheView(VORN::Vector3(x1, 0, z1));
        ASSERT_TRUE(framesUntil([&] { return floor.drawingRangeSet && main->mode == 0; }, 10000)) << consoleText();
        const float pixel = main->currentPackage()->camera->getOrthoWindowWidth() / main->viewportPixelRect()[2];
        EXPECT_NEAR(floor.drawingRangeMin.x, x0, 1.5f * pixel);
        EXPECT_NEAR(floor.drawingRangeMax.x, x1, 1.5f * pixel);
        EXPECT_NEAR(floor.drawingRangeMin.z, z0, 1.5f * pixel);
        EXPECT_NEAR(floor.drawingRangeMax.z, z1, 1.5f * pixel);
        // Prepared in code: the base point, handed to the panel's pick as the view hands it over.
        // Both storeys must take their corner column's centre exactly (the exchange files'
        // coordinates and the stairs' clicks follow from it), and a pointer in the zoomed-out view
        // lands only within a pixel's width of drawing units.
        click(layers->floorRows[i].basePointButton);
        EXPECT_EQ(layers->pickState, 1);
        // The corner column's centre of each storey: both storeys share their plan coordinates.
        layers->pickPoint(VORN::Vector3(i == 0 ? 0.0f : 40.0f, 0, 0));
        frames(3);
    }
    ASSERT_FALSE(layers->findWindow("ButtonSeach")->isDisabled()) << consoleText();

    // 3. Recognition of both storeys on the workers.
    click(layers->findWindow("ButtonSeach"));
    ASSERT_TRUE(framesUntil([&] { return consoleHas("搜索成功，耗时："); }, 120000)) << consoleText();
    ASSERT_TRUE(framesUntil([&] { return !objects.busy; }, 30000));
    frames(10);
    for (const auto& f : objects.currentBuilding().floors) {
        auto* floor = dynamic_cast<FloorLayer*>(f.get());
        ASSERT_TRUE(floor && floor->search);
        EXPECT_EQ(floor->search->list(1).size(), 12u);
        EXPECT_EQ(floor->search->list(3).size(), 2u);
        EXPECT_EQ(floor->search->list(4).size(), 15u);
        EXPECT_EQ(floor->search->list(5).size(), 6u);
        EXPECT_EQ(floor->search->list(6).size(), 1u);
        // Every beam line carries its notation: KL1 along x, KL2 along y.
        for (const auto& beam : floor->search->list(4))
            EXPECT_NE(beam->getBeamSettingName().find("F_KL"), std::string::npos) << beam->getBeamSettingName();
    }
    // The key tips window, which the search may leave open over the panels, closed by its close
    // button in its own window.
    if (main->keyTips && main->keyTips->isVisible()) {
        ViewWindow* tips = main->keyTips->viewWindow();
        ASSERT_TRUE(tips && tips->closeButton);
        const std::string tipsX = xWindow(main->keyTips->caption);
        ASSERT_FALSE(tipsX.empty());
        ASSERT_NO_FATAL_FAILURE(clickIn(tipsX, tips->closeButton));
        ASSERT_TRUE(framesUntil([&] { return !main->keyTips->isVisible(); }, 10000));
    }

    // 4. The members of both storeys from the model settings panel of phase 1.
    ASSERT_NO_FATAL_FAILURE(buildModelOfAllFloors());
    for (const auto& f : objects.currentBuilding().floors) {
        const MemberCounts n = countMembers(*f);
        std::cout << "floor " << f->getName() << ": " << n.columns << " columns, " << n.beams << " beams, "
                  << n.walls << " walls, " << n.slabRegions << " slab regions, " << n.slabPanels << " panels\n";
        EXPECT_EQ(n.columns, 12u) << consoleText();
        EXPECT_EQ(n.beams, 15u);
        EXPECT_EQ(n.walls, 2u);
        EXPECT_EQ(n.slabRegions, 6u);
        // The beams take their notation's settings and are built precast on both storeys.
        for (const auto& c : f->getChildren())
            if (auto* b = dynamic_cast<Beam2*>(c.get()); b && !c->isRemoved()) {
                EXPECT_TRUE(b->isPrecast()) << f->getName();
                EXPECT_NE(b->findDrawingSetting(), nullptr) << f->getName();
            }
    }
    main->zoomExtents();
    frames(10);
    apptest::shoot("job_members.png");

    // 5. The precast switches: the beams and columns of both storeys selected, "预制" clicked.
    // Prepared in code: the selection itself, handed to the window as the view's pick hands it
    // over, because it takes the beams and columns of both storeys alone, and a box dragged in
    // the view would pick the walls and slabs among them too.
    {
        SelectionSet s;
        for (const auto& f : objects.currentBuilding().floors)
            for (const auto& c : f->getChildren())
                if (!c->isRemoved() && (dynamic_cast<Beam2*>(c.get()) || dynamic_cast<Column2*>(c.get())))
                    s.objects.push_back(c);
        s.normalise();
        UndoBase* group = nullptr;
        main->setSelection(s, &group, true, true);
        frames(3);
    }
    ASSERT_TRUE(main->setPrefab && main->setPrefab->isVisible());
    // The groups are prefabricated already (the radio shows it) while the columns, which have no
    // column setting, were built cast in place: "非预制", then "预制".
    if (static_cast<CEGUI::ToggleButton*>(main->setPrefab->window("Prefab"))->isSelected())
        click(main->setPrefab->window("UnPrefab"));
    click(main->setPrefab->window("Prefab"));
    ASSERT_TRUE(framesUntil([&] { return !objects.busy; }, 60000));
    frames(10);
    for (const auto& f : objects.currentBuilding().floors)
        for (const auto& c : f->getChildren())
            if (!c->isRemoved() && (dynamic_cast<Beam2*>(c.get()) || dynamic_cast<Column2*>(c.get()))) {
                EXPECT_NE(c->layerColours, 0) << c->getName();
            }
    apptest::shoot("job_precast.png");
    ASSERT_NO_FATAL_FAILURE(typeOpeningsIntoThePrecastWalls());
    ASSERT_NO_FATAL_FAILURE(placeTheStairsByTheStairCommand());
    // Back to phase 1 through the ribbon: its prefabrication panel searches the shown storey's
    // beam notation again, and the built beams keep settings the library holds.
    ASSERT_NO_FATAL_FAILURE(switchPhaseFromTheRibbon("widgetsetting", 1));
    for (const auto& f : objects.currentBuilding().floors)
        for (const auto& c : f->getChildren())
            if (auto* b = dynamic_cast<Beam2*>(c.get()); b && !c->isRemoved())
                EXPECT_NE(b->findDrawingSetting(), nullptr) << f->getName() << " " << b->getName();

    // 6. The detail sheets of every member kind of both storeys through the export dialog. The
    // program works in its start folder from here, where its resources are found.
    previous = fs::current_path();
    fs::current_path(start.path());
    system->setProjectFrontEnd(std::make_unique<WindowProjectFrontEnd>(*window));
    // The account of a company whose Excel export writes the bill-of-materials books.
    setAccountCompanyNumber(10);
    ASSERT_NO_FATAL_FAILURE(openDialogFromTheRibbon(mainX));
    GUI_Export& dialog = *main->exportDialog;
    ASSERT_EQ(dialog.floorRows.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(exportSheetsAndBooksOfEveryKind("VAZozoruz"));
    ASSERT_NO_FATAL_FAILURE(readBooksAndOverviews("VAZozoruz"));
    ASSERT_NO_FATAL_FAILURE(exportPlansOfEveryStorey("VAZozoruz"));
    ASSERT_NO_FATAL_FAILURE(checkOpeningsInTheWallSheets("VAZozoruz"));
    // The IFC model of both storeys, from the page's default (the whole model) and from its
    // precast and cast-in-place members with the concrete of beams, columns, slabs and walls;
    // web-ifc reads it as IFC4, one element a member.
    {
        ASSERT_NO_FATAL_FAILURE(chooseKindAndFloors(4, [](size_t) { return true; }));
        const auto ticked = [&](const std::string& name) {
            return static_cast<CEGUI::ToggleButton*>(dialog.child(("IFCFrame/" + name).c_str()))->isSelected();
        };
        // Members of both storeys by kind, against the element counts web-ifc reads: a slab region
        // and each of its panels are elements, and so is a stair's landing; the walls are the
        // cast-in-place ones and the precast ones, each stair has its flights.
        MemberCounts all;
        size_t castWalls = 0, landings = 0;
        for (const auto& f : objects.currentBuilding().floors) {
            const MemberCounts n = countMembers(*f);
            all.columns += n.columns, all.beams += n.beams, all.slabRegions += n.slabRegions;
            all.slabPanels += n.slabPanels, all.walls += n.walls, all.stairs += n.stairs;
            all.stairFlights += n.stairFlights;
            castWalls += f->childrenOfType<Wall>().size();
            for (Stair* stair : f->childrenListOf<Stair>())
                landings += stair->collectPlatforms(false).size();
        }
        EXPECT_GT(all.walls, 0u);
        EXPECT_GT(all.stairFlights, 0u);
        // Exports the file and reads it with web-ifc: every kind as the model has it, each
        // element's body inside its storey (the stair alone with its allowance), every shell
        // closed and outward, every bar one a schedule counts.
        const auto exportAndRead = [&](const fs::path& file) {
            files.answers = {std::vector<std::string>{file.string()}};
            ASSERT_TRUE(clickAndWaitFor("IFCFrame/export", {"导出成功", "导出失败", "无法读写", "所选楼层没有可导出的构件"}))
                << consoleText();
            ASSERT_TRUE(fs::exists(file)) << consoleText();
            std::string out;
            ASSERT_EQ(testsupport::runProgram(
                          {"/usr/bin/node", std::string(KVTA_SOURCE_DIR) + "/tests/scripts/ifc/check_ifc.js", file.string()},
                          &out),
                      0)
                << out;
            Json::Value read;
            ASSERT_TRUE(Json::Reader().parse(out, read));
            const auto count = [&](const char* type) { return size_t(read["counts"][type].asUInt()); };
            EXPECT_EQ(count("IfcColumn"), all.columns) << out.substr(0, out.find("\"boxes\""));
            EXPECT_EQ(count("IfcBeam"), all.beams);
            EXPECT_EQ(count("IfcWall") + count("IfcWallStandardCase"), castWalls + all.walls);
            EXPECT_EQ(count("IfcStair"), all.stairs);
            EXPECT_EQ(count("IfcStairFlight"), all.stairFlights);
            EXPECT_EQ(count("IfcSlab"), all.slabRegions + all.slabPanels + landings);
            EXPECT_EQ(read["badShells"].size(), 0u) << read["badShells"].toStyledString().substr(0, 3000);
            EXPECT_GT(read["elements"].size(), 0u);
            ASSERT_NO_FATAL_FAILURE(testsupport::expectElementsWithinTheirStoreys(read));
            testsupport::expectBarsCountable(read);
        };
        // The page's default, the whole model alone: once members are built, the file holds
        // every one of them with its body.
        ASSERT_TRUE(ticked("Checkbox1"));
        ASSERT_NO_FATAL_FAILURE(exportAndRead(start.path() / "job_whole.ifc"));
        for (const char* option : {"Checkbox2", "Checkbox3", "Checkbox4", "Checkbox6", "Checkbox8", "Checkbox10"}) {
            if (!ticked(option))
                clickIn(dialogX, dialog.child((std::string("IFCFrame/") + option).c_str()));
            ASSERT_TRUE(ticked(option)) << option;
        }
        ASSERT_FALSE(ticked("Checkbox1"));
        ASSERT_NO_FATAL_FAILURE(exportAndRead(start.path() / "job.ifc"));
    }
    ASSERT_NO_FATAL_FAILURE(exportUnitechnikFiles());
    ASSERT_NO_FATAL_FAILURE(uploadWebModelAndReadItsPackage(start.path() / "job.kvtx"));
    ASSERT_NO_FATAL_FAILURE(exportLiftingReports());
    apptest::shoot((previous / "job_exported.png").string());
    // The bars of every file written so far against the model's. Faults still open are listed
    // with their findings, each taken off the list when its mend lands (none at present).
    ASSERT_NO_FATAL_FAILURE(auditTheBarsOfTheExports({start.path()}, {}, "job-bars.json"));

    // 7. Saved (under the name the file dialog gave the upload's save, or gives now), opened again
    // with the same members.
    std::vector<MemberCounts> before;
    for (const auto& f : objects.currentBuilding().floors)
        before.push_back(countMembers(*f));
    const fs::path saved = start.path() / "job.kvtx";
    // The imported drawing comes back whole: its layers, entities, lines and vertices, its text
    // groups and texts, its categories, in the project and in each storey.
    const std::string drawings = describedDrawings();
    testsupport::writeFileBytes(previous / "job_saved_drawings.txt", drawings);
    for (const char* layer : {"layer COLU:", "layer BEAM:", "layer PWALL:", "text layer XNOTE:"})
        EXPECT_NE(drawings.find(layer), std::string::npos) << layer << "\n" << drawings;
    const std::string described = describedModel() + drawings;
    testsupport::writeFileBytes(previous / "job_saved_model.txt", described);
    const std::string dumped = testsupport::modelDump(testsupport::DumpIds::IdsInWalkOrder);
    testsupport::writeFileBytes(previous / "job_saved_dump.txt", dumped);
    {
        // The ribbon's file page and its "保存": the upload saved the project under this name,
        // which the save keeps (the file dialog answers it should one be asked); the file the
        // upload wrote removed first, so the one found afterwards is this save's.
        fs::remove(saved);
        files.answers = {std::vector<std::string>{saved.string()}};
        apptest::xdotool({"windowraise", mainX});
        frames(3);
        ToolBarManager* ribbon = ToolBarManager::instance();
        ASSERT_NE(ribbon, nullptr);
        CEGUI::Window* filePage = ribbon->findWindow("file");
        for (const auto& [tab, page] : ribbon->tabButtons())
            if (page == filePage && !filePage->isEffectiveVisible()) {
                ASSERT_NO_FATAL_FAILURE(clickIn(mainX, tab));
            }
        ASSERT_TRUE(framesUntil([&] { return filePage->isEffectiveVisible(); }, 10000));
        ASSERT_NO_FATAL_FAILURE(clickIn(mainX, main->mainMenu->control("file/save")));
        ASSERT_TRUE(framesUntil([&] { return fs::exists(saved) && !archiveOf(saved).empty(); }, 60000))
            << consoleText();
    }
    EXPECT_EQ(system->projectPath, saved.string());
    const std::string archive = archiveOf(saved);
    ASSERT_FALSE(archive.empty());
    // The program started again in a process of its own opens the saved file and finds every
    // member of every storey again, in its place in the tree, with its id, name and precast mark.
    {
        const fs::path found = start.path() / "job-reopened-model.txt";
        std::string out;
        ASSERT_TRUE(testsupport::passesInFreshProcess("JobInFreshProcess.OpensTheSavedJob",
                                                      {saved.string(), found.string(), start.path().string()}, &out))
            << out.substr(0, 4000);
        const std::string reopenedModel = testsupport::readFileBytes(found);
        EXPECT_GT(reopenedModel.size(), 1000u);
        // The first line that differs, with its neighbours.
        size_t at = 0;
        while (at < described.size() && at < reopenedModel.size() && described[at] == reopenedModel[at])
            ++at;
        const size_t from = described.rfind('\n', at) == std::string::npos ? 0 : described.rfind('\n', at);
        const size_t back = from > 600 ? from - 600 : 0;
        EXPECT_TRUE(reopenedModel == described) << "saved:\n"
                                                << described.substr(back, 1200) << "\nopened by a fresh process:\n"
                                                << reopenedModel.substr(back, 1200);
    }
    // The program closed by its title bar's close button and started again, the project opened
    // from its start page: the model it opened is the one saved.
    ASSERT_NO_FATAL_FAILURE(closeByTheTitleBarAndOpenInTheProgramStartedAgain(saved, described, dumped));
    // Then in this window as well: the file page's "新建", then its "打开" with the path typed
    // into the open dialog.
    ASSERT_NO_FATAL_FAILURE(startNewProjectFromTheFilePage());
    files.answers = {std::vector<std::string>{saved.string()}};
    ASSERT_NO_FATAL_FAILURE(clickOnTheFilePage("file/open"));
    ASSERT_TRUE(framesUntil([&] {
        return system->projectPath == saved.string() && objects.currentBuilding().floors.size() == before.size() &&
               !objects.busy;
    }, 120000)) << consoleText();
    frames(30);
    // The open builds the main window afresh too: the test takes the new one.
    main = GUI_Main::getSingletonPtr();
    ASSERT_NE(main, nullptr);
    layers = main->layerSetting.get();
    mainX = xWindow("KVTA-");
    ASSERT_FALSE(mainX.empty());
    ASSERT_EQ(objects.currentBuilding().floors.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        const MemberCounts n = countMembers(*objects.currentBuilding().floors[i]);
        EXPECT_EQ(n.columns, before[i].columns);
        EXPECT_EQ(n.beams, before[i].beams);
        EXPECT_EQ(n.walls, before[i].walls);
        EXPECT_EQ(n.slabRegions, before[i].slabRegions);
        EXPECT_EQ(n.slabPanels, before[i].slabPanels);
    }
    // Saved twice more: the reopened model writes the same archive each time. (Objects write
    // the running ids of this process, which a reopened project takes afresh, so its archive is
    // not the first one's byte for byte.)
    // Prepared in code: these saves under other names call the save itself, as a check of the
    // archive rather than a step of the job.
    const fs::path again = start.path() / "job_again.kvtx", third = start.path() / "job_third.kvtx";
    system->projectPath = again.string();
    ASSERT_TRUE(system->saveProject()) << consoleText();
    system->projectPath = third.string();
    ASSERT_TRUE(system->saveProject()) << consoleText();
    const std::string reopened = archiveOf(again);
    EXPECT_GT(reopened.size(), archive.size() / 2);
    EXPECT_TRUE(archiveOf(third) == reopened) << archiveOf(third).size() << " bytes against " << reopened.size();
    main->zoomExtents();
    frames(10);
    apptest::shoot((previous / "job_reopened.png").string());

    ASSERT_NO_FATAL_FAILURE(undoAnEditAfterReopening(reopened));
    // 8. The same building from its GFC file, through the same sheets and workbooks.
    ASSERT_NO_FATAL_FAILURE(importTheGfcBuildingAndExport());

    EXPECT_TRUE(files.faults.empty()) << files.faults.front();
    // The job's stair stands in a bay whose slab panels (4-6) were kept over it: the overlap check
    // must say so. No other error line on the console during the whole job.
    const std::string overlap = "共检测到 3 个重叠的板，请注意查看板面颜色（紫色）";
    bool overlapTold = false;
    for (const auto& entry : console.entries()) {
        if (entry.level == kConsoleError && entry.text.find(overlap) != std::string::npos) {
            overlapTold = true;
            continue;
        }
        EXPECT_NE(entry.level, kConsoleError) << entry.text;
    }
    EXPECT_TRUE(overlapTold) << consoleText();
}

}  // namespace

}  // namespace jobtest
