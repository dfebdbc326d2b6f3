// Property entries looked up through an index read once per set against the scan per lookup
// (GfcPropertyEntryScan.h), on random property sets: repeated and empty codes, codes that begin
// others, non-ASCII codes, entries of no property class and values of other kinds.
#include "gfc/BaseObject.h"
#include "gfc/GfcClasses.h"
#include "gfc/GfcLookup.h"
#include "gfc/GfcModel.h"
#include "gfc/GfcReading.h"

#include "foundation/Utf8Text.h"

#include "GfcPropertyEntryScan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace zel;

// The pick(9) below must match this length. The last code differs from the first only in case, so
// a lookup that ignored case would find too much.
const char* const kEntryCodes[] = {"Thickness", "Thick", "ConcGradeID", "", "厚度", "厚", "Limb", "HoopBar", "thickness"};

std::string randomPropertySets(std::mt19937& rng)
{
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    const auto code = [&] { return std::string(kEntryCodes[pick(9)]); };
    std::string text = "HEADER;FILE_DESCRIPTION(('GFC3X1'),'65001');FILE_SCHEMA(('GFC3X1'));ENDSEC;DATA;\n";
    int next = 1;
    // Returns the number just written, so entries are added first and the set can then refer to
    // them.
    const auto add = [&](const std::string& body) {
        text += "#" + std::to_string(next) + "=" + body + ";\n";
        return next++;
    };
    for (int s = 0, sets = 1 + pick(4); s < sets; ++s) {
        std::string list;
        // A set may stay without entries, which gives an empty list in the file.
        for (int k = 0, n = pick(25); k < n; ++k) {
            int entry = 0;
            // Integers, doubles and booleans stand where case 2 has a code; the scan compares
            // string values only, so they can't match there. Case 4 leaves the second value unset,
            // case 5 carries codes in a class that is no property, and the default has no strings
            // at all.
            switch (pick(7)) {
            case 0: entry = add("GFCINTEGERPROPERTY('" + code() + "','" + code() + "',''," + std::to_string(pick(500)) + ")"); break;
            case 1: entry = add("GFCDOUBLEPROPERTY('" + code() + "','" + code() + "','',2.5)"); break;
            case 2: entry = add("GFCSTRINGPROPERTY('" + code() + "','" + code() + "','" + code() + "','" + code() + "')"); break;
            case 3: entry = add("GFCBOOLEANPROPERTY('" + code() + "','" + code() + "','',.T.)"); break;
            case 4: entry = add("GFCSTRINGPROPERTY('" + code() + "',$,'','" + code() + "')"); break;
            case 5: entry = add("GFCCHAIN('" + code() + "','" + code() + "')"); break;
            default: entry = add("GFCVECTOR3D(1.,2.,3.)"); break;
            }
            // The parentheses make the right operand a std::string; two plain literals could not
            // be added.
            list += (list.empty() ? "" : ",") + ("#" + std::to_string(entry));
        }
        add("GFCPROPERTYSET('Props',(" + list + "))");
    }
    return text + "ENDSEC;\n";
}

TEST(GfcPropertyEntries, FindTheEntriesTheScanFinds)
{
    std::mt19937 rng(20270119);
    std::vector<std::u16string> asked;
    for (const char* code : kEntryCodes)
        asked.push_back(fromUtf8(code));
    // Two near misses, one character short and one trailing space, which only an exact comparison
    // turns down.
    asked.push_back(u"Thicknes");
    asked.push_back(u"Thickness ");
    // Counts the hits, so that the test can't pass on lookups that all return null.
    int found = 0;
    for (int round = 0; round < 300; ++round) {
        const std::string text = randomPropertySets(rng);
        gfc::classes::x3::CReader reader;
        ASSERT_TRUE(reader.openMemory(text)) << reader.errorText();
        GfcModel model;
        buildGfcModel(model, reader);
        for (const auto& [number, object] : model.objects) {
            if (object->entity->typeName() != "GfcPropertySet")
                continue;
            for (const std::u16string_view attribute : {u"Code", u"Name", u"Val", u"Extension"}) {
                // Built once per set and attribute, then asked for all eleven values, so one
                // lookup must not disturb the next.
                const GfcPropertyEntries entries(object.get(), attribute);
                for (const std::u16string& value : asked) {
                    // Results are compared as pointers: when several entries carry the same code,
                    // the scan returns the first child, and both other lookups must return that
                    // same one.
                    GFCIO::BaseObject* expected = gfcentryscan::scanPropertyEntry(object.get(), attribute, value);
                    found += expected != nullptr;
                    ASSERT_EQ(entries.find(value), expected) << "round " << round << ", set #" << number;
                    ASSERT_EQ(findPropertyEntry(object.get(), attribute, value), expected) << "round " << round;
                }
            }
        }
    }
    EXPECT_GT(found, 0);
    // Without an owner there are no entries, and a lookup gives null as the scan does.
    EXPECT_EQ(GfcPropertyEntries(nullptr, u"Code").find(u"Thickness"), nullptr);
}

}  // namespace
