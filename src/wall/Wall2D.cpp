#include "wall/Wall2D.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"

namespace zel {

namespace {

Colour3 rgb(float r, float g, float b)
{
    return {r / 255.0f, g / 255.0f, b / 255.0f};
}
}  // namespace

Wall2D::Wall2D()
{
    layerIndex = 5;
    colourFlags = 1;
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
    case 0: setCustomColour(detail ? rgb(211, 59, 122) : rgb(121, 39, 85)); break;
    case 1: setCustomColour(detail ? rgb(145, 59, 122) : rgb(84, 39, 85)); break;
    case 2: setCustomColour(detail ? rgb(235, 172, 209) : rgb(153, 108, 159)); break;
    case 3: setCustomColour(rgb(235, 172, 209)); break;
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
    applyColourClass();
    applyKindColour();
    if (version >= 152)
        for (int32_t* attr : {&attrA, &attrB, &attrC})
            if (!loader.readInt(*attr))
                return false;
    return true;
}

}  // namespace zel
