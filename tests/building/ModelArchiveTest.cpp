// The model archive: the written section sequence, reading it back, old versions built by hand
// from the section table, merge mode and damaged archives.
#include "building/ModelArchive.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <memory>

#include "../layout/LayoutRecordBytes.h"
#include "TestSupport.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "catalogue/WalkingRebarProperty.h"
#include "catalogue/WaterStopProperty2.h"
#include "catalogue/propertyBase.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Base.h"
#include "layout/LayoutSet_SubPlate.h"
#include "layout/SheetElementLists.h"
#include "model/ObjectManager.h"
#include "recognition/StrReferenceGraph.h"
#include "ui/GUI_Console.h"
#include "wallpart/SubWallSettingManager.h"

using namespace zel;
using testsupport::hexBytes;
using testsupport::toHex;

namespace {

// Archive bytes written by hand.
struct Bytes {
    std::string s;
    // Appends one number in the archive's variable-width form and returns the object, so that a
    // record can be written as a chain in file order.
    Bytes& v(int64_t x)
    {
        appendVarint(s, x);
        return *this;
    }
    Bytes& str(std::string_view text)
    {
        // A text is its byte count followed by its bytes, without a terminator. Tests that replace
        // a tag in finished bytes rely on this: the count in front has to stay true.
        appendVarint(s, static_cast<int64_t>(text.size()));
        s.append(text);
        return *this;
    }
    // A float travels as its bit pattern taken as a signed 32-bit integer: 1.0f is 0x3F800000 and
    // is written as the number 1065353216.
    Bytes& f(float x) { return v(std::bit_cast<int32_t>(x)); }
    Bytes& raw(std::string_view bytes)
    {
        s.append(bytes);
        return *this;
    }
};

// A block or body as its writer makes it, without the writer's leading format flag.
template <class Fn>
std::string body(Fn&& write)
{
    ArchiveWriter writer;
    write(writer);
    // A fresh writer puts its one-byte format flag first. Inside an archive a section has no flag
    // of its own, so it is cut off before the bytes are embedded.
    return writer.bytes().substr(1);
}

// Saves the library as it is at the time of the call, so a test fills the library, takes the block
// and then clears or changes the library.
std::string libraryBody(int kind)
{
    return body([&](ArchiveWriter& w) { getPropertyLibrary(kind).save(w); });
}

// The list's own version 516 and a count of zero. It stands in wherever a version calls for a list
// or library block that the test did not supply.
const std::string kEmptyList = hexBytes("84 08 00");

// The parts of an old archive; each is placed where the section table puts it for the version.
struct OldArchive {
    int32_t version = 0;
    int32_t phase = 1;
    bool tags = true;  // tags around cable-box list and layouts (the reader expects them from 164)
    std::string cableBoxList = kEmptyList;
    std::string layout;
    std::map<int, std::string> blocks;  // kind -> block; absent: an empty block
    // Cleared by tests that need the column settings without the tag in front of them.
    bool columnMarker = true;
    std::string columnSettings = hexBytes("00");
    std::string hoopSettings = hexBytes("00");
    std::string rings = hexBytes("00");
    // Two numbers, unlike the lists above: the second is the record count.
    std::string walking = hexBytes("00 00");
    std::string waterStopList = kEmptyList;

    std::string block(int kind) const
    {
        const auto it = blocks.find(kind);
        return it != blocks.end() ? it->second : kEmptyList;
    }

