// A DXF reference drawing from outside bytes, read through the adapter, measured and converted
// into a floor's reference drawing: it imports or is refused with a message, never crashes or
// hangs (self-inserting blocks and fan-outs are cut).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "dxf/DXF_IO.h"
#include "recognition/StrReferenceGraph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("kvta-fuzz-ref-" + std::to_string(getpid()) + ".dxf")).string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    zel::DXF_IO doc;
    doc.convertedVertexBudget = 200000;
    zel::StrReferenceGraph drawing;
    doc.importDrawing(false, drawing, &path);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return 0;
}
