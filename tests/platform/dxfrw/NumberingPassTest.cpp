// The numbering pass gives the one-record entities (inserts without attributes among them, which
// also note their block's record) their handles without running their writers: random drawings
// of every kind the writer writes, in model space, paper space and blocks, give the same bytes and
// the same handles as when every entity goes through its writer in that pass.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <vector>

#include "TestSupport.h"
#include "WriterDocument.h"
#include "dxfrw/dxfRW.h"

using dxfwritetest::WriterDocument;

namespace numberingpass {

// Builds random entities from a seed. Every draw comes from the one generator, so two Makers with
// the same seed and the same calls give the same drawing. A draw added, dropped or moved shifts
// everything drawn after it.
class Maker {
public:
    explicit Maker(unsigned seed) : rng_(seed) {}

    // Mixes four kinds of number: whole ones from -1000 to 1000, eighths from -5000 to 5000 (exact
    // in binary), reals up to a million either way, and reals between -1 and 1.
    double coord() {
        switch (pick(4)) {
        case 0: return static_cast<double>(pick(2001)) - 1000.0;
        case 1: return (static_cast<double>(pick(80001)) - 40000.0) * 0.125;
        case 2: return std::uniform_real_distribution<double>(-1e6, 1e6)(rng_);
        default: return std::uniform_real_distribution<double>(-1.0, 1.0)(rng_);
        }
    }
    // z is zero when flat is set and otherwise in two cases of three; a flat point skips the
    // pick(3) draw. C++ leaves the order of the three arguments open, so a seed fixes the drawing
    // for one build, not across compilers.
    DRW_Coord point(bool flat = false) { return DRW_Coord(coord(), coord(), flat || pick(3) ? 0.0 : coord()); }
    // Gives 0 to n - 1, so n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int inN) { return pick(inN) == 0; }

    // The fields every entity has, at random.
    void common(DRW_Entity& e) {
        // These names match the layers that tables() defines.
        static const char* const layers[] = {"0", "PC-dim1", "PC-轴线"};
        e.layer = layers[pick(3)];
        // The range is 0 to 257, so it takes in 0 (by block), 256 (by layer) and one number past
        // them. Two entities in three keep the default.
        if (chance(3))
            e.color = pick(258);
        if (chance(4))
            e.lineType = chance(2) ? "DOT" : "BYLAYER";
        if (chance(5))
            e.setLtypeScale(0.5 + pick(4));
        if (chance(6))
            e.visible = false;
        // In DXF extended data, 1001 names the application and leads its group; a string, an
        // integer and a real follow it.
        if (chance(8))
            e.extData() = {DRW_Variant(1001, std::string("KVTA")), DRW_Variant(1000, std::string("note")),
                           DRW_Variant(1070, dint32(pick(100))), DRW_Variant(1040, coord())};
    }

