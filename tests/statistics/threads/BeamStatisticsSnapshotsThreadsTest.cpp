// The statistics overview takes its beams' snapshots on the worker pool, one beam per task, the
// rows written in the beams' order: on random beams (sections, bar counts, side bars, lengths,
// some without a drawing setting, some measured before) the snapshots and the rows written from
// them equal those of the beams' snapshots built one after another on this thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../../beam/BeamBarRowsReference.h"
#include "../../beam/BeamFixture.h"
#include "beam/Beam2.h"
#include "beam/BeamSheetSnapshot.h"
#include "beam/BeamStatisticsRows.h"
#include "beam/BeamWorkbookRows.h"
#include "dxf/ExportDxfParm.h"
#include "production/MemberStatisticsSheets.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "runtime/ThreadPool.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {
namespace {

// A random beam type whose side bars match or not, that drawn after the rest.
void randomMatchedBeamType(const std::string& type, std::mt19937& rng)
{
    auto section = test::beam::randomBeamType(type, rng);
    section->isTwistMatchTwist = rng() % 2 == 0;
}

// Every cell of the sheet, in order: row, column, type, number bits, text, formula, format.
std::vector<std::string> cellsOf(const xl::Sheet& sheet)
{
    std::vector<std::string> out;
    for (const auto& [row, cells] : sheet.rowsOfCells())
        for (const xl::Cell& c : cells.cells)
            out.push_back(std::to_string(row) + "," + std::to_string(c.col) + ":" + std::to_string(int(c.type)) + ":" +
                          std::to_string(std::bit_cast<uint64_t>(c.num)) + ":" + c.str + ":" + c.formula + ":" +
                          std::to_string(reinterpret_cast<uintptr_t>(c.format)));
    return out;
}

TEST(BeamStatisticsSnapshotsThreads, SnapshotsOnTheWorkersEqualThoseBuiltInTurn)
{
    std::mt19937 rng(4242);
    auto pick = [&](float lo, float hi) { return lo + (hi - lo) * float(rng() % 1000) / 999.0f; };
    test::beam::BeamFloor f;
    std::vector<std::shared_ptr<Beam2>> kept;
    std::vector<Beam2*> beams;
    for (int i = 0; i < 48; ++i) {
        // Every third beam shares the section of the one before: some rows come out alike.
        const std::string type = "B-threads-" + std::to_string(i - i % 3);
        if (i % 3 == 0)
            randomMatchedBeamType(type, rng);
        const float z = float(i) * 1.5f;
        auto beam = f.beam(0, z, pick(3.0f, 9.0f), z + 0.3f, rng() % 7 == 0 ? "no-such-type" : type);
        beam->regenerate();
        if (rng() % 2 == 0)
            buildBeamSheetSnapshot(*beam);  // lengths measured once already
        beams.push_back(beam.get());
        kept.push_back(std::move(beam));
    }

    // The former form: each beam's snapshot in turn, on this thread.
    std::vector<BeamSheetSnapshot> inTurn;
    for (Beam2* beam : beams)
        inTurn.push_back(buildBeamStatisticsSnapshot(*beam));

    std::vector<BeamSheetSnapshot> onWorkers;
    {
        ThreadPool pool(8);
        onWorkers = buildBeamStatisticsSnapshots(beams);
    }
    // Without a pool, one after another as well.
    const std::vector<BeamSheetSnapshot> withoutPool = buildBeamStatisticsSnapshots(beams);

    xl::Book book(xl::Book::Kind::Xlsx);
    xl::Format* number = book.addFormat();
    xl::Format* text = book.addFormat();
    xl::Sheet* expected = book.addSheet("in turn");
    int listed = 0;
    for (size_t i = 0; i < inTurn.size(); ++i) {
        ASSERT_TRUE(writeBeamStatisticsRow(inTurn[i], *expected, int(i) + 3, int(i) + 1, number, text));
        listed += int(inTurn[i].barRows.size());
    }
    EXPECT_GT(listed, 100);  // the beams list bar rows, not only beams without a setting
    for (const std::vector<BeamSheetSnapshot>* snapshots : {&std::as_const(onWorkers), &withoutPool}) {
        ASSERT_EQ(snapshots->size(), inTurn.size());
        xl::Sheet* sheet = book.addSheet("sheet " + std::to_string(book.sheetCount()));
        for (size_t i = 0; i < snapshots->size(); ++i) {
            const BeamSheetSnapshot &a = inTurn[i], &b = (*snapshots)[i];
            EXPECT_EQ(b.qualifiedName, a.qualifiedName) << i;
            EXPECT_EQ(b.hasNotation, a.hasNotation) << i;
            EXPECT_EQ(b.statisticsOnly, a.statisticsOnly) << i;
            EXPECT_EQ(b.lengthMm, a.lengthMm) << i;
            EXPECT_EQ(b.widthMm, a.widthMm) << i;
            EXPECT_EQ(b.heightMm, a.heightMm) << i;
            EXPECT_EQ(std::bit_cast<uint32_t>(b.volume), std::bit_cast<uint32_t>(a.volume)) << i;
            EXPECT_EQ(std::bit_cast<uint32_t>(b.weight), std::bit_cast<uint32_t>(a.weight)) << i;
            EXPECT_EQ(b.concreteGrade, a.concreteGrade) << i;
            EXPECT_EQ(b.antiEarthquakeLevel, a.antiEarthquakeLevel) << i;
            ASSERT_EQ(b.barRows.size(), a.barRows.size()) << i;
            for (size_t r = 0; r < a.barRows.size(); ++r) {
                const BeamRebarTableRow &x = a.barRows[r], &y = b.barRows[r];
                EXPECT_EQ(y.category, x.category) << i << ", row " << r;
                EXPECT_EQ(y.lineIndex, x.lineIndex) << i << ", row " << r;
                EXPECT_EQ(y.count, x.count) << i << ", row " << r;
                EXPECT_EQ(y.mark, x.mark) << i << ", row " << r;
                EXPECT_EQ(std::bit_cast<uint32_t>(y.radius), std::bit_cast<uint32_t>(x.radius)) << i << ", row " << r;
                EXPECT_EQ(std::bit_cast<uint32_t>(y.lineLength), std::bit_cast<uint32_t>(x.lineLength))
                    << i << ", row " << r;
            }
            ASSERT_TRUE(writeBeamStatisticsRow(b, *sheet, int(i) + 3, int(i) + 1, number, text));
        }
        EXPECT_EQ(cellsOf(*sheet), cellsOf(*expected));
    }
}

// The whole overview sheet of three floors of random beams, written with the snapshots taken on
// the workers: every beam row equals the row the beam's snapshot built in turn gives at the same
// place (floor by floor, in the members' order), and no other numbered row is there.
TEST(BeamStatisticsSnapshotsThreads, TheOverviewSheetListsEachFloorsBeamsInTheirOrder)
{
    std::mt19937 rng(515);
    auto pick = [&](float lo, float hi) { return lo + (hi - lo) * float(rng() % 1000) / 999.0f; };
    std::vector<test::beam::BeamFloor> floors(3);
    ExportDxfParm parm;
    for (size_t k = 0; k < floors.size(); ++k) {
        test::beam::BeamFloor& f = floors[k];
        const int count = 5 + int(rng() % 12);
        for (int i = 0; i < count; ++i) {
            const std::string type = "B-sheet-" + std::to_string(k) + "-" + std::to_string(i % 4);
            if (i < 4)
                randomMatchedBeamType(type, rng);
            const float z = float(i) * 1.5f;
            auto beam = f.beam(0, z, pick(3.0f, 9.0f), z + 0.3f, rng() % 7 == 0 ? "no-such-type" : type);
            beam->name = std::to_string(1 + rng() % 40);
            beam->regenerate();
        }
        parm.floors.push_back(f.floor.get());
    }

    xl::Book book(xl::Book::Kind::Xlsx);
    xl::Format* centre = book.addFormat();
    xl::Format* wrap = book.addFormat();
    xl::Sheet* sheet = book.addSheet("Sheet1");
    xl::Sheet* expected = book.addSheet("expected");
    int listed = 0;
    {
        ThreadPool pool(8);
        listed = writeComponentStatisticsSheet(parm, MemberBookKind::Beam, sheet, centre, wrap, nullptr);
    }
    // The former form: each floor's beams in turn, their snapshots built one after another, the
    // rows placed as the sheet places them (three head rows, ten rows between floors).
    int row = 0, rows = 0;
    for (FloorLayer* floor : parm.floors) {
        int body = row + 3, serial = 1;
        for (BaseObject* member : floorMembersOfKind(*floor, MemberBookKind::Beam)) {
            ASSERT_TRUE(writeBeamStatisticsRow(buildBeamStatisticsSnapshot(*static_cast<Beam2*>(member)), *expected,
                                               body++, serial++, centre, wrap));
            ++rows;
        }
        row = body + 10;
    }
    EXPECT_EQ(listed, rows);
    EXPECT_GT(rows, 15);
    // The numbered rows of the sheet are exactly the expected ones.
    std::vector<std::string> numbered;
    for (const std::string& cell : cellsOf(*sheet)) {
        const int at = std::stoi(cell);
        if (expected->rowsOfCells().count(at))
            numbered.push_back(cell);
    }
    EXPECT_EQ(numbered, cellsOf(*expected));
    int sheetNumbered = 0;
    for (const auto& [at, cells] : sheet->rowsOfCells())
        if (!cells.cells.empty() && cells.cells.front().col == 0 && cells.cells.front().type == xl::CELLTYPE_NUMBER)
            ++sheetNumbered;
    EXPECT_EQ(sheetNumbered, rows);
}

// The snapshots read each category's bars in place and keep the bars' line signatures from one
// book to the next: over rounds of snapshots taken on the workers, with random bars edited
// between rounds through their counted writers (a vertex moved, the radius, the removed flag, the
// lines of another bar), every beam's rows equal the first row loop over copied lists with the
// lines signed afresh (BeamBarRowsReference.h).
TEST(BeamStatisticsSnapshotsThreads, RowsAfterBarEditsEqualTheFirstRowLoop)
{
    std::mt19937 rng(8080);
    auto pick = [&](float lo, float hi) { return lo + (hi - lo) * float(rng() % 1000) / 999.0f; };
    test::beam::BeamFloor f;
    std::vector<std::shared_ptr<Beam2>> kept;
    std::vector<Beam2*> beams;
    int extraHoops = 0;
    for (int i = 0; i < 24; ++i) {
        const std::string type = "B-edits-" + std::to_string(i - i % 2);
        if (i % 2 == 0)
            randomMatchedBeamType(type, rng);
        const float z = float(i) * 1.5f;
        auto beam = f.beam(0, z, pick(3.0f, 9.0f), z + 0.3f, type);
        beam->regenerate();
        // Extra hoops on every third beam: the two hoop slots list one category together.
        RebarBatch* hoops = beam->barSlots[int(BeamBarSlot::Hoops)];
        RebarBatch* extra = beam->barSlots[int(BeamBarSlot::AdditionalHoops)];
        if (i % 3 == 0 && hoops && extra) {
            const auto list = hoops->copyRebarList(true);
            for (size_t k = 0; k < list.size(); k += 2) {
                auto bar = extra->addRebar(RebarKind::Hoop);
                bar->assignRadius(list[k]->radius);
                bar->editShape().lines = list[k]->shape.lines;
                if (k % 4 == 0 && !bar->shape.lines.empty() && !bar->shape.lines.front().vertices.empty())
                    bar->editShape().lines.front().vertices.front().z += 0.02f;
                ++extraHoops;
            }
        }
        beams.push_back(beam.get());
        kept.push_back(std::move(beam));
    }
    std::vector<std::shared_ptr<RebarData>> bars;
    for (Beam2* beam : beams)
        for (RebarBatch* group : beam->barSlots)
            if (group)
                for (auto& bar : group->copyRebarList(true))
                    bars.push_back(std::move(bar));
    ASSERT_GT(bars.size(), 100u);
    ASSERT_GT(extraHoops, 10);

    ThreadPool pool(4);
    int compared = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round > 0)
            for (int e = 0; e < 40; ++e) {
                RebarData& bar = *bars[rng() % bars.size()];
                switch (rng() % 4) {
                case 0:
                    if (!bar.shape.lines.empty() && bar.shape.lines.front().vertices.size() > 1) {
                        SingleLine& line = bar.editShape().lines.front();
                        line.vertices.back().x += 0.05f;
                        line.markArcsStale();
                    }
                    break;
                case 1: bar.assignRadius(bar.radius + 0.001f); break;
                case 2: bar.assignRemoved(!bar.removed); break;
                default: bar.editShape().lines = bars[rng() % bars.size()]->shape.lines; break;
                }
            }
        const std::vector<BeamSheetSnapshot> snapshots = buildBeamStatisticsSnapshots(beams);
        ASSERT_EQ(snapshots.size(), beams.size());
        for (size_t i = 0; i < beams.size(); ++i) {
            const std::vector<BeamRebarTableRow> expected = reference::statisticsBeamBarRowsFirstForm(*beams[i]);
            const std::vector<BeamRebarTableRow>& rows = snapshots[i].barRows;
            ASSERT_EQ(rows.size(), expected.size()) << i;
            for (size_t r = 0; r < rows.size(); ++r) {
                const BeamRebarTableRow &x = expected[r], &y = rows[r];
                EXPECT_EQ(y.category, x.category) << i << ", row " << r;
                EXPECT_EQ(y.lineIndex, x.lineIndex) << i << ", row " << r;
                EXPECT_EQ(y.count, x.count) << i << ", row " << r;
                EXPECT_EQ(y.mark, x.mark) << i << ", row " << r;
                EXPECT_EQ(std::bit_cast<uint32_t>(y.radius), std::bit_cast<uint32_t>(x.radius)) << i << ", row " << r;
                EXPECT_EQ(std::bit_cast<uint32_t>(y.lineLength), std::bit_cast<uint32_t>(x.lineLength))
                    << i << ", row " << r;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 500);
}

// The rows of each beam are kept from one book to the next by its categories' groups and their
// change counts: over rounds of snapshots taken on the workers, with edits between rounds that
// change a category's rows without touching its bars (bars added to and removed from a list, a
// list reordered, two slots' groups swapped, the torsion match of a section turned), as well as
// bar edits, every beam's rows equal those of the beam's bars grouped afresh (the plain form) and
// those of the first row loop over copied lists.
TEST(BeamStatisticsSnapshotsThreads, KeptRowsFollowListSlotAndTorsionEdits)
{
    std::mt19937 rng(9191);
    auto pick = [&](float lo, float hi) { return lo + (hi - lo) * float(rng() % 1000) / 999.0f; };
    test::beam::BeamFloor f;
    std::vector<std::shared_ptr<Beam2>> kept;
    std::vector<Beam2*> beams;
    std::vector<std::shared_ptr<Beam2D_Data>> sections;
    for (int i = 0; i < 20; ++i) {
        const std::string type = "B-kept-" + std::to_string(i - i % 2);
        if (i % 2 == 0) {
            sections.push_back(test::beam::randomBeamType(type, rng));
            sections.back()->isTwistMatchTwist = rng() % 2 == 0;
        }
        const float z = float(i) * 1.5f;
        auto beam = f.beam(0, z, pick(3.0f, 9.0f), z + 0.3f, type);
        beam->regenerate();
        // Extra hoops on every other beam, some thicker than the hoop they copy: the two hoop slots
        // list one category together, and groups of one length come in the order of their slots.
        RebarBatch* hoops = beam->barSlot(BeamBarSlot::Hoops);
        RebarBatch* extra = beam->barSlot(BeamBarSlot::AdditionalHoops);
        if (i % 2 == 0 && hoops && extra)
            for (const auto& bar : hoops->copyRebarList(true)) {
                if (rng() % 3 != 0)
                    continue;
                auto added = extra->addRebar(RebarKind::Hoop);
                added->assignRadius(rng() % 2 == 0 ? bar->radius : bar->radius + 0.001f);
                added->editShape().lines = bar->shape.lines;
            }
        beams.push_back(beam.get());
        kept.push_back(std::move(beam));
    }
    // Groups of the beams that hold bars, with their beam.
    std::vector<std::pair<Beam2*, RebarBatch*>> groups;
    for (Beam2* beam : beams)
        for (RebarBatch* group : beam->barSlots)
            if (group && !group->rebars.empty())
                groups.emplace_back(beam, group);
    ASSERT_GT(groups.size(), 40u);

    const auto sameRows = [](const std::vector<BeamRebarTableRow>& rows, const std::vector<BeamRebarTableRow>& expected,
                             const std::string& what) {
        ASSERT_EQ(rows.size(), expected.size()) << what;
        for (size_t r = 0; r < rows.size(); ++r) {
            const BeamRebarTableRow &x = expected[r], &y = rows[r];
            EXPECT_EQ(y.category, x.category) << what << ", row " << r;
            EXPECT_EQ(y.lineIndex, x.lineIndex) << what << ", row " << r;
            EXPECT_EQ(y.count, x.count) << what << ", row " << r;
            EXPECT_EQ(y.mark, x.mark) << what << ", row " << r;
            EXPECT_EQ(std::bit_cast<uint32_t>(y.radius), std::bit_cast<uint32_t>(x.radius)) << what << ", row " << r;
            EXPECT_EQ(std::bit_cast<uint32_t>(y.lineLength), std::bit_cast<uint32_t>(x.lineLength))
                << what << ", row " << r;
        }
    };

    ThreadPool pool(4);
    std::vector<Beam2*> swapped;  // beams whose hoop slots are swapped, once per swap
    int edits[6] = {};
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round > 0)
            for (int e = 0; e < 12; ++e) {
                auto [beam, group] = groups[rng() % groups.size()];
                const auto list = group->copyRebarList(false);
                const int kind = int(rng() % 6);
                switch (kind) {
                case 0:  // a bar's lines moved
                    if (!list.empty() && !list.front()->shape.lines.empty() &&
                        list.front()->shape.lines.front().vertices.size() > 1) {
                        SingleLine& line = list[rng() % list.size()]->editShape().lines.front();
                        line.vertices.back().x += 0.05f;
                        line.markArcsStale();
                    }
                    break;
                case 1:  // a bar taken out of its list
                    if (list.size() > 1)
                        group->removeRebar(list[rng() % list.size()].get());
                    break;
                case 2:  // a bar added with another's lines
                    if (!list.empty()) {
                        const auto& from = list[rng() % list.size()];
                        auto added = group->addRebar(from->kindFlag);
                        added->assignRadius(from->radius);
                        added->editShape().lines = from->shape.lines;
                    }
                    break;
                case 3:  // the list reordered
                    std::reverse(group->editRebars().begin(), group->editRebars().end());
                    break;
                case 4: {  // the two hoop slots' groups swapped (restored at the end)
                    RebarBatch*& hoops = beam->barSlot(BeamBarSlot::Hoops);
                    RebarBatch*& extra = beam->barSlot(BeamBarSlot::AdditionalHoops);
                    if (!hoops || !extra || hoops->rebars.empty() || extra->rebars.empty())
                        continue;
                    std::swap(hoops, extra);
                    swapped.push_back(beam);
                    break;
                }
                default:  // the torsion match of a section turned
                    sections[rng() % sections.size()]->isTwistMatchTwist ^= true;
                    break;
                }
                ++edits[kind];
            }
        const std::vector<BeamSheetSnapshot> snapshots = buildBeamStatisticsSnapshots(beams);
        ASSERT_EQ(snapshots.size(), beams.size());
        for (size_t i = 0; i < beams.size(); ++i) {
            if (!snapshots[i].hasNotation)
                continue;
            std::vector<BeamRebarTableRow> plain;
            appendBeamStatisticsRows(*beams[i], plain, false);
            sameRows(snapshots[i].barRows, plain, "beam " + std::to_string(i) + ", plain form");
            sameRows(snapshots[i].barRows, reference::statisticsBeamBarRowsFirstForm(*beams[i]),
                     "beam " + std::to_string(i) + ", first form");
        }
    }
    for (int kind = 0; kind < 6; ++kind)
        EXPECT_GT(edits[kind], 2) << kind;

    // Two books at once, after one more edit of every group: both make, keep and read the same
    // beams' rows at the same time.
    for (auto& [beam, group] : groups)
        std::reverse(group->editRebars().begin(), group->editRebars().end());
    std::vector<BeamSheetSnapshot> first, second;
    std::thread other([&] { first = buildBeamStatisticsSnapshots(beams); });
    second = buildBeamStatisticsSnapshots(beams);
    other.join();
    ASSERT_EQ(first.size(), beams.size());
    ASSERT_EQ(second.size(), beams.size());
    for (size_t i = 0; i < beams.size(); ++i) {
        std::vector<BeamRebarTableRow> plain;
        appendBeamStatisticsRows(*beams[i], plain, false);
        sameRows(first[i].barRows, plain, "beam " + std::to_string(i) + ", first of two books");
        sameRows(second[i].barRows, plain, "beam " + std::to_string(i) + ", second of two books");
    }
    for (auto it = swapped.rbegin(); it != swapped.rend(); ++it)
        std::swap((*it)->barSlot(BeamBarSlot::Hoops), (*it)->barSlot(BeamBarSlot::AdditionalHoops));
}

}  // namespace
}  // namespace zel
