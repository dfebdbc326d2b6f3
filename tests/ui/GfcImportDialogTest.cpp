// The GFC import dialog of the main window on the null renderer: its layout and names, the
// checks, question and file choice of a first and a secondary import over an empty and a full
// model, the refusal of a file that gives nothing to import before anything is given up, the
// deferred import itself, and the importer's grade-code and number tables.
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "MainWindowFixture.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "beam/Beam2.h"
#include "dialogs/GUI_GfcImport.h"
#include "gfc/GFC_IO_Import.h"
#include "os/FileDialog.h"
#include "os/MessageBox.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;

// Turns a bare fixture name into a full path, so a case table can say "import_building_mm" and get
// gfc/import_building_mm.gfc under the test data folder.
std::string gfcFixture(const std::string& name)
{
    return (std::filesystem::path(KVTA_TEST_DATA_DIR) / "gfc" / (name + ".gfc")).string();
}

// Scripted message boxes and file dialogs take the place of the real ones, and the dialog's two
// outward hooks end in a counter and a list. A test can therefore see that a new project was asked
// for or an import queued without either taking place.
class GfcImportDialog : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // gfcImport is built on first request, so this get() is what makes the dialog.
        dialog = main->gfcImport.get();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->rootWindow(), nullptr);
        os::setMessageBoxBackend(&boxes);
        os::setFileDialogBackend(&files);
        dialog->requestNewProject = [this] { ++resets; };
        // The call is kept and not run. A test that wants the import itself runs the stored call,
        // which plays the part of the next frame.
        dialog->queueNextFrame = [this](std::function<void()> call) { calls.push_back(std::move(call)); };
    }
    void TearDown() override
    {
        // The backends point at members of this fixture, so they are taken back before those
        // members are destroyed.
        os::setMessageBoxBackend(nullptr);
        os::setFileDialogBackend(nullptr);
        MainWindowFixture::TearDown();
    }
    // Calls the handler directly with the button as the event's window, which is how one handler
    // serves both buttons. No mouse input or event subscription is exercised here.
    void click(const char* name)
    {
        CEGUI::WindowEventArgs args(dialog->rootWindow()->getChild(name));
        dialog->onButton(args);
    }

    GUI_GfcImport* dialog = nullptr;
    os::ScriptedMessageBoxes boxes;
    os::ScriptedFileDialogs files;
    int resets = 0;
    std::vector<std::function<void()>> calls;
};

TEST(GfcImportLayout, ValidatesAgainstCeguisSchema)
{
    // The check runs xmllint as a separate program and needs the CEGUI schema installed at the
    // path below. Exit status 0 means the layout is valid; otherwise the captured output becomes
    // the failure text.
    const std::string layout =
        (std::filesystem::path(KVTA_SOURCE_DIR) / "resource/CEGUIdatafiles/layouts/Import.layout").string();
    std::string out;
    EXPECT_EQ(::testsupport::runProgram(
                  {"xmllint", "--noout", "--schema", "/usr/share/cegui-0.8.7/xml_schemas/GUILayout.xsd", layout}, &out),
              0)
        << out;
}

TEST_F(GfcImportDialog, WindowsAndTitles)
{
    CEGUI::Window* r = dialog->rootWindow();
    EXPECT_EQ(std::string(r->getName().c_str()), "importgfc");
    // getChild throws for a name that is not there, and the cast gives null for a window of
    // another type, so both the name and the kind of each button are checked.
    for (const char* name : {"GfcImport", "GfcImport_secondery"})
        EXPECT_NE(dynamic_cast<CEGUI::PushButton*>(r->getChild(name)), nullptr) << name;
    EXPECT_EQ(dialog->caption, "导入Gfc");
    EXPECT_EQ(dialog->windowTitle, "导入Gfc");
    EXPECT_EQ(dialog->width, uint32_t(r->getPixelSize().d_width));
    EXPECT_FALSE(r->isVisible());
}

