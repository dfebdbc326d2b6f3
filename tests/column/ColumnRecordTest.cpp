// The column record at every file version: hand-written bytes, save -> load -> save, cut-off
// records, old records, face turns of square columns, built-in entries and their undo text.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "ColumnBytes.h"
#include "RecordingConsole.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "rebar/AnchorPlate.h"
#include "rebar/AnchorPlateBatch.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarData_Ring.h"
#include "rebar/RebarKinds.h"
#include "vorn/core/Quaternion.h"
#include "wall/WallBuildIn_base.h"

using namespace zel;
using zel::test::HandBytes;
using namespace zel::test::column;

namespace {

std::string savedRecord(const BaseObject& o)
{
    ArchiveWriter w;
    o.save(w);
    return w.bytes();
}

// Loaded objects save the ids they were read with (as a reopened project does).
void takeFileIds(BaseObject& o)
{
    // Saving writes runtimeId, so the stored id has to be moved there first; without this step the
    // byte comparisons after a reload would see different ids.
    o.runtimeId = o.fileId;
    if (auto* column = dynamic_cast<Column2*>(&o))
        for (const auto& item : column->builtIns)
            item->runtimeId = item->fileId;
    for (const auto& c : o.getChildren())
        takeFileIds(*c);
}

// Reads a whole record into a new column. Both checks are non-fatal, so the column is returned
// even when one fails. The end check matters as much as the result of load(): a version branch
// that skips a field leaves bytes over and shows up here with their number.
std::shared_ptr<Column2> loaded(const std::string& bytes, int version)
{
    auto column = makeObject<Column2>();
    Loader l(bytes);
    EXPECT_TRUE(column->load(l, version));
    EXPECT_TRUE(l.atEnd()) << "version " << version << ": " << l.bytesLeft() << " bytes left";
    return column;
}

// Every settings entry changed from its default (strings "X", bools flipped, numbers + 1).
std::vector<Entry> changedEntries()
{
    std::vector<Entry> e = defaultEntries();
    for (Entry& x : e) {
        if (x.type == 'b')
            x.value = x.value != 0 ? 0 : 1;
        else if (x.type == 's')
            x.text = "X";
        else
            x.value += 1;
    }
    // Set after the loop, which would otherwise leave default + 1 here. The value 4 is the one
    // that the reading of records before 377 turns into 5, so one list serves both sides of that
    // change.
    e[21].value = 4;  // bottom anchorage: 4 becomes 5 before 377
    e[22].value = 4;  // top anchorage
    return e;
}

// A group record as the group saves it (without the stream's leading flag).
std::string groupRecord(const RebarBatch& group) { return savedRecord(group).substr(1); }

// Builds a group of count bars of one kind and radius. Each bar is one line with three points, up
// from y 0.07 to 0.57 and then across to x -0.3; bar k starts at x 0.1 * k, so bar 2 rises at 0.2.
// The air outlet check in GroupsAndBoxesSurviveSaveAndLoad depends on these heights.
std::shared_ptr<RebarBatch> groupWithBars(int32_t kind, int count, float radius)
{
    auto group = makeObject<RebarBatch>();
    for (int k = 0; k < count; ++k) {
        auto bar = group->addRebar(kind);
        MultiLine shape;
        SingleLine line;
        line.vertices.push_back(SingleLine::Vertex(VORN::Vector3(0.1f * float(k), 0.07f, 0)));
        line.vertices.push_back(SingleLine::Vertex(VORN::Vector3(0.1f * float(k), 0.57f, 0)));
        line.vertices.push_back(SingleLine::Vertex(VORN::Vector3(-0.3f, 0.57f, 0)));
        shape.lines.push_back(line);
        bar->setShape(shape);
        bar->setRadius(radius);
    }
    return group;
}

const std::vector<std::pair<float, float>> kSquare = {{-0.3f, -0.3f}, {0.3f, -0.3f}, {0.3f, 0.3f}, {-0.3f, 0.3f}};

}  // namespace

