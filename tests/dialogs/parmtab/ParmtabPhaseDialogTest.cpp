// The Varkon parsing dialog on CEGUI's null renderer, built by the main window over a floor whose
// processor holds hand-made sheets: its window tree, the keyword-choice lists, the sheet list and
// its selection rule, the page-1 tables with the values an edit recomputes (also with zero counts
// and floors), the buttons and the page toggles.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ParmtabDialogFixture.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "StubProcess.h"
#include "app/GraphicsSystem.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/CurrentUser.h"
#include "foundation/EngineNames.h"
#include "foundation/Settings.h"
#include "online/session.h"
#include "reverse/FormulaStore.h"
#include "dialogs/GUI_ParmtabPhase.h"
#include "os/MessageBox.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/SearchParams.h"
#include "reverse/SheetTableRows.h"
#include "ui/TabSystem.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace zel {
namespace {

using parmtabtest::ParmtabDialog;
using parmtabtest::isRed;
using parmtabtest::textOf;

TEST_F(ParmtabDialog, WindowTreeAndChoiceLists)
{
    EXPECT_EQ(dialog->caption, "Varkon 详图数据解析");
    EXPECT_EQ(dialog->windowTitle, "Varkon 详图数据解析");
    EXPECT_FALSE(dialog->visible) << "built hidden";
    CEGUI::Window* root = dialog->rootWindow();
    EXPECT_EQ(root->getName(), "parmtabphase");
    // The pages all hang under the root at page 1's place; the table column keeps its path.
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(dialog->page(i), nullptr);
        EXPECT_EQ(dialog->page(i)->getParent(), root) << i;
        EXPECT_EQ(dialog->page(i)->getPosition(), dialog->page(0)->getPosition()) << i;
    }
    EXPECT_EQ(dialog->page(1)->getName(), "searchResoutFrame2");
    EXPECT_EQ(dialog->page(2)->getName(), "searchResoutFrame3");
    EXPECT_EQ(dialog->slidWindow()->getName(), "slidwindow");
    for (const char* name : {"ButtonExportExel", "mBtnHelp", "mBtnCreateRevModel", "mBtnDuplicateFromCount",
                             "mBtnRevModelPositionMatch", "mBtnFinishPositionMatch", "research2", "mSaveFormula",
                             "mAutoMatchFormula", "seperateType", "mDeleteAllLikeSelectedEmbed"})
        EXPECT_NE(dialog->button(name), nullptr) << name;
    EXPECT_EQ(textOf(dialog->button("mBtnCreateRevModel")), "生成模型");
    EXPECT_EQ(textOf(dialog->button("mBtnRevModelPositionMatch")), "匹配位置");
    EXPECT_EQ(textOf(dialog->button("mBtnFinishPositionMatch")), "完成反向模型");
    EXPECT_EQ(textOf(dialog->button("mBtnDuplicateFromCount")), "按数量复制");
    EXPECT_EQ(textOf(dialog->button("ButtonExportExel")), "导出Excel");
    EXPECT_EQ(textOf(dialog->button("mBtnHelp")), "帮助");
    EXPECT_EQ(textOf(dialog->button("research2")), "重新解析");
    // The twelve statistics cells and the six result fields below page 3.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NE(dialog->page(2)->getChildRecursive("mStaticsInfo_" + std::to_string(r) + std::to_string(c)), nullptr);

    const std::vector<size_t> sizes = {18, 16, 17, 8};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog->keywordChoices(i).size(), sizes[size_t(i)]) << i;
    const auto& truss = dialog->keywordChoices(2);
    EXPECT_EQ(truss[3].label, "规格(如A75) + 长度");
    EXPECT_EQ(truss[4].label, "规格(如A75)");
    EXPECT_EQ(truss[4].flags, CK_SPEC);
    EXPECT_EQ(dialog->keywordChoices(1)[3].label, "类型");
    EXPECT_EQ(dialog->keywordChoices(0)[13].flags, CK_TOTAL | CK_WEIGHT);
    EXPECT_EQ(dialog->keywordChoices(3).back().label, "止水节");
}

