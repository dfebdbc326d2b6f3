// The entity records of a drawing: what the reader delivers and the writer takes. Angles of arcs,
// ellipses and inserts are radians; angles of texts and dimensions are degrees. Fields hold UTF-8.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DRW_Base.h"
#include "DRW_Name.h"

// ---------------------------------------------------------------------------------------------
// Common part
// ---------------------------------------------------------------------------------------------

// The parts of a record that few records set: made on the first change away from the default,
// so that a record setting none of them carries one pointer for all.
struct DRW_EntityExtras {
    DRW_Name material;           // 347 (handle text)
    DRW_Name colorName;          // 430
    double ltypeScale = 1.0;     // 48
    int color24 = -1;            // 420, -1 none
    int transparency = -1;       // 440, -1 none
    int shadow = 0;              // 284
    bool haveExtrusion = false;  // the reader met 210, 220 or 230
    double thickness = 0.0;      // 39, point-based kinds
    DRW_Coord extPoint{0, 0, 1}; // 210, 220, 230, point-based kinds
    // Extended data: 1001 application name followed by its items (1000-1071), in file order.
    DRW_ExtData extData;
};

// One pointer to the seldom-set parts, copied deeply with its record.
class DRW_EntityExtrasHolder {
public:
    DRW_EntityExtrasHolder() = default;
    DRW_EntityExtrasHolder(const DRW_EntityExtrasHolder& o)
        : p_(o.p_ ? std::make_unique<DRW_EntityExtras>(*o.p_) : nullptr) {}
    DRW_EntityExtrasHolder(DRW_EntityExtrasHolder&&) noexcept = default;
    DRW_EntityExtrasHolder& operator=(const DRW_EntityExtrasHolder& o) {
        if (this != &o)
            p_ = o.p_ ? std::make_unique<DRW_EntityExtras>(*o.p_) : nullptr;
        return *this;
    }
    DRW_EntityExtrasHolder& operator=(DRW_EntityExtrasHolder&&) noexcept = default;

    const DRW_EntityExtras* get() const { return p_.get(); }
    DRW_EntityExtras& make() {
        if (!p_)
            p_ = std::make_unique<DRW_EntityExtras>();
        return *p_;
    }

private:
    std::unique_ptr<DRW_EntityExtras> p_;
};

class DRW_Entity {
public:
    DRW_Entity() = default;
    DRW_Entity(const DRW_Entity&) = default;
    DRW_Entity& operator=(const DRW_Entity&) = default;
    virtual ~DRW_Entity() = default;

    // Deep copy of the record with its dynamic kind (lists copied; shared attribute records and
    // hatch boundary objects stay shared).
    virtual DRW_Entity* clone() const { return new DRW_Entity(*this); }

    // The seldom-set parts; reading one of a record that never set it gives the default and makes
    // nothing, setting the default on such a record makes nothing either.
    const DRW_Name& material() const { return extras().material; }
    void setMaterial(const DRW_Name& n) { if (hasExtras() || !n.empty()) extrasToChange().material = n; }
    const DRW_Name& colorName() const { return extras().colorName; }
    void setColorName(const DRW_Name& n) { if (hasExtras() || !n.empty()) extrasToChange().colorName = n; }
    double ltypeScale() const { return extras().ltypeScale; }
    void setLtypeScale(double s) { if (hasExtras() || s != 1.0) extrasToChange().ltypeScale = s; }
    int color24() const { return extras().color24; }
    void setColor24(int c) { if (hasExtras() || c != -1) extrasToChange().color24 = c; }
    int transparency() const { return extras().transparency; }
    void setTransparency(int t) { if (hasExtras() || t != -1) extrasToChange().transparency = t; }
    int shadow() const { return extras().shadow; }
    void setShadow(int s) { if (hasExtras() || s != 0) extrasToChange().shadow = s; }
    bool haveExtrusion() const { return extras().haveExtrusion; }
    void setHaveExtrusion(bool b) { if (hasExtras() || b) extrasToChange().haveExtrusion = b; }
    // Extended data: read through the const form to make nothing; the other form makes the list's
    // holder (the list itself still only when an item arrives).
    const DRW_ExtData& extData() const { return extras().extData; }
    DRW_ExtData& extData() { return extrasToChange().extData; }

