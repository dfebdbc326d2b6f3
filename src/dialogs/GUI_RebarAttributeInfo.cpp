#include "dialogs/GUI_RebarAttributeInfo.h"

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <cstdlib>

#include "building/SelectionSet.h"
#include "dialogs/DialogHelpers.h"
#include "model/BaseObject.h"
#include "model/UndoRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/FieldValueDisplay.h"
#include "ui/GUI_Main.h"
#include "ui/Widget_FoldWin.h"

namespace zel {

namespace {

// What an attribute edit changes of one bar.
struct BarAttributeState {
    std::weak_ptr<RebarData> bar;
    float radius = 0;
    std::vector<float> lineRadii;
    RebarData::EndPointProperty ends[2];
};

std::vector<BarAttributeState> captureBarAttributes(const std::vector<std::weak_ptr<RebarData>>& bars)
{
    std::vector<BarAttributeState> out;
    for (const auto& weak : bars) {
        BarAttributeState s;
        s.bar = weak;
        if (auto bar = weak.lock()) {
            s.radius = bar->radius;
            for (const SingleLine& line : bar->shape.lines)
                s.lineRadii.push_back(line.sweepRadius);
            s.ends[0] = bar->endPoints[0];
            s.ends[1] = bar->endPoints[1];
        }
        out.push_back(std::move(s));
    }
    return out;
}

void restoreBarAttributes(const std::vector<BarAttributeState>& states)
{
    for (const BarAttributeState& s : states) {
        auto bar = s.bar.lock();
        if (!bar)
            continue;
        bar->assignRadius(s.radius);
        for (size_t i = 0; i < bar->shape.lines.size() && i < s.lineRadii.size(); ++i)
            bar->editShape().lines[i].sweepRadius = s.lineRadii[i];
        bar->setEndPointProperty(true, s.ends[0]);
        bar->setEndPointProperty(false, s.ends[1]);
        bar->rebuildPending = true;
        bar->markOwnerDirty();
    }
}

// The first selected radio button of a set, -1 when none is.
int selectedRadioRow(const std::vector<CEGUI::Window*>& radios)
{
    for (size_t i = 0; i < radios.size(); ++i)
        if (isToggleSelected(radios[i]))
            return int(i);
    return -1;
}

}  // namespace

void recordBarAttributeUndo(const std::vector<std::shared_ptr<RebarData>>& bars, UndoBase*& group)
{
    std::vector<std::weak_ptr<RebarData>> weak(bars.begin(), bars.end());
    auto* record = ModifyUndo2<std::vector<BarAttributeState>>::make(
        [weak] { return captureBarAttributes(weak); }, [](const std::vector<BarAttributeState>& s) { restoreBarAttributes(s); },
        {});
    UndoBase::group(group, group ? record : pushIfAsked(record, true));
}

GUI_RebarAttributeInfo::GUI_RebarAttributeInfo()
{
    caption = kTitle;
    windowTitle = kTitle;
    endKinds = {{0, "无属性"}, {1, "直线无钩"}, {4, "135度钩"}, {3, "90度钩（向上）"}, {6, "90度钩（向下）"}};
    CEGUI::Window* top = loadLayoutTop(kLayout);
    if (!top)
        return;
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    CEGUI::Window* first = top->getChild("Property_frame");
    CEGUI::Window* buttons = top->getChild("button_frame2");
    top->removeChild(first);
    top->removeChild(buttons);
    manager.destroyWindow(top);
    CEGUI::Window* second = first->clone(true);
    second->setName("Property_frame2");
    buildEndRows(first, "端头1", endKinds, startRadios, updating);
    buildEndRows(second, "端头2", endKinds, endRadios, updating);
    // The two sets are separate radio groups.
    for (CEGUI::Window* radio : endRadios)
        if (auto* r = dynamic_cast<CEGUI::RadioButton*>(radio))
            r->setGroupID(2);
    radiusBox = buttons->getChild("mRadius");
    if (auto* box = dynamic_cast<CEGUI::Editbox*>(radiusBox))
        box->setValidationString("[\\d]*");
    sumLengthBox = buttons->getChild("mSumLen");
    sumWeightBox = buttons->getChild("mSumWeight");
    applyButton = buttons->getChild("mApply");
    applyButton->subscribeEvent(CEGUI::PushButton::EventClicked,
                                CEGUI::Event::Subscriber(&GUI_RebarAttributeInfo::onApply, this));
    frames_ = {first, second, buttons};
    fold_ = makeEndFoldRoot(*this, frames_);
}

GUI_RebarAttributeInfo::~GUI_RebarAttributeInfo()
{
    updating = true;
    destroyEndFoldRoot(*this, fold_);
}

std::unique_ptr<Widget_FoldWin> GUI_RebarAttributeInfo::makeEndFoldRoot(GUI_Base& dialog,
                                                                        const std::vector<CEGUI::Window*>& frames)
{
    auto fold = std::make_unique<Widget_FoldWin>(u"钢筋端头属性");
    for (CEGUI::Window* frame : frames) {
        frame->setVisible(true);
        fold->addContent(frame);
    }
    CEGUI::Window* root = fold->outer;
    root->setWidth(CEGUI::UDim(0, 245));
    dialog.setRootWindow(root);
    dialog.width = 245;
    dialog.height = uint32_t(root->getHeight().d_offset);
    dialog.GUI_Base::setVisible(false);
    return fold;
}

void GUI_RebarAttributeInfo::destroyEndFoldRoot(GUI_Base& dialog, std::unique_ptr<Widget_FoldWin>& fold)
{
    if (!CEGUI::WindowManager::getSingletonPtr())
        return;
    dialog.detach();
    CEGUI::Window* root = dialog.rootWindow();
    dialog.setRootWindow(nullptr);
    fold.reset();
    if (root) {
        if (CEGUI::Window* parent = root->getParent())
            parent->removeChild(root);
        CEGUI::WindowManager::getSingleton().destroyWindow(root);
    }
}

void GUI_RebarAttributeInfo::buildEndRows(CEGUI::Window* frame, const std::string& captionText,
                                          const std::vector<EndKind>& kinds, std::vector<CEGUI::Window*>& radios,
                                          bool& updatingFlag)
{
    if (!frame || !frame->isChild("Example"))
        return;
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    CEGUI::Window* example = frame->getChild("Example");
    frame->removeChild(example);
    float y = 10;
    if (!captionText.empty()) {
        CEGUI::Window* label = manager.createWindow("centre/LabelBlack", "Lebel111");
        label->setText(utf8(captionText));
        label->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 10), CEGUI::UDim(0, 10)));
        label->setSize(CEGUI::USize(CEGUI::UDim(0, 100), CEGUI::UDim(0, 20)));
        if (label->isPropertyPresent("Font"))
            label->setProperty("Font", "Font_small");
        frame->addChild(label);
        y = label->getPixelSize().d_height + 20;
    }
    radios.clear();
    const auto* templateRadio = dynamic_cast<CEGUI::RadioButton*>(example);
    for (size_t i = 0; i < kinds.size(); ++i) {
        CEGUI::Window* radio = manager.createWindow("centre/RadioButton", std::to_string(i) + "ExtendType");
        radio->setSize(example->getSize());
        radio->setHorizontalAlignment(example->getHorizontalAlignment());
        for (const char* property : {"ImageNormal", "ImageSelected"})
            if (example->isPropertyPresent(property) && radio->isPropertyPresent(property))
                radio->setProperty(property, example->getProperty(property));
        if (auto* r = dynamic_cast<CEGUI::RadioButton*>(radio); r && templateRadio)
            r->setGroupID(templateRadio->getGroupID());
        radio->setText(utf8(kinds[i].caption));
        radio->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, y)));
        frame->addChild(radio);
        y += radio->getPixelSize().d_height + 10;
        radios.push_back(radio);
    }
    frame->setHeight(CEGUI::UDim(0, y));
    manager.destroyWindow(example);
    if (!radios.empty()) {
        restoreUpdatingFlag scope(updatingFlag);
        setToggleSelected(radios.front(), true);
    }
}

