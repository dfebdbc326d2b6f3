// The holder of the wall reference drawings and old main settings, with its section body.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/BaseObject.h"
#include "recognition/StrReferenceGraph.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/SubWallSettingManager.h"

using namespace zel;

namespace {

// An entity of a reference drawing, for its visibility.
class Entity : public BaseObject {
public:
    const uint32_t& getTypeFlag() const override { return flag; }
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}
    uint32_t flag = 0x1000;
};

std::shared_ptr<StrReferenceGraph> drawing(const std::string& path)
{
    auto d = std::make_shared<StrReferenceGraph>();
    d->sourcePath = path;
    return d;
}

}  // namespace

TEST(SubWallSettingManager, WrittenSectionReadsBackWithDrawingsAndNoSettings)
{
    SubWallSettingManager holder;
    holder.referenceDrawings = {drawing("a.dxf"), drawing("b.dxf"), drawing("c.dxf")};
    ArchiveWriter writer;
    holder.save(writer);

    holder.clear();
    EXPECT_TRUE(holder.referenceDrawings.empty());
    Loader loader(writer.bytes());
    EXPECT_FALSE(holder.load(loader, 516));
    EXPECT_TRUE(loader.atEnd());
    ASSERT_EQ(holder.referenceDrawings.size(), 3u);
    EXPECT_EQ(holder.referenceDrawings[2]->sourcePath, "c.dxf");
    EXPECT_TRUE(holder.settings.empty());

    // Written again: the same drawings (their running ids aside), a settings count of 0 at the end.
    ArchiveWriter again;
    holder.save(again);
    EXPECT_EQ(again.bytes().size(), writer.bytes().size());
    EXPECT_EQ(writer.bytes().back(), '\0');
}

TEST(SubWallSettingManager, SectionsOfVersions224To226)
{
    // Body: no drawings (their block differs by version too), then two main settings.
    SubWallSettingManager holder;
    ArchiveWriter w;
    w.writeInt(0);
    w.writeInt(2);
    subwall_mainSetting first, second;
    first.settingLabel = "W1";
    second.settingLabel = "W2";
    first.save(w);
    second.save(w);
    const std::string bytes = w.bytes();

    {
        Loader loader(bytes);
        holder.load(loader, 224);
        EXPECT_EQ(loader.position(), 1u);  // nothing read
        EXPECT_TRUE(holder.referenceDrawings.empty());
    }
    {
        Loader loader(bytes);
        holder.load(loader, 225);
        EXPECT_TRUE(holder.referenceDrawings.empty());
        EXPECT_TRUE(holder.settings.empty());
        int32_t next = 0;
        loader.readIntOrThrow(next);
        EXPECT_EQ(next, 2);  // the settings count is left for the caller
    }
    {
        // Records written now have the current layout; the settings list itself starts at 226.
        Loader loader(bytes);
        holder.load(loader, 516);
        EXPECT_TRUE(loader.atEnd());
        ASSERT_EQ(holder.settings.size(), 2u);
        EXPECT_EQ(holder.settings[1]->settingLabel, "W2");
    }
    {
        // A second read appends; the lists are never cleared by a load.
        Loader loader(bytes);
        holder.load(loader, 516);
        EXPECT_EQ(holder.settings.size(), 4u);
        EXPECT_TRUE(holder.settings[3]->equals(second));
    }
}

TEST(SubWallSettingManager, HostileCountsRaise)
{
    SubWallSettingManager holder;
    ArchiveWriter w;
    w.writeInt(2000000000);
    Loader loader(w.bytes());
    EXPECT_THROW(holder.load(loader, 516), LoaderError);
    ArchiveWriter s;
    s.writeInt(0);
    s.writeInt(2000000000);
    Loader settings(s.bytes());
    EXPECT_THROW(holder.load(settings, 516), LoaderError);
    EXPECT_TRUE(holder.settings.empty());
    // Two records announced where the bytes could not hold them: raised before any is made.
    ArchiveWriter few;
    few.writeInt(0);
    few.writeInt(2);
    few.writeString(std::string(20, 'x'));
    Loader short_(few.bytes());
    EXPECT_THROW(holder.load(short_, 516), LoaderError);
    EXPECT_TRUE(holder.settings.empty());
}

TEST(SubWallSettingManager, RemoveReferenceGraph)
{
    SubWallSettingManager holder;
    holder.referenceDrawings = {drawing("a.dxf"), drawing("b.dxf"), drawing("c.dxf")};
    auto entity = std::make_shared<Entity>();
    entity->setVisible(true);
    holder.referenceDrawings[0]->entityLayerMap["WALL"].push_back(entity);
    const std::weak_ptr<StrReferenceGraph> removed = holder.referenceDrawings[0];
    holder.removeReferenceGraph(-1);
    holder.removeReferenceGraph(3);
    EXPECT_EQ(holder.referenceDrawings.size(), 3u);
    holder.removeReferenceGraph(0);
    ASSERT_EQ(holder.referenceDrawings.size(), 2u);
    EXPECT_EQ(holder.referenceDrawings[0]->sourcePath, "b.dxf");
    EXPECT_EQ(holder.referenceDrawings[1]->sourcePath, "c.dxf");
    EXPECT_TRUE(removed.expired());
    EXPECT_EQ(entity->displayFlags & BaseObject::kVisible, 0u);  // no longer shown
}
