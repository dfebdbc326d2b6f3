/*
 * Edits the contents sheet through a docked panel with numbering boxes and column switches, and
 * through an overlay on the view where the table's columns are rectangles to drag. Numbering lives
 * in the LayoutManager singleton; template path, column switches and column positions live in the
 * shared contents set. Typing and toggling write straight through to these, while a drag is
 * written when the button is released. In the other direction fillFromSettings, fillCommonBoxes
 * and refreshColumns copy the stored state back into the windows, under the `updating` flag that
 * makes the handlers ignore the events this raises. Column rectangles stay hidden until
 * loadTemplate has measured a drawing and placed the sheet outline that carries them.
 */
#include "dialogs/GUI_ContentsEdit.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/GraphicsSystem.h"
#include "app/ProjectFrontEnd.h"
#include "dialogs/ContentsColumns.h"
#include "dialogs/ContentsNumbering.h"
#include "dialogs/LayoutSheetRules.h"
#include "foundation/LogBase.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "model/ObjectManager.h"
#include "os/MessageBox.h"
#include "recognition/StrReferenceGraph.h"
#include "render/RenderPackage.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/Widget_AutoScroll.h"
#include "ui/Widget_Base.h"
#include "ui/Widget_ResizeRect.h"
#include "vorn/cegui/GuiNames.h"

