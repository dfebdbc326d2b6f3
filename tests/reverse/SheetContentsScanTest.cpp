// The sheet steps visit only the entries of the shared lists that belong to their sheet: on a
// drawing of many sheets they look at far fewer entries than a scan of every list per sheet,
// and every sheet gets the same tables, views, lines and texts.
#include <gtest/gtest.h>

#include <sstream>

#include "DetailSheetFixture.h"
#include "RecordingConsole.h"
#include "reverse/ParmTabSearchProssor.h"

namespace zel {
namespace {

std::string contents(const ParmTabSearchProssor& p)
{
    std::ostringstream out;
    for (const DwgDraw_SingleSubPlate* s : p.sheets) {
        out << "sheet " << s->frameRect[0] << "," << s->frameRect[3] << "\n";
        for (const SheetTable& t : s->tables) {
            out << " table " << t.borderLines.size() << " " << t.innerLines.size();
            for (const auto& c : t.cells)
                out << " [" << (c->texts.empty() ? "" : c->texts.front()->text) << "]";
            out << "\n";
        }
        for (const SheetView& v : s->views) {
            out << " view " << v.outlineLines.size() << " " << v.trussLines.size() << " " << v.barLines.size() << " "
                << v.otherLines.size() << " " << v.extraLines.size() << " " << v.noteTexts.size() << " "
                << v.texts.size();
            for (const SingleLine* l : v.otherLines)
                out << " " << l;
            out << "\n";
        }
    }
    return out.str();
}

TEST(SheetContentsScan, IndexedStepsVisitFewEntriesAndClaimTheSame)
{
    testsupport::SheetDrawing d;
    for (int i = 0; i < 40; ++i) {
        const float ox = float(i % 8) * 9.0f, oz = float(i / 8) * 7.0f;
        d.addDetailSheet(ox, oz, "P" + std::to_string(i));
        d.addClutter(ox, oz, 150, 20, uint32_t(i));
    }
    testsupport::RecordingConsole console;
    const auto run = [&](bool whole) {
        ParmTabSearchProssor::runHooks().scanWholeLists = whole;
        auto p = std::make_unique<ParmTabSearchProssor>();
        p->refGraph = d.graph.get();
        EXPECT_TRUE(p->startSearch(SearchParams()));
        ParmTabSearchProssor::runHooks() = {};
        return p;
    };
    const auto literal = run(true);
    const auto indexed = run(false);
    ASSERT_EQ(indexed->sheets.size(), 40u);
    EXPECT_EQ(contents(*indexed), contents(*literal));
    // The indexed steps: one pass over each list, then each sheet its own entries.
    EXPECT_GE(literal->visitedEntries, 20 * indexed->visitedEntries)
        << literal->visitedEntries << " against " << indexed->visitedEntries;
}

}  // namespace
}  // namespace zel
