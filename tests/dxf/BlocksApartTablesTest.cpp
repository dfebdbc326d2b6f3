// Blocks numbered and formatted apart on several workers read the writer's table of block records
// and base points instead of each worker copying it, and a dimension style's arrow block is looked
// for among the dimensions' geometry blocks in their own list instead of a table they were all
// entered in: random drawings of many sheets (dimensions whose styles name their arrow blocks by
// name and by record handle, of the drawing's blocks, of the geometry blocks and of neither;
// inserts with attributes placed from their block's base point, of a name two blocks far apart
// have; hatches; blocks named like the geometry blocks; in some drawings now and then a block the
// writer writes in its turn) give the bytes of the former tables, on one worker and on several
// (blocks numbered and formatted in pieces of many blocks), in a file written through the stream
// and through the shared mapping. The geometry blocks are freed on the workers after the write.
// The model space's entities numbered on the workers, and the pieces counted without what only
// the numbering for good keeps, give the bytes of their former forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <random>
#include <string>

#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/MLineWriter.h"
#include "dxf/dx_data.h"
#include "dxf/dx_iface.h"
#include "dxfrw/DRW_Entities.h"
#include "dxfrw/dxfRW.h"

namespace zel {
namespace {

using VORN::Vector3;

// A drawing of `sheets` sheets of seeded contents, saved once so that it is complete.
std::unique_ptr<DXF_IO> randomDrawing(unsigned seed, int sheets, bool inTurnKinds, const std::string& path)
{
    auto doc = std::make_unique<DXF_IO>();
    doc->newDocument(path, false);
    std::mt19937 rng(seed);
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const auto coord = [&rng] { return std::uniform_real_distribution<float>(0, 4000)(rng); };
    // Blocks named as the dimensions' geometry blocks are: the names drawn for those skip them.
    for (const char* name : {"*D2", "*D5", "*D07"}) {
        auto scope = doc->beginBlock(name, Vector3(), "0", false);
        doc->addLine(Vector3(0, 0, 0), Vector3(1, 1, 0), "0", "BYLAYER", 256);
    }
    {
        auto scope = doc->beginBlock("arrow_a", Vector3(), "0", false);
        doc->addLine(Vector3(-1, -1, 0), Vector3(1, 1, 0), "0", "BYLAYER", 256);
    }
    // Base points off the origin, which the attributes of their inserts are placed from.
    for (dx_ifaceBlock* block : doc->data->blocks)
        block->basePoint = DRW_Coord(block->name == "arrow_a" ? -25 : 30, 15, 0);
    // A block of the same name first in the list, far from the other: the later one's base
    // point is the one the inserts' attributes take.
    {
        auto scope = doc->beginBlock("", Vector3(), "0", false);
        doc->addLine(Vector3(-2, -2, 0), Vector3(2, 2, 0), "0", "BYLAYER", 256);
    }
    doc->data->blocks.back()->name = "arrow_a";
    doc->data->blocks.back()->basePoint = DRW_Coord(-60, 45, 0);
    doc->data->blocks.splice(doc->data->blocks.begin(), doc->data->blocks, std::prev(doc->data->blocks.end()));
    for (int s = 0; s < sheets; ++s) {
        auto sheet = doc->beginBlock("", Vector3(float(s) * 50000, 0, 0), "0", true);
        const int views = 1 + pick(3);
        for (int v = 0; v < views; ++v) {
            auto view = doc->beginBlock("", Vector3(coord(), coord(), 0), "0", true);
            for (int i = 0, n = 5 + pick(40); i < n; ++i) {
                const Vector3 p(coord(), coord(), 0), q(coord(), coord(), 0);
                switch (pick(9)) {
                case 0:
                case 1: doc->addLine(p, q, "PC-板", "BYLAYER", 256); break;
                case 2: doc->addPolyline({p, q, Vector3(p.x, q.y, 0)}, "PC-板", 0, "BYLAYER", 256); break;
                case 3: doc->addText("YB1-" + std::to_string(pick(99)), p, 60, "PC-text", 256, 0.7f); break;
                case 4:
                case 5:
                    doc->addLinearDimension(Vector3(p.x, p.y + 300, 0), Vector3(p.x + 50, p.y + 300, 0), p,
                                            Vector3(p.x + 100 + coord(), p.y, 0), "PC-dim1", 0, 0);
                    break;
                case 6: {
                    DRW_Insert* insert = doc->addInsert(p, "0", pick(2) ? "arrow_a" : "*D5", 1 + pick(3), 0.5f,
                                                        Vector3(0, 0, 1));
                    if (insert && pick(2)) {
                        auto attribute = std::make_shared<DRW_Attrib>();
                        attribute->tag = "NO";
                        attribute->text = std::to_string(pick(1000));
                        attribute->basePoint = DRW_Coord(coord(), coord(), 0);
                        attribute->height = 50;
                        attribute->positionFinal = pick(2) == 0;
                        insert->attlist.push_back(attribute);
                    }
                    break;
                }
                case 7: {
                    DRW_LWPolyline* box = doc->addPolyline({p, Vector3(p.x + 100, p.y, 0), Vector3(p.x + 100, p.y + 100, 0)},
                                                           "PC-填充", 0, "BYLAYER", 256);
                    box->flags |= 1;
                    DXF_IO::addHatchBoundary(doc->addHatch(Vector3(), "PC-填充", "SOLID"), box);
                    break;
                }
                default: doc->addArc(p, 300.0f, 0.0f, 2.0f, "PC-洞", "BYLAYER", 256); break;
                }
            }
            // In some drawings now and then a kind the writer writes in its turn.
            if (inTurnKinds && pick(12) == 0) {
                auto* leader = new DRW_Leader();
                leader->layer = "0";
                leader->vertexlist = {DRW_Coord(0, 0, 0), DRW_Coord(100, 100, 0)};
                doc->addEntity(leader);
            }
        }
    }
    EXPECT_TRUE(doc->save()) << doc->lastError();
    return doc;
}

std::string hexOf(duint32 handle)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", handle);
    return hex;
}

// The handle of a block's record in a written file (the table comes first); empty if none.
std::string recordHandleIn(const std::string& file, const std::string& name)
{
    const size_t at = file.find("\n  2\n" + name + "\n");
    if (at == std::string::npos)
        return {};
    const size_t handle = file.rfind("\n  5\n", at);
    if (handle == std::string::npos)
        return {};
    const size_t begin = handle + 5;
    return file.substr(begin, file.find('\n', begin) - begin);
}

// Arrow blocks of the dimension styles by name and by the handle of a record, as files read in
// hold them: the drawing's own blocks, the geometry blocks the writer draws for the dimensions,
// and names of neither.
void nameArrowBlocks(DXF_IO& doc, const std::string& written, std::mt19937& rng)
{
    const dx_ifaceBlock* block = *std::next(doc.data->blocks.begin(),
                                            std::uniform_int_distribution<int>(0, int(doc.data->blocks.size()) - 1)(rng));
    const std::string choices[] = {"arrow_a", hexOf(block->recordHandle), "*D8", recordHandleIn(written, "*D8"),
                                   "*D3", recordHandleIn(written, "*D6"), "*D9999", "_ArchTick", "7FFFFFF"};
    ASSERT_FALSE(choices[3].empty());
    const auto pick = [&] { return choices[std::uniform_int_distribution<size_t>(0, std::size(choices) - 1)(rng)]; };
    for (DRW_Dimstyle& style : doc.data->dimStyles) {
        style.dimblk = pick();
        style.dimblk1 = pick();
        style.dimldrblk = pick();
    }
}

struct Way {
    int workers;
    bool shared;
    bool mapped;
    bool dimensionBlocksListed = true;
    bool recordsReplayed = true;
    bool basesAtEndFirst = true;
    bool geometryKept = true;
    bool dimensionRecordsApart = true;
    bool entitiesApart = true;
    bool drawnInPlace = true;
    bool drawnInOutput = true;
    bool entitiesNumberedApart = true;
    bool countsOnly = true;
    bool basesBeside = true;
    bool sharesInCount = true;
};

std::string writeWith(DXF_IO& doc, const std::string& path, const Way& way)
{
    dx_iface adapter;
    adapter.data = doc.data.get();
    adapter.currentBlock = doc.data->modelSpace;
    dxfRW writer(path.c_str());
    installWriterHooks(writer);
    adapter.writer = &writer;
    writer.setBlockWorkers(way.workers);
    writer.setBlockTablesShared(way.shared);
    writer.setBlockMapping(way.mapped);
    writer.setDimensionBlocksListed(way.dimensionBlocksListed);
    writer.setBlockRecordsReplayed(way.recordsReplayed);
    writer.setBlockBasesAtEndFirst(way.basesAtEndFirst);
    writer.setDimensionGeometryKept(way.geometryKept);
    writer.setDimensionRecordsApart(way.dimensionRecordsApart);
    writer.setEntitiesApart(way.entitiesApart);
    writer.setDimensionsDrawnInPlace(way.drawnInPlace);
    writer.setDimensionsDrawnInOutput(way.drawnInOutput);
    writer.setEntitiesNumberedApart(way.entitiesNumberedApart);
    writer.setCountsOnly(way.countsOnly);
    writer.setBlockBasesMergedBeside(way.basesBeside);
    writer.setBlockSharesInCount(way.sharesInCount);
    EXPECT_TRUE(writer.write(&adapter, DRW::Version(doc.version), false)) << writer.lastError();
    return testsupport::readFileBytes(path);
}

}  // namespace

