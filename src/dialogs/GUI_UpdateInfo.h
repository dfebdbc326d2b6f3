// The update information dialog ("UpdateInfo.layout"): the release history, newest first, and
// the notices page by page, with the two buttons that start an update to the newest or to the
// stable release; and the small progress window of a running update download.
#pragma once

#include <memory>
#include <string>

#include "online/UpdateDownload.h"
#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class Widget_AutoScroll;

// The progress of an update download in a window of its own.
class GUI_UpdateProgress : public GUI_Base {
public:
    static constexpr const char* kLayout = "UpdateProgress.layout";
    static constexpr const char* kFailedText = "[colour='FF800000']更新失败， 请重试";
    GUI_UpdateProgress();
    ~GUI_UpdateProgress() override;
    void setProgress(float fraction);
    void setStatus(const std::string& text);
    std::string statusText() const;
    float progress() const;

private:
    CEGUI::Window* bar_ = nullptr;
    CEGUI::Window* status_ = nullptr;
};

class GUI_UpdateInfo : public GUI_Base {
public:
    static constexpr const char* kLayout = "UpdateInfo.layout";
    // Builds the hidden dialog from its layout when the GUI is up (no windows without it).
    GUI_UpdateInfo();
    ~GUI_UpdateInfo() override;

    // Showing selects the view's toggle, goes to the newest entry of both lists and fills the
    // texts and buttons.
    void setVisible(bool show) override;
    void showUpdateList();
    void refreshUpdateButtons();

    // Shows the progress window, hides the dialog and downloads the updater and the package of
    // the target on a worker; the hand-off follows on the application thread.
    void startUpdate(UpdateTarget target);

    // The shown texts (for the tests and the window title).
    std::string headingText() const;
    std::string bodyText() const;
    std::string pageText() const;
    int noticeIndex() const { return noticeIndex_; }
    GUI_UpdateProgress* progressWindow() const { return progress_.get(); }

    bool onToggle(const CEGUI::EventArgs& args);
    bool onButton(const CEGUI::EventArgs& args);

private:
    void onDownloadFinished(bool failed, const UpdateFiles& files);
    bool ask(const char* text) const;

    CEGUI::Window* title_ = nullptr;
    CEGUI::Window* textParent_ = nullptr;
    CEGUI::Window* label_ = nullptr;
    CEGUI::Window* pageCount_ = nullptr;
    CEGUI::Window* releases_ = nullptr;
    CEGUI::Window* notices_ = nullptr;
    CEGUI::Window* previous_ = nullptr;
    CEGUI::Window* next_ = nullptr;
    CEGUI::Window* toNewest_ = nullptr;
    CEGUI::Window* toStable_ = nullptr;
    std::unique_ptr<Widget_AutoScroll> scroll_;
    std::unique_ptr<GUI_UpdateProgress> progress_;
    int noticeIndex_ = 0;
    int releaseIndex_ = 0;
    bool downgrade_ = false;
};

}  // namespace zel