TEST_F(ParmtabDialog, ShowingListsTheSheetsAndReturnsToPageOne)
{
    addSheet("YB1");
    addSheet("")->result->plate->concreteGrade = 9;
    DwgDraw_SingleSubPlate* incomplete = addSheet("YB3");
    incomplete->result->plate->thickness = 0.25f;
    // Page 3 was the last one shown.
    dialog->pageToggle(2)->setProperty("Selected", "true");
    dialog->setVisible(true);
    EXPECT_EQ(dialog->pageToggle(0)->getProperty("Selected"), "true");
    EXPECT_EQ(dialog->pageToggle(2)->getProperty("Selected"), "false");
    EXPECT_TRUE(dialog->page(0)->isVisible());
    EXPECT_FALSE(dialog->page(2)->isVisible());
    EXPECT_FALSE(dialog->updating);

    const auto& rows = dialog->sheetList()->items;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->text, "YB1");
    EXPECT_EQ(rows[1]->text, "Unknow");
    EXPECT_EQ(rows[0]->textColour, 0xff000000u);
    EXPECT_EQ(rows[1]->textColour, 0xFFC00000u) << "unnamed";
    EXPECT_EQ(rows[2]->textColour, 0xFFC00000u) << "incomplete";
    EXPECT_TRUE(rows[0]->selected);
    EXPECT_EQ(dialog->selectedSheetIndex, 0);

    // The selected-sheet rule.
    dialog->selectedSheetIndex = 7;
    EXPECT_EQ(dialog->selectedSheet(), incomplete);
    dialog->selectedSheetIndex = -1;
    EXPECT_EQ(dialog->selectedSheet(), processor->sheets.front());

    // Choosing the third row shows its tables with the implausible thickness in red.
    dialog->selectedSheetIndex = 0;
    dialog->sheetList()->clearSelection(false);
    rows[2]->select();
    dialog->onListSelection(*dialog->sheetList());
    EXPECT_EQ(dialog->selectedSheetIndex, 2);
    EXPECT_TRUE(isRed(cell(0, "长*宽*高")->window));
    EXPECT_FALSE(isRed(cell(0, "砼等级")->window));
    EXPECT_EQ(textOf(cell(0, "长*宽*高")->window), "3000*1200*(250+70)");
    EXPECT_FALSE(dialog->updating);
}

TEST_F(ParmtabDialog, NoSheetsHidesTheColumns)
{
    dialog->setVisible(true);
    EXPECT_FALSE(dialog->listFrame()->isVisible());
    EXPECT_FALSE(dialog->slidWindow()->isVisible());
    EXPECT_EQ(dialog->selectedSheetIndex, -1);
    // A selection while no list is built does nothing.
    EXPECT_FALSE(dialog->onListSelection(*dialog->sheetList()));
}

TEST_F(ParmtabDialog, ComponentEditsRecomputeTheirTotals)
{
    DwgDraw_SingleSubPlate* sheet = addSheet("YB1");
    PlateInfo& p = *sheet->result->plate;
    dialog->setVisible(true);

    // "个/层" 3 with 4 floors: 12 in all, the totals from the unit values.
    p.floorCount = 4;
    edit(cell(0, "个/层"), "3");
    EXPECT_EQ(p.countPerFloor, 3);
    EXPECT_EQ(p.totalCount, 12);
    EXPECT_FLOAT_EQ(p.totalWeight, 12 * 0.54f);
    EXPECT_FLOAT_EQ(p.totalVolume, 12 * 0.216f);
    nextFrame();
    EXPECT_EQ(textOf(cell(1, "总数")->window), "12");

    // The total with no floors: the count per floor cannot follow and stays, drawn red.
    edit(cell(1, "层数"), "0");
    EXPECT_EQ(p.totalCount, 0);
    nextFrame();
    edit(cell(1, "总数"), "10");
    EXPECT_EQ(p.totalCount, 10);
    EXPECT_EQ(p.countPerFloor, 3);
    nextFrame();
    EXPECT_TRUE(isRed(cell(0, "个/层")->window));

    // A total weight over no components leaves the unit weight finite and as it was.
    edit(cell(1, "层数"), "1");
    edit(cell(0, "个/层"), "0");
    nextFrame();
    edit(cell(1, "总重量(t)"), "5.5");
    EXPECT_FLOAT_EQ(p.totalWeight, 5.5f);
    EXPECT_FLOAT_EQ(p.weight, 0.54f);
    EXPECT_TRUE(std::isfinite(p.weight));
    edit(cell(1, "总体积(m3)"), "2");
    EXPECT_FLOAT_EQ(p.volume, 0.216f);
    nextFrame();
    EXPECT_TRUE(isRed(cell(0, "重量(t)")->window));
    EXPECT_TRUE(isRed(cell(0, "体积(m3)")->window));
    // With components again, the unit values follow.
    edit(cell(0, "个/层"), "2");
    edit(cell(1, "总重量(t)"), "3");
    EXPECT_FLOAT_EQ(p.weight, 1.5f);
    nextFrame();
    EXPECT_FALSE(isRed(cell(0, "重量(t)")->window));

    // Three numbers land by position on a record that has its sizes already.
    edit(cell(0, "长*宽*高"), "3600*1500*80");
    EXPECT_FLOAT_EQ(p.length, 3.6f);
    EXPECT_FLOAT_EQ(p.width, 1.5f);
    EXPECT_FLOAT_EQ(p.thickness, 0.08f);
    // The number follows into the sheet list.
    edit(cell(0, "构件编号"), "YB9");
    EXPECT_EQ(dialog->sheetList()->items[0]->text, "YB9");
    EXPECT_FALSE(dialog->updating);
}