    // Members ordered by size so that a record carries little padding; the names are shared
    // handles of 4 bytes, the seldom-set parts behind one pointer.
    duint32 handle = 0;          // 5; given by the writer's numbering
    duint32 parentHandle = 0;    // 330, owner
    DRW_Name layer = DRW_Name::layerZero();     // 8
    DRW_Name lineType = DRW_Name::byLayer();    // 6
    int color = DRW::ColorByLayer;       // 62
    DRW::ETYPE eType = DRW::UNKNOWN;
    DRW::Space space = DRW::ModelSpace;  // 67
    DRW_LW_Conv::lineWidth lWeight = DRW_LW_Conv::widthByLayer;  // 370
    bool visible = true;         // 60 (0 visible)

protected:
    const DRW_EntityExtras& extras() const { return extras_.get() ? *extras_.get() : noExtras(); }
    DRW_EntityExtras& extrasToChange() { return extras_.make(); }
    bool hasExtras() const { return extras_.get() != nullptr; }
    static bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

private:
    // What a record without the parts reads; constant-initialised, so reading it costs a load.
    static const DRW_EntityExtras noExtras_;
    static const DRW_EntityExtras& noExtras() { return noExtras_; }

    DRW_EntityExtrasHolder extras_;
};

inline constinit const DRW_EntityExtras DRW_Entity::noExtras_{};

// ---------------------------------------------------------------------------------------------
// Point-based entities
// ---------------------------------------------------------------------------------------------

class DRW_Point : public DRW_Entity {
public:
    DRW_Point() { eType = DRW::POINT; }
    DRW_Entity* clone() const override { return new DRW_Point(*this); }

    // 39 and 210-230, held with the seldom-set parts: most drawn records are flat in the plan.
    double thickness() const { return extras().thickness; }
    // A value is kept unless it is the default to the bit (a -0.0 is kept as given).
    void setThickness(double t) { if (hasExtras() || !sameBits(t, 0.0)) extrasToChange().thickness = t; }
    const DRW_Coord& extPoint() const { return extras().extPoint; }
    void setExtPoint(const DRW_Coord& n) {
        if (hasExtras() || !sameBits(n.x, 0.0) || !sameBits(n.y, 0.0) || !sameBits(n.z, 1.0))
            extrasToChange().extPoint = n;
    }

    DRW_Coord basePoint;            // 10, 20, 30
};

class DRW_Line : public DRW_Point {
public:
    DRW_Line() { eType = DRW::LINE; }
    DRW_Entity* clone() const override { return new DRW_Line(*this); }

    DRW_Coord secPoint;             // 11, 21, 31
};

// A ray: basePoint is the start, secPoint the unit direction.
class DRW_Ray : public DRW_Line {
public:
    DRW_Ray() { eType = DRW::RAY; }
    DRW_Entity* clone() const override { return new DRW_Ray(*this); }
};

// A construction line: basePoint is a point on it, secPoint the unit direction.
class DRW_Xline : public DRW_Ray {
public:
    DRW_Xline() { eType = DRW::XLINE; }
    DRW_Entity* clone() const override { return new DRW_Xline(*this); }
};

class DRW_Circle : public DRW_Point {
public:
    DRW_Circle() { eType = DRW::CIRCLE; }
    DRW_Entity* clone() const override { return new DRW_Circle(*this); }

    double radious = 0.0;           // 40
};

// Counter-clockwise about the extrusion from staangle to endangle.
class DRW_Arc : public DRW_Circle {
public:
    DRW_Arc() { eType = DRW::ARC; }
    DRW_Entity* clone() const override { return new DRW_Arc(*this); }

    double staangle = 0.0;          // 50, radians here, degrees in the file
    double endangle = 0.0;          // 51
    int isccw = 1;                  // 1 counter-clockwise (files hold only those)
};

// basePoint the centre, secPoint the end of the major axis relative to the centre.
class DRW_Ellipse : public DRW_Line {
public:
    DRW_Ellipse() { eType = DRW::ELLIPSE; }
    DRW_Entity* clone() const override { return new DRW_Ellipse(*this); }

    double ratio = 1.0;             // 40, minor / major
    double staparam = 0.0;          // 41
    double endparam = 0.0;          // 42
    int isccw = 1;
};

// Four corners: basePoint, secPoint, thirdPoint, fourPoint.
class DRW_Trace : public DRW_Line {
public:
    DRW_Trace() { eType = DRW::TRACE; }
    DRW_Entity* clone() const override { return new DRW_Trace(*this); }

