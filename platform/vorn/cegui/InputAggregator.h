// The input adapter of one GUI context: raw input goes to CEGUI 0.8.7's inject* calls, and the
// gestures and editing keys the dialogs expect as semantic input (SemanticEvent.h) are raised on
// top of them:
// - a double click raises SelectWord (8), a triple click SelectAll (9), with the cursor source;
// - "CursorActivate" is raised on every button release (also after a drag and when the button
//   comes up over another window: 0.8.7's click event does neither), at the window holding the
//   input capture, else the window under the cursor;
// - an editing or navigation key that no window consumed raises its semantic value at the
//   keyboard target and its parents (Tab: NavigateToNext, 47);
// - UTF-16 surrogate pairs are joined into one code point before they reach CEGUI.
#pragma once

#include <CEGUI/InputEvent.h>

#include <functional>

#include "vorn/cegui/SemanticEvent.h"

namespace CEGUI {
class Editbox;
class GUIContext;
class Window;
}  // namespace CEGUI

namespace VORN {

class InputAggregator {
public:
    explicit InputAggregator(CEGUI::GUIContext* context);

    void initialise() {}
    CEGUI::GUIContext* getContext() const { return mContext; }

    // Both click time-outs, in seconds (CEGUI's and the adapter's multi-click detection).
    void setMouseButtonClickTimeout(float seconds);
    void setMouseButtonMultiClickTimeout(float seconds);
    float getMouseButtonMultiClickTimeout() const { return mMultiClickTimeout; }
    // The window layer switches click generation off so that a release is reported once, as
    // "CursorActivate". That event is raised on every release regardless; CEGUI 0.8.7's own
    // click events stay on, because its edit boxes select words and lines with them and nothing
    // of ours listens to them.
    void setMouseClickEventGenerationEnabled(bool enabled) { mClickGeneration = enabled; }
    bool isMouseClickEventGenerationEnabled() const { return mClickGeneration; }
    // The clock of the multi-click detection for presses injected without a time, in seconds
    // (tests replace it).
    void setClock(std::function<double()> clock) { mClock = std::move(clock); }

    bool injectMousePosition(float x, float y);
    bool injectMouseButtonDown(CEGUI::MouseButton button);
    // A press at the given time in seconds, on the timeline of the input events themselves (the
    // window system's time stamps): how late the press is handled does not split a double click.
    bool injectMouseButtonDown(CEGUI::MouseButton button, double eventSeconds);
    bool injectMouseButtonUp(CEGUI::MouseButton button);
    bool injectMouseWheelChange(float delta);
    bool injectMouseLeaves();
    bool injectKeyDown(CEGUI::Key::Scan scanCode);
    bool injectKeyUp(CEGUI::Key::Scan scanCode);
    // A code point, or one UTF-16 code unit: a high surrogate waits for its low half; a lone
    // half is dropped.
    bool injectChar(char32_t codeUnitOrPoint);
    bool injectTimePulse(float seconds);
    bool injectCopyRequest();
    bool injectCutRequest();
    bool injectPasteRequest();

    // The semantic action of a key with the given modifiers, 0 for none.
    int getSemanticAction(CEGUI::Key::Scan scanCode, bool shift, bool alt, bool ctrl) const;
    // Raises a semantic event at the keyboard target, passing it up until handled.
    bool injectSemanticEvent(int value, CursorSource payload = CursorSource::None);
    // Raises a semantic event at window, passing it up the parents until handled.
    static bool raiseSemanticEvent(CEGUI::Window* window, int value, CursorSource payload, bool bubble);

    // Carries out a line-editing semantic action on an edit box through its public operations
    // (the console's command line is driven this way). False when the value is no editing action.
    static bool applyEditSemantic(CEGUI::Editbox& box, int value);

    // The window keys go to: the active window, else the root (or the modal window).
    CEGUI::Window* getKeyboardTarget() const;

private:
    struct ClickTracker {
        double time = -1e9;
        float x = 0;
        float y = 0;
        int count = 0;
    };

    CEGUI::GUIContext* mContext;
    std::function<double()> mClock;
    float mMultiClickTimeout = 0.3333f;
    ClickTracker mClicks[CEGUI::MouseButtonCount];
    float mCursorX = 0;
    float mCursorY = 0;
    bool mShift = false;
    bool mCtrl = false;
    bool mAlt = false;
    char32_t mHighSurrogate = 0;
    bool mClickGeneration = true;
};

}  // namespace VORN
