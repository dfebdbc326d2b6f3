// The frame of the settings library manager: kinds, the record list with its use colours, the
// chosen record per kind, pending changes and their application, the undo policy, showing and
// hiding, and the accessors of the placing commands.
#include "dialogs/GUI_CustomBuildInManager.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "app/GraphicsSystem.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/ColumnSectionPreview.h"
#include "layout/DimBatch.h"
#include "model/Shape3D.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLibraryUsers.h"
#include "catalogue/propertyBase.h"
#include "dialogs/CustomBuildInWidgets.h"
#include "dialogs/GUI_BeamSetting.h"
#include "dialogs/GUI_ColumnSetting.h"
#include "foundation/LogBase.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "os/MessageBox.h"
#include "recognition/StrReferenceGraph.h"
#include "ui/DialogScopes.h"
#include "dialogs/GUI_LayerSetting.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_SelectionProperty.h"

namespace zel {

namespace {

constexpr const char* kCustomKindTitles[10] = {
    "墙预埋构件管理器", "自定义灌浆套筒管理器", "线盒管理器",     "止水节管理器",   "自定义桁架筋管理器",
    "自定义吊环管理器", "柱详图管理器",         "梁平法设置管理器", "梁预埋件管理器", "钢管桁架管理器"};
constexpr const char* kCustomKindPrefixes[10] = {"WE", "GT", "XH", "ZSJ", "WKT", "DH", "PCKZ", "PCKL", "LE", "SPW"};

// A plan-notation record whose top, bottom or hoop grade is undefined, or whose twist grade is
// while it has twist bars.
bool hasUndefinedGrade(const propertyBase& record)
{
    const auto* beam = dynamic_cast<const Beam2D_Data*>(&record);
    if (!beam)
        return false;
    return beam->rebarIntensity_Top == 4 || beam->rebarIntensity_Bottom == 4 || beam->rebarIntensity_Hoop == 4 ||
           (beam->rebarIntensity_Twist == 4 && beam->rebarCount_Twist != 0);
}

int32_t clampIndex(int32_t index, size_t count)
{
    if (index < 0)
        index = 0;
    if (index >= int32_t(count))
        index = int32_t(count) - 1;
    return index;
}

// Whole millimetres as typed (leading digits; none gives 0), in metres.
float typedWholeMetres(const std::string& text)
{
    int64_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    const auto parsed = std::from_chars(begin, end, value);
    if (parsed.ec != std::errc() || value < 0 || value > 10000000)
        value = 0;
    return float(value) / 1000.0f;
}

}  // namespace

GUI_CustomBuildInManager::GUI_CustomBuildInManager()
{
    // The questions and notes go to message boxes titled "警告".
    confirm = [](const std::string& text) {
        os::MessageBoxRequest request;
        request.text = text;
        request.caption = "警告";
        request.buttons = os::MessageBoxButtons::OkCancel;
        request.icon = os::MessageBoxIcon::Warning;
        return os::showMessageBox(request) == os::MessageBoxAnswer::Ok;
    };
    confirmReimport = confirm;
    inform = [](const std::string& text) {
        os::MessageBoxRequest request;
        request.text = text;
        request.caption = "警告";
        os::showMessageBox(request);
    };
    buildWindows();
    caption = kTitle;
    windowTitle = kTitle;
    // Built hidden: the root window from the layout is shown until told otherwise.
    GUI_Base::setVisible(false);
}

GUI_CustomBuildInManager::~GUI_CustomBuildInManager()
{
    updating = true;
    destroyWindows();
    // The section preview's scene objects go while the scene they live in still exists; a static
    // left holding them would free them after the scene manager at exit.
    ColumnSectionPreview& preview = ColumnSectionPreview::instance();
    preview.dimensions.reset();
    preview.itemIndices.clear();
    preview.barMarkers.clear();
    preview.innerBarMarkers.clear();
    preview.root.reset();
}

const char* GUI_CustomBuildInManager::kindTitle(int32_t kind)
{
    return kind >= 0 && kind < 10 ? kCustomKindTitles[kind] : "";
}

const char* GUI_CustomBuildInManager::kindPrefix(int32_t kind)
{
    return kind >= 0 && kind < 10 ? kCustomKindPrefixes[kind] : "";
}

// ---- kinds and the list --------------------------------------------------------------------------

void GUI_CustomBuildInManager::openKind(int32_t kind)
{
    if (kind < 0 || kind >= 10)
        return;
    {
        restoreUpdatingFlag scope(updating);
        selectKindRadio(kind);
        radioKind = kind;
        showKind(kind, false);
    }
    refresh();
}

std::vector<GUI_CustomBuildInManager::ListEntry> GUI_CustomBuildInManager::buildListEntries(int32_t kind,
                                                                                          int32_t selected)
{
    std::vector<ListEntry> out;
    const RecordList records = getPropertyLibrary(kind).snapshot();
    std::unordered_set<std::string> used;
    if (const auto users = propertyLibraryUsers()) {
        std::vector<std::string> names;
        names.reserve(records.size());
        for (const auto& record : records)
            names.push_back(record->name);
        used = users->namesInUse(kind, names);
    }
    // A wall built-in type of a cable box bears the cable box's name: a use of that box.
    if (kind == kPropertyCableBox)
        for (const auto& item : getPropertyLibrary(kPropertyWallBuildIn).snapshot())
            used.insert(item->name);
    out.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        ListEntry entry;
        entry.name = records[i]->name;
        const bool inUse = used.count(entry.name) != 0;
        entry.colour = !inUse ? kColourUnused : hasUndefinedGrade(*records[i]) ? kColourUndefinedGrade : kColourUsed;
        entry.selected = int32_t(i) == selected;
        out.push_back(std::move(entry));
    }
    return out;
}

