/*
 * Builds the default hotkey text and reads such text back into a map from alias to command
 * keyword. A file's bytes go through hotkeyFileText to become UTF-8, then parseHotkeyText splits
 * them into lines and passes each alias and command pair to addHotkeyAlias, which fills the map
 * and sets the command's shortcut. settleShortcuts belongs after the last parse, because a later
 * line may have given a command's alias to another command. The default text follows the same line
 * format, so it can be parsed like a user's file.
 */
#include "command/HotkeyText.h"

#include "command/Command_Base.h"
#include <cstdint>

#include "foundation/TextMarkup.h"
#include "os/CodePage.h"

namespace zel {

namespace {

// One non-empty line of the default text: 0 a section line, 1 a fixed-shortcut comment
// ("# key\t#description"), 2 an alias line (" alias\tcommand #comment"); an empty line follows
// where emptyAfter is set.
struct DefaultLine {
    int kind;
    // For kind 0 this is the whole line and the next two fields go unused; for kind 1 it is the
    // key, for kind 2 the alias.
    const char* first;
    const char* command;
    const char* comment;
    bool emptyAfter;
};

// Each alias is listed once: a second line for an alias would leave the first command showing an
// alias in its header that starts another one.
constexpr DefaultLine kDefaultLines[] = {
    {0, "######快捷键设置######", "", "", true},
    {0, "######固定快捷键######", "", "", true},
    {1, "Ctrl+s", "", "保存项目", false},
    {1, "Ctrl+Alt+s", "", "另存为", false},
    {1, "Ctrl+z", "", "撤销", false},
    {1, "Ctrl+y", "", "重做", false},
    {1, "Ctrl+f", "", "查找", false},
    {1, "Ctrl+o", "", "打开项目", false},
    {1, "F3", "", "开启/关闭  抓点", false},
    {1, "F8", "", "开启/关闭  正交锁定", true},
    {0, "######可自定义快捷键######", "", "", false},
    {0, "######说明", "", "", false},
    {0, "######后面的为解释性文字", "", "", false},
    {0, "######快捷键只支持英文字符的组合", "", "", false},
    {0, "######一个快捷键一行，定义格式为：kkk mingling （kkk为快捷键盘，mingling为实际命令）", "", "", false},
    {0, "######一个命令可以定义多个快捷键", "", "", false},
    {0, "######后定义的快捷键将覆盖之前定义过的相同快捷键", "", "", true},
    {0, "######默认快捷键######", "", "", false},
    {2, "lhk", "loadhotkey", "载入或重置快捷键", false},
    {2, "ehk", "edithotkey", "编辑快捷键", false},
    {2, "m", "move", "移动", false},
    {2, "v", "move", "移动", false},
    {2, "r", "rotate", "旋转", false},
    {2, "ro", "rotate", "旋转", false},
    {2, "e", "erase", "删除", true},
    {2, "d", "dist", "距离测量", false},
    {2, "di", "dist", "距离测量", true},
    {2, "u", "undo", "撤销", false},
    {2, "y", "redo", "重做撤销", false},
    {2, "se", "search", "查找", false},
    {2, "l", "line", "线段（辅助线）", false},
    {2, "pl", "pline", "多段线（辅助线）", true},
    {2, "cl", "clearline", "清除所有辅助线", false},
    {2, "c", "copy", "复制", false},
    {2, "co", "copy", "复制", false},
    {2, "cp", "copy", "复制", true},
    {2, "cc", "layercopy", "层间复制", false},
    {2, "wl", "wall", "方案墙线绘制", false},
    {2, "mi", "mirror", "镜像", true},
    {2, "tr", "ShearBeam", "梁裁剪", false},
    {2, "ex", "ExtendBeam", "梁延长", false},
    {2, "br", "CutBeam", "梁分段", false},
    {2, "mb", "CombineBeams", "梁合并", false},
    {2, "bh", "Beam_AddBreak", "梁上添加槽口", false},
    {2, "aax", "Beam_AddAxill", "选线添加梁加腋", true},
    {2, "etw", "ExtendWall2d", "方案墙线延长", false},
    {2, "dpa", "DrawNameIDArea", "编号区域划分", true},
    {2, "sia", "ShowIDArea", "显示/隐藏编号区域", true},
    {2, "db", "DrawBeam", "手动绘制梁", false},
    {2, "dp", "DrawPlate", "手动绘制板", false},
    {2, "dc", "ColumnAddCable", "手柱添加线盒", true},
    {2, "f", "format", "格式刷", false},
    {2, "fm", "format", "格式刷", true},
    {2, "sf", "splitformat", "切分刷", false},
    {2, "sfm", "splitformat", "切分刷", true},
    {2, "ar", "addrebar", "添加底筋", false},
    {2, "as", "addstiffenerpoint", "添加自由加强筋", false},
    {2, "adf", "drawrebar", "手画钢筋", false},
    {2, "asl", "addstiffenerline", "选线添加加强筋", true},
    {2, "ah", "Plate_AddHole", "添加板洞", false},
    {2, "cwt", "converwktype", "转换桁架筋类型", false},
    {2, "ac", "addcablebox", "添加线盒", false},
    {2, "aw", "addwaterstop", "添加止水节", false},
    {2, "al", "addring", "添加吊环", true},
    {2, "rsr", "resetrebar", "重布底筋", false},
    {2, "rss", "resetstiffener", "重布加强筋", false},
    {2, "rsw", "resetwalking", "重布桁架筋", true},
    {2, "re", "RebarEdit", "钢筋端点定位", false},
    {2, "ep", "editplate", "板边线/洞线编辑", true},
    {2, "vv", "ViewSwitchHide", "切换 显示/隐藏 锁定", false},
    {2, "vd", "ViewSwitchDetail", "切换 显示/隐藏 所有细节", false},
    {2, "vc", "ViewSwitchRef", "切换 只显示参照图", true},
    {2, "rsh", "ReSearchCableBox", "重新指定线盒图层并布置新的线盒", false},
    {2, "me", "merge", "从已有图纸合并模型", false},
    {2, "pid", "CreateNameID", "重新创建板编号", false},
    {2, "bdr", "BendRebar", "钢筋弯折", true},
    {2, "lm", "layerMgr", "图层管理器", true},
    {2, "idir", "installdir", "设定吊装方向", false},
    {2, "wd", "WalkingDirection", "设定桁架筋方向", false},
    {2, "ht", "HoleType", "设定洞是否剪切钢筋", true},
    {2, "w", "Wall3D", "添加墙模型", false},
    {2, "wa", "Wall3D_AddDoor", "在墙上开门窗", false},
    {2, "wah", "Wall3D_AddFreeHole", "在墙上 添加/删除 自由洞口", false},
    {2, "wab", "Wall3D_AddBuildin", "在墙上添加预埋", false},
    {2, "war", "Wall3D_AddRebar", "在墙上增加钢筋（水平筋、垂直筋、拉筋）", true},
    {2, "wam", "Wall3D_AddEndPoint", "在墙上 添加/删除 纵筋加密区", false},
    {2, "wabk", "Wall3D_AddHoopBrake", "在墙上 添加/删除 水平分布筋断开区", false},
    {2, "wadh", "Wall3D_AddDinesityHoop", "在墙上 添加/删除 箍筋加密区", true},
    {2, "wf", "Wall3D_Flip", "翻转墙体内外/左右", false},
    {2, "wff", "Wall3D_AutoFlip", "自动根据位置翻转墙体内外", false},
    {2, "wbb", "Wall3D_AutoBeamBrake", "自动在墙上添加梁缺", true},
    {2, "wcf", "Wall3D_FlipBuildIn", "翻转墙上线盒内外", false},
    {2, "wcl", "Wall3D_AddCableLink", "添加自定义线管连接", false},
    {2, "wct", "Wall3D_TopCable", "切换墙上线盒是否向上出线", false},
    {2, "waft", "Wall3D_AddFreeTube", "添加自由线管", false},
    {2, "wst", "WallSplit", "非预制墙切分", false},
    {2, "wm", "WallMerge", "非预制墙合并", true},
    {2, "bb", "BeamAutoBend", "梁柱钢筋自动避让", true},
    {2, "st", "Stair", "添加楼梯", false},
    {2, "stb", "StairBeamAlign", "设置楼梯平台梁对齐位置", false},
    {2, "sts", "StairStepAlign", "设置梯段板起步踏步位置", false},
    {2, "stsb", "StairBottomPlatformAlign", "设置楼梯低端平台长度", false},
    {2, "stst", "StairTopPlatformAlign", "设置楼梯高端平台长度", false},
    {2, "stsh", "StairShaft", "设置楼梯挑耳位置", false},
    {2, "steh", "StairEdgeHole", "添加/删除楼梯边缘洞口", true},
    {2, "cwc", "ColumnWallConvert", "现浇柱及墙相互转换", true},
    {2, "rpa", "RevModelMatch", "反向模型对位", false},
    {2, "idm", "MouldMatch", "模具号拾取", false},
    {2, "psm", "PlateSettingMatch", "板配筋设置拾取", false},
    {0, "###用户自定义######", "", "", true},
};

std::string buildDefaultText()
{
    std::string text;
    for (const DefaultLine& line : kDefaultLines) {
        switch (line.kind) {
        case 0:
            // Section lines must begin with '#': the parser would otherwise take their first two
            // words as an alias and a command.
            text += line.first;
            break;
        case 1:
            // The leading '#' makes the parser skip the line, so fixed shortcuts are shown to the
            // user but never become aliases.
            text += std::string("# ") + line.first + "\t#" + line.comment;
            break;
        default:
            // {2, "m", "move", ...} becomes a space, m, a tab, move, a space and then '#' with the
            // description; the parser passes over the leading space.
            text += std::string(" ") + line.first + "\t" + line.command + " #" + line.comment;
            break;
        }
        text += '\n';
        if (line.emptyAfter)
            text += '\n';
    }
    return text;
}

// Decodes one sequence at a time and fails at the first malformed one; empty and plain ASCII input
// pass. For E4 BF 9D the lead byte gives 4, the next byte 0x13F and the last 0x4FDD, which lies in
// the three-byte range and is accepted.
bool isValidUtf8(const std::string& bytes)
{
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        size_t extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 are left out because they could only encode values below 0x80, which take one
        // byte. That is why the range check further down has no case for two-byte sequences.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the sequence's last byte, so a character cut off at the end of
        // the input fails here, before the loop reads past it.
        if (i + extra >= n)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(bytes[i + k]);
            // Continuation bytes have the form 10xxxxxx, and each adds six bits.
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses values written longer than needed (E0 80 80 would give 0), the surrogates D800
        // to DFFF, and values above 10FFFF, which a lead byte of F4 can still reach.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

const std::string& defaultHotkeyText()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::string text = buildDefaultText();
    return text;
}

const std::string& defaultHotkeyTextCp936()
{
    // A failed conversion leaves an empty text, and that result is kept as well: the conversion is
    // not tried again.
    static const std::string text = os::utf8ToCp936(defaultHotkeyText()).value_or(std::string());
    return text;
}

// Both names are lower-cased before use, so ShearBeam in the text is looked up as shearbeam and
// the keys of commands have to be lower case. An unknown command is ignored without a message and
// leaves an earlier meaning of the alias in place.
void addHotkeyAlias(std::string_view command, std::string_view alias, HotkeyMap& target,
                    const CommandKeywordMap& commands)
{
    const std::string keyword = toLowerAscii(std::string(command));
    const std::string key = toLowerAscii(std::string(alias));
    auto found = commands.find(keyword);
    if (found == commands.end())
        return;
    // Assignment lets a later line replace an earlier one for the same alias, as the default text
    // tells the user.
    target[key] = keyword;
    if (found->second)
        found->second->shortcut = key;
}

// Keeps a shortcut that still leads to its own command and replaces the others. If v was given to
// rotate while move still shows v, move falls back to its first remaining alias in the map's
// order, such as m; with none left its shortcut becomes empty.
void settleShortcuts(const HotkeyMap& aliases, const CommandKeywordMap& commands)
{
    std::map<std::string, std::string> firstAlias;
    for (const auto& [alias, keyword] : aliases)
        firstAlias.emplace(keyword, alias);
    for (const auto& [keyword, command] : commands) {
        if (!command)
            continue;
        const auto own = aliases.find(command->shortcut);
        if (!command->shortcut.empty() && own != aliases.end() && own->second == keyword)
            continue;
        const auto other = firstAlias.find(keyword);
        command->shortcut = other == firstAlias.end() ? std::string() : other->second;
    }
}

// Adds to target without clearing it, so several texts can be read one after another, the later
// ones overriding. From a line it takes the first two words, separated by spaces or tabs, and
// ignores what follows them.
void parseHotkeyText(std::string_view text, HotkeyMap& target, const CommandKeywordMap& commands)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end;
        // Takes the whole run of line ends at once, so CR LF, a lone LF and empty lines are
        // handled alike.
        while (at < text.size() && (text[at] == '\r' || text[at] == '\n'))
            ++at;

        size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size() || line[i] == '#')
            continue;
        const size_t aliasStart = i;
        // '#' ends a word even without a space before it, so "a#b move" has the alias a but no
        // command, and the check after it skips the line.
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#')
            ++i;
        const std::string_view alias = line.substr(aliasStart, i - aliasStart);
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size() || line[i] == '#')
            continue;
        const size_t commandStart = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#')
            ++i;
        const std::string_view command = line.substr(commandStart, i - commandStart);
        if (!alias.empty() && !command.empty())
            addHotkeyAlias(command, alias, target, commands);
    }
}

std::string hotkeyFileText(const std::string& bytes)
{
    // UTF-8 is tested first because its rules are strict, while many UTF-8 byte pairs would also
    // pass as CP936 and come out as wrong characters.
    if (isValidUtf8(bytes))
        return bytes;
    // Bytes that cannot be converted are returned unchanged, so ASCII aliases in them can still be
    // read.
    return os::cp936ToUtf8(bytes).value_or(bytes);
}

}  // namespace zel