    // Puts the sections together in file order, each guarded by the versions that hold it. The
    // ranges overlap and some sections change place, so the order of these statements is part of
    // the format: a section moved or guarded by a wrong bound makes the reader meet the wrong tag.
    std::string bytes() const
    {
        const int32_t n = version;
        Bytes b;
        // The leading zero is the format flag that ArchiveWriter would write; hand-made bytes have
        // to bring it themselves.
        b.v(0).v(n).v(phase);
        if (n >= 125) {
            if (tags)
                b.str("[CableBoxManage::start]");
            b.raw(cableBoxList);
            if (tags)
                b.str("[CableBoxManage::end]").str("[LayeroutManager::start]");
            b.raw(layout);
            if (tags)
                b.str("[LayeroutManager::end]");
        }
        // Listed in file order, which is neither the order of the kind numbers nor alphabetical.
        // Each block appears from its own version on, so 300 has the first two and 322 the first
        // three.
        const struct {
            const char* name;
            int kind;
            int32_t since;
        } early[] = {{"WallBuildInManage", 0, 293},      {"GroutSleeveManage", 1, 296},
                     {"Column2DManager2", 6, 322},       {"Beam2DManager2", 7, 328},
                     {"RingPropertyManager", 5, 329},    {"WalkingPropertyManager", 4, 348},
                     {"BeamBuildInManage", 8, 354},      {"SteelPipeWalkingManager", 9, 428}};
        for (const auto& e : early)
            if (n >= e.since)
                b.str(std::string("[") + e.name + "::start]").raw(block(e.kind)).str(std::string("[") + e.name + "::end]");
        // From 225 the section holds one number, from 226 a second one.
        if (n >= 225)
            b.str("[SubWallSettingManager::start]").v(0).raw(n >= 226 ? hexBytes("00") : "").str("[SubWallSettingManager::end]");
        if (n >= 195 && n <= 327) {
            // Two values the reader has to get past before the column or hoop settings. The column
            // settings inside this range end at 321, so 322 to 327 go straight on to the hoop
            // settings.
            b.str("[BeamSettingManager::start]").v(5).str("old beam settings");
            if (n <= 321) {
                if (columnMarker)
                    b.str("[Column2DManager::start]");
                b.raw(columnSettings);
            }
            b.str("[HoopManager::start]").raw(hoopSettings).str("[HoopManager::end]");
        }
        if (n >= 212 && n <= 328)
            b.str("[RingSettingManager::start]").raw(rings).str("[RingSettingManager::end]");
        if (n >= 209)
            b.v(0);
        // An object section without content: the end tag follows the start tag at once.
        if (n >= 164)
            b.str("[ObjectManager::start]").str("[ObjectManager::end]");
        // In these versions the two lists stand behind the objects and have no tags, so only their
        // counts show where they end. From 195 on they are written in front of the objects, above.
        if (n >= 188 && n <= 194)
            b.raw(columnSettings).raw(hoopSettings);
        if (n >= 242 && n <= 347)
            b.raw(walking);
        if (n >= 264)
            b.raw(waterStopList);
        // The type libraries of cable boxes and water stops get sections of their own here; before
        // 405 their records come from the two lists placed earlier.
        if (n >= 405)
            b.str("[PT_CableBox::start]").raw(block(2)).str("[PT_CableBox::end]")
                .str("[PT_WaterStop::start]").raw(block(3)).str("[PT_WaterStop::end]");
        return b.s;
    }
};

// One ring record of an old archive: eight floats and a name.
std::string ringRecord(const float (&v)[8], const std::string& name)
{
    Bytes b;
    for (float x : v)
        b.f(x);
    b.str(name);
    return b.s;
}

}  // namespace

// Builds archives, either with the current writer or by hand for an old version, and reads them
// into one set of managers. The property libraries are reached through a global function and
// outlive a test, so they are emptied before and after each one; the managers are members and
// start fresh. The read call is handed only the loader, the mode and the state, yet its results
// are looked up in these managers, so they have to exist before the first read or write.
class ModelArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int kind = 0; kind < kPropertyKindCount; ++kind)
            getPropertyLibrary(kind).clear();
        // The layout section of an untouched project in the current format, used by old archives
        // unless a test supplies its own.
        layout = body([&](ArchiveWriter& w) { layouts.saveProject(w); });
    }
    void TearDown() override
    {
        for (int kind = 0; kind < kPropertyKindCount; ++kind)
            getPropertyLibrary(kind).clear();
    }

    // Each call gets its own Loader, so one string can be read repeatedly from its start. What an
    // earlier read left in the managers and libraries stays unless the test resets it.
    ModelArchiveStatus read(const std::string& bytes, ProjectLoadMode mode = kProjectOpen)
    {
        Loader loader(bytes);
        return readModelArchive(loader, mode, state);
    }

    std::string write()
    {
        ArchiveWriter writer;
        writeModelArchive(writer, phase, 0);
        return writer.bytes();
    }

    // Tags follow the version here, but they are a separate field: changing the version afterwards
    // does not change them, which some tests use to build an archive that contradicts itself.
    OldArchive old(int32_t version)
    {
        OldArchive a;
        a.version = version;
        a.tags = version >= 164;
        a.layout = layout;
        return a;
    }

    bool hasRecord(int kind, const std::string& name) { return getPropertyLibrary(kind).find(name) != nullptr; }

    GUI_Console console;
    ObjectManager objects;
    LayoutManager layouts;
    SubWallSettingManager subWalls;

    // No archive has version -1, so a test can tell that a refused file left the value alone.
    int32_t version = -1;
    int32_t phase = 0;
    // The wall reference drawings live in the holder of the section.
    std::vector<std::shared_ptr<StrReferenceGraph>>& drawings = subWalls.referenceDrawings;
    // The state refers to the two numbers above, so a read shows up in them directly. They, and
    // subWalls for the drawings, must be declared before what refers to them.
    ModelArchiveState state{version, phase};
    std::string layout;
};

