// The save formatting the drawing's blocks on several threads writes the bytes of the save on the
// calling thread alone: random documents of plain blocks, blocks with dimensions (written in
// turn), hatches, inserts of earlier blocks, Chinese texts and empty blocks, saved serially, with
// the blocks copied into a mapping of the file by the threads and with them appended in order.
// Blocks with pictures among them (written in their turn) give the serial bytes as well. A save
// past the file size limit (as on a full disk) fails with the serial save's message. The first
// save of a drawing on several threads, its blocks' hatches seeded by the threads that normalise
// the blocks, writes the bytes of the hatches seeded on the saving thread first. The writer's
// state freed on a thread of its own while the file is synced gives the bytes of freeing it after,
// and the model space's entities formatted on the threads the bytes of writing them in turn. The
// dimensions' geometry, counted in the numbering and drawn again where it is written, gives the
// bytes of its first form (drawn from copies, kept between the passes), serially and on the threads.
// Built for ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/SaveForms.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxf/dx_ifaceImg.h"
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
        document.saveMapped = true;
        ASSERT_TRUE(document.save()) << document.lastError();
        document.fileName = inOrder.string();
        document.saveMapped = false;
        ASSERT_TRUE(document.save()) << document.lastError();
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
// plain blocks and, with inTurnShare, blocks written in turn (a ray goes to the writer's own
// thread, and the drawing is numbered in turn).
void drawDimensionDocument(DXF_IO& document, uint32_t seed, int blocks, double inTurnShare)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> c(-5000, 5000);
    std::uniform_int_distribution<int> dimensions(0, 4), kind(0, 5), lines(0, 12);
    std::bernoulli_distribution inTurn(inTurnShare), override(0.3), named(0.05);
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

TEST(DrawingSaveWorkers, HatchesSeededOnTheThreadsGiveTheBytesOfSeedingFirst)
{
    testsupport::TempDir dir;
    struct Case {
        uint32_t seed;
        int blocks;
        double dimensionShare;
        int workers;
    };
    // Hatches in about one block in three; more blocks than runs, fewer blocks than threads.
    const Case cases[] = {{31, 120, 0.0, 8}, {32, 300, 0.1, 3}, {33, 2, 0.0, 8}, {34, 700, 0.02, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        // Each form's first save of a fresh drawing: a hatch is seeded once, at its first save.
        const auto firstSave = [&](const char* form, int workers, bool inTurn) {
            const fs::path path = dir.path() / (std::string(form) + std::to_string(c.seed) + ".dxf");
            DXF_IO document;
            document.exportOptions = std::make_shared<ExportDxfParm>();
            EXPECT_TRUE(document.newDocument(path.string(), false));
            drawRandomDocument(document, c.seed, c.blocks, c.dimensionShare);
            document.saveWorkers = workers;
            setSaveSeedsHatchesInTurn(inTurn);
            EXPECT_TRUE(document.save()) << document.lastError();
            setSaveSeedsHatchesInTurn(false);
            // A second save leaves the seeds as they are.
            const fs::path again = dir.path() / (std::string(form) + "-again" + std::to_string(c.seed) + ".dxf");
            document.fileName = again.string();
            EXPECT_TRUE(document.save()) << document.lastError();
            const std::string bytes = fileBytes(path);
            EXPECT_TRUE(bytes == fileBytes(again)) << form << ": a second save differs";
            return bytes;
        };
        const std::string serial = firstSave("serial", 1, false);
        ASSERT_GT(serial.size(), 1000u);
        ASSERT_NE(serial.find("HATCH"), std::string::npos);
        EXPECT_TRUE(firstSave("first-form", c.workers, true) == serial);
        EXPECT_TRUE(firstSave("on-threads", c.workers, false) == serial);
    }
}

TEST(DrawingSaveWorkers, BlocksWithDimensionsFormattedApartGiveTheSerialBytes)
{
    testsupport::TempDir dir;
    struct Case {
        uint32_t seed;
        int blocks;
        int workers;
        double inTurnShare;
    };
    const Case cases[] = {{21, 120, 8, 0.1}, {22, 40, 3, 0.0}, {23, 300, 8, 0.0}, {24, 9, 2, 0.1}, {25, 64, 5, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const fs::path serial = dir.path() / ("serial" + std::to_string(c.seed) + ".dxf");
        DXF_IO document;
        document.exportOptions = std::make_shared<ExportDxfParm>();
        ASSERT_TRUE(document.newDocument(serial.string(), false));
        drawDimensionDocument(document, c.seed, c.blocks, c.inTurnShare);
        document.saveWorkers = 1;
        ASSERT_TRUE(document.save()) << document.lastError();
        const std::string reference = fileBytes(serial);
        ASSERT_NE(reference.find("AcDbDimension"), std::string::npos);

        // The dimensions' geometry in its first form: drawn from copies of the dimension and its
        // style, the records kept from the numbering pass to the output pass.
        {
            const fs::path path = dir.path() / (std::string("first") + std::to_string(c.seed) + ".dxf");
            document.fileName = path.string();
            document.saveDrawsDimensionsInPlace = false;
            document.saveDrawsDimensionsInOutput = false;
            ASSERT_TRUE(document.save()) << document.lastError();
            EXPECT_TRUE(reference == fileBytes(path)) << "the first form of the dimensions' geometry wrote other bytes";
            document.saveDrawsDimensionsInPlace = true;
            document.saveDrawsDimensionsInOutput = true;
        }

        // On the threads: dimension blocks formatted apart or written in turn (the former way),
        // copied into the mapping or appended in order; their geometry drawn again where it is
        // written or kept from the numbering.
        struct Form {
            const char* what;
            bool dimensionsApart;
            bool mapped;
            bool drawnInOutput;
        };
        const Form forms[] = {{"dimension blocks apart, mapped", true, true, true},
                              {"dimension blocks apart, in order", true, false, true},
                              {"dimension blocks in turn, mapped", false, true, true},
                              {"dimension blocks apart, in order, geometry kept", true, false, false}};
        for (const Form& f : forms) {
            const fs::path path = dir.path() / (std::string("threads") + std::to_string(c.seed) + ".dxf");
            document.fileName = path.string();
            document.saveWorkers = c.workers;
            document.saveDimensionsApart = f.dimensionsApart;
            document.saveMapped = f.mapped;
            document.saveDrawsDimensionsInOutput = f.drawnInOutput;
            ASSERT_TRUE(document.save()) << f.what << ": " << document.lastError();
            EXPECT_TRUE(reference == fileBytes(path)) << f.what << " on " << c.workers << " threads wrote other bytes";
        }
        document.saveDimensionsApart = true;
        document.saveMapped = false;
        document.saveDrawsDimensionsInOutput = true;
        document.fileName = (dir.path() / "again.dxf").string();
        document.saveWorkers = 1;
        ASSERT_TRUE(document.save()) << document.lastError();
        EXPECT_EQ(reference, fileBytes(dir.path() / "again.dxf")) << "a second serial save differs";
    }
}

// A model space of many entities for the measure of the drawing's extents: lines, arcs, circles,
// ellipses, texts, polylines, turned and scaled inserts (rows and columns too) of blocks that
// insert others, a block that inserts itself, hidden entities and circles off the drawing plane
// (both passed over), mirrored entities (normalised first).
void drawMeasuredDocument(DXF_IO& document, uint32_t seed, int entities)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> c(-20000, 20000), angle(0.0f, 6.2f), scale(0.2f, 3.0f);
    std::uniform_int_distribution<int> kind(0, 11);
    const int blocks = 140;  // enough for the blocks to be normalised on several threads
    for (int b = 0; b < blocks; ++b) {
        const std::string name = "M" + std::to_string(b);
        DXF_IO::BlockScope block = document.beginBlock(name, Vector3(c(rng), c(rng), 0), "PC-板", false);
        for (int i = 0; i < 10; ++i) {
            const Vector3 p(c(rng), c(rng), 0);
            document.addLine(p, p + Vector3(c(rng) * 0.1f, c(rng) * 0.1f, 0), "PC-板", "BYLAYER", 256);
        }
        if (DRW_Arc* mirrored = document.addArc(Vector3(c(rng), c(rng), 0), 900.0f, 0.4f, 2.0f, "PC-板", "BYLAYER", 1))
            mirrored->setExtPoint(DRW_Coord(0, 0, -1));
        if (b % 8 != 0)
            document.addInsert(Vector3(c(rng), c(rng), 0), "PC-板", "M" + std::to_string(b - 1), scale(rng),
                               angle(rng), Vector3(0, 0, 1));
    }
    {
        // Inserts itself: walked as deep as the measure goes.
        DXF_IO::BlockScope block = document.beginBlock("MSELF", Vector3(), "PC-板", false);
        document.addLine(Vector3(0, 0, 0), Vector3(100, 0, 0), "PC-板", "BYLAYER", 256);
        if (DRW_Insert* self = document.addInsert(Vector3(50, 50, 0), "PC-板", "M0", 1.0f, 0.0f, Vector3(0, 0, 1)))
            self->name = "MSELF";
    }
    std::vector<DRW_Entity*>& model = document.data->modelSpace->entities;
    for (int i = 0; i < entities; ++i) {
        const Vector3 p(c(rng), c(rng), 0);
        DRW_Entity* made = nullptr;
        switch (kind(rng)) {
        case 0:
        case 1: made = document.addLine(p, p + Vector3(c(rng), c(rng), 0), "PC-板", "BYLAYER", 256); break;
        case 2: made = document.addArc(p, 50.0f + scale(rng) * 400, angle(rng), angle(rng), "PC-板", "BYLAYER", 256); break;
        case 3: made = document.addCircle(p, 20.0f + scale(rng) * 300, "PC-板", "BYLAYER", 256); break;
        case 4: made = document.addText("T" + std::to_string(i), p, 250, "PC-text", 256, 0.8f); break;
        case 5:
            made = document.addPolyline({p, p + Vector3(300, 0, 0), p + Vector3(300, 200, 0)}, "PC-板", 0, "BYLAYER", 7);
            break;
        case 6: {
            auto* e = new DRW_Ellipse;
            e->basePoint = DRW_Coord(p.x, p.y, 0);
            e->secPoint = DRW_Coord(400 * scale(rng), 100, 0);
            e->ratio = 0.5;
            e->staparam = angle(rng);
            e->endparam = angle(rng);
            e->layer = "PC-板";
            model.push_back(e);
            made = e;
            break;
        }
        case 7:
        case 8: {
            const std::string name = i % 37 == 0 ? "MSELF" : "M" + std::to_string(std::uniform_int_distribution<int>(0, blocks - 1)(rng));
            DRW_Insert* ins = document.addInsert(p, "PC-板", name, scale(rng), angle(rng), Vector3(0, 0, 1));
            if (ins && i % 5 == 0) {
                ins->colcount = 3;
                ins->rowcount = 2;
                ins->colspace = 1500;
                ins->rowspace = 900;
            }
            made = ins;
            break;
        }
        case 9:
            // Off the drawing plane.
            if (DRW_Circle* off = document.addCircle(p, 300.0f, "PC-板", "BYLAYER", 256)) {
                off->setExtPoint(DRW_Coord(0.6, 0, 0.8));
                made = off;
            }
            break;
        case 10:
            if (DRW_Line* mirrored = document.addLine(p, p + Vector3(c(rng), 0, 0), "PC-板", "BYLAYER", 256)) {
                mirrored->setExtPoint(DRW_Coord(0, 0, -1));
                made = mirrored;
            }
            break;
        default: made = document.addLine(p * 3.0f, p * 3.5f, "PC-板", "BYLAYER", 256); break;
        }
        // Now and then hidden: passed over, however far out.
        if (made && i % 29 == 0) {
            made->visible = false;
            if (made->eType == DRW::LINE)
                static_cast<DRW_Line*>(made)->secPoint = DRW_Coord(9e9, -9e9, 0);
        }
    }
}

// Blocks holding pictures take the picture definitions the writer keeps for the whole file: they
// are written in their turn between the blocks formatted on the threads (what each block hands
// over is found on the threads in the numbering pass and kept for the output pass), and the file
// is the serial one, its definitions included.
TEST(DrawingSaveWorkers, BlocksWithPicturesAmongThemGiveTheSerialBytes)
{
    testsupport::TempDir dir;
    struct Case {
        uint32_t seed;
        int blocks;
        int pictureEvery;  // a picture in every pictureEvery-th block
        int workers;
    };
    const Case cases[] = {{41, 90, 7, 8}, {42, 30, 29, 2}, {43, 200, 53, 5}, {44, 24, 1, 4}, {45, 120, 400, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const fs::path serial = dir.path() / ("pictures" + std::to_string(c.seed) + ".dxf");
        DXF_IO document;
        document.exportOptions = std::make_shared<ExportDxfParm>();
        ASSERT_TRUE(document.newDocument(serial.string(), false));
        drawRandomDocument(document, c.seed, c.blocks, 0.1);
        int pictures = 0;
        size_t n = 0;
        for (dx_ifaceBlock* block : document.data->blocks) {
            if (n++ % size_t(c.pictureEvery) != size_t(c.pictureEvery) - 1)
                continue;
            auto* image = new dx_ifaceImg;
            image->basePoint = DRW_Coord(100.0 * double(n), 50, 0);
            image->secPoint = DRW_Coord(1, 0, 0);
            image->vVector = DRW_Coord(0, 1, 0);
            image->sizeu = 640;
            image->sizev = 480;
            image->layer = "PC-板";
            image->path = "pictures/p" + std::to_string(n) + ".png";
            block->entities.push_back(image);
            document.data->images.push_back(image);
            ++pictures;
        }

        document.saveWorkers = 1;
        ASSERT_TRUE(document.save()) << document.lastError();
        const std::string reference = fileBytes(serial);
        size_t definitions = 0;
        for (size_t at = reference.find("  0\nIMAGEDEF\n"); at != std::string::npos;
             at = reference.find("  0\nIMAGEDEF\n", at + 1))
            ++definitions;
        EXPECT_EQ(definitions, size_t(pictures)) << "each picture has its definition";
        for (const bool mapped : {true, false}) {
            const fs::path apart = dir.path() / ((mapped ? "mapped" : "inorder") + std::to_string(c.seed) + ".dxf");
            document.fileName = apart.string();
            document.saveWorkers = c.workers;
            document.saveMapped = mapped;
            ASSERT_TRUE(document.save()) << document.lastError();
            EXPECT_TRUE(reference == fileBytes(apart))
                << "the save on " << c.workers << " threads" << (mapped ? "" : ", appending in order")
                << ", wrote other bytes";
        }
    }
}

// The entities the save passed over, each by its place in the model space or its block.
std::vector<std::string> skippedPlaces(const DXF_IO& d)
{
    std::vector<std::string> out;
    for (const DRW_Entity* e : d.skippedEntities) {
        const auto& model = d.data->modelSpace->entities;
        const auto at = std::find(model.begin(), model.end(), e);
        std::string place = at != model.end() ? "model " + std::to_string(at - model.begin()) : "";
        for (const dx_ifaceBlock* b : d.data->blocks)
            for (size_t n = 0; n < b->entities.size() && place.empty(); ++n)
                if (b->entities[n] == e)
                    place = b->name + " " + std::to_string(n);
        out.push_back(place);
    }
    return out;
}

// One save's measure against another's: the extents bit for bit (and the point sums, where both
// saves sum the points in the same order), the counts, the depth flag and the entities passed over.
void expectMeasuredAlike(const DXF_IO& former, const DXF_IO& other, bool sums)
{
    const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bits(former.extentsMin[i]), bits(other.extentsMin[i])) << "axis " << i;
        EXPECT_EQ(bits(former.extentsMax[i]), bits(other.extentsMax[i])) << "axis " << i;
        if (sums) {
            EXPECT_EQ(bits(former.pointSum[i]), bits(other.pointSum[i])) << "axis " << i;
        }
    }
    EXPECT_EQ(former.pointCount, other.pointCount);
    EXPECT_EQ(former.insertDepthExceeded, other.insertDepthExceeded);
    EXPECT_EQ(former.farAwayEntities, other.farAwayEntities);
    EXPECT_EQ(former.unsoundEntities, other.unsoundEntities);
    EXPECT_EQ(skippedPlaces(former), skippedPlaces(other));
}