namespace zel {

// File dialog filters are lists of strings separated by null characters and closed by a double
// null. The explicit length keeps them whole: built from the bare literal, the std::string would
// end at the first null, after "Layout Project(*.layout)". Here 24 characters and a null, 8 and a
// null, and the closing null make 35; a changed text needs a new count.
const std::string GUI_ContentsEdit::kSaveFilter = std::string("Layout Project(*.layout)\0*.layout\0\0", 35);
const std::string GUI_ContentsEdit::kOpenFilter = std::string("*.Layout\0*.Layout;\0\0", 20);

namespace {

using contentscolumns::kNameColumn;

constexpr const char* kRowCountCaption = "行数：";
constexpr const char* kSaved = "目录保存成功";
constexpr const char* kSaveFailed = "目录保存失败";
constexpr const char* kLoaded = "目录载入成功";
constexpr const char* kLoadFailed = "目录载入失败";
constexpr const char* kOverwrite = "该文件已经存在，确定要覆盖？";

// Looks before it fetches, because CEGUI's getChild throws for an unknown name. A missing parent
// or path gives null, which the helpers below accept, so a layout lacking a widget loses just that
// widget.
CEGUI::Window* childOf(CEGUI::Window* parent, const char* path)
{
    return parent && parent->isChild(path) ? parent->getChild(path) : nullptr;
}

// Takes a window out of its parent (none: nothing).
CEGUI::Window* takeOut(CEGUI::Window* window)
{
    if (window && window->getParent())
        window->getParent()->removeChild(window);
    // Handing the window back lets a lookup and the removal be chained. A window taken out has no
    // parent to destroy it, so whoever calls this has to attach it elsewhere or destroy it.
    return window;
}

std::string textOf(const CEGUI::Window* window)
{
    return window ? std::string(window->getText().c_str()) : std::string();
}

// A changed text raises CEGUI's EventTextChanged, which for the edit boxes ends in onValueChanged.
// Code that fills boxes from stored values therefore holds `updating` first.
void setText(CEGUI::Window* window, const std::string& text)
{
    if (window)
        window->setText(utf8(text));
}

void subscribe(CEGUI::Window* window, const CEGUI::String& event, CEGUI::Event::Subscriber subscriber)
{
    if (window)
        window->subscribeEvent(event, subscriber);
}

void fill(CEGUI::Window* window)
{
    if (!window)
        return;
    window->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    window->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
}

// Writes scale parts and leaves the pixel offsets at zero, so the window keeps its place on the
// parent when the parent is resized. frameNow is the reverse and reads the scale parts alone.
void placeRelative(CEGUI::Window* window, const layoutsheet::FrameRelative& f)
{
    if (!window)
        return;
    window->setSize(CEGUI::USize(CEGUI::UDim(f.width, 0), CEGUI::UDim(f.height, 0)));
    window->setPosition(CEGUI::UVector2(CEGUI::UDim(f.x, 0), CEGUI::UDim(f.y, 0)));
}

// With a null `parent` the window is created loose and the caller must attach it. Left and top
// alignment make the positions given later count from the parent's upper left corner.
CEGUI::Window* makeWindow(const char* type, CEGUI::Window* parent)
{
    CEGUI::Window* window = CEGUI::WindowManager::getSingleton().createWindow(type);
    window->setHorizontalAlignment(CEGUI::HA_LEFT);
    window->setVerticalAlignment(CEGUI::VA_TOP);
    window->setMouseInputPropagationEnabled(true);
    if (parent)
        parent->addChild(window);
    return window;
}

// The switch of header column `column` (0 serial, 1 drawing number, 2 sheet size, 3 scale): the
// contents set keeps its switches in the order of its anchors, each naming the column it belongs to.
bool* columnSwitch(LayoutSet_Contents& contents, int column)
{
    // The result points into the set itself, so writing through it changes the set and it must not
    // outlive it. A column that no anchor names gives null, and callers test for that.
    for (size_t i = 0; i < LayoutSet_Contents::kColumnHandle.size(); ++i)
        if (LayoutSet_Contents::kColumnHandle[i] == column)
            return &contents.columnSwitches[i];
    return nullptr;
}

LayoutManager* layouts() { return LayoutManager::getSingletonPtr(); }

int32_t currentFloorCount()
{
    // Counts the floors of the current building; without an object manager the count is 0, which
    // makes buildFloorRows leave its rows alone.
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    return objects ? static_cast<int32_t>(objects->currentBuilding().floors.size()) : 0;
}

bool sameFrame(const layoutsheet::FrameRelative& a, const layoutsheet::FrameRelative& b)
{
    // The values are fractions of the parent, so on a parent 1000 pixels wide the tolerance is a
    // hundredth of a pixel. Exact comparison could take float rounding for a drag.
    constexpr float kTolerance = 1e-5f;
    return std::fabs(a.x - b.x) < kTolerance && std::fabs(a.y - b.y) < kTolerance &&
           std::fabs(a.width - b.width) < kTolerance && std::fabs(a.height - b.height) < kTolerance;
}

layoutsheet::FrameRelative frameNow(const Widget_ResizeRect& rect)
{
    layoutsheet::FrameRelative f;
    if (!rect.frame)
        return f;
    f.x = rect.frame->getXPosition().d_scale;
    f.y = rect.frame->getYPosition().d_scale;
    f.width = rect.frame->getWidth().d_scale;
    f.height = rect.frame->getHeight().d_scale;
    return f;
}

}  // namespace

GUI_ContentsEdit::GUI_ContentsEdit()
{
    // The defaults look their singletons up when called, not here, so the editor can be built
    // before the program's windows exist. Each one copes with a missing singleton: no path chosen,
    // an empty project path, no interaction begun, no drawing shown.
    entries.chooseFile = [](const std::string& filter, std::string& path, bool save) {
        GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
        return graphics && graphics->frontEnd().showFileDialog(filter, path, save, nullptr);
    };
    entries.askOkCancel = [](const std::string& text, const std::string& title) {
        return os::showMessageBox({text, title, os::MessageBoxButtons::OkCancel, os::MessageBoxIcon::Question}) ==
               os::MessageBoxAnswer::Ok;
    };
    entries.projectPath = [] {
        GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
        return graphics ? graphics->projectPath : std::string();
    };
    entries.beginInteraction = [] {
        if (GUI_Main* main = GUI_Main::getSingletonPtr())
            main->beginPanelInteraction(kInteractionMode);
    };
    entries.showDrawing = [](const StrReferenceGraph& drawing, std::array<float, 4>& view) {
        GUI_Main* main = GUI_Main::getSingletonPtr();
        if (!main)
            return false;
        const VORN::Aabb box = drawing.boundingBox();
        // A drawing without extent has an infinite or empty box, and zooming to that would lose
        // the view; the overlay is still raised in that case.
        if (RenderPackage* package = main->currentPackage(); package && box.isFinite())
            package->zoomToBox(box);
        main->showViewOverlay(true);
        // Filled in after the overlay has been raised, and only on the path that returns true.
        // loadTemplate uses `view` under that condition.
        view = main->overlayRect;
        return true;
    };

    // The contents set: the manager's (its template is loaded again at every show) or a default
    // one of the editor's own until it is committed.
    if (LayoutManager* manager = layouts(); manager && manager->contents) {
        // Shared, not copied: edits made in the panel reach the manager's set at once.
        contents = manager->contents;
        // No drawing has been read yet at this point. The flag makes the first setVisible(true)
        // call loadTemplate(true) for the path the set names.
        templateLoaded = true;
    } else {
        contents = std::make_shared<LayoutSet_Contents>();
    }

    CEGUI::Window* top = loadLayoutTopWith(kLayout, {"ContentEdit", "LabelTips", "TitleCountLayer"});
    if (!top)
        return;
    CEGUI::Window* root = takeOut(childOf(top, "ContentEdit"));
    labelTips = takeOut(childOf(top, "LabelTips"));
    commonPanel = takeOut(childOf(top, "TitleCountLayer"));
    // destroyWindow takes the attached children with it, which is why the three parts needed later
    // were taken out first.
    CEGUI::WindowManager::getSingleton().destroyWindow(top);
    // Without the root the constructor stops here, and the lists, overlay and column rectangles
    // stay null. The null tests throughout the methods cover this state as well as single missing
    // widgets.
    if (!root)
        return;
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    root->setVisible(false);
    setRootWindow(root);
    // Only the pixel part of the size is read, so the root's size in the layout is expected as
    // offsets, not as a fraction of a parent.
    width = uint32_t(root->getWidth().d_offset);
    height = uint32_t(root->getHeight().d_offset);

    // A subscriber owns its functor: every subscription takes a fresh one.
    const auto clicked = [this] { return CEGUI::Event::Subscriber(&GUI_ContentsEdit::onButtonClicked, this); };
    const auto toggled = [this] { return CEGUI::Event::Subscriber(&GUI_ContentsEdit::onCheckboxToggled, this); };
    const auto changed = [this] { return CEGUI::Event::Subscriber(&GUI_ContentsEdit::onValueChanged, this); };

    slideLayer = childOf(root, "MainLayer/SlideLayer");
    // The position in this list is the header column number: the first name switches column 0, the
    // last column 3. onCheckboxToggled finds the column again by comparing window pointers.
    const char* switchNames[4] = {"CheckboxMulti", "CheckboxMulti2", "CheckboxMulti3", "CheckboxMulti4"};
    for (size_t i = 0; i < 4; ++i) {
        columnSwitches[i] = childOf(root, (std::string("MainLayer/CheckBoxLayer/") + switchNames[i]).c_str());
        subscribe(columnSwitches[i], CEGUI::ToggleButton::EventSelectStateChanged, toggled());
    }
    labelFileName = childOf(root, "MainLayer/StaticImage/LabelFileName");
    pathBox = childOf(root, "MainLayer/StaticImage/MultiLineEditboxFilePath");
    if (pathBox)
        pathBox->setProperty("ReadOnly", "true");
    // All four share one handler, which tells them apart by the window's name; renaming a button
    // in the layout means changing onButtonClicked too.
    for (const char* name : {"Buttons/ButtonTextLoad", "Buttons/ButtonTextExit", "Buttons/ButtonTextSave",
                             "Buttons/ButtonTextLoad2"})
        subscribe(childOf(root, name), CEGUI::PushButton::EventClicked, clicked());

    // The common numbering panel.
    commonCheckbox = childOf(commonPanel, "Checkbox");
    subscribe(commonCheckbox, CEGUI::ToggleButton::EventSelectStateChanged, toggled());
    // Box order is row count, first drawing number, first serial, prefix. The layout's names do
    // not follow it: index 1 is "Editbox3" and index 2 is "Editbox2". fillCommonBoxes and
    // onValueChanged rely on this order.
    const char* commonNames[4] = {"Editbox", "Editbox3", "Editbox2", "Editbox32"};
    for (size_t i = 0; i < 4; ++i) {
        commonBoxes[i] = childOf(commonPanel, commonNames[i]);
        subscribe(commonBoxes[i], CEGUI::Window::EventTextChanged, changed());
        // The first three boxes hold numbers and accept digits; the prefix at index 3 is free
        // text.
        if (commonBoxes[i] && i < 3)
            commonBoxes[i]->setProperty("ValidationString", "[\\d]+");
    }

    // The per-floor panel, from a second load of the file.
    if (CEGUI::Window* second = loadLayoutTopWith(kLayout, {"NumberLayered"})) {
        floorPanel = takeOut(childOf(second, "NumberLayered"));
        CEGUI::WindowManager::getSingleton().destroyWindow(second);
    }
    if (floorPanel) {
        floorPanel->setPosition(CEGUI::UVector2(CEGUI::UDim(0, -1), CEGUI::UDim(0, 330)));
        floorPanel->setVisible(false);
        floorCheckbox = childOf(floorPanel, "Checkbox");
        subscribe(floorCheckbox, CEGUI::ToggleButton::EventSelectStateChanged, toggled());
        setToggleSelected(floorCheckbox, true);
        CEGUI::Window* slidebar = childOf(floorPanel, "SlidebarLayer");
        // The layout supplies a single row. It stands for the first floor and is also the model
        // whose sizes and positions buildFloorRows copies for the other floors.
        FloorRow first;
        first.row = childOf(slidebar, "TitleCountLayer");
        const char* rowNames[4] = {"Editbox", "Editbox2", "Editbox3", "Editbox4"};
        for (size_t i = 0; i < 4; ++i) {
            first.boxes[i] = childOf(first.row, rowNames[i]);
            subscribe(first.boxes[i], CEGUI::Window::EventTextChanged, changed());
            if (first.boxes[i] && i < 3)
                first.boxes[i]->setProperty("ValidationString", "[\\d]+");
        }
        floorList = std::make_unique<Widget_AutoScroll>();
        floorList->attachTo(slidebar);
        fill(floorList->outer);
        if (first.row) {
            // The row is moved from the slide bar layer into the scroll list that now fills that
            // layer. If the layout has no such row, floorRows stays empty and buildFloorRows does
            // nothing.
            floorList->addChild(takeOut(first.row));
            floorRows.push_back(first);
        }
    }

    buildOverlay();

    mainList = std::make_unique<Widget_AutoScroll>();
    mainList->attachTo(slideLayer);
    fill(mainList->outer);
    // Puts the common panel and the tips into the list, while the floor panel stays without a
    // parent until showFloorNumbering adds it. The destructor depends on this: a panel without a
    // parent has to be destroyed by hand.
    showCommonNumbering();
}

GUI_ContentsEdit::~GUI_ContentsEdit()
{
    // At shutdown CEGUI may already be gone, and its windows with it; then there is nothing left
    // to destroy.
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    // The rectangles' windows go with the overlay; the numbering panels not in the root's tree
    // at this moment go on their own; then the root with everything below it.
    columnFrames = {};
    if (contentsOverlay)
        manager->destroyWindow(contentsOverlay);
    // A panel that still has a parent is skipped because the root's destruction takes it along;
    // destroying it here too would touch it twice.
    for (CEGUI::Window* window : {labelTips, commonPanel, floorPanel})
        if (window && !window->getParent())
            manager->destroyWindow(window);
    mainList.reset();
    floorList.reset();
    destroyDialogRoot(*this);
}

// ---- numbering ---------------------------------------------------------------------------------

void GUI_ContentsEdit::showCommonNumbering()
{
    // The list is created at the very end of the constructor, and never when the layout lacks its
    // root, so a call can arrive without one.
    if (!mainList)
        return;
    // Emptying the list first means that only one numbering panel is in it at a time. The panel
    // taken out keeps its member pointer and is added again at the next switch.
    mainList->removeAllChildren();
    if (commonPanel) {
        mainList->addChild(commonPanel);
        resetMaxSizeAndPropagateInput(commonPanel);
    }
    if (labelTips) {
        mainList->addChild(labelTips);
        resetMaxSizeAndPropagateInput(labelTips);
    }
    mainList->layoutChildren();
}

void GUI_ContentsEdit::showFloorNumbering()
{
    // The calls from fillFromSettings and onCheckboxToggled both hold `updating`, so an event
    // raised by clearing the box ends at the top of the handler instead of switching again.
    setToggleSelected(commonCheckbox, false);
    if (floorPanel)
        floorPanel->setVisible(true);
    if (LayoutManager* manager = layouts())
        manager->numberPerFloor = true;
    if (!mainList)
        return;
    mainList->removeAllChildren();
    if (floorPanel) {
        mainList->addChild(floorPanel);
        resetMaxSizeAndPropagateInput(floorPanel);
    }
    if (labelTips) {
        mainList->addChild(labelTips);
        resetMaxSizeAndPropagateInput(labelTips);
    }
    mainList->layoutChildren();
}

void GUI_ContentsEdit::buildFloorRows()
{
    LayoutManager* manager = layouts();
    const int32_t floorCount = currentFloorCount();
    // A model row is needed, and at least one floor, since texts[0] is read below without a test.
    if (!manager || floorCount < 1 || floorRows.empty() || !floorList)
        return;
    restoreUpdatingFlag scope(updating);
    // Rows from index 1 were created by an earlier call and are destroyed before new ones are
    // made. Row 0 belongs to the layout and is kept and refilled. With three floors, row 0 is
    // reused and rows 1 and 2 are built.
    for (size_t i = 1; i < floorRows.size(); ++i) {
        floorList->removeChild(floorRows[i].row);
        CEGUI::WindowManager::getSingleton().destroyWindow(floorRows[i].row);
    }
    floorRows.resize(1);
    const std::vector<contentsnumbering::FloorRow> texts = contentsnumbering::floorRows(*manager, floorCount);

    FloorRow first = floorRows[0];  // a copy: the list grows below
    // Box order in a floor row is row count, first number, first serial, prefix, the same as in
    // onValueChanged's rowBoxes table. The row count is shown disabled because it is one value for
    // the whole building, edited in the common panel.
    const auto fillRow = [](FloorRow& row, const contentsnumbering::FloorRow& t) {
        setText(row.boxes[0], t.rowCount);
        if (row.boxes[0])
            row.boxes[0]->setEnabled(false);
        setText(row.boxes[1], t.firstNumber);
        setText(row.boxes[2], t.firstSerial);
        setText(row.boxes[3], t.prefix);
    };
    fillRow(first, texts[0]);

    struct Caption {
        std::string text;
        float w, h, x, y;
    };
    for (size_t i = 1; i < texts.size(); ++i) {
        FloorRow row;
        row.row = makeWindow("centre/StaticImage", nullptr);
        if (first.row) {
            row.row->setSize(first.row->getSize());
            row.row->setHorizontalAlignment(first.row->getHorizontalAlignment());
            row.row->setVerticalAlignment(first.row->getVerticalAlignment());
        }
        floorList->addChild(row.row);
        for (size_t b = 0; b < 4; ++b) {
            CEGUI::Window* box = makeWindow("centre/Editbox", row.row);
            // Geometry comes from the first row's box with the same index; if the layout lacks
            // that box, the new one keeps its default size and position.
            if (const CEGUI::Window* model = first.boxes[b]) {
                box->setSize(model->getSize());
                box->setPosition(model->getPosition());
                box->setHorizontalAlignment(model->getHorizontalAlignment());
                box->setVerticalAlignment(model->getVerticalAlignment());
            }
            if (b < 3)
                box->setProperty("ValidationString", "[\\d]+");
            box->subscribeEvent(CEGUI::Window::EventTextChanged,
                               CEGUI::Event::Subscriber(&GUI_ContentsEdit::onValueChanged, this));
            row.boxes[b] = box;
        }
        // The boxes are already subscribed, so filling them raises text events; the scope opened
        // above keeps these from being written back as if typed.
        fillRow(row, texts[i]);
        // Width, height, x and y in pixels within the row. The floor's name stands at the left,
        // and the four box captions follow 40 pixels apart, at 5, 45, 85 and 125, in box order.
        const Caption captions[5] = {{texts[i].caption, 60, 24, 25, 74},
                                     {"目录总行数:", 70, 30, 80, 5},
                                     {"图号开始值:", 70, 30, 80, 45},
                                     {"序号开始值:", 70, 30, 80, 85},
                                     {"图号前缀:", 70, 30, 80, 125}};
        for (const Caption& c : captions) {
            CEGUI::Window* label = makeWindow("centre/LabelMulti", row.row);
            label->setSize(CEGUI::USize(CEGUI::UDim(0, c.w), CEGUI::UDim(0, c.h)));
            label->setPosition(CEGUI::UVector2(CEGUI::UDim(0, c.x), CEGUI::UDim(0, c.y)));
            label->setText(utf8(c.text));
        }
        floorRows.push_back(row);
    }
    floorList->layoutChildren();
}

void GUI_ContentsEdit::fillCommonBoxes()
{
    const LayoutManager* manager = layouts();
    if (!manager)
        return;
    // Without this the first setText would run onValueChanged, which stores values and rewrites
    // other boxes while they are still being filled.
    restoreUpdatingFlag scope(updating);
    setText(commonBoxes[0], std::to_string(manager->contentsRowCount));
    setText(commonBoxes[1], std::to_string(manager->firstDrawingNumber));
    setText(commonBoxes[2], std::to_string(manager->firstCatalogueNumber));
    setText(commonBoxes[3], manager->numberPrefix);
}

void GUI_ContentsEdit::fillFromSettings()
{
    LayoutManager* manager = layouts();
    if (!manager)
        return;
    restoreUpdatingFlag scope(updating);
    if (manager->numberPerFloor) {
        showFloorNumbering();
    } else {
        // The floor panel's check box is kept checked while that panel is out of use, so that it
        // appears checked when it is next shown.
        setToggleSelected(floorCheckbox, true);
        if (floorPanel)
            floorPanel->setVisible(false);
        manager->numberPerFloor = false;
        showCommonNumbering();
    }
    // Switches are read from the contents set, not the manager, so `contents` must already be the
    // set to show when this is called.
    for (int column = 0; column < kNameColumn; ++column)
        if (const bool* on = contents ? columnSwitch(*contents, column) : nullptr)
            setToggleSelected(columnSwitches[size_t(column)], *on);
    fillCommonBoxes();
    const std::vector<contentsnumbering::FloorRow> texts = contentsnumbering::floorRows(*manager, currentFloorCount());
    // Fills the rows that exist and creates none. If there are more floors than rows, the extra
    // floors are left out until buildFloorRows runs at the next show.
    for (size_t j = 0; j < floorRows.size() && j < texts.size(); ++j) {
        setText(floorRows[j].boxes[0], texts[j].rowCount);
        setText(floorRows[j].boxes[1], texts[j].firstNumber);
        setText(floorRows[j].boxes[2], texts[j].firstSerial);
        setText(floorRows[j].boxes[3], texts[j].prefix);
    }
}

// ---- GUI_Base ----------------------------------------------------------------------------------

void GUI_ContentsEdit::setVisible(bool show)
{
    GUI_Base::setVisible(show);
    // The overlay is not part of the root's tree, so the base class does not reach it and it is
    // shown and hidden here.
    if (contentsOverlay)
        contentsOverlay->setVisible(show);
    if (!show) {
        // Hidden mid-drag: the drag ends there, nothing is written back.
        for (const auto& frame : columnFrames) {
            if (!frame || !frame->frame)
                continue;
            // Both drag flags and the handle states are cleared; otherwise the rectangle would
            // follow the cursor again at the next show without a button held.
            frame->moving = frame->resizing = false;
            std::fill(std::begin(frame->handlePressed), std::end(frame->handlePressed), false);
            frame->frame->setVisible(false);
        }
        return;
    }
    if (entries.beginInteraction)
        entries.beginInteraction();
    // A project read since the last show brought its own contents set: that one is edited now,
    // not the set the manager no longer holds.
    if (const LayoutManager* manager = layouts(); manager && manager->contents && manager->contents != contents) {
        contents = manager->contents;
        templateLoaded = true;
    }
    if (CEGUI::Window* root = rootWindow()) {
        root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
        // Docked, the panel runs down its host so that the buttons at its foot stay reachable.
        if (root->getParent())
            root->setHeight(CEGUI::UDim(1, 0));
    }
    // Floors may have been added or removed while the panel was hidden, so the rows are rebuilt at
    // each show. The common boxes are filled before loadTemplate because it copies the row count's
    // text from the first box into the label on the table.
    buildFloorRows();
    fillCommonBoxes();
    if (templateLoaded)
        loadTemplate(true);
    restoreUpdatingFlag scope(updating);
    if (const LayoutManager* manager = layouts(); manager && manager->numberPerFloor) {
        setToggleSelected(floorCheckbox, true);
        if (floorPanel)
            floorPanel->setVisible(true);
    } else {
        setToggleSelected(commonCheckbox, false);
        if (floorPanel)
            floorPanel->setVisible(false);
    }
}

void GUI_ContentsEdit::onUndoChanged(UndoBase* record)
{
    // A hidden panel skips the refresh; the next show brings it up to date through loadTemplate
    // when a template is in use.
    if (!isVisible())
        return;
    {
        restoreUpdatingFlag scope(updating);
        // An undo of a column puts its rectangle back; the anchors the drawings read follow it.
        if (LayoutManager* manager = layouts(); manager && contents && manager->contents == contents)
            contents->applyHandles(contents);
        refreshColumns();
    }
    // Called after the inner block, so the base class runs with `updating` back out of this
    // method's scope.
    GUI_Base::onUndoChanged(record);
}

// ---- handlers ----------------------------------------------------------------------------------

bool GUI_ContentsEdit::onButtonClicked(const CEGUI::EventArgs& args)
{
    if (updating)
        return false;
    const CEGUI::String& name = static_cast<const CEGUI::WindowEventArgs&>(args).window->getName();
    if (name == "ButtonTextLoad") {
        // Replaced before the two calls below, since fillFromSettings reads the switches from
        // `contents` and loadTemplate stores the drawing's path and size in it. False asks for a
        // drawing to be chosen instead of reloading a stored path.
        contents = std::make_shared<LayoutSet_Contents>();
        fillFromSettings();
        loadTemplate(false);
        // The new set becomes the manager's, the choice cancelled or not.
        contents->applyHandles(contents);
    } else if (name == "ButtonTextExit") {
        // The listener leaves the editor first, then the view is restored; either may be unset.
        if (changingSelectionListener)
            changingSelectionListener->leaveEditor();
        if (entries.restoreView)
            entries.restoreView();
    } else if (name == "ButtonTextSave") {
        saveContentsFile();
    } else if (name == "ButtonTextLoad2") {
        loadContentsFile();
    }
    return true;
}

bool GUI_ContentsEdit::onCheckboxToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return false;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* window = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    for (int column = 0; column < kNameColumn; ++column) {
        if (window != columnSwitches[size_t(column)])
            continue;
        // The switch is stored in the set even before a template is loaded. The rectangle appears
        // only with one, because until then it has no sheet to lie on.
        const bool on = isToggleSelected(window);
        if (bool* stored = contents ? columnSwitch(*contents, column) : nullptr)
            *stored = on;
        if (const auto& frame = columnFrames[size_t(column)]; frame && frame->frame)
            frame->frame->setVisible(on && templateLoaded);
        return true;
    }
    // The two check boxes act as buttons that swap panels: a click on the common one leads to
    // per-floor numbering whichever state it lands in, and a click on the floor one leads back.
    if (window == commonCheckbox) {
        showFloorNumbering();
    } else if (window == floorCheckbox) {
        // The click has just cleared the box, so it is checked again before its panel is put away.
        setToggleSelected(floorCheckbox, true);
        if (floorPanel)
            floorPanel->setVisible(false);
        if (LayoutManager* manager = layouts())
            manager->numberPerFloor = false;
        showCommonNumbering();
    }
    return true;
}

