/*
 * Presents the data read from detail sheets on three pages beside a sheet list and turns button
 * presses into corrections, exports and model building. The constructor builds all windows or none
 * and subscribes to events only afterwards; most entry points return early when there is no root
 * window. A toggle picks the page, and refresh rebuilds only pages that are visible, so visibility
 * has to be set before it is called. The chosen sheet is kept in selectedSheetIndex, and the sheet
 * data comes from the current processor. The updating flag is shared by nearly all handlers and
 * marks changes made by the dialog itself.
 */
#include "dialogs/GUI_ParmtabPhase.h"

#include <CEGUI/CEGUI.h>
#include <SDL2/SDL.h>

#include <cmath>
#include <stdexcept>

#include "app/GraphicsSystem.h"
#include "command/CommandManager.h"
#include "foundation/CurrentUser.h"
#include "foundation/LogBase.h"
#include "foundation/Utf8Text.h"
#include "model/ObjectManager.h"
#include "os/MessageBox.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/SheetTableRows.h"
#include "statistics/CustomizedExcel.h"
#include "dialogs/ParmtabSketchImages.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/TabSystem.h"
#include "ui/TreeView_Container.h"
#include "ui/Widget_AutoScroll.h"

namespace zel {

namespace {

// A named window below parent (a path first, then anywhere in its tree); a missing one is an
// error of the installation.
CEGUI::Window* parmtabChild(CEGUI::Window* parent, const char* name)
{
    // Never returns null: a missing window throws, the constructor catches it, and the dialog
    // stays without windows. Pointers obtained here can therefore be used without a test once the
    // dialog is built.
    if (parent->isChild(name))
        return parent->getChild(name);
    if (CEGUI::Window* found = parent->getChildRecursive(name))
        return found;
    throw std::runtime_error(std::string("窗口 ") + name + " 不存在");
}

CEGUI::UDim parmtabPx(float px)
{
    // The relative part is zero, so the value is a plain pixel offset that does not follow the
    // parent's size.
    return CEGUI::UDim(0, px);
}

constexpr const char* kParmtabHelpText =
    "Varkon功能可输出两种成果：\n本界面输出的EXEL基于详图BOM表的解析结果导出。\n生成模型后按模型界面导出则基于实体模型导出。\n"
    "如需生成实体模型，请进入Varkon菜单：按生成模型->匹配位置->完成反向模型\n的顺序依次操作 。（注意：点击完成后，无法再次进行匹配位置）\n"
    "（生成模型后，不管要不要匹配位置，请点击完成反向模型，否则模型不会保存）\n如解析结果未能完全正确，可以尝试自定义各个表头文字区域和自定义匹配规则\n"
    "反向建模的逻辑为：用平面布置图生成普通模型(默认参数)，用详图生成反向模型，\n然后将反向模型的位置匹配到普通模型上，然后删除普通模型上相应的构件，\n"
    "位置匹配时，优先按相同的命名且大小";

}  // namespace

const std::array<const char*, 9>& GUI_ParmtabPhase::customBarTypeNames()
{
    // The position in this array is the item ID in the type combo box, for example 2 for "直筋".
    // Inserting a name in the middle would renumber the ones after it.
    static const std::array<const char*, 9> names = {"未分类",     "自定义",     "直筋",       "单端90度",   "双端90度",
                                                     "单端135度", "双端135度", "焊接封闭箍", "弯折封闭箍"};
    return names;
}

GUI_ParmtabPhase::GUI_ParmtabPhase() : sketches_(std::make_unique<ParmtabSketchImages>())
{
    caption = kTitle;
    windowTitle = kTitle;
    // Filled before the check for a GUI, so the lists exist even without windows, and before
    // buildWindows, which copies the first list into a combo box.
    buildKeywordChoices();
    if (!CEGUI::WindowManager::getSingletonPtr())
        return;
    try {
        if (!buildWindows())
            return;
    } catch (const CEGUI::Exception& error) {
        consolePrint(std::string("无法建立界面 ") + kLayout + ": " + error.getMessage().c_str(), kConsoleError);
        return;
    } catch (const std::exception& error) {
        consolePrint(std::string("无法建立界面 ") + kLayout + ": " + error.what(), kConsoleError);
        return;
    }
    // Reached only when each window was found, which subscribeEvents relies on when it uses the
    // pointers untested.
    subscribeEvents();
    GUI_Base::setVisible(false);
}

void GUI_ParmtabPhase::buildKeywordChoices()
{
    // One list for each kind of table: components, rebars, trusses and the remaining parts. Codes
    // are combined by bits, so the total weight is the weight code plus the total bit. The
    // position in the list serves as the combo item's ID, and position 0 stands for ignoring the
    // column.
    auto& component = keywordChoices_[0];
    component = {{0, "忽略"},
                 {CK_NUMBER, "编号"},
                 {CK_CONCRETE, "混凝土强度"},
                 {CK_SIZE, "长*宽*(高+现浇)"},
                 {CK_LENGTH, "长"},
                 {CK_WIDTH, "宽"},
                 {CK_HEIGHT, "高"},
                 {CK_COMPOSITE, "现浇厚度"},
                 {CK_PER_FLOOR, "个/层"},
                 {CK_TOTAL_COUNT, "总数"},
                 {CK_ELEVATION, "标高段"},
                 {CK_FLOOR, "楼层"},
                 {CK_FLOOR_COUNT, "层数"},
                 {CK_TOTAL | CK_WEIGHT, "总重"},
                 {CK_WEIGHT, "单重"},
                 {CK_TOTAL | CK_VOLUME, "总体积"},
                 {CK_VOLUME, "体积"},
                 {CK_REMARK, "备注"}};
    auto& rebar = keywordChoices_[1];
    rebar = {{0, "忽略"},
             {CK_NUMBER, "编号"},
             {CK_BAR_GRADE, "钢筋强度/数量/直径"},
             {CK_TYPE, "类型"},
             {CK_DIAMETER, "直径"},
             {CK_COUNT_DIAMETER, "数量 + 直径"},
             {CK_RADIUS, "半径"},
             {CK_TRUSS, "桁架筋"},
             {CK_SKETCH, "加工尺寸(简图)"},
             {CK_TOTAL | CK_COUNT, "总数"},
             {CK_COUNT, "数量"},
             {CK_TOTAL | CK_WEIGHT, "总重"},
             {CK_WEIGHT, "单重"},
             {CK_TOTAL | CK_LENGTH, "总长"},
             {CK_LENGTH, "单长"},
             {CK_REMARK, "备注"}};
    // The truss list is the rebar list with the truss designation in place of the type.
    auto& truss = keywordChoices_[2];
    // Position 3 of the copy is the type entry, which becomes the designation. The insertion at
    // the same position then pushes it to 4, so the list runs: ignore, number, grade, designation
    // with length, designation, diameter. A change to the first four rebar entries has to be
    // matched here.
    truss = rebar;
    truss[3] = {CK_SPEC, "规格(如A75)"};
    truss.insert(truss.begin() + 3, KeywordChoice{CK_SPEC_LENGTH, "规格(如A75) + 长度"});
    keywordChoices_[3] = {{0, "忽略"},          {CK_NUMBER, "编号"},          {CK_SPEC, "规格"},
                          {CK_TOTAL | CK_COUNT, "总数"}, {CK_COUNT, "数量"},           {CK_REMARK, "备注"},
                          {CK_CABLE_BOX, "线盒"},      {CK_WATER_STOP, "止水节"}};
}

bool GUI_ParmtabPhase::buildWindows()
{
    // Takes the pieces out of the loaded layout and arranges them under one root, which the dialog
    // owns at the end. Any missing window leaves by exception, and the two guards then clean up.
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    CEGUI::Window* layout = manager.loadLayoutFromFile(kLayout);
    // Destroys what is left of the layout on each way out. Windows moved to the root beforehand
    // are no longer its children and survive.
    struct LayoutGuard {
        CEGUI::Window* window;
        ~LayoutGuard() { CEGUI::WindowManager::getSingleton().destroyWindow(window); }
    } layoutGuard{layout};

    CEGUI::Window* root = layout->getChild("parmtabphase");
    root->setPosition(CEGUI::UVector2(parmtabPx(0), parmtabPx(0)));
    layout->removeChild(root);
    // Once the root has left the layout, the layout's guard no longer covers it. This second guard
    // destroys it if a later lookup throws, and is disarmed at the end.
    struct RootGuard {
        CEGUI::Window* window;
        ~RootGuard()
        {
            if (window)
                CEGUI::WindowManager::getSingleton().destroyWindow(window);
        }
    } rootGuard{root};

    listFrame_ = parmtabChild(root, "listFrame");
    pages_[0] = parmtabChild(root, "searchResoutFrame");
    // Pages 2 and 3 lie beside the root in the layout. They are moved into it, hidden and laid
    // over page 1, so that showing a page is only a matter of visibility.
    for (int i = 1; i < 3; ++i) {
        CEGUI::Window* pageWindow = layout->getChild(i == 1 ? "searchResoutFrame2" : "searchResoutFrame3");
        layout->removeChild(pageWindow);
        root->addChild(pageWindow);
        pageWindow->setVisible(false);
        pageWindow->setPosition(pages_[0]->getPosition());
        pages_[size_t(i)] = pageWindow;
    }
    slidwindow_ = pages_[0]->getChild("searchResoutFrame2/slidwindow");
    multiPlateInfoFrame_ = parmtabChild(slidwindow_, "mMultiPlateInfoFrame");
    multiPlateInfoFrame_->setPosition(CEGUI::UVector2(parmtabPx(0), parmtabPx(0)));
    for (const char* name : {"mDeleteSelectedMultiPlateInfo", "mDeleteAllLikeSelectedMultiPlateInfo"})
        buttons_.emplace_back(name, parmtabChild(multiPlateInfoFrame_, name));
    componentList_ = std::make_unique<TreeView_Container>();
    componentList_->attachTo(multiPlateInfoFrame_);
    // Full width, and the full height less 20 pixels, which stay free at the bottom of the frame.
    componentList_->root->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, -20)));
    componentList_->root->setPosition(CEGUI::UVector2(parmtabPx(0), parmtabPx(0)));
    componentList_->setMultiSelect(false);
    componentList_->setFilterBarVisible(false);
    componentList_->setRefreshButtonVisible(false);
    deleteAllLikeEmbed_ = parmtabChild(slidwindow_, "mDeleteAllLikeSelectedEmbed");
    deleteAllLikeEmbed_->setAlwaysOnTop(true);
    buttons_.emplace_back("mDeleteAllLikeSelectedEmbed", deleteAllLikeEmbed_);

    // Toggle i belongs to page i; onPageToggle compares the two arrays by index.
    for (int i = 0; i < 3; ++i)
        toggles_[size_t(i)] = parmtabChild(root, ("resoult_" + std::to_string(i)).c_str());
    for (const char* name : {"ButtonExportExel", "mBtnHelp", "mBtnCreateRevModel", "mBtnDuplicateFromCount",
                             "mBtnRevModelPositionMatch", "mBtnFinishPositionMatch"})
        buttons_.emplace_back(name, parmtabChild(root, name));
    buttons_.emplace_back("research2", parmtabChild(pages_[1], "research2"));

    // Page 2: the three sections in one scroll area on a frameless image.
    page2Image_ = manager.createWindow("centre/StaticImage");
    page2Image_->setProperty("FrameEnabled", "false");
    // With the offset of 5, a width reduced by 10 leaves 5 pixels on either side, and a height
    // reduced by 40 leaves 5 above and 35 below.
    page2Image_->setSize(CEGUI::USize(CEGUI::UDim(1, -10), CEGUI::UDim(1, -40)));
    page2Image_->setPosition(CEGUI::UVector2(parmtabPx(5), parmtabPx(5)));
    pages_[1]->addChild(page2Image_);
    page2Scroll_ = std::make_unique<Widget_AutoScroll>();
    page2Scroll_->attachTo(page2Image_);
    page2Scroll_->outer->setPosition(CEGUI::UVector2(parmtabPx(0), parmtabPx(0)));
    page2Scroll_->bottomSpace = 90.0f;
    page2Scroll_->scrollStrip->setEnabled(true);
    for (int i = 0; i < 3; ++i) {
        // Found under the page first and then moved into the scroll area. The minimum size is
        // lifted so that a section may become smaller than the layout would allow.
        CEGUI::Window* section = parmtabChild(pages_[1], ("SRSlidFrame_" + std::to_string(i)).c_str());
        section->setMinSize(CEGUI::USize(parmtabPx(0), parmtabPx(0)));
        page2Scroll_->addChild(section);
        page2Scroll_->layoutChildren();
        keywordSections_[size_t(i)] = section;
    }
    // Maps each link frame to the section that holds it: frames 0 and 4 lie in section 0, 1 and 2
    // in section 1, and 3 in section 2.
    const int sectionOf[5] = {0, 1, 1, 2, 0};
    for (int k = 0; k < 5; ++k)
        keywordLinkFrames_[size_t(k)] =
            parmtabChild(keywordSections_[size_t(sectionOf[k])], ("mKeywordLinkFrame_" + std::to_string(k)).c_str());
    CEGUI::Window* templateEdit = parmtabChild(keywordLinkFrames_[0], "kwlink_editbox");
    CEGUI::Window* templateCombo = parmtabChild(keywordLinkFrames_[0], "kwlink_combobox");
    // Mouse input these boxes do not use themselves is passed on to their parents, so the scroll
    // area still gets it while the pointer is over a box. The parts of the combo box need the same
    // setting, being windows of their own.
    templateEdit->setMouseInputPropagationEnabled(true);
    templateCombo->setMouseInputPropagationEnabled(true);
    if (auto* combo = dynamic_cast<CEGUI::Combobox*>(templateCombo)) {
        combo->getEditbox()->setMouseInputPropagationEnabled(true);
        combo->getPushButton()->setMouseInputPropagationEnabled(true);
        for (size_t i = 0; i < keywordChoices_[0].size(); ++i) {
            // The ID is the index into keywordChoices_[0], which leads from a chosen item back to
            // its code. The combo box owns the items and deletes them.
            auto* item = new CEGUI::ListboxTextItem(utf8(keywordChoices_[0][i].label), CEGUI::uint(i));
            item->setTextColours(CEGUI::Colour(0xFF000000));
            combo->addItem(item);
        }
    }
    // This pair stays hidden and is the first entry of the row list; subscribeEvents reaches the
    // combo box through that first entry.
    templateEdit->setVisible(false);
    templateCombo->setVisible(false);
    keywordLinkRows_[0].emplace_back(templateEdit, templateCombo);

    // Page 3.
    CEGUI::Window* page3 = pages_[2];
    batchedFrame_ = parmtabChild(page3, "batchedRbParmFrame");
    ignoreDiameter_ = parmtabChild(page3, "mIgnoreRbDiameter");
    for (const char* name : {"mApplyToRbdata_CurrentType", "mApplyToRbdata_All", "mResetToRbdata_CurrentType",
                             "mResetToRbdata_All", "mSaveFormula", "mAutoMatchFormula"})
        buttons_.emplace_back(name, parmtabChild(page3, name));
    includeLength_ = parmtabChild(batchedFrame_, "mApplyToRbdata_IncludeLength");
    includeWeight_ = parmtabChild(batchedFrame_, "mApplyToRbdata_IncludeWeight");
    buttons_.emplace_back("seperateType", parmtabChild(batchedFrame_, "seperateType"));
    // The layout supplies the first formula row, so formulaRows_ is not empty once the windows are
    // built; subscribeEvents prepares that row.
    formulaRows_.push_back({parmtabChild(batchedFrame_, "lable_add"), parmtabChild(batchedFrame_, "lable_multi"),
                            parmtabChild(batchedFrame_, "editbox_length"), parmtabChild(batchedFrame_, "editbox_multi")});
    CEGUI::Window* results = parmtabChild(batchedFrame_, "mFormulaResoultFrame");
    // Entry 0 is the frame and entries 1 to 6 follow the order of the names. The first two are the
    // ones that get a validation pattern and a text handler, so reordering the names would move
    // both to other fields.
    formulaResults_[0] = results;
    const char* resultNames[6] = {"mFormulaResoul_multiD",    "mFormulaResoul_aditionalLength", "mFormulaResoul_newLength",
                                  "mFormulaResoul_DeltaLength", "mFormulaResoul_newWeight",       "mFormulaResoul_DeltaWeight"};
    for (int i = 0; i < 6; ++i)
        formulaResults_[size_t(i + 1)] = parmtabChild(results, resultNames[i]);
    CEGUI::Window* statsFrame = parmtabChild(batchedFrame_, "mStaticsFrame");
    // The name ends in the row and then the column: row 2, column 3 is "mStaticsInfo_23".
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            statistics_[size_t(r)][size_t(c)] =
                parmtabChild(statsFrame, ("mStaticsInfo_" + std::to_string(r) + std::to_string(c)).c_str());
    density_ = parmtabChild(batchedFrame_, "mDensity_Rebar2");
    diameter_ = parmtabChild(batchedFrame_, "diameter");
    customType_ = parmtabChild(batchedFrame_, "mRbCustomType");
    customTypeName_ = parmtabChild(batchedFrame_, "mCustomTypeName");
    // Does nothing if the window is not an edit box. The patterns limit the characters and not the
    // form, and they accept empty text: "1.2.3" and a lone "-" pass the first one, so a valid text
    // need not be a number.
    auto validate = [](CEGUI::Window* window, const char* pattern) {
        if (auto* box = dynamic_cast<CEGUI::Editbox*>(window))
            box->setValidationString(pattern);
    };
    validate(formulaResults_[1], "[0-9.-]*");
    validate(formulaResults_[2], "[0-9-]*");
    validate(density_, "[0-9]*");
    validate(diameter_, "[0-9]*");
    if (auto* combo = dynamic_cast<CEGUI::Combobox*>(customType_)) {
        const auto& names = customBarTypeNames();
        for (size_t i = 0; i < names.size(); ++i) {
            auto* item = new CEGUI::ListboxTextItem(utf8(names[i]), CEGUI::uint(i));
            item->setTextColours(CEGUI::Colour(0xFF000000));
            combo->addItem(item);
        }
        // With typing switched off, a choice can only be one of the listed names.
        combo->setReadOnly(true);
    }

    // Page 1's table column scrolls inside its frame.
    page1Scroll_ = std::make_unique<Widget_AutoScroll>();
    page1Scroll_->outer->setAlwaysOnTop(true);
    // The parent has to be read before slidwindow_ goes into the scroll area, since that gives it
    // a new parent. The scroll area takes its place in the old one.
    CEGUI::Window* columnParent = slidwindow_->getParent();
    columnParent->addChild(page1Scroll_->outer);
    page1Scroll_->scrollStrip->setEnabled(true);
    page1Scroll_->addChild(slidwindow_);

    auto makeList = [](CEGUI::Window* parent, bool multi) {
        auto list = std::make_unique<TreeView_Container>();
        list->attachTo(parent);
        list->root->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, -1)));
        list->root->setPosition(CEGUI::UVector2(parmtabPx(0), parmtabPx(0)));
        list->setMultiSelect(multi);
        list->setFilterBarVisible(true);
        list->setRefreshButtonVisible(true);
        return list;
    };
    // Only the member list allows several rows at once, so that a group of bars can be edited or
    // split together. The sheet list and the type list hold a single choice, and their refresh
    // buttons rebuild the data behind them.
    sheetList_ = makeList(listFrame_, false);
    sheetList_->setRefreshHandler([this] { rebuildSheetList(); });
    barTypeList_ = makeList(parmtabChild(page3, "listFrame"), false);
    barTypeList_->setRefreshHandler([this] { regroupBarTypes(); });
    barMemberList_ = makeList(parmtabChild(page3, "listFrame2"), true);

    // The tables go into slidwindow_ and so scroll together with the component list. A table
    // without a root window is kept but not shown.
    for (auto& table : tables_) {
        table = std::make_unique<TabSystem>();
        if (table->rootWindow()) {
            slidwindow_->addChild(table->rootWindow());
            table->rootWindow()->setPosition(CEGUI::UVector2(parmtabPx(0), parmtabPx(0)));
        }
    }

    width = uint32_t(root->getPixelSize().d_width);
    height = uint32_t(root->getPixelSize().d_height);
    // From here the dialog owns the root. Were the guard still armed, it would destroy the window
    // on return.
    rootGuard.window = nullptr;
    setRootWindow(root);
    return true;
}

