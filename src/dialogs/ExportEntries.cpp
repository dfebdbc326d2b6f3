#include "dialogs/ExportEntries.h"

#include "dxf/ExportDxfParm.h"
#include "exchange/UnitechnikExport.h"
#include "foundation/LogBase.h"

namespace zel {

int exportSlabPanelCam(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm)
{
    return exportSlabPanelProductionData(building, std::move(parm));
}

int exportWallCam(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm)
{
    return exportWallProductionData(building, std::move(parm));
}

int uploadWebModel(BuildingRecord&, std::shared_ptr<ExportDxfParm>)
{
    consolePrint("网页模型上传暂不可用：未连接生产平台。", kConsoleError);
    return -5;
}

}  // namespace zel