TEST_F(ModelArchiveTest, WrittenSectionsFollowVersion516)
{
    phase = 3;
    const std::string bytes = write();
    // Format flag, 516, the phase, then the cable-box tag.
    EXPECT_EQ(toHex(bytes.substr(0, 4)), "00 84 08 03");
    const std::string cableStart = Bytes().str("[CableBoxManage::start]").s;
    ASSERT_EQ(bytes.substr(4, cableStart.size()), cableStart);
    // Sections 5 and 21: the old type lists, always empty.
    EXPECT_EQ(toHex(bytes.substr(4 + cableStart.size(), 3)), "84 08 00");
    const std::string objectsEnd = Bytes().str("[ObjectManager::end]").s;
    const size_t at = bytes.find(objectsEnd);
    // Searched for rather than computed, because the length of the object section depends on the
    // model.
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(toHex(bytes.substr(at + objectsEnd.size(), 3)), "84 08 00");
    // The tag has 20 characters and its length fits in one byte, which makes 21.
    EXPECT_EQ(bytes.substr(at + objectsEnd.size() + 3, 21), Bytes().str("[PT_CableBox::start]").s);
    // Nothing follows the last tag.
    const std::string last = Bytes().str("[PT_WaterStop::end]").s;
    EXPECT_EQ(bytes.substr(bytes.size() - last.size()), last);

    // The whole tag order of the current version.
    size_t pos = 0;
    for (const char* tag :
         {"[CableBoxManage::start]", "[CableBoxManage::end]", "[LayeroutManager::start]", "[LayeroutManager::end]",
          "[WallBuildInManage::start]", "[WallBuildInManage::end]", "[GroutSleeveManage::start]",
          "[GroutSleeveManage::end]", "[Column2DManager2::start]", "[Column2DManager2::end]",
          "[Beam2DManager2::start]", "[Beam2DManager2::end]", "[RingPropertyManager::start]",
          "[RingPropertyManager::end]", "[WalkingPropertyManager::start]", "[WalkingPropertyManager::end]",
          "[BeamBuildInManage::start]", "[BeamBuildInManage::end]", "[SteelPipeWalkingManager::start]",
          "[SteelPipeWalkingManager::end]", "[SubWallSettingManager::start]", "[SubWallSettingManager::end]",
          "[ObjectManager::start]", "[ObjectManager::end]", "[PT_CableBox::start]", "[PT_CableBox::end]",
          "[PT_WaterStop::start]", "[PT_WaterStop::end]"}) {
        // Each search starts at the previous hit, so a tag that stands too early in the file is
        // not found and the order is checked along with the presence.
        const size_t found = bytes.find(tag, pos);
        ASSERT_NE(found, std::string::npos) << tag;
        pos = found;
    }
}

TEST_F(ModelArchiveTest, ReadsBackIntoAnEqualModel)
{
    phase = 2;
    getOrCreateCableBoxProperty("CB-1")->materialQuality = "ABS";
    getOrCreateRingRebarProperty("R-1")->setParam4(0.012f);
    getPropertyLibrary(kPropertyWallBuildIn).getOrCreate("W-1")->comment = "note";
    layouts.numberPrefix = "P-7-";
    // Written before the drawing is added. It is compared with the last write of the test, after
    // the drawings are cleared again, so that the renewed ids cannot spoil a comparison byte by
    // byte.
    const std::string withoutDrawing = write();
    // Drawings carry the process's running ids, which a reload renews; they are compared by field.
    auto drawing = std::make_shared<StrReferenceGraph>();
    drawing->sourcePath = "plan.dxf";
    drawings.push_back(drawing);
    const std::string first = write();

    // All values are changed away from the saved ones first; otherwise a reader that did nothing
    // would pass.
    for (int kind = 0; kind < kPropertyKindCount; ++kind)
        getPropertyLibrary(kind).clear();
    layouts.numberPrefix = "other";
    drawings.clear();
    phase = 0;

    ASSERT_EQ(read(first), ModelArchiveStatus::Ok);
    EXPECT_EQ(version, 516);
    EXPECT_EQ(phase, 2);
    EXPECT_EQ(layouts.numberPrefix, "P-7-");
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawings[0]->sourcePath, "plan.dxf");
    EXPECT_EQ(getPropertyLibrary(kPropertyWallBuildIn).find("W-1")->comment, "note");
    EXPECT_FLOAT_EQ(getRingRebarProperty("R-1")->rebarRadius, 0.012f);
    drawings.clear();
    // Covers the fields that are not checked one by one: whatever the read lost or altered would
    // change these bytes.
    EXPECT_EQ(write(), withoutDrawing);
}

TEST_F(ModelArchiveTest, EveryTruncationIsRefusedWithoutHarm)
{
    getOrCreateCableBoxProperty("CB-1");
    getPropertyLibrary(kPropertyBeamSection).getOrCreate("B-1");
    drawings.push_back(std::make_shared<StrReferenceGraph>());
    const std::string bytes = write();
    // Every proper prefix is tried in both modes, including cuts inside the version number, inside
    // a text's length and just before the last byte. A cut version must not be taken for a larger
    // one, hence the check against TooNew.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        for (ProjectLoadMode mode : {kProjectOpen, kProjectMerge}) {
            const ModelArchiveStatus status = read(bytes.substr(0, cut), mode);
            EXPECT_NE(status, ModelArchiveStatus::Ok) << "cut at " << cut << " mode " << mode;
            EXPECT_NE(status, ModelArchiveStatus::TooNew);
        }
    }
    EXPECT_EQ(read(bytes.substr(0, 1)), ModelArchiveStatus::NoVersion);
    // The whole file still reads after all the failures, so the cuts were the reason for them and
    // none left the managers unusable.
    EXPECT_EQ(read(bytes), ModelArchiveStatus::Ok);
}