    // Draws kinds until one fits the place. Inserts are turned down in a block because they name
    // SYM or PART, the very blocks being filled, and could make a block contain itself. Rejected
    // tries still use up draws, which repeat with the seed.
    std::unique_ptr<DRW_Entity> entity(bool inBlock) {
        for (;;) {
            // Kinds 0 to 24 have their own case in anyKind() and 25 falls to its default, the
            // viewport. A new kind needs this bound raised too.
            std::unique_ptr<DRW_Entity> e = anyKind(pick(26));
            if (!e)
                continue;
            // Viewports, images and dimensions only in the sheets' own spaces.
            if (inBlock && (e->eType == DRW::VIEWPORT || e->eType == DRW::IMAGE || e->eType == DRW::INSERT))
                continue;
            // Runs only once the kind is accepted, so a rejected try draws no common fields.
            common(*e);
            // Viewports go to paper space without exception, other entities one time in ten.
            if (!inBlock && (e->eType == DRW::VIEWPORT || chance(10)))
                e->space = DRW::PaperSpace;
            return e;
        }
    }

private:
    // Sets only what is particular to the kind; common() adds the rest. Lines and texts hold two
    // numbers each, so they come up twice as often as the others.
    std::unique_ptr<DRW_Entity> anyKind(int kind) {
        switch (kind) {
        case 0: {
            auto p = std::make_unique<DRW_Point>();
            p->basePoint = point();
            return p;
        }
        case 1:
        case 2: {
            auto l = std::make_unique<DRW_Line>();
            l->basePoint = point();
            l->secPoint = point();
            return l;
        }
        case 3: {
            auto r = std::make_unique<DRW_Ray>();
            r->basePoint = point();
            r->secPoint = point();
            return r;
        }
        case 4: {
            auto x = std::make_unique<DRW_Xline>();
            x->basePoint = point();
            x->secPoint = point();
            return x;
        }
        case 5: {
            auto c = std::make_unique<DRW_Circle>();
            c->basePoint = point();
            c->radious = std::fabs(coord()) + 1;
            return c;
        }
        case 6: {
            auto a = std::make_unique<DRW_Arc>();
            a->basePoint = point();
            a->radious = std::fabs(coord()) + 1;
            a->staangle = coord();
            a->endangle = coord();
            a->isccw = !chance(3);
            return a;
        }
        case 7: {
            auto el = std::make_unique<DRW_Ellipse>();
            el->basePoint = point();
            el->secPoint = DRW_Coord(coord() + 2000, coord(), 0);
            // One ellipse in three gets a ratio above 1, where the axis given as the major one is
            // the shorter.
            el->ratio = chance(3) ? 1.5 : 0.5;
            el->staparam = coord();
            el->endparam = coord();
            return el;
        }
        case 8: {
            auto t = std::make_unique<DRW_Trace>();
            t->basePoint = point();
            t->secPoint = point();
            t->thirdPoint = point();
            t->fourPoint = point();
            return t;
        }
        case 9: {
            auto s = std::make_unique<DRW_Solid>();
            s->basePoint = point();
            s->secPoint = point();
            s->thirdPoint = point();
            s->fourPoint = point();
            return s;
        }
        case 10: {
            auto f = std::make_unique<DRW_3Dface>();
            f->basePoint = point();
            f->secPoint = point();
            f->thirdPoint = point();
            f->fourPoint = point();
            // Covers all sixteen combinations of the four edge bits.
            f->invisibleflag = pick(16);
            return f;
        }
        case 11: {
            auto lw = std::make_unique<DRW_LWPolyline>();
            for (int i = 0, n = 2 + pick(5); i < n; ++i)
                lw->addVertex(DRW_Vertex2D(coord(), coord(), chance(3) ? 0.5 : 0.0));
            lw->flags = pick(2);
            return lw;
        }
        case 12: {
            auto p = std::make_unique<DRW_Polyline>();
            // Half the polylines get flag 8, and only those get a random z at their vertices; the
            // others stay at z 0. In DXF each vertex is a record of its own, so the vertex count
            // also moves the handles that follow.
            p->flags = chance(2) ? 8 : pick(2);
            for (int i = 0, n = 2 + pick(4); i < n; ++i)
                p->addVertex(DRW_Vertex(coord(), coord(), p->flags == 8 ? coord() : 0.0, 0));
            return p;
        }
        case 13: {
            auto s = std::make_unique<DRW_Spline>();
            s->degree = 3;
            s->controllist = {point(true), point(true), point(true), point(true)};
            // Four control points of degree 3 need 4 + 3 + 1 = 8 knots.
            s->knotslist = {0, 0, 0, 0, 1, 1, 1, 1};
            s->flags = 8;
            return s;
        }
        case 14:
        case 15: {
            auto t = std::make_unique<DRW_Text>();
            // The second text brings multi-byte characters and a line break into a single-line
            // text entity.
            t->text = chance(2) ? "KL" + std::to_string(pick(10000)) : "梁KL1 300x600\n下一行";
            t->basePoint = point();
            t->secPoint = point();
            t->height = 2.5 + pick(5);
            t->angle = chance(2) ? 0.0 : coord();
            t->alignH = static_cast<DRW_Text::HAlign>(pick(3));
            t->alignV = static_cast<DRW_Text::VAlign>(pick(4));
            t->style = chance(2) ? "Standard" : "TK_Text";
            return t;
        }
        case 16: {
            auto m = std::make_unique<DRW_MText>();
            std::string body = "第一行\n";
            // Up to 199 rounds of two characters add as many as 398, so bodies fall on both sides
            // of the 250 characters at which DXF splits an MTEXT string.
            for (int i = 0, n = pick(200); i < n; ++i)
                body += "钢筋";
            m->text = body;
            m->basePoint = point();
            m->height = 60;
            m->widthscale = 300;
            m->textgen = pick(11);
            m->interlin = 1.0;
            m->style = "Standard";
            return m;
        }
        case 17: {
            auto ins = std::make_unique<DRW_Insert>();
            ins->name = chance(2) ? "SYM" : "PART";
            ins->basePoint = point();
            ins->xscale = ins->yscale = 1 + pick(3);
            ins->angle = coord();
            // Only SYM has an attribute definition, with the tag "A" used here. About half the SYM
            // inserts stay without an attribute, so both one-record inserts and those followed by
            // further records occur.
            if (ins->name == "SYM" && chance(2)) {
                auto a = std::make_shared<DRW_Attrib>();
                a->tag = "A";
                a->text = std::to_string(pick(100));
                a->basePoint = point();
                a->height = 1.2;
                ins->attlist.push_back(a);
            }
            return ins;
        }
        case 18: {
            auto h = std::make_unique<DRW_Hatch>();
            auto loop = std::make_shared<DRW_HatchLoop>(1);
            auto e1 = std::make_shared<DRW_Line>();
            e1->basePoint = point(true);
            e1->secPoint = point(true);
            // The second edge runs back along the first, from its end to its start, so the
            // boundary closes for any two points.
            auto e2 = std::make_shared<DRW_Line>();
            e2->basePoint = e1->secPoint;
            e2->secPoint = e1->basePoint;
            loop->objlist = {e1, e2};
            loop->update();
            h->appendLoop(loop);
            return h;
        }
        case 19: {
            auto d = std::make_unique<DRW_DimLinear>();
            d->setDef1Point(point(true));
            d->setDef2Point(point(true));
            d->setDefPoint(point(true));
            d->setTextPoint(point(true));
            d->setStyle(chance(2) ? "JZ_25" : "Standard");
            d->type = 32;
            return d;
        }
        case 20: {
            auto d = std::make_unique<DRW_DimAligned>();
            d->setDef1Point(point(true));
            d->setDef2Point(point(true));
            d->setDefPoint(point(true));
            d->setTextPoint(point(true));
            d->setStyle("JZ_25");
            d->type = 33;
            return d;
        }
        case 21: {
            auto d = std::make_unique<DRW_DimRadial>();
            d->setCenterPoint(DRW_Coord(0, 0));
            d->setDiameterPoint(point(true));
            d->setTextPoint(point(true));
            return d;
        }
        case 22: {
            // All points are fixed, so this kind uses no draws of its own.
            auto d = std::make_unique<DRW_DimAngular3p>();
            d->setVertexPoint(DRW_Coord(0, 0));
            d->setFirstLine(DRW_Coord(100, 0));
            d->setSecondLine(DRW_Coord(0, 100));
            d->setDimPoint(DRW_Coord(70, 70));
            d->setTextPoint(DRW_Coord(80, 80));
            return d;
        }
        case 23: {
            auto l = std::make_unique<DRW_Leader>();
            l->vertexlist = {point(true), point(true), point(true)};
            l->style = "JZ_25";
            return l;
        }
        case 24: {
            auto im = std::make_unique<DRW_Image>();
            im->basePoint = point(true);
            im->secPoint = DRW_Coord(1, 0);
            im->vVector = DRW_Coord(0, 1);
            im->sizeu = 640;
            im->sizev = 480;
            return im;
        }
        default: {
            auto vp = std::make_unique<DRW_Viewport>();
            vp->basePoint = point(true);
            vp->pswidth = 200;
            vp->psheight = 150;
            // Ids run from 2 to 6 and may repeat within a drawing; DXF keeps 1 for the sheet's own
            // viewport.
            vp->vpID = 2 + pick(5);
            vp->viewHeight = 150;
            return vp;
        }
        }
    }

