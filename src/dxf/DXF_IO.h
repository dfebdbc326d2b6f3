// The program's DXF document as the drawing generators see it: blocks, lines, arcs, circles,
// ellipses and the layer declarations of a new drawing. The file side (reading, writing, header,
// styles, title block) is provided by the concrete document; the layer declaration step lives
// here because it is the same for every document.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dxfrw/DRW_Base.h"
#include "vorn/core/Vector3.h"

class DRW_DimAligned;
class DRW_Dimension;
class DRW_Ellipse;
class DRW_Insert;
class DRW_Layer;
class DRW_MText;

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

    // A multi-line text: line feeds become paragraph codes; more than 50 lines are cut into several
    // MTEXTs stacked over the block height. Empty without a drawing.
    virtual std::vector<DRW_MText*> addMText(std::string_view text, const VORN::Vector3& position, float boxWidth,
                                             float blockHeight, float charHeight, std::string_view layer,
                                             float rotation, int colour, int attachment);
    // An INSERT of the named block, x and y scaled by scale; rotation in radians. The normal is the
    // extrusion of a rotated insert only.
    virtual DRW_Insert* addInsert(const VORN::Vector3& position, std::string_view layer, std::string_view blockName,
                                  float scale, float rotation, const VORN::Vector3& normal);
    // A dimension in style "JZ_25": kind 0 or 1 rotated linear (angle in degrees, the text at a
    // user position for kind 1), kind 2 and above aligned. Groups 10, 11, 13 and 14 take the points
    // in argument order.
    virtual DRW_DimAligned* addLinearDimension(const VORN::Vector3& dimensionLinePoint,
                                               const VORN::Vector3& textPoint, const VORN::Vector3& firstOrigin,
                                               const VORN::Vector3& secondOrigin, std::string_view layer,
                                               unsigned kind, double angle);

    // Dimension-style overrides in the dimension's extended data (ACAD DSTYLE list): the overall
    // scale (DIMSCALE) and the linear measure factor (DIMLFAC). A value already overridden is
    // replaced. A null dimension is ignored.
    static void setDimScaleOverride(DRW_Dimension* dimension, double scale);
    static void setDimLinearFactorOverride(DRW_Dimension* dimension, double factor);

    // Declares the program's drawing layers in table order: the 81 layers of the layer table with
    // their colours ("PC-轴线" drawn "DASHDOT2", all others "CONTINUOUS"), then the layers that
    // entities use without the table giving them a colour, with colour 7 and "CONTINUOUS", so that
    // every layer an entity names has a record. Run once for each new drawing.
    void createLayers();

    // While on, grouped line output puts each group into a block of its own.
    bool blockSwitch = false;
};

}  // namespace zel
