// The seldom-set parts of a record (material, colour name and true colour, line-type scale,
// transparency, shadow, extrusion, thickness, extended data) behind one pointer: against a plain
// record holding every field as a member, the way records held them before, over random edits,
// copies, assignments and clones, and through a write and read of the file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "RecordingReceiver.h"
#include "WriterDocument.h"
#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DxfReader.h"
#include "dxfrw/dxfRW.h"
#include "TempDir.h"

namespace {

// Every field of a point-based record as a plain member.
struct PlainRecord {
    DRW_Name layer = "0", lineType = "BYLAYER", material, colorName;
    double ltypeScale = 1.0;
    int color = 256, color24 = -1, transparency = -1, shadow = 0;
    bool visible = true, haveExtrusion = false;
    double thickness = 0.0;
    DRW_Coord extPoint{0, 0, 1};
    std::vector<DRW_Variant> extData;
    DRW_Coord basePoint;
};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

::testing::AssertionResult holds(const DRW_Point& e, const PlainRecord& p) {
    auto fail = [](const char* what) { return ::testing::AssertionFailure() << what << " differs"; };
    if (!(e.layer == p.layer) || !(e.lineType == p.lineType)) return fail("a name");
    if (!(e.material() == p.material) || !(e.colorName() == p.colorName)) return fail("material or colour name");
    if (!sameBits(e.ltypeScale(), p.ltypeScale)) return fail("line-type scale");
    if (e.color != p.color || e.color24() != p.color24 || e.transparency() != p.transparency) return fail("colour");
    if (e.shadow() != p.shadow || e.visible != p.visible || e.haveExtrusion() != p.haveExtrusion) return fail("flags");
    if (!sameBits(e.thickness(), p.thickness)) return fail("thickness");
    const DRW_Coord& n = e.extPoint();
    if (!sameBits(n.x, p.extPoint.x) || !sameBits(n.y, p.extPoint.y) || !sameBits(n.z, p.extPoint.z))
        return fail("extrusion");
    if (!(e.basePoint == p.basePoint)) return fail("base point");
    const auto& items = e.extData().items();
    if (items.size() != p.extData.size()) return fail("extended data count");
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].code != p.extData[i].code || items[i].sdata != p.extData[i].sdata ||
            items[i].idata != p.extData[i].idata)
            return fail("extended data item");
    return ::testing::AssertionSuccess();
}

// One random change made to both records: a default value as often as another, so that records
// going back to their defaults and -0.0 are met.
void change(std::mt19937& rng, DRW_Point& e, PlainRecord& p) {
    std::uniform_int_distribution<int> field(0, 13), coin(0, 3);
    const double values[] = {0.0, -0.0, 1.0, -1.0, 2.5, 1e-9, std::numeric_limits<double>::quiet_NaN()};
    auto value = [&] { return values[std::uniform_int_distribution<int>(0, 6)(rng)]; };
    const char* names[] = {"", "0", "BYLAYER", "PC-板", "DASHED"};
    auto name = [&] { return DRW_Name(names[std::uniform_int_distribution<int>(0, 4)(rng)]); };
    const int small = coin(rng) - 1;
    switch (field(rng)) {
    case 0: e.layer = p.layer = name(); break;
    case 1: e.lineType = p.lineType = name(); break;
    case 2: { const DRW_Name n = name(); e.setMaterial(n); p.material = n; break; }
    case 3: { const DRW_Name n = name(); e.setColorName(n); p.colorName = n; break; }
    case 4: { const double v = coin(rng) ? 1.0 : value(); e.setLtypeScale(v); p.ltypeScale = v; break; }
    case 5: e.color = p.color = small * 100; break;
    case 6: e.setColor24(small); p.color24 = small; break;
    case 7: e.setTransparency(small); p.transparency = small; break;
    case 8: e.setShadow(small + 1); p.shadow = small + 1; break;
    case 9: e.visible = p.visible = coin(rng) != 0; break;
    case 10: { const bool b = coin(rng) == 0; e.setHaveExtrusion(b); p.haveExtrusion = b; break; }
    case 11: { const double v = value(); e.setThickness(v); p.thickness = v; break; }
    case 12: {
        const DRW_Coord n = coin(rng) ? DRW_Coord(coin(rng) ? 0.0 : -0.0, 0, coin(rng) ? 1.0 : -1.0)
                                      : DRW_Coord(value(), value(), value());
        e.setExtPoint(n);
        p.extPoint = n;
        break;
    }
    case 13:
        if (coin(rng) == 0) {
            e.extData().clear();
            p.extData.clear();
        } else {
            const DRW_Variant v(1000, std::string(names[coin(rng)]));
            if (p.extData.empty()) {
                e.extData().emplace_back(1001, std::string("KVTA"));
                p.extData.emplace_back(1001, std::string("KVTA"));
            }
            e.extData().push_back(v);
            p.extData.push_back(v);
        }
        break;
    }
}

