// The layer setting panel's floor table (rows, storey labels, row buttons), the edits of floor and
// building values, and the typed axis grid of the manual method.
#include "dialogs/GUI_LayerSetting.h"

#include <CEGUI/CEGUI.h>

#include <cmath>

#include "app/GraphicsSystem.h"
#include "building/BuildingHelpers.h"
#include "building/FloorStacking.h"
#include "dialogs/DialogNumbers.h"
#include "dialogs/GUI_LayerSettingShared.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "recognition/StrReferenceGraph.h"
#include "render/overlay/GUIManager.h"
#include "recognition/TextBatch.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/Widget_AutoScroll.h"

namespace zel {

using namespace layersettingdetail;

namespace {

constexpr int kAxisLetterTotal = 52;

// An edit without an undo record still counts as a change (close question, auto-save).
void markFloorTableEdit()
{
    if (UndoStack* stack = UndoStack::getSingletonPtr())
        stack->markChanged();
}

FloorLayer* floorOfRow(BuildingRecord& building, size_t i)
{
    return i < building.floors.size() ? dynamic_cast<FloorLayer*>(building.floors[i].get()) : nullptr;
}

int axisLetterIndexOf(char letter)
{
    if (letter >= 'A' && letter <= 'Z')
        return letter - 'A';
    if (letter >= 'a' && letter <= 'z')
        return letter - 'a' + 26;
    return 0;
}

std::string axisLetterAt(int k)
{
    if (k < 26)
        return std::string(1, char('A' + k));
    if (k < kAxisLetterTotal)
        return std::string(1, char('a' + (k - 26)));
    return "z";
}

std::string layerBoxText(const CEGUI::Window* w) { return w ? std::string(w->getText().c_str()) : std::string(); }

// Texts, places and visibility are written only when they change: each write lays the row out.
void setRowText(CEGUI::Window* w, const std::string& utf8)
{
    if (!w)
        return;
    const CEGUI::String text(reinterpret_cast<const CEGUI::utf8*>(utf8.c_str()));
    if (w->getText() != text)
        w->setText(text);
}

void setRowVisible(CEGUI::Window* w, bool on)
{
    if (w && w->isVisible() != on)
        w->setVisible(on);
}

CEGUI::Window* makeLayerRowWindow(const char* type, CEGUI::Window* parent)
{
    CEGUI::Window* w = CEGUI::WindowManager::getSingleton().createWindow(type);
    if (parent)
        parent->addChild(w);
    return w;
}

void copyLayerRowArea(const CEGUI::Window* from, CEGUI::Window* to)
{
    if (from && to) {
        to->setSize(from->getSize());
        to->setPosition(from->getPosition());
    }
}

void copyLayerRowProperties(const CEGUI::Window* from, CEGUI::Window* to, std::initializer_list<const char*> names)
{
    if (!from || !to)
        return;
    for (const char* name : names)
        if (from->isPropertyPresent(name) && to->isPropertyPresent(name))
            to->setProperty(name, from->getProperty(name));
}

}  // namespace

void GUI_LayerSetting::FloorRow::hide()
{
    for (CEGUI::Window* w : {row, storeyLabel, typeLabel, deleteButton, basePointButton, rangeButton, countEdit,
                             heightEdit, downButton, upButton})
        if (w)
            w->setVisible(false);
}

void GUI_LayerSetting::AxisRow::hide()
{
    for (CEGUI::Window* w : {row, deleteButton, labelEdit, countEdit, spacingEdit})
        if (w)
            w->setVisible(false);
}

std::string GUI_LayerSetting::storeyLabel(int32_t startStorey, int32_t firstStorey, int32_t count)
{
    if (count == 1) {
        int32_t n = startStorey + firstStorey - 1;
        // There is no storey 0: below a negative start the numbers run ..., -2, -1, 1, 2, ...
        if (startStorey < 0 && n >= 0)
            ++n;
        return "第" + std::to_string(n) + "层";
    }
    return "第" + std::to_string(startStorey + firstStorey - 1) + "层~第" +
           std::to_string(startStorey + firstStorey + count - 2) + "层";
}

std::string GUI_LayerSetting::nextAxisLetter(char letter, int32_t count)
{
    const int k = count + axisLetterIndexOf(letter);
    return k >= kAxisLetterTotal || k < 0 ? std::string() : axisLetterAt(k);
}

// ---- floor table ---------------------------------------------------------------------------------

void GUI_LayerSetting::appendFloorRow()
{
    const FloorRow& t = floorRows.front();
    CEGUI::Window* itemview = t.row ? t.row->getParent() : nullptr;
    FloorRow r;
    r.row = makeLayerRowWindow("centre/StaticImage", itemview);
    r.row->setProperty("FrameEnabled", "true");
    r.row->setProperty("BackgroundEnabled", "true");
    r.row->setProperty("FrameColours", "FFB5B5B5");
    r.row->setSize(t.row->getSize());
    r.row->setMousePassThroughEnabled(true);
    auto part = [&](const char* type, CEGUI::Window* source) {
        CEGUI::Window* w = makeLayerRowWindow(type, r.row);
        copyLayerRowArea(source, w);
        if (t.typeLabel)
            w->setFont(t.typeLabel->getFont());
        w->setMousePassThroughEnabled(false);
        return w;
    };
    r.storeyLabel = part("centre/LabelMulti", t.storeyLabel);
    copyLayerRowProperties(t.storeyLabel, r.storeyLabel, {"HorzFormatting", "VertFormatting"});
    r.storeyLabel->setMousePassThroughEnabled(true);
    r.typeLabel = part("centre/LabelBlack", t.typeLabel);
    r.typeLabel->setMousePassThroughEnabled(true);
    r.deleteButton = part("centre/ButtonIcon", t.deleteButton);
    r.basePointButton = part("centre/ButtonText", t.basePointButton);
    r.basePointButton->setText(reinterpret_cast<const CEGUI::utf8*>("基点位置"));
    r.rangeButton = part("centre/ButtonText", t.rangeButton);
    r.rangeButton->setText(reinterpret_cast<const CEGUI::utf8*>("图纸范围"));
    r.countEdit = part("centre/Editbox", t.countEdit);
    setEditValidation(r.countEdit, "[0-9]*");
    r.countEdit->setText("1");
    r.heightEdit = part("centre/Editbox", t.heightEdit);
    setEditValidation(r.heightEdit, "[0-9.]*");
    r.heightEdit->setText("3");
    r.rangeImage = part("centre/StaticImage", t.rangeImage);
    r.basePointImage = part("centre/StaticImage", t.basePointImage);
    r.downButton = part("centre/ButtonIcon", t.downButton);
    r.upButton = part("centre/ButtonIcon", t.upButton);
    r.upButton->setVerticalAlignment(CEGUI::VA_BOTTOM);
    for (auto [from, to] : {std::pair{t.deleteButton, r.deleteButton}, std::pair{t.downButton, r.downButton},
                            std::pair{t.upButton, r.upButton}}) {
        to->setTooltipText(from ? from->getTooltipText() : CEGUI::String());
        copyLayerRowProperties(from, to, {"Image", "BKNormalColours", "BKHoverColours", "BKPushedColours", "BKPushedOffColours",
                                  "BKDisabledColours", "ImageHorzFormatting", "ImageVertFormatting", "Text"});
    }
    for (auto [from, to] : {std::pair{t.rangeImage, r.rangeImage}, std::pair{t.basePointImage, r.basePointImage}}) {
        copyLayerRowProperties(from, to, {"FrameEnabled", "Image", "BackgroundEnabled", "BackgroundColours"});
        to->setVisible(false);
        to->setMousePassThroughEnabled(true);
    }
    for (CEGUI::Window* b : {r.deleteButton, r.basePointButton, r.rangeButton, r.downButton, r.upButton})
        b->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&GUI_LayerSetting::onButtonClicked, this));
    subscribeEdit(r.countEdit);
    subscribeEdit(r.heightEdit);
    const char* texts[3] = {"x", "层高", "米"};
    for (int i = 0; i < 3; ++i) {
        CEGUI::Window* l = makeLayerRowWindow("centre/LabelBlack", r.row);
        l->setText(reinterpret_cast<const CEGUI::utf8*>(texts[i]));
        l->setArea(CEGUI::URect(CEGUI::UDim(0, rowTemplateMetrics.x[i]), CEGUI::UDim(0, rowTemplateMetrics.y[i]),
                                CEGUI::UDim(0, rowTemplateMetrics.x[i] + rowTemplateMetrics.width[i]),
                                CEGUI::UDim(0, rowTemplateMetrics.y[i] + rowTemplateMetrics.height[i])));
        l->setMousePassThroughEnabled(true);
    }
    floorRows.push_back(r);
}

