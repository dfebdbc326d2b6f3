// Whole slab sheets of seeded panels drawn with the text placement's window sums and with its row
// sums throughout, and with the bars' tube stage as it runs and in its former forms: the saved
// drawings are the same text, generated block names aside.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "WorkedPanel.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "layout/BoundProcessor.h"
#include "layout/HiddenLineMesh.h"
#include "layout/LayoutManager.h"
#include "layout/MeshEdgeHiding.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_SubPlate.h"
#include "layout/ProjectionReuseScope.h"
#include "layout/SectionData.h"
#include "layout/TubeSilhouettes.h"

namespace zel {
namespace {

// A panel of seeded size with bars both ways, sometimes an opening and a hand hole.
std::shared_ptr<subPlate> seededPanel(std::mt19937& random)
{
    std::uniform_real_distribution<float> length(1.8f, 5.5f), width(0.8f, 2.6f), at(0.2f, 0.6f);
    const float l = length(random), w = width(random);
    plateSetting s;
    s.slabType = int32_t(random() % 3);
    s.panelThickness = 0.06f;
    s.toppingThickness = 0.07f;
    s.steelGradeIndex = 2;
    auto panel = pipeline::rectangle(l, w, s);
    panel->thickness = 0.06f;
    panel->baseOutline.lines.front().updateOrientation();
    if (random() % 2 == 0) {
        const float x = at(random) * l, z = at(random) * w;
        panel->baseOutline.lines.push_back(slabtest::rectangleLine(x, z, x + 0.3f, z + 0.25f, 1));
    }
    if (random() % 2 == 0)
        panel->baseOutline.lines.push_back(slabtest::rectangleLine(0.3f, 0.2f, 0.386f, 0.286f, 3, "XH-A"));
    auto& rx = pipeline::group(*panel, panel->rxBars);
    for (float z = 0.1f; z < w; z += 0.15f + 0.1f * float(random() % 3))
        pipeline::xBar(rx, z, 0.02f, l - 0.02f, 0.004f);
    auto& rz = pipeline::group(*panel, panel->rzBars);
    for (float x = 0.2f; x < l; x += 0.3f + 0.1f * float(random() % 3))
        pipeline::bar(rz, VORN::Vector3(x, 0, 0), VORN::Vector3(0, 0, 0.02f), VORN::Vector3(0, 0, w - 0.02f), 0.004f);
    panel->markRenderDataDirty();
    panel->rebuildMeshFromOutlines();
    auto& trusses = pipeline::group(*panel, panel->trusses);
    pipeline::trussX(trusses, 0.1f, 0.3f, l - 0.2f);
    return panel;
}

// The form a sheet is drawn in: as it runs, or with one stage in a former or plainer form.
enum class SheetForm {
    Current,
    RowSumsOnly,         // the text placement sums its rows only, not its windows
    FormerTubeStage,     // the bars' tube stage in its former form
    FormerOffsets,       // the text placement tests every offset as first written
    EveryProjection,     // a view drawn again projects its bars afresh
    SortedRecordWalk,    // the tube stage sorts a set's record occurrences
    KeysComparedAfresh,  // the section finish makes both keys of every comparison
    QuadTestFirst,       // the tube hiding test walks each quad before its depth test
    PrefixesRemade,      // the text placement makes a changed row's running sums at its first sum
    OutlineFirst,        // the polygon hiding test walks the outline before its plane test
};

// The saved text of the panels' sheets drawn in the form, each block name the document generated
// replaced by its place in the block list.
std::string sheetsText(const std::vector<std::shared_ptr<subPlate>>& panels, SheetForm form,
                       const testsupport::TempDir& dir)
{
    ProjectionReuseScope::offOnThisThread = form == SheetForm::EveryProjection;
    HiddenLineMesh::sortedRecordWalkOnThisThread = form == SheetForm::SortedRecordWalk;
    SectionData::comparingKeysOnThisThread = form == SheetForm::KeysComparedAfresh;
    BoundProcessor::rowSumsOnlyOnThisThread = form == SheetForm::RowSumsOnly;
    BoundProcessor::formerOffsetTestOnThisThread = form == SheetForm::FormerOffsets;
    HiddenLineMesh::formerTubeStageOnThisThread = form == SheetForm::FormerTubeStage;
    tubeQuadTestFirstOnThisThread = form == SheetForm::QuadTestFirst;
    BoundProcessor::formerGridSumsOnThisThread = form == SheetForm::PrefixesRemade;
    polygonOutlineFirstOnThisThread = form == SheetForm::OutlineFirst;
    auto layout = std::make_shared<LayoutSet_SubPlate>("p", LayoutRect(0, 0.42f, 0.594f, 0), 25.0f);
    layout->frameName = "default_A2";
    auto contents = std::make_shared<LayoutSet_Contents>();
    contents->templateBlock = "ContentsTemplate";
    LayoutExportCopy copy;
    copy.switches = SheetSwitchSet::current();
    static const std::map<SheetForm, const char*> fileNames = {
        {SheetForm::Current, "window.dxf"},         {SheetForm::RowSumsOnly, "rows.dxf"},
        {SheetForm::FormerTubeStage, "former.dxf"}, {SheetForm::FormerOffsets, "offsets.dxf"},
        {SheetForm::EveryProjection, "projections.dxf"}, {SheetForm::SortedRecordWalk, "sorted.dxf"},
        {SheetForm::KeysComparedAfresh, "keys.dxf"}, {SheetForm::QuadTestFirst, "quads.dxf"},
        {SheetForm::PrefixesRemade, "prefixes.dxf"}, {SheetForm::OutlineFirst, "outlines.dxf"}};
    const std::string path = (dir.path() / fileNames.at(form)).string();
    auto doc = std::make_shared<DXF_IO>();
    doc->exportOptions = std::make_shared<ExportDxfParm>();
    EXPECT_TRUE(doc->newDocument(path, false));
    doc->loadSheetTemplates({layout.get()}, *contents);
    for (size_t i = 0; i < panels.size(); ++i)
        panels[i]->drawDetailSheet(nullptr, doc, VORN::Vector3(20.0f * float(i), 0, 0), layout, contents, int(i), {},
                                   "", 0, false, 1, 1, &copy);
    BoundProcessor::rowSumsOnlyOnThisThread = false;
    BoundProcessor::formerOffsetTestOnThisThread = false;
    HiddenLineMesh::formerTubeStageOnThisThread = false;
    ProjectionReuseScope::offOnThisThread = false;
    HiddenLineMesh::sortedRecordWalkOnThisThread = false;
    SectionData::comparingKeysOnThisThread = false;
    tubeQuadTestFirstOnThisThread = false;
    BoundProcessor::formerGridSumsOnThisThread = false;
    polygonOutlineFirstOnThisThread = false;
    std::map<std::string, std::string> names;
    for (const dx_ifaceBlock* block : doc->data->blocks)
        names.emplace(block->name, "block " + std::to_string(names.size()));
    EXPECT_TRUE(doc->save()) << doc->lastError();
    std::ifstream in(path);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);) {
        const auto it = names.find(line.substr(0, line.find('\r')));
        out << (it != names.end() && line.size() >= 9 && line.find_first_not_of("0123456789abcdef\r") == std::string::npos
                    ? it->second
                    : line)
            << '\n';
    }
    return out.str();
}

