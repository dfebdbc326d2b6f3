// The calculators' project records read from bytes written by hand from their field tables (not
// by our writer), at the versions that change them; save-load-save identity; every cut of the
// data and an over-long value.
#include <gtest/gtest.h>

#include <string>

#include "HandVarint.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/RateCalculatorRecords.h"

namespace zel {
namespace {

// The stream's format flag, as every archive begins.
std::string stream() { return std::string(1, '\0'); }
void handString(std::string& out, const std::string& text)
{
    handVarint(out, int64_t(text.size()));
    out += text;
}

// The Ningbo record of the version: ticks 0 and 13 (pair tick 0, option tick 1), texts, member
// kind 2, structure option 0, bonus item 5 and, from 159, the stair texts and the count item.
// Not canonical: the later toggle values as other integers than 1 and 0 (3 and -1).
std::string handNingbo(int version, bool canonical = false)
{
    std::string b;
    for (int i = 0; i < 12; ++i) handVarint(b, i == 0);
    for (int i = 0; i < 9; ++i) handVarint(b, i == 1);
    for (const char* t : {"0.4", "", "7", "1500"}) handString(b, t);
    for (int i = 0; i < 7; ++i) handVarint(b, i == 2 ? (canonical ? 1 : 3) : 0);  // positive selects
    for (int i = 0; i < 2; ++i) handVarint(b, canonical ? 0 : -1);                // negative does not
    for (int i = 0; i < 3; ++i) handVarint(b, i == 0);
    for (int i = 0; i < 6; ++i) handVarint(b, i == 5);
    for (const char* t : {"0.6", "7", "30"}) handString(b, t);
    if (version >= 159) {
        for (const char* t : {"3", "3", "4"}) handString(b, t);
        handVarint(b, 1);
    }
    return b;
}

TEST(RateCalculatorRecords, NingboByVersion)
{
    for (int version : {154, 155, 157, 159}) {
        SCOPED_TRACE(version);
        const std::string body = handNingbo(version);
        Loader l(stream() + body);
        NingboRecord r;
        r.referenceArea = "kept";
        const bool whole = loadNingboRecord(l, version, r);
        if (version < 155) {
            EXPECT_FALSE(whole);
            EXPECT_EQ(l.position(), 1u);
            EXPECT_EQ(r.referenceArea, "kept");
            continue;
        }
        EXPECT_TRUE(whole);
        EXPECT_TRUE(l.atEnd());
        EXPECT_TRUE(r.pairTicks[0]);
        EXPECT_FALSE(r.pairTicks[1]);
        EXPECT_TRUE(r.optionTicks[1]);
        EXPECT_EQ(r.rateTexts[0], "0.4");
        EXPECT_EQ(r.rateTexts[2], "7");
        EXPECT_EQ(r.referenceArea, "1500");
        EXPECT_TRUE(r.memberKinds[2]);
        EXPECT_FALSE(r.extraKinds[0]);
        EXPECT_TRUE(r.structureOptions[0]);
        EXPECT_TRUE(r.bonusItems[5]);
        EXPECT_EQ(r.bonusText, "0.6");
        EXPECT_EQ(r.countText, "7");
        EXPECT_EQ(r.valueText, "30");
        EXPECT_EQ(r.precastStairText, version >= 159 ? "3" : "");
        EXPECT_EQ(r.stairText, version >= 159 ? "4" : "");
        EXPECT_EQ(r.countItem, version >= 159);
    }
}

TEST(RateCalculatorRecords, ZhejiangAndShanghaiByVersion)
{
    std::string zj;
    for (int i = 0; i < 17; ++i) handVarint(zj, i % 4 == 0 ? 1 : 0);
    std::string sh;
    for (int i = 0; i < ShanghaiRecord::kToggleCount; ++i) handVarint(sh, i == 4 || i == 52);
    handString(sh, "650");
    for (int i = 0; i < 6; ++i) handString(sh, std::to_string(i));
    for (int version : {154, 155}) {
        SCOPED_TRACE(version);
        Loader l(stream() + zj + sh);
        ZhejiangRecord z;
        z.items[1] = true;
        ShanghaiRecord s;
        s.beamHeightText = "kept";
        loadZhejiangRecord(l, version, z);
        loadShanghaiRecord(l, version, s);
        if (version < 155) {
            EXPECT_EQ(l.position(), 1u);
            EXPECT_TRUE(z.items[1]);
            EXPECT_EQ(s.beamHeightText, "kept");
            continue;
        }
        EXPECT_TRUE(l.atEnd());
        for (int i = 0; i < 17; ++i)
            EXPECT_EQ(z.items[size_t(i)], i % 4 == 0) << i;
        EXPECT_TRUE(s.toggles[4]);
        EXPECT_TRUE(s.toggles[52]);
        EXPECT_FALSE(s.toggles[5]);
        EXPECT_EQ(s.beamHeightText, "650");
        EXPECT_EQ(s.correctionTexts[5], "5");
    }
}

TEST(RateCalculatorRecords, SaveLoadSaveIsIdentical)
{
    const std::string body = handNingbo(516);
    Loader l(stream() + body);
    NingboRecord n;
    ASSERT_TRUE(loadNingboRecord(l, 516, n));
    ZhejiangRecord z;
    z.items[0] = z.items[16] = true;
    ShanghaiRecord s;
    s.toggles[7] = true;
    s.correctionTexts[2] = "1.05";
    ArchiveWriter first;
    saveZhejiangRecord(first, z);
    saveNingboRecord(first, n);
    saveShanghaiRecord(first, s);
    Loader again(first.bytes());
    ZhejiangRecord z2;
    NingboRecord n2;
    ShanghaiRecord s2;
    loadZhejiangRecord(again, 516, z2);
    ASSERT_TRUE(loadNingboRecord(again, 516, n2));
    loadShanghaiRecord(again, 516, s2);
    EXPECT_TRUE(again.atEnd());
    EXPECT_EQ(z2, z);
    EXPECT_EQ(n2, n);
    EXPECT_EQ(s2, s);
    ArchiveWriter second;
    saveZhejiangRecord(second, z2);
    saveNingboRecord(second, n2);
    saveShanghaiRecord(second, s2);
    EXPECT_EQ(second.bytes(), first.bytes());
    // Our writer's Ningbo bytes are the hand-written ones with the toggle values as 1 and 0.
    ArchiveWriter ningboOnly;
    saveNingboRecord(ningboOnly, n);
    EXPECT_EQ(ningboOnly.bytes(), stream() + handNingbo(516, true));
}

// Every cut of the data: the Zhejiang record stops quietly; the Ningbo record stops quietly with
// false only inside its later toggle values and raises everywhere else; the Shanghai record
// raises.
TEST(RateCalculatorRecords, EveryCut)
{
    const std::string ningbo = handNingbo(516);
    // Where the later toggle values begin and end: behind the four texts.
    std::string head;
    for (int i = 0; i < 21; ++i) handVarint(head, 0);
    for (const char* t : {"0.4", "", "7", "1500"}) handString(head, t);
    const size_t togglesBegin = head.size(), togglesEnd = togglesBegin + 18;
    const size_t countItemAt = ningbo.size() - 1;
    for (size_t cut = 0; cut < ningbo.size(); ++cut) {
        SCOPED_TRACE(cut);
        Loader l(stream() + ningbo.substr(0, cut));
        NingboRecord r;
        const bool quiet = (cut >= togglesBegin && cut < togglesEnd) || cut == countItemAt;
        if (quiet)
            EXPECT_FALSE(loadNingboRecord(l, 516, r));
        else
            EXPECT_THROW(loadNingboRecord(l, 516, r), LoaderError);
    }
    std::string zj;
    for (int i = 0; i < 17; ++i) handVarint(zj, 1);
    for (size_t cut = 0; cut < zj.size(); ++cut) {
        Loader l(stream() + zj.substr(0, cut));
        ZhejiangRecord r;
        EXPECT_NO_THROW(loadZhejiangRecord(l, 516, r));
        for (size_t i = 0; i < 17; ++i)
            EXPECT_EQ(r.items[i], i < cut) << cut;
    }
    std::string sh;
    for (int i = 0; i < ShanghaiRecord::kToggleCount; ++i) handVarint(sh, 1);
    for (int i = 0; i < 7; ++i) handString(sh, "x");
    for (size_t cut = 0; cut < sh.size(); ++cut) {
        Loader l(stream() + sh.substr(0, cut));
        ShanghaiRecord r;
        EXPECT_THROW(loadShanghaiRecord(l, 516, r), LoaderError) << cut;
    }
}

// A value that goes on past six bytes while data follows is damage, not an end: it raises
// instead of leaving the reader where it stood for the records behind to read misaligned.
TEST(RateCalculatorRecords, OverLongValueRaises)
{
    const std::string tooLong = std::string(7, char(0x81)) + std::string(1, '\x01');
    {
        Loader l(stream() + tooLong + "\x01\x01");
        ZhejiangRecord r;
        EXPECT_THROW(loadZhejiangRecord(l, 516, r), LoaderError);
    }
    {
        // A run of continuation bytes up to the very end is a plain end of data.
        Loader l(stream() + std::string(1, '\x01') + std::string(7, char(0x81)));
        ZhejiangRecord r;
        EXPECT_NO_THROW(loadZhejiangRecord(l, 516, r));
        EXPECT_TRUE(r.items[0]);
        EXPECT_FALSE(r.items[1]);
    }
    {
        std::string head;
        for (int i = 0; i < 21; ++i) handVarint(head, 0);
        for (int i = 0; i < 4; ++i) handString(head, "");
        Loader l(stream() + head + tooLong + std::string(40, '\0'));
        NingboRecord r;
        EXPECT_THROW(loadNingboRecord(l, 516, r), LoaderError);
    }
}

}  // namespace
}  // namespace zel