void GUI_LayerSetting::refreshFloorTable()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects || floorRows.empty() || !floorRows.front().row)
        return;
    restoreUpdatingFlag scope(updating);
    BuildingRecord& building = objects->currentBuilding();
    const size_t n = building.floors.size();
    while (floorRows.size() < n)
        appendFloorRow();

    int32_t total = 0;
    for (size_t i = 0; i < n; ++i)
        if (const FloorLayer* floor = floorOfRow(building, i))
            total += floor->storeyCount;
    if (CEGUI::Window* label = findWindow("floorLayer_Settings_frame/Label")) {
        label->setText(reinterpret_cast<const CEGUI::utf8*>(("共" + std::to_string(total) + "层").c_str()));
        label->setVisible(n >= 1);
    }
    const FloorRow& t = floorRows.front();
    const float h = t.row->getPixelSize().d_height;
    if (CEGUI::Window* itemview = t.row->getParent())
        itemview->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(0, float(n) * (h - 1) + h)));
    const CEGUI::UVector2 origin = t.row->getPosition();
    int32_t first = 1;
    for (size_t i = 0; i < floorRows.size(); ++i) {
        FloorRow& r = floorRows[i];
        const FloorLayer* floor = i < n ? floorOfRow(building, i) : nullptr;
        if (!floor) {
            r.hide();
            for (CEGUI::Window* image : {r.rangeImage, r.basePointImage})
                if (image)
                    image->setVisible(false);
            r.repeated = false;
            r.firstStorey = 0;
            r.storeyCount = 1;
            if (r.countEdit)
                r.countEdit->setText("1");
            if (r.heightEdit)
                r.heightEdit->setText("3");
            continue;
        }
        for (CEGUI::Window* w : {r.row, r.storeyLabel, r.typeLabel, r.deleteButton, r.basePointButton, r.rangeButton,
                                 r.countEdit, r.heightEdit, r.downButton, r.upButton})
            setRowVisible(w, true);
        const CEGUI::UVector2 place(origin.d_x, origin.d_y + CEGUI::UDim(0, float(i) * (h - 1)));
        if (r.row->getPosition() != place)
            r.row->setPosition(place);
        r.storeyCount = floor->storeyCount;
        r.repeated = floor->storeyCount != 1;
        r.firstStorey = first;
        first += floor->storeyCount;
        setRowText(r.typeLabel, "普通层");
        setRowText(r.storeyLabel, storeyLabel(building.firstStorey, r.firstStorey, r.storeyCount));
        setRowVisible(r.basePointImage, floor->basePointProvisional || floor->basePointConfirmed);
        setRowVisible(r.rangeImage, floor->drawingRangeSet);
        char height[32];
        std::snprintf(height, sizeof height, "%.6g", double(floor->storeyHeight));
        setRowText(r.heightEdit, height);
        setRowText(r.countEdit, std::to_string(floor->storeyCount));
    }
    layoutFloorTable();
}