// `box` must be 0 to 3 and is not tested. The scope keeps the replaced text from being handled as
// typed input.
void GUI_ContentsEdit::setCommonBoxText(size_t box, const std::string& text)
{
    restoreUpdatingFlag scope(updating);
    setText(commonBoxes[box], text);
}

bool GUI_ContentsEdit::onValueChanged(const CEGUI::EventArgs& args)
{
    if (updating)
        return false;
    LayoutManager* manager = layouts();
    if (!manager)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* window = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    const std::string text = textOf(window);
    using contentsnumbering::Box;
    // Suppose 20 is stored. Typing "0" is refused, so the box goes back to 20, and the label and
    // the floor rows show 20. Clearing the box leaves it empty, the label shows the bare caption,
    // and the floor rows still show 20.
    if (window == commonBoxes[0]) {
        // A row count below 1 would make the table's rows infinitely high: the box shows the
        // stored count again (an empty box is left while the user types).
        if (!contentsnumbering::setCommon(*manager, Box::RowCount, text) && !text.empty())
            setCommonBoxText(0, std::to_string(manager->contentsRowCount));
        setText(rowCountLabel, kRowCountCaption + textOf(commonBoxes[0]));
        for (FloorRow& row : floorRows)
            setText(row.boxes[0], std::to_string(manager->contentsRowCount));
        return true;
    }
    // The comma drops setCommon's result: a refused text stays in the box and the event still
    // counts as handled. Only the row count is put back.
    if (window == commonBoxes[1])
        return contentsnumbering::setCommon(*manager, Box::FirstNumber, text), true;
    if (window == commonBoxes[2])
        return contentsnumbering::setCommon(*manager, Box::FirstSerial, text), true;
    if (window == commonBoxes[3])
        return contentsnumbering::setCommon(*manager, Box::Prefix, text), true;
    const Box rowBoxes[4] = {Box::RowCount, Box::FirstNumber, Box::FirstSerial, Box::Prefix};
    // The row index doubles as the floor index, and box 0 is left out because it is disabled.
    // Typing in box 2 of the second row calls setFloor with floor 1 and Box::FirstSerial.
    for (size_t j = 0; j < floorRows.size(); ++j)
        for (size_t b = 1; b < 4; ++b)
            if (window == floorRows[j].boxes[b]) {
                contentsnumbering::setFloor(*manager, j, rowBoxes[b], text);
                return true;
            }
    return true;
}