TEST(ColumnRecord, HandBytesAtEveryVersion)
{
    const int versions[] = {325, 326, 330, 331, 342, 345, 346, 353, 354, 355, 376, 377, 386,
                            391, 392, 393, 421, 429, 430, 434, 472, 506, 516};
    for (int v : versions) {
        SCOPED_TRACE(v);
        ColumnSpec spec;
        spec.version = v;
        spec.settings = changedEntries();
        spec.boxes = {{"CB1", 0.1f, 0.5f, 1, 4}, {"CB2", -0.1f, 1.5f, 0, 2}};
        const std::string bytes = columnRecord(spec);
        auto column = loaded(bytes, v);
        const ColumnSetting2& s = *column->setting;

        EXPECT_FLOAT_EQ(column->columnHeight(), 2.85f);
        EXPECT_EQ(column->hoopShapeCount, 3);
        EXPECT_EQ(column->sleeveZoneHoopShapeCount, 1);
        EXPECT_FLOAT_EQ(s.mOnsiteHeight_Top, 1.55f);
        EXPECT_EQ(s.bottomAnchorageType, v < 377 ? 5 : 4);
        EXPECT_EQ(s.topAnchorageType, v < 377 ? 5 : 4);
        EXPECT_EQ(s.mMJ_MJ3Msk, v >= 325 ? 16 : 15);
        EXPECT_EQ(s.mColumnType, v >= 326 ? 1 : 0);
        // The flag is true by default and stored as false. Before 331 it is not read, so the
        // default true remains; from 331 on the stored false wins.
        EXPECT_EQ(s.mCreate_Ring, v < 331);
        EXPECT_EQ(s.mAnchorEndPoint_Vertical, v >= 353);
        EXPECT_EQ(s.mRingTypeName, v >= 355 ? "X" : "");
        EXPECT_EQ(s.ComboboxConcreteIntensity, v >= 386 ? 3 : 2);
        EXPECT_EQ(s.mLinkTopAndBottomType, v >= 392 ? 2 : 0);
        EXPECT_EQ(s.mUseNewLink, v >= 421);
        EXPECT_FLOAT_EQ(s.mMaxBendDistanceWhenLinkTopAndBottomTp2, v >= 434 ? 1.1f : 0.1f);
        EXPECT_FLOAT_EQ(s.mErecWhenBend_distance, v >= 472 ? 1.06f : 0.06f);
        EXPECT_EQ(s.mAutoSelCustomATType, v >= 506);
        // Not stored: defaults without an air-outlet pipe to read them from.
        EXPECT_FLOAT_EQ(s.mAirOutletRadius, 0.01f);
        EXPECT_FLOAT_EQ(s.mAirOutletHeight, 0.55f);

        // Step flags: a current record leaves the stored bars alone.
        const bool oldAuto = v < 330 && s.mAutoOnsiteHeight_Top;
        // The expectation takes the automatic-height flag from the loaded settings instead of
        // assuming it. When it is set in a record before 330, the vertical bars, hoops, rings and
        // embedded parts are flagged, while barLinkDirty stays 0.
        EXPECT_EQ(column->verticalBarsDirty, oldAuto ? 1 : 0);
        EXPECT_EQ(column->barLinkDirty, 0);
        EXPECT_EQ(column->hoopsDirty, oldAuto ? 1 : 0);
        // The limits follow the format: the ring name is stored from 355 on, and built-in entries
        // from 430 on.
        EXPECT_EQ(column->ringsDirty, v <= 354 || oldAuto ? 1 : 0);
        EXPECT_EQ(column->embeddedPartsDirty, v >= 430 || oldAuto ? 1 : 0);
        EXPECT_EQ(column->regenerationRequested, 1);
        EXPECT_EQ(column->labelDirty, 1);
        EXPECT_EQ(column->layerColours, 1);

        ASSERT_EQ(column->builtIns.size(), v >= 430 ? 2u : 0u);
        if (v >= 430) {
            auto* box = dynamic_cast<WallBuildIn_CableBox*>(column->builtIns[1].get());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->name, "CB2");
            EXPECT_FLOAT_EQ(box->position.y, 1.5f);
            EXPECT_EQ(box->columnFace, 2);
        }

        // Saved again the record is the current one; that one survives another round unchanged.
        takeFileIds(*column);
        const std::string again = savedRecord(*column);
        // The hand-written bytes can be compared at 516 alone: a record of an older version is
        // saved in another layout than the one it was read in.
        if (v == 516) {
            EXPECT_TRUE(again == bytes);
        }
        auto second = loaded(again, 516);
        takeFileIds(*second);
        EXPECT_TRUE(savedRecord(*second) == again);
    }
}

