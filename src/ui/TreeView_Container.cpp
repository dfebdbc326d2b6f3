/*
 * Builds the tree widget's CEGUI windows, keeps its items and selection, and lays out the rows
 * once per update() while layoutDirty is set. Changes go through markDirty(), which asks for a
 * full pass: heights, scroll bar, then every top-level block; a move of the bar alone takes
 * scrollPass(), which visits only the blocks near the area. Two lists exist, the real items and
 * the filtered clones, and currentItems with currentScroll must switch together, since nearly
 * every method works on that pair. Actions on a clone are carried back to its source by
 * relayToSource(). Scroll positions count rows of rowHeight, while item tops and heights are
 * pixels.
 */
#include "ui/TreeView_Container.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>

#include "foundation/TextMarkup.h"
#include "ui/TreeBusyGuard.h"
#include "ui/TreeRowWindows.h"
#include "vorn/cegui/GuiNames.h"

namespace zel {

// Kept sorted by address, so the constructor and destructor find a container's place by binary
// search. It holds plain pointers and owns nothing.
std::vector<TreeView_Container*> TreeView_Container::s_instances;

// Defined here, not in the header, so the header needs no CEGUI event types. The destructor goes
// through the list to disconnect every handler bound to this container.
struct TreeView_Container::Connections {
    std::vector<CEGUI::Event::Connection> list;
};

namespace {

CEGUI::Window* makeWindow(const char* type)
{
    return CEGUI::WindowManager::getSingleton().createWindow(type);
}

// Gives null when the arguments carry no window. Handlers compare the result with the window they
// serve, so a null simply counts as a foreign event.
CEGUI::Window* eventWindow(const CEGUI::EventArgs& args)
{
    const auto* windowArgs = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    return windowArgs ? windowArgs->window : nullptr;
}

// An unchecked cast: the window passed in must have been created as a scroll bar, as
// verticalScrollbar is.
CEGUI::Scrollbar* treeScrollbar(CEGUI::Window* window) { return static_cast<CEGUI::Scrollbar*>(window); }

void hideRowsRecursive(TreeView_Container::ItemList& list)
{
    for (auto& item : list)
        item->showRow(false, true);
}

void collectSelected(const TreeView_Container::ItemList& list, std::vector<TreeView_Item*>& out)
{
    // A parent is pushed before its children, so the order depends only on the tree. clickItem()
    // relies on this when it compares two such lists to see whether the selection changed.
    for (const auto& item : list) {
        if (item->selected)
            out.push_back(item.get());
        collectSelected(item->children, out);
    }
}

}  // namespace

std::vector<TreeView_Item*> collectSelectedTreeItems(const TreeView_Container::ItemList& list)
{
    std::vector<TreeView_Item*> out;
    collectSelected(list, out);
    return out;
}

// ---- construction --------------------------------------------------------------------------------

TreeView_Container::TreeView_Container() : connections_(std::make_unique<Connections>())
{
    // Subscribes a member function with a raw this and records the connection, so a handler added
    // through this lambda is also disconnected in the destructor.
    auto connect = [this](CEGUI::Window* window, const char* event,
                          bool (TreeView_Container::*handler)(const CEGUI::EventArgs&)) {
        connections_->list.push_back(VORN::subscribeGuiEvent(window, event, CEGUI::Event::Subscriber(handler, this)));
    };

    root = makeWindow("centre/StaticImage");
    root->setProperty("BackgroundEnabled", "true");
    root->setProperty("BackgroundColours", "FFE8F2FC");
    root->setProperty("FrameColours", "FF656C76");
    root->setProperty("FrameEnabled", "true");
    root->setMouseInputPropagationEnabled(true);
    root->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    root->setAlwaysOnTop(true);

    header = makeWindow("centre/StaticImage");
    header->setProperty("BackgroundEnabled", "false");
    header->setProperty("FrameColours", "FF656C76");
    header->setProperty("FrameEnabled", "true");
    header->setMousePassThroughEnabled(true);
    // Stays hidden until the filter box or the refresh button is switched on; layoutHeader()
    // decides this from the two flags.
    header->setVisible(false);
    root->addChild(header);

    filterEdit = makeWindow("centre/Editbox_TreeView");
    filterEdit->setVerticalAlignment(CEGUI::VA_CENTRE);
    // Unlike the rows' edit boxes the filter box shows as a box.
    filterEdit->setProperty("BackgroundEnabled", "true");
    filterEdit->setProperty("FrameEnabled", "true");
    header->addChild(filterEdit);
    connect(filterEdit, "TextChanged", &TreeView_Container::onFilterTextChanged);

    auto headerButton = [&](const char* image) {
        CEGUI::Window* button = makeWindow("centre/ButtonIcon");
        button->setText("");
        button->setVerticalAlignment(CEGUI::VA_CENTRE);
        button->setHorizontalAlignment(CEGUI::HA_RIGHT);
        button->setProperty("NormalColours", "fff0f0f0");
        button->setProperty("ImageHorzFormatting", "Stretched");
        button->setProperty("ImageVertFormatting", "Stretched");
        button->setProperty("Image", image);
        button->setSize(CEGUI::USize(CEGUI::UDim(0, 18), CEGUI::UDim(0, 18)));
        header->addChild(button);
        return button;
    };
    searchButton = headerButton("toolbar/magnifying");
    refreshButton = headerButton("toolbar/referesh");
    refreshButton->setTooltipText(CEGUI::String(reinterpret_cast<const CEGUI::utf8*>("刷新列表")));
    refreshButton->setVisible(false);
    connect(refreshButton, "Clicked", &TreeView_Container::onRefreshClicked);

    itemArea = makeWindow("centre/StaticImage");
    itemArea->setProperty("FrameColours", "FF656C76");
    itemArea->setProperty("FrameEnabled", "false");
    root->addChild(itemArea);
    connect(itemArea, "Scroll", &TreeView_Container::onItemAreaWheel);

    content = makeWindow("DefaultWindow");
    content->setMouseInputPropagationEnabled(true);
    content->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, -2)));
    itemArea->addChild(content);

    verticalStrip = makeWindow("centre/StaticImage");
    verticalStrip->setSize(CEGUI::USize(CEGUI::UDim(0, 15), CEGUI::UDim(1, 0)));
    verticalStrip->setHorizontalAlignment(CEGUI::HA_RIGHT);
    verticalStrip->setProperty("BackgroundColours", "FF000000");
    verticalStrip->setVisible(false);
    root->addChild(verticalStrip);

    verticalScrollbar = makeWindow("centre/VerticalScrollbar");
    verticalScrollbar->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    verticalScrollbar->setHorizontalAlignment(CEGUI::HA_RIGHT);
    treeScrollbar(verticalScrollbar)->setOverlapSize(1);
    treeScrollbar(verticalScrollbar)->setStepSize(3);
    verticalStrip->addChild(verticalScrollbar);
    connect(verticalScrollbar, "ScrollPositionChanged", &TreeView_Container::onVerticalScroll);

    // The row height: the plain label's font line.
    TreeRowWindows* probe = TreeRowWindows::acquire(0);
    const CEGUI::Font* font = probe->label->getFont();
    if (!font && CEGUI::FontManager::getSingleton().isDefined("Font_small"))
        font = &CEGUI::FontManager::getSingleton().get("Font_small");
    // Rounded up so that a line of text fits whole, and used from then on as the unit of the
    // scroll bar: position 3 with a height of 16 means 48 pixels. It divides pixel heights in the
    // layout, so it must not be zero; 16 stands in when no font is found.
    rowHeight = font ? std::ceil(font->getFontHeight()) : 16.0f;
    TreeRowWindows::release(probe);

    // Inserting at the lower bound keeps the vector sorted, which the destructor's search needs.
    s_instances.insert(std::lower_bound(s_instances.begin(), s_instances.end(), this), this);
}