TEST(DrawingSaveWorkers, TheExtentsMeasuredOnThreadsAreTheSerialOnes)
{
    testsupport::TempDir dir;
    struct Case {
        uint32_t seed;
        int entities;
        int workers;
    };
    const Case cases[] = {{31, 400, 8}, {32, 3000, 8}, {33, 100, 3}, {34, 20, 8}, {35, 1200, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        // Two documents of the same drawing: the save normalises what it measures.
        DXF_IO serial, threads;
        const fs::path serialPath = dir.path() / "serial.dxf", threadsPath = dir.path() / "threads.dxf";
        for (DXF_IO* d : {&serial, &threads}) {
            d->exportOptions = std::make_shared<ExportDxfParm>();
            ASSERT_TRUE(d->newDocument((d == &serial ? serialPath : threadsPath).string(), false));
            drawMeasuredDocument(*d, c.seed, c.entities);
        }
        serial.saveWorkers = 1;
        threads.saveWorkers = c.workers;
        ASSERT_TRUE(serial.save()) << serial.lastError();
        ASSERT_TRUE(threads.save()) << threads.lastError();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(serial.extentsMin[i], threads.extentsMin[i]) << "axis " << i;
            EXPECT_EQ(serial.extentsMax[i], threads.extentsMax[i]) << "axis " << i;
        }
        EXPECT_EQ(serial.pointCount, threads.pointCount);
        EXPECT_EQ(serial.insertDepthExceeded, threads.insertDepthExceeded);
        const std::vector<std::string> skipped = skippedPlaces(serial);
        EXPECT_FALSE(skipped.empty());
        EXPECT_EQ(skipped, skippedPlaces(threads));
        EXPECT_TRUE(fileBytes(serialPath) == fileBytes(threadsPath))
            << "the save on " << c.workers << " threads wrote other bytes";
    }
}

