// The slab settings record: bytes of every file version against records written by hand from
// the field table, round trips, damaged and cut records, comparison, copies and derived keys.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "SlabSettingsGolden.h"
#include "TestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "slab/plateSetting.h"

using namespace zel;
using testsupport::kSlabSettingsFields;

namespace {

// The stream a reader expects: the format flag 0, then the record.
std::string stream(const std::string& record)
{
    return std::string(1, '\0') + record;
}

std::string savedSettingRecord(const plateSetting& s)
{
    ArchiveWriter w;
    s.save(w);
    return w.bytes().substr(1);
}

const testsupport::SlabSettingsField& field(const std::string& name)
{
    for (const auto& f : kSlabSettingsFields)
        if (name == f.name)
            return f;
    throw std::out_of_range(name);
}

bool storedAt(const std::string& name, int version)
{
    const auto& f = field(name);
    if (version >= 406 && version <= 408 && f.position > 120 && name != "chamferLengthBottom")
        return false;
    return version >= f.fromVersion;
}

// A value of every field that differs from its default and that no load repairs.
testsupport::SlabSettingsOverrides changedValues()
{
    testsupport::SlabSettingsOverrides o;
    o.real = [](const char* name, float& v) {
        v += 0.001f * float(field(name).position);
        return true;
    };
    o.whole = [](const char* name, int32_t& v) {
        const auto& f = field(name);
        v = f.kind == 'B' ? 1 - v : v + 1;
        if (std::string(name) == "midTrussLift")
            v = 3;
        if (std::string(name) == "trussBottomExtensionType" || std::string(name) == "trussEnhanceType" ||
            std::string(name) == "trussOption")
            v = 1;
        return true;
    };
    o.text = [](const char* name, std::string& v) {
        v = std::string("T") + std::to_string(field(name).position);
        return true;
    };
    return o;
}

// What a record read from a file of `version` holds, written as a current record: the changed
// value of every field that file stores, the default of the others, then the load's own rules.
std::string expectedAfterLoad(int version)
{
    const auto changed = changedValues();
    std::map<std::string, float> reals;
    std::map<std::string, int32_t> wholes;
    std::map<std::string, std::string> texts;
    for (const auto& f : kSlabSettingsFields) {
        if (f.kind == 'R')
            continue;
        const bool stored = storedAt(f.name, version);
        if (f.kind == 'F') {
            float v = f.realDefault;
            if (stored)
                changed.real(f.name, v);
            reals[f.name] = v;
        } else if (f.kind == 'S') {
            std::string v;
            if (stored)
                changed.text(f.name, v);
            texts[f.name] = v;
        } else {
            int32_t v = f.intDefault;
            if (stored)
                changed.whole(f.name, v);
            wholes[f.name] = v;
        }
    }
    if (version < 246 && wholes["trussAutoLength"])
        reals["trussMarginPos"] = reals["trussMarginNeg"] = 0.0f;
    if (version < 203)
        wholes["createHandRings"] = 0;
    if (version < 373) {
        reals["bottomBarDiameterX2"] = reals["bottomBarDiameterX"];
        reals["bottomBarDiameterZ2"] = reals["edgeBarDiameter"] = reals["bottomBarDiameterZ"];
    }
    if (version < 390)
        wholes["trussAvoidsHoles"] = wholes["barsAvoidHoles"];
    if (version >= 406 && version <= 408)
        wholes["trussBottomExtension"] = 0;
    testsupport::SlabSettingsOverrides o;
    o.real = [&](const char* n, float& v) { return v = reals.at(n), true; };
    o.whole = [&](const char* n, int32_t& v) { return v = wholes.at(n), true; };
    o.text = [&](const char* n, std::string& v) { return v = texts.at(n), true; };
    return testsupport::handSlabSettings(516, o);
}

std::set<int> storedVersions()
{
    std::set<int> versions{105, 516};
    for (const auto& f : kSlabSettingsFields)
        if (f.fromVersion > 0)
            versions.insert(f.fromVersion);
    for (int v : {202, 203, 245, 246, 372, 373, 389, 390, 405, 406, 407, 408, 409, 466, 467, 468, 469, 487, 488})
        versions.insert(v);
    return versions;
}

}  // namespace

