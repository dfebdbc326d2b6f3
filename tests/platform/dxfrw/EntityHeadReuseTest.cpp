// An entity's groups after its owner (AcDbEntity, space, layer, line type, line-type scale,
// visibility, colours, transparency, weight) are copied from the entity before when it has the
// same: random drawings in runs of entities that share those, each run ending on a change of one
// of them, written as text (UTF-8 and a code page) and binary, in one piece and with blocks
// formatted apart, give the bytes and the count of non-finite values of the writer that formats
// them for every entity. Files of several megabytes, so that the writer's buffer is handed on in
// the middle of such groups.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "WriterDocument.h"
#include "dxfrw/dxfRW.h"

using dxfwritetest::WriterDocument;

namespace headreuse {

// What the groups after an entity's owner are made of.
struct Head {
    std::string layer = "PC-板";
    std::string lineType = "BYLAYER";
    std::string colorName;
    double ltypeScale = 1.0;
    int color = 256;
    int color24 = -1;
    int transparency = -1;
    DRW_LW_Conv::lineWidth weight = DRW_LW_Conv::widthByLayer;
    bool paper = false;
    bool visible = true;
};

class Maker {
public:
    // changeEvery: one entity in about that many starts a new run.
    Maker(unsigned seed, int changeEvery) : rng_(seed), changeEvery_(changeEvery) {}

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    double coord() { return double(float(std::uniform_real_distribution<double>(0, 40000)(rng_))); }
    DRW_Coord point() { return DRW_Coord(coord(), coord(), 0); }

    // The head after a change of one of its parts.
    void change(Head& h) {
        static const char* const layers[] = {"0", "PC-板", "PC-text", "PC-轴线", "", "bad\xff\nname"};
        static const char* const lineTypes[] = {"BYLAYER", "", "DOT", "BYBLOCK"};
        switch (pick(10)) {
        case 0: h.layer = layers[pick(6)]; break;
        case 1: h.lineType = lineTypes[pick(4)]; break;
        case 2: h.colorName = pick(2) ? "" : "红色"; break;
        case 3: {
            const double scales[] = {1.0, 0.5, 2.0, -0.0, std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity()};
            h.ltypeScale = scales[pick(6)];
            break;
        }
        case 4: h.color = pick(260) - 1; break;
        case 5: h.color24 = pick(2) ? -1 : pick(1 << 24); break;
        case 6: h.transparency = pick(2) ? -1 : pick(256); break;
        case 7: h.weight = static_cast<DRW_LW_Conv::lineWidth>(pick(26)); break;
        case 8: h.paper = !h.paper; break;
        default: h.visible = !h.visible; break;
        }
    }

    void apply(const Head& h, DRW_Entity& e, bool inBlock) {
        e.layer = h.layer;
        e.lineType = h.lineType;
        e.setColorName(h.colorName);
        e.setLtypeScale(h.ltypeScale);
        e.color = h.color;
        e.setColor24(h.color24);
        e.setTransparency(h.transparency);
        e.lWeight = h.weight;
        e.space = h.paper && !inBlock ? DRW::PaperSpace : DRW::ModelSpace;
        e.visible = h.visible;
    }

    std::unique_ptr<DRW_Entity> entity() {
        switch (pick(6)) {
        case 0: {
            auto c = std::make_unique<DRW_Circle>();
            c->basePoint = point();
            c->radious = 1 + pick(500);
            return c;
        }
        case 1: {
            auto lw = std::make_unique<DRW_LWPolyline>();
            for (int i = 0, n = 2 + pick(4); i < n; ++i)
                lw->addVertex(DRW_Vertex2D(coord(), coord(), 0.0));
            return lw;
        }
        case 2: {
            // Its vertices take the polyline's layer and write their own groups.
            auto p = std::make_unique<DRW_Polyline>();
            for (int i = 0, n = 2 + pick(3); i < n; ++i)
                p->addVertex(DRW_Vertex(coord(), coord(), 0.0, 0));
            return p;
        }
        case 3: {
            auto t = std::make_unique<DRW_Text>();
            t->text = "A" + std::to_string(pick(1000));
            t->basePoint = point();
            t->height = 250;
            return t;
        }
        default: {
            auto l = std::make_unique<DRW_Line>();
            l->basePoint = point();
            l->secPoint = point();
            return l;
        }
        }
    }

