// A reference drawing's layers pasted into a floor along with copied members.
#include <algorithm>

#include "floor/FloorLayer.h"
#include "model/ObjectFactory.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"

namespace zel {

void FloorLayer::pasteDrawingLayers(const StrReferenceGraph& source)
{
    if (!mainReferenceDrawing)
        return;
    StrReferenceGraph& target = *mainReferenceDrawing;
    for (const auto& [layer, items] : source.entityLayerMap)
        for (const auto& item : items) {
            if (!item)
                continue;
            std::shared_ptr<BaseObject> copy = makeObjectByType(item->getTypeFlag());
            if (!copy)
                continue;
            copy->copyFrom(*item);
            target.entityLayerMap[layer].push_back(copy);
            for (const auto& [category, list] : source.objectLists)
                if (std::find(list.begin(), list.end(), item) != list.end())
                    target.objectLists[category].push_back(copy);
            copy->setOptionBits5(false);
            addChild(copy);
        }
    for (const auto& [layer, batches] : source.textLayerMap)
        for (const auto& batch : batches) {
            if (!batch)
                continue;
            std::shared_ptr<TextBatch> copy = TextBatch::create();
            for (const auto& element : batch->snapshot()) {
                auto text = copy->addText();
                text->setText(element->text);
                text->position = element->position;
            }
            target.textLayerMap[layer].push_back(copy);
            for (size_t category = 0; category < source.textCategories.size(); ++category) {
                const auto& list = source.textCategories[category];
                if (std::find(list.begin(), list.end(), batch) != list.end())
                    target.textCategories[category].push_back(copy);
            }
            if (auto* gui = GUIManager::getSingletonPtr())
                gui->registerBatch(copy);
            copy->attachToNode(sceneNode());
        }
}

}  // namespace zel
