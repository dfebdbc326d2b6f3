/*
 * Turns a reference drawing into DXF through callbacks: writeReferenceDrawingDxf hands a
 * DrawingWriter to dxfRW, which calls its write methods section by section. The layer callback and
 * the entity callback each walk the drawing's two layer maps, and both must send an item of no
 * layer to layer 0 so that table and entities agree. Nothing is buffered here: each line or text
 * goes to the library as soon as it is built.
 */
#include "floor/ReferenceDrawingDxf.h"

#include <set>

#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DRW_Header.h"
#include "dxfrw/DRW_Interface.h"
#include "dxfrw/DRW_Objects.h"
#include "dxfrw/DxfNullReceiver.h"
#include "dxfrw/dxfRW.h"
#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"
#include "render/TextElement.h"

namespace zel {

namespace {

class DrawingWriter : public dxfrw::DxfNullReceiver {
public:
    // Both are kept as references, so the drawing and the dxfRW must outlive the write call that
    // uses this object.
    DrawingWriter(const StrReferenceGraph& drawing, dxfRW& writer) : drawing_(drawing), writer_(writer) {}

    // Drawing units are millimetres.
    void writeHeader(DRW_Header& header) override { header.addInt("$INSUNITS", 4, 70); }
    // The lines and texts written below set no block, line type or text style, so the drawing has
    // nothing to add to these sections.
    void writeBlocks() override {}
    void writeBlockRecords() override {}
    void writeLTypes() override {}
    void writeTextstyles() override {}
    void writeVports() override {}
    void writeDimstyles() override {}
    void writeAppId() override {}

    void writeLayers() override
    {
        // The same name can be a key in both maps; the set writes such a layer once, and in sorted
        // order.
        std::set<std::string> names;
        for (const auto& [name, items] : drawing_.entityLayerMap) names.insert(name);
        for (const auto& [name, items] : drawing_.textLayerMap) names.insert(name);
        for (const std::string& name : names) {
            if (name.empty() || name == "0") continue;  // items of no layer go onto layer 0
            DRW_Layer layer;
            layer.name = name;
            writer_.writeLayer(&layer);
        }
    }

    void writeEntities() override
    {
        for (const auto& [name, items] : drawing_.entityLayerMap)
            for (const auto& item : items) {
                // Items that are no Shape3D or have no outline draw nothing, but the layer they
                // are filed under still appears in the table.
                const auto* shape = dynamic_cast<const Shape3D*>(item.get());
                if (!shape || !shape->outline) continue;
                for (const SingleLine& line : shape->outline->lines) writeLine(line, layerName(name));
            }
        for (const auto& [name, batches] : drawing_.textLayerMap)
            for (const auto& batch : batches) {
                if (!batch) continue;
                // Element positions are in the batch's frame.
                const VORN::Vector3 origin = batch->getPosition();
                const VORN::Quaternion turn = batch->getOrientation();
                for (const auto& element : batch->snapshot()) {
                    if (!element) continue;
                    // Turn first, then shift. With no turn, an origin of (2, 0, 3) and an element
                    // at (1, 0, 0.5) give (3, 0, 3.5), written as the drawing point (3000, 3500).
                    const VORN::Vector3 at = origin + turn * element->position;
                    DRW_Text text;
                    text.layer = layerName(name);
                    text.basePoint = DRW_Coord(at.x * 1000.0, at.z * 1000.0, 0);
                    text.height = element->fontSize * 1000.0;
                    text.text = element->text.asUTF8();
                    writer_.writeText(&text);
                }
            }
    }

private:
    static std::string layerName(const std::string& name) { return name.empty() ? "0" : name; }

    // Splits one polyline into separate LINE entities; the vertices' height y is dropped.
    void writeLine(const SingleLine& line, const std::string& layer)
    {
        const auto& v = line.vertices;
        const size_t n = v.size();
        auto edge = [&](const SingleLine::Vertex& a, const SingleLine::Vertex& b) {
            DRW_Line l;
            l.layer = layer;
            l.basePoint = DRW_Coord(a.x * 1000.0, a.z * 1000.0, 0);
            l.secPoint = DRW_Coord(b.x * 1000.0, b.z * 1000.0, 0);
            writer_.writeLine(&l);
        };
        // Starting at 1 keeps n - 1 out of the loop bound, where an empty line would wrap around;
        // lines of 0 or 1 vertices write nothing.
        for (size_t i = 1; i < n; ++i) edge(v[i - 1], v[i]);
        // A closed line of 4 vertices gives 3 edges above and this fourth one. With 2 vertices the
        // closing edge would only lie on top of the first, hence n > 2.
        if (line.closed && n > 2) edge(v[n - 1], v[0]);
    }

    const StrReferenceGraph& drawing_;
    dxfRW& writer_;
};

}  // namespace

bool writeReferenceDrawingDxf(const StrReferenceGraph& drawing, const std::string& path, std::string* error)
{
    dxfRW file(path.c_str());
    DrawingWriter writer(drawing, file);
    // The final argument selects the text form of DXF, not the binary one.
    const bool ok = file.write(&writer, DRW::AC1021, false);
    // The caller may pass null when the reason does not matter; on success the string is left as
    // it was.
    if (!ok && error) *error = file.lastError();
    return ok;
}

}  // namespace zel
