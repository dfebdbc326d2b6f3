// Records drawn into a thread's open block are made in that block's own storage; the first form
// allocated every record on its own. Over random drawing sets (every writer, records dropped for
// a non-finite number, records handed over by addEntity, model space, nested views, empty
// sheets, several threads at once, a drawing saved twice and one made again in the same
// document), both must keep the same entities in every block and save the same bytes. Sheets are
// named and the blocks put in name order before the save, so that the file does not depend on the
// threads' timing. The block's storage itself: rooms handed out, entities held or not, dropped
// ones given back, and every listed entity ended once, in the order held.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "NotedEntity.h"
#include "SheetScript.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"
#include "geometry/SingleLine.h"

namespace zel {
namespace {

using VORN::Vector3;

struct StoredScript {
    std::vector<std::vector<sheetscript::Sheet>> threads;
    uint32_t modelSpaceSeed = 0;
    int modelSpaceEntities = 0;
    bool twice = false;    // saved, then saved again
    bool redrawn = false;  // drawn into the document again after a first drawing
};

StoredScript randomStoredScript(std::mt19937& rng, int round)
{
    StoredScript script;
    script.threads = sheetscript::randomSheets(rng, "S", round, [](std::mt19937& r) {
        const int form = int(r() % 5);
        return form == 0 ? 0 : form == 1 ? 1 : form == 2 ? int(r() % 40) : int(r() % 1500);
    });
    script.modelSpaceSeed = rng();
    script.modelSpaceEntities = int(rng() % 30);
    script.twice = (rng() & 1) != 0;
    script.redrawn = rng() % 4 == 0;
    return script;
}

// One record of any writer, or (now and then) one dropped for a number that is not finite.
void drawAnyRecord(DXF_IO& doc, std::mt19937& rng)
{
    std::uniform_real_distribution<float> c(-20000, 20000);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3 p(c(rng), c(rng), 0), q(c(rng), c(rng), 0);
    const bool dropped = rng() % 16 == 0;
    const Vector3 d = dropped ? Vector3(nan, p.y, 0) : p;
    switch (rng() % 15) {
    case 0:
        doc.addLine(d, q, "PC-板", rng() % 3 == 0 ? "DASHED" : "BYLAYER", rng() % 2 ? 256 : 3);
        break;
    case 1:
        doc.addLine(Vector3(p.x, 2e11f, 0), q, "PC-板", "BYLAYER", 256);  // beyond the range: refused
        break;
    case 2:
        doc.addCircle(d, 40.0f + float(rng() % 100), "PC-洞", "BYLAYER", 256);
        break;
    case 3:
        doc.addArc(d, 300.0f, 0.0f, 2.0f, "PC-洞", "BYLAYER", 256);
        break;
    case 4:
        doc.addEllipse(DRW_Coord(d.x, d.y, 0), DRW_Coord(100, 0, 0), 0.5, "PC-洞", "BYLAYER");
        break;
    case 5:
        doc.addText(rng() % 2 ? "YB1-12" : "一段相当长的文字，放不进字符串自身的空间", d, 60, "PC-text", 256,
                    rng() % 2 ? 0.7f : 1.0f);
        break;
    case 6: {
        std::string text = "KB-12\\P2C8@200";
        if (rng() % 8 == 0)
            for (int i = 0; i < 60; ++i)
                text += "\nline " + std::to_string(i);  // cut into several MTEXTs
        doc.addMText(text, d, 500, 200, 60, "PC-标注文字", 0, 256, 5);
        break;
    }
    case 7:
        doc.addPolyline({d, q, Vector3(p.x, q.y, 0), Vector3(q.x, p.y, 0)}, "PC-板", float(rng() % 3),
                        "BYLAYER", 256);
        break;
    case 8: {
        DRW_LWPolyline* box = doc.addPolyline({p, Vector3(p.x + 100, p.y, 0), Vector3(p.x + 100, p.y + 100, 0)},
                                              "PC-填充", 0, "BYLAYER", 256);
        box->flags |= 1;
        DXF_IO::addHatchBoundary(doc.addHatch(d, "PC-填充", "SOLID"), box);
        break;
    }
    case 9:
        doc.addInsert(d, "0", "mj_Lift", 50, rng() % 2 ? 0.0f : 0.5f, Vector3(0, 0, 1));
        break;
    case 10:
        doc.addLinearDimension(Vector3(d.x, p.y + 300, 0), Vector3(p.x + 50, p.y + 300, 0), p,
                               Vector3(p.x + 1200, p.y, 0), "PC-dim1", unsigned(rng() % 3), rng() % 2 ? 30.0 : 0.0);
        break;
    case 11: {
        SingleLine line;
        const int n = 2 + int(rng() % 5);
        for (int i = 0; i < n; ++i)
            line.vertices.emplace_back(Vector3(c(rng) / 1000, 0, c(rng) / 1000), rng() % 3 == 0 ? 0.5f : 0.0f);
        line.closed = (rng() & 1) != 0;
        if (dropped)
            line.vertices[0].x = nan;
        doc.addSingleLine(line, Vector3(1, 2, 0), "PC-板", 1, 1.0f, false);
        break;
    }
    case 12: {
        auto* line = new DRW_Line;  // handed over, allocated here
        line->basePoint = DRW_Coord(d.x, d.y, 0);
        line->secPoint = DRW_Coord(q.x, q.y, 0);
        line->layer = "PC-板";
        doc.addEntity(line);
        break;
    }
    case 13:
        doc.addInsert(p, "0", "mj_Lift", 50, 0, Vector3(0, 0, 1));
        break;
    default:
        doc.addArc(p, 300.0f, 0.0f, 2.0f, "PC-洞", "BYLAYER", 256);
        break;
    }
}

void drawStoredScript(DXF_IO& doc, const StoredScript& script)
{
    sheetscript::drawSheets(doc, script.threads, true, drawAnyRecord);
    std::mt19937 rng(script.modelSpaceSeed);
    for (int i = 0; i < script.modelSpaceEntities; ++i)
        drawAnyRecord(doc, rng);
    sheetscript::sortBlocksByName(doc);
    // Model space's inserts of the sheets came in the threads' order.
    std::stable_sort(doc.data->modelSpace->entities.begin(), doc.data->modelSpace->entities.end(),
                     [](const DRW_Entity* a, const DRW_Entity* b) {
                         auto sheetName = [](const DRW_Entity* e) {
                             return e->eType == DRW::INSERT ? static_cast<const DRW_Insert*>(e)->name : std::string();
                         };
                         return sheetName(a) < sheetName(b);
                     });
}

struct StoredDrawing {
    std::string bytes;
    std::map<std::string, size_t> blockEntities;  // by block name
    int dropped = 0;
};

StoredDrawing drawAndSaveStored(const StoredScript& script, bool firstForm, const std::string& file)
{
    DXF_IO doc;
    doc.entitiesAllocatedEach = firstForm;
    StoredDrawing out;
    out.bytes = sheetscript::drawAndSave(
        doc, file, script.redrawn, script.twice, [&script](DXF_IO& d) { drawStoredScript(d, script); },
        [&out](DXF_IO& d) {
            for (const dx_ifaceBlock* b : d.data->blocks)
                out.blockEntities[b->name] = b->entities.size();
            out.blockEntities["*Model_Space"] = d.data->modelSpace->entities.size();
            out.dropped = d.droppedEntities();
        });
    return out;
}

TEST(BlockEntityStorage, BlockStorageSavesTheSameBytesAsRecordsAllocatedEach)
{
    testsupport::TempDir dir;
    std::mt19937 rng(20270101);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const StoredScript script = randomStoredScript(rng, round);
        const StoredDrawing first = drawAndSaveStored(script, true, (dir.path() / "first.dxf").string());
        const StoredDrawing held = drawAndSaveStored(script, false, (dir.path() / "held.dxf").string());
        ASSERT_FALSE(first.bytes.empty());
        EXPECT_EQ(first.blockEntities, held.blockEntities);
        EXPECT_EQ(first.dropped, held.dropped);
        ASSERT_EQ(first.bytes.size(), held.bytes.size());
        EXPECT_TRUE(first.bytes == held.bytes);
    }
}

// Records drawn into an open block live in its storage, those of model space and those handed
// over do not; the first form holds none.
TEST(BlockEntityStorage, RecordsOfAnOpenBlockAreHeldByIt)
{
    for (bool firstForm : {false, true}) {
        SCOPED_TRACE(firstForm);
        DXF_IO doc;
        doc.entitiesAllocatedEach = firstForm;
        ASSERT_TRUE(doc.newDocument("unused.dxf", false));
        DRW_Line* inModelSpace = doc.addLine(Vector3(0, 0, 0), Vector3(1, 0, 0), "0", "BYLAYER", 256);
        auto sheet = doc.beginBlock("sheet", Vector3(), "0", true);
        DRW_Line* inSheet = doc.addLine(Vector3(0, 0, 0), Vector3(1, 0, 0), "0", "BYLAYER", 256);
        auto* handed = new DRW_Line;
        doc.addEntity(handed);
        DRW_Insert* viewInsert = nullptr;
        {
            auto view = doc.beginBlock("view", Vector3(), "0", true);
            viewInsert = view.insert();
            DRW_Text* inView = doc.addText("x", Vector3(), 10, "0", 256, 1.0f);
            ASSERT_NE(inView, nullptr);
            EXPECT_EQ(view.block()->holds(inView), !firstForm);
            EXPECT_FALSE(sheet.block()->holds(inView));
        }
        ASSERT_NE(inModelSpace, nullptr);
        ASSERT_NE(inSheet, nullptr);
        EXPECT_FALSE(doc.data->modelSpace->holds(inModelSpace));
        EXPECT_EQ(sheet.block()->holds(inSheet), !firstForm);
        EXPECT_EQ(sheet.block()->holds(viewInsert), !firstForm);
        EXPECT_FALSE(sheet.block()->holds(handed));
        ASSERT_EQ(sheet.block()->entities.size(), 3u);
        EXPECT_EQ(sheet.block()->entities[0], inSheet);
        EXPECT_EQ(sheet.block()->entities[1], handed);
        EXPECT_EQ(sheet.block()->entities[2], viewInsert);
        // A record dropped in the block leaves nothing behind, and its room serves the next one.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const int dropped = doc.droppedEntities();
        EXPECT_EQ(doc.addPolyline({Vector3(nan, 0, 0), Vector3(1, 1, 0)}, "0", 0, "BYLAYER", 256), nullptr);
        EXPECT_EQ(doc.droppedEntities(), dropped + 1);
        EXPECT_EQ(sheet.block()->entities.size(), 3u);
    }
}

// An entity that notes its number when it ends, padded by Pad bytes.
template <size_t Pad>
class PaddedNotedEntity : public NotedEntity {
public:
    using NotedEntity::NotedEntity;
    char pad[Pad] = {};
};

NotedEntity* makeNotedEntity(dx_ifaceBlock* storage, std::vector<int>& log, int number, int size)
{
    auto make = [&](auto* tag) -> NotedEntity* {
        using T = std::remove_pointer_t<decltype(tag)>;
        if (storage)
            return new (storage->entityRoom(sizeof(T))) T(log, number);
        return new T(log, number);
    };
    switch (size) {
    case 0:
        return make(static_cast<NotedEntity*>(nullptr));
    case 1:
        return make(static_cast<PaddedNotedEntity<3>*>(nullptr));
    case 2:
        return make(static_cast<PaddedNotedEntity<1500>*>(nullptr));
    default:
        return make(static_cast<PaddedNotedEntity<70000>*>(nullptr));  // larger than a piece
    }
}

TEST(BlockEntityStorage, EndsHeldAndAllocatedEntitiesInTheOrderHeld)
{
    std::mt19937 rng(91);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const size_t sizes[] = {0, 1, 2, 9, 50, size_t(rng() % 3000)};
        const size_t count = sizes[round % 6];
        std::vector<int> ended, endedNow, listed;
        auto block = std::make_unique<dx_ifaceBlock>();
        for (size_t i = 0; i < count; ++i) {
            const int number = int(rng() % 60);  // repeated numbers
            const int size = rng() % 50 == 0 ? 3 : int(rng() % 3);
            switch (rng() % 8) {
            case 0:
                block->entities.push_back(nullptr);  // an empty slot
                break;
            case 1: {  // allocated on its own and handed over
                NotedEntity* e = makeNotedEntity(nullptr, ended, number, size);
                EXPECT_FALSE(block->holds(e));
                block->entities.push_back(e);
                listed.push_back(number);
                break;
            }
            case 2: {  // dropped before it was listed: ends at once, its room the next one's
                NotedEntity* e = makeNotedEntity(block.get(), ended, -1 - number, size);
                EXPECT_TRUE(block->holds(e));
                block->discardEntity(e);
                endedNow.push_back(-1 - number);
                void* next = block->entityRoom(sizeof(NotedEntity));
                EXPECT_EQ(next, static_cast<void*>(e));
                block->discardEntity(new (next) NotedEntity(ended, -100));
                endedNow.push_back(-100);
                break;
            }
            case 3:  // allocated on its own and dropped
                block->discardEntity(makeNotedEntity(nullptr, ended, -1 - number, size));
                endedNow.push_back(-1 - number);
                break;
            default: {
                NotedEntity* e = makeNotedEntity(block.get(), ended, number, size);
                EXPECT_TRUE(block->holds(e));
                EXPECT_EQ(reinterpret_cast<uintptr_t>(e) % dx_ifaceBlock::kEntityAlignment, 0u);
                block->entities.push_back(e);
                listed.push_back(number);
                break;
            }
            }
            ASSERT_EQ(ended, endedNow);
        }
        // The listed ones end with the block, in the order held, as the first form deleted them.
        block.reset();
        std::vector<int> expected = endedNow;
        expected.insert(expected.end(), listed.begin(), listed.end());
        ASSERT_EQ(ended, expected) << count << " entities";
    }
}

}  // namespace
}  // namespace zel
