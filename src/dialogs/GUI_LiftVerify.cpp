#include "dialogs/GUI_LiftVerify.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string_view>

#include "building/SelectionSet.h"
#include "dialogs/GUI_LiftPos.h"
#include "foundation/FileDialogs.h"
#include "foundation/LogBase.h"
#include "foundation/StartupFolder.h"
#include "lifting/LiftSettingFields.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "os/OpenFile.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/StandInRoot.h"
#include "ui/Widget_AutoScroll.h"
#include "vorn/cegui/GuiNames.h"

namespace zel {

namespace {

std::string liftReportFolder()
{
    const ObjectManager* manager = ObjectManager::getSingletonPtr();
    const std::string folder = manager && !manager->docxFolder.empty() ? manager->docxFolder : "resource/docx";
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    return ec ? folder : absolute.string();
}

// The report templates ship with the program: "resource/docx" of its start folder, whatever
// folder the user chose for the reports.
std::string liftTemplateFolder()
{
    const std::filesystem::path start = startupFolder.empty() ? std::filesystem::path(".") : std::filesystem::path(startupFolder);
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(start / "resource" / "docx", ec);
    return ec ? (start / "resource" / "docx").string() : folder.string();
}

CEGUI::String liftUtf8(const std::string& text)
{
    return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(text.c_str()));
}

CEGUI::Window* liftEventWindow(const CEGUI::EventArgs& args)
{
    return static_cast<const CEGUI::WindowEventArgs&>(args).window;
}

bool liftToggleSelected(const CEGUI::Window* window)
{
    const auto* toggle = dynamic_cast<const CEGUI::ToggleButton*>(window);
    return toggle && toggle->isSelected();
}

// Gives a new window the template's size, place, font, text and input propagation, and the
// template's value of each named property.
void copyWindowLook(const CEGUI::Window* from, CEGUI::Window* to, std::initializer_list<const char*> properties)
{
    to->setArea(from->getArea());
    to->setFont(from->getFont());
    to->setText(from->getText());
    to->setMouseInputPropagationEnabled(from->isMouseInputPropagationEnabled());
    for (const char* property : properties)
        to->setProperty(property, from->getProperty(property));
}

}  // namespace

GUI_LiftVerify::GUI_LiftVerify()
{
    caption = kCaption;
    windowTitle = kCaption;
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
    CEGUI::Window* root = layout->getChild(kRoot);
    layout->removeChild(root);
    manager->destroyWindow(layout);

    for (const LiftSettingField& field : kLiftSettingFields)
        bindSettingEditbox(root, field.editbox);
    rebarWeight_ = root->getChild("mSeperateRebarWeight");
    rebarWeight_->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                 CEGUI::Event::Subscriber(&GUI_LiftVerify::onRebarWeightToggled, this));
    for (const char* button :
         {"mVerifySelectedObjects", "mSaveVerifyResoults", "mDocxExamplePath", "mDocxCustomPath", "mLiftPosition"})
        root->getChild(button)->subscribeEvent(CEGUI::PushButton::EventClicked,
                                               CEGUI::Event::Subscriber(&GUI_LiftVerify::onButtonClicked, this));
    for (int i = 0; i < 3; ++i) {
        const std::string name = "mFilterType_" + std::to_string(i);
        bindListToggle(root, name.c_str());
        filters_[i] = root->getChild(name);
    }
    CEGUI::Window* resultFrame = root->getChild("mResoultFrame");
    CEGUI::Window* title = resultFrame->getChild("title");
    for (int i = 0; i < 4; ++i) {
        const std::string name = "mOrderType_" + std::to_string(i);
        bindListToggle(title, name.c_str());
        headers_[i] = title->getChild(name);
        VORN::subscribeGuiEvent(headers_[i], VORN::GuiEvents::CursorActivate,
                                CEGUI::Event::Subscriber(&GUI_LiftVerify::onResultClicked, this));
        arrows_[i] = headers_[i]->getChild("arrow");
    }
    // The template line of the layout is the first line of the scrolled list.
    CEGUI::Window* slidFrame = resultFrame->getChild("slidFrame");
    RowWindows first;
    first.frame = slidFrame->getChild("mOneResoult");
    const char* labelNames[4] = {"Nameid", "C_L", "G_k", "res"};
    for (int i = 0; i < 4; ++i)
        first.labels[i] = first.frame->getChild(labelNames[i]);
    VORN::subscribeGuiEvent(first.frame, VORN::GuiEvents::CursorActivate,
                            CEGUI::Event::Subscriber(&GUI_LiftVerify::onResultClicked, this));
    slidFrame->removeChild(first.frame);
    scroll_ = std::make_unique<Widget_AutoScroll>();
    scroll_->fillWidth = false;
    scroll_->attachTo(slidFrame);
    if (scroll_->outer)
        scroll_->outer->moveToBack();
    resetMaxSizeAndPropagateInput(first.frame);
    scroll_->addChild(first.frame);
    scroll_->layoutChildren();
    first.frame->setVisible(false);
    rowWindows_.push_back(first);
    readListOptions();

    width = uint32_t(root->getWidth().d_offset);
    height = uint32_t(root->getHeight().d_offset);
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    root->setVisible(false);
    setRootWindow(root);
}