std::vector<GUI_CustomBuildInManager::ListEntry> GUI_CustomBuildInManager::buildListEntriesPerRecord(int32_t kind,
                                                                                                   int32_t selected)
{
    std::vector<ListEntry> out;
    PropertyLibrary& library = getPropertyLibrary(kind);
    const RecordList records = library.snapshot();
    for (size_t i = 0; i < records.size(); ++i) {
        ListEntry entry;
        entry.name = records[i]->name;
        const bool inUse = library.isNameInUse(entry.name);
        entry.colour = !inUse ? kColourUnused : hasUndefinedGrade(*records[i]) ? kColourUndefinedGrade : kColourUsed;
        entry.selected = int32_t(i) == selected;
        out.push_back(std::move(entry));
    }
    return out;
}

void GUI_CustomBuildInManager::showKind(int32_t kind, bool force)
{
    if (kind < 0 || kind >= 10 || (kind == currentKind && !force))
        return;
    restoreUpdatingFlag scope(updating);
    currentKind = kind;
    int32_t& index = selectedIndex[size_t(kind)];
    index = clampIndex(index, getPropertyLibrary(kind).size());
    listEntries_ = buildListEntries(kind, index);
    fillRecordList();
    if (force)
        if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
            if (main->selectionProperty)
                main->selectionProperty->refresh();
            if (main->layerSetting)
                main->layerSetting->refresh();
        }
}

void GUI_CustomBuildInManager::selectRecord(int32_t index)
{
    if (currentKind < 0)
        return;
    {
        restoreUpdatingFlag scope(updating);
        if (index >= 0) {
            selectedIndex[size_t(currentKind)] = index;
            for (size_t i = 0; i < listEntries_.size(); ++i)
                listEntries_[i].selected = int32_t(i) == index;
            refresh();
        }
    }
    showColumnPreview();
    foundBeams.clear();
    foundBeamIndex = 0;
    updateBeamFinder();
}

