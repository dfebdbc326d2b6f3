// An insert takes the block record the insert before it found when it names the same block, the
// kept record dropped where a block or section begins or ends: random drawings of blocks whose
// inserts name a few blocks in runs (names that share their beginnings, long names, names of no
// block, blocks handed over without a record, which get theirs late), some inserts with
// attributes, in one piece and with blocks and entities formatted apart, give the bytes and every
// insert's handle, owner and block record of looking every insert's block up; and the numbering
// pass alone gives the records it gives then. The numbers of the drawing's own "*D<n>" blocks,
// which the dimensions' geometry blocks are named past, found once and kept while no record is
// added: random drawings of dimensions among blocks of such names (some handed over without a
// record, so that records are added between the dimensions) give the bytes of finding them for
// every dimension.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "WriterDocument.h"
#include "dxfrw/dxfRW.h"

namespace keptlookups {

// A drawing that hands its blocks and model-space entities over one at a time too (so that the
// writer may format them apart), and lists the records of only some of its blocks.
class Drawing : public dxfwritetest::WriterDocument {
public:
    std::set<std::string> unlisted;

    void writeBlockRecords() override {
        for (auto& b : blocks)
            if (!unlisted.count(b.record.name))
                writer->writeBlockRecord(b.record.name);
    }
    size_t blockCount() const override { return blocks.size(); }
    BlockShare blockShare(size_t n) const override {
        for (const auto& e : blocks[n].entities)
            if (DRW::isDimensionKind(e->eType))
                return BlockShare::Dimensions;
        return BlockShare::Plain;
    }
    void writeBlockAt(dxfRW& to, size_t n) override {
        dxfwritetest::Block& b = blocks[n];
        to.writeBlock(&b.record);
        for (auto& e : b.entities)
            writeTo(to, e.get());
    }
    size_t entityCount() const override { return modelSpace.size(); }
    BlockShare entityShare(size_t n) const override {
        return DRW::isDimensionKind(modelSpace[n]->eType) ? BlockShare::Dimensions : BlockShare::Plain;
    }
    void writeEntityAt(dxfRW& to, size_t n) override { writeTo(to, modelSpace[n].get()); }

private:
    static void writeTo(dxfRW& to, DRW_Entity* e) {
        if (e->eType == DRW::INSERT)
            to.writeInsert(static_cast<DRW_Insert*>(e));
        else if (DRW::isDimensionKind(e->eType))
            to.writeDimension(static_cast<DRW_Dimension*>(e));
        else
            to.writeLine(static_cast<DRW_Line*>(e));
    }
};

// Block names that differ late, in length only, or past the short-string room; "GONE*" name no
// block of the drawing.
const char* const kNames[] = {"B1", "B10", "B100", "PC-板-预制构件-吊装件-A", "PC-板-预制构件-吊装件-B",
                              "*U7", "GONE", "GONE-预制构件-很长的名字"};
constexpr int kDefined = 6;  // the first six are blocks of the drawing

class Maker {
public:
    explicit Maker(unsigned seed) : rng_(seed) {}
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    double coord() { return double(pick(80001)) * 0.5 - 20000.0; }

