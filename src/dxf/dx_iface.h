// The adapter between a drawing document (dx_data) and the DXF library: as the reader's receiver
// it copies every record into the document; as the writer's source it hands the document's
// records back to the writer.
#pragma once

#include <string>

#include "dxfrw/DRW_Interface.h"

class dxfRW;
class DRW_Text;

namespace zel {

class dx_data;
class dx_ifaceBlock;

class dx_iface : public DRW_Interface {
public:
    dx_iface() = default;
    ~dx_iface() override = default;

    // Reads the drawing at path (UTF-8) into document. The reader is chosen by the file name's
    // extension, ignoring case: ".dxf" the DXF reader; ".dwg" the DWG reader, which reads DXF
    // content and refuses real DWG drawings. False on any failure or another extension; error
    // then says why.
    bool fileImport(const std::string& path, dx_data* document);
    const std::string& lastError() const { return error_; }

    // Writes one entity through the writer's writer for its kind; kinds without one go to the
    // writer's extra-entity hook.
    void writeEntity(DRW_Entity* entity);
    // The same through the given writer (a block formatted apart has a writer of its own).
    void writeEntityTo(dxfRW& to, DRW_Entity* entity);

    void addHeader(const DRW_Header* header) override;
    void addLType(const DRW_LType& record) override;
    void addLayer(const DRW_Layer& record) override;
    void addDimStyle(const DRW_Dimstyle& record) override;
    void addVport(const DRW_Vport& record) override;
    void addTextStyle(const DRW_Textstyle& record) override;
    void addAppId(const DRW_AppId& record) override;
    DRW_Insert* findInsertByHandle(duint32 handle) override;
    void addBlock(const DRW_Block& record) override;
    void setBlock(const int) override {}
    void endBlock() override;
    void addPoint(const DRW_Point& record) override;
    void addLine(const DRW_Line& record) override;
    void addMLineStyle(const DRW_MLineStyle& record) override;
    void addMLine(const DRW_MLine& record) override;
    void addRay(const DRW_Ray& record) override;
    void addXline(const DRW_Xline& record) override;
    void addArc(const DRW_Arc& record) override;
    void addCircle(const DRW_Circle& record) override;
    void addEllipse(const DRW_Ellipse& record) override;
    void addLWPolyline(const DRW_LWPolyline& record) override;
    void addPolyline(const DRW_Polyline& record) override;
    void addSpline(const DRW_Spline* record) override;
    void addKnot(const DRW_Entity&) override {}
    void addInsert(const DRW_Insert& record) override;
    void addTrace(const DRW_Trace& record) override;
    void add3dFace(const DRW_3Dface& record) override;
    void addSolid(const DRW_Solid& record) override;
    void addMText(const DRW_MText& record) override;
    void addText(const DRW_Text& record) override;
    void addAttrib(const DRW_Attrib& record) override;
    void addDimAlign(const DRW_DimAligned* record) override;
    void addDimLinear(const DRW_DimLinear* record) override;
    void addDimRadial(const DRW_DimRadial* record) override;
    void addDimDiametric(const DRW_DimDiametric* record) override;
    void addDimAngular(const DRW_DimAngular* record) override;
    void addDimAngular3P(const DRW_DimAngular3p* record) override;
    void addDimOrdinate(const DRW_DimOrdinate* record) override;
    void addLeader(const DRW_Leader* record) override;
    void addHatch(const DRW_Hatch* record) override;
    void addViewport(const DRW_Viewport& record) override;
    void addImage(const DRW_Image* record) override;
    void linkImage(const DRW_ImageDef* record) override;
    void addComment(const char*) override {}

    void writeHeader(DRW_Header& header) override;
    void writeBlocks() override;
    size_t blockCount() const override;
    BlockShare blockShare(size_t n) const override;
    void writeBlockAt(dxfRW& to, size_t n) override;
    void writeBlockRecords() override;
    void writeEntities() override;
    size_t entityCount() const override;
    BlockShare entityShare(size_t n) const override;
    void writeEntityAt(dxfRW& to, size_t n) override;
    void writeLTypes() override;
    void writeLayers() override;
    void writeTextstyles() override;
    void writeVports() override;
    void writeDimstyles() override;
    void writeAppId() override;

    dxfRW* writer = nullptr;               // during a save
    dx_data* data = nullptr;               // the document filled or written
    dx_ifaceBlock* currentBlock = nullptr;  // receives arriving entities
    // The document's blocks in the list's order, when the caller has them at hand (a save that
    // measured the drawing): the block records and the count are taken from here instead of
    // the list, whose nodes lie all over memory; null walks the list (the first form). The
    // caller keeps it as the list is while the document is written.
    const std::vector<dx_ifaceBlock*>* listedBlocks = nullptr;

private:
    // Whether the text holds Chinese characters and is written on the document's Chinese style
    // instead of its own (see ChineseTextStyle.h); the document's records stay as they are.
    bool needsChineseStyle(const DRW_Text& text);
    void keep(const DRW_Entity& record);
    void writeBlockTo(dxfRW& to, dx_ifaceBlock* block);
    BlockShare findBlockShare(size_t n) const;
    std::string error_;
    // The document's blocks by number, for writeBlockAt (filled by blockCount).
    mutable std::vector<dx_ifaceBlock*> blockIndex_;
    // What blockShare found for each block (-1: not looked at yet); cleared with the index.
    mutable std::vector<signed char> blockShares_;
};

}  // namespace zel
