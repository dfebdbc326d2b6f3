#include "floor/NameLabelElements.h"

#include <cmath>
#include <string>

#include "floor/NameLabels.h"
#include "floor/ObjectNames.h"
#include "geometry/SingleLine.h"
#include "model/BaseObject.h"
#include "model/CheckMarks.h"
#include "render/TextElement.h"
#include "vorn/core/Math.h"

namespace zel {

namespace {

const VORN::ColourValue kMagenta{0.929412f, 0.14902f, 0.929412f, 1.0f};
const VORN::ColourValue kBlue{0.007843f, 0.14902f, 0.929412f, 1.0f};
const VORN::ColourValue kMarkBlue{0.007843f, 0.14902f, 0.929412f, 0.7f};
const VORN::ColourValue kFrameBrown{0.529412f, 0.231373f, 0.031373f, 1.0f};
const VORN::ColourValue kRed{1.0f, 0.0f, 0.0f, 1.0f};
const VORN::ColourValue kGrey{0.7f, 0.7f, 0.7f, 1.0f};
const VORN::ColourValue kWhite{1.0f, 1.0f, 1.0f, 1.0f};

const VORN::Quaternion& lyingFlat()
{
    static const VORN::Quaternion q(VORN::Radian(-VORN::Math::PI / 2), VORN::Vector3::UNIT_X);
    return q;
}

void applyCommon(TextElement& e, float height, const VORN::ColourValue& text, const VORN::ColourValue* background)
{
    if (e.fontSize != height)  // the element's own setter marks dirty whatever the value
        e.setFontSize(height);
    e.setTextColour(text);
    if (background)
        e.setBackgroundColour(*background);
    e.setFrameColour(kFrameBrown);
    e.setFrameWidth(0.002f);
    e.setContentMargin(0.01f);
    e.setFontIndex(1);
}

}  // namespace

void placeTextLabel(BaseObject& object, TextElement& label, TextElement* secondLine, float h,
                    const SingleLine& outline, VORN::Vector3& anchor, bool& rotated, VORN::Quaternion& frameRotation,
                    VORN::Quaternion& anchorRotation, bool allowQuarterTurn)
{
    const LabelPlacement place = placeTextLabel(outline, object.getWorldXAxis(), h, allowQuarterTurn);
    anchor = place.anchor;
    rotated = place.rotated;
    if (rotated) {
        frameRotation = VORN::Quaternion(VORN::Radian(place.frameAngle), VORN::Vector3::UNIT_Y);
        anchorRotation = VORN::Quaternion(VORN::Radian(place.anchorAngle), VORN::Vector3::UNIT_Y);
    }

    const bool plain = object.name.empty() || object.autoNumbered;
    applyCommon(label, h, plain ? kBlue : kMagenta, &kWhite);
    label.setSize(5.0f, h);
    label.setAlignment(0, 0);
    label.setLineAlign(0);
    label.setAllowedChars(VORN::UTFString(kNameLabelCharacters));
    label.setPosition(anchor);
    label.setOrientation(lyingFlat());
    if (!label.editing)
        label.setTextUtf8(makeQualifiedName(object, true).c_str());

    if (secondLine) {
        if (!secondLine->editing)
            secondLine->setText(VORN::UTFString());
        if (!object.mouldName.empty()) {
            anchor.z += h;
            applyCommon(*secondLine, h, kMagenta, &kWhite);
            secondLine->setSize(5.0f, h);
            secondLine->setAlignment(0, 0);
            secondLine->setLineAlign(0);
            secondLine->setPosition(anchor);
            secondLine->setOrientation(lyingFlat());
            if (!secondLine->editing)
                secondLine->setTextUtf8(object.mouldName.c_str());
            secondLine->setVisible(true);
        }
    }
    label.setVisible(true);
}

void placeLabelWithCheckMarker(BaseObject& object, TextElement& label, TextElement& marker, TextElement* secondLine,
                               float h, const SingleLine& outline, VORN::Vector3& anchor, bool& rotated,
                               VORN::Quaternion& frameRotation, VORN::Quaternion& anchorRotation)
{
    placeTextLabel(object, label, secondLine, h, outline, anchor, rotated, frameRotation, anchorRotation, true);
    label.updateLayout();
    const float mh = 0.75f * h;
    applyCommon(marker, mh, kRed, &kGrey);
    marker.setSize(3.0f * mh, mh);
    marker.setAlignment(0, 0);
    marker.setLineAlign(0);
    VORN::Vector3 at = label.position;
    at.x += label.contentWidth() + h;
    marker.setPosition(at);
    marker.setOrientation(label.orientation);
    showCheckMarker(object, marker);
}

void placeDimensionText(TextElement& e, float h, float width, float depth, bool rotated,
                        const VORN::Quaternion& turn)
{
    if (e.fontSize != h)
        e.setFontSize(h);
    const std::string w = std::to_string(std::lround(double(width) * 1000.0));
    const std::string d = std::to_string(std::lround(double(depth) * 1000.0));
    const std::string text = rotated ? d + "x" + w : w + "x" + d;
    if (e.text.asUTF8() != text)
        e.setTextUtf8(text.c_str());
    e.setOrientation(turn * lyingFlat());
    if (!e.visible)
        e.setVisible(true);
}

void showCheckMarker(BaseObject& object, TextElement& marker)
{
    marker.setTextColour(kRed);
    marker.setBackgroundColour(kGrey);
    marker.setTextUtf8("(*)");
    marker.setVisible(checkMarkKindsMask(object) != 0);
}

void onCheckMarkMarkerClicked(BaseObject& object, TextElement& marker)
{
    marker.showOptionList(checkMarkMenu(object));
}

void onCheckMarkChosen(BaseObject& object, TextElement& marker, const std::string& entry)
{
    const int32_t kind = checkMarkKindOf(object, entry);
    showCheckMarker(object, marker);
    showCheckMarks(&object, kind);
}

void placeOrientationMark(BaseObject& object, TextElement& mark, float h, const std::array<float, 4>& bounds,
                          bool applyExtraRotation, const VORN::Quaternion& extraRotation)
{
    const float minX = bounds[0], maxZ = bounds[1], maxX = bounds[2], minZ = bounds[3];
    VORN::Vector3 position = orientationMarkPosition(minX, minZ, maxX, maxZ, object.orientationMarkAnchor,
                                                     object.getWorldXAxis(), object.getWorldZAxis());
    VORN::Vector3 worldPosition, scale;
    VORN::Quaternion world;
    object.worldTransform(worldPosition, world, scale);
    const VORN::Quaternion turn(VORN::Radian(float(object.orientationMarkAngle) * VORN::Math::PI / 180.0f),
                                VORN::Vector3::UNIT_Y);
    VORN::Quaternion orientation = turn * world.Inverse();
    if (applyExtraRotation) {
        orientation = orientation * extraRotation;
        position = extraRotation * position;
    }
    orientation = orientation * lyingFlat();

    applyCommon(mark, h, kMarkBlue, nullptr);
    mark.setSize(h, h);
    mark.setAlignment(1, 1);
    mark.setLineAlign(0);
    mark.setPosition(position);
    mark.setOrientation(orientation);
    mark.setShowBackground(false);
    mark.setTextUtf8("\xE2\x93\xBF");  // U+24FF
    mark.setVisible(true);
}

}  // namespace zel
