// Blocks numbered and formatted apart on several workers read the writer's table of block records
// and base points instead of each worker copying it: random drawings of many sheets (dimensions
// whose styles name their arrow block by name and by record handle, inserts with attributes
// placed from their block's base point, hatches, blocks named like the dimensions' geometry
// blocks, in some drawings now and then a block the writer writes in its turn) give the bytes of the workers that
// copy the tables, and of one worker, in a file written through the stream and through the
// shared mapping. The dimensions' geometry blocks are freed on the workers after the write.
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
    // Arrow blocks by name and by the handle of a block's record, as files read in hold them.
    for (DRW_Dimstyle& style : doc->data->dimStyles) {
        if (pick(2)) {
            style.dimblk = "arrow_a";
        } else {
            const dx_ifaceBlock* block =
                *std::next(doc->data->blocks.begin(), pick(int(doc->data->blocks.size())));
            char hex[16];
            std::snprintf(hex, sizeof hex, "%X", block->recordHandle);
            style.dimblk = hex;
        }
    }
    return doc;
}

struct Way {
    int workers;
    bool shared;
    bool mapped;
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
        const std::string inTurn = writeWith(*doc, path, {1, true, false});
        ASSERT_GT(inTurn.size(), 100000u);
        ASSERT_NE(inTurn.find("AcDbAttribute"), std::string::npos);
        ASSERT_NE(inTurn.find("*D8"), std::string::npos);  // past the drawing's own *D5 and *D2
        const int workers = 2 + int(seed % 3) * 3;
        const bool mapped = seed % 2 == 0;
        const std::string copied = writeWith(*doc, path, {workers, false, mapped});
        const std::string shared = writeWith(*doc, path, {workers, true, mapped});
        EXPECT_TRUE(copied == inTurn);
        EXPECT_TRUE(shared == copied) << "workers " << workers << (mapped ? " mapped" : "");
    }
}

}  // namespace zel
