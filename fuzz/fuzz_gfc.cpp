// The GFC text reader and the building model on outside bytes: the reader either refuses the
// bytes with an error text or gives entities; the model is then read, organised, converted and
// dumped, and every lookup ends once the model is gone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gfc/Building.h"
#include "gfc/GfcClasses.h"
#include "gfc/GfcLookup.h"
#include "gfc/GfcModel.h"
#include "gfc/GfcReading.h"

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    gfc::classes::x3::CReader reader;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!reader.openMemory(bytes)) {
        check(!reader.errorText().empty());
        check(reader.entityCount() == 0);
        return 0;
    }
    {
        zel::GfcModel model;
        zel::buildGfcModel(model, reader);
        for (zel::GFCIO::Building* building : model.buildings) {
            for (zel::GFCIO::Floor* floor : zel::GFCIO::nonEmptyFloors(*building))
                floor->getBoundingBox();
            building->getBoundingBox();
            building->convertToModelSpace();
            std::u16string text;
            building->dump(text, 0, 3);
        }
        for (auto& [number, object] : model.objects) {
            object->setLevel(0);
            check(zel::findGfcObject(number) == object.get());
        }
    }
    check(zel::currentGfcObjects == nullptr);
    check(zel::findGfcObject(1) == nullptr);
    return 0;
}