TreeView_Container::~TreeView_Container()
{
    {
        // The items go first, while the container's members and windows still exist, because a
        // dying item calls forgetItem() on its container.
        TreeBusyGuard guard(*this);
        filterItems.clear();
        items.clear();
    }
    // The handlers hold a raw pointer to this container, so they are cut off before the windows
    // that raise the events are destroyed.
    for (CEGUI::Event::Connection& connection : connections_->list)
        connection->disconnect();
    connections_->list.clear();
    if (root) {
        // root is taken out of its parent before it is destroyed, so the owner's window keeps no
        // child that is gone. Destroying root also destroys the child windows attached to it.
        if (CEGUI::Window* parent = root->getParent())
            parent->removeChild(root);
        CEGUI::WindowManager::getSingleton().destroyWindow(root);
    }
    auto it = std::lower_bound(s_instances.begin(), s_instances.end(), this);
    if (it != s_instances.end() && *it == this)
        s_instances.erase(it);
    refreshHandler = nullptr;
}

void TreeView_Container::attachTo(CEGUI::Window* parent)
{
    // A null parent leaves root where it is; it does not detach it.
    if (!parent)
        return;
    if (CEGUI::Window* old = root->getParent())
        old->removeChild(root);
    parent->addChild(root);
    root->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    markDirty();
}

void TreeView_Container::setFilterBarVisible(bool visible)
{
    if (visible == filterBarVisible)
        return;
    // Filter box and refresh button share one header, so the item area changes its height only
    // when the first of them appears or the last one goes. If the other is already shown, laying
    // out the header again is enough.
    if (!refreshButtonVisible)
        markDirty();
    filterBarVisible = visible;
    layoutHeader();
}

void TreeView_Container::setRefreshButtonVisible(bool visible)
{
    if (visible == refreshButtonVisible)
        return;
    if (!filterBarVisible)
        markDirty();
    refreshButtonVisible = visible;
    layoutHeader();
}

// ---- events --------------------------------------------------------------------------------------

