/*
 * Runs the dialog in which a user keeps a library of bar shapes: it fills the list, passes button,
 * box and switch events to the selected shape, and prepares the sample view and the list's
 * thumbnails. List rows stand in the same order as shapes, so a row index is also a shape index.
 * The front of selectionHistory names the shape to show, and setVisible(true) doubles as the
 * refresh step that the handlers call after a change. Code that fills controls itself holds the
 * updating flag, and the handlers return early while it is set. Edits stay in memory until the
 * dialog is hidden, which writes the library.
 */
#include "dialogs/GUI_CustomRebar.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "dialogs/DialogHelpers.h"
#include "dialogs/GUI_ParmtabPhase.h"
#include "foundation/LogBase.h"
#include "os/OpenFile.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "model/ObjectRefresh.h"
#include "rebar/RebarKinds.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"
#include "ui/ViewWindow.h"
#include "vorn/core/Image.h"

namespace zel {

// Without a dialog root the list stays null and no events are subscribed, but the sample scene and
// the library are still set up; this is why later methods test list_ and the result of window()
// before using them.
GUI_CustomRebar::GUI_CustomRebar()
{
    caption = kTitle;
    windowTitle = kTitle;
    shapeFolder = defaultShapeFolder();
    libraryBatch = std::make_shared<RebarBatch>();
    libraryBatch->setVisible(false);
    if (CEGUI::Window* root = takeDialogRoot(*this, kLayout, "CustomRebar")) {
        list_ = std::make_unique<TreeView_Container>();
        if (CEGUI::Window* holder = window("mCustomRebarNameList"))
            list_->attachTo(holder);
        list_->subscribeEvent(TreeView_Container::EventItemSelectionStateChanged,
                              [this](TreeView_Container&) { onShapeSelected(); });
        for (const char* name : {"mButtonNew", "mButtonCopy", "mButtonDel", "mButtonRename", "mButtonOpenDir"})
            if (CEGUI::Window* button = window(name))
                button->subscribeEvent(CEGUI::PushButton::EventClicked,
                                       CEGUI::Event::Subscriber(&GUI_CustomRebar::onButtonEvent, this));
        for (const char* name : {"mCustomReabarDiameter", "mCustomReabarFlatDiameter"})
            if (CEGUI::Window* box = window(name)) {
                // Both events lead to the same handler, so a typed value is taken on Enter and
                // also when the user simply leaves the box.
                box->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                                    CEGUI::Event::Subscriber(&GUI_CustomRebar::onEditEvent, this));
                box->subscribeEvent(CEGUI::Window::EventDeactivated,
                                    CEGUI::Event::Subscriber(&GUI_CustomRebar::onEditEvent, this));
            }
        for (const char* name : {"mIsCommon", "mIncludeArc"})
            if (CEGUI::Window* toggle = window(name))
                toggle->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                       CEGUI::Event::Subscriber(&GUI_CustomRebar::onToggleEvent, this));
        (void)root;
    }
    buildSampleScene();
    // The base version is named explicitly to keep the override out: its hide branch can write the
    // library, which has not been read yet at this point.
    GUI_Base::setVisible(false);
    showSampleScene(false);
    // The library has to be loaded before the list is filled, because the rows are made from
    // shapes.
    loadLibrary();
    refreshShapeList();
}

GUI_CustomRebar::~GUI_CustomRebar()
{
    // Set and not restored, so control events raised during the teardown below return at once
    // instead of reaching a half-destroyed dialog.
    updating = true;
    // The view holds a plain pointer to this object, which would dangle if it stayed registered.
    removeMouseListener();
    releaseSampleScene();
    // The list is attached to a window below the dialog root, so it goes before the root is
    // destroyed.
    list_.reset();
    destroyDialogRoot(*this);
}

CEGUI::Window* GUI_CustomRebar::window(const char* name) const
{
    return findWindowBelow(rootWindow(), name);
}

// ---- showing ----------------------------------------------------------------------------------------

