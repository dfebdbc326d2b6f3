// The job's exchange files: the lifting-check reports from the lifting dialog, the Unitechnik
// files of the slab panels and walls from the export dialog's machine buttons, and the web model
// upload with its scene and building file, each read by a reader of its own. The Unitechnik
// files of both storeys, written by one export of each kind, are read by the format's own layout
// (tests/exchange/unitechnik_export_check.py) and compared with the golden files under
// tests/data/job/unitechnik, which a run with KVTA_UPDATE_GOLDEN=1 writes afresh (after a
// deliberate change of the files or the fixture).
#include <boost/asio/io_context.hpp>
#include <json/json.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>

#include "StubProcess.h"
#include "TestRegex.h"
#include "WholeJobWindow.h"
#include "dialogs/GUI_LiftVerify.h"
#include "export/BuildingRecords.h"
#include "export/ProjectUploadPackage.h"
#include "floor/ObjectNames.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/EngineNames.h"
#include "foundation/Loader.h"
#include "foundation/Settings.h"
#include "online/session.h"
#include "stair/subStairStair.h"
#include "ui/ToolBarManager.h"

namespace jobtest {

namespace {

// Reads every report named on the command line with python3-docx and prints a line a report:
// "<file> LEFT <n> PARAS <n>", n LEFT the paragraphs (body, tables at any depth, headers and
// footers) that still hold a placeholder mark "$".
constexpr const char* kDocxReader = R"(import sys, docx
def cells(tables):
    for t in tables:
        for row in t.rows:
            for cell in row.cells:
                yield from cell.paragraphs
                yield from cells(cell.tables)
for name in sys.argv[1:]:
    d = docx.Document(name)
    paras = list(d.paragraphs) + list(cells(d.tables))
    for s in d.sections:
        for part in (s.header, s.footer):
            paras += list(part.paragraphs) + list(cells(part.tables))
    left = [p.text for p in paras if '$' in p.text]
    print(name, 'LEFT', len(left), 'PARAS', len(paras), '|'.join(left))
)";

// Lists a zip archive's entries and extracts them into a folder with Python's zipfile: a line
// "<name> <size>" an entry.
constexpr const char* kZipReader = R"(import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
z.extractall(sys.argv[2])
for i in z.infolist():
    print(i.filename, i.file_size)
)";

Json::Value parseJson(const std::string& text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
    return value;
}

// A Unitechnik file with its date line ("dd.mm.yyyy", the day of the export) masked.
std::string maskedUnitechnik(const std::string& bytes)
{
    static const testsupport::Regex date("(^|\n)[0-3][0-9]\\.[01][0-9]\\.[0-9]{4}(\r?\n)");
    return date.replace(bytes, "$1DD.MM.YYYY$2");
}

std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> out;
    if (fs::is_directory(folder))
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file())
                out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Every live member of a floor and the members inside them, in tree order.
void collectMembers(const BaseObject& object, std::vector<std::shared_ptr<BaseObject>>& out)
{
    for (const auto& child : object.getChildren()) {
        if (!child || child->isRemoved())
            continue;
        out.push_back(child);
        collectMembers(*child, out);
    }
}

}  // namespace