void GUI_LayerSetting::layoutFloorTable()
{
    if (floorRows.empty() || !floorRows.front().row)
        return;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* itemview = floorRows.front().row->getParent();
    CEGUI::Window* back = findWindow("contentBack");
    auto* bar = dynamic_cast<CEGUI::Scrollbar*>(findWindow("contentBack/VerticalScrollbar/VerticalScrollbar"));
    if (!itemview || !back)
        return;
    const float r = floorRows.front().row->getPixelSize().d_height - 1;
    if (r <= 0)
        return;
    const float items = itemview->getHeight().d_offset;
    const float view = back->getPixelSize().d_height;
    const float n = std::floor((items - view + r - 1) / r);
    float position = 0;
    if (bar) {
        if (n <= 1) {
            bar->setEnabled(false);
            bar->setDocumentSize(2);
            bar->setScrollPosition(0);
        } else {
            bar->setEnabled(true);
            bar->setDocumentSize(n);
        }
        position = bar->getScrollPosition();
    }
    itemview->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, -position * r)));
}

bool GUI_LayerSetting::onFloorTableWheel(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::MouseEventArgs*>(&args);
    auto* bar = dynamic_cast<CEGUI::Scrollbar*>(findWindow("contentBack/VerticalScrollbar/VerticalScrollbar"));
    if (!event || !bar)
        return true;
    const bool saved = updating;
    updating = true;
    bar->setScrollPosition(bar->getScrollPosition() + (event->wheelChange > 0 ? -1.0f : 1.0f));
    updating = saved;
    return true;
}

