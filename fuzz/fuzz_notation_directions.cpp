// The notation directions block of a floor record: any bytes either load (and then save and load
// back to the same lists) or raise LoaderError.
//
// Input: the block's bytes; the first byte chooses the file version (even: 197, odd: 196).
#include <cstddef>
#include <cstdint>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "recognition/BeamNotationSearch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int32_t version = data[0] % 2 == 0 ? 197 : 196;
    zel::BeamNotationSearch notation;
    try {
        zel::Loader loader(data + 1, size - 1);
        notation.loadDirections(loader, version);
    } catch (const zel::LoaderError&) {
        return 0;
    }
    if (notation.savedDirectionsX.empty() || notation.savedDirectionsY.empty())
        __builtin_trap();
    zel::ArchiveWriter writer;
    notation.saveDirections(writer);
    zel::BeamNotationSearch back;
    zel::Loader again(writer.bytes());
    back.loadDirections(again, 197);
    if (back.savedDirectionsX.size() != notation.savedDirectionsX.size() ||
        back.savedDirectionsY.size() != notation.savedDirectionsY.size())
        __builtin_trap();
    return 0;
}
