// Dimensions drawn in place (from the dimension and one copy of its style, into room made once),
// their records kept from the numbering pass or counted there and drawn again where they are
// written, give the bytes of the first form, which draws each from copies of both and keeps the
// records: random drawings of every dimension kind, with filled, tick and block arrows, styles the
// table lacks, style overrides in the extended data, text overrides and texts at their own place,
// degenerate points, in model space and in blocks, an arrow block whose record comes after some
// dimensions, written as text and binary and with the blocks numbered and formatted on several
// threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "WriterDocument.h"
#include "dxfrw/DxfWriteState.h"
#include "dxfrw/dxfRW.h"

using dxfwritetest::WriterDocument;

namespace dimensionforms {

class DimensionMaker {
public:
    explicit DimensionMaker(unsigned seed) : rng_(seed) {}

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int inN) { return pick(inN) == 0; }
    double coord() {
        switch (pick(5)) {
        case 0: return static_cast<double>(pick(2001)) - 1000.0;
        case 1: return 0.0;  // points that meet: zero lengths and radii
        case 2: return std::uniform_real_distribution<double>(-1e5, 1e5)(rng_);
        default: return std::uniform_real_distribution<double>(-50.0, 50.0)(rng_);
        }
    }
    DRW_Coord point() { return DRW_Coord(coord(), coord(), chance(4) ? coord() : 0.0); }

    DRW_Dimstyle style(const std::string& name) {
        DRW_Dimstyle s;
        s.name = name;
        s.dimasz = chance(5) ? 0.0 : 0.5 + pick(40);
        s.dimtsz = chance(3) ? 0.5 + pick(30) : 0.0;
        s.dimexo = pick(20) * 0.5;
        s.dimexe = pick(20) * 0.5;
        s.dimdle = pick(10) * 1.5;
        s.dimtxt = 1.0 + pick(80);
        s.dimgap = pick(10) * 0.625;
        s.dimtad = pick(2);
        s.dimdec = pick(6);
        s.dimadec = pick(4);
        s.dimzin = pick(16);
        s.dimazin = pick(4);
        s.dimlfac = chance(3) ? 0.5 + pick(4) : 1.0;
        s.dimrnd = chance(4) ? 0.25 * (1 + pick(8)) : 0.0;
        s.dimscale = chance(3) ? 0.0 : 0.5 + pick(50);
        s.dimse1 = chance(4);
        s.dimse2 = chance(4);
        s.dimclrd = pick(8);
        s.dimclre = pick(8);
        s.dimclrt = pick(8);
        if (chance(3))
            s.dimdsep = ',';
        static const char* const posts[] = {"", "", "mm", "<> mm", "L=<>"};
        s.dimpost = posts[pick(5)];
        s.dimapost = posts[pick(5)];
        // Filled arrows, blocks of the drawing (the ticks named in mixed case), a block the
        // drawing lacks.
        static const char* const arrows[] = {"", "", "TICK", "_ArchTick", "_Oblique", "NOSUCH"};
        s.dimblk = arrows[pick(6)];
        static const char* const textStyles[] = {"Standard", "TK_Text", "tk_text", ""};
        s.dimtxsty = textStyles[pick(4)];
        return s;
    }

