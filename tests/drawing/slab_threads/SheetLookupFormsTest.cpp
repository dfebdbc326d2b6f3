// The document's block look-ups by name (findBlock and the view measures' inserts) through the
// name index give the file the former list scans and sorted copies give: seeded panel sheets
// drawn in turn into a document of each form, the names the document makes from the time and a
// counter taken over from the first, saved and compared byte for byte; and the sheets drawn on
// eight threads at once through the index, whose file reads back clean; and sheets drawn on
// eight threads at once with the tube stage's marked record walk and the section finish's keys
// made once, each into a document of its own, saved as the same sheets drawn in turn with the
// sorted walk and the keys compared afresh; and sheets drawn on eight threads at once into one
// document, each filed under its sheet, with the document mutex tried again before a thread
// sleeps, saved as the same sheets drawn in turn with the mutex taken the first way; and such
// sheets with their inner blocks closed and unnamed blocks named without the mutex, saved as the
// sheets drawn in turn with both under it, and with blocks opened with their insert under one
// hold of the mutex and found by name without it, saved as the sheets drawn in turn in the former
// forms; and sheets drawn at once with the kept text advances, saved as the sheets drawn in turn
// measuring each advance.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <thread>

#include "../../dxf/EzdxfDump.h"
#include "../slab/WorkedPanel.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/DocumentLock.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/HiddenLineMesh.h"
#include "layout/LayoutSet_SubPlate.h"
#include "layout/SectionData.h"
#include "layout/TextAdvanceTable.h"

namespace zel {
namespace {

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct SheetSet {
    LayoutManager layouts;
    std::vector<std::shared_ptr<subPlate>> panels;
    std::shared_ptr<FloorLayer> floor;
    std::shared_ptr<LayoutSet_SubPlate> layout =
        std::make_shared<LayoutSet_SubPlate>("p", LayoutRect(0, 0.42f, 0.594f, 0), 25.0f);
    std::shared_ptr<LayoutSet_Contents> contents = std::make_shared<LayoutSet_Contents>();
    LayoutExportCopy copy;
    // count panels of the worked kinds 0, 2, 0, 2, ...
    explicit SheetSet(size_t count = 3)
    {
        for (size_t i = 0; i < count; ++i)
            panels.push_back(slabtest::meshedWorkedPanel(i % 2 == 0 ? 0 : 2));
        floor = slabtest::onFloor(panels[0], "YB1");
        for (size_t i = 1; i < panels.size(); ++i) {
            floor->addChild(pipeline::inRegion(panels[i]));
            panels[i]->name = "TB" + std::to_string(i);
            panels[i]->verbatimName = 1;
        }
        layout->frameName = "default_A2";
        contents->templateBlock = "ContentsTemplate";
        copy = layouts.exportCopy();
    }
    std::shared_ptr<DXF_IO> document(const std::string& path) const
    {
        auto doc = std::make_shared<DXF_IO>();
        doc->exportOptions = std::make_shared<ExportDxfParm>();
        EXPECT_TRUE(doc->newDocument(path, false));
        doc->loadSheetTemplates({layout.get()}, *contents);
        return doc;
    }
    void draw(const std::shared_ptr<DXF_IO>& doc, int sheet, size_t panel) const
    {
        panels[panel]->drawDetailSheet(nullptr, doc, VORN::Vector3(20.0f * float(sheet % 4), -12.0f * float(sheet / 4), 0),
                                       layout, contents, sheet, {panels[panel].get()}, "", 0, false, 1, 1, &copy);
    }
};

// Gives the blocks of `to` (the same sheets drawn in the same order) the names of `from`'s, and
// the inserts the new names.
void takeNames(const DXF_IO& from, DXF_IO& to)
{
    ASSERT_EQ(from.data->blocks.size(), to.data->blocks.size());
    std::map<std::string, std::string> renamed;
    auto a = from.data->blocks.begin();
    for (dx_ifaceBlock* block : to.data->blocks) {
        if (block->name != (*a)->name)
            renamed[block->name] = (*a)->name;
        block->name = (*a)->name;
        ++a;
    }
    auto rename = [&renamed](dx_ifaceBlock* block) {
        for (DRW_Entity* e : block->entities)
            if (e && e->eType == DRW::INSERT) {
                auto* insert = static_cast<DRW_Insert*>(e);
                auto it = renamed.find(insert->name);
                if (it != renamed.end())
                    insert->name = it->second;
            }
    };
    for (dx_ifaceBlock* block : to.data->blocks)
        rename(block);
    rename(to.data->modelSpace);
}

// Two sheets a panel, the panels' sheets apart in the order (a panel is drawn by one thread at a
// time, as the export draws it): sheet s is drawn of panel s % threads.
size_t panelOfSheet(int sheet, int threads) { return size_t(sheet % threads); }

// The sheets drawn one after the other on this thread.
void drawSheetsInTurn(const SheetSet& set, const std::shared_ptr<DXF_IO>& doc, int threads)
{
    for (int sheet = 0; sheet < 2 * threads; ++sheet)
        set.draw(doc, sheet, panelOfSheet(sheet, threads));
}

// The same sheets drawn at once on as many threads, thread t drawing sheets t and t + threads
// each in its sheet scope, then put in sheet order.
void drawSheetsAtOnce(const SheetSet& set, const std::shared_ptr<DXF_IO>& doc, int threads)
{
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int sheet = t; sheet < 2 * threads; sheet += threads) {
                DXF_IO::SheetScope scope = doc->beginSheet(uint64_t(sheet));
                set.draw(doc, sheet, panelOfSheet(sheet, threads));
                scope.end();
                doc->closeThreadBlocks();
            }
        });
    for (auto& worker : workers)
        worker.join();
    doc->putSheetsInOrder();
}

