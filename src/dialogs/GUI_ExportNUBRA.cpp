#include "dialogs/GUI_ExportNUBRA.h"

#include <algorithm>
#include <exception>

#include <CEGUI/CEGUI.h>

#include "app/GraphicsSystem.h"
#include "catalogue/ComponentNumbering.h"
#include "dialogs/GUI_Export.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/EngineNames.h"
#include "model/ObjectManager.h"
#include "online/HttpJsonClient.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/WindowSwitches.h"

namespace zel {

namespace {

constexpr uint32_t kSlabPanelFlag = 0x100000;

CEGUI::String ceguiText(const std::string& utf8)
{
    return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(utf8.c_str()));
}

void setMasked(CEGUI::Window* window, bool masked)
{
    if (auto* box = dynamic_cast<CEGUI::Editbox*>(window))
        box->setTextMasked(masked);
}

// The buttons that start a request.
constexpr const char* kActionButtons[] = {"ExportBtn", "BindAccount/ButtonText", "ChooseProject/ButtonText"};

}  // namespace

void PlatformJob::report(float done)
{
    if (!task || !(done > reported))
        return;
    task->addProgress(done - reported, std::string());
    reported = done;
}

GUI_ExportNUBRA::GUI_ExportNUBRA()
{
    caption = kTitle;
    windowTitle = kTitle;
    endpoint = [] {
        OnlineEndpoint e;
        if (GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr())
            e.context = graphics->ioContext;
        e.host = connectionAddress;
        e.port = connectionPort;
        return e;
    };
    holeOptions = [] {
        SpuHoleOptions holes;
        if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->exportDialog) {
            holes.includeHoles = main->exportDialog->areaVolumeIncludeHole();
            holes.largeHolesOnly = main->exportDialog->volumeExceptHole300();
        }
        return holes;
    };
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "TabLayer");
    if (!root)
        return;
    for (const char* path : {"ExportBtn", "BindAccount/ButtonText", "ChooseProject/ButtonText", "CancelBtn"})
        if (CEGUI::Window* button = window(path))
            button->subscribeEvent(CEGUI::PushButton::EventClicked,
                                   CEGUI::Event::Subscriber(&GUI_ExportNUBRA::onButtonClicked, this));
    if (CEGUI::Window* box = window("BindAccount/Editbox_psw"))
        box->subscribeEvent(CEGUI::Window::EventTextChanged,
                            CEGUI::Event::Subscriber(&GUI_ExportNUBRA::onPasswordChanged, this));
    setShown(window("ChooseProject"), false);
    GUI_Base::setVisible(false);
}

GUI_ExportNUBRA::~GUI_ExportNUBRA()
{
    // A request still running ends by itself; its reply finds no dialog.
    if (job_) {
        job_->cancelled.store(true);
        job_->dialog = nullptr;
    }
    destroyDialogRoot(*this);
}

CEGUI::Window* GUI_ExportNUBRA::window(const char* path) const
{
    CEGUI::Window* root = rootWindow();
    return root && root->isChild(path) ? root->getChild(path) : nullptr;
}

std::string GUI_ExportNUBRA::text(const char* path) const
{
    CEGUI::Window* w = window(path);
    return w ? std::string(w->getText().c_str()) : std::string();
}

void GUI_ExportNUBRA::setText(const char* path, const std::string& value)
{
    if (CEGUI::Window* w = window(path))
        w->setText(ceguiText(value));
}

void GUI_ExportNUBRA::setVisible(bool show)
{
    if (updating)
        return;
    restoreUpdatingFlag scope(updating);
    GUI_Base::setVisible(show);
    if (show) {
        bound = !boundCompanyId().empty();
        refreshBindingView();
    }
}

