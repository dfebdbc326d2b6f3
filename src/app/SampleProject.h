// The sample project of the start page ("resource/KVTASample.kvtx"), made by the program itself
// so that it always has the format of the program that opens it and the envelope keys of its
// installation: the sample building's GFC file imported as a first import (floors, columns,
// walls, beams, slab regions split into panels), its walls, beams and columns made precast (so
// that every sheet, workbook and exchange file can be made from it), on every storey a door, a
// window and a densification zone in its walls, a stair on the first floor, the members
// generated, the project written.
#pragma once

#include <string>

namespace zel {

class GraphicsSystem;

// Application thread, on a graphics system whose project services exist (no windows needed).
// False, with the reason in problem, when the import gives no floor, the generation does not
// finish or the file cannot be written; an existing file at outPath is then left as it was.
bool makeSampleProject(GraphicsSystem& graphics, const std::string& gfcPath, const std::string& outPath,
                       std::string& problem);

}  // namespace zel
