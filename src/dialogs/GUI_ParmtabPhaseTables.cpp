// Page 1 of the parsing dialog: the component records of the chosen sheet and its component,
// rebar, truss and embedded-part tables as cells bound to the sheet's result, with the values
// that follow an edit.
#include "dialogs/GUI_ParmtabPhase.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/GraphicsSystem.h"
#include "dialogs/GUI_CustomRebar.h"
#include "dialogs/GUI_LayerSetting.h"
#include "dialogs/ParmtabSketchImages.h"
#include "dxf/SketchImageSet.h"
#include "foundation/RebarGrades.h"
#include "model/ObjectManager.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/SheetTableRows.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/TabSystem.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"
#include "ui/Widget_AutoScroll.h"

namespace zel {

namespace {

// Cells of the binder kinds the tables use: texts (UTF-8 fields or a getter and setter), whole
// numbers (optionally a float field shown scaled), and floats with a number of decimals.
std::shared_ptr<Tab_ItemBase> textCell(TabSystem& t, int32_t column, int32_t row, std::string* field)
{
    auto cell = t.addCell(column, row, kTabCellString);
    static_cast<Tab_ItemBindFunc_string&>(*cell).variable = field;
    return cell;
}

std::shared_ptr<Tab_ItemBase> textCell(TabSystem& t, int32_t column, int32_t row, std::function<std::string()> getter,
                                       std::function<void(const std::string&)> setter)
{
    auto cell = t.addCell(column, row, kTabCellString);
    auto& bound = static_cast<Tab_ItemBindFunc_string&>(*cell);
    bound.getter = std::move(getter);
    bound.setter = std::move(setter);
    cell->readOnly = !bound.setter;
    return cell;
}

std::shared_ptr<Tab_ItemBase> intCell(TabSystem& t, int32_t column, int32_t row, int32_t* field)
{
    auto cell = t.addCell(column, row, kTabCellInt);
    static_cast<Tab_ItemBindFunc_Int&>(*cell).variable = field;
    return cell;
}

std::shared_ptr<Tab_ItemBase> scaledCell(TabSystem& t, int32_t column, int32_t row, float* field, float scale)
{
    auto cell = t.addCell(column, row, kTabCellInt);
    auto& bound = static_cast<Tab_ItemBindFunc_Int&>(*cell);
    bound.floatVariable = field;
    bound.scale = scale;
    return cell;
}

std::shared_ptr<Tab_ItemBase> floatCell(TabSystem& t, int32_t column, int32_t row, float* field, int32_t decimals)
{
    auto cell = t.addCell(column, row, kTabCellDouble);
    auto& bound = static_cast<Tab_ItemBindFunc_Double&>(*cell);
    bound.floatVariable = field;
    bound.precision = decimals;
    return cell;
}

void addHeaders(TabSystem& t, std::initializer_list<std::pair<const char*, int32_t>> columns)
{
    for (const auto& [text, w] : columns)
        t.addHeader(utf8(text), w);
}

float windowHeight(CEGUI::Window* window)
{
    return window ? window->getPixelSize().d_height : 0.0f;
}

}  // namespace

void GUI_ParmtabPhase::rebuildPage1()
{
    if (!rootWindow())
        return;
    restoreUpdatingFlag scope(updating);
    DwgDraw_SingleSubPlate* sheet = selectedSheet();
    sketches_->releaseSlot(0);
    if (!sheet || !sheet->result) {
        listFrame_->setVisible(false);
        slidwindow_->setVisible(false);
        return;
    }
    listFrame_->setVisible(true);
    slidwindow_->setVisible(true);
    TabPhaseResoult& result = *sheet->result;
    if (!result.plate)
        result.plate = makePlateInfo();

    componentList_->clear();
    const size_t recordCount = 1 + result.morePlates.size();
    const size_t chosen =
        selectedComponentRecord >= 0 && size_t(selectedComponentRecord) < recordCount ? size_t(selectedComponentRecord) : 0;
    for (size_t i = 0; i < recordCount; ++i) {
        const PlateInfo* record = i == 0 ? result.plate.get() : result.morePlates[i - 1].get();
        TreeView_Item* row = componentList_->addItem();
        row->setText(record && !record->number.empty() ? record->number : "UnKnow");
        row->setTextColour("FF000000");
        row->boundFunctions[TreeView_Item::ItemSelected] = [this](TreeView_Item*) {
            if (!updating)
                showComponentRecord(true);
        };
        if (i == chosen)
            row->select();
    }
    componentList_->scrollToIndex(int(chosen));
    showComponentRecord(false);

    TabSystem& rebars = *tables_[2];
    rebars.clear();
    rebars.setTitle(utf8("钢筋表"));
    fillBarTable(rebars, result.rebars, false);
    TabSystem& trusses = *tables_[3];
    trusses.clear();
    trusses.setTitle(utf8("桁架筋表"));
    fillBarTable(trusses, result.trusses, true);

    TabSystem& embeds = *tables_[4];
    embeds.clear();
    embeds.setTitle(utf8("预埋表"));
    addHeaders(embeds, {{"编号", 80}, {"规格", 200}, {"数量", 60}, {"备注", 356}});
    int32_t counter = 0;
    addEmbedRows(embeds, result.embeds1, 3, counter);
    addEmbedRows(embeds, result.embeds2, 4, counter);
    addEmbedRows(embeds, result.embeds3, 5, counter);

    // The column: tables 0 and 1 right of the component records, the others below.
    const float W = multiPlateInfoFrame_->getPixelSize().d_width;
    float y = 0;
    for (int i = 0; i < 5; ++i) {
        TabSystem& t = *tables_[size_t(i)];
        t.markDirty();
        t.layout();
        if (CEGUI::Window* w = t.rootWindow()) {
            w->setPosition(CEGUI::UVector2(CEGUI::UDim(0, i < 2 ? W - 1 : 0), CEGUI::UDim(0, y)));
            const bool shown = !t.headers().empty() || !t.rows().empty();
            w->setVisible(shown);
            if (shown)
                y += windowHeight(w);
        }
        if (i == 1)
            multiPlateInfoFrame_->setHeight(CEGUI::UDim(0, y + 20));
        if (i == 4) {
            deleteAllLikeEmbed_->setYPosition(CEGUI::UDim(0, y - 20));
            y += 40;
            break;
        }
        y += i == 0 ? -1.0f : 40.0f;
    }
    slidwindow_->setHeight(CEGUI::UDim(0, y));
    page1Scroll_->layoutChildren();
    sketches_->copySlotPixels(0, true);
}

bool GUI_ParmtabPhase::redrawTrussSketches(rebarInfo& bar)
{
    // Without a view to draw in, the row keeps the pictures it has.
    SketchImageSet drawn;
    if (!renderRebarSketchPair(drawn, bar.unitLength))
        return false;
    float w = 0, h = 0, w2 = 0, h2 = 0;
    std::string straight = encodeCachedSketchPng(drawn, 1, w, h);
    std::string web = encodeCachedSketchPng(drawn, 2, w2, h2);
    if (straight.empty() || web.empty())
        return false;
    bar.sketchPng = std::move(straight);
    bar.sketchWidth = w;
    bar.sketchHeight = h;
    bar.sketch2Png = std::move(web);
    bar.sketch2Width = w2;
    bar.sketch2Height = h2;
    bar.sketchImage.reset();
    return true;
}

const SketchImageSet* GUI_ParmtabPhase::sketchRendererOf(const ParmTabSearchProssor* processor)
{
    return processor ? static_cast<const SketchImageSet*>(processor->sketchRenderer.get()) : nullptr;
}

void GUI_ParmtabPhase::showComponentRecord(bool relayout)
{
    DwgDraw_SingleSubPlate* sheet = selectedSheet();
    if (!rootWindow() || !sheet || !sheet->result || !sheet->result->plate)
        return;
    restoreUpdatingFlag scope(updating);
    TabPhaseResoult& result = *sheet->result;
    const std::vector<int> chosen = componentList_->getSelectedIndices();
    PlateInfo* record = result.plate.get();
    if (chosen.empty() || chosen.front() <= 0 || result.morePlates.empty()) {
        selectedComponentRecord = 0;
    } else {
        const size_t c = std::min(size_t(chosen.front()), result.morePlates.size());
        selectedComponentRecord = int32_t(c);
        if (result.morePlates[c - 1])
            record = result.morePlates[c - 1].get();
    }
    PlateInfo& p = *record;
    const float W = multiPlateInfoFrame_->getPixelSize().d_width;
    const int32_t lastWidth = kPageWidth - int32_t(W - 1) - 465;

    TabSystem& info = *tables_[0];
    info.clear();
    info.setTitle(utf8("构件信息表"));
    addHeaders(info, {{"构件编号", 120}, {"长*宽*高", 120}, {"砼等级", 75}, {"体积(m3)", 75}, {"重量(t)", 75}});
    info.addHeader(utf8("个/层"), lastWidth);
    auto number = textCell(info, 0, 0, &p.number);
    number->onChange = [this, &p] {
        for (const auto& item : sheetList_->items)
            if (item->userData == selectedSheetIndex)
                item->setText(p.number.empty() ? "Unknow" : p.number);
    };
    // Three numbers always land by position, also on a record that already has its sizes.
    auto size = textCell(
        info, 1, 0, [sheet, &p] { return sheet->sizeText(&p); },
        [&p](const std::string& text) { parseDimensionText(p, text, true); });
    size->onChange = [this, &p] { onComponentFieldEdited(nullptr, p); };
    if ((result.componentType == 0 && (p.thickness < 0.02f || p.thickness > 0.2f)) || p.thickness == 0 || p.length == 0 ||
        p.width == 0)
        markRed(size->window);
    auto grade = textCell(
        info, 2, 0, [&p] { return p.concreteGrade == 9 ? std::string("Unknow") : concreteGradeName(p.concreteGrade); },
        [&p](const std::string& text) { parseConcreteGrade(p, text); });
    grade->onChange = [this, &p] { onComponentFieldEdited(nullptr, p); };
    if (p.concreteGrade == 9)
        markRed(grade->window);
    auto numeric = [this, &p](std::shared_ptr<Tab_ItemBase> cell, const void* field, bool zero) {
        cell->onChange = [this, &p, field] { onComponentFieldEdited(field, p); };
        if (zero || isUnresolvedField(field))
            markRed(cell->window);
    };
    numeric(floatCell(info, 3, 0, &p.volume, 3), &p.volume, p.volume == 0);
    numeric(floatCell(info, 4, 0, &p.weight, 3), &p.weight, p.weight == 0);
    numeric(intCell(info, 5, 0, &p.countPerFloor), &p.countPerFloor, p.countPerFloor == 0);

    TabSystem& totals = *tables_[1];
    totals.clear();
    totals.showTitle = false;
    addHeaders(totals, {{"楼层编号", 120}, {"标高段", 120}, {"层数", 75}, {"总体积(m3)", 75}, {"总重量(t)", 75}});
    totals.addHeader(utf8("总数"), lastWidth);
    textCell(totals, 0, 0, &p.floorText);
    textCell(totals, 1, 0, &p.elevationText);
    numeric(intCell(totals, 2, 0, &p.floorCount), &p.floorCount, p.floorCount == 0);
    numeric(floatCell(totals, 3, 0, &p.totalVolume, 3), &p.totalVolume, p.totalVolume == 0);
    numeric(floatCell(totals, 4, 0, &p.totalWeight, 3), &p.totalWeight, p.totalWeight == 0);
    numeric(intCell(totals, 5, 0, &p.totalCount), &p.totalCount, p.totalCount == 0);
    auto remarkLabel = textCell(totals, 0, 1, [] { return std::string("备注"); }, nullptr);
    remarkLabel->readOnly = true;
    auto remark = textCell(totals, 1, 1, &p.remark);
    remark->columnSpan = 5;
    if (relayout) {
        info.markDirty();
        info.layout();
        totals.markDirty();
        totals.layout();
    }
}

void GUI_ParmtabPhase::fillBarTable(TabSystem& table, std::vector<std::shared_ptr<rebarInfo>>& rows, bool truss)
{
    addHeaders(table, {{"编号", 60}});
    if (truss)
        addHeaders(table, {{"规格", 99}, {"数量", 65}});
    else
        addHeaders(table, {{"数量", 33}, {"强度", 33}, {"直径", 33}, {"类型", 65}});
    addHeaders(table, {{"加工尺寸", kSketchColumnWidth}, {"单长(mm)", 60}, {"单重(kg)", 60}, {"总长(mm)", 60}, {"总重(kg)", 60}, {"备注", 82}});
    for (int32_t r = 0; r < int32_t(rows.size()); ++r) {
        if (!rows[size_t(r)])
            continue;
        rebarInfo& bar = *rows[size_t(r)];
        auto edited = [this, &bar](std::shared_ptr<Tab_ItemBase> cell, const void* field, bool red) {
            if (field)
                cell->onChange = [this, &bar, field] { onBarFieldEdited(field, bar); };
            if (red || (field && isUnresolvedField(field)))
                markRed(cell->window);
        };
        int32_t c = 0;
        edited(textCell(table, c++, r, &bar.mark), nullptr, false);
        if (truss) {
            edited(textCell(table, c++, r, &bar.name), &bar.name, bar.name.empty());
            edited(intCell(table, c++, r, &bar.count), &bar.count, bar.count == 0);
        } else {
            edited(intCell(table, c++, r, &bar.count), &bar.count, bar.count == 0);
            // The drawing font's grade symbol, shown with the dialog font's own glyph for it.
            edited(textCell(table, c++, r, [&bar] { return sceneGradeSymbols(rebarGradeSymbolCad(bar.grade)); }, nullptr),
                   nullptr, false);
            edited(scaledCell(table, c++, r, &bar.radius, 2000.0f), &bar.radius, bar.radius == 0);
            edited(textCell(table, c++, r, &bar.name), nullptr, false);
        }
        auto sketch = table.addCell(c++, r, kTabCellImage);
        if (sketch->window)
            if (auto image = sketches_->sketchImageOfBar(0, bar, sketchRendererOf(currentProcessor()))) {
                sketch->window->setProperty("Image", utf8(image->name));
                const float w = float(image->area.right - image->area.left), h = float(image->area.bottom - image->area.top);
                sketch->height = int32_t(1.25f * (h / w) * float(kSketchColumnWidth));
            }
        if (!truss && sketch->window) {
            // The manual-detailing mark in the sketch's corner; its other button opens the
            // custom-bar dialog.
            CEGUI::Window* mark = TabSystem::acquireExtraWindow("centre/stage_layer");
            mark->setSize(CEGUI::USize(CEGUI::UDim(0, 10), CEGUI::UDim(0, 10)));
            mark->setHorizontalAlignment(CEGUI::HA_RIGHT);
            mark->setPosition(CEGUI::UVector2(CEGUI::UDim(0, -3), CEGUI::UDim(0, 3)));
            mark->setTooltipText(utf8("手动钢筋翻样"));
            mark->setMousePassThroughEnabled(true);
            sketch->window->addChild(mark);
            sketch->extraWindows.push_back(mark);
            sketch->events[2] = [] {
                if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->customRebar)
                    main->customRebar->setVisible(true);
            };
        }
        edited(scaledCell(table, c++, r, &bar.unitLength, 1000.0f), &bar.unitLength, bar.unitLength == 0);
        edited(floatCell(table, c++, r, &bar.unitWeight, 3), &bar.unitWeight, bar.unitWeight == 0);
        edited(scaledCell(table, c++, r, &bar.totalLength, 1000.0f), &bar.totalLength, false);
        edited(floatCell(table, c++, r, &bar.totalWeight, 3), &bar.totalWeight, false);
        edited(textCell(table, c++, r, &bar.remark), nullptr, false);
        // Every cell of the row opens the row's menu.
        const std::shared_ptr<rebarInfo> held = rows[size_t(r)];
        for (const auto& rowCells : table.rows())
            if (rowCells.number == r)
                for (const auto& cellOfRow : rowCells.cells)
                    cellOfRow->events[3] = [this, held, truss, window = cellOfRow->window] {
                        openBarRowMenu(held, truss, window);
                    };
    }
    const int32_t rowType = truss ? 2 : 1;
    DwgDraw_SingleSubPlate* sheet = selectedSheet();
    TabPhaseResoult* result = sheet ? sheet->result.get() : nullptr;
    table.addButton(0, utf8("插入一行"), [this, result, rowType, &table] {
        if (result)
            result->insertTableRow(rowType, table.selectedRow);
        queueRefresh();
    });
    table.addButton(1, utf8("删除当前行"), [this, result, rowType, &table] {
        if (result && result->deleteTableRow(rowType, table.selectedRow))
            queueRefresh();
    });
}

