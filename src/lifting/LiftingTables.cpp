/*
 * Pairs result codes with the Chinese text shown for them and answers lookups by reference, so a
 * lookup costs a map search and no string copy.
 */
#include "lifting/LiftingTables.h"

#include "foundation/FixedText.h"

namespace zel {

// The last key goes through a cast because 0x80000000 is above the int32_t maximum and braces
// reject a narrowing constant.
const std::map<int32_t, VORN::UTFString> LiftCheckMessages = {
    {0x4, fixedText(u"构件的吊点/吊环为0，暂时不支持")},
    {0x8, fixedText(u"构件一边上的吊点/吊环太多或太少，暂时不支持")},
    {0x10, fixedText(u"该板没有桁架筋")},
    {0x20, fixedText(u"脱模埋件两边距离的和大于所在边缘的长度了")},
    {0x40, fixedText(u"柱子没有设置一面脱模埋件")},
    {0x100, fixedText(u"楼梯没有正面吊点")},
    {0x200, fixedText(u"模型错误，楼梯吊点位置信息确实")},
    {0x400, fixedText(u"程序设计计算错误")},
    {0x800, fixedText(u"楼梯没有侧面吊点")},
    {0x8000, fixedText(u"墙的脱模埋件之间的距离过小")},
    {0x10000, fixedText(u"模型错误，楼梯外轮廓点较少")},
    {0x40000, fixedText(u"楼梯正面吊点拉断破坏验算不满足")},
    {0x80000, fixedText(u"楼梯正面吊点混凝土锥体破坏验算不满足")},
    {0x100000, fixedText(u"楼梯侧面吊点拉断破坏验算不满足")},
    {0x200000, fixedText(u"板上弦筋屈服弯矩不满足")},
    {0x400000, fixedText(u"板上弦筋失稳弯矩不满足")},
    {0x800000, fixedText(u"板下弦筋屈服弯矩不满足")},
    {0x1000000, fixedText(u"板腹杆钢筋失稳剪力不满足")},
    {0x2000000, fixedText(u"正截面法向拉应力不满足")},
    {0x4000000, fixedText(u"脱模埋件拉断破坏验算不满足")},
    {0x8000000, fixedText(u"脱模混凝土锥体破坏验算不满足")},
    {0x10000000, fixedText(u"吊装埋件拉断破坏验算不满足")},
    {int32_t(0x80000000u), fixedText(u"选择构件为空，或者说调用者调用错误，  选择了已经删除或无法导出")},
};

const VORN::UTFString& liftCheckResultText(int32_t code, bool* failed)
{
    // Static, so the reference returned for a code without a message stays valid after the call.
    static const VORN::UTFString passed = fixedText(u"通过");
    auto it = LiftCheckMessages.find(code);
    // Written on both outcomes, so the caller's flag needs no initial value; null skips it.
    if (failed)
        *failed = it != LiftCheckMessages.end();
    return it != LiftCheckMessages.end() ? it->second : passed;
}

}  // namespace zel