TEST(RecordExtras, RandomEditsCopiesAndClonesMatchAPlainRecord) {
    std::mt19937 rng(20261231);
    for (int round = 0; round < 300; ++round) {
        auto e = std::make_unique<DRW_Circle>();
        PlainRecord p;
        ASSERT_TRUE(holds(*e, p));
        for (int step = 0; step < 40; ++step) {
            change(rng, *e, p);
            ASSERT_TRUE(holds(*e, p)) << "round " << round << " step " << step;
            switch (rng() % 8) {
            case 0: {  // a copy keeps the parts and shares nothing with the source
                DRW_Circle copy(*e);
                ASSERT_TRUE(holds(copy, p));
                PlainRecord other = p;
                change(rng, copy, other);
                ASSERT_TRUE(holds(*e, p));
                ASSERT_TRUE(holds(copy, other));
                break;
            }
            case 1: {  // assigning over a record that had parts of its own
                DRW_Circle target;
                target.setThickness(7);
                target.setExtPoint(DRW_Coord(1, 0, 0));
                target.extData().emplace_back(1001, std::string("OLD"));
                target = *e;
                ASSERT_TRUE(holds(target, p));
                *e = target;
                ASSERT_TRUE(holds(*e, p));
                break;
            }
            case 2: {
                std::unique_ptr<DRW_Entity> clone(e->clone());
                ASSERT_TRUE(holds(static_cast<const DRW_Circle&>(*clone), p));
                break;
            }
            default: break;
            }
        }
    }
}

TEST(RecordExtras, AFlatRecordOfDefaultsMakesNoParts) {
    // Setting the defaults, and reading every part, leaves the record at one pointer for all:
    // its copy then costs no more than the record itself.
    DRW_Line line;
    line.setMaterial(DRW_Name());
    line.setColorName("");
    line.setLtypeScale(1.0);
    line.setColor24(-1);
    line.setTransparency(-1);
    line.setShadow(0);
    line.setHaveExtrusion(false);
    line.setThickness(0.0);
    line.setExtPoint(DRW_Coord(0, 0, 1));
    const DRW_Line& view = line;
    EXPECT_TRUE(view.extData().empty());
    EXPECT_EQ(view.thickness(), 0.0);
    // -0.0 and a set part are kept as given.
    line.setThickness(-0.0);
    EXPECT_TRUE(std::signbit(line.thickness()));
    EXPECT_LE(sizeof(DRW_Line), 88u);  // with the allocator's 8 bytes, a LINE in 96
}

// Random point-based records through the writer and the reader: what comes back is what the
// plain record says, for every part the file holds.
TEST(RecordExtras, RandomRecordsSurviveAWriteAndRead) {
    std::mt19937 rng(62);
    dxfwritetest::WriterDocument doc;
    doc.header.addStr("$ACADVER", "AC1021", 1);
    doc.header.addStr("$DWGCODEPAGE", "ANSI_936", 3);
    DRW_Dimstyle standard;
    standard.name = "Standard";
    doc.dimStyles.push_back(standard);
    std::vector<PlainRecord> expected;
    std::uniform_real_distribution<double> coord(-1000, 1000);
    for (int i = 0; i < 400; ++i) {
        auto e = std::make_unique<DRW_Circle>();
        e->radious = 5;
        PlainRecord p;
        e->basePoint = p.basePoint = DRW_Coord(coord(rng), coord(rng), 0);
        for (int k = 0; k < 6; ++k) {
            change(rng, *e, p);
            // What the file cannot hold: NaN, names the writer drops, colours it leaves out.
            auto finite = [](double v) { return std::isfinite(v) ? v : 2.0; };
            e->setLtypeScale(p.ltypeScale = finite(p.ltypeScale));
            e->setThickness(p.thickness = finite(p.thickness));
            p.extPoint = DRW_Coord(finite(p.extPoint.x), finite(p.extPoint.y), finite(p.extPoint.z));
            e->setExtPoint(p.extPoint);
        }
        if (p.layer.empty()) e->layer = p.layer = "0";
        if (p.color < 0 || p.color > 256) e->color = p.color = 256;
        e->setMaterial(p.material = DRW_Name());
        e->setShadow(p.shadow = 0);
        if (p.lineType.empty()) e->lineType = p.lineType = "BYLAYER";
        expected.push_back(p);
        doc.add(std::move(e));
    }
    const testsupport::TempDir scratch;
    const auto path = scratch.path() / "record-extras.dxf";
    {
        dxfRW w(path.string().c_str());
        doc.writer = &w;
        ASSERT_TRUE(w.write(&doc, DRW::AC1021, false)) << w.lastError();
        doc.writer = nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    RecordingReceiver receiver;
    dxfRW owner("");
    std::string error;
    ASSERT_TRUE(dxfrw::readDxf(bytes.str(), receiver, owner, &error)) << error;
    ASSERT_EQ(receiver.entities.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto* c = dynamic_cast<const DRW_Circle*>(receiver.entities[i].get());
        ASSERT_NE(c, nullptr);
        PlainRecord p = expected[i];
        // The reader marks a record whose file names an extrusion; the writer names one unless
        // it is (0, 0, 1).
        p.haveExtrusion = !(p.extPoint.x == 0.0 && p.extPoint.y == 0.0 && p.extPoint.z == 1.0);
        // Signs of zero are not kept in the file's number texts.
        if (p.thickness == 0.0) p.thickness = 0.0;
        if (p.ltypeScale == 0.0) p.ltypeScale = 0.0;
        for (double* v : {&p.extPoint.x, &p.extPoint.y, &p.extPoint.z})
            if (*v == 0.0) *v = 0.0;
        if (!p.haveExtrusion) p.extPoint = DRW_Coord(0, 0, 1);
        EXPECT_TRUE(holds(*c, p)) << "record " << i;
    }
}

}  // namespace
