// Recognising DWG drawings, which this library cannot read: their version and release name, for a
// clear refusal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dxfrw {

// The version code ("AC1015") when the bytes begin like a DWG drawing; nothing for anything else
// (DXF begins with a group code line or the binary DXF sentinel).
std::optional<std::string> dwgVersionOf(std::string_view bytes);

// "AutoCAD 2000" for "AC1015"; "an unknown release" for a code it does not know.
std::string dwgReleaseName(std::string_view version);

// The message of a refused DWG drawing, naming its release and version code.
std::string dwgRefusal(std::string_view version);

}  // namespace dxfrw
