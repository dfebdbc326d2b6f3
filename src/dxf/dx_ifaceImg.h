// An image entity of a read drawing, with the file path of the image definition it refers to.
#pragma once

#include <string>

#include "dxfrw/DRW_Entities.h"

namespace zel {

class dx_ifaceImg : public DRW_Image {
public:
    dx_ifaceImg() = default;
    explicit dx_ifaceImg(const DRW_Image& record) : DRW_Image(record) {}
    DRW_Entity* clone() const override { return new dx_ifaceImg(*this); }

    std::string path;  // empty until the definition has been linked
};

}  // namespace zel
