/*
 * Turns the document's stored tables, blocks and entities into calls on a dxfRW. The section
 * callbacks walk their list in stored order and pass a pointer to each element, or just the name
 * for block records, so file order is insertion order. Both entity paths, blocks and model space,
 * meet in writeEntity, which picks the call by kind. All of these dereference writer, which starts
 * out null and must be set before the first callback.
 */
#include "WriterDocument.h"

#include "dxfrw/dxfRW.h"

namespace dxfwritetest {

// The reference points into the blocks vector, so a later addBlock may reallocate and leave it
// dangling; finish with one block before adding the next.
Block& WriterDocument::addBlock(const std::string& name, DRW_Coord base) {
    blocks.emplace_back();
    blocks.back().record.name = name;
    blocks.back().record.basePoint = base;
    return blocks.back();
}

// The casts are unchecked: eType must agree with the object's real class.
void WriterDocument::writeEntity(DRW_Entity* e) {
    switch (e->eType) {
    case DRW::POINT: writer->writePoint(static_cast<DRW_Point*>(e)); break;
    case DRW::LINE: writer->writeLine(static_cast<DRW_Line*>(e)); break;
    case DRW::RAY: writer->writeRay(static_cast<DRW_Ray*>(e)); break;
    case DRW::XLINE: writer->writeXline(static_cast<DRW_Xline*>(e)); break;
    case DRW::CIRCLE: writer->writeCircle(static_cast<DRW_Circle*>(e)); break;
    case DRW::ARC: writer->writeArc(static_cast<DRW_Arc*>(e)); break;
    case DRW::ELLIPSE: writer->writeEllipse(static_cast<DRW_Ellipse*>(e)); break;
    case DRW::TRACE: writer->writeTrace(static_cast<DRW_Trace*>(e)); break;
    case DRW::SOLID: writer->writeSolid(static_cast<DRW_Solid*>(e)); break;
    case DRW::E3DFACE: writer->write3dface(static_cast<DRW_3Dface*>(e)); break;
    case DRW::LWPOLYLINE: writer->writeLWPolyline(static_cast<DRW_LWPolyline*>(e)); break;
    case DRW::POLYLINE: writer->writePolyline(static_cast<DRW_Polyline*>(e)); break;
    case DRW::SPLINE: writer->writeSpline(static_cast<DRW_Spline*>(e)); break;
    case DRW::INSERT: writer->writeInsert(static_cast<DRW_Insert*>(e)); break;
    case DRW::MTEXT: writer->writeMText(static_cast<DRW_MText*>(e)); break;
    case DRW::TEXT: writer->writeText(static_cast<DRW_Text*>(e)); break;
    case DRW::HATCH: writer->writeHatch(static_cast<DRW_Hatch*>(e)); break;
    case DRW::VIEWPORT: writer->writeViewport(static_cast<DRW_Viewport*>(e)); break;
    case DRW::LEADER: writer->writeLeader(static_cast<DRW_Leader*>(e)); break;
    // The path is kept beside the entity, not in it, so it is looked up by address. An image
    // without an entry is written with an empty path, and with two entries the later one wins.
    case DRW::IMAGE: {
        std::string path;
        for (const auto& [img, p] : imagePaths)
            if (img == e)
                path = p;
        writer->writeImage(static_cast<DRW_Image*>(e), path);
        break;
    }
    case DRW::DIMLINEAR:
    case DRW::DIMALIGNED:
    case DRW::DIMANGULAR:
    case DRW::DIMANGULAR3P:
    case DRW::DIMRADIAL:
    case DRW::DIMDIAMETRIC:
    case DRW::DIMORDINATE: writer->writeDimension(static_cast<DRW_Dimension*>(e)); break;
    // Other kinds go to the optional hook, which needs an open group writer as well.
    default:
        if (writer->extraEntityWriter && writer->groupWriter())
            writer->extraEntityWriter(*writer->groupWriter(), e);
        break;
    }
}

void WriterDocument::writeBlocks() {
    for (auto& b : blocks) {
        // The record goes first, then its entities and attribute definitions, all before the next
        // block begins.
        writer->writeBlock(&b.record);
        for (auto& e : b.entities)
            writeEntity(e.get());
        for (auto& a : b.record.attdefs)
            writer->writeAttdef(a.get());
    }
}

void WriterDocument::writeBlockRecords() {
    for (auto& b : blocks)
        writer->writeBlockRecord(b.record.name);
}

void WriterDocument::writeEntities() {
    for (auto& e : modelSpace)
        writeEntity(e.get());
}

void WriterDocument::writeLTypes() {
    for (auto& l : lineTypes)
        writer->writeLineType(&l);
}

void WriterDocument::writeLayers() {
    for (auto& l : layers)
        writer->writeLayer(&l);
}

void WriterDocument::writeTextstyles() {
    for (auto& s : textStyles)
        writer->writeTextstyle(&s);
}

void WriterDocument::writeVports() {
    for (auto& v : viewports)
        writer->writeVport(&v);
}

void WriterDocument::writeDimstyles() {
    for (auto& d : dimStyles)
        writer->writeDimstyle(&d);
}

void WriterDocument::writeAppId() {
    for (auto& a : appIds)
        writer->writeAppId(&a);
}

}  // namespace dxfwritetest
