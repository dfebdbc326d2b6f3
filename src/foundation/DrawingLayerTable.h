// Names of the layers every DXF drawing of the program puts its entities on, with the colours the
// document declares them with, and the text- and dimension-style names. UTF-8; converted to a
// drawing's code page only by the DXF writer. Compile-time constants, readable from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zel {

inline constexpr int kDrawingLayerCount = 90;
// A new drawing declares entries 0-80 (positions 1-81); the rest carry no colour of their own.
inline constexpr int kDeclaredDrawingLayerCount = 81;

// Index i holds declaration position i + 1.
inline constexpr std::array<std::string_view, kDrawingLayerCount> drawingLayerTable = {
    "PC-非标板", "PC-textName", "PC-textNumber", "PC-textScale", "桁架墙-桁架", "桁架墙-纵筋加密",
    "桁架墙-箍筋", "PC-柱", "PC-现浇墙", "PC-预制墙", "PC-梁", "PC-梁加腋", "PC-板", "PC-板缝",
    "PC-桁架筋", "PC-X底筋", "PC-Y底筋", "PC-加强筋", "PC-吊点加强筋", "PC-dim1", "PC-dim2",
    "PC-dim3", "PC-dim4", "PC-dim5", "PC-标注文字", "PC-线盒", "PC-止水节", "PC-背面预埋",
    "PC-text", "PC-符号", "PC-洞", "PC-图名", "PC-图名下划线", "PC-吊点", "PC-图框", "PC-目录",
    "PC-轴线", "PC-方位指示", "PC-安装方向", "PC-表格线", "PC-填充", "PC-吊环", "PC-下部钢筋",
    "PC-拉筋", "PC-扭筋", "PC-构造筋", "PC-箍筋", "PC-锚固头", "详细标注", "洞口", "PC-附加钢筋",
    "梁下挂线条分布筋", "梁下挂线条纵筋", "梁端头加强箍筋", "梁端头底部加强箍筋", "梁端头加强U形箍筋",
    "梁端头加强U形吊筋", "梁端头底部端头加强U形箍筋", "梁端头底部网片", "梁端头钢板", "PC-纵筋",
    "PC-通气孔", "出浆口", "灌浆套筒", "外墙", "墙连梁", "墙保温层", "墙边缘构件", "墙边缘构件加密区",
    "窗下墙", "飘窗", "墙主体", "图例G", "图例R", "图例Y", "减重块", "预埋件", "参数表", "qrencode",
    "楼梯", "楼梯上部纵筋", "楼梯下部纵筋", "楼梯上下分布筋", "楼梯预埋件", "楼梯边缘纵筋",
    "楼梯边缘箍筋", "楼梯销键加强筋", "楼梯吊点加强筋", "楼梯边缘加强筋", "键槽"};

// ACI colour of declared entry i.
inline constexpr std::array<int32_t, kDeclaredDrawingLayerCount> drawingLayerColours = {
    3, 7, 7, 7, 185, 4, 2, 2, 3, 3, 15, 20, 13, 21, 2, 21,
    21, 21, 92, 3, 3, 3, 3, 3, 7, 45, 4, 16, 7, 92, 40, 7,
    3, 92, 137, 137, 9, 30, 3, 151, 21, 190, 21, 21, 21, 21, 21, 21,
    151, 4, 42, 30, 30, 151, 131, 100, 2, 9, 2, 2, 2, 4, 2, 3,
    1, 2, 4, 42, 151, 7, 13, 12, 1, 100, 15, 50, 200, 9, 15, 30,
    153};

// Layers that entities use outside the table.
inline constexpr std::string_view kLayerNonBearingWall = "PC-非承重墙";
inline constexpr std::string_view kLayerAxisNumber = "PC-轴号";

// The one declared layer that is not drawn "CONTINUOUS".
inline constexpr std::string_view kLayerAxis = "PC-轴线";
inline constexpr std::string_view kLayerAxisLineType = "DASHDOT2";
inline constexpr std::string_view kLayerQrCode = "qrencode";

// Styles the document declares; "Standard" is also the drawing's current text style, and every
// dimension the generators write names "JZ_25".
inline constexpr std::string_view kTextStyleStandard = "Standard";
inline constexpr std::string_view kTextStyleTitleBlock = "TK_Text";
inline constexpr std::string_view kDimStyleJZ25 = "JZ_25";

}  // namespace zel