TEST(ColumnRecord, NewColumnSavesItsDefaults)
{
    auto column = makeObject<Column2>();
    // The assignments bring a new column to the values an untouched ColumnSpec writes: 2.85 high,
    // hoop counts 3 and 1. Both ids are set to 0 because a new object carries ids of its own,
    // which would make the bytes differ.
    column->thickness = 2.85f;
    column->hoopShapeCount = 3;
    column->sleeveZoneHoopShapeCount = 1;
    column->runtimeId = 0;
    column->uniqueId = 0;
    ColumnSpec spec;
    EXPECT_EQ(savedRecord(*column), columnRecord(spec));
}

TEST(ColumnRecord, GroupsAndBoxesSurviveSaveAndLoad)
{
    ColumnSpec spec;
    // The tag decides the slot: [vco] leads to verticalCornerBars, [ho] to hoops, [mj3] to
    // mj3Parts, [vad] to verticalAddedBars, and [ao] to the pipe from which the air outlet's size
    // is read. The radii differ from group to group, so swapped groups would change the saved
    // bytes.
    spec.groups = {{"[vco]", groupRecord(*groupWithBars(RebarKind::Bend, 4, 0.01f))},
                   {"[ho]", groupRecord(*groupWithBars(RebarKind::Beam, 2, 0.004f))},
                   {"[ao]", groupRecord(*groupWithBars(RebarKind::Beam, 1, 0.012f))},
                   {"[mj3]", groupRecord(*groupWithBars(RebarKind::Beam, 2, 0.006f))},
                   {"[vad]", groupRecord(*groupWithBars(RebarKind::Plain, 1, 0.011f))}};
    spec.boxes = {{"CB1", 0.1f, 0.5f, 1, 4}};
    const std::string bytes = columnRecord(spec);
    auto column = loaded(bytes, 516);
    ASSERT_NE(column->verticalCornerBars, nullptr);
    EXPECT_EQ(column->verticalCornerBars->copyRebarList(true).size(), 4u);
    EXPECT_EQ(column->verticalBSideBars, nullptr);
    ASSERT_NE(column->verticalAddedBars, nullptr);
    EXPECT_EQ(column->verticalAddedBars->copyRebarList(true).front()->kindFlag, RebarKind::Plain);
    ASSERT_NE(column->mj3Parts, nullptr);
    EXPECT_EQ(column->verticalCornerBars->layerIndex, 22);
    EXPECT_EQ(column->mj3Parts->layerIndex, 23);
    // The air outlet's radius and height come back from its pipe: rising from 0.07 to 0.57
    // above a joint of 0.02.
    EXPECT_FLOAT_EQ(column->setting->mAirOutletRadius, 0.012f);
    EXPECT_NEAR(column->setting->mAirOutletHeight, 0.55f, 1e-6f);

    takeFileIds(*column);
    EXPECT_TRUE(savedRecord(*column) == bytes);

    // A copy goes through the record.
    auto copy = makeObject<Column2>();
    // The copy must own its bars and boxes: the box pointers differ, so editing one column's box
    // leaves the other's alone. The unique id must differ as well, which keeps the two columns
    // apart.
    copy->copyFrom(*column);
    ASSERT_NE(copy->verticalCornerBars, nullptr);
    EXPECT_EQ(copy->verticalCornerBars->copyRebarList(true).size(), 4u);
    ASSERT_EQ(copy->builtIns.size(), 1u);
    EXPECT_NE(copy->builtIns[0], column->builtIns[0]);
    EXPECT_NE(copy->uniqueId, column->uniqueId);
}

