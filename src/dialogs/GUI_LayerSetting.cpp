// The layer setting panel: its windows, the method frames, visibility by work phase, the
// recognition button, the assignment marks with the template-range overlays, the tutorial bits and
// the only-slab-outlines switch.
#include "dialogs/GUI_LayerSetting.h"

#include <CEGUI/CEGUI.h>

#include <cstdio>

#include "app/GraphicsSystem.h"
#include "command/CommandManager.h"
#include "dialogs/GUI_LayerSettingShared.h"
#include "dialogs/GUI_ProjectFile.h"
#include "dialogs/GUI_TutorialManager.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "recognition/StrReferenceGraph.h"
#include "reverse/ParmTabSearchProssor.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/Widget_AutoScroll.h"

namespace zel {

using namespace layersettingdetail;

namespace {

// The import row: the drawing button, beside it the component-list button of detail modelling,
// and at the right end the "块" box, each in a room of its own.
constexpr float kImportDraftWidth = 184.0f;
constexpr float kImportDraftBesideExcelWidth = 92.0f;

// Colours of the seven template-range overlays.
constexpr float kTemplateRangeColours[7][3] = {{0.5f, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 1},
                                       {1, 0, 1}, {0.7f, 0.2f, 0}, {0.2f, 0.2f, 0.7f}};

CEGUI::Window* takeOutLayerWindow(CEGUI::Window* parent, const char* path)
{
    if (!parent || !parent->isChild(path))
        return nullptr;
    CEGUI::Window* w = parent->getChild(path);
    if (CEGUI::Window* p = w->getParent())
        p->removeChild(w);
    return w;
}

}  // namespace

// ---- construction ----------------------------------------------------------------------------------

GUI_LayerSetting::GUI_LayerSetting()
{
    buildWindows();
    if (!rootWindow())
        return;
    setVisible(false);
}

GUI_LayerSetting::~GUI_LayerSetting()
{
    // Destroying an active edit box deactivates it; its handler must not run then.
    updating = true;
    axisScrollX_.reset();
    axisScrollY_.reset();
    trussScroll_.reset();
    if (CEGUI::Window* root = rootWindow()) {
        if (detailSettings_ && !detailSettings_->getParent())
            CEGUI::WindowManager::getSingleton().destroyWindow(detailSettings_);
        detach();
        CEGUI::WindowManager::getSingleton().destroyWindow(root);
        setRootWindow(nullptr);
    }
}

void GUI_LayerSetting::buildWindows()
{
    CEGUI::Window* top = loadLayoutTop(kLayout);
    if (!top)
        return;
    CEGUI::Window* root = takeOutLayerWindow(top, "LayerSettings");
    if (!root) {
        CEGUI::WindowManager::getSingleton().destroyWindow(top);
        return;
    }
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    manualFrame_ = takeOutLayerWindow(top, "model_Manu_frame");
    detailFrame_ = takeOutLayerWindow(top, "model_Rev_frame");
    detailSettings_ = takeOutLayerWindow(top, "model_RevwkFrame/model_RevwkSetting");
    CEGUI::WindowManager::getSingleton().destroyWindow(top);
    setRootWindow(root);
    for (CEGUI::Window* frame : {manualFrame_, detailFrame_}) {
        if (!frame)
            continue;
        root->addChild(frame);
        frame->setVisible(false);
    }
    if (CEGUI::Window* import = layerChild(root, "ImportFrame"); import && manualFrame_)
        manualFrame_->setPosition(import->getPosition());
    if (CEGUI::Window* reference = layerChild(root, "referenc_frame"); reference && detailFrame_)
        detailFrame_->setPosition(reference->getPosition());

    for (int i = 0; i < 3; ++i) {
        methodToggles_[size_t(i)] = layerChild(root, ("ModelType_" + std::to_string(i)).c_str());
        if (methodToggles_[size_t(i)])
            methodToggles_[size_t(i)]->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                                      CEGUI::Event::Subscriber(&GUI_LayerSetting::onMethodToggled, this));
    }
    for (int i = 0; i < 5; ++i)
        kindWindows_[size_t(i)] = findWindow("mComType_" + std::to_string(i));