void GUI_ParmtabPhase::subscribeEvents()
{
    // One subscriber per window: a window deletes the functor of its subscribers when it goes.
    for (auto& [name, window] : buttons_)
        window->subscribeEvent(CEGUI::PushButton::EventClicked,
                               CEGUI::Event::Subscriber(&GUI_ParmtabPhase::onPushButton, this));
    for (CEGUI::Window* toggle : toggles_)
        toggle->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                               CEGUI::Event::Subscriber(&GUI_ParmtabPhase::onPageToggle, this));
    // Both combo boxes get the same four handlers. The mouse press is swallowed because the first
    // one passes mouse input on to its parents, and the press that opens the list should go no
    // further.
    for (CEGUI::Window* combo : {keywordLinkRows_[0].front().second, customType_}) {
        combo->subscribeEvent(CEGUI::Combobox::EventListSelectionAccepted,
                              CEGUI::Event::Subscriber(&GUI_ParmtabPhase::onComboChoice, this));
        combo->subscribeEvent(CEGUI::Window::EventMouseButtonDown, CEGUI::Event::Subscriber(&GUI_ParmtabPhase::swallowEvent));
        combo->subscribeEvent(CEGUI::Combobox::EventDropListDisplayed, CEGUI::Event::Subscriber(&GUI_ParmtabPhase::onDropListShown));
        combo->subscribeEvent(CEGUI::Combobox::EventDropListRemoved, CEGUI::Event::Subscriber(&GUI_ParmtabPhase::onDropListRemoved));
    }
    prepareFormulaRow(formulaRows_.front());
    // Only fields the user types in are listed; the other result fields just display values.
    for (CEGUI::Window* field : {density_, diameter_, customTypeName_, formulaResults_[1], formulaResults_[2]})
        field->subscribeEvent(CEGUI::Window::EventTextChanged,
                              CEGUI::Event::Subscriber(&GUI_ParmtabPhase::onFormulaFieldEdit, this));
    for (CEGUI::Window* box : {ignoreDiameter_, includeWeight_})
        box->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                            CEGUI::Event::Subscriber(&GUI_ParmtabPhase::onCheckBox, this));
    // The lists hand themselves to one common handler, which tells them apart by address.
    sheetList_->subscribeEvent(TreeView_Container::EventItemSelectionStateChanged,
                               [this](TreeView_Container& list) { onListSelection(list); });
    barTypeList_->subscribeEvent(TreeView_Container::EventItemSelectionStateChanged,
                                 [this](TreeView_Container& list) { onListSelection(list); });
    barMemberList_->subscribeEvent(TreeView_Container::EventItemSelectionStateChanged,
                                   [this](TreeView_Container& list) { onListSelection(list); });
}

