/*
 * Checks how the lists of reference drawings and sub-wall settings are written to and read from an
 * archive. Bytes built with ArchiveWriter, or by hand, go through a Loader into
 * readReferenceAndSubWallLists, whose version argument decides which lists are taken. Drawings
 * land in the vector passed in, while settings turn up in the SubWallSettingManager alive in the
 * test, although it is never passed to the call. That manager therefore has to exist before a read
 * that may reach the settings.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "recognition/StrReferenceGraph.h"
#include "wallpart/ReferenceAndSubWallLists.h"
#include "wallpart/SubWallSettingManager.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;

namespace {

using Drawings = std::vector<std::shared_ptr<StrReferenceGraph>>;

std::shared_ptr<StrReferenceGraph> drawing(const std::string& path)
{
    auto d = std::make_shared<StrReferenceGraph>();
    d->sourcePath = path;
    return d;
}

}  // namespace

TEST(ReferenceAndSubWallLists, WrittenListsReadBackAndAppend)
{
    SubWallSettingManager manager;
    ArchiveWriter writer;
    writeReferenceAndSubWallLists(writer, {drawing("a.dxf"), drawing("b.dxf")});
    ArchiveWriter tail;
    tail.writeInt(99);
    // Each writer's bytes begin with one leading byte, so the tail's is dropped to let 99 follow
    // the lists directly. Reading 99 back then proves that the reader consumed both lists and
    // nothing more.
    const std::string bytes = writer.bytes() + tail.bytes().substr(1);

    // Starting with one drawing shows that reading appends after existing entries instead of
    // replacing them.
    Drawings drawings{drawing("open.dxf")};
    Loader loader(bytes);
    readReferenceAndSubWallLists(loader, 516, drawings);
    ASSERT_EQ(drawings.size(), 3u);
    EXPECT_EQ(drawings[0]->sourcePath, "open.dxf");
    EXPECT_EQ(drawings[1]->sourcePath, "a.dxf");
    EXPECT_EQ(drawings[2]->sourcePath, "b.dxf");
    EXPECT_TRUE(manager.settings.empty());
    int32_t next = 0;
    loader.readIntOrThrow(next);
    EXPECT_EQ(next, 99);
}

TEST(ReferenceAndSubWallLists, WritesNoSubWallSettings)
{
    ArchiveWriter writer;
    writeReferenceAndSubWallLists(writer, {});
    // The leading byte is followed by two zero counts of one byte each. The explicit length
    // matters, since a string built from the bare literal would end at the first null.
    EXPECT_EQ(writer.bytes(), std::string("\0\0\0", 3));
}

TEST(ReferenceAndSubWallLists, ListsFollowTheVersion)
{
    SubWallSettingManager manager;
    ArchiveWriter w;
    w.writeInt(0);  // no drawings: their block layout depends on the version too
    w.writeInt(2);
    subwall_mainSetting first, second;
    first.settingLabel = "W1";
    second.settingLabel = "W2";
    first.save(w);
    second.save(w);

    {
        Drawings drawings;
        Loader loader(w.bytes());
        readReferenceAndSubWallLists(loader, 224, drawings);
        EXPECT_TRUE(drawings.empty());
        // Version 224 takes neither count: the loader still stands just past the leading byte.
        EXPECT_EQ(loader.position(), 1u);
    }
    {
        Drawings drawings;
        Loader loader(w.bytes());
        readReferenceAndSubWallLists(loader, 225, drawings);
        EXPECT_TRUE(drawings.empty());
        EXPECT_TRUE(manager.settings.empty());
        int32_t next = 0;
        loader.readIntOrThrow(next);
        EXPECT_EQ(next, 2);  // the settings count stays for the caller
    }
    {
        Drawings drawings;
        Loader loader(w.bytes());
        readReferenceAndSubWallLists(loader, 516, drawings);
        EXPECT_TRUE(loader.atEnd());
        ASSERT_EQ(manager.settings.size(), 2u);
        EXPECT_EQ(manager.settings[1]->settingLabel, "W2");
        manager.clear();
        EXPECT_TRUE(manager.settings.empty());
    }
}

TEST(ReferenceAndSubWallLists, UnreadableOrNegativeCountsReadNothing)
{
    SubWallSettingManager manager;
    Drawings drawings;
    // Only the leading byte is present, so even the first count cannot be read, and this passes
    // without an exception.
    Loader empty(std::string(1, '\0'));
    readReferenceAndSubWallLists(empty, 516, drawings);
    EXPECT_TRUE(drawings.empty());

    ArchiveWriter w;
    w.writeInt(-2);
    w.writeInt(-1);
    Loader negative(w.bytes());
    readReferenceAndSubWallLists(negative, 516, drawings);
    EXPECT_TRUE(drawings.empty());
    EXPECT_TRUE(manager.settings.empty());
}

TEST(ReferenceAndSubWallLists, CountsBeyondTheDataRaise)
{
    SubWallSettingManager manager;
    Drawings drawings;
    ArchiveWriter w;
    w.writeInt(1000000);
    w.writeInt(0);
    Loader loader(w.bytes());
    EXPECT_THROW(readReferenceAndSubWallLists(loader, 516, drawings), LoaderError);

    ArchiveWriter s;
    // A drawing count of zero lets the reader get as far as the oversized settings count.
    s.writeInt(0);
    s.writeInt(1000000);
    Loader settings(s.bytes());
    EXPECT_THROW(readReferenceAndSubWallLists(settings, 516, drawings), LoaderError);
    EXPECT_TRUE(manager.settings.empty());
}

TEST(ReferenceAndSubWallLists, ShortSubWallSettingRaises)
{
    SubWallSettingManager manager;
    Drawings drawings;
    ArchiveWriter w;
    w.writeInt(0);
    w.writeInt(1);
    w.writeInt(5);  // a name of five bytes that are not there
    Loader loader(w.bytes());
    EXPECT_THROW(readReferenceAndSubWallLists(loader, 516, drawings), LoaderError);
}
