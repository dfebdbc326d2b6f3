/*
 * Turns a tree of items into rows on screen, and turns events from those rows back into item
 * state. Setters change a field, then refresh the row, mark the container's layout dirty, or both.
 * For layout, computeHeight has to run first, since showRow and showChildRows rely on its
 * positions and heights; showRow takes a window set from the pool and refresh copies the state
 * into it. While the layout is dirty refresh does nothing, and while container->busy is set the
 * event handlers return false, so changes made by code are not taken for user input.
 */
#include "ui/TreeView_Item.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cstdio>

#include "foundation/TextMarkup.h"
#include "ui/CeguiText.h"
#include "ui/TreeBusyGuard.h"
#include "ui/TreeRowWindows.h"
#include "ui/TreeView_Container.h"
#include "vorn/cegui/GuiNames.h"
#include "vorn/cegui/SemanticEvent.h"

namespace zel {

namespace {

// Null when the event carries no window, so callers compare or test the result before using it.
CEGUI::Window* itemEventWindow(const CEGUI::EventArgs& args)
{
    const auto* windowArgs = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    return windowArgs ? windowArgs->window : nullptr;
}

// Zero-padded to eight digits, the form CEGUI colour properties take: 0xFF becomes "000000ff".
// Eight digits and the terminator fit the 16 bytes.
std::string hex8(uint32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08x", value);
    return buffer;
}

}  // namespace

// The parent stays null here; addChild sets it, so an item built directly is the root of its tree.
TreeView_Item::TreeView_Item(std::vector<int> itemPath, TreeView_Container* owner)
    : container(owner), path(std::move(itemPath))
{
}

TreeView_Item::~TreeView_Item()
{
    // Nothing the container keeps may point at a freed item (a pending scroll would run on it at
    // the next layout pass).
    if (container)
        container->forgetItem(this);
    // The set goes back to the pool rather than being destroyed, and the pointer is cleared so
    // that nothing below can reach windows another item may soon own.
    if (rowWindows) {
        TreeRowWindows::release(rowWindows);
        rowWindows = nullptr;
    }
    markLayoutDirty();
    children.clear();
}

void TreeView_Item::markLayoutDirty()
{
    if (container)
        container->markDirty();
}

// ---- tree ----------------------------------------------------------------------------------------

TreeView_Item* TreeView_Item::addChild()
{
    std::vector<int> childPath = path;
    // Counts on from the last child's own index, not from the number of children: after {2,4}
    // comes {2,5} even if there are only two children. Filter clones depend on this difference, as
    // their paths may have gaps.
    childPath.push_back(children.empty() ? 0 : children.back()->path.back() + 1);
    auto child = std::make_unique<TreeView_Item>(std::move(childPath), container);
    child->parent = this;
    children.push_back(std::move(child));
    markLayoutDirty();
    return children.back().get();
}

void TreeView_Item::removeChild(TreeView_Item* child)
{
    // Compares addresses only, so a pointer that is not a direct child is never dereferenced.
    auto it = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == child; });
    if (it == children.end())
        return;
    // The index is taken before the erase because erase invalidates the iterator. Afterwards it
    // names the first sibling that moved up: removing {1} from {0},{1},{2} leaves {0},{1}.
    const size_t index = static_cast<size_t>(it - children.begin());
    children.erase(it);
    markLayoutDirty();
    for (size_t k = index; k < children.size(); ++k)
        if (!children[k]->path.empty())
            --children[k]->path.back();
}

void TreeView_Item::removeChildAt(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= children.size())
        return;
    removeChild(children[static_cast<size_t>(index)].get());
}

TreeView_Item* TreeView_Item::findAncestor(int level)
{
    // Only true ancestors qualify. For path {4,0,7}, level 0 finds {4} and level 1 finds {4,0},
    // while level 2 would be the item itself and gives null.
    if (level < 0 || static_cast<size_t>(level) + 1 >= path.size())
        return nullptr;
    for (TreeView_Item* up = parent; up; up = up->parent)
        if (up->path.size() == static_cast<size_t>(level) + 1)
            return up;
    return nullptr;
}

TreeView_Item* TreeView_Item::findByUserData(int64_t value)
{
    // The item itself is tested before its children, so a parent wins over a descendant with the
    // same value. Items never given user data hold -1, so a search for -1 finds the first of
    // those.
    if (userData == value)
        return this;
    for (auto& child : children)
        if (TreeView_Item* found = child->findByUserData(value))
            return found;
    return nullptr;
}

