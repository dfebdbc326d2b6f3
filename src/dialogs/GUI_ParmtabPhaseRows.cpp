// Page 1 of the parsing dialog: the row menus of the bar and embedded-part tables, the rows of
// the embedded-part table, and the deletions of rows, of component records and of embedded
// parts by number.
#include "dialogs/GUI_ParmtabPhase.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>

#include "dialogs/GUI_CustomRebar.h"
#include "foundation/Loader.h"
#include "foundation/LogBase.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "ui/CeguiText.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_PopupMenu.h"
#include "ui/TabSystem.h"

namespace zel {

namespace {

// The embedded-part list of a row kind (3, 4, 5).
std::vector<std::shared_ptr<embedInfo>>* embedListOf(TabPhaseResoult& result, int32_t kind)
{
    // Callers that dereference the result directly must stay within 3 to 5; any other kind gives
    // null.
    switch (kind) {
    case 3: return &result.embeds1;
    case 4: return &result.embeds2;
    case 5: return &result.embeds3;
    default: return nullptr;
    }
}

// The row at an index counted over the three embedded-part lists, or null.
embedInfo* embedRowAt(TabPhaseResoult& result, int32_t index)
{
    if (index < 0)
        return nullptr;
    // Each list that is too short takes its size off the index. With sizes 2, 3 and 1, index 4
    // becomes 2 and gives the third row of embeds2. An index past the last list ends in null.
    size_t i = size_t(index);
    for (auto* list : {&result.embeds1, &result.embeds2, &result.embeds3}) {
        if (i < list->size())
            return (*list)[i].get();
        i -= list->size();
    }
    return nullptr;
}

void showRowMenu(const std::vector<GUI_PopupMenu::Item>& items, GUI_PopupMenu::Callback callback, CEGUI::Window* anchor)
{
    GUI_PopupMenu* menu = GUI_PopupMenu::instance();
    if (!menu)
        return;
    // The menu is one shared instance, so the callback of the previous user is replaced before it
    // is shown.
    menu->callback = std::move(callback);
    menu->show(items, anchor, 180.0f);
}

}  // namespace

// The three embedded-part kinds share one table, so its selectedRow alone does not tell the kind.
// A null result means the kind has no table.
TabSystem* GUI_ParmtabPhase::tableOfRowKind(int32_t kind) const
{
    if (kind == 1)
        return tables_[2].get();
    if (kind == 2)
        return tables_[3].get();
    if (kind >= 3 && kind <= 5)
        return tables_[4].get();
    return nullptr;
}

bool GUI_ParmtabPhase::deleteSelectedRow(int32_t kind)
{
    DwgDraw_SingleSubPlate* sheet = selectedSheet();
    TabSystem* t = tableOfRowKind(kind);
    // The embedded-part rows are counted over the three lists, as the table shows them.
    if (sheet && sheet->result && t && sheet->result->deleteTableRow(kind, t->selectedRow)) {
        // The rows behind the deleted one move up, so the old index would now point at a different
        // row. The selection is cleared before the table is drawn again.
        t->selectedRow = -1;
        refresh();
        return true;
    }
    consolePrint("没有选中的行，取消删除", kConsoleError);
    return false;
}

std::vector<std::string> GUI_ParmtabPhase::barRowMenuCaptions(const rebarInfo& row)
{
    std::vector<std::string> captions = {"使用当前手动翻样", "开始手动翻样", "删除当前项"};
    // The entry for restoring the original data is offered only when the row holds a snapshot to
    // restore from.
    if (!row.snapshot.empty()) {
        captions.emplace_back();
        captions.emplace_back("回复原始数据");
    }
    return captions;
}

void GUI_ParmtabPhase::openBarRowMenu(const std::shared_ptr<rebarInfo>& row, bool truss, CEGUI::Window* anchor)
{
    std::vector<GUI_PopupMenu::Item> items;
    if (truss)
        items.push_back({"", "删除当前项"});
    else
        for (const std::string& caption : barRowMenuCaptions(*row))
            items.push_back({"", caption});
    // The callback holds the shared pointer by value, which keeps the row alive while the menu is
    // open, even if the tables are rebuilt meanwhile.
    showRowMenu(
        items, [this, row, truss](const std::string&, int index) { onBarRowMenuChoice(row, truss, index); }, anchor);
}

void GUI_ParmtabPhase::onBarRowMenuChoice(const std::shared_ptr<rebarInfo>& row, bool truss, int index)
{
    // The truss menu has a single entry, so its index 0 means deletion, while index 0 of the bar
    // menu applies the manual layout. The two must be told apart before the switch.
    if (truss) {
        if (index == 0)
            deleteSelectedRow(2);
        return;
    }
    GUI_Main* main = GUI_Main::getSingletonPtr();
    switch (index) {
    case 0:
        if (main && main->customRebar && row)
            main->customRebar->fillRebarInfo(row, std::string());
        refresh();
        break;
    case 1:
        if (main && main->customRebar)
            main->customRebar->setVisible(true);
        break;
    case 2: deleteSelectedRow(1); break;
    case 3:
        if (row && restoreRowFromSnapshot(*row))
            refresh();
        break;
    default: break;
    }
}

bool GUI_ParmtabPhase::restoreRowFromSnapshot(rebarInfo& row)
{
    // Decoded into a copy first: a snapshot that does not read leaves the row as it was.
    rebarInfo restored = row;
    try {
        loadRowSnapshotBlob(row.snapshot, restored);
    } catch (const LoaderError&) {
        consolePrint("数据读取失败，已取消操作", kConsoleError);
        return false;
    }
    // The blob is carried over explicitly, so the row can be restored again later, whatever the
    // decoding left in this field of the copy.
    restored.snapshot = row.snapshot;
    row = restored;
    return true;
}

void GUI_ParmtabPhase::openEmbedRowMenu(int32_t kind, CEGUI::Window* anchor)
{
    showRowMenu(
        {{"", "删除当前项"}, {"", "删除所有同编号项"}},
        [this, kind](const std::string&, int index) {
            if (index == 0)
                deleteSelectedRow(kind);
            else if (index == 1)
                deleteEmbedsByNumber();
        },
        anchor);
}

// Appends the rows of one list to the shared table. The caller's counter runs on from list to
// list, so the table rows are numbered across all of them. Null entries take no row.
void GUI_ParmtabPhase::addEmbedRows(TabSystem& t, std::vector<std::shared_ptr<embedInfo>>& list, int32_t kind,
                                    int32_t& counter)
{
    DwgDraw_SingleSubPlate* sheet = selectedSheet();
    for (const auto& embed : list) {
        if (!embed)
            continue;
        const int32_t r = counter++;
        std::vector<std::shared_ptr<Tab_ItemBase>> cells;
        auto text = [&](int32_t column, std::string* field) {
            auto cell = t.addCell(column, r, kTabCellString);
            // The cell works directly on the field of the record through a plain pointer, so the
            // record must outlive the cell. Deletions therefore have to be followed by a refresh.
            static_cast<Tab_ItemBindFunc_string&>(*cell).variable = field;
            cells.push_back(cell);
        };
        text(0, &embed->name);
        text(1, &embed->spec);
        auto count = t.addCell(2, r, kTabCellInt);
        static_cast<Tab_ItemBindFunc_Int&>(*count).variable = &embed->count;
        // The red mark for a zero count is decided while the table is built, so a changed count
        // needs a refresh to gain or lose it.
        count->onChange = [this] { queueRefresh(); };
        if (embed->count == 0)
            markRed(count->window);
        cells.push_back(count);
        text(3, &embed->remark);
        // Only the window pointer is captured. Capturing the cell itself would make it own a
        // handler that owns the cell, and it would never be freed.
        for (const auto& cell : cells)
            cell->events[3] = [this, kind, window = cell->window] { openEmbedRowMenu(kind, window); };
    }
    // The insert button keeps the result of the sheet selected at build time, whereas the delete
    // button looks up the selected sheet when it is pressed.
    TabPhaseResoult* result = sheet ? sheet->result.get() : nullptr;
    t.addButton(0, utf8("插入一行"), [this, result, kind, &t] {
        if (result)
            result->insertTableRow(kind, t.selectedRow);
        refresh();
    });
    t.addButton(2, utf8("删除当前行"), [this, kind] { deleteSelectedRow(kind); });
}

// Deletes the component records that share the number of the selected one, in this sheet or in all
// listed sheets, and returns how many went. Record 0 is the sheet's own plate, record i is
// morePlates[i - 1].
int32_t GUI_ParmtabPhase::deleteComponentsByNumber(bool allSheets)
{
    DwgDraw_SingleSubPlate* sheet = selectedSheet();
    // The comparison allows equality because of that shift by one: with three further plates, the
    // records 0 to 3 are valid.
    if (!sheet || !sheet->result || !sheet->result->plate || selectedComponentRecord < 0 ||
        size_t(selectedComponentRecord) > sheet->result->morePlates.size()) {
        consolePrint("选择错误，请刷新后重试...", kConsoleError);
        return 0;
    }
    const PlateInfo* chosen = selectedComponentRecord == 0 ? sheet->result->plate.get()
                                                           : sheet->result->morePlates[size_t(selectedComponentRecord - 1)].get();
    // The number is copied, since the chosen record may be freed by the erasing below while the
    // comparison still needs it.
    const std::string number = chosen ? chosen->number : std::string();
    std::vector<DwgDraw_SingleSubPlate*> targets;
    if (allSheets)
        targets = listedSheets();
    else
        targets = {sheet};
    int32_t removed = 0;
    bool ownReplaced = false;
    for (DwgDraw_SingleSubPlate* target : targets) {
        if (!target || !target->result)
            continue;
        auto& more = target->result->morePlates;
        const auto end = std::remove_if(more.begin(), more.end(),
                                        [&number](const std::shared_ptr<PlateInfo>& p) { return p && p->number == number; });
        // Counted before the erase, which invalidates the iterator. Null entries do not match and
        // stay in the list.
        removed += int32_t(more.end() - end);
        more.erase(end, more.end());
        // The sheet's own record goes only when another can take its place.
        if (target->result->plate && target->result->plate->number == number && !more.empty()) {
            // The matching further plates are already gone here, so the successor has a different
            // number. With own plate A and further plates A, B, A, two are erased, B moves up and
            // the count is 3. With only A's, the own plate stays.
            target->result->plate = more.front();
            more.erase(more.begin());
            ++removed;
            ownReplaced = true;
        }
    }
    if (removed == 0) {
        consolePrint("没有删除构件，请确保列表里有可以删除的构件 ", kConsoleError);
        return 0;
    }
    consolePrint("共删除 " + std::to_string(removed) + " 个" + (allSheets ? "相同编号的构件" : "构件"), kConsoleHint);
    // The list may have become shorter, so the selected record is limited to the last one left;
    // with no further plates it falls back to 0.
    selectedComponentRecord = std::min(selectedComponentRecord, int32_t(sheet->result->morePlates.size()));
    if (ownReplaced)
        rebuildSheetList();
    else
        refresh();
    return removed;
}

// Takes the name of the selected row and removes each embedded part of that name from the three
// lists of the listed sheets, whatever kind the selected row has.
int32_t GUI_ParmtabPhase::deleteEmbedsByNumber()
{
    DwgDraw_SingleSubPlate* sheet = selectedSheet();
    if (!sheet || !sheet->result) {
        consolePrint("没有可删除的预埋件表...", kConsoleError);
        return 0;
    }
    const char* none = "没有可删除的预埋件，请确保列表里有可以删除的预埋件 ";
    const embedInfo* row = embedRowAt(*sheet->result, tables_[4]->selectedRow);
    if (!row) {
        consolePrint(none, kConsoleError);
        return 0;
    }
    // Copied because the selected row is itself among the records erased below, and a reference
    // into it could dangle halfway through the loop.
    const std::string number = row->name;
    int32_t removed = 0;
    for (DwgDraw_SingleSubPlate* target : listedSheets()) {
        if (!target->result)
            continue;
        for (int32_t kind = 3; kind <= 5; ++kind) {
            // Dereferenced without a test because the loop stays within the kinds for which
            // embedListOf returns a list.
            auto& list = *embedListOf(*target->result, kind);
            const auto end = std::remove_if(list.begin(), list.end(),
                                            [&number](const std::shared_ptr<embedInfo>& e) { return e && e->name == number; });
            removed += int32_t(list.end() - end);
            list.erase(end, list.end());
        }
    }
    if (removed == 0) {
        consolePrint(none, kConsoleError);
        return 0;
    }
    consolePrint("共删除 " + std::to_string(removed) + " 个相同编号的埋件", kConsoleHint);
    selectedComponentRecord = std::min(selectedComponentRecord, int32_t(sheet->result->morePlates.size()));
    refresh();
    return removed;
}

}  // namespace zel
