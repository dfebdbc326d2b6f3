/*
 * Checks the hotkey aliases from the built-in default text to the user's file. The parser turns
 * lines of alias and command into a map of lower-case aliases to lower-case keywords, and each
 * command also keeps one alias as the shortcut shown in its header. The file tests write a user
 * file, load it over the defaults and then look at both places, because a later line can take an
 * alias away from a command. Loading only adds or replaces entries, so a test that wants a fresh
 * start clears the map first.
 */
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "CommandFixture.h"
#include "command/Command_Base.h"
#include "command/HotkeyText.h"
#include "os/OpenFile.h"
#include "ui/ToolBar_Function.h"
#include "ui/Toolbar_Plate.h"

using namespace zel;
using cmdtest::CommandTest;

namespace {

struct RegistryRow {
    // Spelled as the command itself stores it. The keys of the command map are the same words in
    // lower case.
    const char* keyword;
    const char* className;
    std::vector<std::string> aliases;
};

// Every registered command with the aliases the default hotkey text gives it.
const RegistryRow kRegistry[] = {
    {"edithotkey", "Command_EditHotkey", {"ehk"}},
    {"loadhotkey", "Command_LoadHotkey", {"lhk"}},
    {"ExportNubra", "Command_ExportNubra", {}},
    {"move", "Command_Move", {"m", "v"}},
    {"rotate", "Command_Rotate", {"r", "ro"}},
    {"erase", "Command_Erase", {"e"}},
    {"dist", "Command_Dist", {"d", "di"}},
    {"undo", "Command_Undo", {"u"}},
    {"redo", "Command_Redo", {"y"}},
    {"search", "Command_Search", {"se"}},
    {"Rect", "Command_Rect", {}},
    {"line", "Command_Line", {"l"}},
    {"pline", "Command_PLine", {"pl"}},
    {"clearline", "Command_ClearLine", {"cl"}},
    {"copy", "Command_Copy", {"c", "co", "cp"}},
    {"layercopy", "Command_LayerCopy", {"cc"}},
    {"wall", "Command_WallLine", {"wl"}},
    {"ShearBeam", "Command_BeamShear", {"tr"}},
    {"ExtendBeam", "Command_BeamExtend", {"ex"}},
    {"ExtendWall2d", "Command_ExtendWall2d", {"etw"}},
    {"DrawPlate", "Command_DrawPlate", {"dp"}},
    {"DrawNameIDArea", "Command_DrawNameIDArea", {"dpa"}},
    {"DrawBeam", "Command_DrawBeam", {"db"}},
    {"DrawColumn", "Command_DrawColumn", {}},
    {"ColumnAddCable", "Command_Column_AddCable", {"dc"}},
    {"format", "Command_Format", {"f", "fm"}},
    {"splitformat", "Command_SplitFormat", {"sf", "sfm"}},
    {"addrebar", "Command_AddRebar", {"ar"}},
    {"addwalking", "Command_AddWalking", {}},
    {"addstiffenerpoint", "Command_AddStiffenerPoint", {"as"}},
    {"addstiffenerline", "Command_AddStiffenerLine", {"asl"}},
    {"converwktype", "Command_ConvertWKType", {"cwt"}},
    {"addcablebox", "Command_AddCablebox", {"ac"}},
    {"addWaterStop", "Command_AddWaterStop", {"aw"}},
    {"addlift", "Command_AddLift", {}},
    {"resetrebar", "Command_ResetRebar", {"rsr"}},
    {"resetstiffener", "Command_ResetStiffener", {"rss"}},
    {"resetwalking", "Command_ResetWalking", {"rsw"}},
    {"RebarEdit", "Command_RebarEdit", {"re"}},
    {"editplate", "Command_EditPlate", {"ep"}},
    {"ViewSwitchHide", "Command_ViewSwitch_Hide", {"vv"}},
    {"ViewSwitchDetail", "Command_ViewSwitch_Detail", {"vd"}},
    {"ViewSwitchRef", "Command_ViewSwitch_Ref", {"vc"}},
    {"ReSearchCableBox", "Command_CableboxRef", {"rsh"}},
    {"merge", "Command_Merge", {"me"}},
    {"CreateNameID", "Command_CreateNameID", {"pid"}},
    {"BendRebar", "Command_BendBeamRebar", {"bdr"}},
    {"layerMgr", "Command_LayerManager", {"lm"}},
    {"CutBeam", "Command_BeamCut", {"br"}},
    {"CombineBeams", "Command_BeamCombine", {"mb"}},
    {"Beam_AddHole", "Command_Beam_AddBuildin", {}},
    {"Beam_AddBreak", "Command_Beam_AddBreak", {"bh"}},
    {"installdir", "Command_InstallDir", {"idir"}},
    {"WalkingDirection", "Command_WalkingDirection", {"wd"}},
    {"HoleType", "Command_HoleType", {"ht"}},
    {"Wall3D", "Command_Wall3D", {"w"}},
    {"Wall3D_AddDoor", "Command_Wall3D_AddDoor", {"wa"}},
    {"Wall3D_AddFreeHole", "Command_Wall3D_AddFreeHole", {"wah"}},
    {"Wall3D_AddBuildin", "Command_Wall3D_AddBuildin", {"wab"}},
    {"Wall3D_AddRebar", "Command_Wall3D_AddRebar", {"war"}},
    {"Wall3D_AddEndPoint", "Command_Wall3D_AddEndPoint", {"wam"}},
    {"Wall3D_AddHoopBrake", "Command_Wall3D_AddHoopBrake", {"wabk"}},
    {"Wall3D_AddDinesityHoop", "Command_Wall3D_AddDensityHoop", {"wadh"}},
    {"Wall3D_AutoFlip", "Command_Wall3D_AutoFlip", {"wff"}},
    {"Wall3D_AutoBeamBrake", "Command_Wall3D_AutoBeamBrake", {"wbb"}},
    {"Wall3D_Flip", "Command_Wall3D_Flip", {"wf"}},
    {"Wall3D_FlipBuildIn", "Command_Wall3D_FlipBuildIn", {"wcf"}},
    {"Wall3D_AddCableLink", "Command_Wall3D_AddCableLink", {"wcl"}},
    {"Wall3D_TopCable", "Command_Wall3D_TopCable", {"wct"}},
    {"Wall3D_AddFreeTube", "Command_Wall3D_AddFreeTube", {"waft"}},
    {"WallSplit", "Command_WallSplit", {"wst"}},
    {"WallMerge", "Command_WallMerge", {"wm"}},
    {"BeamAutoBend", "Command_BeamAutoBend", {"bb"}},
    {"mirror", "Command_Mirror", {"mi"}},
    {"Stair", "Command_Stair", {"st"}},
    {"StairBeamAlign", "Command_Stair_BeamAlign", {"stb"}},
    {"StairStepAlign", "Command_Stair_StepAlign", {"sts"}},
    {"StairBottomPlatformAlign", "Command_Stair_BotomPlatformAlign", {"stsb"}},
    {"StairTopPlatformAlign", "Command_Stair_TopPlatformAlign", {"stst"}},
    {"StairShaft", "Command_StairShaft", {"stsh"}},
    {"StairEdgeHole", "Command_Stair_EdgeHole", {"steh"}},
    {"drawRebar", "Command_AddFreeRebar", {"adf"}},
    {"addring", "Command_AddRing", {"al"}},
    {"ColumnWallConvert", "Command_ColumWallConvert", {"cwc"}},
    {"RevModelMatch", "Command_RevModelPositionMatch", {"rpa"}},
    {"Beam_AddAxill", "Command_Beam_AddAxill", {"aax"}},
    {"NameIdMatch", "Command_NameIdMatch", {}},
    {"MouldMatch", "CommandMouldMatch", {"idm"}},
    {"PlateSettingMatch", "Command_PlateSettingMatch", {"psm"}},
    {"Plate_AddHole", "Command_Plate_AddHole", {"ah"}},
};

// Changes the letters A to Z only, so bytes of multi-byte characters stay as they are.
std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

TEST(HotkeyText, DefaultTextInCodePage936)
{
    const std::string& bytes = defaultHotkeyTextCp936();
    // The exact length catches an accidental change of the default text; an intended change needs
    // a new number here.
    EXPECT_EQ(bytes.size(), 3382u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\n\n");
    testsupport::TempDir dir;
    const auto file = dir.path() / "hotkey.txt";
    // The converter runs as a separate program and reads a file, so the bytes are written out
    // first. Converted back to UTF-8 they must equal the other form of the default text, which
    // keeps the two from drifting apart.
    testsupport::writeFileBytes(file, bytes);
    std::string out;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/iconv", "-f", "CP936", "-t", "UTF-8", file.string()}, &out), 0);
    EXPECT_EQ(out, defaultHotkeyText());
}

TEST(HotkeyText, ParserSkipsCommentsAndSingleWords)
{
    // Null pointers are enough: the parser needs the map to know which keywords exist.
    Command_Base* none = nullptr;
    CommandKeywordMap commands{{"move", none}, {"mirror", none}};
    HotkeyMap map;
    // Two lines survive. "x MOVE" is lower-cased and loses its comment and carriage return, and
    // "mi mirror tail" ignores the third word. "q" has no command, "k#move" has none left once the
    // comment is cut, and "unknown" is not in the command map.
    parseHotkeyText("# m move\n\r\n  x\tMOVE #c\r\nq\nk#move\n  mi   mirror   tail\n z unknown\n", map, commands);
    EXPECT_EQ(map, (HotkeyMap{{"mi", "mirror"}, {"x", "move"}}));
    // Only ASCII letters are lower-cased: GBK and UTF-8 aliases keep their bytes.
    HotkeyMap wide;
    // The literal is split after \xC3 because the following A is a hexadecimal digit and would be
    // read as part of the escape.
    parseHotkeyText("\xC4\xC3" "A move\n移X mirror\n", wide, commands);
    EXPECT_EQ(wide, (HotkeyMap{{"\xC4\xC3" "a", "move"}, {"移x", "mirror"}}));
}

TEST(HotkeyText, FileBytesAsUtf8OrCodePage936)
{
    EXPECT_EQ(hotkeyFileText("m move #移动\n"), "m move #移动\n");
    // These bytes are not valid UTF-8 (0xC6 cannot follow 0xD2), so the text is taken as code page
    // 936 and gives the same characters as the line above.
    EXPECT_EQ(hotkeyFileText("m move #\xD2\xC6\xB6\xAF\n"), "m move #移动\n");
}

TEST_F(CommandTest, RegistryHoldsEveryCommandWithItsDefaultAliases)
{
    // Together with the lookup of every row, the equal count shows that no command is registered
    // without being listed.
    EXPECT_EQ(manager->commandMap.size(), std::size(kRegistry));
    for (const auto& row : kRegistry) {
        Command_Base* c = manager->findCommand(row.keyword);
        ASSERT_NE(c, nullptr) << row.keyword;
        EXPECT_EQ(c->keyword, row.keyword);
        // Collected backwards from the alias map, so an alias too many fails as surely as a
        // missing one. Being a set, it ignores the order.
        std::set<std::string> aliases;
        for (const auto& [alias, keyword] : manager->aliasMap)
            if (keyword == lower(row.keyword))
                aliases.insert(alias);
        EXPECT_EQ(aliases, std::set<std::string>(row.aliases.begin(), row.aliases.end())) << row.keyword;
    }
    // Both "m" and "v" start move; the header can show one of them, and that is "v".
    EXPECT_EQ(manager->findCommand("move")->shortcut, "v");
    // "dc" starts the column cable box: the column drawing advertises no alias of its own.
    EXPECT_EQ(manager->findCommand("DrawColumn")->shortcut, "");
    EXPECT_EQ(manager->findCommand("ColumnAddCable")->shortcut, "dc");
    EXPECT_EQ(manager->aliasMap.count("sia"), 0u);
    EXPECT_EQ(manager->findCommand("Rect")->shortcut, "");
    EXPECT_NE(manager->addObjectManager, nullptr);
    // Only the three view switches may nest.
    for (const auto& [key, command] : manager->commandMap)
        EXPECT_EQ(command->mayNest != 0, key.rfind("viewswitch", 0) == 0) << key;
}

// The alias lines of the default text, in order: (alias, command).
std::vector<std::pair<std::string, std::string>> defaultAliasLines()
{
    std::vector<std::pair<std::string, std::string>> lines;
    std::istringstream in(defaultHotkeyText());
    for (std::string line; std::getline(in, line);) {
        // Alias lines begin with a space; comment lines and blank lines do not.
        if (line.empty() || line[0] != ' ')
            continue;
        const size_t tab = line.find('\t');
        const size_t end = line.find(' ', tab);
        // For " m\tmove" the tab is at 2, so the alias is one character from position 1 and the
        // command starts at 3. Without a space after the command, end is npos and substr runs to
        // the end of the line.
        lines.emplace_back(line.substr(1, tab - 1), line.substr(tab + 1, end - tab - 1));
    }
    return lines;
}

TEST(HotkeyText, EveryDefaultAliasIsClaimedOnce)
{
    const auto lines = defaultAliasLines();
    // Guards against a change of the line format that would leave the list empty and let the loop
    // pass without checking anything.
    ASSERT_GT(lines.size(), 80u);
    std::map<std::string, std::string> claimed;
    for (const auto& [alias, command] : lines) {
        // emplace does not overwrite: for an alias seen before it returns the earlier entry, so
        // the message can name both commands. In the map itself the later line would silently win.
        const auto [at, fresh] = claimed.emplace(lower(alias), command);
        EXPECT_TRUE(fresh) << alias << " names " << at->second << " and " << command;
    }
}

TEST_F(CommandTest, EveryButtonsAdvertisedAliasStartsItsCommand)
{
    // The keywords the ribbon and the slab tool bar send.
    std::vector<std::string> keywords;
    // Entries without a keyword send no command and are left out, here and for the slab tool bar.
    for (const auto& row : ToolBar_Function::table())
        if (row.keyword)
            keywords.emplace_back(row.keyword);
    for (size_t i = 0; i < Toolbar_Plate::kButtonCount; ++i)
        if (Toolbar_Plate::kButtons[i].keyword)
            keywords.emplace_back(Toolbar_Plate::kButtons[i].keyword);
    // A nearly empty list would make the loop below pass without proving much.
    ASSERT_GT(keywords.size(), 60u);
    for (const std::string& keyword : keywords) {
        SCOPED_TRACE(keyword);
        Command_Base* command = manager->findCommand(keyword);
        ASSERT_NE(command, nullptr);
        // A command without a shortcut advertises nothing, so there is nothing to compare.
        if (command->shortcut.empty())
            continue;
        // Checked first because at() throws when the key is missing.
        ASSERT_EQ(manager->aliasMap.count(command->shortcut), 1u);
        // The shortcut must lead back to the same command. If another command had taken the alias,
        // the button would advertise a key that starts something else.
        EXPECT_EQ(manager->aliasMap.at(command->shortcut), lower(keyword));
    }
    // Every registered command, not only those of buttons.
    for (const auto& [keyword, command] : manager->commandMap)
        if (!command->shortcut.empty())
            EXPECT_EQ(manager->aliasMap.at(command->shortcut), keyword) << keyword;
}

class HotkeyFileTest : public CommandTest {
protected:
    std::filesystem::path file() const { return manager->hotkeyFilePath(); }
    void writeUserFile(const std::string& text)
    {
        // Opening a file for writing does not create its folder, so the folder is made first.
        std::filesystem::create_directories(file().parent_path());
        testsupport::writeFileBytes(file(), text);
    }
    void reload()
    {
        // Loading keeps aliases that are already there. Clearing first leaves exactly the defaults
        // plus the lines of the current file.
        manager->aliasMap.clear();
        manager->loadHotkeys();
    }
};

TEST_F(HotkeyFileTest, UserLinesAddAndReplaceAliases)
{
    // The first line takes "m" away from move; the second gives move the new alias "x", which also
    // becomes its shortcut. Aliases are replaced one by one, so the default "v" still starts move.
    writeUserFile(" m\tmirror\n X\tMOVE\n");
    reload();
    manager->executeText("m");
    EXPECT_TRUE(printed("m   (  mirror  )  镜像  ：  "));
    EXPECT_EQ(manager->findCommand("move")->shortcut, "x");
    EXPECT_EQ(manager->aliasMap.at("x"), "move");
    EXPECT_EQ(manager->aliasMap.at("v"), "move");
}

TEST_F(HotkeyFileTest, AliasTakenByALaterLineLeavesTheHeaderOfTheFirstCommand)
{
    // A file written by an earlier version lists "dc" for both column commands, and a user line
    // may take the only alias of another command.
    writeUserFile(" dc\tDrawColumn\n dc\tColumnAddCable\n db\tmirror\n");
    // For "dc" the later line wins and DrawColumn is left without an alias. DrawBeam loses "db",
    // its only one, to mirror. Both shortcuts have to become empty, or their headers would show a
    // key that starts another command.
    reload();
    EXPECT_EQ(manager->findCommand("DrawColumn")->shortcut, "");
    EXPECT_EQ(manager->findCommand("DrawBeam")->shortcut, "");
    EXPECT_EQ(manager->findCommand("mirror")->shortcut, "db");
    // A command keeps another alias that still starts it.
    writeUserFile(" v\tmirror\n");
    reload();
    // Move had "v" as its shortcut and falls back to "m", which still leads to it.
    EXPECT_EQ(manager->findCommand("move")->shortcut, "m");
    manager->executeText("move");
    EXPECT_TRUE(printed("m   (  move  )  移动  ：  "));
}

TEST_F(HotkeyFileTest, CommentedFileLoadsNothingAndReloadKeepsAliases)
{
    writeUserFile("# zz\tmove\n");
    reload();
    EXPECT_EQ(manager->aliasMap.count("zz"), 0u);
    writeUserFile(" zz\tmove\n");
    reload();
    // Loading the same file a second time without clearing must change nothing.
    const auto once = manager->aliasMap;
    manager->loadHotkeys();
    EXPECT_EQ(manager->aliasMap, once);
    // A line taken out of the file stays active until a reset.
    writeUserFile("");
    manager->executeText("loadhotkey");
    // The command waits for a letter: "t" loads the file and "d" resets to the defaults.
    manager->executeText("t");
    EXPECT_TRUE(printed("已经载入hotkey.txt快捷键设置......"));
    // The file is empty by now, so this alias can only have survived in the map.
    EXPECT_EQ(manager->aliasMap.at("zz"), "move");
    EXPECT_FALSE(manager->hasActiveCommand());
}

TEST_F(HotkeyFileTest, ResetWritesDefaultsAndCommentsOutOwnAliases)
{
    writeUserFile(" zz\tmove\n");
    reload();
    manager->executeText("loadhotkey");
    EXPECT_EQ(activeKeyword(), "loadhotkey");
    // The option letter is accepted in upper case as well.
    manager->executeText("D");
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_TRUE(printed("已经重置快捷键设置......"));
    // The user's own line is kept behind the defaults but commented out, so the next load skips
    // it.
    EXPECT_EQ(testsupport::readFileBytes(file()), defaultHotkeyText() + "# zz\tmove\n");
    // The alias leaves the running map too, without a further load.
    EXPECT_EQ(manager->aliasMap.count("zz"), 0u);
    EXPECT_EQ(manager->aliasMap.at("m"), "move");
}

TEST_F(HotkeyFileTest, FailedResetKeepsTheOldFileAndSaysSo)
{
    writeUserFile(" zz\tmove\n");
    reload();
    const std::string before = testsupport::readFileBytes(file());
    // The hotkey file's folder is a plain file: nothing can be written there.
    manager->hotkeyPath = (folder.path() / "blocked" / "hotkey.txt").string();
    // A plain file takes the place of the folder, so neither the folder nor the hotkey file can be
    // created.
    testsupport::writeFileBytes(folder.path() / "blocked", "not a folder");
    manager->executeText("loadhotkey");
    manager->executeText("d");
    EXPECT_FALSE(printed("已经重置快捷键设置......"));
    EXPECT_EQ(console.count(2), 1);
    // The aliases in memory may be reset only once the file has been written. After a failure the
    // user's own alias has to work as before.
    EXPECT_EQ(manager->aliasMap.at("zz"), "move");
    if (::geteuid() != 0) {
        // A read-only folder: the write fails and the old file stays as it was.
        manager->hotkeyPath = file().string();
        std::filesystem::permissions(file().parent_path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_FALSE(manager->writeHotkeyFile(true));
        std::filesystem::permissions(file().parent_path(), std::filesystem::perms::owner_all);
        EXPECT_EQ(testsupport::readFileBytes(file()), before);
    }
}

TEST_F(HotkeyFileTest, EditOpensTheFileByAbsolutePathAndCompletesIt)
{
    std::vector<std::string> opened;
    // Takes the place of the real opener so that no editor starts. It refers to the local list, so
    // it must be removed before the test returns.
    os::setFileOpener([&](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    // Missing file: written with the defaults, then opened.
    manager->executeText("edithotkey");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::filesystem::absolute(file()).string());
    EXPECT_EQ(testsupport::readFileBytes(file()), defaultHotkeyText());
    // A UTF-8 reader takes the file's comments as they were written.
    std::string asUtf8;
    // Converting UTF-8 to UTF-8 changes nothing but fails on invalid bytes, which makes it a check
    // of the encoding.
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/iconv", "-f", "UTF-8", "-t", "UTF-8", file().string()}, &asUtf8), 0);
    EXPECT_NE(asUtf8.find("#"), std::string::npos);
    EXPECT_EQ(asUtf8, defaultHotkeyText());
    const auto lines = takeLines();
    ASSERT_GE(lines.size(), 2u);
    // The hint is printed before the command's header, so the order of these two lines is part of
    // the check.
    EXPECT_EQ(lines[0], "编辑hotkey.txt，然后调用loadhotkey使快捷键生效......");
    EXPECT_EQ(lines[1], "ehk   (  edithotkey  )  编辑快捷键  ：  ");
    EXPECT_FALSE(manager->hasActiveCommand());

    // A complete file is left alone, also one in code page 936 as earlier versions wrote it.
    const std::string complete = defaultHotkeyTextCp936() + " zz\tmove\n";
    writeUserFile(complete);
    reload();
    EXPECT_EQ(manager->aliasMap.at("zz"), "move");
    manager->executeText("ehk");
    // Compared byte by byte, so even a mere change of encoding would be noticed.
    EXPECT_EQ(testsupport::readFileBytes(file()), complete);

    // Without the "ehk" line it is rewritten: defaults, then the own aliases.
    writeUserFile(" zz\tmove\n");
    reload();
    manager->executeText("edithotkey");
    // Unlike after a reset, the own alias follows the defaults as an active line without '#', so
    // completing the file does not switch it off.
    EXPECT_EQ(testsupport::readFileBytes(file()), defaultHotkeyText() + " zz\tmove\n");
    os::setFileOpener(nullptr);
}

}  // namespace