GUI_LiftVerify::~GUI_LiftVerify()
{
    scroll_.reset();
    destroyStandInRoot(*this);
}

void GUI_LiftVerify::bindSettingEditbox(CEGUI::Window* root, const char* name)
{
    CEGUI::Window* window = root->getChild(name);
    auto* box = dynamic_cast<CEGUI::Editbox*>(window);
    if (!box)
        return;
    for (const LiftSettingField& field : kLiftSettingFields)
        if (std::string_view(field.editbox) == name)
            box->setValidationString(field.validation);
    box->subscribeEvent(CEGUI::Window::EventActivated, CEGUI::Event::Subscriber(&GUI_Base::rememberActivatedText, static_cast<GUI_Base*>(this)));
    box->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                        CEGUI::Event::Subscriber(&GUI_LiftVerify::onSettingEdited, this));
    box->subscribeEvent(CEGUI::Window::EventDeactivated, CEGUI::Event::Subscriber(&GUI_LiftVerify::onSettingEdited, this));
    addToTabGroup(1, box);
}

void GUI_LiftVerify::bindListToggle(CEGUI::Window* parent, const char* name)
{
    parent->getChild(name)->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                           CEGUI::Event::Subscriber(&GUI_LiftVerify::onListOptionChanged, this));
}

void GUI_LiftVerify::setVisible(bool show)
{
    GUI_Base::setVisible(show);
    if (show)
        refresh();
}

void GUI_LiftVerify::refresh()
{
    if (!isVisible())
        return;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* root = rootWindow();
    if (const ObjectManager* manager = ObjectManager::getSingletonPtr(); manager && root) {
        for (const LiftSettingField& field : kLiftSettingFields)
            root->getChild(field.editbox)->setText(liftUtf8(liftSettingText(*manager, field.editbox)));
        if (auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(rebarWeight_))
            toggle->setSelected(manager->includeBarWeight == 0);
    }
    refreshResultList();
}

bool GUI_LiftVerify::onSettingEdited(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    auto* box = dynamic_cast<CEGUI::Editbox*>(liftEventWindow(args));
    if (!box)
        return true;
    box->setSelection(0, 0);
    if (box->getText() == lastActivatedText())
        return true;
    lastActivatedText() = box->getText();
    if (applySettingText(box->getName().c_str(), box->getText().c_str())) {
        box->setCaretIndex(0);
        box->setSelection(0, 0);
        box->deactivate();
        return true;
    }
    // Refused (the note is printed): every box shows the current settings again and this one
    // stays active with its text selected.
    refresh();
    lastActivatedText() = box->getText();
    box->setCaretIndex(0);
    box->setSelection(0, box->getText().length());
    box->activate();
    return true;
}