int TreeView_Container::subscribeEvent(const std::string& name, EventHandler handler)
{
    // Ids start at 1 and only count up, so the id of a removed subscription is not handed out
    // again.
    subscriptions_.push_back({nextSubscription_, name, std::move(handler)});
    return nextSubscription_++;
}

void TreeView_Container::unsubscribeEvent(int id)
{
    subscriptions_.erase(std::remove_if(subscriptions_.begin(), subscriptions_.end(),
                                        [id](const Subscription& s) { return s.id == id; }),
                         subscriptions_.end());
}

// Handlers run in the order they subscribed. One removed by an earlier handler during the same
// firing still runs, since the copy was taken before. Each gets a reference to this container,
// which must therefore outlive the whole loop.
void TreeView_Container::fireEvent(const std::string& name)
{
    // A copy: a handler may subscribe or unsubscribe.
    std::vector<EventHandler> handlers;
    for (const Subscription& s : subscriptions_)
        if (s.name == name)
            handlers.push_back(s.handler);
    for (EventHandler& handler : handlers)
        handler(*this);
}

// Every raw item pointer kept as a member must be cleared here, or a later click or layout pass
// would follow a pointer to a destroyed item. A new member of that kind needs its own line.
void TreeView_Container::forgetItem(TreeView_Item* item)
{
    if (anchorItem == item)
        anchorItem = nullptr;
    if (pendingScrollItem == item)
        pendingScrollItem = nullptr;
    if (newlySelected_ == item)
        newlySelected_ = nullptr;
    if (renameBlocked_ == item)
        renameBlocked_ = nullptr;
}

void TreeView_Container::noteDoubleClick(TreeView_Item* item)
{
    // Set only if the gesture's first click did the selecting. On a row that was selected before,
    // the block is lifted, and the next click may start renaming.
    renameBlocked_ = newlySelected_ == item ? item : nullptr;
}

// ---- items ---------------------------------------------------------------------------------------

TreeView_Item* TreeView_Container::addItem()
{
    // The new index is the last item's plus one, not the list's size, so indices stay ascending
    // after removals: with 0, 1, 2 and 1 removed, the next item gets 3. The binary search in
    // relayToSource() depends on that order.
    std::vector<int> path{currentItems->empty() ? 0 : currentItems->back()->path.back() + 1};
    currentItems->push_back(std::make_unique<TreeView_Item>(std::move(path), this));
    markDirty();
    // The list owns the item. The pointer stays good while other items are added, since the vector
    // moves only the unique_ptr, and ends with removal or clearing.
    return currentItems->back().get();
}

void TreeView_Container::removeItem(TreeView_Item* item)
{
    // Looks only among the top-level items of the current list; a child, or an item of the other
    // list, is not found and the call does nothing.
    auto it = std::find_if(currentItems->begin(), currentItems->end(), [&](const auto& p) { return p.get() == item; });
    if (it == currentItems->end())
        return;
    currentItems->erase(it);
    markDirty();
}

void TreeView_Container::clear()
{
    TreeBusyGuard guard(*this);
    // Changing the text raises TextChanged, whose handler turns away calls while busy is set; both
    // lists are emptied directly below instead of by way of applyFilter().
    filterEdit->setText("");
    if (!currentItems->empty())
        markDirty();
    items.clear();
    filterItems.clear();
    // Back to the main list whichever one was shown, so a container cleared in the middle of
    // filtering does not go on filling the clone list.
    currentItems = &items;
    currentScroll = &mainScroll;
    pendingScrollItem = nullptr;
    treeScrollbar(verticalScrollbar)->setScrollPosition(0);
}

// index is the position in the current list, not the item's path number; the two differ once an
// item in the middle has been removed. An index out of range is ignored and fires no event.
void TreeView_Container::selectItem(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= currentItems->size())
        return;
    fireEvent(EventBeforeItemSelectionStateChanged);
    if (!multiSelect)
        clearSelection(false);
    TreeView_Item* item = (*currentItems)[static_cast<size_t>(index)].get();
    // The row is already in the state this call would give it, so the refresh is skipped, but the
    // closing event still fires to pair with the one fired before.
    if (item->selected && item->editing == item->editable) {
        fireEvent(EventItemSelectionStateChanged);
        return;
    }
    item->editing = item->selected ? item->editable : false;
    item->selected = true;
    item->refresh();
    fireEvent(EventItemSelectionStateChanged);
}

void TreeView_Container::selectAll()
{
    // Covers the top-level rows only and fires no events.
    for (auto& item : *currentItems) {
        if (item->selected)
            item->editing = item->editable;
        item->selected = true;
        item->refresh();
    }
}

void TreeView_Container::clearSelection(bool fireEvents)
{
    const bool any = std::any_of(currentItems->begin(), currentItems->end(), [](const auto& i) { return i->selected; });
    if (fireEvents && any)
        fireEvent(EventBeforeItemSelectionStateChanged);
    for (auto& item : *currentItems)
        item->clearSelectionRecursive();
    if (fireEvents && any)
        fireEvent(EventItemSelectionStateChanged);
}