    setEditValidation(findWindow("EditBoxBeamMaxWidth"), "[0-9.]*");
    setEditValidation(findWindow("EditBoxMaxLayerInitElevation"), "[+-\\d\\.]*");
    setEditValidation(findWindow("EditBoxMaxLayerInitIndex"), "((-){0,1}([1-9][0-9]*){0,1}){0,1}");
    setEditValidation(findWindow("mDensity_Rebar"), "[0-9]*");
    if (CEGUI::Window* w = findWindow("BtnImportExcel"))
        w->setVisible(false);
    if (CEGUI::Window* w = findWindow("floorLayer_Settings_frame/Label"))
        w->setVisible(false);
    if (CEGUI::Window* w = findWindow("ButtonSeach"))
        w->setEnabled(false);
    if (CEGUI::Window* w = findWindow("BtnImportDraft"))
        w->setWidth(CEGUI::UDim(0, kImportDraftWidth));

    // The marks: hidden, each wired to the mark handler.
    for (const ModeEntry& entry : modeTable()) {
        CEGUI::Window* button = buttonOfMode(entry.mode);
        CEGUI::Window* mark = button && button->isChild("SOk") ? button->getChild("SOk") : nullptr;
        if (!mark)
            continue;
        mark->setVisible(false);
        mark->setMousePassThroughEnabled(false);
        mark->subscribeEvent(CEGUI::Window::EventMouseClick, CEGUI::Event::Subscriber(&GUI_LayerSetting::onMarkClicked, this));
        marks_.push_back(mark);
    }