    DRW_Coord thirdPoint;           // 12, 22, 32
    DRW_Coord fourPoint;            // 13, 23, 33
};

class DRW_Solid : public DRW_Trace {
public:
    DRW_Solid() { eType = DRW::SOLID; }
    DRW_Entity* clone() const override { return new DRW_Solid(*this); }
};

class DRW_3Dface : public DRW_Trace {
public:
    enum InvisibleEdgeFlags {
        NoEdge = 0x00,
        FirstEdge = 0x01,
        SecodEdge = 0x02,
        ThirdEdge = 0x04,
        FourthEdge = 0x08,
        AllEdges = 0x0F
    };

    DRW_3Dface() { eType = DRW::E3DFACE; }
    DRW_Entity* clone() const override { return new DRW_3Dface(*this); }

    int invisibleflag = NoEdge;     // 70
};

// ---------------------------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------------------------

class DRW_Text : public DRW_Line {
public:
    enum VAlign : std::uint8_t { VBaseLine = 0, VBottom, VMiddle, VTop };
    enum HAlign : std::uint8_t { HLeft = 0, HCenter, HRight, HAligned, HMiddle, HFit };

    DRW_Text() { eType = DRW::TEXT; }
    DRW_Entity* clone() const override { return new DRW_Text(*this); }

    // basePoint is the first alignment point (10), secPoint the second (11).
    double height = 0.0;            // 40
    std::string text;               // 1
    double angle = 0.0;             // 50, degrees
    double widthscale = 1.0;        // 41
    double oblique = 0.0;           // 51, degrees
    DRW_Name style = DRW_Name::standard();  // 7
    int textgen = 0;                // 71, mirror flags
    HAlign alignH = HLeft;          // 72
    VAlign alignV = VBaseLine;      // 73 (74 in files)
};

// An attribute value (ATTRIB, owned by an insert) or an attribute definition (ATTDEF, owned by
// a block); the same record serves both.
class DRW_Attrib : public DRW_Text {
public:
    DRW_Attrib() { eType = DRW::ATTRIB; }
    DRW_Entity* clone() const override { return new DRW_Attrib(*this); }

    std::string tag;                // 2
    std::string prompt;             // 3, definitions only
    int attflags = 0;               // 70: 1 invisible, 2 constant, 4 verify, 8 preset
    int fieldLength = 0;            // 73
    // Values of an insert: unless set, the writer places the attribute by the insert (the
    // points taken in block units, the height scaled by the insert's y scale).
    bool positionFinal = false;
    bool heightFinal = false;
};

// Multi-line text. basePoint is the insertion point, secPoint the x-axis direction.
class DRW_MText : public DRW_Text {
public:
    enum Attach {
        TopLeft = 1, TopCenter, TopRight,
        MiddleLeft, MiddleCenter, MiddleRight,
        BottomLeft, BottomCenter, BottomRight
    };

    DRW_MText() {
        eType = DRW::MTEXT;
        widthscale = 0.0;
        textgen = TopLeft;
        alignV = VBottom;  // line spacing style "at least"
        alignH = HLeft;    // drawing direction: left to right
    }
    DRW_Entity* clone() const override { return new DRW_MText(*this); }

    // Fields of DRW_Text reused: widthscale is the reference box width (41), textgen the
    // attachment point (71), alignH the drawing direction (72), alignV the line spacing style
    // (73, 1 at least, 2 exact), angle the rotation (50, degrees; used when there is no
    // x-axis direction).
    double interlin = 1.0;          // 44, line spacing factor
    double defHeight = 0.0;         // 46, defined box height; 0 none
    bool haveXAxis = false;         // secPoint holds the x-axis direction (11, 21, 31)
};

// ---------------------------------------------------------------------------------------------
// Polylines and curves
// ---------------------------------------------------------------------------------------------

class DRW_Vertex2D {
public:
    DRW_Vertex2D() = default;
    DRW_Vertex2D(double sx, double sy, double b = 0.0) : x(sx), y(sy), bulge(b) {}

    double x = 0.0;                 // 10
    double y = 0.0;                 // 20
    double stawidth = 0.0;          // 40
    double endwidth = 0.0;          // 41
    double bulge = 0.0;             // 42, of the edge leaving this vertex
};