// Positions in the current list, top level only and ascending; collectSelectedTreeItems() is the
// one that reaches into children.
std::vector<int> TreeView_Container::getSelectedIndices() const
{
    std::vector<int> indices;
    for (size_t i = 0; i < currentItems->size(); ++i)
        if ((*currentItems)[i]->selected)
            indices.push_back(static_cast<int>(i));
    return indices;
}

bool TreeView_Container::ctrlHeld() const
{
    return (root->getGUIContext().getSystemKeys().get() & CEGUI::SystemKeys::Control) != 0;
}

bool TreeView_Container::shiftHeld() const
{
    return (root->getGUIContext().getSystemKeys().get() & CEGUI::SystemKeys::Shift) != 0;
}

void TreeView_Container::clickItem(TreeView_Item* item, bool fireEvents, ItemList* list)
{
    if (!item || !list)
        return;
    const bool ctrl = ctrlHeld();
    const bool shift = shiftHeld();
    // Taken before anything is cleared, so the comparison at the end sees the net effect of the
    // click: selecting the same single row again fires no change event.
    const std::vector<TreeView_Item*> before = collectSelectedTreeItems(*list);
    if (fireEvents)
        fireEvent(EventBeforeItemSelectionStateChanged);
    // Ctrl adds to the selection only in multi-select mode. A click on the anchor row keeps the
    // selection too, because the plain branch below must still find the row selected in order to
    // start renaming.
    if (!(multiSelect && ctrl) && (!anchorItem || item != anchorItem))
        clearSelection(false);
    // Read and reset at once, so the block set by noteDoubleClick() lasts for exactly one click,
    // whichever row that click hits.
    const bool secondOfDoubleClick = renameBlocked_ == item;
    renameBlocked_ = nullptr;
    newlySelected_ = nullptr;
    if (multiSelect && shift && anchorItem) {
        // The anchor may lie above or below the clicked row, so the two are put in tree order
        // first.
        TreeView_Item* lo = item->isBefore(anchorItem->path) ? item : anchorItem;
        TreeView_Item* hi = lo == item ? anchorItem : item;
        // Raising the last index gives a bound that sorts after hi and all its descendants: for hi
        // {1,3} it is {1,4}, which comes after {1,3} and {1,3,0}. hi itself keeps its path, since
        // this is a copy.
        std::vector<int> upper = hi->path;
        if (!upper.empty())
            ++upper.back();
        for (auto& top : *list)
            top->selectInRange(lo->path, upper);
    } else if (ctrl) {
        item->selected = !item->selected;
        item->editing = false;
        item->refresh();
    } else {
        if (!item->selected) {
            item->selected = true;
            item->editing = false;
            // Remembered so that noteDoubleClick() can tell a row selected by this very gesture
            // from one that was selected earlier.
            newlySelected_ = item;
        } else if (!secondOfDoubleClick) {
            // A second click on a selected editable row starts renaming; the second click of
            // the double click that selected the row does not.
            item->editing = item->editable;
        }
        item->refresh();
    }
    // Moves with every click, Shift included, so the next Shift range starts from the row clicked
    // last.
    anchorItem = item;
    if (fireEvents) {
        const std::vector<TreeView_Item*> after = collectSelectedTreeItems(*list);
        if (after != before)
            fireEvent(EventItemSelectionStateChanged);
    }
}

// ---- filter --------------------------------------------------------------------------------------

void TreeView_Container::applyFilter()
{
    // Lower-casing touches ASCII letters only, so other characters must match exactly.
    const std::string f = toLowerAscii(filterEdit->getText().c_str());
    if (f.empty()) {
        if (currentItems == &filterItems) {
            filterItems.clear();
            switchItemLists();
        }
        markDirty();
        return;
    }
    // Must come before the loop: addItem() appends to currentItems, and without the switch the
    // clones would land in the list being walked.
    if (currentItems == &items)
        switchItemLists();
    treeScrollbar(verticalScrollbar)->setScrollPosition(0);
    markDirty();
    filterItems.clear();
    for (auto& source : items) {
        TreeView_Item* p = source.get();
        // The search runs on the text without colour tags and bracket escapes, so a filter cannot
        // match markup, and the highlight offsets count in the text the clone really holds.
        const std::string plain = unescapeBrackets(stripColourTags(p->text));
        TreeView_Item* clone = addItem();
        clone->text = plain;
        clone->textColour = 0xFF000000u;
        const size_t m = toLowerAscii(plain).find(f);
        const bool matched = TreeView_Item::cloneForFilter(clone, p, f);
        // A clone was added for every source and is dropped again when neither its own text nor
        // cloneForFilter() reports a match. The pointer clone is dead after the pop.
        if (!matched && m == std::string::npos) {
            filterItems.pop_back();
            continue;
        }
        if (m != std::string::npos) {
            // A half-open range of byte offsets: filter "re" on "Tree" is found at 1, giving 1 to
            // 3.
            clone->highlightStart = static_cast<int>(m);
            clone->highlightEnd = static_cast<int>(m + f.size());
        }
        clone->setExpanded(true, true);
    }
    for (auto& clone : filterItems)
        clone->showTextInEditBoxRecursive();
}