// ---- layout projects ---------------------------------------------------------------------------

void GUI_ContentsEdit::saveContentsFile()
{
    std::string path;
    // Asks again until the name is free or overwriting is confirmed. Declining the question opens
    // the file dialog once more; cancelling the dialog, or an empty path, ends without a message.
    for (;;) {
        if (!entries.chooseFile || !entries.chooseFile(kSaveFilter, layoutFilePath, true) || layoutFilePath.empty())
            return;
        // layoutProjectPath turns the choice into the name really written, so the test for an
        // existing file has to use this result and not what the user picked.
        path = layoutsheet::layoutProjectPath(layoutFilePath);
        // With an error code the test does not throw; a path that cannot be examined counts as
        // free, and the save itself then reports the outcome.
        std::error_code ec;
        if (!std::filesystem::exists(path, ec))
            break;
        if (entries.askOkCancel && entries.askOkCancel(kOverwrite, "警告"))
            break;
    }
    const LayoutManager* manager = layouts();
    const bool saved = manager && manager->saveFile(path);
    consolePrint(saved ? kSaved : kSaveFailed, kConsoleHint, kConsoleBlack);
}

void GUI_ContentsEdit::loadContentsFile()
{
    if (!entries.chooseFile || !entries.chooseFile(kOpenFilter, layoutFilePath, false) || layoutFilePath.empty())
        return;
    LayoutManager* manager = layouts();
    // On failure the editor returns before touching its own set or boxes.
    if (!manager || !manager->loadFile(layoutFilePath, true, false)) {
        consolePrint(kLoadFailed, kConsoleHint, kConsoleBlack);
        return;
    }
    restoreUpdatingFlag scope(updating);
    // Adopted first because the three calls below work on `contents`: columns from the anchors,
    // then the boxes and switches, then the drawing.
    if (manager->contents)
        contents = manager->contents;
    rebuildColumnsFromAnchors();
    fillFromSettings();
    // Set before the load, so that if the drawing is not found now, the next show looks for it
    // again.
    templateLoaded = true;
    loadTemplate(true);
    consolePrint(kLoaded, kConsoleHint, kConsoleBlack);
}

