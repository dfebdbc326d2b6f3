// The base of every panel, dialog, tool bar and popup: one CEGUI root window, docked into a
// window of the main window or floating in a view window of its own, and a composite that passes
// the notifications of the model, the undo stack, the selection and the frame on to its children.
// Also the Tab order between the edit boxes of a dialog and the text an edit box had when it
// gained focus. Application thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/AppWindow.h"

namespace CEGUI {
class Element;
class EventArgs;
class String;
class Window;
}  // namespace CEGUI

namespace VORN {
class Plane;
class Vector3;
}  // namespace VORN

namespace zel {

class UndoBase;
struct ViewWindow;

class GUI_Base : public WindowEventListener, public KeyboardListener {
public:
    // SDL's "centred" window position: where a floating dialog without a stored place opens.
    static constexpr int32_t kCentredPosition = 0x2FFF0000;
    // Edit boxes whose tops lie less than this many pixels apart count as one row of the Tab order.
    static constexpr float kTabRowTolerance = 5.0f;
    // The toolkit's semantic value for moving to the next field (Tab).
    static constexpr int kSemanticNextField = 47;

    GUI_Base();
    // Gives the view window back and leaves the owner's child list (children lose their owner);
    // neither the children nor the root window are destroyed.
    ~GUI_Base() override;
    GUI_Base(const GUI_Base&) = delete;
    GUI_Base& operator=(const GUI_Base&) = delete;

    // ---- window events (raised by the window layer on the dialog's view window) ----------------
    void windowResized(int width, int height) override { (void)width, (void)height; }
    void windowMoved() override {}
    // The view window the dialog is shown in was shown or hidden.
    virtual void windowVisibilityChanged(bool visible) { (void)visible; }

    // ---- keys of the view window (answers are ignored by the window layer) ----------------------
    bool keyPressed(const SDL_KeyboardEvent& event) override;
    bool keyReleased(const SDL_KeyboardEvent& event) override;

    // ---- notifications: the base passes most of them on to the children, in list order ----------
    // Rebuild the contents from the model.
    virtual void refresh();
    // Leave the current interactive mode (Escape, right click, hiding).
    virtual void leaveMode();
    // An undo or redo changed the model.
    virtual void onUndoChanged(UndoBase* record);
    virtual void notify();
    // Enable or disable the root window (nothing without one).
    virtual void enable();
    virtual void disable();
    // One id of a batch; the base does nothing.
    virtual void handleId(uint32_t id);
    // A batch of ids, each given to handleId in order; the vector is taken over.
    virtual void handleIds(std::vector<uint32_t> ids);
    // Docks the dialog: its root window goes under parent (when both exist) and it joins owner's
    // child list once. Either may be null. detach() comes first.
    virtual void attach(CEGUI::Element* parent, GUI_Base* owner);
    // Undocks the dialog: the root window leaves its parent, the dialog its owner's child list.
    virtual void detach();
    // The model is about to change / has changed (sent around an erase).
    virtual void onModelChanging(void* argument);
    virtual void onModelChanged(void* argument);
    virtual void setRootWindow(CEGUI::Window* window);
    // Reset the interaction state of the panel.
    virtual void reset();
    // Drop every pointer to model objects (before a project is closed or replaced).
    virtual void releaseModelReferences();
    // The parent area changed size.
    virtual void onResized(uint32_t width, uint32_t height);
    // Per-frame update.
    virtual void update(double seconds);
    // Shows or hides the dialog; a dialog without a parent window floats in a view window of its
    // own when shown, at the place stored under makeWindowPositionKey(). Hiding gives the view
    // window back and leaves the current mode. Children follow.
    virtual void setVisible(bool show);
    virtual void rememberVisibility() { rememberedVisible = visible; }
    virtual void restoreVisibility() { setVisible(rememberedVisible); }
    // The selection or the work phase changed; the base forwards and answers false.
    virtual bool onSelectionChanged(void* undoSlot);
    // The set of shown objects changed (isolation); the base forwards and answers false.
    virtual bool onDisplayStateChanged();
    // A rectangle pick (its six planes) offered to the panel; true when consumed.
    virtual bool pickRay(const std::array<VORN::Plane, 6>& volume);
    // The same rectangle while it is still being dragged, offered at every pointer move; true when
    // taken. The drag's end still comes through pickRay.
    virtual bool pickRayDragging(const std::array<VORN::Plane, 6>& volume);
    // The point of a snapped point pick; true when consumed.
    virtual bool pickPoint(const VORN::Vector3& point);
    // The captured point of the capture mode; the base forwards and answers false.
    virtual bool pickCapturedPoint(const VORN::Vector3& point);
    // A surface pick (point, normal and the surface's value); true when consumed.
    virtual bool pickSurfacePoint(const VORN::Vector3& point, const VORN::Vector3& normal, float value);
    // A picked line segment (its two world end points and the type flag of the object it belongs
    // to) offered in the surface-pick mode before the surface point; true when consumed.
    virtual bool pickSegment(const VORN::Vector3& first, const VORN::Vector3& second, uint32_t ownerType);

