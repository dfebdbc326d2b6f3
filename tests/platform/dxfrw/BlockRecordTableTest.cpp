// The block-record table lists each block name once, in the order the drawing hands the names
// over, the layouts' own blocks only as the writer's fixed first two, each record three handles
// after the one before: random lists of names with repeats and layout names in any case,
// against the table worked out name by name. The output pass makes the table again from the
// numbering pass's calls where they come again: drawings whose names change between the passes
// (renamed, left out, added, cut short, after a table grown by a layer, with or without an
// entity less after it) give the file, or the failure, of looking every name up; a new record's
// place offered at the table's end first gives the file of looking it up from the root.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "WriterDocument.h"
#include "dxfrw/dxfRW.h"

namespace blockrecordtable {

// A drawing whose block records are the given names, handed over as they stand (repeats too).
class NamedRecords : public dxfwritetest::WriterDocument {
public:
    std::vector<std::string> names;
    void writeBlockRecords() override {
        for (const std::string& n : names)
            writer->writeBlockRecord(n);
    }
};

// A drawing that hands over other names, and one more layer, in the output pass, with a block
// for some of the names (a line and an insert of another) and inserts of them in model space.
class ChangingRecords : public dxfwritetest::WriterDocument {
public:
    std::vector<std::string> first, second;
    bool extraLayer = false;
    bool entityLeftOut = false;  // the output pass hands over one model-space entity less
    int passes = 0;
    void writeBlockRecords() override {
        for (const std::string& n : passes == 0 ? first : second)
            writer->writeBlockRecord(n);
        ++passes;
    }
    void writeEntities() override {
        // After the output pass's table of records (passes counts the tables handed over).
        for (size_t i = entityLeftOut && passes == 2 ? 1 : 0; i < modelSpace.size(); ++i)
            writeEntity(modelSpace[i].get());
    }
    void writeLayers() override {
        WriterDocument::writeLayers();
        if (extraLayer && passes == 1) {
            DRW_Layer l;
            l.name = "PC-added";
            writer->writeLayer(&l);
        }
    }
};

struct Entry {
    std::string handle;
    std::string name;
};

struct Table {
    int count = -1;
    std::vector<Entry> entries;
};

// The BLOCK_RECORD table of a text file, read pair by pair.
Table blockRecordTable(const std::string& bytes) {
    std::istringstream in(bytes);
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value)) {
        while (!code.empty() && code.front() == ' ')
            code.erase(0, 1);
        pairs.emplace_back(code, value);
    }
    Table t;
    for (size_t i = 0; i + 1 < pairs.size(); ++i) {
        if (!(pairs[i] == std::make_pair(std::string("0"), std::string("TABLE")) &&
              pairs[i + 1] == std::make_pair(std::string("2"), std::string("BLOCK_RECORD"))))
            continue;
        for (size_t j = i + 2; j < pairs.size(); ++j) {
            const auto& [c, v] = pairs[j];
            if (c == "0" && v == "ENDTAB")
                return t;
            if (c == "0" && v == "BLOCK_RECORD")
                t.entries.emplace_back();
            else if (t.entries.empty() && c == "70")
                t.count = std::stoi(v);
            else if (!t.entries.empty() && c == "5")
                t.entries.back().handle = v;
            else if (!t.entries.empty() && c == "2")
                t.entries.back().name = v;
        }
    }
    ADD_FAILURE() << "no BLOCK_RECORD table";
    return t;
}