GUI_ParmtabPhase::~GUI_ParmtabPhase()
{
    // The tables, lists and scroll areas manage windows inside the root's tree, so they have to go
    // while that tree still exists. The root is destroyed last.
    for (auto& table : tables_)
        table.reset();
    sheetList_.reset();
    barTypeList_.reset();
    barMemberList_.reset();
    componentList_.reset();
    page1Scroll_.reset();
    page2Scroll_.reset();
    destroyDialogRoot(*this);
}

CEGUI::Window* GUI_ParmtabPhase::button(const std::string& name) const
{
    // Gives null for an unknown name. refresh uses the result untested, which holds only for names
    // that buildWindows registers.
    for (const auto& [key, window] : buttons_)
        if (key == name)
            return window;
    return nullptr;
}

void GUI_ParmtabPhase::refresh()
{
    if (!rootWindow())
        return;
    // Held while the pages are filled, so that the selection and text events this raises are not
    // taken for input.
    restoreUpdatingFlag scope(updating);
    // Each page is rebuilt only while it is visible; a hidden one catches up when its toggle calls
    // this again. The sheet list is not touched here.
    if (pages_[2]->isVisible())
        regroupBarTypes();
    if (pages_[0]->isVisible())
        rebuildPage1();
    if (pages_[1]->isVisible())
        fillKeywordLinks();
    for (const char* name : {"mBtnCreateRevModel", "mBtnRevModelPositionMatch", "mBtnFinishPositionMatch"})
        button(name)->setVisible(true);
    refreshDensityField();
}