    // ---- non-virtual ------------------------------------------------------------------------------
    // Visible, with a root window that hangs into a displayed window tree and is effectively
    // visible (it and all its ancestors).
    bool isVisible() const;
    // "WINPOS_" and the most derived class's name without its namespace (blanks and tabs become
    // "_"), e.g. "WINPOS_GUI_Search": the settings key of the floating window's place.
    std::string makeWindowPositionKey() const;
    // Makes the root window the only content of the view window's GUI root besides its frame bars.
    void takeOverViewWindow();
    // Sorts every Tab group into reading order: rows top to bottom (a box 5 px or more below the
    // first box of the current row starts a new row), left to right within a row.
    void sortTabGroups();
    // Semantic-input handler of the edit boxes in a Tab group: Tab moves the focus to the next
    // visible box of the group, wrapping round, and selects its text.
    bool onTabNavigation(const CEGUI::EventArgs& args);
    // Activation handler of edit boxes: remembers the box's text in lastActivatedText.
    bool rememberActivatedText(const CEGUI::EventArgs& args);
    // Adds an edit box to a Tab group and subscribes onTabNavigation (group -1: nothing).
    void addToTabGroup(int32_t group, CEGUI::Window* editBox);
    // Reads the stored place of the floating window ("x y", blank or tab between two whole
    // numbers, nothing else) into x and y; false, and nothing changed, otherwise.
    bool loadSavedPosition();

    // The class name of a type as the program writes it: demangled, namespace cut after the first
    // "::", blanks and tabs made "_".
    static std::string shortClassName(const std::type_info& type);

    CEGUI::Window* rootWindow() const { return rootWindow_; }
    GUI_Base* owner() const { return owner_; }
    const std::vector<GUI_Base*>& children() const { return children_; }
    ViewWindow* viewWindow() const { return viewWindow_; }
    // The main window keeps its own view window here.
    void setViewWindow(ViewWindow* window) { viewWindow_ = window; }
    bool positionLoaded() const { return positionLoaded_; }
    std::map<int32_t, std::vector<CEGUI::Window*>>& tabGroups() { return tabGroups_; }

    // The text an edit box had when it last gained focus (program-wide).
    static CEGUI::String& lastActivatedText();
    // The colours of the field displays: plain, missing, selected, missing selected, emphasised,
    // emphasised selected.
    static constexpr const char* kColourPlain = "ff000000";
    static constexpr const char* kColourMissing = "ffed0e0e";
    static constexpr const char* kColourSelected = "ffE6E6E6";
    static constexpr const char* kColourMissingSelected = "ffce2020";
    static constexpr const char* kColourEmphasis = "ff0a7aea";
    static constexpr const char* kColourEmphasisSelected = "ff13cefc";

    // Set by derived dialogs while they fill their own widgets: their change handlers ignore the
    // events, and Tab does nothing.
    bool updating = false;
    // A floating dialog is raised and takes the keyboard when shown, unless this is cleared.
    bool takesKeyboardWhenShown = true;
    bool visible = false;
    bool rememberedVisible = false;
    std::string caption;      // title-bar text of the floating window, UTF-8
    std::string windowTitle;  // title of the operating-system window, UTF-8
    uint32_t width = 1;
    uint32_t height = 1;
    int32_t x = kCentredPosition;
    int32_t y = kCentredPosition;

protected:
    // Forwards to every child in list order (a copy: a child may leave during the call).
    template <typename F>
    void forEachChild(F&& f)
    {
        const std::vector<GUI_Base*> list = children_;
        for (GUI_Base* child : list)
            if (child)
                f(*child);
    }

    GUI_Base* owner_ = nullptr;
    std::vector<GUI_Base*> children_;
    ViewWindow* viewWindow_ = nullptr;
    CEGUI::Window* rootWindow_ = nullptr;
    bool positionLoaded_ = false;
    std::map<int32_t, std::vector<CEGUI::Window*>> tabGroups_;
};

}  // namespace zel
