// The Varkon parsing dialog in the running program under a virtual X server, after a parse of the
// three slab detail sheets drawn by python3-ezdxf, started by the layer setting panel's parse
// button: the dialog opens with the sheets, a chosen
// sheet is framed in the view, a bar count edited there carries its lengths and weights, the grade
// column shows the grade symbol, a row menu opened by a right click deletes a bar row by a click,
// page 2 links a heading to "备注" chosen from its list and searches again with it, page 3 groups
// the bars into types with their sketches, a multiplier typed there gives the new length and is
// applied to the bars, and "生成模型" generates after its question. Every step is done by the
// pointer and the keys in the dialog's own window. Screenshots parmtab_page*.png lie in the
// working folder. Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>
#include <SDL2/SDL.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "../../app/gui/LayerPanelWindow.h"
#include "../../app/gui/ScreenPicture.h"
#include "../DetailSheetsListing.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_LayerSetting.h"
#include "dialogs/GUI_ParmtabPhase.h"
#include "dxf/DXF_IO.h"
#include "floor/FloorLayer.h"
#include "foundation/RebarGrades.h"
#include "model/ObjectManager.h"
#include "os/MessageBox.h"
#include "recognition/StrReferenceGraph.h"
#include "render/RenderPackage.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/TabPhaseResoult.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_PopupMenu.h"
#include "ui/TabSystem.h"
#include "ui/TreeRowWindows.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace zel {
namespace {

using namespace detailsheets;

class ParsingDialogWindow : public apptest::LayerPanelWindowTest {
protected:
    ParsingDialogWindow() : apptest::LayerPanelWindowTest(3) {}
    ParmTabSearchProssor* processor()
    {
        auto& floors = ObjectManager::getSingleton().building(0).floors;
        auto* floor = floors.empty() ? nullptr : dynamic_cast<FloorLayer*>(floors.front().get());
        return floor ? floor->slabDrawingProcessor.get() : nullptr;
    }
    std::shared_ptr<Tab_ItemBase> cellOf(GUI_ParmtabPhase& dialog, int table, const std::string& header, size_t row)
    {
        TabSystem& t = dialog.table(table);
        int32_t column = -1;
        for (const auto& h : t.headers())
            if (std::string(h->window->getText().c_str()) == header)
                column = h->column;
        if (column < 0 || row >= t.rows().size())
            return nullptr;
        for (const auto& c : t.rows()[row].cells)
            if (c->column == column)
                return c;
        return nullptr;
    }