void GUI_ExportNUBRA::refreshBindingView()
{
    restoreUpdatingFlag scope(updating);
    if (bound) {
        setEnabled(window("BindAccount/ButtonText"), false);
        setShown(window("ChooseProject"), true);
        setShown(window("BindAccount2"), true);
        setShown(window("BuildingNum"), true);
        setShown(window("LabelMulti"), false);
        setShown(window("BindAccount"), false);
        setText("BindAccount2/Editbox", boundCompanyId());
    } else {
        setEnabled(window("BindAccount/ButtonText"), true);
        setShown(window("ChooseProject"), false);
        setText("BindAccount/LabelMulti2", kNotBound);
        setText("LabelMulti", kBindHint);
        setShown(window("LabelMulti"), true);
        setEnabled(window("ExportBtn"), false);
        setEnabled(window("BuildingNum/Editbox"), false);
        setShown(window("BindAccount2"), false);
        setShown(window("BuildingNum"), false);
        setShown(window("BindAccount"), true);
    }
    setText("ChooseProject/LabelMulti2", kSearchHint);
    if (projectKeyword.empty()) {
        setEnabled(window("ExportBtn"), false);
        setEnabled(window("BuildingNum/Editbox"), false);
    }
    // The program's narrow text is UTF-8: the keyword goes back into the box unchanged.
    setText("ChooseProject/Editbox", ansiToUtf8(projectKeyword));
}

void GUI_ExportNUBRA::resetBinding()
{
    restoreUpdatingFlag scope(updating);
    bound = false;
    for (const char* path : {"BindAccount/Editbox_uname", "BindAccount/Editbox_psw", "BindAccount/Editbox",
                             "BindAccount/Editbox2"}) {
        setText(path, "");
        if (auto* box = dynamic_cast<CEGUI::Editbox*>(window(path)))
            box->setReadOnly(false);
    }
    setMasked(window("BindAccount/Editbox_psw"), false);
    setText("LabelMulti", "未获取到凭证信息，可能companyId不正确");
    setShown(window("LabelMulti"), true);
    setShown(window("BindAccount2"), false);
    setShown(window("BindAccount"), true);
}

bool GUI_ExportNUBRA::onButtonClicked(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    CEGUI::Window* button = event ? event->window : nullptr;
    if (!button)
        return true;
    if (button == window("CancelBtn")) {
        cancelRequest();
        return true;
    }
    if (requestRunning())
        return true;
    if (button == window("ExportBtn"))
        uploadComponentList();
    else if (button == window("BindAccount/ButtonText"))
        bindAccount();
    else if (button == window("ChooseProject/ButtonText"))
        searchProject();
    return true;
}

bool GUI_ExportNUBRA::onPasswordChanged(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    CEGUI::Window* box = window("BindAccount/Editbox_psw");
    if (!event || event->window != box)
        return true;
    setMasked(box, !box->getText().empty());
    return true;
}

void GUI_ExportNUBRA::showBindResult(int code)
{
    switch (code) {
    case kBindDone:
        setText("BindAccount/LabelMulti2", "绑定成功");
        bound = true;
        refreshBindingView();
        break;
    case kBindWrongAccount: setText("BindAccount/LabelMulti2", "账号密码不正确"); break;
    case kBindIdsDiffer: setText("BindAccount/LabelMulti2", "输入的companyId不一致"); break;
    case kBindNoCompanyId: setText("BindAccount/LabelMulti2", "请输入companyId"); break;
    case kBindMalformed: setText("BindAccount/LabelMulti2", "服务器异常"); break;
    default: setText("BindAccount/LabelMulti2", kNotBound); break;
    }
}

void GUI_ExportNUBRA::showUploadResult(int code)
{
    switch (code) {
    case kTicketRefused: setText("LabelMulti", "未知错误"); break;
    case kTicketNoConnection: setText("LabelMulti", "连接失败（可能是权限不足）"); break;
    case kTicketEmpty: setText("LabelMulti", "ticket发生改变"); break;
    case kTicketMalformed: setText("LabelMulti", "服务器异常"); break;
    case kUploadFailed: setText("LabelMulti", uploadFailure); break;
    case kUploadDone: setText("LabelMulti", "导出成功"); break;
    default: break;
    }
    setShown(window("LabelMulti"), true);
}

// ---- requests on a worker ------------------------------------------------------------------------

