// The DXF writer checked by a reader nobody here wrote: every kind we write is read back by
// ezdxf, audited without a single error or repair, and compared field by field.
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <map>
#include <fstream>
#include <set>
#include <sstream>

#include "TestSupport.h"
#include "WriterDocument.h"
#include "dxfrw/dxfRW.h"
#include "dxfrw/dxfWriter.h"

using dxfwritetest::WriterDocument;

namespace {

// What ezdxf read: audit counts, problems, and every entity's fields by handle.
struct EzdxfView {
    // Starts at -1 so that a run which prints no audit line fails the later comparison with 0
    // instead of passing as a clean audit.
    int errors = -1;
    int fixes = -1;
    std::vector<std::string> problems;
    std::map<std::string, std::string> header;
    struct Entity {
        std::string type;
        std::string owner;
        // Values stay as the text the checker printed. Tests compare them as strings or hand them
        // to expectNumbers, and a key that occurs again has its values joined with "/".
        std::map<std::string, std::string> fields;
    };
    std::map<std::string, Entity> entities;
    std::vector<std::string> entityOrder;
    std::map<std::string, std::map<std::string, std::string>> tables;  // "layer|name" -> fields
    std::map<std::string, std::vector<std::string>> blocks;            // name -> count, record, block
    std::string raw;

    // The map is keyed by handle text, so the number is turned into upper-case hex without
    // padding: 31 becomes "1F". An unknown handle gives an entity with empty type and no fields,
    // so a type check fails and fields.at() throws, which gtest reports as a failure of the test.
    const Entity& at(duint32 handle) const {
        // Static because a reference to it is returned and must outlive the call.
        static const Entity none;
        char buf[16];
        auto r = std::to_chars(buf, buf + 16, handle, 16);
        std::string h(buf, r.ptr);
        for (char& c : h)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        auto it = entities.find(h);
        return it == entities.end() ? none : it->second;
    }
};

// Splits one output line at "|" and undoes the backslash escapes in the same pass, so an escaped
// bar stays inside its field: a\|b|c gives "a|b" and "c". The result has at least one field, even
// for an empty line, which is why readers may look at f[0] without a check.
std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            // Stepping i over the escaped character keeps it from being tested as a separator or
            // as the start of another escape. A lone backslash at the end of the line falls
            // through to the last branch and is kept.
            const char n = line[++i];
            out.back() += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else if (line[i] == '|') {
            out.emplace_back();
        } else {
            out.back() += line[i];
        }
    }
    return out;
}

// Runs the Python checker on the file and sorts its output lines into the view by their first
// field. The function returns a value, so a bad exit code can only be recorded with EXPECT;
// parsing goes on and the view holds whatever was printed.
EzdxfView readWithEzdxf(const std::filesystem::path& file) {
    EzdxfView v;
    const std::string script = (testsupport::dataDir() / "dxfwrite" / "ezdxf_check.py").string();
    const int rc = testsupport::runProgram({testsupport::debianPython(), script, file.string()}, &v.raw);
    EXPECT_EQ(rc, 0) << v.raw;
    if (std::getenv("DXFW_DEBUG"))
        std::fprintf(stderr, "%s\n", v.raw.c_str());
    std::istringstream in(v.raw);
    std::string line;
    while (std::getline(in, line)) {
        const auto f = splitFields(line);
        // The size is tested together with the kind before any field is used, here and in the
        // branches below. Lines of another kind or with too few fields are passed over, but they
        // remain readable in raw.
        if (f[0] == "audit" && f.size() == 3) {
            v.errors = std::stoi(f[1]);
            v.fixes = std::stoi(f[2]);
        } else if (f[0] == "problem" && f.size() >= 2) {
            v.problems.push_back(f[1]);
        } else if (f[0] == "header" && f.size() >= 3) {
            v.header[f[1]] = f[2];
        } else if (f[0] == "table" && f.size() >= 3) {
            // The entry is created even when the row has no key=value fields, so a bare row such
            // as "appid|KVTA" can be found with count().
            auto& t = v.tables[f[1] + "|" + f[2]];
            for (size_t i = 3; i < f.size(); ++i) {
                // Only the first "=" separates key and value, so a value may hold more of them:
                // xdata=1070=40,1040=2.0 gives the key "xdata" and keeps the rest whole.
                const size_t eq = f[i].find('=');
                if (eq != std::string::npos)
                    t[f[i].substr(0, eq)] = f[i].substr(eq + 1);
            }
        } else if (f[0] == "block" && f.size() >= 5) {
            v.blocks[f[1]] = {f[2], f[3], f[4]};
        } else if (f[0] == "entity" && f.size() >= 4) {
            auto& e = v.entities[f[1]];
            e.type = f[2];
            e.owner = f[3];
            v.entityOrder.push_back(f[1]);
            for (size_t i = 4; i < f.size(); ++i) {
                const size_t eq = f[i].find('=');
                if (eq == std::string::npos)
                    continue;
                const std::string key = f[i].substr(0, eq);
                // Several attributes of an insert share one key.
                if (e.fields.count(key))
                    e.fields[key] += "/" + f[i].substr(eq + 1);
                else
                    e.fields[key] = f[i].substr(eq + 1);
            }
        }
    }
    return v;
}

// Pulls the numbers out of a field, cutting at each of the separators the checker uses for
// coordinates, points and repeated values. Pieces that are empty or not wholly numeric are
// dropped: "1,2;x;2.5" gives 1, 2 and 2.5. A dropped piece shows up as a wrong count in
// expectNumbers.
std::vector<double> numbers(const std::string& s) {
    std::vector<double> out;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t end = s.find_first_of(",;/:", pos);
        if (end == std::string::npos)
            end = s.size();
        double d = 0;
        // from_chars ignores the locale, so the decimal point is read alike whatever locale is
        // set. The end pointer is compared as well, otherwise "12ab" would count as 12.
        auto r = std::from_chars(s.data() + pos, s.data() + end, d);
        if (r.ec == std::errc() && r.ptr == s.data() + end)
            out.push_back(d);
        pos = end + 1;
    }
    return out;
}

