#include "dxf/RebarLegend.h"

#include <string>

namespace zel {

namespace {

struct KindTexts {
    const char16_t* prefix;  // null: the number alone
    const char16_t* plainName;
    const char16_t* otherName;  // null: the plain name
};

// Kinds 11 to 76 in order.
const KindTexts kKinds[] = {
    {u"2Zb", u"砼墙纵筋", u"边缘构件/砼墙纵筋"},
    {u"2Za", u"砼墙套筒纵筋", u"边缘构件/砼墙套筒纵筋"},
    {u"2Zc", u"砼墙封边筋", u"边缘构件/砼墙封边筋"},
    {u"1Za", u"连梁底部纵筋", nullptr},
    {u"1Zb", u"连梁中部纵筋", nullptr},
    {u"3Za", u"附加底部纵筋", nullptr},
    {u"3Zb", u"附加中部纵筋", nullptr},
    {u"1G", u"连梁箍筋", nullptr},
    {u"1L", u"连梁拉筋", nullptr},
    {u"2Ga", u"砼墙内箍筋", u"边缘构件/砼墙内箍筋"},
    {u"2Gb", u"砼墙外箍筋", u"边缘构件/砼墙外箍筋"},
    {u"2Gc", u"砼墙套筒箍筋", u"边缘构件/砼墙套筒处箍筋"},
    {u"2Gd", u"砼墙封边箍筋", u"边缘构件/砼墙封边钢筋处箍筋"},
    {u"2La", u"砼墙拉筋", u"边缘构件/砼墙拉筋"},
    {u"2Lc", u"砼墙套筒拉筋", u"边缘构件/砼墙套筒处拉筋"},
    {u"2Lb", u"砼墙封边拉筋", u"边缘构件/砼墙封边钢筋处拉筋"},
    {u"3aM", u"窗下墙水平筋", nullptr},
    {u"3bM", u"窗下墙竖向筋", nullptr},
    {u"3LM", u"窗下墙拉筋", nullptr},
    {nullptr, u"洞口加强筋", nullptr},
    {u"5a", u"窗台板水平筋", nullptr},
    {u"5b", u"窗台板竖向筋", nullptr},
    {u"4a", u"外墙水平筋", u"外饰面墙水平筋"},
    {u"4b", u"外墙竖向筋", u"外饰面墙竖向筋"},
    {u"4c", u"外墙加强筋", u"外饰面墙加强筋"},
    {u"6A", u"自定义水平筋", nullptr},
    {u"6B", u"自定义竖向筋", nullptr},
    {u"6L", u"自定义拉筋", nullptr},
    {nullptr, u"上部纵筋", nullptr},
    {nullptr, u"下部纵筋", nullptr},
    {nullptr, u"上下分布筋", nullptr},
    {nullptr, u"边缘纵筋", nullptr},
    {nullptr, u"边缘箍筋", nullptr},
    {nullptr, u"销键加强筋", nullptr},
    {nullptr, u"吊点加强筋", nullptr},
    {nullptr, u"边缘加强筋", nullptr},
    {u"Za", u"角筋", nullptr},
    {u"Za", u"纵筋", nullptr},
    {u"Zb", u"B面纵筋", nullptr},
    {u"Zc", u"H面纵筋", nullptr},
    {u"Zd", u"附加纵筋", nullptr},
    {u"Ze", u"附加架力筋", nullptr},
    {u"1G", u"箍筋", nullptr},
    {u"2G", u"箍筋", nullptr},
    {u"M", u"吊环", nullptr},
    {u"通气孔", u"通气孔", nullptr},
    {u"Z", u"纵筋", nullptr},
    {u"N", u"扭筋", nullptr},
    {u"G", u"构造筋", nullptr},
    {u"Gu", u"箍筋", nullptr},
    {u"L", u"拉筋", nullptr},
    {u"9G", u"端头加强箍筋", nullptr},
    {u"9BG", u"端头底部加强箍筋", nullptr},
    {u"9U", u"端头加强U形箍筋", nullptr},
    {u"9UH", u"U形吊筋U形箍筋", nullptr},
    {u"9BU", u"底部端头加强", nullptr},
    {u"9M", u"端头底部网片", nullptr},
    {u"9SP", u"特殊端头梁钢板", nullptr},
    {nullptr, u"分布筋", nullptr},
    {nullptr, u"纵筋", nullptr},
    {u"D", u"附加吊筋", nullptr},
    {u"Fa", u"附加钢筋", nullptr},
    {u"Fb", u"加腋附加筋", nullptr},
    {u"", u"吊环", nullptr},
    {u"M", u"加固板", nullptr},
    {u"SPM", u"端头钢板", nullptr},
};
static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == 66, "kinds 11 to 76");

const KindTexts* kindTexts(int kind)
{
    return kind >= 11 && kind <= 76 ? &kKinds[kind - 11] : nullptr;
}

}  // namespace

VORN::UTFString rebarLegendCode(int kind, int index)
{
    const KindTexts* k = kindTexts(kind);
    if (kind == 56)
        return VORN::UTFString(k->prefix);
    std::u16string text = k && k->prefix ? k->prefix : u"";
    for (char c : std::to_string(index + 1))
        text += char16_t(c);
    return VORN::UTFString(std::move(text));
}

VORN::UTFString rebarScheduleName(int kind, bool plainMember)
{
    const KindTexts* k = kindTexts(kind);
    if (!k)
        return VORN::UTFString();
    return VORN::UTFString(!plainMember && k->otherName ? k->otherName : k->plainName);
}

}  // namespace zel