void GUI_ExportNUBRA::runRequest(const char* label, const char* workingText, RequestWork work)
{
    auto job = std::make_shared<PlatformJob>();
    ThreadPool* pool = ThreadPool::getSingletonPtr();
    const PlatformPost used = post ? post : defaultPlatformPost(&job->cancelled);
    // The reply comes back through this thread's message system; without a pool or one, the
    // request runs here.
    if (!pool || !currentThreadMessageSystem()) {
        if (ReplyStep reply = work(*job, used))
            reply(*this);
        return;
    }
    job->dialog = this;
    job_ = job;
    jobLabel_ = label;
    heldButtons_.clear();
    for (const char* path : kActionButtons)
        if (CEGUI::Window* button = window(path)) {
            heldButtons_.emplace_back(button, !button->isDisabled());
            button->setEnabled(false);
        }
    setText(label, workingText);
    setShown(window(label), true);
    setProgress(0.0f);
    setShown(window("Progress"), true);
    setShown(window("CancelBtn"), true);
    // The reply step made on the worker reaches the application thread with the completion.
    auto reply = std::make_shared<ReplyStep>();
    const bool queued = pool->submitTask(
        [job, used, reply, label, work = std::move(work)](ThreadTaskBase* task) {
            job->task = task;
            try {
                *reply = work(*job, used);
            } catch (const std::exception&) {
                // Nothing escapes a task: the dialog says the request failed.
                *reply = [label](GUI_ExportNUBRA& dialog) { dialog.setText(label, "请求失败"); };
            }
            job->task = nullptr;
            return 0;
        },
        [job](ThreadTaskBase*, float fraction, const std::string&) {
            if (job->dialog)
                job->dialog->setProgress(fraction);
        },
        [job, reply](ThreadTaskBase*, int cancelled, int) {
            if (job->dialog)
                job->dialog->finishRequest(job, cancelled ? ReplyStep() : *reply);
        });
    if (!queued) {
        job_.reset();
        job->dialog = nullptr;
        releaseButtons();
        setText(label, "请求未能开始（内存不足）");
    }
}

void GUI_ExportNUBRA::finishRequest(const std::shared_ptr<PlatformJob>& job, const ReplyStep& reply)
{
    if (job != job_)
        return;
    job_.reset();
    job->dialog = nullptr;
    releaseButtons();
    restoreUpdatingFlag scope(updating);
    if (reply)
        reply(*this);
}

void GUI_ExportNUBRA::cancelRequest()
{
    if (!job_)
        return;
    job_->cancelled.store(true);
    job_->dialog = nullptr;
    job_.reset();
    releaseButtons();
    if (jobLabel_)
        setText(jobLabel_, kCancelled);
}

void GUI_ExportNUBRA::setProgress(float fraction)
{
    if (auto* bar = dynamic_cast<CEGUI::ProgressBar*>(window("Progress")))
        bar->setProgress(std::clamp(fraction, 0.0f, 1.0f));
}

void GUI_ExportNUBRA::releaseButtons()
{
    for (const auto& [button, wasEnabled] : heldButtons_)
        button->setEnabled(wasEnabled);
    heldButtons_.clear();
    setShown(window("Progress"), false);
    setShown(window("CancelBtn"), false);
}

void GUI_ExportNUBRA::bindAccount()
{
    BindInput input;
    input.userName = text("BindAccount/Editbox_uname");
    input.password = text("BindAccount/Editbox_psw");
    input.companyId = text("BindAccount/Editbox");
    input.companyIdAgain = text("BindAccount/Editbox2");
    // What the user typed is judged here, before anything goes out.
    if (const int refusal = bindInputRefusal(input)) {
        showBindResult(refusal);
        return;
    }
    const OnlineEndpoint where = endpoint ? endpoint() : OnlineEndpoint{};
    runRequest("BindAccount/LabelMulti2", kBinding,
               [where, companyId = input.companyId](PlatformJob&, const PlatformPost&) -> ReplyStep {
                   std::string bound;
                   const int result = exchangePlatformBinding(where, companyId, bound);
                   return [result, bound](GUI_ExportNUBRA& dialog) {
                       if (result == kBindDone)
                           setBoundCompanyId(bound);
                       dialog.showBindResult(result);
                   };
               });
}