TEST(DxfBlocksApart, SharedBlockTablesGiveTheBytesOfCopiedTables)
{
    testsupport::TempDir dir;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string path = (dir.path() / "d.dxf").string();
        auto doc = randomDrawing(seed, 20 + int(seed) * 7, seed % 3 == 0, path);
        std::mt19937 rng(seed);
        nameArrowBlocks(*doc, writeWith(*doc, path, {1, true, false}), rng);
        const std::string inTurn = writeWith(*doc, path, {1, true, false});
        // The geometry blocks entered in the table of records, and every record looked up, as
        // they were.
        EXPECT_TRUE(writeWith(*doc, path, {1, true, false, false, false}) == inTurn);
        ASSERT_GT(inTurn.size(), 100000u);
        ASSERT_NE(inTurn.find("AcDbAttribute"), std::string::npos);
        ASSERT_NE(inTurn.find("*D8"), std::string::npos);  // past the drawing's own *D5 and *D2
        const int workers = 2 + int(seed % 3) * 3;
        const bool mapped = seed % 2 == 0;
        const std::string copied = writeWith(*doc, path, {workers, false, mapped, false, false});
        const std::string shared = writeWith(*doc, path, {workers, true, mapped});
        EXPECT_TRUE(copied == inTurn);
        EXPECT_TRUE(shared == copied) << "workers " << workers << (mapped ? " mapped" : "");
    }
}

