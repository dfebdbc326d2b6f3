#include "dxf/MLineWriter.h"

#include <cmath>

#include "dxfrw/dxfRW.h"
#include "dxfrw/dxfWriter.h"

namespace zel {

void installWriterHooks(dxfRW& writer)
{
    writer.unknownEntityReader = [](dxfrw::DxfGroupReader&, const std::string&) { return false; };
    dxfRW* self = &writer;
    writer.extraEntityWriter = [self](dxfWriter& groups, DRW_Entity* entity) {
        return mlineWriteHook(*self, groups, entity);
    };
}

bool mlineWriteHook(dxfRW& writer, dxfWriter& groups, DRW_Entity* entity)
{
    if (!entity || entity->eType != DRW::UNKNOWN)
        return false;
    auto* record = dynamic_cast<MLineRecord*>(entity);
    if (!record)
        return false;
    writeMLine(writer, groups, *record);
    return true;
}

namespace {

DRW_Coord unitDirection(const DRW_Coord& from, const DRW_Coord& to)
{
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double len = std::hypot(dx, dy);
    if (len < 1e-6)
        return {1, 0, 0};
    return {dx / len, dy / len, 0};
}

}  // namespace

void writeMLine(dxfRW& writer, dxfWriter& w, MLineRecord& record)
{
    writer.writeEntityCommon("MLINE", &record);
    w.writeString(100, "AcDbMline");
    w.writeString(2, "STANDARD");
    record.vertexCount = static_cast<int>(record.vertices.size());
    w.writeDouble(40, record.scale);
    w.writeInt16(70, record.justification);
    w.writeInt16(71, record.flags);
    w.writeInt16(72, record.vertexCount);
    w.writeInt16(73, 2);
    w.writeDouble(10, record.startPoint.x);
    w.writeDouble(20, record.startPoint.y);
    if (record.startPoint.z != 0.0)
        w.writeDouble(30, record.startPoint.z);
    w.writeDouble(210, record.extrusion.x);
    w.writeDouble(220, record.extrusion.y);
    w.writeDouble(230, record.extrusion.z);
    const size_t n = record.vertices.size();
    for (size_t i = 0; i < n; ++i) {
        const DRW_Coord& v = record.vertices[i];
        // The segment leaving the vertex; the last vertex keeps the direction of the one before.
        DRW_Coord dir = i + 1 < n ? unitDirection(v, record.vertices[i + 1])
                        : i > 0   ? unitDirection(record.vertices[i - 1], v)
                                  : DRW_Coord(1, 0, 0);
        // Miter: perpendicular to the direction (the bisector of a straight run).
        DRW_Coord miter(-dir.y, dir.x, 0);
        w.writeDouble(11, v.x);
        w.writeDouble(21, v.y);
        w.writeDouble(12, dir.x);
        w.writeDouble(22, dir.y);
        w.writeDouble(13, miter.x);
        w.writeDouble(23, miter.y);
        // Two elements at offsets +0.5 and -0.5 of the scale; no fill.
        for (double offset : {0.5, -0.5}) {
            w.writeInt16(74, 1);
            w.writeDouble(41, offset);
            w.writeInt16(75, 0);
        }
    }
}

}  // namespace zel