void TreeView_Container::switchItemLists()
{
    TreeBusyGuard guard(*this);
    // The layout passes visit only the current list, so the outgoing rows must be hidden now or
    // they would stay on screen under the other list's rows.
    hideRowsRecursive(*currentItems);
    if (currentItems == &items) {
        currentItems = &filterItems;
        currentScroll = &filterScroll;
    } else {
        currentItems = &items;
        currentScroll = &mainScroll;
    }
    // Each list keeps its own scroll state, so leaving the filter brings the main list back to
    // where it was, or to where relayToSource() moved it meanwhile.
    applyScrollStateToBar();
    markDirty();
}

void TreeView_Container::applyScrollStateToBar()
{
    CEGUI::Scrollbar* bar = treeScrollbar(verticalScrollbar);
    // Sizes come before the position, because the scroll bar clamps a position to document size
    // minus page size; set first, it would be cut to the previous list's range.
    bar->setDocumentSize(currentScroll->documentSize);
    bar->setPageSize(currentScroll->pageSize);
    bar->setScrollPosition(currentScroll->position);
}

void TreeView_Container::relayToSource(TreeView_Item* clone, TreeView_Item::BindedFuncType type, bool sourceHasFunction)
{
    if (!clone || clone->path.empty())
        return;
    // The walk by index path: top-level paths may have gaps (removed items keep theirs), so the
    // top-level step looks the index up among the paths; children are numbered without gaps.
    const std::vector<int>& path = clone->path;
    auto topLevel = [this](int index) -> TreeView_Item* {
        // Finds the first path number not below index and then checks that it is equal. With
        // top-level numbers 0, 2, 5, index 2 gives the second item, while index 3 lands on 5 and
        // gives null.
        auto it = std::lower_bound(items.begin(), items.end(), index,
                                   [](const auto& item, int value) { return item->path.back() < value; });
        return it != items.end() && (*it)->path.back() == index ? it->get() : nullptr;
    };
    TreeView_Item* found = nullptr;
    for (size_t level = 0; level + 1 < path.size(); ++level) {
        TreeView_Item* next = nullptr;
        if (!found)
            next = topLevel(path[level]);
        else if (path[level] >= 0 && static_cast<size_t>(path[level]) < found->children.size())
            next = found->children[static_cast<size_t>(path[level])].get();
        if (next)
            found = next;
    }
    TreeView_Item* source = nullptr;
    const int last = path.back();
    if (!found)
        source = topLevel(last);
    else if (last >= 0 && static_cast<size_t>(last) < found->children.size())
        source = found->children[static_cast<size_t>(last)].get();
    if (!source)
        return;

    // The real list is made current for the calls below, so that clearing the selection reaches
    // the real items and the scroll target goes to mainScroll. The bar is not touched, since the
    // filtered list is still the one on show. Both pointers must be restored together.
    ItemList* savedItems = currentItems;
    ScrollState* savedScroll = currentScroll;
    currentItems = &items;
    currentScroll = &mainScroll;
    if (type != TreeView_Item::ItemSelected || sourceHasFunction) {
        auto bound = source->boundFunctions.find(type);
        if (bound != source->boundFunctions.end()) {
            // The bound function is called right after, so the click changes the selection without
            // firing the container's events; the branch without a function fires them instead.
            if (type == TreeView_Item::ItemSelected)
                clickItem(source, false, &items);
            else if (type == TreeView_Item::CheckChanged)
                source->checkState = clone->checkState;
            else if (type == TreeView_Item::TextEdited)
                source->text = clone->text;
            // Called through a copy, so the function can rebind or remove itself from
            // boundFunctions while it runs.
            TreeView_Item::Function function = bound->second;
            function(source);
        }
        if (type == TreeView_Item::ItemSelected)
            computeScrollToItem(source);
    } else {
        clickItem(source, true, &items);
        computeScrollToItem(source);
    }
    currentItems = savedItems;
    currentScroll = savedScroll;
}

// ---- layout --------------------------------------------------------------------------------------

bool TreeView_Container::scrollBarVisible() const { return verticalStrip->isVisible(); }

void TreeView_Container::markDirty()
{
    // Clearing scrollOnly_ matters as much as setting the flag: a full request made after a scroll
    // in the same frame must not be served by the short pass.
    layoutDirty = true;
    scrollOnly_ = false;
}

void TreeView_Container::computeHeights()
{
    float s = 0;
    tops_.clear();
    tops_.reserve(currentItems->size());
    for (auto& item : *currentItems) {
        // tops_ stays free of scrolling and ascends, which the binary searches in scrollPass()
        // need; item->y starts out equal and has the scroll offset taken off later.
        tops_.push_back(s);
        // With rowHeight 16 a plain row takes 20 pixels, with extraRowSpace 24, and a plain row
        // with a big image 32 high takes 54.
        float row = rowHeight + 4.0f;
        if (item->extraRowSpace)
            row += 4.0f;
        if (item->decorations & TreeView_Item::BigImage)
            row += static_cast<float>(item->bigImageHeight) + 2.0f;
        item->rowHeight = row;
        float block = row;
        if (item->expanded)
            for (auto& child : item->children)
                block += TreeView_Item::computeHeight(child.get(), block, false);
        item->y = s;
        item->blockHeight = block;
        s += block;
    }
}