TEST_F(ParmtabDialog, BarEditsRecomputeLengthsAndWeights)
{
    DwgDraw_SingleSubPlate* sheet = addSheet("YB1");
    rebarInfo& bar = *sheet->result->rebars.front();
    dialog->setVisible(true);
    EXPECT_EQ(textOf(cell(2, "直径")->window), "10");
    EXPECT_EQ(dialog->table(2).titleText, CEGUI::String(reinterpret_cast<const CEGUI::utf8*>("钢筋表")));

    edit(cell(2, "数量"), "6");
    EXPECT_EQ(bar.count, 6);
    EXPECT_FLOAT_EQ(bar.totalLength, 15.0f);
    nextFrame();
    EXPECT_EQ(textOf(cell(2, "总长(mm)")->window), "15000");
    // GB/T 1499.2: 0.617 kg/m for a 10 mm bar at 7850 kg/m3.
    EXPECT_NEAR(bar.unitWeight / 2.5f, 0.617f, 0.0005f);
    EXPECT_NEAR(bar.totalWeight, 6 * bar.unitWeight, 1e-4);

    edit(cell(2, "直径"), "12");
    EXPECT_FLOAT_EQ(bar.radius, 0.006f);
    EXPECT_NEAR(bar.unitWeight / 2.5f, 0.888f, 0.0005f);
    edit(cell(2, "单长(mm)"), "1000");
    EXPECT_FLOAT_EQ(bar.totalLength, 6.0f);
    nextFrame();
    EXPECT_EQ(textOf(cell(2, "单重(kg)")->window), "0.888");

    // No bars: the unit values stay and are drawn red instead of becoming infinite.
    edit(cell(2, "数量"), "0");
    nextFrame();
    edit(cell(2, "总长(mm)"), "4000");
    edit(cell(2, "总重(kg)"), "9");
    EXPECT_FLOAT_EQ(bar.unitLength, 1.0f);
    EXPECT_TRUE(std::isfinite(bar.unitWeight));
    nextFrame();
    EXPECT_TRUE(isRed(cell(2, "单长(mm)")->window));
    EXPECT_TRUE(isRed(cell(2, "单重(kg)")->window));
    EXPECT_TRUE(isRed(cell(2, "数量")->window));

    // The truss table: its designation red when empty.
    EXPECT_EQ(textOf(cell(3, "规格")->window), "A80");
    sheet->result->trusses.front()->name.clear();
    dialog->refresh();
    EXPECT_TRUE(isRed(cell(3, "规格")->window));

    // A new designation joins the processor's truss types.
    edit(cell(3, "规格"), "A90");
    EXPECT_EQ(sheet->result->trusses.front()->name, "A90");
    EXPECT_EQ(processor->trussCodes.count("A90"), 1u);
    nextFrame();
}

