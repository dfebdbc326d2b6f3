// What each member kind's sheet-layout editor shows and links: its views with captions and
// resize handles, the table views, its option switches and which frames each option governs,
// the groups of views that keep one size, the views tied to text areas, the kind panel of
// "LayoutEdit.layout" and the fold window title. One constant table per kind 0-4.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/LayoutSheetRules.h"

namespace zel {

class SheetKindTable {
public:
    // Which of a view frame's eight handles stay: all, the left and right middles (width only),
    // the bottom and top middles (height only), or none.
    enum class Handles { All, WidthOnly, HeightOnly, Fixed };

    struct View {
        const char* caption;
        Handles handles;
    };
    // The frames an option shows and hides.
    struct Option {
        std::vector<int> views;
        std::vector<int> textFrames;
    };

    // The table of kind 0-4; none for other codes.
    static const SheetKindTable* of(int kind);

    int kind = 0;
    int viewCount = 0;
    int tableViewIndex = 0;
    // The view whose frame holds the table text height label (the wall's second table).
    int tableTextView = 0;
    // The axonometric view, and the water/electric view (-1: the kind has none).
    int axonometricView = -1;
    int serviceView = -1;
    const char* kindPanel = "";
    const char* foldTitle = "";
    std::vector<View> views;
    std::vector<Option> options;
    layoutsheet::ViewLinks links;

    // The kind's process-wide option switches and their names (UTF-8).
    uint8_t* switches() const;
    size_t optionCount() const { return options.size(); }
    std::string optionName(size_t index) const;

    // Which frames the switches show: for every view, shown (any of its options on) or none when
    // no option governs it (it keeps its visibility); for each text frame, shown. `switches` holds
    // at least optionCount() bytes.
    struct Visibility {
        std::vector<std::optional<bool>> views;
        bool textFrames[4] = {true, true, true, true};
    };
    Visibility visibility(const uint8_t* switches) const;

    // --- row boxes of a layout (no undo unless said) ------------------------------------------
    // The drawing scale box: the set rescales to the number (0 as 1), then its title text height
    // becomes scale x 0.0028 and the other three scale x 0.0025. False, nothing changed, for a
    // text that is not a plain number.
    static bool applyDrawingScale(LayoutSet_Base& set, const std::string& text);
    // The axonometric (or water/electric) scale box: the scale, recorded first (1013, or 1014)
    // into `group`, becomes max(0.1, value); the view is rescaled by new / old about its left and
    // top edges and written back with its links. A kind without the view stores the scale only.
    // False, nothing changed, for a text that is not a number.
    bool applyAxonometricScale(LayoutSet_Base& set, const std::string& text, UndoBase*& group) const;
    bool applyServiceScale(LayoutSet_Base& set, const std::string& text, UndoBase*& group) const;
    // The vertical switch (slab panels): recorded (1012), stored, the areas re-arranged.
    static void applyVertical(LayoutSet_Base& set, bool vertical, UndoBase*& group);
};

}  // namespace zel
