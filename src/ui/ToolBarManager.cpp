/*
 * Builds a tabbed ribbon from two CEGUI layouts and keeps one page of tools laid out under a strip
 * of radio tabs. loadPages detaches the bars and records their items; buildTabs has to follow it,
 * since it pairs tabs with bars by index. attachHost hangs strip and pages into the host window,
 * and relayout wraps the shown page's items into rows. A page with several rows is raised by the
 * show-more button and folded when it loses activation. The updating flag makes the handlers
 * ignore toggle and deactivation events they cause themselves.
 */
#include "ui/ToolBarManager.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cstdlib>

#include "app/GraphicsSystem.h"
#include "dialogs/GUI_ProjectFile.h"
#include "dialogs/GUI_TutorialManager.h"
#include "foundation/LogBase.h"
#include "ui/GUI_Main.h"
#include "ui/StandInRoot.h"

namespace zel {

namespace {

// Set by the constructor, so the manager built last is the one instance() returns; null before the
// first.
ToolBarManager* gToolBarManager = nullptr;

// CEGUI::String takes a plain char pointer as one code point per byte. The cast selects the
// constructor that decodes UTF-8: a caption of two Chinese characters is six bytes and becomes two
// code points, not six.
CEGUI::String ribbonText(const char* utf8) { return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(utf8)); }

std::string plainName(const CEGUI::String& name) { return std::string(name.c_str()); }

// rfind with start position 0 can match at index 0 only, so a long text is not searched further.
bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Raises a dialog's updating flag for a scope and puts the former value back.
struct RibbonBusy {
    explicit RibbonBusy(bool& flag) : flag(flag), before(flag) { flag = true; }
    ~RibbonBusy() { flag = before; }
    bool& flag;
    // Read before the flag goes up. When scopes nest, the inner one finds true and leaves true, so
    // the outer scope stays protected to its end.
    bool before;
};

// Puts a window behind its siblings of the same always-on-top setting. CEGUI's moveToBack would
// also deactivate the window and then every ancestor up to the top window, after which no
// window takes typed characters any more; this keeps the keyboard where it is.
// Moves window behind its siblings of the same on-top class; false when it already was.
bool sendBehindSiblings(CEGUI::Window* window)
{
    // The result tells the caller whether the z-order changed and a redraw is due. The on-top
    // setting must be cleared before the call, because the siblings compared are picked by it.
    CEGUI::Window* parent = window->getParent();
    if (!parent)
        return false;
    // CEGUI finds a z-index by a search of the parent's draw list: take the window's once.
    const size_t own = window->getZIndex();
    CEGUI::Window* backmost = nullptr;
    size_t backmostIndex = own;
    for (size_t i = 0; i < parent->getChildCount(); ++i) {
        CEGUI::Window* sibling = parent->getChildAtIdx(i);
        if (sibling == window || sibling->isAlwaysOnTop() != window->isAlwaysOnTop())
            continue;
        const size_t index = sibling->getZIndex();
        // A lower index is further back. With same-class siblings at 0 and 1 and the window at 2,
        // index 0 wins and the window goes behind it; a window already at 0 finds nothing lower
        // and stays.
        if (index < backmostIndex) {
            backmost = sibling;
            backmostIndex = index;
        }
    }
    if (!backmost)
        return false;
    window->moveBehind(backmost);
    return true;
}

// CEGUI recomputes a window's geometry on every position or size set, changed or not.
void placeWindow(CEGUI::Window* window, const CEGUI::UVector2& position)
{
    if (window->getPosition() != position)
        window->setPosition(position);
}

void sizeWindow(CEGUI::Window* window, const CEGUI::USize& size)
{
    if (window->getSize() != size)
        window->setSize(size);
}

// A folded bar gives up the keyboard it had to the main window's root, where typed characters
// reach the console's command line.
void returnKeyboardFrom(CEGUI::Window* bar)
{
    // An inactive bar has no keyboard to hand on. Without this test the root would take it from
    // whichever window the user has just clicked.
    if (!bar->isActive())
        return;
    bar->deactivate();
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        if (CEGUI::Window* root = main->rootWindow())
            root->activate();
}

CEGUI::Window* loadRibbonLayout(const char* file)
{
    // CEGUI throws for a file it can't find or parse. Callers get null instead and leave their
    // part of the ribbon unbuilt, so the program goes on without it.
    try {
        return CEGUI::WindowManager::getSingleton().loadLayoutFromFile(file);
    } catch (const CEGUI::Exception& error) {
        consolePrint(std::string("无法读取界面文件 ") + file + ": " + error.getMessage().c_str(), kConsoleError);
        return nullptr;
    }
}

}  // namespace