    // n entities: lines and runs of inserts of one name (a run's name picked again now and then).
    void fill(Drawing& doc, int n, bool inBlock) {
        for (int i = 0; i < n; ++i) {
            if (pick(3) == 0) {
                auto l = std::make_unique<DRW_Line>();
                l->basePoint = DRW_Coord(coord(), coord(), 0);
                l->secPoint = DRW_Coord(coord(), coord(), 0);
                l->layer = pick(2) ? "0" : "PC-板";
                doc.add(std::move(l), inBlock);
                continue;
            }
            if (pick(4) == 0)
                name_ = kNames[pick(8)];
            auto ins = std::make_unique<DRW_Insert>();
            ins->name = name_;
            ins->basePoint = DRW_Coord(coord(), coord(), 0);
            if (pick(3) == 0)
                ins->angle = pick(7) * 0.5;
            if (pick(8) == 0) {
                auto a = std::make_shared<DRW_Attrib>();
                a->tag = "NO";
                a->text = std::to_string(pick(100));
                a->height = 2.5;
                ins->attlist.push_back(a);
            }
            doc.add(std::move(ins), inBlock);
        }
    }

private:
    std::mt19937 rng_;
    std::string name_ = kNames[0];
};

// The drawing of a seed: the defined blocks in a shuffled order (some without a listed record),
// each of `perBlock` entities, and as many again in model space.
void fill(Drawing& doc, unsigned seed, int perBlock) {
    doc.header.addStr("$ACADVER", "AC1021", 1);
    for (const char* name : {"0", "PC-板"}) {
        DRW_Layer l;
        l.name = name;
        doc.layers.push_back(l);
    }
    Maker make(seed);
    std::vector<int> order(kDefined);
    for (int i = 0; i < kDefined; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(seed * 7919u));
    for (int i : order) {
        doc.addBlock(kNames[i], DRW_Coord(i * 10.0, 0, 0));
        if (make.pick(3) == 0)
            doc.unlisted.insert(kNames[i]);
        make.fill(doc, perBlock, true);
    }
    make.fill(doc, perBlock * 3, false);
}

// The bytes of the drawing written on `workers` block workers by a writer `set` prepares.
template <class Set>
std::string writeBytes(Drawing& doc, Set&& set, int workers, bool binary) {
    testsupport::TempDir dir;
    const auto path = dir.path() / "d.dxf";
    dxfRW w(path.string().c_str());
    set(w);
    w.setBlockWorkers(workers);
    doc.writer = &w;
    EXPECT_TRUE(w.write(&doc, DRW::AC1021, binary)) << w.lastError();
    doc.writer = nullptr;
    return testsupport::readFileBytes(path);
}

// Each insert's handle, owner and block record, in the drawing's order.
using Inserts = std::vector<std::array<duint32, 3>>;

Inserts insertsOf(const Drawing& doc) {
    Inserts out;
    doc.forEachEntity([&out](const DRW_Entity& e) {
        if (e.eType == DRW::INSERT)
            out.push_back({e.handle, e.parentHandle, static_cast<const DRW_Insert&>(e).blockRecH});
    });
    return out;
}

struct Written {
    std::string bytes;
    Inserts inserts;
    Inserts numbered;  // after the numbering pass alone
    std::map<std::string, duint32> records;
};

Written write(unsigned seed, int perBlock, bool kept, int workers, bool binary) {
    Written out;
    {
        Drawing doc;
        fill(doc, seed, perBlock);
        out.bytes = writeBytes(doc, [kept](dxfRW& w) { w.setInsertRecordsKept(kept); }, workers, binary);
        out.inserts = insertsOf(doc);
    }
    Drawing doc;
    fill(doc, seed, perBlock);
    dxfRW w("unused.dxf");
    w.setInsertRecordsKept(kept);
    w.setBlockWorkers(workers);
    doc.writer = &w;
    w.numberHandles(&doc, DRW::AC1021, &out.records);
    doc.writer = nullptr;
    out.numbered = insertsOf(doc);
    return out;
}

}  // namespace keptlookups

TEST(DxfKeptLookups, KeptRecordsGiveTheBytesAndRecordsOfLookingEveryInsertUp) {
    struct Case {
        int workers;
        bool binary;
    };
    const Case cases[] = {{1, false}, {1, true}, {3, false}, {8, false}};
    for (unsigned seed = 1; seed <= 16; ++seed) {
        const Case& c = cases[seed % 4];
        // Every few seeds blocks large enough to be cut into several pieces.
        const int perBlock = seed % 5 == 0 ? 1500 : 20 + int(seed * 17 % 120);
        SCOPED_TRACE("seed " + std::to_string(seed) + " workers " + std::to_string(c.workers) +
                     (c.binary ? " binary" : " text"));
        const auto lookedUp = keptlookups::write(seed, perBlock, false, c.workers, c.binary);
        const auto kept = keptlookups::write(seed, perBlock, true, c.workers, c.binary);
        ASSERT_GT(lookedUp.bytes.size(), 2000u);
        EXPECT_TRUE(lookedUp.bytes == kept.bytes);
        EXPECT_EQ(lookedUp.inserts, kept.inserts);
        EXPECT_EQ(lookedUp.numbered, kept.numbered);
        EXPECT_EQ(lookedUp.records, kept.records);
        // Inserts of the drawing's blocks found their records, those of no block none.
        size_t found = 0, none = 0;
        for (const auto& i : kept.inserts)
            ++(i[2] != 0 ? found : none);
        EXPECT_GT(found, 0u);
        EXPECT_GT(none, 0u);
    }
}