// Sheets as the drawing export makes them: blocks of lines, lightweight polylines and texts
// (some hidden, some off the drawing plane, an arc and an MTEXT among them) inserted turned and
// scaled, rows and columns too, and nested; the model space's own entities after the inserts.
void drawSheetBlocks(DXF_IO& document, uint32_t seed, int blocks)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> c(-20000, 20000), angle(0.0f, 6.2f), scale(0.2f, 3.0f);
    std::uniform_int_distribution<int> kind(0, 99);
    for (int b = 0; b < blocks; ++b) {
        DXF_IO::BlockScope block = document.beginBlock("S" + std::to_string(b), Vector3(c(rng), c(rng), 0), "PC-板", false);
        for (int i = 0; i < 60; ++i) {
            const Vector3 p(c(rng), c(rng), 0);
            const int k = kind(rng);
            DRW_Entity* made = nullptr;
            if (k < 55)
                made = document.addLine(p, p + Vector3(c(rng) * 0.1f, c(rng) * 0.1f, 0), "PC-板", "BYLAYER", 256);
            else if (k < 75)
                made = document.addPolyline({p, p + Vector3(300, 0, 0), p + Vector3(300, 200, 0)}, "PC-板", 0, "BYLAYER", 256);
            else if (k < 92)
                made = document.addText("A" + std::to_string(i), p, 250, "PC-text", 256, 1.0f);
            else if (k < 94)
                made = document.addArc(p, 300.0f, 0.0f, 2.0f, "PC-板", "BYLAYER", 256);
            else if (k < 95)
                document.addMText("KB-12", p, 500, 200, 60, "PC-标注文字", 0, 256, 5);
            else if (k < 97 && b > 0)
                made = document.addInsert(p, "PC-板", "S" + std::to_string(b - 1), scale(rng), angle(rng), Vector3(0, 0, 1));
            else if (k < 98) {
                // Off the drawing plane: passed over.
                if (DRW_Line* off = document.addLine(p, p + Vector3(100, 0, 0), "PC-板", "BYLAYER", 256)) {
                    off->setExtPoint(DRW_Coord(0.6, 0, 0.8));
                    made = off;
                }
            } else if (DRW_Text* off = document.addText("T", p, 250, "PC-text", 256, 1.0f)) {
                off->setExtPoint(DRW_Coord(0, 0.6, 0.8));
                made = off;
            }
            // Now and then hidden, far out.
            if (made && b % 5 == 4 && i == 30) {
                made->visible = false;
                if (made->eType == DRW::LINE)
                    static_cast<DRW_Line*>(made)->secPoint = DRW_Coord(9e9, -9e9, 0);
            }
        }
    }
    for (int i = 0; i < blocks * 2; ++i) {
        DRW_Insert* ins = document.addInsert(Vector3(c(rng), c(rng), 0), "PC-板", "S" + std::to_string(i % blocks),
                                             scale(rng), angle(rng), Vector3(0, 0, 1));
        if (ins && i % 7 == 3) {
            ins->colcount = 2;
            ins->rowcount = 3;
            ins->colspace = 1500;
            ins->rowspace = 900;
        }
    }
    document.addLine(Vector3(0, 0, 0), Vector3(5e4, 3e4, 0), "PC-板", "BYLAYER", 256);
}

// The measure takes the points of the common kinds of an inserted block in the insert's own
// loop: the same extents, sums, counts and skipped entities as the measure called for each, on
// one thread and on several, and the same file.
TEST(DrawingSaveWorkers, BlockPointsTakenInTheInsertsLoopMeasureAsCalledForEach)
{
    testsupport::TempDir dir;
    struct Case {
        uint32_t seed;
        int blocks;
        int workers;
    };
    const Case cases[] = {{61, 40, 1}, {62, 120, 8}, {63, 8, 1}, {64, 60, 3}, {65, 200, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        DXF_IO called, direct;
        const fs::path calledPath = dir.path() / "called.dxf", directPath = dir.path() / "direct.dxf";
        for (DXF_IO* d : {&called, &direct}) {
            d->exportOptions = std::make_shared<ExportDxfParm>();
            ASSERT_TRUE(d->newDocument((d == &called ? calledPath : directPath).string(), false));
            drawSheetBlocks(*d, c.seed, c.blocks);
            d->saveWorkers = c.workers;
        }
        called.measureChildrenDirectly = false;
        ASSERT_TRUE(called.save()) << called.lastError();
        ASSERT_TRUE(direct.save()) << direct.lastError();
        const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(bits(called.extentsMin[i]), bits(direct.extentsMin[i])) << "axis " << i;
            EXPECT_EQ(bits(called.extentsMax[i]), bits(direct.extentsMax[i])) << "axis " << i;
            EXPECT_EQ(bits(called.pointSum[i]), bits(direct.pointSum[i])) << "axis " << i;
        }
        EXPECT_GT(called.pointCount, uint64_t(c.blocks) * 100);
        EXPECT_EQ(called.pointCount, direct.pointCount);
        const std::vector<std::string> skipped = skippedPlaces(called);
        EXPECT_FALSE(skipped.empty());
        EXPECT_EQ(skipped, skippedPlaces(direct));
        EXPECT_TRUE(fileBytes(calledPath) == fileBytes(directPath));
    }
}