TEST(PlateSettingRecord, DefaultRecordIsTheHandWrittenCurrentRecord)
{
    const plateSetting s;
    EXPECT_EQ(savedSettingRecord(s), testsupport::handSlabSettings(516));
    EXPECT_EQ(s.groupIndex, -1);
    EXPECT_TRUE(s.handRingTypeName.empty() && s.trussSpecName.empty());
    // Fields the record never stores keep these defaults.
    EXPECT_FLOAT_EQ(s.auxLengthC, 0.02f);
    EXPECT_FLOAT_EQ(s.cableBoxValidMoveDistance, 0.3f);
    EXPECT_FLOAT_EQ(s.cableBoxMoveCustom, 0.01f);
    EXPECT_EQ(s.auxCount, 5);
    EXPECT_FALSE(s.cableBoxMoveCustomOn);
}

TEST(PlateSettingRecord, EveryVersionOnBothSidesOfEachStoredField)
{
    for (int stored : storedVersions()) {
        for (int v : {stored - 1, stored}) {
            SCOPED_TRACE(v);
            const std::string hand = testsupport::handSlabSettings(v, changedValues());
            Loader l(stream(hand));
            plateSetting s;
            s.groupIndex = 4;
            ASSERT_TRUE(s.load(l, v));
            EXPECT_TRUE(l.atEnd());
            EXPECT_EQ(s.groupIndex, -1);
            EXPECT_EQ(testsupport::toHex(savedSettingRecord(s)), testsupport::toHex(expectedAfterLoad(v)));
        }
    }
}

TEST(PlateSettingRecord, VersionRules)
{
    const auto load = [](int v, const std::string& record) {
        plateSetting s;
        Loader l(stream(record));
        EXPECT_TRUE(s.load(l, v));
        EXPECT_TRUE(l.atEnd()) << v;
        return s;
    };
    // 300: positions up to 97, the rest at their defaults; no slab type.
    const plateSetting old = load(300, testsupport::handSlabSettings(300));
    EXPECT_EQ(old.slabType, 0);
    EXPECT_FLOAT_EQ(old.stiffenerLength, 0.28f);
    // 245 with automatic truss lengths: both end margins 0; 246 keeps them.
    EXPECT_EQ(load(245, testsupport::handSlabSettings(245)).trussMarginPos, 0.0f);
    EXPECT_EQ(load(245, testsupport::handSlabSettings(245)).trussMarginNeg, 0.0f);
    EXPECT_FLOAT_EQ(load(246, testsupport::handSlabSettings(246)).trussMarginPos, 0.05f);
    // 407 ends after position 120 with the bottom extension off, whatever the file held.
    testsupport::SlabSettingsOverrides on;
    on.whole = [](const char* n, int32_t& v) { return std::string(n) == "trussBottomExtension" ? (v = 1, true) : false; };
    EXPECT_FALSE(load(407, testsupport::handSlabSettings(407, on)).trussBottomExtension);
    EXPECT_TRUE(load(409, testsupport::handSlabSettings(409, on)).trussBottomExtension);
    // 480 carries two lists after the slab type (empty ones too); 488 does not.
    testsupport::SlabSettingsOverrides tc;
    tc.whole = [](const char* n, int32_t& v) { return std::string(n) == "slabType" ? (v = 2, true) : false; };
    EXPECT_EQ(load(480, testsupport::handSlabSettings(480, tc, {1, 2, 3}, {})).slabType, 2);
    EXPECT_EQ(load(488, testsupport::handSlabSettings(488, tc)).slabType, 2);
    // From 467 a bottom-extension type above 1 becomes 0.
    testsupport::SlabSettingsOverrides big;
    big.whole = [](const char* n, int32_t& v) {
        return std::string(n) == "trussBottomExtensionType" ? (v = 5, true) : false;
    };
    EXPECT_EQ(load(467, testsupport::handSlabSettings(467, big)).trussBottomExtensionType, 0);
}

TEST(PlateSettingRecord, SaveLoadSaveIsIdentical)
{
    plateSetting s;
    s.setSlabType(2);
    s.setTrussSpecName("W1");
    s.handRingTypeName = "吊环";
    s.setTcHeelHeight(0.025f);
    s.setHandRingLineCount(4);
    const std::string first = savedSettingRecord(s);
    plateSetting back;
    Loader l(stream(first));
    ASSERT_TRUE(back.load(l, 516));
    EXPECT_TRUE(back == s);
    EXPECT_EQ(savedSettingRecord(back), first);
}

