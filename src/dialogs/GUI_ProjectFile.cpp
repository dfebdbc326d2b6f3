/*
 * Runs the start page: cards for the recent projects, a sample project button and a tutorial
 * button. The cards are copies of one template window taken out of the layout, and card i stands
 * for entry i of the recent list, both when filling and when clicked. setVisible decides whether
 * the page appears; on showing it reloads the list, fills the cards and may offer to register the
 * thumbnail handler. Every click goes through onClick, and opening a project only leaves a pending
 * request with GraphicsSystem.
 */
#include "dialogs/GUI_ProjectFile.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/GraphicsSystem.h"
#include "app/ProjectPreview.h"
#include "app/StartupTasks.h"
#include "dialogs/GUI_TutorialManager.h"
#include "foundation/CurrentUser.h"
#include "foundation/RecentProjectList.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "os/MessageBox.h"
#include "os/Process.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBar_Function.h"
#include "ui/Widget_AutoScrollXY.h"
#include "vorn/cegui/GuiNames.h"

namespace zel {

namespace {

namespace fs = std::filesystem;

// For display only: "C:\a\b" becomes "C:/a/b", while opening takes the untouched path from the
// list entry. The cast makes CEGUI decode the bytes as UTF-8; from a plain char pointer it would
// take each byte as one character.
CEGUI::String guiText(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(text.c_str()));
}

// A new window of the template's type with the template's size and position.
CEGUI::Window* copyOf(CEGUI::Window* model)
{
    CEGUI::Window* window = CEGUI::WindowManager::getSingleton().createWindow(model->getType());
    window->setSize(model->getSize());
    window->setPosition(model->getPosition());
    return window;
}

// Both windows are asked first because CEGUI throws on a property a window does not have.
void copyProperty(CEGUI::Window* from, CEGUI::Window* to, const char* name)
{
    if (from->isPropertyPresent(name) && to->isPropertyPresent(name))
        to->setProperty(name, from->getProperty(name));
}

RecentProjectList* recentList()
{
    return RecentProjectList::getSingletonPtr();
}

int32_t workPhase()
{
    const GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    // Without a graphics system the phase counts as 0, the one in which the page may show.
    return graphics ? graphics->workPhase : 0;
}

bool modelIsEmpty()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    // The order of the tests matters: the current building is asked for only once there is a
    // manager with at least one building.
    return !objects || objects->buildings.empty() || objects->currentBuilding().floors.empty();
}

os::MessageBoxRequest request(const char* text, const char* title, os::MessageBoxButtons buttons,
                              os::MessageBoxIcon icon)
{
    os::MessageBoxRequest box;
    box.text = text;
    box.caption = title;
    box.buttons = buttons;
    box.icon = icon;
    return box;
}

bool defaultThumbnailerMissing()
{
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    // With the desktop variable unset or empty the handler is not looked up and nothing counts as
    // missing, so no question is asked.
    return desktop && *desktop && !thumbnailHandlerRegistered(userDataHome());
}

}  // namespace

