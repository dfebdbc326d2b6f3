// The save formatting the drawing's blocks on several threads writes the bytes of the save on the
// calling thread alone: random documents of plain blocks, blocks with dimensions (written in
// turn), hatches, inserts of earlier blocks, Chinese texts and empty blocks, saved both ways.
// Built for ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/dx_data.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using VORN::Vector3;

std::string fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// blocks named blocks, each a random mix; dimensionShare: the chance a block holds a dimension.
void drawRandomDocument(DXF_IO& document, uint32_t seed, int blocks, double dimensionShare)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> c(-5000, 5000);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> entities(0, 40);
    std::bernoulli_distribution dimension(dimensionShare);
    for (int b = 0; b < blocks; ++b) {
        const std::string name = "B" + std::to_string(seed) + "_" + std::to_string(b);
        // Every fourth block is inserted in model space; a block inserts at most one earlier one.
        DXF_IO::BlockScope block = document.beginBlock(name, Vector3(c(rng), c(rng), 0), "PC-板", b % 4 == 0);
        const int count = entities(rng);
        bool inserted = false;
        for (int i = 0; i < count; ++i) {
            const Vector3 p(c(rng), c(rng), 0);
            switch (kind(rng)) {
            case 0:
            case 1: document.addLine(p, p + Vector3(c(rng), c(rng), 0), "PC-板", "BYLAYER", 256); break;
            case 2:
                document.addPolyline({p, p + Vector3(300, 0, 0), p + Vector3(300, 200, 0)}, "PC-板", 0, "BYLAYER", 7);
                break;
            case 3: document.addText("A" + std::to_string(i), p, 250, "PC-text", 256, 0.8f); break;
            case 4: document.addText("钢筋" + std::to_string(i), p, 250, "PC-text", 3, 1.0f); break;
            case 5: document.addCircle(p, 20.0f + float(i), "PC-板", "BYLAYER", 256); break;
            case 6: document.addArc(p, 120.0f, 0.3f, 2.1f, "PC-板", "BYLAYER", 1); break;
            case 7:
                document.addMText("第一行\n second line", p, 2000, 400, 250, "PC-text", 0.5f, 256, 1);
                break;
            case 8:
                if (DRW_LWPolyline* outline = document.addPolyline(
                        {p, p + Vector3(500, 0, 0), p + Vector3(500, 400, 0), p + Vector3(0, 400, 0)}, "PC-板", 0,
                        "BYLAYER", 256)) {
                    outline->flags |= 1;
                    if (DRW_Hatch* hatch = document.addHatch(p, "PC-板", "SOLID"))
                        DXF_IO::addHatchBoundary(hatch, outline);
                }
                break;
            default:
                if (b > 0 && !inserted) {
                    const int earlier = std::uniform_int_distribution<int>(0, b - 1)(rng);
                    document.addInsert(p, "PC-板", "B" + std::to_string(seed) + "_" + std::to_string(earlier), 1.0f,
                                       0.25f, Vector3(0, 0, 1));
                    inserted = true;
                }
                break;
            }
        }
        if (dimension(rng))
            document.addLinearDimension(Vector3(0, 500, 0), Vector3(250, 520, 0), Vector3(0, 0, 0),
                                        Vector3(500, 0, 0), "PC-dim", 2, 0.0);
    }
}

TEST(DrawingSaveWorkers, BlocksFormattedApartGiveTheSerialBytes)
{
    testsupport::TempDir dir;
    struct Case {
        uint32_t seed;
        int blocks;
        double dimensionShare;
        int workers;
    };
    const Case cases[] = {
        {1, 60, 0.0, 4},   // plain blocks only
        {2, 80, 0.3, 3},   // dimensions between the plain runs
        {3, 40, 1.0, 4},   // every block written in turn
        {4, 1, 0.0, 8},    // fewer blocks than threads
        {5, 200, 0.05, 8}, // runs longer than a piece
        {6, 25, 0.5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const fs::path serial = dir.path() / ("serial" + std::to_string(c.seed) + ".dxf");
        const fs::path apart = dir.path() / ("apart" + std::to_string(c.seed) + ".dxf");
        const fs::path again = dir.path() / ("again" + std::to_string(c.seed) + ".dxf");
        DXF_IO document;
        document.exportOptions = std::make_shared<ExportDxfParm>();
        ASSERT_TRUE(document.newDocument(serial.string(), false));
        drawRandomDocument(document, c.seed, c.blocks, c.dimensionShare);

        document.saveWorkers = 1;
        ASSERT_TRUE(document.save()) << document.lastError();
        document.fileName = apart.string();
        document.saveWorkers = c.workers;
        ASSERT_TRUE(document.save()) << document.lastError();
        document.fileName = again.string();
        document.saveWorkers = 1;
        ASSERT_TRUE(document.save()) << document.lastError();

        const std::string reference = fileBytes(serial);
        ASSERT_GT(reference.size(), 1000u);
        EXPECT_EQ(reference, fileBytes(again)) << "a second serial save differs: the comparison proves nothing";
        EXPECT_TRUE(reference == fileBytes(apart)) << "the save on " << c.workers << " threads wrote other bytes";
    }
}

}  // namespace
}  // namespace zel