    std::unique_ptr<DRW_Dimension> dimension() {
        std::unique_ptr<DRW_Dimension> d;
        switch (pick(8)) {
        case 0: d = std::make_unique<DRW_DimLinear>(); break;
        case 1: d = std::make_unique<DRW_DimAligned>(); break;
        case 2: d = std::make_unique<DRW_DimAngular>(); break;
        case 3: d = std::make_unique<DRW_DimAngular3p>(); break;
        case 4: d = std::make_unique<DRW_DimRadial>(); break;
        case 5: d = std::make_unique<DRW_DimDiametric>(); break;
        case 6: d = std::make_unique<DRW_DimOrdinate>(); break;
        default:
            d = std::make_unique<DRW_DimLinear>();
            d->eType = DRW::DIMENSION;  // the kind taken from the type alone
            d->type = pick(7);
            break;
        }
        // A record whose type disagrees with its kind: the writer goes by the kind.
        if (chance(4))
            d->type = pick(7);
        d->type |= (chance(3) ? 64 : 0) | (chance(3) ? 128 : 0) | (chance(5) ? 32 : 0);
        d->defPoint = point();
        d->textPoint = point();
        d->def1 = point();
        d->def2 = point();
        d->circlePoint = point();
        d->arcPoint = point();
        d->angle = chance(2) ? 0.0 : pick(360) - 180.0;
        d->length = pick(10);
        static const char* const styles[] = {"JZ_25", "jz_25", "ARROWS", "Standard", "MISSING", ""};
        d->style = styles[pick(6)];
        static const char* const texts[] = {"", "", "<>", " ", "W=<> mm", "第二行\n<>"};
        d->text = texts[pick(6)];
        static const char* const layers[] = {"0", "PC-dim1"};
        d->layer = layers[pick(2)];
        if (chance(3)) {
            // Style overrides: scale, arrow size, tick size, text height, suppression, colours.
            std::vector<DRW_Variant> ext = {DRW_Variant(1001, std::string("ACAD")),
                                            DRW_Variant(1000, std::string("DSTYLE")),
                                            DRW_Variant(1002, std::string("{"))};
            static const int codes[] = {40, 41, 142, 140, 75, 176, 271, 144};
            for (int i = pick(4); i >= 0; --i) {
                const int code = codes[pick(8)];
                ext.emplace_back(1070, dint32(code));
                if (code == 75 || code == 176 || code == 271)
                    ext.emplace_back(1070, dint32(pick(4)));
                else
                    ext.emplace_back(1040, 0.5 * pick(60));
            }
            ext.emplace_back(1002, std::string("}"));
            d->extData() = ext;
        }
        return d;
    }

private:
    std::mt19937 rng_;
};

void tables(WriterDocument& doc, DimensionMaker& make, bool late) {
    doc.header.addStr("$ACADVER", "AC1021", 1);
    doc.header.addStr("$DWGCODEPAGE", "ANSI_936", 3);
    for (const char* name : {"Standard", "TK_Text"}) {
        DRW_Textstyle s;
        s.name = name;
        s.font = "STSONG.TTF";
        doc.textStyles.push_back(s);
    }
    for (const char* name : {"0", "PC-dim1"}) {
        DRW_Layer l;
        l.name = name;
        doc.layers.push_back(l);
    }
    // Standard drawn as the random style too, or the table's without it.
    doc.dimStyles = {make.style("Standard"), make.style("JZ_25"), make.style("ARROWS")};
    if (make.chance(3))
        doc.dimStyles.erase(doc.dimStyles.begin());
    // The tick block coming late, every style draws with it.
    if (late)
        for (DRW_Dimstyle& s : doc.dimStyles)
            s.dimblk = "TICK";
}

// Hands over no record for the tick block: the writer gives it one when the block comes, so the
// dimensions before it find no arrow block of that name and those after it do.
class LateTickDocument : public WriterDocument {
public:
    void writeBlockRecords() override {
        for (auto& b : blocks)
            if (b.record.name != "TICK")
                writer->writeBlockRecord(b.record.name);
    }
};

