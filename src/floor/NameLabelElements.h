// Name labels of components as overlay text elements: the flat name label beside the outline
// with its optional second line (the mould name), the check-mark marker and the orientation
// mark, each element given its size, alignment, colours, frame, font, place and text.
#pragma once

#include <array>
#include <string>

#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class SingleLine;
class TextElement;

// Characters a name label accepts.
inline constexpr const char* kNameLabelCharacters =
    "1234567890.-_+*/#@()~abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ[]";

// Places and fills the name label (and the second line when given) for text size h; the caller
// puts the labels under a node turned by frameRotation when rotated is set.
void placeTextLabel(BaseObject& object, TextElement& label, TextElement* secondLine, float h,
                    const SingleLine& outline, VORN::Vector3& anchor, bool& rotated, VORN::Quaternion& frameRotation,
                    VORN::Quaternion& anchorRotation, bool allowQuarterTurn);
// placeTextLabel with quarter turns, then the check-mark marker right of the label.
void placeLabelWithCheckMarker(BaseObject& object, TextElement& label, TextElement& marker, TextElement* secondLine,
                               float h, const SingleLine& outline, VORN::Vector3& anchor, bool& rotated,
                               VORN::Quaternion& frameRotation, VORN::Quaternion& anchorRotation);
// The size text "<width>x<depth>" in millimetres (depth first when rotated) at text size h,
// lying flat and turned by turn; shown. The caller places it.
void placeDimensionText(TextElement& e, float h, float width, float depth, bool rotated,
                        const VORN::Quaternion& turn);
// The marker "(*)": shown exactly when the object holds check marks.
void showCheckMarker(BaseObject& object, TextElement& marker);
// A click on the marker: the texts of the object's check-mark kinds (ascending), then
// "隐藏提示", as the marker's pop-up list.
void onCheckMarkMarkerClicked(BaseObject& object, TextElement& marker);
// The entry chosen from that list: the marker back to "(*)", and the boxes of the kind of that
// text shown (no kind, as for "隐藏提示", hides them).
void onCheckMarkChosen(BaseObject& object, TextElement& marker, const std::string& entry);
// The orientation mark in the bounds rectangle (minX, maxZ, maxX, minZ) at the object's anchor
// code, turned by its mark angle.
void placeOrientationMark(BaseObject& object, TextElement& mark, float h, const std::array<float, 4>& bounds,
                          bool applyExtraRotation, const VORN::Quaternion& extraRotation);

}  // namespace zel