// A save on one thread measures a large drawing on threads of its own: random drawings (nested,
// turned and scaled inserts, inserts of rows and columns, hidden entities, entities off the
// drawing plane, a block inside itself; the far corners in the first and the last run) measured
// on 2, 3 and 8 threads, while the saving thread numbers the records or before it does (the first
// form), give the extents, counts, skipped entities and file of the measure on the saving thread
// alone.
TEST(DrawingSaveWorkers, ASerialSaveMeasuresOnThreadsAsOnItsOwn)
{
    testsupport::TempDir dir;
    struct Case {
        uint32_t seed;
        bool sheets;  // drawSheetBlocks, else drawMeasuredDocument
        int size;
        int measureWorkers;
        bool besideNumbering;
    };
    const Case cases[] = {{71, false, 600, 2, true},  {72, false, 3000, 8, true}, {73, true, 120, 3, true},
                          {74, true, 40, 8, true},    {75, false, 150, 8, true},  {76, false, 600, 2, false},
                          {77, true, 120, 8, false},  {78, true, 300, 2, true},   {79, false, 3000, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        DXF_IO alone, threads;
        const fs::path alonePath = dir.path() / "alone.dxf", threadsPath = dir.path() / "threads.dxf";
        for (DXF_IO* d : {&alone, &threads}) {
            d->exportOptions = std::make_shared<ExportDxfParm>();
            ASSERT_TRUE(d->newDocument((d == &alone ? alonePath : threadsPath).string(), false));
            // The least corner in the first run of the model space, the greatest in the last.
            d->addLine(Vector3(-9e7f, -7e7f, 0), Vector3(-8e7f, -6e7f, 0), "PC-板", "BYLAYER", 256);
            if (c.sheets)
                drawSheetBlocks(*d, c.seed, c.size);
            else
                drawMeasuredDocument(*d, c.seed, c.size);
            d->addLine(Vector3(9e7f, 7e7f, 0), Vector3(8e7f, 6e7f, 0), "PC-板", "BYLAYER", 256);
            // Records the numbering fills in while the measure may walk beside it: dimensions
            // with their geometry blocks, hatches with their boundaries.
            {
                auto scope = d->beginBlock("DIMS" + std::to_string(c.seed), Vector3(3000, 2000, 0), "0", true);
                for (int k = 0; k < 40; ++k) {
                    const float x = float(k) * 700;
                    d->addLinearDimension(Vector3(x, 300, 0), Vector3(x + 50, 300, 0), Vector3(x, 0, 0),
                                          Vector3(x + 600, 0, 0), "PC-dim1", 0, 0);
                    DRW_LWPolyline* box = d->addPolyline(
                        {Vector3(x, 500, 0), Vector3(x + 100, 500, 0), Vector3(x + 100, 600, 0)}, "PC-填充", 0,
                        "BYLAYER", 256);
                    box->flags |= 1;
                    DXF_IO::addHatchBoundary(d->addHatch(Vector3(), "PC-填充", "SOLID"), box);
                }
            }
            d->saveWorkers = 1;
        }
        alone.measureOnSaveWorkersOnly = true;
        threads.saveMeasureWorkers = c.measureWorkers;
        threads.saveMeasuresBesideNumbering = c.besideNumbering;
        ASSERT_EQ(alone.measureWorkers(), 1);
        ASSERT_EQ(threads.measureWorkers(), c.measureWorkers);
        ASSERT_TRUE(alone.save()) << alone.lastError();
        ASSERT_TRUE(threads.save()) << threads.lastError();
        expectMeasuredAlike(alone, threads, false);
        EXPECT_GT(alone.pointCount, 100u);
        EXPECT_FALSE(skippedPlaces(alone).empty());
        EXPECT_TRUE(fileBytes(alonePath) == fileBytes(threadsPath))
            << "the measure on " << c.measureWorkers << " threads" << (c.besideNumbering ? " beside the numbering" : "")
            << " gave other bytes";
    }
}

// A save on several threads measures beside the numbering of the records: random drawings (the
// far corners in the model space's first and last entities, so that the viewport follows the
// measure; dimensions and hatches the numbering fills in while the measure walks) saved on 2, 3,
// 5 and 8 threads measure and write as the first form, which measures first and then writes.
TEST(DrawingSaveWorkers, ASaveOnThreadsMeasuringBesideTheNumberingGivesTheBytesOfMeasuringFirst)
{
    testsupport::TempDir dir;
    struct Case {
        uint32_t seed;
        bool sheets;  // drawSheetBlocks, else drawMeasuredDocument
        int size;
        int workers;
    };
    const Case cases[] = {{81, false, 600, 2}, {82, false, 3000, 8}, {83, true, 120, 3},
                          {84, true, 40, 8},   {85, true, 300, 5},   {86, false, 150, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        DXF_IO first, beside;
        const fs::path firstPath = dir.path() / "first.dxf", besidePath = dir.path() / "beside.dxf";
        for (DXF_IO* d : {&first, &beside}) {
            d->exportOptions = std::make_shared<ExportDxfParm>();
            ASSERT_TRUE(d->newDocument((d == &first ? firstPath : besidePath).string(), false));
            d->addLine(Vector3(-9e7f, -7e7f, 0), Vector3(-8e7f, -6e7f, 0), "PC-板", "BYLAYER", 256);
            if (c.sheets)
                drawSheetBlocks(*d, c.seed, c.size);
            else
                drawMeasuredDocument(*d, c.seed, c.size);
            {
                auto scope = d->beginBlock("DIMS" + std::to_string(c.seed), Vector3(3000, 2000, 0), "0", true);
                for (int k = 0; k < 40; ++k) {
                    const float x = float(k) * 700;
                    d->addLinearDimension(Vector3(x, 300, 0), Vector3(x + 50, 300, 0), Vector3(x, 0, 0),
                                          Vector3(x + 600, 0, 0), "PC-dim1", 0, 0);
                    DRW_LWPolyline* box = d->addPolyline(
                        {Vector3(x, 500, 0), Vector3(x + 100, 500, 0), Vector3(x + 100, 600, 0)}, "PC-填充", 0,
                        "BYLAYER", 256);
                    box->flags |= 1;
                    DXF_IO::addHatchBoundary(d->addHatch(Vector3(), "PC-填充", "SOLID"), box);
                }
            }
            d->addLine(Vector3(9e7f, 7e7f, 0), Vector3(8e7f, 6e7f, 0), "PC-板", "BYLAYER", 256);
            d->saveWorkers = c.workers;
        }
        ASSERT_EQ(beside.measureWorkers(), c.workers);
        setSaveMeasuresBesideWorkers(false);
        const bool firstSaved = first.save();
        setSaveMeasuresBesideWorkers(true);
        ASSERT_TRUE(firstSaved) << first.lastError();
        ASSERT_TRUE(beside.save()) << beside.lastError();
        expectMeasuredAlike(first, beside, false);
        // The far corners are in: the viewport follows what the measure found.
        EXPECT_LE(first.extentsMin[0], -9e7);
        EXPECT_GE(first.extentsMax[0], 9e7);
        EXPECT_GT(first.pointCount, 100u);
        EXPECT_FALSE(skippedPlaces(first).empty());
        EXPECT_TRUE(fileBytes(firstPath) == fileBytes(besidePath))
            << "the measure beside the numbering on " << c.workers << " threads gave other bytes";
    }
}

// Blocks of mirrored entities (extrusion 0, 0, -1) of the kinds the save turns, named
// "F<seed>_<n>": inserted from the model space (turned, scaled, mirrored, in rows and columns),
// only inside other blocks, inserted twice, inside themselves, or not at all.
void drawMirroredBlocks(DXF_IO& document, uint32_t seed, int blocks)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> c(-15000, 15000), angle(0.0f, 6.2f), scale(0.3f, 2.5f);
    std::uniform_int_distribution<int> kind(0, 5);
    const DRW_Coord down(0, 0, -1);
    const auto name = [seed](int b) { return "F" + std::to_string(seed) + "_" + std::to_string(b); };
    for (int b = 0; b < blocks; ++b) {
        DXF_IO::BlockScope block = document.beginBlock(name(b), Vector3(c(rng), c(rng), 0), "PC-板", false);
        for (int i = 0; i < 12; ++i) {
            const Vector3 p(c(rng), c(rng), 0);
            const bool mirrored = i % 3 != 2;
            switch (kind(rng)) {
            case 0:
                if (DRW_Arc* a = document.addArc(p, 300.0f + c(rng) * 0.01f, angle(rng), angle(rng), "PC-板", "BYLAYER", 1))
                    if (mirrored)
                        a->setExtPoint(down);
                break;
            case 1:
                if (DRW_Circle* ci = document.addCircle(p, 150.0f, "PC-板", "BYLAYER", 256))
                    if (mirrored)
                        ci->setExtPoint(down);
                break;
            case 2:
                if (DRW_LWPolyline* l = document.addPolyline(
                        {p, p + Vector3(400, 0, 0), p + Vector3(400, 250, 0)}, "PC-板", 0, "BYLAYER", 256))
                    if (mirrored)
                        l->extPoint = down;
                break;
            case 3:
                if (DRW_Text* t = document.addText("M" + std::to_string(i), p, 250, "PC-text", 256, 0.8f))
                    if (mirrored)
                        t->setExtPoint(down);
                break;
            case 4: {
                DRW_LWPolyline* box = document.addPolyline(
                    {p, p + Vector3(200, 0, 0), p + Vector3(200, 200, 0)}, "PC-填充", 0, "BYLAYER", 256);
                box->flags |= 1;
                DRW_Hatch* h = document.addHatch(Vector3(), "PC-填充", "SOLID");
                DXF_IO::addHatchBoundary(h, box);
                if (mirrored) {
                    box->extPoint = down;
                    h->setExtPoint(down);
                }
                break;
            }
            default: document.addLine(p, p + Vector3(c(rng) * 0.1f, 500, 0), "PC-板", "BYLAYER", 256); break;
            }
        }
        // Chains of at most six blocks, each inserting the one before it; now and then a block
        // inside itself, or the first block of the next chain (walked first from here).
        const Vector3 at(c(rng), c(rng), 0);
        const Vector3 up = b % 2 ? Vector3(0, 0, -1) : Vector3(0, 0, 1);
        if (b % 6 != 0)
            document.addInsert(at, "PC-板", name(b - 1), scale(rng), angle(rng), up);
        if (b % 6 == 3)
            document.addInsert(at, "PC-板", name(b), 1.0f, 0.0f, Vector3(0, 0, 1));
        if (b % 6 == 5 && b + 1 < blocks)
            document.addInsert(at, "PC-板", name(b + 1), scale(rng), 0.0f, Vector3(0, 0, -1));
    }
    // A third of the blocks from the model space, some twice, some in rows and columns; the rest
    // only through other blocks or never.
    for (int b = 0; b < blocks; b += 3) {
        DRW_Insert* ins = document.addInsert(Vector3(c(rng), c(rng), 0), "PC-板", name(b), scale(rng), angle(rng),
                                             b % 2 ? Vector3(0, 0, -1) : Vector3(0, 0, 1));
        if (ins && b % 4 == 0) {
            ins->colcount = 2;
            ins->rowcount = 2;
            ins->colspace = 800;
            ins->rowspace = 600;
        }
        if (b % 5 == 0)
            document.addInsert(Vector3(c(rng), c(rng), 0), "PC-板", name(b), 1.0f, 0.0f, Vector3(0, 0, 1));
    }
}

// The blocks' entities with the extrusion 0, 0, -1.
size_t mirroredInBlocks(const DXF_IO& d)
{
    size_t n = 0;
    for (const dx_ifaceBlock* b : d.data->blocks)
        for (const DRW_Entity* e : b->entities)
            switch (e->eType) {
            case DRW::LWPOLYLINE: n += static_cast<const DRW_LWPolyline*>(e)->extPoint.z == -1.0; break;
            case DRW::ARC:
            case DRW::CIRCLE:
            case DRW::TEXT:
            case DRW::INSERT:
            case DRW::HATCH: n += static_cast<const DRW_Point*>(e)->extPoint().z == -1.0; break;
            default: break;
            }
    return n;
}

// A save on one thread normalises each block's mirrored entities where its measure first walks
// into the block, and the blocks it never walks into after it: random drawings (mirrored
// entities of every kind turned, in blocks inserted from the model space, nested, inserted twice,
// inserted inside themselves and never inserted) give the extents, counts, skipped entities and
// file of normalising every block before the measure (the first form), saved once and again.
TEST(DrawingSaveWorkers, BlocksNormalisedWhereTheMeasureWalksInGiveTheBytesOfNormalisingFirst)
{
    testsupport::TempDir dir;
    struct Case {
        uint32_t seed;
        int mirroredBlocks;
        int measuredEntities;  // drawMeasuredDocument's, none without it
        int sheetBlocks;       // drawSheetBlocks', none without them
    };
    const Case cases[] = {{91, 30, 0, 0}, {92, 120, 400, 0}, {93, 7, 0, 60}, {94, 1, 0, 0}, {95, 60, 900, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        DXF_IO first, fused;
        const fs::path firstPath = dir.path() / "first.dxf", fusedPath = dir.path() / "fused.dxf";
        for (DXF_IO* d : {&first, &fused}) {
            d->exportOptions = std::make_shared<ExportDxfParm>();
            ASSERT_TRUE(d->newDocument((d == &first ? firstPath : fusedPath).string(), false));
            drawMirroredBlocks(*d, c.seed, c.mirroredBlocks);
            if (c.measuredEntities > 0)
                drawMeasuredDocument(*d, c.seed, c.measuredEntities);
            if (c.sheetBlocks > 0)
                drawSheetBlocks(*d, c.seed, c.sheetBlocks);
            d->saveWorkers = 1;
            d->saveMeasureWorkers = 1;
        }
        first.saveNormalisesInMeasure = false;
        ASSERT_GT(mirroredInBlocks(fused), 3u);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE("save " + std::to_string(round + 1));
            ASSERT_TRUE(first.save()) << first.lastError();
            ASSERT_TRUE(fused.save()) << fused.lastError();
            expectMeasuredAlike(first, fused, true);
            EXPECT_GT(first.pointCount, 20u);
            const std::string bytes = fileBytes(firstPath);
            EXPECT_TRUE(bytes == fileBytes(fusedPath)) << "the blocks normalised in the measure gave other bytes";
            EXPECT_EQ(mirroredInBlocks(fused), 0u);
        }
    }
}

// The writer takes the block records and the count of blocks from the save's own list of the
// blocks: random sheet drawings (names out of order, nested and repeated inserts, dimensions
// with their geometry blocks) saved on one thread and on several give the bytes of walking the
// document's list of blocks (the first form).
TEST(DrawingSaveWorkers, BlockRecordsFromTheSavesListGiveTheBytesOfTheListWalk)
{
    testsupport::TempDir dir;
    struct Case {
        uint32_t seed;
        int blocks;
        int workers;
    };
    const Case cases[] = {{81, 300, 1}, {82, 300, 8}, {83, 40, 3}, {84, 1, 1}, {85, 700, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        DXF_IO walked, listed;
        const fs::path walkedPath = dir.path() / "walked.dxf", listedPath = dir.path() / "listed.dxf";
        for (DXF_IO* d : {&walked, &listed}) {
            d->exportOptions = std::make_shared<ExportDxfParm>();
            ASSERT_TRUE(d->newDocument((d == &walked ? walkedPath : listedPath).string(), false));
            drawSheetBlocks(*d, c.seed, c.blocks);
            {
                auto scope = d->beginBlock("DIMS", Vector3(100, 200, 0), "0", true);
                for (int k = 0; k < 30; ++k)
                    d->addLinearDimension(Vector3(float(k) * 500, 300, 0), Vector3(float(k) * 500 + 50, 300, 0),
                                          Vector3(float(k) * 500, 0, 0), Vector3(float(k) * 500 + 400, 0, 0),
                                          "PC-dim1", 0, 0);
            }
            d->saveWorkers = c.workers;
        }
        walked.saveTakesListedBlocks = false;
        ASSERT_TRUE(walked.save()) << walked.lastError();
        ASSERT_TRUE(listed.save()) << listed.lastError();
        const std::string bytes = fileBytes(walkedPath);
        EXPECT_NE(bytes.find("BLOCK_RECORD"), std::string::npos);
        EXPECT_TRUE(bytes == fileBytes(listedPath)) << "the records from the list on " << c.workers
                                                    << " threads gave other bytes";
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

// The save hands the file's bytes to a thread of their own while it formats the next: random
// drawings of several buffers' worth, text and binary, saved serially and with the blocks
// formatted on threads (appended in order or copied into a mapping), give the bytes of the same
// save written on the saving thread.
TEST(DrawingSaveWorkers, BytesWrittenBehindAreTheBytesWrittenInTurn)
{
    testsupport::TempDir dir;
    struct Case {
        uint32_t seed;
        int blocks;
        bool binary;
        int workers;
        bool mapped;
    };
    const Case cases[] = {
        {31, 700, false, 1, false},
        {32, 600, true, 1, false},
        {33, 700, false, 4, false},
        {34, 700, false, 4, true},
        {35, 700, false, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + " on " + std::to_string(c.workers) + " threads" +
                     (c.binary ? ", binary" : "") + (c.mapped ? ", mapped" : ""));
        const fs::path path = dir.path() / ("behind" + std::to_string(c.seed) + ".dxf");
        DXF_IO document;
        document.exportOptions = std::make_shared<ExportDxfParm>();
        ASSERT_TRUE(document.newDocument(path.string(), c.binary));
        drawRandomDocument(document, c.seed, c.blocks, 0.1);
        document.saveWorkers = c.workers;
        document.saveMapped = c.mapped;
        document.saveWriteBehind = false;
        ASSERT_TRUE(document.save()) << document.lastError();
        const std::string inTurn = fileBytes(path);
        ASSERT_GT(inTurn.size(), size_t(2) << 20) << "too small to pass the output's buffer twice";
        document.saveWriteBehind = true;
        ASSERT_TRUE(document.save()) << document.lastError();
        EXPECT_TRUE(inTurn == fileBytes(path)) << "the bytes written behind differ";
    }
}

// The blocks formatted on threads handed to the writing thread as they are give the bytes of the
// same blocks copied into the output's buffers first, on seeded drawings of many blocks (many
// pieces written together), with dimensions formatted apart or in turn among them.
TEST(DrawingSaveWorkers, PiecesHandedWholeGiveTheBytesOfPiecesCopiedIn)
{
    testsupport::TempDir dir;
    struct Case {
        uint32_t seed;
        int blocks;
        int workers;
        bool dimensionsApart;
    };
    const Case cases[] = {
        {41, 900, 8, true},
        {42, 700, 3, true},
        {43, 800, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + " on " + std::to_string(c.workers) + " threads" +
                     (c.dimensionsApart ? "" : ", dimensions in turn"));
        const fs::path path = dir.path() / ("handed" + std::to_string(c.seed) + ".dxf");
        DXF_IO document;
        document.exportOptions = std::make_shared<ExportDxfParm>();
        ASSERT_TRUE(document.newDocument(path.string(), false));
        drawRandomDocument(document, c.seed, c.blocks, 0.1);
        document.saveWorkers = c.workers;
        document.saveDimensionsApart = c.dimensionsApart;
        document.saveHandsPiecesWhole = false;
        ASSERT_TRUE(document.save()) << document.lastError();
        const std::string copied = fileBytes(path);
        ASSERT_GT(copied.size(), size_t(2) << 20) << "too small to pass the output's buffer twice";
        document.saveHandsPiecesWhole = true;
        ASSERT_TRUE(document.save()) << document.lastError();
        EXPECT_TRUE(copied == fileBytes(path)) << "the bytes of the pieces handed whole differ";
    }
}

// A save over a large drawing lets the old file's cached pages go while it numbers the new one:
// the new file has the serial bytes, and a save that fails leaves the old file as it was.
TEST(DrawingSaveWorkers, ASaveOverALargeDrawingKeepsItUntilTheNewOneIsIn)
{
    testsupport::TempDir dir;
    DXF_IO document;
    document.exportOptions = std::make_shared<ExportDxfParm>();
    ASSERT_TRUE(document.newDocument((dir.path() / "serial.dxf").string(), false));
    drawRandomDocument(document, 12, 400, 0.0);
    document.saveWorkers = 1;
    ASSERT_TRUE(document.save()) << document.lastError();
    const std::string reference = fileBytes(dir.path() / "serial.dxf");
    ASSERT_GT(reference.size(), 200000u);

    // An old drawing of 20 MB, synced as a save leaves it.
    std::string old(size_t(20) << 20, '\0');
    std::mt19937 rng(5);
    for (char& c : old)
        c = char('0' + rng() % 10);
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "a save that fails" : "a save");
        const fs::path target = dir.path() / (fails ? "failing.dxf" : "large.dxf");
        {
            std::ofstream out(target, std::ios::binary);
            out.write(old.data(), std::streamsize(old.size()));
        }
        ::sync();
        document.fileName = target.string();
        document.saveWorkers = 4;
        struct sigaction ignore {}, oldAction {};
        rlimit savedLimit {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &savedLimit), 0);
        if (fails) {
            ignore.sa_handler = SIG_IGN;
            ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &oldAction), 0);
            rlimit limit = savedLimit;
            limit.rlim_cur = reference.size() / 2;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        const bool saved = document.save();
        if (fails) {
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &savedLimit), 0);
            ::sigaction(SIGXFSZ, &oldAction, nullptr);
        }
        EXPECT_EQ(saved, !fails) << document.lastError();
        EXPECT_TRUE(fileBytes(target) == (fails ? old : reference))
            << (fails ? "the old drawing was touched" : "the new drawing has other bytes");
    }
}