// Where two saved files first differ, for a failure's message.
std::ptrdiff_t firstDifference(const std::string& a, const std::string& b)
{
    return std::distance(a.begin(), std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first);
}

// Saves the second document under the first one's block names and both files, which must hold
// the same bytes (more than 100 kB of them); the first file's bytes go to firstBytes.
void expectSavedAlike(DXF_IO& first, const std::string& firstPath, DXF_IO& second, const std::string& secondPath,
                      std::string& firstBytes)
{
    takeNames(first, second);
    ASSERT_TRUE(first.save()) << first.lastError();
    ASSERT_TRUE(second.save()) << second.lastError();
    firstBytes = fileBytes(firstPath);
    const std::string b = fileBytes(secondPath);
    ASSERT_GT(firstBytes.size(), 100000u);
    ASSERT_TRUE(firstBytes == b) << "the files differ from byte " << firstDifference(firstBytes, b);
}

TEST(SheetLookupForms, IndexedLookupsSaveTheBytesOfTheListScans)
{
    const SheetSet set;
    testsupport::TempDir dir;
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        std::vector<size_t> order;
        for (int s = 0; s < 8; ++s)
            order.push_back(std::uniform_int_distribution<size_t>(0, set.panels.size() - 1)(rng));
        const std::string formerPath = (dir.path() / "former.dxf").string();
        const std::string indexedPath = (dir.path() / "indexed.dxf").string();
        auto former = set.document(formerPath);
        former->blockBoxesSortEach = true;
        former->findBlockScans = true;
        auto indexed = set.document(indexedPath);
        for (size_t s = 0; s < order.size(); ++s) {
            set.draw(former, int(s), order[s]);
            set.draw(indexed, int(s), order[s]);
        }
        takeNames(*former, *indexed);
        ASSERT_TRUE(former->save()) << former->lastError();
        ASSERT_TRUE(indexed->save()) << indexed->lastError();
        const std::string a = fileBytes(formerPath), b = fileBytes(indexedPath);
        ASSERT_FALSE(a.empty());
        ASSERT_TRUE(a == b) << "the files differ from byte " << firstDifference(a, b);
    }
}