// The position in this table is the index shared by tabBars_, tabButtons_ and rememberedTab, and
// index 0 is the default tab. The first string is both the bar's window name in the layout and the
// name of its tab; the second is the caption.
const ToolBarManager::PageSpec ToolBarManager::kPages[kPageCount] = {
    {"file", "文件"}, {"common", "常用"}, {"edit", "编辑"}, {"view", "视图"},     {"function", "功能"},
    {"plate", "板"},  {"stair", "楼梯"},  {"beam", "梁"},   {"column", "柱"},     {"wall", "墙"},
    {"data", "Varkon"}, {"animation", "动画"}, {"help", "帮助"},
};

// Static, so a manager built later opens on the tab the former one showed last. buildTabs checks
// the range before using it.
int& ToolBarManager::rememberedTab()
{
    static int index = 0;
    return index;
}

// Height in pixels of one ribbon row. loadPages sets it to 0 and the first bar found in the layout
// fills it in; relayout relies on it for every row.
float& ToolBarManager::rowHeight()
{
    static float height = 0;
    return height;
}

ToolBarManager* ToolBarManager::instance() { return gToolBarManager; }

ToolBarManager::ToolBarManager()
{
    // A hidden root names the class; the pages live under the host.
    makeStandInRoot(*this, "ToolBarManager");
    gToolBarManager = this;
}

ToolBarManager::~ToolBarManager()
{
    // A newer manager may have taken the pointer over; destroying the older one must not clear it.
    if (gToolBarManager == this)
        gToolBarManager = nullptr;
    destroyStandInRoot(*this);
}

void ToolBarManager::registerPath(const std::string& path, CEGUI::Window* window) { paths_[path] = window; }

// Paths are "bar" or "bar/child", with children of a GroupWin window listed directly under the
// bar. An unknown path gives null; a path registered twice gives the later window.
CEGUI::Window* ToolBarManager::findWindow(const std::string& path) const
{
    const auto found = paths_.find(path);
    return found == paths_.end() ? nullptr : found->second;
}

// Tests each bar's own visible flag in tab order. Pages start hidden and are shown by their tab,
// so null means no tab has opened one yet.
CEGUI::Window* ToolBarManager::shownPage() const
{
    for (const Bar& bar : tabBars_)
        if (bar.window && bar.window->isVisible())
            return bar.window;
    return nullptr;
}

// ---- building ------------------------------------------------------------------------------------

void ToolBarManager::loadPages()
{
    paths_.clear();
    tabBars_.clear();
    sharedBars_.clear();
    sharedPoints_.clear();
    CEGUI::Window* layout = loadRibbonLayout("ToolBarManager.layout");
    if (!layout)
        return;
    if (layout->isChild("shownewline")) {
        showMore_ = layout->getChild("shownewline");
        showMore_->subscribeEvent(CEGUI::PushButton::EventClicked,
                                  CEGUI::Event::Subscriber(&ToolBarManager::onShowNewLine, this));
        // Taken out of the layout because destroying the layout at the end destroys the children
        // it still has. relayout later gives the button to the page being shown.
        layout->removeChild(showMore_);
        showMore_->setVisible(false);
    }
    rowHeight() = 0;  // the first bar collected sets it
    // Shared bars come first: the placeholders in the pages are resolved by index into
    // sharedBars_, which must be filled by then.
    collectBars(layout, kSharedBars, 2, sharedBars_, false);
    const char* pageNames[kPageCount];
    for (size_t i = 0; i < kPageCount; ++i)
        pageNames[i] = kPages[i].name;
    collectBars(layout, pageNames, kPageCount, tabBars_, true);
    // collectBars hides what it collects, and relayout skips hidden items. Shared bars follow the
    // page they sit in, so their own flag has to be on.
    for (const Bar& bar : sharedBars_)
        if (bar.window)
            bar.window->setVisible(true);
    // Done after both passes, when sharedBars_ no longer grows. A number outside the list gives
    // null, which moveSharedBarsInto skips.
    for (auto& [bar, points] : sharedPoints_)
        for (SharedPoint& point : points)
            point.shared = point.k >= 0 && size_t(point.k) < sharedBars_.size() ? sharedBars_[size_t(point.k)].window
                                                                                : nullptr;
    CEGUI::WindowManager::getSingleton().destroyWindow(layout);
}