void GUI_ParmtabPhase::setVisible(bool show)
{
    GUI_Base::setVisible(show);
    if (!show || !rootWindow())
        return;
    {
        // Showing the dialog returns it to page 1, whichever page was open before. The flag keeps
        // the toggle events from reaching onPageToggle, so the pages are switched here by hand.
        restoreUpdatingFlag scope(updating);
        setToggleSelected(toggles_[0], true);
        setToggleSelected(toggles_[1], false);
        setToggleSelected(toggles_[2], false);
        pages_[0]->setVisible(true);
        pages_[1]->setVisible(false);
        pages_[2]->setVisible(false);
    }
    // Placed after the block, so that the flag has its earlier value again when the list is
    // rebuilt.
    rebuildSheetList();
}

bool GUI_ParmtabPhase::keyPressed(const SDL_KeyboardEvent& event)
{
    // Only Escape has an effect, and the result is true for every key.
    if (event.keysym.scancode != SDL_SCANCODE_ESCAPE || !rootWindow())
        return true;
    // Only tables 2 to 4 are searched for a cell being edited. Read-only cells are left alone,
    // since there is no text to take over.
    for (int i = 2; i < 5; ++i) {
        TabSystem& t = *tables_[size_t(i)];
        for (const auto& row : t.rows())
            for (const auto& cell : row.cells)
                if (cell->window && cell->window->isActive() && !cell->readOnly) {
                    // Leaving the box takes its text, as any other end of an edit does.
                    cell->window->deactivate();
                    t.markDirty();
                    t.layout();
                }
    }
    return true;
}