    for (CEGUI::Window* frame : {root, detailSettings_})
        wireButtons(frame);
    if (CEGUI::Window* w = findWindow("mOnlyPlateOutLine"))
        w->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                          CEGUI::Event::Subscriber(&GUI_LayerSetting::onOnlySlabOutlinesToggled, this));
    for (const char* name : {"EditBoxMaxLayerInitElevation", "EditBoxMaxLayerInitIndex", "EditBoxBeamMaxWidth"})
        subscribeEdit(findWindow(name));
    for (const char* name : {"mTabLineEdgeDisPrecision", "mTabLineDisPrecision", "mMaxValidEmptyTabLineCount"})
        if (CEGUI::Window* w = findWindow(name)) {
            w->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                              CEGUI::Event::Subscriber(&GUI_LayerSetting::onParseSettingEdited, this));
            w->subscribeEvent(CEGUI::Window::EventDeactivated,
                              CEGUI::Event::Subscriber(&GUI_LayerSetting::onParseSettingEdited, this));
        }
    if (CEGUI::Window* w = findWindow("mCustomExelID"))
        w->subscribeEvent(CEGUI::Combobox::EventListSelectionAccepted,
                          CEGUI::Event::Subscriber(&GUI_LayerSetting::onComboSelectionAccepted, this));
    if (CEGUI::Window* w = findWindow("mTryToReCalWeight"))
        w->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                          CEGUI::Event::Subscriber(&GUI_LayerSetting::onRecalcWeightToggled, this));
    if (CEGUI::Window* w = findWindow("mDensity_Rebar"))
        w->subscribeEvent(CEGUI::Window::EventTextChanged, CEGUI::Event::Subscriber(&GUI_LayerSetting::onDensityChanged, this));
    if (CEGUI::Window* w = findWindow("contentBack")) {
        w->subscribeEvent(CEGUI::Window::EventMouseWheel, CEGUI::Event::Subscriber(&GUI_LayerSetting::onFloorTableWheel, this));
        w->setMousePassThroughEnabled(true);
    }
    if (CEGUI::Window* w = findWindow("contentBack/VerticalScrollbar/VerticalScrollbar"))
        w->subscribeEvent(CEGUI::Scrollbar::EventScrollPositionChanged,
                          CEGUI::Event::Subscriber(&GUI_LayerSetting::onFloorScrollChanged, this));

    // Floor row 0 from the layout.
    if (CEGUI::Window* content = findWindow("contentBack/itemview/content")) {
        FloorRow row;
        row.row = content;
        row.storeyLabel = layerChild(content, "Label_ceng");
        row.typeLabel = layerChild(content, "Label_name");
        row.deleteButton = layerChild(content, "IconButton");
        row.basePointButton = layerChild(content, "ButtonBasePoint");
        row.rangeButton = layerChild(content, "ButtonRec");
        row.countEdit = layerChild(content, "Editbox_ceng");
        row.heightEdit = layerChild(content, "Editbox2");
        row.rangeImage = layerChild(content, "StaticImageArea");
        row.basePointImage = layerChild(content, "StaticImageBasePoint");
        row.downButton = layerChild(content, "btnForword");
        row.upButton = layerChild(content, "btnBackword");
        setEditValidation(row.heightEdit, "[0-9\\.]*");
        setEditValidation(row.countEdit, "[1-9]+[0-9]*");
        subscribeEdit(row.countEdit);
        subscribeEdit(row.heightEdit);
        for (CEGUI::Window* image : {row.rangeImage, row.basePointImage})
            if (image)
                image->setVisible(false);
        const char* labels[3] = {"LabelBlack22", "Label1", "Label2"};
        for (int i = 0; i < 3; ++i)
            if (CEGUI::Window* l = layerChild(content, labels[i])) {
                const CEGUI::Sizef size = l->getPixelSize();
                rowTemplateMetrics.width[i] = size.d_width;
                rowTemplateMetrics.height[i] = size.d_height;
                rowTemplateMetrics.x[i] = l->getPosition().d_x.d_offset;
                rowTemplateMetrics.y[i] = l->getPosition().d_y.d_offset;
            }
        row.hide();
        floorRows.push_back(row);
    }
    if (CEGUI::Window* itemview = findWindow("contentBack/itemview")) {
        itemview->setMaxSize(CEGUI::USize(CEGUI::UDim(0, 1e6f), CEGUI::UDim(0, 1e6f)));
        itemview->setMousePassThroughEnabled(true);
    }

    // Axis lists: the templates move into their scroll widgets and stay hidden.
    auto axisList = [this](const char* view, const char* templ, const char* id, const char* num, const char* span,
                           std::unique_ptr<Widget_AutoScroll>& scroll, std::vector<AxisRow>& rows) {
        CEGUI::Window* list = findWindow(view);
        if (!list)
            return;
        list->setMaxSize(CEGUI::USize(CEGUI::UDim(0, 1e6f), CEGUI::UDim(0, 1e6f)));
        scroll = std::make_unique<Widget_AutoScroll>();
        scroll->attachTo(list);
        CEGUI::Window* rowWindow = list->isChild(templ) ? list->getChild(templ) : nullptr;
        AxisRow row;
        row.row = rowWindow;
        row.deleteButton = layerChild(rowWindow, "IconButton");
        row.labelEdit = layerChild(rowWindow, id);
        row.countEdit = layerChild(rowWindow, num);
        row.spacingEdit = layerChild(rowWindow, span);
        if (rowWindow)
            scroll->addChild(rowWindow);
        row.hide();
        rows.push_back(row);
    };
    axisList("ItemView1", "Xdirection", "Editbox_XId", "Editbox_XNum", "Editbox_XSpan", axisScrollX_, axisRowsX);
    axisList("ItemView2", "Ydirection", "Editbox_YId", "Editbox_YNum", "Editbox_YSpan", axisScrollY_, axisRowsY);

    // Parse-settings popup above its button.
    if (CEGUI::Window* popup = findWindow("mSearchParmSetting")) {
        popup->setVisible(false);
        popup->setAlwaysOnTop(true);
        if (CEGUI::Window* button = findWindow("mBtnShowSearchParmSetting"))
            popup->setYPosition(CEGUI::UDim(0, button->getYPosition().d_offset - popup->getHeight().d_offset));
    }
    fillOptionCombo(findWindow("mConcrete_Intensity"), concreteGrades(), 2);
    fillOptionCombo(findWindow("mRebarIntensity"), rebarGrades(), 2);
    for (const char* name : {"mTryToUseDiagramNumbAsLength", "mTryToReCalWeight"})
        setToggleSelected(findWindow(name), true);

    // The detail settings frame beside the floor frame, with its truss-type template row.
    if (detailSettings_) {
        CEGUI::Window* slid = layerChild(detailSettings_, "slidframe");
        CEGUI::Window* templ = slid && slid->isChild("content2") ? slid->getChild("content2") : nullptr;
        TrussTypeRow row{templ, layerChild(templ, "wktype"), layerChild(templ, "wkselecter")};
        setupTrussTypeCombo(row.selector);
        trussTypeRows.push_back(row);
        if (CEGUI::Window* floorFrame = findWindow("floorLayer_Settings_frame"))
            if (CEGUI::Window* parent = floorFrame->getParent())
                parent->addChild(detailSettings_);
        detailSettings_->setVisible(false);
        if (slid) {
            trussScroll_ = std::make_unique<Widget_AutoScroll>();
            trussScroll_->attachTo(slid);
            if (templ)
                trussScroll_->addChild(templ);
        }
    }
    registerTutorialTargets();
}

