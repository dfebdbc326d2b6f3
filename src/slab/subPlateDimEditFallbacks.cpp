// Live dimensions of the panel whose typed values it does not apply yet: the dimension goes back
// to the length it shows for the model, so the view never claims a change that was not made.
#include "layout/DimItem.h"
#include "slab/subPlate.h"

namespace zel {

namespace {

void keepShownLength(DimItem* item)
{
    if (item)
        item->revertLength();
}

}  // namespace

void subPlate::onStiffenerDimChanged(RebarBatch*, int32_t, float, const VORN::Vector3&, DimItem* item)
{
    keepShownLength(item);
}

void subPlate::onZTrussDimChanged(RebarBatch*, int32_t, float, const VORN::Vector3&, DimItem* item)
{
    keepShownLength(item);
}

void subPlate::onXTrussDimChanged(RebarBatch*, int32_t, float, const VORN::Vector3&, DimItem* item)
{
    keepShownLength(item);
}

void subPlate::onZTrussEndDimChanged(RebarBatch*, int32_t, float, const VORN::Vector3&, DimItem* item)
{
    keepShownLength(item);
}

void subPlate::onXTrussEndDimChanged(RebarBatch*, int32_t, float, const VORN::Vector3&, DimItem* item)
{
    keepShownLength(item);
}

void subPlate::onPointBarDimChanged(RebarBatch*, int32_t, float, const VORN::Vector3&, DimItem* item)
{
    keepShownLength(item);
}

void subPlate::onInsertHoleDimChanged(int32_t, float, const VORN::Vector3&, DimItem* item)
{
    keepShownLength(item);
}

void subPlate::onHoleEdgeDimChanged(int32_t, float, const VORN::Vector3&, DimItem* item)
{
    keepShownLength(item);
}

void subPlate::onOutlineEdgeDimChanged(int32_t, float, const VORN::Vector3&, DimItem* item)
{
    keepShownLength(item);
}

}  // namespace zel
