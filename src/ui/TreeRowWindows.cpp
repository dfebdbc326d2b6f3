/*
 * Lends out the windows that draw tree rows and takes them back for reuse. A set keeps its root
 * and frame for good, while acquire fills the frame with parts from shared pools and poolSet
 * returns them. Row events go through rowSubscriber, which counts running handlers; while that
 * count is above zero, release parks the set in gReleasedLate, and a later acquire or release
 * outside any handler pools it. All this state is global and has no lock, so it belongs to one
 * thread.
 */
#include "ui/TreeRowWindows.h"

#include "ui/TreeView_Item.h"
#include "vorn/cegui/GuiNames.h"

namespace zel {

// Counts windows really created; taking one from a pool does not raise it.
size_t TreeRowWindows::s_created = 0;
CEGUI::String TreeRowWindows::s_rememberedEditText;

namespace {

// Stacks: the last window given back is the first taken again.
std::vector<TreeRowWindows*> gSets;
std::vector<CEGUI::Window*> gLabels;
std::vector<CEGUI::Window*> gEditBoxes;
std::vector<CEGUI::Window*> gCheckBoxes;
// Shared by small icons and big images, so a window may come back in the other role.
std::vector<CEGUI::Window*> gImages;
// Shared by both arrows and the add and delete buttons.
std::vector<CEGUI::Window*> gIconButtons;
// Released inside a row handler: waiting until that event's delivery is over.
std::vector<TreeRowWindows*> gReleasedLate;
// Row handlers running (a handler may cause another row's event).
int gRowHandlersRunning = 0;

CEGUI::Window* create(const char* type)
{
    ++TreeRowWindows::s_created;
    CEGUI::Window* window = CEGUI::WindowManager::getSingleton().createWindow(type);
    // Mouse input that a part does not handle goes on to its parent, so the row can still react to
    // it.
    window->setMouseInputPropagationEnabled(true);
    return window;
}

// The maker runs only when the pool is empty. Whatever it sets must hold for every later use,
// since a reused window is not set up again here.
CEGUI::Window* take(std::vector<CEGUI::Window*>& pool, CEGUI::Window* (*make)())
{
    if (pool.empty())
        return make();
    CEGUI::Window* window = pool.back();
    pool.pop_back();
    return window;
}

CEGUI::Window* makeLabel()
{
    CEGUI::Window* label = create("centre/Label");
    // Full height less 2 pixels, placed 1 pixel down, leaves a 1-pixel margin above and below: in
    // a frame 20 pixels high the label covers 1 to 19.
    label->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, -2)));
    label->setYPosition(CEGUI::UDim(0, 1));
    // Clicks on the text reach the window behind the label.
    label->setMousePassThroughEnabled(true);
    label->setZOrderingEnabled(false);
    label->setProperty("HorzFormatting", "LeftAligned");
    return label;
}

CEGUI::Window* makeEditBox()
{
    CEGUI::Window* box = create("centre/Editbox_TreeView");
    box->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, -2)));
    box->setYPosition(CEGUI::UDim(0, 1));
    box->setZOrderingEnabled(false);
    return box;
}

CEGUI::Window* makeCheckBox()
{
    CEGUI::Window* box = create("centre/Checkbox");
    box->setProperty("ImageNormal", "centre/Checkbox_box");
    box->setProperty("ImageSelected", "centre/Checkbox_check");
    box->setVerticalAlignment(CEGUI::VA_CENTRE);
    box->setSize(CEGUI::USize(CEGUI::UDim(0, 14), CEGUI::UDim(0, 14)));
    return box;
}

CEGUI::Window* makeImage()
{
    CEGUI::Window* image = create("centre/StaticImage");
    image->setProperty("Image", "");
    image->setProperty("FrameEnabled", "true");
    return image;
}