// The worked panel of every slab kind and `seeded` panels seeded from `seed`, each on a floor of
// its own named as the sheets name them.
struct WorkedPanels {
    std::vector<std::shared_ptr<subPlate>> panels;
    std::vector<std::shared_ptr<FloorLayer>> floors;
};

WorkedPanels workedAndSeededPanels(uint32_t seed, int seeded)
{
    std::mt19937 random(seed);
    WorkedPanels out;
    for (int32_t kind : {0, 1, 2})
        out.panels.push_back(slabtest::meshedWorkedPanel(kind));
    for (int i = 0; i < seeded; ++i)
        out.panels.push_back(seededPanel(random));
    for (size_t i = 0; i < out.panels.size(); ++i)
        out.floors.push_back(slabtest::onFloor(out.panels[i], "YB" + std::to_string(i + 1)));
    return out;
}

TEST(SlabSheetPlacementForms, WindowSumsDrawTheSheetsOfTheRowSums)
{
    LayoutManager layouts;
    testsupport::TempDir dir;
    for (uint32_t seed : {5u, 6u}) {
        std::mt19937 random(seed);
        std::vector<std::shared_ptr<subPlate>> panels;
        std::vector<std::shared_ptr<FloorLayer>> floors;
        for (int i = 0; i < 3; ++i) {
            panels.push_back(seededPanel(random));
            floors.push_back(slabtest::onFloor(panels.back(), "YB" + std::to_string(i + 1)));
        }
        const std::string rows = sheetsText(panels, SheetForm::RowSumsOnly, dir);
        const std::string window = sheetsText(panels, SheetForm::Current, dir);
        EXPECT_GT(rows.size(), 100000u) << seed;
        EXPECT_TRUE(rows == window) << seed;
    }
}

