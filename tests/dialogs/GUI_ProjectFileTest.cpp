// The start page of the main window on the null renderer: cards for the recent projects (none,
// a few, the whole list of 25, a list that grew while the page was hidden), a card's click and
// its delete button, a missing or folder entry, the sample project, the thumbnailer question and
// the previews packed into GUI images.
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../ui/MainWindowFixture.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "app/ProjectPreview.h"
#include "dialogs/GUI_ProjectFile.h"
#include "foundation/CurrentUser.h"
#include "foundation/RecentProjectList.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "os/MessageBox.h"
#include "ui/Widget_AutoScrollXY.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using mainwindowtest::MainWindowFixture;

class ProjectStartPage : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // A new project: the start page shows only while the model holds no floor.
        objects.currentBuilding().floors.clear();
        userSettings.clear();
        setCurrentUserName("tester");
        setStartupFolderForTesting(dir.str());
        graphics = std::make_unique<GraphicsSystem>();
        graphics->workPhase = 0;
        page = main->projectFile.get();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->rootWindow(), nullptr);
        page->attach(root, nullptr);
        page->previewLoader = [this](const std::vector<std::string>& paths) {
            loaderCalls.push_back(paths);
            return std::vector<std::string>(paths.size());
        };
        page->thumbnailerMissing = [this] { return thumbnailerMissing; };
        os::setMessageBoxBackend(&boxes);
    }
    void TearDown() override
    {
        os::setMessageBoxBackend(nullptr);
        main.reset();
        graphics.reset();
        userSettings.clear();
        MainWindowFixture::TearDown();
    }

    // A project file of that name in the work folder; listed when asked, the oldest first.
    std::string project(const std::string& name)
    {
        const fs::path path = dir.path() / name;
        std::ofstream(path) << "KV";
        return path.string();
    }
    void list(const std::vector<std::string>& paths)
    {
        int64_t t = 1700000000;
        for (const std::string& path : paths)
            recent.add(path, t++);
    }
    void click(CEGUI::Window* window)
    {
        CEGUI::WindowEventArgs args(window);
        page->onClick(args);
    }
    std::string text(CEGUI::Window* window) const { return window->getText().c_str(); }
    const GUI_ProjectFile::Card& card(size_t i) const { return page->cards().at(i); }

    testsupport::TempDir dir;
    RecentProjectList recent;
    std::unique_ptr<GraphicsSystem> graphics;
    GUI_ProjectFile* page = nullptr;
    os::ScriptedMessageBoxes boxes;
    std::vector<std::vector<std::string>> loaderCalls;
    bool thumbnailerMissing = false;
};

TEST(ProjectStartPageLayout, ValidatesAgainstCeguisSchema)
{
    const std::string layout =
        (fs::path(KVTA_SOURCE_DIR) / "resource/CEGUIdatafiles/layouts" / GUI_ProjectFile::kLayout).string();
    std::string out;
    EXPECT_EQ(testsupport::runProgram(
                  {"xmllint", "--noout", "--schema", "/usr/share/cegui-0.8.7/xml_schemas/GUILayout.xsd", layout}, &out),
              0)
        << out;
}

TEST_F(ProjectStartPage, BuiltFromItsLayoutWithoutCardsForAnEmptyList)
{
    EXPECT_EQ(std::string(page->rootWindow()->getName().c_str()), "rootwin");
    EXPECT_NE(page->tutorialButton(), nullptr);
    EXPECT_NE(page->sampleButton(), nullptr);
    EXPECT_EQ(page->rootWindow()->getChildRecursive("Frame"), nullptr);
    EXPECT_EQ(page->rootWindow()->getChildRecursive("Project"), nullptr);
    EXPECT_FLOAT_EQ(page->grid()->bottomSpace, 50.0f);
    page->setVisible(true);
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(page->cards().empty());
    EXPECT_FALSE(page->cardsBuilt());
    EXPECT_TRUE(loaderCalls.empty());

    // The list gains entries while the page is away: the next showing builds their cards.
    list({project("a.kvtx"), project("b.kvtx")});
    page->setVisible(false);
    page->setCardsBuilt(false);
    page->setVisible(true);
    EXPECT_TRUE(page->cardsBuilt());
    ASSERT_EQ(page->cards().size(), 2u);
    EXPECT_EQ(page->visibleCardCount(), 2u);
    EXPECT_EQ(text(card(0).name), "b.kvtx");
    EXPECT_EQ(text(card(1).name), "a.kvtx");
    EXPECT_EQ(text(card(1).time), RecentProjectList::makeTimeText(1700000000));
    EXPECT_EQ(std::string(card(0).remove->getTooltipText().c_str()), "删除");
    ASSERT_EQ(loaderCalls.size(), 1u);
    EXPECT_EQ(loaderCalls[0].size(), 2u);
}

