// The auxiliary lines of the object manager: the construction lines that the line and polyline
// commands draw, held by the free-shape holder.
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"

namespace zel {

std::vector<std::shared_ptr<Shape3D>> ObjectManager::auxiliaryLines() const
{
    std::vector<std::shared_ptr<Shape3D>> out;
    for (const auto& shape : freeShapes())
        out.push_back(std::static_pointer_cast<Shape3D>(shape));
    return out;
}

std::vector<std::shared_ptr<Shape3D>> ObjectManager::makeLineObjects(const MultiLine& lines)
{
    std::vector<std::shared_ptr<Shape3D>> out = addFreeShapesFromLines(lines);
    for (const auto& shape : out) {
        shape->lineStyle = (shape->lineStyle & ~0xF) | 6;
        shape->applyColourClassRenderQueue();
        shape->setVisible(true);
    }
    return out;
}

}  // namespace zel