void GUI_CustomRebar::setVisible(bool show)
{
    if (show) {
        // The library is read only on the change from hidden to shown. A call while already shown
        // is a refresh, and reloading then would discard edits that have not been written.
        if (!visible) {
            loadLibrary();
            refreshShapeList();
        }
        restoreUpdatingFlag scope(updating);
        currentIndex = -1;
        currentShape();
        if (list_ && list_->items.empty())
            refreshShapeList();
        // front() needs a non-empty history, so an entry must be there by now. A remembered index
        // that no longer fits falls back to the first row: 5 with three shapes left gives entry 0.
        const int first = selectionHistory.front();
        const int entry = first >= 0 && size_t(first) < shapes.size() ? first : 0;
        if (list_ && !shapes.empty())
            list_->selectItem(entry);
        // The selection above happens while updating is held, so onShapeSelected returns before it
        // records the row; the index is therefore stored here, ahead of showShapeFields, which
        // asks for the selected shape.
        listSelection_ = entry;
        showShapeFields();

        // The camera window takes the proportions of the area; the sample copies the edited bar.
        if (CEGUI::Window* area = window("mArea")) {
            const CEGUI::Sizef size = area->getPixelSize();
            // The window height is fixed at 2 and the width follows the aspect ratio: an area of
            // 600 x 300 pixels gives 4 x 2. An area without size keeps the old width and avoids a
            // division by zero.
            if (size.d_width > 0 && size.d_height > 0)
                cameraWidth = 2.0f * (size.d_width / size.d_height);
            cameraHeight = 2.0f;
        }
        if (sampleBatch) {
            sampleBatch->clear();
            std::shared_ptr<RebarData> sample = sampleBatch->addRebar(RebarKind::Plain);
            RebarData* edited = editedBar(entry);
            // A hoop read from its file holds only its sizes: its lines come with the rebuild,
            // and a copy taken before it would draw nothing.
            if (edited && edited->rebuildPending && shapes[size_t(entry)].stirrupKind != 0)
                edited->rebuild();
            if (edited && sample)
                sample->copyFrom(*edited);
            if (sample) {
                sample->markOwnerDirty();
                sample->rebuildPending = true;
            }
            sampleBatch->markRenderDataDirty();
            queueObjectRefresh(sampleBatch.get());
        }
        if (CEGUI::Window* area = window("mArea"); area && rootWindow()) {
            const CEGUI::Rectf a = area->getUnclippedOuterRect().get();
            const CEGUI::Rectf r = rootWindow()->getUnclippedOuterRect().get();
            // Stored relative to the dialog root, not the screen: an area starting at x = 130 in a
            // root starting at x = 100 has left = 30.
            sampleRect = {a.left() - r.left(), a.top() - r.top(), a.right() - r.left(), a.bottom() - r.top()};
            area->invalidate();
        }
        makeMarkers();
        // Fitting may change the camera window, so it comes before the window is handed on and
        // before the markers and length boxes are placed by it.
        zoomToFit();
        pushCameraWindow();
        refreshSampleView();
        updateLengthEditors();
        currentIndex = selectionHistory.front();
    } else if (visible) {
        showSampleScene(false);
        saveLibrary();
    }
    // Both branches above read visible as the state before this call, so the base class may change
    // it only now.
    GUI_Base::setVisible(show);
    showSampleScene(show);
    if (show) {
        resizeSampleView();
        refreshThumbnails();
        addMouseListener();
    } else {
        removeMouseListener();
    }
}

void GUI_CustomRebar::addMouseListener()
{
    // Refreshes call setVisible(true) repeatedly, so the search keeps this dialog from being
    // registered twice and receiving each motion twice.
    if (ViewWindow* view = viewWindow())
        if (std::find(view->mouseListeners.begin(), view->mouseListeners.end(), this) == view->mouseListeners.end())
            view->mouseListeners.push_back(this);
}

void GUI_CustomRebar::removeMouseListener()
{
    if (ViewWindow* view = viewWindow())
        std::erase(view->mouseListeners, static_cast<MouseListener*>(this));
}