    std::mt19937 rng_;
};

// Defines the layers, line type, text styles and dimension styles that Maker names. The header
// holds AC1021 in every case, while the version to write is passed to the writer separately.
void tables(WriterDocument& doc) {
    doc.header.addStr("$ACADVER", "AC1021", 1);
    doc.header.addStr("$DWGCODEPAGE", "ANSI_936", 3);
    for (const char* name : {"Standard", "TK_Text"}) {
        DRW_Textstyle s;
        s.name = name;
        s.font = "STSONG.TTF";
        doc.textStyles.push_back(s);
    }
    DRW_LType dot;
    dot.name = "DOT";
    dot.desc = "Dot";
    // A dash of length zero is a dot, and the negative length is the gap after it.
    dot.path = {0.0, -12.5};
    doc.lineTypes = {dot};
    for (const char* name : {"0", "PC-dim1", "PC-轴线"}) {
        DRW_Layer l;
        l.name = name;
        doc.layers.push_back(l);
    }
    DRW_Dimstyle standard;
    standard.name = "Standard";
    DRW_Dimstyle jz = standard;
    jz.name = "JZ_25";
    jz.dimasz = 25.0;
    jz.dimtxt = 62.5;
    doc.dimStyles = {standard, jz};
}

// A drawing of n entities: two blocks (one with an attribute definition) and the rest in model
// and paper space.
void fill(WriterDocument& doc, Maker& make, int n) {
    tables(doc);
    // The reference is used only before the next addBlock(), so it need not outlive a change to
    // the document's blocks.
    auto& sym = doc.addBlock("SYM", DRW_Coord(1, 2, 0));
    auto att = std::make_shared<DRW_Attrib>();
    att->tag = "A";
    att->text = "A";
    att->height = 0.9;
    sym.record.attdefs.push_back(att);
    // Integer division: n = 27 puts 2 entities in each block and 27 outside, 31 in all.
    for (int i = 0; i < n / 10; ++i)
        doc.add(make.entity(true), true);
    doc.addBlock("PART", DRW_Coord(0, 0, 0));
    for (int i = 0; i < n / 10; ++i)
        doc.add(make.entity(true), true);
    for (int i = 0; i < n; ++i) {
        auto e = make.entity(false);
        // The path is tied to the entity by its raw pointer, which has to be taken before the move
        // below gives the entity away.
        if (e->eType == DRW::IMAGE)
            doc.imagePaths.emplace_back(e.get(), "sketches/plan.png");
        doc.add(std::move(e));
    }
}

struct Written {
    std::string bytes;
    std::vector<std::pair<duint32, duint32>> handles;  // each entity's handle and owner
};

// Builds a fresh document on each call, because the handles are read back from its entities and
// must not carry over between the two ways of numbering.
Written write(unsigned seed, int n, bool direct, bool binary, DRW::Version ver) {
    testsupport::TempDir dir;
    WriterDocument doc;
    Maker make(seed);
    fill(doc, make, n);
    const auto path = dir.path() / "d.dxf";
    dxfRW w(path.string().c_str());
    w.setNumberSimpleEntitiesDirectly(direct);
    doc.writer = &w;
    // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(w.write(&doc, ver, binary)) << w.lastError();
    // The document is declared first and so outlives the writer; clearing the pointer keeps it
    // from dangling.
    doc.writer = nullptr;
    Written out;
    // Binary mode keeps line ends untranslated, so the comparison is of the exact bytes.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    out.bytes = all.str();
    doc.forEachEntity([&out](const DRW_Entity& e) { out.handles.emplace_back(e.handle, e.parentHandle); });
    return out;
}

// What the numbering pass alone leaves: the next free handle, the block records' handles, and
// each entity's handle and owner (with, for an insert, its block's record).
struct Numbered {
    // A handle, not the random seed that numbered() takes.
    duint32 seed = 0;
    std::map<std::string, duint32> records;
    std::vector<std::array<duint32, 3>> entities;
    bool operator==(const Numbered&) const = default;
};

// Runs numberHandles() with no write after it, so a difference in numbering shows up apart from
// the file's contents. The version is AC1021 whatever the case under test.
Numbered numbered(unsigned seed, int n, bool direct) {
    WriterDocument doc;
    Maker make(seed);
    fill(doc, make, n);
    dxfRW w("unused.dxf");
    w.setNumberSimpleEntitiesDirectly(direct);
    doc.writer = &w;
    Numbered out;
    out.seed = w.numberHandles(&doc, DRW::AC1021, &out.records);
    doc.writer = nullptr;
    doc.forEachEntity([&out](const DRW_Entity& e) {
        // Only an insert has blockRecH, so the type is checked before the cast; other entities
        // record 0.
        const duint32 record = e.eType == DRW::INSERT ? static_cast<const DRW_Insert&>(e).blockRecH : 0;
        out.entities.push_back({e.handle, e.parentHandle, record});
    });
    return out;
}

}  // namespace numberingpass