TEST_F(ParmtabDialog, ComponentRecordChoice)
{
    DwgDraw_SingleSubPlate* sheet = addSheet("YB1");
    for (const char* n : {"YB1a", "YB1b"}) {
        auto more = makePlateInfo();
        more->number = n;
        sheet->result->morePlates.push_back(more);
    }
    dialog->setVisible(true);
    ASSERT_EQ(dialog->componentList()->items.size(), 3u);
    EXPECT_EQ(textOf(cell(0, "构件编号")->window), "YB1");
    dialog->componentList()->clearSelection(false);
    dialog->componentList()->items[2]->select();
    dialog->showComponentRecord(true);
    EXPECT_EQ(dialog->selectedComponentRecord, 2);
    EXPECT_EQ(textOf(cell(0, "构件编号")->window), "YB1b");
}

TEST_F(ParmtabDialog, ButtonsKeepTheUpdatingFlagAndTogglesSwitchPages)
{
    addSheet("YB1");
    dialog->setVisible(true);
    for (bool before : {false, true}) {
        dialog->updating = before;
        CEGUI::WindowEventArgs args(dialog->button("mBtnHelp"));
        EXPECT_EQ(dialog->onPushButton(args), before);
        EXPECT_EQ(dialog->updating, before);
    }
    dialog->updating = false;
    ASSERT_FALSE(boxes.asked.empty());
    EXPECT_EQ(boxes.asked.back().caption, "提示");
    EXPECT_EQ(boxes.asked.back().text.substr(boxes.asked.back().text.size() - 6), "大小");

    // The export runs on the next frame, not inside the click.
    processor->clearDrawings();
    const size_t asked = boxes.asked.size();
    CEGUI::WindowEventArgs exportArgs(dialog->button("ButtonExportExel"));
    dialog->onPushButton(exportArgs);
    EXPECT_EQ(boxes.asked.size(), asked);
    nextFrame();
    ASSERT_EQ(boxes.asked.size(), asked + 1);
    EXPECT_EQ(boxes.asked.back().text, "没有检测到识别的图纸，请先识别。");

    // Page toggles: the chosen page alone is shown; deselecting changes nothing.
    dialog->pageToggle(2)->setProperty("Selected", "true");
    EXPECT_EQ(dialog->pageToggle(0)->getProperty("Selected"), "false") << "the toggles mirror the page";
    EXPECT_FALSE(dialog->page(0)->isVisible());
    EXPECT_TRUE(dialog->page(2)->isVisible());
    dialog->pageToggle(2)->setProperty("Selected", "false");
    EXPECT_TRUE(dialog->page(2)->isVisible());
    EXPECT_FALSE(dialog->updating);

    // The density field: rounded, enabled only while weights are applied.
    objects.steelDensity = 7849.6f;
    dialog->includeWeightToggle()->setProperty("Selected", "false");
    EXPECT_EQ(textOf(dialog->densityField()), "7850");
    EXPECT_TRUE(dialog->densityField()->isDisabled());
    dialog->includeWeightToggle()->setProperty("Selected", "true");
    EXPECT_FALSE(dialog->densityField()->isDisabled());

    // ESC with no cell in edit: handled, nothing changes.
    EXPECT_TRUE(dialog->keyPressed(key(SDL_SCANCODE_ESCAPE)));
    EXPECT_TRUE(dialog->keyPressed(key(SDL_SCANCODE_A)));
}

