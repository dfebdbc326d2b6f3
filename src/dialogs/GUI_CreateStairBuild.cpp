// The stair section dialog's stairs: one stair a storey made from the assigned lines and laid into
// the section, then all of them placed in plan by a base point and a direction and handed to
// the floor layers.
#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "dialogs/GUI_CreateStair.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "os/MessageBox.h"
#include "render/RenderManager.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "stair/subStariPlatform.h"
#include "ui/GUI_Main.h"
#include "vorn/core/Matrix3.h"
#include "vorn/core/Quaternion.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

namespace {

const Quaternion kUpright(VORN::Radian(1.5707963267948966f), Vector3::UNIT_X);
const Quaternion kLaidDown(VORN::Radian(-1.5707963267948966f), Vector3::UNIT_X);
const Quaternion kHalfTurnY(VORN::Radian(3.14159265358979323846f), Vector3::UNIT_Y);

bool askStairQuestion(const std::string& text)
{
    return os::showMessageBox({text, "确认", os::MessageBoxButtons::YesNo, os::MessageBoxIcon::Question}) ==
           os::MessageBoxAnswer::Yes;
}

void stairBuildHint(const std::string& text, int level)
{
    consolePrint(text, level, kConsoleBlack);
}

bool stairValueDiffers(float a, float b)
{
    return std::fabs(double(a) - double(b)) > 0.0001;
}

void setPartsFlag10(Stair& stair, bool value)
{
    for (subStariPlatform* landing : stair.collectPlatforms(false))
        landing->setRebarFlag10Recursive(value);
    for (subStairStair* flight : stair.collectFlights(false))
        flight->setRebarFlag10Recursive(value);
}

}  // namespace

bool GUI_CreateStair::anyLiveStair() const
{
    for (const SectionStorey& s : storeys)
        if (s.stair && !s.stair->isRemoved())
            return true;
    return false;
}

bool GUI_CreateStair::storeyComplete(int k) const
{
    if (k < 0 || size_t(k) >= storeys.size())
        return false;
    const int n = storeys[size_t(k)].flightCount();
    const size_t first = firstPreviewOf(k);
    for (int j = 0; j < n; ++j) {
        const size_t p = first + size_t(j);
        if (p >= previews.size() || !previews[p]->outline || previews[p]->outline->lines.empty() ||
            previews[p]->outline->lines.front().vertices.size() < 7)
            return false;
    }
    return n > 0;
}

