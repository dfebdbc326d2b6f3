#include "dialogs/GUI_CustomBuildInManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "catalogue/PropertyLibrary.h"
#include "ui/StandInRoot.h"

namespace zel {

GUI_CustomBuildInManager::GUI_CustomBuildInManager()
{
    makeStandInRoot(*this, "GUI_CustomBuildInManager");
}

GUI_CustomBuildInManager::~GUI_CustomBuildInManager()
{
    destroyStandInRoot(*this);
}

void GUI_CustomBuildInManager::openKind(int32_t kind)
{
    shownKind = kind;
}

std::shared_ptr<propertyBase> GUI_CustomBuildInManager::selectedRecord(int32_t kind) const
{
    if (kind != 2 && kind != 3)
        return nullptr;
    const auto records = getPropertyLibrary(kind).snapshot();
    if (records.empty())
        return nullptr;
    const int32_t chosen = kind == 2 ? chosenCableBox : chosenWaterStop;
    const auto index = static_cast<size_t>(std::clamp<int32_t>(chosen, 0, int32_t(records.size()) - 1));
    return records[index];
}

namespace {

// Whole millimetres as typed, in metres.
float typedMetres(const std::string& text)
{
    return std::floor(float(std::atoi(text.c_str()))) / 1000.0f;
}

}  // namespace

std::pair<float, float> GUI_CustomBuildInManager::readCableBoxSize() const
{
    return {typedMetres(cableBoxWidthText), typedMetres(cableBoxDepthText)};
}

float GUI_CustomBuildInManager::readWaterStopSize() const
{
    return typedMetres(waterStopSizeText);
}

void GUI_CustomBuildInManager::showKind(int32_t kind, bool /*force*/)
{
    shownKind = kind;
}

void GUI_CustomBuildInManager::setSizeText(int32_t kind, int32_t field, const std::string& text)
{
    if (kind == 2) {
        (field == 0 ? cableBoxWidthText : cableBoxDepthText) = text;
        if (onCableBoxChanged)
            onCableBoxChanged();
    } else if (kind == 3) {
        waterStopSizeText = text;
        if (onWaterStopChanged)
            onWaterStopChanged();
    }
}

}  // namespace zel