void GUI_LayerSetting::registerTutorialTargets()
{
    GUI_TutorialManager* guide = GUI_TutorialManager::getSingletonPtr();
    if (!guide)
        return;
    auto w = [this](const char* name) { return findWindow(name); };
    CEGUI::Window* row0 = floorRows.empty() ? nullptr : floorRows.front().row;
    guide->setStepTargets(0x20001, {methodToggles_[0], methodToggles_[2]});
    guide->setStepTargets(0x20002, {w("BtnImportDraft")});
    guide->setStepTargets(0x10000, {w("ButtonColumn"), w("ButtonSituWall")});
    guide->setStepTargets(0x20003, {w("ButtonAxis"), w("BtnSubplateStiffeners"), w("ButtonHole")});
    guide->setStepTargets(0x20004, {w("BeamDimX"), w("PlateName")});
    guide->setStepTargets(0x20006, {layerChild(row0, "ButtonBasePoint"), layerChild(row0, "ButtonRec")});
    guide->setStepTargets(0x20005, {w("AddStandardLayer"), w("EditBoxMaxLayerInitElevation")});
    guide->setStepTargets(0x20007, {w("ButtonSeach")});
    guide->setStepTargets(0x20000, {w("ButtonTk"), w("ButtonTabFrame")});
    guide->setStepTargets(0x20008, {w("mBtnAsign_plateOutLine"), w("mBtnAsign_rebar"), w("mBtnAsign_walking")});
    guide->setStepTargets(0x20009, {w("ButtonRec_1"), w("ButtonRec_4")});
    guide->setStepTargets(0x2000a, {w("ButtonPhaseDwg")});
}

void GUI_LayerSetting::wireButtons(CEGUI::Window* parent)
{
    if (!parent)
        return;
    for (size_t i = 0; i < parent->getChildCount(); ++i) {
        CEGUI::Window* w = parent->getChildAtIdx(i);
        const bool pushButton = dynamic_cast<CEGUI::PushButton*>(w) != nullptr;
        const std::string name = w->getName().c_str();
        if (pushButton && name != "mBtnShowSearchParmSetting" && name != "mCloseSearchParm")
            w->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&GUI_LayerSetting::onButtonClicked, this));
        else if (name == "mBtnShowSearchParmSetting" || name == "mCloseSearchParm")
            w->subscribeEvent(CEGUI::PushButton::EventClicked,
                              CEGUI::Event::Subscriber(&GUI_LayerSetting::onParseSettingsPopup, this));
        wireButtons(w);
    }
}

void GUI_LayerSetting::subscribeEdit(CEGUI::Window* box)
{
    if (!box)
        return;
    box->subscribeEvent(CEGUI::Editbox::EventTextAccepted, CEGUI::Event::Subscriber(&GUI_LayerSetting::onEditAccepted, this));
    box->subscribeEvent(CEGUI::Window::EventDeactivated, CEGUI::Event::Subscriber(&GUI_LayerSetting::onEditAccepted, this));
}

CEGUI::Window* GUI_LayerSetting::findWindow(const std::string& path) const
{
    for (CEGUI::Window* base : {rootWindow(), manualFrame_, detailFrame_, detailSettings_}) {
        if (!base)
            continue;
        if (base->isChild(path))
            return base->getChild(path);
        if (path.find('/') == std::string::npos)
            if (CEGUI::Window* w = base->getChildRecursive(path))
                return w;
        if (const size_t slash = path.find('/'); slash != std::string::npos)
            if (CEGUI::Window* head = base->getChildRecursive(path.substr(0, slash)); head && head->isChild(path.substr(slash + 1)))
                return head->getChild(path.substr(slash + 1));
    }
    return nullptr;
}

bool GUI_LayerSetting::click(CEGUI::Window* window)
{
    if (!window)
        return false;
    CEGUI::WindowEventArgs args(window);
    window->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
    return true;
}

// ---- methods, kind and visibility ----------------------------------------------------------------