    // n entities in runs of a shared head.
    void fill(WriterDocument& doc, int n, bool inBlock) {
        for (int i = 0; i < n; ++i) {
            if (pick(changeEvery_) == 0)
                change(head_);
            auto e = entity();
            apply(head_, *e, inBlock);
            doc.add(std::move(e), inBlock);
        }
    }

    // n entities each of one of `heads` picked at random (as a drawing mixes its layers and kinds),
    // every one of them changed now and then.
    void fillMixed(WriterDocument& doc, int n, bool inBlock, std::vector<Head>& heads) {
        for (int i = 0; i < n; ++i) {
            Head& h = heads[size_t(pick(int(heads.size())))];
            if (pick(changeEvery_ * 8) == 0)
                change(h);
            auto e = entity();
            apply(h, *e, inBlock);
            doc.add(std::move(e), inBlock);
        }
    }

    // `count` heads, each its own: a layer of its own, a few of them changed further.
    std::vector<Head> distinctHeads(int count) {
        std::vector<Head> heads(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            heads[size_t(i)].layer = "PC-层" + std::to_string(i);
            if (pick(3) == 0)
                change(heads[size_t(i)]);
        }
        return heads;
    }

private:
    std::mt19937 rng_;
    const int changeEvery_;
    Head head_;
};

void tables(WriterDocument& doc, DRW::Version version) {
    doc.header.addStr("$ACADVER", version >= DRW::AC1021 ? "AC1021" : "AC1015", 1);
    doc.header.addStr("$DWGCODEPAGE", "ANSI_936", 3);
    for (const char* name : {"0", "PC-板", "PC-text", "PC-轴线"}) {
        DRW_Layer l;
        l.name = name;
        doc.layers.push_back(l);
    }
    DRW_LType dot;
    dot.name = "DOT";
    dot.desc = "Dot";
    dot.path = {0.0, -12.5};
    doc.lineTypes = {dot};
}

struct Written {
    std::string bytes;
    int nonFinite = 0;
};

// mixedHeads: 0 for entities in runs of a shared head, else each entity of one of that many
// heads picked at random.
Written write(unsigned seed, int perBlock, bool reuse, bool binary, DRW::Version version, int workers,
              int mixedHeads = 0, bool openingInOneCall = true) {
    testsupport::TempDir dir;
    WriterDocument doc;
    tables(doc, version);
    // The large files change often, so that many copies are taken where the buffer is handed on.
    Maker make(seed, perBlock > 1000 ? 2 : 12);
    std::vector<Head> heads = make.distinctHeads(mixedHeads);
    const auto fill = [&](int n, bool inBlock) {
        if (mixedHeads > 0)
            make.fillMixed(doc, n, inBlock, heads);
        else
            make.fill(doc, n, inBlock);
    };
    for (int b = 0; b < 12; ++b) {
        doc.addBlock("S" + std::to_string(b), DRW_Coord(b * 100.0, 0, 0));
        fill(perBlock, true);
    }
    fill(perBlock * 2, false);
    const auto path = dir.path() / "d.dxf";
    dxfRW w(path.string().c_str());
    w.setEntityHeadReuse(reuse);
    w.setEntityOpeningInOneCall(openingInOneCall);
    w.setBlockWorkers(workers);
    doc.writer = &w;
    EXPECT_TRUE(w.write(&doc, version, binary)) << w.lastError();
    doc.writer = nullptr;
    return {testsupport::readFileBytes(path), w.nonFiniteValues()};
}

}  // namespace headreuse

