#include "dxf/DXF_IO.h"

#include <gtest/gtest.h>

#include "RecordingDocument.h"
#include "foundation/DrawingLayerTable.h"

namespace zel {
namespace {

TEST(CreateLayers, DeclaresTheTableInOrderThenTheUncolouredNames)
{
    test::RecordingDocument doc;
    doc.createLayers();
    ASSERT_EQ(doc.layers.size(), 92u);
    for (int i = 0; i < kDeclaredDrawingLayerCount; ++i) {
        const DRW_Layer& layer = doc.layers[size_t(i)];
        SCOPED_TRACE(layer.name);
        EXPECT_EQ(layer.name, drawingLayerTable[size_t(i)]);
        EXPECT_EQ(layer.color, drawingLayerColours[size_t(i)]);
        EXPECT_EQ(layer.color24, -1);
        EXPECT_EQ(layer.lineType, layer.name == "PC-轴线" ? "DASHDOT2" : "CONTINUOUS");
        EXPECT_EQ(layer.lWeight, DRW_LW_Conv::widthDefault);
        EXPECT_TRUE(layer.plotF);
    }
    // Entities are drawn on these names too, so they get records: colour 7, CONTINUOUS.
    const char* undeclared[] = {"楼梯下部纵筋", "楼梯上下分布筋", "楼梯预埋件", "楼梯边缘纵筋", "楼梯边缘箍筋",
                                "楼梯销键加强筋", "楼梯吊点加强筋", "楼梯边缘加强筋", "键槽", "PC-非承重墙", "PC-轴号"};
    for (size_t i = 0; i < std::size(undeclared); ++i) {
        const DRW_Layer& layer = doc.layers[81 + i];
        EXPECT_EQ(layer.name, undeclared[i]);
        EXPECT_EQ(layer.color, 7);
        EXPECT_EQ(layer.lineType, "CONTINUOUS");
    }
    int dashDot = 0;
    for (const DRW_Layer& layer : doc.layers)
        dashDot += layer.lineType == "DASHDOT2";
    EXPECT_EQ(dashDot, 1);
}

TEST(CreateLayers, NothingWithoutADrawing)
{
    test::RecordingDocument doc;
    doc.open = false;
    doc.createLayers();
    EXPECT_TRUE(doc.layers.empty());
}

}  // namespace
}  // namespace zel