TEST(PlateSettingRecord, EveryCutOffPrefix)
{
    const std::string full = testsupport::handSlabSettings(516, changedValues());
    // Offset of position 65 (the first 64 positions are plain numbers): a cut before it makes
    // the load fail quietly; later cuts fail, raise or keep the tolerant positions' values.
    Loader probe(stream(full));
    int64_t ignored = 0;
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(probe.readVarint(ignored));
    const size_t tolerantFrom = size_t(probe.position()) - 1;
    for (size_t k = 0; k < full.size(); ++k) {
        SCOPED_TRACE(k);
        plateSetting s;
        Loader l(stream(full.substr(0, k)));
        bool ok = false;
        bool raised = false;
        try {
            ok = s.load(l, 516);
        } catch (const LoaderError& e) {
            raised = true;
            EXPECT_STREQ(e.what(), "Loader error");
        }
        if (k < tolerantFrom) {
            EXPECT_FALSE(ok);
            EXPECT_FALSE(raised);
        } else {
            // The tolerant positions read on; positions 67, 73 and 77 end quietly, any later
            // field raises.
            EXPECT_TRUE(raised || !ok);
        }
    }
}

TEST(PlateSettingRecord, DamagedValuesAreRefusedOrRepaired)
{
    // A non-finite real anywhere raises the archive's error.
    for (const char* name : {"panelThickness", "tcHeelHeight", "columnBarDiameter"}) {
        SCOPED_TRACE(name);
        testsupport::SlabSettingsOverrides nan;
        nan.real = [name](const char* n, float& v) {
            return std::string(n) == name ? (v = std::numeric_limits<float>::quiet_NaN(), true) : false;
        };
        plateSetting s;
        Loader l(stream(testsupport::handSlabSettings(516, nan)));
        EXPECT_THROW(s.load(l, 516), LoaderError);
    }
    // Spacings and diameters that are not positive take their defaults; counts are clamped.
    testsupport::SlabSettingsOverrides bad;
    bad.real = [](const char* n, float& v) {
        const std::string s = n;
        if (s == "bottomBarSpacingX")
            return v = 0.0f, true;
        if (s == "tcBarDiameterZ")
            return v = -0.01f, true;
        return false;
    };
    bad.whole = [](const char* n, int32_t& v) {
        const std::string s = n;
        if (s == "handRingLineCount")
            return v = 99, true;
        if (s == "prestressBarCount")
            return v = -4, true;
        return false;
    };
    plateSetting s;
    Loader l(stream(testsupport::handSlabSettings(516, bad)));
    ASSERT_TRUE(s.load(l, 516));
    EXPECT_FLOAT_EQ(s.bottomBarSpacingX, 0.2f);
    EXPECT_FLOAT_EQ(s.tcBarDiameterZ, 0.008f);
    EXPECT_EQ(s.handRingLineCount, 5);
    EXPECT_EQ(s.prestressBarCount, 2);
}

TEST(PlateSettingRecord, ComparisonCopyAndKeys)
{
    plateSetting a, b;
    b.maxPanelLength += 0.0004f;
    EXPECT_TRUE(a == b);
    b.maxPanelLength = a.maxPanelLength + 0.0006f;
    EXPECT_FALSE(a == b);
    b = a;
    b.groupIndex = 3;
    EXPECT_TRUE(a == b);  // the group number is not compared
    b.trussSpecName = "X";
    EXPECT_FALSE(a == b);

    a.groupIndex = 7;
    const plateSetting copy(a);
    EXPECT_EQ(copy.groupIndex, -1);
    plateSetting assigned;
    assigned.groupIndex = 2;
    assigned = a;
    EXPECT_EQ(assigned.groupIndex, -1);

    const auto key = plateSetting().splitKey();
    EXPECT_EQ(key[0], int32_t(2400 * 65536 + 1200));
    EXPECT_EQ(key[1], int32_t(300 * 65536 + 500));
    EXPECT_EQ(key[2], int32_t(6000 * 65536 + 2400));
    plateSetting close;
    close.jointMode = 0;
    EXPECT_EQ(close.splitKey()[0], int32_t(3000 * 65536 + 1200));
    EXPECT_EQ(close.splitKey()[1], int32_t(20 * 65536 + 50));

    plateSetting tc;
    EXPECT_EQ(tc.tcModuleWidthList(), (std::vector<float>{0.6f, 0.9f, 1.2f}));
    tc.tcModuleWidths = 5;
    tc.tcModuleLengths = 2;
    EXPECT_EQ(tc.tcModuleWidthList(), (std::vector<float>{0.6f, 1.2f}));
    EXPECT_EQ(tc.tcModuleLengthList(), (std::vector<float>{3.0f}));
    EXPECT_EQ(plateSetting().columnBarExtensionMultiple(), 35u);
    EXPECT_EQ(plateSetting().trussName(), "B80");  // index 9
    plateSetting named;
    named.trussSpecName = "W1";
    EXPECT_EQ(named.trussName(), "W1");
}
