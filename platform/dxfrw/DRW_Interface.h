// The receiver of a drawing: the reader calls the add operations for every record it reads,
// and the writer calls the write operations, in which the receiver hands its records back
// through the writer's write functions (dxfRW::writeLine and the like).
#pragma once

#include <cstddef>

#include "DRW_Base.h"

class dxfRW;

class DRW_Header;
class DRW_LType;
class DRW_Layer;
class DRW_Dimstyle;
class DRW_Vport;
class DRW_Textstyle;
class DRW_AppId;
class DRW_ImageDef;
class DRW_Entity;
class DRW_Insert;
class DRW_Block;
class DRW_Point;
class DRW_Line;
class DRW_MLineStyle;
class DRW_MLine;
class DRW_Ray;
class DRW_Xline;
class DRW_Arc;
class DRW_Circle;
class DRW_Ellipse;
class DRW_LWPolyline;
class DRW_Polyline;
class DRW_Spline;
class DRW_Trace;
class DRW_3Dface;
class DRW_Solid;
class DRW_MText;
class DRW_Text;
class DRW_Attrib;
class DRW_DimAligned;
class DRW_DimLinear;
class DRW_DimRadial;
class DRW_DimDiametric;
class DRW_DimAngular;
class DRW_DimAngular3p;
class DRW_DimOrdinate;
class DRW_Leader;
class DRW_Hatch;
class DRW_Viewport;
class DRW_Image;

class DRW_Interface {
public:
    DRW_Interface() = default;
    DRW_Interface(const DRW_Interface&) = delete;
    DRW_Interface& operator=(const DRW_Interface&) = delete;
    virtual ~DRW_Interface() = default;

    // --- Reading: header and tables ---
    virtual void addHeader(const DRW_Header* data) = 0;
    virtual void addLType(const DRW_LType& data) = 0;
    virtual void addLayer(const DRW_Layer& data) = 0;
    virtual void addDimStyle(const DRW_Dimstyle& data) = 0;
    virtual void addVport(const DRW_Vport& data) = 0;
    virtual void addTextStyle(const DRW_Textstyle& data) = 0;
    virtual void addAppId(const DRW_AppId& data) = 0;

    // The insert already delivered with that handle, or null (attributes of a DWG that arrive
    // apart from their insert).
    virtual DRW_Insert* findInsertByHandle(duint32 handle) = 0;

    // --- Reading: blocks ---
    // A block definition starts; its entities follow until endBlock.
    virtual void addBlock(const DRW_Block& data) = 0;
    virtual void setBlock(const int handle) = 0;
    virtual void endBlock() = 0;

    // --- Reading: entities (of the open block, or of model space) ---
    virtual void addPoint(const DRW_Point& data) = 0;
    virtual void addLine(const DRW_Line& data) = 0;
    // MLINESTYLE objects of the objects section.
    virtual void addMLineStyle(const DRW_MLineStyle& data) = 0;
    virtual void addMLine(const DRW_MLine& data) = 0;
    virtual void addRay(const DRW_Ray& data) = 0;
    virtual void addXline(const DRW_Xline& data) = 0;
    virtual void addArc(const DRW_Arc& data) = 0;
    virtual void addCircle(const DRW_Circle& data) = 0;
    virtual void addEllipse(const DRW_Ellipse& data) = 0;
    virtual void addLWPolyline(const DRW_LWPolyline& data) = 0;
    virtual void addPolyline(const DRW_Polyline& data) = 0;
    virtual void addSpline(const DRW_Spline* data) = 0;
    virtual void addKnot(const DRW_Entity& data) = 0;
    // The insert arrives with its attributes (those that followed it in the file).
    virtual void addInsert(const DRW_Insert& data) = 0;
    virtual void addTrace(const DRW_Trace& data) = 0;
    virtual void add3dFace(const DRW_3Dface& data) = 0;
    virtual void addSolid(const DRW_Solid& data) = 0;
    virtual void addMText(const DRW_MText& data) = 0;
    virtual void addText(const DRW_Text& data) = 0;
    // An attribute record outside an insert (attribute definitions of a block).
    virtual void addAttrib(const DRW_Attrib& data) = 0;
    virtual void addDimAlign(const DRW_DimAligned* data) = 0;
    virtual void addDimLinear(const DRW_DimLinear* data) = 0;
    virtual void addDimRadial(const DRW_DimRadial* data) = 0;
    virtual void addDimDiametric(const DRW_DimDiametric* data) = 0;
    virtual void addDimAngular(const DRW_DimAngular* data) = 0;
    virtual void addDimAngular3P(const DRW_DimAngular3p* data) = 0;
    virtual void addDimOrdinate(const DRW_DimOrdinate* data) = 0;
    virtual void addLeader(const DRW_Leader* data) = 0;
    virtual void addHatch(const DRW_Hatch* data) = 0;
    virtual void addViewport(const DRW_Viewport& data) = 0;
    virtual void addImage(const DRW_Image* data) = 0;
    // The definition of images read earlier, matched by the images' ref handle.
    virtual void linkImage(const DRW_ImageDef* data) = 0;
    virtual void addComment(const char* comment) = 0;

    // --- Writing: each hands its records to the writer in order ---
    virtual void writeHeader(DRW_Header& data) = 0;
    // Per block: dxfRW::writeBlock, the block's entities, its attribute definitions.
    virtual void writeBlocks() = 0;
    // The blocks of writeBlocks one at a time, so the writer may format them apart: their count
    // (0: writeBlocks only), what block n hands over (BlockShare), and block n with its entities
    // and attribute definitions handed to the writer to (writeBlocks' order). Reading the
    // document from several threads at once must be safe, blockShare too (asked for different
    // blocks at once).
    enum class BlockShare {
        InTurn,      // images or kinds of the writer's hooks: written by the writer in its turn
        Plain,       // only records that touch nothing the writer shares between blocks
        Dimensions,  // plain records and dimensions (their geometry blocks drawn in the first pass)
    };
    virtual size_t blockCount() const { return 0; }
    virtual BlockShare blockShare(size_t) const { return BlockShare::InTurn; }
    virtual void writeBlockAt(dxfRW&, size_t) {}
    // dxfRW::writeBlockRecord per block, in the order writeBlocks will use.
    virtual void writeBlockRecords() = 0;
    virtual void writeEntities() = 0;
    // The entities of writeEntities one at a time, likewise: their count (0: writeEntities only),
    // what entity n hands over (InTurn, Plain or Dimensions as for a block of that one entity),
    // and entity n handed to the writer to (writeEntities' order). Reading the document from
    // several threads at once must be safe, entityShare too.
    virtual size_t entityCount() const { return 0; }
    virtual BlockShare entityShare(size_t) const { return BlockShare::InTurn; }
    virtual void writeEntityAt(dxfRW&, size_t) {}
    virtual void writeLTypes() = 0;
    virtual void writeLayers() = 0;
    virtual void writeTextstyles() = 0;
    virtual void writeVports() = 0;
    virtual void writeDimstyles() = 0;
    virtual void writeAppId() = 0;
};