// Lifting rings are stored without their lines (the ring record names its catalogue entry): a
// column read back and saved at once, or copied through its record, still holds them.
TEST(ColumnRecord, LiftingRingsReadBackAreKeptBySaveAndCopy)
{
    auto& library = getPropertyLibrary(kPropertyRingRebar);
    struct Case {
        const char* name;
        int32_t type, anchorSize;
    };
    for (const Case& c : {Case{"CR-loop", 0, 0}, Case{"CR-bent", 2, 0}, Case{"CR-anchor", 3, 2}}) {
        auto property = std::dynamic_pointer_cast<RingRebarProperty>(library.getOrCreate(c.name));
        ASSERT_NE(property, nullptr) << c.name;
        property->type = c.type;
        property->anchorSize = c.anchorSize;
        auto group = makeObject<RebarBatch>();
        const VORN::Quaternion turned(VORN::Radian(1.5707964f), VORN::Vector3::UNIT_Y);
        for (int k = 0; k < 2; ++k) {
            auto ring = std::dynamic_pointer_cast<RebarData_Ring>(group->addRebar(RebarKind::Ring3));
            ASSERT_NE(ring, nullptr);
            ring->setRingName(c.name);
            if (k == 1)
                ring->ringOrientation = turned;
            ring->setOffset(VORN::Vector3(0.2f * float(k) - 0.1f, 2.85f, 0.15f));
            ring->rebuild();
            ASSERT_FALSE(ring->shape.lines.empty()) << c.name;
        }
        ColumnSpec spec;
        spec.groups = {{"[ri]", groupRecord(*group)}};
        const std::string bytes = columnRecord(spec);
        auto column = loaded(bytes, 516);
        ASSERT_NE(column->liftingRings, nullptr) << c.name;
        EXPECT_EQ(column->liftingRings->copyRebarList(false).size(), 2u) << c.name;
        takeFileIds(*column);
        EXPECT_TRUE(savedRecord(*column) == bytes) << c.name;

        auto copy = makeObject<Column2>();
        copy->copyFrom(*column);
        ASSERT_NE(copy->liftingRings, nullptr) << c.name;
        EXPECT_EQ(copy->liftingRings->copyRebarList(false).size(), 2u) << c.name;
    }
}

// Reading converts by slot: Plain bars in the hoop group come back as Beam, while a Plain bar in
// the vertical corner group keeps its kind.
TEST(ColumnRecord, PlainBarsOfPartGroupsBecomeGroupBars)
{
    ColumnSpec spec;
    spec.groups = {{"[ho]", groupRecord(*groupWithBars(RebarKind::Plain, 2, 0.004f))},
                   {"[vco]", groupRecord(*groupWithBars(RebarKind::Plain, 1, 0.01f))}};
    auto column = loaded(columnRecord(spec), 516);
    for (const auto& bar : column->hoops->copyRebarList(true))
        EXPECT_EQ(bar->kindFlag, RebarKind::Beam);
    EXPECT_EQ(column->verticalCornerBars->copyRebarList(true).front()->kindFlag, RebarKind::Plain);
}