TEST_F(ProjectStartPage, CardsFollowTheListUpToItsMaximumAndNeverGoAway)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 30; ++i)
        paths.push_back(project("p" + std::to_string(i) + ".kvtx"));
    list(paths);
    ASSERT_EQ(recent.entries().size(), 25u);
    page->setVisible(true);
    EXPECT_EQ(page->cards().size(), 25u);
    EXPECT_EQ(page->visibleCardCount(), 25u);
    EXPECT_EQ(text(card(0).name), "p29.kvtx");

    // Cards of removed entries are hidden, not destroyed; deleting the last entry hides all.
    click(card(0).remove);
    EXPECT_EQ(recent.entries().size(), 24u);
    EXPECT_EQ(page->visibleCardCount(), 24u);
    EXPECT_EQ(text(card(0).name), "p28.kvtx");
    while (!recent.entries().empty())
        click(card(0).remove);
    EXPECT_EQ(page->cards().size(), 25u);
    EXPECT_EQ(page->visibleCardCount(), 0u);
    // The removal was stored: a reload finds nothing.
    recent.load();
    EXPECT_TRUE(recent.entries().empty());
}

TEST_F(ProjectStartPage, ACardClickQueuesOneOpenAndMovesTheEntryToTheFront)
{
    const std::string a = project("a.kvtx"), b = project("b.kvtx");
    list({a, b});
    page->setVisible(true);
    click(card(1).card);  // a
    EXPECT_TRUE(graphics->pendingFlag);
    EXPECT_EQ(graphics->pendingAction, GraphicsSystem::kActionOpen);
    EXPECT_EQ(graphics->pendingPath, a);
    EXPECT_EQ(recent.entries().front().fullPath, a);
    // A second click before the next frame replaces the pending open; nothing queues twice.
    page->refresh();
    click(card(1).card);  // b, now second
    EXPECT_EQ(graphics->pendingPath, b);
    EXPECT_TRUE(boxes.asked.empty());
}

TEST_F(ProjectStartPage, MissingFilesAndFoldersAskBeforeTheirEntryGoes)
{
    const std::string gone = (dir.path() / "gone.kvtx").string();
    const fs::path folder = dir.path() / "folder.kvtx";
    fs::create_directory(folder);
    list({gone, folder.string()});
    page->setVisible(true);
    boxes.answers = {os::MessageBoxAnswer::No, os::MessageBoxAnswer::Yes};
    click(card(0).card);  // the folder: No keeps it
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, GUI_ProjectFile::kEntryGone);
    EXPECT_EQ(boxes.asked[0].caption, "错误");
    EXPECT_EQ(boxes.asked[0].buttons, os::MessageBoxButtons::YesNo);
    EXPECT_EQ(recent.entries().size(), 2u);
    EXPECT_FALSE(graphics->pendingFlag);
    click(card(1).card);  // the missing file: Yes removes it
    ASSERT_EQ(recent.entries().size(), 1u);
    EXPECT_EQ(recent.entries()[0].fileName, "folder.kvtx");
    EXPECT_EQ(page->visibleCardCount(), 1u);
    EXPECT_FALSE(graphics->pendingFlag);
}

TEST_F(ProjectStartPage, PathsWithBackslashesShowWithForwardSlashes)
{
    recent.add("C:\\work\\tower.kvtx", 1700000000);
    page->setVisible(true);
    ASSERT_EQ(page->visibleCardCount(), 1u);
    EXPECT_EQ(std::string(card(0).card->getTooltipText().c_str()), "C:/work/tower.kvtx");
    EXPECT_EQ(text(card(0).name), "tower.kvtx");
}

TEST_F(ProjectStartPage, TheSampleProjectOpensFromTheResourceFolderOrIsReportedMissing)
{
    click(page->sampleButton());
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, GUI_ProjectFile::kSampleMissing);
    EXPECT_EQ(boxes.asked[0].caption, "错误");
    EXPECT_FALSE(graphics->pendingFlag);

    fs::create_directory(dir.path() / "resource");
    std::ofstream(dir.path() / "resource" / GUI_ProjectFile::kSampleFile) << "KV";
    click(page->sampleButton());
    EXPECT_TRUE(graphics->pendingFlag);
    EXPECT_EQ(graphics->pendingPath, (dir.path() / "resource" / GUI_ProjectFile::kSampleFile).generic_string());
    // Read into a new project: the file is no project of the user's and stays off the list.
    EXPECT_EQ(graphics->pendingAction, GraphicsSystem::kActionOpenAsNew);
    EXPECT_TRUE(recent.entries().empty());
}

TEST_F(ProjectStartPage, UnsavedWorkIsAskedAboutBeforeACardOrTheSampleOpens)
{
    const std::string a = project("a.kvtx");
    list({a});
    fs::create_directory(dir.path() / "resource");
    std::ofstream(dir.path() / "resource" / GUI_ProjectFile::kSampleFile) << "KV";
    page->setVisible(true);
    undo.markChanged();
    // Cancel keeps the open project: nothing is queued.
    boxes.answers = {os::MessageBoxAnswer::Cancel, os::MessageBoxAnswer::Cancel};
    for (CEGUI::Window* button : {card(0).card, page->sampleButton()}) {
        const size_t asked = boxes.asked.size();
        click(button);
        ASSERT_EQ(boxes.asked.size(), asked + 1);
        EXPECT_EQ(boxes.asked.back().text, "项目有操作尚未保存，是否保存？");
        EXPECT_EQ(boxes.asked.back().buttons, os::MessageBoxButtons::YesNoCancel);
        EXPECT_FALSE(graphics->pendingFlag);
    }
    // No: the changes are dropped and the card's project opens.
    boxes.answers = {os::MessageBoxAnswer::No};
    click(card(0).card);
    EXPECT_TRUE(graphics->pendingFlag);
    EXPECT_EQ(graphics->pendingPath, a);
}

