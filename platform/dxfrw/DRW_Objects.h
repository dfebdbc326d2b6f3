// The table entries of a drawing (line types, layers, text and dimension styles, viewports,
// application ids) and the image definition object.
#pragma once

#include <string>
#include <vector>

#include "DRW_Base.h"

// Common part of every table entry.
class DRW_TableEntry {
public:
    DRW_TableEntry() = default;
    DRW_TableEntry(const DRW_TableEntry&) = default;
    DRW_TableEntry& operator=(const DRW_TableEntry&) = default;
    virtual ~DRW_TableEntry() = default;

    DRW::TTYPE tType = DRW::UNKNOWNT;
    duint32 handle = 0;             // 5; given by the writer's numbering
    duint32 parentHandle = 0;       // 330
    std::string name;               // 2
    int flags = 0;                  // 70
    std::vector<DRW_Variant> extData;
};

// A dimension style. Names follow the DIM variables; defaults are those of a new drawing.
class DRW_Dimstyle : public DRW_TableEntry {
public:
    DRW_Dimstyle() { tType = DRW::DIMSTYLE; }

    std::string dimpost;            // 3
    std::string dimapost;           // 4
    // Arrow blocks and the text style hold names; the writer turns them into handles. A value
    // that is already the handle of such a record is kept.
    std::string dimblk;             // 342 (5 in old files)
    std::string dimblk1;            // 343
    std::string dimblk2;            // 344
    std::string dimldrblk;          // 341
    std::string dimtxsty = "Standard";  // 340
    double dimscale = 1.0;          // 40
    double dimasz = 0.18;           // 41
    double dimexo = 0.0625;         // 42
    double dimdli = 0.38;           // 43
    double dimexe = 0.18;           // 44
    double dimrnd = 0.0;            // 45
    double dimdle = 0.0;            // 46
    double dimtp = 0.0;             // 47
    double dimtm = 0.0;             // 48
    double dimfxl = 1.0;            // 49
    double dimtxt = 0.18;           // 140
    double dimcen = 0.09;           // 141
    double dimtsz = 0.0;            // 142
    double dimaltf = 25.4;          // 143
    double dimlfac = 1.0;           // 144
    double dimtvp = 0.0;            // 145
    double dimtfac = 1.0;           // 146
    double dimgap = 0.09;           // 147
    double dimaltrnd = 0.0;         // 148
    int dimtol = 0;                 // 71
    int dimlim = 0;                 // 72
    int dimtih = 0;                 // 73
    int dimtoh = 1;                 // 74
    int dimse1 = 0;                 // 75
    int dimse2 = 0;                 // 76
    int dimtad = 0;                 // 77
    int dimzin = 0;                 // 78
    int dimazin = 0;                // 79
    int dimalt = 0;                 // 170
    int dimaltd = 2;                // 171
    int dimtofl = 0;                // 172
    int dimsah = 0;                 // 173
    int dimtix = 0;                 // 174
    int dimsoxd = 0;                // 175
    int dimclrd = 0;                // 176
    int dimclre = 0;                // 177
    int dimclrt = 0;                // 178
    int dimadec = 0;                // 179
    int dimunit = 2;                // 270 (obsolete, not written from AC1015 on)
    int dimdec = 4;                 // 271
    int dimtdec = 4;                // 272
    int dimaltu = 2;                // 273
    int dimalttd = 2;               // 274
    int dimaunit = 0;               // 275
    int dimfrac = 0;                // 276
    int dimlunit = 2;               // 277
    int dimdsep = '.';              // 278
    int dimtmove = 0;               // 279
    int dimjust = 0;                // 280
    int dimsd1 = 0;                 // 281
    int dimsd2 = 0;                 // 282
    int dimtolj = 1;                // 283
    int dimtzin = 0;                // 284
    int dimaltz = 0;                // 285
    int dimaltttz = 0;              // 286
    int dimfit = 3;                 // 287 (obsolete, not written from AC1015 on)
    int dimupt = 0;                 // 288
    int dimatfit = 3;               // 289
    int dimfxlon = 0;               // 290
    int dimlwd = -2;                // 371
    int dimlwe = -2;                // 372
};