bool GUI_LiftVerify::onRebarWeightToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* window = liftEventWindow(args);
    if (window == rebarWeight_)
        if (ObjectManager* manager = ObjectManager::getSingletonPtr())
            applyLiftSeparateBarWeight(*manager, liftToggleSelected(window));
    return true;
}

bool GUI_LiftVerify::onButtonClicked(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    const std::string name = liftEventWindow(args)->getName().c_str();
    if (name == "mVerifySelectedObjects") {
        runChecks();
        refreshResultList();
    } else if (name == "mSaveVerifyResoults") {
        exportReports();
    } else if (name == "mDocxExamplePath") {
        openReportFolder();
    } else if (name == "mDocxCustomPath") {
        chooseReportFolder();
    } else if (name == "mLiftPosition") {
        if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->liftPos)
            main->liftPos->setVisible(true);
    }
    return true;
}

bool GUI_LiftVerify::onListOptionChanged(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* window = liftEventWindow(args);
    if (!liftToggleSelected(window))
        return true;
    if (std::find(std::begin(headers_), std::end(headers_), window) != std::end(headers_)) {
        ascending = true;
        headerJustSelected = true;
    }
    readListOptions();
    refreshResultList();
    return true;
}

bool GUI_LiftVerify::onResultClicked(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* window = liftEventWindow(args);
    for (size_t i = 0; i < shownRows.size() && i < rowWindows_.size(); ++i)
        if (rowWindows_[i].frame == window && window->isVisible()) {
            showRowMember(i);
            break;
        }
    for (CEGUI::Window* header : headers_)
        if (header && header == window && liftToggleSelected(header)) {
            if (headerJustSelected) {
                headerJustSelected = false;
            } else {
                ascending = !ascending;
                refreshResultList();
            }
        }
    return true;
}

void GUI_LiftVerify::readListOptions()
{
    if (!filters_[0])
        return;
    if (liftToggleSelected(filters_[2]))
        filter = LiftRowFilter::All;
    else if (liftToggleSelected(filters_[0]))
        filter = LiftRowFilter::Passed;
    else if (liftToggleSelected(filters_[1]))
        filter = LiftRowFilter::Failed;
    constexpr LiftRowOrder kOrders[4] = {LiftRowOrder::Name, LiftRowOrder::VerticalCapacity,
                                         LiftRowOrder::RequiredCapacity, LiftRowOrder::Margin};
    for (int i = 0; i < 4; ++i)
        if (liftToggleSelected(headers_[i])) {
            order = kOrders[i];
            break;
        }
}

void GUI_LiftVerify::showShownRows()
{
    if (!scroll_ || rowWindows_.empty())
        return;
    for (int i = 0; i < 4; ++i) {
        const bool selected = order && int(*order) == i;
        arrows_[i]->setVisible(selected);
        if (selected)
            arrows_[i]->setProperty("Image", ascending ? "centre/SmallUpArrow" : "centre/SmallDownArrow");
    }
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    const RowWindows model = rowWindows_.front();  // a copy: the list grows below
    while (rowWindows_.size() < shownRows.size()) {
        RowWindows row;
        row.frame = manager.createWindow("centre/StaticImage");
        VORN::subscribeGuiEvent(row.frame, VORN::GuiEvents::CursorActivate,
                                CEGUI::Event::Subscriber(&GUI_LiftVerify::onResultClicked, this));
        for (int i = 0; i < 4; ++i) {
            row.labels[i] = manager.createWindow("centre/Label");
            row.frame->addChild(row.labels[i]);
            copyWindowLook(model.labels[i], row.labels[i], {"HorzFormatting", "MousePassThroughEnabled"});
        }
        copyWindowLook(model.frame, row.frame, {"BackgroundEnabled", "FrameEnabled", "BackgroundColours"});
        resetMaxSizeAndPropagateInput(row.frame);
        scroll_->addChild(row.frame);
        rowWindows_.push_back(row);
    }
    for (size_t i = 0; i < rowWindows_.size(); ++i)
        rowWindows_[i].frame->setVisible(i < shownRows.size());
    scroll_->layoutChildren();

    CEGUI::Window* plain = manager.createWindow("centre/Label");
    const CEGUI::String plainColour = plain->getProperty("NormalTextColour");
    manager.destroyWindow(plain);
    for (size_t i = 0; i < shownRows.size(); ++i) {
        const RowWindows& row = rowWindows_[i];
        const LiftRowTexts texts = liftCheckRowTexts(*shownRows[i]);
        row.frame->setProperty("BackgroundEnabled", texts.shortCapacity ? "True" : "False");
        row.labels[0]->setText(liftUtf8(texts.name));
        row.labels[1]->setText(liftUtf8(texts.capacity));
        row.labels[2]->setText(liftUtf8(texts.required));
        row.labels[3]->setText(liftUtf8(texts.result));
        row.labels[3]->setProperty("NormalTextColour", texts.resultRed ? CEGUI::String("ffff0000") : plainColour);
    }
}

