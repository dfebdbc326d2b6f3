// The stair section dialog's step table: one block a flight with its rows of tread, riser and
// step count, rows added and deleted as typed, applied to the selected storey's setting.
#include <CEGUI/CEGUI.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "dialogs/GUI_CreateStair.h"
#include "foundation/LogBase.h"
#include "ui/DialogScopes.h"
#include "ui/Widget_AutoScroll.h"
#include "vorn/cegui/GuiNames.h"

namespace zel {

namespace {

void setStepText(CEGUI::Window* window, const std::string& text)
{
    if (window)
        window->setText(reinterpret_cast<const CEGUI::utf8*>(text.c_str()));
}

std::string stepTextOf(const CEGUI::Window* window)
{
    return window ? std::string(window->getText().c_str()) : std::string();
}

// A typed number of the table: digits (and for the riser a decimal point) only, at most 1e7;
// anything else reads as 0, which makes the row invalid.
double stepTableNumber(const std::string& text)
{
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || p != end || !std::isfinite(v) || std::fabs(v) > GUI_CreateStair::kMaxTypedValue)
        return 0;
    return v;
}

float stepPixels(const CEGUI::Window* window)
{
    return window ? window->getPixelSize().d_height : 0.0f;
}

void placeStepWidget(CEGUI::Window* window, float y)
{
    if (window)
        window->setYPosition(CEGUI::UDim(0, y));
}

float stepBottomOf(const CEGUI::Window* window)
{
    return window ? window->getYPosition().d_offset + window->getHeight().d_offset : 0.0f;
}

}  // namespace

GUI_CreateStair::StepRowTexts GUI_CreateStair::stepRowTexts(const StepComp& row)
{
    StepRowTexts texts;
    texts[0] = std::to_string(int64_t(std::lround(double(row.width) * 1000.0)));
    const double riser = double(row.height) * 1000.0;
    const double tenths = std::round(riser * 10.0);
    char buffer[64];
    if (std::fmod(tenths, 10.0) == 0.0)
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(std::llround(riser)));
    else {
        std::snprintf(buffer, sizeof buffer, "%.2f", riser);
        // Trailing zeros of the decimals are not shown.
        std::string s = buffer;
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        std::snprintf(buffer, sizeof buffer, "%s", s.c_str());
    }
    texts[1] = buffer;
    texts[2] = std::to_string(row.count);
    return texts;
}

CEGUI::Window* GUI_CreateStair::cloneTemplateWidget(int kind, CEGUI::Window* from, CEGUI::Window* parent)
{
    static const char* const kTypes[] = {"centre/StaticImage", "centre/LabelBlack", "centre/Editbox", "centre/ButtonIcon"};
    if (!from || !parent || kind < 0 || kind > 3 || !CEGUI::WindowManager::getSingletonPtr())
        return nullptr;
    CEGUI::Window* window = CEGUI::WindowManager::getSingleton().createWindow(kTypes[kind]);
    parent->addChild(window);
    window->setSize(from->getSize());
    window->setPosition(from->getPosition());
    window->setHorizontalAlignment(from->getHorizontalAlignment());
    window->setVerticalAlignment(from->getVerticalAlignment());
    window->setText(from->getText());
    window->setMouseInputPropagationEnabled(true);
    switch (kind) {
    case 0:
        window->setProperty("BackgroundEnabled", "false");
        window->setProperty("FrameEnabled", "True");
        break;
    case 1: window->setMousePassThroughEnabled(true); break;
    case 2:
        VORN::subscribeGuiEvent(window, VORN::GuiEvents::SemanticEvent,
                                CEGUI::Event::Subscriber(&GUI_Base::onTabNavigation, static_cast<GUI_Base*>(this)));
        if (auto* box = dynamic_cast<CEGUI::Editbox*>(window))
            if (auto* model = dynamic_cast<CEGUI::Editbox*>(from))
                box->setValidationString(model->getValidationString());
        break;
    case 3:
        for (const char* property : {"Image", "HoverColours", "NormalColours"})
            if (from->isPropertyPresent(property) && window->isPropertyPresent(property))
                window->setProperty(property, from->getProperty(property));
        window->subscribeEvent(CEGUI::PushButton::EventClicked,
                               CEGUI::Event::Subscriber(&GUI_CreateStair::onButtonClicked, this));
        break;
    default: break;
    }
    return window;
}

