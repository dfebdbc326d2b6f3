// The statistics and material-list tables written into a drawing and read back by ezdxf
// (tests/dxf/sheet_readback.py): a clean audit, the texts of the cells, and the bar sketches.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "TestSupport.h"
#include "beam/BeamListTables.h"
#include "beam/BeamSheetSnapshot.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "foundation/DxfTable.h"
#include "geometry/SingleLine.h"
#include "rebar/RebarData.h"

using namespace zel;

namespace {

std::multimap<std::string, std::vector<std::string>> readSheet(const std::string& path, std::string& raw)
{
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/dxf/sheet_readback.py";
    std::multimap<std::string, std::vector<std::string>> rows;
    if (testsupport::runProgram({testsupport::debianPython(), script, path}, &raw) != 0)
        return rows;
    std::istringstream in(raw);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream ls(line);
        for (std::string f; std::getline(ls, f, '\t');)
            fields.push_back(f);
        if (fields.empty())
            continue;
        std::string key = fields.front();
        fields.erase(fields.begin());
        rows.emplace(key, fields);
    }
    return rows;
}

std::shared_ptr<RebarData> straightBar(float length)
{
    auto bar = std::make_shared<RebarData>();
    SingleLine line;
    line.vertices.resize(2);
    line.vertices[1].x = length;
    bar->shape.lines.push_back(line);
    bar->radius = 0.008f;
    return bar;
}

}  // namespace

TEST(BeamListTablesDxf, StatisticsAndMaterialListOpenCleanInEzdxf)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "lists.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));

    BeamStatisticsGroup g;
    g.names = {"KL1", "KL2", "KL3"};
    g.count = 3;
    g.concreteGrade = 2;
    g.volume = 0.1234f;
    g.weight = 2480;
    std::vector<std::shared_ptr<DxfTable>> stats;
    buildBeamStatisticsTables({g}, stats, "");

    BeamSheetSnapshot beam;
    beam.qualifiedName = "KL7";
    BeamRebarTableRow row;
    row.category = 57;
    row.firstBar = straightBar(3.0f);
    row.mark = "Z1";
    row.scheduleName = "纵筋";
    row.radius = 0.008f;
    row.lineLength = 3.0f;
    row.count = 4;
    beam.barRows.push_back(row);
    beam.parts.push_back({"LDT_1", "吊环", "直径12", 2});
    std::vector<std::shared_ptr<DxfTable>> lists;
    VORN::Vector3 cursor(10, 0, 0);
    buildBeamMaterialListTables({&beam}, lists, documentSketchDrawer(doc), cursor, "");

    ASSERT_EQ(stats.size(), 1u);
    ASSERT_EQ(lists.size(), 1u);
    writeDxfTable(*stats[0], doc);
    writeDxfTable(*lists[0], doc);
    ASSERT_TRUE(doc.save());

    std::string raw;
    const auto rows = readSheet(path, raw);
    ASSERT_FALSE(rows.empty()) << raw;
    auto audit = rows.find("audit");
    ASSERT_NE(audit, rows.end());
    EXPECT_EQ(audit->second.at(0), "0") << raw;
    std::set<std::string> texts;
    for (auto [it, end] = rows.equal_range("mtext"); it != end; ++it)
        texts.insert(it->second.at(0));
    for (const char* t : {"梁统计一览表", "总计", "KL1 KL2 KL3", "0.3702", "7.440", "构件配料单导出", "KL7", "Z1",
                          "3000", "根", "个", "直径12", "LDT_1"})
        EXPECT_EQ(texts.count(t), 1u) << t << "\n" << raw;
}