TEST(SheetLookupForms, SheetsDrawnOnEightThreadsThroughTheIndexReadBackClean)
{
    // A panel a thread: one panel is drawn by one thread at a time, as the export draws it (a
    // panel's sheet caches its bars' weights while it draws).
    const SheetSet set(8);
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "eight.dxf").string();
    auto doc = set.document(path);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 2; ++round)
                set.draw(doc, 2 * t + round, size_t(t));
            doc->closeThreadBlocks();
        });
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE(doc->save()) << doc->lastError();
    const test::EzdxfDump dump = test::readWithEzdxf(path);
    ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 3000);
    EXPECT_EQ(dump.first("audit.fixes"), "0") << testing::PrintToString(dump.get("audit.fix"));
}

TEST(SheetLookupForms, SheetsDrawnOnEightThreadsSaveTheBytesOfTheFormerViewStageInTurn)
{
    constexpr int kThreads = 8;
    const SheetSet set(kThreads);
    testsupport::TempDir dir;
    std::vector<std::shared_ptr<DXF_IO>> former, now;
    const auto pathOf = [&](const char* form, int t) {
        return (dir.path() / (std::string(form) + std::to_string(t) + ".dxf")).string();
    };
    HiddenLineMesh::sortedRecordWalkOnThisThread = true;
    SectionData::comparingKeysOnThisThread = true;
    for (int t = 0; t < kThreads; ++t) {
        former.push_back(set.document(pathOf("former", t)));
        set.draw(former.back(), t, size_t(t));
    }
    HiddenLineMesh::sortedRecordWalkOnThisThread = false;
    SectionData::comparingKeysOnThisThread = false;
    for (int t = 0; t < kThreads; ++t)
        now.push_back(set.document(pathOf("now", t)));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            set.draw(now[size_t(t)], t, size_t(t));
            now[size_t(t)]->closeThreadBlocks();
        });
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        takeNames(*former[size_t(t)], *now[size_t(t)]);
        ASSERT_TRUE(former[size_t(t)]->save()) << former[size_t(t)]->lastError();
        ASSERT_TRUE(now[size_t(t)]->save()) << now[size_t(t)]->lastError();
        const std::string a = fileBytes(pathOf("former", t)), b = fileBytes(pathOf("now", t));
        ASSERT_GT(a.size(), 100000u) << t;
        ASSERT_TRUE(a == b) << t << ": the files differ from byte " << firstDifference(a, b);
    }
}

TEST(SheetLookupForms, SheetsDrawnAtOnceIntoOneDocumentSaveTheBytesOfTheSheetsInTurn)
{
    constexpr int kThreads = 8;
    const SheetSet set(kThreads);
    testsupport::TempDir dir;
    const std::string inTurnPath = (dir.path() / "in-turn.dxf").string();
    const std::string atOncePath = (dir.path() / "at-once.dxf").string();
    setDocumentLockSleepsAtOnce(true);
    auto inTurn = set.document(inTurnPath);
    drawSheetsInTurn(set, inTurn, kThreads);
    setDocumentLockSleepsAtOnce(false);
    auto atOnce = set.document(atOncePath);
    drawSheetsAtOnce(set, atOnce, kThreads);
    std::string bytes;
    expectSavedAlike(*inTurn, inTurnPath, *atOnce, atOncePath, bytes);
}

