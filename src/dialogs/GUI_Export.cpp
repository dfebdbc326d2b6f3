#include "dialogs/GUI_Export.h"

#include <CEGUI/CEGUI.h>

#include <cstdio>
#include <filesystem>

#include "app/GraphicsSystem.h"
#include "app/ProjectFrontEnd.h"
#include "dialogs/ExportEntries.h"
#include "export/DrawingExport.h"
#include "export/ProjectUploadPackage.h"
#include "production/WorkbookExport.h"
#include "dialogs/ExportOptionStore.h"
#include "dxf/ExportDxfParm.h"
#include "exchange/IFC_IO.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "foundation/Settings.h"
#include "foundation/CurrentUser.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "os/MessageBox.h"
#include "os/OpenUrl.h"
#include "render/RenderPackage.h"
#include "ui/DialogScopes.h"
#include "ui/Widget_AutoScroll.h"

namespace zel {

namespace {

constexpr const char* kTitle = "导出";
constexpr const char* kRowSelectedColour = "FFb8d0ec";
constexpr const char* kRowClearColour = "FFefefef";
constexpr const char* kBusyText = "上一次导出尚未完成，请稍候再试";

constexpr const char* kPageNames[GUI_Export::kKindCount] = {"plate_frame", "BeamFrame", "ColumnFrame", "WallFrame",
                                                             "IFCFrame",    "Stair",     "webBim",      "mExportPMLayer"};
// Member type flags of the drawing pages by kind index (0 for the pages without member drawings).
constexpr uint32_t kKindTypeFlags[GUI_Export::kKindCount] = {0x100000, 0x200, 0x2000, 0x8000, 0, 0x400, 0, 0};

struct ContentBit {
    int bit;
    const char* path;
};

const ContentBit kContentBits[] = {
    {3, "mExportPMLayer/mPMArrange/RbAssemblyIncludeConsolidate"},
    {5, "mExportPMLayer/mPMArrange/mPMIncludeRebar"},
    {6, "mExportPMLayer/mPMArrange/mPMIncludeWK"},
    {11, "mExportPMLayer/mPMArrange/mPMExportAxisNet"},
    {13, "mExportPMLayer/mPMArrange/mAddSlabjointInPM2"},
    {15, "mExportPMLayer/mPMArrange/mAddWallHandholeInPM3"},
    {16, "mExportPMLayer/mPMArrange/mSpLabelName"},
    {17, "mExportPMLayer/mPMArrange/mSpLabelBR"},
    {18, "mExportPMLayer/mPMArrange/mSpLabelWeight"},
    {19, "mExportPMLayer/mPMArrange/mSpLabelThick"},
    {20, "mExportPMLayer/mPMArrange/mSpLabelWK"},
    {21, "mExportPMLayer/mPMArrange/mAddLiftInPMFirst"},
    {22, "mExportPMLayer/mPMArrange/mSpLabelArea"},
    {23, "mExportPMLayer/mPMArrange/mPMExportTable"},
    {25, "mExportPMLayer/mPMArrange/mExportPlateInfo"},
    {26, "mExportPMLayer/mPMArrange/mExportBeamInfo"},
    {27, "mExportPMLayer/mPMArrange/mExportColumnInfo"},
    {28, "mExportPMLayer/mPMArrange/mExportWallInfo"},
    {29, "mExportPMLayer/mPMArrange/mExportStairInfo"},
    {31, "mExportPMLayer/mPMArrange/mAddWalkingDir"},
    {32, "mExportPMLayer/mExportPmCountArrange/mExportPM1"},
    {33, "mExportPMLayer/mExportPmCountArrange/mExportPM2"},
    {34, "mExportPMLayer/mExportPmCountArrange/mExportPM3"},
    {35, "mExportPMLayer/mExportPmCountArrange/mExportPM4"},
    {36, "mExportPMLayer/mExportPmCountArrange/mExportRbAssembly"},
    {37, "mExportPMLayer/mExportPmCountArrange/mExportPMAssembly"},
    {40, "mExportPMLayer/mPMArrange/RebarAssemblyculdePlateNum"},
    {41, "mExportPMLayer/mPMArrange/mPMAssemblyIncludePlateNum"},
    {42, "mExportPMLayer/mPMArrange/mAddGroutSleeveInPM2"},
};

struct IfcBit {
    const char* path;
    int32_t bit;
};

const IfcBit kIfcBits[] = {
    {"IFCFrame/Checkbox1", 0x1},      {"IFCFrame/Checkbox2", 0x2},      {"IFCFrame/Checkbox3", 0x4},
    {"IFCFrame/Checkbox12", 0x8},     {"IFCFrame/Checkbox13", 0x10},    {"IFCFrame/Checkbox4", 0x20},
    {"IFCFrame/Checkbox5", 0x40},     {"IFCFrame/Checkbox6", 0x100},    {"IFCFrame/Checkbox7", 0x200},
    {"IFCFrame/Checkbox8", 0x1000},   {"IFCFrame/Checkbox9", 0x2000},   {"IFCFrame/Checkbox10", 0x10000},
    {"IFCFrame/Checkbox11", 0x20000},
};

const char* const kPlanGroups[] = {"mExportPMLayer/mExportPmCountArrange/mExportPM1",
                                   "mExportPMLayer/mExportPmCountArrange/mExportPM2",
                                   "mExportPMLayer/mExportPmCountArrange/mExportPM3",
                                   "mExportPMLayer/mExportPmCountArrange/mExportPM4"};

CEGUI::String exportDialogText(const std::string& utf8) { return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(utf8.c_str())); }

std::string exportDialogUtf8(const CEGUI::String& text) { return std::string(text.c_str()); }

ObjectManager* exportObjects() { return ObjectManager::getSingletonPtr(); }

}  // namespace

