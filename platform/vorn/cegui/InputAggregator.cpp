#include "vorn/cegui/InputAggregator.h"

#include <CEGUI/GUIContext.h>
#include <CEGUI/Window.h>
#include <CEGUI/WindowManager.h>
#include <CEGUI/widgets/Editbox.h>

#include <chrono>
#include <cmath>

#include "vorn/cegui/GuiNames.h"
#include "vorn/cegui/StdRegexMatcher.h"

namespace VORN {

namespace {

// Clicks further apart than this (pixels, each way from the first) start a new sequence.
constexpr float MultiClickHalfArea = 6.0f;

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

InputAggregator::InputAggregator(CEGUI::GUIContext* context) : mContext(context), mClock(&steadySeconds)
{
    setMouseButtonMultiClickTimeout(mMultiClickTimeout);
    setMouseButtonClickTimeout(mMultiClickTimeout);
}

void InputAggregator::setMouseButtonClickTimeout(float seconds) { mContext->setMouseButtonClickTimeout(seconds); }

void InputAggregator::setMouseButtonMultiClickTimeout(float seconds)
{
    mMultiClickTimeout = seconds;
    mContext->setMouseButtonMultiClickTimeout(seconds);
}

bool InputAggregator::injectMousePosition(float x, float y)
{
    mCursorX = x;
    mCursorY = y;
    return mContext->injectMousePosition(x, y);
}

bool InputAggregator::injectMouseButtonDown(CEGUI::MouseButton button) { return injectMouseButtonDown(button, mClock()); }

bool InputAggregator::injectMouseButtonDown(CEGUI::MouseButton button, double now)
{
    if (button < 0 || button >= CEGUI::MouseButtonCount)
        return false;
    ClickTracker& tracker = mClicks[button];
    const bool inArea =
        std::fabs(mCursorX - tracker.x) <= MultiClickHalfArea && std::fabs(mCursorY - tracker.y) <= MultiClickHalfArea;
    if (tracker.count > 0 && tracker.count < 3 && inArea && now >= tracker.time &&
        now - tracker.time <= mMultiClickTimeout) {
        ++tracker.count;
    } else {
        tracker.count = 1;
        tracker.x = mCursorX;
        tracker.y = mCursorY;
    }
    tracker.time = now;

    bool handled = mContext->injectMouseButtonDown(button);
    if (tracker.count >= 2) {
        CEGUI::Window* target = mContext->getInputCaptureWindow();
        if (!target)
            target = mContext->getWindowContainingMouse();
        const int value =
            static_cast<int>(tracker.count == 2 ? SemanticValue::SelectWord : SemanticValue::SelectAll);
        if (target && raiseSemanticEvent(target, value, cursorSourceOf(button), false))
            handled = true;
    }
    return handled;
}

bool InputAggregator::injectMouseButtonUp(CEGUI::MouseButton button)
{
    // The target is taken before the release: a button gives up its capture when it comes up.
    CEGUI::Window* target = mContext->getInputCaptureWindow();
    if (!target)
        target = mContext->getWindowContainingMouse();
    bool handled = mContext->injectMouseButtonUp(button);
    if (!target || !CEGUI::WindowManager::getSingleton().isAlive(target))
        return handled;
    CEGUI::MouseEventArgs args(target);
    args.position = CEGUI::Vector2f(mCursorX, mCursorY);
    args.moveDelta = CEGUI::Vector2f(0, 0);
    args.button = button;
    args.sysKeys = (mShift ? unsigned(CEGUI::Shift) : 0u) | (mCtrl ? unsigned(CEGUI::Control) : 0u) |
                   (mAlt ? unsigned(CEGUI::Alt) : 0u);
    args.wheelChange = 0;
    args.clickCount = 1;
    for (CEGUI::Window* window = target; window;) {
        if (window->isEffectiveDisabled())
            break;
        args.window = window;
        window->fireEvent(GuiEvents::CursorActivate, args, CEGUI::Window::EventNamespace);
        if (args.handled || !window->isMouseInputPropagationEnabled() || window == mContext->getModalWindow())
            break;
        window = window->getParent();
    }
    return handled || args.handled != 0;
}

bool InputAggregator::injectMouseWheelChange(float delta) { return mContext->injectMouseWheelChange(delta); }

bool InputAggregator::injectMouseLeaves() { return mContext->injectMouseLeaves(); }

bool InputAggregator::injectKeyDown(CEGUI::Key::Scan scanCode)
{
    switch (scanCode) {
    case CEGUI::Key::LeftShift:
    case CEGUI::Key::RightShift:
        mShift = true;
        break;
    case CEGUI::Key::LeftControl:
    case CEGUI::Key::RightControl:
        mCtrl = true;
        break;
    case CEGUI::Key::LeftAlt:
    case CEGUI::Key::RightAlt:
        mAlt = true;
        break;
    default:
        break;
    }
    // Taken before CEGUI sees the key, which may move the focus.
    CEGUI::Window* target = getKeyboardTarget();
    bool handled = mContext->injectKeyDown(scanCode);
    const int value = getSemanticAction(scanCode, mShift, mAlt, mCtrl);
    // An edit box swallows every key while it has the focus; moving to the next field is still
    // the dialog's business.
    const bool navigation = value == static_cast<int>(SemanticValue::NavigateToNext) ||
                            value == static_cast<int>(SemanticValue::NavigateToPrevious);
    if ((!handled || navigation) && value != 0 && target && CEGUI::WindowManager::getSingleton().isAlive(target))
        handled = raiseSemanticEvent(target, value, CursorSource::None, true) || handled;
    return handled;
}

bool InputAggregator::injectKeyUp(CEGUI::Key::Scan scanCode)
{
    switch (scanCode) {
    case CEGUI::Key::LeftShift:
    case CEGUI::Key::RightShift:
        mShift = false;
        break;
    case CEGUI::Key::LeftControl:
    case CEGUI::Key::RightControl:
        mCtrl = false;
        break;
    case CEGUI::Key::LeftAlt:
    case CEGUI::Key::RightAlt:
        mAlt = false;
        break;
    default:
        break;
    }
    return mContext->injectKeyUp(scanCode);
}

bool InputAggregator::injectChar(char32_t unit)
{
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        mHighSurrogate = unit;
        return true;
    }
    char32_t codePoint = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (!mHighSurrogate)
            return false;
        codePoint = 0x10000 + ((mHighSurrogate - 0xD800) << 10) + (unit - 0xDC00);
    }
    mHighSurrogate = 0;
    if (codePoint > 0x10FFFF)
        return false;
    return mContext->injectChar(static_cast<CEGUI::String::value_type>(codePoint));
}