// Works in three steps: sketch the shapes, fit and register the sketches as one image set, then
// give the packed images' names to the rows. Names are kept by shape index, and a shape without a
// usable sketch keeps an empty name, so its row is left without a new image.
void GUI_CustomRebar::refreshThumbnails()
{
    constexpr int kThumbnailSet = 1;
    GUI_ParmtabPhase::clearImageSet(kThumbnailSet);
    const std::vector<std::shared_ptr<VORN::Image>> images = makeShapeImages(0.5f, 0.15f);
    // A row's image box would be stretched over the whole row: the sketches (taller than wide
    // once their labels are placed) are fitted into a box of fixed size instead, drawn pixel for
    // pixel. It leaves room for the list's scroll bar and the row's indent.
    constexpr int kRowRoom = 24;
    // A list 200 pixels wide leaves a box of 176. Without a list the width is 0, fitThumbnail
    // returns null and the unscaled sketch is registered instead.
    const int boxWidth = list_ && list_->root ? int(list_->root->getPixelSize().d_width) - kRowRoom : 0;
    thumbnailNames_.assign(shapes.size(), std::string());
    for (size_t i = 0; i < images.size() && i < shapes.size(); ++i) {
        if (!images[i] || images[i]->getWidth() == 0 || images[i]->getHeight() == 0)
            continue;
        std::shared_ptr<VORN::Image> thumbnail = fitThumbnail(*images[i], boxWidth, kThumbnailHeight, kThumbnailMargin);
        thumbnailNames_[i] = GUI_ParmtabPhase::addImage(kThumbnailSet, thumbnail ? thumbnail : images[i]);
    }
    // The images exist only once the set is packed: the list takes their names after it.
    if (!GUI_ParmtabPhase::commitImageSet(kThumbnailSet, true) || !list_)
        return;
    // Changing the rows must not be taken for a selection by the user.
    restoreUpdatingFlag scope(updating);
    for (size_t i = 0; i < thumbnailNames_.size() && i < list_->items.size(); ++i)
        if (!thumbnailNames_[i].empty()) {
            TreeView_Item& item = *list_->items[i];
            item.setBigImage(thumbnailNames_[i], kThumbnailHeight);
            // The same limit as in fitThumbnail: at 6 pixels or less the margins leave no room, so
            // no fitted picture exists whose width could be set.
            if (boxWidth > 2 * kThumbnailMargin) {
                item.bigImageWidth = boxWidth;
                item.refresh();
            }
        }
}

// Finds the bounding box of the dark pixels, scales it to the room inside the margins and writes
// it centred on a white page. Cropping first means that blank borders of the sketch do not shrink
// the drawing.
std::shared_ptr<VORN::Image> GUI_CustomRebar::fitThumbnail(const VORN::Image& sketch, int width, int height,
                                                            int margin)
{
    const int sw = int(sketch.getWidth()), sh = int(sketch.getHeight());
    const int roomX = width - 2 * margin, roomY = height - 2 * margin;
    if (sketch.getFormat() != VORN::PF_L8 || sw == 0 || sh == 0 || margin < 0 || roomX <= 0 || roomY <= 0)
        return nullptr;
    const uint8_t* src = sketch.getData();
    const size_t srcSpan = sketch.getRowSpan();
    // The drawn part: pixels clearly darker than the white page.
    constexpr uint8_t kDrawn = 200;
    // The bounds start inverted, so right < left after the scan means that no drawn pixel was
    // found.
    int left = sw, right = -1, top = sh, bottom = -1;
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            if (src[size_t(y) * srcSpan + size_t(x)] < kDrawn) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    auto out = std::make_shared<VORN::Image>();
    out->create(uint32_t(width), uint32_t(height), VORN::PF_L8);
    uint8_t* dst = out->getData();
    const size_t dstSpan = out->getRowSpan();
    // Filled row by row because the row span may be larger than the width.
    for (int y = 0; y < height; ++y)
        std::fill_n(dst + size_t(y) * dstSpan, size_t(width), uint8_t(255));
    if (right < left)
        return out;
    const int bw = right - left + 1, bh = bottom - top + 1;
    // One factor for both directions keeps the proportions, and the cap of 1 prevents enlarging. A
    // drawn part of 400 x 100 in a 176 x 40 box with margin 3 has 170 x 34 of room: the factor is
    // 0.34, the result 136 x 34, placed at (20, 3).
    const double f = std::min({double(roomX) / bw, double(roomY) / bh, 1.0});
    const int dw = std::clamp(int(std::floor(bw * f)), 1, roomX), dh = std::clamp(int(std::floor(bh * f)), 1, roomY);
    const int ox = (width - dw) / 2, oy = (height - dh) / 2;
    for (int y = 0; y < dh; ++y) {
        // Target rows take adjoining ranges of source rows, so no thin line falls between two
        // samples: for 100 rows into 34, row 0 covers source rows 0 to 1 and row 1 covers 2 to 4.
        // Columns work the same way.
        const int y0 = top + int(int64_t(y) * bh / dh), y1 = std::max(y0 + 1, top + int(int64_t(y + 1) * bh / dh));
        for (int x = 0; x < dw; ++x) {
            const int x0 = left + int(int64_t(x) * bw / dw), x1 = std::max(x0 + 1, left + int(int64_t(x + 1) * bw / dw));
            uint8_t v = 255;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    v = std::min(v, src[size_t(sy) * srcSpan + size_t(sx)]);
            dst[size_t(oy + y) * dstSpan + size_t(ox + x)] = v;
        }
    }
    return out;
}

