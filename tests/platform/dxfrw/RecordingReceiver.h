// A receiver for the reader's tests: keeps a copy of everything delivered, in order, the way the
// program's adapter does, and turns it into the JSON shape of the ezdxf helper script.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DRW_Header.h"
#include "dxfrw/DRW_Interface.h"
#include "dxfrw/DRW_Objects.h"

#include "MiniJson.h"

// One block definition with the entities delivered between its addBlock and endBlock.
struct RecordedBlock {
    DRW_Block block;
    std::vector<std::shared_ptr<DRW_Entity>> entities;
};

// Entities are routed by one piece of state, current: inside a block they go to that block,
// otherwise to the drawing's own list. Callbacks must therefore come in the reader's order, with
// addBlock before the block's entities and endBlock after them.
class RecordingReceiver : public DRW_Interface {
public:
    // A later header replaces the earlier one, while the counter lets a test see how many were
    // delivered.
    void addHeader(const DRW_Header* data) override { header = *data; ++headers; }
    void addLType(const DRW_LType& data) override { ltypes.push_back(data); }
    void addLayer(const DRW_Layer& data) override { layers.push_back(data); }
    void addDimStyle(const DRW_Dimstyle& data) override { dimstyles.push_back(data); }
    void addVport(const DRW_Vport& data) override { vports.push_back(data); }
    void addTextStyle(const DRW_Textstyle& data) override { styles.push_back(data); }
    void addAppId(const DRW_AppId& data) override { appids.push_back(data); }
    // No insert is ever found here, so a caller gets null for every handle.
    DRW_Insert* findInsertByHandle(duint32) override { return nullptr; }
    void addBlock(const DRW_Block& data) override {
        // Each block is allocated by itself, so current stays valid when the vector grows and
        // moves its pointers.
        blocks.push_back(std::make_unique<RecordedBlock>());
        blocks.back()->block = data;
        current = blocks.back().get();
    }
    void setBlock(const int) override {}
    // Entities that follow go to the drawing's list again. The count rises even when no block was
    // open, so a test can compare it with blocks.size().
    void endBlock() override { current = nullptr; ++blockEnds; }
    void addPoint(const DRW_Point& d) override { keep(d); }
    void addLine(const DRW_Line& d) override { keep(d); }
    void addMLineStyle(const DRW_MLineStyle& d) override { mlineStyles.push_back(d); }
    void addMLine(const DRW_MLine& d) override { keep(d); }
    void addRay(const DRW_Ray& d) override { keep(d); }
    void addXline(const DRW_Xline& d) override { keep(d); }
    void addArc(const DRW_Arc& d) override { keep(d); }
    void addCircle(const DRW_Circle& d) override { keep(d); }
    void addEllipse(const DRW_Ellipse& d) override { keep(d); }
    void addLWPolyline(const DRW_LWPolyline& d) override { keep(d); }
    void addPolyline(const DRW_Polyline& d) override { keep(d); }
    // The callbacks that take a pointer read through it at once and keep a copy, so it must not be
    // null and need not stay valid after the call.
    void addSpline(const DRW_Spline* d) override { keep(*d); }
    void addKnot(const DRW_Entity&) override {}
    void addInsert(const DRW_Insert& d) override { keep(d); }
    void addTrace(const DRW_Trace& d) override { keep(d); }
    void add3dFace(const DRW_3Dface& d) override { keep(d); }
    void addSolid(const DRW_Solid& d) override { keep(d); }
    void addMText(const DRW_MText& d) override { keep(d); }
    void addText(const DRW_Text& d) override { keep(d); }
    void addAttrib(const DRW_Attrib& d) override { keep(d); }
    void addDimAlign(const DRW_DimAligned* d) override { keep(*d); }
    void addDimLinear(const DRW_DimLinear* d) override { keep(*d); }
    void addDimRadial(const DRW_DimRadial* d) override { keep(*d); }
    void addDimDiametric(const DRW_DimDiametric* d) override { keep(*d); }
    void addDimAngular(const DRW_DimAngular* d) override { keep(*d); }
    void addDimAngular3P(const DRW_DimAngular3p* d) override { keep(*d); }
    void addDimOrdinate(const DRW_DimOrdinate* d) override { keep(*d); }
    void addLeader(const DRW_Leader* d) override { keep(*d); }
    void addHatch(const DRW_Hatch* d) override { keep(*d); }
    void addViewport(const DRW_Viewport& d) override { keep(d); }
    void addImage(const DRW_Image* d) override { keep(*d); }
    // Image definitions are kept apart from the entities; an image points to its definition by
    // handle.
    void linkImage(const DRW_ImageDef* d) override { imageDefs.push_back(*d); }
    void addComment(const char* c) override { comments.emplace_back(c); }

    // Only reading is recorded, so the callbacks for writing a file do nothing.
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

    // The drawing in the shape of the ezdxf helper's dump.
    minijson::Value toJson() const;
    // Static, as it needs nothing from the recording: a test can also dump a single entity it made
    // itself.
    static minijson::Value entityJson(const DRW_Entity& e);

    DRW_Header header;
    int headers = 0;
    int blockEnds = 0;
    std::vector<DRW_LType> ltypes;
    std::vector<DRW_Layer> layers;
    std::vector<DRW_Dimstyle> dimstyles;
    std::vector<DRW_Vport> vports;
    std::vector<DRW_Textstyle> styles;
    std::vector<DRW_AppId> appids;
    std::vector<std::unique_ptr<RecordedBlock>> blocks;
    std::vector<std::shared_ptr<DRW_Entity>> entities;  // model space (and the active paper space)
    std::vector<DRW_MLineStyle> mlineStyles;
    std::vector<DRW_ImageDef> imageDefs;
    std::vector<std::string> comments;

private:
    // Copies through clone() because the argument is seen only as the base class; a plain copy
    // would lose the derived fields that entityJson later casts to. The shared_ptr takes ownership
    // of the clone before the push, so it is freed even if the vector fails to grow.
    void keep(const DRW_Entity& e) {
        std::shared_ptr<DRW_Entity> copy(e.clone());
        (current ? current->entities : entities).push_back(std::move(copy));
    }

    // Points into blocks without owning anything; null means that no block is open.
    RecordedBlock* current = nullptr;
};