std::shared_ptr<propertyBase> GUI_CustomBuildInManager::currentRecord(int32_t kind) const
{
    if (kind < 0 || kind >= 10)
        return nullptr;
    const RecordList records = getPropertyLibrary(kind).snapshot();
    if (records.empty())
        return nullptr;
    return records[size_t(clampIndex(selectedIndex[size_t(kind)], records.size()))];
}

// ---- sizes of the placing commands -----------------------------------------------------------------

void GUI_CustomBuildInManager::getCableBoxSizeInput(float& length, float& width) const
{
    length = typedWholeMetres(cableBoxDepthText);
    width = typedWholeMetres(cableBoxWidthText);
}

std::pair<float, float> GUI_CustomBuildInManager::readCableBoxSize() const
{
    float length = 0, width = 0;
    getCableBoxSizeInput(length, width);
    return {width, length};
}

float GUI_CustomBuildInManager::readWaterStopSize() const { return typedWholeMetres(waterStopSizeText); }

void GUI_CustomBuildInManager::setSizeText(int32_t kind, int32_t field, const std::string& text)
{
    if (kind == kPropertyCableBox) {
        (field == 0 ? cableBoxWidthText : cableBoxDepthText) = text;
        if (onCableBoxChanged)
            onCableBoxChanged();
    } else if (kind == kPropertyWaterStop) {
        if (field == 0)
            waterStopSizeText = text;
        if (onWaterStopChanged)
            onWaterStopChanged();
    }
}

// ---- pending changes and undo ----------------------------------------------------------------------

void GUI_CustomBuildInManager::markRecordChanged(int32_t kind, const std::string& name)
{
    changedWhileShown_ = true;
    pendingChanges[kind].insert(name);
    applyAllEnabled = true;
    enableApplyButton(true);
}

void GUI_CustomBuildInManager::applyPendingChanges()
{
    clearUndoLists(true);
    // Taken over first: a refresh below may mark records again.
    const auto pending = std::move(pendingChanges);
    pendingChanges.clear();
    GUI_Main* main = GUI_Main::getSingletonPtr();
    for (const auto& [kind, names] : pending) {
        PropertyLibrary& library = getPropertyLibrary(kind);
        for (const std::string& name : names)
            library.refreshUsers(name);
        if (names.empty() || !main)
            continue;
        if (kind == kPropertyColumnSection && main->columnSetting)
            main->columnSetting->refresh();
        if (kind == kPropertyBeamSection && main->beamSetting)
            main->beamSetting->refresh();
    }
    applyAllEnabled = false;
    enableApplyButton(false);
}

void GUI_CustomBuildInManager::clearUndoHistory(bool report)
{
    changedWhileShown_ = true;
    clearUndoLists(report);
}

void GUI_CustomBuildInManager::clearUndoLists(bool report)
{
    UndoStack* stack = UndoStack::getSingletonPtr();
    if (!stack || stack->activeRecords().empty())
        return;
    if (report)
        consolePrint(kUndoCleared, kConsoleHint);
    stack->clear();
    stack->clearSecondList();
}

void GUI_CustomBuildInManager::pushRecordUndo(int32_t kind, const std::string& name)
{
    if (kind < 0 || kind >= 10 || !getPropertyLibrary(kind).find(name))
        return;
    changedWhileShown_ = true;
    // The kept state is a whole copy of the record: its bytes do not hold every field (the
    // tie-hole direction, the truss value modes), and an undo must give those back too.
    using State = std::shared_ptr<const propertyBase>;
    auto getter = [kind, name]() -> State {
        const auto record = getPropertyLibrary(kind).find(name);
        return record ? State(record->clone()) : State();
    };
    auto setter = [kind, name](const State& state) {
        if (!state)
            return;
        getPropertyLibrary(kind).editRecord(name, [&](propertyBase& record) {
            record.loadFromBytes(state->saveToBytes());
            record.takeFieldsOutsideBytes(*state);
        });
    };
    ModifyUndo2<State>::create(std::move(getter), std::move(setter), State(), nullptr, true);
}