// Returns null for an index out of range. The bar belongs to its shape, so the pointer must not be
// kept across a reload or deletion.
RebarData* GUI_CustomRebar::editedBar(int index) const
{
    if (index < 0 || size_t(index) >= shapes.size())
        return nullptr;
    const CustomRebarShape& s = shapes[size_t(index)];
    return (s.stirrupKind != 0 ? s.hoopBar : s.templateBar).get();
}

// Callers hold updating, since setting the switches here can raise the same change event as a
// click by the user.
void GUI_CustomRebar::showShapeFields()
{
    const int i = selectedShapeIndex();
    if (i < 0)
        return;
    const CustomRebarShape& s = shapes[size_t(i)];
    // A stirrup kind has no bend diameter to edit here, so that box and its labels are hidden.
    const bool ordinary = s.stirrupKind == 0;
    for (const char* name : {"mCustomReabarFlatDiameter", "Label2", "Label22"})
        if (CEGUI::Window* w = window(name))
            w->setVisible(ordinary);
    if (CEGUI::Window* box = window("mCustomReabarDiameter"))
        if (RebarData* bar = editedBar(i))
            box->setText(std::to_string(int(std::lround(bar->radius * 2000.0f))));
    if (CEGUI::Window* box = window("mCustomReabarFlatDiameter"))
        box->setText(showFlatDiameter(s.flatDiameter));
    if (CEGUI::Window* box = window("mCustomReabarNewName"))
        box->setText(utf8(s.name));
    setToggleSelected(window("mIsCommon"), s.isCommon);
    setToggleSelected(window("mIncludeArc"), s.includeArc);
}

// For example, 4 is shown as "4" and 2.5 as "2.50".
std::string GUI_CustomRebar::showFlatDiameter(float value)
{
    const float rounded = std::round(value);
    if (std::fabs(value - rounded) <= 1e-6f)
        return std::to_string(int(rounded));
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(value));
    return text;
}

// ---- the list ---------------------------------------------------------------------------------------

void GUI_CustomRebar::refreshShapeList()
{
    if (!list_)
        return;
    restoreUpdatingFlag scope(updating);
    list_->clear();
    for (size_t i = 0; i < shapes.size(); ++i) {
        TreeView_Item* item = list_->addItem();
        // The mark is added to the row text only; the shape's name, from which its file is named,
        // stays without it.
        item->setText(shapes[i].name + (shapes[i].isCommon ? kCommonMark : ""));
        item->setUserData(int64_t(i));
        item->setTextColour("FF000000");
    }
    listSelection_ = -1;
}

int GUI_CustomRebar::firstSelectedEntry() const
{
    if (!list_)
        return -1;
    const std::vector<int> selected = list_->getSelectedIndices();
    return selected.empty() ? -1 : selected.front();
}

// Records the row, shows its fields and, for a shape other than the current one, puts it at the
// front of the history and refreshes the dialog. That refresh selects the row again while updating
// is held, so the nested event ends at the first test and does not recurse.
void GUI_CustomRebar::onShapeSelected()
{
    if (updating)
        return;
    const int i = firstSelectedEntry();
    if (i < 0 || size_t(i) >= shapes.size())
        return;
    listSelection_ = i;
    {
        restoreUpdatingFlag scope(updating);
        showShapeFields();
    }
    // Picking the current shape again needs no new history entry and no rebuild of the sample.
    if (!selectionHistory.empty() && selectionHistory.front() == i)
        return;
    selectionHistory.insert(selectionHistory.begin(), i);
    setVisible(true);
}

// ---- buttons, boxes and switches ----------------------------------------------------------------------

bool GUI_CustomRebar::onButtonEvent(const CEGUI::EventArgs& args)
{
    if (const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args))
        clickButton(event->window->getName().c_str());
    return true;
}