void GUI_ParmtabPhase::refreshDensityField()
{
    if (!density_)
        return;
    // Setting the text raises the same event as typing in the field; the flag lets the handler
    // tell the two apart.
    restoreUpdatingFlag scope(updating);
    // The density matters only when weights are included, so the field can be edited only while
    // that box is ticked.
    density_->setEnabled(isToggleSelected(includeWeight_));
    const ObjectManager* objects = ObjectManager::getSingletonPtr();
    const double density = objects ? double(objects->steelDensity) : 7850.0;
    // Rounded to a whole number because the field accepts digits only: 7849.6 becomes "7850",
    // while a decimal point would not match the pattern.
    density_->setText(std::to_string(std::llround(density)));
}

void GUI_ParmtabPhase::queueRefresh()
{
    if (GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr())
        graphics->queueDeferred(GraphicsSystem::kDeferredA, [this] {
            // The work runs later, and the dialog may have been hidden in between, so visibility
            // is tested at that time and not when queuing. Without a graphics system nothing is
            // queued.
            if (visible)
                refresh();
        });
}

bool GUI_ParmtabPhase::noteResolved(const void* field, bool ok)
{
    // Fields are known by their address. Passing the result straight through lets a caller record
    // it and use it in one expression. Choosing another sheet empties the set.
    if (ok)
        unresolvedFields_.erase(field);
    else
        unresolvedFields_.insert(field);
    return ok;
}

