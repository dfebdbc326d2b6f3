#include "dialogs/GUI_ExportNUBRA.h"

#include <CEGUI/CEGUI.h>

#include "app/GraphicsSystem.h"
#include "catalogue/ComponentNumbering.h"
#include "dialogs/GUI_Export.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/EngineNames.h"
#include "model/ObjectManager.h"
#include "online/HttpJsonClient.h"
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

}  // namespace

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
    for (const char* path : {"ExportBtn", "BindAccount/ButtonText", "ChooseProject/ButtonText"})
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
    if (button == window("ExportBtn")) {
        std::string ticket;
        const int result = requestTicket(ticket);
        showUploadResult(result == kTicketReceived ? uploadComponentList(ticket) : result);
    } else if (button == window("BindAccount/ButtonText")) {
        showBindResult(bindAccount());
    } else if (button == window("ChooseProject/ButtonText")) {
        searchProject();
    }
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

int GUI_ExportNUBRA::requestTicket(std::string& ticket)
{
    const int result = fetchPlatformTicket(endpoint ? endpoint() : OnlineEndpoint{}, ticket);
    if (result == kTicketEmpty)
        resetBinding();
    return result;
}

int GUI_ExportNUBRA::bindAccount()
{
    BindInput input;
    input.userName = text("BindAccount/Editbox_uname");
    input.password = text("BindAccount/Editbox_psw");
    input.companyId = text("BindAccount/Editbox");
    input.companyIdAgain = text("BindAccount/Editbox2");
    return bindPlatformCompany(endpoint ? endpoint() : OnlineEndpoint{}, input);
}

bool GUI_ExportNUBRA::requestProjectList(const std::string& ticket, std::map<std::string, std::string>& reply)
{
    projectKeyword = utf8ToAnsi(text("ChooseProject/Editbox"));
    return findPlatformProject(platformBaseAddress(), ticket, projectKeyword, projectId, reply, post, &searchFailure);
}

void GUI_ExportNUBRA::searchProject()
{
    std::string ticket;
    requestTicket(ticket);
    std::map<std::string, std::string> reply;
    const bool found = requestProjectList(ticket, reply);
    setText("ChooseProject/LabelMulti2", found ? "查找成功" : searchFailure.empty() ? "未找到项目" : searchFailure);
    setEnabled(window("ExportBtn"), found);
    setEnabled(window("BuildingNum/Editbox"), found);
}

int GUI_ExportNUBRA::uploadComponentList(const std::string& ticket)
{
    std::vector<FloorLayer*> floors;
    std::vector<int32_t> floorIds;
    if (ObjectManager* objects = ObjectManager::getSingletonPtr())
        for (const auto& f : objects->currentBuilding().floors)
            if (auto* floor = dynamic_cast<FloorLayer*>(f.get()); floor && !floor->isRemoved()) {
                floors.push_back(floor);
                floorIds.push_back(floor->floorId);
            }
    if (floors.empty())
        return kUploadNoFloors;
    ComponentNumbering numbering;
    numbering.collectComponents(floorIds, kSlabPanelFlag, false);
    SpuUploadOptions options;
    options.url = platformUrl(platformBaseAddress(), kAddSpusPath, ticket);
    options.projectId = projectId;
    options.building = utf8ToAnsi(text("BuildingNum/Editbox"));
    options.grouped = isToggleSelected(window("BuildingNum/Checkbox"));
    options.batchSize = batchSize;
    if (holeOptions)
        options.holes = holeOptions();
    SpuUploadReport report;
    const int result = uploadSlabComponents(numbering, floors, options, report, post);
    uploadFailure = result == kUploadFailed ? uploadFailureText(report) : std::string();
    return result;
}

}  // namespace zel
