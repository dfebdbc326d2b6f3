// The workers' allocator settings without fast bins against their first form with them: random
// drawing sets drawn into one document by several threads, each under both settings (the
// documents of the first form freed first, so that the second draws into memory the first left
// behind), must save the same bytes. Sheets are named and not inserted, and the blocks are put in
// name order before the save, so that the file does not depend on the threads' timing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"
#include "runtime/AllocatorTuning.h"

namespace zel {
namespace {

using VORN::Vector3;

constexpr int kThreads = 4;

// One sheet of a thread: its entity kinds and the seed of its numbers.
struct Sheet {
    std::string name;
    std::vector<int> kinds;
    uint32_t seed = 0;
    bool nestedView = false;
};

std::vector<std::vector<Sheet>> randomScript(std::mt19937& rng, int round)
{
    std::vector<std::vector<Sheet>> script(kThreads);
    std::uniform_int_distribution<int> sheetCount(0, 6), kind(0, 11), shape(0, 5);
    for (int t = 0; t < kThreads; ++t) {
        const int sheets = sheetCount(rng);
        for (int s = 0; s < sheets; ++s) {
            Sheet sheet;
            sheet.name = "R" + std::to_string(round) + "_T" + std::to_string(t) + "_S" + std::to_string(s);
            sheet.seed = rng();
            sheet.nestedView = (rng() & 1) != 0;
            // Empty, one entity, a run of one kind (duplicates) or a long mix.
            const int form = shape(rng);
            const size_t count = form == 0 ? 0 : form == 1 ? 1 : form == 2 ? 40 : size_t(rng() % 3000);
            const int only = kind(rng);
            for (size_t i = 0; i < count; ++i)
                sheet.kinds.push_back(form == 2 ? only : kind(rng));
            script[size_t(t)].push_back(std::move(sheet));
        }
    }
    return script;
}

void drawKind(DXF_IO& doc, std::mt19937& rng, int kind)
{
    std::uniform_real_distribution<float> c(-40000, 40000);
    const Vector3 p(c(rng), c(rng), 0), q(c(rng), c(rng), 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    switch (kind) {
    case 0:
        doc.addLine(p, q, "PC-板", "BYLAYER", 256);
        break;
    case 1:
        doc.addLine(p, p, "PC-板", "DASHED", 3);  // zero length
        break;
    case 2:
        doc.addPolyline({p, q, Vector3(p.x, q.y, 0), Vector3(q.x, p.y, 0)}, "PC-板", 0, "BYLAYER", 256);
        break;
    case 3:
        doc.addPolyline({p, p}, "PC-板", 2.5f, "BYLAYER", 256);  // one point twice
        break;
    case 4:
        doc.addMText("KB-12\\P2C8@200", p, 500, 200, 60, "PC-标注文字", 0, 256, 5);
        break;
    case 5:
        doc.addText("YB1-12", p, 60, "PC-text", 256, 0.7f);
        break;
    case 6:
        doc.addInsert(p, "0", "mj_Lift", 50, 0.5f, Vector3(0, 0, 1));
        break;
    case 7:
        doc.addLinearDimension(Vector3(p.x, p.y + 300, 0), Vector3(p.x + 50, p.y + 300, 0), p,
                               Vector3(p.x + 1200, p.y, 0), "PC-dim1", unsigned(rng() % 3), 0);
        break;
    case 8: {
        DRW_LWPolyline* box = doc.addPolyline({p, Vector3(p.x + 100, p.y, 0), Vector3(p.x + 100, p.y + 100, 0)},
                                              "PC-填充", 0, "BYLAYER", 256);
        box->flags |= 1;
        DXF_IO::addHatchBoundary(doc.addHatch(Vector3(), "PC-填充", "SOLID"), box);
        break;
    }
    case 9:
        doc.addArc(p, 300.0f, 0.0f, 2.0f, "PC-洞", "BYLAYER", 256);
        break;
    case 10:
        doc.addCircle(p, 0.0f, "PC-洞", "BYLAYER", 256);  // no radius
        break;
    default:
        doc.addLine(p, Vector3(nan, q.y, 0), "PC-板", "BYLAYER", 256);  // dropped
        break;
    }
}

// The document's bytes for the script drawn by one thread per script line.
std::string drawAndSave(const std::vector<std::vector<Sheet>>& script, const std::string& file)
{
    auto doc = std::make_unique<DXF_IO>();
    EXPECT_TRUE(doc->newDocument(file, false));
    std::vector<std::thread> threads;
    for (const std::vector<Sheet>& sheets : script)
        threads.emplace_back([&doc, &sheets] {
            for (const Sheet& sheet : sheets) {
                std::mt19937 rng(sheet.seed);
                auto scope = doc->beginBlock(sheet.name, Vector3(), "0", false);
                DXF_IO::BlockScope view;
                if (sheet.nestedView)
                    view = doc->beginBlock(sheet.name + "_view", Vector3(100, 200, 0), "0", true);
                for (int kind : sheet.kinds)
                    drawKind(*doc, rng, kind);
            }
        });
    for (std::thread& t : threads)
        t.join();
    doc->data->blocks.sort([](const dx_ifaceBlock* a, const dx_ifaceBlock* b) { return a->name < b->name; });
    EXPECT_TRUE(doc->save()) << doc->lastError();
    doc.reset();
    return testsupport::readFileBytes(file);
}

TEST(AllocatorTuning, WithoutFastBinsDrawsTheSameDocumentsAsTheFirstForm)
{
    testsupport::TempDir dir;
    std::mt19937 rng(20270101);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const auto script = randomScript(rng, round);
        tuneAllocatorForWorkersFirstForm();
        const std::string first = drawAndSave(script, (dir.path() / "first.dxf").string());
        tuneAllocatorForWorkers();
        const std::string tuned = drawAndSave(script, (dir.path() / "tuned.dxf").string());
        ASSERT_FALSE(first.empty());
        ASSERT_EQ(first.size(), tuned.size());
        EXPECT_TRUE(first == tuned);
    }
    tuneAllocatorForWorkers();
}

// Both forms may be applied in any order and again; blocks made under one are freed under the
// other.
TEST(AllocatorTuning, FormsMayFollowEachOther)
{
    std::mt19937 rng(7);
    std::vector<std::unique_ptr<std::string>> kept;
    for (int i = 0; i < 200; ++i) {
        if (i % 3 == 0)
            tuneAllocatorForWorkersFirstForm();
        else
            tuneAllocatorForWorkers();
        for (int k = 0; k < 500; ++k)
            kept.push_back(std::make_unique<std::string>(size_t(16 + rng() % 200), char('a' + k % 26)));
        std::shuffle(kept.begin(), kept.end(), rng);
        kept.resize(kept.size() / 2);
    }
    for (const auto& s : kept)
        ASSERT_TRUE(s->size() >= 16 && s->find_first_not_of((*s)[0]) == std::string::npos);
    tuneAllocatorForWorkers();
}

}  // namespace
}  // namespace zel
