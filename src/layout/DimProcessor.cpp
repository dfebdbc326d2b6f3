#include "layout/DimProcessor.h"

#include "layout/DimBatch.h"
#include "layout/DimItem.h"

namespace zel {

void DimProcessor::addOuterDim(int32_t side, const VORN::Vector3& p1, const VORN::Vector3& p2)
{
    if (side != 0 && side != 1)
        return;
    outerDims.push_back({side, p1, p2});
}

void DimProcessor::createDimItems(std::vector<std::shared_ptr<DimItem>>& out, DimBatch& batch, float tolerance)
{
    std::shared_ptr<BaseObject> owner = batch.shared_from_this();
    for (const OuterDim& d : outerDims) {
        if (d.p1.distance(d.p2) < tolerance)
            continue;
        std::shared_ptr<DimItem> item = batch.createDimItem(owner);
        item->start = d.p1;
        item->end = d.p2;
        item->side = d.side;
        item->textHeight = textHeight;
        item->offset = rowSpacings[0];
        item->updateGeometry();
        out.push_back(item);
    }
}

}  // namespace zel