void WholeJobWindow::exportLiftingReports()
{
    ObjectManager& objects = ObjectManager::getSingleton();
    // The first beam, column, wall and slab region of each storey selected (a report a member
    // takes its time: one member of each kind shows every template filled); the lifting checks
    // take a region by its panels.
    std::vector<std::shared_ptr<BaseObject>> chosen;
    size_t beams = 0, columns = 0, walls = 0, panels = 0;
    for (const auto& f : objects.currentBuilding().floors) {
        std::shared_ptr<BaseObject> beam, column, wall, region;
        for (const auto& c : f->getChildren()) {
            if (c->isRemoved())
                continue;
            if (!beam && dynamic_cast<Beam2*>(c.get()))
                beam = c;
            else if (!column && dynamic_cast<Column2*>(c.get()))
                column = c;
            else if (!wall && dynamic_cast<Wall_prefab3D*>(c.get()))
                wall = c;
            else if (!region && dynamic_cast<Plate*>(c.get()))
                region = c;
        }
        ASSERT_TRUE(beam && column && wall && region) << f->getName();
        chosen.insert(chosen.end(), {beam, column, wall, region});
        beams += 1, columns += 1, walls += 1;
        panels += static_cast<Plate&>(*region).childrenOfType<subPlate>().size();
    }
    // Prepared in code: the selection of one member of each kind on both storeys at once, handed
    // over as the view's pick hands it, because no one box dragged in the view picks just those.
    main->selectObjects(chosen, true, nullptr, true, false);
    frames(5);

    // The ribbon's function page by its tab, then its lifting-check button; the main window raised
    // over the export dialog's.
    apptest::xdotool({"windowraise", mainX});
    frames(3);
    ToolBarManager* ribbon = ToolBarManager::instance();
    ASSERT_NE(ribbon, nullptr);
    CEGUI::Window* functionPage = ribbon->findWindow("function");
    ASSERT_NE(functionPage, nullptr);
    for (const auto& [tab, page] : ribbon->tabButtons())
        if (page == functionPage && !functionPage->isEffectiveVisible())
            clickIn(mainX, tab);
    ASSERT_TRUE(framesUntil([&] { return functionPage->isEffectiveVisible(); }, 10000));
    clickIn(mainX, main->mainMenu->control("function/liftVerify"));
    ASSERT_TRUE(framesUntil([&] { return main->liftVerify && main->liftVerify->isVisible(); }, 10000))
        << consoleText();
    GUI_LiftVerify& dialog = *main->liftVerify;
    const std::string liftX = xWindow(GUI_LiftVerify::kCaption);
    ASSERT_FALSE(liftX.empty());
    frames(10);
    CEGUI::Window* root = dialog.rootWindow();
    clickIn(liftX, root->getChild("mVerifySelectedObjects"));
    ASSERT_TRUE(framesUntil([&] { return !dialog.checks.rows.empty(); }, 60000)) << consoleText();
    frames(10);
    apptest::shoot((previous / "job_lifting.png").string());

    // A line a member: the beams, columns and walls, every panel of the regions.
    const std::vector<LiftCheckRow>& rows = dialog.checks.rows;
    std::map<size_t, size_t> perKind;  // record kinds: 0 beam, 1 column, 2 wall, 3 flight, 4 panel
    for (const LiftCheckRow& row : rows)
        if (const auto record = row.record.lock())
            ++perKind[record->index()];
    EXPECT_EQ(rows.size(), beams + columns + walls + panels);
    EXPECT_EQ(perKind, (std::map<size_t, size_t>{{0, beams}, {1, columns}, {2, walls}, {4, panels}}));
    // The walls hang on their lifting devices, the panels on the lifting points of their truss
    // bars; a line whose parts cannot carry the required load never passes.
    for (const LiftCheckRow& row : rows) {
        const auto record = row.record.lock();
        if (!record)
            continue;
        if (record->index() == 2) {
            EXPECT_GT(row.verticalCapacity, 0.0f) << row.name;
        }
        if (record->index() == 4) {
            EXPECT_NE(row.resultCode, kLiftNoLiftingParts) << row.name;
            EXPECT_FALSE(row.capacities.empty()) << row.name;
        }
        if (row.requiredCapacity > row.verticalCapacity) {
            EXPECT_FALSE(row.passed) << row.name;
        }
    }

    // The reports into a folder the folder dialog names: one a line that passed or failed a
    // verdict.
    const fs::path reports = start.path() / "吊装验算";
    fs::create_directories(reports);
    files.answers = {std::vector<std::string>{reports.string()}};
    const size_t from = console.entries().size();
    clickIn(liftX, root->getChild("mSaveVerifyResoults"));
    ASSERT_TRUE(framesUntil(
        [&] {
            for (size_t i = from; i < console.entries().size(); ++i)
                for (const char* end : {"导出校验结果成功!", "吊装验算0个物体可导出!", "创建验算文件失败"})
                    if (console.entries()[i].text.rfind(end, 0) == 0)
                        return true;
            return false;
        },
        120000))
        << consoleText();
    EXPECT_TRUE(consoleHas("导出校验结果成功!")) << consoleText();
    size_t reported = 0;
    std::map<size_t, const LiftCheckRow*> firstOfKind;
    for (const LiftCheckRow& row : rows)
        if (row.resultCode == kLiftPassed || row.resultCode >= 0x40000) {
            ++reported;
            if (const auto record = row.record.lock())
                firstOfKind.emplace(record->index(), &row);
        }
    const std::vector<fs::path> written = filesIn(reports);
    ASSERT_EQ(written.size(), reported) << listing(reports);
    ASSERT_GT(reported, 0u);
    // The job's beams, columns, walls and panels each give reports.
    for (const size_t kind : {0u, 1u, 2u, 4u})
        EXPECT_EQ(firstOfKind.count(kind), 1u) << "record kind " << kind << "\n" << listing(reports);
    // Each report named by its member's storey, kind and name: "1F-梁-3.docx".
    const testsupport::Regex reportName("^[0-9-]+F-(梁|柱|墙|楼梯|板)-.+\\.docx$");
    for (const fs::path& file : written)
        EXPECT_TRUE(reportName.matches(file.filename().string())) << file;

    // python3-docx reads every report with every placeholder filled.
    std::vector<std::string> reader = {testsupport::debianPython(), "-c", kDocxReader};
    for (const fs::path& file : written) {
        EXPECT_EQ(file.extension(), ".docx") << file;
        reader.push_back(file.string());
    }
    std::string out;
    ASSERT_EQ(testsupport::runProgram(reader, &out), 0) << out;
    size_t read = 0;
    for (size_t at = out.find(" LEFT "); at != std::string::npos; at = out.find(" LEFT ", at + 1)) {
        ++read;
        EXPECT_EQ(out.compare(at, 8, " LEFT 0 "), 0) << out.substr(out.rfind('\n', at) + 1, 400);
    }
    EXPECT_EQ(read, written.size()) << out;

    // Every printed formula of every report evaluates to the value it prints; counts, grades and
    // conclusions agree with themselves.
    {
        std::vector<std::string> check = {testsupport::debianPython(),
                                          std::string(KVTA_SOURCE_DIR) + "/tests/scripts/lifting/report_formulas.py"};
        for (const fs::path& file : written)
            check.push_back(file.string());
        std::string formulas;
        EXPECT_EQ(testsupport::runProgram(check, &formulas), 0) << formulas;
    }

    // LibreOffice converts the report of the first member of each kind into a non-empty PDF.
    const fs::path pdf = start.path() / "吊装验算-pdf";
    std::vector<std::string> convert = {"/usr/bin/soffice", "-env:UserInstallation=file://" + (start.path() / "lo").string(),
                                        "--headless", "--convert-to", "pdf", "--outdir", pdf.string()};
    std::set<std::string> names;
    std::set<std::string> sample;
    for (const auto& [kind, row] : firstOfKind) {
        const std::string file = liftReportFileName(row->reportStem, names);
        sample.insert(file);
        convert.push_back((reports / file).string());
    }
    ASSERT_GE(sample.size(), 3u);
    std::string converted;
    ASSERT_EQ(testsupport::runProgram(convert, &converted), 0) << converted;
    for (const std::string& file : sample) {
        const fs::path made = pdf / (fs::path(file).stem().string() + ".pdf");
        ASSERT_TRUE(fs::exists(made)) << made << "\n" << converted;
        const std::string bytes = testsupport::readFileBytes(made);
        EXPECT_GT(bytes.size(), 1000u) << made;
        EXPECT_EQ(bytes.substr(0, 5), "%PDF-") << made;
    }
    // The lifting dialog, a window of its own, closed by its close button.
    ViewWindow* liftView = dialog.viewWindow();
    ASSERT_TRUE(liftView && liftView->closeButton);
    ASSERT_NO_FATAL_FAILURE(clickIn(liftX, liftView->closeButton));
    ASSERT_TRUE(framesUntil([&] { return !dialog.isVisible(); }, 10000));
    apptest::xdotool({"windowraise", dialogX});
    frames(3);
}