GUI_ProjectFile::GUI_ProjectFile()
{
    caption = "项目";
    windowTitle = "项目";
    // Both callables are set before the layout is loaded, so they exist even when the constructor
    // returns early.
    previewLoader = [](const std::vector<std::string>& paths) { return loadProjectPreviews(paths); };
    thumbnailerMissing = defaultThumbnailerMissing;

    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    CEGUI::Window* root = loadDialogLayoutRoot(kLayout, "rootwin");
    // On this return grid_ stays null; buildCards and fillCards test it and do nothing.
    if (!manager || !root)
        return;
    // In a parent 1920 pixels wide this gives 768 - 35 = 733 pixels, starting at 576.
    root->setSize(CEGUI::USize(CEGUI::UDim(0.4f, -35.0f), CEGUI::UDim(0.8f, 0.0f)));
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0.3f, 0.0f), CEGUI::UDim(0.1f, 0.0f)));
    root->setVisible(false);
    setRootWindow(root);

    CEGUI::Window* buttons = root->getChild("DefaultWindow");
    tutorial_ = buttons->getChild("startTutorial");
    sample_ = buttons->getChild("mOpenSample");
    for (CEGUI::Window* button : {tutorial_, sample_})
        VORN::subscribeGuiEvent(button, "Clicked", CEGUI::Event::Subscriber(&GUI_ProjectFile::onClick, this));

    CEGUI::Window* frame = root->getChild("Frame");
    frame->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    // The scroll grid takes the place of the layout's "Frame", so alignment, size, position and
    // background are copied before that frame is destroyed below.
    grid_ = std::make_unique<Widget_AutoScrollXY>();
    grid_->outer->setHorizontalAlignment(frame->getHorizontalAlignment());
    grid_->outer->setVerticalAlignment(frame->getVerticalAlignment());
    grid_->outer->setSize(frame->getSize());
    grid_->outer->setPosition(frame->getPosition());
    grid_->outer->setProperty("BackgroundEnabled", frame->getProperty("BackgroundEnabled"));
    grid_->outer->setProperty("FrameEnabled", "false");
    grid_->content->setProperty("BackgroundEnabled", "false");
    grid_->content->setProperty("FrameEnabled", "false");
    grid_->bottomSpace = 50.0f;
    root->addChild(grid_->outer);
    // The buttons stay above the cards that scroll under them.
    buttons->moveToFront();

    template_ = frame->getChild("Project");
    // The template has to leave the frame first, as destroying a window destroys its children too.
    // From here on it has no parent and belongs to this object.
    frame->removeChild(template_);
    manager->destroyWindow(frame);
    templatePreview_ = template_->getChild("Preview");
    templateName_ = template_->getChild("Name");
    templateTime_ = template_->getChild("DateTime");
    templateDelete_ = template_->getChild("Delete");

    cardsBuilt_ = false;
    buildCards();
}

GUI_ProjectFile::~GUI_ProjectFile()
{
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    detach();
    // The template hangs under no window, so destroying the root would not reach it.
    if (template_)
        manager->destroyWindow(template_);
    if (CEGUI::Window* root = rootWindow()) {
        manager->destroyWindow(root);
        setRootWindow(nullptr);
    }
    // The grid's windows went with the root.
    grid_.reset();
    cards_.clear();
}

void GUI_ProjectFile::setCardsBuilt(bool built)
{
    // Passing false makes the next buildCards read the list again and add the cards it lacks.
    cardsBuilt_ = built;
}

size_t GUI_ProjectFile::visibleCardCount() const
{
    return size_t(std::count_if(cards_.begin(), cards_.end(), [](const Card& c) { return c.card->isVisible(); }));
}

// Builds one hidden card from the template parts and appends it to the grid and to cards_
// together, so both keep the same order. fillCards gives it its content and shows it.
void GUI_ProjectFile::addCard()
{
    Card c;
    c.card = copyOf(template_);
    copyProperty(template_, c.card, "FrameColours");
    copyProperty(template_, c.card, "BKHoverColours");
    VORN::subscribeGuiEvent(c.card, "Clicked", CEGUI::Event::Subscriber(&GUI_ProjectFile::onClick, this));

    c.preview = copyOf(templatePreview_);
    copyProperty(templatePreview_, c.preview, "BackgroundEnabled");
    copyProperty(templatePreview_, c.preview, "FrameEnabled");
    // The preview, like the two texts below, lets the mouse through, so a click on it reaches the
    // card. The delete button keeps its clicks and subscribes by itself.
    c.preview->setMousePassThroughEnabled(true);
    c.card->addChild(c.preview);

    for (auto [model, slot] : {std::pair{templateName_, &c.name}, std::pair{templateTime_, &c.time}}) {
        CEGUI::Window* text = copyOf(model);
        text->setFont(model->getFont());
        copyProperty(model, text, "VertFormatting");
        copyProperty(model, text, "HorzFormatting");
        text->setMousePassThroughEnabled(true);
        c.card->addChild(text);
        *slot = text;
    }

    c.remove = copyOf(templateDelete_);
    c.remove->setHorizontalAlignment(templateDelete_->getHorizontalAlignment());
    c.remove->setTooltipText(guiText("删除"));
    for (const char* name : {"Image", "ImageHorzFormatting", "ImageVertFormatting", "BKHoverColours"})
        copyProperty(templateDelete_, c.remove, name);
    VORN::subscribeGuiEvent(c.remove, "Clicked", CEGUI::Event::Subscriber(&GUI_ProjectFile::onClick, this));
    c.card->addChild(c.remove);

    c.card->setVisible(false);
    grid_->addChild(c.card);
    cards_.push_back(c);
}

