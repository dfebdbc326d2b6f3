// The in-memory image of one DXF file: header, tables, block definitions and model space.
#pragma once

#include <list>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include "dxf/dx_ifaceBlock.h"
#include "dxf/dx_ifaceImg.h"
#include "dxfrw/DRW_Header.h"
#include "dxfrw/DRW_Objects.h"

class DRW_MLineStyle;

namespace zel {

class dx_data {
public:
    dx_data();
    dx_data(const dx_data&) = delete;
    dx_data& operator=(const dx_data&) = delete;
    ~dx_data();

    DRW_Header header;
    std::list<DRW_LType> lineTypes;
    std::list<DRW_Layer> layers;
    std::list<DRW_Dimstyle> dimStyles;
    std::list<DRW_Vport> viewports;
    std::list<DRW_Textstyle> textStyles;
    std::list<DRW_AppId> appIds;
    std::list<dx_ifaceBlock*> blocks;          // owned
    std::list<dx_ifaceImg*> images;            // owned by their blocks
    std::list<DRW_MLineStyle*> mlineStyles;    // owned
    dx_ifaceBlock* modelSpace;                 // owned
    // Entities of kinds the reader does not take (3DSOLID, ACAD_TABLE ...), by kind: left out.
    std::map<std::string, size_t> unreadKinds;
};

}  // namespace zel
