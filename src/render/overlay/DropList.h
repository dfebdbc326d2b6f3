// The overlay's one in-scene option list: a text element whose text is one line per option. A
// text element offering choices opens it under itself (TextElement::showOptionList); the main
// window highlights the option under the pointer and fires the option-picked event on a click,
// and the arrow keys move the highlight. The highlighted option shows as the text selection.
#pragma once

#include <cstdint>
#include <vector>

#include "render/TextElement.h"
#include "vorn/core/UTFString.h"

namespace zel {

class TextListItem : public TextElement {
public:
    // A standalone element (own scene objects when there is a scene) styled as a list: grey
    // background without frame, black centred lines, anchored at the top centre.
    explicit TextListItem(bool ownsSceneObjects = true);
    ~TextListItem() override;

    // Shows the options (filled in by the opener) one per line with no option highlighted, and
    // resets the edit state.
    void setOptions();
    // Highlights an option; the index is clamped to -1 .. options - 1, and -1 clears the
    // highlight (nothing selected, editing ended without events of its own).
    void selectOption(int32_t index);
    // The option line under a ray; -1 when the list is hidden or the ray misses it, 0 when the
    // ray hits the list below its lines.
    int32_t optionAt(const VORN::Ray& worldRay);

    std::vector<VORN::UTFString> options;
    int32_t selectedIndex = -1;
};

}  // namespace zel