std::string upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST(DxfBlockRecordTable, EachNameOnceInItsOrderWithConsecutiveHandles) {
    const std::vector<std::string> pool = {"A",  "a",  "PC-板1", "*U12", "*Model_Space", "*MODEL_SPACE",
                                           "*paper_space", "*Paper_Space0", "B$0", "长名字块", "A ", "x"};
    struct Case {
        unsigned seed;
        int names;
    };
    for (const Case c : {Case{1, 0}, Case{2, 1}, Case{3, 5}, Case{4, 40}, Case{5, 300}, Case{6, 2000}}) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        std::mt19937 rng(c.seed);
        NamedRecords doc;
        for (int i = 0; i < c.names; ++i) {
            if (rng() % 3 == 0)
                doc.names.push_back(pool[rng() % pool.size()]);
            else
                doc.names.push_back("S" + std::to_string(rng() % (c.names + 1)));
        }
        // The table worked out name by name.
        std::vector<std::string> expected = {"*Model_Space", "*Paper_Space"};
        std::set<std::string> seen;
        for (const std::string& n : doc.names) {
            const std::string u = upper(n);
            if (u == "*MODEL_SPACE" || u == "*PAPER_SPACE" || !seen.insert(n).second)
                continue;
            expected.push_back(n);
        }

        testsupport::TempDir dir;
        const auto path = dir.path() / "records.dxf";
        dxfRW w(path.string().c_str());
        doc.writer = &w;
        ASSERT_TRUE(w.write(&doc, DRW::AC1021, false)) << w.lastError();
        doc.writer = nullptr;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        const Table t = blockRecordTable(all.str());

        EXPECT_EQ(t.count, int(expected.size()));
        ASSERT_EQ(t.entries.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(t.entries[i].name, expected[i]) << "entry " << i;
        for (size_t i = 3; i < t.entries.size(); ++i)
            EXPECT_EQ(std::stoul(t.entries[i].handle, nullptr, 16), std::stoul(t.entries[i - 1].handle, nullptr, 16) + 3)
                << "entry " << i;
    }
}

}  // namespace blockrecordtable

TEST(DxfBlockRecordTable, OutputPassReplaysTheNumberingPassCallsAsLookingEachNameUp) {
    const std::vector<std::string> pool = {"A", "a", "PC-板1", "*U12", "*Model_Space", "B$0", "长名字块", "x"};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        const auto pick = [&rng](size_t n) { return size_t(rng() % n); };
        const int count = 1 + int(pick(seed % 4 == 0 ? 400 : 30));
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back(pick(3) == 0 ? pool[pick(pool.size())] : "S" + std::to_string(pick(size_t(count) + 1)));
        // Names mostly ascending, as a drawing's names made from a counter come, with repeats
        // and a few out of turn.
        if (seed % 3 == 0) {
            std::sort(names.begin(), names.end());
            for (int i = 0; i < count / 10; ++i)
                std::swap(names[pick(names.size())], names[pick(names.size())]);
        }
        std::vector<std::string> second = names;
        const int change = int(seed % 7);
        const size_t at = pick(second.size());
        bool extraLayer = false, entityLeftOut = false;
        switch (change) {
        case 1: second[at] = "R" + std::to_string(at); break;
        case 2: second.erase(second.begin() + long(at)); break;
        case 3: second.insert(second.begin() + long(at), pick(2) ? second[pick(second.size())] : "N"); break;
        case 4: second.resize(at); break;
        case 5: extraLayer = true; break;
        case 6: extraLayer = entityLeftOut = true; break;
        default: break;  // the same calls
        }
        struct Written {
            bool ok;
            std::string error, bytes;
        };
        const auto write = [&](bool replayed, bool atEndFirst) {
            blockrecordtable::ChangingRecords doc;
            doc.first = names;
            doc.second = second;
            doc.extraLayer = extraLayer;
            doc.entityLeftOut = entityLeftOut;
            doc.add(std::make_unique<DRW_Point>());
            DRW_Layer zero;
            zero.name = "0";
            doc.layers.push_back(zero);
            std::mt19937 blocks(seed);
            for (const std::string& n : names) {
                if (blocks() % 2 || n == "*Model_Space")
                    continue;
                doc.addBlock(n, DRW_Coord(double(blocks() % 100), 0, 0));
                auto line = std::make_unique<DRW_Line>();
                line->secPoint = DRW_Coord(10, double(blocks() % 50), 0);
                doc.add(std::move(line), true);
                auto inner = std::make_unique<DRW_Insert>();
                inner->name = names[blocks() % names.size()];
                doc.add(std::move(inner), true);
                auto placed = std::make_unique<DRW_Insert>();
                placed->name = n;
                placed->basePoint = DRW_Coord(double(blocks() % 1000), 5, 0);
                doc.add(std::move(placed));
            }
            testsupport::TempDir dir;
            const auto path = dir.path() / "records.dxf";
            dxfRW w(path.string().c_str());
            w.setBlockRecordsReplayed(replayed);
            w.setBlockRecordsAtEndFirst(atEndFirst);
            doc.writer = &w;
            Written out;
            out.ok = w.write(&doc, DRW::AC1021, false);
            out.error = w.lastError();
            doc.writer = nullptr;
            if (out.ok)
                out.bytes = testsupport::readFileBytes(path);
            return out;
        };
        const Written lookedUp = write(false, false);
        const Written replayed = write(true, true);
        // Each new record's place offered at the table's end first, or looked up from the root.
        for (const bool replay : {false, true}) {
            const Written fromRoot = write(replay, false), atEnd = write(replay, true);
            EXPECT_EQ(atEnd.ok, fromRoot.ok);
            EXPECT_EQ(atEnd.error, fromRoot.error);
            EXPECT_TRUE(atEnd.bytes == fromRoot.bytes) << "replayed " << replay;
        }
        // The same calls, or handles one on in the table and one back after it: a whole file.
        if (change == 0 || change == 6) {
            ASSERT_TRUE(lookedUp.ok) << lookedUp.error;
        }
        EXPECT_EQ(replayed.ok, lookedUp.ok);
        EXPECT_EQ(replayed.error, lookedUp.error);
        EXPECT_TRUE(replayed.bytes == lookedUp.bytes);
    }
}