// ---- template and columns ----------------------------------------------------------------------

void GUI_ContentsEdit::buildOverlay()
{
    CEGUI::WindowManager& wm = CEGUI::WindowManager::getSingleton();
    // Created without a parent and hidden. It covers its host fully, so positions on it are
    // fractions of the view area.
    contentsOverlay = makeWindow("centre/StaticImage", nullptr);
    fill(contentsOverlay);
    contentsOverlay->setProperty("BackgroundEnabled", "false");
    contentsOverlay->setProperty("FrameEnabled", "false");
    contentsOverlay->setVisible(false);
    // Movement and release are taken on the overlay rather than on single rectangles, and both
    // handlers look through columnFrames for the one being dragged.
    VORN::subscribeGuiEvent(contentsOverlay, VORN::GuiEvents::CursorActivate,
                            CEGUI::Event::Subscriber(&GUI_ContentsEdit::onOverlayReleased, this));
    VORN::subscribeGuiEvent(contentsOverlay, "CursorMove",
                            CEGUI::Event::Subscriber(&GUI_ContentsEdit::onOverlayCursorMove, this));

    // The outline stands for the sheet and is the parent of the column rectangles, so their
    // relative frames are fractions of the sheet. Placing the outline on the view moves and scales
    // the columns with it. Its 10 pixel size is provisional until loadTemplate places it.
    templateOutline = makeWindow("centre/StaticImage", contentsOverlay);
    templateOutline->setSize(CEGUI::USize(CEGUI::UDim(0, 10), CEGUI::UDim(0, 10)));
    templateOutline->setProperty("FrameColours", "FFFF0000");
    // Outline and rectangles are drawn as frames only: the template's lines show through.
    templateOutline->setProperty("BackgroundEnabled", "false");
    templateOutline->setVisible(false);

    for (int column = 0; column <= kNameColumn; ++column) {
        auto rect = std::make_unique<Widget_ResizeRect>();
        // A column may reach past the sheet's edge, so the rectangle is neither held inside the
        // outline nor clipped by it.
        rect->keepInside = false;
        CEGUI::Window* frame = rect->frame;
        frame->setClippedByParent(false);
        frame->setProperty("BackgroundEnabled", "false");
        templateOutline->addChild(frame);
        frame->setVisible(false);
        if (column < kNameColumn) {
            // Header columns show no handles. CEGUI colours are alpha, red, green, blue, so
            // "0000FF00" is a fully transparent frame: what marks the column is its caption and
            // the red strip, 5 pixels wide, at its left edge.
            for (CEGUI::Window* handle : rect->handles)
                handle->setVisible(false);
            frame->setProperty("FrameColours", "0000FF00");
            CEGUI::Window* caption = makeWindow("centre/LabelBlack", frame);
            fill(caption);
            caption->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 6), CEGUI::UDim(0, 15)));
            caption->setVerticalAlignment(CEGUI::VA_CENTRE);
            caption->setText(utf8(contentscolumns::kColumnCaptions[column]));
            // Captions, strips and the row count label let the mouse through, so a press on them
            // reaches the rectangle beneath and can start a drag.
            caption->setMousePassThroughEnabled(true);
            CEGUI::Window* strip = makeWindow("centre/Static", frame);
            strip->setSize(CEGUI::USize(CEGUI::UDim(0, 5), CEGUI::UDim(1, 0)));
            strip->setProperty("HorzFormatting", "LeftAligned");
            strip->setProperty("VertFormatting", "CentreAligned");
            strip->setProperty("BackgroundColours", "FFFF0000");
            strip->setMousePassThroughEnabled(true);
        } else {
            // The name column stands for the table's body. Handles remain at the left, right and
            // bottom; the top edge gets none.
            for (int h = 0; h < 8; ++h)
                if (h != Widget_ResizeRect::LeftMiddle && h != Widget_ResizeRect::BottomCentre &&
                    h != Widget_ResizeRect::RightMiddle)
                    rect->handles[h]->setVisible(false);
            frame->setProperty("FrameColours", "FF0000FF");
            CEGUI::Window* caption = makeWindow("centre/LabelBlack", frame);
            caption->setSize(CEGUI::USize(CEGUI::UDim(0, 55), CEGUI::UDim(0, 17)));
            // A caption 17 pixels high at y -17 sits directly above the frame, outside it, and
            // would vanish without the clipping turned off below.
            caption->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, -17)));
            caption->setClippedByParent(false);
            caption->setText(utf8(contentscolumns::kColumnCaptions[column]));
            caption->setMousePassThroughEnabled(true);
            rowCountLabel = makeWindow("centre/Static", frame);
            fill(rowCountLabel);
            rowCountLabel->setProperty("HorzFormatting", "CentreAligned");
            rowCountLabel->setProperty("VertFormatting", "CentreAligned");
            rowCountLabel->setProperty("BackgroundColours", "00FFFFFF");
            rowCountLabel->setText(utf8(kRowCountCaption));
            rowCountLabel->setMousePassThroughEnabled(true);
        }
        // The array owns the widget from here on. The raw `frame` pointers used above stay valid,
        // since the move transfers the widget without copying it.
        columnFrames[size_t(column)] = std::move(rect);
    }
    (void)wm;
}

