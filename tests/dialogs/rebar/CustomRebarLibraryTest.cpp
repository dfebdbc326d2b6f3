// The custom bar library on disk, in a temporary data home: the eight defaults from an empty
// folder, byte-identical rewrites, damaged and foreign files skipped (and never written over),
// every cut-off prefix refused, names that cannot name a file, new and copied names, deleting and
// renaming shape files, and a failed write that keeps the old file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RecordingConsole.h"
#include "TestSupport.h"
#include "dialogs/CustomRebarShape.h"
#include "dialogs/GUI_CustomRebar.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using testsupport::readFileBytes;
using testsupport::writeFileBytes;

// Exercises the library without a window: constructing a GUI_CustomRebar reads the shape folder,
// saveLibrary writes it back, and a second object built on the same folder shows what really
// reached the disk. The folder hangs on XDG_DATA_HOME, so the variable must be set before any
// library is constructed. Tests of the record format skip the folder and pass bytes straight
// between serialize and deserialize, or build a record by hand with an ArchiveWriter. Refusals are
// checked through the return value and, in several tests, through the number of errors the
// recording console has counted.
class CustomRebarLibrary : public ::testing::Test {
protected:
    // The old value is copied into a string before setenv, because the pointer from getenv may no
    // longer be valid after it. The shape folder is only named here, not created, so a test can
    // see whether the library makes it.
    void SetUp() override
    {
        const char* old = std::getenv("XDG_DATA_HOME");
        savedHome = old ? old : "";
        hadHome = old != nullptr;
        setenv("XDG_DATA_HOME", home.str().c_str(), 1);
        folder = home.path() / "kvta" / "CustomRebar";
    }
    // The environment belongs to the whole process, so it is put back for later tests. A variable
    // that was unset is unset again, since an empty value is not the same as none.
    void TearDown() override
    {
        if (hadHome)
            setenv("XDG_DATA_HOME", savedHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    std::vector<std::string> names(const GUI_CustomRebar& library)
    {
        std::vector<std::string> out;
        for (const auto& s : library.shapes)
            out.push_back(s.name);
        return out;
    }
    // Both bars are made whatever the stirrup kind, because a record holds the two of them, the
    // template bar first and the hoop second.
    CustomRebarShape freshShape(RebarBatch& batch)
    {
        CustomRebarShape s;
        s.templateBar = batch.createRebarData(RebarKind::Plain);
        s.hoopBar = batch.createRebarData(RebarKind::Hoop);
        return s;
    }
    // A running total for the whole test; where earlier steps may have logged something, take the
    // value before the step and compare the difference.
    size_t errors() const { return size_t(console.count(2)); }

    testsupport::TempDir home;
    testsupport::RecordingConsole console;
    fs::path folder;
    std::string savedHome;
    bool hadHome = false;
};

// The order the defaults have in memory before any file exists. It is not byte order: 箍 sorts
// before 钢 in UTF-8, so after a reload the two stirrups come first.
const std::vector<std::string> kDefaults = {"默认钢筋1", "默认钢筋2", "默认钢筋3", "默认钢筋4",
                                            "默认钢筋5", "默认钢筋6", "默认箍筋1", "默认箍筋2"};

TEST_F(CustomRebarLibrary, EmptyFolderGivesTheEightDefaultsAndClosingWritesThem)
{
    GUI_CustomRebar library;
    EXPECT_EQ(library.shapeFolder, folder.string());
    EXPECT_EQ(names(library), kDefaults);
    EXPECT_FALSE(fs::exists(folder)) << "reading does not make the folder";
    ASSERT_TRUE(library.saveLibrary());
    std::vector<std::string> files = GUI_CustomRebar::listShapeFiles(folder.string());
    ASSERT_EQ(files.size(), 8u);
    // Reopened, the same shapes in the same (byte) order with the same contents.
    GUI_CustomRebar again;
    std::vector<std::string> sorted = kDefaults;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names(again), sorted);
    for (const auto& s : again.shapes) {
        // Shapes are paired by name, not by index, because the written and the reloaded library
        // hold them in different orders.
        const auto it = std::find_if(library.shapes.begin(), library.shapes.end(),
                                     [&](const CustomRebarShape& o) { return o.name == s.name; });
        ASSERT_NE(it, library.shapes.end());
        EXPECT_EQ(s.segmentLengths, it->segmentLengths) << s.name;
        EXPECT_EQ(s.stirrupKind, it->stirrupKind);
        EXPECT_EQ(s.serialize(), it->serialize()) << "save, load, save: the same bytes for " << s.name;
    }
}

// The lengths -3 and 100000 lie outside what the dialog's boxes accept, yet the record must carry
// them unchanged: reading does not clamp or drop them.
TEST_F(CustomRebarLibrary, RecordFieldsRoundTripBitForBit)
{
    RebarBatch batch;
    CustomRebarShape a = freshShape(batch);
    a.flatDiameter = 2.3456789f;
    a.isCommon = true;
    a.includeArc = false;
    a.stirrupKind = 2;
    a.segmentLengths = {7, -3, 100000};
    CustomRebarShape b = freshShape(batch);
    ASSERT_TRUE(b.deserialize(a.serialize()));
    EXPECT_EQ(std::memcmp(&a.flatDiameter, &b.flatDiameter, sizeof(float)), 0);
    EXPECT_TRUE(b.isCommon);
    EXPECT_FALSE(b.includeArc);
    EXPECT_EQ(b.stirrupKind, 2);
    EXPECT_EQ(b.segmentLengths, a.segmentLengths);
    EXPECT_EQ(b.serialize(), a.serialize());
}

// The loop stops one byte short of the full record, which would be valid. Each prefix is read into
// a fresh shape, so nothing left by an earlier attempt can hide a gap.
TEST_F(CustomRebarLibrary, EveryCutOffPrefixIsRefusedWithoutACrash)
{
    RebarBatch batch;
    CustomRebarShape a = freshShape(batch);
    a.segmentLengths = {100, 300, 100};
    const std::string bytes = a.serialize();
    for (size_t n = 0; n < bytes.size(); ++n) {
        CustomRebarShape b = freshShape(batch);
        bool read = true;
        // A refusal may come as false or as a LoaderError, and both count. Any other exception
        // leaves the test body and fails it.
        try {
            read = b.deserialize(bytes.substr(0, n));
        } catch (const LoaderError&) {
            read = false;
        }
        EXPECT_FALSE(read) << n << " of " << bytes.size();
    }
}

TEST_F(CustomRebarLibrary, AHugeLengthCountIsRefusedBeforeAnyAllocation)
{
    RebarBatch batch;
    CustomRebarShape a = freshShape(batch);
    ArchiveWriter writer;
    writer.writeInt(CustomRebarShape::kFormatVersion);
    writer.writeString(CustomRebarShape::kTag);
    a.templateBar->save(writer);
    a.hoopBar->save(writer);
    writer.writeInt(0);
    writer.writeFloat(5.0f);
    writer.writeBool(false);
    // The count promises 2147483647 lengths of four bytes, about 8 GiB, while only one follows.
    // The reader has to compare the count with the bytes left; a failed allocation would not be
    // the LoaderError expected below.
    writer.writeInt(int32_t(0x7FFFFFFF));
    writer.writeInt(100);
    CustomRebarShape b = freshShape(batch);
    EXPECT_THROW(b.deserialize(writer.bytes()), LoaderError);
}

// Writes an older record by hand, field by field, and reads it through the folder. The shape's
// name comes from the file name, as the record holds none.
TEST_F(CustomRebarLibrary, OldVersionsKeepIncludeArcAndStirrupsOfKindOneDropTheirThirdLength)
{
    RebarBatch batch;
    CustomRebarShape a = freshShape(batch);
    ArchiveWriter writer;
    writer.writeInt(int32_t(491));
    writer.writeString(CustomRebarShape::kTag);
    a.templateBar->save(writer);
    a.hoopBar->save(writer);
    writer.writeInt(1);
    writer.writeFloat(0.0f);
    // The one flag written directly here is false, yet includeArc must come out true: it does not
    // take its value from this flag.
    writer.writeBool(false);
    writer.writeInt(3);
    // With stirrup kind 1, written above, only the first two lengths are kept: 300, 300, 120
    // becomes 300, 300.
    for (int v : {300, 300, 120})
        writer.writeInt(v);
    writer.writeString(CustomRebarShape::kTag);
    fs::create_directories(folder);
    writeFileBytes(folder / "旧箍筋.kvtacr", writer.bytes());
    GUI_CustomRebar library;
    ASSERT_EQ(names(library), std::vector<std::string>{"旧箍筋"});
    EXPECT_TRUE(library.shapes[0].includeArc);
    EXPECT_EQ(library.shapes[0].segmentLengths, (std::vector<int32_t>{300, 300}));
}

TEST_F(CustomRebarLibrary, DamagedAndForeignFilesAreSkippedListedAndNeverWrittenOver)
{
    RebarBatch batch;
    CustomRebarShape good = freshShape(batch);
    const std::string bytes = good.serialize();
    ArchiveWriter foreign;
    foreign.writeInt(int32_t(516));
    foreign.writeString("SomethingElse");
    fs::create_directories(folder);
    writeFileBytes(folder / "好.kvtacr", bytes);
    writeFileBytes(folder / "短.kvtacr", bytes.substr(0, bytes.size() / 2));
    writeFileBytes(folder / "外.kvtacr", foreign.bytes());
    // The content is valid, so it is the name, an extension with nothing before it, that keeps
    // this file out. Like the folder made next, it is passed over without an error; the two errors
    // counted below belong to the halved file and the foreign one.
    writeFileBytes(folder / ".kvtacr", bytes);
    fs::create_directories(folder / "目录.kvtacr");
    GUI_CustomRebar library;
    EXPECT_EQ(names(library), std::vector<std::string>{"好"});
    EXPECT_EQ(errors(), 2u);
    // A shape of the same name as a skipped file does not replace it.
    library.shapes.push_back(library.makeNewShape());
    library.shapes.back().name = "外";
    library.saveLibrary();
    EXPECT_EQ(readFileBytes(folder / "外.kvtacr"), foreign.bytes());
    EXPECT_EQ(readFileBytes(folder / "短.kvtacr"), bytes.substr(0, bytes.size() / 2));
}

TEST_F(CustomRebarLibrary, NamesThatCannotNameAFileAreRefused)
{
    // The function returns the problem as text, and an empty string means the name can be used.
    // Dots are refused at the start but not inside, as "a..b" shows. The last bad name contains a
    // real tab character between "tab" and "here".
    for (const char* bad : {"", "../x", "..", ".hidden", "a/b", "a\\b", "tab\there"})
        EXPECT_FALSE(customShapeNameProblem(bad).empty()) << bad;
    for (const char* good : {"钢筋2", "A3", "a..b", "x y"})
        EXPECT_TRUE(customShapeNameProblem(good).empty()) << good;
    GUI_CustomRebar library;
    EXPECT_EQ(library.shapeFilePath("../x"), "");
    EXPECT_EQ(library.shapeFilePath(""), "");
    const size_t before = errors();
    EXPECT_FALSE(library.renameShape(0, "../x"));
    EXPECT_FALSE(library.renameShape(0, ""));
    // Each refused rename logs exactly one error and leaves the name as it was.
    EXPECT_EQ(errors(), before + 2);
    EXPECT_EQ(library.shapes[0].name, "默认钢筋1");
    // A bad name that got into memory is not written anywhere.
    library.shapes[1].name = "../escape";
    // One bad name makes the whole save report false, but the other shapes are still written: 8 -
    // 1 = 7 files. Joined to the folder unchecked, "../escape" would have landed one level up,
    // which is where the next check looks.
    EXPECT_FALSE(library.saveLibrary());
    EXPECT_FALSE(fs::exists(home.path() / "kvta" / "escape.kvtacr"));
    EXPECT_EQ(GUI_CustomRebar::listShapeFiles(folder.string()).size(), 7u);
}

TEST_F(CustomRebarLibrary, NewAndCopiedShapesTakeTheFirstFreeName)
{
    GUI_CustomRebar library;
    // Two shapes with names set by hand leave a gap at 2, and the new shape must fill it instead
    // of going on to 4.
    library.shapes.resize(2);
    library.shapes[0] = library.makeNewShape();
    library.shapes[0].name = "钢筋1";
    library.shapes[1] = library.makeNewShape();
    library.shapes[1].name = "钢筋3";
    EXPECT_EQ(library.shapes[library.insertShape(-1)].name, "钢筋2");
    library.shapes[0].name = "A";
    library.shapes[1].name = "A2";
    library.shapes[0].templateBar->assignRadius(0.006f);
    // A2 is taken, so the copy of A becomes A3. It is inserted at index 1 and pushes the old A2 to
    // index 2.
    const int copy = library.insertShape(0);
    EXPECT_EQ(copy, 1);
    EXPECT_EQ(library.shapes[1].name, "A3");
    EXPECT_NE(library.shapes[1].templateBar, library.shapes[0].templateBar);
    EXPECT_FLOAT_EQ(library.shapes[1].templateBar->radius, 0.006f);
    // Changing the copy must not reach the source: each shape owns its own template bar, so the
    // source keeps 0.006.
    library.shapes[1].templateBar->assignRadius(0.01f);
    EXPECT_FLOAT_EQ(library.shapes[0].templateBar->radius, 0.006f);
    const auto& fresh = library.makeNewShape();
    ASSERT_EQ(fresh.templateBar->shape.lines.size(), 1u);
    EXPECT_FLOAT_EQ(fresh.templateBar->radius, 0.01f);
}

TEST_F(CustomRebarLibrary, DeleteAndRenameReachTheFiles)
{
    GUI_CustomRebar library;
    ASSERT_TRUE(library.saveLibrary());
    ASSERT_TRUE(library.deleteShape(0));
    // After the deletion index 0 is the former second default, so this rename moves 默认钢筋2.kvtacr
    // to the new name straight away, without waiting for a save.
    ASSERT_TRUE(library.renameShape(0, "改名"));
    EXPECT_TRUE(fs::exists(folder / "改名.kvtacr"));
    EXPECT_FALSE(fs::exists(folder / "默认钢筋2.kvtacr"));
    EXPECT_FALSE(library.renameShape(1, "改名")) << "a shape bears it";
    // No shape bears this name, only a file does, and that is enough to refuse the rename. Its
    // single byte is no valid record, so the reopened library below skips it and counts 8 - 1 = 7
    // shapes.
    writeFileBytes(folder / "占用.kvtacr", "x");
    EXPECT_FALSE(library.renameShape(1, "占用")) << "its file exists";
    ASSERT_TRUE(library.saveLibrary());
    EXPECT_FALSE(fs::exists(folder / "默认钢筋1.kvtacr")) << "the deleted shape's file went after the write";
    GUI_CustomRebar again;
    EXPECT_EQ(again.shapes.size(), 7u) << "six defaults left and the renamed one";
    while (library.shapes.size() > 1)
        library.deleteShape(0);
    EXPECT_FALSE(library.deleteShape(0)) << "the last shape stays";
}

TEST_F(CustomRebarLibrary, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    GUI_CustomRebar library;
    ASSERT_TRUE(library.saveLibrary());
    const std::string old = readFileBytes(folder / "默认钢筋2.kvtacr");
    // A folder where the temporary file would go: the write cannot happen.
    fs::create_directories(folder / "默认钢筋2.kvtacr.tmp");
    // The lengths are changed so that the new record differs from the one on disk; otherwise the
    // byte comparison at the end would pass even if the file had been overwritten.
    library.shapes[1].segmentLengths = {1, 2};
    const size_t before = errors();
    EXPECT_FALSE(library.saveLibrary());
    // One error for the one shape that could not be written; the other seven add none.
    EXPECT_EQ(errors(), before + 1);
    EXPECT_EQ(readFileBytes(folder / "默认钢筋2.kvtacr"), old);
}

TEST_F(CustomRebarLibrary, DefaultBarsAsTheTableGivesThem)
{
    GUI_CustomRebar library;
    const CustomRebarShape& first = library.shapes[0];
    EXPECT_FLOAT_EQ(first.flatDiameter, 5.0f);
    EXPECT_FLOAT_EQ(first.templateBar->radius, 0.004f);
    ASSERT_EQ(first.templateBar->shape.lines.size(), 1u);
    // Four vertices make three segments: a main part with a hook at either end.
    EXPECT_EQ(first.templateBar->shape.lines[0].vertices.size(), 4u);
    // hoopBar is held through a base pointer, so the cast also proves that the library made a real
    // hoop bar for the stirrup.
    const auto* hoop = dynamic_cast<RebarData_Hooping*>(library.shapes[6].hoopBar.get());
    ASSERT_NE(hoop, nullptr);
    EXPECT_EQ(hoop->hoopType, 6);
    EXPECT_EQ(dynamic_cast<RebarData_Hooping*>(library.shapes[7].hoopBar.get())->hoopType, 4);
    EXPECT_FLOAT_EQ(library.shapes[6].flatDiameter, 0.0f);
    // A stirrup gets its form from the hoop bar, so its template bar exists but has no lines.
    EXPECT_TRUE(library.shapes[6].templateBar->shape.lines.empty());
    EXPECT_EQ(library.currentShape().name, "默认钢筋1");
    // An index beyond the eight shapes falls back to the first shape, just as an empty history
    // does, so callers get a valid shape in both cases.
    library.selectionHistory = {42};
    EXPECT_EQ(library.currentShape().name, "默认钢筋1");
}

}  // namespace
}  // namespace zel