    // The pointer over the middle of a GUI window of the dialog's own X window, then a click of
    // the given button.
    void clickIn(const CEGUI::Window* target, const char* button = "1")
    {
        ASSERT_NE(target, nullptr);
        const std::map<std::string, int> g = geometryOf(dialogX);
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + int(r.left() + r.getWidth() / 2)),
                          std::to_string(g.at("Y") + int(r.top() + r.getHeight() / 2))});
        frames(3);
        apptest::xdotool({"click", button});
        frames(5);
    }
    // As clickIn with the left button, pressed and released on separate frames.
    void pressIn(const CEGUI::Window* target)
    {
        ASSERT_NE(target, nullptr);
        const std::map<std::string, int> g = geometryOf(dialogX);
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + int(r.left() + r.getWidth() / 2)),
                          std::to_string(g.at("Y") + int(r.top() + r.getHeight() / 2))});
        frames(3);
        apptest::xdotool({"mousedown", "1"});
        frames(3);
        apptest::xdotool({"mouseup", "1"});
        frames(5);
    }
    // A list row clicked once it has its row windows.
    void clickRow(TreeView_Item* item)
    {
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(framesUntil([&] { return item->rowWindows && item->rowWindows->frame; }, 10000));
        clickIn(item->rowWindows->frame);
    }
    // A box clicked, its text taken away by the keys and the new text typed, then the finishing
    // key (none for "").
    void typeInto(CEGUI::Window* box, const std::string& text, const char* finish)
    {
        ASSERT_NE(box, nullptr);
        clickIn(box);
        ASSERT_TRUE(framesUntil([&] { return box->isActive(); }, 5000));
        apptest::xdotool({"key", "End"});
        frames(2);
        for (size_t i = std::string(box->getText().c_str()).size(); i > 0; --i) {
            apptest::xdotool({"key", "BackSpace"});
            frames(1);
        }
        ASSERT_TRUE(framesUntil([&] { return box->getText().empty(); }, 5000));
        apptest::xdotool({"type", "--delay", "40", "--", text});
        ASSERT_TRUE(framesUntil([&] { return std::string(box->getText().c_str()) == text; }, 5000))
            << box->getText().c_str();
        if (*finish)
            apptest::xdotool({"key", finish});
        frames(5);
    }
    // A list's item chosen by two clicks: the list's button, then the item's row in the drop
    // list, scrolled to it by the list's down arrow when it lies below the shown rows.
    void chooseListItem(CEGUI::Combobox& list, size_t index)
    {
        pressIn(list.getPushButton());
        CEGUI::ComboDropList* drop = list.getDropList();
        ASSERT_TRUE(framesUntil([&] { return drop->isEffectiveVisible(); }, 10000)) << "the list did not open";
        ASSERT_LT(index, drop->getItemCount());
        float above = 0;
        for (size_t i = 0; i < index; ++i)
            above += drop->getListboxItemFromIndex(i)->getPixelSize().d_height;
        const float own = drop->getListboxItemFromIndex(index)->getPixelSize().d_height;
        const auto shownTop = [&] { return above - drop->getVertScrollbar()->getScrollPosition(); };
        const CEGUI::Rectf area = drop->getListRenderArea();
        const CEGUI::Rectf outer = drop->getUnclippedOuterRect().get();
        const std::map<std::string, int> g = geometryOf(dialogX);
        const int x = g.at("X") + int(outer.left() + area.left() + area.getWidth() / 2);
        const int top = g.at("Y") + int(outer.top() + area.top());
        for (int steps = 0; shownTop() + own > area.getHeight() && steps < 40; ++steps)
            pressIn(drop->getVertScrollbar()->getIncreaseButton());
        ASSERT_LE(shownTop() + own, area.getHeight());
        apptest::shoot("parmtab_droplist.png");
        apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(top + int(shownTop() + own / 2))});
        frames(3);
        apptest::xdotool({"mousedown", "1"});
        frames(3);
        apptest::xdotool({"mouseup", "1"});
        frames(5);
    }

    std::string dialogX;
};

