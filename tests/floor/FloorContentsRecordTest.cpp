// The whole floor record: its bytes for a floor of known contents, a save that survives a load,
// and damage that fails the floor.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/ObjectFactory.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "reverse/ParmTabSearchProssor.h"

#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using testsupport::hexBytes;
using testsupport::toHex;

namespace {

// A string as the archive writes it: its length, then its bytes.
std::string hexText(const std::string& s)
{
    // The size is squeezed into a single byte, so this helper suits only short strings; a size
    // above 255 would wrap.
    std::string out = toHex(std::string(1, char(s.size())));
    // An empty string is just the length byte 00, with no trailing blank.
    if (!s.empty())
        out += " " + toHex(s);
    return out;
}

// What a writer wrote, without the stream's leading format flag.
std::string body(const ArchiveWriter& w)
{
    // Every writer starts its own stream with the flag, so it has to go before separately written
    // pieces are joined into one expected record.
    return w.bytes().substr(1);
}

// Objects read back take new running ids; giving them the ids they were saved with makes a
// second save comparable byte for byte.
void restoreSavedIds(BaseObject& object)
{
    // After a load, fileId holds the id from the record and runtimeId the newly given one.
    object.runtimeId = object.fileId;
    // A wall's main settings and built-in items carry running ids of their own.
    if (auto* wall = dynamic_cast<Wall_prefab3D*>(&object)) {
        wall->mainSetting->runtimeId = wall->mainSetting->fileId;
        for (const auto* list : {&wall->buildIns, &wall->tubes})
            for (const auto& item : *list)
                item->runtimeId = item->fileId;
    }
    // Goes down through all levels, since the children's ids are part of the record as well.
    for (const auto& c : object.getChildren())
        restoreSavedIds(*c);
}

void restoreSavedIds(FloorLayer& floor)
{
    // The cast picks the BaseObject overload. Without it the call would choose this function again
    // and recurse without end.
    restoreSavedIds(static_cast<BaseObject&>(floor));
    // Numbering areas and reference drawings sit in the floor's own lists, so they are handled
    // here in addition to the child tree.
    for (const auto& list : floor.numberingAreas)
        for (const auto& a : list)
            restoreSavedIds(*a);
    floor.mainReferenceDrawing->runtimeId = floor.mainReferenceDrawing->fileId;
    for (const auto& d : floor.furtherReferenceDrawings)
        d->runtimeId = d->fileId;
}

// The member kinds this program can make. Slab regions are left out: one without panels is
// dropped when read (tested on its own below).
std::vector<uint32_t> makeableMemberKinds()
{
    // Asks the factory for each kind and keeps those it can make, so the tests adapt to the member
    // kinds linked into the program.
    std::vector<uint32_t> kinds;
    for (uint32_t flag : {0x2000u, 0x200u, 0x4000u, 0x8000u, 0x10000u, 0x100u, 0x40u})
        if (makeObjectByType(flag))
            kinds.push_back(flag);
    return kinds;
}

// Builds a floor with something in nearly every part of the record. Values differ from each other
// and lists differ in length, so that a field left out or read in the wrong order shows up in the
// byte comparison.
std::shared_ptr<FloorLayer> populatedFloor()
{
    auto floor = makeObject<FloorLayer>();
    floor->prepareForLoad(nullptr, 3, 2);
    floor->basePoint = {1, 0, 2};
    floor->basePointConfirmed = true;
    floor->storeyHeight = 2.9f;
    floor->secondHeight = 0.5f;
    floor->rebuildNamePrefixes();
    floor->nameTexts[FloorLayer::kColumns].suffix = "-c";
    // Two directions along X against one along Y, so swapped lists would be noticed.
    floor->beamNotation->savedDirectionsX = {{1, 0}, {0.6f, 0.8f}};
    floor->beamNotation->savedDirectionsY = {{0, 1}};
    floor->slabDrawingProcessor->trussCodes["A70"] = {3, "x"};
    floor->slabDrawingProcessor->embedNames.insert("M1");
    // The first slot stays a null pointer and the second holds one keyword, which covers both the
    // absent and the present form of a list.
    floor->slabDrawingProcessor->keywordLists.emplace_back();
    floor->slabDrawingProcessor->keywordLists.push_back(
        std::make_unique<std::vector<ParmTabSearchProssor::Keyword>>(1, ParmTabSearchProssor::Keyword{"板", 5}));
    floor->mainReferenceDrawing->sourcePath = "a.dxf";
    auto further = std::make_shared<StrReferenceGraph>();
    further->sourcePath = "b.dxf";
    further->fadeFactor = 0.8f;  // further drawings are shown faded, and read back so
    floor->furtherReferenceDrawings.push_back(further);
    int n = 0;
    // Two members of each kind, named m1, m2 and so on across the kinds.
    for (uint32_t kind : makeableMemberKinds())
        for (int k = 0; k < 2; ++k) {
            auto member = makeObjectByType(kind);
            member->name = "m" + std::to_string(++n);
            floor->addChild(member);
        }
    // The remainder gives lists of 0, 1 and 2 areas in turn, so empty, single and longer lists are
    // all written.
    for (int k = 0; k < FloorLayer::kAreaKindCount; ++k)
        for (int i = 0; i < k % 3; ++i) {
            auto area = makeShape3D();
            area->name = "area" + std::to_string(k);
            floor->numberingAreas[k].push_back(area);
        }
    return floor;
}

// Lists the named children in their order on the floor. Removed ones are marked and not left out,
// because removal leaves a member among the children; nameless children are passed over.
std::vector<std::string> memberNames(const FloorLayer& floor)
{
    std::vector<std::string> names;
    for (const auto& c : floor.getChildren())
        if (!c->name.empty())
            names.push_back(c->name + (c->isRemoved() ? " removed" : ""));
    return names;
}

}  // namespace

