// The layers a new drawing declares, written by the DXF writer and read back by ezdxf.
#include <gtest/gtest.h>

#include <sstream>

#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DRW_Header.h"
#include "dxfrw/DRW_Interface.h"
#include "dxfrw/DxfNullReceiver.h"
#include "dxfrw/DRW_Objects.h"
#include "dxfrw/dxfRW.h"
#include "foundation/DrawingLayerTable.h"

namespace zel {
namespace {

// Collects the declared layers and hands them, with one line, to the writer.
class LayerFile : public DXF_IO, public dxfrw::DxfNullReceiver {
public:
    // Filled by createLayers through addLayer and read by writeLayers, so its order is the order
    // of the layers in the file.
    std::vector<DRW_Layer> layers;
    // Borrowed, not owned. The write callbacks dereference it unchecked, so it must be set before
    // write runs.
    dxfRW* writer = nullptr;

    // --- the program's side ---
    bool hasDrawing() const override { return true; }
    void addLayer(const DRW_Layer& layer) override { layers.push_back(layer); }
    // Blocks and shapes drawn through these overrides are dropped, which leaves the line from
    // writeEntities as the one entity this class writes.
    void beginBlock(std::string_view, const DRW_Coord&, std::string_view, bool) override {}
    void endBlock() override {}
    void addLine(const DRW_Coord&, const DRW_Coord&, std::string_view, std::string_view, int) override {}
    void addCircle(const DRW_Coord&, double, std::string_view, std::string_view, int) override {}
    void addArc(const DRW_Coord&, double, double, double, std::string_view, std::string_view, int) override {}
    DRW_Ellipse* addEllipse(const DRW_Coord&, const DRW_Coord&, double, std::string_view,
                            std::string_view) override { return nullptr; }

    // --- the writer's side ---
    void writeHeader(DRW_Header&) override {}
    void writeBlocks() override {}
    void writeBlockRecords() override {}
    void writeEntities() override
    {
        DRW_Line line;
        line.layer = "键槽";  // a name outside the 81 coloured ones
        line.secPoint = DRW_Coord(10, 0, 0);
        writer->writeLine(&line);
    }
    void writeLTypes() override
    {
        // Layer PC-轴线 is expected to come back with this line type, so the file has to define it
        // under the same name.
        DRW_LType dashDot;
        dashDot.name = "DASHDOT2";
        dashDot.desc = "Dash dot (.5x) _._._._._._._._._._._._._._._.";
        // Positive is a dash, negative a gap and zero a dot: 6.35 + 3.175 + 0 + 3.175 gives a
        // pattern 12.7 long. The path is set before update, which works from it.
        dashDot.path = {6.35, -3.175, 0.0, -3.175};
        dashDot.update();
        writer->writeLineType(&dashDot);
    }
    void writeLayers() override
    {
        for (DRW_Layer& l : layers)
            writer->writeLayer(&l);
    }
    void writeTextstyles() override {}
    void writeVports() override {}
    void writeDimstyles() override {}
    void writeAppId() override {}
};

TEST(LayerFile, EzdxfReadsTheDeclaredLayersInOrder)
{
    LayerFile doc;
    // Must come before the write: writeLayers can only pass on what addLayer has collected by
    // then.
    doc.createLayers();
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "layers.dxf").string();
    {
        // The inner scope destroys the writer before the script opens the file, and the pointer is
        // cleared so that doc does not keep a dangling one.
        dxfRW w(path.c_str());
        doc.writer = &w;
        // From AC1021 on, DXF text is UTF-8, which the Chinese layer names need.
        ASSERT_TRUE(w.write(&doc, DRW::AC1021, false));
        doc.writer = nullptr;
    }
    std::string out;
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/dxf/layers_dump.py";
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), script, path}, &out), 0) << out;

    // Expected: ours in declaration order (layer "0" is the writer's own, "Defpoints" ezdxf's).
    std::vector<std::string> expected;
    for (int i = 0; i < kDrawingLayerCount; ++i) {
        const std::string name(drawingLayerTable[size_t(i)]);
        // The colour table is indexed only below kDeclaredDrawingLayerCount; layers past it are
        // expected in colour 7.
        const int colour = i < kDeclaredDrawingLayerCount ? drawingLayerColours[size_t(i)] : 7;
        expected.push_back(name + "\t" + std::to_string(colour) + "\t" +
                           (name == "PC-轴线" ? "DASHDOT2" : "Continuous") + "\t1");
    }
    expected.push_back("PC-非承重墙\t7\tContinuous\t1");
    expected.push_back("PC-轴号\t7\tContinuous\t1");
    expected.push_back("LINE\t键槽");

    std::vector<std::string> lines;
    std::istringstream in(out);
    // The tab in each prefix limits the match to the whole name, so a layer whose name merely
    // begins with 0 stays in the comparison.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("0\t", 0) != 0 && line.rfind("Defpoints\t", 0) != 0)
            lines.push_back(line);
    // ezdxf spells the standard line type either way; compare without case for that field.
    ASSERT_EQ(lines.size(), expected.size()) << out;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string a = lines[i], b = expected[i];
        // The 12 characters are the ten letters and both tabs.
        for (std::string* s : {&a, &b})
            if (auto p = s->find("\tCONTINUOUS\t"); p != std::string::npos)
                s->replace(p, 12, "\tContinuous\t");
        EXPECT_EQ(a, b) << i;
    }
}

}  // namespace
}  // namespace zel