class DRW_LWPolyline : public DRW_Entity {
public:
    DRW_LWPolyline() { eType = DRW::LWPOLYLINE; }
    DRW_Entity* clone() const override { return new DRW_LWPolyline(*this); }

    void addVertex(const DRW_Vertex2D& v) { vertlist.push_back(v); }
    DRW_Vertex2D& addVertex() { vertlist.emplace_back(); return vertlist.back(); }

    int vertexnum = 0;              // 90; the writer writes the list's size
    int flags = 0;                  // 70: 1 closed, 128 plinegen
    double width = 0.0;             // 43, constant width
    double elevation = 0.0;         // 38
    double thickness = 0.0;         // 39
    DRW_Coord extPoint{0, 0, 1};    // 210, 220, 230
    std::vector<DRW_Vertex2D> vertlist;
};

// A vertex of a POLYLINE; basePoint is its location.
class DRW_Vertex : public DRW_Point {
public:
    DRW_Vertex() { eType = DRW::VERTEX; }
    DRW_Vertex(double sx, double sy, double sz, double b) : DRW_Vertex() {
        basePoint = DRW_Coord(sx, sy, sz);
        bulge = b;
    }
    DRW_Entity* clone() const override { return new DRW_Vertex(*this); }

    double stawidth = 0.0;          // 40
    double endwidth = 0.0;          // 41
    double bulge = 0.0;             // 42
    int flags = 0;                  // 70: 32 3D polyline vertex, 64 mesh, 128 face
    double tgdir = 0.0;             // 50
    int vindex1 = 0;                // 71..74, face vertex indexes
    int vindex2 = 0;
    int vindex3 = 0;
    int vindex4 = 0;
    int identifier = 0;             // 91
};

// 2D/3D polyline, polygon mesh or polyface mesh; basePoint holds the elevation in z.
class DRW_Polyline : public DRW_Point {
public:
    DRW_Polyline() { eType = DRW::POLYLINE; }
    DRW_Entity* clone() const override { return new DRW_Polyline(*this); }

    void addVertex(const DRW_Vertex& v) { vertlist.push_back(v); }

    int flags = 0;                  // 70: 1 closed, 8 3D polyline, 16 mesh, 64 polyface
    double defstawidth = 0.0;       // 40
    double defendwidth = 0.0;       // 41
    int vertexcount = 0;            // 71
    int facecount = 0;              // 72
    int smoothM = 0;                // 73
    int smoothN = 0;                // 74
    int curvetype = 0;              // 75
    std::vector<DRW_Vertex> vertlist;
    duint32 seqendH = 0;            // handle of the closing SEQEND, given by the writer
};

class DRW_Spline : public DRW_Entity {
public:
    DRW_Spline() { eType = DRW::SPLINE; }
    DRW_Entity* clone() const override { return new DRW_Spline(*this); }

    DRW_Coord normalVec{0, 0, 1};   // 210, 220, 230
    DRW_Coord tgStart;              // 12, 22, 32
    DRW_Coord tgEnd;                // 13, 23, 33
    int flags = 0;                  // 70: 1 closed, 2 periodic, 4 rational, 8 planar
    int degree = 3;                 // 71
    int nknots = 0;                 // 72; the writer writes the lists' sizes
    int ncontrol = 0;               // 73
    int nfit = 0;                   // 74
    double tolknot = 0.0000001;     // 42
    double tolcontrol = 0.0000001;  // 43
    double tolfit = 0.0000000001;   // 44
    std::vector<double> knotslist;  // 40
    std::vector<double> weightlist; // 41, empty or one per control point
    std::vector<DRW_Coord> controllist;  // 10, 20, 30
    std::vector<DRW_Coord> fitlist;      // 11, 21, 31
};

// ---------------------------------------------------------------------------------------------
// Blocks and inserts
// ---------------------------------------------------------------------------------------------

// A block definition; basePoint is its base point.
class DRW_Block : public DRW_Point {
public:
    DRW_Block() { eType = DRW::BLOCK; layer = "0"; }
    DRW_Entity* clone() const override { return new DRW_Block(*this); }

    std::string name = "*U0";       // 2
    int flags = 0;                  // 70: 1 anonymous, 2 has attributes, 4 external reference
    std::string xrefPath;           // 1, path of an external reference
    bool isEnd = false;             // an ENDBLK marker from the reader
    // Attribute definitions, written after the block's entities.
    std::vector<std::shared_ptr<DRW_Attrib>> attdefs;
    duint32 endHandle = 0;          // handle of ENDBLK, given by the writer
    duint32 recordHandle = 0;       // handle of the block record, given by the writer
};

