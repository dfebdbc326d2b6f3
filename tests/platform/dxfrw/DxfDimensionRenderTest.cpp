// The geometry blocks the writer draws for dimensions, against ezdxf's own Dimension.render() of
// the same dimensions read from our file: the lines, arcs and text positions agree within 0.01
// drawing units. Linear, rotated and aligned dimensions (the kinds the program writes) and the
// angular one; ezdxf lays radial and ordinate texts out by its own font metrics, which no other
// program shares, so those kinds are only checked for having their block (DxfWriterTest).
#include <gtest/gtest.h>

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "TestSupport.h"
#include "WriterDocument.h"
#include "dxfrw/dxfRW.h"

using dxfwritetest::WriterDocument;

namespace {

constexpr double kTolerance = 0.01;

struct Picture {
    struct Line {
        double x1, y1, x2, y2;
    };
    struct Text {
        double x, y;
        std::string text;
    };
    struct Arc {
        double x, y, radius, start, end;  // degrees
    };
    std::vector<Line> lines;
    std::vector<Arc> arcs;
    std::vector<Text> texts;
    std::vector<std::string> others;
};

struct Rendered {
    int dimtype = -1;
    Picture ours;
    Picture ezdxf;
};

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == sep)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

double parsedNum(const std::string& s) {
    double d = 0;
    std::from_chars(s.data(), s.data() + s.size(), d);
    return d;
}

std::pair<double, double> xy(const std::string& s) {
    const auto p = split(s, ',');
    return {parsedNum(p[0]), parsedNum(p.size() > 1 ? p[1] : "0")};
}

std::map<std::string, Rendered> renderWithEzdxf(const std::filesystem::path& file, std::string* raw) {
    const std::string script = (testsupport::dataDir() / "dxfwrite" / "ezdxf_dimrender.py").string();
    const int rc = testsupport::runProgram({testsupport::debianPython(), script, file.string()}, raw);
    EXPECT_EQ(rc, 0) << *raw;
    std::map<std::string, Rendered> out;
    std::istringstream in(*raw);
    std::string line;
    while (std::getline(in, line)) {
        const auto f = split(line, '|');
        if (f.size() < 3)
            continue;
        Rendered& r = out[f[1]];
        if (f[0] == "dim") {
            r.dimtype = std::atoi(f[2].c_str());
            continue;
        }
        Picture& p = f[0] == "ours" ? r.ours : r.ezdxf;
        if (f[2] == "LINE" && f.size() >= 5) {
            const auto a = xy(f[3]);
            const auto b = xy(f[4]);
            p.lines.push_back({a.first, a.second, b.first, b.second});
        } else if (f[2] == "ARC" && f.size() >= 7) {
            const auto c = xy(f[3]);
            p.arcs.push_back({c.first, c.second, parsedNum(f[4]), parsedNum(f[5]), parsedNum(f[6])});
        } else if (f[2] == "TEXT" && f.size() >= 5) {
            const auto a = xy(f[3]);
            p.texts.push_back({a.first, a.second, f[4]});
        } else {
            p.others.push_back(f[2]);
        }
    }
    return out;
}

std::string hexHandle(duint32 handle) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, handle, 16);
    std::string h(buf, r.ptr);
    for (char& c : h)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return h;
}

bool near(double a, double b) { return std::fabs(a - b) <= kTolerance; }

bool sameLine(const Picture::Line& a, const Picture::Line& b) {
    return (near(a.x1, b.x1) && near(a.y1, b.y1) && near(a.x2, b.x2) && near(a.y2, b.y2)) ||
           (near(a.x1, b.x2) && near(a.y1, b.y2) && near(a.x2, b.x1) && near(a.y2, b.y1));
}

std::string describe(const Picture& p) {
    std::ostringstream s;
    for (const auto& l : p.lines)
        s << "  LINE " << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2 << "\n";
    for (const auto& a : p.arcs)
        s << "  ARC " << a.x << "," << a.y << " r " << a.radius << " " << a.start << ".." << a.end << "\n";
    for (const auto& t : p.texts)
        s << "  TEXT " << t.x << "," << t.y << " \"" << t.text << "\"\n";
    for (const auto& o : p.others)
        s << "  " << o << "\n";
    return s.str();
}

// The program's dimension style: architectural ticks drawn as lines, text above the line.
DRW_Dimstyle tickStyle() {
    DRW_Dimstyle s;
    s.name = "TICKS";
    s.dimasz = 25.0;
    s.dimtsz = 25.0;
    s.dimexo = 62.5;
    s.dimexe = 25.0;
    s.dimdle = 25.0;
    s.dimtxt = 62.5;
    s.dimgap = 25.0;
    s.dimtad = 1;
    s.dimdec = 0;
    return s;
}

