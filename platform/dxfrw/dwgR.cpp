/*
 * Looks at the first bytes of the file to refuse a recognised DWG drawing, and hands everything
 * else to dxfRW, passing on its error text.
 */
#include "dwgR.h"

#include <fstream>

#include "DwgVersion.h"
#include "dxfRW.h"

dwgR::dwgR(const char* name) : fileName_(name ? name : "") {}

bool dwgR::read(DRW_Interface* interface_, bool ext) {
    error_ = DRW::BAD_NONE;
    message_.clear();
    version_.clear();
    char head[8] = {};
    std::ifstream in(fileName_, std::ios::binary);
    if (!in) {
        error_ = DRW::BAD_OPEN;
        message_ = "cannot open " + fileName_;
        return false;
    }
    in.read(head, sizeof head);
    // Only the bytes really read are passed on, so a file shorter than the buffer is not judged by
    // its zero padding.
    if (auto version = dxfrw::dwgVersionOf(std::string_view(head, static_cast<size_t>(in.gcount())))) {
        error_ = DRW::BAD_VERSION;
        version_ = *version;
        message_ = dxfrw::dwgRefusal(*version);
        return false;
    }
    in.close();
    // Anything else may be DXF under a ".dwg" name; the DXF reader judges it.
    dxfRW dxf(fileName_.c_str());
    if (dxf.read(interface_, ext)) return true;
    error_ = DRW::BAD_UNKNOWN;
    message_ = dxf.lastError();
    return false;
}
