#include "dialogs/GUI_DraftManage.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>

#include "ui/DialogScopes.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace zel {

namespace {

constexpr const char* kDraftTitle = "导出图纸管理";

// The statistics dialog's feature bits, in the order of their names.
constexpr int kFeatureBits[10] = {0x1, 0x2, 0x4, 0x10, 0x40, 0x100, 0x200, 0x1000, 0x2000, 0x10000};
constexpr const char* kFeatureNames[10] = {"长宽,",       "形状,",     "洞口位置大小,", "桁架筋用量,", "桁架筋位置,",
                                           "底筋用量,",   "底筋位置,", "加强筋长度,",   "加强筋位置,", "板厚,"};

CEGUI::Window* draftContent(CEGUI::Window* root)
{
    if (!root || !root->isChild("StaticImage/StaticImage"))
        return nullptr;
    return root->getChild("StaticImage/StaticImage");
}

}  // namespace

GUI_DraftManage::GUI_DraftManage()
{
    caption = kDraftTitle;
    windowTitle = kDraftTitle;
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "StaticImageMain_v2");
    if (!root)
        return;
    CEGUI::Window* content = draftContent(root);
    if (content && content->isChild("ButtonTextDel"))
        content->getChild("ButtonTextDel")
            ->subscribeEvent(CEGUI::PushButton::EventClicked,
                             CEGUI::Event::Subscriber(&GUI_DraftManage::onDeleteClicked, this));
    list = std::make_unique<TreeView_Container>();
    list->setMultiSelect(true);
    if (content && content->isChild("StaticImage/StaticImage/Info")) {
        CEGUI::Window* info = content->getChild("StaticImage/StaticImage/Info");
        list->attachTo(info);
        if (list->root) {
            list->root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
            list->root->setSize(CEGUI::USize(CEGUI::UDim(0, 333), CEGUI::UDim(0, 361)));
        }
    }
    refresh();
    GUI_Base::setVisible(false);
}

GUI_DraftManage::~GUI_DraftManage()
{
    settingRows.clear();
    groupingSettings.clear();
    list.reset();
    destroyDialogRoot(*this);
}

std::string GUI_DraftManage::featureNames(int featureMask)
{
    std::string names;
    for (int i = 0; i < 10; ++i)
        if (featureMask & kFeatureBits[i])
            names += kFeatureNames[i];
    return names;
}

std::string GUI_DraftManage::settingText(const StatisticsBunddle& setting)
{
    return "精度: " + std::to_string(setting.tolerance) + "\n" + featureNames(setting.featureMask) + "\n" +
           "统计范围: " + setting.floorRange;
}

bool GUI_DraftManage::addGroupingSetting(int tolerance, int featureMask, const std::string& floorRange)
{
    for (const auto& setting : groupingSettings)
        if (setting->tolerance == tolerance && setting->featureMask == featureMask && setting->floorRange == floorRange)
            return true;
    groupingSettings.push_back(std::make_shared<StatisticsBunddle>(StatisticsBunddle{tolerance, featureMask, floorRange}));
    return false;
}

void GUI_DraftManage::refresh()
{
    restoreUpdatingFlag scope(updating);
    settingRows.clear();
    if (!list)
        return;
    list->clear();
    for (size_t k = 0; k < groupingSettings.size(); ++k) {
        TreeView_Item* item = list->addItem();
        if (!item)
            continue;
        const std::string text = settingText(*groupingSettings[k]);
        if (item->text != text)
            item->setText(text);
        item->setUserData(int64_t(k));
        item->setTextColour("FF000000");
        settingRows.push_back({item, groupingSettings[k]});
    }
}

void GUI_DraftManage::onModelChanging(void*) { eraseSelected(); }

void GUI_DraftManage::setVisible(bool show)
{
    refresh();
    GUI_Base::setVisible(show);
}

void GUI_DraftManage::eraseSelected()
{
    if (!list)
        return;
    const std::vector<TreeView_Item*> chosen = collectSelectedTreeItems(list->items);
    std::vector<std::shared_ptr<StatisticsBunddle>> gone;
    for (TreeView_Item* item : chosen) {
        for (const SettingRow& row : settingRows)
            if (row.item == item)
                gone.push_back(row.setting);
        list->removeItem(item);
    }
    for (SettingRow& row : settingRows)
        if (std::find(chosen.begin(), chosen.end(), row.item) != chosen.end())
            row.item = nullptr;
    std::erase_if(groupingSettings, [&](const std::shared_ptr<StatisticsBunddle>& s) {
        return std::find(gone.begin(), gone.end(), s) != gone.end();
    });
}

bool GUI_DraftManage::onDeleteClicked(const CEGUI::EventArgs&)
{
    onModelChanging(nullptr);
    return true;
}

}  // namespace zel