TEST(FloorContentsRecordTest, RecordOfAKnownFloorByteForByte)
{
    // The floor is filled by hand with very little, so that its whole record can be spelled out
    // below.
    FloorLayer floor;
    floor.setFloorId(2);
    floor.beamNotation = std::make_shared<BeamNotationSearch>();
    floor.beamNotation->savedDirectionsX = {{1, 0}};
    floor.beamNotation->savedDirectionsY = {{0, 1}};
    floor.slabDrawingProcessor = std::make_shared<ParmTabSearchProssor>();
    floor.slabDrawingProcessor->trussCodes["A70"] = {3, "x"};
    floor.slabDrawingProcessor->embedNames.insert("M1");
    floor.slabDrawingProcessor->keywordLists.emplace_back();
    floor.slabDrawingProcessor->keywordLists.push_back(
        std::make_unique<std::vector<ParmTabSearchProssor::Keyword>>(1, ParmTabSearchProssor::Keyword{"板", 5}));
    // This program-wide switch goes into the record, so it is set here; otherwise one byte would
    // depend on the tests that ran earlier.
    setIncludeColumnDetailName(false);

    // The common part and the drawing are written by their own save methods and pasted into the
    // expected record. This test therefore pins their place in it, not their own layout.
    ArchiveWriter common, drawing;
    floor.BaseObject::save(common);
    floor.mainReferenceDrawing->save(drawing);

    // Floats take one to five bytes. 3.0 has the bits 0x40400000; doubled, that is 0x80800000, and
    // split into groups of seven bits from the low end it gives 80 80 80 84 08. Zero takes a
    // single 00.
    const std::string ownFields = "00"                                     // provisional
                                  " 00 00 00  00 00 00  00 00 00  00 00 00" // four points
                                  " 80 80 80 84 08  00"                     // 3.0, 0.0
                                  " 00 00 00"                               // switch, no settings, panel prefix
                                  " " + hexText("TCFB-") + " 00"            // non-standard prefix, suffix
                                  " 00 " + hexText("FloorLayer-2");         // no marker, name
    // The eleven zeros after the name are the empty recognition lists, the number that the version
    // test below expects from version 313 on.
    const std::string afterDrawing = "00 " + hexText("[BPCSearch]") + " 00 00 00 00 00 00 00 00 00 00 00";
    // Each member kind has its marker text and a count even when the floor has no such member, and
    // the order of the nine markers is part of the format.
    const std::string members = hexText("[columns]") + " 00 " + hexText("[beams]") + " 00 " + hexText("[plates]") +
                                " 00 " + hexText("[walls]") + " 00 " + hexText("[Wall_prefab3Ds]") + " 00 " +
                                hexText("[walls_prefab]") + " 00 " + hexText("[wall2Ds]") + " 00 " +
                                hexText("[stairs]") + " 00 " + hexText("[VirtualRev]") + " 00";
    // Each list is a count followed by x and y pairs: (1, 0) is written as 80 80 80 f8 07 and then
    // 00, and (0, 1) the other way round.
    const std::string directions = "01 80 80 80 f8 07 00  01 00 80 80 80 f8 07";
    const std::string names = "00 00 00 00 00  00 00 00 00 00 00 00 00 00 00 00  00";
    // After the sheet count come one truss code with its number and text, one embed name, and two
    // keyword lists. Of these, 00 stands for the null slot, and 01 01 for a list that is present
    // with one entry: three bytes of text and the number 5.
    const std::string processor = "00  01 " + hexText("A70") + " 03 " + hexText("x") + "  01 " + hexText("M1") +
                                  "  02 00 01 01 03 e6 9d bf 05";

    ArchiveWriter w;
    floor.saveContents(w);
    const std::string expected = body(common) + hexBytes(ownFields) + body(drawing) +
                                 hexBytes(afterDrawing + " " + members + " " + directions + " " + names + " " + processor);
    // Comparing as hex makes a mismatch readable in the failure message.
    EXPECT_EQ(toHex(body(w)), toHex(expected));
}