// Sheets drawn at once on eight threads into one document save the bytes of the same sheets
// drawn in turn into a document in the former forms `former` sets; on random panels for the
// sheets, one to three sheets a thread, each thread's sheets taken up or down.
void expectAtOnceSavesTheFormerFormsInTurn(const std::function<void(DXF_IO&)>& former, uint32_t seedFactor)
{
    constexpr int kThreads = 8;
    const SheetSet set(kThreads);
    testsupport::TempDir dir;
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed * seedFactor);
        std::vector<size_t> panelOfSlot(kThreads);
        for (size_t i = 0; i < panelOfSlot.size(); ++i)
            panelOfSlot[i] = i;
        std::shuffle(panelOfSlot.begin(), panelOfSlot.end(), rng);
        const int sheets = kThreads * std::uniform_int_distribution<int>(1, 3)(rng);
        std::vector<bool> downwards(kThreads);
        for (int t = 0; t < kThreads; ++t)
            downwards[size_t(t)] = rng() % 2 == 0;
        // A panel is drawn by one thread at a time, as the export draws it.
        const auto panelOf = [&](int sheet) { return panelOfSlot[size_t(sheet % kThreads)]; };
        const std::string inTurnPath = (dir.path() / ("locked" + std::to_string(seed) + ".dxf")).string();
        const std::string atOncePath = (dir.path() / ("unlocked" + std::to_string(seed) + ".dxf")).string();
        auto inTurn = set.document(inTurnPath);
        former(*inTurn);
        for (int sheet = 0; sheet < sheets; ++sheet)
            set.draw(inTurn, sheet, panelOf(sheet));
        auto atOnce = set.document(atOncePath);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                std::vector<int> mine;
                for (int sheet = t; sheet < sheets; sheet += kThreads)
                    mine.push_back(sheet);
                if (downwards[size_t(t)])
                    std::reverse(mine.begin(), mine.end());
                for (int sheet : mine) {
                    DXF_IO::SheetScope scope = atOnce->beginSheet(uint64_t(sheet));
                    set.draw(atOnce, sheet, panelOf(sheet));
                    scope.end();
                    atOnce->closeThreadBlocks();
                }
            });
        for (auto& thread : threads)
            thread.join();
        atOnce->putSheetsInOrder();
        EXPECT_TRUE(atOnce->blockStacks.empty());
        std::string bytes;
        expectSavedAlike(*inTurn, inTurnPath, *atOnce, atOncePath, bytes);
    }
}

// Inner blocks closed and unnamed blocks named without the document mutex, against both under it.
TEST(SheetLookupForms, SheetsDrawnAtOnceWithoutTheMutexSaveTheBytesOfTheLockedFormsInTurn)
{
    expectAtOnceSavesTheFormerFormsInTurn(
        [](DXF_IO& doc) {
            doc.blockEndsLocked = true;
            doc.generatedNamesLocked = true;
        },
        104729u);
}

// Blocks opened with their insert under one hold of the mutex and found by name without it,
// against the insert and the listing under the mutex apart and every look-up under it.
TEST(SheetLookupForms, SheetsDrawnAtOnceWithOneHoldOpensAndUnlockedLookUpsSaveTheBytesOfTheLockedFormsInTurn)
{
    expectAtOnceSavesTheFormerFormsInTurn(
        [](DXF_IO& doc) {
            doc.blockOpensLockedApart = true;
            doc.blockLookupsLocked = true;
        },
        7727u);
}

// Whole sheets whose texts' boxes take the advances kept for code points beyond the prebuilt
// table, drawn on eight threads at once, save the bytes of the same sheets drawn in turn with
// every advance measured through the font on each call; the sheets hold such code points.
TEST(SheetLookupForms, SheetsDrawnWithKeptAdvancesSaveTheBytesOfMeasuringEachCall)
{
    constexpr int kThreads = 8;
    const SheetSet set(kThreads);
    testsupport::TempDir dir;
    const std::string eachPath = (dir.path() / "each.dxf").string();
    const std::string keptPath = (dir.path() / "kept.dxf").string();
    TextAdvanceTable::setMeasureEachCall(true);
    auto each = set.document(eachPath);
    drawSheetsInTurn(set, each, kThreads);
    TextAdvanceTable::setMeasureEachCall(false);
    auto kept = set.document(keptPath);
    drawSheetsAtOnce(set, kept, kThreads);
    std::string a;
    expectSavedAlike(*each, eachPath, *kept, keptPath, a);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    // Three-byte UTF-8 (U+0800 on): the texts reach past the prebuilt table.
    ASSERT_NE(std::find_if(a.begin(), a.end(), [](char c) { return (unsigned char)c >= 0xE0; }), a.end());
}

}  // namespace
}  // namespace zel