bool GUI_LayerSetting::onFloorScrollChanged(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (event && event->window == findWindow("contentBack/VerticalScrollbar/VerticalScrollbar"))
        layoutFloorTable();
    return true;
}

bool GUI_LayerSetting::handleFloorRowButton(CEGUI::Window* sender)
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    for (size_t c = 0; c < floorRows.size(); ++c) {
        FloorRow& r = floorRows[c];
        if (sender != r.deleteButton && sender != r.downButton && sender != r.upButton && sender != r.rangeButton &&
            sender != r.basePointButton)
            continue;
        if (!objects)
            return true;
        BuildingRecord& building = objects->currentBuilding();
        if (sender == r.deleteButton) {
            removeFloor(building, int(c));
            markFloorTableEdit();
            for (size_t k = c; k + 1 < floorRows.size(); ++k) {
                floorRows[k].repeated = floorRows[k + 1].repeated;
                floorRows[k].storeyCount = floorRows[k + 1].storeyCount;
                if (floorRows[k].countEdit && floorRows[k + 1].countEdit)
                    floorRows[k].countEdit->setText(floorRows[k + 1].countEdit->getText());
                if (floorRows[k].heightEdit && floorRows[k + 1].heightEdit)
                    floorRows[k].heightEdit->setText(floorRows[k + 1].heightEdit->getText());
            }
            refreshFloorTable();
        } else if (sender == r.downButton) {
            swapFloorWithPrevious(building, int(c));
            if (c > 0)
                markFloorTableEdit();
            refreshFloorTable();
        } else if (sender == r.upButton) {
            swapFloorWithNext(building, int(c));
            if (c + 1 < building.floors.size())
                markFloorTableEdit();
            refreshFloorTable();
        } else if (sender == r.rangeButton) {
            activeFloorIndex = int32_t(c);
            turnViewToPlan();
            if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
                main->clearHover();
                main->clearHighlightedObjects();
                main->setInteractionMode(GUI_Main::kModePanelRect1);
            }
            assignMode = 22;
        } else {
            activeFloorIndex = int32_t(c);
            setPickState(1);
            assignMode = 23;
        }
        return true;
    }
    return false;
}

// ---- edits ---------------------------------------------------------------------------------------