int GUI_LayerSetting::selectedMethod() const
{
    for (int i = 0; i < 3; ++i)
        if (isToggleSelected(methodToggles_[size_t(i)]))
            return i;
    return -1;
}

void GUI_LayerSetting::selectMethod(int method)
{
    if (method >= 0 && method < 3)
        setToggleSelected(methodToggles_[size_t(method)], true);
}

int32_t GUI_LayerSetting::selectedComponentKind() const
{
    if (!kindWindows_[0])
        return selectedKind_ >= 0 && selectedKind_ <= 4 ? selectedKind_ : 0;
    for (int i = 0; i < 5; ++i)
        if (isToggleSelected(kindWindows_[size_t(i)]))
            return i;
    return 0;
}

void GUI_LayerSetting::setSelectedComponentKind(int32_t kind)
{
    selectedKind_ = kind >= 0 && kind <= 4 ? kind : -1;
    for (int i = 0; i < 5; ++i)
        setToggleSelected(kindWindows_[size_t(i)], i == selectedKind_);
}

void GUI_LayerSetting::chooseCurrentDrawing()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return;
    StrReferenceGraph* detail = objects->referenceGraphs[1].get();
    objects->currentReferenceGraph =
        selectedMethod() == 2 && holdsEntities(detail) ? detail : objects->referenceGraphs[0].get();
}

void GUI_LayerSetting::refresh()
{
    if (!isVisible())
        return;
    restoreUpdatingFlag scope(updating);
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    const int method = selectedMethod();
    auto show = [this](const char* name, bool on) {
        if (CEGUI::Window* w = findWindow(name))
            w->setVisible(on);
    };
    show("referenc_frame", method == 0);
    if (manualFrame_)
        manualFrame_->setVisible(method == 1);
    if (detailFrame_)
        detailFrame_->setVisible(method == 2);
    show("floorLayer_Settings_frame", method == 0 || method == 1);
    show("BtnImportDraft", method == 0 || method == 2);
    show("BtnImportExcel", method == 2);
    if (CEGUI::Window* w = findWindow("BtnImportDraft"))
        w->setWidth(CEGUI::UDim(0, method == 2 ? kImportDraftBesideExcelWidth : kImportDraftWidth));
    show("ImportFrame", method != 1);
    if (detailSettings_)
        detailSettings_->setVisible(method == 2);
    show("searchDwgFrame", method == 0);
    StrReferenceGraph* structure = objects ? objects->referenceGraphs[0].get() : nullptr;
    StrReferenceGraph* detail = objects ? objects->referenceGraphs[1].get() : nullptr;
    if (CEGUI::Window* w = findWindow("BtnImportDraft"))
        w->setEnabled(!(method != 2 && holdsEntities(structure)));
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->projectFile) {
        const bool noDrawing = !holdsEntities(structure) && !holdsEntities(detail);
        main->projectFile->setVisible(noDrawing && !main->projectFile->leftForAProject);
    }
    if (structure)
        structure->setVisible(method != 2);
    if (detail)
        detail->setVisible(method == 2);
    chooseCurrentDrawing();
    if (objects) {
        if (ParmTabSearchProssor* processor = firstFloorProcessor(false))
            processor->setOverlayVisible(method == 2);
        for (const auto& floor : objects->currentBuilding().floors)
            if (floor)
                floor->setVisible(method != 2);
    }
    updateAssignmentMarks();
    refreshFloorTable();
    refreshTrussTypeList();
    updateCreateModelButton();
}

void GUI_LayerSetting::setVisible(bool show)
{
    const GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    const int phase = graphics ? graphics->workPhase : 0;
    if (show && phase == 0) {
        GUI_Base::setVisible(true);
        ObjectManager* objects = ObjectManager::getSingletonPtr();
        const bool structure = objects && holdsEntities(objects->referenceGraphs[0].get());
        const bool detail = objects && holdsEntities(objects->referenceGraphs[1].get());
        if (structure != detail) {
            restoreUpdatingFlag scope(updating);
            setToggleSelected(methodToggles_[2], detail);
            setToggleSelected(methodToggles_[0], structure);
        }
        refresh();
        updateTutorialFlags();
        return;
    }
    GUI_Base::setVisible(false);
    if (ObjectManager* objects = ObjectManager::getSingletonPtr(); objects && objects->currentReferenceGraph)
        objects->currentReferenceGraph->setVisible(false);
    resetPreviewObjects();
}