// A reference to a block; basePoint is the insertion point.
class DRW_Insert : public DRW_Point {
public:
    DRW_Insert() { eType = DRW::INSERT; }
    DRW_Entity* clone() const override { return new DRW_Insert(*this); }

    std::string name;               // 2, block name
    double xscale = 1.0;            // 41
    double yscale = 1.0;            // 42
    double zscale = 1.0;            // 43
    double angle = 0.0;             // 50, radians here, degrees in the file
    int colcount = 1;               // 70
    int rowcount = 1;               // 71
    double colspace = 0.0;          // 44
    double rowspace = 0.0;          // 45
    duint32 blockRecH = 0;          // handle of the block record
    duint32 seqendH = 0;            // handle of the SEQEND after the attributes
    // Attribute values, written after the insert and closed by a SEQEND.
    std::vector<std::shared_ptr<DRW_Attrib>> attlist;
};

// ---------------------------------------------------------------------------------------------
// Hatches
// ---------------------------------------------------------------------------------------------

// One boundary path. Edge paths hold LINE, ARC, ELLIPSE and SPLINE records; polyline paths hold
// one LWPOLYLINE. A path of type 7 (external, polyline, derived) may instead hold the boundary
// entity itself (an LWPOLYLINE or a CIRCLE of the same block) and refer to it by handle.
class DRW_HatchLoop {
public:
    explicit DRW_HatchLoop(int t = 0) : type(t) {}
    DRW_HatchLoop(const DRW_HatchLoop&) = default;
    DRW_HatchLoop& operator=(const DRW_HatchLoop&) = default;

    // Sets numedges from the edge list.
    void update() { numedges = static_cast<int>(objlist.size()); }

    int type = 0;                   // 92: 1 external, 2 polyline, 4 derived, 16 outermost
    int numedges = 0;               // 93
    std::vector<std::shared_ptr<DRW_Entity>> objlist;
    // Handles of the boundary objects (97 count, 330 each).
    std::vector<duint32> handlelist;
};

class DRW_Hatch : public DRW_Point {
public:
    DRW_Hatch() { eType = DRW::HATCH; }
    DRW_Entity* clone() const override { return new DRW_Hatch(*this); }

    void appendLoop(std::shared_ptr<DRW_HatchLoop> loop) { looplist.push_back(std::move(loop)); }

    // basePoint.z is the elevation; x and y are not written.
    std::string name = "SOLID";     // 2, pattern name
    int solid = 1;                  // 70: 1 solid fill, 0 pattern
    int associative = 0;            // 71
    int hstyle = 0;                 // 75: 0 odd parity, 1 outermost, 2 whole area
    int hpattern = 1;               // 76: 0 user, 1 predefined, 2 custom
    int doubleflag = 0;             // 77
    int loopsnum = 0;               // 91; the writer writes the list's size
    double angle = 0.0;             // 52, degrees
    double scale = 1.0;             // 41
    int deflines = 0;               // 78
    std::vector<std::shared_ptr<DRW_HatchLoop>> looplist;
    int seednum = 0;                // 98; the writer writes the list's size
    std::vector<DRW_Coord> seedlist;  // 10, 20 per seed point
    // One line of a pattern's definition (a pattern hatch only), degrees and drawing units.
    struct PatternLine {
        double angle = 0.0;             // 53
        double baseX = 0.0, baseY = 0.0;      // 43, 44
        double offsetX = 0.0, offsetY = 0.0;  // 45, 46
        std::vector<double> dashes;     // 79 count, 49 each
    };
    std::vector<PatternLine> patternLines;  // 78 count
    double pixelSize = 0.0;         // 47; written when above 0
};

// ---------------------------------------------------------------------------------------------
// Dimensions
// ---------------------------------------------------------------------------------------------

namespace DRW {
// The kinds of the dimensions below (what is read and written as a dimension of its type); a
// record of the common part alone is of kind DIMENSION, which is none of them.
constexpr bool isDimensionKind(ETYPE kind) {
    switch (kind) {
    case DIMALIGNED:
    case DIMLINEAR:
    case DIMRADIAL:
    case DIMDIAMETRIC:
    case DIMANGULAR:
    case DIMANGULAR3P:
    case DIMORDINATE: return true;
    default: return false;
    }
}
}  // namespace DRW