TEST(DxfEntityHeadReuse, CopiedGroupsGiveTheBytesOfGroupsFormattedForEveryEntity) {
    struct Case {
        bool binary;
        DRW::Version version;
        int workers;
    };
    const Case cases[] = {{false, DRW::AC1021, 1}, {false, DRW::AC1015, 1}, {true, DRW::AC1021, 1},
                          {false, DRW::AC1021, 4}, {false, DRW::AC1032, 3}};
    for (unsigned seed = 1; seed <= 10; ++seed) {
        const Case& c = cases[seed % 5];
        // Every few seeds a file past several of the writer's 1 MiB buffers.
        const int perBlock = seed % 3 == 0 ? 2500 : 60 + int(seed * 13 % 90);
        SCOPED_TRACE("seed " + std::to_string(seed) + (c.binary ? " binary" : " text") + " workers " +
                     std::to_string(c.workers));
        const auto formatted = headreuse::write(seed, perBlock, false, c.binary, c.version, c.workers);
        const auto reused = headreuse::write(seed, perBlock, true, c.binary, c.version, c.workers);
        ASSERT_GT(formatted.bytes.size(), 10000u);
        EXPECT_TRUE(formatted.bytes == reused.bytes);
        EXPECT_EQ(formatted.nonFinite, reused.nonFinite);
    }
}

// Entities of a few heads mixed at random, as a drawing mixes its layers and kinds: fewer heads
// than the writer keeps, as many, and more (so that kept heads are replaced while others are
// copied), each written as the writer that formats every entity's groups writes it.
TEST(DxfEntityHeadReuse, MixedHeadsGiveTheBytesOfGroupsFormattedForEveryEntity) {
    struct Case {
        int heads;
        bool binary;
        int workers;
    };
    const Case cases[] = {{2, false, 1}, {5, false, 1}, {7, true, 1}, {8, false, 4},
                          {9, false, 1}, {12, true, 1}, {16, false, 3}};
    unsigned seed = 40;
    for (const Case& c : cases) {
        ++seed;
        SCOPED_TRACE(std::to_string(c.heads) + " heads" + (c.binary ? " binary" : " text") + " workers " +
                     std::to_string(c.workers));
        const auto formatted = headreuse::write(seed, 300, false, c.binary, DRW::AC1021, c.workers, c.heads);
        const auto reused = headreuse::write(seed, 300, true, c.binary, DRW::AC1021, c.workers, c.heads);
        ASSERT_GT(formatted.bytes.size(), 10000u);
        EXPECT_TRUE(formatted.bytes == reused.bytes);
        EXPECT_EQ(formatted.nonFinite, reused.nonFinite);
    }
}

// An entity's or block's kind, handle and owner written in one call: random drawings (handles of
// one to five digits, paper space, polylines' vertices, blocks, files past several of the writer's
// buffers), as text and binary, in one piece and with blocks formatted apart, give the bytes of
// the three calls.
TEST(DxfEntityOpening, OneCallGivesTheBytesOfTheKindHandleAndOwnerWrittenApart) {
    struct Case {
        bool binary;
        bool reuse;
        int workers;
        int perBlock;
    };
    const Case cases[] = {{false, true, 1, 80},   {false, false, 1, 3000}, {true, true, 1, 200},
                          {false, true, 4, 3000}, {false, true, 3, 150},   {true, false, 1, 40}};
    unsigned seed = 70;
    for (const Case& c : cases) {
        ++seed;
        SCOPED_TRACE("seed " + std::to_string(seed) + (c.binary ? " binary" : " text") + " workers " +
                     std::to_string(c.workers));
        const auto apart = headreuse::write(seed, c.perBlock, c.reuse, c.binary, DRW::AC1021, c.workers, 0, false);
        const auto once = headreuse::write(seed, c.perBlock, c.reuse, c.binary, DRW::AC1021, c.workers, 0, true);
        ASSERT_GT(apart.bytes.size(), 10000u);
        EXPECT_TRUE(apart.bytes == once.bytes);
    }
}