void GUI_ParmtabPhase::onComponentFieldEdited(const void* field, PlateInfo& p)
{
    // A value divided by a zero count keeps what it was; its cell turns red until it can be
    // derived again.
    auto resolved = [this](const void* f, bool ok) { return noteResolved(f, ok); };
    auto totals = [&p] {
        p.totalWeight = float(p.totalCount) * p.weight;
        p.totalVolume = float(p.totalCount) * p.volume;
    };
    if (field == &p.totalCount) {
        if (resolved(&p.countPerFloor, p.floorCount != 0))
            p.countPerFloor = p.totalCount / p.floorCount;
        totals();
    } else if (field == &p.countPerFloor || field == &p.floorCount) {
        p.totalCount = p.floorCount * p.countPerFloor;
        resolved(&p.countPerFloor, true);
        totals();
    } else if (field == &p.weight) {
        p.totalWeight = float(p.totalCount) * p.weight;
        resolved(&p.weight, true);
    } else if (field == &p.totalWeight) {
        if (resolved(&p.weight, p.totalCount != 0))
            p.weight = p.totalWeight / float(p.totalCount);
    } else if (field == &p.volume) {
        p.totalVolume = float(p.totalCount) * p.volume;
        resolved(&p.volume, true);
    } else if (field == &p.totalVolume) {
        if (resolved(&p.volume, p.totalCount != 0))
            p.volume = p.totalVolume / float(p.totalCount);
    }
    queueRefresh();
}

