// Reading DXF held in memory (text or binary), for callers that have the bytes already; dxfRW::read
// is the same reader over a file.
#pragma once

#include <string>
#include <string_view>

class DRW_Interface;
class dxfRW;

namespace dxfrw {

// Reads data into the receiver; owner lends its reader hook (unknownEntityReader). False on a
// broken file or DWG data, with the reason in *error (e.g. "line 12: group code expected").
bool readDxf(std::string_view data, DRW_Interface& receiver, dxfRW& owner, std::string* error);

}  // namespace dxfrw
