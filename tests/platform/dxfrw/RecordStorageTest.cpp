// How records keep their fields: shared names (one table entry per text, from any thread, each
// thread caching the names it met by its own copies of their texts),
// extended data made on first use, and the shortest number text of the group writers.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DxfGroupWriters.h"

namespace {

// Each thread keeps the c_str() pointers of its last round, and the names themselves are gone by
// the time these are read, so an entry has to outlive the names that use it.
TEST(SharedNames, EqualTextsShareOneEntryAcrossThreads)
{
    const std::vector<std::string> texts = {"PC-板", "BYLAYER", "0", "PC-标注文字", "a-name-longer-than-sixteen-bytes"};
    std::vector<std::vector<const char*>> seen(8);
    std::vector<std::thread> threads;
    // t is captured by value because the loop goes on changing it. Each thread writes only to
    // seen[t], so the recording needs no lock.
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 1000; ++round)
                for (const std::string& text : texts) {
                    // The temporary string ends with this statement, so the name can't lean on the
                    // caller's buffer.
                    const DRW_Name name{std::string(text)};
                    if (round == 999)
                        seen[t].push_back(name.c_str());
                }
        });
    for (auto& th : threads)
        th.join();
    // The elements are const char*, so this compares addresses, not characters: equal text in two
    // entries would fail here.
    for (const auto& s : seen)
        EXPECT_EQ(s, seen.front());
    // Checking the first thread's texts is enough, since the loop above showed that the others
    // hold the same pointers.
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(std::string(seen.front()[i]), texts[i]);
}

TEST(SharedNames, ManyDistinctNamesFromManyThreadsReadBackAcrossTableChunks)
{
    // Each thread makes names of its own and names every thread makes, well past one chunk of
    // the table, while the others read theirs.
    constexpr int kThreads = 8, kOwn = 3000, kCommon = 2000;
    std::vector<std::vector<DRW_Name>> own(kThreads), common(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kOwn; ++i) {
                own[t].emplace_back("own-" + std::to_string(t) + "-" + std::to_string(i));
                // 7 and 2000 share no factor, so the first 2000 steps meet every common name once
                // and the last 1000 repeat some. Thread 1 starts with common-1, common-8,
                // common-15, while thread 0 starts with common-0, common-7.
                common[t].emplace_back("common-" + std::to_string((i * 7 + t) % kCommon));
                // Reads a name made earlier, for i = 2999 the one numbered 1499, while other
                // threads still add entries. Growth of the table must not disturb entries already
                // handed out.
                if (own[t][size_t(i) / 2].str() != "own-" + std::to_string(t) + "-" + std::to_string(i / 2))
                    ADD_FAILURE() << "thread " << t << " name " << i / 2;
            }
        });
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kOwn; ++i) {
            ASSERT_EQ(own[t][size_t(i)].str(), "own-" + std::to_string(t) + "-" + std::to_string(i));
            const std::string text = "common-" + std::to_string((i * 7 + t) % kCommon);
            ASSERT_EQ(common[t][size_t(i)].str(), text);
            // The right-hand name is made here on the main thread, so equality must hold between
            // names from different threads.
            ASSERT_EQ(common[t][size_t(i)], DRW_Name(text));
        }
    EXPECT_TRUE(DRW_Name().empty());
    EXPECT_EQ(DRW_Name(""), DRW_Name());
}

// The names a thread's cache gives back, keyed by the thread's copies of the texts, are the
// entries its first form gave, keyed by views of the table's texts: over random sequences of
// texts (empty, one byte, short, longer than a string holds in itself, equal up to their last
// byte, with a zero byte, repeated so that most come from the cache) from several threads.
TEST(SharedNames, ThreadCopiesGiveTheEntriesOfTableViews)
{
    // The switch is static and a failing ASSERT returns from the test at once. The destructor
    // resets it on that path too, so later tests don't run with the first form.
    struct FormGuard {
        ~FormGuard() { DRW_Name::cacheViewsTableTexts = false; }
    } guard;
    // The fixed seed makes a failing round repeatable. All draws happen on the main thread before
    // any worker starts, so the generator is not shared.
    std::mt19937 rng(5150);
    // The length 3 is needed for the text with a zero byte; built from the bare literal it would
    // end after "a".
    const std::vector<std::string> pool = {"", "0", "PC-板", "PC-板 ", "PC-标注文字", std::string("a\0b", 3),
                                           "a-name-longer-than-sixteen-bytes", "a-name-longer-than-sixteen-bytez",
                                           "BYLAYER", "STANDARD"};
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const int threads = 1 + int(rng() % 6);
        std::vector<std::vector<std::string>> texts(static_cast<size_t>(threads));
        for (auto& list : texts) {
            // n may be 0, which gives a worker that makes no names.
            const int n = int(rng() % 300);
            for (int i = 0; i < n; ++i)
                list.push_back(rng() % 4 == 0 ? "round-" + std::to_string(round) + "-" + std::to_string(rng() % 50)
                                              : pool[rng() % pool.size()]);
        }
        // The form is set before the workers start and stays put until they are joined. Every call
        // starts new threads, so no thread carries its cache from one form into the other.
        auto intern = [&texts, threads](bool viewsTable) {
            DRW_Name::cacheViewsTableTexts = viewsTable;
            std::vector<std::vector<DRW_Name>> names(static_cast<size_t>(threads));
            std::vector<std::thread> workers;
            for (int t = 0; t < threads; ++t)
                workers.emplace_back([&names, &texts, t] {
                    for (const std::string& text : texts[size_t(t)])
                        names[size_t(t)].emplace_back(text);
                });
            for (auto& th : workers)
                th.join();
            return names;
        };
        const auto first = intern(true);
        const auto copies = intern(false);
        for (int t = 0; t < threads; ++t)
            for (size_t i = 0; i < texts[size_t(t)].size(); ++i) {
                ASSERT_EQ(copies[size_t(t)][i], first[size_t(t)][i]);
                ASSERT_EQ(copies[size_t(t)][i].str(), texts[size_t(t)][i]);
                // Equal addresses show that both forms reached the same table entry. The str()
                // check above is the one that sees past a zero byte, where reading c_str() as text
                // would stop.
                ASSERT_EQ(copies[size_t(t)][i].c_str(), first[size_t(t)][i].c_str());
            }
    }
}