TEST_F(ModelArchiveTest, VersionChecks)
{
    OldArchive newer = old(516);
    // Only the number is raised; the content is that of 516, so the refusal comes from the version
    // and not from unreadable sections.
    newer.version = 517;
    EXPECT_EQ(read(newer.bytes()), ModelArchiveStatus::TooNew);
    // The version is handed over only for an accepted file.
    EXPECT_EQ(version, -1);

    // 348 is the first version that can be merged. 347 is refused for a merge but still opens, so
    // the limit belongs to the mode and not to the reader.
    EXPECT_EQ(read(old(347).bytes(), kProjectMerge), ModelArchiveStatus::TooOldToMerge);
    EXPECT_EQ(read(old(200).bytes(), kProjectMerge), ModelArchiveStatus::TooOldToMerge);
    EXPECT_EQ(read(old(348).bytes(), kProjectMerge), ModelArchiveStatus::Ok);
    EXPECT_EQ(read(old(347).bytes(), kProjectOpen), ModelArchiveStatus::Ok);
    EXPECT_EQ(read(hexBytes("00")), ModelArchiveStatus::NoVersion);
    EXPECT_EQ(read(""), ModelArchiveStatus::NoVersion);
}

TEST_F(ModelArchiveTest, EveryOldVersionBuiltFromTheTableReads)
{
    // The values sit on both sides of the section bounds, such as 327 and 328 or 404 and 405,
    // where a bound off by one would make the reader expect a section that is absent or miss one
    // that is there.
    for (int32_t n : {125, 163, 164, 188, 194, 195, 209, 212, 224, 225, 226, 242, 264, 292, 293, 296, 321, 322, 327,
                      328, 329, 347, 348, 354, 404, 405, 427, 428, 515, 516}) {
        EXPECT_EQ(read(old(n).bytes()), ModelArchiveStatus::Ok) << n;
        EXPECT_EQ(version, n);
    }
}