void ToolBarManager::collectBars(CEGUI::Window* layout, const char* const* names, size_t count, std::vector<Bar>& list,
                                 bool fullWidth)
{
    for (size_t n = 0; n < count; ++n) {
        // The entry is added before the lookup, so a bar absent from the layout still holds its
        // place with a null window. Otherwise later bars would move up one and pair with the wrong
        // tab or placeholder number.
        list.emplace_back();
        Bar& bar = list.back();
        if (!layout->isChild(names[n])) {
            consolePrint(std::string("界面文件缺少工具栏 ") + names[n], kConsoleError);
            continue;
        }
        CEGUI::Window* window = layout->getChild(names[n]);
        bar.window = window;
        // The host is one row high while a page can be several. Unclipped, the further rows can
        // draw below the host's edge.
        window->setClippedByParent(false);
        if (fullWidth)
            window->setWidth(CEGUI::UDim(1.0f, 0.0f));
        if (window->isPropertyPresent("BackgroundEnabled"))
            window->setProperty("BackgroundEnabled", "false");
        registerPath(names[n], window);
        layout->removeChild(window);
        window->setVisible(false);
        if (rowHeight() <= 0)
            rowHeight() = window->getHeight().d_offset;

        const std::string barName = names[n];
        // No increment in the header: a removed placeholder lets the next child slide into index
        // i, so i advances only when the child stays.
        for (size_t i = 0; i < window->getChildCount();) {
            CEGUI::Window* child = window->getChildAtIdx(i);
            const std::string childName = plainName(child->getName());
            bar.items.push_back({child, child->getPosition()});
            registerPath(barName + "/" + childName, child);
            if (startsWith(childName, "GroupWin"))
                for (size_t g = 0; g < child->getChildCount(); ++g)
                    registerPath(barName + "/" + plainName(child->getChildAtIdx(g)->getName()), child->getChildAtIdx(g));
            if (startsWith(childName, "SharedWin_Point_")) {
                SharedPoint point;
                point.bar = window;
                point.placeholder = child;
                // 16 is the length of "SharedWin_Point_", so "SharedWin_Point_1" gives 1 and
                // refers to sharedBars_[1]. atoi returns 0 when no digits follow.
                point.k = std::atoi(childName.c_str() + 16);
                sharedPoints_[window].push_back(point);
                // The item keeps the placeholder's position but now names the shared bar, so the
                // sort below puts that bar where the placeholder stood. With no such bar the item
                // is dropped.
                bar.items.back().window = point.k >= 0 && size_t(point.k) < sharedBars_.size()
                                              ? sharedBars_[size_t(point.k)].window
                                              : nullptr;
                window->removeChild(child);
                if (!bar.items.back().window)
                    bar.items.pop_back();
                continue;
            }
            ++i;
        }
        // relayout places items in list order, so left to right in the layout file becomes the
        // flow order. Items with equal x keep their child order.
        std::stable_sort(bar.items.begin(), bar.items.end(), [](const Item& a, const Item& b) {
            return a.position.d_x.d_offset < b.position.d_x.d_offset;
        });
        auto points = sharedPoints_.find(window);
        if (points != sharedPoints_.end() && !points->second.empty()) {
            std::vector<SharedPoint>& marks = points->second;
            std::stable_sort(marks.begin(), marks.end(), [](const SharedPoint& a, const SharedPoint& b) {
                return a.placeholder->getXPosition().d_offset < b.placeholder->getXPosition().d_offset;
            });
            // The index is that of the first item at or right of the leftmost placeholder: with
            // items at 0, 120 and 240 and the placeholder at 120 it is 1. If no item qualifies, it
            // is the item count.
            const float first = marks.front().placeholder->getXPosition().d_offset;
            size_t index = bar.items.size();
            for (size_t i = 0; i < bar.items.size(); ++i)
                if (bar.items[i].position.d_x.d_offset >= first) {
                    index = i;
                    break;
                }
            for (SharedPoint& point : marks) {
                point.childIndex = index;
                // Destroyed only here, since the sort and the search above still read the
                // placeholders' positions. They were detached from the bar earlier and have no
                // parent to destroy them.
                CEGUI::WindowManager::getSingleton().destroyWindow(point.placeholder);
                point.placeholder = nullptr;
            }
        }
    }
}

