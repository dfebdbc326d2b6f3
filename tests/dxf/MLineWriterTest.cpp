// The writer hooks of a save: MLINE records written, other unknown kinds left out.
#include <gtest/gtest.h>

#include <sstream>

#include "EzdxfDump.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/MLineWriter.h"
#include "dxf/dx_data.h"
#include "dxfrw/DRW_Entities.h"
#include "dxfrw/dxfRW.h"
#include "dxfrw/dxfWriter.h"

namespace zel {
namespace {

using Groups = std::vector<std::pair<int, std::string>>;

// DXF text is a run of line pairs, a group code and then its value, so each turn takes two lines
// to stay in step. A last code without a value is dropped. std::stoi throws on a code line that is
// not a number, so this reads the text form only.
Groups readGroups(const std::string& path)
{
    Groups out;
    std::istringstream in(testsupport::readFileBytes(path));
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value)) {
        // std::getline strips the line feed only; with a carriage return left on, "MLINE" would
        // not compare equal.
        if (!value.empty() && value.back() == '\r')
            value.pop_back();
        out.emplace_back(std::stoi(code), value);
    }
    return out;
}

TEST(MLineWriter, WritesBareRecordsAndSkipsOtherKinds)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "mline.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    // Added first so that its handle is the base for the one expected on the MLINE.
    DRW_Line* before = doc.addLine(VORN::Vector3(0, 0, 0), VORN::Vector3(1, 0, 0), "0", "BYLAYER", 256);
    auto* ml = new MLineRecord;
    ml->layer = "PC-梁";
    ml->startPoint = DRW_Coord(0, 0, 0);
    ml->vertices = {DRW_Coord(0, 0, 0), DRW_Coord(100, 0, 0), DRW_Coord(100, 50, 0)};
    doc.addEntity(ml);
    auto* ray = new DRW_Ray;  // no writer for its kind: left out without error
    ray->secPoint = DRW_Coord(1, 0, 0);
    doc.addEntity(ray);
    auto* read = new DRW_MLine;  // an MLINE as read from a file is not written by the hook
    doc.addEntity(read);
    ASSERT_TRUE(doc.save()) << doc.lastError();

    const Groups g = readGroups(path);
    size_t at = 0, count = 0;
    for (size_t i = 0; i < g.size(); ++i)
        if (g[i].first == 0 && g[i].second == "MLINE") {
            at = i;
            ++count;
        }
        else if (g[i].first == 0 && (g[i].second == "RAY"))
            ADD_FAILURE() << "RAY written";
    // Stops here unless exactly one record was found, since `at` would otherwise still be 0 or
    // point at the last of several.
    ASSERT_EQ(count, 1u);
    // The test never sets vertexCount; the save fills it in on this same object from the three
    // vertices.
    EXPECT_EQ(ml->vertexCount, 3);
    int vertices = 0;
    bool z = false, ltScale = false;
    std::string handle, style;
    // A record ends at the next group 0, so groups of later entities are not counted.
    for (size_t i = at + 1; i < g.size() && g[i].first != 0; ++i) {
        if (g[i].first == 5)
            handle = g[i].second;
        if (g[i].first == 2)
            style = g[i].second;
        if (g[i].first == 72)
            EXPECT_EQ(std::stoi(g[i].second), 3);
        // Adds 1 for each group 11, one per vertex.
        vertices += g[i].first == 11;
        z = z || g[i].first == 30;
        ltScale = ltScale || g[i].first == 48;
    }
    EXPECT_EQ(vertices, 3);
    EXPECT_FALSE(z);
    EXPECT_FALSE(ltScale);
    EXPECT_EQ(style, "STANDARD");
    // Group 5 is hexadecimal text: if the line had handle 47, the record would carry "30", which
    // base 16 reads as 48.
    EXPECT_EQ(std::stoul(handle, nullptr, 16), before->handle + 1);
    EXPECT_EQ(ml->handle, before->handle + 1);
}

TEST(MLineWriter, HooksOfTheSaveWriter)
{
    dxfRW writer("unused.dxf");
    installWriterHooks(writer);
    EXPECT_TRUE(writer.unknownEntityReader);
    EXPECT_TRUE(writer.extraEntityWriter);
    DRW_Ray ray;
    DRW_MLine read;
    // Counts every group it is given and stores none, so n shows whether a hook wrote anything at
    // all.
    struct Null : dxfWriter {
        void writeString(int, std::string_view) override { ++n; }
        void writeInt16(int, int) override { ++n; }
        void writeInt32(int, dint32) override { ++n; }
        void writeInt64(int, dint64) override { ++n; }
        void writeDouble(int, double) override { ++n; }
        void writeBool(int, bool) override { ++n; }
        void writeHandle(int, duint32) override { ++n; }
        void writeBinary(int, std::string_view) override { ++n; }
        int n = 0;
    } groups;
    EXPECT_FALSE(writer.extraEntityWriter(groups, nullptr));
    EXPECT_FALSE(writer.extraEntityWriter(groups, &ray));
    EXPECT_FALSE(writer.extraEntityWriter(groups, &read));
    // A refusal must come before the first group goes out, or the file would hold the start of a
    // record nobody finishes.
    EXPECT_EQ(groups.n, 0);
}

}  // namespace
}  // namespace zel