// Common part of every dimension. The points' meaning depends on the kind (see the kinds below).
class DRW_Dimension : public DRW_Entity {
public:
    DRW_Dimension() { eType = DRW::DIMENSION; }
    DRW_Entity* clone() const override { return new DRW_Dimension(*this); }

    DRW_Coord getDefPoint() const { return defPoint; }
    void setDefPoint(const DRW_Coord& p) { defPoint = p; }
    DRW_Coord getTextPoint() const { return textPoint; }
    void setTextPoint(const DRW_Coord& p) { textPoint = p; }
    std::string getStyle() const { return style; }
    void setStyle(const std::string& s) { style = s; }
    int getAlign() const { return align; }
    void setAlign(int a) { align = a; }
    int getTextLineStyle() const { return linesty; }
    void setTextLineStyle(int l) { linesty = l; }
    std::string getText() const { return text; }
    void setText(const std::string& t) { text = t; }
    double getTextLineFactor() const { return linefactor; }
    void setTextLineFactor(double l) { linefactor = l; }
    double getDir() const { return rot; }
    void setDir(double r) { rot = r; }
    DRW_Coord getExtrusion() const { return extPoint; }
    void setExtrusion(const DRW_Coord& p) { extPoint = p; }
    std::string getName() const { return name; }
    void setName(const std::string& s) { name = s; }

    std::string name;               // 2, geometry block; the writer draws one when it is empty
    int type = 0;                   // 70: kind 0..6, +32 block used by this dimension only,
                                    // +128 text at a user position
    DRW_Coord defPoint;             // 10, 20, 30
    DRW_Coord textPoint;            // 11, 21, 31
    std::string text;               // 1, override; empty measures, "<>" stands for the measure
    DRW_Name style = DRW_Name::standard();  // 3
    int align = 5;                  // 71, attachment point
    int linesty = 1;                // 72, 1 at least, 2 exact
    double linefactor = 1.0;        // 41
    double rot = 0.0;               // 53, text rotation, degrees
    DRW_Coord extPoint{0, 0, 1};    // 210, 220, 230
    double hdir = 0.0;              // 51, horizontal direction
    DRW_Coord clonePoint;           // 12, 22, 32 (insertion point of the block)
    DRW_Coord def1;                 // 13, 23, 33
    DRW_Coord def2;                 // 14, 24, 34
    double angle = 0.0;             // 50, rotation of a linear dimension, degrees
    double oblique = 0.0;           // 52, oblique angle of the extension lines, degrees
    DRW_Coord circlePoint;          // 15, 25, 35
    DRW_Coord arcPoint;             // 16, 26, 36
    double length = 0.0;            // 40, leader length
};

// Aligned: def1 and def2 the measured points, defPoint on the dimension line.
class DRW_DimAligned : public DRW_Dimension {
public:
    DRW_DimAligned() { eType = DRW::DIMALIGNED; type = 1; }
    DRW_Entity* clone() const override { return new DRW_DimAligned(*this); }

    DRW_Coord getClonepoint() const { return clonePoint; }
    void setClonePoint(const DRW_Coord& c) { clonePoint = c; }
    DRW_Coord getDimPoint() const { return defPoint; }
    void setDimPoint(const DRW_Coord& p) { defPoint = p; }
    DRW_Coord getDef1Point() const { return def1; }
    void setDef1Point(const DRW_Coord& p) { def1 = p; }
    DRW_Coord getDef2Point() const { return def2; }
    void setDef2Point(const DRW_Coord& p) { def2 = p; }
};

// Rotated linear: as aligned, measured along the direction of angle (degrees).
class DRW_DimLinear : public DRW_DimAligned {
public:
    DRW_DimLinear() { eType = DRW::DIMLINEAR; type = 0; }
    DRW_Entity* clone() const override { return new DRW_DimLinear(*this); }

    double getAngle() const { return angle; }
    void setAngle(double a) { angle = a; }
    double getOblique() const { return oblique; }
    void setOblique(double o) { oblique = o; }
};

// Radius: defPoint the centre, circlePoint the point on the curve.
class DRW_DimRadial : public DRW_Dimension {
public:
    DRW_DimRadial() { eType = DRW::DIMRADIAL; type = 4; }
    DRW_Entity* clone() const override { return new DRW_DimRadial(*this); }

