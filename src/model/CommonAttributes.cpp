/*
 * Copies one model object's look, name and pose onto another, by plain field writes first and then
 * through the transform setters.
 */
#include "model/CommonAttributes.h"

#include "model/BaseObject.h"

namespace zel {

void copyCommonAttributes(BaseObject& target, const BaseObject& source)
{
    if (&target == &source)
        return;
    // Colours.
    target.colourFlags = source.colourFlags;
    target.customColour = source.customColour;
    target.secondCustomColour = source.secondCustomColour;
    target.layerColours = source.layerColours;
    target.lineStyle = source.lineStyle;
    // Display and option words.
    target.displayFlags = source.displayFlags;
    target.displayMode = source.displayMode;
    target.optionMask = source.optionMask;
    target.localBounds = source.localBounds;
    target.name = source.name;
    target.verbatimName = source.verbatimName;
    // The source's number is not taken over, so the two objects do not end up sharing one.
    target.number = -1;
    target.setPosition(source.MultiThreadSceneNodePack::getPosition(), false, false);
    target.setScaleIfChanged(source.getScale());
    target.setOrientation(source.MultiThreadSceneNodePack::getOrientation(), false);
    // The plain field writes above announce nothing themselves, so the target is marked once they
    // are done.
    target.markRenderDataDirty();
}

}  // namespace zel