bool GUI_ParmtabPhase::onDropListShown(const CEGUI::EventArgs& args)
{
    auto* combo = dynamic_cast<CEGUI::Combobox*>(static_cast<const CEGUI::WindowEventArgs&>(args).window);
    if (!combo)
        return false;
    // Lets the open list reach beyond the scroll area or frame that would cut it off;
    // onDropListRemoved turns the clipping on again.
    combo->setClippedByParent(false);
    // Only while the edit box has the focus: brought to the front, the button becomes the active
    // window, takes the input the open list holds, and the list closes under the press that
    // opened it.
    if (combo->getEditbox()->isActive())
        combo->getPushButton()->moveToFront();
    return true;
}

bool GUI_ParmtabPhase::onDropListRemoved(const CEGUI::EventArgs& args)
{
    auto* combo = dynamic_cast<CEGUI::Combobox*>(static_cast<const CEGUI::WindowEventArgs&>(args).window);
    if (!combo)
        return false;
    // Undoes what opening the list changed. Without it the box would be drawn outside its frame
    // when scrolled.
    combo->setClippedByParent(true);
    combo->getPushButton()->moveToFront();
    return true;
}

bool GUI_ParmtabPhase::swallowEvent(const CEGUI::EventArgs&)
{
    // True marks the event as handled, which stops CEGUI from passing it to the parent windows.
    return true;
}

