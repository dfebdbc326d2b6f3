/*
 * Pins the stored layout of bars, ends, hoops, wires and anchor plates with records put together
 * by hand, and checks what loading makes of them. The hand-made bytes do not pass through the
 * writers, so a field changed in both save and load still shows up here. Older layouts are read
 * with their version number, and fields they lack must take their defaults or converted values.
 * Most cases also check that the loader stops exactly at the end, which catches a field read too
 * many or too few.
 */
#include <gtest/gtest.h>

#include "../stair/HandBytes.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"

using namespace zel;
using zel::test::HandBytes;
using VORN::Vector3;

namespace {

// The record of an empty line list as version v stores it.
void emptyLines(HandBytes& h, int32_t v)
{
    // A line count of zero, then strings whose number depends on the version: two for 170 and 250,
    // six for 516. The three strings of 479 stand before the one of 265, so the stored order is
    // not the order in which they were added.
    h.i(0);
    if (v >= 125) h.s("");
    if (v >= 148) h.s("");
    if (v >= 479) h.s("").s("").s("");
    if (v >= 265) h.s("");
}

void endRecord516(HandBytes& h, int32_t type)
{
    // Apart from the type, these are the stored values of a newly made end; the plain bar below
    // relies on that for both of its ends.
    h.i(type).f(0).f(0).f(0).f(1).f(0).f(0).i(0).s("").f(0).f(0);
}

std::string savedBar(const RebarData& bar)
{
    ArchiveWriter w;
    bar.save(w);
    return w.bytes();
}

// A bar with a hook at each end and values that differ from those of a new bar, so that a field
// lost in saving or loading shows. Tests alter it further before saving.
std::shared_ptr<RebarData> sampleBar()
{
    auto bar = RebarBatch::createRebarData(nullptr, RebarKind::Plain);
    bar->assignRadius(0.006f);
    bar->assignOffset(Vector3(1, 2, 3));
    MultiLine m;
    m.addPoint(Vector3(0, 0, 0));
    m.addPoint(Vector3(1, 0, 0));
    m.addPoint(Vector3(1, 1, 0));
    bar->editShape() = m;
    bar->endPoints[0].type = 3;
    bar->endPoints[1].type = 4;
    bar->endPoints[1].name = "端部";
    bar->endPoints[1].hookParamB = 0.25f;
    // Makes the extra record of the end, index 1, and must come before the next line, which goes
    // through that pointer. Index 0 stays null on purpose.
    bar->setEndExtraProperty({});
    bar->extraEndPoints[1]->extension = 0.3f;
    bar->startBend = Vector3(0, 0.01f, 0);
    bar->bendFactor = 4;
    bar->axisSet = true;
    bar->auxFlag = true;
    bar->startPlateRadius = 0.007f;
    // Has to follow the assignments: it forms the hooks from the end types and radius and puts
    // them into the shape's lines, while the lines as drawn are kept in baseLines.
    bar->rebuild();
    return bar;
}

}  // namespace

TEST(BarRecords, GoldenBytesOfThePlainRecord)
{
    auto bar = RebarBatch::createRebarData(nullptr, RebarKind::GroupDefault);
    bar->assignOffset(Vector3(1, 2, 3));
    HandBytes h;
    // Offset, the default radius of 0.004, then six ones. The three offsets differ, so swapped
    // coordinates would change the bytes.
    h.f(1).f(2).f(3).f(0.004f).f(1).f(1).f(1).f(1).f(1).f(1);
    endRecord516(h, 1);
    endRecord516(h, 1);
    // Neither end has an extra record, and each stores a zero.
    h.i(0).i(0);
    emptyLines(h, 516);
    h.b(false).i(16).f(0).f(0).f(0).f(0).f(0).f(0).f(5).b(false).i(0).i(0).f(0).f(0);
    EXPECT_EQ(savedBar(*bar), h.bytes);

    // Kind 16 stores no lines even when it has some.
    bar->editShape().addPoint(Vector3(0, 0, 0));
    bar->editShape().addPoint(Vector3(1, 0, 0));
    EXPECT_EQ(savedBar(*bar), h.bytes);
    Loader l(h.bytes);
    // Made with another kind on purpose: the kind of 16 below can then only come from the record.
    auto back = RebarBatch::createRebarData(nullptr, RebarKind::Plain);
    back->load(l, 516);
    EXPECT_EQ(back->kindFlag, 16);
    EXPECT_TRUE(back->shape.lines.empty());
    EXPECT_TRUE(l.atEnd());
}