TEST_F(GfcImportDialog, ChecksQuestionAndFileChoice)
{
    // Hidden results alone must count as an empty model, so that state has a case of its own
    // beside the truly empty floor.
    enum Model { kEmpty, kHiddenResultsOnly, kFull };
    // One row per path through a click: the model before it, the scripted answers, and what must
    // have been asked, reset and queued after it.
    struct Case {
        const char* what;
        Model model;
        const char* button;
        std::vector<os::MessageBoxAnswer> answers;
        std::optional<std::string> file;  // none: the file dialog is cancelled
        const char* box;                  // the box shown, or null
        bool fileAsked;
        int resets;
        size_t calls;
    } cases[] = {
        {"secondary into an empty model", kEmpty, "GfcImport_secondery", {}, gfcFixture("import_building_mm"),
         GUI_GfcImport::kNoModelText, false, 0, 0},
        {"secondary over hidden results only", kHiddenResultsOnly, "GfcImport_secondery", {},
         gfcFixture("import_building_mm"), GUI_GfcImport::kNoModelText, false, 0, 0},
        {"first into an empty model", kEmpty, "GfcImport", {}, gfcFixture("import_building_mm"), nullptr, true, 0, 1},
        {"first over a model, answered No", kFull, "GfcImport", {os::MessageBoxAnswer::No},
         gfcFixture("import_building_mm"), GUI_GfcImport::kReplaceQuestion, false, 0, 0},
        {"first over a model, answered Yes", kFull, "GfcImport", {os::MessageBoxAnswer::Yes},
         gfcFixture("import_building_mm"), GUI_GfcImport::kReplaceQuestion, true, 1, 1},
        {"first over a model, file cancelled", kFull, "GfcImport", {os::MessageBoxAnswer::Yes}, std::nullopt,
         GUI_GfcImport::kReplaceQuestion, true, 0, 0},
        {"first over a model, unreadable file", kFull, "GfcImport", {os::MessageBoxAnswer::Yes},
         gfcFixture("refused_cut_entity"), GUI_GfcImport::kReplaceQuestion, true, 0, 0},
        {"secondary over a model", kFull, "GfcImport_secondery", {}, gfcFixture("import_building_mm"), nullptr, true, 0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The loop walks a copy of the child list, because removeChild changes the floor's own
        // list during the walk.
        for (const auto& child : std::vector(floor->getChildren()))
            floor->removeChild(child.get(), true);
        // Search results are held apart from the children, so they need their own reset before the
        // next case sets up its model.
        floor->search->reset();
        if (c.model == kHiddenResultsOnly)
            floor->search->createResult(kResultBeam)->hidden = true;
        // One beam is enough to make the model count as full, which brings up the replace question
        // for a first import.
        if (c.model == kFull)
            addMember(Beam2::kTypeFlag);
        boxes.asked.clear();
        boxes.answers = c.answers;
        files.asked.clear();
        files.answers.clear();
        // An answer is queued even for cases that must not reach the file dialog, so the count of
        // questions asked decides those cases. An inner nullopt stands for a cancelled dialog.
        if (c.file)
            files.answers.push_back(std::vector<std::string>{*c.file});
        else
            files.answers.push_back(std::nullopt);
        resets = 0;
        calls.clear();
        dialog->setVisible(true);

        click(c.button);

        // A fatal check, since the lines below read the first entry.
        ASSERT_EQ(boxes.asked.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes.asked[0].text, c.box);
            // The text tells the two kinds of box apart: the replace question offers Yes and No,
            // while the error about a missing model offers just Ok.
            const bool question = std::string(c.box) == GUI_GfcImport::kReplaceQuestion;
            EXPECT_EQ(boxes.asked[0].caption, question ? "提示" : "错误");
            EXPECT_EQ(boxes.asked[0].buttons, question ? os::MessageBoxButtons::YesNo : os::MessageBoxButtons::Ok);
        }
        ASSERT_EQ(files.asked.size(), c.fileAsked ? 1u : 0u);
        if (c.fileAsked) {
            ASSERT_EQ(files.asked[0].filters.size(), 1u);
            EXPECT_EQ(files.asked[0].filters[0].description, "Gfc Files(*.gfc)");
            EXPECT_EQ(files.asked[0].filters[0].patterns, "*.gfc");
        }
        // A reset is expected just where a model is given up for a readable file. With
        // "refused_cut_entity" the answer was Yes, yet the count stays 0, because the file is
        // found unusable first.
        EXPECT_EQ(resets, c.resets);
        EXPECT_EQ(calls.size(), c.calls);
        // The dialog hides once the import is handed over, and stays for another choice else.
        EXPECT_EQ(dialog->visible, c.calls == 0);
        EXPECT_FALSE(dialog->updating);
        // True for a file that was chosen but led to no queued import, which in this table is the
        // refused one. rfind from position 0 tests that the message starts with the text, so
        // details may follow it.
        if (c.file && c.fileAsked && c.calls == 0)
            EXPECT_EQ(lastMessage().rfind("GFC文件读取失败，未导入任何构件", 0), 0u) << lastMessage();
        // Hides the dialog again, so the next case opens it from the same state.
        dialog->setVisible(false);
    }
}