void TreeView_Container::update()
{
    if (!layoutDirty)
        return;
    // The short pass reuses tops_ and the heights, so it runs only if nothing but the bar moved,
    // the last full pass laid out this same list, and the number of top-level items is unchanged.
    const bool quick = scrollOnly_ && laidOutList_ == currentItems && tops_.size() == currentItems->size() &&
                       !currentItems->empty();
    scrollOnly_ = false;
    if (quick) {
        scrollPass();
        return;
    }
    // Cleared at the start, not at the end, so that a markDirty() during the pass survives and
    // brings another pass.
    layoutDirty = false;
    float headerExtra = 2, areaTop = 1;
    if (filterBarVisible || refreshButtonVisible) {
        const float h = header->getHeight().d_offset;
        header->setVisible(true);
        headerExtra = h + 3;
        areaTop = h + 2;
    }
    // Leaves one pixel free above and below. With a header 25 high the area starts at 27 and is 28
    // shorter than root; without one it starts at 1 and is 2 shorter.
    itemArea->setHeight(CEGUI::UDim(1, -headerExtra));
    itemArea->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 1), CEGUI::UDim(0, areaTop)));
    if (currentItems->empty()) {
        verticalStrip->setVisible(false);
        layoutHeader();
        return;
    }
    computeHeights();
    float s = 0;
    for (auto& item : *currentItems)
        s += item->blockHeight;

    const float areaHeight = itemArea->getPixelSize().d_height;
    const float pageRows = std::ceil(areaHeight / rowHeight);
    float docRows = std::ceil(s / rowHeight);
    float pages = 1;
    if (pageRows < docRows) {
        // Two spare rows let the end of the list scroll clear of the bottom edge. With rowHeight
        // 16, an area of 100 and a total of 200, pageRows is 7 and docRows 13, then 15, which
        // gives 3 pages and shows the bar.
        docRows += 2;
        pages = std::ceil(docRows / pageRows);
    }
    scrollOffset = 0;
    float widthAdjustment = 0;
    CEGUI::Scrollbar* bar = treeScrollbar(verticalScrollbar);
    if (pages <= 1) {
        if (verticalStrip->isVisible())
            markDirty();  // one more pass with the full width
        verticalStrip->setVisible(false);
    } else {
        // The bar appearing changes the width left for the rows, so this pass asks for one more;
        // the next finds the strip visible and does not repeat the request.
        if (!verticalStrip->isVisible())
            markDirty();
        verticalStrip->setVisible(true);
        {
            TreeBusyGuard guard(*this);
            bar->setDocumentSize(std::max(pageRows, docRows));
            bar->setPageSize(pageRows - 1);
        }
        scrollOffset = bar->getScrollPosition() * rowHeight;
        // Read back from the bar rather than computed, so the saved state holds the values the bar
        // accepted.
        currentScroll->documentSize = bar->getDocumentSize();
        currentScroll->pageSize = bar->getPageSize();
        currentScroll->position = bar->getScrollPosition();
        widthAdjustment = 1 - verticalScrollbar->getPixelSize().d_width;
    }
    layoutHeader();
    // With a bar 15 wide the width offset is 1 - 15 - 2 = -16, so the area, starting at x 1, ends
    // where the strip begins; without a bar it is -2, one pixel on each side.
    itemArea->setWidth(CEGUI::UDim(1, widthAdjustment - 2));

    const float bottom = itemArea->getPixelSize().d_height;
    shownTops_.clear();
    for (size_t i = 0; i < currentItems->size(); ++i) {
        TreeView_Item* item = (*currentItems)[i].get();
        item->y -= scrollOffset;
        // Blocks that just touch an edge count as visible. scrollPass() uses the same test and
        // widens its range to match.
        const bool visible = !(item->y + item->blockHeight < 0 || item->y > bottom);
        item->showRow(visible, false);
        for (auto& child : item->children)
            TreeView_Item::showChildRows(child.get(), 0, bottom, item->y, visible && item->expanded);
        // Remembered so that the next short pass knows which blocks may have to be hidden.
        if (visible)
            shownTops_.push_back(i);
    }
    laidOutList_ = currentItems;
    totalHeight_ = s;
    // If this pass has asked for another, the item simply stays pending until a pass that ends
    // with the layout settled.
    if (pendingScrollItem)
        ensureItemVisible(pendingScrollItem);
}