TEST_F(ParmtabDialog, RowMenusAndTheSnapshotRestore)
{
    DwgDraw_SingleSubPlate* sheet = addSheet("YB1");
    rebarInfo& bar = *sheet->result->rebars.front();
    EXPECT_EQ(GUI_ParmtabPhase::barRowMenuCaptions(bar),
              (std::vector<std::string>{"使用当前手动翻样", "开始手动翻样", "删除当前项"}));
    bar.snapshot = rowSnapshotBlob(bar);
    const auto captions = GUI_ParmtabPhase::barRowMenuCaptions(bar);
    ASSERT_EQ(captions.size(), 5u);
    EXPECT_TRUE(captions[3].empty()) << "separator";
    EXPECT_EQ(captions[4], "回复原始数据");

    // The snapshot gives the drawing's values back and stays with the row.
    dialog->setVisible(true);
    bar.count = 9;
    bar.unitLength = 7.0f;
    bar.mark = "changed";
    dialog->onBarRowMenuChoice(sheet->result->rebars.front(), false, 3);
    EXPECT_EQ(bar.count, 4);
    EXPECT_FLOAT_EQ(bar.unitLength, 2.5f);
    EXPECT_EQ(bar.mark, "1");
    EXPECT_FALSE(bar.snapshot.empty());
    // Cut short anywhere: nothing of the row changes.
    const std::string whole = bar.snapshot;
    for (size_t cut : {size_t(0), size_t(1), size_t(2), whole.size() / 2, whole.size() - 1}) {
        bar.snapshot = whole.substr(0, cut);
        bar.count = 9;
        bar.unitLength = 7.0f;
        EXPECT_FALSE(dialog->restoreRowFromSnapshot(bar)) << cut;
        EXPECT_EQ(bar.count, 9) << cut;
        EXPECT_FLOAT_EQ(bar.unitLength, 7.0f) << cut;
        EXPECT_EQ(lastMessage(), "数据读取失败，已取消操作");
    }

    // Deleting without a selected row says so; with one, the row goes.
    dialog->table(2).selectedRow = -1;
    EXPECT_FALSE(dialog->deleteSelectedRow(1));
    EXPECT_EQ(lastMessage(), "没有选中的行，取消删除");
    dialog->table(3).selectedRow = 0;
    dialog->onBarRowMenuChoice(sheet->result->trusses.front(), true, 0);
    EXPECT_TRUE(sheet->result->trusses.empty());
    EXPECT_EQ(dialog->table(3).selectedRow, -1);
}

TEST_F(ParmtabDialog, DeletionsByNumber)
{
    struct Case {
        std::vector<std::string> more;  // numbers of the further records; the own record is "YB1"
        bool all;
        int32_t removed;
        std::string ownAfter;
        size_t moreAfter;
    };
    const Case cases[] = {
        {{"YB1", "YB1"}, false, 2, "YB1", 0},  // the further ones go, the own record stays alone
        {{"YB2", "YB3"}, false, 1, "YB2", 1},  // the own record is replaced by the first other
        {{}, false, 0, "YB1", 0},              // never the only record
        {{"YB1"}, true, 2, "YB1", 0},          // all sheets: the second sheet's record too
    };
    for (const Case& c : cases) {
        for (DwgDraw_SingleSubPlate* s : processor->sheets)
            delete s;
        processor->sheets.clear();
        DwgDraw_SingleSubPlate* sheet = addSheet("YB1");
        for (const std::string& n : c.more) {
            auto p = makePlateInfo();
            p->number = n;
            sheet->result->morePlates.push_back(p);
        }
        DwgDraw_SingleSubPlate* other = addSheet("YB7");
        auto p = makePlateInfo();
        p->number = "YB1";
        other->result->morePlates.push_back(p);
        dialog->setVisible(true);
        dialog->selectedComponentRecord = 0;
        EXPECT_EQ(dialog->deleteComponentsByNumber(c.all), c.removed) << c.removed;
        EXPECT_EQ(sheet->result->plate->number, c.ownAfter);
        EXPECT_EQ(sheet->result->morePlates.size(), c.moreAfter);
        EXPECT_EQ(other->result->morePlates.empty(), c.all);
        if (c.removed == 0)
            EXPECT_EQ(lastMessage(), "没有删除构件，请确保列表里有可以删除的构件 ");
        else
            EXPECT_EQ(lastMessage(), "共删除 " + std::to_string(c.removed) + " 个" + (c.all ? "相同编号的构件" : "构件"));
    }
    dialog->selectedComponentRecord = -1;
    EXPECT_EQ(dialog->deleteComponentsByNumber(false), 0);
    EXPECT_EQ(lastMessage(), "选择错误，请刷新后重试...");

    // Embedded parts of the selected row's number go from every sheet.
    DwgDraw_SingleSubPlate* first = processor->sheets[0];
    DwgDraw_SingleSubPlate* second = processor->sheets[1];
    auto embed = [](const std::string& name, int32_t count) {
        auto e = std::make_shared<embedInfo>();
        e->name = name;
        e->count = count;
        return e;
    };
    first->result->embeds1 = {embed("XH1", 2)};
    first->result->embeds3 = {embed("MJ1", 0)};
    second->result->embeds2 = {embed("MJ1", 3), embed("XH1", 1)};
    dialog->setVisible(true);
    // The count 0 of the second row is drawn red.
    EXPECT_TRUE(isRed(cell(4, "数量", 1)->window));
    EXPECT_FALSE(isRed(cell(4, "数量", 0)->window));
    dialog->table(4).selectedRow = 1;
    EXPECT_EQ(dialog->deleteEmbedsByNumber(), 2);
    EXPECT_EQ(lastMessage(), "共删除 2 个相同编号的埋件");
    EXPECT_TRUE(first->result->embeds3.empty());
    ASSERT_EQ(second->result->embeds2.size(), 1u);
    EXPECT_EQ(second->result->embeds2[0]->name, "XH1");
    dialog->table(4).selectedRow = 5;
    EXPECT_EQ(dialog->deleteEmbedsByNumber(), 0);
    EXPECT_EQ(lastMessage(), "没有可删除的预埋件，请确保列表里有可以删除的预埋件 ");
}

