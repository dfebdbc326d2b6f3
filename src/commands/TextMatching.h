// The text rules of the pick-and-match commands: the direction key that groups texts with
// members running the same way, the member name cut from a drawing text, and the parser of
// slab bottom-bar specifications such as "X%%13210@200" (grade symbol, diameter, spacing).
#pragma once

#include <cstddef>
#include <string>

namespace zel {

// A plan direction (dx, dz) folded into [0°, 180°): a direction and its reverse fold alike.
float foldedDirectionDegrees(float dx, float dz);
// The key of a plan direction: its folded angle rounded to whole degrees (0..179). Texts are
// grouped by it; whether a text runs along a member is decided by directionsMatch.
int directionKey(float dx, float dz);
// Two plan directions run the same way (either sense) within one degree.
bool directionsMatch(float dx0, float dz0, float dx1, float dz1);

// The member name of a drawing text: with both an opening ("(", else "（") and a closing
// bracket (")", else "）") the part before the last opening bracket, else the whole text.
std::string cutNameAtLastBracket(const std::string& text);

// A slab bar specification: spacing and diameters in mm, grade index 0-3 (4 = none found),
// direction bits 1 X, 2 Y (0 not stated).
struct SlabBarSpec {
    int spacing = 0;
    int secondDiameter = 0;
    int diameter = 0;
    int grade = 4;
    int direction = 0;
    bool found() const { return grade != 4; }
};

// Reads a specification from `start` of the UTF-8 text: the first grade (in grade order) whose
// symbol (U+E530 + i, else the drawing font's U+0082 + i) follows `start`, the direction
// letters before it (none: Y for a vertical text), the diameter after it, a second diameter
// before '@' and the spacing after '@'. Returns the offset after the spacing digits; on failure
// the grade becomes 4 and the result is 0.
size_t parseSlabBarSpec(const std::string& text, size_t start, bool vertical, SlabBarSpec& spec);

}  // namespace zel