// The writer's state freed on a thread of its own while the file is synced and renamed: random
// drawings of blocks with dimensions (some written in turn) and dimensions in model space, whose
// output reads the geometry blocks after the blocks, saved text and binary on one thread and on
// several give the bytes and result of freeing the state after the rename (the first form), and
// a second save of the same document gives them again.
TEST(DrawingSaveWorkers, TheStateFreedBesideTheSyncGivesTheBytesOfFreeingAfterTheRename)
{
    testsupport::TempDir dir;
    struct Case {
        uint32_t seed;
        int blocks;
        int modelDimensions;
        int workers;
        bool binary;
    };
    const Case cases[] = {{61, 200, 12, 8, false}, {62, 60, 3, 1, false}, {63, 150, 20, 3, false},
                          {64, 80, 5, 8, true},    {65, 2, 1, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + " on " + std::to_string(c.workers) + " threads" +
                     (c.binary ? ", binary" : ""));
        DXF_IO document;
        document.exportOptions = std::make_shared<ExportDxfParm>();
        ASSERT_TRUE(document.newDocument((dir.path() / "after.dxf").string(), c.binary));
        drawDimensionDocument(document, c.seed, c.blocks, 0.1);
        std::mt19937 rng(c.seed);
        std::uniform_real_distribution<float> at(-8000, 8000);
        for (int k = 0; k < c.modelDimensions; ++k) {
            const Vector3 p(at(rng), at(rng), 0), q(at(rng), at(rng), 0);
            ASSERT_NE(document.addLinearDimension(Vector3(p.x, p.y + 400, 0), Vector3(p.x + 60, p.y + 420, 0), p, q,
                                                  "PC-dim", unsigned(k % 3), k % 3 == 1 ? 45.0 : 0.0),
                      nullptr);
        }
        document.saveWorkers = c.workers;
        document.saveFreesStateBeside = false;
        ASSERT_TRUE(document.save()) << document.lastError();
        const std::string after = fileBytes(dir.path() / "after.dxf");
        ASSERT_NE(after.find("AcDbDimension"), std::string::npos);
        document.saveFreesStateBeside = true;
        for (const char* name : {"beside.dxf", "again.dxf"}) {
            SCOPED_TRACE(name);
            document.fileName = (dir.path() / name).string();
            ASSERT_TRUE(document.save()) << document.lastError();
            EXPECT_TRUE(fileBytes(dir.path() / name) == after) << "the state freed beside gave other bytes";
        }
    }
}

