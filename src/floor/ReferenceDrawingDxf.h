// Writes a reference drawing (an archive drawing of a floor, for instance) as a DXF file: one
// layer per entity and text layer of the drawing, each entity's lines as LINEs on its layer and
// each text group's texts as TEXTs, in millimetres (plan x and z of the model as drawing x, y).
#pragma once

#include <string>

namespace zel {

class StrReferenceGraph;

// AC1021, UTF-8. Written through a temporary file beside the target; false with the reason in
// `error` when the file could not be written (the old file then stays).
bool writeReferenceDrawingDxf(const StrReferenceGraph& drawing, const std::string& path, std::string* error);

}  // namespace zel
