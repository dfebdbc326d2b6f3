/*
 * Shows the stored update information as text and carries an update from the button click to the
 * request to close the program. Both window classes keep raw pointers into their layouts, and the
 * local text and toggle helpers accept null, so the objects can exist without a GUI. Showing the
 * dialog sets the view toggle first and then fills texts and buttons from the shared
 * `updateInformation()` record; the toggles and page buttons lead back to `showUpdateList`. A
 * confirmed update runs on a pool worker, reports to the progress window and ends in
 * `onDownloadFinished`, which hands the files over.
 */
#include "dialogs/GUI_UpdateInfo.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>

#include "app/AppWindow.h"
#include "app/GraphicsSystem.h"
#include "foundation/EngineNames.h"
#include "foundation/LogBase.h"
#include "foundation/StartupFolder.h"
#include "online/UpdateInformation.h"
#include "os/MessageBox.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"
#include "ui/DialogScopes.h"
#include "ui/LinkText.h"
#include "ui/Widget_AutoScroll.h"
#include "ui/WindowSwitches.h"

namespace zel {

namespace {

constexpr const char* kUpdateQuestion = "升级过程将退出软件，请确保当前项目已经保存，是否继续？";
// Asked as a second question, and only for the stable target while `downgrade_` is set.
constexpr const char* kDowngradeQuestion = "降低版本有可能导致高版本的项目文件在低版本无法打开，是否继续？";

// Shared by both destructors. The root is detached before it is destroyed, and the pointer is
// cleared because the `GUI_Base` destructor still runs afterwards and must not find a dangling
// window. Without a window manager there is nothing left to destroy.
void destroyUpdateRoot(GUI_Base& dialog)
{
    if (CEGUI::Window* root = dialog.rootWindow(); root && CEGUI::WindowManager::getSingletonPtr()) {
        dialog.detach();
        CEGUI::WindowManager::getSingleton().destroyWindow(root);
        dialog.setRootWindow(nullptr);
    }
}

// False for null and for a window that is no toggle, since the cast gives null in both cases.
bool isSelected(CEGUI::Window* window)
{
    auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(window);
    return toggle && toggle->isSelected();
}

void select(CEGUI::Window* window, bool on)
{
    if (auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(window))
        toggle->setSelected(on);
}

void setText(CEGUI::Window* window, const std::string& text)
{
    // The cast picks CEGUI's UTF-8 conversion; from a plain char pointer each byte would become a
    // character of its own and the Chinese texts would be garbled.
    if (window)
        window->setText(reinterpret_cast<const CEGUI::utf8*>(text.c_str()));
}

std::string textOf(const CEGUI::Window* window)
{
    return window ? std::string(window->getText().c_str()) : std::string();
}

}  // namespace

// ---- progress window ---------------------------------------------------------------------------

GUI_UpdateProgress::GUI_UpdateProgress()
{
    caption = "更新";
    windowTitle = "更新";
    CEGUI::Window* root = loadDialogLayoutRoot(kLayout, "UpdateProgress");
    // Without a layout `bar_` and `status_` stay null: the setters then do nothing, `progress()`
    // gives 0 and `statusText()` is empty.
    if (!root)
        return;
    // Only the pixel part of the layout's size counts; a relative part would be dropped, so a
    // width of {0.5, 40} gives 40.
    width = uint32_t(root->getWidth().d_offset);
    height = uint32_t(root->getHeight().d_offset);
    setRootWindow(root);
    bar_ = root->getChild("bar");
    status_ = root->getChild("status");
}

GUI_UpdateProgress::~GUI_UpdateProgress()
{
    destroyUpdateRoot(*this);
}

void GUI_UpdateProgress::setProgress(float fraction)
{
    // Values outside 0 to 1 are clamped, so a step sum that rounds to 1.02 shows as a full bar.
    if (auto* bar = dynamic_cast<CEGUI::ProgressBar*>(bar_))
        bar->setProgress(std::clamp(fraction, 0.0f, 1.0f));
}

float GUI_UpdateProgress::progress() const
{
    auto* bar = dynamic_cast<CEGUI::ProgressBar*>(bar_);
    return bar ? bar->getProgress() : 0.0f;
}

void GUI_UpdateProgress::setStatus(const std::string& text)
{
    setText(status_, text);
}

std::string GUI_UpdateProgress::statusText() const
{
    return textOf(status_);
}

// ---- update information dialog -------------------------------------------------------------------

GUI_UpdateInfo::GUI_UpdateInfo()
{
    caption = "更新信息";
    windowTitle = "更新信息";
    // Made before the layout is loaded, so a dialog without windows still has its progress object.
    progress_ = std::make_unique<GUI_UpdateProgress>();
    CEGUI::Window* root = loadDialogLayoutRoot(kLayout, "UpdateInfo");
    if (!root)
        return;
    width = uint32_t(root->getWidth().d_offset);
    height = uint32_t(root->getHeight().d_offset);
    setRootWindow(root);
    // `getChild` throws for an unknown name, so a layout that lacks one of these windows fails
    // here and not at the first use.
    title_ = root->getChild("title");
    CEGUI::Window* frame = root->getChild("textFrame");
    textParent_ = frame->getChild("mTextParent");
    label_ = textParent_->getChild("LabelMulti");
    pageCount_ = root->getChild("pagecount");
    releases_ = root->getChild("mMessageType_0");
    notices_ = root->getChild("mMessageType_1");
    previous_ = root->getChild("previewMessage");
    next_ = root->getChild("nextMessage");
    toNewest_ = root->getChild("mUpdateToNewest");
    toStable_ = root->getChild("mUpdateToStatic");
    // The text scrolls inside its frame.
    scroll_ = std::make_unique<Widget_AutoScroll>();
    // The text holder moves from the frame into the scroll widget, which takes its place in the
    // frame. `label_` stays valid, as it remains a child of the holder.
    frame->removeChild(textParent_);
    scroll_->attachTo(frame);
    scroll_->addChild(textParent_);
    for (CEGUI::Window* toggle : {releases_, notices_})
        toggle->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                               CEGUI::Event::Subscriber(&GUI_UpdateInfo::onToggle, this));
    for (CEGUI::Window* button : {previous_, next_, toNewest_, toStable_})
        button->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&GUI_UpdateInfo::onButton, this));
}

