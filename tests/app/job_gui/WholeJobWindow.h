// A design office's job played in the running window system under a virtual X server, the way a
// user does it: from the start page a new project by the ribbon's "新建"; the plan drawing of a
// two-storey building (tests/data/job/job_plan.py, written with python3-ezdxf) imported through
// the layer setting panel (the path typed into the desktop's file dialog), its layers assigned by the panel's buttons
// and a click on an item of each layer, both storeys with their ranges and base points, the
// recognition on a pool of workers (the beams take their plan notation), the members built by the
// model settings panel, every beam and column made precast by the prefabrication panel, the
// walls' door and windows typed in. The export dialog then writes, by clicks, the detail sheets,
// overviews and workbooks of every member kind, the floor plans, the IFC model and the Unitechnik
// files; the web model goes to a loopback server and the lifting-check reports come from the
// ribbon. Every file is read by its own reader (python3-ezdxf and LibreCAD's dxf2pdf, openpyxl and
// LibreOffice, python3-docx, web-ifc, three, flatc, golden files) and counted against the model.
// The project is saved by the file page's "保存", the program closed by its title bar's close
// button and started again, the project opened from its start page by Ctrl+O and the typed
// dialog: the model it opened is the one saved, member by member with sizes, settings and bars.
// Opened again in the test's own window by "新建" and "打开", it has the same members, saves the
// same model twice, and an edit after the reopening is taken back by "u". Last, in a new project, the same building from
// its GFC file (tests/data/gfc/job_building.gfc, written by make_fixtures.py) comes in through
// the GFC import dialog, and its members go through the same sheets and workbooks. Screenshots
// job_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui). The steps after the model is
// built are members of the fixture, each in a source of its own.
#pragma once

#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <functional>
#include <future>
#include <map>
#include <numeric>
#include <typeinfo>

#include "../gui/ExportDialogWalk.h"
#include "../gui/LayerPanelWindow.h"
#include "../gui/ScreenPicture.h"
#include "../../export/drawing/DrawingFacts.h"
#include "BarAudit.h"
#include "IfcElementsCheck.h"
#include "MemberCounts.h"
#include "SheetCheck.h"
#include "UnitechnikCheck.h"
#include "WorkbookCheck.h"
#include "app/WindowProjectFrontEnd.h"
#include "beam/Beam2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/Column2D_Data.h"
#include "column/Column2.h"
#include "dialogs/GUI_LayerSetting.h"
#include "dialogs/GUI_ModelSetting.h"
#include "dialogs/GUI_SetPrefab.h"
#include "export/DrawingExport.h"
#include "foundation/CurrentUser.h"
#include "foundation/ProjectEnvelope.h"
#include "foundation/ProjectFile.h"
#include "production/WorkbookExport.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wallpart/subwall_mainSetting.h"
#include "floor/FloorLayer.h"
#include "model/Shape3D.h"
#include "recognition/TextBatch.h"
#include "model/Wall.h"
#include "geometry/MultiLine.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_keyTips.h"
#include "ui/TreeView_Container.h"
#include "ui/ViewWindow.h"
#include "vorn/core/Plane.h"
#include "wall/Wall_prefab3D.h"