namespace keptlookups {

// Names of blocks the dimensions' geometry blocks are named past ("*D<n>"), or not (a leading
// zero, no number, letters after it, too long).
const char* const kDimNames[] = {"*D1", "*D2", "*D4", "*D9", "*D10", "*D02", "*D", "*D7x", "*D123456789012345678901"};

void fillDimensions(Drawing& doc, unsigned seed, int perBlock) {
    doc.header.addStr("$ACADVER", "AC1021", 1);
    DRW_Layer zero;
    zero.name = "0";
    doc.layers.push_back(zero);
    DRW_Dimstyle standard;
    standard.name = "Standard";
    doc.dimStyles = {standard};
    std::mt19937 rng(seed);
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const auto coord = [&pick] { return double(pick(4001)) - 2000.0; };
    const auto fill = [&](int n, bool inBlock) {
        for (int i = 0; i < n; ++i) {
            if (pick(4) == 0) {
                auto l = std::make_unique<DRW_Line>();
                l->basePoint = DRW_Coord(coord(), coord(), 0);
                l->secPoint = DRW_Coord(coord(), coord(), 0);
                doc.add(std::move(l), inBlock);
                continue;
            }
            auto d = std::make_unique<DRW_DimLinear>();
            d->setDef1Point(DRW_Coord(coord(), coord(), 0));
            d->setDef2Point(DRW_Coord(coord(), coord(), 0));
            d->setDefPoint(DRW_Coord(coord(), coord(), 0));
            d->setTextPoint(DRW_Coord(coord(), coord(), 0));
            d->setStyle("Standard");
            d->type = 32;
            doc.add(std::move(d), inBlock);
        }
    };
    std::vector<int> order(std::size(kDimNames));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::shuffle(order.begin(), order.end(), rng);
    order.resize(2 + size_t(pick(int(order.size()) - 1)));
    for (size_t b = 0; b < order.size(); ++b) {
        // Plain blocks between them, so that a record may be added within a run of dimensions.
        doc.addBlock("P" + std::to_string(b));
        fill(perBlock, true);
        doc.addBlock(kDimNames[order[b]]);
        if (pick(2) == 0)
            doc.unlisted.insert(kDimNames[order[b]]);
        fill(perBlock, true);
    }
    fill(perBlock * 2, false);
}

std::string writeDimensions(unsigned seed, int perBlock, bool kept, int workers) {
    Drawing doc;
    fillDimensions(doc, seed, perBlock);
    return writeBytes(doc, [kept](dxfRW& w) { w.setDimensionNumbersKept(kept); }, workers, false);
}

}  // namespace keptlookups

TEST(DxfKeptLookups, KeptDimensionNumbersGiveTheBytesOfFindingThemForEveryDimension) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        const int workers = seed % 3 == 0 ? 1 : int(seed % 3) * 4;
        const int perBlock = seed % 4 == 0 ? 400 : 3 + int(seed * 5 % 17);
        SCOPED_TRACE("seed " + std::to_string(seed) + " workers " + std::to_string(workers));
        const auto found = keptlookups::writeDimensions(seed, perBlock, false, workers);
        const auto kept = keptlookups::writeDimensions(seed, perBlock, true, workers);
        ASSERT_GT(found.size(), 2000u);
        EXPECT_TRUE(found == kept);
        // The geometry blocks were named past the drawing's own.
        EXPECT_NE(found.find("\n*D3\n"), std::string::npos);
    }
}