// A stage of the sheets against its former or plainer form, drawn over the worked panel of every
// slab kind and `seeded` panels seeded from `seed`.
struct FormerFormCase {
    const char* name;
    SheetForm former;
    uint32_t seed;
    int seeded;
};

void PrintTo(const FormerFormCase& c, std::ostream* out) { *out << c.name; }

class SlabSheetsOfFormerForms : public ::testing::TestWithParam<FormerFormCase> {};

// The sheets must not change by a byte.
TEST_P(SlabSheetsOfFormerForms, DrawTheSameSheets)
{
    LayoutManager layouts;
    testsupport::TempDir dir;
    const WorkedPanels worked = workedAndSeededPanels(GetParam().seed, GetParam().seeded);
    const auto& panels = worked.panels;
    const std::string former = sheetsText(panels, GetParam().former, dir);
    const std::string now = sheetsText(panels, SheetForm::Current, dir);
    EXPECT_GT(former.size(), 200000u);
    EXPECT_TRUE(now == former);
}

INSTANTIATE_TEST_SUITE_P(
    SlabSheetPlacementForms, SlabSheetsOfFormerForms,
    ::testing::Values(
        // The tube stage gathers a tube's records once and moves them into the view in one walk.
        FormerFormCase{"TubeStageDrawsTheSheetsOfItsFormerForm", SheetForm::FormerTubeStage, 17, 3},
        // The tube stage takes a set's records by marking each with its walk, where it sorted
        // their occurrences.
        FormerFormCase{"MarkedRecordWalkDrawsTheSheetsOfTheSortedOne", SheetForm::SortedRecordWalk, 41, 3},
        // The section finish makes each item's key once, where its sorts made both keys of every
        // comparison.
        FormerFormCase{"SectionKeysMadeOnceDrawTheSheetsOfKeysComparedAfresh", SheetForm::KeysComparedAfresh, 43,
                       3},
        // In sheets small enough that views are drawn again at the next scale, a view drawn again
        // takes its bar projections from its first drawing.
        FormerFormCase{"ViewsDrawnAgainDrawTheSheetsOfEveryProjectionMade", SheetForm::EveryProjection, 31, 4},
        // The text placement's search takes each item's boxes once and skips the parts of a ring
        // no direction has room for.
        FormerFormCase{"PreparedSearchDrawsTheSheetsOfTheOffsetsFirstWritten", SheetForm::FormerOffsets, 23, 3},
        // The tube hiding test takes each quad's depth and box before walking its edges.
        FormerFormCase{"DepthFirstTubeHidingDrawsTheSheetsOfTheQuadTestFirst", SheetForm::QuadTestFirst, 47, 3},
        // The text placement sums a changed row run by run until it has been asked for as many
        // cells as it holds, and zeroes only the window table's first row and column.
        FormerFormCase{"RunByRunRowSumsDrawTheSheetsOfTheRunningSumsRemade", SheetForm::PrefixesRemade, 53, 3},
        // The polygon hiding test asks the polygon's plane before its outline.
        FormerFormCase{"PlaneFirstPolygonHidingDrawsTheSheetsOfTheOutlineFirst", SheetForm::OutlineFirst, 59, 3}),
    [](const ::testing::TestParamInfo<FormerFormCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zel
