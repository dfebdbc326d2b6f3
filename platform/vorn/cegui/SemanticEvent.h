// Semantic input as the dialogs see it. CEGUI 0.8.7 has raw key and mouse events only; the input
// adapter (InputAggregator) turns gestures and editing keys into these numbered actions and raises
// them on windows as the event "SemanticEvent", with SemanticEventArgs.
#pragma once

#include <CEGUI/InputEvent.h>

namespace VORN {

// The numbers are part of the dialogs' contract (they test values, not names).
enum class SemanticValue : int {
    NoValue = 0,
    CursorActivate = 1,
    CursorPressHold = 2,
    SelectRange = 3,
    SelectCumulative = 4,
    SelectWord = 8,  // a double click
    SelectAll = 9,   // a triple click, Ctrl+A
    SelectPreviousCharacter = 10,
    SelectNextCharacter = 11,
    SelectPreviousWord = 12,
    SelectNextWord = 13,
    SelectToStartOfLine = 14,
    SelectToEndOfLine = 15,
    SelectToStartOfDocument = 16,
    SelectToEndOfDocument = 17,
    SelectToNextPage = 18,
    SelectToPreviousPage = 19,
    SelectUp = 20,
    SelectDown = 21,
    DeleteNextCharacter = 22,
    DeletePreviousCharacter = 23,
    Undo = 24,
    Redo = 25,
    Confirm = 26,
    GoToPreviousCharacter = 27,
    GoToNextCharacter = 28,
    GoToPreviousWord = 29,
    GoToNextWord = 30,
    GoToNextPage = 31,
    GoToPreviousPage = 32,
    GoUp = 33,
    GoDown = 34,
    GoToStartOfDocument = 35,
    GoToEndOfDocument = 36,
    GoToStartOfLine = 37,
    GoToEndOfLine = 38,
    Cut = 39,
    Copy = 40,
    Paste = 41,
    HorizontalScroll = 42,
    VerticalScroll = 43,
    Back = 44,
    NavigateToPrevious = 46,
    NavigateToNext = 47,  // Tab
};

// Cursor sources as the dialogs number them.
enum class CursorSource : int { None = 0, Left = 1, Right = 2, Middle = 3 };

CursorSource cursorSourceOf(CEGUI::MouseButton button);

class SemanticEventArgs : public CEGUI::WindowEventArgs {
public:
    explicit SemanticEventArgs(CEGUI::Window* window) : CEGUI::WindowEventArgs(window) {}
    int d_semanticValue = 0;
    CursorSource d_payload = CursorSource::None;  // the cursor source of a pointer gesture
};

}  // namespace VORN
