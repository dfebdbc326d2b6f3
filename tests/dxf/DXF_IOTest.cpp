/*
 * Checks the layer records written for a drawing and the extended data that overrides style values
 * on a single dimension. The layer tests run createLayers() on a recording document and compare
 * its list with the shared name and colour tables. The override tests need no document: they call
 * static setters on bare dimensions and read the list back, each call building on what the
 * previous one left.
 */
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
    // The 92 records are 81 from the table followed by the 11 names listed below, at indexes 81 to
    // 91. A failure must stop the test, as both loops index the list.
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
    // The loop above would also pass if "PC-轴线" were not in the table at all; the count shows that
    // it is there, once.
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

// Each override is a pair: a 1070 item with the DXF code of the style variable (40 for the overall
// scale, 144 for the linear factor) and a 1040 item with its value. The second scale call changes
// 50 to 25 in place, so the list stays at eight items with the scale still first.
TEST(DimstyleOverride, WritesTheAcadListAndReplacesAnExistingPair)
{
    DRW_DimLinear dim;
    DXF_IO::setDimScaleOverride(&dim, 50.0);
    DXF_IO::setDimLinearFactorOverride(&dim, 20.0);
    DXF_IO::setDimScaleOverride(&dim, 25.0);  // replaces the first value
    DXF_IO::setDimScaleOverride(nullptr, 1.0);  // ignored
    struct Item { int code; std::string text; double value; };
    const Item expected[] = {{1001, "ACAD", 0}, {1000, "DSTYLE", 0}, {1002, "{", 0}, {1070, "", 40},
                             {1040, "", 25.0}, {1070, "", 144}, {1040, "", 20.0}, {1002, "}", 0}};
    ASSERT_EQ(dim.extData().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const DRW_Variant& v = dim.extData()[i];
        EXPECT_EQ(v.code, expected[i].code);
        // A variant keeps its value in a different member for each type, so the group code decides
        // which one to compare.
        if (v.code == 1070) {
            EXPECT_EQ(v.idata, int(expected[i].value));
        } else if (v.code == 1040) {
            EXPECT_EQ(v.ddata, expected[i].value);
        } else {
            EXPECT_EQ(v.sdata, expected[i].text);
        }
    }
}

// The dimension already has another application's data and an ACAD list with one pair. The new
// pair must go inside that list, just before its closing brace, which moves from index 7 to 9.
// Eight items become ten, and the other application's tag stays where it was.
TEST(DimstyleOverride, JoinsAListOfOtherApplications)
{
    DRW_DimAligned dim;
    dim.extData() = {DRW_Variant(1001, std::string("KVTA")), DRW_Variant(1000, std::string("tag")),
                   DRW_Variant(1001, std::string("ACAD")), DRW_Variant(1000, std::string("DSTYLE")),
                   DRW_Variant(1002, std::string("{")), DRW_Variant(1070, dint32(77)), DRW_Variant(1070, dint32(1)),
                   DRW_Variant(1002, std::string("}"))};
    DXF_IO::setDimLinearFactorOverride(&dim, 2.5);
    ASSERT_EQ(dim.extData().size(), 10u);
    EXPECT_EQ(dim.extData()[7].code, 1070);
    EXPECT_EQ(dim.extData()[7].idata, 144);
    EXPECT_EQ(dim.extData()[8].ddata, 2.5);
    EXPECT_EQ(dim.extData()[9].sdata, "}");
    EXPECT_EQ(dim.extData()[1].sdata, "tag");
}

}  // namespace
}  // namespace zel
