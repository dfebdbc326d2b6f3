#include "ui/GUI_LayerManager.h"

#include <CEGUI/CEGUI.h>

#include "foundation/LogBase.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "ui/CeguiText.h"
#include "ui/GUI_Main.h"
#include "ui/Widget_AutoScroll.h"
#include "vorn/core/Viewport.h"

namespace zel {

namespace {

bool layerBoxSelected(CEGUI::Window* window)
{
    auto* box = dynamic_cast<CEGUI::ToggleButton*>(window);
    return box && box->isSelected();
}

void layerBoxSelect(CEGUI::Window* window, bool on)
{
    if (auto* box = dynamic_cast<CEGUI::ToggleButton*>(window))
        box->setSelected(on);
}

bool isCategoryRow(size_t row) { return GUI_LayerManager::kRows[row].layer == 0; }

uint32_t layerBit(int32_t layer) { return 1u << uint32_t(layer - 1); }

}  // namespace

const std::array<GUI_LayerManager::LayerRow, 24> GUI_LayerManager::kRows = {{
    {20, "参照图"},
    {0, "板全部显示"},
    {2, "板"},
    {12, "板底筋、桁架筋、加强筋"},
    {15, "板底筋标注、桁架筋标注、加强筋标注"},
    {13, "板命名及板信息"},
    {10, "板附属构件（线盒、套管、止水节等）"},
    {11, "吊点/吊环标注"},
    {0, "梁全部显示"},
    {3, "梁"},
    {25, "梁命名及梁信息"},
    {26, "梁钢筋"},
    {27, "梁预埋件"},
    {28, "梁标注"},
    {0, "柱全部显示"},
    {4, "柱"},
    {21, "柱命名及柱信息"},
    {22, "柱钢筋"},
    {23, "柱预埋件"},
    {24, "柱标注"},
    {0, "墙全部显示"},
    {5, "现浇墙"},
    {6, "预制墙"},
    {19, "墙钢筋（墙钢筋/标注）"},
}};

std::vector<int32_t> GUI_LayerManager::groupLayers(size_t categoryRow)
{
    std::vector<int32_t> layers;
    for (size_t row = categoryRow + 1; row < kRows.size() && !isCategoryRow(row); ++row)
        layers.push_back(kRows[row].layer);
    return layers;
}

GUI_LayerManager::GUI_LayerManager()
{
    caption = "图层管理器";
    windowTitle = "图层管理器";
    readMask = [] {
        GUI_Main* main = GUI_Main::getSingletonPtr();
        RenderPackage* package = main ? main->currentPackage() : nullptr;
        return package ? package->visibilityMask : kAllLayers;
    };
    writeMask = [](uint32_t mask) {
        GUI_Main* main = GUI_Main::getSingletonPtr();
        if (RenderPackage* package = main ? main->currentPackage() : nullptr) {
            package->visibilityMask = mask;
            if (package->mainViewport)
                package->mainViewport->setVisibilityMask(mask);
            if (package->accumViewport)
                package->accumViewport->setVisibilityMask(mask);
        }
        requestRedraw();
    };
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    CEGUI::Window* layout = nullptr;
    try {
        layout = manager->loadLayoutFromFile(kLayout);
    } catch (const CEGUI::Exception& error) {
        consolePrint(std::string("无法读取界面文件 ") + kLayout + ": " + error.getMessage().c_str(), kConsoleError);
        return;
    }
    CEGUI::Window* root = layout->getChild("LayerManager");
    layout->removeChild(root);
    manager->destroyWindow(layout);
    total_ = root->getChild("Total");
    selectAll_ = root->getChild("ButtonSelectall");
    selectAll_->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                               CEGUI::Event::Subscriber(&GUI_LayerManager::onSelectAllToggled, this));
    refresh_ = root->getChild("ButtonRefresh");
    refresh_->subscribeEvent(CEGUI::PushButton::EventClicked,
                             CEGUI::Event::Subscriber(&GUI_LayerManager::onRefreshClicked, this));
    CEGUI::Window* frameArea = root->getChild("FrameArea");
    RowWindows first;
    first.background = frameArea->getChild("ItemBackground");
    first.checkBox = first.background->getChild("Checkbox");
    first.checkBox->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                   CEGUI::Event::Subscriber(&GUI_LayerManager::onLayerToggled, this));
    first.label = first.checkBox->getChild("layerName");
    scroll_ = std::make_unique<Widget_AutoScroll>();
    frameArea->addChild(scroll_->outer);
    scroll_->outer->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    frameArea->removeChild(first.background);
    resetMaxSizeAndPropagateInput(first.background);
    scroll_->addChild(first.background);
    rows_.push_back(first);
    width = uint32_t(root->getPixelSize().d_width);
    height = uint32_t(root->getPixelSize().d_height);
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    root->setVisible(false);
    setRootWindow(root);
}

GUI_LayerManager::~GUI_LayerManager()
{
    // The rows live in the scroll content, inside the root: they go with it.
    scroll_.reset();
    if (CEGUI::Window* root = rootWindow(); root && CEGUI::WindowManager::getSingletonPtr()) {
        detach();
        CEGUI::WindowManager::getSingleton().destroyWindow(root);
        setRootWindow(nullptr);
    }
}