GUI_Export::GUI_Export()
{
    caption = kTitle;
    windowTitle = kTitle;
    entries.drawings = [](int kind, BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm) {
        switch (kind) {
        case 0: return exportSubPlateDrawings(building, std::move(parm));
        case 1: return exportBeamDrawings(building, std::move(parm));
        case 2: return exportColumnDrawings(building, std::move(parm));
        case 3: return exportWallDrawings(building, std::move(parm));
        case 5: return exportStairDrawings(building, std::move(parm));
        case 7: return exportPlanDrawings(building, std::move(parm));
        default: return -1;
        }
    };
    entries.excel = [](std::shared_ptr<ExportDxfParm> parm) { exportExcelWorkbooks(std::move(parm)); };
    entries.cam = [](bool walls, BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm) {
        return walls ? exportWallCam(building, std::move(parm)) : exportSlabPanelCam(building, std::move(parm));
    };
    entries.upload = [](BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm) {
        return uploadWebModel(building, std::move(parm));
    };
    entries.ifc = [](IFC_IO& io, BuildingRecord& building, const std::vector<int32_t>& floors) {
        io.exportBuilding(u"", building, floors);
    };
    // The drawing export's preparation asks about the files it is going to write itself (with the
    // names it makes): the dialog asks nothing more.
    entries.plannedFiles = [](const ExportDxfParm&, uint32_t) { return std::vector<std::string>(); };
    entries.chooseFolder = [](std::string& folder) {
        GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
        return graphics && graphics->frontEnd().browseForProjectFolder(folder, "选择文件保存位置");
    };
    entries.askOkCancel = [](const std::string& text, const std::string& title) {
        return os::showMessageBox({text, title, os::MessageBoxButtons::OkCancel, os::MessageBoxIcon::Question}) ==
               os::MessageBoxAnswer::Ok;
    };
    entries.tell = [](const std::string& text, const std::string& title) {
        os::showMessageBox({text, title, os::MessageBoxButtons::Ok, os::MessageBoxIcon::Information});
    };
    entries.defer = [](std::function<void()> call) {
        if (GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr())
            graphics->queueDeferred(GraphicsSystem::kDeferredA, std::move(call));
    };
    entries.openUrl = [](const std::string& url) { return os::openUrl(url); };
    entries.chooseImageFile = [](std::string& file) {
        GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
        return graphics &&
               graphics->frontEnd().showFileDialog(std::string("JPG文件(*.jpg)\0*.jpg\0\0", 24), file, true, nullptr,
                                                   {"选择图片", {}});
    };
    entries.modelThumbnail = []() -> VORN::TexturePtr {
        GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
        if (!graphics || !graphics->renderTopViewTexture() || !graphics->previewPackage())
            return nullptr;
        return graphics->previewPackage()->targets[0];
    };

    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "export");
    if (!root)
        return;

    CEGUI::Window* plate = child("plate_frame");
    for (int i = 0; i < kKindCount; ++i) {
        pages[size_t(i)] = child(kPageNames[i]);
        kindButtons[size_t(i)] = child(("ExportTypeLayer/ExportTypeLayer_" + std::to_string(i)).c_str());
        if (CEGUI::Window* page = pages[size_t(i)]; page && plate && page != plate) {
            if (page->getParent() != root) {
                page->getParent()->removeChild(page);
                root->addChild(page);
            }
            page->setArea(plate->getArea());
        }
        if (pages[size_t(i)])
            pages[size_t(i)]->setVisible(false);
    }

    // The floor list: the layout's row becomes row 0 of the scrolling list.
    CEGUI::Window* listFrame = child("Floorlist_Frame");
    floorList = std::make_unique<Widget_AutoScroll>();
    floorList->attachTo(listFrame);
    if (floorList->outer) {
        floorList->outer->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        floorList->outer->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    }
    if (CEGUI::Window* templateRow = child("Floorlist_Frame/filename_backgroun")) {
        listFrame->removeChild(templateRow);
        floorList->addChild(templateRow);
        FloorRow first;
        first.frame = templateRow;
        first.checkBox = templateRow->getChild("filename");
        first.checkBox->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                       CEGUI::Event::Subscriber(&GUI_Export::onRowToggled, this));
        floorRows.push_back(first);
    }

    const auto subscribe = [this](const char* path, const CEGUI::String& event, auto handler) {
        if (CEGUI::Window* window = child(path))
            window->subscribeEvent(event, CEGUI::Event::Subscriber(handler, this));
    };
    for (const char* path :
         {"plate_frame/export", "plate_frame/export2", "plate_frame/exportCAM", "BeamFrame/export", "BeamFrame/export2",
          "ColumnFrame/export", "ColumnFrame/export2", "WallFrame/export", "WallFrame/export2", "WallFrame/exportCAM",
          "Stair/export", "Stair/export2", "mExportPMLayer/export", "IFCFrame/export", "exportFile_refreshall",
          "webBim/mExportWebBim", "webBim/mViewWebBim", "webBim/mSaveRQImage"})
        subscribe(path, CEGUI::PushButton::EventClicked, &GUI_Export::onButtonClicked);
    for (const char* path : {"exportFile_selectall", "plate_frame/mPMBomSetting/AreaVolumeIncludeHole",
                             "plate_frame/mPMBomSetting/VolumeExceptHole300"})
        subscribe(path, CEGUI::ToggleButton::EventSelectStateChanged, &GUI_Export::onRowToggled);
    for (CEGUI::Window* button : kindButtons)
        if (button)
            button->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                   CEGUI::Event::Subscriber(&GUI_Export::onOptionToggled, this));
    for (const char* path :
         {"IDtextFrame/Export_SingleBuilding", "IDtextFrame/Export_SelectPlate", "IDtextFrame/ClassifyByBuilding",
          "IDtextFrame/ClassifyByFloor", "IDtextFrame/PlateDrawingMergeType0", "IDtextFrame/PlateDrawingMergeType1",
          "plate_frame/mPMDetail/Export_DimType", "plate_frame/mPMBomSetting/Simple", "plate_frame/mPMBomSetting/Detail",
          "plate_frame/mPMDetail/HoleLW", "plate_frame/mPMDetail/HoleCentre", "plate_frame/mPMDetail/HoleLWCircle",
          "plate_frame/mPMDetail/HoleCentreCircle", "webBim/mWebBimSimpleType", "webBim/mWebBimDetailType"})
        subscribe(path, CEGUI::ToggleButton::EventSelectStateChanged, &GUI_Export::onOptionToggled);
    for (int i = 1; i <= 13; ++i)
        subscribe(("IFCFrame/Checkbox" + std::to_string(i)).c_str(), CEGUI::ToggleButton::EventSelectStateChanged,
                  &GUI_Export::onIfcContentToggled);
    for (const char* path : {"plate_frame/mPMDetail/mCableBoxAndWaterStorINDeferrentLayer",
                             "mExportPMLayer/mPMArrange/mCableBoxAndWaterStorINDeferrentLayer"})
        subscribe(path, CEGUI::ToggleButton::EventSelectStateChanged, &GUI_Export::onCableBoxLayerToggled);
    subscribe("ExcelFrame/mExcelPictureSize_x", CEGUI::Editbox::EventTextAccepted, &GUI_Export::onPictureSizeChanged);
    subscribe("ExcelFrame/mExcelPictureSize_x", CEGUI::Window::EventDeactivated, &GUI_Export::onPictureSizeChanged);

    createOptionCombobox("ExcelFrame/mExcelFonttype", {" 宋体", " 黑体", " 像素字"}, 0);
    createOptionCombobox("ExcelFrame/mExcelSharpLevel", {" 无", " 1级", " 2级", " 3级"}, 2);
    createOptionCombobox("plate_frame/mPMDetail/mlayoutbyliftdir",
                         {"按板布局设定", "吊装方向向 左", "吊装方向向 上", "吊装方向向 右", "吊装方向向 下"}, 0);
    createOptionCombobox("mExportPMLayer/mPMArrange/CBLiftPos", {"中", "左上", "左下", "右上", "右下"}, 0);
    createOptionCombobox("mExportPMLayer/mPMArrange/mSpLabelPos", {"中", "左上", "左下", "右上", "右下"}, 0);

    for (const char* label : {"LabelMulti3", "LabelMulti4", "LabelMulti2", "LabelMulti22", "LabelMulti5"})
        if (CEGUI::Window* window = child(("IFCFrame/" + std::string(label)).c_str()))
            window->setVisible(false);
    GUI_Base::setVisible(false);
}