void GUI_ContentsEdit::loadTemplate(bool reload)
{
    if (!contents)
        return;
    StrReferenceGraph* drawing = nullptr;
    // A reload resolves the set's stored path, trying the project path and the last layout file as
    // well. Otherwise the listener gets no path, and the one it settled on is read from the
    // drawing afterwards.
    if (reload) {
        const std::string project = entries.projectPath ? entries.projectPath() : std::string();
        auto found = layoutsheet::findBackgroundFile(contents->templatePath, project, layoutFilePath);
        // Layouts saved before the template shipped as DXF name "contents.dwg": its DXF sibling
        // is the same drawing.
        if (const std::filesystem::path stored(contents->templatePath);
            !found && stored.extension() != ".dxf" && stored.extension() != ".DXF")
            found = layoutsheet::findBackgroundFile(std::filesystem::path(stored).replace_extension(".dxf").string(),
                                                    project, layoutFilePath);
        if (!found) {
            consolePrint(layoutsheet::kBackgroundMissing, kConsoleError, kConsoleBlack);
            return;
        }
        // The path found replaces the stored one, so refreshColumns shows the file in use and a
        // later save of the set carries it.
        contents->templatePath = *found;
        if (changingSelectionListener)
            drawing = changingSelectionListener->loadReferenceDrawing(&contents->templatePath, false);
    } else if (changingSelectionListener) {
        drawing = changingSelectionListener->loadReferenceDrawing(nullptr, false);
    }
    if (!drawing)
        return;
    if (!drawing->sourcePath.empty())
        contents->templatePath = drawing->sourcePath;
    setText(rowCountLabel, kRowCountCaption + textOf(commonBoxes[0]));

    const VORN::Aabb box = drawing->boundingBox();
    std::array<float, 4> view{};
    // Called before the size checks, so a drawing refused below for its extent or width is already
    // on view; the set's sheet size and the columns are left as they were.
    const bool shown = entries.showDrawing && entries.showDrawing(*drawing, view);
    if (!box.isFinite()) {
        consolePrint(layoutsheet::kBackgroundUnreadable, kConsoleError, kConsoleBlack);
        return;
    }
    // The sheet lies in the x-z plane: width is measured along x and height along z, and y plays
    // no part.
    const VORN::Vector3 lo = box.getMinimum(), hi = box.getMaximum();
    const float templateWidth = std::fabs(hi.x - lo.x);
    if (!contentscolumns::templateWidthAccepted(templateWidth)) {
        consolePrint(layoutsheet::kBackgroundWrongSize, kConsoleError, kConsoleBlack);
        return;
    }
    // Needs `view`, which is filled only when the drawing was shown; with no main window the
    // outline keeps its earlier place and visibility.
    if (shown && templateOutline) {
        placeRelative(templateOutline, contentscolumns::outlineOnOverlay(lo.x, hi.x, lo.z, hi.z, view));
        templateOutline->setVisible(true);
    }
    // The sheet is stored from zero, wherever the drawing lies in its file. An extent of x 100 to
    // 310 and z 50 to 347 gives 0, 297, 210, 0.
    contents->sheetRect = LayoutRect{0.0f, std::fabs(hi.z - lo.z), templateWidth, 0.0f};
    templateLoaded = true;
    refreshColumns();
}

