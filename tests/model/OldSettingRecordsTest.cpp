/*
 * Feeds hand-written hex bytes to the old hoop and column setting readers and checks how far each
 * moves the loader at a given version. Most cases follow one path: hex text becomes a Loader, the
 * reader consumes one record, and the next integer must be the marker behind it. The remaining
 * tests cover short data, oversized counts, refused shapes and the ids of LoadableIDObject.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/OldSettingRecords.h"
#include "render/LoadableIDObject.h"

using namespace zel;
using testsupport::hexBytes;

namespace {

using Reader = void (*)(Loader&, int32_t);

// Reads one record and returns the value written behind it (-1 when nothing follows).
int32_t readThenNext(Reader reader, const std::string& recordHex, int32_t version)
{
    // The leading 00 is the stream's format flag, which the loader takes before the record. A
    // reader that stops a byte early or late returns something other than 63.
    Loader loader(hexBytes("00 " + recordHex + " 3F"));  // 63 behind the record
    reader(loader, version);
    int32_t next = -1;
    if (!loader.readInt(next))
        return -1;
    return next;
}

}  // namespace

TEST(OldSettingRecords, ConsumeExactlyOneRecordByVersion)
{
    struct Case {
        const char* label;
        Reader reader;
        int32_t version;
        const char* hex;
    };
    // Versions 206/207 and 228/229 sit on either side of a layout change, so an off-by-one version
    // check fails here. In the 258 row, 88 has its continuation bit set, so the unique id spans 88
    // 01.
    const Case cases[] = {
        {"hoop, before 188: empty", &readOldHoopSettingRecord, 187, ""},
        {"hoop, 206: no id part", &readOldHoopSettingRecord, 206, "01 01 02 03 04 05 06 02 41 42"},
        {"hoop, 207: id part", &readOldHoopSettingRecord, 207, "07 02 01 02 03 04 05 06 01 02 03 04 05 06 00"},
        {"hoop, 258: unique id", &readOldHoopSettingRecord, 258, "07 88 01 00 00"},
        {"column, before 188: empty", &readOldColumnSettingRecord, 187, ""},
        {"column, 228: four numbers", &readOldColumnSettingRecord, 228, "01 05 01 01 02 03 04 00 00"},
        {"column, 229: six numbers", &readOldColumnSettingRecord, 229, "00 01 01 02 03 04 05 06 00 01 5A"},
        {"column, 200: hoop entry inside", &readOldColumnSettingRecord, 200, "00 01 01 01 02 03 04 05 06 00 00 00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readThenNext(c.reader, c.hex, c.version), 63) << c.label;
}

TEST(OldSettingRecords, SkippedTextLongerThanTheDataConsumesOnlyItsLength)
{
    // count 0, then a text that claims 40 bytes
    Loader loader(hexBytes("00 00 28 01 02"));
    readOldHoopSettingRecord(loader, 206);
    // Flag, count and length make three bytes; 01 02 stay unread although 40 were claimed.
    EXPECT_EQ(loader.position(), 3u);
}

TEST(OldSettingRecords, HugeEntryCountEndsWithTheData)
{
    ArchiveWriter writer;
    writer.writeInt(2000000000);
    writer.writeInt(1);
    Loader loader(writer.bytes());
    readOldHoopSettingRecord(loader, 206);  // must return, not spin through the count
    EXPECT_TRUE(loader.atEnd());
}

TEST(OldSettingRecords, StrictPartsRaiseWhenShort)
{
    // Cut inside the skipped numbers, the strict shape count behind them still fails.
    const std::string column = hexBytes("00 00 01 01 02 03 04 05 06 00 01 5A");
    // Starts at 1 to keep the format flag and stops before the full size, since the whole record
    // loads.
    for (size_t cut = 1; cut < column.size(); ++cut) {
        Loader loader(column.substr(0, cut));
        EXPECT_THROW(readOldColumnSettingRecord(loader, 229), LoaderError) << cut;
    }
    Loader noId(hexBytes("00"));
    EXPECT_THROW(readOldHoopSettingRecord(noId, 207), LoaderError);
}

TEST(OldSettingRecords, ColumnRecordWithShapesIsRefused)
{
    Loader loader(hexBytes("00 00 00 01 00"));
    EXPECT_THROW(readOldColumnSettingRecord(loader, 229), LoaderError);
}

TEST(LoadableIDObject, IdsReadByVersion)
{
    const LoadableIDObject a;
    const LoadableIDObject b;
    EXPECT_GT(a.runtimeId, 0u);
    // Holds only while no other such object is built between a and b.
    EXPECT_EQ(b.runtimeId, a.runtimeId + 1);
    EXPECT_EQ(a.uniqueId, 0);

    LoadableIDObject old;
    // Both versions get the same bytes: 257 leaves the 05 unread, 258 takes it as the unique id.
    Loader before258(hexBytes("00 0A 05"));
    old.load(before258, 257);
    EXPECT_EQ(old.fileId, 10u);
    EXPECT_EQ(old.uniqueId, 0);
    EXPECT_EQ(before258.position(), 2u);

    LoadableIDObject current;
    Loader at258(hexBytes("00 0A 05"));
    current.load(at258, 258);
    EXPECT_EQ(current.uniqueId, 5);
    Loader shortId(hexBytes("00 0A"));
    EXPECT_THROW(current.load(shortId, 258), LoaderError);
}