TEST(ColumnRecord, WordMasksAndNoAddedBarsBefore393)
{
    ColumnSpec spec;
    const std::string bytes = columnRecord(spec);
    // -1 of the grout-hole mask is the five-byte varint of 4294967295.
    HandBytes word;
    // The mask goes out as an unsigned 32-bit number: 32 set bits at seven per byte make five
    // bytes. The first byte of the helper's string is the stream flag, so it is dropped before
    // searching inside the record.
    word.v(4294967295LL);
    EXPECT_NE(bytes.find(word.bytes.substr(1)), std::string::npos);
    auto column = loaded(bytes, 516);
    EXPECT_EQ(column->setting->mGrountHoleDirMsk, -1);

    // 392 has no "[vad]" section: the slot stays as it was.
    spec.version = 392;
    // A column that already owns two added bars is needed here; on a new one the slot would be
    // null whether or not the reading touched it.
    auto existing = makeObject<Column2>();
    existing->ensureBarCount(ColumnBarSlot::VerticalAddedBars, 2, RebarKind::Plain);
    Loader l(columnRecord(spec));
    existing->load(l, 392);
    ASSERT_NE(existing->verticalAddedBars, nullptr);
    EXPECT_EQ(existing->verticalAddedBars->copyRebarList(true).size(), 2u);
}

TEST(ColumnRecord, CutOffRecordsFail)
{
    ColumnSpec spec;
    spec.groups = {{"[vco]", groupRecord(*groupWithBars(RebarKind::Bend, 2, 0.01f))},
                   {"[vad]", groupRecord(*groupWithBars(RebarKind::Plain, 1, 0.011f))}};
    spec.boxes = {{"CB1", 0.1f, 0.5f, 1, 4}, {"CB2", 0.2f, 0.7f, 0, 8}};
    for (int v : {516, 392, 330}) {
        spec.version = v;
        const std::string bytes = columnRecord(spec);
        // Cuts the record after each byte in turn, from one byte up to the full length less one.
        // Each try gets a new column, since a load that throws part-way may leave a half-filled
        // one behind.
        for (size_t n = 1; n < bytes.size(); ++n) {
            auto column = makeObject<Column2>();
            Loader l(bytes.substr(0, n));
            EXPECT_THROW(column->load(l, v), LoaderError) << "version " << v << ", " << n << " of " << bytes.size();
        }
    }
}

TEST(ColumnRecord, BuiltInEntries)
{
    ColumnSpec spec;
    spec.boxes = {{"CB1", 0.1f, 0.5f, 1, 4}, {"CB2", 0.2f, 0.7f, 0, 8}};
    const std::string two = columnRecord(spec);
    spec.boxes.clear();
    const std::string none = columnRecord(spec);

    auto column = loaded(two, 516);
    // Holding the pointer keeps the object alive, so the comparison after the second load proves
    // reuse and not a new item at the same address.
    std::shared_ptr<WallBuildIn_base> first = column->builtIns[0];
    first->removed = 1;
    // Read again into the same column: the items of the same kind stay and are revived.
    Loader again(two);
    column->load(again, 516);
    EXPECT_EQ(column->builtIns[0], first);
    EXPECT_EQ(first->removed, 0);

    // A place that held another kind of item gets a new cable box.
    column->builtIns[1] = std::make_shared<WallBuildIn_base>(VORN::Vector2(0, 0), 1, "HandHole");
    column->builtIns[1]->typeCode = 2;
    Loader third(two);
    column->load(third, 516);
    ASSERT_NE(dynamic_cast<WallBuildIn_CableBox*>(column->builtIns[1].get()), nullptr);
    EXPECT_EQ(column->builtIns[1]->name, "CB2");

    // A count of 0 empties the list.
    Loader empty(none);
    column->load(empty, 516);
    EXPECT_TRUE(column->builtIns.empty());

    // An entry of a kind columns never hold is a damaged record.
    std::string other = two;
    HandBytes kind4, kind2;
    kind4.i(4).s("CB1");
    kind2.i(2).s("CB1");
    // Searches for the kind and the name together, because a lone 4 could turn up much earlier in
    // the record. The stream flag is cut from both patterns so that they match bytes inside the
    // record.
    const size_t at = other.find(kind4.bytes.substr(1));
    ASSERT_NE(at, std::string::npos);
    other.replace(at, kind4.bytes.size() - 1, kind2.bytes.substr(1));
    Loader bad(other);
    EXPECT_THROW(makeObject<Column2>()->load(bad, 516), LoaderError);
}

