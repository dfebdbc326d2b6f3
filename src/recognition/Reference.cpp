/*
 * Keeps two marker objects as children of a reference and holds raw pointers to them. setRange
 * makes the range marker on its first call and afterwards only reframes it, while
 * createBasePointMarker builds its cross from line work in one go. The child list owns both
 * markers, so the pointers are good only while the markers remain children.
 */
#include "recognition/Reference.h"

#include <algorithm>

#include "geometry/MultiLine.h"
#include "model/Mark_Area.h"
#include "model/ObjectFactories.h"
#include "model/ObjectFactory.h"
#include "model/Shape3D.h"

namespace zel {

Reference::~Reference()
{
    if (rangeMarker)
        removeChild(rangeMarker, true);
}

const uint32_t& Reference::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

void Reference::setRange(const VORN::Vector3& a, const VORN::Vector3& b)
{
    // The corners may come in any order: (5, 0, 1) and (2, 3, 4) give minimum (2, 0, 1) and
    // maximum (5, 3, 4), and the frame below then runs from (2, 0, 4) to (5, 0, 1), flat at the
    // lower height.
    rangeMin = VORN::Vector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    rangeMax = VORN::Vector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    if (!rangeMarker) {
        auto marker = std::dynamic_pointer_cast<Mark_Area>(makeObjectByType(Mark_Area::kTypeFlag));
        if (!marker)
            marker = makeObject<Mark_Area>();
        addChild(marker);
        rangeMarker = marker.get();
    }
    rangeMarker->setFrame(VORN::Vector3(rangeMin.x, rangeMin.y, rangeMax.z),
                          VORN::Vector3(rangeMax.x, rangeMin.y, rangeMin.z), VORN::Vector3::UNIT_Z);
    rangeMarker->setOptionBits5(false);
}

void Reference::createBasePointMarker()
{
    auto marker = std::dynamic_pointer_cast<Shape3D>(makeObjectByType(Shape3D::kTypeFlag));
    if (!marker)
        marker = makeShape3D();
    addChild(marker);
    basePointMarker = marker.get();
    if (!marker->outline)
        marker->outline = std::make_shared<MultiLine>();
    const VORN::Vector3 square[4] = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}};
    for (const VORN::Vector3& p : square)
        marker->outline->addPoint(p, 0);
    marker->outline->closeCurrentLine(true);
    marker->outline->addPoint(VORN::Vector3(-0.5f, 0, -0.5f), 0);
    marker->outline->addPoint(VORN::Vector3(0.5f, 0, 0.5f), 0);
    marker->outline->closeCurrentLine(false);
    marker->outline->addPoint(VORN::Vector3(-0.5f, 0, 0.5f), 0);
    marker->outline->addPoint(VORN::Vector3(0.5f, 0, -0.5f), 0);
    marker->outline->closeCurrentLine(false);
    marker->setCustomColour(Colour3{1, 0, 0});
    marker->setColourFlags(1);
    marker->setVisible(false);
    marker->setOptionBits5(false);
}

bool Reference::rangeUsable() const
{
    // setRange does not touch rangeSet, so a framed range counts only after the flag is set
    // separately. A range with no extent in x or z fails; its height is not tested.
    return rangeSet && rangeMarker && rangeMax.x > rangeMin.x && rangeMax.z > rangeMin.z;
}

}  // namespace zel