void TreeView_Container::scrollPass()
{
    // The pass after a move of the scroll bar alone: heights, document and bar stay as the last
    // full pass left them; only the rows that leave or enter the area are visited, found by
    // binary search over the block tops, so a long list scrolls as fast as a short one.
    layoutDirty = false;
    CEGUI::Scrollbar* bar = treeScrollbar(verticalScrollbar);
    scrollOffset = verticalStrip->isVisible() ? bar->getScrollPosition() * rowHeight : 0;
    if (verticalStrip->isVisible())
        currentScroll->position = bar->getScrollPosition();
    const float bottom = itemArea->getPixelSize().d_height;
    ItemList& list = *currentItems;
    // First block reaching the area's top, and the blocks that start above its bottom.
    size_t first = static_cast<size_t>(std::upper_bound(tops_.begin(), tops_.end(), scrollOffset) - tops_.begin());
    // upper_bound gives the first block that starts below the area's top; the one before it is the
    // block that covers the top.
    first = first > 0 ? first - 1 : 0;
    // Takes in blocks that only touch the top edge, as the visibility test does. With blocks of 20
    // and an offset of 80, the covering block is 4; block 3 ends at exactly 80 and is added, while
    // block 2 ends at 60 and is not.
    while (first > 0 && tops_[first - 1] + list[first - 1]->blockHeight >= scrollOffset)
        --first;
    const size_t last =
        static_cast<size_t>(std::upper_bound(tops_.begin(), tops_.end(), scrollOffset + bottom) - tops_.begin());
    std::vector<size_t> shown;
    auto place = [&](size_t i) {
        TreeView_Item* item = list[i].get();
        item->y = tops_[i] - scrollOffset;
        const bool visible = !(item->y + item->blockHeight < 0 || item->y > bottom);
        item->showRow(visible, false);
        for (auto& child : item->children)
            TreeView_Item::showChildRows(child.get(), 0, bottom, item->y, visible && item->expanded);
        if (visible)
            shown.push_back(i);
    };
    // Only blocks shown before and now outside the range need hiding; the other blocks outside it
    // were hidden already, and those inside are handled by the next loop.
    for (size_t i : shownTops_)
        if (i < first || i >= last)
            place(i);  // leaves the area
    for (size_t i = first; i < last; ++i)
        place(i);
    shownTops_ = std::move(shown);
    if (pendingScrollItem)
        ensureItemVisible(pendingScrollItem);
}

void TreeView_Container::layoutHeader()
{
    const bool shown = filterBarVisible || refreshButtonVisible;
    header->setVisible(shown);
    if (!shown)
        return;
    // The header stops at the strip but overlaps it by one pixel: a strip 15 wide takes 14 off the
    // width.
    const float a = verticalStrip->isVisible() ? verticalStrip->getWidth().d_offset - 1 : 0;
    header->setSize(CEGUI::USize(CEGUI::UDim(1, -a), CEGUI::UDim(0, 25)));
    filterEdit->setVisible(filterBarVisible);
    searchButton->setVisible(filterBarVisible);
    refreshButton->setVisible(refreshButtonVisible);
    filterEdit->setXPosition(CEGUI::UDim(0, 5));
    float r = 5;
    if (refreshButtonVisible) {
        refreshButton->setXPosition(CEGUI::UDim(0, -5));
        // r is the distance of the search button from the right edge: 5 when it stands alone, 18 +
        // 10 = 28 beside the refresh button. The filter box then gives up 18 + r + 10 pixels,
        // which leaves 5 free before the search button.
        r = refreshButton->getPixelSize().d_width + 10;
    }
    if (filterBarVisible) {
        searchButton->setXPosition(CEGUI::UDim(0, -r));
        filterEdit->setSize(
            CEGUI::USize(CEGUI::UDim(1, -(searchButton->getPixelSize().d_width + r + 10)), CEGUI::UDim(1, -6)));
    }
}

void TreeView_Container::scrollToIndex(int count)
{
    // Without a visible bar there is nothing to scroll. The strip is shown only by a layout pass,
    // so a call made before that pass has no effect and is not remembered; ensureItemVisible()
    // does remember its item.
    if (!verticalStrip->isVisible())
        return;
    float s = 0, t = 0;
    for (size_t i = 0; i < currentItems->size(); ++i) {
        s += (*currentItems)[i]->blockHeight;
        if (static_cast<int>(i) < count)
            t += (*currentItems)[i]->blockHeight;
    }
    const float docRows = std::ceil(s / rowHeight) + 2;
    const float pageRows = std::ceil(itemArea->getPixelSize().d_height / rowHeight);
    // Stops five rows short, so that some rows above the target remain in view. With rowHeight 16
    // and 400 pixels before the target, that is 25 - 5 = row 20; near the start it stays at 0.
    const float target = std::max(std::floor(t / rowHeight) - 5, 0.0f);
    CEGUI::Scrollbar* bar = treeScrollbar(verticalScrollbar);
    bar->setDocumentSize(std::max(pageRows, docRows));
    bar->setPageSize(pageRows - 1);
    bar->setScrollPosition(std::min(target, docRows));
    currentScroll->documentSize = bar->getDocumentSize();
    currentScroll->pageSize = bar->getPageSize();
    currentScroll->position = bar->getScrollPosition();
    markDirty();
}