// Same spelling of a handle as EzdxfView::at uses for its keys, for the places where a handle is
// itself a value in a field, such as a seqend or the source objects of a hatch path.
std::string dxfrw_hex(duint32 h) {
    char buf[16];
    auto r = std::to_chars(buf, buf + 16, h, 16);
    std::string s(buf, r.ptr);
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Compares a field number by number, so "10" and "10.0" are equal. The count is asserted first
// because the loop indexes both lists; a failed ASSERT leaves only this helper, and the calling
// test continues. The tolerance is absolute, so large coordinates must keep their decimals too.
void expectNumbers(const std::string& actual, const std::vector<double>& expected, const char* what) {
    const auto got = numbers(actual);
    ASSERT_EQ(got.size(), expected.size()) << what << ": " << actual;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-9) << what << " [" << i << "]: " << actual;
}

// The tables a new drawing of the program starts with, in small.
void standardTables(WriterDocument& doc) {
    // The last argument is the DXF group code the value is written under. The version matches the
    // default of writeFile; from AC1021 on, DXF text is UTF-8, which the Chinese names and texts
    // below rely on.
    doc.header.addStr("$ACADVER", "AC1021", 1);
    doc.header.addStr("$DWGCODEPAGE", "ANSI_936", 3);
    doc.header.addInt("$GRIDMODE", 1, 70);
    doc.header.addInt("$SNAPSTYLE", 0, 70);
    doc.header.addStr("$TEXTSTYLE", "Standard", 7);
    doc.header.comments = "KVTA DXF file";

    DRW_AppId app;
    app.name = "KVTA";
    doc.appIds.push_back(app);

    // The two styles differ in font, so reading back STSONG.TTF for TK_Text shows that the font
    // stayed with its own style.
    for (const char* name : {"Standard", "TK_Text"}) {
        DRW_Textstyle s;
        s.name = name;
        s.font = std::string(name) == "Standard" ? "Tssdeng.shx" : "STSONG.TTF";
        s.width = 0.7;
        doc.textStyles.push_back(s);
    }

    // In a line type path a positive number is a dash, a negative one a gap and 0 a dot. DOT
    // repeats every 12.5 units; DASHDOT2 is dash 25, gap 12.5, dot, gap 12.5 and repeats every 50.
    DRW_LType dot;
    dot.name = "DOT";
    dot.desc = "Dot ................";
    dot.path = {0.0, -12.5};
    DRW_LType dashdot;
    dashdot.name = "DASHDOT2";
    dashdot.desc = "Dash dot2 _._._._._._._._._.";
    dashdot.path = {25.0, -12.5, 0.0, -12.5};
    doc.lineTypes = {dot, dashdot};

    // The line type a layer names must be among the line types above, or the audit has a dangling
    // reference to complain about. The Chinese name also carries non-ASCII text through a table
    // record.
    DRW_Layer a;
    a.name = "PC-轴线";
    a.color = 9;
    a.lineType = "DASHDOT2";
    DRW_Layer b;
    b.name = "PC-dim1";
    b.color = 3;
    DRW_Layer zero;
    zero.name = "0";
    doc.layers = {a, b, zero};

    DRW_Dimstyle standard;
    standard.name = "Standard";
    // Copied from the standard style, so everything not set below stays equal to it. JZ_25 names
    // _ArchTick as its arrow block, and that block is added further down in this function.
    DRW_Dimstyle jz = standard;
    jz.name = "JZ_25";
    jz.dimblk = "_ArchTick";
    jz.dimasz = 25.0;
    jz.dimexo = 62.5;
    jz.dimdli = 0.0;
    jz.dimexe = 25.0;
    jz.dimdle = 25.0;
    jz.dimtxt = 62.5;
    jz.dimcen = 0.0;
    jz.dimgap = 25.0;
    jz.dimtad = 1;
    jz.dimtofl = 1;
    jz.dimtix = 1;
    jz.dimclrt = 7;
    jz.dimdec = 0;
    jz.dimtdec = 0;
    jz.dimtmove = 2;
    doc.dimStyles = {standard, jz};

    // "*ACTIVE" is the reserved DXF name of the viewport configuration in use, not a name chosen
    // by the drawing.
    DRW_Vport active;
    active.name = "*ACTIVE";
    active.grid = 1;
    doc.viewports.push_back(active);

    // An arrow block is drawn in unit size and scaled by dimasz: the stroke from -0.5 to 0.5
    // becomes 25 units wide and high under JZ_25. Colour 0 means "by block", so the tick takes the
    // colour of whatever inserts it.
    auto& tick = doc.addBlock("_ArchTick");
    tick.record.color = 0;
    auto pl = std::make_unique<DRW_LWPolyline>();
    pl->width = 0.15;
    pl->addVertex(DRW_Vertex2D(-0.5, -0.5));
    pl->addVertex(DRW_Vertex2D(0.5, 0.5));
    pl->color = 0;
    // Passing true puts the record into a block instead of model space, so such a call has to
    // follow the addBlock it belongs to.
    doc.add(std::move(pl), true);
}

