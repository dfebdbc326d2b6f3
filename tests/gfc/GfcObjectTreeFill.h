// The object map as it was before the sorted array: a tree of objects allocated one by one,
// filled in file order with the later object of a number replacing the earlier. Kept as the
// reference the model's object map is compared with.
#pragma once

#include "gfc/BaseObject.h"
#include "gfc/GfcClasses.h"
#include "gfc/GfcReading.h"

#include <map>
#include <memory>
#include <vector>

namespace gfctreefill {

using ObjectTree = std::map<int, std::unique_ptr<zel::GFCIO::BaseObject>>;

// Every non-relationship entity of the reader as an object, in file order.
inline ObjectTree fillObjectTree(const gfc::engine::CReader& reader)
{
    std::vector<std::unique_ptr<zel::GFCIO::BaseObject>> objects;
    const auto iterator = reader.getIterator();
    for (iterator->first(); !iterator->isDone(); iterator->next()) {
        std::shared_ptr<gfc::engine::CEntity> entity = iterator->current();
        if (!entity->isKindOf(static_cast<std::uint16_t>(gfc::classes::x3::ClassId::GfcRelationShip)))
            objects.push_back(zel::createGfcObject(entity));
    }
    ObjectTree tree;
    // A number that occurs twice keeps the object made last.
    for (auto& object : objects) {
        const int number = object->entity->getEntityNumber();
        if (tree.empty() || number > tree.rbegin()->first)
            tree.emplace_hint(tree.end(), number, std::move(object));
        else
            tree[number] = std::move(object);
    }
    return tree;
}

}  // namespace gfctreefill