void GUI_CustomRebar::clickButton(const std::string& name)
{
    if (updating)
        return;
    // Read before any action, because showEntry rebuilds the list and the selection is lost.
    const int i = firstSelectedEntry();
    // Ends an insertion or deletion: the list is rebuilt first so that its rows match shapes
    // again, then the entry becomes the front of the history, where setVisible looks for the shape
    // to show.
    auto showEntry = [this](int entry) {
        refreshShapeList();
        selectionHistory.insert(selectionHistory.begin(), entry);
        setVisible(true);
    };
    if (name == "mButtonNew" || name == "mButtonCopy") {
        // Copy with no row selected passes -1 as well and therefore appends a new shape, just as
        // New does.
        showEntry(insertShape(name == "mButtonNew" ? -1 : i));
    } else if (name == "mButtonDel") {
        if (i >= 0 && deleteShape(i))
            showEntry(0);
    } else if (name == "mButtonRename") {
        CEGUI::Window* box = window("mCustomReabarNewName");
        if (i >= 0 && box && renameShape(i, box->getText().c_str()) && list_) {
            restoreUpdatingFlag scope(updating);
            if (TreeView_Item* item = list_->items.size() > size_t(i) ? list_->items[size_t(i)].get() : nullptr) {
                item->setText(shapes[size_t(i)].name);
                item->refresh();
            }
        }
    } else if (name == "mButtonOpenDir") {
        // The library is written first, so that the folder shows every shape.
        setVisible(false);
        const std::string folder = shapeFolder;
        if (!os::openFile(folder))
            consolePrint("无法打开文件夹：" + escapeConsoleMarkup(folder), kConsoleError);
    }
}

bool GUI_CustomRebar::onEditEvent(const CEGUI::EventArgs& args)
{
    if (const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args))
        acceptEdit(event->window);
    return true;
}

void GUI_CustomRebar::acceptEdit(CEGUI::Window* box)
{
    if (updating || !box)
        return;
    restoreUpdatingFlag scope(updating);
    // Deactivating the box raises the event that also leads here; updating is already held, so
    // that second pass returns at once and the text is not handled twice.
    box->deactivate();
    const int i = firstSelectedEntry();
    if (i < 0 || size_t(i) >= shapes.size())
        return;
    CustomRebarShape& s = shapes[size_t(i)];
    const std::string text = box->getText().c_str();
    const std::string name = box->getName().c_str();
    if (name == "mCustomReabarDiameter") {
        RebarData* bar = editedBar(i);
        if (!bar)
            return;
        const long d = std::strtol(text.c_str(), nullptr, 10);
        // Whole millimetres from 1 to 32 are accepted and stored as a radius in metres: "12"
        // becomes 0.006. Text without a leading number parses as 0 and is refused.
        if (d >= 1 && d <= 32) {
            bar->assignRadius(float(d) / 2000.0f);
            bar->rebuildPending = true;
            bar->markOwnerDirty();
            // The sample draws a copy of the edited bar: showing the dialog again takes the new
            // diameter into it at once, not only when the shape is picked again.
            if (sampleBatch)
                queueObjectRefresh(sampleBatch.get());
            // While the dialog is shown this refresh does not reload the library, so bar stays
            // valid for the line that follows.
            setVisible(true);
        }
        // Written back in both cases: refused input is replaced by the stored diameter, and
        // "12abc" becomes "12".
        box->setText(std::to_string(int(std::lround(bar->radius * 2000.0f))));
    } else if (name == "mCustomReabarFlatDiameter") {
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // The end pointer tells a typed 0 from text that holds no number, since both parse as 0.
        // The value must be at least 0 and below 10; "nan" parses but fails both comparisons, so
        // the old value stays.
        if (end != text.c_str() && v >= 0 && v < 10)
            s.flatDiameter = float(v);
        box->setText(showFlatDiameter(s.flatDiameter));
    } else if (name.rfind("EditboxSample_", 0) == 0) {
        // A length box: 1 to 99999 mm; anything else shows the stored length again (a zero
        // length would put two vertices on one point and break the bends).
        const size_t k = size_t(std::strtoul(name.c_str() + 14, nullptr, 10));
        if (k >= s.segmentLengths.size())
            return;
        const long v = std::strtol(text.c_str(), nullptr, 10);
        if (v >= 1 && v <= 99999)
            s.segmentLengths[k] = int32_t(v);
        box->setText(std::to_string(s.segmentLengths[k]));
    }
}

bool GUI_CustomRebar::onToggleEvent(const CEGUI::EventArgs& args)
{
    if (const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args))
        toggleChanged(event->window);
    return true;
}

// Changes only the shape in memory; the new state reaches the file when the dialog is hidden and
// the library is written.
void GUI_CustomRebar::toggleChanged(CEGUI::Window* toggle)
{
    if (updating || !toggle)
        return;
    const int i = firstSelectedEntry();
    if (i < 0 || size_t(i) >= shapes.size())
        return;
    const std::string name = toggle->getName().c_str();
    if (name == "mIsCommon")
        shapes[size_t(i)].isCommon = isToggleSelected(toggle);
    else if (name == "mIncludeArc")
        shapes[size_t(i)].includeArc = isToggleSelected(toggle);
}

}  // namespace zel