TEST(FloorContentsRecordTest, SaveLoadSaveGivesTheSameBytes)
{
    auto floor = populatedFloor();
    // A removed member is not written.
    auto gone = makeObjectByType(0x4000);
    if (gone) {
        gone->name = "gone";
        floor->addChild(gone);
        gone->setRemoved(true, false, false);
    }
    ArchiveWriter first;
    floor->saveContents(first);

    auto copy = makeObject<FloorLayer>();
    // Prepared with the same numbers as populatedFloor uses, so that the two floors start alike.
    copy->prepareForLoad(nullptr, 3, 2);
    Loader l(first.bytes());
    copy->loadContents(l, 516);
    // The record must be used up exactly; bytes left over would mean that the reader skipped a
    // field.
    EXPECT_TRUE(l.atEnd());
    // Has to come before the second save, which would otherwise differ in every running id.
    restoreSavedIds(*copy);
    ArchiveWriter second;
    copy->saveContents(second);
    EXPECT_EQ(toHex(second.bytes()), toHex(first.bytes()));

    // Members come back by kind in record order, live, and owned by the copy.
    std::vector<std::string> names = memberNames(*copy);
    // Two per kind and no more, which also shows that the removed member did not get into the
    // record.
    EXPECT_EQ(names.size(), 2 * makeableMemberKinds().size());
    for (const auto& n : names)
        EXPECT_EQ(n.find("removed"), std::string::npos) << n;
    EXPECT_EQ(copy->furtherReferenceDrawings.size(), 1u);
    EXPECT_FLOAT_EQ(copy->furtherReferenceDrawings[0]->fadeFactor, 0.8f);
    EXPECT_EQ(copy->beamNotation->savedDirectionsX.size(), 2u);
    EXPECT_EQ(copy->nameTexts[FloorLayer::kColumns].suffix, "-c");
    EXPECT_TRUE(copy->basePointConfirmed);
}

