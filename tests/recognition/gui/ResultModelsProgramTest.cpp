// The display models of a floor's recognised components in the running program under a virtual
// X server: a project written here (one floor in the recognition phase with a column, a
// cast-in-place wall, a precast wall, a beam and a slab region lying apart, and a second beam
// overlapping a second column; a stored top view over the origin) opens with every model drawn
// in its kind's colour and the overlapping pair in the conflict orange. The screenshot
// result_models.png lies in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../../app/gui/ProgramProject.h"
#include "../../app/gui/ScreenPicture.h"
#include "../../app/gui/WindowProjectFixtures.h"
#include "floor/FloorLayer.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace {

namespace fs = std::filesystem;

struct PlacedResult {
    int32_t kind;
    float x0, z0, x1, z1;
};

// Apart from each other (edges more than 0.3 apart), then the overlapping column and beam.
constexpr PlacedResult kApart[] = {
    {zel::kResultColumn, -2.6f, -1.6f, -2.0f, -1.0f},
    {zel::kResultWall, -1.6f, -1.6f, -0.4f, -1.0f},
    {zel::kResultPrecastWall, 0.0f, -1.6f, 1.2f, -1.0f},
    {zel::kResultBeam, 1.6f, -1.6f, 2.6f, -1.0f},
    {zel::kResultSlab, -2.6f, 0.2f, -0.6f, 1.6f},
};
constexpr PlacedResult kOverlapping[] = {
    {zel::kResultColumn, 1.2f, 0.4f, 1.8f, 1.2f},
    {zel::kResultBeam, 0.2f, 0.6f, 2.6f, 1.0f},
};

// Whether the pixel is the colour, or the half of it the model's outline is drawn in, within the
// tolerance per channel.
bool nearColour(const unsigned char* px, const float rgb[3], int tolerance)
{
    const auto near = [&](float scale) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(int(px[i]) - int(std::lround(rgb[i] * scale * 255.0f))) > tolerance)
                return false;
        return true;
    };
    return near(1.0f) || near(0.5f);
}

class ResultModelsProgram : public apptest::ProgramProjectTest {
protected:
    fs::path project = start.path() / "results.kvtx";
};

TEST_F(ResultModelsProgram, RecognisedComponentsShowInTheirKindColoursAndOverlapsInOrange)
{
    ASSERT_TRUE(writeProject(project, [](zel::GraphicsSystem& graphics, zel::ObjectManager& m) {
        std::shared_ptr<zel::FloorLayer> floor = m.currentBuilding().addFloor(1);
        floor->storeyHeight = 3.0f;
        floor->search = std::make_shared<zel::BPCSearch>(floor.get());
        std::vector<PlacedResult> placedResults(std::begin(kApart), std::end(kApart));
        placedResults.insert(placedResults.end(), std::begin(kOverlapping), std::end(kOverlapping));
        for (const PlacedResult& placed : placedResults) {
            auto result = floor->search->createResult(placed.kind);
            for (auto [x, z] : {std::pair{placed.x0, placed.z0}, {placed.x1, placed.z0}, {placed.x1, placed.z1},
                                {placed.x0, placed.z1}})
                result->recognisedOutline.push_back(VORN::Vector3(x, 0, z));
        }
        graphics.workPhase = 1;
        m.savedView = apptest::storedTopView(0.0f, 0.0f);
    }));
    startWithProject(project);
    if (HasFatalFailure())
        return;

    // Colours of the kinds and of an open conflict (the program's colour table).
    const std::map<int32_t, std::vector<float>> kindColours = {
        {zel::kResultColumn, {0.0275f, 0.2706f, 0.4667f}}, {zel::kResultWall, {0.0275f, 0.4588f, 0.4431f}},
        {zel::kResultBeam, {1.0f, 1.0f, 0.0f}},            {zel::kResultSlab, {0.9686f, 0.7843f, 0.6314f}},
        {zel::kResultPrecastWall, {0.0667f, 0.3922f, 0.5294f}},
    };
    const float orange[3] = {1.0f, 0.5f, 0.0f};
    // The pixels of the view (the window less its ribbon and console bands) near a colour.
    const auto count = [&](const apptest::Picture& p, const float rgb[3]) {
        int n = 0;
        for (int y = std::max(g["Y"] + 120, 0); y < std::min(g["Y"] + g["HEIGHT"] - 120, p.height); ++y)
            for (int x = std::max(g["X"], 0); x < std::min(g["X"] + g["WIDTH"], p.width); ++x)
                n += nearColour(p.at(x, y), rgb, 3);
        return n;
    };
    std::map<int32_t, int> counts;
    int orangeCount = 0;
    apptest::waitUntil(
        [&] {
            apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 10000);
            const apptest::Picture p = apptest::shoot("result_models.png");
            bool all = true;
            for (const auto& [kind, rgb] : kindColours)
                all = (counts[kind] = count(p, rgb.data())) > 40 && all;
            orangeCount = count(p, orange);
            return all && orangeCount > 40;
        },
        60000, 500);
    for (const auto& [kind, rgb] : kindColours)
        EXPECT_GT(counts[kind], 40) << "kind " << kind << " not drawn in its colour\n" << output();
    EXPECT_GT(orangeCount, 40) << "the overlapping column and beam are not orange\n" << output();
}

}  // namespace
