/*
 * Turns the option strings into one text of newline-separated lines and shows the chosen option as
 * a selection range within that text. setOptions must run after options changes, because
 * selectOption computes its range from options while optionAt searches the laid-out lines. An
 * index found by optionAt can go straight to selectOption.
 */
#include "render/overlay/DropList.h"

#include "render/overlay/TextBatch.h"
#include "render/overlay/TextMarkup.h"

namespace zel {

TextListItem::TextListItem(bool ownsSceneObjectsArg) : TextElement(ownsSceneObjectsArg)
{
    setShowBackground(true);
    setFramed(false);
    setFrameWidth(0.0f);
    setContentMargin(0.1f * fontSize);
    setSize(5.0f, fontSize);
    setBackgroundColour(VORN::ColourValue(0.9f, 0.9f, 0.9f, 1.0f));
    setTextColour(VORN::ColourValue::Black);
    setHAlign(1);
    setVAlign(0);
    setLineAlign(1);
}

TextListItem::~TextListItem() = default;

void TextListItem::setOptions()
{
    VORN::UTFString joined;
    for (size_t i = 0; i < options.size(); ++i) {
        if (i > 0)
            joined += u'\n';
        // Shown as given: a '[' in an option starts no tag.
        joined += VORN::UTFString(escapeMarkup(options[i].asWStr()));
    }
    setTextUtf8(joined.asUTF8_c_str());
    if (selStart != 0 || selEnd != 0)
        markDirty(false);
    // Assigned directly rather than through setSelection; the check above marks the element dirty
    // only if a selection was showing.
    selStart = selEnd = 0;
    setEditing(true, false);
    setEditing(false, false);
    // Without this reset, selectOption would return early for the index highlighted in the
    // previous list.
    selectedIndex = -1;
    setVisible(true);
}

void TextListItem::selectOption(int32_t index)
{
    const auto last = static_cast<int32_t>(options.size()) - 1;
    // With three options, 7 becomes 2; with none, last is -1 and any index clears the highlight.
    index = std::max(-1, std::min(index, last));
    if (index == selectedIndex)
        return;
    selectedIndex = index;
    if (index < 0) {
        // Clearing selects nothing and must not look like the start of an edit to the
        // list's handlers: the selection collapses and editing ends quietly.
        if (selStart != 0 || selEnd != 0)
            markDirty(false);
        selStart = selEnd = 0;
        if (editing)
            setEditing(false, true);
        return;
    }
    // Each earlier option adds its length plus one for the newline: for "ab" and "cde", index 1
    // selects 3 to 6.
    int32_t start = 0;
    for (int32_t i = 0; i < index; ++i)
        start += static_cast<int32_t>(options[size_t(i)].size()) + 1;
    setSelection(start, start + static_cast<int32_t>(options[size_t(index)].size()));
}

int32_t TextListItem::optionAt(const VORN::Ray& worldRay)
{
    if (!visible)
        return -1;
    VORN::Ray ray = worldRay;
    if (const auto owner = batch.lock())
        ray = owner->toLocalRay(ray);
    VORN::Vector3 hit;
    if (!rayHit(ray, hit).first)
        return -1;
    // Takes the first line whose bottom is below the hit: with bottoms -1, -2 and -3, y = -1.5
    // gives 1.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].bottom < hit.y)
            return static_cast<int32_t>(i);
    return 0;
}

}  // namespace zel