TEST_F(ParmtabDialog, KeywordLinksShowTheHeadingsAndFeedTheSearch)
{
    DwgDraw_SingleSubPlate* a = addSheet("YB1");
    DwgDraw_SingleSubPlate* b = addSheet("YB2");
    a->result->headerLinks1 = {{"尺寸", CK_LENGTH | CK_WIDTH}, {"重量", CK_WEIGHT}};
    b->result->headerLinks1 = {{"重量", CK_TOTAL}};
    a->result->rebars.front()->keywords = {{"类型", CK_TYPE}};
    a->result->trusses.front()->keywords = {{"类型", CK_TYPE}};
    // The user's saved links: category 3 found nothing, so its links are listed.
    processor->keywordLists.resize(5);
    processor->keywordLists[3] = std::make_unique<std::vector<RowKeyword>>(std::vector<RowKeyword>{{"线盒", CK_CABLE_BOX}});
    dialog->setVisible(true);
    dialog->pageToggle(1)->setProperty("Selected", "true");
    ASSERT_TRUE(dialog->page(1)->isVisible());

    auto shown = [this](int k) {
        std::vector<std::pair<std::string, std::string>> rows;
        for (const auto& [edit, combo] : dialog->keywordRows(k))
            if (edit->isVisible())
                rows.emplace_back(textOf(edit), textOf(combo));
        return rows;
    };
    using Rows = std::vector<std::pair<std::string, std::string>>;
    const Rows unused(5, {"未使用", "忽略"});
    Rows expected0 = {{"尺寸", "长*宽*(高+现浇)"}, {"重量", "总重"}};
    expected0.insert(expected0.end(), unused.begin(), unused.end());
    EXPECT_EQ(shown(0), expected0) << "one row per text, flags of all sheets";
    EXPECT_EQ(shown(1).front(), (std::pair<std::string, std::string>{"类型", "类型"}));
    EXPECT_EQ(shown(2).front(), (std::pair<std::string, std::string>{"类型", "规格(如A75)"}));
    EXPECT_EQ(shown(3).front(), (std::pair<std::string, std::string>{"线盒", "线盒"}));
    EXPECT_EQ(shown(4), unused);
    const auto& rows0 = dialog->keywordRows(0);
    // Colour rectangles read back in capitals: "tl:FF000000 tr:...".
    EXPECT_NE(std::string(rows0[0].second->getProperty("NormalEditTextColour").c_str()).find("FF000000"), std::string::npos);
    EXPECT_NE(std::string(rows0[2].second->getProperty("NormalEditTextColour").c_str()).find("FFED0E0E"), std::string::npos);
    // Every fourth row leaves an extra gap of 15 px.
    const float step = rows0[0].first->getPixelSize().d_height + 5;
    const float y0 = rows0[0].first->getYPosition().d_offset;
    EXPECT_FLOAT_EQ(rows0[3].first->getYPosition().d_offset, y0 + 3 * step);
    EXPECT_FLOAT_EQ(rows0[4].first->getYPosition().d_offset, y0 + 4 * step + 15);

    // An unused row given a text and "备注" becomes a link; the search gets every link as a rule.
    rows0[2].first->setText(CEGUI::String(reinterpret_cast<const CEGUI::utf8*>("说明")));
    auto* combo = static_cast<CEGUI::Combobox*>(rows0[2].second);
    combo->clearAllSelections();
    combo->setItemSelectState(size_t(17), true);
    SearchParams params = dialog->collectKeywordLinks();
    ASSERT_EQ(processor->keywordLists.size(), 5u);
    const std::vector<RowKeyword>& links0 = *processor->keywordLists[0];
    ASSERT_EQ(links0.size(), 3u);
    EXPECT_EQ(links0[2].text, "说明");
    EXPECT_EQ(links0[2].kindFlags, CK_REMARK);
    EXPECT_EQ(links0[0].kindFlags, CK_SIZE);
    bool remarkRule = false;
    for (const auto& rule : params.keywordRules)
        remarkRule |= rule.word == "说明" && rule.kindFlags == (CK_REMARK | CK_COMPONENT_TABLE);
    EXPECT_TRUE(remarkRule);

    // Fewer headings later: the rows past them are hidden and add nothing.
    a->result->headerLinks1.clear();
    b->result->headerLinks1.clear();
    processor->keywordLists.clear();
    dialog->refresh();
    EXPECT_EQ(shown(0), unused);
    EXPECT_GE(rows0.size(), 7u);
    EXPECT_FALSE(rows0[6].first->isVisible());
    params = dialog->collectKeywordLinks();
    EXPECT_TRUE(processor->keywordLists[0]->empty());

    // research2 hands the rules to the layer settings' search start, which checks the layers.
    CEGUI::WindowEventArgs args(dialog->button("research2"));
    dialog->onPushButton(args);
    EXPECT_FALSE(dialog->updating);
}

