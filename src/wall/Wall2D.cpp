/*
 * Keeps a plan wall's colours, saved record, visibility and recognition label in step with its
 * kind and state. The kind decides the colour class in the low four bits of lineStyle and,
 * together with layerColours, the first custom colour; setWallKind and load refresh both after
 * storing the kind. The recognition label is optional: until makeRecognitionLabel has taken one,
 * the visibility methods act on the wall alone. save and load share one field order, so they have
 * to be changed together.
 */
#include "wall/Wall2D.h"

#include <algorithm>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "layout/BoundProcessor.h"
#include "render/TextElement.h"
#include "render/overlay/LabelColours.h"
#include "vorn/core/Math.h"

namespace zel {

namespace {

Colour3 wall2DColour(float r, float g, float b)
{
    return {r / 255.0f, g / 255.0f, b / 255.0f};
}
}  // namespace

Wall2D::Wall2D()
{
    layerIndex = 5;
    colourFlags = 1;
    // Class 10 belongs to the outer kinds and so matches the default wallKind of 0; the mask
    // leaves the higher bits of lineStyle as they are.
    lineStyle = (lineStyle & ~0xF) | 10;
}

const uint32_t& Wall2D::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

void Wall2D::applyColourClass()
{
    const int32_t wanted = (wallKind == 2 || wallKind == 3) ? 8 : 10;
    if ((lineStyle & 0xF) != wanted) {
        lineStyle = (lineStyle & ~0xF) | wanted;
        applyColourClassRenderQueue();
    }
}

void Wall2D::applyKindColour()
{
    const bool detail = layerColours != 0;
    switch (wallKind) {
    case 0: setCustomColour(detail ? wall2DColour(211, 59, 122) : wall2DColour(121, 39, 85)); break;
    case 1: setCustomColour(detail ? wall2DColour(145, 59, 122) : wall2DColour(84, 39, 85)); break;
    case 2: setCustomColour(detail ? wall2DColour(235, 172, 209) : wall2DColour(153, 108, 159)); break;
    case 3: setCustomColour(wall2DColour(235, 172, 209)); break;
    default: break;  // a kind outside the table keeps its colour
    }
}

void Wall2D::setWallKind(int32_t kind)
{
    wallKind = kind;
    applyColourClass();
    applyKindColour();
}

void Wall2D::setDetailFlag(uint8_t value)
{
    BaseObject::setDetailFlag(value);
    // The table has a detail and a plain colour for kinds 0 to 2, so the colour is picked again
    // once the base class has taken the flag; kind 3 looks the same in both.
    applyKindColour();
}

void Wall2D::copyFrom(BaseObject& source)
{
    if (auto* other = dynamic_cast<Wall2D*>(&source)) {
        wallKind = other->wallKind;
        attrA = other->attrA;
        attrB = other->attrB;
        attrC = other->attrC;
        thickness = other->thickness;
        outlineFilled = other->outlineFilled;
        fillCollidable = other->fillCollidable;
        label = other->label;
        // The source's line is assigned into an outline of this wall's own instead of taking over
        // its pointer, and the listener entry ties that outline to this wall.
        if (!outline) {
            outline = std::make_shared<MultiLine>();
            outline->addListener(this);
        }
        if (other->outline)
            outline->assign(*other->outline);
    }
    BaseObject::copyFrom(source);
}

void Wall2D::save(ArchiveWriter& writer) const
{
    Shape3D::save(writer);
    writer.writeFloat(thickness);
    writer.writeInt(wallKind);
    writer.writeInt(attrA);
    writer.writeInt(attrB);
    writer.writeInt(attrC);
}

bool Wall2D::load(Loader& loader, int32_t version)
{
    Shape3D::load(loader, version);
    loader.readFloatOrThrow(thickness).readIntOrThrow(wallKind);
    // Colours are settled before the attributes are read, so a record that ends early and returns
    // false still leaves the wall coloured by its loaded kind.
    applyColourClass();
    applyKindColour();
    if (version >= 152)
        for (int32_t* attr : {&attrA, &attrB, &attrC})
            if (!loader.readInt(*attr))
                return false;
    return true;
}

void Wall2D::setVisible(bool value)
{
    if (value)
        displayFlags |= 0x1;
    else
        displayFlags &= ~0x1u;
    updateVisibility();
    if (recognitionLabel)
        recognitionLabel->setVisible(value && !isRemoved());
}

void Wall2D::setRemoved(bool value, bool tellLink, bool record)
{
    if (recognitionLabel)
        recognitionLabel->setVisible(!value);
    Shape3D::setRemoved(value, tellLink, record);
}

void Wall2D::makeRecognitionLabel(BoundProcessor& textList, const std::shared_ptr<TextElement>& element)
{
    if (recognitionLabel || !element)
        return;
    recognitionLabel = element;
    const VORN::Quaternion flat(VORN::Radian(-VORN::Math::HALF_PI), VORN::Vector3::UNIT_X);
    if (!(recognitionLabel->orientation == flat))
        recognitionLabel->setOrientation(flat);

    // Only the first line of the outline counts. Without one the box stays at the origin and is
    // merely widened by the steps below.
    float x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    if (outline && !outline->lines.empty() && !outline->lines.front().vertices.empty()) {
        const auto& v = outline->lines.front().vertices;
        x0 = x1 = v.front().x;
        z0 = z1 = v.front().z;
        for (const auto& p : v) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            z0 = std::min(z0, p.z);
            z1 = std::max(z1, p.z);
        }
    }
    // A wall along x has no extent in z, so the box is widened to keep an area: z from 2 to 2
    // becomes 1.925 to 2.075.
    if (x1 - x0 < 0.1f) {
        x0 -= 0.075f;
        x1 += 0.075f;
    }
    if (z1 - z0 < 0.1f) {
        z0 -= 0.075f;
        z1 += 0.075f;
    }
    const VORN::Vector2 centre((x0 + x1) * 0.5f, (z0 + z1) * 0.5f);
    BoundProcessor::TextData* item = textList.addText(centre, VORN::Vector2(x0, z0), VORN::Vector2(x1, z1),
                                                      VORN::UTFString(), 0.15f, 0.8f, 0, 0.0f, 0, false);
    // A weak pointer lets the text list find the wall without keeping it alive.
    if (item)
        item->map["WPT"] = std::weak_ptr<BaseObject>(weak_from_this());

    TextElement& label = *recognitionLabel;
    label.setFontSize(0.15f);
    label.setSize(5.0f, 0.15f);
    label.setFramed(true);
    label.setShowBackground(true);
    label.setEnabled(true);
    label.setTextColour(VORN::ColourValue(2.0f / 255.0f, 38.0f / 255.0f, 237.0f / 255.0f, 1.0f));
    const auto second = sharedLabelColour(1);
    label.setFrameColour(VORN::ColourValue(second[0], second[1], second[2], 1.0f));
    label.setFrameWidth(0.002f);
    label.setContentMargin(0.01f);
    // centre holds plan coordinates, so its y component is z in the scene.
    const VORN::Vector3 at(centre.x, 0.0f, centre.y);
    if (!label.position.positionEquals(at, 0.001f))
        label.setPosition(at);
    label.setBackgroundColour(VORN::ColourValue(250.0f / 255.0f, 94.0f / 255.0f, 222.0f / 255.0f, 0.5f));
    label.setVisible(!isRemoved());
    label.markDirty(false);
    labelMade = true;
}

}  // namespace zel