// count entities of every kind the model space holds (lines, some on the paper, polylines, texts
// in both scripts, multi-line texts, arcs, circles, hatches with their outlines, inserts of the
// blocks, dimensions), and now and then a picture (written in turn).
void drawModelSpace(DXF_IO& document, uint32_t seed, int count, int blocks, int pictureEvery)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> c(-30000, 30000), scale(0.5f, 2.0f), angle(0.0f, 6.2f);
    std::uniform_int_distribution<int> kind(0, 10);
    for (int i = 0; i < count; ++i) {
        const Vector3 p(c(rng), c(rng), 0);
        if (pictureEvery > 0 && i % pictureEvery == pictureEvery - 1) {
            auto* image = new dx_ifaceImg;
            image->basePoint = DRW_Coord(p.x, p.y, 0);
            image->secPoint = DRW_Coord(1, 0, 0);
            image->vVector = DRW_Coord(0, 1, 0);
            image->sizeu = 320;
            image->sizev = 200;
            image->layer = "PC-板";
            image->path = "model/p" + std::to_string(i % 3) + ".png";
            document.data->modelSpace->entities.push_back(image);
            document.data->images.push_back(image);
            continue;
        }
        switch (kind(rng)) {
        case 0:
        case 1:
            // Now and then on the paper.
            if (DRW_Line* line =
                    document.addLine(p, p + Vector3(c(rng) * 0.1f, c(rng) * 0.1f, 0), "PC-板", "BYLAYER", 256);
                line && i % 13 == 0)
                line->space = DRW::PaperSpace;
            break;
        case 2:
            document.addPolyline({p, p + Vector3(300, 0, 0), p + Vector3(300, 200, 0)}, "PC-板", 5, "BYLAYER", 7);
            break;
        case 3: document.addText("M" + std::to_string(i), p, 250, "PC-text", 256, 0.8f); break;
        case 4: document.addText("钢筋" + std::to_string(i), p, 250, "PC-text", 3, 1.0f); break;
        case 5: document.addMText("第一行\n line " + std::to_string(i), p, 2000, 400, 250, "PC-text", 0.5f, 256, 1); break;
        case 6: document.addArc(p, 120.0f + float(i % 7), 0.3f, 2.1f, "PC-板", "BYLAYER", 1); break;
        case 7:
            if (DRW_LWPolyline* outline = document.addPolyline(
                    {p, p + Vector3(500, 0, 0), p + Vector3(500, 400, 0), p + Vector3(0, 400, 0)}, "PC-板", 0,
                    "BYLAYER", 256)) {
                outline->flags |= 1;
                if (DRW_Hatch* hatch = document.addHatch(p, "PC-板", "SOLID"))
                    DXF_IO::addHatchBoundary(hatch, outline);
            }
            break;
        case 8:
            if (blocks > 0)
                document.addInsert(p, "PC-板", "S" + std::to_string(seed) + "_" + std::to_string(i % blocks), scale(rng),
                                   angle(rng), Vector3(0, 0, 1));
            break;
        case 9:
            document.addLinearDimension(Vector3(p.x, p.y + 400, 0), Vector3(p.x + 60, p.y + 420, 0), p,
                                        p + Vector3(c(rng) * 0.05f, 0, 0), "PC-dim", unsigned(i % 3),
                                        i % 3 == 1 ? 30.0 : 0.0);
            break;
        default: document.addCircle(p, 20.0f + float(i % 11), "PC-板", "BYLAYER", 256); break;
        }
    }
}

// The model space's entities formatted on the save's threads in pieces written out in order:
// random drawings of blocks with dimensions and model spaces of every kind (some with pictures,
// whose pieces are written in turn; some smaller than a piece) saved on several threads with the
// entities apart and on the saving thread (the first form) give the bytes of the serial save.
TEST(DrawingSaveWorkers, ModelEntitiesFormattedApartGiveTheSerialBytes)
{
    testsupport::TempDir dir;
    struct Case {
        uint32_t seed;
        int blocks;
        int entities;
        int pictureEvery;
        int workers;
    };
    const Case cases[] = {{71, 60, 3000, 0, 8}, {72, 20, 1100, 0, 3}, {73, 40, 2600, 700, 8},
                          {74, 10, 257, 0, 2},  {75, 30, 200, 0, 8},  {76, 50, 1500, 1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + " on " + std::to_string(c.workers) + " threads");
        DXF_IO document;
        document.exportOptions = std::make_shared<ExportDxfParm>();
        ASSERT_TRUE(document.newDocument((dir.path() / "serial.dxf").string(), false));
        drawDimensionDocument(document, c.seed, c.blocks, 0.0);
        drawModelSpace(document, c.seed, c.entities, c.blocks, c.pictureEvery);
        document.saveWorkers = 1;
        ASSERT_TRUE(document.save()) << document.lastError();
        const std::string reference = fileBytes(dir.path() / "serial.dxf");
        ASSERT_NE(reference.find("AcDbDimension"), std::string::npos);
        for (const bool apart : {false, true}) {
            SCOPED_TRACE(apart ? "entities apart" : "entities in turn");
            document.fileName = (dir.path() / (apart ? "apart.dxf" : "inturn.dxf")).string();
            document.saveWorkers = c.workers;
            document.saveEntitiesApart = apart;
            ASSERT_TRUE(document.save()) << document.lastError();
            EXPECT_TRUE(fileBytes(document.fileName) == reference) << "the save on threads wrote other bytes";
        }
    }
}

// Symbol blocks as the drawings insert them by the thousand: lines, texts, lightweight polylines
// and circles (some mirrored, normalised when the measure first walks in; some with attributes),
// inserted turned, scaled, mirrored and in rows and columns, from the model space and from sheet
// blocks; among them symbols the measure walks entity by entity (a hidden text, a line off the
// drawing plane, an arc, a symbol inserting another), and a name that no block has. The symbols
// have the same names in every drawing.
void drawSymbolBlocks(DXF_IO& document, uint32_t seed, int symbols, int inserts)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> c(-900, 900), far(-30000, 30000), angle(0.0f, 6.2f), scale(0.2f, 60.0f);
    std::uniform_int_distribution<int> kind(0, 5), count(1, 30);
    // The same names in every drawing; the first entity of the model space an insert of the first.
    const auto name = [](int s) { return "Y_" + std::to_string(s); };
    document.addInsert(Vector3(far(rng), far(rng), 0), "PC-板", name(0), 3.0f, 0.0f, Vector3(0, 0, 1));
    for (int s = 0; s < symbols; ++s) {
        DXF_IO::BlockScope block = document.beginBlock(name(s), Vector3(c(rng), c(rng), 0), "PC-板", false);
        const int entities = count(rng);
        for (int i = 0; i < entities; ++i) {
            const Vector3 p(c(rng), c(rng), 0);
            switch (kind(rng)) {
            case 0:
            case 1:
                if (DRW_Line* l = document.addLine(p, Vector3(c(rng), c(rng), 0), "PC-板", "BYLAYER", 256); l && i % 7 == 3)
                    l->setExtPoint(DRW_Coord(0, 0, -1));
                break;
            case 2:
                if (DRW_Circle* ci = document.addCircle(p, 0.5f + c(rng) * c(rng) * 1e-3f, "PC-板", "BYLAYER", 256);
                    ci && i % 4 == 1)
                    ci->setExtPoint(DRW_Coord(0, 0, -1));
                break;
            case 3:
                if (DRW_Text* t = document.addText("Y" + std::to_string(i), p, 25, "PC-text", 256, 0.8f); t && i % 5 == 2)
                    t->setExtPoint(DRW_Coord(0, 0, -1));
                break;
            case 4:
                document.addPolyline({p, p + Vector3(c(rng), 0, 0), p + Vector3(c(rng), c(rng), 0)}, "PC-板", 0, "BYLAYER",
                                     256);
                break;
            default:
                document.addLine(p * 0.5f, p * 1.5f, "PC-板", "BYLAYER", 256);
                break;
            }
        }
        switch (s % 9) {
        case 2:
            if (DRW_Text* hidden = document.addText("H", Vector3(c(rng), c(rng), 0), 25, "PC-text", 256, 0.8f))
                hidden->visible = false;
            break;
        case 4:
            if (DRW_Line* off = document.addLine(Vector3(0, 0, 0), Vector3(c(rng), 0, 0), "PC-板", "BYLAYER", 256))
                off->setExtPoint(DRW_Coord(0.6, 0, 0.8));
            break;
        case 5: document.addArc(Vector3(c(rng), c(rng), 0), 40.0f, 0.3f, 2.0f, "PC-板", "BYLAYER", 256); break;
        case 7:
            if (s > 0)
                document.addInsert(Vector3(c(rng), c(rng), 0), "PC-板", name(s - 1), 2.0f, 0.5f, Vector3(0, 0, 1));
            break;
        default: break;
        }
        if (s % 6 == 1) {
            auto attribute = std::make_unique<DRW_Attrib>();
            attribute->basePoint = DRW_Coord(c(rng), c(rng), 0);
            document.data->blocks.back()->entities.push_back(attribute.release());
        }
    }
    const auto place = [&](DRW_Insert* ins, int i) {
        if (!ins)
            return;
        if (i % 11 == 5) {
            ins->colcount = 3;
            ins->rowcount = 2;
            ins->colspace = 700;
            ins->rowspace = -450;
        }
        if (i % 13 == 6)
            ins->setExtPoint(DRW_Coord(0, 0, -1));
    };
    std::uniform_int_distribution<int> which(0, symbols);  // symbols: a name no block has
    for (int sheet = 0; sheet < 6; ++sheet) {
        DXF_IO::BlockScope block =
            document.beginBlock("YS" + std::to_string(seed) + "_" + std::to_string(sheet), Vector3(far(rng), far(rng), 0),
                                "PC-板", sheet % 2 == 0);
        for (int i = 0; i < inserts / 12; ++i)
            place(document.addInsert(Vector3(far(rng), far(rng), 0), "PC-板", name(which(rng)), scale(rng), angle(rng),
                                     Vector3(0, 0, 1)),
                  i);
    }
    for (int i = 0; i < inserts / 2; ++i)
        place(document.addInsert(Vector3(far(rng), far(rng), 0), "PC-板", name(which(rng)), scale(rng),
                                 i % 3 == 0 ? 0.0f : angle(rng), Vector3(0, 0, 1)),
              i);
}

