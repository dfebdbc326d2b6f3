// The reverse model's record on outside bytes: loading either succeeds or raises "Loader error",
// never crashes; a record that loaded writes and reads back to the same bytes, running ids aside
// (every object read takes the next running number of the process, and the record writes it).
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
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "reverse/VirtualRevModel.h"

namespace {

// Gives the copy's objects the running ids of the model's objects they were read from: the
// object, its reference drawing, and the drawing's items and text groups (with their texts)
// layer by layer, in their order.
void adoptRunningIds(zel::BaseObject& copy, const zel::BaseObject& model)
{
    copy.runtimeId = model.runtimeId;
    if (!copy.referenceGraph || !model.referenceGraph)
        return;
    zel::StrReferenceGraph& to = *copy.referenceGraph;
    const zel::StrReferenceGraph& from = *model.referenceGraph;
    to.runtimeId = from.runtimeId;
    for (auto& [name, items] : to.entityLayerMap)
        if (const auto it = from.entityLayerMap.find(name); it != from.entityLayerMap.end())
            for (size_t i = 0; i < items.size() && i < it->second.size(); ++i)
                if (items[i] && it->second[i])
                    adoptRunningIds(*items[i], *it->second[i]);
    for (auto& [name, batches] : to.textLayerMap)
        if (const auto it = from.textLayerMap.find(name); it != from.textLayerMap.end())
            for (size_t i = 0; i < batches.size() && i < it->second.size(); ++i)
                if (batches[i] && it->second[i]) {
                    batches[i]->runtimeId = it->second[i]->runtimeId;
                    const auto texts = batches[i]->snapshot(), originals = it->second[i]->snapshot();
                    for (size_t k = 0; k < texts.size() && k < originals.size(); ++k)
                        texts[k]->runtimeId = originals[k]->runtimeId;
                }
}

}  // namespace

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
    adoptRunningIds(*copy, *model);
    if (copy->kind() != model->kind() || zel::saveObjectToString(*copy) != first)
        __builtin_trap();
    return 0;
}