bool TreeView_Item::isBefore(const std::vector<int>& other) const
{
    return std::lexicographical_compare(path.begin(), path.end(), other.begin(), other.end());
}

// ---- state ---------------------------------------------------------------------------------------

void TreeView_Item::setTextColour(const std::string& colourText)
{
    // A failed parse resets the value to 0, so bad text gives colour 0 instead of keeping the old
    // one. "ff000000" gives opaque black.
    unsigned value = 0;
    if (std::sscanf(colourText.c_str(), "%x", &value) != 1)
        value = 0;
    if (value != textColour) {
        textColour = value;
        refresh();
    }
}

void TreeView_Item::setBigImage(const std::string& image, int height)
{
    // The height is part of computeHeight's sum, so a change needs a new layout, not just a
    // refresh.
    if (height != bigImageHeight) {
        bigImageHeight = height;
        markLayoutDirty();
    }
    // Skips the redraw only if the image is already shown, is the same and has automatic width; a
    // width of 0 makes refresh stretch it over the row.
    if ((decorations & BigImage) && bigImage == image && bigImageWidth == 0)
        return;
    decorations |= BigImage;
    bigImage = image;
    bigImageWidth = 0;
    refresh();
}

void TreeView_Item::setExpanded(bool value, bool recursive)
{
    if (expanded != value) {
        expanded = value;
        markLayoutDirty();
    }
    // Descendants are visited even if this item already had the wanted state, since theirs may
    // differ.
    if (recursive)
        for (auto& child : children)
            child->setExpanded(value, true);
}

void TreeView_Item::showTextInEditBoxRecursive()
{
    if (!(decorations & EditBoxText)) {
        decorations |= EditBoxText;
        refresh();
    }
    for (auto& child : children)
        child->showTextInEditBoxRecursive();
}

void TreeView_Item::clearSelectionRecursive()
{
    // Editing ends together with the selection, and only rows that had either one are redrawn.
    if (selected || editing) {
        selected = false;
        editing = false;
        refresh();
    }
    for (auto& child : children)
        child->clearSelectionRecursive();
}

void TreeView_Item::setText(const std::string& value)
{
    if (text != value) {
        text = value;
        refresh();
    }
}

void TreeView_Item::setText(std::string&& value)
{
    // Compares before moving, so an equal text leaves both strings untouched and costs no redraw.
    if (text != value) {
        text = std::move(value);
        refresh();
    }
}

void TreeView_Item::setCheckState(bool state)
{
    if (checkState != state) {
        checkState = state;
        refresh();
    }
}

void TreeView_Item::setCheckBoxShown(bool shown)
{
    // The new mask is worked out first, so that asking for the state already in place changes
    // nothing and skips the refresh.
    const int changed = shown ? (decorations | CheckBox) : (decorations & ~CheckBox);
    if (changed != decorations) {
        decorations = changed;
        refresh();
    }
}

// The first call only selects. A further call on an item that is already selected starts renaming
// if the item is editable, so the test must come before selected is set.
void TreeView_Item::select()
{
    if (selected)
        editing = editable;
    selected = true;
    refresh();
}

void TreeView_Item::setExtraRowSpace(bool extra)
{
    if (extraRowSpace != extra) {
        extraRowSpace = extra;
        markLayoutDirty();
    }
}