TEST(BarRecords, RemovedBarWritesNothing)
{
    auto bar = sampleBar();
    // A removed bar leaves no byte at all, not even a mark, so whoever stores a count of bars has
    // to leave the removed ones out of it.
    bar->assignRemoved(1);
    HandBytes empty;
    EXPECT_EQ(savedBar(*bar), empty.bytes);
}

TEST(BarRecords, SaveLoadSaveIsIdenticalAndWritingKeepsTheHooks)
{
    auto bar = sampleBar();
    // A copy, because saving works on the bar's own lines and the check needs their state from
    // before.
    const auto hooked = bar->shape.lines;
    const std::string first = savedBar(*bar);
    // Writing stored the drawn lines and left the bar as it was.
    ASSERT_EQ(bar->shape.lines.size(), hooked.size());
    EXPECT_EQ(bar->shape.lines[0].vertices.size(), hooked[0].vertices.size());
    // A swap left in place would show the bar without its hooks after each save.
    EXPECT_FALSE(bar->baseSwapped);

    Loader l(first);
    auto back = RebarBatch::createRebarData(nullptr, RebarKind::Plain);
    back->load(l, 516);
    EXPECT_TRUE(l.atEnd());
    // Equal bytes on the second save cover the stored fields that are not compared one by one
    // below.
    EXPECT_EQ(savedBar(*back), first);
    EXPECT_EQ(back->endPoints[1].name, "端部");
    EXPECT_FLOAT_EQ(back->endPoints[1].hookParamB, 0.25f);
    ASSERT_TRUE(back->extraEndPoints[1]);
    EXPECT_FALSE(back->extraEndPoints[0]);
    EXPECT_FLOAT_EQ(back->extraEndPoints[1]->extension, 0.3f);
    // Rebuilt with hooks on reading.
    ASSERT_EQ(back->shape.lines.size(), 1u);
    EXPECT_EQ(back->shape.lines[0].vertices.size(), hooked[0].vertices.size());
    // The drawn line is kept beside the hooked one, so the bar can be saved again without its
    // hooks.
    EXPECT_EQ(back->baseLines.size(), 1u);
}

TEST(BarRecords, EveryCutRaisesLoaderError)
{
    auto bar = sampleBar();
    // Adds the plate bit and leaves the low byte, the hook type 3, as it was. The rebuild then
    // makes the start plate that the assertion asks for.
    bar->endPoints[0].type |= 0x800;
    bar->endPoints[0].plateType = 2;
    bar->rebuild();
    ASSERT_TRUE(bar->startPlate);
    // Gives the plate stored points as well, so that cuts also fall inside its pipes.
    bar->startPlate->buildPipes({bar->startPlate->position, bar->startPlate->position + Vector3(0, 0.1f, 0)});
    const std::string full = savedBar(*bar);
    int completed = 0;
    // Starts at one byte and stops one short of the full record. At each length the load must
    // raise LoaderError or, at one length at most, finish with nothing left over.
    for (size_t cut = 1; cut < full.size(); ++cut) {
        Loader l(full.substr(0, cut));
        auto back = RebarBatch::createRebarData(nullptr, RebarKind::Plain);
        try {
            back->load(l, 516);
            // Only a record that ends just before the spare flag stops quietly.
            ++completed;
            EXPECT_TRUE(l.atEnd());
        } catch (const LoaderError& e) {
            EXPECT_STREQ(e.what(), "Loader error");
        }
    }
    EXPECT_LE(completed, 1);
}

TEST(BarRecords, Version250OldHookInts)
{
    HandBytes h;
    h.f(0).f(0).f(0).f(0.005f).f(1).f(1).f(1).f(1).f(1).f(1);
    h.i(1).i(0);  // end hook yes, start hook no
    emptyLines(h, 250);
    h.f(0.2f).i(5).f(0).i(0);  // start extra record of type 5 and extension 0.2
    h.i(1);                    // spare flag
    h.i(0);                    // unused value of 205..345
    h.i(8);                    // kind
    Loader l(h.bytes);
    auto bar = RebarBatch::createRebarData(nullptr, RebarKind::Plain);
    bar->load(l, 250);
    EXPECT_TRUE(l.atEnd());
    // The old record holds a yes or no for each hook, the end before the start. Yes becomes type 4
    // and no becomes type 1.
    EXPECT_EQ(bar->endPoints[1].type, 4);
    EXPECT_EQ(bar->endPoints[0].type, 1);
    ASSERT_TRUE(bar->extraEndPoints[0]);
    EXPECT_EQ(bar->extraEndPoints[0]->type, 5);
    EXPECT_FLOAT_EQ(bar->extraEndPoints[0]->extension, 0.2f);
    // The second pair, extension 0 and type 0, stands for no extra record, so the pointer stays
    // null.
    EXPECT_FALSE(bar->extraEndPoints[1]);
    EXPECT_TRUE(bar->auxFlag);
    EXPECT_EQ(bar->kindFlag, 8);
    EXPECT_TRUE(bar->baseSwapped || bar->baseLines.empty());
}