bool GUI_LayerSetting::onEditAccepted(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!event || !event->window || !objects)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* w = event->window;
    const std::string text = layerBoxText(w);
    BuildingRecord& building = objects->currentBuilding();
    const std::string name = w->getName().c_str();
    if (w == findWindow("EditBoxBeamMaxWidth")) {
        double v = 800;
        if (isNumber(text))
            v = std::trunc(*leadingDialogNumber(text));
        else
            w->setText("800");
        building.beamPairWidth = float(std::clamp(v / 1000.0, 0.05, 1.0));
        markFloorTableEdit();
    } else if (w == findWindow("EditBoxMaxLayerInitElevation")) {
        if (isNumber(text)) {
            building.baseLevel = float(*leadingDialogNumber(text));
        } else {
            w->setText("0");
            building.baseLevel = 0;
        }
        stackFloorElevations(building);
        markFloorTableEdit();
    } else if (w == findWindow("EditBoxMaxLayerInitIndex")) {
        // As the system always did: "0" or junk gives storey 2, not the default 1.
        if (isNumber(text)) {
            const int v = integerValueOf(text);
            building.firstStorey = v == 0 ? 2 : v;
        } else {
            w->setText("2");
            building.firstStorey = 2;
        }
        markFloorTableEdit();
    } else {
        auto axisEdit = [&](std::vector<AxisRow>& rows, bool x) {
            for (size_t i = 1; i < rows.size(); ++i) {
                if (w == rows[i].countEdit) {
                    if (integerValueOf(text) < 1)
                        w->setText("1");
                    x ? renumberAxisRowsX() : renumberAxisRowsY();
                    return true;
                }
                if (w == rows[i].spacingEdit) {
                    if (integerValueOf(text) <= 0)
                        w->setText("0");
                    return true;
                }
            }
            return false;
        };
        if (!axisEdit(axisRowsX, true))
            axisEdit(axisRowsY, false);
        for (size_t i = 0; i < building.floors.size() && i < floorRows.size(); ++i) {
            FloorLayer* floor = floorOfRow(building, i);
            FloorRow& r = floorRows[i];
            if (!floor)
                continue;
            if (w == r.countEdit) {
                const int v = integerValueOf(text);
                const int old = r.storeyCount;
                if (v < 1 || v > 30) {
                    r.repeated = false;
                    r.storeyCount = 1;
                    w->setText("1");
                    floor->storeyCount = 1;
                } else {
                    r.repeated = true;
                    r.storeyCount = v;
                    floor->storeyCount = v;
                }
                stackFloorElevations(building);
                for (size_t k = i + 1; k < floorRows.size(); ++k)
                    floorRows[k].firstStorey += r.storeyCount - old;
                markFloorTableEdit();
            } else if (w == r.heightEdit) {
                const std::optional<double> typed = leadingDialogNumber(text);
                double h = typed ? *typed : 0.0;
                if (h > 30 || h < 0)
                    h = 3;
                // A height of 0 (an emptied box, ".") would stack storeys at one elevation and
                // give members no volume: the old height stays and the box shows it again.
                if (h <= 0) {
                    char shown[32];
                    std::snprintf(shown, sizeof shown, "%.6g", double(floor->storeyHeight));
                    w->setText(shown);
                } else {
                    floor->storeyHeight = float(h);
                    stackFloorElevations(building);
                    markFloorTableEdit();
                }
            }
        }
    }
    updating = false;
    refreshFloorTable();
    return true;
}

void GUI_LayerSetting::addStandardFloor()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return;
    BuildingRecord& building = objects->currentBuilding();
    building.addFloor(1);
    markFloorTableEdit();
    const bool saved = updating;
    updating = false;
    refreshFloorTable();
    updating = saved;
    if (auto* bar = dynamic_cast<CEGUI::Scrollbar*>(findWindow("contentBack/VerticalScrollbar/VerticalScrollbar")))
        bar->setScrollPosition(bar->getDocumentSize());
}