void GUI_CreateStair::createStairs()
{
    if (anyLiveStair() && !askStairQuestion("已有生成过的楼梯，是否全部重新生成？"))
        return;
    std::vector<bool> ignored(storeys.size(), false);
    std::string incomplete;
    for (size_t k = 0; k < storeys.size(); ++k)
        if (!storeyComplete(int(k))) {
            ignored[k] = true;
            incomplete += storeyText(int(k)) + "  ";
        }
    if (!incomplete.empty() && !askStairQuestion(incomplete + "没有完成设定，是否忽略这些楼层？"))
        return;
    const std::string widthText = child("mStairWidth") ? std::string(child("mStairWidth")->getText().c_str()) : "";
    float c = 0;
    if (!widthText.empty() && widthText.size() <= 8 && widthText.find_first_not_of("0123456789") == std::string::npos)
        c = float(std::stod(widthText)) * 0.001f;

    for (size_t k = 0; k < storeys.size(); ++k) {
        SectionStorey& storey = storeys[k];
        stairSetting& setting = storey.setting;
        if (c > 0 && double(c) <= 6.0001 && stairValueDiffers(c, setting.width))
            setting.width = c;
        if (ignored[k])
            continue;
        // Support lines may have gaps; only the assigned ones count.
        float xmax = -std::numeric_limits<float>::max(), xmin = std::numeric_limits<float>::max();
        for (const OptionalPoint& p : storey.supportLines)
            if (p) {
                xmax = std::max(xmax, p->x);
                xmin = std::min(xmin, p->x);
            }
        if (storey.supportLines.size() < 3 || !storey.supportLines[0] || !storey.supportLines[2] ||
            !storey.hasBothWalls())
            continue;
        const float F = setting.maxFlightLength(false);
        const bool turned = storey.supportLines[0]->x > storey.supportLines[2]->x;
        const float m = (xmax - xmin - (F - setting.topPlatformLength - setting.bottomPlatformLength)) * 0.5f;
        if (double(m) > 0.1999 && double(m) < 2.0001 && stairValueDiffers(m, setting.bottomPlatformLength))
            setting.bottomPlatformLength = m;
        setting.setTopPlatformLength(m);
        float o = turned ? storey.wall2Lower->x - xmax : xmin - storey.wall1Lower->x;
        o -= setting.stairGapX;
        if (double(o) >= 0.1999 && double(o) <= 10.0001 && stairValueDiffers(o, setting.flightStartOffset))
            setting.flightStartOffset = o;
        setting.flipStartFlight = optionSelectedState("mWichFlightAtFront_0");

        if (!storey.stair)
            storey.stair = makeObject<Stair>();
        else if (storey.stair->isRemoved())
            storey.stair->setRemoved(false, false, false);
        Stair& stair = *storey.stair;
        if (!stair.getSetting().equals(setting))
            stair.applySetting(setting);
        stair.setOrientation(Quaternion::IDENTITY, false);
        stair.regenerateFromSetting();

        const std::vector<subStairStair*> flights = stair.collectFlights(true);
        const size_t firstPreview = firstPreviewOf(int(k));
        for (size_t f = 0; f < flights.size(); ++f) {
            subStairStair& flight = *flights[f];
            const int fk = flight.flightIndex;
            if (fk < 0 || size_t(2 * fk + 2) >= storey.supportLines.size() || size_t(2 * fk) >= storey.stepStartLines.size())
                continue;
            const OptionalPoint& lower = storey.supportLines[size_t(2 * fk)];
            const OptionalPoint& upper = storey.supportLines[size_t(2 * fk + 2)];
            const OptionalPoint& start = storey.stepStartLines[size_t(2 * fk)];
            if (!lower || !upper || !start)
                continue;
            const float a = lower->x, b = upper->x, s = start->x;
            float offset, A, B;
            if (a > b) {
                offset = (xmax - m) - s;
                A = xmax - a;
                B = xmin - b;
            } else {
                offset = s - (m + xmin);
                A = a - xmin;
                B = b - xmax;
            }
            if (stairValueDiffers(offset, flight.getStepShift()))
                flight.setStepShift(offset);
            flight.setSupportLengthA(A);
            flight.setSupportLengthB(B);
        }
        // The joint of two successive flights lies where the longer preview end reaches.
        for (size_t f = 1; f < flights.size(); ++f) {
            subStairStair& below = *flights[f - 1];
            subStairStair& above = *flights[f];
            const size_t pb = firstPreview + size_t(below.flightIndex), pa = firstPreview + size_t(above.flightIndex);
            if (pb >= previews.size() || pa >= previews.size() || previews[pb]->outline->lines.empty() ||
                previews[pa]->outline->lines.empty())
                continue;
            const auto& lp = previews[pb]->outline->lines.front().vertices;
            const auto& lq = previews[pa]->outline->lines.front().vertices;
            if (lp.size() < 7 || lq.size() < 2)
                continue;
            const float p = std::fabs(lp[6].x - lp[5].x);
            const float q = std::fabs(lq.front().x - lq.back().x);
            if (q > p + 0.0001f) {
                below.setSideExtensionFlags(below.getSideExtensionFlags() | 0x1);
                above.setSideExtensionFlags(above.getSideExtensionFlags() & ~0x2);
            } else {
                above.setSideExtensionFlags(above.getSideExtensionFlags() | 0x2);
                below.setSideExtensionFlags(below.getSideExtensionFlags() & ~0x1);
            }
        }
        const float Z = storey.level(), H = storey.height();
        float x = storey.wall1Lower->x;
        if (turned) {
            stair.rotate180();
            x = storey.wall2Lower->x;
        }
        stair.setPosition(Vector3(x, 0, Z - H), false, false);
        storey.turned = turned;
        stair.setOrientation(kLaidDown * stair.getOrientation(), false);
        stair.setVisible(true);
        stair.markRenderDataDirty();
        queueRefreshRecursive(&stair);
    }
    requestRedraw();
}

// ---- placement in plan ---------------------------------------------------------------------------------

Vector3 GUI_CreateStair::cursorPoint() const
{
    Vector3 p = cursorOverride.value_or(Vector3::ZERO);
    if (!cursorOverride)
        if (const GUI_Main* main = GUI_Main::getSingletonPtr())
            p = main->hitPoint;
    p.y = 0;
    return p;
}

void GUI_CreateStair::startPlanAlignment()
{
    if (!anyLiveStair()) {
        stairBuildHint("先创建楼梯......", kConsoleError);
        return;
    }
    if (!aligning) {
        for (SectionStorey& s : storeys)
            if (s.stair)
                s.stair->setOrientation(kUpright * s.stair->getOrientation(), false);
        placingIndex = -1;
        for (size_t k = 0; k < storeys.size(); ++k) {
            SectionStorey& s = storeys[k];
            if (!s.stair || s.stair->isRemoved())
                continue;
            if (placingIndex < 0) {
                placingIndex = int32_t(k);
                s.stair->setVisible(true);
                setPartsFlag10(*s.stair, false);
            } else {
                s.stair->setVisible(false);
            }
        }
        if (ObjectManager* objects = ObjectManager::getSingletonPtr())
            objects->refreshObjects(customStoreyCount() ? 0 : placingIndex);
        aligning = true;
        updateButtons();
    }
    stairBuildHint("请先指定定位基点（楼梯间墙角点），再指定方向（相对于定位基点的第二点，表示楼梯间侧墙方向），点击 <重新定位> "
         "可重新开始",
         kConsoleHint);
    switchMainMode(GUI_Main::kModePointInput, true, false);
    step = kStepBasePoint;
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->viewTop();
}