GUI_Export::~GUI_Export()
{
    floorRows.clear();
    floorList.reset();
    ifcExporter.reset();
    destroyDialogRoot(*this);
}

CEGUI::Window* GUI_Export::child(const char* path) const
{
    CEGUI::Window* root = rootWindow();
    if (!root || !path)
        return nullptr;
    return root->isChild(path) ? root->getChild(path) : nullptr;
}

CEGUI::ToggleButton* GUI_Export::toggle(const char* path) const
{
    return dynamic_cast<CEGUI::ToggleButton*>(child(path));
}

bool GUI_Export::selected(const char* path) const { return isToggleSelected(child(path)); }

void GUI_Export::setSelected(const char* path, bool on) { setToggleSelected(child(path), on); }

void GUI_Export::createOptionCombobox(const char* path, const std::vector<const char*>& items, int selectedIndex)
{
    auto* box = dynamic_cast<CEGUI::Combobox*>(child(path));
    if (!box)
        return;
    for (size_t i = 0; i < items.size(); ++i) {
        auto* item = new CEGUI::ListboxTextItem(exportDialogText(items[i]), CEGUI::uint(i));
        item->setTextColours(CEGUI::Colour(0, 0, 0, 1));
        box->addItem(item);
    }
    box->setReadOnly(true);
    if (selectedIndex >= 0 && size_t(selectedIndex) < box->getItemCount()) {
        box->setItemSelectState(size_t(selectedIndex), true);
        box->setText(box->getListboxItemFromIndex(size_t(selectedIndex))->getText());
    }
    // The drop list may reach outside the dialog while it is open.
    box->subscribeEvent(CEGUI::Combobox::EventDropListDisplayed, [box](const CEGUI::EventArgs&) {
        box->setClippedByParent(false);
        return true;
    });
    box->subscribeEvent(CEGUI::Combobox::EventDropListRemoved, [box](const CEGUI::EventArgs&) {
        box->setClippedByParent(true);
        return true;
    });
}

int GUI_Export::selectedKind() const
{
    for (int i = 0; i < kKindCount; ++i)
        if (auto* button = dynamic_cast<CEGUI::ToggleButton*>(kindButtons[size_t(i)]); button && button->isSelected())
            return i;
    return -1;
}