void TreeView_Item::refresh()
{
    // With the layout dirty, y, rowHeight and blockHeight may be stale. The layout pass calls
    // showRow, which comes back here.
    if (!rowWindows || !container || container->layoutDirty)
        return;
    // Held for the whole update: setting the check box or activating the edit box below makes
    // CEGUI fire events at this row's own handlers.
    TreeBusyGuard guard(*container);
    TreeRowWindows& row = *rowWindows;
    // The root spans the whole block, children included, because their roots are placed inside it;
    // y is therefore relative to the parent's top. The frame covers this row alone.
    row.root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, y)));
    row.root->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(0, blockHeight)));
    row.frame->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(0, rowHeight)));

    CEGUI::Window* textWindow = row.textWindow();
    textWindow->setText(utf8(text));
    row.frame->setTooltipText(utf8(tooltip));
    textWindow->setHorizontalAlignment(static_cast<CEGUI::HorizontalAlignment>(textHorizontalAlignment));
    textWindow->setVerticalAlignment(static_cast<CEGUI::VerticalAlignment>(textVerticalAlignment));
    textWindow->setProperty("NormalTextColour", hex8(textColour));
    const bool big = (decorations & BigImage) != 0;
    // A big image takes its height plus a gap of 2 away from the text: height 20 gives an offset
    // of -22, which matches what computeHeight added to the row.
    textWindow->setHeight(CEGUI::UDim(1, big ? -2.0f - static_cast<float>(bigImageHeight) : -2.0f));

    if (auto* box = dynamic_cast<CEGUI::Editbox*>(row.editBox)) {
        // Unless renaming is under way, the box is disabled and lets the mouse through, so clicks
        // reach the row frame. Its selection then serves to show the filter match; negative bounds
        // are clamped to 0 before the cast to size_t, where they would become huge.
        const bool live = editable && editing;
        box->setMousePassThroughEnabled(!live);
        box->setEnabled(live);
        if (live) {
            box->activate();
            box->setSelection(0, box->getText().length());
            box->setProperty("InactiveSelectionColour", "ff334553");
            box->setProperty("SelectedTextColour", "ffe6e6e6");
        } else {
            // The highlight is kept in bytes of UTF-8; CEGUI counts code points.
            box->setSelection(codePointIndex(text, static_cast<size_t>(std::max(highlightStart, 0))),
                              codePointIndex(text, static_cast<size_t>(std::max(highlightEnd, 0))));
            box->setProperty("InactiveSelectionColour", "FFbad2d9");
            box->setProperty("SelectedTextColour", "FFFF0000");
        }
    }

    // Each level adds 9 pixels: a path of length 1 starts at 2, one of length 3 at 20. The empty
    // path is caught first because size() - 1 would wrap around.
    const float indent = 9.0f * static_cast<float>(path.empty() ? 0 : path.size() - 1) + 2.0f;
    // Parts are packed from the left with gaps of 2, and absent ones take no space. From indent 2,
    // an arrow 16 wide moves x to 20.
    float x = indent;
    for (CEGUI::Window* part : {row.closedArrow, row.openArrow, row.checkBox, row.icon}) {
        if (!part)
            continue;
        if (part == row.checkBox)
            static_cast<CEGUI::ToggleButton*>(part)->setSelected(checkState);
        part->setXPosition(CEGUI::UDim(0, x));
        x += part->getPixelSize().d_width + 2.0f;
    }
    const float frameWidth = row.frame->getPixelSize().d_width;
    // Buttons are packed from the right edge inwards. In a frame 200 wide, an add button 20 wide
    // sits at 178 and leaves right at 176; with x at 20 the text gets 156. The frame's size must
    // be set before this, as its pixel width is read here.
    float right = frameWidth - 2.0f;
    for (CEGUI::Window* button : {row.addButton, row.deleteButton}) {
        if (!button)
            continue;
        const float w = button->getPixelSize().d_width;
        button->setXPosition(CEGUI::UDim(0, right - w));
        right -= w + 2.0f;
    }
    textWindow->setXPosition(CEGUI::UDim(0, x));
    textWindow->setWidth(CEGUI::UDim(0, right - x));

    if (row.bigImage) {
        const float width = bigImageWidth != 0 ? static_cast<float>(bigImageWidth) : frameWidth - 2.0f - indent;
        row.bigImage->setSize(CEGUI::USize(CEGUI::UDim(0, width), CEGUI::UDim(0, static_cast<float>(bigImageHeight))));
        // Reads the text window's height in pixels, so it has to follow the setHeight call above.
        const float top = textWindow->getYPosition().d_offset + textWindow->getPixelSize().d_height + 2.0f;
        row.bigImage->setPosition(CEGUI::UVector2(CEGUI::UDim(0, indent), CEGUI::UDim(0, top)));
        row.bigImage->setProperty("Image", utf8(bigImage));
    }
    // onCursorLeaves restores the same unselected colour; the two must stay equal or a row would
    // change colour once the cursor has passed over it.
    row.frame->setProperty("BackgroundColours", selected ? "FFB8D0EC" : "FFE8F2FC");
}

// ---- layout --------------------------------------------------------------------------------------

float TreeView_Item::computeHeight(TreeView_Item* item, float top, bool topLevel)
{
    // With a container row height of 20, a plain row is 24, a top-level one with extra space 28,
    // and a big image of height 20 adds 22.
    float row = item->container->rowHeight + 4.0f;
    if (topLevel && item->extraRowSpace)
        row += 4.0f;
    if (item->decorations & BigImage)
        row += static_cast<float>(item->bigImageHeight) + 2.0f;
    item->rowHeight = row;
    float block = row;
    // The block height so far is the next child's top, relative to this item. A top-level row of
    // 28 with two plain children puts them at 28 and 52 and returns 76. Children of a collapsed
    // item are not visited and keep their old values.
    if (item->expanded)
        for (auto& child : item->children)
            block += computeHeight(child.get(), block, false);
    item->y = top;
    item->blockHeight = block;
    return block;
}