std::filesystem::path writeFile(WriterDocument& doc, const testsupport::TempDir& dir, const char* name,
                                bool binary = false, DRW::Version ver = DRW::AC1021) {
    // Writes the document into the test's temporary directory. A failed write is recorded with the
    // writer's own message and the path is still returned, so the caller goes on to the reader.
    const auto path = dir.path() / name;
    dxfRW w(path.string().c_str());
    // The document needs the writer while write() calls back into it for its records. The pointer
    // is cleared afterwards because w is gone once this function returns.
    doc.writer = &w;
    EXPECT_TRUE(w.write(&doc, ver, binary)) << w.lastError();
    doc.writer = nullptr;
    return path;
}

// Every kind the writer writes, as the program fills them; handles of the records are kept to
// look them up in what ezdxf read.
struct EveryKind {
    // These pointers do not own anything: the records belong to the WriterDocument and the struct
    // must not be used after it is gone. The tests take a record's handle from here only after
    // writeFile has run.
    DRW_Point* point;
    DRW_Line* line;
    DRW_Ray* ray;
    DRW_Xline* xline;
    DRW_Circle* circle;
    DRW_Arc* arc;
    DRW_Ellipse* ellipse;
    DRW_Trace* trace;
    DRW_Solid* solid;
    DRW_3Dface* face;
    DRW_LWPolyline* lwpoly;
    // Both polylines share one class; the flags tell the flat one from the 3D one.
    DRW_Polyline* poly2d;
    DRW_Polyline* poly3d;
    DRW_Spline* spline;
    DRW_Text* text;
    DRW_MText* mtext;
    DRW_Insert* insert;
    DRW_Hatch* hatch;
    // A circle of model space that also serves as a hatch boundary, kept so its handle can be
    // searched for in the hatch paths.
    DRW_Circle* hatchCircle;
    DRW_DimLinear* dimLinear;
    DRW_DimAligned* dimAligned;
    DRW_DimRadial* dimRadial;
    DRW_DimDiametric* dimDiametric;
    DRW_DimAngular* dimAngular;
    DRW_DimAngular3p* dimAngular3p;
    DRW_DimOrdinate* dimOrdinate;
    DRW_Leader* leader;
    DRW_Image* image;
    DRW_Viewport* viewport;
    // Lives in the block SYM, not in model space.
    DRW_Line* blockLine;
};

