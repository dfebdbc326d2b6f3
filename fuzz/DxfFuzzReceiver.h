// What both DXF reader fuzz targets share: a receiver that copies every record it is handed (so
// the records must be whole), a reader hook that consumes the groups of unknown entities, and the
// check that a read fails exactly when it gives a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DxfGroupReader.h"
#include "dxfrw/DxfNullReceiver.h"
#include "dxfrw/DxfReader.h"
#include "dxfrw/dxfRW.h"

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Takes a copy of every entity, and walks the lists inside the ones that have them.
class CopyingReceiver : public dxfrw::DxfNullReceiver {
public:
    void addLine(const DRW_Line& d) override { keep(d); }
    void addLWPolyline(const DRW_LWPolyline& d) override { keep(d); }
    void addPolyline(const DRW_Polyline& d) override { keep(d); }
    void addSpline(const DRW_Spline* d) override { keep(*d); }
    void addInsert(const DRW_Insert& d) override
    {
        keep(d);
        for (const auto& a : d.attlist)
            if (a)
                keep(*a);
    }
    void addMText(const DRW_MText& d) override { keep(d); }
    void addText(const DRW_Text& d) override { keep(d); }
    void addAttrib(const DRW_Attrib& d) override { keep(d); }
    void addHatch(const DRW_Hatch* d) override
    {
        keep(*d);
        for (const auto& loop : d->looplist)
            if (loop)
                for (const auto& e : loop->objlist)
                    if (e)
                        keep(*e);
    }
    void addMLine(const DRW_MLine& d) override { keep(d); }
    void addLeader(const DRW_Leader* d) override { keep(*d); }
    void addDimLinear(const DRW_DimLinear* d) override { keep(*d); }

    size_t kept = 0;

private:
    void keep(const DRW_Entity& e)
    {
        std::unique_ptr<DRW_Entity> copy(e.clone());
        kept += copy->layer.size() + 1;
    }
};

void readAndCheck(std::string_view bytes)
{
    CopyingReceiver receiver;
    dxfRW owner("");
    owner.unknownEntityReader = [](dxfrw::DxfGroupReader& groups, const std::string&) {
        dxfrw::DxfGroup g;
        while (groups.next(g))
            if (g.code == 0) {
                groups.pushBack();
                break;
            }
        return true;
    };
    std::string error;
    const bool ok = dxfrw::readDxf(bytes, receiver, owner, &error);
    check(ok == error.empty());
}

}  // namespace