void GUI_Export::setVisible(bool show)
{
    GUI_Base::setVisible(show);
    if (!show)
        return;
    if (CEGUI::Window* button = child("IDtextFrame/Export_SelectPlate"))
        button->setEnabled(true);
    showKindPage();
    rebuildFloorRows();
    refresh();
    applyIfcOptions();
    updateIfcEstimate();
}

void GUI_Export::refresh()
{
    if (!isVisible())
        return;
    restoreUpdatingFlag scope(updating);
    if (ObjectManager* om = exportObjects()) {
        if (CEGUI::Window* box = child("IDtextFrame/mSplitPrecission"))
            box->setText(exportDialogText(std::to_string(om->numberingMode)));
        setSelected("IDtextFrame/mTryRotate180", (om->numberingFlags & 0x100000) != 0);
        setSelected("IDtextFrame/mCheckInstallDir", (om->numberingFlags & 0x200000) != 0);
        if (CEGUI::Window* box = child("webBim/mProjectName"))
            box->setText(exportDialogText(om->exportText));
    }
    refreshWebPage();
}

void GUI_Export::showKindPage()
{
    const int kind = selectedKind();
    for (int i = 0; i < kKindCount; ++i)
        if (pages[size_t(i)])
            pages[size_t(i)]->setVisible(i == kind);
    const bool whole = kind == 4 || kind == 6 || kind == 7;
    for (const char* path : {"IDtextFrame", "ExcelFrame", "exportFile_refreshall"})
        if (CEGUI::Window* window = child(path))
            window->setEnabled(!whole);
}

void GUI_Export::rebuildFloorRows()
{
    restoreUpdatingFlag scope(updating);
    std::vector<std::shared_ptr<FloorLayer>> floors;
    if (ObjectManager* om = exportObjects())
        for (const auto& object : om->currentBuilding().floors)
            if (auto floor = std::dynamic_pointer_cast<FloorLayer>(object); floor && !floor->isRemoved())
                floors.push_back(floor);
    if (floorRows.empty() || !floorRows.front().frame)
        return;
    // Copied: appending rows moves the vector.
    const FloorRow templ = floorRows.front();
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    while (floorRows.size() < floors.size()) {
        FloorRow row;
        row.frame = manager.createWindow("centre/StaticImage");
        row.frame->setProperty("FrameEnabled", "true");
        row.frame->setProperty("BackgroundEnabled", "true");
        row.frame->setProperty("BackgroundColours", "FFEFEFEF");
        row.frame->setProperty("FrameColours", "FF8F8E8E");
        row.frame->setSize(templ.frame->getSize());
        row.frame->setMouseInputPropagationEnabled(true);
        floorList->addChild(row.frame);
        row.checkBox = manager.createWindow("centre/Checkbox");
        row.checkBox->setSize(templ.checkBox->getSize());
        row.checkBox->setPosition(templ.checkBox->getPosition());
        row.checkBox->setMouseInputPropagationEnabled(true);
        // Every floor is a box of the same kind as the first row's: each can be ticked on its own,
        // so none may look like one choice of a radio group.
        for (const char* look : {"ImageNormal", "ImageSelected"})
            if (templ.checkBox->isPropertyPresent(look))
                row.checkBox->setProperty(look, templ.checkBox->getProperty(look));
        row.frame->addChild(row.checkBox);
        row.checkBox->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                     CEGUI::Event::Subscriber(&GUI_Export::onRowToggled, this));
        floorRows.push_back(row);
    }
    for (size_t i = 0; i < floorRows.size(); ++i) {
        FloorRow& row = floorRows[i];
        const bool used = i < floors.size();
        row.checkBox->setVisible(used);
        row.frame->setVisible(used);
        if (used) {
            row.checkBox->setText(exportDialogText(floors[i]->floorRangeText() + "F"));
            static_cast<CEGUI::ToggleButton*>(row.checkBox)->setSelected(true);
            row.frame->setProperty("BackgroundColours", kRowSelectedColour);
            row.frame->setAlpha(0.5f);
            row.floor = floors[i];
        } else {
            row.floor.reset();
        }
    }
    bool all = true;
    for (const FloorRow& row : floorRows)
        all = all && static_cast<CEGUI::ToggleButton*>(row.checkBox)->isSelected();
    setSelected("exportFile_selectall", all);
    floorList->layoutChildren();
}

void GUI_Export::setRowChecked(size_t index, bool checked)
{
    if (index >= floorRows.size())
        return;
    FloorRow& row = floorRows[index];
    static_cast<CEGUI::ToggleButton*>(row.checkBox)->setSelected(checked);
    row.frame->setProperty("BackgroundColours", checked ? kRowSelectedColour : kRowClearColour);
}