TEST(BarRecords, EndRecordPlateTypeThresholds)
{
    struct Case {
        int32_t version, stored, expected;
    } cases[] = {{360, 4, 5}, {376, 4, 5}, {377, 4, 4}, {380, 4, 4}, {360, 2, 2}};
    // Up to version 376 a stored plate type 4 is read as 5; from 377 on it is taken as it stands.
    // Type 2 is the same before and after.
    for (const Case& c : cases) {
        HandBytes h;
        h.i(9).f(0.1f).f(0.2f).f(0).f(0).f(1).f(0.3f).i(c.stored).s("X");
        if (c.version >= 381) h.f(0.05f);
        Loader l(h.bytes);
        RebarData::EndPointProperty end;
        end.load(l, c.version);
        EXPECT_EQ(end.plateType, c.expected) << c.version;
        EXPECT_EQ(end.name, "X");
        EXPECT_FLOAT_EQ(end.plateSetback, c.version >= 381 ? 0.05f : 0.0f);
        EXPECT_TRUE(l.atEnd());
    }
}

TEST(BarRecords, HoopRecordOfVersion300KeepsDefaults)
{
    HandBytes h;
    h.f(0.3f).f(0.5f).f(0).f(0).f(1).f(0).f(1).f(0).f(0.01f).f(0.02f).i(0);
    h.f(1).f(2).f(3).f(0.005f);  // offset, radius (270)
    h.f(0.02f);                  // bend radius (287)
    Loader l(h.bytes);
    RebarData_Hooping hoop;
    hoop.load(l, 300);
    EXPECT_TRUE(l.atEnd());
    EXPECT_FLOAT_EQ(hoop.hoopWidth, 0.3f);
    EXPECT_EQ(hoop.hoopType, 0);
    EXPECT_FLOAT_EQ(hoop.bendRadius, 0.02f);
    // A record of version 300 holds no inner hoops, notch or inner hoop type, so these keep the
    // values of a new hoop: none, -1 and 15.
    EXPECT_TRUE(hoop.innerHoops.empty());
    EXPECT_FLOAT_EQ(hoop.notchWidth, -1);
    EXPECT_EQ(hoop.innerHoopType, 15);
    // Loading fills in the numbers but not the bar's lines, so the hoop has to ask for a rebuild.
    EXPECT_TRUE(hoop.rebuildPending);

    // The current record round-trips, inner hoops in their stored order.
    hoop.innerHoops = {{-0.1f, 0.2f, 0.1f, -0.2f, 0.01f}};
    hoop.notchFlag = true;
    ArchiveWriter w;
    hoop.save(w);
    Loader l2(w.bytes());
    RebarData_Hooping back;
    back.load(l2, 516);
    EXPECT_EQ(back.innerHoops, hoop.innerHoops);
    EXPECT_TRUE(back.notchFlag);
    EXPECT_TRUE(l2.atEnd());

    // A count far beyond the bytes left is refused before anything is allocated.
    HandBytes huge;
    // The last int is the count of inner hoops. At five floats each, 1 << 30 of them would take 20
    // GiB.
    huge.f(0.3f).f(0.5f).f(0).f(0).f(1).f(0).f(1).f(0).f(0).f(0).i(0).f(0).f(0).f(0).f(0).f(0).i(1 << 30);
    Loader l3(huge.bytes);
    RebarData_Hooping bad;
    EXPECT_THROW(bad.load(l3, 516), LoaderError);
}