void GUI_CreateStair::addStepBlock()
{
    if (stepBlocks.empty())
        return;
    const FlightStepBlock& model = stepBlocks.front();
    FlightStepBlock block;
    block.background = cloneTemplateWidget(0, model.background, child("mFloorLayerSettingFrame"));
    if (!block.background)
        return;
    block.header = cloneTemplateWidget(1, model.header, block.background);
    block.addRow = cloneTemplateWidget(3, model.addRow, block.background);
    stepBlocks.push_back(block);
}

void GUI_CreateStair::addStepRow(FlightStepBlock& block)
{
    if (stepBlocks.empty() || stepBlocks.front().rows.empty())
        return;
    const StepRowWidgets& model = stepBlocks.front().rows.front();
    StepRowWidgets row;
    row.tread = cloneTemplateWidget(2, model.tread, block.background);
    row.riser = cloneTemplateWidget(2, model.riser, block.background);
    row.count = cloneTemplateWidget(2, model.count, block.background);
    row.sign = cloneTemplateWidget(1, model.sign, block.background);
    row.countSign = cloneTemplateWidget(1, model.countSign, block.background);
    row.remove = cloneTemplateWidget(3, model.remove, block.background);
    block.rows.push_back(row);
}

std::string GUI_CreateStair::stepBlockHeader(const stairSetting& setting, int i) const
{
    const float L = setting.flightLength(i, false);
    const float pieces = float(std::max(1, setting.cutFlightNum));
    const float W = ((setting.width - setting.shaftWidth) * 0.5f - setting.stairGapZ + setting.shaftOffset -
                     (pieces - 1) * setting.cutFlightSpan) /
                    pieces;
    float H = 0;
    const int mirrored = int(setting.steps.size()) - 1 - i;
    if (mirrored >= 0 && size_t(mirrored) < setting.steps.size())
        for (const StepComp& row : setting.steps[size_t(mirrored)])
            H += float(row.count) * row.height;
    const auto mm = [](float v) { return std::to_string(int64_t(std::lround(double(v) * 1000.0))); };
    return "梯板 ( " + std::to_string(i + 1) + " )  长*宽*高 " + mm(L) + "*" + mm(W) + "*" + mm(H);
}

void GUI_CreateStair::buildStepTable(const StepTable& flights, const stairSetting& setting)
{
    StepTexts texts;
    for (const StepCompList& rows : flights) {
        std::vector<StepRowTexts> block;
        for (const StepComp& row : rows)
            block.push_back(stepRowTexts(row));
        texts.push_back(std::move(block));
    }
    layoutStepTable(texts, setting);
}