// Creates windows only; the content comes from fillCards. An empty or absent list leaves
// cardsBuilt_ false, so a later call tries again.
void GUI_ProjectFile::buildCards()
{
    if (cardsBuilt_ || !grid_)
        return;
    RecentProjectList* list = recentList();
    if (!list)
        return;
    list->load();
    if (list->entries().empty())
        return;
    cardsBuilt_ = true;
    const size_t wanted = std::min<size_t>(RecentProjectList::kMaximum, list->entries().size());
    // Existing cards are reused and cards_ never shrinks: with one card and three wanted, two are
    // added; with more cards than wanted, the loop below hides the rest.
    while (cards_.size() < wanted)
        addCard();
    for (size_t i = wanted; i < cards_.size(); ++i)
        cards_[i].card->setVisible(false);
    grid_->scrollStrip->setVisible(true);
    grid_->layoutGrid();
}

void GUI_ProjectFile::refresh()
{
    // The main window forwards every refresh (each undo, each model change); the cards and
    // their preview texture matter only while the page is shown.
    if (visible)
        fillCards();
}

void GUI_ProjectFile::fillCards()
{
    if (!grid_)
        return;
    // All cards are hidden first, so those without an entry stay hidden: five cards and three
    // entries show three.
    for (const Card& c : cards_)
        c.card->setVisible(false);
    RecentProjectList* list = recentList();
    if (list && !list->entries().empty()) {
        const std::vector<RecentProjectEntry>& entries = list->entries();
        std::vector<std::string> paths;
        paths.reserve(entries.size());
        for (const RecentProjectEntry& entry : entries)
            paths.push_back(entry.fullPath);
        std::vector<std::string> images = previewLoader ? previewLoader(paths) : std::vector<std::string>();
        // The loader may return fewer images than paths, or there may be no loader; padding to the
        // number of paths keeps images[i] valid.
        images.resize(paths.size());
        for (size_t i = 0; i < cards_.size() && i < entries.size(); ++i) {
            const Card& c = cards_[i];
            c.name->setText(guiText(entries[i].fileName));
            c.time->setText(guiText(entries[i].timeText));
            c.card->setTooltipText(guiText(entries[i].fullPath));
            c.preview->setProperty("Image", guiText(images[i]));
            c.card->setVisible(true);
        }
    }
    grid_->layoutGrid();
}

void GUI_ProjectFile::onResized(uint32_t width, uint32_t height)
{
    (void)width;
    (void)height;
    if (workPhase() == 0)
        refresh();
}

void GUI_ProjectFile::setVisible(bool show)
{
    // Only an empty model shows the page, whoever asks (a phase change, a restored panel state).
    if (show && workPhase() == 0 && modelIsEmpty()) {
        // buildCards returns early once the cards exist, so the list is loaded again separately.
        // fillCards is called directly because refresh skips a page that is not visible yet.
        buildCards();
        if (RecentProjectList* list = recentList())
            list->load();
        fillCards();
        askForThumbnailer();
        GUI_Base::setVisible(true);
    } else {
        // Runs on hiding as well, so the cards can already exist when the page is first shown.
        buildCards();
        GUI_Base::setVisible(false);
    }
}

