/*
 * Checks the byte layout of a floor's record, then how members are tied to recognition results.
 * ownFieldsAt and namesAt build the expected bytes by hand for a given version; the save methods
 * must produce the 516 form, and the load methods must accept the forms on both sides of a version
 * threshold. Shortened or altered copies show which damage has to raise LoaderError. The column
 * detail switch is program-wide state, so the tests that touch it set it back to false. The
 * closing tests lay squares in the x-z plane and ask attachToCoveringResult which result holds a
 * member's centre.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "recognition/SearchResult.h"

using namespace zel;
using testsupport::hexBytes;
using testsupport::toHex;

namespace {

// Hand-encoded items of the floor's own fields (signed varints, floats as their bit patterns).
const std::string kProvisional = "01";
// The first byte of a varint holds six value bits, 0x40 as the sign and 0x80 for "more follows";
// later bytes hold seven bits, lowest first. For 1.0 the pattern is 0x3f800000: 80 80 80 give
// zeros, f8 gives 0x78 << 20 = 0x07800000 and 07 gives 7 << 27 = 0x38000000. A zero coordinate
// takes a single byte.
const std::string kBasePoint = "80 80 80 f8 07 80 80 80 80 08 00";  // (1, 2, 0)
const std::string kReferencePoint = "00 00 00";
// The c0 carries the sign bit 0x40. The magnitude is 0x40800000, and its negative as a 32-bit
// integer is 0xbf800000, the bit pattern of -1.0.
const std::string kRangeMin = "c0 80 80 88 08 00 00";               // (-1, 0, 0)
const std::string kRangeMax = "80 80 80 f0 07 00 80 80 80 88 08";   // (0.5, 0, 4)
const std::string kStoreyHeight = "80 80 80 88 08";                 // 4.0
const std::string kSecondHeight = "80 80 80 82 08";                 // 2.5
const std::string kColumnSwitch = "01";
const std::string kNoSlabSettings = "00";
// A text is its length followed by its bytes, so 04 announces the four characters of "1YB-" and an
// empty text is the single byte 00.
const std::string kPanelPrefix = "04 31 59 42 2d";                  // "1YB-"
const std::string kNonStandard = "03 4e 53 2d 02 2d 53";            // "NS-", "-S"
const std::string kNoMarker = "00";
const std::string kName = "03 46 2d 37";                            // "F-7"

// Builds the record as a file of version v holds it. Fields added later sit in the middle, before
// the marker and the name, and their order is not the order of their versions: at 118 the slab
// settings are present, while the second height and the switch that stand before them are not. A
// loader therefore has to test the versions in this same sequence.
std::string ownFieldsAt(int32_t v)
{
    std::string hex = "00 " + kProvisional + " " + kBasePoint + " " + kReferencePoint + " " + kRangeMin + " " +
                      kRangeMax + " " + kStoreyHeight;
    if (v >= 202)
        hex += " " + kSecondHeight;
    if (v >= 324)
        hex += " " + kColumnSwitch;
    if (v >= 105)
        hex += " " + kNoSlabSettings;
    if (v >= 119)
        hex += " " + kPanelPrefix;
    if (v >= 479)
        hex += " " + kNonStandard;
    hex += " " + kNoMarker + " " + kName;
    return hexBytes(hex);
}

// Numbering texts at the end of the record.
const std::string kAreaCounts = "00 00 00 00 00";
// Prefix and suffix alternate here except at the start: "a" is the panel suffix alone, because the
// panel prefix is stored with the floor's own fields as kPanelPrefix.
const std::string kTexts280 = "01 61 02 4b 2d 00 02 54 2d 00";  // "a", "K-", "", "T-", ""
const std::string kTexts311 = "02 57 2d 00 02 43 2d 01 63";     // "W-", "", "C-", "c"
const std::string kTexts507 = "02 4c 2d 01 6c";                 // "L-", "l"
const std::string kConfirmed = "01";

// An empty area list is a single zero count. One count is present from 149 and four more from 280,
// which makes five, one per area kind. The confirmed flag closes the record from 251 on, so the
// texts added at 280, 311 and 507 go in front of it.
std::string namesAt(int32_t v)
{
    std::string hex = "00";
    if (v >= 149)
        hex += " 00";
    if (v >= 280)
        hex += " 00 00 00 00 " + kTexts280;
    if (v >= 311)
        hex += " " + kTexts311;
    if (v >= 507)
        hex += " " + kTexts507;
    if (v >= 251)
        hex += " " + kConfirmed;
    return hexBytes(hex);
}

}  // namespace

TEST(FloorLayerRecordTest, OwnFieldsWrittenAsTheCurrentLayout)
{
    FloorLayer floor;
    floor.basePointProvisional = true;
    floor.basePoint = {1, 2, 0};
    floor.drawingRangeMin = {-1, 0, 0};
    floor.drawingRangeMax = {0.5f, 0, 4};
    floor.storeyHeight = 4.0f;
    floor.secondHeight = 2.5f;
    floor.nameTexts[FloorLayer::kPanels].prefix = "1YB-";
    floor.nameTexts[FloorLayer::kNonStandardPanels] = {"", "NS-", "-S"};
    floor.floorName = "F-7";
    // Nothing on the floor itself is set for this value, so the 01 expected in the bytes has to
    // come from the program-wide switch.
    setIncludeColumnDetailName(true);
    ArchiveWriter w;
    floor.saveFloorFields(w);
    // A non-fatal check lets the test go on to the reset below even when the bytes differ.
    EXPECT_EQ(toHex(w.bytes()), toHex(ownFieldsAt(516)));
    setIncludeColumnDetailName(false);
}

TEST(FloorLayerRecordTest, OwnFieldsReadAtEachVersionThreshold)
{
    // The versions come in pairs around a threshold, such as 104 and 105, so a comparison that is
    // off by one shows up as bytes left over or as a read past the end.
    for (int32_t v : {104, 105, 118, 119, 201, 202, 323, 324, 478, 479, 516}) {
        setIncludeColumnDetailName(false);
        FloorLayer floor;
        Loader l(ownFieldsAt(v));
        ASSERT_NO_THROW(floor.loadFloorFields(l, v)) << v;
        EXPECT_TRUE(l.atEnd()) << v;
        EXPECT_TRUE(floor.basePointProvisional);
        EXPECT_FLOAT_EQ(floor.basePoint.y, 2.0f);
        EXPECT_FLOAT_EQ(floor.drawingRangeMin.x, -1.0f);
        EXPECT_FLOAT_EQ(floor.drawingRangeMax.z, 4.0f);
        EXPECT_FLOAT_EQ(floor.storeyHeight, 4.0f);
        // A field missing from an older record keeps its default: 0 here, -1 for a switch that was
        // not read, and "TCFB-" for the non-standard panel prefix.
        EXPECT_FLOAT_EQ(floor.secondHeight, v >= 202 ? 2.5f : 0.0f) << v;
        // The floor keeps the switch it read; the program-wide switch is not touched.
        EXPECT_EQ(floor.includeColumnDetailNameRead, v >= 324 ? 1 : -1) << v;
        EXPECT_FALSE(includeColumnDetailName()) << v;
        EXPECT_EQ(floor.nameTexts[FloorLayer::kPanels].prefix, v >= 119 ? "1YB-" : "") << v;
        EXPECT_EQ(floor.nameTexts[FloorLayer::kNonStandardPanels].prefix, v >= 479 ? "NS-" : "TCFB-") << v;
        EXPECT_EQ(floor.nameTexts[FloorLayer::kNonStandardPanels].suffix, v >= 479 ? "-S" : "") << v;
        EXPECT_EQ(floor.floorName, "F-7");
    }
    setIncludeColumnDetailName(false);
}

// A marker flag of 01 is followed by nine values that the loader has to step over. The name comes
// right after them, so reading one value too many or too few would spoil "F-7" or leave bytes
// behind.
TEST(FloorLayerRecordTest, RangeMarkerFramesAreReadAndDiscarded)
{
    std::string bytes = ownFieldsAt(516);
    const std::string tail = hexBytes(kNoMarker + " " + kName);
    // Marker and name are the last two items, so they can be cut off by their length and replaced
    // by the longer form.
    bytes.resize(bytes.size() - tail.size());
    bytes += hexBytes("01 00 00 00 00 00 00 00 00 00 " + kName);
    FloorLayer floor;
    Loader l(bytes);
    floor.loadFloorFields(l, 516);
    EXPECT_TRUE(l.atEnd());
    EXPECT_EQ(floor.floorName, "F-7");
    setIncludeColumnDetailName(false);
}

// Tries the cuts one byte at a time. At version 104 the record is 44 bytes long, which gives 43
// shortened copies. The name ends the record, so even losing the final byte leaves a text shorter
// than its stated length.
TEST(FloorLayerRecordTest, EveryCutOfTheOwnFieldsIsALoaderError)
{
    for (int32_t v : {104, 202, 324, 516}) {
        const std::string whole = ownFieldsAt(v);
        for (size_t n = 1; n < whole.size(); ++n) {
            FloorLayer floor;
            Loader l(whole.substr(0, n));
            EXPECT_THROW(floor.loadFloorFields(l, v), LoaderError) << "version " << v << " cut at " << n;
        }
    }
    setIncludeColumnDetailName(false);
}

TEST(FloorLayerRecordTest, SlabSettingsThatCannotBeReadFailTheFloor)
{
    std::string bytes = ownFieldsAt(516);
    // A lone 00 occurs in many places, so the slab flag is located by its neighbours: the switch
    // before it and the panel prefix after it.
    const std::string from = hexBytes(kColumnSwitch + " " + kNoSlabSettings + " " + kPanelPrefix);
    const size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos);
    // The flag now announces settings, but the bytes that follow are still those of the panel
    // prefix. The load must give up with an error and not carry on as if the settings were absent.
    bytes[at + 1] = 1;
    FloorLayer floor;
    Loader l(bytes);
    EXPECT_THROW(floor.loadFloorFields(l, 516), LoaderError);
    setIncludeColumnDetailName(false);
}

TEST(FloorLayerRecordTest, NamesWrittenAsTheCurrentLayout)
{
    FloorLayer floor;
    floor.nameTexts[FloorLayer::kPanels].suffix = "a";
    // The three strings are a text that does not appear in these bytes, then the prefix, then the
    // suffix. Only "K-" and the empty suffix are expected in the record.
    floor.nameTexts[FloorLayer::kBeamsKind1] = {"PCKL-", "K-", ""};
    floor.nameTexts[FloorLayer::kStairParts] = {"PCLT-", "T-", ""};
    floor.nameTexts[FloorLayer::kPrefabWalls] = {"PCQ-", "W-", ""};
    floor.nameTexts[FloorLayer::kColumns] = {"PCZ-", "C-", "c"};
    floor.nameTexts[FloorLayer::kBeamsKind2] = {"PCLL-", "L-", "l"};
    floor.basePointConfirmed = true;
    ArchiveWriter w;
    floor.saveNamesAndAreas(w);
    EXPECT_EQ(toHex(w.bytes()), toHex(namesAt(516)));
}

TEST(FloorLayerRecordTest, NamesReadAtEachVersionThreshold)
{
    // At 148 the record holds nothing beyond its leading 00, so the load must succeed without
    // consuming anything and leave the defaults in place.
    for (int32_t v : {148, 149, 250, 251, 279, 280, 310, 311, 506, 507, 516}) {
        FloorLayer floor;
        Loader l(namesAt(v));
        ASSERT_NO_THROW(floor.loadNamesAndAreas(l, v)) << v;
        EXPECT_TRUE(l.atEnd()) << v;
        const auto& t = floor.nameTexts;
        EXPECT_EQ(t[FloorLayer::kPanels].suffix, v >= 280 ? "a" : "") << v;
        EXPECT_EQ(t[FloorLayer::kBeamsKind1].prefix, v >= 280 ? "K-" : "") << v;
        EXPECT_EQ(t[FloorLayer::kStairParts].prefix, v >= 280 ? "T-" : "") << v;
        EXPECT_EQ(t[FloorLayer::kPrefabWalls].prefix, v >= 311 ? "W-" : "") << v;
        EXPECT_EQ(t[FloorLayer::kColumns].suffix, v >= 311 ? "c" : "") << v;
        // Before the second beam kind had texts of its own it took those of the first.
        EXPECT_EQ(t[FloorLayer::kBeamsKind2].prefix, v >= 507 ? "L-" : t[FloorLayer::kBeamsKind1].prefix) << v;
        EXPECT_EQ(t[FloorLayer::kBeamsKind2].suffix, v >= 507 ? "l" : t[FloorLayer::kBeamsKind1].suffix) << v;
        EXPECT_EQ(floor.basePointConfirmed, v >= 251) << v;
    }
}

TEST(FloorLayerRecordTest, EveryCutOfTheNamesIsALoaderError)
{
    // These versions all end with the confirmed flag. That matters because a missing area count is
    // accepted as an empty list: version 251 cut at 1 has lost its count, and the error comes from
    // the later read of the flag.
    for (int32_t v : {251, 311, 516}) {
        const std::string whole = namesAt(v);
        for (size_t n = 1; n < whole.size(); ++n) {
            FloorLayer floor;
            Loader l(whole.substr(0, n));
            EXPECT_THROW(floor.loadNamesAndAreas(l, v), LoaderError) << "version " << v << " cut at " << n;
        }
    }
}

TEST(FloorLayerRecordTest, NumberingAreaCountsThatCannotBeTrustedReadAsEmpty)
{
    const std::string cases[] = {
        "00 80 80 80 80 80 80 01",  // seven bytes: longer than a count may be
        "00",                       // nothing at all
    };
    for (const std::string& hex : cases) {
        FloorLayer floor;
        // The list starts with one area in it, so finding it empty afterwards shows that the load
        // clears old content even when no count could be read.
        floor.numberingAreas[0].push_back(makeShape3D());
        Loader l(hexBytes(hex));
        const uint64_t start = l.position();
        floor.loadNumberingAreas(l, 516, floor.numberingAreas[0]);
        EXPECT_TRUE(floor.numberingAreas[0].empty()) << hex;
        // The position must be back where the count began, so whatever is read next starts from
        // the same byte.
        EXPECT_EQ(l.position(), start) << hex;
    }
    // A count that was read but cannot be right is damage, not an empty list.
    for (const char* hex : {"00 3f", "00 41 01", "00 01"}) {
        FloorLayer floor;
        Loader l(hexBytes(hex));
        EXPECT_THROW(floor.loadNumberingAreas(l, 516, floor.numberingAreas[0]), LoaderError) << hex;
    }
}

TEST(FloorLayerRecordTest, LiveNumberingAreasRoundTrip)
{
    FloorLayer floor;
    // Kind k gets k + 1 areas, so the sizes run from 1 to 5 and two lists read in the wrong order
    // would be noticed.
    for (int k = 0; k < FloorLayer::kAreaKindCount; ++k)
        for (int i = 0; i <= k; ++i)
            floor.numberingAreas[k].push_back(makeShape3D());
    // A removed area is left out when saving: the beam list holds two areas here and comes back
    // with one, hence 1, 1, 3, 4, 5 below.
    floor.numberingAreas[FloorLayer::kBeamAreas][0]->setRemoved(true, false, false);
    ArchiveWriter first;
    floor.saveNamesAndAreas(first);

    FloorLayer copy;
    Loader l(first.bytes());
    copy.loadNamesAndAreas(l, 516);
    EXPECT_TRUE(l.atEnd());
    const size_t expected[] = {1, 1, 3, 4, 5};
    for (int k = 0; k < FloorLayer::kAreaKindCount; ++k)
        EXPECT_EQ(copy.numberingAreas[k].size(), expected[k]) << k;
    // Areas read back get running ids of their own; the rest of the record is the same size.
    ArchiveWriter second;
    copy.saveNamesAndAreas(second);
    EXPECT_EQ(second.bytes().size(), first.bytes().size());
}

namespace {

std::shared_ptr<Shape3D> squareShape(float x0, float z0, float size)
{
    auto shape = makeShape3D();
    // A new shape may come without an outline, so one is supplied before points are added.
    if (!shape->outline)
        shape->outline = std::make_shared<MultiLine>();
    for (const auto& [x, z] : {std::pair{x0, z0}, {x0 + size, z0}, {x0 + size, z0 + size}, {x0, z0 + size}})
        shape->outline->addPoint({x, 0, z});
    shape->outline->closeCurrentLine(true);
    return shape;
}

// The result keeps its outline as a plain list of corners. The first corner is not repeated at the
// end, so the covering test has to join the last corner to the first itself.
std::shared_ptr<SearchResult> squareResult(float x0, float z0, float size)
{
    auto r = std::make_shared<SearchResult>(1);
    for (const auto& [x, z] : {std::pair{x0, z0}, {x0 + size, z0}, {x0 + size, z0 + size}, {x0, z0 + size}})
        r->recognisedOutline.push_back(VORN::Vector3(x, 0, z));
    return r;
}

}  // namespace

// The member spans 10.5 to 11.5 on both axes, so its centre (11, 11) is inside the second square
// and outside the first. The link has to be made on both sides: the member names the result and
// the result lists the member.
TEST(FloorLayerMemberLinksTest, MemberJoinsTheResultHoldingItsCentre)
{
    const std::vector<std::shared_ptr<SearchResult>> results = {squareResult(0, 0, 2), squareResult(10, 10, 2)};
    auto member = squareShape(10.5f, 10.5f, 1);
    EXPECT_TRUE(FloorLayer::attachToCoveringResult(results, *member, *member));
    EXPECT_EQ(member->getSearchResult(), results[1].get());
    EXPECT_EQ(results[1]->linkedObjects().size(), 1u);
    EXPECT_TRUE(results[0]->linkedObjects().empty());
}

TEST(FloorLayerMemberLinksTest, CentreTakenInFloorCoordinates)
{
    const std::vector<std::shared_ptr<SearchResult>> results = {squareResult(0, 0, 2), squareResult(10, 10, 2)};
    // The member's own outline lies in the first result; its position moves it into the second.
    auto member = squareShape(0.5f, 0.5f, 1);
    // The outline's centre (1, 1) moves to (11, 11), inside the square from 10 to 12.
    member->setPosition({10, 0, 10}, false, false);
    EXPECT_TRUE(FloorLayer::attachToCoveringResult(results, *member, *member));
    EXPECT_EQ(member->getSearchResult(), results[1].get());

    // A separate source (a region's first panel) is placed by its own and then the member's frame.
    auto region = makeShape3D();
    region->setPosition({5, 0, 5}, false, false);
    auto panel = squareShape(0, 0, 1);
    panel->setPosition({5, 0, 5}, false, false);
    // The panel's centre (0.5, 0.5) becomes (5.5, 5.5) through its own position and (10.5, 10.5)
    // through the region's. With one of the two steps left out it would lie in neither square. The
    // link goes to the region, not to the panel that supplied the centre.
    EXPECT_TRUE(FloorLayer::attachToCoveringResult(results, *region, *panel));
    EXPECT_EQ(region->getSearchResult(), results[1].get());
}

TEST(FloorLayerMemberLinksTest, UncoveredMembersAreKept)
{
    const std::vector<std::shared_ptr<SearchResult>> results = {squareResult(0, 0, 2)};
    // Centre (2, 1) lies on the result's edge, which does not count.
    auto onEdge = squareShape(1.5f, 0.5f, 1);
    EXPECT_FALSE(FloorLayer::attachToCoveringResult(results, *onEdge, *onEdge));
    EXPECT_EQ(onEdge->getSearchResult(), nullptr);
    EXPECT_FALSE(onEdge->isRemoved());

    auto alone = squareShape(0.5f, 0.5f, 1);
    // With no results at all the call reports false and leaves the member in place.
    EXPECT_FALSE(FloorLayer::attachToCoveringResult({}, *alone, *alone));
    EXPECT_FALSE(alone->isRemoved());
}

// Both squares hold the centre (1, 1), so geometry cannot tell them apart. The first already lists
// the member, which is why the new link has to end up at the second.
TEST(FloorLayerMemberLinksTest, ResultsAlreadyLinkingTheMemberAreSkipped)
{
    const std::vector<std::shared_ptr<SearchResult>> results = {squareResult(0, 0, 2), squareResult(0, 0, 2)};
    auto member = squareShape(0.5f, 0.5f, 1);
    results[0]->addLinkedObject(member);
    EXPECT_TRUE(FloorLayer::attachToCoveringResult(results, *member, *member));
    EXPECT_EQ(member->getSearchResult(), results[1].get());
}