// The save's measure keeps the walk of a symbol block (its points, and circles) once it walks into
// it a second time and takes it at every insert after, the blocks looked up through the name each
// depth of inserts met last: random drawings of symbols inserted by the hundred (with the sheets,
// mirrored blocks and measured documents above among them) give the extents, sums, counts, skipped
// entities and file of walking every block's entities and looking every name up (the first form),
// on one thread and on several, saved once and again; the documents of the cases one after another
// on the same threads, the names at other places in each.
TEST(DrawingSaveWorkers, KeptBlockWalksMeasureAsTheBlocksWalkedEntityByEntity)
{
    testsupport::TempDir dir;
    struct Case {
        uint32_t seed;
        int symbols;
        int inserts;
        int sheetBlocks;       // drawSheetBlocks', none without them
        int measuredEntities;  // drawMeasuredDocument's, none without it
        int mirroredBlocks;    // drawMirroredBlocks', none without them
        int workers;
        int measureWorkers;
    };
    const Case cases[] = {{101, 30, 1200, 0, 0, 0, 1, 1},   {102, 9, 400, 20, 300, 12, 1, 1},
                          {103, 60, 3000, 0, 0, 0, 8, 8},   {104, 45, 2000, 30, 0, 0, 1, 3},
                          {105, 2, 60, 0, 600, 40, 3, 3},   {106, 80, 2400, 10, 200, 20, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        DXF_IO walked, kept;
        const fs::path walkedPath = dir.path() / "walked.dxf", keptPath = dir.path() / "kept.dxf";
        for (DXF_IO* d : {&walked, &kept}) {
            d->exportOptions = std::make_shared<ExportDxfParm>();
            ASSERT_TRUE(d->newDocument((d == &walked ? walkedPath : keptPath).string(), false));
            drawSymbolBlocks(*d, c.seed, c.symbols, c.inserts);
            if (c.mirroredBlocks > 0)
                drawMirroredBlocks(*d, c.seed, c.mirroredBlocks);
            if (c.sheetBlocks > 0)
                drawSheetBlocks(*d, c.seed, c.sheetBlocks);
            if (c.measuredEntities > 0)
                drawMeasuredDocument(*d, c.seed, c.measuredEntities);
            // The first and the last insert of the model space name the first symbol, found at
            // another place in each case's drawing.
            d->addInsert(Vector3(10, 20, 0), "PC-板", "Y_0", 4.0f, 0.0f, Vector3(0, 0, 1));
            d->saveWorkers = c.workers;
            d->saveMeasureWorkers = c.measureWorkers;
        }
        walked.measureBlockWalksKept = false;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE("save " + std::to_string(round + 1));
            ASSERT_TRUE(walked.save()) << walked.lastError();
            ASSERT_TRUE(kept.save()) << kept.lastError();
            expectMeasuredAlike(walked, kept, true);
            EXPECT_GT(walked.pointCount, uint64_t(c.inserts));
            EXPECT_FALSE(skippedPlaces(walked).empty());
            EXPECT_TRUE(fileBytes(walkedPath) == fileBytes(keptPath)) << "the kept block walks gave other bytes";
        }
    }
}

// Symbol blocks with odd numbers in them: negative zeros in lines, texts, lightweight polylines
// and circles, with numbers not a number or infinite (oddness 1 and 2) and far corners (2); multiline texts, hatches and
// dimensions (some hidden, some off the drawing plane) and inserts of earlier symbols in every
// other symbol. Inserted
// turned, scaled, mirrored, in rows and columns, by the hundred (so that their walks are kept),
// some with a scale or place not a number or infinite, from the model space and a sheet block.
void drawOddSymbols(DXF_IO& document, uint32_t seed, int symbols, int inserts, int oddness)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> c(-900, 900), far(-30000, 30000), angle(0.0f, 6.2f), scale(0.2f, 60.0f);
    std::uniform_int_distribution<int> kind(0, 8), count(1, 24), odd(0, 11);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // A far corner takes over the extents and sums, a number not a number the sums: only the
    // drawings of negative zeros and ordinary numbers tell a point placed a bit otherwise, and
    // those without far corners a point placed infinite rather than not a number.
    const double oddValues[] = {-0.0, -0.0, nan, inf, -inf, 4e10, -9e10, 1e300, -1e308};
    const int oddValuesDrawn[] = {2, 5, 9};
    std::uniform_int_distribution<int> oddValue(0, oddValuesDrawn[oddness] - 1);
    // Now and then one coordinate of a point made odd.
    const auto spoil = [&](DRW_Coord& p) {
        if (odd(rng) != 0)
            return;
        double* axis[3] = {&p.x, &p.y, &p.z};
        *axis[odd(rng) % 3] = oddValues[oddValue(rng)];
    };
    const auto name = [seed](int s) { return "Q" + std::to_string(seed) + "_" + std::to_string(s); };
    for (int s = 0; s < symbols; ++s) {
        DXF_IO::BlockScope block = document.beginBlock(name(s), Vector3(c(rng), c(rng), 0), "PC-板", false);
        const int entities = count(rng);
        for (int i = 0; i < entities; ++i) {
            const Vector3 p(c(rng), c(rng), 0);
            // Every other symbol of the kinds whose walks are kept.
            switch (s % 2 == 0 ? kind(rng) % 5 : kind(rng)) {
            case 0:
            case 1:
                if (DRW_Line* l = document.addLine(p, Vector3(c(rng), c(rng), 0), "PC-板", "BYLAYER", 256)) {
                    spoil(l->basePoint);
                    spoil(l->secPoint);
                    if (i % 9 == 4)
                        l->setExtPoint(DRW_Coord(0, 0, -1));
                }
                break;
            case 2:
                if (DRW_Circle* ci = document.addCircle(p, 0.5f + c(rng) * c(rng) * 1e-3f, "PC-板", "BYLAYER", 256)) {
                    spoil(ci->basePoint);
                    // An infinite radius takes the extents over.
                    if (oddness == 2 && odd(rng) == 0)
                        ci->radious = oddValues[oddValue(rng)];
                }
                break;
            case 3:
                if (DRW_Text* t = document.addText("Q" + std::to_string(i), p, 25, "PC-text", 256, 0.8f))
                    spoil(t->basePoint);
                break;
            case 4:
                if (DRW_LWPolyline* pl = document.addPolyline({p, p + Vector3(c(rng), 0, 0), p + Vector3(c(rng), c(rng), 0)},
                                                              "PC-板", 0, "BYLAYER", 256);
                    pl && odd(rng) < 2) {
                    DRW_Vertex2D& v = pl->vertlist[size_t(odd(rng)) % pl->vertlist.size()];
                    (odd(rng) % 2 ? v.x : v.y) = oddValues[oddValue(rng)];
                }
                break;
            case 5:
                for (DRW_MText* t : document.addMText("KB-12\\P2C8@200", p, 500, 200, 60, "PC-标注文字", 0, 256, 5)) {
                    if (i % 5 == 1)
                        t->visible = false;
                    else if (i % 5 == 3)
                        t->setExtPoint(DRW_Coord(0.6, 0, 0.8));
                }
                break;
            case 6:
                if (DRW_Hatch* h = document.addHatch(Vector3(), "PC-填充", "SOLID"); h && i % 4 == 2)
                    h->setExtPoint(DRW_Coord(0, 0.8, 0.6));
                break;
            case 7:
                if (DRW_DimAligned* d = document.addLinearDimension(Vector3(p.x, p.y + 30, 0), Vector3(p.x + 50, p.y + 30, 0),
                                                                    p, Vector3(p.x + 120, p.y, 0), "PC-dim1", 0, 0);
                    d && i % 6 == 5)
                    d->visible = false;
                break;
            default:
                if (s > 0)
                    if (DRW_Insert* ins = document.addInsert(p, "PC-板", name(s - 1 - i % s), 0.5f, angle(rng),
                                                             Vector3(0, 0, 1));
                        ins && i % 3 == 1)
                        ins->xscale = -ins->xscale;
                break;
            }
        }
    }
    std::uniform_int_distribution<int> which(0, symbols - 1);
    const auto place = [&](DRW_Insert* ins, int i) {
        if (!ins)
            return;
        if (i % 4 == 1)
            ins->xscale = -ins->xscale;  // mirrored
        if (i % 7 == 3)
            ins->yscale = -ins->yscale * 3;
        if (i % 11 == 5) {
            ins->colcount = 3;
            ins->rowcount = 2;
            ins->colspace = 700;
            ins->rowspace = -450;
        }
        const size_t odds = size_t(oddValuesDrawn[oddness]);
        if (i % 29 == 7)
            ins->xscale = oddValues[size_t(i) % odds];
        if (i % 31 == 9)
            ins->basePoint.y = oddValues[size_t(i / 31) % odds];
        if (i % 37 == 11)
            ins->angle = oddValues[size_t(i / 37) % odds];
    };
    {
        DXF_IO::BlockScope sheet = document.beginBlock("QS" + std::to_string(seed), Vector3(far(rng), far(rng), 0), "PC-板", true);
        for (int i = 0; i < inserts / 4; ++i)
            place(document.addInsert(Vector3(far(rng), far(rng), 0), "PC-板", name(which(rng)), scale(rng), angle(rng),
                                     Vector3(0, 0, 1)),
                  i);
    }
    for (int i = 0; i < inserts; ++i)
        place(document.addInsert(Vector3(far(rng), far(rng), 0), "PC-板", name(which(rng)), scale(rng),
                                 i % 3 == 0 ? 0.0f : angle(rng), Vector3(0, 0, 1)),
              i);
}