void GUI_ParmtabPhase::onBarFieldEdited(const void* field, rebarInfo& bar)
{
    auto resolved = [this](const void* f, bool ok) { return noteResolved(f, ok); };
    bool reweigh = false;
    if (field == &bar.count) {
        bar.totalLength = float(bar.count) * bar.unitLength;
        bar.totalWeight = float(bar.count) * bar.unitWeight;
        resolved(&bar.unitLength, true);
        resolved(&bar.unitWeight, true);
        reweigh = true;
    } else if (field == &bar.unitLength) {
        bar.totalLength = float(bar.count) * bar.unitLength;
        resolved(&bar.unitLength, true);
        reweigh = true;
        if (bar.kind == 3)
            redrawTrussSketches(bar);
    } else if (field == &bar.totalLength) {
        if (resolved(&bar.unitLength, bar.count != 0))
            bar.unitLength = bar.totalLength / float(bar.count);
        reweigh = true;
    } else if (field == &bar.unitWeight) {
        bar.totalWeight = float(bar.count) * bar.unitWeight;
        resolved(&bar.unitWeight, true);
    } else if (field == &bar.totalWeight) {
        if (resolved(&bar.unitWeight, bar.count != 0))
            bar.unitWeight = bar.totalWeight / float(bar.count);
    } else if (field == &bar.radius) {
        reweigh = true;
    }
    if (reweigh) {
        const ObjectManager* objects = ObjectManager::getSingletonPtr();
        const double factor = objects ? double(objects->rebarWeightFactor) : 1.0;
        const double density = objects ? double(objects->steelDensity) : 7850.0;
        const double r = double(bar.radius);
        bar.unitWeight = float(factor * density * std::numbers::pi * r * r * double(bar.unitLength));
        bar.totalWeight = float(bar.count) * bar.unitWeight;
    }
    queueRefresh();
    if (field == &bar.name) {
        // A truss designation names the truss types the processor and the layer settings list.
        if (ParmTabSearchProssor* processor = currentProcessor())
            processor->refreshTrussCodes();
        if (GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr())
            graphics->queueDeferred(GraphicsSystem::kDeferredA, [] {
                if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->layerSetting)
                    main->layerSetting->refresh();
            });
    }
}

}  // namespace zel