void TreeView_Item::showRow(bool visible, bool recursive)
{
    bool shown = false;
    // A child's root window is attached to its parent's root, so a row can be shown only while the
    // parent holds windows. Parents must therefore be shown before their children.
    if (visible && (!parent || parent->rowWindows)) {
        const int arrows = (!children.empty() && showFoldArrow) ? (expanded ? OpenArrow : ClosedArrow) : 0;
        const int composition = arrows | decorations | (editable ? EditBoxText : 0);
        // A set has a fixed composition, so a new arrow, check box or edit box means exchanging
        // the set. A collapsed item with children and a check box needs 0x4 | 0x80 = 0x84. An
        // unchanged composition keeps its windows and subscriptions.
        if (!rowWindows || rowWindows->composition != composition) {
            if (rowWindows)
                TreeRowWindows::release(rowWindows);
            rowWindows = TreeRowWindows::acquire(composition);
            rowWindows->owner = this;
            subscribeRowEvents();
            CEGUI::Window* holder = parent ? parent->rowWindows->root : container->content;
            holder->addChild(rowWindows->root);
        }
        rowWindows->root->setVisible(true);
        // Draws only if the container has already cleared layoutDirty.
        refresh();
        shown = true;
    } else if (rowWindows) {
        TreeRowWindows::release(rowWindows);
        rowWindows = nullptr;
    }
    // Passes on shown rather than visible, so that below a row without windows the descendants
    // give theirs back too.
    if (recursive)
        for (auto& child : children)
            child->showRow(shown, true);
}

void TreeView_Item::showChildRows(TreeView_Item* child, float top, float bottom, float parentY, bool parentShown)
{
    // Turns the child's relative y into the coordinates of top and bottom by adding up the tops on
    // the way down.
    const float childTop = parentY + child->y;
    // Tests the whole block, not the single row: a parent scrolled out of view must keep its
    // windows while a child is still in view. With parentY 28, y 24 and block height 24 the block
    // ends at 76, so it is hidden for top 80 but shown for top 76.
    const bool shown = parentShown && child->parent && child->parent->expanded &&
                       !(childTop + child->blockHeight < top || childTop > bottom);
    child->showRow(shown, false);
    // Goes on below hidden rows as well, since that is how their window sets are released.
    for (auto& grandchild : child->children)
        showChildRows(grandchild.get(), top, bottom, childTop, shown && child->expanded);
}

void TreeView_Item::selectInRange(const std::vector<int>& lo, const std::vector<int>& upper)
{
    // The upper bound is excluded. From {1} to {2}, the paths {1}, {1,0} and {1,3} are in range
    // and {2} is not.
    const bool atOrAfterLo = !isBefore(lo);
    if (atOrAfterLo && isBefore(upper)) {
        if (selected)
            editing = editable;
        else {
            selected = true;
            editing = false;
        }
        refresh();
    }
    // Visits the children even when this item is out of range, as theirs may be inside; collapsed
    // branches are left alone.
    if (expanded)
        for (auto& child : children)
            child->selectInRange(lo, upper);
}