void GUI_LayerManager::setVisible(bool show)
{
    GUI_Base::setVisible(show);
    if (show)
        refresh();
}

void GUI_LayerManager::refresh()
{
    if (!scroll_ || rows_.empty())
        return;
    const bool before = updating;
    updating = true;
    const uint32_t mask = readMask ? readMask() : kAllLayers;
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    const RowWindows model = rows_.front();  // a copy: the list grows below
    while (rows_.size() < kRows.size()) {
        RowWindows row;
        row.background = manager.createWindow("centre/StaticImage");
        row.background->setSize(model.background->getSize());
        row.background->setProperty("FrameEnabled", "true");
        row.background->setProperty("BackgroundEnabled", "false");
        row.background->setProperty("FrameColours", "FF000000");
        row.background->setMouseInputPropagationEnabled(true);
        resetMaxSizeAndPropagateInput(row.background);
        scroll_->addChild(row.background);
        row.checkBox = manager.createWindow("centre/Checkbox");
        row.checkBox->setArea(model.checkBox->getArea());
        row.checkBox->setProperty("ImageNormal", "centre/Checkbox_box");
        row.checkBox->setProperty("ImageSelected", "centre/Checkbox_check");
        row.checkBox->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                     CEGUI::Event::Subscriber(&GUI_LayerManager::onLayerToggled, this));
        row.background->addChild(row.checkBox);
        row.label = manager.createWindow("centre/LabelMulti");
        row.label->setArea(model.label->getArea());
        row.label->setFont("Font_small");
        row.label->setProperty("DisabledTextColour", "FF000000");
        row.label->setProperty("NormalTextColour", "FF000000");
        row.label->setProperty("VertFormatting", "CentreAligned");
        row.label->setMousePassThroughEnabled(true);
        row.checkBox->addChild(row.label);
        rows_.push_back(row);
    }
    for (size_t i = kRows.size(); i < rows_.size(); ++i)
        rows_[i].background->hide();
    int visibleLayers = 0;
    for (size_t i = 0; i < kRows.size(); ++i) {
        const RowWindows& row = rows_[i];
        row.background->show();
        row.label->setText(utf8(kRows[i].text));
        if (isCategoryRow(i) || kRows[i].layer == 20)
            row.checkBox->setArea(
                CEGUI::URect(CEGUI::UDim(0, 10), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        if (kRows[i].layer != 0) {
            const bool on = (mask & layerBit(kRows[i].layer)) != 0;
            layerBoxSelect(row.checkBox, on);
            visibleLayers += on ? 1 : 0;
        }
    }
    scroll_->layoutChildren();
    for (size_t i = 0; i < kRows.size(); ++i) {
        if (!isCategoryRow(i))
            continue;
        bool all = true;
        for (size_t member = i + 1; member < kRows.size() && !isCategoryRow(member); ++member)
            all = all && layerBoxSelected(rows_[member].checkBox);
        layerBoxSelect(rows_[i].checkBox, all);
    }
    const int layerRows = int(kRows.size()) - 4;
    layerBoxSelect(selectAll_, visibleLayers == layerRows);
    total_->setText(utf8("全部：显示了" + std::to_string(visibleLayers) + "个图层，共" + std::to_string(layerRows) +
                         "个图层"));
    updating = before;
}

void GUI_LayerManager::storeMask(uint32_t mask)
{
    if (writeMask)
        writeMask(mask);
    refresh();
}

bool GUI_LayerManager::onLayerToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return false;
    const bool before = updating;
    updating = true;
    uint32_t mask = kAllLayers;
    for (size_t i = 0; i < kRows.size() && i < rows_.size(); ++i)
        if (kRows[i].layer != 0 && !layerBoxSelected(rows_[i].checkBox))
            mask &= ~layerBit(kRows[i].layer);
    const auto& event = static_cast<const CEGUI::WindowEventArgs&>(args);
    for (size_t i = 0; i < kRows.size() && i < rows_.size(); ++i) {
        if (!isCategoryRow(i) || rows_[i].checkBox != event.window)
            continue;
        const bool on = layerBoxSelected(event.window);
        for (int32_t layer : groupLayers(i))
            mask = on ? (mask | layerBit(layer)) : (mask & ~layerBit(layer));
    }
    storeMask(mask & kAllLayers);
    updating = before;
    return true;
}

bool GUI_LayerManager::onSelectAllToggled(const CEGUI::EventArgs& args)
{
    (void)args;
    if (updating)
        return false;
    const bool before = updating;
    updating = true;
    storeMask(layerBoxSelected(selectAll_) ? kAllLayers : 0u);
    updating = before;
    return true;
}

bool GUI_LayerManager::onRefreshClicked(const CEGUI::EventArgs& args)
{
    const auto& event = static_cast<const CEGUI::WindowEventArgs&>(args);
    if (event.window == refresh_)
        refresh();
    return true;
}

}  // namespace zel