GUI_UpdateInfo::~GUI_UpdateInfo()
{
    // Teardown goes from the inside out: the text holder leaves the scroll widget, the widget goes
    // while the frame it is attached to still exists, and the root goes last.
    if (scroll_ && textParent_)
        scroll_->removeChild(textParent_);
    scroll_.reset();
    progress_.reset();
    destroyUpdateRoot(*this);
}

void GUI_UpdateInfo::setVisible(bool show)
{
    GUI_Base::setVisible(show);
    if (!show)
        return;
    const UpdateInformation& info = updateInformation();
    {
        // Selecting the toggle raises its change event. The scope keeps `updating` set meanwhile,
        // so `onToggle` returns at once and the list is not filled before the indices below are
        // set.
        restoreUpdatingFlag scope(updating);
        select(info.releaseView ? releases_ : notices_, true);
    }
    // The last element is the one shown first: 5 notices give index 4. An empty list gives -1,
    // which is not used because `showUpdateList` returns before it reads the index.
    noticeIndex_ = int(info.notices.size()) - 1;
    releaseIndex_ = int(info.releases.size()) - 1;
    showUpdateList();
    refreshUpdateButtons();
}

void GUI_UpdateInfo::showUpdateList()
{
    const UpdateInformation& info = updateInformation();
    const bool releaseView = isSelected(releases_);
    const auto& list = releaseView ? info.releases : info.notices;
    int& index = releaseView ? releaseIndex_ : noticeIndex_;
    // Must come before the clamp, whose upper bound would be -1 for an empty list, below its lower
    // bound. The texts shown before stay as they are.
    if (list.empty())
        return;
    // Corrects the unchecked step made in `onButton`: with 5 notices, going on from index 4 gives
    // 5, which comes back to 4. `index` is a reference, so the corrected value is stored.
    index = std::clamp(index, 0, int(list.size()) - 1);
    // The release view puts its whole history on one page, so both page buttons are off there; in
    // the notice view each goes off at its own end of the list.
    setEnabled(previous_, !releaseView && index > 0);
    setEnabled(next_, !releaseView && index < int(list.size()) - 1);
    std::string heading, body;
    if (releaseView) {
        heading = "升级记录列表";
        body = releaseListText(info);
        setText(pageCount_, "1/1");
    } else {
        const UpdateRecord& notice = list[size_t(index)];
        heading = noticeHeading(notice);
        body = noticeBody(notice);
        setText(pageCount_, std::to_string(index + 1) + "/" + std::to_string(list.size()));
    }
    if (label_) {
        CEGUI::String text(reinterpret_cast<const CEGUI::utf8*>(body.c_str()));
        // Runs on the CEGUI string before the label receives it, as the call may rewrite the text
        // in place.
        formatLinkText(label_, text);
        label_->setText(text);
        // Measured after the new text is set. The 20 pixels are added on both axes, so a label of
        // 300 by 480 gives a holder of 320 by 500.
        if (textParent_)
            textParent_->setSize(CEGUI::USize(CEGUI::UDim(0, label_->getPixelSize().d_width + 20),
                                              CEGUI::UDim(0, label_->getPixelSize().d_height + 20)));
    }
    if (scroll_) {
        // A new text starts at the top; the children are laid out afterwards, with the holder's
        // new size.
        scroll_->applyScrollPosition(0.0f);
        scroll_->layoutChildren();
    }
    setText(title_, heading);
}

