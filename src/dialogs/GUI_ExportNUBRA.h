// The production platform dialog ("ExportNubra.layout", titled "导出物料表"): binds the signed-in
// account to a platform company (the company id typed twice, fixed once bound), finds the
// platform project by name or number and uploads the slab panels' component list of every floor
// of the current building, with an optional building number. It shows every outcome in its own
// labels and writes nothing to the console. Each request runs on a worker while the dialog shows
// its progress bar and a cancel button; the window answers meanwhile, and the reply is applied
// on the application thread when the request ends (never after a cancel).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "production/PlatformRequests.h"
#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class GUI_ExportNUBRA;
class ThreadTaskBase;

// One request of the dialog as its worker and the application thread share it.
struct PlatformJob {
    // Set by the cancel button (application thread), read by the worker's posts.
    std::atomic<bool> cancelled{false};
    // The dialog the reply goes to; cleared by a cancel and by the dialog's end (application
    // thread only).
    GUI_ExportNUBRA* dialog = nullptr;
    // The worker's task while it runs (worker only): report() moves the dialog's bar.
    ThreadTaskBase* task = nullptr;
    float reported = 0.0f;
    // The share of the whole request done, 0..1 (worker).
    void report(float done);
};

class GUI_ExportNUBRA : public GUI_Base {
public:
    static constexpr const char* kLayout = "ExportNubra.layout";
    static constexpr const char* kTitle = "导出物料表";
    static constexpr const char* kBindHint = "companyId一经绑定不可修改，请确认后绑定";
    static constexpr const char* kNotBound = "尚未绑定companyId";
    static constexpr const char* kSearchHint = "请输入项目名称或者项目编号";
    static constexpr const char* kCancelled = "已取消";
    static constexpr const char* kBinding = "正在绑定……";
    static constexpr const char* kSearching = "正在查找项目……";
    static constexpr const char* kUploading = "正在上传构件清单……";

    // Builds the hidden dialog (no windows without a GUI).
    GUI_ExportNUBRA();
    ~GUI_ExportNUBRA() override;

    void setVisible(bool show) override;

    // The bound or the unbound view.
    void refreshBindingView();
    // The unbound view after the server gave no ticket; the account keeps its bound id.
    void resetBinding();
    bool onButtonClicked(const CEGUI::EventArgs& args);
    bool onPasswordChanged(const CEGUI::EventArgs& args);
    void showBindResult(int code);
    void showUploadResult(int code);

    // ---- requests ------------------------------------------------------------------------------
    // Each gathers what it needs on the application thread and runs its exchanges and posts on a
    // worker (on this thread when no worker pool runs); one request at a time.
    void bindAccount();
    void searchProject();
    void uploadComponentList();
    // True while a request runs.
    bool requestRunning() const { return job_ != nullptr; }
    // Lets the running request go: its label says so at once, the buttons are back, and its
    // reply is never applied; its posts end within about a second.
    void cancelRequest();

    // ---- windows (null without a GUI) ----------------------------------------------------------
    CEGUI::Window* window(const char* path) const;
    std::string text(const char* path) const;
    void setText(const char* path, const std::string& value);

    int batchSize = kSpuBatchSize;
    std::string projectId;
    std::string projectKeyword;
    bool bound = false;
    // The text of the last failed upload (shown by showUploadResult).
    std::string uploadFailure;
    std::string searchFailure;  // why the last project search failed, when not for no such project

    // Where the requests go (tests point them at stand-ins): the online server, the platform's
    // posts (empty: postJson, ended by the cancel button), and the hole options the upload's
    // volumes and weights use.
    std::function<OnlineEndpoint()> endpoint;
    PlatformPost post;
    std::function<SpuHoleOptions()> holeOptions;

private:
    // What a request's worker hands back: run on the application thread with the dialog.
    using ReplyStep = std::function<void(GUI_ExportNUBRA&)>;
    using RequestWork = std::function<ReplyStep(PlatformJob&, const PlatformPost&)>;
    // Shows workingText in the label, the bar and the cancel button, holds the action buttons and
    // runs work on a worker; its reply step runs when it ends.
    void runRequest(const char* label, const char* workingText, RequestWork work);
    void finishRequest(const std::shared_ptr<PlatformJob>& job, const ReplyStep& reply);
    void setProgress(float fraction);
    void releaseButtons();

    std::shared_ptr<PlatformJob> job_;
    const char* jobLabel_ = nullptr;
    // The action buttons held while a request runs, with whether they were enabled.
    std::vector<std::pair<CEGUI::Window*, bool>> heldButtons_;
};

}  // namespace zel