void GUI_ParmtabPhase::markRed(CEGUI::Window* cell) const
{
    if (!cell)
        return;
    // Both colours are set so that the text stays red while it is selected.
    cell->setProperty("NormalTextColour", kColourRed);
    cell->setProperty("SelectedTextColour", kColourRed);
}

void GUI_ParmtabPhase::exportParsedSheets()
{
    ParmTabSearchProssor* processor = currentProcessor();
    if (!processor || processor->sheets.empty()) {
        os::showMessageBox({"没有检测到识别的图纸，请先识别。", "提示", os::MessageBoxButtons::Ok, os::MessageBoxIcon::None});
        return;
    }
    bool unnamed = false;
    // A sheet counts as unnamed when it has no result, no plate or an empty number; null entries
    // are ignored. One such sheet brings up the question, and it is asked once for all of them.
    for (const DwgDraw_SingleSubPlate* sheet : processor->sheets)
        if (sheet && (!sheet->result || !sheet->result->plate || sheet->result->plate->number.empty()))
            unnamed = true;
    if (unnamed && os::showMessageBox({"检测到未识别编号的图纸，是否要继续？", "提示", os::MessageBoxButtons::OkCancel,
                                       os::MessageBoxIcon::Question}) != os::MessageBoxAnswer::Ok)
        return;
    const int32_t code = accountCompanyIndex();
    std::string path;
    // Codes 0 and 10 use the processor's own export. Any other code collects the records and fills
    // a template chosen by that code.
    if (code == 0 || code == 10) {
        path = processor->exportVarkonDetail(code);
    } else {
        // The renderer is tested after the encoding, and its absence then means that no sketches
        // could be made. The rows are numbered before the records are collected, so the exporter
        // gets them numbered.
        processor->encodeSketchImages();
        if (!processor->sketchRenderer) {
            consolePrint("简图创建失败，已取消导出...", kConsoleError);
            return;
        }
        processor->numberIdenticalRows();
        BomRecords records;
        // Sheets without a result are left out, even if the user agreed to continue with unnamed
        // ones; a sheet that merely lacks a number is exported.
        for (DwgDraw_SingleSubPlate* sheet : processor->sheets)
            if (sheet && sheet->result)
                records.push_back(sheet->result);
        CustomizedExcel exporter(code);
        path = toUtf8(exporter.exportWithTemplate(code, records));
    }
    // Both ways report a cancelled export by an empty path.
    if (!path.empty())
        consolePrint("全部文件导出成功 , 文件位于 \"" + path + "\" 中。", kConsoleSuccess);
    else
        consolePrint("已取消导出...", kConsoleError);
}

// ------------------------------------------------------------------------------------------------
// Events

