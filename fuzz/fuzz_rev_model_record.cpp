// The reverse model's record on outside bytes: loading either succeeds or raises "Loader error",
// never crashes; a record that loaded writes and reads back to the same bytes.
//
// Input: bytes 0-1 = archive version (little endian, taken modulo 600), the rest = the stream.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/ObjectMakers.h"
#include "foundation/Loader.h"
#include "model/ObjectFactory.h"
#include "model/ObjectRecordText.h"
#include "reverse/VirtualRevModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zel::registerObjectMakers();
    if (size < 2)
        return 0;
    const int32_t version = static_cast<int32_t>((data[0] | (data[1] << 8)) % 600);
    auto model = zel::makeObject<zel::VirtualRevModel>();
    zel::Loader loader(data + 2, size - 2);
    try {
        model->load(loader, version);
    } catch (const zel::LoaderError&) {
        return 0;
    }
    model->updateRenderData();  // the loaded shape must sweep without fault
    const std::string first = zel::saveObjectToString(*model);
    auto copy = zel::makeObject<zel::VirtualRevModel>();
    zel::loadObjectFromString(*copy, first);
    copy->runtimeId = model->runtimeId;
    if (copy->kind() != model->kind() || zel::saveObjectToString(*copy) != first)
        __builtin_trap();
    return 0;
}