void GUI_LiftVerify::loadReportTemplates(const std::string& folder)
{
    templates.load(folder);
    templatesLoaded = true;
    for (const std::string& missing : templates.missing)
        consolePrint("吊装验算模板无法读取：" + escapeConsoleMarkup(missing), kConsoleError);
}

void GUI_LiftVerify::runChecks()
{
    const GUI_Main* main = GUI_Main::getSingletonPtr();
    runChecks(main ? main->selection.objects : std::vector<std::shared_ptr<BaseObject>>{});
}

void GUI_LiftVerify::runChecks(const std::vector<std::shared_ptr<BaseObject>>& selection)
{
    shownRows.clear();
    checks.run(selection, LiftCheckSettings::current());
    refreshResultList();
}

void GUI_LiftVerify::refreshResultList()
{
    shownRows = liftCheckShownRows(checks.rows, filter, order, ascending);
    showShownRows();
}

void GUI_LiftVerify::showRowMember(size_t shownIndex)
{
    if (shownIndex >= shownRows.size())
        return;
    const std::shared_ptr<BaseObject> member = shownRows[shownIndex]->member.lock();
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!member || member->isRemoved() || !main)
        return;
    main->endIsolation();
    main->selectObjects({member}, true, nullptr, false, false);
    main->isolateSelection(nullptr, false);
    main->selectObjects({member}, true, nullptr, true, false);
    main->zoomExtents();
}

bool GUI_LiftVerify::applySettingText(const std::string& editbox, const std::string& text)
{
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (manager && applyLiftSetting(*manager, editbox, text))
        return true;
    consolePrint(kLiftSettingRefused, kConsoleHint);
    return false;
}

bool GUI_LiftVerify::exportReports()
{
    if (shownRows.empty()) {
        consolePrint("吊装验算0个物体可导出!", kConsoleHint);
        return true;
    }
    std::string folder;
    if (!browseForProjectFolder(folder, "选择文件保存位置"))
        return true;
    exportReportsTo(folder);
    return true;
}

LiftReportResult GUI_LiftVerify::exportReportsTo(const std::string& folder)
{
    // The templates are read at the first export, so a missing one is named where it matters.
    if (!templatesLoaded) {
        templatesLoaded = true;
        loadReportTemplates(liftTemplateFolder());
    }
    const LiftReportResult result = writeLiftReports(shownRows, folder, templates);
    for (const std::string& failure : result.failures)
        consolePrint("创建验算文件失败：" + escapeConsoleMarkup(failure), kConsoleError);
    consolePrint(result.message, kConsoleHint);
    return result;
}

void GUI_LiftVerify::openReportFolder()
{
    const std::string folder = liftReportFolder();
    if (!os::openFile(folder))
        consolePrint("打开保存位置" + escapeConsoleMarkup(folder) + "/ 失败!", kConsoleError);
}

void GUI_LiftVerify::chooseReportFolder()
{
    std::string folder;
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (browseForProjectFolder(folder, "选择文件保存位置") && manager)
        manager->docxFolder = folder;
    else
        consolePrint("选择文件保存位置失败!", kConsoleError);
}

}  // namespace zel
