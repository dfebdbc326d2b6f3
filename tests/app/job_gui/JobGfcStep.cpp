// The whole job's last step: the same building from its GFC file. See WholeJobWindow.h.
#include "WholeJobWindow.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "building/BuildingHelpers.h"
#include "dialogs/GUI_GfcImport.h"

namespace jobtest {

namespace {

// What the fixture writer (tests/data/gfc/make_fixtures.py) put on each storey of the file.
struct GfcStorey {
    size_t columns = 0, beams = 0, walls = 0, plates = 0, holes = 0;
};

std::vector<GfcStorey> storeysOfTheFile(const fs::path& gfc)
{
    fs::path expectFile = gfc;
    expectFile.replace_extension(".expect.json");
    const std::string text = testsupport::readFileBytes(expectFile);
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors)) << errors;
    std::vector<GfcStorey> storeys;
    for (const Json::Value& f : root["floors"])
        storeys.push_back({f["columns"].asUInt(), f["beams"].asUInt(), f["walls"].asUInt(), f["plates"].asUInt(),
                           f["plateHoles"].asUInt()});
    return storeys;
}

// Elements of a classification code in the file's text: each element names its code once.
size_t elementsOfCode(const std::string& text, const std::string& code)
{
    size_t n = 0;
    for (size_t at = text.find("'" + code + "'"); at != std::string::npos; at = text.find("'" + code + "'", at + 1))
        ++n;
    return n;
}

size_t liveOf(const BaseObject& floor, uint32_t typeFlag)
{
    size_t n = 0;
    for (const auto& c : floor.getChildren())
        n += c->getTypeFlag() == typeFlag && !c->isRemoved();
    return n;
}

// A storey's plan: the middles (x, z in millimetres) of the outlines of its recognised columns
// (list 1) and slab openings (list 6), measured from its corner column (least x, then least z)
// and sorted; a drawing's storey stands where its base point puts it, a file's where its axes do.
struct StoreyPlan {
    std::vector<std::pair<double, double>> columns, openings;
};

StoreyPlan planOf(const FloorLayer& floor)
{
    const auto key = [](const std::pair<double, double>& p) {
        return std::pair{std::lround(p.first / 10), std::lround(p.second / 10)};
    };
    const auto byKey = [&](const auto& a, const auto& b) { return key(a) < key(b); };
    const auto middles = [&](int list) {
        std::vector<std::pair<double, double>> out;
        for (const auto& r : floor.search ? floor.search->list(list) : BPCSearch::ResultList{}) {
            const auto& outline = r->outline();
            if (r->hidden || outline.size() == 0)
                continue;
            double x0 = outline[0].x, x1 = x0, z0 = outline[0].z, z1 = z0;
            for (size_t i = 1; i < outline.size(); ++i) {
                x0 = std::min(x0, double(outline[i].x)), x1 = std::max(x1, double(outline[i].x));
                z0 = std::min(z0, double(outline[i].z)), z1 = std::max(z1, double(outline[i].z));
            }
            out.emplace_back((x0 + x1) * 500, (z0 + z1) * 500);
        }
        std::sort(out.begin(), out.end(), byKey);
        return out;
    };
    StoreyPlan plan{middles(1), middles(6)};
    if (!plan.columns.empty()) {
        const auto corner = plan.columns.front();
        for (auto* points : {&plan.columns, &plan.openings})
            for (auto& p : *points)
                p = {p.first - corner.first, p.second - corner.second};
    }
    return plan;
}

// Within a millimetre, point by point.
bool samePlan(const StoreyPlan& a, const StoreyPlan& b)
{
    const auto same = [](const auto& p, const auto& q) {
        if (p.size() != q.size())
            return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::fabs(p[i].first - q[i].first) > 1 || std::fabs(p[i].second - q[i].second) > 1)
                return false;
        return true;
    };
    return same(a.columns, b.columns) && same(a.openings, b.openings);
}

std::string planText(const StoreyPlan& plan)
{
    std::ostringstream out;
    for (const auto* points : {&plan.columns, &plan.openings}) {
        out << (points == &plan.columns ? "columns" : "; openings");
        for (const auto& [x, z] : *points)
            out << " (" << x << ", " << z << ")";
    }
    return out.str();
}

}  // namespace