    DRW_Coord getCenterPoint() const { return defPoint; }
    void setCenterPoint(const DRW_Coord& p) { defPoint = p; }
    DRW_Coord getDiameterPoint() const { return circlePoint; }
    void setDiameterPoint(const DRW_Coord& p) { circlePoint = p; }
    double getLeaderLength() const { return length; }
    void setLeaderLength(double l) { length = l; }
};

// Diameter: circlePoint and defPoint the two ends of the diameter.
class DRW_DimDiametric : public DRW_Dimension {
public:
    DRW_DimDiametric() { eType = DRW::DIMDIAMETRIC; type = 3; }
    DRW_Entity* clone() const override { return new DRW_DimDiametric(*this); }

    DRW_Coord getDiameter1Point() const { return circlePoint; }
    void setDiameter1Point(const DRW_Coord& p) { circlePoint = p; }
    DRW_Coord getDiameter2Point() const { return defPoint; }
    void setDiameter2Point(const DRW_Coord& p) { defPoint = p; }
    double getLeaderLength() const { return length; }
    void setLeaderLength(double l) { length = l; }
};

// Angle between two lines: def1-def2 the first line, circlePoint-defPoint the second, arcPoint
// on the dimension arc.
class DRW_DimAngular : public DRW_Dimension {
public:
    DRW_DimAngular() { eType = DRW::DIMANGULAR; type = 2; }
    DRW_Entity* clone() const override { return new DRW_DimAngular(*this); }

    DRW_Coord getFirstLine1() const { return def1; }
    void setFirstLine1(const DRW_Coord& p) { def1 = p; }
    DRW_Coord getFirstLine2() const { return def2; }
    void setFirstLine2(const DRW_Coord& p) { def2 = p; }
    DRW_Coord getSecondLine1() const { return circlePoint; }
    void setSecondLine1(const DRW_Coord& p) { circlePoint = p; }
    DRW_Coord getSecondLine2() const { return defPoint; }
    void setSecondLine2(const DRW_Coord& p) { defPoint = p; }
    DRW_Coord getDimPoint() const { return arcPoint; }
    void setDimPoint(const DRW_Coord& p) { arcPoint = p; }
};

// Angle by three points: circlePoint the vertex, def1 and def2 on the legs, defPoint on the arc.
class DRW_DimAngular3p : public DRW_Dimension {
public:
    DRW_DimAngular3p() { eType = DRW::DIMANGULAR3P; type = 5; }
    DRW_Entity* clone() const override { return new DRW_DimAngular3p(*this); }

    DRW_Coord getFirstLine() const { return def1; }
    void setFirstLine(const DRW_Coord& p) { def1 = p; }
    DRW_Coord getSecondLine() const { return def2; }
    void setSecondLine(const DRW_Coord& p) { def2 = p; }
    DRW_Coord getVertexPoint() const { return circlePoint; }
    void setVertexPoint(const DRW_Coord& p) { circlePoint = p; }
    DRW_Coord getDimPoint() const { return defPoint; }
    void setDimPoint(const DRW_Coord& p) { defPoint = p; }
};

// Ordinate: defPoint the origin, def1 the feature, def2 the leader end; type +64 for x.
class DRW_DimOrdinate : public DRW_Dimension {
public:
    DRW_DimOrdinate() { eType = DRW::DIMORDINATE; type = 6; }
    DRW_Entity* clone() const override { return new DRW_DimOrdinate(*this); }

    DRW_Coord getOriginPoint() const { return defPoint; }
    void setOriginPoint(const DRW_Coord& p) { defPoint = p; }
    DRW_Coord getFirstLine() const { return def1; }
    void setFirstLine(const DRW_Coord& p) { def1 = p; }
    DRW_Coord getSecondLine() const { return def2; }
    void setSecondLine(const DRW_Coord& p) { def2 = p; }
};

// ---------------------------------------------------------------------------------------------
// Other entities
// ---------------------------------------------------------------------------------------------

class DRW_Leader : public DRW_Entity {
public:
    DRW_Leader() { eType = DRW::LEADER; }
    DRW_Entity* clone() const override { return new DRW_Leader(*this); }

