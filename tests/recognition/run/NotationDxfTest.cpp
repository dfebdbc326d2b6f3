// A floor plan written by python3-ezdxf and read through the program's reference-drawing import:
// its X beam notation and column name, copied from the imported texts and leader lines, name the
// beams and the column the search finds, and the records reach the beam settings library.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "RunFixtures.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLookups.h"
#include "dxf/DXF_IO.h"
#include "recognition/BeamNotationSearch.h"

namespace zel {
namespace {

// Takes a plan through the whole chain from file to library: a script writes the DXF, the import
// fills the layer maps, and the test assigns those layers to the categories that takeSnapshot
// copies the notation from. The search run then calls the notation search through a hook, which
// names the beams and the column, and storing turns the records into settings. The order is fixed:
// the snapshot needs the categories, and the hook needs the snapshot before the run starts.
TEST(NotationDxf, ImportedNotationNamesTheBeamsAndTheColumn)
{
    testsupport::TempDir dir;
    const std::string dxf = (dir.path() / "floor.dxf").string();
    std::string listing;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                       std::string(KVTA_SOURCE_DIR) + "/tests/recognition/run/notation_floor_fixture.py",
                                       dxf},
                                      &listing),
              0)
        << listing;
    DXF_IO doc;
    StrReferenceGraph drawing;
    ASSERT_TRUE(doc.importDrawing(false, drawing, &dxf));
    // RunFixtures.h has category 0 for columns and 1 for beams. Entity category 13 and text
    // category 1 feed snapshot[0], the beam notation; entity category 15 and text category 3 feed
    // snapshot[2], the column names.
    drawing.entityCategory(0) = drawing.entityLayerMap["COLU"];
    drawing.entityCategory(1) = drawing.entityLayerMap["BEAM"];
    drawing.entityCategory(13) = drawing.entityLayerMap["XLEAD"];
    drawing.entityCategory(15) = drawing.entityLayerMap["CLEAD"];
    drawing.textCategories[1] = drawing.textLayerMap["XTEXT"];
    drawing.textCategories[3] = drawing.textLayerMap["CTEXT"];

    BeamNotationSearch notation;
    notation.takeSnapshot(drawing);
    ASSERT_EQ(notation.snapshot[0].texts.size(), 3u);
    ASSERT_EQ(notation.snapshot[0].leaderSegments.size(), 1u);
    ASSERT_EQ(notation.snapshot[2].texts.size(), 1u);

    // A static needs no capture, so the lambda can reach the local notation object through it.
    static BeamNotationSearch* running = nullptr;
    running = &notation;
    BPCSearch::notationSearch = [](BPCSearch& s) {
        running->searchBeams(s, {}, {});
        running->searchColumnNames(s);
    };
    BPCSearch search(nullptr, &drawing);
    ASSERT_TRUE(search.run(nullptr));
    // Cleared while notation is still alive; left set, a later search in this process would follow
    // running to a destroyed object.
    BPCSearch::notationSearch = nullptr;

    ASSERT_EQ(search.list(1).size(), 6u);
    std::vector<std::shared_ptr<SearchResult>> named;
    for (const auto& beam : search.list(4))
        if (!beam->getBeamSettingName().empty())
            named.push_back(beam);
    // The block's beam and the next span of its line (KL1 over two spans).
    ASSERT_EQ(named.size(), 2u);
    for (const auto& beam : named) {
        EXPECT_EQ(beam->getBeamSettingName(), "F_KL1");
        const auto axis = beam->outlineAxis();
        EXPECT_NEAR(axis.start.z, axis.end.z, 1e-3f);
        EXPECT_NEAR(std::fabs(axis.width - 0.3f), 0.0f, 1e-3f);
    }
    int columns = 0;
    for (const auto& column : search.list(1))
        columns += column->getColumnSettingName() == "KZ1";
    EXPECT_EQ(columns, 1);

    storeRecognizedBeamSettings(notation);
    // The name is read again after storing, which replaces F_KL1; NotationRunTest.cpp expects a
    // stored name that begins with F_KL1_.
    const auto setting = getBeam2DData(named.front()->getBeamSettingName());
    ASSERT_TRUE(setting);
    EXPECT_EQ(named.back()->getBeamSettingName(), named.front()->getBeamSettingName());
    EXPECT_NEAR(setting->width, 0.3f, 1e-6f);
    EXPECT_NEAR(setting->height, 0.6f, 1e-6f);
    // Lengths are in metres and bars are held by radius, so an 8 mm hoop gives 0.004 and a 25 mm
    // bar 0.0125.
    EXPECT_NEAR(setting->rebarRadius_Hoop, 0.004f, 1e-6f);
    EXPECT_NEAR(setting->rebarSpaceDensty_Hoop, 0.1f, 1e-6f);
    EXPECT_NEAR(setting->rebarSpace_Hoop, 0.2f, 1e-6f);
    EXPECT_NEAR(setting->rebarRadius_Top, 0.0125f, 1e-6f);
    EXPECT_EQ(setting->rebarCount_Top, 2);
    EXPECT_EQ(setting->rebarCount_Bottom, 4);
    EXPECT_EQ(setting->rebarIntensity_Top, 0);
}

}  // namespace
}  // namespace zel
