// The rebar detail book's wall and flight blocks written floor by floor with their sketches
// encoded ahead on eight workers, against the same blocks written one by one with each sketch
// encoded on first use: random members and sketches give the same book, part for part.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TempDir.h"
#include "ZipParts.h"
#include "dxf/SketchImageSet.h"
#include "geometry/MultiLine.h"
#include "rebar/RebarData.h"
#include "runtime/ThreadPool.h"
#include "statistics/SlabWorkbookRows.h"
#include "statistics/StairWorkbookRows.h"
#include "statistics/WallWorkbookRows.h"
#include "vorn/core/Exception.h"
#include "vorn/core/Image.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {
namespace {

// Keys run from 0 to 47. randomBar draws from -1 to 52, so 48 to 52 stand for sketches that no set
// ever holds.
constexpr int kSketchKeys = 48;

// Sketches of random sizes, grey and colour; some keys have no image, one an empty image.
SketchImageSet randomSketches(std::mt19937& random)
{
    SketchImageSet set;
    for (int key = 0; key < kSketchKeys; ++key) {
        // Leaves out 4, 13, 22, 31 and 40. A bar may still name them, so both ways of writing have
        // to cope with a key that has no entry.
        if (key % 9 == 4)
            continue;  // a key the set lacks
        auto image = std::make_shared<VORN::Image>();
        // Key 7 keeps its default-constructed image: the entry is there and its pointer is not
        // null, but it has no pixels.
        if (key != 7) {
            const bool grey = random() % 2 == 0;
            image->create(1 + random() % 90, 1 + random() % 60, grey ? VORN::PF_L8 : VORN::PF_R8G8B8);
            // About three bytes in four are 255 and the rest arbitrary, so that two sketches of
            // the same size still differ in their encoded bytes.
            for (size_t i = 0; i < image->getSize(); ++i)
                image->getData()[i] = uint8_t(random() % 4 == 0 ? random() : 255);
        }
        set.images[key] = image;
    }
    return set;
}

std::shared_ptr<RebarData> randomBar(std::mt19937& random)
{
    auto bar = std::make_shared<RebarData>();
    // Radii from 0.003 to 0.012.
    bar->assignRadius(0.003f + 0.001f * float(random() % 10));
    const int lines = 1 + int(random() % 3);
    for (int l = 0; l < lines; ++l) {
        SingleLine line;
        line.addPoint(VORN::Vector3(0, float(l), 0));
        line.addPoint(VORN::Vector3(0.2f + 0.01f * float(random() % 400), float(l), 0));
        // -1 (no sketch) now and then.
        line.sketchId = int32_t(random() % (kSketchKeys + 6)) - 1;
        bar->editShape().lines.push_back(line);
    }
    return bar;
}

// Bar records of random numbers (repeats of the number before among them), lines and counts;
// some without a bar.
std::vector<RebarGroupRecord> randomRecords(std::mt19937& random)
{
    std::vector<RebarGroupRecord> records;
    // Zero to eight records, so some members have nothing to list.
    const int n = int(random() % 9);
    for (int i = 0; i < n; ++i) {
        RebarGroupRecord record;
        if (random() % 10 != 0)
            record.bar = randomBar(random);
        record.count = 1 + int(random() % 12);
        record.gradeIndex = int32_t(random() % 3);
        // From -1 to 3, while a bar has one to three lines: index 3 is past the end of every bar,
        // and index 1 past the end of a bar with a single line.
        record.lineIndex = int32_t(random() % 5) - 1;
        // Only four codes for up to eight records, so a code often comes back, next to its first
        // use or further down.
        record.legendCode = std::to_string(1 + random() % 4);
        record.scheduleName = random() % 2 ? "砼墙纵筋" : "拉筋";
        records.push_back(std::move(record));
    }
    return records;
}

// The input of both writers: the members of one floor, with the storey count and text that go
// along with each of its blocks.
struct Floor {
    std::vector<WallRowsInput> walls;
    std::vector<StairRowsInput> flights;
    int storeys = 1;
    std::string text;
};

std::vector<Floor> randomFloors(std::mt19937& random)
{
    std::vector<Floor> floors(1 + random() % 3);
    // Counts on over walls, flights and floors, so no two members of a trial share a number: after
    // YWQ1 and YWQ2 the first flight is LT3.
    int serial = 0;
    for (Floor& floor : floors) {
        floor.storeys = 1 + int(random() % 4);
        floor.text = std::to_string(1 + random() % 9);
        // Zero to 29 walls, and below zero to three flights, so the block writers are also handed
        // empty lists.
        const int walls = int(random() % 30);
        for (int w = 0; w < walls; ++w) {
            WallRowsInput wall;
            wall.qualifiedName = "YWQ" + std::to_string(++serial);
            wall.records = randomRecords(random);
            floor.walls.push_back(std::move(wall));
        }
        const int flights = int(random() % 4);
        for (int f = 0; f < flights; ++f) {
            StairRowsInput flight;
            flight.qualifiedName = "LT" + std::to_string(++serial);
            flight.schedule = randomRecords(random);
            floor.flights.push_back(std::move(flight));
        }
    }
    return floors;
}

// Each writer needs a pair of its own. With shared pictures the second writer would find the
// sketches already encoded, and the two counts could not be compared.
struct WrittenBook {
    std::unique_ptr<xl::Book> book;
    SlabSketchPictures pictures;
};

// The book's sheet as the rebar detail book lays out its picture column.
xl::Sheet* detailSheet(xl::Book& book)
{
    xl::Sheet* sheet = book.addSheet("钢筋明细表(选择单构件输入构件)");
    sheet->setCol(3, 3, 27.71);
    return sheet;
}

// Floor by floor, each member's block on its own, each sketch encoded where a row first needs it.
void writeOneByOne(WrittenBook& out, const std::vector<Floor>& floors, const SketchImageSet& sketches)
{
    // The two formats and then the sheet are added in the same order in writeByFloor. The saved
    // files are compared byte for byte, so a change of this order has to be made in both
    // functions.
    xl::Format* cell = out.book->addFormat();
    xl::Format* wrap = out.book->addFormat();
    xl::Sheet* sheet = detailSheet(*out.book);
    // Passed by reference and carried over from block to block and floor to floor, so a block of
    // the wrong height would shift everything after it.
    int row = 1;
    for (const Floor& floor : floors) {
        // All walls of the floor come before its flights, to match the two block calls of
        // writeByFloor.
        for (const WallRowsInput& wall : floor.walls)
            writeWallRebarDetailRows(wall, *sheet, row, floor.storeys, floor.text, "P", cell, wrap, *out.book, &sketches,
                                     out.pictures);
        for (const StairRowsInput& flight : floor.flights)
            writeStairRebarDetailRows(flight, *sheet, row, floor.storeys, floor.text, "P", cell, wrap, *out.book,
                                      &sketches, out.pictures);
    }
}

// Floor by floor, each floor's walls and flights together, as the book writes them.
void writeByFloor(WrittenBook& out, const std::vector<Floor>& floors, const SketchImageSet& sketches)
{
    xl::Format* cell = out.book->addFormat();
    xl::Format* wrap = out.book->addFormat();
    xl::Sheet* sheet = detailSheet(*out.book);
    int row = 1;
    for (const Floor& floor : floors) {
        writeWallRebarDetailBlocks(floor.walls, *sheet, row, floor.storeys, floor.text, "P", cell, wrap, *out.book,
                                   &sketches, out.pictures);
        writeStairRebarDetailBlocks(floor.flights, *sheet, row, floor.storeys, floor.text, "P", cell, wrap,
                                    *out.book, &sketches, out.pictures);
    }
}

// The two books hold the same parts with the same bytes, the times of docProps/core.xml apart.
void expectSameParts(const std::string& a, const std::string& b, const std::string& label)
{
    const auto partsA = testsupport::zipParts(a), partsB = testsupport::zipParts(b);
    // Without this check two archives that both gave no parts would count as equal.
    ASSERT_FALSE(partsA.empty()) << label;
    // Equal counts, together with every name of the first book being found in the second, mean
    // that neither has a part the other lacks. A failed ASSERT leaves only this function; the
    // calling test goes on with its next trial.
    ASSERT_EQ(partsA.size(), partsB.size()) << label;
    for (const auto& [name, bytes] : partsA) {
        const auto it = partsB.find(name);
        ASSERT_NE(it, partsB.end()) << label << ": " << name;
        // The part with the times must still exist in both books; only its bytes are left out.
        if (name != "docProps/core.xml") {
            EXPECT_TRUE(bytes == it->second) << label << ": part " << name << " differs";
        }
    }
}

// No test passes the pool on. The fixture makes a new one before each test body and keeps it alive
// until the test has ended.
class RebarDetailBlocksThreads : public ::testing::Test {
protected:
    // On the heap, as the thread tests make their pools.
    std::unique_ptr<ThreadPool> pool = std::make_unique<ThreadPool>(8);
    testsupport::TempDir dir{"kvta-detail-blocks"};
};

TEST_F(RebarDetailBlocksThreads, RandomFloorsGiveTheBookOfSketchesEncodedOnFirstUse)
{
    // The fixed seed gives the same trials on each run. They all draw from this one generator, so
    // trial 5 can be repeated only by drawing trials 0 to 4 first.
    std::mt19937 random(20270103);
    for (int trial = 0; trial < 24; ++trial) {
        const SketchImageSet sketches = randomSketches(random);
        const std::vector<Floor> floors = randomFloors(random);
        // Trials 2, 5, 8 and so on up to 23 write .xls, the other sixteen .xlsx.
        const xl::Book::Kind kind = trial % 3 == 2 ? xl::Book::Kind::Xls : xl::Book::Kind::Xlsx;
        WrittenBook reference, written;
        reference.book = std::make_unique<xl::Book>(kind);
        written.book = std::make_unique<xl::Book>(kind);
        writeOneByOne(reference, floors, sketches);
        writeByFloor(written, floors, sketches);
        const std::string label = "trial " + std::to_string(trial);

        // Encoding ahead must not do more work than the rows ask for: a sketch that no row needs
        // would raise this count above the reference.
        EXPECT_EQ(written.pictures.encoded, reference.pictures.encoded) << label;
        ASSERT_EQ(written.pictures.entries.size(), reference.pictures.entries.size()) << label;
        // The sizes are equal by now, so finding each reference key in the other map shows that
        // the key sets are the same.
        for (const auto& [key, entry] : reference.pictures.entries) {
            const auto it = written.pictures.entries.find(key);
            ASSERT_NE(it, written.pictures.entries.end()) << label << ": key " << key;
            EXPECT_TRUE(it->second.png == entry.png) << label << ": key " << key;
            EXPECT_EQ(it->second.width, entry.width) << label << ": key " << key;
            EXPECT_EQ(it->second.height, entry.height) << label << ": key " << key;
            EXPECT_EQ(it->second.picture, entry.picture) << label << ": key " << key;
        }

        // An .xls is compared as a whole from memory. An .xlsx goes through a file and is compared
        // part by part, because one of its parts holds times.
        if (kind == xl::Book::Kind::Xls) {
            std::string a, b;
            ASSERT_TRUE(reference.book->saveRaw(&a)) << label;
            ASSERT_TRUE(written.book->saveRaw(&b)) << label;
            EXPECT_TRUE(a == b) << label << ": the .xls bytes differ";
            continue;
        }
        // The trial number keeps the files apart, as all trials write to the same folder.
        const std::string a = (dir.path() / ("reference" + std::to_string(trial) + ".xlsx")).string();
        const std::string b = (dir.path() / ("written" + std::to_string(trial) + ".xlsx")).string();
        ASSERT_TRUE(reference.book->save(a)) << label;
        ASSERT_TRUE(written.book->save(b)) << label;
        expectSameParts(a, b, label);
    }
}

TEST_F(RebarDetailBlocksThreads, SketchesAreEncodedAheadAndOnlyOnce)
{
    std::mt19937 random(7);
    const SketchImageSet sketches = randomSketches(random);
    std::vector<WallRowsInput> walls(40);
    for (WallRowsInput& wall : walls) {
        wall.qualifiedName = "Q";
        wall.records = randomRecords(random);
    }
    // Left unfiltered on purpose of the checks below: the list may hold repeats, -1 and keys
    // without an image. Records without a bar are skipped because the bar is dereferenced.
    std::vector<int32_t> keys;
    for (const WallRowsInput& wall : walls)
        for (const RebarGroupRecord& record : wall.records)
            if (record.bar)
                keys.push_back(scheduleLineSketch(*record.bar, record.lineIndex));

    SlabSketchPictures pictures;
    pictures.encodeAhead(&sketches, keys);
    const int ahead = pictures.encoded;
    // Guards the checks that follow: with nothing encoded, an unchanged count would prove nothing.
    EXPECT_GT(ahead, 10);
    EXPECT_EQ(pictures.entries.count(-1), 0u);
    // Encoding the same keys again, and writing the walls' rows, encodes nothing more.
    pictures.encodeAhead(&sketches, keys);
    EXPECT_EQ(pictures.encoded, ahead);
    xl::Book book(xl::Book::Kind::Xlsx);
    xl::Format* cell = book.addFormat();
    xl::Sheet* sheet = detailSheet(book);
    int row = 1;
    writeWallRebarDetailBlocks(walls, *sheet, row, 1, "1", "P", cell, cell, book, &sketches, pictures);
    // Holds only if the keys gathered through scheduleLineSketch cover every sketch the rows ask
    // for.
    EXPECT_EQ(pictures.encoded, ahead);
    // Shows that the rows did use the encoded sketches and were not simply written without
    // pictures.
    EXPECT_GT(sheet->placedPictures().size(), 0u);
}

TEST_F(RebarDetailBlocksThreads, ASketchThatCannotBeEncodedFailsWhereTheRowsMeetIt)
{
    // A picture of a size but without pixels: its encoding raises.
    std::mt19937 random(11);
    SketchImageSet sketches = randomSketches(random);
    // Puts a new image under key 3 only; 1, 2 and 5 keep the encodable ones from randomSketches.
    sketches.images[3] = std::make_shared<VORN::Image>();
    sketches.images[3]->loadDynamicImage(nullptr, 8, 8, VORN::PF_L8);
    std::vector<WallRowsInput> walls(3);
    // The failing key stands third: 1 and 2 are placed before it, and 5 comes after it, where rows
    // written one by one never arrive.
    const int32_t order[] = {1, 2, 3, 5};
    for (size_t w = 0; w < walls.size(); ++w) {
        walls[w].qualifiedName = "Q" + std::to_string(w);
        for (const int32_t key : order) {
            RebarGroupRecord record;
            record.bar = randomBar(random);
            // randomBar gives at least one line, so front() exists, and lineIndex 0 below selects
            // this same line.
            record.bar->editShape().lines.front().sketchId = key;
            record.lineIndex = 0;
            record.count = 1;
            record.legendCode = std::to_string(key);
            walls[w].records.push_back(std::move(record));
        }
    }

    // The pictures and the row belong to the caller, so their state at the failure can be compared
    // afterwards. The book is local but declared outside the try block, so the catch can still
    // count the sheet's pictures.
    const auto writeUntilFailure = [&](bool together, SlabSketchPictures& pictures, int& row) {
        xl::Book book(xl::Book::Kind::Xlsx);
        xl::Format* cell = book.addFormat();
        xl::Sheet* sheet = detailSheet(book);
        row = 1;
        try {
            if (together)
                writeWallRebarDetailBlocks(walls, *sheet, row, 1, "1", "P", cell, cell, book, &sketches, pictures);
            else
                for (const WallRowsInput& wall : walls)
                    writeWallRebarDetailRows(wall, *sheet, row, 1, "1", "P", cell, cell, book, &sketches, pictures);
        } catch (const VORN::Exception&) {
            return sheet->placedPictures().size();
        }
        // FAIL() would not compile here, since it returns no value and this lambda returns a
        // count.
        ADD_FAILURE() << "no failure";
        return sheet->placedPictures().size();
    };
    SlabSketchPictures oneByOne, together;
    int rowOneByOne = 0, rowTogether = 0;
    const size_t placedOneByOne = writeUntilFailure(false, oneByOne, rowOneByOne);
    const size_t placedTogether = writeUntilFailure(true, together, rowTogether);
    // The first wall's third bar: two pictures placed, the block's title and header written.
    EXPECT_EQ(placedOneByOne, 2u);
    // Although the sketches are encoded before the rows, the failure has to surface at the same
    // bar, with the same pictures placed and the same row reached.
    EXPECT_EQ(placedTogether, placedOneByOne);
    EXPECT_EQ(rowTogether, rowOneByOne);
    // The failed sketch leaves no entry behind, while key 5 has one although no row got that far:
    // one failure does not stop the other sketches from being encoded ahead.
    EXPECT_EQ(together.entries.count(3), 0u);
    EXPECT_EQ(together.entries.count(5), 1u);
}

}  // namespace
}  // namespace zel