// The base points the pieces of the numbering pass found, handed to the writer's table one by one,
// each offered the place after the one before first, on the calling thread or on a thread of its
// own beside the model space's entities: random drawings (inserts with attributes placed from the
// base point of a name two blocks far apart have, in the blocks and in the model space), their
// blocks in the order drawn or with every third one moved to the front (names far from
// ascending), numbered on several workers give the bytes of merging each piece's table on the
// calling thread and of the numbering on one worker.
TEST(DxfBlocksApart, BasePointsPlacedAfterTheOneBeforeGiveTheBytesOfTheMerge)
{
    testsupport::TempDir dir;
    for (unsigned seed = 11; seed <= 16; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string path = (dir.path() / "d.dxf").string();
        auto doc = randomDrawing(seed, 30 + int(seed % 4) * 15, seed % 3 == 0, path);
        if (seed % 2 == 1) {
            auto& blocks = doc->data->blocks;
            size_t n = 0;
            for (auto it = blocks.begin(); it != blocks.end();) {
                const auto at = it++;
                if (n++ % 3 == 2)
                    blocks.splice(blocks.begin(), blocks, at);
            }
        }
        // Inserts with attributes in the model space too, in many pieces of entities.
        for (int k = 0; k < 700; ++k) {
            const Vector3 p(float(k) * 40, float(k % 13) * 70, 0);
            DRW_Insert* insert = doc->addInsert(p, "0", k % 3 ? "arrow_a" : "*D5", 1 + float(k % 3), 0.5f,
                                                Vector3(0, 0, 1));
            auto attribute = std::make_shared<DRW_Attrib>();
            attribute->tag = "NO";
            attribute->text = std::to_string(k);
            attribute->basePoint = DRW_Coord(p.x + 10, p.y + 20, 0);
            attribute->height = 50;
            insert->attlist.push_back(attribute);
            doc->addLine(p, Vector3(p.x + 5, p.y + 5, 0), "PC-板", "BYLAYER", 256);
        }
        const std::string inTurn = writeWith(*doc, path, {1, true, false});
        ASSERT_NE(inTurn.find("AcDbAttribute"), std::string::npos);
        const int workers = 2 + int(seed % 4) * 2;
        Way merged{workers, true, seed % 2 == 0};
        merged.basesAtEndFirst = false;
        merged.basesBeside = false;
        Way placed{workers, true, seed % 2 == 0};
        placed.basesBeside = false;
        EXPECT_TRUE(writeWith(*doc, path, merged) == inTurn) << "the merge on " << workers << " workers";
        EXPECT_TRUE(writeWith(*doc, path, placed) == inTurn)
            << "placed after the one before on " << workers << " workers";
        // Either way on a thread of its own beside the model space's entities.
        for (Way beside : {merged, placed}) {
            beside.basesBeside = true;
            EXPECT_TRUE(writeWith(*doc, path, beside) == inTurn)
                << "beside the entities, " << (beside.basesAtEndFirst ? "placed" : "merged") << " on " << workers
                << " workers";
        }
    }
}