int32_t GUI_RebarAttributeInfo::rowOfEndType(int32_t type) const
{
    if (type & 0x300)
        return 1;
    for (size_t i = 0; i < endKinds.size(); ++i)
        if (endKinds[i].code == (type & 0xFF))
            return int32_t(i);
    return 0;
}

float GUI_RebarAttributeInfo::lineRadius(const RebarData& bar, int lineIndex)
{
    if (lineIndex < 0 || size_t(lineIndex) >= bar.shape.lines.size())
        return 0;
    const float own = bar.shape.lines[size_t(lineIndex)].sweepRadius;
    return own != 0 ? own : bar.radius;
}

GUI_RebarAttributeInfo::BarMap GUI_RebarAttributeInfo::collectSelectedBars() const
{
    BarMap out;
    const GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return out;
    for (const auto& object : main->selection.objects)
        if (auto group = std::dynamic_pointer_cast<RebarBatch>(object))
            for (const auto& bar : group->copyRebarList(true)) {
                std::vector<int> lines;
                for (size_t i = 0; i < bar->shape.lines.size(); ++i)
                    lines.push_back(int(i));
                out[bar] = std::move(lines);
            }
    for (const auto& [bar, lines] : main->selection.rebarParts)
        if (bar)
            out[bar] = lines;
    return out;
}

void GUI_RebarAttributeInfo::setVisible(bool show)
{
    GUI_Base::setVisible(show);
    if (show)
        showBars(collectSelectedBars());
}

void GUI_RebarAttributeInfo::showBars(const BarMap& map)
{
    if (&map != &shownBars && map != shownBars)
        shownBars = map;
    fillFromShownBars();
}

void GUI_RebarAttributeInfo::showBars(BarMap&& map)
{
    if (&map != &shownBars)
        shownBars = std::move(map);
    fillFromShownBars();
}