bool InputAggregator::injectTimePulse(float seconds) { return mContext->injectTimePulse(seconds); }
bool InputAggregator::injectCopyRequest() { return mContext->injectCopyRequest(); }
bool InputAggregator::injectCutRequest() { return mContext->injectCutRequest(); }
bool InputAggregator::injectPasteRequest() { return mContext->injectPasteRequest(); }

int InputAggregator::getSemanticAction(CEGUI::Key::Scan scanCode, bool shift, bool alt, bool ctrl) const
{
    using K = CEGUI::Key;
    using S = SemanticValue;
    if (alt)
        return 0;
    auto pick = [&](S plain, S withShift, S withCtrl, S withBoth) {
        return static_cast<int>(ctrl ? (shift ? withBoth : withCtrl) : (shift ? withShift : plain));
    };
    switch (scanCode) {
    case K::Backspace:
        return static_cast<int>(S::DeletePreviousCharacter);
    case K::Delete:
        return static_cast<int>(S::DeleteNextCharacter);
    case K::Return:
    case K::NumpadEnter:
        return static_cast<int>(S::Confirm);
    case K::Tab:
        return static_cast<int>(shift ? S::NavigateToPrevious : S::NavigateToNext);
    case K::Escape:
        return static_cast<int>(S::Back);
    case K::ArrowLeft:
        return pick(S::GoToPreviousCharacter, S::SelectPreviousCharacter, S::GoToPreviousWord, S::SelectPreviousWord);
    case K::ArrowRight:
        return pick(S::GoToNextCharacter, S::SelectNextCharacter, S::GoToNextWord, S::SelectNextWord);
    case K::Home:
        return pick(S::GoToStartOfLine, S::SelectToStartOfLine, S::GoToStartOfDocument, S::SelectToStartOfDocument);
    case K::End:
        return pick(S::GoToEndOfLine, S::SelectToEndOfLine, S::GoToEndOfDocument, S::SelectToEndOfDocument);
    case K::ArrowUp:
        return static_cast<int>(shift ? S::SelectUp : S::GoUp);
    case K::ArrowDown:
        return static_cast<int>(shift ? S::SelectDown : S::GoDown);
    case K::PageDown:
        return static_cast<int>(shift ? S::SelectToNextPage : S::GoToNextPage);
    case K::PageUp:
        return static_cast<int>(shift ? S::SelectToPreviousPage : S::GoToPreviousPage);
    case K::A:
        return ctrl ? static_cast<int>(S::SelectAll) : 0;
    case K::Z:
        return ctrl ? static_cast<int>(shift ? S::Redo : S::Undo) : 0;
    case K::Y:
        return ctrl ? static_cast<int>(S::Redo) : 0;
    case K::C:
        return ctrl ? static_cast<int>(S::Copy) : 0;
    case K::X:
        return ctrl ? static_cast<int>(S::Cut) : 0;
    case K::V:
        return ctrl ? static_cast<int>(S::Paste) : 0;
    default:
        return 0;
    }
}