void WholeJobWindow::exportUnitechnikFiles()
{
    ObjectManager& objects = ObjectManager::getSingleton();
    const fs::path golden = fs::path(KVTA_SOURCE_DIR) / "tests/data/job/unitechnik";
    const char* update = std::getenv("KVTA_UPDATE_GOLDEN");
    const bool writeGolden = update && std::string(update) == "1";
    struct Kind {
        int button;
        const char* page;
        const char* word;
        const char* basePrefix;
    };
    // Both storeys in one export: the members of each storey are numbered from 1, so the names
    // both storeys use take the storey number and the kind's prefix in front ("2YB-1"), and every
    // member gets a file of its own.
    const auto& floors = objects.currentBuilding().floors;
    for (const Kind& kind : {Kind{0, "plate_frame", "板", "YB-"}, Kind{3, "WallFrame", "墙", "PCQ-"}}) {
        SCOPED_TRACE(kind.word);
        ASSERT_NO_FATAL_FAILURE(chooseKindAndFloors(kind.button, [](size_t) { return true; }));
        ASSERT_EQ(main->exportDialog->selectedFloors().size(), floors.size());
        const fs::path folder = start.path() / ("加工-" + std::string(kind.word));
        fs::create_directories(folder);
        files.answers = {std::vector<std::string>{folder.string()}};
        boxes.answers.assign(4, os::MessageBoxAnswer::Yes);
        ASSERT_TRUE(clickAndWaitFor(std::string(kind.page) + "/exportCAM",
                                    {"全部文件导出成功", "部分文件保存失败", "个构件的 Unitechnik 文件未导出", "没有楼层",
                                     "文件名错误", "无法读写指定的目录"}))
            << consoleText();
        const fs::path pxml = folder / "pxml";
        EXPECT_EQ(lastText(), "全部文件导出成功 , 文件位于 \"" + pxml.generic_string() + "\" 中。") << consoleText();

        // A file a slab panel of both storeys (every region of this building is precast), a file
        // a precast wall, each named by its member, with the storey in front of a name that both
        // storeys use.
        std::vector<std::pair<std::string, size_t>> named;  // qualified name, storey index
        size_t members = 0;
        for (size_t storey = 0; storey < floors.size(); ++storey) {
            const MemberCounts n = countMembers(*floors[storey]);
            members += kind.button == 0 ? n.slabPanels : n.walls;
            std::vector<std::shared_ptr<BaseObject>> all;
            collectMembers(*floors[storey], all);
            for (const auto& m : all)
                if (kind.button == 0 ? dynamic_cast<subPlate*>(m.get()) != nullptr
                                     : dynamic_cast<Wall_prefab3D*>(m.get()) != nullptr)
                    named.emplace_back(makeQualifiedName(*m, false), storey);
        }
        std::set<std::string> expectedNames;
        for (const auto& [name, storey] : named) {
            bool shared = false;
            for (const auto& [other, otherStorey] : named)
                shared |= other == name && otherStorey != storey;
            expectedNames.insert(shared ? std::to_string(storey + 1) + kind.basePrefix + name : name);
        }
        const std::vector<fs::path> written = filesIn(pxml);
        std::set<std::string> writtenNames;
        for (const fs::path& file : written)
            writtenNames.insert(file.filename().string());
        EXPECT_GT(members, 0u);
        EXPECT_EQ(written.size(), members) << listing(pxml);
        EXPECT_EQ(writtenNames, expectedNames) << listing(pxml);

        // Read by the format's own layout: block order and widths, no negative coordinate, the
        // element's size as its outline, no two records alike, one file for each member.
        testsupport::expectUnitechnikFilesRead(pxml, expectedNames,
                                               start.path() / ("unitechnik-" + std::string(kind.word) + ".txt"));

        // Against the golden files of this building: the same names, the same bytes but for
        // the export's date.
        const fs::path goldenFolder = golden / (kind.button == 0 ? "slab" : "wall");
        if (writeGolden) {
            fs::remove_all(goldenFolder);
            fs::create_directories(goldenFolder);
            for (const fs::path& file : written)
                fs::copy_file(file, goldenFolder / file.filename());
        }
        const std::vector<fs::path> goldens = filesIn(goldenFolder);
        ASSERT_EQ(goldens.size(), written.size()) << "golden files in " << goldenFolder << ":\n"
                                                  << listing(goldenFolder);
        for (size_t i = 0; i < written.size(); ++i) {
            ASSERT_EQ(goldens[i].filename(), written[i].filename());
            const std::string bytes = testsupport::readFileBytes(written[i]);
            EXPECT_GT(bytes.size(), 100u) << written[i];
            EXPECT_EQ(bytes.rfind("HEADER__", 0), 0u) << written[i];
            EXPECT_TRUE(maskedUnitechnik(bytes) == maskedUnitechnik(testsupport::readFileBytes(goldens[i])))
                << written[i] << " differs from " << goldens[i];
            EXPECT_NE(maskedUnitechnik(bytes), bytes) << "the date line of " << written[i];
        }
    }
}