// The stored "0" is checked before the handler lookup. Any answer but Yes stores it and ends the
// question for this user; Yes stores nothing, so the question returns if the handler is still
// found missing at the next showing.
void GUI_ProjectFile::askForThumbnailer()
{
    if (getSettingValue(currentUserName(), "ProjectThumbnail") == "0")
        return;
    if (!thumbnailerMissing || !thumbnailerMissing())
        return;
    const os::MessageBoxAnswer answer = os::showMessageBox(
        request(kRegisterQuestion, "提示", os::MessageBoxButtons::YesNo, os::MessageBoxIcon::Question));
    if (answer == os::MessageBoxAnswer::Yes) {
        if (GUI_Main* main = GUI_Main::getSingletonPtr())
            main->registerThumbnailHandler();
    } else {
        setSettingValue(currentUserName(), "ProjectThumbnail", "0");
    }
}

bool GUI_ProjectFile::openProject(const std::string& path, bool asNew)
{
    GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    // Opening replaces the open project: its unsaved changes are settled first, as on "打开".
    if (!ToolBar_Function::settleUnsavedChanges([graphics] { return graphics && graphics->saveProject(); }))
        return false;
    if (graphics) {
        // One pending open: a second click before the next frame replaces the first.
        graphics->pendingPath = path;
        graphics->pendingAction = asNew ? GraphicsSystem::kActionOpenAsNew : GraphicsSystem::kActionOpen;
        graphics->pendingFlag = true;
    }
    // A project opened as new, such as the sample, is not entered in the recent list.
    if (!asNew)
        if (RecentProjectList* list = recentList())
            list->add(path);
    return true;
}

void GUI_ProjectFile::removeEntry(size_t index)
{
    RecentProjectList* list = recentList();
    if (!list || index >= list->entries().size())
        return;
    // The index only finds the entry; the list removes by file name. Later entries then move up
    // one card: after removing the second of A, B, C, the refreshed cards show A and C.
    list->remove(list->entries()[index].fileName);
    refresh();
}

bool GUI_ProjectFile::onClick(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    // Held until the handler returns, message boxes included, so a click arriving meanwhile is
    // dropped by the test above.
    restoreUpdatingFlag scope(updating);
    const CEGUI::Window* window = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    if (!window)
        return true;

    if (window == tutorial_) {
        if (GUI_TutorialManager* guide = GUI_TutorialManager::getSingletonPtr()) {
            guide->setActive(true);
            guide->setVisible(true);
            guide->updateSteps();
        }
        return true;
    }
    if (window == sample_) {
        const std::string start = startupFolder.empty() ? fs::current_path().string() : startupFolder;
        const fs::path path = fs::path(start) / "resource" / kSampleFile;
        std::error_code ec;
        // The error_code overload reports a failed lookup as not existing instead of throwing.
        if (!fs::exists(path, ec)) {
            os::showMessageBox(request(kSampleMissing, "错误", os::MessageBoxButtons::Ok, os::MessageBoxIcon::Error));
            return true;
        }
        openProject(path.generic_string(), true);
        return true;
    }

    RecentProjectList* list = recentList();
    for (size_t i = 0; i < cards_.size(); ++i) {
        const Card& c = cards_[i];
        if (window != c.card && window != c.remove)
            continue;
        // The list can be shorter than cards_, so the index is checked again before it is used.
        if (!list || i >= list->entries().size())
            return true;
        if (window == c.remove) {
            removeEntry(i);
            return true;
        }
        // A copy, not a reference: openProject adds the path to the same list, which may move or
        // replace the entry it came from.
        const std::string path = list->entries()[i].fullPath;
        std::error_code ec;
        // A folder named like a project is no project to open: refused as a missing file.
        if (fs::is_regular_file(path, ec)) {
            openProject(path);
            return true;
        }
        const os::MessageBoxAnswer answer =
            os::showMessageBox(request(kEntryGone, "错误", os::MessageBoxButtons::YesNo, os::MessageBoxIcon::Error));
        if (answer == os::MessageBoxAnswer::Yes)
            removeEntry(i);
        else
            refresh();
        return true;
    }
    return true;
}

}  // namespace zel