TEST(BarRecords, ShroudingWireVersions)
{
    HandBytes h;
    h.f(0).f(0).f(0).f(1).f(0).f(0).f(0.006f).f(0).f(0).f(0).i(2);
    Loader l(h.bytes);
    ShroudingWireRebarData wire;
    wire.load(l, 240);
    EXPECT_TRUE(l.atEnd());
    EXPECT_FLOAT_EQ(wire.wrappedRadiusEnd, 0.006f);
    EXPECT_EQ(wire.turnCode, 2);
    // The offset is not part of a record of version 240 and keeps its zero.
    EXPECT_EQ(wire.offset, Vector3::ZERO);
    EXPECT_EQ(wire.shape.lines.size(), 1u);
    // The record holds no points: the single line of six vertices is formed during loading.
    EXPECT_EQ(wire.shape.lines[0].vertices.size(), 6u);

    wire.assignOffset(Vector3(0, 0, 0));
    wire.equalRadii = true;
    ArchiveWriter w;
    wire.save(w);
    Loader l2(w.bytes());
    ShroudingWireRebarData back;
    back.load(l2, 516);
    EXPECT_TRUE(l2.atEnd());
    EXPECT_TRUE(back.equalRadii);
    // Comparing the bytes of a second save covers the fields that have no check of their own.
    ArchiveWriter again;
    back.save(again);
    EXPECT_EQ(again.bytes(), w.bytes());
}

TEST(BarRecords, SleevePlatesOfOlderFilesAreLowered)
{
    for (int32_t version : {346, 347}) {
        HandBytes h;
        h.i(7);                               // running id
        h.v(0);                               // unique id
        h.f(0).f(0).f(0).f(1);                // orientation
        h.f(0).f(1).f(0).f(0.006f).b(true);   // position, bar radius, profile
        h.i(2);                               // type: second sleeve catalogue
        if (version > 345) h.i(0).i(0);       // no pipes
        h.s("");
        Loader l(h.bytes);
        AnchorPlate plate;
        EXPECT_TRUE(plate.load(l, version));
        EXPECT_TRUE(l.atEnd());
        EXPECT_EQ(plate.catalogueIndex, 0);
        // Stored at a height of 1, the plate comes out at 0.981 in version 346, and unchanged from
        // 347 on.
        EXPECT_NEAR(plate.position.y, version == 346 ? 1 - 0.019f : 1.0f, 1e-6f);
    }
}

TEST(BarRecords, ScrewAnchorOfOldFilesReadsAsLibrarySleeve)
{
    HandBytes h;
    h.i(7).v(0).f(0).f(0).f(0).f(1).f(0).f(0).f(0).f(0.01f).b(true).i(4).i(0).i(0).s("S");
    Loader l(h.bytes);
    AnchorPlate plate;
    // The same bytes are read under two versions: type 4 turns into 5 at 360 and stays 4 at 380.
    // Each read needs its own loader, since the first has moved to the end.
    plate.load(l, 360);
    EXPECT_EQ(plate.type, 5);
    Loader l2(h.bytes);
    AnchorPlate plate2;
    plate2.load(l2, 380);
    EXPECT_EQ(plate2.type, 4);
}

TEST(BarRecords, Version170WithDiscardedPlates)
{
    HandBytes h;
    h.f(0).f(0).f(0).f(0.006f).f(1).f(1).f(1).f(1).f(1).f(1);
    h.i(0).i(1);     // plain end, hooked start
    h.i(42);         // the int of 112..173
    emptyLines(h, 170);
    h.f(0).i(0).f(0).i(0);
    h.i(0);          // spare flag
    h.b(true);       // a start plate record follows and is discarded
    h.f(0).f(0).f(0).f(1).f(1).f(2).f(3).f(0.01f).b(true).i(7).i(3);
    h.b(false);      // no end plate
    Loader l(h.bytes);
    auto bar = RebarBatch::createRebarData(nullptr, RebarKind::Plain);
    bar->load(l, 170);
    EXPECT_TRUE(l.atEnd());
    EXPECT_EQ(bar->endPoints[0].type, 4);
    EXPECT_EQ(bar->endPoints[1].type, 1);
    // The plate's bytes must still be read, or the end flag after them would be taken from the
    // wrong place; the bar itself gets no plate.
    EXPECT_FALSE(bar->startPlate);
    EXPECT_FALSE(bar->baseSwapped);

    // The same record cut inside the plate raises the error.
    Loader cut(h.bytes.substr(0, h.bytes.size() - 4));
    auto other = RebarBatch::createRebarData(nullptr, RebarKind::Plain);
    EXPECT_THROW(other->load(cut, 170), LoaderError);
}