void WholeJobWindow::uploadWebModelAndReadItsPackage(const fs::path& project)
{
    ObjectManager& objects = ObjectManager::getSingleton();
    GUI_Export& dialog = *main->exportDialog;
    // The online server: the loopback stub, which answers the upload with a web model id and
    // records the deciphered message.
    const std::string pass = "Job-test-pass-phrase-of-33-chars!";
    // The program's network context, as the application hands it to the graphics system.
    boost::asio::io_context network;
    struct Restore {
        GraphicsSystem& graphics;
        boost::asio::io_context* context = graphics.ioContext;
        std::string address = connectionAddress, port = connectionPort;
        ~Restore()
        {
            graphics.ioContext = context;
            connectionAddress = address;
            connectionPort = port;
            sessionLimits() = SessionLimits{};
            globalSettings.erase("SessionPassPhrase");
            globalSettings.erase(ObjectManager::kWebViewerHostSetting);
        }
    } restore{*system};
    system->ioContext = &network;
    sessionLimits().connectMs = 5000;
    globalSettings["SessionPassPhrase"] = pass;
    globalSettings[ObjectManager::kWebViewerHostSetting] = "viewer.example.com";
    ArchiveWriter reply;
    reply.writeBool(true);
    reply.writeString("wm-job-1");
    onlinetest::StubProcess stub("session_stub.py",
                                 {"--reply-for", "39=" + onlinetest::plainHex(reply.bytes()), "--connections", "1"},
                                 {{"STUB_PASS", pass}});
    ASSERT_TRUE(stub.started());
    connectionAddress = "127.0.0.1";
    connectionPort = stub.port();

    // The web page: the project's name typed into its box, the button, Yes to the save question
    // and the project's file name in the save dialog.
    ASSERT_NO_FATAL_FAILURE(chooseKindAndFloors(6, [](size_t) { return true; }));
    CEGUI::Window* name = dialog.child("webBim/mProjectName");
    ASSERT_NE(name, nullptr);
    apptest::xdotool({"windowfocus", "--sync", dialogX});
    clickIn(dialogX, name);
    apptest::xdotool({"key", "End"});
    frames(2);
    for (size_t i = name->getText().length(); i > 0; --i)
        apptest::xdotool({"key", "BackSpace"});
    framesUntil([&] { return name->getText().empty(); }, 10000);
    apptest::xdotool({"type", "--delay", "40", "JobTower"});
    ASSERT_TRUE(framesUntil([&] { return std::string(name->getText().c_str()) == "JobTower"; }, 10000))
        << name->getText();
    boxes.answers = {os::MessageBoxAnswer::Yes};
    files.answers = {std::vector<std::string>{project.string()}};
    const size_t from = console.entries().size();
    clickIn(dialogX, dialog.child("webBim/mExportWebBim"));
    ASSERT_TRUE(framesUntil(
        [&] {
            for (size_t i = from; i < console.entries().size(); ++i)
                if (console.entries()[i].text.rfind("WebBim 数据", 0) == 0 ||
                    console.entries()[i].text.rfind("用户取消", 0) == 0)
                    return true;
            return false;
        },
        120000))
        << consoleText();
    EXPECT_TRUE(consoleHas("WebBim 数据创建成功，可以通过扫描二维码访问。")) << consoleText();
    EXPECT_EQ(system->projectPath, project.string());
    frames(10);
    apptest::shoot((previous / "job_web_model.png").string());

    // The message the server took: the head, then the scene's and the resources' archives.
    const std::vector<std::string> records = stub.records();
    ASSERT_EQ(records.size(), 1u) << testsupport::readFileBytes(stub.stderrPath());
    EXPECT_EQ(onlinetest::recordNumber(records[0], "id"), 39);
    const std::string hex = onlinetest::recordField(records[0], "body");
    std::string body;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        body.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    ArchiveWriter head;
    writeUserHeader(head);
    head.writeVarint(int64_t(objects.projectId & ~uint64_t(0xF)));
    head.writeString("JobTower");
    head.writeString(kProductionStatusList);
    ASSERT_EQ(body.compare(0, head.bytes().size(), head.bytes()), 0);
    std::string jsonArchive, resourceArchive;
    {
        // A stream of its own: its format flag, then the two strings.
        Loader tail(std::string(1, '\0') + body.substr(head.bytes().size()));
        ASSERT_TRUE(tail.readString(jsonArchive));
        ASSERT_TRUE(tail.readString(resourceArchive));
    }
    const fs::path web = start.path() / "web";
    fs::create_directories(web);
    testsupport::writeFileBytes(web / "scene.zip", jsonArchive);
    testsupport::writeFileBytes(web / "resources.zip", resourceArchive);
    std::string sceneEntries, resourceEntries;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", kZipReader, (web / "scene.zip").string(),
                                       (web / "scene").string()},
                                      &sceneEntries),
              0)
        << sceneEntries;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", kZipReader,
                                       (web / "resources.zip").string(), (web / "resources").string()},
                                      &resourceEntries),
              0)
        << resourceEntries;

    // The members the web model carries by kind: every member of both storeys, the regions by
    // their panels (every region here is precast).
    MemberCounts all;
    size_t stairParts = 0;
    std::map<std::string, std::string> kindOfId;  // identifier text -> "SlabPanel" or "Component"
    // identifier text -> the elevations of its floor's storeys (bottom, top)
    std::map<std::string, std::pair<double, double>> levelsOfId;
    // The member's plan extent in the building (x min, z min, x max, z max): its world bounds,
    // with its bars and items, moved from where the view shows its floor to the floor's own place.
    std::map<std::string, std::array<double, 4>> planOfId;
    std::vector<double> storeyTops;  // where each storey group stands, in the scene's order
    std::vector<double> storeyBottoms;
    for (const auto& f : objects.currentBuilding().floors) {
        const auto& layer = static_cast<const FloorLayer&>(*f);
        for (int32_t i = 0; i < layer.storeyCount; ++i) {
            storeyTops.push_back(double(layer.topElevation()) + double(i) * double(layer.storeyHeight));
            storeyBottoms.push_back(storeyTops.back() - double(layer.storeyHeight));
        }
        const std::pair<double, double> levels{double(layer.topElevation() - layer.storeyHeight),
                                               double(layer.topElevation()) +
                                                   double(layer.storeyCount - 1) * double(layer.storeyHeight)};
        const MemberCounts n = countMembers(*f);
        all.columns += n.columns, all.beams += n.beams, all.walls += n.walls, all.slabPanels += n.slabPanels;
        all.stairFlights += n.stairFlights;
        // A stair's meshes are its flights and landings; its precast flights have records.
        for (Stair* stair : f->childrenOfType<Stair>())
            stairParts += stair->collectFlights(false).size() + stair->collectPlatforms(false).size();
        std::vector<std::shared_ptr<BaseObject>> members;
        collectMembers(*f, members);
        VORN::Vector3 shownAt, shownScale;
        VORN::Quaternion shownTurn;
        layer.worldTransform(shownAt, shownTurn, shownScale);
        const VORN::Vector3 planShift = layer.getPosition() - shownAt;
        for (const auto& m : members) {
            const VORN::Aabb world = m->getWorldBounds(false, ~0u);
            if (world.isFinite())
                planOfId[idText(m->uniqueId)] = {world.getMinimum().x + planShift.x, world.getMinimum().z + planShift.z,
                                                 world.getMaximum().x + planShift.x, world.getMaximum().z + planShift.z};
            if (dynamic_cast<subPlate*>(m.get()))
                kindOfId[idText(m->uniqueId)] = "SlabPanel";
            else if (dynamic_cast<Beam2*>(m.get()) || dynamic_cast<Column2*>(m.get()) ||
                     dynamic_cast<Wall_prefab3D*>(m.get()) || dynamic_cast<subStairStair*>(m.get()))
                kindOfId[idText(m->uniqueId)] = "Component";
            levelsOfId[idText(m->uniqueId)] = levels;
        }
    }

    // The scene read by three's ObjectLoader in node: a group a storey, a mesh a member.
    std::string sceneOut;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/node", std::string(KVTA_SOURCE_DIR) + "/tests/scripts/web/check_scene.js",
                                       (web / "scene" / "building.json").string()},
                                      &sceneOut),
              0)
        << sceneOut.substr(0, 2000);
    const Json::Value scene = parseJson(sceneOut);
    EXPECT_EQ(scene["groups"].size(), objects.currentBuilding().floors.size()) << sceneOut.substr(0, 400);
    std::map<int, size_t> meshesByType;
    for (const Json::Value& mesh : scene["meshes"])
        ++meshesByType[mesh["userData"]["type"].asInt()];
    std::map<int, size_t> expectedMeshes{{1, all.slabPanels}, {4, all.walls}, {8, all.beams}, {16, all.columns}};
    if (stairParts > 0)
        expectedMeshes[2] = stairParts;
    EXPECT_EQ(meshesByType, expectedMeshes) << sceneOut.substr(0, 400);
    // Each storey's group at its height (members hang below it), each mesh in a colour of its own
    // kind rather than the loader's white.
    ASSERT_EQ(scene["groupMatrices"].size(), storeyTops.size());
    for (Json::ArrayIndex g = 0; g < scene["groupMatrices"].size(); ++g)
        EXPECT_NEAR(scene["groupMatrices"][g][13].asDouble(), storeyTops[g], 1e-4) << g;
    // The storeys apart: every member's body, in the scene's frame (y up), between its own
    // storey's floor and top, so no storey stands in another. A stair's lowest flight bears a
    // little into the storey below: a quarter metre is allowed, a storey is not.
    std::vector<std::pair<double, double>> heldPerGroup(storeyTops.size(), {1e30, -1e30});
    for (const Json::Value& mesh : scene["meshes"]) {
        const std::string what = mesh["name"].asString() + " of group " + mesh["group"].asString();
        const int group = mesh["group"].asInt();
        ASSERT_TRUE(group >= 0 && size_t(group) < storeyTops.size()) << what;
        const double low = mesh["box"]["min"][1].asDouble(), high = mesh["box"]["max"][1].asDouble();
        const double below = mesh["userData"]["type"].asInt() == 2 ? 0.25 : 1e-3;
        EXPECT_GE(low, storeyBottoms[size_t(group)] - below) << what;
        EXPECT_LE(high, storeyTops[size_t(group)] + 1e-3) << what;
        EXPECT_LT(low, high) << what;
        heldPerGroup[size_t(group)].first = std::min(heldPerGroup[size_t(group)].first, low);
        heldPerGroup[size_t(group)].second = std::max(heldPerGroup[size_t(group)].second, high);
    }
    for (size_t g = 0; g < heldPerGroup.size(); ++g)
        EXPECT_LT(heldPerGroup[g].first, heldPerGroup[g].second) << "storey group " << g << " holds no member";
    for (const Json::Value& mesh : scene["meshes"]) {
        EXPECT_EQ(mesh["material"]["type"].asString(), "MeshLambertMaterial") << mesh["name"].asString();
        EXPECT_NE(mesh["material"]["color"].asInt(), 0xFFFFFF) << mesh["name"].asString();
    }

    // The building file: a record a precast member under its identifier, read by flatc against
    // the schema as the member's kind says.
    std::map<std::string, std::vector<std::string>> recordsByRoot;
    for (const auto& e : fs::directory_iterator(web / "resources")) {
        const std::string file = e.path().filename().string();
        if (e.path().extension() != ".minfo" || file == "projectInfo.minfo")
            continue;
        const std::string id = e.path().stem().string();
        ASSERT_TRUE(kindOfId.count(id)) << file << " names no member of the model";
        recordsByRoot[kindOfId[id]].push_back(e.path().string());
    }
    EXPECT_EQ(recordsByRoot["SlabPanel"].size(), all.slabPanels) << resourceEntries;
    EXPECT_EQ(recordsByRoot["Component"].size(), all.beams + all.columns + all.walls + all.stairFlights)
        << resourceEntries;
    for (const auto& [rootType, binaries] : recordsByRoot) {
        const fs::path json = web / ("flatc-" + rootType);
        fs::create_directories(json);
        std::vector<std::string> flatc = {"flatc",          "--json",     "--raw-binary", "--strict-json",
                                          "--root-type",    rootType,     "-o",           json.string(),
                                          std::string(KVTA_SOURCE_DIR) + "/src/export/building.fbs", "--"};
        flatc.insert(flatc.end(), binaries.begin(), binaries.end());
        std::string flatcOut;
        ASSERT_EQ(testsupport::runProgram(flatc, &flatcOut), 0) << flatcOut;
        for (const std::string& binary : binaries) {
            const std::string id = fs::path(binary).stem().string();
            const fs::path read = json / (id + ".json");
            ASSERT_TRUE(fs::exists(read)) << read << "\n" << flatcOut;
            const Json::Value record = parseJson(testsupport::readFileBytes(read));
            EXPECT_EQ(record["info"]["id_text"].asString(), id) << read;
            EXPECT_GT(record["info"]["volume_net"].asDouble(), 0.0) << read;
            // The box at the member's place: inside its floor's storeys, not at the origin.
            const Json::Value& centre = record["info"]["box"]["centre"];
            const auto [bottom, top] = levelsOfId[id];
            EXPECT_GE(centre["y"].asDouble(), bottom - 1e-3) << read;
            EXPECT_LE(centre["y"].asDouble(), top + 1e-3) << read;
            // Across the plan too: the box (x and z) lies where the member stands, within its
            // extent with its bars, and is no flat or empty box.
            const Json::Value& half = record["info"]["box"]["half_size"];
            ASSERT_TRUE(planOfId.count(id)) << read;
            const std::array<double, 4> plan = planOfId[id];
            const double x = centre["x"].asDouble(), z = centre["z"].asDouble();
            const double hx = half["x"].asDouble(), hz = half["z"].asDouble();
            EXPECT_GT(hx, 1e-3) << read;
            EXPECT_GT(hz, 1e-3) << read;
            EXPECT_GE(x - hx, plan[0] - 1e-3) << read;
            EXPECT_LE(x + hx, plan[2] + 1e-3) << read;
            EXPECT_GE(z - hz, plan[1] - 1e-3) << read;
            EXPECT_LE(z + hz, plan[3] + 1e-3) << read;
            // The concrete fills most of that extent: not a box of a part of the member.
            EXPECT_GT(2 * hx, 0.5 * (plan[2] - plan[0])) << read;
            EXPECT_GT(2 * hz, 0.5 * (plan[3] - plan[1])) << read;
        }
    }
}

}  // namespace jobtest