// A line type. path lists dash lengths (positive), gaps (negative) and dots (0).
class DRW_LType : public DRW_TableEntry {
public:
    DRW_LType() { tType = DRW::LTYPE; }

    // Derives the element count and the total length from the pattern.
    void update();

    std::string desc;               // 3
    int size = 0;                   // 73, number of elements
    double length = 0.0;            // 40, total pattern length
    std::vector<double> path;       // 49 per element
};

class DRW_Layer : public DRW_TableEntry {
public:
    DRW_Layer() { tType = DRW::LAYER; }

    std::string lineType = "CONTINUOUS";  // 6
    int color = 7;                  // 62; negative when the layer is off
    int color24 = -1;               // 420, -1 none
    bool plotF = true;              // 290
    DRW_LW_Conv::lineWidth lWeight = DRW_LW_Conv::widthDefault;  // 370
    std::string handlePlotS;        // 390
    std::string handleMaterialS;    // 347
};

class DRW_Textstyle : public DRW_TableEntry {
public:
    DRW_Textstyle() { tType = DRW::STYLE; }

    double height = 0.0;            // 40, fixed height; 0 none
    double width = 1.0;             // 41, width factor
    double oblique = 0.0;           // 50, degrees
    int genFlag = 0;                // 71: 2 backwards, 4 upside down
    double lastHeight = 1.0;        // 42
    std::string font = "txt";       // 3, primary font file
    std::string bigFont;            // 4
    int fontFamily = 0;             // 1071, true-type flags
};

// A viewport table entry (the active view of model space is "*ACTIVE").
class DRW_Vport : public DRW_TableEntry {
public:
    DRW_Vport() { tType = DRW::VPORT; }

    DRW_Coord lowerLeft;            // 10, 20
    DRW_Coord UpperRight{1.0, 1.0}; // 11, 21
    DRW_Coord center{0.651828, -0.16};  // 12, 22
    DRW_Coord snapBase;             // 13, 23
    DRW_Coord snapSpacing{10.0, 10.0};  // 14, 24
    DRW_Coord gridSpacing{10.0, 10.0};  // 15, 25
    DRW_Coord viewDir{0.0, 0.0, 1.0};   // 16, 26, 36
    DRW_Coord viewTarget;           // 17, 27, 37
    double height = 5.13732;        // 40
    double ratio = 2.4426877;       // 41
    double lensHeight = 50.0;       // 42
    double frontClip = 0.0;         // 43
    double backClip = 0.0;          // 44
    double snapAngle = 0.0;         // 50
    double twistAngle = 0.0;        // 51
    int viewMode = 0;               // 71
    int circleZoom = 100;           // 72
    int fastZoom = 1;               // 73
    int ucsIcon = 3;                // 74
    int snap = 0;                   // 75
    int grid = 0;                   // 76
    int snapStyle = 0;              // 77
    int snapIsopair = 0;            // 78
    int gridBehavior = 7;           // 60
};

class DRW_AppId : public DRW_TableEntry {
public:
    DRW_AppId() { tType = DRW::APPID; }
};

// The definition an IMAGE refers to: the file of the picture and its size in pixels.
class DRW_ImageDef : public DRW_TableEntry {
public:
    DRW_ImageDef() { tType = DRW::IMAGEDEF; }

    // name (1): the picture's file path.
    int imgVersion = 0;             // 90
    double u = 0.0;                 // 10, width in pixels
    double v = 0.0;                 // 20, height in pixels
    double up = 1.0;                // 11, pixel width in units
    double vp = 1.0;                // 21
    int loaded = 1;                 // 280
    int resolution = 0;             // 281: 0 none, 2 centimetres, 5 inches
};