namespace jobtest {

namespace fs = std::filesystem;
using namespace zel;

using testsupport::countMembers;
using testsupport::MemberCounts;

// The model archive inside a project file, behind its picture and out of its envelope (whose
// fresh key makes every save differ in its bytes).
inline std::string archiveOf(const fs::path& project)
{
    const std::string bytes = testsupport::readFileBytes(project);
    const auto data = projectDataOf(bytes);
    return data ? openProjectEnvelope(data->data(), data->size()).str() : std::string();
}

// Millimetres, as the sheets give them.
inline std::string millimetres(float metres)
{
    return std::to_string(std::lround(double(metres) * 1000.0));
}

// A member's place in its owner and its own sizes: a solid's thickness and the box of its
// outlines (and of its sweep path), a precast wall's length, height and thickness with how many
// built-in items and tubes it holds.
inline std::string describedSizes(const BaseObject& member)
{
    const VORN::Vector3 at = member.getPosition();
    const VORN::Quaternion turn = member.getOrientation();
    const auto thousandths = [](float v) { return std::to_string(std::lround(double(v) * 1000.0)); };
    std::string out = " at " + millimetres(at.x) + "," + millimetres(at.y) + "," + millimetres(at.z) + " turn " +
                      thousandths(turn.w) + "," + thousandths(turn.x) + "," + thousandths(turn.y) + "," +
                      thousandths(turn.z);
    if (const auto* solid = dynamic_cast<const SimpleMesh*>(&member)) {
        out += " thick " + millimetres(solid->thickness);
        for (const auto* lines : {solid->outline.get(), solid->sweepPath.get()}) {
            if (!lines)
                continue;
            size_t vertices = 0;
            VORN::Vector3 low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
            for (const SingleLine& line : lines->lines)
                for (const auto& v : line.vertices) {
                    ++vertices;
                    low.makeFloor(v.position());
                    high.makeCeil(v.position());
                }
            out += " lines " + std::to_string(lines->lines.size()) + "/" + std::to_string(vertices);
            if (vertices > 0)
                out += " box " + millimetres(low.x) + "," + millimetres(low.y) + "," + millimetres(low.z) + " " +
                       millimetres(high.x) + "," + millimetres(high.y) + "," + millimetres(high.z);
        }
    }
    if (const auto* wall = dynamic_cast<const Wall_prefab3D*>(&member))
        out += " size " + millimetres(wall->size.x) + "x" + millimetres(wall->size.y) + "x" + millimetres(wall->size.z) +
               " built-in " + std::to_string(wall->buildIns.size()) + " tubes " + std::to_string(wall->tubes.size());
    return out;
}

// The setting a member is detailed by: its record's name and a digest of the record's bytes, so
// that a value changed anywhere in it shows.
inline std::string describedSetting(const BaseObject& member)
{
    const auto record = [](const propertyBase* setting) {
        if (!setting)
            return std::string(" setting none");
        const std::string bytes = setting->saveToBytes();
        return " setting " + setting->name + "#" + std::to_string(bytes.size()) + ":" +
               std::to_string(std::hash<std::string>{}(bytes));
    };
    if (const auto* beam = dynamic_cast<const Beam2*>(&member))
        return record(beam->findDrawingSetting().get());
    if (const auto* column = dynamic_cast<const Column2*>(&member))
        return record(column->findDrawingSetting().get());
    if (const auto* wall = dynamic_cast<const Wall_prefab3D*>(&member))
        return wall->mainSetting ? " setting " + wall->mainSetting->settingLabel : std::string(" setting none");
    return {};
}

// The bars of a member's own bar groups (not those of the members it holds): how many, their
// lengths together, and how many of each diameter.
inline std::string describedBars(const BaseObject& member, const std::function<bool(const BaseObject&)>& isMember)
{
    size_t count = 0;
    long long length = 0;
    std::map<long, size_t> diameters;
    const std::function<void(const BaseObject&)> walk = [&](const BaseObject& owner) {
        for (const auto& child : owner.getChildren()) {
            if (!child || child->isRemoved() || isMember(*child))
                continue;
            if (auto* group = dynamic_cast<const RebarBatch*>(child.get()))
                for (const auto& bar : group->copyRebarList(false)) {
                    if (!bar || bar->removed)
                        continue;
                    ++count;
                    length += std::lround(double(bar->computeLength()) * 1000.0);
                    ++diameters[std::lround(double(bar->radius) * 2000.0)];
                }
            walk(*child);
        }
    };
    walk(member);
    std::string out = " bars " + std::to_string(count) + " long " + std::to_string(length);
    for (const auto& [diameter, n] : diameters)
        out += " d" + std::to_string(diameter) + "x" + std::to_string(n);
    return out;
}

// The members as a fresh process must find them again: a line a storey, then, sorted, a line a
// live member of the storey (columns, beams, walls cast in place and precast, slab regions and
// their panels, stairs and their flights) with its kind, saved id, name and precast mark, its
// sizes, the setting it is detailed by and its bars. The drawing's items and the meshes are left
// out: the opened project makes them afresh.
inline std::string describedModel()
{
    const std::function<bool(const BaseObject&)> isMember = [](const BaseObject& o) {
        return dynamic_cast<const Column2*>(&o) || dynamic_cast<const Beam2*>(&o) ||
               dynamic_cast<const Wall_prefab3D*>(&o) || dynamic_cast<const Wall*>(&o) ||
               dynamic_cast<const Plate*>(&o) || dynamic_cast<const subPlate*>(&o) ||
               dynamic_cast<const Stair*>(&o) || dynamic_cast<const subStairStair*>(&o);
    };
    std::string out;
    for (const auto& f : ObjectManager::getSingleton().currentBuilding().floors) {
        std::vector<std::string> lines;
        const std::function<void(const BaseObject&)> members = [&](const BaseObject& owner) {
            for (const auto& child : owner.getChildren()) {
                if (!child || child->isRemoved())
                    continue;
                if (isMember(*child))
                    lines.push_back(std::string(typeid(*child).name()) + " " + std::to_string(child->uniqueId) + " " +
                                    child->getName() + (child->layerColours != 0 ? " precast" : "") +
                                    describedSizes(*child) + describedSetting(*child) +
                                    describedBars(*child, isMember) + "\n");
                members(*child);
            }
        };
        members(*f);
        std::sort(lines.begin(), lines.end());
        out += "storey " + f->getName() + " with " + std::to_string(lines.size()) + " members\n";
        for (const std::string& line : lines)
            out += line;
    }
    return out;
}

// The reference drawings as a fresh process must find them again: the project's two drawings,
// then each storey's own drawing and its faded ones; a line a layer with its live entities, their
// lines and vertices and how many of them an owner places in the scene, a line a text layer with its groups and texts, and the size of every
// entity category and text category.
inline std::string describedDrawings()
{
    ObjectManager& objects = ObjectManager::getSingleton();
    std::string out;
    const auto describe = [&](const std::string& title, const StrReferenceGraph* drawing) {
        out += title + (drawing ? "" : " none") + "\n";
        if (!drawing)
            return;
        for (const auto& [layer, items] : drawing->entityLayerMap) {
            size_t live = 0, owned = 0, lines = 0, vertices = 0;
            for (const auto& item : items) {
                auto* shape = dynamic_cast<const Shape3D*>(item.get());
                if (!shape || shape->isRemoved() || !shape->outline)
                    continue;
                ++live;
                owned += !shape->getOwner().expired();
                for (const SingleLine& line : shape->outline->lines) {
                    ++lines;
                    vertices += line.vertices.size();
                }
            }
            out += "  layer " + layer + ": " + std::to_string(items.size()) + " items, " + std::to_string(live) +
                   " live, " + std::to_string(owned) + " in the scene, " + std::to_string(lines) + " lines, " + std::to_string(vertices) + " vertices\n";
        }
        for (const auto& [layer, groups] : drawing->textLayerMap) {
            size_t texts = 0;
            for (const auto& group : groups)
                texts += group ? group->elementCount() : 0;
            out += "  text layer " + layer + ": " + std::to_string(groups.size()) + " groups, " +
                   std::to_string(texts) + " texts\n";
        }
        for (const auto& [category, items] : drawing->objectLists)
            if (!items.empty())
                out += "  category " + std::to_string(category) + ": " + std::to_string(items.size()) + "\n";
        for (size_t i = 0; i < drawing->textCategories.size(); ++i)
            if (!drawing->textCategories[i].empty())
                out += "  text category " + std::to_string(i) + ": " +
                       std::to_string(drawing->textCategories[i].size()) + "\n";
    };
    describe("project drawing 1", objects.referenceGraphs[0].get());
    describe("project drawing 2", objects.referenceGraphs[1].get());
    for (const auto& f : objects.currentBuilding().floors) {
        auto* floor = dynamic_cast<FloorLayer*>(f.get());
        if (!floor)
            continue;
        describe("storey " + f->getName() + " drawing", floor->mainReferenceDrawing.get());
        for (size_t i = 0; i < floor->furtherReferenceDrawings.size(); ++i)
            describe("storey " + f->getName() + " faded drawing " + std::to_string(i + 1),
                     floor->furtherReferenceDrawings[i].get());
    }
    return out;
}

inline std::string listing(const fs::path& folder)
{
    std::string names;
    for (const auto& e : fs::directory_iterator(folder))
        names += e.path().filename().string() + "\n";
    return names;
}

// Drawing files as printed (tests/support/sheet_check.py, the files side by side): where a file
// has frames, every entity inside one of them; every text with Chinese characters on a style a
// reader can show; no table text printing past its cell; with tableBorders, no table text over another nor a border line through one
// (boxes taken in by tableTolerance on every side).
inline void expectPrintableSheets(const std::vector<fs::path>& files, const std::string& tableBorders = {},
                                  double tableTolerance = 1.0)
{
    std::vector<std::future<testsupport::SheetCheck>> runs = testsupport::checkSheetsAtOnce(files);
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].filename().string());
        const testsupport::SheetCheck check = runs[i].get();
        ASSERT_TRUE(check.read) << check.raw.substr(0, 2000);
        EXPECT_TRUE(check.unshownTexts.empty())
            << check.unshownTexts.size() << " unshown, first " << check.unshownTexts.front();
        if (!check.frames.empty())
            EXPECT_TRUE(check.outside.empty()) << check.outside.size() << " outside, first " << check.outside.front();
        EXPECT_TRUE(check.overrunCells.empty())
            << check.overrunCells.size() << " past their cells, first " << check.overrunCells.front();
        if (!tableBorders.empty()) {
            const std::vector<std::string> crossings = testsupport::tablesOverEachOther(check, tableBorders, tableTolerance);
            EXPECT_TRUE(crossings.empty()) << crossings.size() << ", first " << crossings.front();
        }
    }
}

