// The save formatting the drawing's blocks on several threads writes the bytes of the save on the
// calling thread alone: random documents of plain blocks, blocks with dimensions (written in
// turn), hatches, inserts of earlier blocks, Chinese texts and empty blocks, saved serially, with
// the blocks copied into a mapping of the file by the threads and with them appended in order.
// A save past the file size limit (as on a full disk) fails with the serial save's message.
// Built for ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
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
        const fs::path inOrder = dir.path() / ("inorder" + std::to_string(c.seed) + ".dxf");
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
        document.fileName = inOrder.string();
        document.saveMapped = false;
        ASSERT_TRUE(document.save()) << document.lastError();
        document.saveMapped = true;
        document.fileName = again.string();
        document.saveWorkers = 1;
        ASSERT_TRUE(document.save()) << document.lastError();

        const std::string reference = fileBytes(serial);
        ASSERT_GT(reference.size(), 1000u);
        EXPECT_EQ(reference, fileBytes(again)) << "a second serial save differs: the comparison proves nothing";
        EXPECT_TRUE(reference == fileBytes(apart)) << "the save on " << c.workers << " threads wrote other bytes";
        EXPECT_TRUE(reference == fileBytes(inOrder))
            << "the save on " << c.workers << " threads, appending in order, wrote other bytes";
    }
}

TEST(DrawingSaveWorkers, ASaveThatFindsNoRoomFailsLikeTheSerialSave)
{
    testsupport::TempDir dir;
    const fs::path target = dir.path() / "full.dxf";
    DXF_IO document;
    document.exportOptions = std::make_shared<ExportDxfParm>();
    ASSERT_TRUE(document.newDocument(target.string(), false));
    drawRandomDocument(document, 11, 400, 0.0);
    document.saveWorkers = 1;
    ASSERT_TRUE(document.save()) << document.lastError();
    const std::string saved = fileBytes(target);
    ASSERT_GT(saved.size(), 200000u);

    // The file size limit stands in for a full disk: the reservation and the writes past it fail
    // with an error number (SIGXFSZ, which would end the program, ignored).
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
    rlimit saved_limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
    rlimit limit = saved_limit;
    limit.rlim_cur = saved.size() / 2;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::string messages[2];
    bool results[2];
    for (int i = 0; i < 2; ++i) {
        document.saveWorkers = i == 0 ? 1 : 4;
        results[i] = document.save();
        messages[i] = document.lastError();
    }
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved_limit), 0);
    ::sigaction(SIGXFSZ, &old, nullptr);

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "serial" : "on 4 threads");
        EXPECT_FALSE(results[i]);
        EXPECT_EQ(messages[i], "cannot write " + target.string() + ": File too large");
    }
    EXPECT_TRUE(fileBytes(target) == saved) << "the old drawing was touched";
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1u) << "a temporary file was left behind";
}

}  // namespace
}  // namespace zel