void ToolBarManager::buildTabs()
{
    CEGUI::Window* layout = loadRibbonLayout("toolbar_menu.layout");
    if (!layout || !layout->isChild("toolbar_menu_frame")) {
        if (layout)
            CEGUI::WindowManager::getSingleton().destroyWindow(layout);
        return;
    }
    tabStrip_ = layout->getChild("toolbar_menu_frame");
    layout->removeChild(tabStrip_);
    // The example window is a hidden template for size, font and colours. It stays in the strip
    // because relayout reads its x as the left margin.
    CEGUI::Window* example = tabStrip_->isChild("example") ? tabStrip_->getChild("example") : nullptr;
    tabButtons_.clear();
    if (example) {
        example->setVisible(false);
        static const char* const kCopied[] = {"HoverBKColour",          "HoverSelectBKColour",    "HoverSelectTextColour",
                                              "HoverTextColour",        "ImageBK_Stretch",        "NormalSelectBKColour",
                                              "NormalSelectTextColour", "NormalTextColour"};
        const CEGUI::Font* font = example->getFont();
        auto makeTab = [&](const CEGUI::String& name, const CEGUI::String& text) {
            CEGUI::Window* tab = CEGUI::WindowManager::getSingleton().createWindow("centre/RadiobuttonMulti", name);
            tab->setText(text);
            CEGUI::USize size = example->getSize();
            if (font) {
                // The look draws the text from 18 pixels on, right of the round mark.
                const float advance = font->getTextAdvance(text) + 24.0f;
                // The example's width is the minimum. Text 60 pixels wide needs 60 + 24 = 84: an
                // example of 70 is widened to 84, one of 90 stays.
                if (advance > size.d_width.d_offset)
                    size.d_width.d_offset = advance;
            }
            tab->setSize(size);
            tab->setVisible(true);
            if (font)
                tab->setFont(font);
            // CEGUI throws on a property a window doesn't have, so both windows are asked first.
            for (const char* property : kCopied)
                if (example->isPropertyPresent(property) && tab->isPropertyPresent(property))
                    tab->setProperty(property, example->getProperty(property));
            tab->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                CEGUI::Event::Subscriber(&ToolBarManager::onTabToggled, this));
            return tab;
        };
        float x = example->getXPosition().d_offset;
        for (size_t i = 0; i < tabBars_.size() && i < kPageCount; ++i) {
            CEGUI::Window* tab = makeTab(kPages[i].name, ribbonText(kPages[i].caption));
            tab->setPosition(CEGUI::UVector2(CEGUI::UDim(0, x), CEGUI::UDim(0, 0)));
            x += tab->getWidth().d_offset;
            tabStrip_->addChild(tab);
            // Added even when the bar is missing and its window null, to keep tab and bar indices
            // equal; onTabToggled tests for the null page.
            tabButtons_.emplace_back(tab, tabBars_[i].window);
        }
        tutorial_ = makeTab("", ribbonText("教程"));
        tutorial_->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
        tabStrip_->addChild(tutorial_);
        tutorial_->setHorizontalAlignment(CEGUI::HA_RIGHT);
        // Radio buttons exclude each other within a group. A separate group lets this button be
        // clicked without deselecting the tab of the open page.
        static_cast<CEGUI::RadioButton*>(tutorial_)->setGroupID(20);
    }
    CEGUI::WindowManager::getSingleton().destroyWindow(layout);
    if (tabButtons_.empty())
        return;
    int& remembered = rememberedTab();
    if (remembered < 0 || size_t(remembered) >= tabButtons_.size())
        remembered = 0;
    // Raises the toggle event, so onTabToggled shows the page. If no host is attached yet, its
    // relayout returns early and a later one has to place the items.
    static_cast<CEGUI::ToggleButton*>(tabButtons_[size_t(remembered)].first)->setSelected(true);
}

