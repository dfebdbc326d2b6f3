/*
 * Turns a drawing's model space into strings to be compared as a whole: a shared prefix of type,
 * layer, line type, colour and line weight, then fields chosen by the entity's type tag. List
 * order is kept, so the same entities drawn in another order compare as different.
 */
#include "DxfEntityPrints.h"

#include <cstdio>

#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxfrw/DRW_Entities.h"

namespace testsupport {

namespace {
std::string bits(double v)
{
    char buffer[64];
    // %a drops no digits, so doubles one last bit apart give different text, and so do 0.0 and
    // -0.0.
    std::snprintf(buffer, sizeof buffer, "%a", v);
    return buffer;
}
}  // namespace

std::vector<std::string> entityPrints(zel::DXF_IO& doc)
{
    std::vector<std::string> out;
    for (DRW_Entity* e : doc.data->modelSpace->entities) {
        std::string s = std::to_string(int(e->eType)) + " " + e->layer.str() + " " + e->lineType.str() + " " +
                        std::to_string(e->color) + " " + std::to_string(int(e->lWeight));
        // The tag alone backs the unchecked casts in these branches, so each must cast to its
        // tag's own class.
        if (e->eType == DRW::LINE) {
            auto* l = static_cast<DRW_Line*>(e);
            for (double v : {l->basePoint.x, l->basePoint.y, l->basePoint.z, l->secPoint.x, l->secPoint.y, l->secPoint.z})
                s += " " + bits(v);
        } else if (e->eType == DRW::LWPOLYLINE) {
            auto* p = static_cast<DRW_LWPolyline*>(e);
            s += " f" + std::to_string(p->flags) + " w" + bits(p->width);
            for (const auto& v : p->vertlist)
                s += " " + bits(v.x) + "," + bits(v.y) + "," + bits(v.bulge) + "," + bits(v.stawidth) + "," +
                     bits(v.endwidth);
        } else if (e->eType == DRW::TEXT) {
            auto* t = static_cast<DRW_Text*>(e);
            s += " " + t->text + " " + t->style.str() + " " + bits(t->oblique) + " " + std::to_string(t->textgen);
            for (double v : {t->basePoint.x, t->basePoint.y, t->basePoint.z, t->secPoint.x, t->secPoint.y, t->secPoint.z,
                             t->height, t->widthscale, t->angle})
                s += " " + bits(v);
            s += " " + std::to_string(int(t->alignH)) + " " + std::to_string(int(t->alignV));
        } else {
            // Two such entities that differ only in geometry print alike; a kind needs its own
            // branch before its shape counts.
            s += " other";
        }
        out.push_back(s);
    }
    return out;
}

}  // namespace testsupport
