// The program's DXF document as the drawing generators see it: blocks, lines, arcs, circles,
// ellipses and the layer declarations of a new drawing. The file side (reading, writing, header,
// styles, title block) is provided by the concrete document; the layer declaration step lives
// here because it is the same for every document.
#pragma once

#include <string>
#include <string_view>

#include "dxfrw/DRW_Base.h"

class DRW_Ellipse;
class DRW_Layer;

namespace zel {

class DXF_IO {
public:
    virtual ~DXF_IO();

    // False while no drawing is open; the operations below then do nothing.
    virtual bool hasDrawing() const = 0;
    // Adds one record to the drawing's layer table.
    virtual void addLayer(const DRW_Layer& layer) = 0;

    // Starts a block on the calling thread's block stack; an empty name lets the document name it
    // from the time and a counter. With insert set, an INSERT of the block goes to the enclosing
    // block at insertPoint (drawing units) on the layer.
    virtual void beginBlock(std::string_view name, const DRW_Coord& insertPoint, std::string_view layer,
                            bool insert) = 0;
    // Pops the calling thread's block stack, keeping at least one entry.
    virtual void endBlock() = 0;

    // Entities in drawing units. Line type "BYLAYER" is not stored; colour 256 means BYLAYER.
    // A line whose start x lies beyond +-1e11 is dropped.
    virtual void addLine(const DRW_Coord& start, const DRW_Coord& end, std::string_view layer,
                         std::string_view lineType, int colour) = 0;
    virtual void addCircle(const DRW_Coord& centre, double radius, std::string_view layer,
                           std::string_view lineType, int colour) = 0;
    virtual void addArc(const DRW_Coord& centre, double radius, double startAngle, double endAngle,
                        std::string_view layer, std::string_view lineType, int colour) = 0;
    // An ELLIPSE with parameters 0 to 2 pi; the caller may set other ones on the returned record,
    // which the document owns. Null when no drawing is open.
    virtual DRW_Ellipse* addEllipse(const DRW_Coord& centre, const DRW_Coord& majorAxis, double ratio,
                                    std::string_view layer, std::string_view lineType) = 0;

    // Declares the program's drawing layers in table order: the 81 layers of the layer table with
    // their colours ("PC-轴线" drawn "DASHDOT2", all others "CONTINUOUS"), then the layers that
    // entities use without the table giving them a colour, with colour 7 and "CONTINUOUS", so that
    // every layer an entity names has a record. Run once for each new drawing.
    void createLayers();

    // While on, grouped line output puts each group into a block of its own.
    bool blockSwitch = false;
};

}  // namespace zel