TEST(ColumnRecord, CountsAreBoundedByTheBytesLeft)
{
    ColumnSpec spec;
    std::string bytes = columnRecord(spec);
    // The built-in count is the last byte: make it claim a million entries.
    bytes.pop_back();
    // One million in place of the 0, with nothing after it. The load has to refuse the count
    // against the bytes left, and the last check shows that no entry stayed behind in the list.
    HandBytes big;
    big.v(1000000);
    bytes += big.bytes.substr(1);
    auto column = makeObject<Column2>();
    Loader l(bytes);
    EXPECT_THROW(column->load(l, 516), LoaderError);
    EXPECT_TRUE(column->builtIns.empty());
}

TEST(ColumnRecord, BadFloatsTakeTheirDefaults)
{
    // Has to be in place before the load to catch its message. The two bad floats produce one hint
    // together, not one each.
    testsupport::RecordingConsole console;
    ColumnSpec spec;
    spec.settings[8].value = std::nan("");       // cover
    spec.settings[0].value = INFINITY;           // top site-cast height
    spec.settings[9].value = 0.3;                // a good one next to them
    auto column = loaded(columnRecord(spec), 516);
    EXPECT_FLOAT_EQ(column->setting->mProtection_layer_thickness, 0.02f);
    EXPECT_FLOAT_EQ(column->setting->mOnsiteHeight_Top, 0.55f);
    EXPECT_FLOAT_EQ(column->setting->mVerticalRbExtendLen, 0.3f);
    EXPECT_EQ(console.count(kConsoleHint), 1);
}

namespace {

ColumnSetting2 turned(int version, float degrees, bool square)
{
    ColumnSpec spec;
    spec.version = version;
    // Half the angle in radians: degrees * pi / 180 / 2. The cosine goes to q[0] and the sine to
    // q[2], which is a turn about y; 90 degrees give 0.7071 for both.
    const float half = float(degrees * M_PI / 360.0);
    spec.q[0] = std::cos(half);
    spec.q[2] = std::sin(half);
    spec.outline = square ? kSquare : std::vector<std::pair<float, float>>{{-0.2f, -0.3f}, {0.2f, -0.3f}, {0.2f, 0.3f}, {-0.2f, 0.3f}};
    // Face masks use 1 for -x, 2 for +z, 4 for +x and 8 for -z; 16 is the bit above them. So 5 is
    // 1 + 4 and 18 is 2 + 16.
    spec.settings[25].value = 1;   // air outlet: -x
    spec.settings[26].value = 5;   // grout faces: -x and +x
    spec.settings[27].value = 18;  // top bars: +z and a bit above the faces
    spec.settings[48].value = 8;   // MJ1: -z
    spec.settings[49].value = -1;  // MJ2: all
    spec.settings[50].value = 0;   // MJ3: none
    auto column = loaded(columnRecord(spec), version);
    return *column->setting;
}

}  // namespace

TEST(ColumnRecord, SquareColumnsTurnTheirFacesUpTo330)
{
    // Traced for 90 degrees: the air outlet 1 becomes 2, the grout faces 1 + 4 become 2 + 8 = 10,
    // the top mask 2 + 16 becomes 4 + 16 = 20 since bit 16 is no side face, and 8 becomes 1. At
    // 180 degrees 18 becomes 8 + 16 = 24.
    struct Case {
        int version;
        float degrees;
        bool square;
        int32_t air, grout, top, mj1;
    } cases[] = {
        // A quarter turn about y carries -x to +z, +z to +x, +x to -z and -z to -x.
        {330, 90, true, 2, 10, 20, 1},
        {325, 90, true, 2, 10, 20, 1},
        {331, 90, true, 1, 5, 18, 8},   // current records keep their masks
        {330, 90, false, 1, 5, 18, 8},  // not square
        {330, 0, true, 1, 5, 18, 8},    // not turned
        {330, 180, true, 4, 5, 24, 2},
        // Off the right angles every face goes to the nearest one.
        {330, 80, true, 2, 10, 20, 1},
    };
    testsupport::RecordingConsole console;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.degrees << " " << c.square);
        const ColumnSetting2 s = turned(c.version, c.degrees, c.square);
        EXPECT_EQ(s.mAirOutletDir, c.air);
        EXPECT_EQ(s.mGrountHoleDirMsk, c.grout);
        EXPECT_EQ(s.mTopRbExtendDirMsk, c.top);
        EXPECT_EQ(s.mMJ_HoldingMsk, c.mj1);
        // All faces and no face look the same after a turn, so -1 and 0 come through unchanged in
        // each case.
        EXPECT_EQ(s.mMJ_MJ2Msk, -1);
        EXPECT_EQ(s.mMJ_MJ3Msk, 0);
    }
    EXPECT_EQ(console.count(kConsoleHint), 1);  // the 80 degree turn
}