TEST_F(ProjectStartPage, ClicksDuringAClickAndOutsideThePageAreIgnored)
{
    list({project("a.kvtx")});
    page->setVisible(true);
    page->updating = true;
    click(card(0).card);
    EXPECT_FALSE(graphics->pendingFlag);
    page->updating = false;
    click(card(0).card);
    EXPECT_TRUE(graphics->pendingFlag);
    EXPECT_FALSE(page->updating);  // restored after the click
}

TEST_F(ProjectStartPage, TheThumbnailerQuestionUntilTheUserDeclines)
{
    // Registered: nothing is asked.
    page->setVisible(true);
    EXPECT_TRUE(boxes.asked.empty());
    thumbnailerMissing = true;
    boxes.answers = {os::MessageBoxAnswer::Yes, os::MessageBoxAnswer::No};
    page->setVisible(true);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, GUI_ProjectFile::kRegisterQuestion);
    EXPECT_EQ(boxes.asked[0].caption, "提示");
    EXPECT_NE(getSettingValue("tester", "ProjectThumbnail"), "0");
    page->setVisible(true);  // No
    ASSERT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(getSettingValue("tester", "ProjectThumbnail"), "0");
    page->setVisible(true);
    EXPECT_EQ(boxes.asked.size(), 2u);
}

TEST_F(ProjectStartPage, AModelWithAFloorNeverShowsThePage)
{
    page->setVisible(true);
    EXPECT_TRUE(page->isVisible());
    objects.currentBuilding().addFloor(1);
    // Whoever asks, a restored panel state or a phase change.
    page->setVisible(true);
    EXPECT_FALSE(page->isVisible());
}

TEST_F(ProjectStartPage, OnlyPhaseZeroShowsThePage)
{
    list({project("a.kvtx")});
    graphics->workPhase = 2;
    page->setVisible(true);
    EXPECT_FALSE(page->isVisible());
    // Hiding still builds the cards, for the next showing.
    EXPECT_EQ(page->cards().size(), 1u);
    graphics->workPhase = 0;
    page->setVisible(true);
    EXPECT_TRUE(page->isVisible());
}

// A project file whose head is a preview of the given side in one colour (blue, green, red).
std::string previewFile(const fs::path& path, int side, uint8_t b, uint8_t g, uint8_t r)
{
    ViewportPicture picture;
    picture.width = picture.height = side;
    picture.pixels.resize(size_t(side) * side * 4);
    for (size_t i = 0; i < picture.pixels.size(); i += 4) {
        picture.pixels[i] = b;
        picture.pixels[i + 1] = g;
        picture.pixels[i + 2] = r;
        picture.pixels[i + 3] = 255;
    }
    std::ofstream(path, std::ios::binary) << makeProjectPreview(picture).bytes() << "rest";
    return path.string();
}

TEST_F(ProjectStartPage, PreviewsBecomeImagesOfOneTexture)
{
    const std::string red = previewFile(dir.path() / "red.kvtx", 200, 0, 0, 255);
    const std::string none = project("none.kvtx");
    const std::string blue = previewFile(dir.path() / "blue.kvtx", 200, 255, 0, 0);
    const std::vector<std::string> names = loadProjectPreviews({red, none, blue});
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "previewImg_00");
    EXPECT_EQ(names[1], "");
    EXPECT_EQ(names[2], "previewImg_10");
    CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
    ASSERT_TRUE(images.isDefined("previewImg_10"));
    const float side = float(makeProjectPreview(ViewportPicture{200, 200, std::vector<uint8_t>(200 * 200 * 4)}).side());
    EXPECT_FLOAT_EQ(images.get("previewImg_10").getRenderedSize().d_width, side);
    EXPECT_FLOAT_EQ(images.get("previewImg_00").getRenderedSize().d_height, side);
    CEGUI::Renderer& renderer = *CEGUI::System::getSingleton().getRenderer();
    ASSERT_TRUE(renderer.isTextureDefined(PreviewAtlas::kGuiTextureName));
    EXPECT_FLOAT_EQ(renderer.getTexture(PreviewAtlas::kGuiTextureName).getSize().d_width,
                    float(PreviewAtlas::kColumns) * (side + 4));

    // The page shows the names on the cards' previews.
    page->previewLoader = [](const std::vector<std::string>& paths) { return loadProjectPreviews(paths); };
    list({red, none, blue});
    page->setVisible(true);
    EXPECT_EQ(std::string(card(0).preview->getProperty("Image").c_str()), "previewImg_00");
    EXPECT_EQ(std::string(card(1).preview->getProperty("Image").c_str()), "");
}

}  // namespace
}  // namespace zel