CEGUI::Window* makeIconButton()
{
    CEGUI::Window* button = create("centre/ButtonIcon");
    button->setText("");
    button->setVerticalAlignment(CEGUI::VA_CENTRE);
    button->setProperty("ImageHorzFormatting", "Stretched");
    button->setProperty("ImageVertFormatting", "Stretched");
    return button;
}

CEGUI::Window* iconButton(TreeRowWindows& set, const char* image, float w, float h)
{
    CEGUI::Window* button = take(gIconButtons, &makeIconButton);
    // Image and size are set on each use because the window keeps those of its last role: a former
    // 12 by 12 add button may return as a 6 by 10 closed arrow.
    button->setProperty("Image", image);
    button->setSize(CEGUI::USize(CEGUI::UDim(0, w), CEGUI::UDim(0, h)));
    button->setVisible(true);
    set.frame->addChild(button);
    return button;
}

// Takes the pointer by reference and clears it, so the set no longer refers to a window that
// another row may take. A part the row never had is null and is skipped.
void pool(CEGUI::Window*& window, std::vector<CEGUI::Window*>& into)
{
    if (!window)
        return;
    window->setVisible(false);
    if (CEGUI::Window* parent = window->getParent())
        parent->removeChild(window);
    into.push_back(window);
    window = nullptr;
}

void poolSet(TreeRowWindows* set)
{
    // Dropped before the parts are pooled; otherwise a reused window would still carry the
    // subscriptions of its former row.
    for (CEGUI::Event::Connection& connection : set->connections)
        connection->disconnect();
    set->connections.clear();
    pool(set->label, gLabels);
    if (set->editBox) {
        // Gives up the keyboard before the box is stored. The row's subscriptions are already
        // gone, so this calls none of its handlers.
        set->editBox->deactivate();
        pool(set->editBox, gEditBoxes);
    }
    pool(set->checkBox, gCheckBoxes);
    pool(set->icon, gImages);
    pool(set->bigImage, gImages);
    pool(set->closedArrow, gIconButtons);
    pool(set->openArrow, gIconButtons);
    pool(set->addButton, gIconButtons);
    pool(set->deleteButton, gIconButtons);
    set->composition = 0;
    gSets.push_back(set);
}

// Pools the sets released inside row handlers, once no row handler runs any more (the event
// that called the last one has been delivered: nothing runs after a handler in its delivery).
void poolLateReleases()
{
    if (gRowHandlersRunning > 0 || gReleasedLate.empty())
        return;
    std::vector<TreeRowWindows*> late;
    // The list is emptied before the loop, so a release caused by the window changes in poolSet
    // cannot alter the vector being walked.
    late.swap(gReleasedLate);
    for (TreeRowWindows* set : late)
        poolSet(set);
}

}  // namespace

CEGUI::Event::Subscriber TreeRowWindows::rowSubscriber(TreeRowWindows* set, TreeView_Item* item,
                                                       bool (TreeView_Item::*handler)(const CEGUI::EventArgs&))
{
    // Holding the set pointer is sound because release never deletes a set. If the set has since
    // been given to another item, the comparison fails and the event is reported as unhandled.
    return CEGUI::Event::Subscriber([set, item, handler](const CEGUI::EventArgs& args) {
        // Compared, never followed: a released set's item may be gone.
        if (set->owner != item)
            return false;
        // A counter rather than a flag, because handlers can nest: with two running, the end of
        // the inner one leaves 1 and releases still wait. The destructor also lowers it when the
        // handler throws.
        struct Running {
            Running() { ++gRowHandlersRunning; }
            ~Running() { --gRowHandlersRunning; }
        } running;
        return (item->*handler)(args);
    });
}