// The measure's loop over an inserted block placing the points itself, a kept walk of finite
// points untested, and passing over the block's multiline texts, hatches and dimensions gives the
// extents, sums, counts, skipped entities and file of handing every point to Matrix4d::apply and
// every entity to the measure's call (the first form), bit for bit: random drawings of symbols
// with points and scales not a number, infinite, negative zeros and far corners, nested, turned,
// scaled and mirrored (with the symbol, sheet, mirrored and measured drawings above among them),
// on one thread and on several, saved once and again.
TEST(DrawingSaveWorkers, PointsPlacedInTheInsertsLoopMeasureAsPlacedByTheMatrix)
{
    testsupport::TempDir dir;
    struct Case {
        uint32_t seed;
        int oddSymbols;
        int oddInserts;
        int oddness;           // drawOddSymbols'
        int symbols;           // drawSymbolBlocks', none without them
        int sheetBlocks;       // drawSheetBlocks', none without them
        int measuredEntities;  // drawMeasuredDocument's, none without it
        int mirroredBlocks;    // drawMirroredBlocks', none without them
        int workers;
        int measureWorkers;
    };
    const Case cases[] = {{141, 20, 900, 0, 0, 0, 0, 0, 1, 1},   {142, 6, 300, 0, 12, 10, 200, 8, 1, 1},
                          {143, 50, 2400, 0, 30, 0, 0, 0, 8, 8}, {144, 35, 1500, 1, 0, 20, 0, 10, 1, 3},
                          {145, 3, 120, 2, 40, 0, 500, 0, 3, 3}, {146, 70, 2000, 2, 20, 10, 100, 20, 1, 1},
                          {147, 40, 1600, 0, 10, 0, 0, 12, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        DXF_IO applied, inlined;
        const fs::path appliedPath = dir.path() / "applied.dxf", inlinedPath = dir.path() / "inlined.dxf";
        for (DXF_IO* d : {&applied, &inlined}) {
            d->exportOptions = std::make_shared<ExportDxfParm>();
            ASSERT_TRUE(d->newDocument((d == &applied ? appliedPath : inlinedPath).string(), false));
            drawOddSymbols(*d, c.seed, c.oddSymbols, c.oddInserts, c.oddness);
            if (c.symbols > 0)
                drawSymbolBlocks(*d, c.seed, c.symbols, c.symbols * 40);
            if (c.mirroredBlocks > 0)
                drawMirroredBlocks(*d, c.seed, c.mirroredBlocks);
            if (c.sheetBlocks > 0)
                drawSheetBlocks(*d, c.seed, c.sheetBlocks);
            if (c.measuredEntities > 0)
                drawMeasuredDocument(*d, c.seed, c.measuredEntities);
            d->saveWorkers = c.workers;
            d->saveMeasureWorkers = c.measureWorkers;
        }
        applied.measurePlacesInline = false;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE("save " + std::to_string(round + 1));
            const bool appliedSaved = applied.save(), inlinedSaved = inlined.save();
            EXPECT_EQ(appliedSaved, inlinedSaved);
            EXPECT_EQ(applied.lastError(), inlined.lastError());
            expectMeasuredAlike(applied, inlined, true);
            EXPECT_GT(applied.pointCount, uint64_t(c.oddInserts));
            EXPECT_FALSE(skippedPlaces(applied).empty());
            EXPECT_TRUE(fileBytes(appliedPath) == fileBytes(inlinedPath)) << "placing the points in the loop gave other bytes";
        }
    }
}

// Blocks of names that sort apart only past their first 16 bytes or not at all: repeated names
// (an insert's block the first of its name in the list), long names sharing their first bytes,
// names of Chinese characters and the drawing's generated ones; every block inserted in model
// space and of its own size, with a hatch now and then.
void drawNamedBlocks(DXF_IO& document, uint32_t seed, int blocks)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> c(-8000, 8000), size(10, 60000);
    std::uniform_int_distribution<int> pick(0, 9);
    char hex[16];
    for (int b = 0; b < blocks; ++b) {
        std::string name;
        switch (pick(rng) % 5) {
        case 0: name = "R" + std::to_string(pick(rng)); break;
        case 1: name = "PC_sheet_views__" + std::to_string(b % 13); break;
        case 2: name = "PC_sheet_views_" + std::to_string(b % 3); break;
        case 3: name = "钢筋板" + std::to_string(b % 7); break;
        default:
            std::snprintf(hex, sizeof hex, "%x", unsigned(b * 7919 % 4096));
            name = "6b3bd4b0" + std::string(hex);
            break;
        }
        DXF_IO::BlockScope block = document.beginBlock(name, Vector3(c(rng), c(rng), 0), "PC-板", true);
        const float s = size(rng);
        const Vector3 p(c(rng), c(rng), 0);
        document.addLine(p, p + Vector3(s, s * 0.5f, 0), "PC-板", "BYLAYER", 256);
        if (pick(rng) == 0)
            if (DRW_LWPolyline* box = document.addPolyline({p, p + Vector3(s, 0, 0), p + Vector3(s, s, 0)}, "PC-填充",
                                                           0, "BYLAYER", 256)) {
                box->flags |= 1;
                DXF_IO::addHatchBoundary(document.addHatch(Vector3(), "PC-填充", "SOLID"), box);
            }
    }
}

// A save on several threads that lists the document's blocks while its threads normalise the
// blocks listed so far, and sorts them by keys of their names, gives the extents and bytes of
// copying the list first and sorting the copy by the names themselves (the first form): random
// drawings of repeated and look-alike names, mirrored entities and sheet blocks, fewer blocks
// than a run and many runs, on several thread counts; the blocks are all normalised.
TEST(DrawingSaveWorkers, BlocksListedInRunsGiveTheBytesOfTheListCopiedFirst)
{
    testsupport::TempDir dir;
    struct Case {
        uint32_t seed;
        int namedBlocks;
        int mirroredBlocks;
        int sheetBlocks;
        int workers;
    };
    const Case cases[] = {{131, 900, 60, 40, 8}, {132, 3, 2, 0, 8},   {133, 300, 0, 256, 3},
                          {134, 1500, 30, 0, 5}, {135, 255, 1, 0, 2}, {136, 40, 120, 700, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + " on " + std::to_string(c.workers) + " threads");
        DXF_IO copied, inRuns;
        const fs::path copiedPath = dir.path() / "copied.dxf", inRunsPath = dir.path() / "runs.dxf";
        for (DXF_IO* d : {&copied, &inRuns}) {
            d->exportOptions = std::make_shared<ExportDxfParm>();
            ASSERT_TRUE(d->newDocument((d == &copied ? copiedPath : inRunsPath).string(), false));
            drawNamedBlocks(*d, c.seed, c.namedBlocks);
            drawMirroredBlocks(*d, c.seed, c.mirroredBlocks);
            drawSheetBlocks(*d, c.seed, c.sheetBlocks);
            d->saveWorkers = c.workers;
        }
        if (c.mirroredBlocks > 1) {
            ASSERT_GT(mirroredInBlocks(inRuns), 0u);
        }
        const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
        setSaveListsBlocksInRuns(false);
        const bool firstSaved = copied.save();
        setSaveListsBlocksInRuns(true);
        ASSERT_TRUE(firstSaved) << copied.lastError();
        ASSERT_TRUE(inRuns.save()) << inRuns.lastError();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(bits(copied.extentsMin[i]), bits(inRuns.extentsMin[i])) << "axis " << i;
            EXPECT_EQ(bits(copied.extentsMax[i]), bits(inRuns.extentsMax[i])) << "axis " << i;
            EXPECT_EQ(bits(copied.pointSum[i]), bits(inRuns.pointSum[i])) << "axis " << i;
        }
        EXPECT_EQ(copied.pointCount, inRuns.pointCount);
        EXPECT_EQ(mirroredInBlocks(inRuns), 0u);
        const std::string bytes = fileBytes(copiedPath);
        if (c.namedBlocks >= 100) {
            EXPECT_NE(bytes.find("HATCH"), std::string::npos);
        }
        EXPECT_TRUE(bytes == fileBytes(inRunsPath)) << "the blocks listed in runs gave other bytes";
    }
}

}  // namespace
}  // namespace zel