void ToolBarManager::attachHost(CEGUI::Window* host)
{
    // Strip and pages are taken out of the former host so that it doesn't own them any more.
    // Passing null stops after this step and leaves them without a parent.
    if (host_) {
        if (tabStrip_ && tabStrip_->getParent() == host_)
            host_->removeChild(tabStrip_);
        for (const Bar& bar : tabBars_)
            if (bar.window && bar.window->getParent() == host_)
                host_->removeChild(bar.window);
    }
    host_ = host;
    if (!host)
        return;
    host->setAlwaysOnTop(true);
    if (tabStrip_)
        host->addChild(tabStrip_);
    for (const Bar& bar : tabBars_) {
        if (!bar.window)
            continue;
        host->addChild(bar.window);
        // Gives the pages the host's background, replacing the "false" that collectBars set where
        // both windows know the property.
        for (const char* property : {"BackgroundEnabled", "Image"})
            if (host->isPropertyPresent(property) && bar.window->isPropertyPresent(property))
                bar.window->setProperty(property, host->getProperty(property));
        bar.window->subscribeEvent(CEGUI::Window::EventDeactivated,
                                   CEGUI::Event::Subscriber(&ToolBarManager::onBarDeactivated, this));
    }
}

// ---- layout --------------------------------------------------------------------------------------

