// The GFC import's floor records read from the import building of tests/data/gfc (two storeys
// on a 3 x 2 bay grid; make_fixtures.py gives the expected values), with the storey height
// written in millimetres and in metres.
#include "gfc/GFC_IO_Import.h"

#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "recognition/BeamNotationSearch.h"
#include "geometry/MoveableMesh.h"

#include "TestPaths.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <filesystem>

namespace {

using namespace zel;

// The name carries its extension, because the same helper finds both the .gfc files and the
// .expect.json files beside them.
std::filesystem::path importFixture(const std::string& name)
{
    return std::filesystem::path(KVTA_TEST_DATA_DIR) / "gfc" / name;
}

// A non-void function cannot use ASSERT, so a parse failure is recorded with EXPECT and the root
// comes back as it stands. The callers then compare against missing values, which read as size 0.
Json::Value importExpectations(const std::string& name)
{
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    const std::string text = testsupport::readFileBytes(importFixture(name + ".expect.json"));
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors)) << errors;
    return root;
}

// Shoelace sum over the loop, with the modulo joining the last point back to the first. The
// absolute value makes the result independent of the winding, and an empty loop gives 0.
double loopArea(const VORN::FastArray<VORN::Vector2>& loop)
{
    double a = 0;
    for (size_t i = 0, n = loop.size(); i < n; ++i) {
        const auto& p = loop[i];
        const auto& q = loop[(i + 1) % n];
        // The first factor is widened before multiplying, so products and sum are formed in double
        // and small differences of large products are not lost to float rounding.
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return std::fabs(a) / 2;
}

class GfcImportRead : public ::testing::TestWithParam<std::string> {};

TEST_P(GfcImportRead, FloorRecordsOfTheImportBuilding)
{
    // The property library is shared by the whole process. Records left in it by an earlier test
    // would upset the count of two near the end of this test.
    getPropertyLibrary(6).clear();
    const Json::Value expect = importExpectations(GetParam());
    GFC_IO_Import importer;
    std::string error;
    ASSERT_TRUE(importer.readGfcFile(importFixture(GetParam() + ".gfc").u16string(), &error)) << error;
    ASSERT_EQ(importer.floors.size(), expect["floors"].size());
    // One skipped entry stands beside each floor record, so the loop below can use the same index
    // for both.
    ASSERT_EQ(importer.skipped.size(), importer.floors.size());
    for (Json::ArrayIndex i = 0; i < expect["floors"].size(); ++i) {
        SCOPED_TRACE(i);
        const Json::Value& e = expect["floors"][i];
        const GfcFloorRecord& r = importer.floors[i];
        EXPECT_EQ(r.columnSections.size(), e["columns"].asUInt());
        EXPECT_EQ(r.beamSections.size(), e["beams"].asUInt());
        EXPECT_EQ(r.wallSections.size(), e["walls"].asUInt());
        EXPECT_EQ(r.plateJointSections.size(), e["joints"].asUInt());
        EXPECT_EQ(r.xAxisLines.size(), e["xAxes"].asUInt());
        EXPECT_EQ(r.yAxisLines.size(), e["yAxes"].asUInt());
        EXPECT_EQ(r.cableBoxes.size(), e["cableBoxes"].asUInt());
        EXPECT_EQ(r.waterStops.size(), e["waterStops"].asUInt());
        EXPECT_TRUE(r.stairSections.empty());
        EXPECT_FLOAT_EQ(r.storeyHeight, e["storeyHeight"].asFloat());
        EXPECT_TRUE(importer.skipped[i].empty());

        // This has to be an ASSERT: the next line takes element 0, which an empty list does not
        // have. The hole count below is asserted for the same reason.
        ASSERT_EQ(r.plateSections.size(), e["plates"].asUInt());
        const ElementSection& plate = r.plateSections[0];
        EXPECT_NEAR(loopArea(plate.outline), e["plateArea"].asDouble(), 1e-3);
        ASSERT_EQ(plate.children.size(), e["plateHoles"].asUInt());
        EXPECT_NEAR(loopArea(plate.children[0].outline), e["holeArea"].asDouble(), 1e-4);
        ASSERT_TRUE(plate.rbSetting);
        const auto& rb = *plate.rbSetting;
        // The order must match the "plateRb" array of the expectation file: the x values first,
        // then y, each as diameter, second diameter, grade, spacing.
        const int32_t got[8] = {rb.xDiameter, rb.xSecondDiameter, rb.xGrade, rb.xSpacing,
                                rb.yDiameter, rb.ySecondDiameter, rb.yGrade, rb.ySpacing};
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(got[k], e["plateRb"][k].asInt()) << k;

        for (const ElementSection& column : r.columnSections) {
            EXPECT_NEAR(loopArea(column.outline), 0.36, 1e-4);
            EXPECT_EQ(column.commentSetting->concreteGrade, 3);  // "ConcGradeID" 5
            EXPECT_FALSE(column.settingsName.empty());
        }
        for (const ElementSection& beam : r.beamSections) {
            EXPECT_NEAR(beam.width, 0.3f, 1e-5);
            EXPECT_NEAR(beam.height, 0.6f, 1e-5);
            // 2.4 is the 3.0 storey less the 0.6 beam height, and the floor's index adds the
            // storeys beneath it. The beams of floor 1 are therefore expected at 3.0 + 2.4 = 5.4.
            EXPECT_NEAR(beam.elevation, 3.0f * float(i) + 2.4f, 1e-4);
            EXPECT_NEAR(loopArea(beam.outline), 0.3 * 6, 1e-3);
            ASSERT_TRUE(beam.notation);
        }
        // Openings are summed over the walls, which proves the total but not which wall holds
        // them. The look at wall 0 below settles that.
        size_t openings = 0;
        for (const ElementSection& wall : r.wallSections) {
            EXPECT_NEAR(wall.width, 0.2f, 1e-5);
            EXPECT_NEAR(wall.height, 3.0f, 1e-5);
            openings += wall.pointPairs.size();
        }
        // The door at x = 15 in the first leg of the L: 0.9 wide, from the floor up to 2.1.
        ASSERT_EQ(openings, e["wallOpenings"].asUInt());
        // The two ends may come in either order along x, hence the min and max. Their heights are
        // compared with a sign, so the first point must be the lower one. Equal z at both ends
        // means that the opening runs along x.
        const auto& [low, high] = r.wallSections[0].pointPairs.at(0);
        EXPECT_NEAR(std::min(low.x, high.x), 15 - 0.45f, 1e-4);
        EXPECT_NEAR(std::max(low.x, high.x), 15 + 0.45f, 1e-4);
        EXPECT_NEAR(low.z, -12.0f, 1e-4);
        EXPECT_NEAR(high.z, -12.0f, 1e-4);
        EXPECT_NEAR(high.y - low.y, 2.1f, 1e-4);
        // The mesh pointer is asserted before its four corner positions are counted, since a box
        // without a mesh would otherwise be dereferenced as null.
        for (const GfcCableBoxData& box : r.cableBoxes) {
            ASSERT_TRUE(box.mesh);
            EXPECT_EQ(box.mesh->positions->size(), 4u);
            EXPECT_EQ(box.elementName, u"接线盒");
        }
    }
    // Equal column layouts share one record: the 12-bar one and the one with two bars per corner.
    const auto records = getPropertyLibrary(6).snapshot();
    // The columns of both storeys are read into one library, and just two records may come of
    // them, so the record is found by layout and not made per column or per floor.
    ASSERT_EQ(records.size(), 2u);
    // Column 1 of the lower floor and column 5 of the upper one have the same layout at different
    // places. Equal names show that the sharing crosses floors, and the next check that different
    // layouts stay apart.
    EXPECT_EQ(importer.floors[0].columnSections[1].settingsName, importer.floors[1].columnSections[5].settingsName);
    EXPECT_NE(importer.floors[0].columnSections[0].settingsName, importer.floors[0].columnSections[1].settingsName);
    // The cast gives null both when no record has that name and when the record is of another
    // class, so the single ASSERT below covers both cases.
    const auto* twoPerCorner = dynamic_cast<const Column2D_Data*>(
        getPropertyLibrary(6).find(importer.floors[0].columnSections[0].settingsName).get());
    ASSERT_TRUE(twoPerCorner);
    EXPECT_EQ(twoPerCorner->rbCountEachPosition_Conner, 2);
    // Cleared again so that the tests that follow in the same process start without these records.
    getPropertyLibrary(6).clear();
}

// Each unit variant is checked against its own expectation file, named after the fixture with
// .expect.json added.
INSTANTIATE_TEST_SUITE_P(Units, GfcImportRead, ::testing::Values("import_building_mm", "import_building_m"));

// The importer starts with one empty record as a marker. A reader that emptied the list before it
// knew the file to be readable would lose it. The second call leaves out the error pointer, so
// that argument must stay optional.
TEST(GfcImportReadFailure, UnreadableFileLeavesTheRecords)
{
    GFC_IO_Import importer;
    importer.floors.emplace_back();
    std::string error;
    EXPECT_FALSE(importer.readGfcFile(importFixture("refused_cut_entity.gfc").u16string(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(importer.readGfcFile(importFixture("no_such_file.gfc").u16string()));
    EXPECT_EQ(importer.floors.size(), 1u);
}

}  // namespace

namespace {

TEST(GfcImportReadSkipped, ElementsWithoutAPlanOutlineAreNamed)
{
    // The geometry fixture's wall W1 has only a B-rep and W2 an extrusion without a path: neither
    // gives a plan outline.
    zel::getPropertyLibrary(6).clear();
    // A fresh importer serves each file, so the empty text expected of the second one cannot be
    // affected by what the first one skipped.
    zel::GFC_IO_Import importer;
    ASSERT_TRUE(importer.readGfcFile(importFixture("model_geometry.gfc").u16string()));
    // The text gives a count per element type followed by names: "墙 2 个" says two walls, and both
    // ids must appear with it.
    const std::string text = importer.skippedElementsText();
    EXPECT_NE(text.find("墙 2 个"), std::string::npos) << text;
    EXPECT_NE(text.find("W1"), std::string::npos) << text;
    EXPECT_NE(text.find("W2"), std::string::npos) << text;
    zel::getPropertyLibrary(6).clear();

    zel::GFC_IO_Import clean;
    ASSERT_TRUE(clean.readGfcFile(importFixture("import_building_mm.gfc").u16string()));
    EXPECT_TRUE(clean.skippedElementsText().empty());
    zel::getPropertyLibrary(6).clear();
}

TEST(GfcImportReadSkipped, MembersOfNoSizeOrBeyondAnyBuildingAreNamedAndRepeatedSegmentsTakenOnce)
{
    // A column per degenerate section or extrusion beside a sound one, and a beam along a composite
    // curve that lists one segment a thousand times.
    std::string text = "HEADER;\nFILE_DESCRIPTION(('GFC3X1'),'65001');\n"
                       "FILE_NAME('f.gfc','2026-01-01T00:00:00',('kvta'),('kvta'),'','','');\n"
                       "FILE_SCHEMA(('GFC3X1'));\nENDSEC;\nDATA;\n#1=GFCBUILDING('b','B');\n"
                       "#2=GFCFLOOR('f','F',3000.0,1,0.0,1,'');\n";
    // Entity numbers are handed out from 3, after the building and the floor. Six columns of nine
    // entities use 3 to 56, well below the fixed numbers from 900 that the beam takes.
    int next = 3;
    std::string members;
    // Sizes are passed as text so that extremes such as 1.0E-300 reach the reader exactly as
    // written. Formatting a double with std::to_string would turn that one into 0.000000.
    auto column = [&](const std::string& id, const std::string& w, const std::string& h, const std::string& len,
                      double x) {
        // Declarators are initialised from left to right, so the numbers rise in this order. C1
        // gets section 3, direction 4, origin 5, axes 6 to 8, coordinates 9, shape 10 and element
        // 11.
        const int sec = next++, dir = next++, o = next++, ax = next++, ay = next++, az = next++, c = next++,
                  shape = next++, el = next++;
        text += "#" + std::to_string(sec) + "=GFCRECTANGLESECTION($," + w + "," + h + ");\n";
        text += "#" + std::to_string(dir) + "=GFCVECTOR3D(0.0,0.0,1.0);\n";
        text += "#" + std::to_string(o) + "=GFCVECTOR3D(" + std::to_string(x) + ",0.0,0.0);\n";
        text += "#" + std::to_string(ax) + "=GFCVECTOR3D(1.0,0.0,0.0);\n";
        text += "#" + std::to_string(ay) + "=GFCVECTOR3D(0.0,1.0,0.0);\n";
        text += "#" + std::to_string(az) + "=GFCVECTOR3D(0.0,0.0,1.0);\n";
        text += "#" + std::to_string(c) + "=GFCCOORDINATES3D(#" + std::to_string(o) + ",#" + std::to_string(ax) +
                ",#" + std::to_string(ay) + ",#" + std::to_string(az) + ");\n";
        text += "#" + std::to_string(shape) + "=GFCEXTRUDEDAREASOLIDSHAPE(#" + std::to_string(c) + ",$,#" +
                std::to_string(sec) + ",#" + std::to_string(dir) + "," + len + ");\n";
        text += "#" + std::to_string(el) + "=GFCELEMENT('" + id + "','','14-07.35.00',(),(#" + std::to_string(shape) +
                "));\n";
        // Collects the element references for the floor's aggregate. The first goes in without a
        // comma, so after two columns the list reads "#11,#20".
        members += (members.empty() ? "#" : ",#") + std::to_string(el);
    };
    // C1 is the sound column that must survive among the five bad ones. The x values keep the
    // columns 5000 apart.
    column("C1", "400.0", "600.0", "3000.0", 0);
    column("Z0", "0.0", "0.0", "3000.0", 5000);
    // 3.0E38 still fits a float, whose largest value is about 3.4E38, but 6.0E38 does not. The
    // next column's 1.0E-300 lies below the smallest float and would become zero there.
    column("ZH", "3.0E38", "6.0E38", "3000.0", 10000);
    column("ZT", "1.0E-300", "400.0", "3000.0", 15000);
    // The last two have a sound section and fail by their length alone: one has none, and the
    // other is finite as a float yet far beyond a building.
    column("ZE0", "400.0", "600.0", "0.0", 20000);
    column("ZE30", "400.0", "600.0", "1.0E30", 25000);
    // The path has two legs, from (0, 0) to (4000, 0) and on to (4000, 3000), so two beam sections
    // are the right answer however often a leg is listed.
    text += "#900=GFCRECTANGLESECTION($,200.0,500.0);\n#901=GFCVECTOR2D(0.0,0.0);\n#902=GFCVECTOR2D(4000.0,0.0);\n"
            "#903=GFCLINE2D(#901,#902);\n#904=GFCVECTOR2D(4000.0,3000.0);\n#905=GFCLINE2D(#902,#904);\n"
            "#906=GFCVECTOR3D(0.0,0.0,0.0);\n#907=GFCVECTOR3D(1.0,0.0,0.0);\n#908=GFCVECTOR3D(0.0,1.0,0.0);\n"
            "#909=GFCVECTOR3D(0.0,0.0,1.0);\n#910=GFCCOORDINATES3D(#906,#907,#908,#909);\n";
    // Segment #903 is listed once here and 999 times in the loop, then #905 once, which makes 1001
    // entries for two distinct segments.
    std::string segments = "#903";
    for (int i = 0; i < 999; ++i)
        segments += ",#903";
    segments += ",#905";
    text += "#911=GFCCOMPOSITECURVE2DSWEPTSOLIDSHAPE(#910,$,#900,(" + segments + "));\n";
    text += "#912=GFCELEMENT('BM','','14-07.40.00',(),(#911));\n";
    members += ",#912";
    // The first relation puts the floor into the building and the second puts the members on the
    // floor. Elements are placed on a storey through the latter.
    text += "#913=GFCRELAGGREGATES('agg',#1,(#2));\n#914=GFCRELAGGREGATES('agg',#2,(" + members + "));\nENDSEC;\n";

    testsupport::TempDir dir;
    const std::filesystem::path file = dir.path() / "degenerate.gfc";
    testsupport::writeFileBytes(file, text);
    zel::getPropertyLibrary(6).clear();
    zel::GFC_IO_Import importer;
    std::string error;
    ASSERT_TRUE(importer.readGfcFile(file.u16string(), &error)) << error;
    const std::string skipped = importer.skippedElementsText();
    // None of these ids is contained in another, so a hit for one cannot stand in for a missing
    // one.
    for (const char* id : {"Z0", "ZH", "ZT", "ZE0", "ZE30"})
        EXPECT_NE(skipped.find(id), std::string::npos) << id << " is not named: " << skipped;
    // The count must be exactly five columns. Together with the absence of C1 it shows that the
    // sound column was not reported.
    EXPECT_NE(skipped.find("柱 5 个"), std::string::npos) << skipped;
    EXPECT_EQ(skipped.find("C1"), std::string::npos) << skipped;
    ASSERT_EQ(importer.floors.size(), 1u);
    EXPECT_EQ(importer.floors[0].columnSections.size(), 1u);
    EXPECT_EQ(importer.floors[0].beamSections.size(), 2u) << "each of the two segments once";
    zel::getPropertyLibrary(6).clear();
}

TEST(GfcImportBeamSettings, ABeamSettingTheUserPreparedSurvivesTheImportUnused)
{
    zel::PropertyLibrary& library = zel::getPropertyLibrary(7);
    library.clear();
    ASSERT_TRUE(library.getOrCreate("KL-用户预设"));
    // The one search is empty and names no beam setting, so nothing in this call uses the prepared
    // record. The library must still hold it afterwards.
    std::vector<zel::BeamNotationSearch> searches(1);
    zel::GFC_IO_Import::storeBeamSettings(searches);
    EXPECT_GE(library.indexOf("KL-用户预设"), 0) << "an unused record the user made was deleted";
    library.clear();
}

}  // namespace