TEST(FloorContentsRecordTest, EveryCutFailsTheFloorTask)
{
    auto floor = populatedFloor();
    ArchiveWriter w;
    floor->saveContents(w);
    const std::string whole = w.bytes();
    // Tries every proper prefix of the record. It begins at 1 so that the loader still gets the
    // leading format flag.
    for (size_t n = 1; n < whole.size(); ++n) {
        // A new floor for each cut, so nothing half read by one attempt is carried into the next.
        auto target = makeObject<FloorLayer>();
        target->prepareForLoad(nullptr, 0, 1);
        Loader l(whole.substr(0, n));
        // The task turns damage into a return value of -1; an exception leaving it would fail the
        // test as well.
        EXPECT_EQ(target->loadContentsTask(nullptr, l, 516), -1) << "cut at " << n;
    }
    auto target = makeObject<FloorLayer>();
    target->prepareForLoad(nullptr, 0, 1);
    Loader l(whole);
    // The uncut record must load, which shows that the failures above come from the cuts and not
    // from the way the floor was set up.
    EXPECT_EQ(target->loadContentsTask(nullptr, l, 516), 0);
}

TEST(FloorContentsRecordTest, ReadingLeavesTheProgramWideSwitchAlone)
{
    FloorLayer floor;
    setIncludeColumnDetailName(true);
    ArchiveWriter w;
    floor.saveContents(w);
    // Set to the opposite of what was saved. If both were true, a load that overwrote the switch
    // would go unnoticed.
    setIncludeColumnDetailName(false);

    auto copy = makeObject<FloorLayer>();
    Loader l(w.bytes());
    copy->loadContents(l, 516);
    // The value read stays on the floor in a field of its own, for the caller to act on.
    EXPECT_EQ(copy->includeColumnDetailNameRead, 1);
    EXPECT_FALSE(includeColumnDetailName());
}

TEST(FloorContentsRecordTest, ProcessorAndDirectionsFollowTheFileVersion)
{
    // Notation directions: an empty list reads as the axis it stands for.
    {
        BeamNotationSearch notation;
        // The format flag, then two counts of zero.
        Loader l(hexBytes("00 00 00"));
        notation.loadDirections(l, 197);
        ASSERT_EQ(notation.savedDirectionsX.size(), 1u);
        EXPECT_EQ(notation.savedDirectionsX[0], VORN::Vector2(1, 0));
        EXPECT_EQ(notation.savedDirectionsY[0], VORN::Vector2(0, 1));
        BeamNotationSearch older;
        Loader none(hexBytes("00"));
        // Version 196 has no direction lists at all, so the reader must stop right after the flag
        // and still supply the axes.
        older.loadDirections(none, 196);
        EXPECT_EQ(none.position(), 1u);  // nothing read
        EXPECT_EQ(older.savedDirectionsY[0], VORN::Vector2(0, 1));
    }
    // The processor's keyword lists exist from version 516 on.
    const std::string before516 = "00 00 01 " + hexText("A");  // no sheets or truss codes, one name
    // The same bytes must end exactly here for both versions; a reader that looked for keyword
    // lists would run past the end.
    for (int32_t v : {474, 515}) {
        ParmTabSearchProssor p;
        Loader l(hexBytes("00 " + before516));
        p.load(l, v);
        EXPECT_TRUE(l.atEnd()) << v;
    }
    ParmTabSearchProssor withSheets;
    // With 00 in place of the 01 this would be a complete empty record for version 516, so it is
    // the sheet count that makes the load fail.
    Loader sheets(hexBytes("00 01 00 00 00"));
    EXPECT_THROW(withSheets.load(sheets, 516), LoaderError);
    // Recognition lists added over the versions.
    for (const auto& [v, lists] : std::vector<std::pair<int32_t, int>>{{107, 5}, {108, 6}, {132, 6}, {133, 7},
                                                                       {164, 7}, {165, 9}, {264, 9}, {265, 10},
                                                                       {312, 10}, {313, 11}}) {
        std::string hex = "00 " + hexText("[BPCSearch]");
        for (int i = 0; i < lists; ++i)
            hex += " 00";
        BPCSearch search;
        Loader l(hexBytes(hex));
        ASSERT_NO_THROW(search.load(l, v)) << v;
        // Reading too many lists would throw above, and reading too few would leave bytes behind
        // here.
        EXPECT_TRUE(l.atEnd()) << v;
    }
}