// late: the tick block after the first block of dimensions (its record made then).
void fill(WriterDocument& doc, DimensionMaker& make, int blocks, int perBlock, bool late) {
    tables(doc, make, late);
    auto stroke = std::make_shared<DRW_Line>();
    stroke->basePoint = DRW_Coord(-0.5, -0.5, 0);
    stroke->secPoint = DRW_Coord(0.5, 0.5, 0);
    const auto tick = [&doc, &stroke] { doc.addBlock("TICK", DRW_Coord(0, 0, 0)).entities.push_back(stroke); };
    if (!late)
        tick();
    for (const char* name : {"_ArchTick", "_Oblique"})
        doc.addBlock(name, DRW_Coord(0, 0, 0)).entities.push_back(std::make_shared<DRW_Line>(*stroke));
    for (int b = 0; b < blocks; ++b) {
        if (late && b == 1)
            tick();
        doc.addBlock("DIMS" + std::to_string(b), DRW_Coord(b, 0, 0));
        for (int i = 0; i < perBlock; ++i)
            doc.add(make.dimension(), true);
        if (make.chance(2)) {
            auto line = std::make_unique<DRW_Line>();
            line->secPoint = make.point();
            doc.add(std::move(line), true);
        }
    }
    for (int i = 0; i < perBlock * 2; ++i)
        doc.add(make.dimension());
}

struct Form {
    bool inPlace;
    bool inOutput;
    int workers;
};

std::string written(unsigned seed, int blocks, int perBlock, bool binary, bool late, const Form& form) {
    testsupport::TempDir dir;
    LateTickDocument lateTick;
    WriterDocument plain;
    WriterDocument& doc = late ? lateTick : plain;
    DimensionMaker make(seed);
    fill(doc, make, blocks, perBlock, late);
    const auto path = dir.path() / "dims.dxf";
    dxfRW w(path.string().c_str());
    w.setDimensionsDrawnInPlace(form.inPlace);
    w.setDimensionsDrawnInOutput(form.inOutput);
    w.setBlockWorkers(form.workers);
    doc.writer = &w;
    EXPECT_TRUE(w.write(&doc, DRW::AC1021, binary)) << w.lastError();
    doc.writer = nullptr;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace dimensionforms

TEST(DimensionGeometryForms, DrawnInPlaceGivesTheBytesOfTheFirstForm) {
    struct Case {
        unsigned seed;
        int blocks;
        int perBlock;
        bool binary;
        int workers;
        bool late;  // the tick block's record made when the block comes
    };
    const Case cases[] = {{1, 3, 12, false, 1, false}, {2, 8, 6, false, 1, true},  {3, 5, 20, true, 1, false},
                          {4, 40, 5, false, 4, false}, {5, 64, 3, false, 8, true}, {6, 12, 9, true, 3, false},
                          {7, 1, 60, false, 1, false}, {8, 90, 2, false, 6, false}, {9, 4, 40, false, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + " on " + std::to_string(c.workers) + " threads");
        const std::string first = dimensionforms::written(c.seed, c.blocks, c.perBlock, c.binary, c.late, {false, false, 1});
        ASSERT_NE(first.find(c.binary ? "AcDbDimension" : "\nAcDbDimension"), std::string::npos);
        ASSERT_NE(first.find("*D1"), std::string::npos);
        std::vector<dimensionforms::Form> forms = {{true, false, 1}, {true, true, 1}};
        if (c.workers > 1)
            forms.insert(forms.end(), {{true, false, c.workers}, {true, true, c.workers}});
        for (const dimensionforms::Form& f : forms) {
            EXPECT_TRUE(first == dimensionforms::written(c.seed, c.blocks, c.perBlock, c.binary, c.late, f))
                << (f.inOutput ? "drawn again in the output pass" : "kept from the numbering pass") << " on "
                << f.workers << " threads";
        }
    }
}

// The numbering pass counts a dimension's records without making its text: random dimensions of
// every kind and style (text overrides, a text of a single space, prefixes and suffixes, zero
// suppression, rounding, separators), with measurements from nothing to beyond any fixed-point
// buffer (-0, denormals, huge and non-finite points, huge length factors), count as many records
// as the first form (the text made) and as many as the geometry drawn holds.
TEST(DimensionGeometryForms, CountedWithoutTheTextAsWithIt) {
    const double inf = std::numeric_limits<double>::infinity();
    const double edges[] = {-0.0, 0.0, 5e-324, -2.2e-308, 0.5, 1e15, -1e22, 1e70, 1.7e308, -1.7e308,
                            inf, -inf, std::nan("")};
    static const char* const texts[] = {"", " ", "<>", "  ", "x<>", "<><>", "W=<> mm"};
    static const char* const arrows[] = {"", "TICK", "_ArchTick", "_OBLIQUE"};
    size_t dimensions = 0, withoutText = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        dimensionforms::DimensionMaker make(seed);
        std::vector<DRW_Dimstyle> styles;
        for (int i = 0; i < 4; ++i)
            styles.push_back(make.style("S" + std::to_string(i)));
        for (int i = 0; i < 300; ++i) {
            std::unique_ptr<DRW_Dimension> d = make.dimension();
            DRW_Dimstyle& style = styles[size_t(make.pick(4))];
            if (make.chance(3))
                d->text = texts[make.pick(7)];
            if (make.chance(4)) {
                // A point, or the length factor, at an edge of the numbers.
                const double v = edges[make.pick(13)];
                DRW_Coord* points[] = {&d->def1, &d->def2, &d->defPoint, &d->circlePoint, &d->arcPoint};
                (make.chance(2) ? points[make.pick(5)]->x : points[make.pick(5)]->y) = v;
                if (make.chance(3))
                    style.dimlfac = make.chance(2) ? 1e300 : v;
            }
            const std::string arrow = arrows[make.pick(4)];
            const size_t counted = dxfrw::countDimensionGeometry(*d, d->type, style, arrow);
            ASSERT_EQ(counted, dxfrw::countDimensionGeometryFirstForm(*d, d->type, style, arrow))
                << "seed " << seed << " dimension " << i << " type " << d->type << " text '" << d->text << "'";
            std::vector<std::unique_ptr<DRW_Entity>> drawn;
            dxfrw::drawDimensionGeometryInto(*d, d->type, style, arrow, drawn);
            ASSERT_EQ(counted, drawn.size()) << "seed " << seed << " dimension " << i;
            ++dimensions;
            withoutText += d->text == " ";
        }
    }
    EXPECT_GT(withoutText, dimensions / 20);
}

