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
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"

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

// Blocks holding several dimensions of each kind (some with a scale override, one naming an
// existing block as its geometry, blocks named like the geometry blocks the writer draws), between
// plain blocks and blocks written in turn (a ray goes to the writer's own thread).
void drawDimensionDocument(DXF_IO& document, uint32_t seed, int blocks)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> c(-5000, 5000);
    std::uniform_int_distribution<int> dimensions(0, 4), kind(0, 5), lines(0, 12);
    std::bernoulli_distribution inTurn(0.1), override(0.3), named(0.05);
    for (int b = 0; b < blocks; ++b) {
        // Now and then a block takes the name a dimension's geometry block would get.
        const std::string name = b % 17 == 5 ? "*D" + std::to_string(b / 3 + 1) : "S" + std::to_string(seed) + "_" + std::to_string(b);
        DXF_IO::BlockScope block = document.beginBlock(name, Vector3(c(rng), c(rng), 0), "PC-板", b % 5 == 0);
        for (int i = lines(rng); i > 0; --i) {
            const Vector3 p(c(rng), c(rng), 0);
            document.addLine(p, p + Vector3(c(rng), c(rng), 0), "PC-板", "BYLAYER", 256);
        }
        for (int d = dimensions(rng); d > 0; --d) {
            const Vector3 p(c(rng), c(rng), 0), q(c(rng), c(rng), 0);
            DRW_Dimension* dim = nullptr;
            const int k = kind(rng);
            if (k < 3) {
                dim = document.addLinearDimension(Vector3(p.x, p.y + 300, 0), Vector3(p.x + 50, p.y + 320, 0), p, q,
                                                  "PC-dim", unsigned(k), k == 1 ? 30.0 : 0.0);
            } else {
                dx_ifaceBlock* open = document.data->blocks.back();
                DRW_Dimension* made;
                if (k == 3) {
                    auto* r = new DRW_DimRadial;
                    r->setCenterPoint(DRW_Coord(p.x, p.y, 0));
                    r->setDiameterPoint(DRW_Coord(p.x + 400, p.y + 300, 0));
                    made = r;
                } else if (k == 4) {
                    auto* a = new DRW_DimAngular;
                    a->def1 = DRW_Coord(p.x, p.y, 0);
                    a->def2 = DRW_Coord(p.x + 500, p.y, 0);
                    a->circlePoint = DRW_Coord(p.x, p.y, 0);
                    a->arcPoint = DRW_Coord(p.x + 300, p.y + 300, 0);
                    a->defPoint = DRW_Coord(p.x, p.y + 500, 0);
                    made = a;
                } else {
                    auto* dd = new DRW_DimDiametric;
                    dd->defPoint = DRW_Coord(p.x, p.y, 0);
                    dd->circlePoint = DRW_Coord(p.x + 600, p.y, 0);
                    made = dd;
                }
                made->layer = "PC-dim";
                made->style = "JZ_25";
                made->textPoint = DRW_Coord(q.x, q.y, 0);
                open->entities.push_back(made);
                dim = made;
            }
            if (dim && override(rng))
                DXF_IO::setDimScaleOverride(dim, 2.0 + double(d));
            // A dimension that names a block of the drawing is drawn by that block.
            if (dim && b > 0 && named(rng))
                dim->name = "S" + std::to_string(seed) + "_0";
        }
        if (inTurn(rng)) {
            auto* ray = new DRW_Ray;
            ray->basePoint = DRW_Coord(c(rng), c(rng), 0);
            ray->secPoint = DRW_Coord(1, 0, 0);
            ray->layer = "PC-板";
            document.data->blocks.back()->entities.push_back(ray);
        }
    }
    // Model-space dimensions take geometry blocks after those of the blocks.
    for (int d = 0; d < 3; ++d)
        document.addLinearDimension(Vector3(0, 900, 0), Vector3(100, 950, 0), Vector3(float(d) * 100, 0, 0),
                                    Vector3(800, 0, 0), "PC-dim", 0, 0.0);
}

TEST(DrawingSaveWorkers, BlocksWithDimensionsFormattedApartGiveTheSerialBytes)
{
    testsupport::TempDir dir;
    struct Case {
        uint32_t seed;
        int blocks;
        int workers;
    };
    const Case cases[] = {{21, 120, 8}, {22, 40, 3}, {23, 300, 8}, {24, 9, 2}, {25, 64, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const fs::path serial = dir.path() / ("serial" + std::to_string(c.seed) + ".dxf");
        DXF_IO document;
        document.exportOptions = std::make_shared<ExportDxfParm>();
        ASSERT_TRUE(document.newDocument(serial.string(), false));
        drawDimensionDocument(document, c.seed, c.blocks);
        document.saveWorkers = 1;
        ASSERT_TRUE(document.save()) << document.lastError();
        const std::string reference = fileBytes(serial);
        ASSERT_NE(reference.find("AcDbDimension"), std::string::npos);

        // On the threads: dimension blocks formatted apart or written in turn (the former way),
        // copied into the mapping or appended in order.
        struct Form {
            const char* what;
            bool dimensionsApart;
            bool mapped;
        };
        const Form forms[] = {{"dimension blocks apart, mapped", true, true},
                              {"dimension blocks apart, in order", true, false},
                              {"dimension blocks in turn, mapped", false, true}};
        for (const Form& f : forms) {
            const fs::path path = dir.path() / (std::string("threads") + std::to_string(c.seed) + ".dxf");
            document.fileName = path.string();
            document.saveWorkers = c.workers;
            document.saveDimensionsApart = f.dimensionsApart;
            document.saveMapped = f.mapped;
            ASSERT_TRUE(document.save()) << f.what << ": " << document.lastError();
            EXPECT_TRUE(reference == fileBytes(path)) << f.what << " on " << c.workers << " threads wrote other bytes";
        }
        document.saveDimensionsApart = true;
        document.saveMapped = true;
        document.fileName = (dir.path() / "again.dxf").string();
        document.saveWorkers = 1;
        ASSERT_TRUE(document.save()) << document.lastError();
        EXPECT_EQ(reference, fileBytes(dir.path() / "again.dxf")) << "a second serial save differs";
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
