// Committing components to the second form's import table finds the key once; its first form
// looked the key up again to add an entry. Both must give the same results, refusals and tables
// over random runs of commits (few keys, shared and fresh records, empty and repeated codes, sheet
// kinds out of range).
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "VarkonTestSupport.h"
#include "os/MessageBox.h"
#include "reverse/TabPhaseResoult.h"
#include "varkon/VarkonImport.h"

namespace zel {
namespace {

// Replays one random list of commits twice, through a reference commit kept here and through
// commitImportedComponent, and compares a text dump of results, message boxes, table and records.
// Each run has its own table and its own pool, because a commit changes the record it is given and
// can write into a record committed earlier. Both pools are built from the same seed and point to
// the same row objects, so that row addresses can be compared between the runs.
constexpr const char* kCommitCodeRule = "同文件中同名项构件要有非空的唯一编码区分，且不同文件之间唯一编码需对应。";

// The caption also ends up in the dump, where the test recognises a refusal by it.
void showErrorFirstForm(const std::string& text)
{
    os::MessageBoxRequest box;
    box.caption = "错误";
    box.text = text;
    box.buttons = os::MessageBoxButtons::Ok;
    box.icon = os::MessageBoxIcon::Error;
    os::showMessageBox(box);
}

// The first form: a search for the key, and for an entry added a second one (addImportEntry).
int32_t commitImportedComponentFirstForm(ComponentImportTable& table, const std::string& key,
                                         const std::shared_ptr<TabPhaseResoult>& record, int32_t sheetKind,
                                         const std::string& code)
{
    // The totals are worked out before any check, so even a commit that ends in -1 or -2 changes
    // its record: 4 pieces of weight 2.5 give a totalWeight of 10.
    PlateInfo& given = *record->plate;
    given.totalWeight = float(given.totalCount) * given.weight;
    given.totalVolume = float(given.totalCount) * given.volume;
    if (sheetKind > 2 || sheetKind < 0)
        return -1;
    const auto found = table.entries.find(key);
    // The first entry of a key is taken with any code, an empty one included; the rules on codes
    // only compare it with entries already there.
    if (found == table.entries.end()) {
        addImportEntry(table, key, record, sheetKind, code);
        return 1;
    }
    // Indexes the words by sheetKind, which is good only after the range check above.
    auto refuse = [&](const char* suffix) {
        static const char* words[] = {"BOM", "钢筋", "埋件"};
        showErrorFirstForm(std::string(kCommitCodeRule) + words[sheetKind] + "文件中，构件编号" + given.number + suffix);
        return -2;
    };
    // Both are gathered from entries whose code differs from the given one. So lastEmpty can only
    // be set when the given code is not empty.
    bool kindSeen = false;
    ImportEntry* lastEmpty = nullptr;
    for (ImportEntry& entry : found->second) {
        if (entry.uniqueCode() == code) {
            // A second commit of the same code and sheet kind is refused, even when it brings the
            // same record.
            if (entry.seenSheets[size_t(sheetKind)])
                return refuse(code.empty() ? "出现同名但唯一编码都为空" : "出现同名但唯一编码不全为非空");
            TabPhaseResoult& into = *entry.record;
            // An entry is filled from up to three sheets in any order. Kind 0 brings the component
            // type and the plate fields but leaves the row lists alone; the other kinds bring only
            // their rows.
            if (sheetKind == 0) {
                into.componentType = record->componentType;
                PlateInfo& p = *into.plate;
                p.floorText = given.floorText;
                p.number = given.number;
                p.elevationText = given.elevationText;
                p.totalCount = given.totalCount;
                p.floorCount = given.floorCount;
                p.countPerFloor = given.countPerFloor;
                p.length = given.length;
                p.width = given.width;
                p.thickness = given.thickness;
                p.volume = given.volume;
                p.totalVolume = given.totalVolume;
                p.weight = given.weight;
                p.totalWeight = given.totalWeight;
                p.concreteGrade = given.concreteGrade;
            } else if (entry.record != record) {
                // The lists are replaced, not appended to, and the row objects are then shared by
                // both records. A record that is already the entry's own has its rows and skips
                // this.
                if (sheetKind == 1) {
                    into.rebars = record->rebars;
                    into.trusses = record->trusses;
                } else {
                    into.embeds1 = record->embeds1;
                }
            }
            // Set only after the data is in; from here on the same kind with this code is refused.
            entry.seenSheets[size_t(sheetKind)] = 1;
            return 1;
        }
        kindSeen |= entry.seenSheets[size_t(sheetKind)] != 0;
        if (entry.uniqueCode().empty())
            lastEmpty = &entry;
    }
    // A code meets an entry without one. If that entry has seen BOM, a BOM commit with code "a" is
    // refused, while a commit of a kind it has not seen goes on and adds a second entry for the
    // key.
    if (lastEmpty) {
        if (lastEmpty->seenSheets[size_t(sheetKind)])
            return refuse("唯一编码存在非空项和空项同时存在");
    } else if (code.empty() && kindSeen) {
        // The reverse case: an empty code comes after a coded entry that has seen the same kind.
        return refuse("唯一编码存在非空项和空项同时存在");
    }
    addImportEntry(table, key, record, sheetKind, code);
    return 1;
}

// Names its record by index, so that one list can be run on either pool.
struct TableCommit {
    std::string key;
    size_t record = 0;
    int32_t kind = 0;
    std::string code;
};

// Records made alike for each form (their bar and part rows shared, compared by address).
struct CommitPool {
    std::vector<std::shared_ptr<TabPhaseResoult>> records;
};

// The same seed gives the same draws and so records with equal values, yet separate objects. Bars
// and parts come from the caller and are not copied, which keeps their addresses equal in both
// pools.
CommitPool makeCommitPool(std::mt19937 seed, size_t count, const std::vector<std::shared_ptr<rebarInfo>>& bars,
              const std::vector<std::shared_ptr<embedInfo>>& parts)
{
    std::mt19937 rng = seed;
    // Gives 0 to n - 1; n must not be 0.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    CommitPool pool;
    for (size_t i = 0; i < count; ++i) {
        auto r = makeAttachedDataRecord();
        r->componentType = pick(5);
        PlateInfo& p = *r->plate;
        p.number = "YB" + std::to_string(pick(3));
        p.floorText = std::to_string(pick(4));
        p.elevationText = pick(2) ? "" : "3.0";
        p.totalCount = pick(5);
        p.floorCount = pick(3);
        p.countPerFloor = pick(4);
        // These divisors give mostly inexact floats, so a total worked out in another way could
        // show in the dump.
        p.length = float(pick(100)) / 7.0f;
        p.width = float(pick(100)) / 9.0f;
        p.thickness = float(pick(10)) / 3.0f;
        p.volume = float(pick(50)) / 11.0f;
        p.weight = float(pick(50)) / 13.0f;
        p.concreteGrade = pick(10);
        // The same bar can be drawn twice, so lists with repeated rows occur too.
        for (int n = pick(4); n > 0; --n)
            r->rebars.push_back(bars[size_t(pick(int(bars.size())))]);
        for (int n = pick(3); n > 0; --n)
            r->trusses.push_back(bars[size_t(pick(int(bars.size())))]);
        for (int n = pick(3); n > 0; --n)
            r->embeds1.push_back(parts[size_t(pick(int(parts.size())))]);
        pool.records.push_back(r);
    }
    return pool;
}

// Prints identity, not content: a row that was copied instead of shared would show as another
// address.
template <class T>
void describeRowPointers(std::ostream& out, const std::vector<std::shared_ptr<T>>& list)
{
    out << '[';
    for (const auto& p : list)
        out << static_cast<const void*>(p.get()) << ' ';
    out << ']';
}

void describeCommittedRecord(std::ostream& out, const TabPhaseResoult& r)
{
    const PlateInfo& p = *r.plate;
    out << r.componentType << " [" << p.number << "][" << p.floorText << "][" << p.elevationText << "] "
        << p.totalCount << ' ' << p.floorCount << ' ' << p.countPerFloor << ' ' << p.length << ' ' << p.width << ' '
        << p.thickness << ' ' << p.volume << ' ' << p.totalVolume << ' ' << p.weight << ' ' << p.totalWeight << ' '
        << p.concreteGrade << ' ';
    describeRowPointers(out, r.rebars);
    describeRowPointers(out, r.trusses);
    describeRowPointers(out, r.embeds1);
}

// Every result and refusal text, then the table (entries by the index of their record) and every
// record of the pool.
std::string runTableCommits(const std::vector<TableCommit>& commits, CommitPool& pool, varkontest::ScriptedUi& ui, bool firstForm)
{
    ComponentImportTable table;
    std::ostringstream out;
    // Nine significant digits are enough to tell any two different floats apart.
    out.precision(9);
    // The box log is shared by both runs and all rounds; without this the second dump would also
    // hold the boxes of the first.
    ui.boxes.asked.clear();
    for (const TableCommit& c : commits) {
        const auto& record = pool.records[c.record];
        const int32_t result = firstForm ? commitImportedComponentFirstForm(table, c.key, record, c.kind, c.code)
                                         : commitImportedComponent(table, c.key, record, c.kind, c.code);
        out << result << ' ';
    }
    out << '\n';
    for (const auto& box : ui.boxes.asked)
        out << box.caption << ": " << box.text << '\n';
    for (const auto& [key, entries] : table.entries) {
        out << key << ':';
        for (const ImportEntry& e : entries) {
            // The records of the two pools have different addresses, so their index is printed.
            // The pool size stands for a record that is not in the pool, such as a copy made by a
            // commit.
            size_t index = pool.records.size();
            for (size_t i = 0; i < pool.records.size(); ++i)
                if (pool.records[i] == e.record)
                    index = i;
            out << " {" << index << " [" << e.codes[0] << "][" << e.codes[1] << "][" << e.codes[2] << "] "
                << e.seenSheets[0] << e.seenSheets[1] << e.seenSheets[2] << '}';
        }
        out << '\n';
    }
    // Records of refused commits are listed as well, since their totals have changed.
    for (const auto& r : pool.records) {
        describeCommittedRecord(out, *r);
        out << '\n';
    }
    return out.str();
}

TEST(ImportTableCommit, OneKeySearchCommitsAsTheFirstForm)
{
    varkontest::ScriptedUi ui;
    std::vector<std::shared_ptr<rebarInfo>> bars;
    std::vector<std::shared_ptr<embedInfo>> parts;
    for (int i = 0; i < 6; ++i) {
        bars.push_back(std::make_shared<rebarInfo>());
        parts.push_back(std::make_shared<embedInfo>());
    }
    // The last key differs from the first only by a trailing blank and has to stay a key of its
    // own.
    const char* const keys[] = {"YB1|1", "YB1|2", "YB2|1", "", "YB10|1", "YB1|1 "};
    const char* const codes[] = {"", "", "a", "b", "100.000", "a "};
    std::mt19937 rng(20261231);
    size_t refusals = 0;
    for (int round = 0; round < 400; ++round) {
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        const size_t records = size_t(1 + pick(8));
        std::vector<TableCommit> commits(size_t(pick(20)));
        // With a count of 1 all commits of the round fall on the first key, where repeated codes
        // and kinds meet most often.
        const int keyCount = 1 + pick(6);
        for (TableCommit& c : commits) {
            c.key = keys[pick(keyCount)];
            c.record = size_t(pick(int(records)));
            // One commit in twelve gets a kind just outside 0 to 2.
            c.kind = pick(12) == 0 ? (pick(2) ? -1 : 3) : pick(3);
            // The nested draw favours the front of the list: about 65 in 100 codes are empty.
            c.code = codes[pick(1 + pick(6))];
        }
        // Passed by value below, so both pools start from the same state.
        const std::mt19937 seed(rng());
        CommitPool first = makeCommitPool(seed, records, bars, parts);
        CommitPool now = makeCommitPool(seed, records, bars, parts);
        const std::string expected = runTableCommits(commits, first, ui, true);
        const std::string got = runTableCommits(commits, now, ui, false);
        ASSERT_EQ(got, expected) << "round " << round;
        // Adds 1 for a round with at least one refusal, however many it had.
        refusals += expected.find("错误") != std::string::npos;
    }
    // The runs reach the refusals as well as the accepted commits.
    EXPECT_GT(refusals, 0u);
}

}  // namespace
}  // namespace zel