void GUI_ContentsEdit::placeColumnFrame(int column)
{
    // The rectangle is placed from the set, never the other way round, so calling this discards a
    // drag that has not been released into the set.
    if (const auto& rect = columnFrames[size_t(column)]; rect && contents)
        placeRelative(rect->frame, contentscolumns::columnFrame(*contents, column));
}

void GUI_ContentsEdit::refreshColumns()
{
    if (!contents)
        return;
    setText(pathBox, contents->templatePath);
    const std::string fileName = std::filesystem::path(contents->templatePath).filename().string();
    // A set without a template path has no file name, and the label then keeps its earlier text.
    if (!fileName.empty())
        setText(labelFileName, "文件名称：" + fileName);
    // The outline becomes visible once loadTemplate has placed it; before that the columns would
    // be drawn on a 10 pixel box.
    const bool outlined = templateOutline && templateOutline->isVisible();
    for (int column = 0; column <= kNameColumn; ++column) {
        placeColumnFrame(column);
        const auto& rect = columnFrames[size_t(column)];
        if (!rect || !rect->frame)
            continue;
        // The name column has no switch: `on` stays null and it shows whenever the outline does. A
        // header column also needs its switch to be on.
        const bool* on = column < kNameColumn ? columnSwitch(*contents, column) : nullptr;
        rect->frame->setVisible(outlined && (column == kNameColumn || (on && *on)));
        if (on) {
            // The check boxes show the set's switches (an undo or a reload may have changed them).
            restoreUpdatingFlag scope(updating);
            setToggleSelected(columnSwitches[size_t(column)], *on);
        }
    }
}