// The records the output pass replays formatted on the workers in runs written out once the
// calls are done: drawings of many block records (more than several runs, and a last run cut
// short), their names the same in both passes or changed at a random place (renamed, left out,
// added, cut short, after a table grown by a layer), give on several workers the file, or the
// failure, of formatting each replayed record as its call comes.
TEST(DxfBlockRecordTable, ReplayedRecordsFormattedApartGiveTheFileOfFormattingThemInTurn) {
    struct Case {
        unsigned seed;
        int count;
        int change;
        int workers;
    };
    const Case cases[] = {{1, 1537, 0, 8}, {2, 3000, 0, 3}, {3, 1100, 1, 8}, {4, 2600, 2, 2}, {5, 1800, 3, 5},
                          {6, 2100, 4, 8}, {7, 1300, 5, 4}, {8, 2048, 6, 8}, {9, 1025, 4, 3}, {10, 4000, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        std::mt19937 rng(c.seed);
        const auto pick = [&rng](size_t n) { return size_t(rng() % n); };
        std::vector<std::string> names;
        for (int i = 0; i < c.count; ++i)
            names.push_back(pick(20) == 0 ? "S" + std::to_string(pick(size_t(c.count))) : "PC-" + std::to_string(i));
        std::vector<std::string> second = names;
        // Past the first run mostly, so that whole runs come before the change.
        const size_t at = 300 + pick(second.size() - 300);
        switch (c.change) {
        case 1: second[at] = "R" + std::to_string(at); break;
        case 2: second.erase(second.begin() + long(at)); break;
        case 3: second.insert(second.begin() + long(at), second[pick(second.size())]); break;
        case 4: second.resize(at); break;
        default: break;  // the same calls, or a layer more (5) and an entity less (6)
        }
        struct Written {
            bool ok;
            std::string error, bytes;
        };
        const auto write = [&](bool apart, int workers) {
            blockrecordtable::ChangingRecords doc;
            doc.first = names;
            doc.second = second;
            doc.extraLayer = c.change >= 5;
            doc.entityLeftOut = c.change == 6;
            DRW_Layer zero;
            zero.name = "0";
            doc.layers.push_back(zero);
            std::mt19937 blocks(c.seed);
            for (size_t i = 0; i < names.size(); i += 1 + blocks() % 40) {
                doc.addBlock(names[i], DRW_Coord(double(blocks() % 100), 0, 0));
                doc.add(std::make_unique<DRW_Line>(), true);
                auto placed = std::make_unique<DRW_Insert>();
                placed->name = names[i];
                doc.add(std::move(placed));
            }
            testsupport::TempDir dir;
            const auto path = dir.path() / "records.dxf";
            dxfRW w(path.string().c_str());
            w.setBlockWorkers(workers);
            w.setReplayedRecordsApart(apart);
            doc.writer = &w;
            Written out;
            out.ok = w.write(&doc, DRW::AC1021, false);
            out.error = w.lastError();
            doc.writer = nullptr;
            if (out.ok)
                out.bytes = testsupport::readFileBytes(path);
            return out;
        };
        const Written inTurn = write(false, c.workers);
        const Written apart = write(true, c.workers);
        if (c.change == 0)
            ASSERT_TRUE(inTurn.ok) << inTurn.error;
        EXPECT_EQ(apart.ok, inTurn.ok);
        EXPECT_EQ(apart.error, inTurn.error);
        EXPECT_TRUE(apart.bytes == inTurn.bytes) << c.workers << " workers";
        if (inTurn.ok)
            EXPECT_EQ(blockrecordtable::blockRecordTable(apart.bytes).entries.size(),
                      blockrecordtable::blockRecordTable(inTurn.bytes).entries.size());
    }
}