// The dimensions' geometry blocks a piece of the numbering pass drew for its count, taken again
// when the piece is numbered for good: random drawings (dimensions of several kinds and styles,
// whose styles name their arrow blocks by name and by record handle) numbered on several workers
// give the bytes of drawing every geometry block again and of the numbering on one worker.
TEST(DxfBlocksApart, GeometryKeptFromTheCountGivesTheBytesOfDrawingItAgain)
{
    testsupport::TempDir dir;
    for (unsigned seed = 21; seed <= 26; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string path = (dir.path() / "d.dxf").string();
        auto doc = randomDrawing(seed, 25 + int(seed % 3) * 20, seed % 3 == 0, path);
        std::mt19937 rng(seed);
        nameArrowBlocks(*doc, writeWith(*doc, path, {1, true, false}), rng);
        const std::string inTurn = writeWith(*doc, path, {1, true, false});
        ASSERT_NE(inTurn.find("AcDbDimension"), std::string::npos);
        const int workers = 2 + int(seed % 4) * 2;
        // Drawn in the output pass, the count keeps nothing: kept only where the records are.
        Way again{workers, true, seed % 2 == 0};
        again.geometryKept = false;
        again.drawnInOutput = false;
        Way kept{workers, true, seed % 2 == 0};
        kept.drawnInOutput = false;
        EXPECT_TRUE(writeWith(*doc, path, again) == inTurn) << "drawn again on " << workers << " workers";
        EXPECT_TRUE(writeWith(*doc, path, kept) == inTurn) << "kept from the count on " << workers << " workers";
    }
}