// Closed filled arrows, text centred in the line.
DRW_Dimstyle arrowStyle() {
    DRW_Dimstyle s;
    s.name = "ARROWS";
    s.dimasz = 2.5;
    s.dimexo = 0.625;
    s.dimexe = 1.25;
    s.dimtxt = 2.5;
    s.dimgap = 0.625;
    s.dimtad = 1;
    s.dimdec = 2;
    return s;
}

// The program's own style: the architectural tick is a block of the drawing.
DRW_Dimstyle blockTickStyle() {
    DRW_Dimstyle s = tickStyle();
    s.name = "JZ_25";
    s.dimtsz = 0.0;
    s.dimblk = "_ArchTick";
    // ezdxf does not take a tick of the drawing's own for one (its line would not pass the
    // ticks); without the extension both draw the same.
    s.dimdle = 0.0;
    return s;
}

TEST(DxfDimensionRender, GeometryBlocksAgreeWithEzdxfRender) {
    testsupport::TempDir dir;
    WriterDocument doc;
    doc.header.addStr("$ACADVER", "AC1021", 1);
    doc.header.addStr("$DWGCODEPAGE", "ANSI_936", 3);
    DRW_Dimstyle standard;
    standard.name = "Standard";
    doc.dimStyles = {standard, tickStyle(), arrowStyle(), blockTickStyle()};
    auto& tick = doc.addBlock("_ArchTick");
    tick.record.color = 0;
    auto stroke = std::make_unique<DRW_LWPolyline>();
    stroke->width = 0.15;
    stroke->addVertex(DRW_Vertex2D(-0.5, -0.5));
    stroke->addVertex(DRW_Vertex2D(0.5, 0.5));
    doc.add(std::move(stroke), true);

    std::vector<std::pair<DRW_Dimension*, std::string>> dims;
    // Texts the user placed: ezdxf's render ignores the flag that says so, and draws the text
    // where it would go by default; ours must stay where the user put it.
    std::vector<DRW_Dimension*> userPlaced;
    std::vector<DRW_Dimension*> tooShort;
    for (const char* style : {"TICKS", "ARROWS", "JZ_25"}) {
        const double k = std::string(style) == "ARROWS" ? 0.05 : 1.0;
        auto lin = std::make_unique<DRW_DimLinear>();
        lin->setDef1Point(DRW_Coord(0, 0));
        lin->setDef2Point(DRW_Coord(3000 * k, 0));
        lin->setDefPoint(DRW_Coord(0, 600 * k));
        lin->setTextPoint(DRW_Coord(1500 * k, 600 * k));
        lin->setStyle(style);
        dims.emplace_back(lin.get(), std::string(style) + " horizontal");
        doc.add(std::move(lin));
        auto rot = std::make_unique<DRW_DimLinear>();
        rot->setDef1Point(DRW_Coord(300 * k, 1000 * k));
        rot->setDef2Point(DRW_Coord(2000 * k, 1800 * k));
        rot->setDefPoint(DRW_Coord(0, 2000 * k));
        rot->setTextPoint(DRW_Coord(0, 2000 * k));
        rot->setAngle(90);
        rot->setStyle(style);
        dims.emplace_back(rot.get(), std::string(style) + " vertical");
        doc.add(std::move(rot));
        auto al = std::make_unique<DRW_DimAligned>();
        al->setDef1Point(DRW_Coord(5000 * k, 0));
        al->setDef2Point(DRW_Coord(8000 * k, 4000 * k));
        al->setDefPoint(DRW_Coord(5000 * k - 480 * k, 360 * k));
        al->setTextPoint(DRW_Coord(6500 * k, 2000 * k));
        al->setStyle(style);
        dims.emplace_back(al.get(), std::string(style) + " aligned");
        doc.add(std::move(al));
        auto a3 = std::make_unique<DRW_DimAngular3p>();
        a3->setVertexPoint(DRW_Coord(0, 5000 * k));
        a3->setFirstLine(DRW_Coord(1000 * k, 5000 * k));
        a3->setSecondLine(DRW_Coord(0, 6000 * k));
        a3->setDimPoint(DRW_Coord(1400 * k, 6400 * k));
        a3->setTextPoint(DRW_Coord(1400 * k, 6400 * k));
        a3->setStyle(style);
        dims.emplace_back(a3.get(), std::string(style) + " angular by three points");
        doc.add(std::move(a3));
        auto turned = std::make_unique<DRW_DimLinear>();
        turned->setDef1Point(DRW_Coord(0, 8000 * k));
        turned->setDef2Point(DRW_Coord(2500 * k, 9000 * k));
        turned->setDefPoint(DRW_Coord(-400 * k, 9500 * k));
        turned->setTextPoint(DRW_Coord(0, 0));
        turned->setAngle(30);
        turned->setStyle(style);
        dims.emplace_back(turned.get(), std::string(style) + " rotated by 30 degrees");
        doc.add(std::move(turned));
        auto placed = std::make_unique<DRW_DimAligned>();
        placed->setDef1Point(DRW_Coord(0, 12000 * k));
        placed->setDef2Point(DRW_Coord(-3000 * k, 12000 * k));
        placed->setDefPoint(DRW_Coord(0, 12500 * k));
        placed->setTextPoint(DRW_Coord(-1000 * k, 12800 * k));
        placed->type = 128;
        placed->setStyle(style);
        userPlaced.push_back(placed.get());
        doc.add(std::move(placed));
        auto shortOne = std::make_unique<DRW_DimLinear>();
        shortOne->setDef1Point(DRW_Coord(0, 15000 * k));
        shortOne->setDef2Point(DRW_Coord(std::string(style) == "ARROWS" ? 4.0 : 40.0, 15000 * k));
        shortOne->setDefPoint(DRW_Coord(0, 15400 * k));
        shortOne->setStyle(style);
        tooShort.push_back(shortOne.get());
        doc.add(std::move(shortOne));
    }
    const auto path = dir.path() / "dims.dxf";
    dxfRW w(path.string().c_str());
    doc.writer = &w;
    ASSERT_TRUE(w.write(&doc, DRW::AC1021, false)) << w.lastError();
    doc.writer = nullptr;
    if (const char* keep = std::getenv("DXFW_KEEP"))
        std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);

    std::string raw;
    const auto rendered = renderWithEzdxf(path, &raw);
    for (const auto& [dim, what] : dims) {
        SCOPED_TRACE(what);
        const std::string h = hexHandle(dim->handle);
        ASSERT_TRUE(rendered.count(h)) << raw;
        const Rendered& d = rendered.at(h);
        const std::string both = "ours:\n" + describe(d.ours) + "ezdxf:\n" + describe(d.ezdxf);
        ASSERT_FALSE(d.ezdxf.lines.empty()) << both;
        EXPECT_EQ(d.ours.lines.size(), d.ezdxf.lines.size()) << both;
        for (const auto& l : d.ezdxf.lines) {
            bool found = false;
            for (const auto& o : d.ours.lines)
                found = found || sameLine(l, o);
            EXPECT_TRUE(found) << "ezdxf's line " << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2
                               << " is not in our block\n" << both;
        }
        // Arcs of angular dimensions: ezdxf leaves out what it takes to lie under the text, by
        // text extents of its own; where it drew the arc, ours is the same.
        if (!d.ezdxf.arcs.empty()) {
            ASSERT_EQ(d.ours.arcs.size(), d.ezdxf.arcs.size()) << both;
            for (size_t i = 0; i < d.ours.arcs.size(); ++i) {
                const auto& a = d.ours.arcs[i];
                const auto& b = d.ezdxf.arcs[i];
                // Angles in degrees: 0.01 drawing units along the arc.
                const double angleTolerance = kTolerance / std::max(a.radius, 1e-9) * 57.29577951308232;
                EXPECT_TRUE(near(a.x, b.x) && near(a.y, b.y) && near(a.radius, b.radius) &&
                            std::fabs(a.start - b.start) <= angleTolerance &&
                            std::fabs(a.end - b.end) <= angleTolerance)
                    << both;
            }
        }
        ASSERT_EQ(d.ours.texts.size(), 1u) << both;
        ASSERT_EQ(d.ezdxf.texts.size(), 1u) << both;
        EXPECT_EQ(d.ours.texts[0].text, d.ezdxf.texts[0].text) << both;
        EXPECT_TRUE(near(d.ours.texts[0].x, d.ezdxf.texts[0].x) && near(d.ours.texts[0].y, d.ezdxf.texts[0].y)) << both;
    }
    // Too short for the arrows: they go outside, pointing in. ezdxf also moves the text out of
    // the way, by text extents of its own, so only the lines are compared.
    for (DRW_Dimension* dim : tooShort) {
        const Rendered& d = rendered.at(hexHandle(dim->handle));
        const std::string both = "ours:\n" + describe(d.ours) + "ezdxf:\n" + describe(d.ezdxf);
        ASSERT_FALSE(d.ezdxf.lines.empty()) << both;
        EXPECT_EQ(d.ours.lines.size(), d.ezdxf.lines.size()) << both;
        for (const auto& l : d.ezdxf.lines) {
            bool found = false;
            for (const auto& o : d.ours.lines)
                found = found || sameLine(l, o);
            EXPECT_TRUE(found) << "ezdxf's line " << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2
                               << " is not in our block\n" << both;
        }
    }
    for (DRW_Dimension* dim : userPlaced) {
        const Rendered& d = rendered.at(hexHandle(dim->handle));
        ASSERT_EQ(d.ours.texts.size(), 1u) << describe(d.ours);
        EXPECT_TRUE(near(d.ours.texts[0].x, dim->textPoint.x) && near(d.ours.texts[0].y, dim->textPoint.y))
            << describe(d.ours);
        EXPECT_EQ(d.ours.lines.size(), d.ezdxf.lines.size()) << describe(d.ours) << describe(d.ezdxf);
    }
}

}  // namespace