// Builds one drawing with a record of each kind. The values are mostly uneven and away from
// defaults, so a swapped or forgotten field shows up. Tables come first, because the entities
// below refer to their layers, styles and line types by name.
EveryKind fillEveryKind(WriterDocument& doc) {
    EveryKind k{};
    standardTables(doc);

    // A symbol block with an attribute definition, inserted with its attribute.
    auto& sym = doc.addBlock("SYM", DRW_Coord(1, 2, 0));
    // The definition has the tag as its text; the insert further down copies this record and gives
    // it the value "12".
    auto att = std::make_shared<DRW_Attrib>();
    att->tag = "A";
    att->text = "A";
    att->layer = "PC-dim1";
    att->basePoint = DRW_Coord(-0.4, -0.4, 0);
    att->height = 0.9f;
    sym.record.attdefs.push_back(att);
    auto bl = std::make_unique<DRW_Line>();
    bl->basePoint = DRW_Coord(0, 0, 0);
    bl->secPoint = DRW_Coord(10, 0, 0);
    k.blockLine = doc.add(std::move(bl), true);

    auto point = std::make_unique<DRW_Point>();
    point->basePoint = DRW_Coord(7, 8, 9);
    k.point = doc.add(std::move(point));

    // This line carries the properties common to all entities, each set to something other than
    // its default. width07 is a step in the list of line weights, not 0.07 or 0.7 mm; the test
    // expects 25, that is 0.25 mm.
    auto line = std::make_unique<DRW_Line>();
    line->basePoint = DRW_Coord(1, 2, 0);
    line->secPoint = DRW_Coord(3, 4.5, 1.25);
    line->layer = "PC-轴线";
    line->color = 1;
    line->lineType = "DOT";
    line->setLtypeScale(2.5);
    line->lWeight = DRW_LW_Conv::width07;
    k.line = doc.add(std::move(line));

    // For rays and construction lines secPoint is a direction, not a second point. The test
    // expects (0, 1, 0) back; taken as a point, the direction from (1, 1) to (0, 1) would be (-1,
    // 0, 0).
    auto ray = std::make_unique<DRW_Ray>();
    ray->basePoint = DRW_Coord(1, 1, 0);
    ray->secPoint = DRW_Coord(0, 1, 0);
    k.ray = doc.add(std::move(ray));
    auto xline = std::make_unique<DRW_Xline>();
    xline->basePoint = DRW_Coord(2, 2, 0);
    xline->secPoint = DRW_Coord(1, 0, 0);
    k.xline = doc.add(std::move(xline));

    auto circle = std::make_unique<DRW_Circle>();
    circle->basePoint = DRW_Coord(10, 10, 0);
    circle->radious = 3.5;
    // Colour 0 is "by block" and has to appear in the file as a real value, since an entity
    // without a colour is read as "by layer".
    circle->color = 0;
    k.circle = doc.add(std::move(circle));

    auto arc = std::make_unique<DRW_Arc>();
    arc->basePoint = DRW_Coord(20, 10, 0);
    arc->radious = 4;
    // Arc angles are radians in the record and degrees in the file: pi/6 must come back as 30 and
    // 1.25 pi as 225.
    arc->staangle = M_PI / 6;
    arc->endangle = M_PI * 1.25;
    k.arc = doc.add(std::move(arc));

    auto ellipse = std::make_unique<DRW_Ellipse>();
    ellipse->basePoint = DRW_Coord(30, 30, 0);
    // The end of the major axis relative to the centre, so (10, 0, 0) is expected back unchanged
    // although the centre is at (30, 30). The parameters 0 to 2 pi make it a full ellipse.
    ellipse->secPoint = DRW_Coord(10, 0, 0);
    ellipse->ratio = 0.5;
    ellipse->staparam = 0;
    ellipse->endparam = 2 * M_PI;
    k.ellipse = doc.add(std::move(ellipse));

    // Traces and solids list their corners crosswise: the third lies above the first and the
    // fourth above the second. ezdxf counts from vtx0, so vtx3 of the trace is (14, 4). The 3D
    // face below goes round its outline instead.
    auto trace = std::make_unique<DRW_Trace>();
    trace->basePoint = DRW_Coord(10, 0);
    trace->secPoint = DRW_Coord(14, 0);
    trace->thirdPoint = DRW_Coord(10, 4);
    trace->fourPoint = DRW_Coord(14, 4);
    k.trace = doc.add(std::move(trace));
    auto solid = std::make_unique<DRW_Solid>();
    solid->basePoint = DRW_Coord(0, 0);
    solid->secPoint = DRW_Coord(4, 0);
    solid->thirdPoint = DRW_Coord(0, 4);
    solid->fourPoint = DRW_Coord(4, 4);
    k.solid = doc.add(std::move(solid));
    auto face = std::make_unique<DRW_3Dface>();
    face->basePoint = DRW_Coord(0, 0, 0);
    face->secPoint = DRW_Coord(1, 0, 1);
    face->thirdPoint = DRW_Coord(1, 1, 2);
    face->fourPoint = DRW_Coord(0, 1, 3);
    // A bit for each edge: 5 is 1 + 4, which hides the first and the third.
    face->invisibleflag = 5;
    k.face = doc.add(std::move(face));

    // The third argument of a vertex is its bulge, which bends the segment that starts there. With
    // flag 1 the polyline is closed, so the -0.25 of the last vertex belongs to the closing
    // segment. Widths are given to the middle vertex only, to show that they stay with it.
    auto lw = std::make_unique<DRW_LWPolyline>();
    lw->addVertex(DRW_Vertex2D(0, 0, 0.5));
    DRW_Vertex2D wide(10, 0, 0);
    wide.stawidth = 1.0;
    wide.endwidth = 2.0;
    lw->addVertex(wide);
    lw->addVertex(DRW_Vertex2D(10, 10, -0.25));
    lw->flags = 1;
    lw->layer = "PC-dim1";
    k.lwpoly = doc.add(std::move(lw));

    auto p2 = std::make_unique<DRW_Polyline>();
    p2->addVertex(DRW_Vertex(0, 0, 0, 0));
    p2->addVertex(DRW_Vertex(10, 0, 0, 0.5));
    p2->addVertex(DRW_Vertex(10, 10, 0, 0));
    p2->flags = 1;
    k.poly2d = doc.add(std::move(p2));
    auto p3 = std::make_unique<DRW_Polyline>();
    // Flag 8 marks a 3D polyline, whose vertices each have a height of their own; the second one
    // has z = 3 to prove it is kept.
    p3->flags = 8;
    p3->addVertex(DRW_Vertex(0, 0, 0, 0));
    p3->addVertex(DRW_Vertex(1, 2, 3, 0));
    k.poly3d = doc.add(std::move(p3));

    auto spline = std::make_unique<DRW_Spline>();
    spline->degree = 3;
    spline->controllist = {DRW_Coord(0, 0), DRW_Coord(1, 2), DRW_Coord(3, 2), DRW_Coord(4, 0)};
    // The knot count must be control points + degree + 1, here 4 + 3 + 1 = 8. Four equal knots at
    // each end make the curve start and end on its outer control points.
    spline->knotslist = {0, 0, 0, 0, 1, 1, 1, 1};
    spline->flags = 8;
    k.spline = doc.add(std::move(spline));

    auto text = std::make_unique<DRW_Text>();
    text->text = "梁KL1 300x600";
    text->basePoint = DRW_Coord(5, 6);
    text->secPoint = DRW_Coord(5, 6);
    text->height = 2.5;
    // Degrees, unlike the radians of arcs and inserts: 15 is expected back as 15.
    text->angle = 15;
    text->widthscale = 0.8;
    text->style = "TK_Text";
    text->layer = "PC-dim1";
    k.text = doc.add(std::move(text));

    auto mtext = std::make_unique<DRW_MText>();
    // Made long enough to need splitting, as DXF carries long MTEXT in pieces of at most 250. In
    // UTF-8 the written text takes 11 + 240 + 8 = 259 bytes, and a plain cut after byte 250 would
    // fall inside a three-byte character. It also mixes a real newline with a "\P" already in the
    // text.
    std::string longText = "第一行\n";
    for (int i = 0; i < 40; ++i)
        longText += "钢筋";
    longText += "\\P末行";
    mtext->text = longText;
    mtext->basePoint = DRW_Coord(100, 200);
    // In an MText widthscale is the width of the text column, read back as width 300, while in a
    // Text it is the factor of the letter width. textgen holds the attachment point, and 5 is
    // middle centre.
    mtext->widthscale = 300;
    mtext->defHeight = 120;
    mtext->height = 60;
    mtext->textgen = 5;
    mtext->interlin = 1.0;
    mtext->style = "Standard";
    k.mtext = doc.add(std::move(mtext));

    auto insert = std::make_unique<DRW_Insert>();
    insert->name = "SYM";
    insert->basePoint = DRW_Coord(50, 60, 0);
    insert->xscale = insert->yscale = 2.0;
    // Radians again; the test expects 90 degrees.
    insert->angle = M_PI / 2;
    // A copy of the definition, so tag and layer agree with it and only the differing values are
    // set. Position and height are marked final and expected back as given here, 1.2 and not 2.4,
    // although the insert is scaled by 2 and turned.
    auto value = std::make_shared<DRW_Attrib>(*att);
    value->text = "12";
    value->positionFinal = true;
    value->heightFinal = true;
    value->basePoint = DRW_Coord(49, 59, 0);
    value->secPoint = DRW_Coord(51, 59, 0);
    // Fitted text runs between two points, so secPoint matters here as well as basePoint.
    value->alignH = DRW_Text::HFit;
    value->height = 1.2;
    insert->attlist.push_back(value);
    k.insert = doc.add(std::move(insert));

    // Hatches of the program: boundary entity in the same block, loop of type 7.
    auto boundary = std::make_unique<DRW_LWPolyline>();
    boundary->addVertex(DRW_Vertex2D(0, 0));
    boundary->addVertex(DRW_Vertex2D(20, 0));
    boundary->addVertex(DRW_Vertex2D(20, 10));
    boundary->flags = 1;
    // The hatch loop and model space must hold the same object, so that the path can name the
    // handle of the entity that was written. This is why it is shared and pushed directly instead
    // of going through doc.add.
    std::shared_ptr<DRW_Entity> boundaryShared(boundary.release());
    doc.modelSpace.push_back(boundaryShared);
    auto hc = std::make_unique<DRW_Circle>();
    hc->basePoint = DRW_Coord(40, 40);
    hc->radious = 12;
    k.hatchCircle = hc.get();
    std::shared_ptr<DRW_Entity> circleShared(hc.release());
    doc.modelSpace.push_back(circleShared);
    auto hatch = std::make_unique<DRW_Hatch>();
    hatch->associative = 1;
    // The loop type is a sum of bits: 1 external, 2 polyline, 4 derived, together 7. The loop of
    // type 1 further down lacks the polyline bit and comes out as separate edges.
    auto loop = std::make_shared<DRW_HatchLoop>(7);
    loop->objlist.push_back(boundaryShared);
    hatch->appendLoop(loop);
    auto loop2 = std::make_shared<DRW_HatchLoop>(7);
    loop2->objlist.push_back(circleShared);
    hatch->appendLoop(loop2);
    auto edges = std::make_shared<DRW_HatchLoop>(1);
    // These edges are only geometry of the loop and are not added to model space. They close: the
    // line runs from (100, 100) to (110, 100), and the half circle about (105, 100) leads back to
    // the start.
    auto e1 = std::make_shared<DRW_Line>();
    e1->basePoint = DRW_Coord(100, 100);
    e1->secPoint = DRW_Coord(110, 100);
    auto e2 = std::make_shared<DRW_Arc>();
    e2->basePoint = DRW_Coord(105, 100);
    e2->radious = 5;
    e2->staangle = 0;
    e2->endangle = M_PI;
    edges->objlist = {e1, e2};
    edges->update();
    hatch->appendLoop(edges);
    // Coordinates with all their digits, to see that the writer does not round them beyond the
    // tolerance of expectNumbers.
    hatch->seedlist.push_back(DRW_Coord(2155.909365349993, 1984.874631484907));
    hatch->layer = "PC-dim1";
    k.hatch = doc.add(std::move(hatch));

    auto dl = std::make_unique<DRW_DimLinear>();
    dl->setDef1Point(DRW_Coord(0, 0));
    dl->setDef2Point(DRW_Coord(1000, 0));
    dl->setDefPoint(DRW_Coord(0, 500));
    dl->setTextPoint(DRW_Coord(500, 500));
    dl->setStyle("JZ_25");
    dl->setAlign(5);
    // The low bits give the kind of dimension, 0 for linear and 1 for aligned. The added 32 says
    // that its geometry block is used by this dimension alone, hence 32 here and 33 below.
    dl->type = 32;
    dl->layer = "PC-dim1";
    // Extended data in the layout of a style override: inside the braces a 1070 names the group
    // code of a style variable and the 1040 after it gives the value. Here code 40, the overall
    // scale, is 2.0 for this dimension only. The order of the items carries the meaning and must
    // survive writing.
    dl->extData() = {DRW_Variant(1001, std::string("ACAD")), DRW_Variant(1000, std::string("DSTYLE")),
                   DRW_Variant(1002, std::string("{")), DRW_Variant(1070, dint32(40)), DRW_Variant(1040, 2.0),
                   DRW_Variant(1002, std::string("}"))};
    k.dimLinear = doc.add(std::move(dl));
    auto da = std::make_unique<DRW_DimAligned>();
    // Slanted on purpose: the points are 500 apart, and (-80, 60) lies 100 off the first at a
    // right angle to them. The text point (70, 260) is the middle (150, 200) moved by the same
    // offset.
    da->setDef1Point(DRW_Coord(0, 0));
    da->setDef2Point(DRW_Coord(300, 400));
    da->setDefPoint(DRW_Coord(-80, 60));
    da->setTextPoint(DRW_Coord(70, 260));
    da->setStyle("JZ_25");
    da->type = 33;
    k.dimAligned = doc.add(std::move(da));
    auto dr = std::make_unique<DRW_DimRadial>();
    dr->setCenterPoint(DRW_Coord(0, 0));
    dr->setDiameterPoint(DRW_Coord(300, 400));
    dr->setTextPoint(DRW_Coord(150, 200));
    k.dimRadial = doc.add(std::move(dr));
    auto dd = std::make_unique<DRW_DimDiametric>();
    dd->setDiameter1Point(DRW_Coord(-100, 0));
    dd->setDiameter2Point(DRW_Coord(100, 0));
    dd->setTextPoint(DRW_Coord(0, 0));
    k.dimDiametric = doc.add(std::move(dd));
    auto dang = std::make_unique<DRW_DimAngular>();
    dang->setFirstLine1(DRW_Coord(0, 0));
    dang->setFirstLine2(DRW_Coord(100, 0));
    dang->setSecondLine1(DRW_Coord(0, 0));
    dang->setSecondLine2(DRW_Coord(0, 100));
    dang->setDimPoint(DRW_Coord(50, 50));
    dang->setTextPoint(DRW_Coord(60, 60));
    k.dimAngular = doc.add(std::move(dang));
    auto d3 = std::make_unique<DRW_DimAngular3p>();
    d3->setVertexPoint(DRW_Coord(0, 0));
    d3->setFirstLine(DRW_Coord(100, 0));
    d3->setSecondLine(DRW_Coord(0, 100));
    d3->setDimPoint(DRW_Coord(70, 70));
    d3->setTextPoint(DRW_Coord(80, 80));
    k.dimAngular3p = doc.add(std::move(d3));
    auto dor = std::make_unique<DRW_DimOrdinate>();
    dor->setOriginPoint(DRW_Coord(0, 0));
    dor->setFirstLine(DRW_Coord(250, 100));
    dor->setSecondLine(DRW_Coord(250, 300));
    dor->setTextPoint(DRW_Coord(250, 320));
    // The bit 64 makes the ordinate dimension measure x; here that is 250 from the origin point.
    dor->type = 64;
    k.dimOrdinate = doc.add(std::move(dor));

    auto leader = std::make_unique<DRW_Leader>();
    leader->vertexlist = {DRW_Coord(0, 0), DRW_Coord(10, 10), DRW_Coord(20, 10)};
    leader->style = "JZ_25";
    k.leader = doc.add(std::move(leader));

    auto image = std::make_unique<DRW_Image>();
    image->basePoint = DRW_Coord(0, 0);
    image->secPoint = DRW_Coord(1, 0);
    image->vVector = DRW_Coord(0, 1);
    image->sizeu = 640;
    image->sizev = 480;
    k.image = doc.add(std::move(image));
    // The record has no path of its own, so the document pairs it with the record's address. That
    // address is the one returned by doc.add above.
    doc.imagePaths.emplace_back(k.image, "sketches/plan.png");

    auto vp = std::make_unique<DRW_Viewport>();
    vp->space = DRW::PaperSpace;
    vp->basePoint = DRW_Coord(100, 100);
    vp->pswidth = 200;
    vp->psheight = 150;
    // Id 1 is by custom the viewport of the paper sheet itself, so a viewport of the drawing
    // begins at 2. View height and paper height are equal, which shows the model at 1:1.
    vp->vpID = 2;
    vp->viewHeight = 150;
    k.viewport = doc.add(std::move(vp));
    return k;
}

}  // namespace

