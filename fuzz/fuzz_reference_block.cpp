// A reference drawing's archive block from outside bytes at any archive version: it reads or
// raises "Loader error", never crashes; a block read at any version writes out and reads back
// (at the current version) to the same bytes, once the running ids (numbers of this process, which grow from copy to
// copy and with every input a process has run) are given in the order the block writes its items.
//
// Input: bytes 0-1 = archive version (little-endian, taken mod 600), the rest = the block.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/BaseObject.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"

namespace {

// The drawing and its items numbered 1, 2, ... in the order the block writes them (layers by
// name, entities before texts, each text group before its texts): the category lists refer to
// items by these ids, so two copies of one drawing then write the same bytes, whatever ids the
// process had handed out before.
void numberInWritingOrder(zel::StrReferenceGraph& drawing)
{
    uint32_t next = 1;
    drawing.runtimeId = next++;
    for (auto& [name, items] : drawing.entityLayerMap)
        for (auto& item : items)
            if (item)
                item->runtimeId = next++;
    for (auto& [name, items] : drawing.textLayerMap)
        for (auto& item : items)
            if (item) {
                item->runtimeId = next++;
                for (const auto& element : item->snapshot())
                    element->runtimeId = next++;
            }
}

std::string saved(zel::StrReferenceGraph& drawing)
{
    numberInWritingOrder(drawing);
    zel::ArchiveWriter w;
    drawing.save(w);
    return w.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int32_t version = static_cast<int32_t>((data[0] | (data[1] << 8)) % 600);
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    try {
        zel::StrReferenceGraph drawing;
        zel::Loader loader(bytes);
        drawing.load(loader, version);
        const std::string first = saved(drawing);
        zel::StrReferenceGraph again;
        zel::Loader back(first);
        again.load(back, 516);
        const std::string second = saved(again);
        if (!back.atEnd() || second != first)
            __builtin_trap();
    } catch (const zel::LoaderError&) {
    }
    return 0;
}