// The layout file against CEGUI's layout schema (xmllint), and an xml.etree check of every name,
// parent and caption the dialog needs.
TEST(ParmtabLayout, WellFormedWithEveryNamedWindowInPlace)
{
    const std::string layout = std::string(KVTA_SOURCE_DIR) + "/resource/CEGUIdatafiles/layouts/parmtabphase.layout";
    std::string out;
    EXPECT_EQ(testsupport::runProgram(
                  {"xmllint", "--noout", "--schema", "/usr/share/cegui-0.8.7/xml_schemas/GUILayout.xsd", layout}, &out),
              0)
        << out;
    std::string faults;
    EXPECT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                       std::string(KVTA_SOURCE_DIR) + "/tests/dialogs/parmtab/check_parmtab_layout.py", layout},
                                      &faults),
              0)
        << faults;
}

TEST(ParmtabCaptions, LibraryCountsInThousands)
{
    EXPECT_EQ(GUI_ParmtabPhase::matchCaptionText(0), "智能匹配公式 ( 0 )");
    EXPECT_EQ(GUI_ParmtabPhase::matchCaptionText(1000), "智能匹配公式 ( 1000 )");
    EXPECT_EQ(GUI_ParmtabPhase::matchCaptionText(1999), "智能匹配公式 ( 1k+ )");
    EXPECT_EQ(GUI_ParmtabPhase::matchCaptionText(25000), "智能匹配公式 ( 25k+ )");
}

// Saving formulas against the loopback session stub: the question, message 33, and the own
// store taking the formulas only once the server has them.
class ParmtabFormulaSave : public ParmtabDialog {
protected:
    static constexpr const char* kPass = "Shared-pass-phrase-of-33-chars!!x";
    void SetUp() override
    {
        ParmtabDialog::SetUp();
        globalSettings["SessionPassPhrase"] = kPass;
        setCurrentUserName("tester");
        sessionLimits().readMs = 3000;
        sessionLimits().connectMs = 3000;
        savedAddress = connectionAddress;
        savedPort = connectionPort;
        for (int i = 0; i < kFormulaStoreCount; ++i)
            formulaStore(i).clear();
        // 25 formulas: diameters 6..30 of one shape; older versions of 20 in the own store.
        DwgDraw_SingleSubPlate* sheet = addSheet("YB1");
        for (int32_t d = 6; d <= 30; ++d) {
            auto row = std::make_shared<rebarInfo>();
            row->radius = float(d) * 0.0005f;
            row->rebuild = std::make_shared<rebarRebuildInfo>();
            row->rebuild->diameterMm = d;
            row->rebuild->shapeCodes = {110, 220};
            row->rebuild->segments = {{1000, 100}, {200, 100}};
            sheet->result->rebars.push_back(row);
            if (d > 10) {
                // An older version of the formula: the save updates it.
                rebarRebuildInfo older = *row->rebuild;
                older.additionalLength = 40;
                formulaStore(0)[formulaKey(*row->rebuild, row->radius)] = makeStoredFormula(formulaBlob(older));
            }
        }
    }
    void TearDown() override
    {
        connectionAddress = savedAddress;
        connectionPort = savedPort;
        sessionLimits() = SessionLimits{};
        globalSettings.erase("SessionPassPhrase");
        resetAccountRecord();
        for (int i = 0; i < kFormulaStoreCount; ++i)
            formulaStore(i).clear();
        ParmtabDialog::TearDown();
    }
    // One save against a stub started with the arguments; the requests it recorded.
    bool saveAgainst(std::vector<std::string> args, std::vector<std::string>& records)
    {
        args.insert(args.end(), {"--connections", "1"});
        onlinetest::StubProcess server("session_stub.py", args, {{"STUB_PASS", kPass}});
        EXPECT_TRUE(server.started());
        connectionAddress = "127.0.0.1";
        connectionPort = server.port();
        boxes.answers = {os::MessageBoxAnswer::Yes};
        const bool saved = dialog->saveFormulas();
        records = server.records();
        return saved;
    }
    std::string savedAddress, savedPort;
};