TEST(DxfWriter, EveryKindIsReadBackByEzdxfWithoutRepairs) {
    testsupport::TempDir dir;
    // Both encodings must give the same reading, so the same checks run on each. The document is
    // built anew for each pass, so nothing that writing left in the records reaches the next one.
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        WriterDocument doc;
        EveryKind k = fillEveryKind(doc);
        const auto file = writeFile(doc, dir, binary ? "every.bin.dxf" : "every.dxf", binary);
        const EzdxfView v = readWithEzdxf(file);
        EXPECT_EQ(v.errors, 0) << v.raw;
        EXPECT_EQ(v.fixes, 0) << v.raw;
        EXPECT_TRUE(v.problems.empty()) << v.raw;
        EXPECT_EQ(v.header.at("$ACADVER"), "AC1021");
        EXPECT_EQ(v.header.at("$DWGCODEPAGE"), "ANSI_936");

        EXPECT_EQ(v.at(k.point->handle).type, "POINT");
        expectNumbers(v.at(k.point->handle).fields.at("location"), {7, 8, 9}, "point");
        const auto& line = v.at(k.line->handle);
        EXPECT_EQ(line.type, "LINE");
        expectNumbers(line.fields.at("start"), {1, 2, 0}, "line start");
        expectNumbers(line.fields.at("end"), {3, 4.5, 1.25}, "line end");
        EXPECT_EQ(line.fields.at("layer"), "PC-轴线");
        EXPECT_EQ(line.fields.at("color"), "1");
        EXPECT_EQ(line.fields.at("linetype"), "DOT");
        EXPECT_EQ(line.fields.at("ltscale"), "2.5");
        EXPECT_EQ(line.fields.at("lineweight"), "25");
        expectNumbers(v.at(k.ray->handle).fields.at("unit_vector"), {0, 1, 0}, "ray");
        expectNumbers(v.at(k.xline->handle).fields.at("start"), {2, 2, 0}, "xline");
        const auto& circle = v.at(k.circle->handle);
        expectNumbers(circle.fields.at("center"), {10, 10, 0}, "circle");
        EXPECT_EQ(circle.fields.at("radius"), "3.5");
        EXPECT_EQ(circle.fields.at("color"), "0");
        const auto& arc = v.at(k.arc->handle);
        expectNumbers(arc.fields.at("start_angle"), {30}, "arc start");
        expectNumbers(arc.fields.at("end_angle"), {225}, "arc end");
        const auto& el = v.at(k.ellipse->handle);
        expectNumbers(el.fields.at("major_axis"), {10, 0, 0}, "ellipse axis");
        expectNumbers(el.fields.at("ratio"), {0.5}, "ellipse ratio");
        expectNumbers(v.at(k.trace->handle).fields.at("vtx3"), {14, 4, 0}, "trace");
        expectNumbers(v.at(k.solid->handle).fields.at("vtx2"), {0, 4, 0}, "solid");
        EXPECT_EQ(v.at(k.face->handle).fields.at("invisible"), "5");
        expectNumbers(v.at(k.face->handle).fields.at("vtx3"), {0, 1, 3}, "3dface");

        const auto& lw = v.at(k.lwpoly->handle);
        // Five numbers for each vertex: x, y, start width, end width, bulge.
        expectNumbers(lw.fields.at("points"), {0, 0, 0, 0, 0.5, 10, 0, 1, 2, 0, 10, 10, 0, 0, -0.25}, "lwpolyline");
        EXPECT_EQ(lw.fields.at("flags"), "1");
        // Four numbers for each vertex of the old-style polylines: x, y, z, bulge.
        expectNumbers(v.at(k.poly2d->handle).fields.at("vertices"), {0, 0, 0, 0, 10, 0, 0, 0.5, 10, 10, 0, 0},
                      "polyline");
        expectNumbers(v.at(k.poly3d->handle).fields.at("vertices"), {0, 0, 0, 0, 1, 2, 3, 0}, "3d polyline");
        EXPECT_FALSE(v.at(k.poly2d->handle).fields.at("seqend").empty());
        const auto& sp = v.at(k.spline->handle);
        expectNumbers(sp.fields.at("knots"), {0, 0, 0, 0, 1, 1, 1, 1}, "spline knots");
        expectNumbers(sp.fields.at("controls"), {0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0}, "spline controls");

        const auto& text = v.at(k.text->handle);
        EXPECT_EQ(text.fields.at("text"), "梁KL1 300x600");
        EXPECT_EQ(text.fields.at("style"), "TK_Text");
        expectNumbers(text.fields.at("rotation"), {15}, "text rotation");
        expectNumbers(text.fields.at("width"), {0.8}, "text width");
        const auto& mtext = v.at(k.mtext->handle);
        // The newline of the source text must arrive as "\P", and the "\P" that was there already
        // must not be escaped or doubled.
        std::string expected = "第一行\\P";
        for (int i = 0; i < 40; ++i)
            expected += "钢筋";
        expected += "\\P末行";
        EXPECT_EQ(mtext.fields.at("fulltext"), expected);
        EXPECT_EQ(mtext.fields.at("attachment_point"), "5");
        expectNumbers(mtext.fields.at("width"), {300}, "mtext width");
        expectNumbers(mtext.fields.at("defined_height"), {120}, "mtext height");

        const auto& ins = v.at(k.insert->handle);
        EXPECT_EQ(ins.fields.at("name"), "SYM");
        expectNumbers(ins.fields.at("rotation"), {90}, "insert rotation");
        const std::string attribs = ins.fields.at("attrib");
        EXPECT_NE(attribs.find(",A,12,"), std::string::npos) << attribs;
        EXPECT_NE(attribs.find("49.0,59.0,0.0,51.0,59.0,0.0,1.2"), std::string::npos) << attribs;
        // The handle noted in the insert must be the one of the SEQEND that closes its attributes
        // in the file.
        EXPECT_EQ(ins.fields.at("seqend"), dxfrw_hex(k.insert->seqendH));

        const auto& hatch = v.at(k.hatch->handle);
        const std::string paths = hatch.fields.at("paths");
        // A path reads as kind, loop type, closed flag, vertices as x, y, bulge, and then the
        // handles of its source objects.
        EXPECT_NE(paths.find("poly:7:1:0.0,0.0,0.0;20.0,0.0,0.0;20.0,10.0,0.0:"), std::string::npos) << paths;
        EXPECT_NE(paths.find(":" + dxfrw_hex(k.hatchCircle->handle)), std::string::npos) << paths;
        // The circle as two half circles: (x - r, y) and (x + r, y), each with bulge 1.
        EXPECT_NE(paths.find("poly:7:1:28.0,40.0,1.0;52.0,40.0,1.0:"), std::string::npos) << paths;
        EXPECT_NE(paths.find("edges:1:LineEdge,ArcEdge"), std::string::npos) << paths;
        expectNumbers(hatch.fields.at("seeds"), {2155.909365349993, 1984.874631484907}, "seeds");

        // The element type is spelled out because the pointers are of different classes and a
        // plain braced list would not settle on their common base.
        for (DRW_Dimension* d : std::initializer_list<DRW_Dimension*>{
                 k.dimLinear, k.dimAligned, k.dimRadial, k.dimDiametric, k.dimAngular, k.dimAngular3p, k.dimOrdinate}) {
            const auto& dim = v.at(d->handle);
            EXPECT_EQ(dim.type, "DIMENSION");
            // An empty count means that no geometry block was found and "0" that it is empty; in
            // both cases a viewer would have nothing to draw for the dimension.
            EXPECT_NE(dim.fields.at("geometrycount"), "") << "dimension without geometry block";
            EXPECT_NE(dim.fields.at("geometrycount"), "0");
        }
        const auto& dl = v.at(k.dimLinear->handle);
        EXPECT_EQ(dl.fields.at("dimstyle"), "JZ_25");
        EXPECT_EQ(dl.fields.at("dimtype"), "32");
        expectNumbers(dl.fields.at("defpoint2"), {0, 0, 0}, "dim def1");
        expectNumbers(dl.fields.at("defpoint3"), {1000, 0, 0}, "dim def2");
        EXPECT_NE(dl.fields.at("xdata").find("1070=40,1040=2.0"), std::string::npos) << dl.fields.at("xdata");
        EXPECT_EQ(v.at(k.dimAligned->handle).fields.at("dimtype"), "33");

        expectNumbers(v.at(k.leader->handle).fields.at("vertices"), {0, 0, 0, 10, 10, 0, 20, 10, 0}, "leader");
        EXPECT_EQ(v.at(k.image->handle).fields.at("imagedef"), "sketches/plan.png");
        EXPECT_EQ(v.at(k.viewport->handle).type, "VIEWPORT");
        EXPECT_EQ(v.at(k.blockLine->handle).type, "LINE");

        EXPECT_EQ(v.tables.at("layer|PC-轴线").at("linetype"), "DASHDOT2");
        EXPECT_EQ(v.tables.at("layer|PC-轴线").at("color"), "9");
        EXPECT_EQ(v.tables.at("style|TK_Text").at("font"), "STSONG.TTF");
        EXPECT_EQ(v.tables.count("appid|KVTA"), 1u);
        EXPECT_EQ(v.tables.at("dimstyle|JZ_25").at("dimtxt"), "62.5");
    }
}

