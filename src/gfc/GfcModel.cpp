#include "gfc/GfcModel.h"

#include "gfc/BaseObject.h"
#include "gfc/GfcClasses.h"

namespace zel {

GfcObjectMap* currentGfcObjects = nullptr;
const std::vector<GFCIO::BaseObject*>* currentGfcIndex = nullptr;

GfcModel::GfcModel() = default;

GfcModel::~GfcModel()
{
    if (currentGfcObjects == &objects) {
        currentGfcObjects = nullptr;
        currentGfcIndex = nullptr;
    }
    // Objects go before the relations; both only hold entities.
    objects.clear();
}

}  // namespace zel