// Works depth first: each child is cloned with its subtree, then dropped again if neither it nor a
// descendant matches. The clone's own text is not tested or copied here; the caller sets it, as
// the loop does for each child.
bool TreeView_Item::cloneForFilter(TreeView_Item* clone, TreeView_Item* source, const std::string& f)
{
    TreeView_Container* owner = clone->container;
    // The clone takes its source's path, replacing the one addChild made up, so gaps stay where
    // rows were filtered out.
    clone->path = source->path;
    for (const auto& bound : source->boundFunctions) {
        const BindedFuncType type = bound.first;
        // The source's function is not copied; the clone gets a relay through the container. It
        // captures the raw owner pointer and the type by value, so the container must outlive it.
        clone->boundFunctions[type] = [owner, type](TreeView_Item* item) { owner->relayToSource(item, type, true); };
    }
    if (!source->boundFunctions.count(ItemSelected))
        clone->boundFunctions[ItemSelected] = [owner](TreeView_Item* item) {
            owner->relayToSource(item, ItemSelected, false);
        };
    clone->tooltip = source->tooltip;
    clone->textHorizontalAlignment = source->textHorizontalAlignment;
    clone->textVerticalAlignment = source->textVerticalAlignment;
    clone->checkState = source->checkState;
    clone->selected = source->selected;
    clone->mark = source->mark;
    clone->showFoldArrow = source->showFoldArrow;
    clone->extraRowSpace = source->extraRowSpace;
    clone->editable = source->editable;
    clone->editing = source->editing;
    clone->decorations = source->decorations;
    clone->bigImage = source->bigImage;
    clone->bigImageHeight = source->bigImageHeight;
    clone->bigImageWidth = source->bigImageWidth;

    bool any = false;
    for (auto& sourceChild : source->children) {
        TreeView_Item* c = sourceChild.get();
        // The search runs on the text without colour tags or bracket escapes, so markup cannot
        // match.
        const std::string plain = unescapeBrackets(stripColourTags(c->text));
        TreeView_Item* cc = clone->addChild();
        cc->text = c->text;
        cc->textColour = 0xFF000000u;
        const bool sub = cloneForFilter(cc, c, f);
        const size_t m = toLowerAscii(plain).find(f);
        // A child without a match of its own stays if a descendant matched, to keep the path to
        // it. The dropped clone is the last child, so removeChild renumbers no siblings. An empty
        // filter is found at 0 and keeps every child.
        if (!sub && m == std::string::npos) {
            clone->removeChild(cc);
            continue;
        }
        if (m != std::string::npos) {
            // For plain text "Red Box" and filter "box" the range is 4 to 7, with the end
            // excluded.
            cc->highlightStart = static_cast<int>(m);
            cc->highlightEnd = static_cast<int>(m + f.size());
        }
        any = true;
    }
    return any;
}

// ---- window events -------------------------------------------------------------------------------

void TreeView_Item::subscribeRowEvents()
{
    TreeRowWindows& row = *rowWindows;
    auto connect = [&](CEGUI::Window* window, const char* event, bool (TreeView_Item::*handler)(const CEGUI::EventArgs&)) {
        if (window)
            row.connections.push_back(
                VORN::subscribeGuiEvent(window, event, TreeRowWindows::rowSubscriber(&row, this, handler)));
    };
    connect(row.frame, "CursorEntersSurface", &TreeView_Item::onCursorEnters);
    connect(row.frame, "CursorLeavesSurface", &TreeView_Item::onCursorLeaves);
    connect(row.frame, "CursorActivate", &TreeView_Item::onRowActivated);
    connect(row.frame, "SemanticEvent", &TreeView_Item::onRowSemanticEvent);
    connect(row.editBox, "Activated", &TreeView_Item::onEditActivated);
    connect(row.editBox, "Deactivated", &TreeView_Item::onEditFinished);
    connect(row.editBox, "TextAccepted", &TreeView_Item::onEditFinished);
    for (CEGUI::Window* button : {row.closedArrow, row.openArrow, row.addButton, row.deleteButton})
        connect(button, "Clicked", &TreeView_Item::onRowButtonClicked);
    connect(row.checkBox, "SelectStateChanged", &TreeView_Item::onCheckBoxChanged);
    // The row's buttons and check box take their own activation: a click on them is no row click.
    for (CEGUI::Window* part : {row.closedArrow, row.openArrow, row.addButton, row.deleteButton, row.checkBox, row.icon})
        if (part)
            row.connections.push_back(VORN::subscribeGuiEvent(
                part, "CursorActivate", CEGUI::Event::Subscriber([](const CEGUI::EventArgs&) { return true; })));
}

bool TreeView_Item::onCursorEnters(const CEGUI::EventArgs&)
{
    if (container->busy || !rowWindows)
        return false;
    // A selected row keeps its selection colour under the cursor.
    if (!selected)
        rowWindows->frame->setProperty("BackgroundColours", "FFFFFFFF");
    return true;
}

bool TreeView_Item::onCursorLeaves(const CEGUI::EventArgs&)
{
    if (container->busy || !rowWindows)
        return false;
    if (!selected)
        rowWindows->frame->setProperty("BackgroundColours", "FFE8F2FC");
    return true;
}

bool TreeView_Item::onRowActivated(const CEGUI::EventArgs& args)
{
    // Only events raised for the frame itself count, not those of windows inside it.
    if (container->busy || !rowWindows || itemEventWindow(args) != rowWindows->frame)
        return false;
    TreeView_Container* owner = container;
    auto bound = boundFunctions.find(ItemSelected);
    if (bound != boundFunctions.end()) {
        // The copy and the local owner are used because deleting the item destroys boundFunctions
        // and the members. Nothing after the call may touch this item.
        const Function function = bound->second;  // the call may delete this item
        owner->clickItem(this, false, owner->currentItems);
        function(this);
    } else {
        owner->clickItem(this, true, owner->currentItems);
    }
    return true;
}