// ---- axis rows -----------------------------------------------------------------------------------

void GUI_LayerSetting::makeAxisRow(bool xDirection)
{
    std::vector<AxisRow>& rows = xDirection ? axisRowsX : axisRowsY;
    Widget_AutoScroll* scroll = xDirection ? axisScrollX_.get() : axisScrollY_.get();
    const AxisRow& t = rows.front();
    std::string label;
    if (xDirection) {
        label = rows.size() == 1 ? "A" : nextAxisLetter(layerBoxText(rows.back().labelEdit).c_str()[0],
                                                       integerValueOf(layerBoxText(rows.back().countEdit)));
    } else {
        label = rows.size() == 1 ? "1"
                                 : std::to_string(integerValueOf(layerBoxText(rows.back().labelEdit)) +
                                                  integerValueOf(layerBoxText(rows.back().countEdit)));
    }
    AxisRow r;
    r.row = makeLayerRowWindow("centre/StaticImage", nullptr);
    if (t.row)
        r.row->setSize(t.row->getSize());
    r.row->setProperty("FrameEnabled", "true");
    r.row->setProperty("FrameColours", "FFB5B5B5");
    r.row->setMousePassThroughEnabled(true);
    r.deleteButton = makeLayerRowWindow("centre/ButtonIcon", r.row);
    copyLayerRowArea(t.deleteButton, r.deleteButton);
    if (t.deleteButton)
        r.deleteButton->setTooltipText(t.deleteButton->getTooltipText());
    copyLayerRowProperties(t.deleteButton, r.deleteButton, {"Image", "ImageHorzFormatting", "ImageVertFormatting", "Text"});
    r.deleteButton->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&GUI_LayerSetting::onButtonClicked, this));
    auto edit = [&](CEGUI::Window* source, const char* validation, const std::string& value) {
        CEGUI::Window* e = makeLayerRowWindow("centre/Editbox", r.row);
        copyLayerRowArea(source, e);
        if (validation)
            setEditValidation(e, validation);
        e->setText(reinterpret_cast<const CEGUI::utf8*>(value.c_str()));
        subscribeEdit(e);
        return e;
    };
    r.labelEdit = edit(t.labelEdit, xDirection ? "[A-Za-z]" : nullptr, label);
    r.labelEdit->setEnabled(false);
    r.countEdit = edit(t.countEdit, "[0-9]{0,2}", "1");
    r.spacingEdit = edit(t.spacingEdit, "[0-9]{0,5}", "3000");
    if (scroll) {
        resetMaxSizeAndPropagateInput(r.row);
        scroll->addChild(r.row);
    }
    rows.push_back(r);
    if (scroll) {
        scroll->layoutChildren();
        scroll->applyScrollPosition(1e6f);
    }
}

bool GUI_LayerSetting::addAxisRowX()
{
    if (axisRowsX.empty())
        return false;
    if (axisRowsX.size() > 1 &&
        nextAxisLetter(layerBoxText(axisRowsX.back().labelEdit).c_str()[0], integerValueOf(layerBoxText(axisRowsX.back().countEdit)))
            .empty())
        return false;
    makeAxisRow(true);
    return true;
}

bool GUI_LayerSetting::addAxisRowY()
{
    if (axisRowsY.empty())
        return true;
    makeAxisRow(false);
    return true;
}

void GUI_LayerSetting::renumberAxisRowsX()
{
    const bool saved = updating;
    updating = true;
    for (size_t i = 1; i < axisRowsX.size(); ++i) {
        std::string label = "A";
        if (i > 1) {
            const AxisRow& prev = axisRowsX[i - 1];
            // Past "z" every later row reads "z", as the system always did.
            label = axisLetterAt(integerValueOf(layerBoxText(prev.countEdit)) + axisLetterIndexOf(layerBoxText(prev.labelEdit).c_str()[0]));
        }
        if (axisRowsX[i].labelEdit && layerBoxText(axisRowsX[i].labelEdit) != label)
            axisRowsX[i].labelEdit->setText(label);
    }
    if (axisScrollX_)
        axisScrollX_->layoutChildren();
    updating = saved;
}