void ToolBarManager::relayout(CEGUI::Window* page)
{
    if (!host_ || !tabStrip_ || tabBars_.empty())
        return;
    const float W = host_->getPixelSize().d_width;
    // At zero width no item would fit and each would start a row of its own, so nothing is placed
    // until the host has a size.
    if (W <= 0)
        return;
    placeWindow(tabStrip_, CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    // Undoes the raise made by attachHost or onShowNewLine. The flag goes first because
    // sendBehindSiblings compares windows of the same setting.
    host_->setAlwaysOnTop(false);
    sendBehindSiblings(host_);
    host_->invalidate();
    // Hidden bars draw nothing: one needs redrawing only when shown or moved in z-order.
    for (const Bar& bar : tabBars_)
        if (bar.window) {
            // Remembered before it is cleared: a bar that was on top needs a redraw even if its
            // place among the siblings does not change.
            const bool wasOnTop = bar.window->isAlwaysOnTop();
            bar.window->setAlwaysOnTop(false);
            if (sendBehindSiblings(bar.window) || wasOnTop || bar.window->isVisible())
                bar.window->invalidate();
        }
    const Bar* target = nullptr;
    // A given page is used whether visible or not; with null the first visible bar is taken, which
    // is how a resize finds its page.
    for (const Bar& bar : tabBars_)
        if (bar.window && (page ? bar.window == page : bar.window->isVisible())) {
            target = &bar;
            break;
        }
    if (!target)
        return;
    const float H = rowHeight();
    float b = 0;
    bool showMoreShown = false;
    CEGUI::UVector2 showMorePosition;
    if (showMore_) {
        // One button serves all pages and moves to the one being laid out. It is not in the item
        // list, so the loop below doesn't place it as a tool.
        if (showMore_->getParent() != target->window) {
            if (CEGUI::Window* old = showMore_->getParent())
                old->removeChild(showMore_);
            target->window->addChild(showMore_);
        }
        b = showMore_->getWidth().d_offset;
    }
    CEGUI::Window* example = tabStrip_->isChild("example") ? tabStrip_->getChild("example") : nullptr;
    const float m = example ? example->getXPosition().d_offset : 0.0f;
    float x = m, y = 0, rows = H;
    for (const Item& item : target->items) {
        CEGUI::Window* w = item.window;
        if (!w || !w->isVisible())
            continue;
        const CEGUI::Sizef size = w->getPixelSize();
        // Room for the button, b, is kept at the end of every row. With W 800, margin 10, b 20 and
        // items 400, 300 and 200 wide, the first two end at 710; 710 + 200 + 20 exceeds 800, so
        // the third starts row two at x 10.
        if (W < x + size.d_width + b) {
            // The show-more button stands where the last row broke.
            showMoreShown = true;
            showMorePosition = CEGUI::UVector2(CEGUI::UDim(0, x), CEGUI::UDim(0, 0));
            x = m;
            y += H;
            rows += H;
        }
        // Centres the item in its row: with H 60, an item 40 high in the second row gets y = 60 +
        // (60 - 40) / 2 = 70.
        placeWindow(w, CEGUI::UVector2(CEGUI::UDim(0, x), CEGUI::UDim(0, y + (H - size.d_height) / 2)));
        x += size.d_width;
    }
    if (showMore_) {
        if (showMoreShown) {
            placeWindow(showMore_, showMorePosition);
            sizeWindow(showMore_, CEGUI::USize(showMore_->getWidth(), CEGUI::UDim(0, H)));
        }
        showMore_->setVisible(showMoreShown);
    }
    const float stripHeight = tabStrip_->getHeight().d_offset;
    // The host keeps the height of strip plus one row however many rows there are, so a wrapped
    // page doesn't push the rest of the window down. The page itself takes the full height: two
    // rows of 60 give 121.
    sizeWindow(host_, CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(0, H + stripHeight)));
    placeWindow(target->window, CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, stripHeight)));
    sizeWindow(target->window, CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(0, rows + 1)));
}

// A window has one parent at a time, so a shared bar listed by several pages is moved to the page
// being opened. The pages' item lists stay as they are. Must run before relayout, which measures
// and places the bar there.
void ToolBarManager::moveSharedBarsInto(CEGUI::Window* page)
{
    auto insert = [this](CEGUI::Window* bar) {
        auto found = sharedPoints_.find(bar);
        if (found == sharedPoints_.end())
            return;
        for (auto point = found->second.rbegin(); point != found->second.rend(); ++point) {
            if (!point->shared)
                continue;
            if (CEGUI::Window* old = point->shared->getParent())
                old->removeChild(point->shared);
            bar->addChild(point->shared);
            // CEGUI keeps no child order that matters for drawing here; the item list holds the
            // order the layout uses.
        }
    };
    insert(page);
    // Shared bars just inserted are children now, so placeholders of their own are filled here
    // too. The count is read again on each pass because inserting can change it.
    for (size_t i = 0; i < page->getChildCount(); ++i)
        insert(page->getChildAtIdx(i));
}

void ToolBarManager::selectTypeTab(uint32_t typeFlag)
{
    auto found = typeTabs_.find(typeFlag);
    // A type seen for the first time is entered with tab 0.
    if (found == typeTabs_.end())
        found = typeTabs_.emplace(typeFlag, 0).first;
    const size_t index = size_t(found->second);
    // The page opens through the toggle event. CEGUI raises none when the tab is already selected,
    // so nothing is laid out again then.
    if (index < tabButtons_.size())
        static_cast<CEGUI::ToggleButton*>(tabButtons_[index].first)->setSelected(true);
}

// ---- events --------------------------------------------------------------------------------------