// Every template-range overlay goes back to its idle look; all seven, so that no overlay of the
// detail drawing stays drawn in the other phases.
void GUI_LayerSetting::resetPreviewObjects()
{
    CommandManager* commands = CommandManager::getSingletonPtr();
    if (!commands)
        return;
    commands->ensurePreviewObjects(StrReferenceGraph::kRangeKindCount - 1);
    for (int i = 0; i < StrReferenceGraph::kRangeKindCount; ++i) {
        Shape3D* shape = commands->previewPool[size_t(i)].get();
        if (!shape)
            continue;
        shape->setCustomColour({0.5f, 0.0f, 0.0f});
        if ((shape->lineStyle & 0xF) != 6) {
            shape->lineStyle = (shape->lineStyle & ~0xFu) | 6u;
            shape->applyColourClassRenderQueue();
        }
        shape->setVisible(false);
        if (shape->outline)
            shape->outline->clear();
    }
}

void GUI_LayerSetting::onResized(uint32_t width, uint32_t height)
{
    GUI_Base::onResized(width, height);
    layoutFloorTable();
}

bool GUI_LayerSetting::onMethodToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (!event || !isToggleSelected(event->window))
        return true;
    restoreUpdatingFlag scope(updating);
    chooseCurrentDrawing();
    if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
        main->clearSelection(nullptr, false, false);
        main->zoomExtents();
    }
    updating = false;
    refresh();
    updateTutorialFlags();
    if (GUI_TutorialManager* guide = GUI_TutorialManager::getSingletonPtr()) {
        guide->resetStepMarks();
        guide->clearItems();
        guide->updateSteps();
    }
    return true;
}

// ---- the recognition button, marks and tutorial bits ----------------------------------------------

void GUI_LayerSetting::updateCreateModelButton()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    CEGUI::Window* button = findWindow("ButtonSeach");
    if (!objects || !button)
        return;
    bool ready = structureReadyForRecognition(objects->referenceGraphs[0].get());
    const auto& floors = objects->currentBuilding().floors;
    ready = ready && !floors.empty();
    for (size_t i = 0; ready && i < floors.size(); ++i) {
        const auto* floor = dynamic_cast<const FloorLayer*>(floors[i].get());
        ready = floor && (floor->basePointProvisional || floor->basePointConfirmed) && floor->drawingRangeSet;
    }
    if (button->isDisabled() == ready) {
        button->setEnabled(ready);
        updateTutorialFlags();
    }
}

void GUI_LayerSetting::updateAssignmentMarks()
{
    restoreUpdatingFlag scope(updating);
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    const StrReferenceGraph* drawing = objects ? objects->currentReferenceGraph : nullptr;
    for (const char* name : {"mBtnAsign_plateOutLine", "mBtnAsign_walking", "mBtnAsign_rebar", "mBtnCreateModel"})
        if (CEGUI::Window* w = findWindow(name))
            w->setVisible(true);
    for (const ModeEntry& entry : modeTable()) {
        CEGUI::Window* button = buttonOfMode(entry.mode);
        if (button && button->isChild("SOk"))
            button->getChild("SOk")->setVisible(markShown(drawing, entry));
    }
    if (CEGUI::Window* toggle = findWindow("mOnlyPlateOutLine")) {
        setToggleSelected(toggle, drawing && drawing->onlyPlateOutline);
        toggle->setEnabled(categoryHolds(drawing, 17));
    }
    if (isVisible())
        if (CommandManager* commands = CommandManager::getSingletonPtr()) {
            commands->ensurePreviewObjects(StrReferenceGraph::kRangeKindCount - 1);
            for (int i = 0; i < StrReferenceGraph::kRangeKindCount; ++i) {
                Shape3D* shape = commands->previewPool[size_t(i)].get();
                if (!shape || !shape->outline)
                    continue;
                const auto* rects = drawing ? &drawing->ranges[size_t(i)] : nullptr;
                if (rects && !rects->empty()) {
                    shape->setVisible(true);
                    if ((shape->lineStyle & 0xF) != 8) {
                        shape->lineStyle = (shape->lineStyle & ~0x7u) | 0x8u;
                        shape->applyColourClassRenderQueue();
                    }
                    shape->outline->clear();
                    for (const StrReferenceGraph::Range& r : *rects) {
                        shape->outline->addPoint(VORN::Vector3(r.min[0], 0, r.min[2]));
                        shape->outline->addPoint(VORN::Vector3(r.max[0], 0, r.min[2]));
                        shape->outline->addPoint(VORN::Vector3(r.max[0], 0, r.max[2]));
                        shape->outline->addPoint(VORN::Vector3(r.min[0], 0, r.max[2]));
                        shape->outline->closeCurrentLine(true);
                    }
                } else {
                    shape->setVisible(false);
                    shape->outline->clear();
                    shape->setCustomColour({kTemplateRangeColours[0][0], kTemplateRangeColours[0][1], kTemplateRangeColours[0][2]});
                    if ((shape->lineStyle & 0xF) != 6) {
                        shape->lineStyle = (shape->lineStyle & ~0x9u) | 0x6u;
                        shape->applyColourClassRenderQueue();
                    }
                }
                shape->setCustomColour({kTemplateRangeColours[i][0], kTemplateRangeColours[i][1], kTemplateRangeColours[i][2]});
                queueObjectRefresh(shape);
            }
        }
    if (objects) {
        const BuildingRecord& building = objects->currentBuilding();
        if (CEGUI::Window* w = findWindow("EditBoxBeamMaxWidth"))
            w->setText(formatGeneral(double(building.beamPairWidth) * 1000.0));
        if (CEGUI::Window* w = findWindow("EditBoxMaxLayerInitElevation"))
            w->setText(formatGeneral(double(building.baseLevel)));
        if (CEGUI::Window* w = findWindow("EditBoxMaxLayerInitIndex"))
            w->setText(std::to_string(building.firstStorey));
    }
}