TEST_F(ParsingDialogWindow, EditsDeletesLinksAndGeneratesOnTheParsedSheets)
{
    frames(5);
    const std::string dxf = (start.path() / "sheets.dxf").string();
    const std::string json = (start.path() / "sheets.json").string();
    const Drawn fixture = drawDetailSheets(dxf, json);
    ASSERT_TRUE(fixture.written) << fixture.listing;
    ObjectManager& objects = ObjectManager::getSingleton();
    ASSERT_TRUE(objects.currentBuilding().addFloor(1));
    frames(10);
    StrReferenceGraph& drawing = *objects.currentReferenceGraph;
    files.answers = {std::vector<std::string>{dxf}};
    ASSERT_TRUE(system->importReferenceDrawing(false, drawing, nullptr)) << consoleText();
    DXF_IO scratchReader;
    StrReferenceGraph scratch;
    ASSERT_TRUE(scratchReader.importDrawing(false, scratch, &dxf));
    // The layers and head ranges set in code (the layer setting panel's window test picks them).
    assignDetailSheetLayers(drawing, fixture.ranges, scratchReader.pointSum[0], scratchReader.pointSum[1]);

    // The parse button of the layer setting panel's detail-drawing method, clicked in phase 0.
    main->switchPhase(0);
    ASSERT_TRUE(framesUntil([&] { return layers->isVisible(); }, 20000));
    click(layers->findWindow("ModelType_2"));
    ASSERT_TRUE(framesUntil([&] { return layers->selectedMethod() == 2; }, 20000));
    click(layers->findWindow("ButtonPhaseDwg"));
    ASSERT_TRUE(framesUntil([&] { return processor() && !processor()->isSearching() && consoleHas("共解析出"); }))
        << consoleText();
    ParmTabSearchProssor* run = processor();
    frames(10);
    ASSERT_EQ(run->sheets.size(), 3u) << consoleText();

    // The end of the run shows the dialog on page 1 with the three sheets.
    GUI_ParmtabPhase* dialog = GUI_Main::getSingleton().parmtabPhase.get();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->rootWindow(), nullptr);
    if (!dialog->visible)
        dialog->setVisible(true);
    frames(20);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(dialog->sheetList()->items.size(), 3u);
    EXPECT_EQ(dialog->sheetList()->items[0]->text, run->sheets[0]->result->plate->number);

    // The second sheet, given two bar rows as its rebar table would list them (this drawing's
    // tables carry no bar rows), is chosen: its tables are shown and the view frames it.
    const size_t chosen = 1;
    for (int i = 0; i < 2; ++i) {
        auto row = std::make_shared<rebarInfo>();
        row->mark = std::to_string(i + 1);
        row->grade = 2;
        row->count = 4;
        row->radius = 0.005f;
        row->unitLength = 2.5f;
        row->unitWeight = 1.541f;
        row->totalLength = 10.0f;
        row->totalWeight = 6.164f;
        run->sheets[chosen]->result->rebars.push_back(row);
    }
    auto truss = std::make_shared<rebarInfo>();
    truss->kind = 3;
    truss->mark = "T1";
    truss->name = "A80";
    truss->count = 2;
    truss->radius = 0.004f;
    truss->unitLength = 2.8f;
    run->sheets[chosen]->result->trusses.push_back(truss);
    dialog->rebuildSheetList();
    RenderPackage* package = GUI_Main::getSingleton().currentPackage();
    ASSERT_NE(package, nullptr);
    dialogX = xWindow(GUI_ParmtabPhase::kTitle);
    ASSERT_FALSE(dialogX.empty());
    ASSERT_NO_FATAL_FAILURE(clickRow(dialog->sheetList()->items[chosen].get()));
    ASSERT_TRUE(framesUntil([&] { return dialog->selectedSheet() == run->sheets[chosen]; }, 10000));
    frames(20);
    EXPECT_EQ(std::string(cellOf(*dialog, 0, "构件编号", 0)->window->getText().c_str()),
              run->sheets[chosen]->result->plate->number);

    // "数量" of the first bar: lengths and weights follow on the next frame.
    ASSERT_FALSE(run->sheets[chosen]->result->rebars.empty());
    rebarInfo& bar = *run->sheets[chosen]->result->rebars.front();
    auto count = cellOf(*dialog, 2, "数量", 0);
    ASSERT_NE(count, nullptr);
    // Esc while editing ends the edit and keeps the typed count.
    ASSERT_NO_FATAL_FAILURE(typeInto(count->window, "7", "Escape"));
    ASSERT_TRUE(framesUntil([&] { return bar.count == 7; }, 5000)) << bar.count;
    frames(5);
    EXPECT_NEAR(bar.totalLength, 7 * bar.unitLength, 1e-4);
    EXPECT_NEAR(bar.totalWeight, 7 * bar.unitWeight, 1e-3);
    EXPECT_EQ(std::string(cellOf(*dialog, 2, "总长(mm)", 0)->window->getText().c_str()),
              std::to_string(std::llround(double(bar.totalLength) * 1000)));
    frames(10);

    // A truss row's new length redraws its two sketches (the bar and its web) at that length.
    auto trussLength = cellOf(*dialog, 3, "单长(mm)", 0);
    ASSERT_NE(trussLength, nullptr);
    ASSERT_NO_FATAL_FAILURE(typeInto(trussLength->window, "3000", "Return"));
    ASSERT_TRUE(framesUntil([&] { return truss->unitLength == 3.0f; }, 5000)) << truss->unitLength;
    EXPECT_FALSE(truss->sketchPng.empty());
    EXPECT_FALSE(truss->sketch2Png.empty());
    EXPECT_GT(truss->sketchWidth, 0.0f);
    EXPECT_EQ(truss->sketchPng.substr(1, 3), "PNG");
    frames(10);
    apptest::shoot("parmtab_page1.png");

    // The grade column shows the grade's symbol in a glyph the dialog's font has (the private
    // character of grade 2, not the drawing font's control character).
    auto grade = cellOf(*dialog, 2, "强度", 0);
    ASSERT_NE(grade, nullptr);
    EXPECT_EQ(std::string(grade->window->getText().c_str()), rebarGradeSymbolScene(2));

    // The row menu of the last bar row, opened by a right click on the row, deletes it by a
    // click on its entry.
    const size_t barsBefore = run->sheets[chosen]->result->rebars.size();
    auto last = cellOf(*dialog, 2, "编号", barsBefore - 1);
    ASSERT_NE(last, nullptr);
    clickIn(last->window, "1");
    ASSERT_TRUE(framesUntil([&] { return dialog->table(2).selectedRow == int32_t(barsBefore - 1); }, 5000));
    clickIn(last->window, "3");
    GUI_PopupMenu* menu = GUI_PopupMenu::instance();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(framesUntil([&] { return menu->isOpen(); }, 5000));
    apptest::shoot("parmtab_rowmenu.png");
    const CEGUI::Window* entry = nullptr;
    for (const auto& [icon, button] : menu->rows())
        if (button->isVisible() && std::string(button->getText().c_str()) == "删除当前项")
            entry = button;
    ASSERT_NE(entry, nullptr);
    clickIn(entry, "1");
    ASSERT_TRUE(framesUntil([&] { return run->sheets[chosen]->result->rebars.size() == barsBefore - 1; }, 5000))
        << consoleText();

    // Page 2: a heading linked to "备注", then the search again with the link.
    clickIn(dialog->pageToggle(1));
    ASSERT_TRUE(framesUntil([&] { return dialog->page(1)->isVisible(); }, 5000));
    frames(10);
    const auto& rows = dialog->keywordRows(0);
    ASSERT_FALSE(rows.empty());
    auto* combo = static_cast<CEGUI::Combobox*>(rows.front().second);
    const std::string heading = rows.front().first->getText().c_str();
    const std::string remark = combo->getListboxItemFromIndex(17)->getText().c_str();
    EXPECT_EQ(remark, "备注");
    ASSERT_NO_FATAL_FAILURE(chooseListItem(*combo, 17));
    ASSERT_TRUE(framesUntil([&] { return std::string(combo->getText().c_str()) == remark; }, 5000))
        << combo->getText().c_str();
    frames(10);
    apptest::shoot("parmtab_page2.png");
    clickIn(dialog->button("research2"));
    ASSERT_TRUE(framesUntil([&] { return !run->isSearching(); })) << consoleText();
    frames(10);
    EXPECT_EQ(consoleCount("共解析出 3 个图纸"), 2u) << consoleText();
    ASSERT_GE(run->keywordLists.size(), 1u);
    bool linked = false;
    for (const RowKeyword& link : *run->keywordLists[0])
        linked |= link.text == heading && link.kindFlags == 0x8000;
    EXPECT_TRUE(linked) << heading;

    // Page 3 opens in place of the others, with the bars of two shapes as two types, each with
    // its sketch (drawn by python3-pil). The rows are given to the sheets here: the drawn sheets'
    // tables carry no bar rows with shapes.
    if (!dialog->visible)
        dialog->setVisible(true);
    testsupport::TempDir pictures;
    const std::string png = (pictures.path() / "bar.png").string();
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c",
                                       "from PIL import Image, ImageDraw\n"
                                       "i = Image.new('RGB', (240, 60), 'white')\n"
                                       "d = ImageDraw.Draw(i)\n"
                                       "d.line([(10, 10), (10, 45), (230, 45), (230, 10)], fill='black', width=3)\n"
                                       "i.save('" + png + "')\n"}),
              0);
    std::vector<std::shared_ptr<rebarInfo>> typed;
    for (DwgDraw_SingleSubPlate* sheet : run->sheets)
        for (int k = 0; k < 2; ++k) {
            auto row = std::make_shared<rebarInfo>();
            row->mark = std::string(k == 0 ? "U" : "L") + std::to_string(typed.size() + 1);
            row->count = 3;
            row->radius = row->savedRadius = 0.005f;
            row->unitLength = row->savedLength = 2.6f;
            row->unitWeight = row->savedUnitWeight = 1.6f;
            row->serial = int32_t(typed.size() + 100);
            row->sketchPng = testsupport::readFileBytes(png);
            row->rebuild = std::make_shared<rebarRebuildInfo>();
            row->rebuild->kind = k == 0 ? 4 : 2;
            row->rebuild->diameterMm = 10;
            row->rebuild->segments = k == 0 ? std::vector<rebarRebuildInfo::Segment>{{150, 100}, {2300, 100}, {150, 100}}
                                            : std::vector<rebarRebuildInfo::Segment>{{2600, 100}};
            row->rebuild->shapeCodes = k == 0 ? std::vector<int32_t>{90, 90} : std::vector<int32_t>{0};
            sheet->result->rebars.push_back(row);
            typed.push_back(row);
        }
    dialogX = xWindow(GUI_ParmtabPhase::kTitle);
    ASSERT_FALSE(dialogX.empty());
    clickIn(dialog->pageToggle(2));
    ASSERT_TRUE(framesUntil([&] { return dialog->page(2)->isVisible(); }, 5000));
    frames(10);
    EXPECT_FALSE(dialog->page(0)->isVisible());
    ASSERT_GE(dialog->barTypes().size(), 2u);
    int32_t hooked = -1;
    for (size_t t = 0; t < dialog->barTypes().size(); ++t)
        if (dialog->barTypes()[t].front().row == typed[0])
            hooked = int32_t(t);
    ASSERT_GE(hooked, 0);
    EXPECT_EQ(dialog->barTypes()[size_t(hooked)].size(), 3u);
    EXPECT_FALSE(dialog->barTypeList()->items[size_t(hooked)]->bigImage.empty());

    // The hooked type chosen, its middle multiplier edited to 1.10, applied to the lengths.
    ASSERT_NO_FATAL_FAILURE(clickRow(dialog->barTypeList()->items[size_t(hooked)].get()));
    ASSERT_TRUE(framesUntil([&] { return dialog->batchedFrame()->isVisible(); }, 5000));
    ASSERT_TRUE(dialog->formulaRow(1)[3]->isVisible());
    ASSERT_NO_FATAL_FAILURE(typeInto(dialog->formulaRow(1)[3], "1.10", ""));
    EXPECT_EQ(std::string(dialog->formulaResult(3)->getText().c_str()), std::to_string(150 + 2530 + 150));
    for (const auto& row : typed) {
        if (row->rebuild->segments.size() == 3)
            EXPECT_EQ(row->rebuild->segments[1].multiplierX100, 110);
    }
    // The lengths are included as the dialog opens.
    ASSERT_EQ(dialog->includeLengthToggle()->getProperty("Selected"), "true");
    clickIn(dialog->button("mApplyToRbdata_CurrentType"));
    ASSERT_TRUE(framesUntil([&] { return std::abs(typed[0]->unitLength - 2.83f) < 1e-4f; }, 5000))
        << typed[0]->unitLength;
    EXPECT_NEAR(typed[0]->unitLength, 2.83f, 1e-4);
    EXPECT_NEAR(typed[0]->totalLength, 3 * 2.83f, 1e-3);
    EXPECT_NEAR(typed[1]->unitLength, 2.6f, 1e-4) << "another type";
    frames(10);
    apptest::shoot("parmtab_page3.png");

    // "生成模型" asks first when models exist, and generates.
    boxes.answers = {os::MessageBoxAnswer::Yes, os::MessageBoxAnswer::Yes, os::MessageBoxAnswer::Ok};
    const auto models = [&] {
        size_t n = 0;
        for (const DwgDraw_SingleSubPlate* sheet : run->sheets)
            n += sheet->revModel ? 1 : 0;
        return n;
    };
    clickIn(dialog->button("mBtnCreateRevModel"));
    ASSERT_TRUE(framesUntil([&] { return models() == 3u; }, 20000)) << models() << consoleText();
    frames(10);
    EXPECT_FALSE(dialog->updating);
}

}  // namespace
}  // namespace zel
