// The start page ("ProjectList.layout"): the recently opened projects as cards (preview, file
// name, time of the last opening, delete button) in a scrolling grid, the sample project and the
// workflow guide. Shown by the main window in work phase 0 while the model is empty.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class Widget_AutoScrollXY;

class GUI_ProjectFile : public GUI_Base {
public:
    static constexpr const char* kLayout = "ProjectList.layout";
    static constexpr const char* kSampleFile = "KVTASample.kvtx";
    static constexpr const char* kSampleMissing = "无法找到示例文件，请升级软件或联系技术服务团队";
    static constexpr const char* kEntryGone = "文件已失效，是否删除此路径？";
    static constexpr const char* kRegisterQuestion = "检测到尚未注册项目文件缩略图，是否注册？";

    // The windows of one card, in this order.
    struct Card {
        CEGUI::Window* card = nullptr;
        CEGUI::Window* preview = nullptr;
        CEGUI::Window* name = nullptr;
        CEGUI::Window* time = nullptr;
        CEGUI::Window* remove = nullptr;
    };

    // Builds the hidden page from its layout when the GUI is up (no windows without it).
    GUI_ProjectFile();
    ~GUI_ProjectFile() override;

    // Fills the cards from the recent-project list, one shown card per entry, while the page is
    // shown.
    void refresh() override;
    void onResized(uint32_t width, uint32_t height) override;
    // Showing in work phase 0 builds the cards, reloads the list, refreshes and asks once per
    // showing whether the thumbnailer should be registered; anything else hides the page.
    void setVisible(bool show) override;
    // Cleared by the main window when it enters phase 0: the next showing builds cards for the
    // list of that moment.
    virtual void setCardsBuilt(bool built);
    bool cardsBuilt() const { return cardsBuilt_; }
    // Set when the user left the page for a project (opened, saved or started anew): the layer
    // panel's refreshes, which show the page while no drawing is loaded, leave it hidden then, so
    // that it does not come back over that project's view. Cleared when the main window enters
    // phase 0 again.
    bool leftForAProject = false;

    // The one handler of every button of the page (tutorial, sample, cards, delete buttons).
    bool onClick(const CEGUI::EventArgs& args);

    const std::vector<Card>& cards() const { return cards_; }
    size_t visibleCardCount() const;
    CEGUI::Window* tutorialButton() const { return tutorial_; }
    CEGUI::Window* sampleButton() const { return sample_; }
    Widget_AutoScrollXY* grid() const { return grid_.get(); }

    // The GUI image names of the previews of the paths, one per path ("" without a preview); the
    // program's preview loader unless a test sets its own.
    std::function<std::vector<std::string>(const std::vector<std::string>&)> previewLoader;
    // Whether the project-file thumbnailer is missing and the user should be asked; by default
    // only inside a desktop session (only a desktop's file manager shows thumbnails).
    std::function<bool()> thumbnailerMissing;

private:
    // Adds cards up to the smaller of the list's size and its maximum; once per cards-built flag.
    void buildCards();
    void addCard();
    void fillCards();
    // The pending open of the graphics system, after the question about unsaved changes; the
    // path goes to the front of the recent list. As new: the file's project opens as a new,
    // unnamed one and stays off the recent list (the sample). False when the user kept the
    // open project.
    bool openProject(const std::string& path, bool asNew = false);
    void removeEntry(size_t index);
    void askForThumbnailer();

    CEGUI::Window* tutorial_ = nullptr;
    CEGUI::Window* sample_ = nullptr;
    CEGUI::Window* template_ = nullptr;
    CEGUI::Window* templatePreview_ = nullptr;
    CEGUI::Window* templateName_ = nullptr;
    CEGUI::Window* templateTime_ = nullptr;
    CEGUI::Window* templateDelete_ = nullptr;
    std::unique_ptr<Widget_AutoScrollXY> grid_;
    std::vector<Card> cards_;
    bool cardsBuilt_ = false;
};

}  // namespace zel