namespace {

// An old record (322 and below): the mesh part, then the data that is read and dropped.
std::string oldRecord(int v, int32_t firstCount = 1)
{
    // The count firstCount is written as given but followed by at most one entry, so a large value
    // makes a record that claims far more than it holds.
    ColumnSpec spec;
    spec.version = v;
    HandBytes h;
    columnBaseRecord(h, spec);
    if (v >= 188) {
        h.i(firstCount);
        for (int32_t k = 0; k < std::min(firstCount, 1); ++k)
            h.i(7).i(8).f(1).f(2).f(3).f(4).f(5).f(6);
        h.i(1).i(1).i(2).i(3).i(4).i(5).i(6);
        // This part changed size with the versions: 35 numbers from 229 on and 32 before, then
        // four zeros from 216 on and five before. A reader that takes the wrong number leaves
        // bytes over or runs out.
        for (int k = 0; k < (v >= 229 ? 35 : 32); ++k)
            h.i(k);
        for (int k = 0; k < (v < 216 ? 5 : 4); ++k)
            h.i(0);
        h.i(0).i(0);
        for (int k = 0; k < 7; ++k)
            h.i(k);
        if (v >= 217)
            h.s("old");
    }
    if (v >= 233)
        h.i(1).f(1).f(2).f(3).f(4).f(5).f(6).i(9);
    if (v >= 237)
        h.i(1).f(1).f(2).f(3).f(4).f(5).f(6).s("t");
    return h.bytes;
}

}  // namespace

TEST(ColumnRecord, OldRecordsKeepDefaultsAndLoseTheDetailByte)
{
    // The versions below 322 sit at the changes in oldRecord(): 236 lacks the part added at 237,
    // 232 the one of 233, 228 the three extra numbers, 216 the string, 215 has the fifth zero, and
    // 187 is just the base record.
    for (int v : {322, 236, 232, 228, 216, 215, 187}) {
        SCOPED_TRACE(v);
        const std::string bytes = oldRecord(v);
        auto column = loaded(bytes, v);
        EXPECT_EQ(column->layerColours, 0);
        EXPECT_TRUE(column->setting->equals(ColumnSetting2()));
        EXPECT_EQ(column->verticalCornerBars, nullptr);
        EXPECT_EQ(column->verticalBarsDirty, 1);
        EXPECT_EQ(column->builtIns.size(), 0u);
    }
    // Cut off inside the dropped data: the reads that must be there fail.
    const std::string bytes = oldRecord(322);
    for (size_t n = 1; n < bytes.size(); ++n) {
        auto column = makeObject<Column2>();
        Loader l(bytes.substr(0, n));
        EXPECT_THROW(column->load(l, 322), LoaderError) << n;
    }
}