TEST_F(ParmtabFormulaSave, AFailedUploadIsOfferedAgainAndARetryUploads)
{
    EXPECT_EQ(GUI_ParmtabPhase::saveCaptionText(), "保存公式 ( 5 | 20 )");
    const size_t ownBefore = formulaStore(0).size();

    // Refused: nothing joins the own store, the error is printed, the counts stay.
    std::vector<std::string> records;
    EXPECT_FALSE(saveAgainst({"--reply-id", "0x8021"}, records));
    EXPECT_EQ(boxes.asked.back().text, "将公式保存至云端（新增 5 ，更新 20 ），是否继续？");
    EXPECT_EQ(boxes.asked.back().caption, "问题");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(onlinetest::recordNumber(records[0], "id"), 33);
    EXPECT_EQ(formulaStore(0).size(), ownBefore);
    EXPECT_EQ(lastMessage(), "无法连接服务器，更新失败 ");
    EXPECT_EQ(GUI_ParmtabPhase::saveCaptionText(), "保存公式 ( 5 | 20 )");

    // Silence: the same.
    EXPECT_FALSE(saveAgainst({"--fault", "silence"}, records));
    EXPECT_EQ(formulaStore(0).size(), ownBefore);

    // The retry uploads all 25; the body is the user header and the store blob of them.
    int32_t added = 0;
    const FormulaStore collected = collectNewFormulas(processor->sheets, added);
    EXPECT_TRUE(saveAgainst({}, records));
    ASSERT_EQ(records.size(), 1u);
    ArchiveWriter body;
    writeUserHeader(body);
    body.writeString(storeToBlob(collected));
    EXPECT_EQ(onlinetest::recordField(records[0], "body"), onlinetest::plainHex(body.bytes()));
    EXPECT_EQ(formulaStore(0).size(), ownBefore + 5);
    EXPECT_EQ(lastMessage(), "新增了 5 个公式，更新了 20 个已有公式 ");
    // Everything is in the own store now, unchanged.
    EXPECT_EQ(textOf(dialog->button("mSaveFormula")), "保存公式 ( 0 | 0 )");
    EXPECT_EQ(textOf(dialog->button("mAutoMatchFormula")), "智能匹配公式 ( 25 )");
}

TEST_F(ParmtabFormulaSave, NoAnswerYesOrNothingToSaveSendsNothing)
{
    boxes.answers = {os::MessageBoxAnswer::No};
    connectionAddress = "127.0.0.1";
    connectionPort = "1";
    EXPECT_FALSE(dialog->saveFormulas());
    EXPECT_EQ(formulaStore(0).size(), 20u);
    processor->sheets.front()->result->rebars.clear();
    const size_t asked = boxes.asked.size();
    EXPECT_FALSE(dialog->saveFormulas());
    EXPECT_EQ(boxes.asked.size(), asked);
    EXPECT_EQ(lastMessage(), "新增了 0 个公式，更新了 0 个已有公式 ");
}

}  // namespace
}  // namespace zel