bool TreeView_Item::onRowSemanticEvent(const CEGUI::EventArgs& args)
{
    if (container->busy || !rowWindows || itemEventWindow(args) != rowWindows->frame)
        return false;
    const auto* semantic = dynamic_cast<const VORN::SemanticEventArgs*>(&args);
    if (!semantic || semantic->d_semanticValue != static_cast<int>(VORN::SemanticValue::SelectWord))
        return false;
    if (semantic->d_payload != VORN::CursorSource::Left && semantic->d_payload != VORN::CursorSource::Middle)
        return false;
    // Folds or unfolds the whole subtree to this item's new state, unlike the arrow buttons, which
    // change one level.
    setExpanded(!expanded, true);
    container->markDirty();
    container->noteDoubleClick(this);
    return true;
}

bool TreeView_Item::onRowButtonClicked(const CEGUI::EventArgs& args)
{
    if (container->busy || !rowWindows)
        return false;
    CEGUI::Window* window = itemEventWindow(args);
    if (!window)
        return false;
    if (window == rowWindows->closedArrow) {
        setExpanded(true, false);
    } else if (window == rowWindows->openArrow) {
        setExpanded(false, false);
    } else if (window == rowWindows->addButton) {
        // A bound callback replaces the container event. It is called through a temporary copy,
        // which outlives the call even if the callback deletes this item and its map.
        auto bound = boundFunctions.find(AddClicked);
        if (bound != boundFunctions.end())
            Function(bound->second)(this);
        else
            container->fireEvent(TreeView_Container::EventItemAddButtonClicked);
    } else if (window == rowWindows->deleteButton) {
        auto bound = boundFunctions.find(DeleteClicked);
        if (bound != boundFunctions.end())
            Function(bound->second)(this);
        else
            container->fireEvent(TreeView_Container::EventItemDeleteButtonClicked);
    } else {
        return false;
    }
    return true;
}

bool TreeView_Item::onCheckBoxChanged(const CEGUI::EventArgs& args)
{
    if (container->busy || !rowWindows || itemEventWindow(args) != rowWindows->checkBox)
        return false;
    // The window already shows the new state, so it is stored directly without a refresh, and
    // before the callback so that the callback can read it.
    checkState = static_cast<CEGUI::ToggleButton*>(rowWindows->checkBox)->isSelected();
    auto bound = boundFunctions.find(CheckChanged);
    if (bound != boundFunctions.end())
        Function(bound->second)(this);
    else
        container->fireEvent(TreeView_Container::EventItemCheckBoxSelectionChanged);
    return true;
}

bool TreeView_Item::onEditActivated(const CEGUI::EventArgs& args)
{
    if (container->busy || !rowWindows)
        return false;
    // Kept so that onEditFinished can tell whether anything was typed. The variable is static, one
    // for all rows.
    if (CEGUI::Window* window = itemEventWindow(args))
        TreeRowWindows::s_rememberedEditText = window->getText();
    return true;
}

bool TreeView_Item::onEditFinished(const CEGUI::EventArgs& args)
{
    if (container->busy || !rowWindows)
        return false;
    CEGUI::Window* window = itemEventWindow(args);
    if (!window)
        return false;
    TreeBusyGuard guard(*container);
    const CEGUI::String boxText = window->getText();
    // Unchanged text just ends renaming, without a callback.
    if (boxText == TreeRowWindows::s_rememberedEditText) {
        window->deactivate();
        window->setEnabled(false);
        editing = false;
        refresh();  // the box lets clicks through to the row again
        return true;
    }
    // Accepting the text and losing activation both lead here. With the new text remembered, a
    // later event for the same edit takes the branch above and TextEdited is not called twice.
    TreeRowWindows::s_rememberedEditText = boxText;
    if (window != rowWindows->editBox)
        return true;
    text = boxText.c_str();
    window->deactivate();
    window->setEnabled(false);
    editing = false;
    refresh();
    // The item is completely updated before the callback, which runs while the guard is still
    // held.
    auto bound = boundFunctions.find(TextEdited);
    if (bound != boundFunctions.end())
        Function(bound->second)(this);
    return true;
}

}  // namespace zel