class WholeJobWindow : public apptest::ExportDialogWalk<apptest::LayerPanelWindowTest> {
protected:
    WholeJobWindow() : ExportDialogWalk(3) {}

    void TearDown() override
    {
        setAccountCompanyNumber(0);
        ExportDialogWalk::TearDown();
        if (!previous.empty())
            fs::current_path(previous);
    }
    fs::path previous;

    // A layer assigned as a user does: the panel's button, then one item of the layer in the view.
    // Prepared in code: the item's pick, handed over as the view's pick hands it, because a
    // click in the view picks whichever item of the drawing lies nearest the pointer, whatever
    // its layer.
    // category < 0: a notation layer, whose texts and leaders go to the texts and lines of the
    // notation.
    void assignLayer(StrReferenceGraph& drawing, const char* button, const std::string& layer, int category)
    {
        click(layers->findWindow(button));
        ASSERT_NE(layers->assignMode, 0) << button;
        ASSERT_FALSE(drawing.entityLayerMap[layer].empty()) << layer;
        std::vector<std::shared_ptr<TextBatch>> texts;
        if (category < 0 && !drawing.textLayerMap[layer].empty())
            texts.push_back(drawing.textLayerMap[layer].front());
        selectInView({drawing.entityLayerMap[layer].front()}, texts);
        if (category >= 0) {
            EXPECT_EQ(drawing.entityCategory(category).size(), drawing.entityLayerMap[layer].size()) << layer;
        }
        layers->leaveMode();
        frames(3);
    }
    // The detail sheets and workbooks of every member kind of every storey, by the export
    // dialog's pages (the dialog open), written under the default stem into folders named after
    // the kind; each checked against the model. Without precastWalls the walls are left out,
    // without withStairs the stairs.
    void exportSheetsAndBooksOfEveryKind(const std::string& stem, bool precastWalls = true, bool withStairs = true);
    // The overview sheets and workbooks of every kind that step wrote: a row a member of each
    // storey in each (python3-ezdxf, openpyxl), and LibreOffice headless reads the books' values
    // as openpyxl does.
    void readBooksAndOverviews(const std::string& stem);
    // The floor plans by the dialog's plan page (the dialog open): each plan file read by
    // python3-ezdxf, every storey's members counted on each of its plans against the model.
    void exportPlansOfEveryStorey(const std::string& stem);
    // Every DXF file of the folder printed by LibreCAD's dxf2pdf to a page with ink on it, on a
    // thread of its own while the test reads the same files: the future's "ok", or the faults.
    std::future<std::string> startPrintingDrawingsIn(const fs::path& folder);
    // The same building from its GFC file (tests/data/gfc/job_building.gfc): a new project, the
    // GFC import dialog opened from the ribbon and its first import run on the file the file
    // dialog gives, the members built counted against the file's, the beams and columns made
    // precast, then the sheets and workbooks of slabs, beams and columns exported.
    void importTheGfcBuildingAndExport();
    // The exchange files (the export dialog open): the Unitechnik files of the slab panels and
    // walls read by the format's own layout (and against their golden files), the web model
    // uploaded to a loopback server (saving the project as `project`) with its scene and building
    // file read back, and the lifting-check reports from the ribbon's lifting dialog.
    void exportUnitechnikFiles();
    // The bar audit over the files under `roots` (JobBarAuditStep.cpp), the model written to
    // `dumpName` in the working folder and the findings beside the screenshots; every finding
    // must be a known one and every known one found.
    void auditTheBarsOfTheExports(const std::vector<fs::path>& roots,
                                  const std::vector<testsupport::KnownFinding>& known, const std::string& dumpName);
    void uploadWebModelAndReadItsPackage(const fs::path& project);
    void exportLiftingReports();
    // A line typed into the main window's command line, then Return (JobUndoStep.cpp).
    void typeLine(const std::string& text);
    // The door and windows of the plan drawing typed into the precast walls of both storeys by
    // "wa" with their corners (in the model phase, the wall picked first by a click, its
    // storey alone in the view from the front), each wall then holding them; after the
    // wall sheets are exported, the openings found in each storey's sheet; after reopening, an
    // edit by a typed command taken back by "u" (the program keeps no undo across opening a
    // project: "u" right after the reopen changes nothing).
    void typeOpeningsIntoThePrecastWalls();
    void checkOpeningsInTheWallSheets(const std::string& stem);
    void undoAnEditAfterReopening(const std::string& reopenedArchive);
    // The stair of each storey placed by "st" and two clicks on the inner corners of its
    // stairwell (the bay the plan drawing's STAIR layer shows), in the model phase the ribbon
    // switches to, the storey shown alone by its item in the building list; the job goes on in
    // the model phase (JobStairStep.cpp).
    void placeTheStairsByTheStairCommand();
    void showOnlyStoreyFromTheBuildingList(int64_t floorIndex);
    std::pair<int, int> screenOfWorldPoint(const VORN::Vector3& point);  // in the main window
    void clickInTheView(const VORN::Vector3& point);
    void switchPhaseFromTheRibbon(const std::string& button, int phase);  // a "function" page button
    // The program closed by its title bar's close button (a window manager started for it), which
    // must end it without a question after the save; the program started again in the same start
    // folder opens `saved` from its start page by Ctrl+O and the path typed into the desktop's
    // dialog, and saves what it opened by Ctrl+Alt+S under another name; a fresh process of this
    // test describes that file, which must read as `described` (JobReopenStep.cpp).
    void closeByTheTitleBarAndOpenInTheProgramStartedAgain(const fs::path& saved, const std::string& described,
                                                            const std::string& dumped);
    // The ribbon's file page by its tab, then its button `control` ("file/new").
    void clickOnTheFilePage(const std::string& control);
    // The file page's "新建" (with no unsaved changes, or the question's answer in `boxes`): the new
    // project rebuilds the main window, which the test then takes.
    void startNewProjectFromTheFilePage();
};

}  // namespace jobtest
