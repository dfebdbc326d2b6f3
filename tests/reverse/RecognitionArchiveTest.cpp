// The recognition records in the archive: golden bytes written field by field by
// tests/data/reverse/make_records.py at every version that changed the format, save -> load ->
// save identity, and "Loader error" for every cut-off prefix.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/TabPhaseResoult.h"

namespace zel {
namespace {

using testsupport::readFileBytes;

const int32_t kVersions[] = {258, 386, 400, 408, 474, 509, 510, 511, 512, 513, 515, 516};

std::string golden(const std::string& name)
{
    return readFileBytes(std::filesystem::path(KVTA_TEST_DATA_DIR) / "reverse" / name);
}

// What the script wrote into a bar row, field by field, as a file of that version holds it.
void expectBarRow(const rebarInfo& r, int32_t v, int32_t kind, const std::string& mark, bool full)
{
    SCOPED_TRACE(v);
    EXPECT_EQ(r.kind, kind);
    EXPECT_EQ(r.grade, 2);
    EXPECT_EQ(r.mark, mark);
    EXPECT_EQ(r.name, "HRB400");
    EXPECT_EQ(r.remark, "注");
    EXPECT_EQ(r.specText, "C8@200");
    EXPECT_EQ(r.radius, 0.006f);
    EXPECT_EQ(r.unitLength, 2.4f);
    EXPECT_EQ(r.totalLength, 4.8f);
    EXPECT_EQ(r.unitWeight, 0.947f);
    EXPECT_EQ(r.totalWeight, 1.894f);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(r.sketchPng, "\x89PNG1");
    EXPECT_EQ(r.sketchWidth, 40.0f);
    EXPECT_EQ(r.sketchHeight, 20.0f);
    EXPECT_TRUE(r.sketch2Png.empty());
    EXPECT_EQ(r.trussType, v >= 386 ? 5 : 0);
    EXPECT_EQ(r.trussSpec, v >= 386 ? "A80" : "");
    EXPECT_EQ(r.groupNo, v >= 400 ? 7 : -1);
    EXPECT_EQ(r.radius2, v >= 408 ? 0.005f : 0.0f);
    EXPECT_EQ(r.lengthSource, v >= 474 ? 1 : 0);
    EXPECT_EQ(r.snapshot, v >= 474 && full ? "snap" : "");
    EXPECT_EQ(r.savedRadius, v >= 509 ? 0.004f : 0.0f);
    EXPECT_EQ(r.savedLength, v >= 509 ? 2.0f : 0.0f);
    EXPECT_EQ(r.savedUnitWeight, v >= 509 ? 0.5f : 0.0f);
    EXPECT_EQ(r.serial, v >= 510 ? 11 : 0);
    if (v < 509) {
        EXPECT_FALSE(r.rebuild);
        return;
    }
    ASSERT_TRUE(r.rebuild);
    const rebarRebuildInfo& f = *r.rebuild;
    EXPECT_EQ(f.kind, 3);
    EXPECT_EQ(f.name, "L");
    EXPECT_EQ(f.multiD, 6.25f);
    EXPECT_EQ(f.additionalLength, 100);
    EXPECT_EQ(f.shapeCodes, (std::vector<int32_t>{1, -2}));
    ASSERT_EQ(f.segments.size(), 1u);
    EXPECT_EQ(f.segments[0].lengthMm, 1000);
    EXPECT_EQ(f.segments[0].multiplierX100, 200);
    // Files of 509 and 510 keep no diameter with the formula: it follows the radius (0.006 -> 12).
    EXPECT_EQ(f.diameterMm, v <= 510 ? 12 : 10);
}

void expectSheet(const DwgDraw_SingleSubPlate& s, int32_t v)
{
    SCOPED_TRACE(v);
    EXPECT_EQ(s.storedId, 77);
    EXPECT_EQ(s.uniqueId, 123456789012u);
    EXPECT_EQ(s.frameRect, (SheetRect{0, 10, 20, -5}));
    EXPECT_EQ(s.slotRect, (SheetRect{1, 2, 3, 4}));
    EXPECT_EQ(s.nameRect, (SheetRect{-1.5f, 0.25f, 7, 8}));
    ASSERT_TRUE(s.result);
    const TabPhaseResoult& r = *s.result;
    EXPECT_EQ(r.componentType, 0);
    ASSERT_TRUE(r.plate);
    const PlateInfo& p = *r.plate;
    EXPECT_EQ(p.concreteGrade, 2);
    EXPECT_EQ(p.number, "1PCB-1");
    EXPECT_EQ(p.totalCount, 4);
    EXPECT_EQ(p.countPerFloor, 2);
    EXPECT_EQ(p.floorCount, 3);
    EXPECT_EQ(p.floorText, "1#/2");
    EXPECT_EQ(p.elevationText, "3.000~6.000");
    EXPECT_EQ(p.thickness, 0.06f);
    EXPECT_EQ(p.castThickness, 0.07f);
    EXPECT_EQ(p.length, 3.42f);
    EXPECT_EQ(p.width, 1.855f);
    EXPECT_EQ(p.weight, 0.95f);
    EXPECT_EQ(p.totalWeight, -1.5f);
    EXPECT_EQ(p.volume, 0.38f);
    EXPECT_EQ(p.totalVolume, 0.76f);
    if (v >= 515) {
        EXPECT_EQ(p.numbers, (std::vector<std::string>{"A1", "A2"}));
        EXPECT_EQ(p.remark, "备注");
        ASSERT_EQ(r.morePlates.size(), 1u);
        EXPECT_EQ(r.morePlates[0]->number, "1PCB-2");
        EXPECT_EQ(r.morePlates[0]->totalCount, 6);
    } else {
        EXPECT_TRUE(p.numbers.empty());
        EXPECT_TRUE(r.morePlates.empty());
    }
    ASSERT_EQ(r.rebars.size(), 1u);
    expectBarRow(*r.rebars[0], v, 0, "1", true);
    ASSERT_EQ(r.trusses.size(), 1u);
    expectBarRow(*r.trusses[0], v, 3, "T1", true);
    ASSERT_EQ(r.embeds1.size(), 1u);
    EXPECT_EQ(r.embeds1[0]->name, "XH1");
    EXPECT_EQ(r.embeds1[0]->spec, "86X86");
    EXPECT_EQ(r.embeds1[0]->remark, "线盒");
    EXPECT_EQ(r.embeds1[0]->count, 2);
    EXPECT_TRUE(r.embeds2.empty());
    ASSERT_EQ(r.embeds3.size(), 2u);
    EXPECT_EQ(r.embeds3[1]->kind, 4);
    EXPECT_EQ(r.embeds3[1]->name, "M2");
}

template <class Read>
void expectEveryPrefixRaises(const std::string& bytes, Read read)
{
    // Every cut-off prefix (with the format flag) fails with the loader's error, never quietly.
    for (size_t n = 1; n < bytes.size(); ++n) {
        try {
            read(bytes.substr(0, n));
            ADD_FAILURE() << "prefix of " << n << " bytes was accepted";
        } catch (const LoaderError& e) {
            EXPECT_STREQ(e.what(), "Loader error");
        }
    }
}

TEST(RecognitionArchive, SheetRecordsOfEveryVersionReadFieldByField)
{
    for (int32_t v : kVersions) {
        const std::string bytes = golden("sheet_" + std::to_string(v) + ".bin");
        DwgDraw_SingleSubPlate sheet;
        Loader l(bytes);
        ASSERT_NO_THROW(sheet.load(l, v)) << v;
        EXPECT_TRUE(l.atEnd()) << v;
        expectSheet(sheet, v);
        EXPECT_NE(sheet.runningId, 77);  // the record keeps its own running id
        // Written again in the current format (under its saved id), it reads back the same.
        sheet.runningId = sheet.storedId;
        ArchiveWriter w;
        sheet.save(w);
        DwgDraw_SingleSubPlate again;
        Loader back(w.bytes());
        again.load(back, 516);
        EXPECT_TRUE(back.atEnd());
        // Records read back take new running ids; the saved one makes the bytes comparable.
        again.runningId = again.storedId;
        ArchiveWriter w2;
        again.save(w2);
        EXPECT_EQ(testsupport::toHex(w2.bytes()), testsupport::toHex(w.bytes())) << v;
        if (v >= 516) {
            expectSheet(again, v);
            EXPECT_EQ(testsupport::toHex(w.bytes()), testsupport::toHex(bytes));
        }
    }
}

TEST(RecognitionArchive, ProcessorBlocksFromVersion474)
{
    for (int32_t v : kVersions) {
        if (v < 474)
            continue;
        const std::string bytes = golden("processor_" + std::to_string(v) + ".bin");
        ParmTabSearchProssor p;
        Loader l(bytes);
        ASSERT_NO_THROW(p.load(l, v)) << v;
        EXPECT_TRUE(l.atEnd()) << v;
        ASSERT_EQ(p.sheets.size(), 1u);
        expectSheet(*p.sheets[0], v);
        ASSERT_EQ(p.trussCodes.size(), 2u);
        EXPECT_EQ(p.trussCodes["A80"].code, 5);
        EXPECT_EQ(p.trussCodes["A80"].text, "x");
        EXPECT_EQ(p.trussCodes["B70"].code, 8);
        EXPECT_EQ(p.embedNames, (std::set<std::string>{"M1"}));
        if (v >= 516) {
            ASSERT_EQ(p.keywordLists.size(), 2u);
            EXPECT_FALSE(p.keywordLists[0]);  // an empty slot, not an empty list
            ASSERT_TRUE(p.keywordLists[1]);
            ASSERT_EQ(p.keywordLists[1]->size(), 1u);
            EXPECT_EQ((*p.keywordLists[1])[0].text, "板");
            EXPECT_EQ((*p.keywordLists[1])[0].kindFlags, 0x100000005u);
            // The current format writes the same bytes back (with the saved running id).
            p.sheets[0]->runningId = p.sheets[0]->storedId;
            ArchiveWriter w;
            p.save(w);
            EXPECT_EQ(testsupport::toHex(w.bytes()), testsupport::toHex(bytes));
        } else {
            EXPECT_TRUE(p.keywordLists.empty());
        }
    }
}

TEST(RecognitionArchive, EveryCutOffPrefixIsALoaderError)
{
    const std::string block = golden("processor_516.bin");
    expectEveryPrefixRaises(block, [](const std::string& bytes) {
        ParmTabSearchProssor p;
        Loader l(bytes);
        p.load(l, 516);
    });
    for (int32_t v : {258, 474, 512}) {
        const std::string sheet = golden("sheet_" + std::to_string(v) + ".bin");
        expectEveryPrefixRaises(sheet, [v](const std::string& bytes) {
            DwgDraw_SingleSubPlate s;
            Loader l(bytes);
            s.load(l, v);
        });
    }
    expectEveryPrefixRaises(golden("row_blob.bin"), [](const std::string& bytes) {
        rebarInfo row;
        loadRowSnapshotBlob(bytes, row);
    });
    expectEveryPrefixRaises(golden("formula_blob.bin"), [](const std::string& bytes) {
        rebarRebuildInfo f;
        loadFormulaBlob(bytes, f);
    });
}

TEST(RecognitionArchive, RowAndFormulaBlobs)
{
    rebarInfo row;
    loadRowSnapshotBlob(golden("row_blob.bin"), row);
    expectBarRow(row, 516, 0, "1", false);
    EXPECT_EQ(testsupport::toHex(rowSnapshotBlob(row)), testsupport::toHex(golden("row_blob.bin")));
    // The short form leaves the snapshot out.
    row.snapshot = "ignored";
    EXPECT_EQ(rowSnapshotBlob(row), golden("row_blob.bin"));

    rebarRebuildInfo f;
    loadFormulaBlob(golden("formula_blob.bin"), f);
    EXPECT_EQ(f.kind, 3);
    ASSERT_EQ(f.segments.size(), 1u);
    EXPECT_EQ(f.segments[0].lengthMm, 0);  // the short form carries multipliers only
    EXPECT_EQ(f.segments[0].multiplierX100, 200);
    EXPECT_EQ(f.diameterMm, 10);
    EXPECT_EQ(testsupport::toHex(formulaBlob(f)), testsupport::toHex(golden("formula_blob.bin")));
}

TEST(RecognitionArchive, FormulaMultipliersAndDiametersFollowTheVersion)
{
    rebarRebuildInfo stored;
    stored.segments = {{500, 2}};
    stored.diameterMm = 16;
    ArchiveWriter w;
    saveFormula(w, stored, true);
    struct Case {
        int32_t version;
        int32_t multiplier;
        int32_t diameter;  // read from 511 on; before, the value the record held (7)
    };
    for (const Case c : {Case{510, 200, 7}, Case{511, 200, 16}, Case{512, 200, 16}, Case{513, 2, 16}}) {
        rebarRebuildInfo f;
        f.diameterMm = 7;
        Loader l(c.version < 511 ? w.bytes().substr(0, w.bytes().size() - 1) : w.bytes());
        loadFormula(l, c.version, f, true);
        EXPECT_TRUE(l.atEnd()) << c.version;
        EXPECT_EQ(f.segments[0].lengthMm, 500);
        EXPECT_EQ(f.segments[0].multiplierX100, c.multiplier) << c.version;
        EXPECT_EQ(f.diameterMm, c.diameter) << c.version;
    }
}

TEST(RecognitionArchive, FloatsAreWrittenByTheirSignedBitPattern)
{
    // -1.5f is 0xBFC00000, a negative signed 32-bit integer: -(0x40400000).
    ArchiveWriter w;
    PlateInfo p;
    p.thickness = -1.5f;
    p.save(w);
    ArchiveWriter expected;
    expected.writeVarint(int32_t(0xBFC00000u));
    EXPECT_NE(w.bytes().find(expected.bytes().substr(1)), std::string::npos);
    PlateInfo back;
    Loader l(w.bytes());
    back.load(l, 516);
    EXPECT_EQ(back.thickness, -1.5f);
}

TEST(RecognitionArchive, EmptyProcessorAndAnyTagRoundTrip)
{
    ParmTabSearchProssor empty;
    ArchiveWriter w;
    empty.save(w);
    EXPECT_EQ(testsupport::toHex(w.bytes()), "00 00 00 00 00");
    ParmTabSearchProssor back;
    back.sheets.push_back(newDrawingRecord());  // a surplus record is dropped
    back.sheets.back()->result = makeAttachedDataRecord();
    Loader l(w.bytes());
    back.load(l, 516);
    EXPECT_TRUE(back.sheets.empty());

    // Any tag text is taken.
    std::string sheet = golden("sheet_516.bin");
    const std::string tag = "[BO]DwgDraw";
    sheet.replace(2, tag.size(), "[XX]Whateve");
    DwgDraw_SingleSubPlate s;
    Loader tagged(sheet);
    ASSERT_NO_THROW(s.load(tagged, 516));
    EXPECT_EQ(s.storedId, 77);
}

TEST(RecognitionArchive, AttachedResultOfAnOlderRecordKeepsUnreadFieldsAtTheirDefaults)
{
    // A version-474 bar row inside a result leaves the formula and the saved values alone.
    const std::string bytes = golden("sheet_474.bin");
    DwgDraw_SingleSubPlate s;
    Loader l(bytes);
    s.load(l, 474);
    ASSERT_EQ(s.result->rebars.size(), 1u);
    EXPECT_FALSE(s.result->rebars[0]->rebuild);
    EXPECT_EQ(s.result->rebars[0]->serial, 0);
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

TEST(RecognitionArchive, SmallestSheetRecordsOfOldFilesAreRead)
{
    // Version 257: an empty tag, the id, an empty result and three zero rectangles, then no truss
    // codes and no names; the sheet count must not ask for more bytes than such a record takes.
    auto zeros = [](int n) {
        std::string hex;
        for (int i = 0; i < n; ++i)
            hex += " 00";
        return hex;
    };
    // Tag, id 5, type, component record (15), five list counts, rectangles (12).
    const std::string sheet = "00 05 00" + zeros(15) + zeros(5) + zeros(12);
    ParmTabSearchProssor p;
    Loader l(testsupport::hexBytes("00 01 " + sheet + " 00 00"));
    ASSERT_NO_THROW(p.load(l, 257));
    EXPECT_TRUE(l.atEnd());
    ASSERT_EQ(p.sheets.size(), 1u);
    EXPECT_EQ(p.sheets[0]->storedId, 5);
    EXPECT_EQ(p.sheets[0]->result->plate->concreteGrade, 0);
}

}  // namespace
}  // namespace zel