void WholeJobWindow::importTheGfcBuildingAndExport()
{
    ObjectManager& objects = ObjectManager::getSingleton();
    // Where the drawing's columns and slab openings stand on each storey: the file's stand there
    // too.
    std::vector<StoreyPlan> drawn;
    for (const auto& f : objects.currentBuilding().floors)
        drawn.push_back(planOf(static_cast<FloorLayer&>(*f)));
    const fs::path gfc = fs::path(KVTA_TEST_DATA_DIR) / "gfc" / "job_building.gfc";
    const std::vector<GfcStorey> storeys = storeysOfTheFile(gfc);
    ASSERT_EQ(storeys.size(), 2u);
    ASSERT_EQ(drawn.size(), storeys.size());
    // The counts the writer gives stand in the file itself: one element a member.
    {
        const std::string text = testsupport::readFileBytes(gfc);
        GfcStorey all;
        for (const GfcStorey& s : storeys)
            all.columns += s.columns, all.beams += s.beams, all.walls += s.walls, all.plates += s.plates,
                all.holes += s.holes;
        EXPECT_EQ(elementsOfCode(text, "14-07.35.00"), all.columns);
        EXPECT_EQ(elementsOfCode(text, "14-07.40.00"), all.beams);
        EXPECT_EQ(elementsOfCode(text, "14-07.20.00"), all.walls);
        EXPECT_EQ(elementsOfCode(text, "14-07.45.00"), all.plates);
        EXPECT_EQ(elementsOfCode(text, "14-07.82.07"), all.holes);
    }

    // A new project by the file page's "新建" (the changes since the reopening not saved); it
    // rebuilds the main window: the test takes the new one.
    boxes.answers = {os::MessageBoxAnswer::No};
    ASSERT_NO_FATAL_FAILURE(startNewProjectFromTheFilePage());
    boxes.answers.clear();
    ASSERT_TRUE(isEmpty(objects.currentBuilding()));

    // The ribbon's file page by its tab, then its GFC import button; the dialog in its own window.
    ToolBarManager* ribbon = ToolBarManager::instance();
    ASSERT_NE(ribbon, nullptr);
    CEGUI::Window* filePage = ribbon->findWindow("file");
    ASSERT_NE(filePage, nullptr);
    CEGUI::Window* fileTab = nullptr;
    for (const auto& [tab, page] : ribbon->tabButtons())
        if (page == filePage)
            fileTab = tab;
    ASSERT_NE(fileTab, nullptr);
    clickIn(mainX, fileTab);
    ASSERT_TRUE(framesUntil([&] { return filePage->isEffectiveVisible(); }));
    clickIn(mainX, main->mainMenu->control("file/Gfc1"));
    GUI_GfcImport* dialog = main->gfcImport.get();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(framesUntil([&] { return dialog->isVisible(); })) << consoleText();
    const std::string gfcX = xWindow(dialog->windowTitle);
    ASSERT_FALSE(gfcX.empty());
    frames(10);
    apptest::shoot((previous / "job_gfc_dialog.png").string());

    // The first import on the file the file dialog gives: over an empty model nothing is asked.
    // The run builds the members of both storeys and reports the model generation.
    files.answers = {std::vector<std::string>{gfc.string()}};
    const size_t asked = files.asked.size(), questions = boxes.asked.size();
    const size_t reports = consoleCount("模型生成成功，耗时： ");
    clickIn(gfcX, dialog->rootWindow()->getChild("GfcImport"));
    ASSERT_EQ(files.asked.size(), asked + 1);
    EXPECT_EQ(files.asked.back().filters.front().patterns, "*.gfc");
    EXPECT_EQ(boxes.asked.size(), questions);
    ASSERT_TRUE(framesUntil([&] { return consoleCount("模型生成成功，耗时： ") > reports && !objects.busy; }, 240000))
        << consoleText();
    frames(10);
    EXPECT_FALSE(dialog->isVisible());

    // Members built against the file's, per storey and kind. The file's walls are walls cast in
    // place (a GFC model has no precast walls), its post-cast slabs slab regions in panels.
    BuildingRecord& building = objects.currentBuilding();
    ASSERT_EQ(building.floors.size(), storeys.size());
    for (size_t i = 0; i < storeys.size(); ++i) {
        auto& floor = static_cast<FloorLayer&>(*building.floors[i]);
        SCOPED_TRACE(floor.getName());
        const MemberCounts n = countMembers(floor);
        std::cout << "GFC floor " << floor.getName() << ": " << n.columns << " columns, " << n.beams << " beams, "
                  << liveOf(floor, Wall::kTypeFlag) << " walls, " << n.slabRegions << " slab regions, "
                  << n.slabPanels << " panels\n";
        EXPECT_EQ(n.columns, storeys[i].columns) << consoleText();
        EXPECT_EQ(n.beams, storeys[i].beams);
        EXPECT_EQ(liveOf(floor, Wall::kTypeFlag), storeys[i].walls);
        EXPECT_EQ(n.walls, 0u);
        EXPECT_EQ(n.slabRegions, storeys[i].plates);
        EXPECT_GE(n.slabPanels, n.slabRegions);
        ASSERT_TRUE(floor.search);
        EXPECT_EQ(floor.search->list(6).size(), storeys[i].holes);
        // The plan of the drawing: columns and the slab opening at the same places, seen from the
        // corner column.
        const StoreyPlan plan = planOf(floor);
        EXPECT_EQ(plan.columns.size(), storeys[i].columns);
        EXPECT_TRUE(samePlan(plan, drawn[i])) << planText(plan) << "\nagainst the drawing's\n" << planText(drawn[i]);
        for (Plate* region : floor.childrenOfType<Plate>())
            EXPECT_TRUE(region->splitIntoPanels) << region->getName();
    }
    main->zoomExtents();
    frames(10);
    apptest::shoot((previous / "job_gfc_members.png").string());

    // The precast switches of the beams and columns of both storeys, which the import builds
    // cast in place: in the phase of the prefabrication panel, selected, then "预制".
    if (system->workPhase != 1)
        ASSERT_NO_FATAL_FAILURE(switchPhaseFromTheRibbon("widgetsetting", 1));
    {
        SelectionSet s;
        for (const auto& f : building.floors)
            for (const auto& c : f->getChildren())
                if (!c->isRemoved() && (dynamic_cast<Beam2*>(c.get()) || dynamic_cast<Column2*>(c.get())))
                    s.objects.push_back(c);
        s.normalise();
        UndoBase* group = nullptr;
        // Prepared in code: the beams and columns of every storey alone; a box dragged in the view
        // would pick the walls and slabs among them too.
        main->setSelection(s, &group, true, true);
        frames(3);
    }
    ASSERT_TRUE(main->setPrefab && main->setPrefab->isVisible());
    if (static_cast<CEGUI::ToggleButton*>(main->setPrefab->window("Prefab"))->isSelected())
        click(main->setPrefab->window("UnPrefab"));
    click(main->setPrefab->window("Prefab"));
    ASSERT_TRUE(framesUntil([&] { return !objects.busy; }, 60000));
    frames(10);
    for (const auto& f : building.floors)
        for (const auto& c : f->getChildren())
            if (!c->isRemoved()) {
                // The beams keep the settings of their bar texts, which showing the panel left alone.
                if (auto* beam = dynamic_cast<Beam2*>(c.get())) {
                    EXPECT_TRUE(beam->isPrecast()) << c->getName();
                    EXPECT_NE(beam->findDrawingSetting(), nullptr) << c->getName();
                }
                if (dynamic_cast<Column2*>(c.get())) {
                    EXPECT_NE(c->layerColours, 0) << c->getName();
                }
            }

    // The sheets and workbooks of slabs, beams and columns through the export dialog; the new
    // project has no file, so the default stem again. The first job's folders go first, so that
    // no file of theirs stands in for one of this run.
    ASSERT_NO_FATAL_FAILURE(openDialogFromTheRibbon(mainX));
    ASSERT_EQ(main->exportDialog->floorRows.size(), storeys.size());
    for (const auto& e : fs::directory_iterator(start.path()))
        if (e.is_directory() && (e.path().filename().string().rfind("出图-", 0) == 0 ||
                                 e.path().filename().string().rfind("表格-", 0) == 0))
            fs::remove_all(e.path());
    // The export pages' screenshots of this run take names of their own; the first job's stay.
    const char* pages[] = {"plate_frame", "BeamFrame", "ColumnFrame"};
    const auto shot = [&](const std::string& prefix, const char* page, const char* suffix = "") {
        return previous / (prefix + page + ".png" + suffix);
    };
    for (const char* page : pages)
        if (fs::exists(shot("job_export_", page)))
            fs::rename(shot("job_export_", page), shot("job_export_", page, ".kept"));
    ASSERT_NO_FATAL_FAILURE(exportSheetsAndBooksOfEveryKind("VAZozoruz", false, false));
    // Every storey's column and beam sheets draw their bars (the second storey was hidden while
    // its members were made precast).
    {
        std::vector<fs::path> sheets;
        for (const char* word : {"柱", "梁"})
            for (const auto& f : building.floors) {
                auto& floor = static_cast<FloorLayer&>(*f);
                sheets.push_back(floorDrawingFileName((start.path() / (std::string("出图-") + word) /
                                                       ("VAZozoruz-" + std::string(word))).string(),
                                                      "dxf", floor.startFloorNumber(), floor.storeyCount));
            }
        const std::vector<drawingtest::DrawingFacts> read = drawingtest::readDrawings(sheets);
        ASSERT_EQ(read.size(), sheets.size());
        for (size_t i = 0; i < sheets.size(); ++i) {
            bool bars = false;
            for (const auto& block : read[i].all("block"))
                bars |= block.size() >= 3 && ("," + block[2] + ",").find(",PC-纵筋,") != std::string::npos;
            EXPECT_TRUE(bars) << sheets[i];
        }
    }
    for (const char* page : pages) {
        if (fs::exists(shot("job_export_", page)))
            fs::rename(shot("job_export_", page), shot("job_gfc_export_", page));
        if (fs::exists(shot("job_export_", page, ".kept")))
            fs::rename(shot("job_export_", page, ".kept"), shot("job_export_", page));
    }
    apptest::shoot((previous / "job_gfc_exported.png").string());
    // The bars of this run's sheets and workbooks against the model's.
    std::vector<fs::path> written;
    for (const auto& e : fs::directory_iterator(start.path()))
        if (e.is_directory() && (e.path().filename().string().rfind("出图-", 0) == 0 ||
                                 e.path().filename().string().rfind("表格-", 0) == 0))
            written.push_back(e.path());
    // Faults still open, each with the text of its findings, taken off this list when its mend
    // lands (none at present).
    ASSERT_NO_FATAL_FAILURE(auditTheBarsOfTheExports(written, {}, "job-gfc-bars.json"));
}

}  // namespace jobtest
