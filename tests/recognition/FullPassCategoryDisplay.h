// The assignment of layers to a category as it was written first: the layers found by passing
// over every layer, then every entity of the drawing shown again (refreshDisplay) and hidden
// again (hideCategorised) in full. Kept as the reference the drawing's own assignment, which
// touches only the entities whose category changed, is compared with.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/BaseObject.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"

namespace zel::fullpass {

// The console text the assignment prints; empty when no layer holds a selected entity.
inline std::string assignLayersToCategory(StrReferenceGraph& drawing,
                                          const std::vector<std::shared_ptr<BaseObject>>& selection, int c)
{
    std::unordered_set<const BaseObject*> unplaced;
    for (const auto& object : selection)
        if (object && object->getTypeFlag() == Shape3D::kTypeFlag)
            unplaced.insert(object.get());
    std::set<std::string> layers;
    for (const auto& [name, items] : drawing.entityLayerMap) {
        if (unplaced.empty())
            break;
        for (const auto& item : items)
            if (unplaced.erase(item.get()) != 0)
                layers.insert(name);
    }
    std::string message = "已添加  ";
    std::vector<std::shared_ptr<BaseObject>> added;
    for (const std::string& name : layers) {
        message += name + "  ";
        const auto& items = drawing.entityLayerMap[name];
        added.insert(added.end(), items.begin(), items.end());
    }
    if (added.empty())
        return {};
    std::vector<std::shared_ptr<BaseObject>>& list = drawing.entityCategory(c);
    const std::vector<std::shared_ptr<BaseObject>> former = list;
    std::vector<std::shared_ptr<BaseObject>> content = added;
    content.insert(content.end(), former.begin(), former.end());
    message += "  (" + std::string(StrReferenceGraph::categoryName(c)) + ")";
    for (const auto& entity : content)
        entity->setOptionBits5(false);
    list = content;
    for (const auto& entity : list)
        entity->markRenderDataDirty();
    drawing.forgetDisplay();
    drawing.refreshDisplay();
    return message;
}

inline void hideCategorised(StrReferenceGraph& drawing)
{
    drawing.forgetDisplay();
    drawing.hideCategorised();
}

}  // namespace zel::fullpass