void GUI_LayerSetting::renumberAxisRowsY()
{
    const bool saved = updating;
    updating = true;
    for (size_t i = 1; i < axisRowsY.size(); ++i) {
        int value = 1;
        if (i > 1) {
            const AxisRow& prev = axisRowsY[i - 1];
            value = integerValueOf(layerBoxText(prev.labelEdit)) + integerValueOf(layerBoxText(prev.countEdit));
        }
        if (axisRowsY[i].labelEdit && layerBoxText(axisRowsY[i].labelEdit) != std::to_string(value))
            axisRowsY[i].labelEdit->setText(std::to_string(value));
    }
    if (axisScrollY_)
        axisScrollY_->layoutChildren();
    updating = saved;
}

bool GUI_LayerSetting::handleAxisRowDelete(CEGUI::Window* sender)
{
    for (bool x : {true, false}) {
        std::vector<AxisRow>& rows = x ? axisRowsX : axisRowsY;
        for (size_t i = 1; i < rows.size(); ++i) {
            if (rows[i].deleteButton != sender)
                continue;
            rows[i].hide();
            rows.erase(rows.begin() + long(i));
            x ? renumberAxisRowsX() : renumberAxisRowsY();
            return true;
        }
    }
    return false;
}

bool GUI_LayerSetting::applyAxisGrid()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return false;
    BuildingRecord& building = objects->currentBuilding();
    if (building.floors.empty())
        return false;
    auto collect = [](const std::vector<AxisRow>& rows, float& length) {
        std::vector<FloorLayer::AxisSpacing> list;
        length = 8;
        for (size_t i = 1; i < rows.size(); ++i) {
            FloorLayer::AxisSpacing s;
            s.count = integerValueOf(layerBoxText(rows[i].countEdit));
            s.spacing = float(integerValueOf(layerBoxText(rows[i].spacingEdit))) / 1000.0f;
            length += float(s.count) * s.spacing;
            list.push_back(s);
        }
        return list;
    };
    float sx = 0, sy = 0;
    const auto xs = collect(axisRowsX, sx);
    const auto ys = collect(axisRowsY, sy);
    if (xs.empty() || ys.empty())
        return false;
    for (size_t i = 0; i < building.floors.size(); ++i)
        if (FloorLayer* floor = floorOfRow(building, i))
            floor->buildAxisGrid(xs, ys, sy, sx);
    markFloorTableEdit();
    FloorLayer* first = floorOfRow(building, 0);
    StrReferenceGraph* drawing = objects->currentReferenceGraph;
    if (!drawing) {
        if (!objects->referenceGraphs[0])
            objects->referenceGraphs[0] = std::make_shared<StrReferenceGraph>();
        drawing = objects->currentReferenceGraph = objects->referenceGraphs[0].get();
    }
    // Each click copies the axes again, as the system always did; the earlier copies stay.
    if (first && first->mainReferenceDrawing) {
        drawing->copyEntitiesFrom(*first->mainReferenceDrawing);
        drawing->copyTextsFrom(*first->mainReferenceDrawing);
    }
    if (GUIManager* overlay = GUIManager::getSingletonPtr())
        for (const auto& [layer, batches] : drawing->textLayerMap)
            for (const auto& batch : batches)
                if (batch)
                    overlay->registerBatch(batch);
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->switchPhase(2);
    else if (GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr())
        graphics->setWorkPhase(2);
    objects->rebuildScene(2);
    // The rebuilt scene keeps the camera of the empty one, which shows nothing of the new grid:
    // frame it from above, as the top view does.
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->viewTop();
    return true;
}

}  // namespace zel