// The table's records of the dimensions' geometry blocks formatted on the workers in runs written
// out in order: random drawings with a block of many dimensions (more records than two runs hold,
// and fewer) give the bytes of formatting them on the writing thread and of one worker.
TEST(DxfBlocksApart, GeometryBlockRecordsFormattedApartGiveTheBytesOfFormattingThemInTurn)
{
    testsupport::TempDir dir;
    struct Case {
        unsigned seed;
        int dimensions;
        int workers;
    };
    const Case cases[] = {{31, 1500, 8}, {32, 700, 3}, {33, 300, 8}, {34, 2100, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const std::string path = (dir.path() / "d.dxf").string();
        auto doc = randomDrawing(c.seed, 12, false, path);
        {
            auto scope = doc->beginBlock("DIMS", Vector3(100, 200, 0), "0", false);
            for (int k = 0; k < c.dimensions; ++k)
                doc->addLinearDimension(Vector3(float(k) * 500, 300, 0), Vector3(float(k) * 500 + 50, 300, 0),
                                        Vector3(float(k) * 500, 0, 0), Vector3(float(k) * 500 + 400, float(k % 7), 0),
                                        "PC-dim1", unsigned(k % 3), 0);
        }
        const std::string inTurn = writeWith(*doc, path, {1, true, false});
        size_t records = 0;
        for (size_t at = inTurn.find("AcDbBlockTableRecord"); at != std::string::npos;
             at = inTurn.find("AcDbBlockTableRecord", at + 1))
            ++records;
        ASSERT_GT(records, size_t(c.dimensions));
        Way writer{c.workers, true, c.seed % 2 == 0};
        writer.dimensionRecordsApart = false;
        const Way apart{c.workers, true, c.seed % 2 == 0};
        EXPECT_TRUE(writeWith(*doc, path, writer) == inTurn) << "on the writing thread, " << c.workers << " workers";
        EXPECT_TRUE(writeWith(*doc, path, apart) == inTurn) << "on the workers, " << c.workers << " workers";
    }
}

// Every way of numbering and writing the dimensions' geometry on several workers together: kept
// from the count or drawn again, drawn from copies or in place, kept between the passes or drawn
// again where written (on the workers that format the geometry blocks and the model space's
// pieces), the records formatted apart or in turn. Random drawings with a block of many dimensions
// and many in the model space give the bytes of the first forms on one worker in every one.
TEST(DxfBlocksApart, EveryWayOfDrawingTheDimensionsGivesTheBytesOfTheFirstForms)
{
    testsupport::TempDir dir;
    for (unsigned seed = 41; seed <= 43; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string path = (dir.path() / "d.dxf").string();
        auto doc = randomDrawing(seed, 20 + int(seed % 3) * 10, seed == 42, path);
        {
            auto scope = doc->beginBlock("DIMS", Vector3(100, 200, 0), "0", false);
            for (int k = 0; k < 600; ++k)
                doc->addLinearDimension(Vector3(float(k) * 500, 300, 0), Vector3(float(k) * 500 + 50, 300, 0),
                                        Vector3(float(k) * 500, 0, 0), Vector3(float(k) * 500 + 400, float(k % 7), 0),
                                        "PC-dim1", unsigned(k % 3), 0);
        }
        std::mt19937 coords(seed);
        const auto coord = [&coords] { return std::uniform_real_distribution<float>(0, 4000)(coords); };
        for (int k = 0; k < 900; ++k) {
            const Vector3 p(coord(), coord(), 0);
            if (k % 3 == 0)
                doc->addLine(p, Vector3(coord(), coord(), 0), "PC-板", "BYLAYER", 256);
            else
                doc->addLinearDimension(Vector3(p.x, p.y + 300, 0), Vector3(p.x + 50, p.y + 300, 0), p,
                                        Vector3(p.x + 100 + coord(), p.y, 0), "PC-dim1", unsigned(k % 3), 0);
        }
        std::mt19937 rng(seed);
        nameArrowBlocks(*doc, writeWith(*doc, path, {1, true, false}), rng);
        Way first{1, true, false};
        first.drawnInPlace = false;
        first.drawnInOutput = false;
        const std::string reference = writeWith(*doc, path, first);
        ASSERT_NE(reference.find("AcDbDimension"), std::string::npos);
        for (int bits = 0; bits < 32; ++bits) {
            Way way{2 + (bits % 3) * 3, true, bits % 2 == 1};
            way.geometryKept = bits & 1;
            way.dimensionRecordsApart = bits & 2;
            way.drawnInPlace = bits & 4;
            way.drawnInOutput = bits & 8;
            way.entitiesApart = bits & 16;
            EXPECT_TRUE(writeWith(*doc, path, way) == reference)
                << "kept " << way.geometryKept << ", records apart " << way.dimensionRecordsApart << ", in place "
                << way.drawnInPlace << ", in output " << way.drawnInOutput << ", entities apart " << way.entitiesApart
                << ", " << way.workers << " workers";
        }
    }
}

// The model space's entities numbered on the workers in the pieces the output pass formats (each
// piece counted first, then numbered from where the pieces before it end): random drawings with
// many entities in the model space (lines, texts, dimensions of several styles, inserts with
// attributes, hatches with their boundaries; in some a kind the writer writes in its turn or a
// picture, so that they are numbered in turn) give the bytes of numbering them on the writing
// thread, with the dimensions' geometry drawn where written, kept from the numbering pass or kept
// from the count, on several workers, through the stream and through the shared mapping.
TEST(DxfBlocksApart, ModelEntitiesNumberedApartGiveTheBytesOfNumberingThemInTurn)
{
    testsupport::TempDir dir;
    for (unsigned seed = 51; seed <= 56; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string path = (dir.path() / "d.dxf").string();
        auto doc = randomDrawing(seed, 10 + int(seed % 3) * 5, false, path);
        std::mt19937 rng(seed);
        const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        const auto coord = [&rng] { return std::uniform_real_distribution<float>(0, 4000)(rng); };
        // Many pieces' worth, the last one cut short.
        for (int k = 0, n = 256 * (3 + pick(6)) + pick(256); k < n; ++k) {
            const Vector3 p(coord(), coord(), 0), q(coord(), coord(), 0);
            switch (pick(7)) {
            case 0: doc->addLine(p, q, "PC-板", "BYLAYER", 256); break;
            case 1: doc->addText("YB-" + std::to_string(pick(99)), p, 60, "PC-text", 256, 0.7f); break;
            case 2:
            case 3:
                doc->addLinearDimension(Vector3(p.x, p.y + 300, 0), Vector3(p.x + 50, p.y + 300, 0), p,
                                        Vector3(p.x + 100 + coord(), p.y, 0), "PC-dim1", unsigned(pick(3)), 0);
                break;
            case 4: {
                DRW_Insert* insert = doc->addInsert(p, "0", pick(2) ? "arrow_a" : "*D5", 1, 0.5f, Vector3(0, 0, 1));
                if (insert && pick(2)) {
                    auto attribute = std::make_shared<DRW_Attrib>();
                    attribute->tag = "NO";
                    attribute->text = std::to_string(pick(1000));
                    attribute->basePoint = DRW_Coord(coord(), coord(), 0);
                    attribute->height = 50;
                    insert->attlist.push_back(attribute);
                }
                break;
            }
            case 5: {
                DRW_LWPolyline* box = doc->addPolyline({p, Vector3(p.x + 100, p.y, 0), Vector3(p.x + 100, p.y + 100, 0)},
                                                       "PC-填充", 0, "BYLAYER", 256);
                box->flags |= 1;
                DXF_IO::addHatchBoundary(doc->addHatch(Vector3(), "PC-填充", "SOLID"), box);
                break;
            }
            default: doc->addArc(p, 300.0f, 0.0f, 2.0f, "PC-洞", "BYLAYER", 256); break;
            }
        }
        if (seed % 3 == 0) {
            auto* leader = new DRW_Leader();
            leader->layer = "0";
            leader->vertexlist = {DRW_Coord(0, 0, 0), DRW_Coord(100, 100, 0)};
            doc->addEntity(leader);
        }
        if (seed % 3 == 1) {
            // A picture among them, whose definition the writer shares.
            auto* image = new dx_ifaceImg;
            image->basePoint = DRW_Coord(100, 50, 0);
            image->secPoint = DRW_Coord(1, 0, 0);
            image->vVector = DRW_Coord(0, 1, 0);
            image->sizeu = 640;
            image->sizev = 480;
            image->layer = "PC-板";
            image->path = "pictures/p" + std::to_string(seed) + ".png";
            auto& entities = doc->data->modelSpace->entities;
            entities.insert(entities.begin() + long(entities.size() / 2), image);
            doc->data->images.push_back(image);
        }
        nameArrowBlocks(*doc, writeWith(*doc, path, {1, true, false}), rng);
        const int workers = 2 + int(seed % 4) * 2;
        const bool mapped = seed % 2 == 0;
        for (int form = 0; form < 3; ++form) {
            Way inTurn{workers, true, mapped};
            inTurn.entitiesNumberedApart = false;
            inTurn.drawnInOutput = form == 0;
            inTurn.geometryKept = form == 2;
            Way apart = inTurn;
            apart.entitiesNumberedApart = true;
            const std::string reference = writeWith(*doc, path, inTurn);
            ASSERT_NE(reference.find("AcDbDimension"), std::string::npos);
            EXPECT_TRUE(writeWith(*doc, path, apart) == reference)
                << "form " << form << ", " << workers << " workers" << (mapped ? " mapped" : "");
        }
    }
}

// The pieces of the numbering pass counted without naming the dimensions' geometry blocks, noting
// the inserts' block records or the blocks' base points, and looking at what their blocks hand
// over just before they count: random drawings of many sheets (inserts
// with attributes of blocks two blocks far apart name, dimensions whose styles name arrow blocks
// among the drawing's blocks and the geometry blocks, blocks named like the geometry blocks; in
// some a kind the writer writes in its turn) give, with the geometry drawn where written, kept or
// kept from the count, on several workers, the bytes of counting them with all of that.
TEST(DxfBlocksApart, PiecesCountedOnlyGiveTheBytesOfCountingThemInFull)
{
    testsupport::TempDir dir;
    for (unsigned seed = 61; seed <= 66; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string path = (dir.path() / "d.dxf").string();
        auto doc = randomDrawing(seed, 25 + int(seed % 3) * 10, seed % 3 == 0, path);
        std::mt19937 rng(seed);
        nameArrowBlocks(*doc, writeWith(*doc, path, {1, true, false}), rng);
        const std::string inTurn = writeWith(*doc, path, {1, true, false});
        ASSERT_NE(inTurn.find("AcDbDimension"), std::string::npos);
        ASSERT_NE(inTurn.find("AcDbAttribute"), std::string::npos);
        const int workers = 2 + int(seed % 4) * 2;
        for (int form = 0; form < 3; ++form) {
            Way full{workers, true, seed % 2 == 0};
            full.countsOnly = false;
            full.drawnInOutput = form == 0;
            full.geometryKept = form == 2;
            full.sharesInCount = false;
            Way counted = full;
            counted.countsOnly = true;
            Way lookedInCount = counted;
            lookedInCount.sharesInCount = true;
            const std::string reference = writeWith(*doc, path, full);
            EXPECT_TRUE(reference == inTurn) << "form " << form << ", counted in full on " << workers << " workers";
            EXPECT_TRUE(writeWith(*doc, path, counted) == reference) << "form " << form << ", " << workers << " workers";
            EXPECT_TRUE(writeWith(*doc, path, lookedInCount) == reference)
                << "form " << form << ", looked at in the count, " << workers << " workers";
        }
    }
}

}  // namespace zel