void GUI_UpdateInfo::refreshUpdateButtons()
{
    const UpdateButtons buttons = updateButtons(updateInformation());
    setEnabled(toNewest_, buttons.newestEnabled);
    setText(toNewest_, buttons.newestText);
    setEnabled(toStable_, buttons.stableEnabled);
    setText(toStable_, buttons.stableText);
    // Kept for `onButton`, so the second question matches the button text shown and not a later
    // state of the record.
    downgrade_ = buttons.downgrade;
}

std::string GUI_UpdateInfo::headingText() const { return textOf(title_); }
std::string GUI_UpdateInfo::bodyText() const { return textOf(label_); }
std::string GUI_UpdateInfo::pageText() const { return textOf(pageCount_); }

bool GUI_UpdateInfo::onToggle(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    const auto& window = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    // A change of view raises the event for the toggle that goes off as well; only the one now
    // selected refills the list.
    if (!isSelected(window))
        return true;
    // Written back to the shared record, so the next showing opens in the same view.
    updateInformation().releaseView = isSelected(releases_);
    showUpdateList();
    return true;
}

bool GUI_UpdateInfo::ask(const char* text) const
{
    return os::showMessageBox({text, "警告", os::MessageBoxButtons::OkCancel, os::MessageBoxIcon::Warning}) ==
           os::MessageBoxAnswer::Ok;
}

bool GUI_UpdateInfo::onButton(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    const CEGUI::Window* button = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    const bool releaseView = isSelected(releases_);
    if (button == previous_ || button == next_) {
        int& index = releaseView ? releaseIndex_ : noticeIndex_;
        index += button == next_ ? 1 : -1;
        showUpdateList();
    } else if (button == toNewest_) {
        if (ask(kUpdateQuestion))
            startUpdate(UpdateTarget::Newest);
    } else if (button == toStable_) {
        // The order matters: a refused first question skips the second, and a stable target that
        // is no downgrade needs only the first.
        if (ask(kUpdateQuestion) && (!downgrade_ || ask(kDowngradeQuestion)))
            startUpdate(UpdateTarget::Stable);
    }
    return true;
}

void GUI_UpdateInfo::startUpdate(UpdateTarget target)
{
    if (progress_) {
        progress_->setProgress(0.0f);
        progress_->setStatus("正在下载更新……");
        progress_->setVisible(true);
    }
    setVisible(false);
    ThreadPool* pool = ThreadPool::getSingletonPtr();
    GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    // Without a pool, graphics system or io context no task can run, so the failure is reported at
    // once through the same path as a failed download.
    if (!pool || !graphics || !graphics->ioContext) {
        onDownloadFinished(true, {});
        return;
    }
    // Shared by the worker, which fills it, and the finish callback, which reads it; the last of
    // the two to go frees it.
    auto files = std::make_shared<UpdateFiles>();
    boost::asio::io_context* context = graphics->ioContext;
    // Copied before the task is submitted, so the worker does not read the global address strings
    // while they may change.
    const std::string host = connectionAddress, port = connectionPort;
    pool->submitTask(
        [context, host, port, target, files](ThreadTaskBase* task) {
            return downloadUpdate(*context, host, port, target,
                                  [task](float step) { task->addProgress(step, std::string()); }, *files);
        },
        [this](ThreadTaskBase*, float fraction, const std::string&) {
            if (progress_)
                progress_->setProgress(fraction);
        },
        [this, files](ThreadTaskBase*, int cancelled, int result) {
            // Either a cancelled task or a result other than 0 counts as failed; then the files
            // are not looked at.
            onDownloadFinished(cancelled != 0 || result != 0, *files);
        });
}

void GUI_UpdateInfo::onDownloadFinished(bool failed, const UpdateFiles& files)
{
    if (failed) {
        if (progress_)
            progress_->setStatus(GUI_UpdateProgress::kFailedText);
        return;
    }
    if (progress_)
        progress_->setProgress(1.0f);
    std::string why;
    const UpdateHandOffResult result = handOverUpdate(files, startupFolder, &why);
    switch (result) {
    case UpdateHandOffResult::NoPackage:
        break;
    case UpdateHandOffResult::Refused:
    case UpdateHandOffResult::CopyFailed:
        if (progress_)
            progress_->setStatus(GUI_UpdateProgress::kFailedText);
        consolePrint("更新失败：" + why, kConsoleError);
        break;
    case UpdateHandOffResult::Started:
        // The hand-over has started, so the program must now end, as the first question announced.
        // The main window is asked to close when there is one; otherwise the quit request goes out
        // directly.
        if (AppWindow* window = AppWindow::getSingletonPtr())
            window->requestClose();
        else
            requestQuit();
        break;
    }
}

}  // namespace zel