void GUI_CreateStair::layoutStepTable(const StepTexts& texts, const stairSetting& setting)
{
    restoreUpdatingFlag scope(updating);
    for (const char* name : {"mFlightCount_0", "mFlightCount_1", "mFlightCount_2"})
        if (auto* button = dynamic_cast<CEGUI::RadioButton*>(child(name)))
            button->setSelected(false);
    if (setting.flightCount == 2)
        setOption("mFlightCount_0");
    else if (setting.flightCount == 3)
        setOption("mFlightCount_1");
    else if (setting.flightCount == 4)
        setOption("mFlightCount_2");
    if (stepBlocks.empty())
        return;
    while (stepBlocks.size() < texts.size()) {
        const size_t before = stepBlocks.size();
        addStepBlock();
        if (stepBlocks.size() == before)
            break;
    }
    for (size_t i = 0; i < stepBlocks.size(); ++i)
        if (stepBlocks[i].background)
            stepBlocks[i].background->setVisible(i < texts.size());

    std::vector<CEGUI::Window*>& group = tabGroups()[1];
    group.clear();
    float y = stepPixels(stepBlocks.front().background) > 0 ? stepBlocks.front().background->getYPosition().d_offset : 0.0f;
    for (size_t i = 0; i < stepBlocks.size() && i < texts.size(); ++i) {
        FlightStepBlock& block = stepBlocks[i];
        const std::vector<StepRowTexts>& rows = texts[i];
        while (block.rows.size() < rows.size()) {
            const size_t before = block.rows.size();
            addStepRow(block);
            if (block.rows.size() == before)
                break;
        }
        for (size_t r = 0; r < block.rows.size(); ++r) {
            StepRowWidgets& w = block.rows[r];
            const bool shown = r < rows.size();
            for (CEGUI::Window* window : {w.tread, w.riser, w.count, w.sign, w.countSign, w.remove})
                if (window)
                    window->setVisible(shown);
            if (w.remove && r == 0)
                w.remove->setVisible(false);
            if (!shown)
                continue;
            const float rowY = 26.0f + 22.0f * float(r);
            for (CEGUI::Window* window : {w.tread, w.riser, w.count, w.remove})
                placeStepWidget(window, rowY);
            placeStepWidget(w.sign, rowY + 2.0f);
            placeStepWidget(w.countSign, rowY + 2.0f);
            setStepText(w.tread, rows[r][0]);
            setStepText(w.riser, rows[r][1]);
            setStepText(w.count, rows[r][2]);
            for (CEGUI::Window* edit : {w.tread, w.riser, w.count})
                if (edit)
                    group.push_back(edit);
        }
        placeStepWidget(block.header, 4.0f);
        placeStepWidget(block.addRow, 26.0f + 22.0f * float(std::max<size_t>(rows.size(), 1) - 1));
        setStepText(block.header, stepBlockHeader(setting, int(i)));
        if (block.background) {
            block.background->setHeight(CEGUI::UDim(0, 26.0f + 22.0f * float(rows.size())));
            placeStepWidget(block.background, y);
            y = stepBottomOf(block.background) - 1.0f;
        }
    }
    sortTabGroups();
    CEGUI::Window* apply = child("mApplyStepParm");
    CEGUI::Window* note = child("mNotifyTetxt");
    placeStepWidget(apply, y + 1.0f + 3.0f);
    placeStepWidget(note, stepBottomOf(apply) + 3.0f);
    if (CEGUI::Window* frame = child("mFloorLayerSettingFrame"))
        frame->setHeight(CEGUI::UDim(0, stepBottomOf(note) + 10.0f));
    if (settingScroll)
        settingScroll->layoutChildren();
}

GUI_CreateStair::StepTexts GUI_CreateStair::readStepTexts() const
{
    StepTexts texts;
    for (const FlightStepBlock& block : stepBlocks) {
        if (!block.background || !block.background->isVisible())
            continue;
        std::vector<StepRowTexts> rows;
        for (const StepRowWidgets& w : block.rows)
            if (w.count && w.count->isVisible())
                rows.push_back({stepTextOf(w.tread), stepTextOf(w.riser), stepTextOf(w.count)});
        texts.push_back(std::move(rows));
    }
    return texts;
}

GUI_CreateStair::StepTable GUI_CreateStair::readStepTable() const
{
    StepTable table;
    for (const std::vector<StepRowTexts>& rows : readStepTexts()) {
        StepCompList flight;
        for (const StepRowTexts& t : rows) {
            const float tread = float(stepTableNumber(t[0])) * 0.001f;
            const float riser = float(stepTableNumber(t[1])) * 0.001f;
            const double count = stepTableNumber(t[2]);
            if (tread > 0.001f && riser > 0.001f && count > 0 && count <= 1e6)
                flight.push_back({tread, riser, int32_t(count)});
        }
        table.push_back(std::move(flight));
    }
    return table;
}

void GUI_CreateStair::applyStepTable()
{
    if (storeys.empty())
        return;
    const StepTable table = readStepTable();
    bool valid = !table.empty();
    for (const StepCompList& flight : table)
        valid &= !flight.empty();
    if (!valid) {
        refresh();
        consolePrint("踏步参数有误，请检查参数......", kConsoleError, kConsoleBlack);
        return;
    }
    storeys[size_t(selectedStorey())].setting.setSteps(table);
    if (zeroLeft && zeroRight) {
        const int32_t savedStep = step;
        step = kStepLevelZero;
        assignSectionLine(*zeroLeft, *zeroRight, 0);
        step = savedStep;
    }
    refresh();
    rebuildOverlays();
}

}  // namespace zel