TEST(SharedNames, ReadAndCompareLikeStrings)
{
    DRW_Line line;
    EXPECT_EQ(line.layer, "0");
    EXPECT_EQ(line.lineType, "BYLAYER");
    EXPECT_TRUE(line.material().empty());
    line.layer = std::string("PC-板");
    line.lineType.clear();
    const std::string asString = line.layer;
    const std::string_view asView = line.layer;
    EXPECT_EQ(asString, "PC-板");
    EXPECT_EQ(asView, "PC-板");
    EXPECT_EQ(line.layer, DRW_Name("PC-板"));
    EXPECT_NE(line.layer, DRW_Name("PC-板 "));
    EXPECT_TRUE(line.lineType.empty());
    EXPECT_EQ(line.layer + "/x", "PC-板/x");
    std::ostringstream out;
    out << line.layer;
    EXPECT_EQ(out.str(), "PC-板");
    DRW_Line copy = line;
    // Copying a record copies the reference to the shared text, not the characters, so both
    // pointers are the same.
    EXPECT_EQ(copy.layer.c_str(), line.layer.c_str());
}

TEST(ExtendedData, MadeOnFirstUseAndCopiedDeeply)
{
    DRW_Line line;
    // Reading through a const record must work before any list has been made, and must look like
    // an empty list.
    const DRW_Line& view = line;
    EXPECT_TRUE(view.extData().empty());
    EXPECT_EQ(view.extData().items().size(), 0u);
    for (const DRW_Variant& v : view.extData())
        ADD_FAILURE() << v.code;
    for (DRW_Variant& v : line.extData())
        ADD_FAILURE() << v.code;
    // The field takes the room of one pointer in the record, whatever the list holds.
    EXPECT_EQ(sizeof(line.extData()), sizeof(void*));
    line.extData() = {DRW_Variant(1001, std::string("KVTA")), DRW_Variant(1070, dint32(3))};
    // The plain vector reference is the record's own list, so the item added through it shows up
    // in extData() below.
    std::vector<DRW_Variant>& list = line.extData();
    list.emplace_back(1000, std::string("x"));
    ASSERT_EQ(line.extData().size(), 3u);
    EXPECT_EQ(line.extData()[2].sdata, "x");
    DRW_Line copy = line;
    // Changing the copy's value to 4 must leave 3 in the original, which a shared list would not.
    copy.extData()[1].idata = 4;
    EXPECT_EQ(line.extData()[1].idata, 3);
    // clone() returns an owning raw pointer, so it goes straight into a unique_ptr.
    std::unique_ptr<DRW_Entity> clone(line.clone());
    EXPECT_EQ(clone->extData().size(), 3u);
    line.extData().clear();
    EXPECT_TRUE(line.extData().empty());
    EXPECT_EQ(copy.extData().size(), 3u);
}

TEST(NumberText, ShortestFormWithPointAndExponent)
{
    // Negative zero loses its sign. 99999 stays plain while 100000 turns to exponent form, and the
    // exponent has at least two digits, as in 1.0E+05.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0.0"},         {-0.0, "0.0"},           {1.0, "1.0"},           {-1.0, "-1.0"},
        {99999.0, "99999.0"}, {-99999.0, "-99999.0"},  {100000.0, "1.0E+05"},  {-100000.0, "-1.0E+05"},
        {10000.0, "10000.0"}, {12345.5, "12345.5"},    {0.1, "0.1"},           {1e20, "1.0E+20"},
        {1e-7, "1.0E-07"},    {1234.5677490234375, "1234.5677490234375"},      {2.5e-5, "2.5E-05"},
    };
    for (const auto& [value, text] : cases) {
        std::string out;
        EXPECT_TRUE(dxfrw::formatDouble(value, out));
        EXPECT_EQ(out, text) << value;
    }
    std::string out;
    // NaN is reported by the false result, yet the text is still a readable number.
    EXPECT_FALSE(dxfrw::formatDouble(std::numeric_limits<double>::quiet_NaN(), out));
    EXPECT_EQ(out, "0.0");
}

}  // namespace
