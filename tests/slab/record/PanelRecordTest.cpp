// The slab panel record at every version where its layout changes, written by hand from the
// record's field order: each reads with the fields it holds, writes out and reads back to the same
// bytes, and every cut-off prefix fails cleanly. Then the writer's own layout, damaged groups and
// the clean-up old records get.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "PanelBytes.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObjectFactory.h"
#include "model/PostLoad.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarData_Ring.h"
#include "catalogue/RingRebarProperty.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

using namespace zel;
using zel::test::HandBytes;
using zel::test::PanelSpec;
using zel::test::panelRecord;

namespace {

std::string saved(const BaseObject& o)
{
    ArchiveWriter w;
    o.save(w);
    return w.bytes();
}

void copyIds(const BaseObject& from, BaseObject& to)
{
    to.runtimeId = from.runtimeId;
    to.uniqueId = from.uniqueId;
    const auto a = from.getChildren();
    const auto b = to.getChildren();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] && b[i])
            copyIds(*a[i], *b[i]);
}

// A panel inside a slab region on a floor, as the project loader makes it.
struct Placed {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<Plate> region = makeObject<Plate>();
    std::shared_ptr<subPlate> panel = makeObject<subPlate>();
    Placed()
    {
        floor->addChild(region);
        region->addChild(panel);
    }
};

// Loads the bytes and checks that the whole record was read.
void loadAll(subPlate& panel, const std::string& bytes, int v)
{
    Loader l(bytes);
    ASSERT_TRUE(panel.load(l, v)) << "version " << v;
    EXPECT_TRUE(l.atEnd()) << "version " << v << ": " << l.bytesLeft() << " bytes left";
}

size_t countOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

class PanelRecordGolden : public ::testing::TestWithParam<int> {};