void GUI_ContentsEdit::rebuildColumnsFromAnchors()
{
    if (!contents)
        return;
    // Recomputes the columns in the set from its anchors, after which the rectangles are placed
    // again. Visibility is left to refreshColumns.
    contentscolumns::rebuildFromAnchors(*contents);
    for (int column = 0; column <= kNameColumn; ++column)
        placeColumnFrame(column);
}

bool GUI_ContentsEdit::columnFrameMoved(int column) const
{
    const auto& rect = columnFrames[size_t(column)];
    // Compares where the rectangle is now with where the set says it belongs. They agree after a
    // plain click, so that records no change.
    return rect && contents && !sameFrame(frameNow(*rect), contentscolumns::columnFrame(*contents, column));
}

bool GUI_ContentsEdit::onOverlayCursorMove(const CEGUI::EventArgs& args)
{
    for (const auto& rect : columnFrames)
        if (rect && (rect->moving || rect->resizing))
            rect->dragTo(args);
    // Returning false leaves the event unhandled, so other subscribers still get the movement.
    return false;
}

bool GUI_ContentsEdit::onOverlayReleased(const CEGUI::EventArgs& args)
{
    if (!contents)
        return false;
    UndoBase* group = nullptr;
    for (int column = 0; column < kNameColumn; ++column) {
        const auto& rect = columnFrames[size_t(column)];
        if (!rect)
            continue;
        // Read before endDrag, because the drag flags are what tells a held rectangle from one the
        // cursor was merely released over.
        const bool held = rect->moving || rect->resizing;
        rect->endDrag(args);
        if (!held || !columnFrameMoved(column))
            continue;
        // Taken before placeColumnFrame, which moves the rectangle back to the set's values. Only
        // x and width are passed on, so any vertical movement is dropped.
        const layoutsheet::FrameRelative f = frameNow(*rect);
        contentscolumns::releaseHeaderColumn(contents, column, f.x, f.width, group);
        placeColumnFrame(column);  // back on the header row: a header column moves only sideways
        // One release ends one drag, so the remaining columns are not examined once a moved header
        // column has been stored.
        return false;
    }
    const auto& body = columnFrames[size_t(kNameColumn)];
    if (!body)
        return false;
    const bool held = body->moving || body->resizing;
    body->endDrag(args);
    if (held && columnFrameMoved(kNameColumn)) {
        // The name column passes its whole frame, height included. Afterwards the header
        // rectangles are placed again too, so that they match the set after the body has changed.
        contentscolumns::releaseNameColumn(contents, frameNow(*body), group);
        for (int column = 0; column <= kNameColumn; ++column)
            placeColumnFrame(column);
    }
    return false;
}

}  // namespace zel