bool ToolBarManager::onTabToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    RibbonBusy busy(updating);
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    CEGUI::Window* source = event ? event->window : nullptr;
    for (size_t i = 0; i < tabButtons_.size(); ++i) {
        if (tabButtons_[i].first != source)
            continue;
        const bool selected = static_cast<CEGUI::ToggleButton*>(source)->isSelected();
        CEGUI::Window* page = tabButtons_[i].second;
        if (!page)
            break;
        // Deselected tabs arrive here as well and merely hide their page; the work below is for
        // the newly selected one.
        page->setVisible(selected);
        if (selected) {
            moveSharedBarsInto(page);
            // The state belongs to the page left behind. Cleared here, it keeps a later fold from
            // showing the button on a page that has a single row.
            if (expanded_) {
                expanded_ = false;
                page->setAlwaysOnTop(false);
            }
            relayout(page);
            rememberedTab() = int(i);
        }
        break;
    }
    if (source && source == tutorial_) {
        // Makes the radio button act as a push button: reset at once, it can be clicked again. The
        // event this raises returns early because updating is set.
        static_cast<CEGUI::ToggleButton*>(tutorial_)->setSelected(false);
        if (GUI_TutorialManager* tutorial = GUI_TutorialManager::getSingletonPtr()) {
            tutorial->openedFromMenu = true;
            tutorial->setActive(true);
            tutorial->setVisible(true);
            tutorial->updateSteps();
        }
    }
    return true;
}

bool ToolBarManager::onShowNewLine(const CEGUI::EventArgs& args)
{
    // Raising and activating the page can deactivate another bar; the flag keeps onBarDeactivated
    // from folding in the middle of it.
    RibbonBusy busy(updating);
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (!event || event->window != showMore_)
        return true;
    CEGUI::Window* page = shownPage();
    if (!page)
        return true;
    page->setAlwaysOnTop(true);
    page->moveToFront();
    if (CEGUI::Window* parent = page->getParent()) {
        // The page is on top only among the host's children, so the host has to be raised among
        // its own siblings as well.
        parent->setAlwaysOnTop(true);
        parent->moveToFront();
        parent->invalidate();
    }
    page->invalidate();
    // Losing activation is what folds the page, so it must be active first or a click elsewhere
    // would raise no event.
    page->activate();
    showMore_->setVisible(false);
    expanded_ = true;
    return true;
}

void ToolBarManager::fold(CEGUI::Window* bar)
{
    // The bar's own deactivation below must not fold it a second time.
    RibbonBusy busy(updating);
    // Called from onBarDeactivated, the bar has already lost activation and this does nothing;
    // called from leaveMode, it may still hold the keyboard.
    returnKeyboardFrom(bar);
    bar->setAlwaysOnTop(false);
    sendBehindSiblings(bar);
    if (CEGUI::Window* parent = bar->getParent()) {
        parent->setAlwaysOnTop(false);
        sendBehindSiblings(parent);
        parent->invalidate();
    }
    bar->invalidate();
    // The button was hidden when the page was raised. A bar that was not expanded keeps the
    // visibility relayout gave it.
    if (expanded_) {
        expanded_ = false;
        if (showMore_)
            showMore_->setVisible(true);
    }
}

bool ToolBarManager::onBarDeactivated(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return true;
    const GraphicsSystem* system = GraphicsSystem::getSingletonPtr();
    const int phase = system ? system->workPhase : 0;
    GUI_ProjectFile* projectFile = main->projectFile.get();
    // With a project file dialog, folding happens only in phase 0 while that dialog is visible; in
    // phase 1, or with it hidden, the bar stays as it is. Without the dialog object the bar folds
    // in any phase. A missing graphics system counts as phase 0.
    if (projectFile && !(phase == 0 && projectFile->isVisible()))
        return true;
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (event && event->window)
        fold(event->window);
    return true;
}

void ToolBarManager::leaveMode()
{
    if (CEGUI::Window* page = shownPage())
        fold(page);
}

// The sizes passed in are not used: relayout reads the host's own pixel width and picks the
// visible page.
void ToolBarManager::onResized(uint32_t, uint32_t) { relayout(nullptr); }

}  // namespace zel