TEST_F(GfcImportDialog, DeferredCallRunsTheImport)
{
    if (!SearchResult::createInFloor)
        SearchResult::createInFloor = [](FloorLayer* f, int32_t kind) -> std::shared_ptr<SearchResult> {
            return f && f->search ? f->search->createResult(kind) : nullptr;
        };
    // A secondary import keeps the floor there is and adds the file's two storeys.
    addMember(Beam2::kTypeFlag);
    files.answers.push_back(std::vector<std::string>{gfcFixture("import_building_mm")});
    click("GfcImport_secondery");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(objects.currentBuilding().floors.size(), 1u);  // nothing before the next frame
    calls[0]();
    const auto& floors = objects.currentBuilding().floors;
    // The one floor from the fixture plus two storeys from the file; the old floor keeps its place
    // at the front.
    ASSERT_EQ(floors.size(), 3u);
    EXPECT_EQ(floors[0], floor);
    EXPECT_EQ(static_cast<FloorLayer&>(*floors[1]).search->list(1).size(), 12u);
}

TEST(GfcImportTables, GradeCodesAndNumberTables)
{
    GFC_IO_Import importer;
    // "C" comes first among the codes of grade 2, so it is what "CFE" is found by.
    struct Bar {
        const char16_t* text;
        int32_t grade, number;
    } bars[] = {{u"CFE12", 2, 12}, {u"BFE8", 1, 8}, {u"A6", 0, 6}, {u"L10", 3, 10}, {u"D16", 2, 16}};
    // The start values -1 and 0 match no expected result, so an output that was left unwritten
    // fails. "CFE12" must give grade 2 and number 12.
    for (const Bar& b : bars) {
        int32_t grade = -1, number = 0;
        // The return value must be above zero for a text that was read.
        EXPECT_GT(importer.readBarText(b.text, 0, grade, number), 0u);
        EXPECT_EQ(grade, b.grade) << std::u16string(b.text).size();
        EXPECT_EQ(number, b.number);
    }
    // With 17 entries, at() is used for the reads because it throws on an absent key instead of
    // adding one.
    EXPECT_EQ(importer.concreteGradeMap.size(), 17u);
    EXPECT_EQ(importer.concreteGradeMap.at(1), 0);
    EXPECT_EQ(importer.concreteGradeMap.at(10), 8);
    EXPECT_EQ(importer.concreteGradeMap.at(16), 8);
    EXPECT_EQ(importer.concreteGradeMap.at(17), 0);
    EXPECT_EQ(importer.seismicLevelMap, (std::map<int, int>{{1, 3}, {2, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 0}}));
    // count() looks without inserting, whereas operator[] would add the missing key and change the
    // table under test. The keys tried lie just outside both ends.
    for (int missing : {0, 18})
        EXPECT_EQ(importer.concreteGradeMap.count(missing), 0u);
    for (int missing : {0, 7})
        EXPECT_EQ(importer.seismicLevelMap.count(missing), 0u);
}

}  // namespace
}  // namespace zel