TEST_F(ModelArchiveTest, TagsAroundListAndLayoutsFrom164)
{
    OldArchive v163 = old(163);
    Bytes cable;
    // The list's version, a count of one, then the name, the material and five numbers, of which
    // the last is the locknut diameter checked below.
    cable.v(163).v(1).str("CB-163").str("ABS").v(1).v(2).v(3).v(4).v(5);
    v163.cableBoxList = cable.s;
    // The prefix marks the saved layout block and is changed again before the read, so finding it
    // afterwards shows that the untagged block was read.
    layouts.numberPrefix = "P-163-";
    v163.layout = body([&](ArchiveWriter& w) { layouts.saveProject(w); });
    layouts.numberPrefix = "before";
    ASSERT_EQ(read(v163.bytes()), ModelArchiveStatus::Ok);
    EXPECT_EQ(layouts.numberPrefix, "P-163-");
    auto record = std::dynamic_pointer_cast<CableBoxProperty2>(getPropertyLibrary(kPropertyCableBox).find("CB-163"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->materialQuality, "ABS");
    EXPECT_EQ(record->locknutDiameter, 5);

    // The same archive one version later lacks the tags that 164 must hold.
    OldArchive untagged164 = v163;
    // The copy keeps tags = false. The reader now expects a tag where the list's first number
    // stands, and the load stops.
    untagged164.version = 164;
    EXPECT_EQ(read(untagged164.bytes()), ModelArchiveStatus::Damaged);
    OldArchive tagged164 = untagged164;
    tagged164.tags = true;
    EXPECT_EQ(read(tagged164.bytes()), ModelArchiveStatus::Ok);
}

TEST_F(ModelArchiveTest, WallBuiltInBlockFrom293)
{
    getPropertyLibrary(kPropertyWallBuildIn).getOrCreate("W-file");
    // The block is taken while the library holds W-file alone; then the library is refilled, so
    // the two names tell the file's content from what was there before.
    const std::string block = libraryBody(kPropertyWallBuildIn);
    getPropertyLibrary(kPropertyWallBuildIn).clear();
    getPropertyLibrary(kPropertyWallBuildIn).getOrCreate("W-before");

    // 292 holds no block: the library stays as it was.
    ASSERT_EQ(read(old(292).bytes()), ModelArchiveStatus::Ok);
    EXPECT_TRUE(hasRecord(kPropertyWallBuildIn, "W-before"));

    OldArchive v293 = old(293);
    v293.blocks[kPropertyWallBuildIn] = block;
    ASSERT_EQ(read(v293.bytes()), ModelArchiveStatus::Ok);
    EXPECT_TRUE(hasRecord(kPropertyWallBuildIn, "W-file"));
    // Opening replaces the library's records, it does not add to them.
    EXPECT_FALSE(hasRecord(kPropertyWallBuildIn, "W-before"));

    // A 292 archive carrying the block is misread, and the wrong tag that results stops it.
    std::string wrong = v293.bytes();
    ASSERT_EQ(testsupport::toHex(wrong.substr(1, 2)), "A5 04");  // 293
    // The first byte of a number carries its low six bits and the next byte counts in steps of 64:
    // A5 04 is 37 + 4 x 64 = 293. Taking one off the low bits gives 292 without changing the
    // length, so everything behind it stays in place. Index 0 is the format flag.
    wrong[1] = '\xA4';                                            // 292
    EXPECT_EQ(read(wrong), ModelArchiveStatus::Damaged);
}

TEST_F(ModelArchiveTest, OldColumnSettingsUpTo321HoopSettingsUpTo327)
{
    // A count of one, three numbers and the record's name.
    const std::string oneColumn = Bytes().v(1).v(0).v(0).v(0).str("C-1").s;
    OldArchive v321 = old(321);
    v321.columnSettings = oneColumn;
    EXPECT_EQ(read(v321.bytes()), ModelArchiveStatus::Ok);
    // 321 looks for the column settings behind their marker.
    v321.columnMarker = false;
    EXPECT_EQ(read(v321.bytes()), ModelArchiveStatus::Damaged);

    // 322 holds no column settings, but still the hoop settings.
    OldArchive v322 = old(322);
    v322.columnMarker = false;
    EXPECT_EQ(read(v322.bytes()), ModelArchiveStatus::Ok);
    // The count promises a record, but the section's end tag follows at once and is taken for its
    // beginning.
    v322.hoopSettings = Bytes().v(1).s;  // one hoop record that is not there
    EXPECT_EQ(read(v322.bytes()), ModelArchiveStatus::Damaged);

    // 188-194: both lists behind the objects, without tags.
    OldArchive v190 = old(190);
    v190.columnSettings = oneColumn;
    EXPECT_EQ(read(v190.bytes()), ModelArchiveStatus::Ok);
    // Without tags in this range the false count runs on into whatever follows, and that too has
    // to end as damage rather than as a wrong model.
    v190.columnSettings = Bytes().v(2).s;
    EXPECT_EQ(read(v190.bytes()), ModelArchiveStatus::Damaged);
}

TEST_F(ModelArchiveTest, OldRingRecordsGoThroughTheBoundedSetters)
{
    // 300 lies in the range 212 to 328 that holds the old ring list and is below 329, so no newer
    // ring library block follows that could replace these records.
    OldArchive v300 = old(300);
    Bytes rings;
    rings.v(3);
    rings.raw(ringRecord({0.03f, 0.02f, 0.05f, 0.5f, 1.0f, 0.7f, -0.5f, 0.25f}, "R-ok"));
    // Each value lies outside what its setter accepts, so none may reach the record. The record
    // itself is still created under its name.
    rings.raw(ringRecord({0.05f, 0.05f, 0.2f, 2.0f, -1.0f, 1.6f, 0.95f, -0.95f}, "R-out"));
    rings.raw(ringRecord({0.03f, 0.02f, 0.05f, 0.5f, 1.0f, 0.7f, -0.5f, 0.25f}, "R-twice"));
    v300.rings = rings.s;
    // This record exists before the load. The old list holds no second text for it, so the comment
    // has to end up empty instead of surviving from the earlier record.
    getOrCreateRingRebarProperty("R-twice")->comment = "kept? no";
    ASSERT_EQ(read(v300.bytes()), ModelArchiveStatus::Ok);

    const RingRebarProperty preset;
    auto ok = getRingRebarProperty("R-ok");
    ASSERT_TRUE(ok);
    EXPECT_FLOAT_EQ(ok->rebarRadius, 0.015f);   // parameter 4 = first float x 0.5
    EXPECT_FLOAT_EQ(ok->rebarRadius2, 0.01f);   // parameter 5 = second x 0.5
    EXPECT_FLOAT_EQ(ok->ringDiameterD1, 0.1f);  // parameter 6 = third x 2
    EXPECT_FLOAT_EQ(ok->heightTotal, 0.5f);     // parameter 1 = fourth
    EXPECT_FLOAT_EQ(ok->widthL1, 1.0f);
    EXPECT_FLOAT_EQ(ok->lengthL2, 0.7f);
    EXPECT_FLOAT_EQ(ok->lengthL3, -0.5f);
    EXPECT_FLOAT_EQ(ok->lengthL4, 0.25f);
    EXPECT_FLOAT_EQ(ok->heightH1, 0.075f);
    EXPECT_FLOAT_EQ(ok->heightH3, 0.075f);

    // Out of range everywhere: every parameter keeps its preset (0.05 x 0.5 = 0.025 > 0.0202).
    auto out = getRingRebarProperty("R-out");
    ASSERT_TRUE(out);
    // Goes through the table of member pointers, so all ten lengths are compared with a
    // default-made record, including those that no float of the list sets directly.
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ((*out).*kRingRebarLengths[i], preset.*kRingRebarLengths[i]) << i;
    EXPECT_FLOAT_EQ(out->rebarRadius, 0.007f);

    // A record that existed takes the fresh record's values, second text included.
    EXPECT_EQ(getRingRebarProperty("R-twice")->comment, "");

    // A count the bytes cannot hold.
    v300.rings = Bytes().v(1000).s;
    EXPECT_EQ(read(v300.bytes()), ModelArchiveStatus::Damaged);
}

TEST_F(ModelArchiveTest, OldWalkingTypesReplaceTheWalkingLibrary)
{
    getPropertyLibrary(kPropertyWalkingRebar).getOrCreate("W-before");
    OldArchive v300 = old(300);
    Bytes walking;
    // A leading number and the count, then one record of eight numbers and a name.
    walking.v(7).v(1);
    for (int v : {1, 12, 0, 10, 2, 8, 90, 110})
        walking.v(v);
    walking.str("T-1");
    v300.walking = walking.s;
    ASSERT_EQ(read(v300.bytes()), ModelArchiveStatus::Ok);
    // The old list takes the place of the whole library, as a library block would.
    EXPECT_FALSE(hasRecord(kPropertyWalkingRebar, "W-before"));
    auto record = std::dynamic_pointer_cast<WalkingRebarProperty>(getPropertyLibrary(kPropertyWalkingRebar).find("T-1"));
    ASSERT_TRUE(record);
    // The list holds millimetres and the record metres: 90 becomes 0.09 and 110 becomes 0.11.
    EXPECT_FLOAT_EQ(record->width, 0.09f);
    EXPECT_FLOAT_EQ(record->height, 0.11f);

    v300.walking = Bytes().v(0).v(5).s;
    EXPECT_EQ(read(v300.bytes()), ModelArchiveStatus::Damaged);
}

TEST_F(ModelArchiveTest, OldTypeListsUpdateTheLibrariesOnlyBelow405)
{
    for (int32_t listVersion : {404, 405}) {
        getPropertyLibrary(kPropertyWaterStop).clear();
        getPropertyLibrary(kPropertyCableBox).clear();
        // Archive version 400 has no library sections for these two kinds yet, so a record found
        // afterwards can only come from the lists. What decides is the version inside each list,
        // not the archive's: at 405 the list is read past, which keeps the stream in step, but its
        // record is not taken over.
        OldArchive a = old(400);
        a.waterStopList = Bytes().v(listVersion).v(1).str("WS-1").str("EPDM").v(60).v(120).s;
        a.cableBoxList = Bytes().v(listVersion).v(1).str("CB-1").str("ABS").v(1).v(2).v(3).v(4).v(5).s;
        ASSERT_EQ(read(a.bytes()), ModelArchiveStatus::Ok) << listVersion;
        auto stop = std::dynamic_pointer_cast<WaterStopProperty2>(getPropertyLibrary(kPropertyWaterStop).find("WS-1"));
        auto box = std::dynamic_pointer_cast<CableBoxProperty2>(getPropertyLibrary(kPropertyCableBox).find("CB-1"));
        if (listVersion < 405) {
            ASSERT_TRUE(stop);
            EXPECT_EQ(stop->materialQuality, "EPDM");
            EXPECT_EQ(stop->diameter, 60);
            EXPECT_EQ(stop->height, 120);
            ASSERT_TRUE(box);
            // The third of the five numbers.
            EXPECT_EQ(box->height, 3);
        } else {
            EXPECT_FALSE(stop);
            EXPECT_FALSE(box);
        }
    }
}

TEST_F(ModelArchiveTest, ATagWithOtherTextStopsTheLoad)
{
    std::string bytes = write();
    // The unchanged bytes are read first, so the failure below is due to the tag alone.
    ASSERT_EQ(read(bytes), ModelArchiveStatus::Ok);
    const std::string good = "[GroutSleeveManage::end]";
    const std::string bad = "[GroutSleeveManage::fin]";
    // Both texts have the same length, so the count in front stays right and only the comparison
    // of the text can fail.
    bytes.replace(bytes.find(good), good.size(), bad);
    EXPECT_EQ(read(bytes), ModelArchiveStatus::Damaged);
}

TEST_F(ModelArchiveTest, WorkPhaseOutsideZeroToFourIsDamage)
{
    // 4 is the last accepted phase; 5 and -1 lie just outside on either side. The number is read
    // like any other, so its range has to be checked separately.
    OldArchive a = old(516);
    a.phase = 4;
    EXPECT_EQ(read(a.bytes()), ModelArchiveStatus::Ok);
    EXPECT_EQ(phase, 4);
    a.phase = 5;
    EXPECT_EQ(read(a.bytes()), ModelArchiveStatus::Damaged);
    a.phase = -1;
    EXPECT_EQ(read(a.bytes()), ModelArchiveStatus::Damaged);
}

TEST_F(ModelArchiveTest, ObjectSectionFailureFailsTheLoad)
{
    std::string bytes = write();
    // The file ends inside the object section, before its floors.
    bytes.resize(bytes.find("[FloorLayer]"));
    EXPECT_EQ(read(bytes), ModelArchiveStatus::ObjectsFailed);
    ASSERT_FALSE(console.entries().empty());
    // A failure among the objects has its own status and also reports to the user: the last
    // console line says that reading the project file failed.
    EXPECT_EQ(console.entries().back().text, "读取工程文件失败!");
}

TEST_F(ModelArchiveTest, DamagedFileLeavesTheLibrariesAsTheyWere)
{
    // Three kinds whose sections lie far apart in the file, so that restoring only the most recent
    // section would not be enough.
    for (int kind : {kPropertyWallBuildIn, kPropertyBeamSection, kPropertyCableBox})
        getPropertyLibrary(kind).getOrCreate("file");
    std::string bytes = write();
    // The last section is damaged: every library section before it has been read by then.
    const std::string end = "[PT_WaterStop::end]";
    bytes.replace(bytes.find(end), end.size(), "[PT_WaterStop::fin]");

    // The libraries now differ from the file in every name, so any record left over from the
    // failed load is visible.
    for (int kind : {kPropertyWallBuildIn, kPropertyBeamSection, kPropertyCableBox}) {
        getPropertyLibrary(kind).clear();
        getPropertyLibrary(kind).getOrCreate("before");
    }
    auto box = getOrCreateCableBoxProperty("before");
    // A field is set as well: bringing back a fresh record of the same name would pass the name
    // checks but lose this value.
    box->materialQuality = "kept";
    for (ProjectLoadMode mode : {kProjectOpen, kProjectMerge}) {
        Loader loader(bytes);
        EXPECT_EQ(readModelArchive(loader, mode, state), ModelArchiveStatus::Damaged);
        for (int kind : {kPropertyWallBuildIn, kPropertyBeamSection, kPropertyCableBox}) {
            EXPECT_TRUE(hasRecord(kind, "before")) << kind << " mode " << mode;
            EXPECT_FALSE(hasRecord(kind, "file")) << kind << " mode " << mode;
            EXPECT_EQ(getPropertyLibrary(kind).size(), 1u) << kind << " mode " << mode;
        }
        EXPECT_EQ(std::dynamic_pointer_cast<CableBoxProperty2>(getPropertyLibrary(kPropertyCableBox).find("before"))->materialQuality,
                  "kept");
    }
}

TEST_F(ModelArchiveTest, MergeSkipsLayoutsKeepsPhaseAndRenamesDuplicates)
{
    getPropertyLibrary(kPropertyBeamSection).getOrCreate("B-1");
    getPropertyLibrary(kPropertyBeamSection).getOrCreate("B-2");
    auto drawing = std::make_shared<StrReferenceGraph>();
    drawing->sourcePath = "merged.dxf";
    drawings.push_back(drawing);
    phase = 4;
    std::string bytes = write();
    // Whatever stands between the layout tags is never read in merge mode.
    const std::string start = Bytes().str("[LayeroutManager::start]").s;
    const size_t from = bytes.find(start) + start.size();
    // One byte before the end tag's text is its length byte, which has to survive the replacement:
    // the merge resumes at this tag.
    const size_t to = bytes.find("[LayeroutManager::end]") - 1;
    bytes.replace(from, to - from, "\xFF\xFF\xFF garbage that no layout reader accepts");

    getPropertyLibrary(kPropertyBeamSection).clear();
    getPropertyLibrary(kPropertyBeamSection).getOrCreate("B-1");
    drawings.clear();
    // The open project already has one drawing, so the merged one must be appended as the second
    // instead of replacing it.
    drawings.push_back(std::make_shared<StrReferenceGraph>());
    layouts.numberPrefix = "open-";
    phase = 1;
    // Differs from the file's 516, so a merge that took over the version would be noticed.
    version = 400;

    ASSERT_EQ(read(bytes, kProjectMerge), ModelArchiveStatus::Ok);
    EXPECT_EQ(layouts.numberPrefix, "open-");
    EXPECT_EQ(phase, 1);
    EXPECT_EQ(version, 400);
    EXPECT_EQ(drawings.size(), 2u);
    EXPECT_EQ(drawings[1]->sourcePath, "merged.dxf");
    // B-1 twice (the second renamed) and B-2.
    EXPECT_EQ(getPropertyLibrary(kPropertyBeamSection).size(), 3u);

    // The same bytes fail when opened, because there the layouts are read. This shows that the
    // merge really skipped them.
    EXPECT_EQ(read(bytes, kProjectOpen), ModelArchiveStatus::Damaged);
}

// The values kept after the libraries (tie-hole direction, truss value modes) come along when a
// saved project's libraries are merged into the open one: under the new name of a record the
// merge renamed, and without touching the open project's record of the file's name.
TEST_F(ModelArchiveTest, MergeKeepsTheValuesKeptAfterTheLibraries)
{
    // These references are used again after the clearing below, which empties the libraries but
    // leaves the objects in place.
    auto& holes = getPropertyLibrary(kPropertyBeamBuildIn);
    auto& trusses = getPropertyLibrary(kPropertyWalkingRebar);
    auto& pipes = getPropertyLibrary(kPropertySteelPipeWalking);
    std::static_pointer_cast<BeamBuildInProperty>(holes.getOrCreate("H"))->tieHoleDirection = 1;
    std::static_pointer_cast<WalkingRebarProperty>(trusses.getOrCreate("T"))->topMode = 1;
    auto pipe = std::static_pointer_cast<WalkingRebarProperty>(pipes.getOrCreate("P"));
    pipe->sideMode = 1;
    pipe->bottomMode = 1;
    const std::string bytes = write();

    for (int kind = 0; kind < kPropertyKindCount; ++kind)
        getPropertyLibrary(kind).clear();
    // Its direction 0 differs from the file's 1, so a value applied by the old name instead of the
    // new one would show up in this record.
    holes.getOrCreate("H");  // the open project's own record of that name, direction 0
    ASSERT_EQ(read(bytes, kProjectMerge), ModelArchiveStatus::Ok);

    const auto hole = [&](const std::string& name) {
        const auto r = std::dynamic_pointer_cast<BeamBuildInProperty>(holes.find(name));
        // -1 stands for a missing record, so that it cannot be mistaken for direction 0.
        return r ? r->tieHoleDirection : -1;
    };
    const auto modes = [](PropertyLibrary& library, const std::string& name) {
        const auto r = std::dynamic_pointer_cast<WalkingRebarProperty>(library.find(name));
        return r ? std::vector<int32_t>{r->topMode, r->sideMode, r->bottomMode} : std::vector<int32_t>{};
    };
    EXPECT_EQ(hole("H"), 0);
    EXPECT_EQ(hole("H_2"), 1);  // the file's H, renamed
    EXPECT_EQ(modes(trusses, "T"), (std::vector<int32_t>{1, 0, 0}));
    // Trusses and pipes share the record type but live in separate libraries; the different
    // patterns show that each gets its own values back.
    EXPECT_EQ(modes(pipes, "P"), (std::vector<int32_t>{0, 1, 1}));
}

// Which beam settings a recognition search made is kept after the libraries, behind the values
// older readers know, so that a search after reopening still tells them from the user's own.
TEST_F(ModelArchiveTest, BeamSettingsMadeBySearchesStaySoAfterReopening)
{
    auto& beams = getPropertyLibrary(kPropertyBeamSection);
    // One record of each origin: this one keeps the default and stands for the user's, the next is
    // marked as made by a search.
    beams.getOrCreate("3F_KL9");
    std::static_pointer_cast<Beam2D_Data>(beams.getOrCreate("3F_KL1_1"))->madeBySearch = true;
    std::static_pointer_cast<BeamBuildInProperty>(getPropertyLibrary(kPropertyBeamBuildIn).getOrCreate("H"))
        ->tieHoleDirection = 1;
    const std::string bytes = write();
    // The search's record is listed after the tie-hole direction.
    const size_t extras = bytes.rfind("[PropertyExtras]");
    ASSERT_NE(extras, std::string::npos);
    EXPECT_LT(bytes.find("H", extras), bytes.find("3F_KL1_1", extras));

    for (int kind = 0; kind < kPropertyKindCount; ++kind)
        getPropertyLibrary(kind).clear();
    ASSERT_EQ(read(bytes), ModelArchiveStatus::Ok);
    const auto search = std::dynamic_pointer_cast<Beam2D_Data>(beams.find("3F_KL1_1"));
    const auto user = std::dynamic_pointer_cast<Beam2D_Data>(beams.find("3F_KL9"));
    ASSERT_TRUE(search && user);
    EXPECT_TRUE(search->madeBySearch);
    // Checks that the mark is restored for the named record alone and not for the whole library.
    EXPECT_FALSE(user->madeBySearch);
}

TEST_F(ModelArchiveTest, LayoutBlocksWithSetsAtEveryArchiveVersion)
{
    // The block of the layout files' tables (its own version follows the archive's), bare up to
    // 163 and tagged from 164; an open reads it whole, a merge skips it.
    for (int32_t version : {125, 158, 163, 164, 225, 226, 348, 380, 505, 516}) {
        SCOPED_TRACE(::testing::Message() << "version " << version);
        // The switches are kept here and put back at the end of the round, so that what one
        // version's file sets does not carry over into the next.
        const SheetSwitchSet switches = SheetSwitchSet::current();
        OldArchive a = old(version);
        a.layout = layoutbytes::managerBlock(version).s;
        // Emptied first, so the single set found below comes from the archive and not from the
        // previous round.
        layouts.reset();
        ASSERT_EQ(read(a.bytes()), ModelArchiveStatus::Ok);
        ASSERT_NE(layouts.contents, nullptr);
        ASSERT_EQ(layouts.slabPanelSets.size(), 1u);
        EXPECT_EQ(layouts.slabPanelSets[0]->name, "LayoutP1");
        EXPECT_EQ(layouts.beamSets.size(), version >= 505 ? 1u : 0u);
        EXPECT_EQ(layouts.numberPrefix, version >= 159 ? "Q-" : "B-10-");

        // What was read is written and read again unchanged.
        const std::string written = write();
        layouts.reset();
        drawings.clear();
        ASSERT_EQ(read(written), ModelArchiveStatus::Ok);
        EXPECT_EQ(layouts.slabPanelSets.size(), 1u);
        EXPECT_EQ(layouts.stairSets.size(), version >= 505 ? 1u : 0u);

        // Older versions are refused for a merge, see VersionChecks.
        if (version >= 348) {
            layouts.reset();
            // One column set in the open project. After the merge it has to be the only set: the
            // file's slab panel set must not arrive, and the open one must not be lost.
            layouts.createUniqueSet(LayoutManager::kReadSheet, 2, 1.0f);
            ASSERT_EQ(read(a.bytes(), kProjectMerge), ModelArchiveStatus::Ok);
            EXPECT_TRUE(layouts.slabPanelSets.empty());
            EXPECT_EQ(layouts.columnSets.size(), 1u);
            EXPECT_EQ(layouts.contents, nullptr);
        }
        switches.makeCurrent();
        layouts.setTableTextHeight(kDefaultTableTextHeight);
    }
}
