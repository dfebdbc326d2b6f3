// A receiver that takes every record and keeps nothing: for callers that only need to know
// whether a file reads (checks, fuzzing, timing the reader), and a base for receivers that want a
// few of the operations.
#pragma once

#include "DRW_Interface.h"

namespace dxfrw {

// Takes drawing callbacks with empty bodies, so a read through it runs the reader's full parsing
// and leaves only the success flag and the error text as its result. It has no data members, so
// nothing carries over from one call to the next and one object can serve several reads. A derived
// receiver overrides the callbacks it needs and the rest stay silent.
class DxfNullReceiver : public DRW_Interface {
public:
    // The argument is not even looked at. The reader passes the address of a local record, so an
    // override that wants to keep the data has to copy it before returning.
    void addHeader(const DRW_Header*) override {}
    void addLType(const DRW_LType&) override {}
    void addLayer(const DRW_Layer&) override {}
    void addDimStyle(const DRW_Dimstyle&) override {}
    void addVport(const DRW_Vport&) override {}
    void addTextStyle(const DRW_Textstyle&) override {}
    void addAppId(const DRW_AppId&) override {}
    // Inserts given to addInsert are not stored, so every handle gives null. A derived class that
    // keeps its inserts has to override this together with addInsert.
    DRW_Insert* findInsertByHandle(duint32) override { return nullptr; }
    void addBlock(const DRW_Block&) override {}
    void setBlock(const int) override {}
    void endBlock() override {}
    void addPoint(const DRW_Point&) override {}
    void addLine(const DRW_Line&) override {}
    void addMLineStyle(const DRW_MLineStyle&) override {}
    void addMLine(const DRW_MLine&) override {}
    void addRay(const DRW_Ray&) override {}
    void addXline(const DRW_Xline&) override {}
    void addArc(const DRW_Arc&) override {}
    void addCircle(const DRW_Circle&) override {}
    void addEllipse(const DRW_Ellipse&) override {}
    void addLWPolyline(const DRW_LWPolyline&) override {}
    void addPolyline(const DRW_Polyline&) override {}
    void addSpline(const DRW_Spline*) override {}
    void addKnot(const DRW_Entity&) override {}
    void addInsert(const DRW_Insert&) override {}
    void addTrace(const DRW_Trace&) override {}
    void add3dFace(const DRW_3Dface&) override {}
    void addSolid(const DRW_Solid&) override {}
    void addMText(const DRW_MText&) override {}
    void addText(const DRW_Text&) override {}
    void addAttrib(const DRW_Attrib&) override {}
    void addDimAlign(const DRW_DimAligned*) override {}
    void addDimLinear(const DRW_DimLinear*) override {}
    void addDimRadial(const DRW_DimRadial*) override {}
    void addDimDiametric(const DRW_DimDiametric*) override {}
    void addDimAngular(const DRW_DimAngular*) override {}
    void addDimAngular3P(const DRW_DimAngular3p*) override {}
    void addDimOrdinate(const DRW_DimOrdinate*) override {}
    void addLeader(const DRW_Leader*) override {}
    void addHatch(const DRW_Hatch*) override {}
    void addViewport(const DRW_Viewport&) override {}
    void addImage(const DRW_Image*) override {}
    void linkImage(const DRW_ImageDef*) override {}
    void addComment(const char*) override {}

    // The write callbacks are where a receiver would supply content. Left empty, they add no
    // records, and the header keeps the values it came with.
    void writeHeader(DRW_Header&) override {}
    void writeBlocks() override {}
    void writeBlockRecords() override {}
    void writeEntities() override {}
    void writeLTypes() override {}
    void writeLayers() override {}
    void writeTextstyles() override {}
    void writeVports() override {}
    void writeDimstyles() override {}
    void writeAppId() override {}
};

}  // namespace dxfrw
