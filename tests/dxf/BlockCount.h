// How many block definitions of a document carry a name.
#pragma once

#include <string>

#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"

namespace zel::test {

inline int blocksNamed(DXF_IO& doc, const std::string& name)
{
    int n = 0;
    for (dx_ifaceBlock* b : doc.data->blocks)
        n += b->name == name ? 1 : 0;
    return n;
}

}  // namespace zel::test