bool GUI_Export::onRowToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* sender = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    const auto allSelected = [this] {
        for (const FloorRow& row : floorRows)
            if (!static_cast<CEGUI::ToggleButton*>(row.checkBox)->isSelected())
                return false;
        return true;
    };
    if (sender == child("exportFile_selectall")) {
        if (allSelected()) {
            for (size_t i = 0; i < floorRows.size(); ++i)
                setRowChecked(i, false);
        } else {
            const bool on = selected("exportFile_selectall");
            for (size_t i = 0; i < floorRows.size(); ++i)
                setRowChecked(i, on);
        }
        return true;
    }
    for (size_t i = 0; i < floorRows.size(); ++i) {
        if (floorRows[i].checkBox != sender)
            continue;
        setRowChecked(i, static_cast<CEGUI::ToggleButton*>(sender)->isSelected());
        setSelected("exportFile_selectall", allSelected());
        if (selectedKind() == 4)
            updateIfcEstimate(false);
        return true;
    }
    const char* include = "plate_frame/mPMBomSetting/AreaVolumeIncludeHole";
    const char* except = "plate_frame/mPMBomSetting/VolumeExceptHole300";
    const auto exclude = [this](const char* from, const char* other) {
        const bool on = selected(from);
        if (on)
            setSelected(other, false);
        if (CEGUI::Window* window = child(other))
            window->setEnabled(!on);
    };
    if (sender == child(include))
        exclude(include, except);
    else if (sender == child(except))
        exclude(except, include);
    return true;
}

bool GUI_Export::onOptionToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* sender = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    if (sender && sender == child("plate_frame/mPMDetail/Export_DimType")) {
        CEGUI::Window* extend = child("plate_frame/mPMDetail/PlateMainExtendDim");
        if (selected("plate_frame/mPMDetail/Export_DimType")) {
            setSelected("plate_frame/mPMDetail/PlateMainExtendDim", true);
            if (extend)
                extend->setEnabled(false);
        } else if (extend) {
            extend->setEnabled(true);
        }
    }
    showKindPage();
    return true;
}

bool GUI_Export::onCableBoxLayerToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    const char* detail = "plate_frame/mPMDetail/mCableBoxAndWaterStorINDeferrentLayer";
    const char* arrange = "mExportPMLayer/mPMArrange/mCableBoxAndWaterStorINDeferrentLayer";
    CEGUI::Window* sender = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    if (sender == child(detail))
        setSelected(arrange, selected(detail));
    else if (sender == child(arrange))
        setSelected(detail, selected(arrange));
    return true;
}

bool GUI_Export::onPictureSizeChanged(const CEGUI::EventArgs&)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    buildDrawingOptions();
    return true;
}

bool GUI_Export::areaVolumeIncludeHole() const { return selected("plate_frame/mPMBomSetting/AreaVolumeIncludeHole"); }

bool GUI_Export::volumeExceptHole300() const { return selected("plate_frame/mPMBomSetting/VolumeExceptHole300"); }