    DRW_Name style = DRW_Name::standard();  // 3, dimension style
    int arrow = 1;                  // 71: 1 with arrowhead
    int leadertype = 0;             // 72: 0 straight, 1 spline
    int flag = 3;                   // 73: annotation kind, 3 none
    int hookline = 0;               // 74
    int hookflag = 0;               // 75
    double textheight = 0.0;        // 40
    double textwidth = 0.0;         // 41
    int vertnum = 0;                // 76; the writer writes the list's size
    int coloruse = 0;               // 77
    duint32 annotHandle = 0;        // 340
    DRW_Coord extrusionPoint{0, 0, 1};  // 210, 220, 230
    DRW_Coord horizdir{1, 0, 0};    // 211, 221, 231
    DRW_Coord offsetblock;          // 212, 222, 232
    DRW_Coord offsettext;           // 213, 223, 233
    std::vector<DRW_Coord> vertexlist;  // 10, 20, 30
};

// A raster image. basePoint the insertion point, secPoint the u vector (one pixel along x).
class DRW_Image : public DRW_Line {
public:
    DRW_Image() { eType = DRW::IMAGE; }
    DRW_Entity* clone() const override { return new DRW_Image(*this); }

    duint32 ref = 0;                // 340, handle of the IMAGEDEF
    DRW_Coord vVector;              // 12, 22, 32
    double sizeu = 0.0;             // 13, width in pixels
    double sizev = 0.0;             // 23, height in pixels
    double dz = 0.0;                // 33
    int clip = 0;                   // 280
    int brightness = 50;            // 281
    int contrast = 50;              // 282
    int fade = 0;                   // 283
};

// A paper-space viewport. basePoint the centre in paper space.
class DRW_Viewport : public DRW_Point {
public:
    DRW_Viewport() { eType = DRW::VIEWPORT; }
    DRW_Entity* clone() const override { return new DRW_Viewport(*this); }

    double pswidth = 205.0;         // 40
    double psheight = 156.0;        // 41
    int vpstatus = 0;               // 68
    int vpID = 0;                   // 69
    double centerPX = 128.5;        // 12, view centre
    double centerPY = 97.5;         // 22
    double snapPX = 0.0;            // 13
    double snapPY = 0.0;            // 23
    double snapSpPX = 0.0;          // 14
    double snapSpPY = 0.0;          // 24
    DRW_Coord viewDir{0, 0, 1};     // 16, 26, 36
    DRW_Coord viewTarget;           // 17, 27, 37
    double viewLength = 0.0;        // 42, lens length
    double frontClip = 0.0;         // 43
    double backClip = 0.0;          // 44
    double viewHeight = 0.0;        // 45
    double snapAngle = 0.0;         // 50
    double twistAngle = 0.0;        // 51
};

// A multi-line: a path of parallel lines drawn by an MLINESTYLE. basePoint the start point.
// The reader keeps the x and y of every vertex, direction and miter in six lists of equal order;
// z values only overwrite the current values.
class DRW_MLine : public DRW_Point {
public:
    DRW_MLine() { eType = DRW::MLINE; }
    DRW_Entity* clone() const override { return new DRW_MLine(*this); }

    std::string style;              // 2, style name
    duint32 styleHandle = 0;        // 340
    double scale = 1.0;             // 40
    int justification = 0;          // 70
    int flags = 0;                  // 71
    int vertexCount = 0;            // 72
    int elementCount = 0;           // 73
    DRW_Coord vertex;               // 11, 21, 31, the last read
    DRW_Coord direction;            // 12, 22, 32
    DRW_Coord miter;                // 13, 23, 33
    std::vector<double> vertexX;    // 11
    std::vector<double> vertexY;    // 21
    std::vector<double> directionX; // 12
    std::vector<double> directionY; // 22
    std::vector<double> miterX;     // 13
    std::vector<double> miterY;     // 23
};

// The MLINESTYLE object (an object, not an entity, but delivered like one).
class DRW_MLineStyle : public DRW_Entity {
public:
    DRW_MLineStyle() { eType = DRW::MLINESTYLE; }
    DRW_Entity* clone() const override { return new DRW_MLineStyle(*this); }

    std::string objectName = "MLINESTYLE";
    std::string name;               // 2
    int flags = 0;                  // 70
    double startAngle = 90.0;       // 51, degrees
    double endAngle = 90.0;         // 52, degrees
    int elementCount = 0;           // 71
    std::vector<double> offsets;    // 49, one per element in file order
    double lastOffset = 0.0;        // 49, the last read
    std::string elementLineType;    // 6, of the last element read
};