TreeRowWindows* TreeRowWindows::acquire(int composition)
{
    // Done first so that the windows of parked sets can be used for this row. Inside a row handler
    // it does nothing, and the row gets other pooled windows or new ones.
    poolLateReleases();
    TreeRowWindows* set = nullptr;
    if (!gSets.empty()) {
        set = gSets.back();
        gSets.pop_back();
    } else {
        set = new TreeRowWindows;
        set->root = create("DefaultWindow");
        set->frame = create("centre/StaticImageFrameBottom");
        set->frame->setProperty("BackgroundEnabled", "true");
        set->frame->setProperty("FrameColours", "FF656C76");
        set->frame->setProperty("FrameEnabled", "true");
        set->root->addChild(set->frame);
    }
    set->composition = composition;
    // A row has either an edit box or a label, never both, which is what textWindow relies on.
    if (composition & TreeView_Item::EditBoxText) {
        set->editBox = take(gEditBoxes, &makeEditBox);
        set->editBox->setVisible(true);
        set->frame->addChild(set->editBox);
    } else {
        set->label = take(gLabels, &makeLabel);
        set->label->setVisible(true);
        set->frame->addChild(set->label);
    }
    if (composition & TreeView_Item::ClosedArrow)
        set->closedArrow = iconButton(*set, "centre/List_closed", 6, 10);
    // A reused root is still hidden from its release.
    set->root->setVisible(true);
    if (composition & TreeView_Item::OpenArrow)
        set->openArrow = iconButton(*set, "centre/List_opened", 10, 6);
    if (composition & TreeView_Item::Icon) {
        set->icon = take(gImages, &makeImage);
        set->icon->setSize(CEGUI::USize(CEGUI::UDim(0, 12), CEGUI::UDim(0, 12)));
        // Alignment and pass-through are set again in both image branches, since the window may
        // last have served in the other role: an icon takes clicks, a big image lets them through.
        set->icon->setVerticalAlignment(CEGUI::VA_CENTRE);
        set->icon->setMousePassThroughEnabled(false);
        set->icon->setVisible(true);
        set->frame->addChild(set->icon);
    }
    if (composition & TreeView_Item::BigImage) {
        set->bigImage = take(gImages, &makeImage);
        set->bigImage->setVerticalAlignment(CEGUI::VA_TOP);
        set->bigImage->setMousePassThroughEnabled(true);
        set->bigImage->setVisible(true);
        set->frame->addChild(set->bigImage);
    }
    if (composition & TreeView_Item::CheckBox) {
        set->checkBox = take(gCheckBoxes, &makeCheckBox);
        set->checkBox->setVisible(true);
        set->checkBox->setMouseInputPropagationEnabled(true);
        set->frame->addChild(set->checkBox);
    }
    if (composition & TreeView_Item::AddButton)
        set->addButton = iconButton(*set, "toolbar/add", 12, 12);
    if (composition & TreeView_Item::DeleteButton)
        set->deleteButton = iconButton(*set, "toolbar/remove", 12, 12);
    return set;
}

void TreeRowWindows::release(TreeRowWindows* set)
{
    if (!set)
        return;
    // Cleared before any window is touched, so events raised by hiding or detaching the root are
    // turned away by rowSubscriber. The caller must release a set only once, because poolSet adds
    // it to gSets without looking for it there.
    set->owner = nullptr;
    set->root->setVisible(false);
    if (CEGUI::Window* parent = set->root->getParent())
        parent->removeChild(set->root);
    // The parts stay in the parked set with their subscriptions until the count is back at zero.
    if (gRowHandlersRunning > 0) {
        gReleasedLate.push_back(set);
        return;
    }
    poolLateReleases();
    poolSet(set);
}

void TreeRowWindows::releasePools()
{
    // Pools parked sets first so that they are deleted too; inside a row handler they stay parked.
    poolLateReleases();
    // Only idle sets are in gSets, so those still drawing a row are untouched. The structs are
    // deleted and the window pointers forgotten; no window is destroyed here.
    for (TreeRowWindows* set : gSets)
        delete set;
    gSets.clear();
    gLabels.clear();
    gEditBoxes.clear();
    gCheckBoxes.clear();
    gImages.clear();
    gIconButtons.clear();
    s_rememberedEditText.clear();
}

}  // namespace zel