void GUI_CreateStair::update(double seconds)
{
    GUI_Base::update(seconds);
    if (!visible || placingIndex < 0 || size_t(placingIndex) >= storeys.size())
        return;
    const std::shared_ptr<Stair>& stair = storeys[size_t(placingIndex)].stair;
    if (!stair)
        return;
    if (step == kStepBasePoint)
        stair->setPosition(cursorPoint(), false, false);
    else if (step == kStepDirection)
        turnToCursor();
}

bool GUI_CreateStair::turnToCursor()
{
    if (placingIndex < 0 || size_t(placingIndex) >= storeys.size() || !storeys[size_t(placingIndex)].stair)
        return false;
    Vector3 d = cursorPoint() - basePoint;
    const float length = d.length();
    if (length < 0.05f)
        return false;
    d = d / length;
    const Vector3 up = Vector3::UNIT_Y;
    const Vector3 z = d.crossProduct(up);
    Quaternion q;
    q.FromAxes(d, up, z);
    storeys[size_t(placingIndex)].stair->setOrientation(q, false);
    return true;
}

bool GUI_CreateStair::pickPoint(const Vector3& point)
{
    (void)point;
    if (!visible)
        return false;
    if (step == kStepBasePoint) {
        if (placingIndex < 0)
            return false;
        basePoint = cursorPoint();
        if (size_t(placingIndex) < storeys.size() && storeys[size_t(placingIndex)].stair)
            storeys[size_t(placingIndex)].stair->setPosition(basePoint, false, false);
        step = kStepDirection;
        return true;
    }
    if (step != kStepDirection || placingIndex < 0 || size_t(placingIndex) >= storeys.size())
        return false;
    if (!turnToCursor()) {
        stairBuildHint("选择的点太近，请重新选择......", kConsoleError);
        return true;
    }
    step = kStepPlaced;
    SectionStorey& s = storeys[size_t(placingIndex)];
    Stair& placing = *s.stair;
    const auto wallX = [](const SectionStorey& t) { return t.turned ? t.wall2Lower->x : t.wall1Lower->x; };
    const auto widthOf = [](const SectionStorey& t) { return t.turned ? t.setting.width : 0.0f; };
    const float d = s.wall1Lower && s.wall2Lower ? wallX(s) : 0.0f;
    const float c = widthOf(s);
    Quaternion q = placing.getOrientation();
    Quaternion q180 = kHalfTurnY * q;
    if (s.turned)
        std::swap(q, q180);
    for (size_t j = 0; j < storeys.size(); ++j) {
        SectionStorey& t = storeys[j];
        if (int32_t(j) == placingIndex || !t.stair || !t.wall1Lower || !t.wall2Lower)
            continue;
        Vector3 offset(wallX(t) - d, 0, widthOf(t) - c);
        if (s.turned)
            offset = -offset;
        t.stair->setPosition(placing.getPosition() + placing.getOrientation() * offset, false, false);
        t.stair->setOrientation(t.turned ? q180 : q, false);
    }
    setPartsFlag10(placing, true);
    for (SectionStorey& t : storeys)
        if (t.stair)
            t.stair->markRenderDataDirty();

    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (objects) {
        BuildingRecord& building = objects->currentBuilding();
        const bool oneEach = !customStoreyCount() && building.floors.size() == storeys.size();
        if (!oneEach) {
            for (size_t j = size_t(placingIndex) + 1; j < storeys.size(); ++j) {
                if (!storeys[j].stair)
                    continue;
                float y = 0;
                for (size_t i = size_t(placingIndex) + 1; i <= j; ++i)
                    y += storeys[i].height();
                Vector3 p = storeys[j].stair->getPosition();
                p.y = y;
                storeys[j].stair->setPosition(p, false, false);
            }
            if (!building.floors.empty() && building.floors.front())
                for (SectionStorey& t : storeys)
                    if (t.stair && !t.stair->isRemoved())
                        building.floors.front()->addChild(t.stair);
        } else {
            for (size_t j = 0; j < storeys.size(); ++j)
                if (storeys[j].stair && !storeys[j].stair->isRemoved() && building.floors[j])
                    building.floors[j]->addChild(storeys[j].stair);
        }
        for (SectionStorey& t : storeys)
            if (t.stair) {
                t.stair->setVisible(true);
                setPartsFlag10(*t.stair, true);
            }
    }
    placingIndex = -1;
    for (SectionStorey& t : storeys)
        t.releaseStair();
    aligning = false;
    refresh();
    stairBuildHint("完成按剖面创建楼梯，创建的楼梯已自动设置到各自的楼层中，您可以继续创建新的楼梯", kConsoleHint);
    requestRedraw();
    return true;
}

}  // namespace zel