std::shared_ptr<ExportDxfParm> GUI_Export::buildDrawingOptions()
{
    auto parm = std::make_shared<ExportDxfParm>();
    ExportDxfParm& p = *parm;
    constexpr int kKindOrder[5] = {0, 1, 2, 3, 5};
    for (uint32_t k = 0; k < 5; ++k)
        if (auto* button = dynamic_cast<CEGUI::ToggleButton*>(kindButtons[size_t(kKindOrder[k])]);
            button && button->isSelected()) {
            p.memberKind = k;
            break;
        }
    const auto on = [this](const char* path) { return selected(path); };
    p.presetSwitch1 = false;
    p.mergeByFirstType = on("IDtextFrame/PlateDrawingMergeType0");
    p.eachRebarOneBlock = on("plate_frame/mPMDetail/EachRebarOneBlock");
    p.selectionOnly = on("IDtextFrame/Export_SelectPlate");
    p.dimensionStyle = on("plate_frame/mPMDetail/Export_DimType") ? 0 : 1;
    p.bomStyle = on("plate_frame/mPMBomSetting/Simple") ? 0 : 1;
    p.webBomStyle = on("webBim/mWebBimSimpleType") ? 0 : 1;
    p.rebarDiagramIncludesPanelEdge = on("plate_frame/mPMBomSetting/mRebarDiagramIncludeSubPlateEdge");
    p.webRebarDiagramIncludesPanelEdge = on("webBim/mWebBimRebarDiagramIncludeSubPlateEdge");
    p.mainViewExtendedDims = on("plate_frame/mPMDetail/PlateMainExtendDim");
    p.sectionExtendedDims = on("plate_frame/mPMDetail/PlateSectionExtendDim");
    p.cableBoxAndWaterStopOwnLayers = on("plate_frame/mPMDetail/mCableBoxAndWaterStorINDeferrentLayer");
    p.includeProjection = on("plate_frame/mPMBomSetting/IncludeProjection");
    p.webIncludeProjection = on("webBim/mWebBimIncludeProjection");
    p.bottomRebarTableHidesRings = on("plate_frame/mPMBomSetting/PlateBottomRabarTableHideRing");
    p.ignoreLap = on("plate_frame/mPMBomSetting/IgnoreLap");
    p.webIgnoreLap = on("webBim/mWebBimIgnoreLap");
    p.checkInstallDirection = on("IDtextFrame/mCheckInstallDir");
    p.exportElevation = on("IDtextFrame/mCheckExportElevation");
    p.autoScale = on("IDtextFrame/mAutoScale");
    p.mergeOnlyByOutline = on("IDtextFrame/mSPMergeOnlyByOutLine");
    p.useXls = on("ExcelFrame/mCheckUseXls");
    p.tryRotate180 = on("IDtextFrame/mTryRotate180");
    if (CEGUI::Window* box = child("IDtextFrame/mSplitPrecission")) {
        int tolerance = 0;
        // Digits beyond the int range count as no tolerance rather than an undefined value.
        p.identityTolerance = readLeadingInt(exportDialogUtf8(box->getText()), tolerance) ? tolerance : 0;
    }
    p.extraTableBeyond9 = on("IDtextFrame/ExtraTableBeyond9");
    p.rectHoleDimStyle = on("plate_frame/mPMDetail/HoleLW") ? 0 : 1;
    p.roundHoleDimStyle = on("plate_frame/mPMDetail/HoleLWCircle") ? 0 : 1;
    p.areaVolumeIncludeHole = on("plate_frame/mPMBomSetting/AreaVolumeIncludeHole");
    p.volumeExceptHole300 = on("plate_frame/mPMBomSetting/VolumeExceptHole300");
    p.drawRebarAtPlateMain = on("plate_frame/mPMDetail/drawRebarAtPlateMain");
    p.drawRebarInHole = on("plate_frame/mPMDetail/drawRebarInHole");
    p.drawWalkingRebar = on("plate_frame/mPMDetail/PKPlateDrawWalking");
    p.exportComponentTable = on("plate_frame/mPMDetail/mExportComponentTable");
    p.holeSeparateDim = on("plate_frame/mPMDetail/mHoleSeparateDim");
    const auto comboIndex = [this](const char* path) {
        auto* box = dynamic_cast<CEGUI::Combobox*>(child(path));
        CEGUI::ListboxItem* item = box ? box->getSelectedItem() : nullptr;
        return item ? int(box->getItemIndex(item)) : -1;
    };
    p.layoutByLiftDirection = comboIndex("plate_frame/mPMDetail/mlayoutbyliftdir");
    p.drawRebarAtWallMain = on("WallFrame/mDrawRebarAtWallMain");
    p.wallIncludeBendRebar = on("WallFrame/mWallIncludeBendRebarP");
    p.stairOrderByNumber = on("Stair/mStairOrderByNumer");
    p.wallSides = (on("WallFrame/mWallCTop") ? 1u : 0u) | (on("WallFrame/mWallCBottom") ? 2u : 0u) |
                  (on("WallFrame/mWallCLeft") ? 4u : 0u) | (on("WallFrame/mWallCRight") ? 8u : 0u);
    p.beamSection = on("BeamFrame/isExportSection");
    p.beamSimpleDwg = on("BeamFrame/isSimpleDWG");
    p.beamSimpleMainDim = on("BeamFrame/isSimpleMainDim");
    p.classifyByFloor = on("IDtextFrame/ClassifyByBuilding") ? 0 : 1;
    p.mergeBySecondType = on("IDtextFrame/PlateDrawingMergeType1");
    if (CEGUI::Window* box = child("ExcelFrame/EditboxPeojectNum"))
        p.excelProjectNumber = exportDialogUtf8(box->getText());
    const int font = comboIndex("ExcelFrame/mExcelFonttype");
    p.excelFontType = font < 0 ? 0 : font;
    const int sharp = comboIndex("ExcelFrame/mExcelSharpLevel");
    p.excelSharpLevel = sharp < 0 ? 1 : sharp;
    if (CEGUI::Window* box = child("ExcelFrame/mExcelPictureSize_x")) {
        int size = 0;
        const std::string text = exportDialogUtf8(box->getText());
        // A number too long for an int is as far above the range as it gets.
        if (!readLeadingInt(text, size))
            size = 500;
        const int clamped = size > 500 ? 500 : size < 200 ? 200 : size;
        if (clamped != size || !readLeadingInt(text, size))
            box->setText(exportDialogText(std::to_string(clamped)));
        p.excelPictureSize = clamped;
    }
    p.contentFlags = 0;
    for (const ContentBit& bit : kContentBits)
        if (on(bit.path))
            p.contentFlags |= uint64_t(1) << bit.bit;
    p.liftPosition = comboIndex("mExportPMLayer/mPMArrange/CBLiftPos");
    p.labelPosition = comboIndex("mExportPMLayer/mPMArrange/mSpLabelPos");
    return parm;
}

std::vector<std::shared_ptr<FloorLayer>> GUI_Export::selectedFloors() const
{
    std::vector<std::shared_ptr<FloorLayer>> floors;
    for (const FloorRow& row : floorRows)
        if (row.floor && row.frame && row.frame->isVisible() &&
            static_cast<CEGUI::ToggleButton*>(row.checkBox)->isSelected() && !row.floor->isRemoved())
            floors.push_back(row.floor);
    return floors;
}

void GUI_Export::appendSelectedFloors(ExportDxfParm& parm) const
{
    for (const auto& floor : selectedFloors()) {
        parm.floors.push_back(floor.get());
        parm.floorHolds.push_back(floor);
    }
}

bool GUI_Export::exportRunning() const
{
    GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    return graphics && graphics->busy.load();
}

bool GUI_Export::startExclusiveExport()
{
    if (!exportRunning()) {
        // Every export reads members of every chosen storey: those of storeys hidden since they
        // changed are regenerated first (the frames regenerate the shown storeys only).
        if (ObjectManager* om = exportObjects())
            om->regenerateEveryFloorNow();
        return true;
    }
    consolePrint(kBusyText, kConsoleHint);
    return false;
}

std::string GUI_Export::chooseTargetFolder(const ExportDxfParm& parm, uint32_t typeFlag)
{
    std::string folder;
    if (!entries.chooseFolder || !entries.chooseFolder(folder) || folder.empty())
        return {};
    ExportDxfParm planned = parm;
    planned.outputFolder = folder;
    if (planned.floors.empty())
        appendSelectedFloors(planned);
    std::vector<std::string> files;
    if (entries.plannedFiles && typeFlag != 0)
        files = entries.plannedFiles(planned, typeFlag);
    std::error_code ec;
    for (const std::string& file : files) {
        if (!std::filesystem::exists(file, ec))
            continue;
        if (entries.askOkCancel && entries.askOkCancel("该文件已经存在，确定要覆盖？", "警告"))
            return folder;
        return {};
    }
    return folder;
}