void GUI_LayerSetting::updateTutorialFlags()
{
    if (!isVisible())
        return;
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return;
    const StrReferenceGraph* structure = objects->referenceGraphs[0].get();
    const int method = selectedMethod();
    // The bits are the guide's progress word, which decides its steps: each goes into it (the
    // graphics system keeps the phase bits), and a change has the guide recompute its steps.
    auto put = [this](uint32_t bit, bool on) {
        tutorialBits_ = on ? (tutorialBits_ | bit) : (tutorialBits_ & ~bit);
        if (GUI_TutorialManager* guide = GUI_TutorialManager::getSingletonPtr()) {
            const uint32_t old = guide->mode;
            guide->mode = on ? (guide->mode | bit) : (guide->mode & ~bit);
            if (old != guide->mode)
                guide->updateSteps();
        }
    };
    put(0x40, holdsEntities(structure));
    put(0x80, holdsEntities(objects->referenceGraphs[1].get()));
    put(0x10, method == 0);
    put(0x20, method == 2);
    put(0x10000, structureReadyForRecognition(structure));
    put(0x100, !objects->currentBuilding().floors.empty());
    if (method == 0) {
        const CEGUI::Window* search = findWindow("ButtonSeach");
        put(0x200, search && !search->isDisabled());
    } else if (method == 2) {
        put(0x200, categoryHolds(objects->currentReferenceGraph, 19) && categoryHolds(objects->currentReferenceGraph, 20));
    }
}

uint32_t GUI_LayerSetting::tutorialBits() const { return tutorialBits_; }

bool GUI_LayerSetting::onOnlySlabOutlinesToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    StrReferenceGraph* drawing = objects ? objects->currentReferenceGraph : nullptr;
    if (!event || !drawing)
        return true;
    const bool wanted = isToggleSelected(event->window);
    if (wanted == drawing->onlyPlateOutline)
        return true;
    restoreUpdatingFlag scope(updating);
    UndoBase* group = nullptr;
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->clearSelection(&group, true, true);
    auto* record = ModifyUndo2<bool>::make([drawing] { return drawing->onlyPlateOutline; },
                                           [drawing](const bool& v) { drawing->onlyPlateOutline = v; }, false);
    if (group) {
        group->addChild(record);
    } else if (UndoStack* stack = UndoStack::getSingletonPtr()) {
        // A refused push destroys the record; the switch is set all the same and still counts
        // as a change for the close question and the auto-save.
        if (!stack->push(record))
            stack->markChanged();
    } else {
        delete record;
    }
    drawing->onlyPlateOutline = wanted;
    return true;
}

}  // namespace zel