TEST(FloorContentsRecordTest, UnlinkedMembersAreKept)
{
    // A plain wall whose record names a result the engine does not hold stays on the floor.
    auto wall = makeObjectByType(0x4000);
    if (!wall)
        GTEST_SKIP() << "no plain wall kind linked";
    auto floor = makeObject<FloorLayer>();
    // The wall is linked to a result that the save leaves out, so its record names an id that
    // nothing in the loaded floor answers to.
    auto result = floor->search->createResult(2);
    wall->name = "w";
    floor->addChild(wall);
    wall->linkReference(result);
    result->hidden = true;  // hidden results are not saved
    ArchiveWriter w;
    floor->saveContents(w);

    auto copy = makeObject<FloorLayer>();
    Loader l(w.bytes());
    copy->loadContents(l, 516);
    const auto names = memberNames(*copy);
    ASSERT_EQ(names, std::vector<std::string>{"w"});
    for (const auto& c : copy->getChildren())
        if (c->name == "w") {
            // The id survives the load although it could not be resolved, so the wall is kept with
            // a stored id but no result.
            EXPECT_NE(c->storedSearchResultId, 0u);
            EXPECT_EQ(c->getSearchResult(), nullptr);
        }
}

TEST(FloorContentsRecordTest, SlabRegionsWithoutPanelsAreDropped)
{
    auto region = makeObjectByType(0x80000);
    if (!region)
        GTEST_SKIP() << "no slab region kind linked";
    auto floor = makeObject<FloorLayer>();
    region->name = "r";
    floor->addChild(region);
    ArchiveWriter w;
    floor->saveContents(w);

    auto copy = makeObject<FloorLayer>();
    Loader l(w.bytes());
    copy->loadContents(l, 516);
    // Dropping marks the region as removed; it remains among the floor's children.
    EXPECT_EQ(memberNames(*copy), std::vector<std::string>{"r removed"});
}

TEST(FloorContentsRecordTest, RangeMarkerFrameIsWrittenWhenTheFloorHasOne)
{
    auto floor = makeObject<FloorLayer>();
    floor->floorName = "F";
    ArchiveWriter without;
    floor->saveFloorFields(without);
    // The two corners are written in the opposite order to the one they are passed in here.
    floor->setReferenceRange({2, 0, 0}, {0, 0, 3}, false);
    ArchiveWriter with;
    floor->saveFloorFields(with);
    // corner (0, 0, 3), corner (2, 0, 0), edge direction (0, 0, 1); then the name.
    const std::string frame = "01  00 00 80 80 80 84 08  80 80 80 80 08 00 00  00 00 80 80 80 f8 07 " + hexText("F");
    // Only the end of the record is compared, because the floor's other fields come before the
    // frame. Passing the expected text through hexBytes and toHex evens out its spacing, so the
    // lengths match character by character.
    const std::string tail = toHex(body(with)).substr(toHex(body(with)).size() - toHex(hexBytes(frame)).size());
    EXPECT_EQ(tail, toHex(hexBytes(frame)));
    // Without a range a single 00 takes the place of the frame, directly before the name.
    EXPECT_EQ(toHex(body(without)).substr(toHex(body(without)).size() - toHex(hexBytes("00 " + hexText("F"))).size()),
              toHex(hexBytes("00 " + hexText("F"))));

    auto copy = makeObject<FloorLayer>();
    Loader l(with.bytes());
    copy->loadFloorFields(l, 516);
    EXPECT_TRUE(l.atEnd());
    EXPECT_EQ(copy->floorName, "F");
}