int GUI_Export::runDrawingExport(const std::shared_ptr<ExportDxfParm>& parm)
{
    if (!parm)
        return -1;
    if (parm->floors.empty())
        appendSelectedFloors(*parm);
    if (parm->floors.empty())
        return -1;
    const int kind = selectedKind();
    if (kind < 0 || kind == 4 || kind == 6 || !entries.drawings)
        return -1;
    ObjectManager* om = exportObjects();
    if (!om)
        return -1;
    return entries.drawings(kind, om->currentBuilding(), parm);
}

bool GUI_Export::onButtonClicked(const CEGUI::EventArgs& args)
{
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* sender = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    if (!sender)
        return true;
    std::shared_ptr<ExportDxfParm> parm = buildDrawingOptions();
    CEGUI::Window* page = sender->getParent();
    const std::string name = exportDialogUtf8(sender->getName());
    int pageKind = -1;
    for (int i = 0; i < kKindCount; ++i)
        if (page && page == pages[size_t(i)])
            pageKind = i;

    if (sender == child("exportFile_refreshall")) {
        rebuildFloorRows();
        return true;
    }
    if (name == "export" && pageKind >= 0 && pageKind != 4 && pageKind != 6) {
        size_t count = 0;
        if (pageKind == 7) {
            bool plans = false;
            for (const char* path : kPlanGroups)
                plans = plans || selected(path);
            count = (plans ? 1 : 0) + (selected("mExportPMLayer/mExportPmCountArrange/mExportRbAssembly") ? 1 : 0) +
                    (selected("mExportPMLayer/mExportPmCountArrange/mExportPMAssembly") ? 1 : 0);
        } else {
            count = selectedFloors().size();
        }
        if (count == 0 || !startExclusiveExport())
            return true;
        appendSelectedFloors(*parm);
        const std::string folder = chooseTargetFolder(*parm, kKindTypeFlags[pageKind]);
        std::error_code ec;
        if (folder.empty() || !std::filesystem::is_directory(folder, ec))
            return true;
        parm->outputFolder = folder;
        runDrawingExport(parm);
        return true;
    }
    if (name == "export2" && pageKind >= 0) {
        // Queued also with no row ticked: the workbooks then say themselves that nothing was chosen.
        appendSelectedFloors(*parm);
        if (!startExclusiveExport() || !entries.excel || !entries.defer)
            return true;
        auto excel = entries.excel;
        entries.defer([excel, parm] { excel(parm); });
        return true;
    }
    if (name == "exportCAM" && (pageKind == 0 || pageKind == 3)) {
        appendSelectedFloors(*parm);
        if (!startExclusiveExport())
            return true;
        const std::string folder = chooseTargetFolder(*parm, 0);
        std::error_code ec;
        if (folder.empty() || !std::filesystem::is_directory(folder, ec) || !entries.cam)
            return true;
        parm->outputFolder = folder;
        if (ObjectManager* om = exportObjects())
            entries.cam(pageKind == 3, om->currentBuilding(), parm);
        return true;
    }
    if (name == "export" && pageKind == 4) {
        ObjectManager* om = exportObjects();
        if (!om || !startExclusiveExport())
            return true;
        ensureIfcExporter();
        updateIfcEstimate();
        if (entries.ifc)
            entries.ifc(*ifcExporter, om->currentBuilding(), selectedFloorIndices);
        return true;
    }
    if (name == "mExportWebBim") {
        CEGUI::Window* box = child("webBim/mProjectName");
        const std::string project = box ? exportDialogUtf8(box->getText()) : std::string();
        if (project.empty()) {
            if (entries.tell)
                entries.tell("请填入项目名称", "注意");
            return true;
        }
        if (!startExclusiveExport())
            return true;
        if (ObjectManager* om = exportObjects()) {
            om->exportText = project;
            // The project's production status list (kept in memory, not in the project file).
            om->exportAuxText = kProductionStatusList;
        }
        if (entries.defer)
            entries.defer([this, parm] { onWebUploadDone(parm); });
        return true;
    }
    if (name == "mViewWebBim") {
        ObjectManager* om = exportObjects();
        const std::string url = om ? om->webViewLink() : std::string();
        if (!url.empty() && entries.openUrl)
            entries.openUrl(url);
        return true;
    }
    if (name == "mSaveRQImage") {
        std::string file;
        if (!entries.chooseImageFile || !entries.chooseImageFile(file) || file.empty())
            return true;
        saveQrPicture(jpgFileName(file));
        return true;
    }
    return true;
}

void GUI_Export::ensureIfcExporter()
{
    if (!ifcExporter)
        ifcExporter = std::make_shared<IFC_IO>();
}

bool GUI_Export::onIfcContentToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* sender = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    const char* whole = "IFCFrame/Checkbox1";
    const char* precast = "IFCFrame/Checkbox2";
    const char* cast = "IFCFrame/Checkbox3";
    if (sender == child(whole)) {
        if (selected(whole)) {
            setSelected(precast, false);
            setSelected(cast, false);
        } else {
            setSelected(whole, true);
        }
    } else if (sender == child(precast)) {
        if (selected(precast))
            setSelected(whole, false);
        else if (!selected(cast))
            setSelected(precast, true);
    } else if (sender == child(cast)) {
        if (selected(cast))
            setSelected(whole, false);
        else if (!selected(precast))
            setSelected(cast, true);
    }
    applyIfcOptions();
    updateIfcEstimate();
    return true;
}