TEST(ColumnRecord, HugeOldCountsFailAtOnce)
{
    const auto start = std::chrono::steady_clock::now();
    // One entry is two ints and six floats, so 2^30 entries would hold 2^33 values, more than 32
    // bits can count. The reader must give up when the stream ends or earlier; the time limit
    // below catches one that runs through the whole count.
    for (int32_t count : {1 << 30, 2000000000}) {
        auto column = makeObject<Column2>();
        Loader l(oldRecord(322, count));
        EXPECT_THROW(column->load(l, 322), LoaderError);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(ColumnRecord, OldBarEndsAndOldPlateLinks)
{
    auto group = groupWithBars(RebarKind::Bend, 2, 0.01f);
    // Puts the two heights into the y of each bar's axis ends and marks the axis as set. A null
    // group must be accepted too, which the call after the loop checks.
    Column2::setOldBarEnds(0.02f, 2.85f, group.get());
    for (const auto& bar : group->copyRebarList(true)) {
        EXPECT_TRUE(bar->axisSet);
        EXPECT_FLOAT_EQ(bar->axisStart.y, 0.02f);
        EXPECT_FLOAT_EQ(bar->axisEnd.y, 2.85f);
    }
    Column2::setOldBarEnds(0.02f, 2.85f, nullptr);

    auto plates = makeAnchorPlateBatch();
    auto plate = plates->addAnchorPlate();
    plate->fileId = 77;
    plate->type = 5;
    plate->name = "GT_1";
    auto bar = std::make_shared<BendRebarData>();
    // Value A names the plate at the start by its file id and B the one at the end. 77 is found,
    // which also gives the end point bit 0x800 and the plate's name; 78 is not, so endPlate stays
    // null.
    bar->legacyValueA = 77;
    bar->legacyValueB = 78;  // no such plate
    BendRebarData::relinkAnchorPlates(bar, *plates);
    EXPECT_EQ(bar->startPlate, plate);
    EXPECT_EQ(bar->endPlate, nullptr);
    EXPECT_TRUE(bar->endPoints[0].type & 0x800);
    EXPECT_EQ(bar->endPoints[0].name, "GT_1");
    EXPECT_EQ(plate->ownerLink.lock(), bar);
}

TEST(ColumnBuiltInsText, RoundTripAndDamage)
{
    auto column = makeObject<Column2>();
    HandBytes empty;
    empty.i(516).v(0);
    EXPECT_EQ(column->builtInsText(), empty.bytes);

    auto a = makeCableBox(0.1f, 0.4f, 0);
    a->name = "CB1";
    a->columnFace = 4;
    auto b = makeCableBox(-0.1f, 1.2f, 0);
    b->name = "CB2";
    b->columnFace = 1;
    // The link is made before the text is taken, since the text has to carry it to the other
    // column.
    WallBuildIn_base::linkBuildIns(*a, b);
    column->builtIns = {a, b};
    const std::string text = column->builtInsText();

    auto other = makeObject<Column2>();
    other->embeddedPartsDirty = 0;
    other->setBuiltInsText(text);
    ASSERT_EQ(other->builtIns.size(), 2u);
    EXPECT_EQ(other->builtIns[1]->name, "CB2");
    EXPECT_EQ(static_cast<WallBuildIn_CableBox&>(*other->builtIns[0]).columnFace, 4);
    EXPECT_EQ(other->embeddedPartsDirty, 1);
    // The links come back between the new items.
    ASSERT_EQ(other->builtIns[0]->getLinkedItems().size(), 1u);
    EXPECT_EQ(other->builtIns[0]->getLinkedItems()[0], other->builtIns[1].get());

    // Here the cut starts at zero bytes: an empty text is refused as well, because even a list
    // without items needs the version and a zero count.
    for (size_t n = 0; n < text.size(); ++n) {
        auto damaged = makeObject<Column2>();
        EXPECT_THROW(damaged->setBuiltInsText(text.substr(0, n)), LoaderError) << n;
    }
    // The count of 0 leaves the version as the one thing to refuse: a negative one, an old one,
    // one just above the current 516 and one far above.
    for (int32_t version : {-1, 200, 517, 100000}) {
        HandBytes h;
        h.i(version).v(0);
        EXPECT_THROW(column->setBuiltInsText(h.bytes), LoaderError) << version;
    }
}