CEGUI::Window* InputAggregator::getKeyboardTarget() const
{
    CEGUI::Window* top = mContext->getModalWindow();
    if (!top)
        top = mContext->getRootWindow();
    if (!top)
        return nullptr;
    CEGUI::Window* active = top->getActiveChild();
    return active ? active : top;
}

bool InputAggregator::injectSemanticEvent(int value, CursorSource payload)
{
    CEGUI::Window* target = getKeyboardTarget();
    return target && raiseSemanticEvent(target, value, payload, true);
}

bool InputAggregator::raiseSemanticEvent(CEGUI::Window* window, int value, CursorSource payload, bool bubble)
{
    SemanticEventArgs args(window);
    args.d_semanticValue = value;
    args.d_payload = payload;
    CEGUI::GUIContext* context = &window->getGUIContext();
    while (window) {
        args.window = window;
        window->fireEvent(GuiEvents::SemanticEvent, args, CEGUI::Window::EventNamespace);
        if (args.handled || window == context->getModalWindow())
            break;
        // Pointer gestures go up only where the window passes cursor input on.
        if (!bubble && !window->isMouseInputPropagationEnabled())
            break;
        window = window->getParent();
    }
    return args.handled != 0;
}

bool InputAggregator::applyEditSemantic(CEGUI::Editbox& box, int value)
{
    using S = SemanticValue;
    const CEGUI::String text = box.getText();
    const size_t length = text.length();
    size_t caret = std::min(box.getCaretIndex(), length);
    const size_t selStart = box.getSelectionStartIndex();
    const size_t selEnd = box.getSelectionEndIndex();
    const bool hasSelection = selEnd > selStart;
    const size_t anchor = !hasSelection ? caret : (caret == selStart ? selEnd : selStart);

    auto moveTo = [&](size_t index, bool select) {
        if (select)
            box.setSelection(std::min(anchor, index), std::max(anchor, index));
        else
            box.setSelection(index, index);
        box.setCaretIndex(index);
    };
    auto accepts = [&](const CEGUI::String& candidate) {
        StdRegexMatcher matcher;
        matcher.setRegexString(box.getValidationString());
        return matcher.getMatchStateOfString(candidate) != CEGUI::RegexMatcher::MS_INVALID;
    };
    auto erase = [&](size_t from, size_t count) {
        if (box.isReadOnly() || count == 0)
            return;
        CEGUI::String changed = text;
        changed.erase(from, count);
        if (!accepts(changed))
            return;
        box.setText(changed);
        box.setSelection(from, from);
        box.setCaretIndex(from);
    };

    switch (static_cast<S>(value)) {
    case S::SelectAll:
        box.setSelection(0, length);
        box.setCaretIndex(length);
        return true;
    case S::GoToPreviousCharacter:
        moveTo(hasSelection ? selStart : (caret ? caret - 1 : 0), false);
        return true;
    case S::GoToNextCharacter:
        moveTo(hasSelection ? selEnd : std::min(caret + 1, length), false);
        return true;
    case S::SelectPreviousCharacter:
        moveTo(caret ? caret - 1 : 0, true);
        return true;
    case S::SelectNextCharacter:
        moveTo(std::min(caret + 1, length), true);
        return true;
    case S::GoToStartOfLine:
        moveTo(0, false);
        return true;
    case S::GoToEndOfLine:
        moveTo(length, false);
        return true;
    case S::SelectToStartOfLine:
        moveTo(0, true);
        return true;
    case S::SelectToEndOfLine:
        moveTo(length, true);
        return true;
    case S::DeletePreviousCharacter:
        if (hasSelection)
            erase(selStart, selEnd - selStart);
        else if (caret > 0)
            erase(caret - 1, 1);
        return true;
    case S::DeleteNextCharacter:
        if (hasSelection)
            erase(selStart, selEnd - selStart);
        else if (caret < length)
            erase(caret, 1);
        return true;
    case S::Confirm: {
        CEGUI::WindowEventArgs args(&box);
        box.fireEvent(CEGUI::Editbox::EventTextAccepted, args, CEGUI::Editbox::EventNamespace);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace VORN
