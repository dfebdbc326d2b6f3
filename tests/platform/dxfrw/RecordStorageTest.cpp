// How records keep their fields: shared names (one table entry per text, from any thread),
// extended data made on first use, and the shortest number text of the group writers.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DxfGroupWriters.h"

namespace {

TEST(SharedNames, EqualTextsShareOneEntryAcrossThreads)
{
    const std::vector<std::string> texts = {"PC-板", "BYLAYER", "0", "PC-标注文字", "a-name-longer-than-sixteen-bytes"};
    std::vector<std::vector<const char*>> seen(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 1000; ++round)
                for (const std::string& text : texts) {
                    const DRW_Name name{std::string(text)};
                    if (round == 999)
                        seen[t].push_back(name.c_str());
                }
        });
    for (auto& th : threads)
        th.join();
    for (const auto& s : seen)
        EXPECT_EQ(s, seen.front());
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
                common[t].emplace_back("common-" + std::to_string((i * 7 + t) % kCommon));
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
            ASSERT_EQ(common[t][size_t(i)], DRW_Name(text));
        }
    EXPECT_TRUE(DRW_Name().empty());
    EXPECT_EQ(DRW_Name(""), DRW_Name());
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
    EXPECT_EQ(copy.layer.c_str(), line.layer.c_str());
}

TEST(ExtendedData, MadeOnFirstUseAndCopiedDeeply)
{
    DRW_Line line;
    const DRW_Line& view = line;
    EXPECT_TRUE(view.extData().empty());
    EXPECT_EQ(view.extData().items().size(), 0u);
    for (const DRW_Variant& v : view.extData())
        ADD_FAILURE() << v.code;
    for (DRW_Variant& v : line.extData())
        ADD_FAILURE() << v.code;
    EXPECT_EQ(sizeof(line.extData()), sizeof(void*));
    line.extData() = {DRW_Variant(1001, std::string("KVTA")), DRW_Variant(1070, dint32(3))};
    std::vector<DRW_Variant>& list = line.extData();
    list.emplace_back(1000, std::string("x"));
    ASSERT_EQ(line.extData().size(), 3u);
    EXPECT_EQ(line.extData()[2].sdata, "x");
    DRW_Line copy = line;
    copy.extData()[1].idata = 4;
    EXPECT_EQ(line.extData()[1].idata, 3);
    std::unique_ptr<DRW_Entity> clone(line.clone());
    EXPECT_EQ(clone->extData().size(), 3u);
    line.extData().clear();
    EXPECT_TRUE(line.extData().empty());
    EXPECT_EQ(copy.extData().size(), 3u);
}

TEST(NumberText, ShortestFormWithPointAndExponent)
{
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
    EXPECT_FALSE(dxfrw::formatDouble(std::numeric_limits<double>::quiet_NaN(), out));
    EXPECT_EQ(out, "0.0");
}

}  // namespace