void TreeView_Container::ensureItemVisible(TreeView_Item* item)
{
    if (!item)
        return;
    // Positions are stale until the next pass, so the item is kept and update() or scrollPass()
    // calls back here. forgetItem() drops it if it dies in between.
    if (layoutDirty) {
        pendingScrollItem = item;
        return;
    }
    // Cleared before markDirty(), otherwise the pass requested here would scroll to the same item
    // again and never settle.
    pendingScrollItem = nullptr;
    computeScrollToItem(item);
    applyScrollStateToBar();
    markDirty();
}

// Works out the target and stores it in currentScroll only; the bar follows when
// applyScrollStateToBar() runs. relayToSource() uses this to prepare the main list's position
// while the filtered list is on show.
void TreeView_Container::computeScrollToItem(TreeView_Item* item)
{
    if (!item || !verticalStrip->isVisible())
        return;
    bool expandedAny = false;
    for (TreeView_Item* up = item->parent; up; up = up->parent)
        if (!up->expanded) {
            up->setExpanded(true, false);
            expandedAny = true;
        }
    // Unfolding changes the heights and the tops below, so they are computed again before any y is
    // read. This also resets each top-level y to its unscrolled value, which the correction below
    // allows for.
    if (expandedAny)
        computeHeights();
    float a = item->y;
    for (TreeView_Item* up = item->parent; up; up = up->parent)
        a += up->y;
    // Rows outside the area keep the y of an earlier pass: count from the top-level block's top.
    TreeView_Item* topItem = item;
    while (topItem->parent)
        topItem = topItem->parent;
    if (tops_.size() == currentItems->size()) {
        auto it = std::find_if(currentItems->begin(), currentItems->end(),
                               [&](const auto& p) { return p.get() == topItem; });
        if (it != currentItems->end())
            a += tops_[static_cast<size_t>(it - currentItems->begin())] - scrollOffset - topItem->y;
    }
    float s = 0;
    for (auto& top : *currentItems)
        s += top->blockHeight;
    const float docRows = std::ceil(s / rowHeight) + 2;
    const float pageRows = std::ceil(itemArea->getPixelSize().d_height / rowHeight);
    // Rows left above the target: about half a page, but at least 1 and at most 4. A page of 7
    // rows gives ceil(2.5) = 3, so an item 400 pixels down with rowHeight 16 puts the bar at 25 -
    // 3 = 22.
    const float lead = std::min(std::max(std::ceil(pageRows * 0.5f - 1), 1.0f), 4.0f);
    const float row = std::max(std::floor((a + scrollOffset) / rowHeight) - lead, 0.0f);
    currentScroll->documentSize = std::max(pageRows, docRows);
    currentScroll->pageSize = pageRows - 1;
    currentScroll->position = std::min(row, docRows);
}

// ---- window handlers -----------------------------------------------------------------------------

bool TreeView_Container::onVerticalScroll(const CEGUI::EventArgs&)
{
    // Only the position moved: the next pass may keep the heights and visit the visible rows.
    if (!layoutDirty)
        scrollOnly_ = true;
    // If a full pass was already due, scrollOnly_ stays false and the full pass takes in the new
    // position as well.
    layoutDirty = true;
    return true;
}

bool TreeView_Container::onItemAreaWheel(const CEGUI::EventArgs& args)
{
    if (eventWindow(args) != itemArea)
        return false;
    // The cast is unchecked: it relies on this handler being subscribed only to the area's wheel
    // event, whose arguments are mouse arguments.
    const auto& mouse = static_cast<const CEGUI::MouseEventArgs&>(args);
    CEGUI::Scrollbar* bar = treeScrollbar(verticalScrollbar);
    // The furthest position the bar can take: document 15 and page 6 give 9. At either end the
    // wheel moves nothing, but the event still counts as handled.
    const float maximum = std::max(bar->getDocumentSize() - bar->getPageSize(), 0.0f);
    if (mouse.wheelChange < 0 && bar->getScrollPosition() < maximum)
        bar->scrollForwardsByStep();
    else if (mouse.wheelChange > 0 && bar->getScrollPosition() > 0)
        bar->scrollBackwardsByStep();
    return true;
}

bool TreeView_Container::onFilterTextChanged(const CEGUI::EventArgs& args)
{
    // While busy is set, a text change made by the container's own code is refused, so
    // applyFilter() does not start in the middle of another operation on the lists.
    if (busy || eventWindow(args) != filterEdit)
        return false;
    TreeBusyGuard guard(*this);
    applyFilter();
    return true;
}

bool TreeView_Container::onRefreshClicked(const CEGUI::EventArgs& args)
{
    if (busy || eventWindow(args) != refreshButton)
        return false;
    TreeBusyGuard guard(*this);
    if (refreshHandler)
        refreshHandler();
    return true;
}

void TreeView_Container::releaseWindowPools() { TreeRowWindows::releasePools(); }

size_t TreeView_Container::createdRowWindowCount() { return TreeRowWindows::s_created; }

}  // namespace zel