TEST_P(PanelRecordGolden, ReadsTheFieldsOfItsVersion)
{
    PanelSpec p;
    p.version = GetParam();
    p.openings = false;
    const int v = p.version;
    const std::string bytes = panelRecord(p);
    Placed at;
    subPlate& panel = *at.panel;
    loadAll(panel, bytes, v);
    if (HasFatalFailure())
        return;

    // Fields of the version, or what older versions supply instead.
    EXPECT_EQ(panel.legacyValueA, v < 276 ? p.legacyA : 0);
    EXPECT_EQ(panel.legacyValueB, v >= 118 && v < 276 ? p.legacyB : -1);
    EXPECT_EQ(panel.legacyText, v >= 167 && v < 276 ? "abc" : "");
    EXPECT_EQ(panel.legacyFlagD, v >= 222 && v < 276);
    EXPECT_EQ(panel.legacyFlagE, v >= 260 && v <= 275);
    const bool hasOpenings = v >= 153 || (v >= 222 && v < 276);
    // Versions without the flag keep the new panel's value.
    EXPECT_EQ(panel.steps.userEdited, hasOpenings ? 0 : 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(panel.edgeSupportFlags[size_t(k)], p.sides[k] ? 1 : 0) << "side " << k;
    EXPECT_TRUE(panel.barShiftSide);
    if (v >= 102) {
        EXPECT_FLOAT_EQ(panel.marginStart, p.marginStart);
        EXPECT_FLOAT_EQ(panel.marginEnd, p.marginEnd);
    } else {
        // Computed from the panel length by the bottom-bar layout's edge rule.
        const auto margins = panel.edgeMargins(3.0f, -1, -1);
        EXPECT_FLOAT_EQ(panel.marginStart, margins.first);
        EXPECT_FLOAT_EQ(panel.marginEnd, margins.second);
    }
    if (v >= 117) {
        EXPECT_EQ(panel.xBarsOffset, p.axisX ? 1 : 0);
        EXPECT_EQ(panel.zBarsOffset, p.axisZ ? 1 : 0);
    } else {
        // Derived from the orientation: the unturned panel's X axis lies along X, its Z axis not.
        EXPECT_EQ(panel.xBarsOffset, 1);
        EXPECT_EQ(panel.zBarsOffset, 0);
    }
    // The outline of every version; the small cable-box line left by old edits is dropped
    // (before 109 lines carry no kind, so it stays).
    ASSERT_EQ(panel.baseOutline.lines.size(), v >= 109 ? 1u : 2u);
    EXPECT_EQ(panel.baseOutline.lines[0].vertices.size(), 4u);
    // The groups every panel has after loading.
    for (RebarBatch* g : {panel.trusses, panel.rxBars, panel.rzBars, panel.rxcBars, panel.rzcBars}) {
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(panel.hasChild(g));
        EXPECT_TRUE(g->rebars.empty());
    }
    EXPECT_EQ(panel.cxBars, nullptr);
    EXPECT_EQ(panel.ccBars, nullptr);
    // Loaded panels keep their bars: only dimensions, spacer pads and bar ends rebuild.
    EXPECT_TRUE(panel.steps.dimensionsDirty && panel.steps.spacerPadsDirty && panel.steps.barEndRelayoutPending);
    EXPECT_FALSE(panel.steps.xBarsDirty || panel.steps.trussesDirty || panel.steps.edgeGeometryDirty);
    EXPECT_TRUE(at.floor->badRebarPanels.empty());

    // Written out and read back, the record writes the same bytes again.
    const std::string first = saved(panel);
    Placed back;
    loadAll(*back.panel, first, 516);
    copyIds(panel, *back.panel);
    EXPECT_EQ(saved(*back.panel), first);

    // Every cut-off prefix of the hand-written record: false, the archive's error, or (cut inside
    // a bar group) the panel listed as one whose bars were ignored.
    for (size_t k = 0; k < bytes.size(); ++k) {
        Placed cut;
        Loader c(bytes.substr(0, k));
        try {
            if (cut.panel->load(c, v)) {
                EXPECT_FALSE(cut.floor->badRebarPanels.empty()) << "version " << v << ", " << k << " bytes";
            }
        } catch (const LoaderError&) {
        }
    }
}

// Both sides of every version at which the record changes, and the current one.
INSTANTIATE_TEST_SUITE_P(Versions, PanelRecordGolden,
                         ::testing::Values(101, 102, 103, 105, 117, 118, 122, 123, 143, 146, 147, 153, 157, 167, 208,
                                           209, 215, 222, 223, 236, 242, 243, 257, 260, 275, 276, 280, 286, 291, 316,
                                           328, 329, 341, 342, 461, 462, 516));

TEST(PanelRecord, OptionalGroupsReadWherePresent)
{
    struct Case {
        int version;
        bool present[7];
    };
    const Case cases[] = {
        {236, {true, true, false, false, false, false, false}},
        {257, {true, true, true, true, false, false, false}},
        {291, {true, true, true, true, true, true, false}},
        {516, {true, true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        PanelSpec p;
        p.version = c.version;
        std::copy(std::begin(c.present), std::end(c.present), p.present);
        Placed at;
        loadAll(*at.panel, panelRecord(p), c.version);
        const subPlate& panel = *at.panel;
        RebarBatch* groups[7] = {panel.cxBars,           panel.czBars,        panel.liftingBars, panel.ccBars,
                                 panel.edgeStiffenerBars, panel.liftPointBars, panel.regionBars};
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(groups[k] != nullptr, c.present[k]) << "version " << c.version << ", group " << k;
        EXPECT_TRUE(at.floor->badRebarPanels.empty());
        // Empty optional groups are not written back.
        const std::string out = saved(panel);
        EXPECT_EQ(countOf(out, "[BO]RebarBatch"), 5u) << "version " << c.version;
    }
}

TEST(PanelRecord, CurrentRecordHoldsItsTagsInOrder)
{
    Placed at;
    subPlate& panel = *at.panel;
    panel.ensureBarGroup(panel.edgeStiffenerBars);
    auto bar = panel.edgeStiffenerBars->addRebar(1);
    MultiLine shape;
    shape.addPoint(VORN::Vector3(0, 0, 0), 0);
    shape.addPoint(VORN::Vector3(1, 0, 0), 0);
    bar->setShape(shape);
    const std::string bytes = saved(panel);
    size_t last = 0;
    for (const char* tag : {"[wk]", "[rx]", "[rz]", "[cx]", "[cz]", "[hr]", "[cc]", "[rxc]", "[rzc]"}) {
        const size_t at2 = bytes.find(std::string(1, char(std::string(tag).size())) + tag, last);
        ASSERT_NE(at2, std::string::npos) << tag;
        EXPECT_EQ(countOf(bytes, tag), 1u) << tag;
        last = at2 + 1;
    }
    // The untagged free-bar group sits between "[cc]" and "[rxc]".
    const size_t cc = bytes.find("[cc]"), rxc = bytes.find("[rxc]");
    size_t groupsBetween = 0;
    for (size_t k = bytes.find("[BO]RebarBatch", cc); k != std::string::npos && k < rxc;
         k = bytes.find("[BO]RebarBatch", k + 1))
        ++groupsBetween;
    EXPECT_EQ(groupsBetween, 1u);

    // A group holding only removed bars, or a removed group, is written as absent.
    bar->setRemoved(true, false);
    EXPECT_EQ(countOf(saved(panel), "[BO]RebarBatch"), 5u);
    bar->setRemoved(false, false);
    panel.edgeStiffenerBars->BaseObject::setRemoved(true, false, false);
    EXPECT_EQ(countOf(saved(panel), "[BO]RebarBatch"), 5u);
}

TEST(PanelRecord, OwnSettingsAreReadAndNotKept)
{
    Placed at;
    plateSetting own;
    own.setCoverThickness(0.025f);
    at.panel->ownSetting = std::make_shared<plateSetting>(own);
    const std::string bytes = saved(*at.panel);
    Placed back;
    loadAll(*back.panel, bytes, 516);
    EXPECT_FALSE(back.panel->ownSetting);
    EXPECT_EQ(back.panel->effectivePlateSetting(), back.region->effectivePlateSetting());
}

// A damaged "[rx]" group: the reader resumes at "[rz]", the other groups load, the group is
// emptied and the panel is listed once on its floor.
TEST(PanelRecord, DamagedGroupResumesAtTheNextTag)
{
    Placed at;
    subPlate& panel = *at.panel;
    panel.ensureBarGroup(panel.rxBars);
    panel.ensureBarGroup(panel.rzBars);
    for (RebarBatch* g : {panel.rxBars, panel.rzBars}) {
        auto bar = g->addRebar(1);
        MultiLine shape;
        shape.addPoint(VORN::Vector3(0, 0, 0), 0);
        shape.addPoint(VORN::Vector3(1, 0, 0), 0);
        bar->setShape(shape);
    }
    panel.marginStart = 0.125f;
    std::string bytes = saved(panel);
    // Cut bytes out of the middle of the "[rx]" group (its bar record).
    const size_t rx = bytes.find("[rx]"), rz = bytes.find("[rz]");
    ASSERT_TRUE(rx != std::string::npos && rz != std::string::npos && rz > rx + 40);
    bytes.erase(rz - 12, 8);

    Placed back;
    loadAll(*back.panel, bytes, 516);
    ASSERT_EQ(back.floor->badRebarPanels.size(), 1u);
    EXPECT_EQ(back.floor->badRebarPanels[0].lock(), back.panel);
    EXPECT_TRUE(back.panel->rxBars->rebars.empty());  // ignored, as the message says
    EXPECT_EQ(back.panel->rzBars->rebars.size(), 1u);
    EXPECT_FLOAT_EQ(back.panel->marginStart, 0.125f);

    // Without a floor the panel goes onto the project-level list.
    projectBadRebarPanels().clear();
    auto lone = makeObject<subPlate>();
    Loader l(bytes);
    EXPECT_TRUE(lone->load(l, 516));
    ASSERT_EQ(projectBadRebarPanels().size(), 1u);
    EXPECT_EQ(projectBadRebarPanels()[0].lock(), lone);
    projectBadRebarPanels().clear();

    // The after-load text names the panel with its floor, and lone panels by name alone.
    const std::string text = faultyPanelsMessage({{"3", {"P1"}}, {"", {"P2"}}});
    EXPECT_EQ(text, "以下板的钢筋数据有错误 ： \n\nP1( 3F )\n\nP2\n\n已经忽略钢筋数据，请注意检查并重新配筋");
}

TEST(PanelRecord, OldRecordsMoveExtraBarsAlongZAndClipThem)
{
    Placed at;
    subPlate& panel = *at.panel;
    MultiLine outline;
    for (auto [x, z] : {std::pair{0.0f, 0.0f}, {3.0f, 0.0f}, {3.0f, 1.2f}, {0.0f, 1.2f}})
        outline.addPoint(VORN::Vector3(x, 0, z), 0);
    outline.closeCurrentLine(true);
    panel.setOutline(outline);
    panel.ensureBarGroup(panel.cxBars);
    struct BarCase {
        VORN::Vector3 a, b, offset;
        bool alongZ;
        VORN::Vector3 start, end;  // expected extent, relative to the offset
    };
    const BarCase cases[] = {
        {{-1, 0, 0.3f}, {5, 0, 0.3f}, {0, 0, 0}, false, {0, 0, 0.3f}, {3, 0, 0.3f}},
        {{0.5f, 0, 0.2f}, {1.0f, 0, 0.2f}, {0.1f, 0, 0.4f}, false, {-0.1f, 0, 0.2f}, {2.9f, 0, 0.2f}},
        {{1.0f, 0, -1}, {1.0f, 0, 4}, {0.5f, 0, 0}, true, {1.0f, 0, 0}, {1.0f, 0, 1.2f}},
    };
    std::vector<std::shared_ptr<RebarData>> bars;
    for (const BarCase& c : cases) {
        auto bar = panel.cxBars->addRebar(1);
        MultiLine shape;
        shape.addPoint(c.a, 0);
        shape.addPoint(c.b, 0);
        bar->setShape(shape);
        bar->assignOffset(c.offset);
        bars.push_back(bar);
    }
    panel.ensureBarGroup(panel.czBars);
    panel.czBars->addExistingRebar(bars[2]);
    panel.clipExtraBars(panel.cxBars, false);
    panel.clipExtraBars(panel.czBars, true);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(bars[i]->axisSet);
        EXPECT_NEAR(bars[i]->axisStart.x, cases[i].start.x, 1e-5f);
        EXPECT_NEAR(bars[i]->axisStart.z, cases[i].start.z, 1e-5f);
        EXPECT_NEAR(bars[i]->axisEnd.x, cases[i].end.x, 1e-5f);
        EXPECT_NEAR(bars[i]->axisEnd.z, cases[i].end.z, 1e-5f);
    }
    // A bar whose line misses the outline keeps its extent.
    auto outside = panel.cxBars->addRebar(1);
    MultiLine shape;
    shape.addPoint(VORN::Vector3(0, 0, 5), 0);
    shape.addPoint(VORN::Vector3(1, 0, 5), 0);
    outside->setShape(shape);
    outside->axisSet = false;
    panel.clipExtraBars(panel.cxBars, false);
    EXPECT_FALSE(outside->axisSet);
}

TEST(PanelRecord, RegionRecordReadsItsPanels)
{
    // A region holding one panel written by hand, at both sides of every version at which the
    // region record changes.
    for (int v : {146, 147, 189, 190, 226, 227, 235, 236, 388, 389, 477, 478, 516}) {
        PanelSpec p;
        p.version = v;
        HandBytes h;
        zel::test::objectPart(h, v, "Plate", 0, 0);
        if (v >= 190) {
            h.f(0.13f).i(0);
            if (v >= 125)
                h.s("");
            if (v >= 148)
                h.s("");
            if (v >= 479)
                h.s("").s("").s("");
            if (v >= 265)
                h.s("");
            if (v >= 385)
                h.i(0).i(0);
        }
        h.v(1).v(0).v(0);
        for (int k = 0; k < 16; ++k)
            h.f(k == 11 || k == 15 ? 1.0f : 0.0f);
        h.v(0).v(0);
        if (v > 146)
            for (int k = 0; k < 4; ++k)
                h.f(0.1f);
        h.v(1);
        if (v >= 236)
            h.s("[sp]");
        h.bytes += panelRecord(p).substr(1);
        if (v > 388)
            h.v(0);
        if (v >= 478)
            h.v(0);
        auto floor = makeObject<FloorLayer>();
        auto region = makeObject<Plate>();
        floor->addChild(region);
        Loader l(h.bytes);
        ASSERT_TRUE(region->load(l, v)) << v;
        EXPECT_TRUE(l.atEnd()) << v;
        ASSERT_EQ(region->panels().size(), 1u) << v;
        EXPECT_FLOAT_EQ(region->panels()[0]->marginEnd, p.marginEnd);
        EXPECT_TRUE(floor->badRebarPanels.empty());
    }
}

namespace {

// A plain bar record of a file before 112: offset, radius, extent, hook flags and one open line.
void oldBar(HandBytes& h, VORN::Vector3 offset, VORN::Vector3 a, VORN::Vector3 b)
{
    h.f(offset.x).f(offset.y).f(offset.z).f(0.004f);
    h.f(0).f(0).f(0).f(0).f(0).f(0);
    h.i(0).i(0);
    h.i(1).i(0).i(2);
    for (const VORN::Vector3& p : {a, b})
        h.f(p.x).f(p.y).f(p.z).f(0);
}

// A group record of a file before 112 holding the bars and truss bars (type, run, position).
std::string oldGroup(int v, const std::vector<std::array<VORN::Vector3, 3>>& bars,
                     const std::vector<VORN::Vector3>& trusses)
{
    HandBytes h;
    zel::test::objectPart(h, v, "RebarBatch", 0, 0);
    h.i(1).i(0).i(int32_t(bars.size()));
    for (const auto& bar : bars)
        oldBar(h, bar[0], bar[1], bar[2]);
    h.i(1).i(int32_t(trusses.size()));
    for (const VORN::Vector3& t : trusses)
        h.i(4).i(0).f(2.5f).f(t.x).f(t.y).f(t.z);
    return h.bytes.substr(1);
}

}  // namespace

// The oldest records: extra bars along Z handed to their own group (hidden in both), lifting
// points linked to the truss bars at their Z, bottom bars sorted, extra bars clipped to the
// outline and every bar given its explicit extent; trusses take the settings' truss name.
TEST(PanelRecord, OldestRecordsAreBroughtUpToDate)
{
    using VORN::Vector3;
    const int v = 101;
    PanelSpec p;
    p.version = v;
    p.groupBytes[0] = oldGroup(v, {}, {Vector3(0, 0, 0.3f), Vector3(0, 0, 0.9f)});
    p.groupBytes[1] = oldGroup(v,
                               {{Vector3(0, 0, 0.9f), Vector3(0, 0, 0), Vector3(3, 0, 0)},
                                {Vector3(0, 0, 0.3f), Vector3(0, 0, 0), Vector3(3, 0, 0)},
                                {Vector3(0, 0, 0.6f), Vector3(0, 0, 0), Vector3(3, 0, 0)}},
                               {});
    p.groupBytes[2] = oldGroup(v,
                               {{Vector3(2, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 1.2f)},
                                {Vector3(1, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 1.2f)}},
                               {});
    p.present[0] = true;
    p.groupBytes[3] = oldGroup(v,
                               {{Vector3(0, 0, 0), Vector3(-1, 0, 0.5f), Vector3(5, 0, 0.5f)},
                                {Vector3(0, 0, 0), Vector3(1, 0, -1), Vector3(1, 0, 4)}},
                               {});
    p.liftPoints = {{1.0f, 0.0f, 0.9f}, {2.0f, 0.0f, 0.5f}};
    Placed at;
    subPlate& panel = *at.panel;
    loadAll(panel, panelRecord(p), v);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(at.floor->badRebarPanels.empty());

    // Bottom bars in order of their position across.
    ASSERT_EQ(panel.rxBars->rebars.size(), 3u);
    EXPECT_FLOAT_EQ(panel.rxBars->rebars[0]->offset.z, 0.3f);
    EXPECT_FLOAT_EQ(panel.rxBars->rebars[1]->offset.z, 0.6f);
    EXPECT_FLOAT_EQ(panel.rxBars->rebars[2]->offset.z, 0.9f);
    ASSERT_EQ(panel.rzBars->rebars.size(), 2u);
    EXPECT_FLOAT_EQ(panel.rzBars->rebars[0]->offset.x, 1.0f);

    // The extra bar along Z went to the Z group and is hidden in both.
    ASSERT_NE(panel.czBars, nullptr);
    ASSERT_EQ(panel.cxBars->rebars.size(), 2u);
    ASSERT_EQ(panel.czBars->rebars.size(), 1u);
    EXPECT_EQ(panel.czBars->rebars[0], panel.cxBars->rebars[1]);
    EXPECT_TRUE(panel.cxBars->rebars[1]->removed);
    // The bar along X is clipped to the outline (0 to 3 along its line z = 0.5).
    const auto& along = panel.cxBars->rebars[0];
    EXPECT_FALSE(along->removed);
    EXPECT_TRUE(along->axisSet);
    EXPECT_NEAR(along->axisStart.x, 0.0f, 1e-5f);
    EXPECT_NEAR(along->axisEnd.x, 3.0f, 1e-5f);
    EXPECT_NEAR(along->axisEnd.z, 0.5f, 1e-5f);
    for (RebarBatch* g : {panel.rxBars, panel.rzBars})
        for (const auto& bar : g->rebars)
            EXPECT_TRUE(bar->axisSet);

    // One lifting point at the truss bar at Z 0.9; the one at Z 0.5 meets no truss bar.
    std::vector<BaseObject*> points;
    panel.trussLines(points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_FLOAT_EQ(points[0]->getPosition().x, 1.0f);
    EXPECT_EQ(panel.getLiftingCapacities().size(), 1u);
    const std::string trussName = panel.effectivePlateSetting()->trussName();
    for (const auto& truss : panel.trusses->copyWalkingList())
        EXPECT_EQ(truss->specName, trussName);
}

// Lifting rings of records before 329 take the name of the panel's ring settings.
TEST(PanelRecord, OldLiftingRingsTakeTheRingSettingsName)
{
    const int v = 250;
    HandBytes g;
    zel::test::objectPart(g, v, "RebarBatch", 0, 0);
    g.i(1).i(RebarKind::Ring);  // one bar of the ring kind
    g.f(0.5f).f(0).f(0.6f).f(0.005f).f(0).f(0).f(0).f(0).f(0).f(0);
    g.i(0).i(0);  // no hooks
    g.i(1).i(0).i(2).f(0).f(0).f(0).f(0).f(0).f(0.1f).f(0).f(0);  // one open line of two points
    g.i(0).f(0).f(0).f(0).f(0).i(0).f(0).i(0).s("").i(0);          // kind, centre, edges, name, circle
    g.s("").s("");                                                  // cable box, label
    g.f(0).i(0).f(0).i(0);                                          // no extra end records
    g.i(0).i(0).i(RebarKind::Ring);                                 // spare flag, unused, kind
    g.i(1).i(0);                                                    // one run, no truss bars
    PanelSpec p;
    p.version = v;
    p.present[2] = true;
    p.groupBytes[4] = g.bytes.substr(1);
    Placed at;
    loadAll(*at.panel, panelRecord(p), v);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(at.floor->badRebarPanels.empty());
    ASSERT_NE(at.panel->liftingBars, nullptr);
    const auto rings = at.panel->liftingBars->copyRingRebarList();
    ASSERT_EQ(rings.size(), 1u);
    const auto table = at.panel->effectivePlateSetting()->findHandRingProperty();
    ASSERT_TRUE(table);
    auto* ring = dynamic_cast<RebarData_Ring*>(rings[0].get());
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->ringName, table->name);
    EXPECT_FALSE(ring->ringName.empty());
}

// An outline vertex whose coordinate is not a finite number is a damaged record: the reader
// raises the archive's error, at the current version and at one whose outline comes before the
// mesh part; the same record with finite coordinates loads.
TEST(PanelRecord, NonFiniteOutlineCoordinateIsALoaderError)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        size_t vertex;
        float x, z;
        bool damaged;
    } cases[] = {
        {"finite coordinates", 1, 3.0f, 0.0f, false},
        {"NaN x", 1, nan, 0.0f, true},
        {"infinite z", 2, 3.0f, inf, true},
        {"negative infinite x", 0, -inf, 0.0f, true},
    };
    for (const int v : {143, 516})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", version " + std::to_string(v));
            PanelSpec p;
            p.version = v;
            p.boundary[c.vertex] = {c.x, c.z};
            Placed at;
            Loader l(panelRecord(p));
            if (!c.damaged) {
                EXPECT_TRUE(at.panel->load(l, v));
                EXPECT_TRUE(l.atEnd());
                continue;
            }
            try {
                at.panel->load(l, v);
                ADD_FAILURE() << "no error for a damaged outline";
            } catch (const LoaderError& e) {
                EXPECT_STREQ(e.what(), "Loader error");
            }
        }
}