void GUI_Export::applyIfcOptions()
{
    ensureIfcExporter();
    int32_t mask = 0;
    for (const IfcBit& bit : kIfcBits)
        if (selected(bit.path))
            mask |= bit.bit;
    if (mask & 0x1)
        mask &= ~0x6;
    else if (mask & 0x6)
        mask &= ~0x1;
    ifcExporter->options = uint32_t(mask);
    const auto level = [this](const char* a, const char* b, const char* c, int32_t none) {
        return selected(a) ? 5 : selected(b) ? 4 : selected(c) ? 2 : none;
    };
    ifcExporter->sectionLevel =
        level("IFCFrame/Checkbox_1", "IFCFrame/Checkbox_2", "IFCFrame/Checkbox_3", ifcExporter->sectionLevel);
    ifcExporter->arcLevel =
        level("IFCFrame/Checkbox_4", "IFCFrame/Checkbox_5", "IFCFrame/Checkbox_6", ifcExporter->arcLevel);
}

void GUI_Export::onUndoChanged(UndoBase* record)
{
    if (ifcExporter)
        ifcExporter->clearEstimateCache();
    GUI_Base::onUndoChanged(record);
}

void GUI_Export::updateIfcEstimate(bool recount)
{
    selectedFloorIndices.clear();
    // The floor numbers in the building's list of the visible ticked rows (a removed floor or a
    // spare row is never exported).
    if (ObjectManager* om = exportObjects()) {
        const auto& list = om->currentBuilding().floors;
        for (const auto& floor : selectedFloors())
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].get() == floor.get())
                    selectedFloorIndices.push_back(int32_t(i));
    }
    ensureIfcExporter();
    if (recount)
        ifcExporter->clearEstimateCache();
    std::array<float, 2> size{0, 0};
    if (ObjectManager* om = exportObjects())
        size = ifcExporter->estimateSizeCached(om->currentBuilding(), selectedFloorIndices);
    const bool none = size[0] == 0 && size[1] == 0;
    for (const char* label : {"IFCFrame/LabelMulti3", "IFCFrame/LabelMulti2", "IFCFrame/LabelMulti4",
                              "IFCFrame/LabelMulti22", "IFCFrame/LabelMulti5"})
        if (CEGUI::Window* window = child(label))
            window->setVisible(!none);
    if (none)
        return;
    char text[64];
    std::snprintf(text, sizeof text, "%.3fG", double(size[0]));
    if (CEGUI::Window* window = child("IFCFrame/LabelMulti3"))
        window->setText(text);
    std::snprintf(text, sizeof text, "%.3fM", double(size[1]));
    if (CEGUI::Window* window = child("IFCFrame/LabelMulti4"))
        window->setText(text);
}

// ---- option store --------------------------------------------------------------------------------

std::string GUI_Export::optionsText() const
{
    ExportOptionValues values;
    for (const ExportOptionKey& key : exportOptionKeys()) {
        switch (key.kind) {
        case ExportOptionKind::Toggle:
            if (toggle(key.windows.front()))
                values[key.key] = selected(key.windows.front());
            break;
        case ExportOptionKind::Choice: {
            int index = 0;
            for (size_t i = 0; i < key.windows.size(); ++i)
                if (selected(key.windows[i])) {
                    index = int(i);
                    break;
                }
            values[key.key] = index;
            break;
        }
        case ExportOptionKind::Combo:
            if (auto* box = dynamic_cast<CEGUI::Combobox*>(child(key.windows.front())))
                if (CEGUI::ListboxItem* item = box->getSelectedItem())
                    values[key.key] = int(box->getItemIndex(item));
            break;
        case ExportOptionKind::Digits:
            if (CEGUI::Window* box = child(key.windows.front()))
                values[key.key] = exportDialogUtf8(box->getText());
            break;
        }
    }
    return writeExportOptions(values);
}

std::string GUI_Export::saveOptions()
{
    std::string text = optionsText();
    setCurrentUserSettingValue(kSettingKey, text);
    return text;
}

void GUI_Export::loadOptions() { applyOptionsText(getSettingValue(currentUserName(), kSettingKey)); }

void GUI_Export::applyOptionsText(const std::string& text)
{
    const ExportOptionValues values = parseExportOptions(text);
    for (const ExportOptionKey& key : exportOptionKeys()) {
        const auto it = values.find(key.key);
        if (it == values.end())
            continue;
        switch (key.kind) {
        case ExportOptionKind::Toggle:
            setSelected(key.windows.front(), std::get<bool>(it->second));
            break;
        case ExportOptionKind::Choice:
            setSelected(key.windows[size_t(std::get<int>(it->second))], true);
            break;
        case ExportOptionKind::Combo:
            if (auto* box = dynamic_cast<CEGUI::Combobox*>(child(key.windows.front()))) {
                const size_t index = size_t(std::get<int>(it->second));
                if (index < box->getItemCount()) {
                    box->clearAllSelections();
                    box->setItemSelectState(index, true);
                    box->setText(box->getListboxItemFromIndex(index)->getText());
                }
            }
            break;
        case ExportOptionKind::Digits:
            if (CEGUI::Window* box = child(key.windows.front()))
                box->setText(exportDialogText(std::get<std::string>(it->second)));
            break;
        }
    }
}

}  // namespace zel
