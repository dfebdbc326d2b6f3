// Drawing of manual objects in the OpenGL backend. A manual-object section keeps its vertices
// on the CPU; before it is drawn, its GPU copy (one interleaved vertex buffer, an index buffer
// and a vertex array object) is made or refreshed here and handed to the section as its vertex
// arrays, so it goes through the material systems like any other renderable.
//
// Vertex layout: position (3 floats), normal (3 floats, when the section gave normals), colour
// (4 floats, always: a vertex without one is white), texture coordinates (as many floats as the
// section used, when any). Indices are 16-bit while every vertex fits, else 32-bit; a section
// without indices is drawn in vertex order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vorn/core/ManualObject.h"
#include "vorn/core/VertexElement2.h"

namespace VORN {

class GL3PlusRenderSystem;

// The vertex elements a section is drawn with.
VertexElement2Vec manualObjectVertexElements(const ManualObject::ManualObjectSection& section);
// The interleaved vertex bytes of a section in that layout.
std::vector<uint8_t> manualObjectVertexBytes(const ManualObject::ManualObjectSection& section);

// Makes or refreshes the GPU copy of a section (rewritten only when its vertices, indices or
// layout changed) and sets the section's vertex arrays to it. Returns false, and leaves the
// section without vertex arrays, when there is nothing sound to draw: no vertices, an index
// outside the vertices, or no render system buffers.
bool prepareManualObjectSection(ManualObject::ManualObjectSection& section, GL3PlusRenderSystem& renderSystem);

// Counts how often GPU buffers of sections were made and rewritten (for tests).
struct ManualObjectUploadStats {
    uint64_t created = 0;
    uint64_t rewritten = 0;
};
const ManualObjectUploadStats& manualObjectUploadStats();

}  // namespace VORN