// A measurement of any size is written in full: aligned dimensions from 1e50 up to lengths whose
// square is still a double, with 0 to 8 decimals, have texts of digits and a point that read back
// as the length.
TEST(DimensionGeometryForms, HugeMeasurementsAreWrittenInFull) {
    const double lengths[] = {1e50, 1e56, 3.5e70, 1e120, 1.25e150};
    for (const double length : lengths)
        for (const int decimals : {0, 2, 8}) {
            SCOPED_TRACE("length " + std::to_string(length) + ", " + std::to_string(decimals) + " decimals");
            DRW_DimAligned dim;
            dim.type = 1;
            dim.def1 = DRW_Coord(0, 0, 0);
            dim.def2 = DRW_Coord(length, 0, 0);
            dim.defPoint = DRW_Coord(0, 10, 0);
            DRW_Dimstyle style;
            style.dimdec = decimals;
            style.dimzin = 0;
            style.dimdsep = '.';
            style.dimpost.clear();
            style.dimlfac = 1.0;
            style.dimrnd = 0.0;
            const auto drawn = dxfrw::drawDimensionGeometry(dim, style, "");
            const DRW_MText* text = nullptr;
            for (const auto& e : drawn)
                if (e->eType == DRW::MTEXT)
                    text = static_cast<const DRW_MText*>(e.get());
            ASSERT_NE(text, nullptr);
            const std::string& t = text->text;
            EXPECT_EQ(t.find_first_not_of("0123456789."), std::string::npos) << t;
            EXPECT_EQ(std::strtod(t.c_str(), nullptr), length) << t;
            const size_t point = t.find('.');
            EXPECT_EQ(point == std::string::npos ? 0 : t.size() - point - 1, size_t(decimals)) << t;
        }
}