TEST(FloorSettingsRecordTest, SettingsRecordByteForByteAndIntoANewFloor)
{
    auto floor = makeObject<FloorLayer>();
    floor->floorName = "F";
    floor->basePoint = {1, 0, 0};
    floor->nameTexts[FloorLayer::kBeamsKind1].prefix = "K";
    // Column texts are not part of the settings record, so this prefix must appear neither in the
    // bytes nor in the copy.
    floor->nameTexts[FloorLayer::kColumns].prefix = "not copied";
    floor->numberingAreas[FloorLayer::kWallAreas].push_back(makeShape3D());
    ArchiveWriter common, area, w;
    floor->BaseObject::save(common);
    floor->numberingAreas[FloorLayer::kWallAreas][0]->save(area);
    floor->saveSettings(w);
    // The 01 that ends the list of texts and counts is the number of wall areas, so the area's own
    // bytes must follow it at once.
    const std::string expected = body(common) +
                                 hexBytes("00  80 80 80 f8 07 00 00  00 00 00  00 00 00  00 00 00"  // points
                                          "  80 80 80 84 08 00  00 " +                            // heights, settings
                                          hexText("F") + " 00 " + hexText("TCFB-") + " 00 00 " + hexText("K") +
                                          " 00 00 00  00 00 00 01") +
                                 body(area) + hexBytes("00  00");  // column areas, confirmed flag
    EXPECT_EQ(toHex(body(w)), toHex(expected));

    auto copy = makeObject<FloorLayer>();
    Loader l(w.bytes());
    copy->loadSettings(l);
    EXPECT_TRUE(l.atEnd());
    EXPECT_EQ(copy->basePoint, VORN::Vector3(1, 0, 0));
    EXPECT_EQ(copy->nameTexts[FloorLayer::kBeamsKind1].prefix, "K");
    EXPECT_EQ(copy->nameTexts[FloorLayer::kColumns].prefix, "");
    EXPECT_EQ(copy->numberingAreas[FloorLayer::kWallAreas].size(), 1u);
    // Every shortened record must throw. Unlike loadContentsTask, loadSettings passes the error on
    // to its caller.
    for (size_t n = 1; n < w.bytes().size(); ++n) {
        auto target = makeObject<FloorLayer>();
        Loader cut(w.bytes().substr(0, n));
        EXPECT_THROW(target->loadSettings(cut), LoaderError) << n;
    }
}

TEST(FloorSettingsRecordTest, NumberingAreasReadTakeTheirLook)
{
    auto floor = makeObject<FloorLayer>();
    floor->numberingAreas[FloorLayer::kBeamAreas].push_back(makeShape3D());
    ArchiveWriter w;
    floor->saveNamesAndAreas(w);
    auto copy = makeObject<FloorLayer>();
    Loader l(w.bytes());
    copy->loadNamesAndAreas(l, 516);
    ASSERT_EQ(copy->numberingAreas[FloorLayer::kBeamAreas].size(), 1u);
    // The test gave the area no colour or line style before saving; the look is checked on the
    // area that was read back. Of the line style only the low four bits are compared.
    const auto& area = *copy->numberingAreas[FloorLayer::kBeamAreas][0];
    EXPECT_EQ(area.customColour[0], 1.0f);
    EXPECT_EQ(area.customColour[1], 0.0f);
    EXPECT_EQ(area.lineStyle & 0xF, 7);
}

TEST(FloorSettingsRecordTest, TwoDimensionalWallsSnapshotAndRestore)
{
    if (!makeObjectByType(0x10000))
        GTEST_SKIP() << "no 2D wall kind linked";
    auto floor = makeObject<FloorLayer>();
    for (const char* n : {"a", "b"}) {
        auto wall = makeObjectByType(0x10000);
        wall->name = n;
        floor->addChild(wall);
    }
    // The snapshot is a plain string, so it stays as it was when walls are added to the floor
    // later.
    const std::string snapshot = floor->snapshotWall2Ds();
    auto extra = makeObjectByType(0x10000);
    extra->name = "c";
    floor->addChild(extra);

    // A damaged snapshot changes nothing.
    EXPECT_THROW(floor->restoreWall2Ds(snapshot.substr(0, snapshot.size() - 1)), LoaderError);
    EXPECT_EQ(memberNames(*floor), (std::vector<std::string>{"a", "b", "c"}));

    floor->restoreWall2Ds(snapshot);
    std::vector<std::string> live;
    // Filters out removed walls, since replaced ones may still be listed among the children.
    for (const auto& c : floor->getChildren())
        if (c->getTypeFlag() == 0x10000 && !c->isRemoved())
            live.push_back(c->name);
    EXPECT_EQ(live, (std::vector<std::string>{"a", "b"}));
    // Only the size is compared, because walls read back take new running ids and the bytes need
    // not match.
    EXPECT_EQ(floor->snapshotWall2Ds().size(), snapshot.size());
}