bool GUI_ParmtabPhase::onPushButton(const CEGUI::EventArgs& args)
{
    // Read before the scope sets the flag and returned at the end: a normal press gives false, one
    // that arrives during an update gives true.
    const bool saved = updating;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* source = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    std::string name;
    // The name comes from the table filled in buildWindows, not from the window itself. A window
    // that is not in it leaves the name empty, and no branch below matches.
    for (const auto& [key, window] : buttons_)
        if (window == source)
            name = key;
    ParmTabSearchProssor* processor = currentProcessor();
    if (name == "ButtonExportExel") {
        // Outside the event delivery: the export asks for a folder and may take long.
        if (GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr())
            graphics->queueDeferred(GraphicsSystem::kDeferredA, [this] { exportParsedSheets(); });
    } else if (name == "mBtnHelp") {
        os::showMessageBox({kParmtabHelpText, "提示", os::MessageBoxButtons::Ok, os::MessageBoxIcon::None});
    } else if (name == "mBtnCreateRevModel") {
        if (processor)
            processor->generateReverseModels();
    } else if (name == "mBtnDuplicateFromCount") {
        if (processor)
            processor->copySheetsByQuantity();
        // The copies are new sheets, so the list is built again to show them.
        rebuildSheetList();
    } else if (name == "mBtnRevModelPositionMatch") {
        // Goes through the command manager as text, so the matching runs as a command and not as a
        // direct call.
        if (CommandManager* commands = commandManager())
            commands->executeText("RevModelMatch");
    } else if (name == "mBtnFinishPositionMatch") {
        if (processor)
            processor->commitReverseModels();
    } else if (name == "research2") {
        searchAgain();
    } else if (name == "mDeleteSelectedMultiPlateInfo") {
        deleteComponentsByNumber(false);
    } else if (name == "mDeleteAllLikeSelectedMultiPlateInfo") {
        deleteComponentsByNumber(true);
    } else if (name == "mDeleteAllLikeSelectedEmbed") {
        deleteEmbedsByNumber();
    } else if (name == "mSaveFormula") {
        saveFormulas();
    } else if (name == "mAutoMatchFormula") {
        smartMatchFormulas();
    } else if (name == "seperateType") {
        splitSelectedMembers();
    } else if (name == "mApplyToRbdata_CurrentType" || name == "mApplyToRbdata_All") {
        // Two buttons share each of these branches; the argument is true for all types and false
        // for the current one.
        applyFormulas(name == "mApplyToRbdata_All");
    } else if (name == "mResetToRbdata_CurrentType" || name == "mResetToRbdata_All") {
        restoreDrawingValues(name == "mResetToRbdata_All");
    }
    return saved;
}

bool GUI_ParmtabPhase::onListSelection(TreeView_Container& list)
{
    // Selections made by the dialog itself are ignored; whoever makes them has to fill the
    // dependent fields.
    if (updating)
        return false;
    if (&list == barTypeList_.get()) {
        fillBarMemberList();
        return true;
    }
    if (&list == barMemberList_.get()) {
        fillFormulaEditor();
        return true;
    }
    // The two bar lists are handled above and need no chosen sheet. The sheet list reacts only
    // when an index of 0 or more is already set.
    if (selectedSheetIndex < 0)
        return false;
    restoreUpdatingFlag scope(updating);
    if (&list == sheetList_.get()) {
        const std::vector<int> chosen = list.getSelectedIndices();
        if (!chosen.empty() && size_t(chosen.front()) < list.items.size()) {
            // The sheet index is taken from the item's userData and not from its row, so the list
            // may show the sheets in another order or only some of them.
            selectedSheetIndex = int32_t(list.items[size_t(chosen.front())]->userData);
            // The chosen component, the unresolved fields and the table rows refer to the previous
            // sheet. They are reset before page 1 is rebuilt, which would otherwise carry them
            // over to the new one.
            selectedComponentRecord = -1;
            unresolvedFields_.clear();
            for (auto& table : tables_)
                table->selectedRow = -1;
            if (pages_[0]->isVisible())
                rebuildPage1();
            applySheetSelection();
            return true;
        }
    }
    return false;
}

bool GUI_ParmtabPhase::onPageToggle(const CEGUI::EventArgs& args)
{
    if (updating)
        return false;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* source = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    // A toggle being switched off changes nothing; only the one switched on selects a page.
    if (!isToggleSelected(source))
        return false;
    // The toggles mirror the shown page (their own events are ignored while updating).
    for (size_t i = 0; i < 3; ++i) {
        pages_[i]->setVisible(toggles_[i] == source);
        if (toggles_[i] != source)
            setToggleSelected(toggles_[i], false);
    }
    // Called after the pages were switched, because it fills only those that are visible.
    refresh();
    return true;
}

bool GUI_ParmtabPhase::onCheckBox(const CEGUI::EventArgs& args)
{
    if (updating)
        return false;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* source = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    // Ticking the weight box changes only whether the density can be edited. Ignoring the diameter
    // changes which bars belong together, so the types have to be grouped again.
    if (source == includeWeight_)
        refreshDensityField();
    else if (source == ignoreDiameter_)
        regroupBarTypes();
    return true;
}

}  // namespace zel
