/*
 * Exchanges two lists by swapping the vectors' buffers, then flags the entries of both, since each
 * list now shows different content.
 */
#include "model/UndoSwapHelpers.h"

#include "model/BaseObject.h"
#include "render/overlay/TextBatch.h"

namespace zel {

void undoSwapShapeLists(std::vector<std::shared_ptr<BaseObject>>& a, std::vector<std::shared_ptr<BaseObject>>& b)
{
    if (&a != &b)
        a.swap(b);
    // Empty pointers are skipped; passing one list twice merely marks its entries twice.
    for (auto* list : {&a, &b})
        for (const auto& shape : *list)
            if (shape)
                shape->markRenderDataDirty();
}

void undoSwapTextBatchLists(std::vector<std::shared_ptr<TextBatch>>& a, std::vector<std::shared_ptr<TextBatch>>& b)
{
    if (&a != &b)
        a.swap(b);
    for (auto* list : {&a, &b})
        for (const auto& batch : *list)
            if (batch)
                batch->markDirty();
}

}  // namespace zel