void GUI_ExportNUBRA::searchProject()
{
    projectKeyword = utf8ToAnsi(text("ChooseProject/Editbox"));
    const OnlineEndpoint where = endpoint ? endpoint() : OnlineEndpoint{};
    const std::string base = platformBaseAddress();
    runRequest("ChooseProject/LabelMulti2", kSearching,
               [where, base, keyword = projectKeyword](PlatformJob& job, const PlatformPost& send) -> ReplyStep {
                   std::string ticket;
                   const int ticketResult = fetchPlatformTicket(where, ticket);
                   job.report(0.5f);
                   std::string id, failure;
                   std::map<std::string, std::string> reply;
                   const bool found = findPlatformProject(base, ticket, keyword, id, reply, send, &failure);
                   return [ticketResult, found, id, failure](GUI_ExportNUBRA& dialog) {
                       if (ticketResult == kTicketEmpty)
                           dialog.resetBinding();
                       if (found)
                           dialog.projectId = id;
                       dialog.searchFailure = failure;
                       dialog.setText("ChooseProject/LabelMulti2",
                                      found ? "查找成功" : failure.empty() ? "未找到项目" : failure);
                       setEnabled(dialog.window("ExportBtn"), found);
                       setEnabled(dialog.window("BuildingNum/Editbox"), found);
                   };
               });
}

void GUI_ExportNUBRA::uploadComponentList()
{
    // The records are made from the model here; the worker only posts them.
    std::vector<FloorLayer*> floors;
    std::vector<int32_t> floorIds;
    if (ObjectManager* objects = ObjectManager::getSingletonPtr())
        for (const auto& f : objects->currentBuilding().floors)
            if (auto* floor = dynamic_cast<FloorLayer*>(f.get()); floor && !floor->isRemoved()) {
                floors.push_back(floor);
                floorIds.push_back(floor->floorId);
            }
    SpuUploadOptions options;
    options.projectId = projectId;
    options.building = utf8ToAnsi(text("BuildingNum/Editbox"));
    options.grouped = isToggleSelected(window("BuildingNum/Checkbox"));
    options.batchSize = batchSize;
    if (holeOptions)
        options.holes = holeOptions();
    int prepared = kUploadNoFloors;
    std::vector<SpuBatch> batches;
    if (!floors.empty()) {
        ComponentNumbering numbering;
        numbering.collectComponents(floorIds, kSlabPanelFlag, false);
        batches = prepareSlabComponentBatches(numbering, floors, options, prepared);
    }
    const OnlineEndpoint where = endpoint ? endpoint() : OnlineEndpoint{};
    const std::string base = platformBaseAddress();
    runRequest("LabelMulti", kUploading,
               [where, base, prepared, batches = std::move(batches)](PlatformJob& job,
                                                                     const PlatformPost& send) -> ReplyStep {
                   std::string ticket;
                   const int ticketResult = fetchPlatformTicket(where, ticket);
                   int result = ticketResult;
                   SpuUploadReport report;
                   if (ticketResult == kTicketReceived) {
                       job.report(0.1f);
                       result = prepared != kUploadDone
                                    ? prepared
                                    : postSlabComponentBatches(batches, platformUrl(base, kAddSpusPath, ticket), report,
                                                               send, [&job](int taken, int total) {
                                                                   job.report(0.1f + 0.9f * float(taken) / float(total));
                                                               });
                   }
                   return [ticketResult, result, report](GUI_ExportNUBRA& dialog) {
                       if (ticketResult == kTicketEmpty)
                           dialog.resetBinding();
                       dialog.uploadFailure = result == kUploadFailed ? uploadFailureText(report) : std::string();
                       dialog.showUploadResult(result);
                   };
               });
}

}  // namespace zel