void GUI_RebarAttributeInfo::fillFromShownBars()
{
    restoreUpdatingFlag scope(updating);
    const BarMap& bars = shownBars;
    if (bars.empty()) {
        setOptionalRadioGroup(startRadios, OptionalValue<int32_t>{});
        setOptionalRadioGroup(endRadios, OptionalValue<int32_t>{});
        setOptionalFloatText(radiusBox, OptionalValue<float>{}, 2000.0f, 0);
        setOptionalFloatText(sumLengthBox, OptionalValue<float>{true, 0.0f}, 1000.0f, 0);
        setOptionalFloatText(sumWeightBox, OptionalValue<float>{true, 0.0f}, 1.0f, 3);
        return;
    }
    const RebarData& first = *bars.begin()->first;
    const int32_t i = rowOfEndType(first.endPoints[0].type);
    const int32_t j = rowOfEndType(first.endPoints[1].type);
    const float c = lineRadius(first, bars.begin()->second.empty() ? 0 : bars.begin()->second.front());
    bool startMixed = false, endMixed = false, radiusMixed = false;
    double length = 0, weight = 0;
    for (const auto& [bar, lines] : bars) {
        startMixed = startMixed || rowOfEndType(bar->endPoints[0].type) != i;
        endMixed = endMixed || rowOfEndType(bar->endPoints[1].type) != j;
        if (bar->rebuildPending) {
            bar->rebuildPending = false;
            bar->rebuild();
        }
        for (int line : lines) {
            if (line < 0 || size_t(line) >= bar->shape.lines.size())
                continue;
            radiusMixed = radiusMixed || std::fabs(lineRadius(*bar, line) - c) > 0.0001f;
            // One length per line serves both totals (the weight as RebarData::computeWeight has it).
            SingleLine& shapeLine = bar->editShape().lines[size_t(line)];
            const float lineLength = shapeLine.getLength();
            const double r = std::fabs(shapeLine.sweepRadius) >= 1e-6f ? shapeLine.sweepRadius : bar->radius;
            // The weight is linear in r² x length: summed here, scaled once below.
            weight += r * r * double(lineLength);
            length += lineLength;
        }
    }
    weight = double(RebarData::computeSteelWeight(1.0f, 1.0f)) * weight;
    setOptionalRadioGroup(startRadios, startMixed ? OptionalValue<int32_t>{} : OptionalValue<int32_t>{true, i});
    setOptionalRadioGroup(endRadios, endMixed ? OptionalValue<int32_t>{} : OptionalValue<int32_t>{true, j});
    setOptionalFloatText(radiusBox, radiusMixed ? OptionalValue<float>{} : OptionalValue<float>{true, c}, 2000.0f, 0);
    setOptionalFloatText(sumLengthBox, OptionalValue<float>{true, float(length)}, 1000.0f, 0);
    setOptionalFloatText(sumWeightBox, OptionalValue<float>{true, float(weight)}, 1.0f, 3);
}

bool GUI_RebarAttributeInfo::onApply(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (!event || event->window != applyButton)
        return true;
    applyChanges();
    return true;
}

void GUI_RebarAttributeInfo::applyChanges()
{
    const int startRow = selectedRadioRow(startRadios);
    const int endRow = selectedRadioRow(endRadios);
    // The diameter: whole millimetres 1 to 32, anything else leaves the radii.
    float newRadius = 0;
    if (radiusBox) {
        const std::string text = radiusBox->getText().c_str();
        char* end = nullptr;
        const long n = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
        if (!text.empty() && end != text.c_str() && n >= 1 && n <= 32)
            newRadius = float(n) / 2000.0f;
    }
    if (!shownBars.empty() && (newRadius > 0 || startRow >= 0 || endRow >= 0)) {
        std::vector<std::shared_ptr<RebarData>> bars;
        for (const auto& [bar, lines] : shownBars)
            bars.push_back(bar);
        UndoBase* group = nullptr;
        recordBarAttributeUndo(bars, group);
    }
    for (const auto& [bar, lines] : shownBars) {
        if (newRadius > 0) {
            if (bar->shape.lines.size() == 1) {
                bar->assignRadius(newRadius);
                bar->editShape().lines.front().sweepRadius = 0;
            } else {
                for (int line : lines)
                    if (line >= 0 && size_t(line) < bar->shape.lines.size())
                        bar->editShape().lines[size_t(line)].sweepRadius = newRadius;
                bool same = true;
                for (size_t k = 0; k < bar->shape.lines.size(); ++k)
                    same = same && std::fabs(lineRadius(*bar, int(k)) - newRadius) <= 0.0001f;
                if (same) {
                    for (SingleLine& line : bar->editShape().lines)
                        line.sweepRadius = 0;
                    bar->assignRadius(newRadius);
                }
            }
            bar->rebuildPending = true;
            bar->markOwnerDirty();
        }
        for (int e = 0; e < 2; ++e) {
            const int row = e == 0 ? startRow : endRow;
            if (row < 0 || size_t(row) >= endKinds.size())
                continue;
            RebarData::EndPointProperty property = bar->endPoints[e];
            property.type = (property.type & ~0xFF) | endKinds[size_t(row)].code;
            bar->setEndPointProperty(e == 0, property);
            bar->markOwnerDirty();
        }
    }
    setVisible(true);
}

}  // namespace zel
