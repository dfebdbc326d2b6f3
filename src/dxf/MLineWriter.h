// The program's MLINE record and the writer hooks a save installs on the DXF library's writer:
// the library has no MLINE writer, so records of the bare entity kind go out as MLINEs through
// the writer's extra-entity hook.
#pragma once

#include <vector>

#include "dxfrw/DRW_Entities.h"

class dxfRW;
class dxfWriter;

namespace zel {

// An MLINE to write in the two-element "STANDARD" style. Keeps the bare entity kind, which the
// write hook recognises (an MLINE read from a file has its own kind and is not written).
class MLineRecord : public DRW_Entity {
public:
    MLineRecord() { eType = DRW::UNKNOWN; }
    DRW_Entity* clone() const override { return new MLineRecord(*this); }

    DRW_Coord startPoint;           // 10, 20, 30
    double scale = 1.0;             // 40
    int justification = 0;          // 70
    int flags = 0;                  // 71
    int vertexCount = 0;            // 72, set by the writer
    DRW_Coord extrusion{0, 0, 1};   // 210, 220, 230
    std::vector<DRW_Coord> vertices;  // 11, 21 each (x and y)
};

// The reader hook declines every entity; the write hook writes MLINE records.
void installWriterHooks(dxfRW& writer);
// False for null or any kind but the bare entity kind; otherwise writes the MLINE.
bool mlineWriteHook(dxfRW& writer, dxfWriter& groups, DRW_Entity* entity);
void writeMLine(dxfRW& writer, dxfWriter& groups, MLineRecord& record);

}  // namespace zel
