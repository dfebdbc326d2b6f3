// Hatches drawn into a thread's open block are kept in that block's list without the document
// lock; the first form kept every hatch in the document's list under the lock. Over random drawing
// sets (hatches in model space, in sheets and nested views, none at all, dropped ones, several
// threads at once, a drawing saved twice and one made again in the same document), both must save
// the same bytes. Sheets are named and the blocks put in name order before the save, so that the
// file does not depend on the threads' timing.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "SheetScript.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"

namespace zel {
namespace {

using VORN::Vector3;

struct Script {
    std::vector<std::vector<sheetscript::Sheet>> threads;
    int modelSpaceHatches = 0;
    bool twice = false;  // saved, then saved again
    bool redrawn = false;  // drawn into the document again after a first drawing
};

Script randomScript(std::mt19937& rng, int round)
{
    Script script;
    script.threads = sheetscript::randomSheets(rng, "H", round, [](std::mt19937& r) {
        const int form = int(r() % 4);
        return form == 0 ? 0 : form == 1 ? 1 : int(r() % 400);
    });
    script.modelSpaceHatches = int(rng() % 4);
    script.twice = (rng() & 1) != 0;
    script.redrawn = rng() % 4 == 0;
    return script;
}

// A hatch over a closed box, or (one in four) a hatch over a circle, or one dropped for its point.
void drawHatchOrOther(DXF_IO& doc, std::mt19937& rng)
{
    std::uniform_real_distribution<float> c(-20000, 20000);
    const Vector3 p(c(rng), c(rng), 0);
    switch (rng() % 8) {
    case 0: {
        DRW_LWPolyline* box = doc.addPolyline({p, Vector3(p.x + 100, p.y, 0), Vector3(p.x + 100, p.y + 100, 0)},
                                              "PC-填充", 0, "BYLAYER", 256);
        box->flags |= 1;
        DXF_IO::addHatchBoundary(doc.addHatch(p, "PC-填充", "SOLID"), box);
        break;
    }
    case 1: {
        DRW_Circle* ring = doc.addCircle(p, 50.0f, "PC-洞", "BYLAYER", 256);
        DXF_IO::addHatchBoundary(doc.addHatch(Vector3(), "PC-洞", "ANSI37"), ring);
        break;
    }
    case 2: {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        EXPECT_EQ(doc.addHatch(Vector3(nan, 0, 0), "PC-填充", "SOLID"), nullptr);
        break;
    }
    case 3:
        doc.addHatch(p, "PC-填充", "SOLID");  // without a loop
        break;
    default:
        doc.addLine(p, Vector3(p.x + 10, p.y, 0), "PC-板", "BYLAYER", 256);
        break;
    }
}

void drawScript(DXF_IO& doc, const Script& script)
{
    sheetscript::drawSheets(doc, script.threads, false, drawHatchOrOther);
    for (int i = 0; i < script.modelSpaceHatches; ++i) {
        DRW_LWPolyline* box = doc.addPolyline({Vector3(float(i), 0, 0), Vector3(float(i) + 5, 0, 0),
                                               Vector3(float(i) + 5, 5, 0)},
                                              "PC-填充", 0, "BYLAYER", 256);
        box->flags |= 1;
        DXF_IO::addHatchBoundary(doc.addHatch(Vector3(), "PC-填充", "SOLID"), box);
    }
    sheetscript::sortBlocksByName(doc);
}

std::string drawAndSave(const Script& script, bool firstForm, const std::string& file)
{
    DXF_IO doc;
    doc.hatchesRegisteredLocked = firstForm;
    return sheetscript::drawAndSave(
        doc, file, script.redrawn, script.twice, [&script](DXF_IO& d) { drawScript(d, script); }, [](DXF_IO&) {});
}

TEST(HatchRegistration, BlockListsSaveTheSameBytesAsTheLockedList)
{
    testsupport::TempDir dir;
    std::mt19937 rng(424242);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const Script script = randomScript(rng, round);
        const std::string first = drawAndSave(script, true, (dir.path() / "first.dxf").string());
        const std::string lists = drawAndSave(script, false, (dir.path() / "lists.dxf").string());
        ASSERT_FALSE(first.empty());
        ASSERT_EQ(first.size(), lists.size());
        EXPECT_TRUE(first == lists);
    }
}

// A hatch drawn into a sheet waits in the sheet's list, one drawn in model space in the
// document's; the first form puts both in the document's.
TEST(HatchRegistration, HatchGoesToTheListOfWhereItWasDrawn)
{
    for (bool firstForm : {false, true}) {
        SCOPED_TRACE(firstForm);
        DXF_IO doc;
        doc.hatchesRegisteredLocked = firstForm;
        ASSERT_TRUE(doc.newDocument("unused.dxf", false));
        // The new drawing's symbol blocks hold hatches of their own.
        const std::vector<DRW_Hatch*> symbols = doc.hatches;
        DRW_Hatch* inModelSpace = doc.addHatch(Vector3(), "PC-填充", "SOLID");
        DRW_Hatch* inSheet = nullptr;
        dx_ifaceBlock* sheet = nullptr;
        {
            auto scope = doc.beginBlock("sheet", Vector3(), "0", true);
            sheet = scope.block();
            inSheet = doc.addHatch(Vector3(), "PC-填充", "SOLID");
        }
        ASSERT_NE(inModelSpace, nullptr);
        ASSERT_NE(inSheet, nullptr);
        std::vector<DRW_Hatch*> expected = symbols;
        expected.push_back(inModelSpace);
        if (firstForm) {
            EXPECT_FALSE(symbols.empty());
            expected.push_back(inSheet);
            EXPECT_TRUE(sheet->hatches.empty());
        } else {
            EXPECT_TRUE(symbols.empty());
            EXPECT_EQ(sheet->hatches, std::vector<DRW_Hatch*>{inSheet});
        }
        EXPECT_EQ(doc.hatches, expected);
        ASSERT_EQ(sheet->entities.size(), 1u);
        EXPECT_EQ(sheet->entities[0], inSheet);
    }
}

}  // namespace
}  // namespace zel