void GUI_CustomBuildInManager::recordColumnEdit()
{
    const auto record = currentRecord(kPropertyColumnSection);
    if (!record)
        return;
    pushRecordUndo(kPropertyColumnSection, record->name);
    markRecordChanged(kPropertyColumnSection, record->name);
}

bool GUI_CustomBuildInManager::editCurrent(int32_t kind, const std::function<bool(propertyBase&)>& edit)
{
    const auto record = currentRecord(kind);
    if (!record)
        return false;
    // The edit works on a copy; only an accepted copy replaces the record, so a reader on a
    // worker keeps the record it holds unchanged.
    const std::shared_ptr<propertyBase> copy = record->clone();
    if (!edit(*copy))
        return false;
    changedWhileShown_ = true;
    getPropertyLibrary(kind).editRecord(record->name, [&](propertyBase& target) {
        const std::string bytes = copy->saveToBytes();
        target.loadFromBytes(bytes);
        target.takeFieldsOutsideBytes(*copy);
    });
    if (kind == kPropertyColumnSection && columnViewShown)
        if (auto column = currentRecordAs<Column2D_Data>(kind)) {
            column->showPreview(true);
            column->schedulePreviewRebuild();
        }
    return true;
}

// ---- GUI_Base ----------------------------------------------------------------------------------------

void GUI_CustomBuildInManager::refresh()
{
    restoreUpdatingFlag scope(updating);
    detachPages();
    const int32_t kind = radioKind;
    if (kind < 0)
        return;
    caption = windowTitle = kindTitle(kind);
    setFloatingTitle(kindTitle(kind));
    attachPage(kind);
    showKind(kind, false);
    fillPage(kind);
}

void GUI_CustomBuildInManager::setVisible(bool show)
{
    if (show == isVisible() && show == visible)
        return;
    const bool wasVisible = visible;
    UndoStack* stack = UndoStack::getSingletonPtr();
    if (show) {
        consolePrint(kUndoWarning, kConsoleHint);
        showDeleteFromModel(radioKind == kPropertyCableBox || radioKind == kPropertyWaterStop);
    }
    applyAllEnabled = false;
    enableApplyButton(false);
    // The dialog changed nothing of the library while shown: what was recorded meanwhile came
    // from commands run beside it (items placed, openings cut), and stays undoable.
    const bool keepHistory = !show && !changedWhileShown_ && pendingChanges.empty();
    if (!show) {
        if (stack) {
            if (keepHistory)
                stack->moveSecondListToMain();
            else
                stack->clearSecondList();
            stack->useMainList();
            if (stack->listener)
                stack->listener->onUndoListChanged();
        }
        foundBeams.clear();
        foundBeamIndex = 0;
    } else {
        if (currentKind == kPropertyColumnSection)
            if (GraphicsSystem* gs = GraphicsSystem::getSingletonPtr())
                savedView = std::make_unique<ViewState>(gs->saveViewState());
        changedWhileShown_ = false;
        if (stack) {
            stack->useSecondList();
            if (stack->listener)
                stack->listener->onUndoListChanged();
        }
    }
    if (!show && wasVisible && currentKind == kPropertyColumnSection)
        leaveMode();
    GUI_Base::setVisible(show);
    if (!show) {
        restoreColumnView(true);
        if (!keepHistory)
            applyPendingChanges();
        changedWhileShown_ = false;
    } else {
        refresh();
        showColumnPreview();
    }
}

void GUI_CustomBuildInManager::onUndoChanged(UndoBase* record)
{
    GUI_Base::onUndoChanged(record);
    if (!visible)
        return;
    if (currentKind == kPropertyColumnSection)
        if (auto column = currentRecordAs<Column2D_Data>(kPropertyColumnSection)) {
            if (columnViewShown)
                column->showPreview(true);
            column->schedulePreviewRebuild();
        }
    refresh();
}

}  // namespace zel
