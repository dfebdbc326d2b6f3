// New drawings: the program's header, tables and symbol blocks.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "dxf/ChineseTextStyle.h"
#include "dxf/DXF_IO.h"
#include "dxf/DocumentLock.h"
#include "dxf/dx_data.h"
#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DRW_Objects.h"

namespace zel {

namespace {

// Everything in this setup is flat, so z is fixed at 0. Coordinates are computed in double and
// narrowed to float only here.
VORN::Vector3 setupXY(double x, double y) { return VORN::Vector3(float(x), float(y), 0.0f); }

std::string upper(std::string s)
{
    // The cast to unsigned char matters: std::toupper has undefined behaviour for negative values,
    // which a plain char may hold for bytes from 0x80 up.
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

bool DXF_IO::newDocument(const std::string& targetFile, bool binaryFile)
{
    {
        // The lock covers the reset only and ends before the tables are filled, because
        // createDimensionBlock takes the same mutex itself.
        DocumentLock lock(mutex);
        fileName = targetFile;
        version = 7;
        binary = binaryFile;
        hatches.clear();
        // Nothing of a previous drawing may leak into this one: its open blocks point into the
        // data released below, its label blocks are not defined here.
        blockStacks.clear();
        labelBlockNames.clear();
        namesTableY = 0;
        namesTableX = -1000;
        contentsPageStarted = false;
        missingPlanBlockReports = 0;
        sheetPlaces_.clear();
        firstRowSheet_ = UINT64_MAX;
        firstRowInserts_.clear();
        namesTables_.clear();
        epoch_ = nextEpoch();  // the threads' cached blocks belong to the old drawing
        resetBlockNameIndexLocked();  // its blocks go with the old data
        // Must come before the create functions below, which return without doing anything while
        // data is null.
        data = std::make_shared<dx_data>();
    }
    DRW_Header& h = data->header;
    // The last argument of each header call is the DXF group code of the value: 1, 3 and 7 carry
    // text here, 70 integers and 40 doubles.
    h.addStr("$ACADVER", "AC1021", 1);
    h.addStr("$DWGCODEPAGE", "ANSI_936", 3);
    h.addInt("$GRIDMODE", 1, 70);
    h.addInt("$SNAPSTYLE", 0, 70);
    // The separator is added only when there is earlier comment text, so a first comment does not
    // begin with an empty line.
    if (!h.comments.empty())
        h.comments += '\n';
    h.comments += "KVTA DXF file";

    // DXF extended data names its application, and that name has to be listed in the APPID table.
    DRW_AppId app;
    app.name = "KVTA";
    app.flags = 0;
    data->appIds.push_back(app);

    // Text styles come first because JZ_25, made in createDimensionBlock, refers to the style
    // "Standard" by name.
    createTextStyles();
    createLineTypes();
    createDimensionBlock();
    createLayers();
    createSymbolBlocks();

    bool haveActive = false;
    // The comparison is exact, so an entry spelled "*Active" would not count and a second one
    // would be added.
    for (const DRW_Vport& v : data->viewports)
        haveActive = haveActive || v.name == "*ACTIVE";
    if (!haveActive) {
        DRW_Vport vp;
        vp.name = "*ACTIVE";
        // Matches $GRIDMODE, which is also set to 1 above.
        vp.grid = 1;
        data->viewports.push_back(vp);
    }
    // Layer "0" has to exist in a DXF drawing, and most symbol blocks draw on it. The test runs
    // after createLayers so that a layer already made there is not added twice.
    bool haveZero = false;
    for (const DRW_Layer& l : data->layers)
        haveZero = haveZero || l.name == "0";
    if (!haveZero) {
        DRW_Layer zero;
        zero.name = "0";
        data->layers.push_back(zero);
    }
    return true;
}

void DXF_IO::createTextStyles()
{
    // The styles are appended without a search for existing ones, so this should run once for each
    // new dx_data.
    if (!data)
        return;
    DRW_Textstyle standard;
    standard.name = "Standard";
    standard.font = "Tssdeng.shx";
    // A reader without Tssdeng.shx substitutes its own small font; the big font draws the
    // Chinese characters a text on this style may still hold.
    standard.bigFont = std::string(kChineseBigFont);
    // Width factor: characters are drawn at 70 percent of the font's own width.
    standard.width = 0.7;
    data->textStyles.push_back(standard);
    data->header.addStr("$TEXTSTYLE", "Standard", 7);
    // A TrueType font holds its Chinese characters itself, so this style needs no big font beside
    // it.
    DRW_Textstyle title;
    title.name = "TK_Text";
    title.font = "STSONG.TTF";
    title.width = 0.7;
    data->textStyles.push_back(title);
    // The style the writer gives every text with Chinese characters (dx_iface::writeEntity).
    DRW_Textstyle chinese;
    chinese.name = std::string(kChineseTextStyle);
    chinese.font = std::string(kChineseTextFont);
    chinese.bigFont = std::string(kChineseBigFont);
    chinese.width = 0.7;
    data->textStyles.push_back(chinese);
}

void DXF_IO::createLineTypes()
{
    if (!data)
        return;
    // In path a positive number is a dash, a negative one a gap and 0 a dot. DASHDOT2 is a dash of
    // 25, a gap of 12.5, a dot and another gap of 12.5, so it repeats every 50 units.
    struct Def {
        const char* name;
        const char* desc;
        std::vector<double> path;
    };
    const Def defs[] = {
        {"DOT", "Dot ................", {0, -12.5}},
        {"DASHED", "Dashed _ _ _ _ _ _ _", {25, -12.5}},
        {"DASHDOT2", "Dash dot2 _._._._._._._._._.", {25, -12.5, 0, -12.5}},
        {"DIVDE2", "Divide2 __..__..__..__..__..__..__..", {25, -12.5, 0, -12.5, 0, -12.5}},
    };
    for (const Def& d : defs) {
        DRW_LType t;
        t.name = d.name;
        t.desc = d.desc;
        t.path = d.path;
        // Must follow the assignment of path, from which libdxfrw derives the element count and
        // the pattern length.
        t.update();
        data->lineTypes.push_back(t);
    }
}

void DXF_IO::createDimensionBlock()
{
    if (!data)
        return;
    bool haveStandard = false;
    // DXF symbol names ignore case, so "STANDARD" and "Standard" would be the same style and must
    // not both be present.
    for (const DRW_Dimstyle& d : data->dimStyles)
        haveStandard = haveStandard || upper(d.name) == "STANDARD";
    if (!haveStandard) {
        DRW_Dimstyle standard;
        standard.name = "Standard";
        data->dimStyles.push_back(standard);
    }

    // The block is filled completely before it is pushed under the lock, so another thread reading
    // the list never meets it half built.
    auto* tick = new dx_ifaceBlock;
    tick->name = "_ArchTick";
    tick->layer = "0";
    // Colour 0 is BYBLOCK: the tick takes the colour of the dimension that uses it.
    tick->color = 0;
    auto* stroke = new DRW_LWPolyline;
    stroke->width = 0.15;
    // A 45 degree stroke inside a square of side 1, so the arrow size acts as its scale: with
    // dimasz 25 the tick spans 25 by 25 units and its line is 0.15 * 25 = 3.75 wide.
    stroke->addVertex(DRW_Vertex2D(-0.5, -0.5, 0));
    stroke->addVertex(DRW_Vertex2D(0.5, 0.5, 0));
    stroke->color = 0;
    stroke->layer = "0";
    tick->entities.push_back(stroke);
    {
        DocumentLock lock(mutex);
        data->blocks.push_back(tick);
    }

    DRW_Dimstyle jz;
    jz.name = "JZ_25";
    // Has to equal the name of the block built above, since the style finds its tick by name.
    jz.dimblk = "_ArchTick";
    jz.dimtxsty = "Standard";
    jz.dimasz = 25.0;
    jz.dimexo = 62.5;
    jz.dimdli = 0.0;
    jz.dimexe = 25.0;
    jz.dimdle = 25.0;
    jz.dimtxt = 62.5;
    jz.dimcen = 0.0;
    jz.dimgap = 25.0;
    // Together these place the text: above the dimension line (dimtad), with the line drawn
    // between the extension lines even if the text is outside (dimtofl), and the text kept between
    // them (dimtix).
    jz.dimtad = 1;
    jz.dimtofl = 1;
    jz.dimtix = 1;
    jz.dimclrt = 7;
    jz.dimadec = 0;
    // No decimals: a measured 2999.6 is shown as 3000.
    jz.dimdec = 0;
    jz.dimtdec = 0;
    // With 2 a text can be moved on its own, without shifting the dimension line or gaining a
    // leader.
    jz.dimtmove = 2;
    data->dimStyles.push_back(jz);
    // The header's current dimension variables follow the style: readers that size dimensions
    // from the header alone (LibreCAD) otherwise draw texts and ticks 2.5 units tall, too small
    // to see in a drawing in millimetres.
    DRW_Header& h = data->header;
    // The values are read from jz, so a change to the style reaches the header too. Only the
    // variables listed here are copied; dimdle or dimtix, for example, are set in the style alone.
    h.addStr("$DIMSTYLE", jz.name, 2);
    h.addStr("$DIMBLK", jz.dimblk, 1);
    h.addStr("$DIMTXSTY", jz.dimtxsty, 7);
    // At scale 1 the sizes count as drawing units exactly as given, so a text is 62.5 units high.
    h.addDouble("$DIMSCALE", 1.0, 40);
    h.addDouble("$DIMASZ", jz.dimasz, 40);
    h.addDouble("$DIMEXO", jz.dimexo, 40);
    h.addDouble("$DIMEXE", jz.dimexe, 40);
    h.addDouble("$DIMTXT", jz.dimtxt, 40);
    h.addDouble("$DIMGAP", jz.dimgap, 40);
    h.addInt("$DIMTAD", jz.dimtad, 70);
    h.addInt("$DIMDEC", jz.dimdec, 70);
}

// ------------------------------------------------------------------------------ symbol blocks

void DXF_IO::definePlateDirectionBlock(std::string_view name, std::string_view layer)
{
    // Entities added while scope is alive go into this block, so it needs a named variable that
    // lives until the last add call.
    auto scope = beginBlock(name, VORN::Vector3(0, 0, 0), "0", false);
    addCircle(VORN::Vector3(0, 0, 0), 120.0f, layer, "BYLAYER", 256);
    // Drawn pointing to -x, turned a quarter turn clockwise: (x, y) -> (y, -x).
    const double arrow[][2] = {{0, 4}, {0, 40}, {-120, 0}, {0, -40}, {0, -4}, {120, -4}, {120, 4}, {0, 4}};
    // The tip (-120, 0) becomes (0, 120), so the arrow points up and touches the circle of radius
    // 120. The first point is repeated at the end, which closes the outline without the closed
    // flag.
    std::vector<VORN::Vector3> pts;
    for (const auto& a : arrow)
        pts.push_back(setupXY(a[1], -a[0]));
    DRW_LWPolyline* outline = addPolyline(pts, layer, 0.0f, "BYLAYER", 256);
    addHatchBoundary(addHatch(VORN::Vector3(0, 0, 0), layer, "SOLID"), outline);
}

void DXF_IO::defineLiftPointBlock(std::string_view name, std::string_view layer)
{
    auto scope = beginBlock(name, VORN::Vector3(0, 0, 0), "0", false);
    // The two equal sides are 115 long and rise at 65 degrees. That gives c of about 48.6 and s of
    // about 104.2: a triangle with its apex on the insertion point and a base about 97.2 wide
    // below it.
    const double c = 115.0 * std::cos(65.0 * std::numbers::pi / 180.0);
    const double s = 115.0 * std::sin(65.0 * std::numbers::pi / 180.0);
    DRW_LWPolyline* tri = addPolyline({setupXY(0, 0), setupXY(-c, -s), setupXY(c, -s)}, layer, 0.0f, "BYLAYER", 256);
    // Bit 1 marks the polyline as closed. The three corners are listed once each, so without it
    // the side back to the apex would be missing.
    if (tri)
        tri->flags |= 1;
    addHatchBoundary(addHatch(VORN::Vector3(0, 0, 0), layer, "SOLID"), tri);
}

void DXF_IO::defineDirectionArrowBlocks(std::string_view layer)
{
    {
        auto scope = beginBlock("bbhfx_x", VORN::Vector3(0, 0, 0), "0", false);
        // Drawn pointing to -x, turned a quarter turn clockwise.
        const double arrow[][2] = {{200, 32}, {-80, 32}, {-80, 80}, {-200, 0},
                                   {-80, -80}, {-80, -32}, {200, -32}, {200, 32}};
        // Here the tip (-200, 0) ends up at (0, 200), and the repeated first point again closes
        // the outline.
        std::vector<VORN::Vector3> pts;
        for (const auto& a : arrow)
            pts.push_back(setupXY(a[1], -a[0]));
        addPolyline(pts, layer, 0.0f, "BYLAYER", 256);
    }
    // The inner braces above have already closed bbhfx_x; otherwise this block would be opened
    // while that one was still open.
    auto scope = beginBlock("wkdirfx_x", VORN::Vector3(0, 0, 0), "0", false);
    // Left open on purpose of shape: a shaft from -600 to 600 with half an arrowhead at each end,
    // one above and one below. It is drawn on layer "0" with width 20; the layer argument applies
    // to bbhfx_x alone.
    addPolyline({setupXY(-400, 100), setupXY(-600, 0), setupXY(600, 0), setupXY(400, -100)}, "0", 20.0f, "BYLAYER",
                256);
}

void DXF_IO::defineFaceMarkBlocks(std::string_view layer, std::string_view letter, const char* const names[4])
{
    // The index in names is the number of quarter turns, so the array must hold four names in that
    // order. The scope ends with each pass, closing one block before the next opens.
    for (int k = 0; k < 4; ++k) {
        auto scope = beginBlock(names[k], VORN::Vector3(0, 0, 0), "0", false);
        // Running sums of (-75, 130), (150, 0), (-75, -130), turned k quarter turns clockwise.
        double x = 0, y = 0;
        std::vector<VORN::Vector3> pts;
        const double steps[3][2] = {{-75, 130}, {150, 0}, {-75, -130}};
        // For k = 0 the corners are (-75, 130), (75, 130) and (0, 0). For k = 1 the steps turn
        // into (130, 75), (0, -150) and (-130, 75), giving (130, 75), (130, -75) and (0, 0). The
        // apex is always the insertion point.
        for (const auto& s : steps) {
            double dx = s[0], dy = s[1];
            for (int t = 0; t < k; ++t) {
                // Both new values are computed before either is stored, because each needs the old
                // other one.
                const double nx = dy, ny = -dx;
                dx = nx;
                dy = ny;
            }
            x += dx;
            y += dy;
            pts.push_back(setupXY(std::round(x * 1e6) / 1e6, std::round(y * 1e6) / 1e6));
        }
        DRW_LWPolyline* tri = addPolyline(pts, layer, 0.0f, "BYLAYER", 256);
        // The sums end at the apex, not at the first corner, so the closed flag supplies the third
        // side.
        if (tri)
            tri->flags |= 1;
        if (letter.empty()) {
            addHatchBoundary(addHatch(VORN::Vector3(0, 0, 0), layer, "SOLID"), tri);
        } else {
            // The positions follow the same clockwise order as the triangles: above, right, below,
            // left. The distance 86 is close to the centroid, which lies two thirds of 130, about
            // 86.7, from the apex.
            const double at[4][2] = {{0, 86}, {86, 0}, {0, -86}, {-86, 0}};
            addMText(letter, setupXY(at[k][0], at[k][1]), 150, 130, 60, layer, 0, 7, 5);
        }
    }
}

void DXF_IO::createSymbolBlocks()
{
    if (!data)
        return;
    const VORN::Vector3 o(0, 0, 0);
    // These helpers draw into whichever block is open when they are called, so each call belongs
    // inside one of the braced scopes below.
    auto line = [this](double x1, double y1, double x2, double y2, std::string_view layer = "0",
                       std::string_view lt = "BYLAYER", int colour = 256) {
        addLine(setupXY(x1, y1), setupXY(x2, y2), layer, lt, colour);
    };
    auto circle = [this](double x, double y, double r, std::string_view layer = "0", std::string_view lt = "BYLAYER",
                         int colour = 256) { addCircle(setupXY(x, y), float(r), layer, lt, colour); };
    {
        auto s = beginBlock("dd_point", o, "0", false);
        circle(0, 0, 1);
        line(-1.5, 0, 1.5, 0);
        line(0, -1.5, 0, 1.5);
    }
    {
        auto s = beginBlock("mj_Lift", o, "0", false);
        circle(0, 0, 0.25);
        circle(0, 0, 1);
        for (int k = 0; k < 24; ++k) {
            // A spoke every 15 degrees, running from the inner circle to the outer one; k = 6
            // gives (0, 0.25) to (0, 1). The factor pi makes the division a floating-point one.
            const double a = k * 2 * std::numbers::pi / 24;
            line(0.25 * std::cos(a), 0.25 * std::sin(a), std::cos(a), std::sin(a));
        }
    }
    {
        auto s = beginBlock("mj_Pierce", o, "0", false);
        circle(0, 0, 1);
        line(-1.5, -1.5, 1.5, 1.5);
        line(-1.5, 1.5, 1.5, -1.5);
    }
    {
        auto s = beginBlock("mj_CircleHole", o, "0", false);
        circle(0, 0, 1);
    }
    {
        auto s = beginBlock("mj_RectHole", o, "0", false);
        line(-1, -1, -1, 1);
        line(1, -1, 1, 1);
        line(-1, -1, 1, -1);
        line(-1, 1, 1, 1);
    }
    // A frame 0.15 wide and 1 high, standing on the insertion point and shared by the two ap_
    // blocks.
    auto apFrame = [&line] {
        line(-0.075, 0, 0.075, 0);
        line(0.075, 0, 0.075, 1);
        line(-0.075, 1, 0.075, 1);
        line(-0.075, 1, -0.075, 0);
    };
    {
        auto s = beginBlock("ap_rect", o, "0", false);
        circle(0, 0.25, 0.05);
        circle(0, 0.75, 0.05);
        apFrame();
    }
    {
        auto s = beginBlock("ap_screw", o, "0", false);
        apFrame();
        // Ten parallel slanted strokes, each rising 0.1. For k = 0 they run from height 0 to 0.1
        // and from 0.1 to 0.2; for k = 4 the last one ends at 1, the top of the frame.
        for (int k = 0; k < 5; ++k) {
            line(-0.075, 0.2 * k, 0.075, 0.2 * (k + 0.5));
            line(-0.075, 0.2 * (k + 0.5), 0.075, 0.2 * (k + 1));
        }
    }
    {
        auto s = beginBlock("link_bolt", o, "0", false);
        circle(0, 0, 0.375);
        circle(0, 0, 0.5);
    }
    {
        auto s = beginBlock("mj_support", o, "0", false);
        // Two nested diamonds around the origin, with corners 0.5 and 0.6 away from it.
        for (double z : {1.0, 1.2}) {
            line(-z / 2, 0, 0, z / 2);
            line(0, z / 2, z / 2, 0);
            line(-z / 2, 0, 0, -z / 2);
            line(0, -z / 2, z / 2, 0);
        }
    }
    definePlateDirectionBlock("plate_direction", "PC-安装方向");
    defineLiftPointBlock("plate_liftpoint", "PC-吊点");
    defineDirectionArrowBlocks("PC-安装方向");
    // The digit in each name is the number of quarter turns, so mian_c_0 lies above its insertion
    // point and mian_c_1 to the right of it.
    const char* const cNames[4] = {"mian_c_0", "mian_c_1", "mian_c_2", "mian_c_3"};
    const char* const mNames[4] = {"mian_m_0", "mian_m_1", "mian_m_2", "mian_m_3"};
    const char* const jNames[4] = {"mian_j_0", "mian_j_1", "mian_j_2", "mian_j_3"};
    const char* const hNames[4] = {"mian_hach_0", "mian_hach_1", "mian_hach_2", "mian_hach_3"};
    defineFaceMarkBlocks("PC-表格线", "C", cNames);
    defineFaceMarkBlocks("PC-表格线", "M", mNames);
    defineFaceMarkBlocks("PC-表格线", "J", jNames);
    defineFaceMarkBlocks("PC-表格线", "", hNames);
    {
        auto s = beginBlock("biaogao_1", o, "0", false);
        // One open line draws the whole mark: the V with its tip on the insertion point, then from
        // (-60, 60) back across the top and on to x = 270.
        addPolyline({setupXY(60, 60), setupXY(0, 0), setupXY(-60, 60), setupXY(270, 60)}, "PC-表格线", 0.0f, "BYLAYER",
                    256);
    }
    {
        auto s = beginBlock("tag_point", o, "0", false);
        DRW_Circle* c = addCircle(o, 12.0f, "PC-安装方向", "BYLAYER", 256);
        addHatchBoundary(addHatch(o, "PC-安装方向", "SOLID"), c);
    }
    {
        auto s = beginBlock("wbt_LinkHolder", o, "0", false);
        // BYBLOCK with colour 0 lets the lines take line type and colour from the insert, unlike
        // the helper defaults, which follow the layer.
        auto bl = [&line](double x1, double y1, double x2, double y2) { line(x1, y1, x2, y2, "0", "BYBLOCK", 0); };
        bl(-500, -625, 0, -375);
        bl(0, -375, 500, -625);
        for (double y : {-375.0, -125.0, 125.0, 375.0})
            bl(-500, y, 500, y);
        bl(-500, 625, 0, 375);
        bl(0, 375, 500, 625);
        // A bar 30 wide and 1000 high; the flag set below adds its fourth side.
        DRW_LWPolyline* p = addPolyline({setupXY(-15, -500), setupXY(15, -500), setupXY(15, 500), setupXY(-15, 500)},
                                        "0", 0.0f, "BYBLOCK", 0);
        if (p)
            p->flags |= 1;
    }
    {
        auto s = beginBlock("wbt_PositionLimiter", o, "0", false);
        line(-500, 0, 500, 0, "0", "BYBLOCK", 0);
        circle(-500, 0, 100, "0", "BYBLOCK", 0);
        circle(500, 0, 100, "0", "BYBLOCK", 0);
    }
    {
        // This block and the next three have the insertion point at the lower left corner of their
        // extent, not at the centre.
        auto s = beginBlock("liftRingSymbol", o, "0", false);
        // Upper half circles, with angles in radians. Around x = 500 the radius 500 meets the
        // uprights at 0 and 1000, the radius 300 those at 200 and 800.
        addArc(setupXY(500, 700), 500.0f, 0.0f, float(std::numbers::pi), "0", "BYLAYER", 256);
        addArc(setupXY(500, 700), 300.0f, 0.0f, float(std::numbers::pi), "0", "BYLAYER", 256);
        line(0, 0, 0, 700);
        line(200, 0, 200, 700);
        line(1000, 0, 1000, 700);
        line(800, 0, 800, 700);
    }
    {
        auto s = beginBlock("SleeveSymbol", o, "0", false);
        circle(700, 500, 300);
        circle(700, 500, 200);
        circle(50, 100, 50);
        circle(50, 900, 50);
        line(0, 0, 0, 1000);
        line(100, 0, 100, 1000);
        line(0, 0, 100, 0);
        line(0, 1000, 100, 1000);
    }
    {
        auto s = beginBlock("AnchorageHead", o, "0", false);
        line(0, 0, 1000, 0);
        line(0, 400, 1000, 400);
        line(0, 0, 0, 400);
        line(1000, 0, 1000, 400);
        line(0, 400, 100, 600);
        line(1000, 400, 900, 600);
        line(100, 600, 100, 1000);
        line(900, 600, 900, 1000);
        line(100, 1000, 900, 1000);
        line(100, 600, 900, 600);
    }
    {
        auto s = beginBlock("levelOneSleeve", o, "0", false);
        line(0, 0, 700, 0);
        line(0, 1000, 700, 1000);
        line(0, 0, 0, 1000);
        line(700, 0, 700, 1000);
    }
    {
        auto s = beginBlock("prestressRbSymble", o, "0", false);
        addCircle(o, 250.0f, "0", "BYLAYER", 256);
        line(0, 500, 0, -500);
        // Three lines form an H beside the circle, so the sign depends on no font. The crossbar at
        // 325 is halfway between 150 and 500.
        line(300, 500, 300, 150);
        line(300, 325, 500, 325);
        line(500, 500, 500, 150);
    }
}

// ------------------------------------------------------------------------------ label blocks

std::string DXF_IO::labelBlockName(std::string_view text)
{
    // Characters CAD programs refuse in symbol names, and control characters, become '_'; a short
    // hash of the original text keeps texts that differ only there apart.
    std::string name;
    // Reading the bytes as unsigned keeps those from 0x80 up out of the control character test, so
    // Chinese text in UTF-8 passes through unchanged.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F || std::string_view("<>/\\\":;?*|,=`").find(char(c)) != std::string_view::npos)
            name += '_';
        else
            name += char(c);
    }
    // The hash runs over text and not over name: "A/B" and "A?B" both turn into "A_B" and differ
    // only in the suffix. It depends on nothing else, so equal texts get equal names in every
    // call.
    uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    char suffix[16];
    // The mask limits the number to six hex digits and the format pads it to six, so the suffix
    // takes 8 bytes with its terminator.
    std::snprintf(suffix, sizeof suffix, "_%06x", hash & 0xFFFFFFu);
    return name + suffix;
}

bool DXF_IO::hasLabelBlock(std::string_view text)
{
    std::lock_guard lock(labelMutex_);
    // The list holds the original texts, not the block names made from them, so the search needs
    // no hashing.
    return std::find(labelBlockNames.begin(), labelBlockNames.end(), text) != labelBlockNames.end();
}

std::string DXF_IO::defineLabelBlock(std::string_view layer, std::string_view text)
{
    // Needs no lock, as it works on the text alone. The name is returned even without a drawing,
    // when no block is defined for it.
    const std::string name = labelBlockName(text);
    if (!data)
        return name;
    // Test and definition under the label lock: two threads never define one label twice. The
    // entities take the document mutex on their own, which is a different lock.
    std::lock_guard lock(labelMutex_);
    // The search is written out here because hasLabelBlock would lock labelMutex_ again. Only the
    // text is compared: a label first defined on one layer keeps that layer when it is asked for
    // with another.
    if (std::find(labelBlockNames.begin(), labelBlockNames.end(), text) != labelBlockNames.end()) {
        shareBlockWithSheet(name);
        return name;
    }
    {
        auto scope = beginBlock(name, VORN::Vector3(0, 0, 0), "0", false);
        addCircle(VORN::Vector3(0, 0, 0), 120.0f, layer, "BYLAYER", 256);
        addMText(text, VORN::Vector3(0, 0, 0), 150, 150, 100, layer, 0, 7, 5);
    }
    // Recorded after the inner scope has closed the block and while the lock is still held, so
    // hasLabelBlock does not report a label that is still being drawn.
    labelBlockNames.emplace_back(text);
    return name;
}

void DXF_IO::defineFilledRectBlock(std::string_view name, std::string_view layer)
{
    if (!data)
        return;
    std::lock_guard lock(labelMutex_);
    // The name alone decides here, without the list of label texts; a later call with another
    // layer keeps the existing block.
    if (findBlock(name)) {
        shareBlockWithSheet(name);
        return;
    }
    auto scope = beginBlock(name, VORN::Vector3(0, 0, 0), "0", false);
    // A rectangle 15 wide, centred on the insertion point and hanging 124 down from it. The
    // outline stays on layer "0" and only the fill goes on the given layer.
    DRW_LWPolyline* p =
        addPolyline({setupXY(7.5, 0), setupXY(7.5, -124), setupXY(-7.5, -124), setupXY(-7.5, 0)}, "0", 0.0f,
                    "BYLAYER", 256);
    addHatchBoundary(addHatch(VORN::Vector3(0, 0, 0), layer, "SOLID"), p);
}

}  // namespace zel