TEST(DxfNumberingPass, DirectNumberingGivesTheBytesAndHandlesOfTheWriters) {
    struct Case {
        bool binary;
        DRW::Version version;
    };
    const Case cases[] = {{false, DRW::AC1021}, {true, DRW::AC1021}, {false, DRW::AC1015}, {false, DRW::AC1032}};
    for (unsigned seed = 1; seed <= 24; ++seed) {
        // The 24 seeds use each case six times; seed 1 takes the binary one and seed 4 the first.
        const Case& c = cases[seed % 4];
        // Sizes stay between 20 and 79: seed 1 gives 27, and seed 9 gives 20 + 63 % 60 = 23.
        const int n = 20 + static_cast<int>(seed * 7 % 60);
        SCOPED_TRACE("seed " + std::to_string(seed) + (c.binary ? " binary" : " text"));
        const auto viaWriters = numberingpass::write(seed, n, false, c.binary, c.version);
        const auto direct = numberingpass::write(seed, n, true, c.binary, c.version);
        // Two empty or stunted files would also compare equal, so the size is checked first.
        ASSERT_GT(viaWriters.bytes.size(), 1000u);
        // Compared inside EXPECT_TRUE so that a mismatch does not print both files whole.
        EXPECT_TRUE(viaWriters.bytes == direct.bytes);
        EXPECT_EQ(viaWriters.handles, direct.handles);
        EXPECT_TRUE(numberingpass::numbered(seed, n, false) == numberingpass::numbered(seed, n, true));
    }
}
