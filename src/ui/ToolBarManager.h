// The ribbon in the upper area: a strip of page tabs, one page of controls under it at a time,
// and two shared bars that stand inside whichever page is shown. Every control is registered
// under its page's name, a slash and its own name ("plate/cablebox_reset"); the tool bars find
// their controls through findWindow. The shown page is laid out in rows that wrap at the host's
// width; the show-more button unfolds the rows below the first over the view.
// Application thread only.
#pragma once

#include <CEGUI/UDim.h>
#include <CEGUI/Vector.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class String;
class Window;
}  // namespace CEGUI

namespace zel {

class ToolBarManager : public GUI_Base {
public:
    struct Item {
        CEGUI::Window* window = nullptr;
        CEGUI::UVector2 position;  // as the layout gave it
    };
    struct Bar {
        CEGUI::Window* window = nullptr;
        std::vector<Item> items;  // ascending x offset
    };
    struct SharedPoint {
        CEGUI::Window* bar = nullptr;
        CEGUI::Window* placeholder = nullptr;  // destroyed once the point's index is known
        size_t childIndex = 0;                 // where the shared bar is inserted
        int k = 0;                             // the shared bar's index
        CEGUI::Window* shared = nullptr;
    };
    struct PageSpec {
        const char* name;
        const char* caption;  // UTF-8
    };
    static constexpr size_t kPageCount = 13;
    static const PageSpec kPages[kPageCount];
    static constexpr const char* kSharedBars[2] = {"SharedWin_0", "SharedWin_1"};

    ToolBarManager();
    ~ToolBarManager() override;
    // The program's tool bar manager, null when none lives.
    static ToolBarManager* instance();

    // Reads "ToolBarManager.layout": the pages, the shared bars and the show-more button, and
    // registers every control's path. A layout that cannot be read leaves the manager empty
    // (reported in the console).
    void loadPages();
    // Reads "toolbar_menu.layout" and makes one tab per page plus the tutorial tab; selects the
    // remembered tab (0 when it lies outside).
    void buildTabs();
    // Hangs the tab strip and the pages into host (null: only detaches them).
    void attachHost(CEGUI::Window* host);
    // Lays the given page out, or with null the first visible page. Nothing while the host has
    // no width.
    void relayout(CEGUI::Window* page);
    // The window registered under a path (a page, a shared bar, or "page/control"); null when
    // none is.
    CEGUI::Window* findWindow(const std::string& path) const;
    // Selects the tab of a member type flag (slab region 5, stair 6, wall 9, column 8, beam 7);
    // any other flag goes to tab 0 and is remembered so.
    void selectTypeTab(uint32_t typeFlag);

    void leaveMode() override;
    void onResized(uint32_t width, uint32_t height) override;

    bool onShowNewLine(const CEGUI::EventArgs& args);
    bool onTabToggled(const CEGUI::EventArgs& args);
    bool onBarDeactivated(const CEGUI::EventArgs& args);

    // The tab index selected last (program-wide, 0 at start) and the row height in pixels.
    static int& rememberedTab();
    static float& rowHeight();

    CEGUI::Window* showMoreButton() const { return showMore_; }
    CEGUI::Window* tabStrip() const { return tabStrip_; }
    CEGUI::Window* host() const { return host_; }
    CEGUI::Window* tutorialButton() const { return tutorial_; }
    const std::vector<Bar>& pageBars() const { return tabBars_; }
    const std::vector<Bar>& sharedBars() const { return sharedBars_; }
    const std::vector<std::pair<CEGUI::Window*, CEGUI::Window*>>& tabButtons() const { return tabButtons_; }
    bool expanded() const { return expanded_; }
    // The first visible page, or null.
    CEGUI::Window* shownPage() const;

private:
    void collectBars(CEGUI::Window* layout, const char* const* names, size_t count, std::vector<Bar>& list,
                     bool fullWidth);
    void registerPath(const std::string& path, CEGUI::Window* window);
    void moveSharedBarsInto(CEGUI::Window* page);
    void fold(CEGUI::Window* bar);

    CEGUI::Window* showMore_ = nullptr;
    bool expanded_ = false;
    std::vector<Bar> tabBars_;
    std::vector<Bar> sharedBars_;
    std::map<std::string, CEGUI::Window*> paths_;
    CEGUI::Window* host_ = nullptr;
    CEGUI::Window* tabStrip_ = nullptr;
    std::vector<std::pair<CEGUI::Window*, CEGUI::Window*>> tabButtons_;
    CEGUI::Window* tutorial_ = nullptr;
    std::map<CEGUI::Window*, std::vector<SharedPoint>> sharedPoints_;
    std::map<uint32_t, int> typeTabs_{{0x80000, 5}, {0x100, 6}, {0x8000, 9}, {0x2000, 8}, {0x200, 7}};
};

}  // namespace zel
