// The production platform dialog ("ExportNubra.layout", titled "导出物料表"): binds the signed-in
// account to a platform company (the company id typed twice, fixed once bound), finds the
// platform project by name or number and uploads the slab panels' component list of every floor
// of the current building, with an optional building number. It shows every outcome in its own
// labels and writes nothing to the console. The requests block the application thread.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "production/PlatformRequests.h"
#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class GUI_ExportNUBRA : public GUI_Base {
public:
    static constexpr const char* kLayout = "ExportNubra.layout";
    static constexpr const char* kTitle = "导出物料表";
    static constexpr const char* kBindHint = "companyId一经绑定不可修改，请确认后绑定";
    static constexpr const char* kNotBound = "尚未绑定companyId";
    static constexpr const char* kSearchHint = "请输入项目名称或者项目编号";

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
    int requestTicket(std::string& ticket);
    int bindAccount();
    bool requestProjectList(const std::string& ticket, std::map<std::string, std::string>& reply);
    void searchProject();
    int uploadComponentList(const std::string& ticket);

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
    // posts, and the hole options the upload's volumes and weights use.
    std::function<OnlineEndpoint()> endpoint;
    PlatformPost post = defaultPlatformPost();
    std::function<SpuHoleOptions()> holeOptions;
};

}  // namespace zel