// Uses the audit command that comes with ezdxf in place of our checker script, so a mistake in the
// script cannot hide a broken file. Both the exit code and the message are checked.
TEST(DxfWriter, TextFilePassesEzdxfCommandLineAudit) {
    testsupport::TempDir dir;
    WriterDocument doc;
    fillEveryKind(doc);
    const auto file = writeFile(doc, dir, "audit.dxf");
    std::string out;
    const int rc = testsupport::runProgram({testsupport::debianPython(), "-m", "ezdxf", "audit", file.string()}, &out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("No errors found"), std::string::npos) << out;
}

// Geometry blocks take names "*D<n>" that the drawing's own blocks do not hold; with blocks of
// such names already in the drawing, the drawn ones still differ from each other, and every
// dimension points at a block of its own that ezdxf reads without complaint.
TEST(DxfWriter, GeometryBlocksOfDimensionsKeepNamesApartFromTheDrawingsBlocks) {
    testsupport::TempDir dir;
    // Besides plain clashes and gaps in the numbering, the last case has names that only resemble
    // a counted one, "*D03" and "*D4x", and "*D10", which lies within reach of twelve dimensions.
    for (const std::vector<std::string>& taken :
         {std::vector<std::string>{}, {"*D2"}, {"*D3"}, {"*D1", "*D2", "*D5"}, {"*D03", "*D4x", "*D10"}}) {
        std::string what;
        for (const auto& t : taken)
            what += t + " ";
        SCOPED_TRACE("blocks of the drawing: " + what);
        WriterDocument doc;
        doc.header.addStr("$ACADVER", "AC1021", 1);
        DRW_Dimstyle standard;
        standard.name = "Standard";
        doc.dimStyles = {standard};
        for (const auto& name : taken) {
            doc.addBlock(name);
            // A short line, so that the block has content of its own.
            auto mark = std::make_unique<DRW_Line>();
            mark->secPoint = DRW_Coord(1, 1, 0);
            doc.add(std::move(mark), true);
        }
        std::vector<DRW_Dimension*> dims;
        // Twelve dimensions take the numbering past one digit. They lie 1000 apart and otherwise
        // look the same, so only the block names can tell their geometry apart.
        for (int i = 0; i < 12; ++i) {
            auto d = std::make_unique<DRW_DimAligned>();
            d->setDef1Point(DRW_Coord(0, 1000.0 * i));
            d->setDef2Point(DRW_Coord(3000, 1000.0 * i));
            d->setDefPoint(DRW_Coord(0, 1000.0 * i + 400));
            d->setTextPoint(DRW_Coord(1500, 1000.0 * i + 400));
            dims.push_back(doc.add(std::move(d)));
        }
        const auto file = writeFile(doc, dir, "named.dxf");
        const EzdxfView v = readWithEzdxf(file);
        EXPECT_EQ(v.errors, 0) << v.raw;
        EXPECT_EQ(v.fixes, 0) << v.raw;

        // Every BLOCK of the file by name, read from its text.
        std::ifstream in(file);
        // The text is searched directly because a view keyed by name would fold two blocks of one
        // name into a single entry and hide the very clash looked for.
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) {
            // Group codes may be padded with blanks and lines may end in a carriage return; both
            // are removed so that "  0" compares equal to "0".
            while (!l.empty() && (l.back() == '\r' || l.back() == ' '))
                l.pop_back();
            size_t b = 0;
            while (b < l.size() && l[b] == ' ')
                ++b;
            lines.push_back(l.substr(b));
        }
        std::map<std::string, int> blockNames;
        // A DXF text file is pairs of lines, code then value. Stepping by two keeps i on the
        // codes, so a value that happens to be "0" is not taken for the start of a record.
        for (size_t i = 0; i + 1 < lines.size(); i += 2) {
            if (lines[i] == "0" && lines[i + 1] == "BLOCK") {
                // Looks through the BLOCK record only, up to the next code 0, for code 2, which
                // holds the name. Code 2 elsewhere in the file means other things.
                for (size_t j = i + 2; j + 1 < lines.size() && lines[j] != "0"; j += 2)
                    if (lines[j] == "2")
                        ++blockNames[lines[j + 1]];
            }
        }
        for (const auto& [name, count] : blockNames)
            EXPECT_EQ(count, 1) << "two blocks named " << name;
        for (const auto& name : taken)
            EXPECT_EQ(blockNames.count(name), 1u) << name;
        std::set<std::string> geometry;
        for (DRW_Dimension* d : dims) {
            const auto& dim = v.at(d->handle);
            // Looked up with a count first, so a dimension without the field is reported by the
            // check below and the remaining ones are still examined.
            const std::string name = dim.fields.count("geometry") ? dim.fields.at("geometry") : std::string();
            EXPECT_FALSE(name.empty());
            EXPECT_EQ(std::count(taken.begin(), taken.end(), name), 0) << name << " is a block of the drawing";
            // insert() reports false when an earlier dimension already had this name, which would
            // mean that two share one drawing.
            EXPECT_TRUE(geometry.insert(name).second) << name << " drawn twice";
            EXPECT_NE(dim.fields.at("geometrycount"), "0");
        }
    }
}
