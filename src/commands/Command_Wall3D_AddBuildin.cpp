// Built-in items and free tubes placed on one wall: both take exactly one wall, an insertion
// height for plan views, clicks on the face or typed offsets, and record each placement as one
// undo step that is taken back when the wall refuses it.
#include "commands/Command_Wall3D_AddBuildin.h"

#include <cmath>
#include <string>
#include <vector>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/WallBuildInProperty.h"
#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "commands/AddObjectDialog.h"
#include "commands/Command_Wall3D_AddFreeTube.h"
#include "commands/DrawingFloor.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "foundation/LogBase.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr uint64_t kPlacedItemsChange = uint64_t(1) << 37;
constexpr uint32_t kPlacedItemsOrtho = 0x800;
constexpr const char* kPlacedNoWallText = "没有找到选中的墙体，请退出后重新执行当前命令";
constexpr const char* kPlacedMissText = "没有点中墙体，请重新点击";

bool placedOrthoOn()
{
    CommandHost* host = commandHost();
    return host && (host->snapFlags() & kPlacedItemsOrtho);
}

// Under the ortho lock a further point keeps the first point's x when it moved more in y, else
// its y.
Vector3 placedOrthoAligned(Vector3 p, const Vector3& first)
{
    if (!placedOrthoOn())
        return p;
    if (std::fabs(p.y - first.y) > std::fabs(p.x - first.x))
        p.x = first.x;
    else
        p.y = first.y;
    return p;
}

// A typed offset from the first position: one number is a distance towards the cursor's point on
// the face (straightened under the ortho lock), two are x and y; z stays.
bool placedTypedOffset(const std::vector<float>& values, const Vector3& first, const Vector3& cursorOnFace,
                       Vector3& out)
{
    if (values.empty())
        return false;
    out = first;
    if (values.size() == 1) {
        VORN::Vector2 d(cursorOnFace.x - first.x, cursorOnFace.y - first.y);
        if (placedOrthoOn()) {
            if (std::fabs(d.x) < std::fabs(d.y))
                d.x = 0;
            else
                d.y = 0;
        }
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        if (!(length > 0))
            return false;
        out.x += values[0] * d.x / length;
        out.y += values[0] * d.y / length;
        return true;
    }
    out.x += values[0];
    out.y += values[1];
    return true;
}

// Opens an item edit of the wall: an open record that regenerates it on undo and redo, with the
// record of its built-in items and tubes.
UndoBase* openPlacedItemsGroup(const std::shared_ptr<Wall_prefab3D>& wall, bool open)
{
    UndoBase* group = FillValueUndo2::createWithValue([wall] { wall->raiseRegenerationFlag(); }, open, true);
    if (group)
        wall->recordChangeUndo(group, kPlacedItemsChange);
    return group;
}

// The plan insertion height typed at the height step (millimetres, -1000 to 20000); false for
// text that gives none or one out of range (a zero or absurd height would be saved as typed).
bool placedHeightInput(const std::string& text, int32_t& value)
{
    if (text.empty())
        return true;
    const IntegerList list = parseIntegerList(text);
    if (!list.valid || list.values.empty() || list.values[0] < -1000 || list.values[0] > 20000)
        return false;
    value = list.values[0];
    return true;
}

// Leaving the wall step: exactly one wall becomes the picked wall with its reference drawing
// shown and its bar groups' option bit cleared; with any other count the selection is dropped.
void takeOnlyPlacedWall(Command_Wall3D_CheckInterSectionPointAtWall& command, bool openManager)
{
    if (command.selectedWalls.size() == 1) {
        command.pickedWall = *command.selectedWalls.begin();
        command.pickedWall->showReference(false);
        command.pickedWall->setRebarFlag10OfChildren(false);
        if (openManager)
            if (GUI_CustomBuildInManager* manager = builtInDialog()) {
                manager->openKind(0);
                manager->setVisible(true);
            }
        return;
    }
    if (CommandHost* host = commandHost())
        host->clearSelection(false);
    command.selectedWalls.clear();
    consolePrint("请只选择一个墙后进行操作", kConsoleHint, kConsoleBlack);
}

void releasePlacedWall(Command_Wall3D_CheckInterSectionPointAtWall& command)
{
    if (command.pickedWall) {
        command.pickedWall->showReference(true);
        command.pickedWall->setRebarFlag10OfChildren(true);
    }
}

// Point picking at the point steps, selection at step 0, typed input at the others.
void preparePlacedStep(int position)
{
    CommandHost* host = commandHost();
    if (!host)
        return;
    if (CommandManager* manager = commandManager())
        manager->busy = false;
    if (position == 1 || position == 2) {
        host->enterPointPick();
        return;
    }
    if (position <= 0)
        host->restoreIdleState();
    else
        host->setInteractionMode(0x200);
}

// The face turned towards the camera: -T/2 when the wall's +z looks along the view.
float placedFrontFace(const Wall_prefab3D& wall)
{
    CommandHost* host = commandHost();
    const Vector3 z = memberFrameOf(wall).orientation * Vector3::UNIT_Z;
    const Vector3 view = host ? host->cameraDirection() : Vector3(0, -1, 0);
    return z.dotProduct(view) > 0 ? -wall.thickness() / 2 : wall.thickness() / 2;
}

// A circle of 24 points of the diameter around the centre in the wall's face plane.
std::vector<Vector3> placedCircle(const Vector3& centre, float diameter)
{
    std::vector<Vector3> out;
    for (int i = 0; i <= 24; ++i) {
        const float a = float(i) * 6.2831853f / 24.0f;
        out.emplace_back(centre.x + std::cos(a) * diameter / 2, centre.y + std::sin(a) * diameter / 2, centre.z);
    }
    return out;
}

std::vector<Vector3> placedToWorld(const Wall_prefab3D& wall, const std::vector<Vector3>& local)
{
    const MemberFrame frame = memberFrameOf(wall);
    std::vector<Vector3> out;
    out.reserve(local.size());
    for (const Vector3& p : local)
        out.push_back(frame.toWorld(p));
    return out;
}

}  // namespace

std::shared_ptr<WallBuildInProperty> currentWallBuildInSetting()
{
    const auto records = getPropertyLibrary(kPropertyWallBuildIn).snapshot();
    for (const auto& record : records)
        if (auto setting = std::dynamic_pointer_cast<WallBuildInProperty>(record))
            return setting;
    return nullptr;
}

// ---- Built-in items ------------------------------------------------------------------------------

Command_Wall3D_AddBuildin::Command_Wall3D_AddBuildin()
{
    keyword = "Wall3D_AddBuildin";
    title = "在墙上添加预埋（提示：在平面或者墙立面均可添加）";
    prompts = {"请选择要添加洞口的墙体（提示：在平面或者墙立面均可添加）  ",
               "请点击添加的位置，或者 [ 修改平面图添加模式时的高度（H） ] ：",
               "请点击位置或输入要移动的距离（ESC或者空格结束添加）：", "请输入阵列数量 （水平 * 垂直）： ",
               "请输入平面添加时的默认中心高度(单位MM)："};
    acceptKinds = 0x9000;
    refusalText = "非墙体";
    planHeight = 300;
}

void Command_Wall3D_AddBuildin::nextStep()
{
    if (stepPosition() == 0)
        takeOnlyPlacedWall(*this, true);
    Command_Wall3D_CheckInterSectionPointAtWall::nextStep();
    onMouseMove();
}

std::string Command_Wall3D_AddBuildin::prompt()
{
    std::string text = Command_Wall3D_CheckInterSectionPointAtWall::prompt();
    if (stepPosition() > 0)
        text += "当前设置 ：  < H=" + std::to_string(planHeight) + " > : ";
    return text;
}

bool Command_Wall3D_AddBuildin::acceptsInput(const std::string& text)
{
    switch (stepPosition()) {
    case 1: return text == "h";
    case 2: return text.empty() || parseCoordinateList(text, !text.empty() && text[0] == '@').valid;
    case kHeightStep: return text.empty() || parseIntegerList(text).valid;
    default: return false;
    }
}

Command_Wall3D_AddBuildin::PointHit Command_Wall3D_AddBuildin::pickBuiltInPosition(bool repeat)
{
    PointHit out;
    const auto setting = currentWallBuildInSetting();
    if (!setting || !pickedWall)
        return out;
    refreshPlanView();
    const Wall_prefab3D& wall = *pickedWall;
    const Wall_prefab3D::ItemBox box = wall.catalogueItemBox(*setting);
    const float w = box.max.x - box.min.x, h = box.max.y - box.min.y;
    const float L = wall.length();
    Vector3 p;
    if (notPlanView) {
        const PointHit hit = pointOnWall(0);
        if (!hit.found || !(hit.point.x > w && hit.point.x < L - w))
            return out;
        p = Vector3(hit.point.x, hit.point.y, placedFrontFace(wall));
        if (repeat)
            p = placedOrthoAligned(p, firstPosition);
    } else {
        CommandHost* host = commandHost();
        p = memberFrameOf(wall).toLocal(host ? host->cursorPoint() : Vector3::ZERO);
        if (!(p.x > w && p.x < L - w))
            return out;
        p.y = float(planHeight) * 0.001f;
        p.z = 0;
    }
    if (setting->type >= 4 && setting->type <= 6 && wall.mainSetting) {
        const float bottom = wall.mainSetting->onsiteHeight_bottom_main;
        const float top = wall.height() - wall.mainSetting->onsiteHeight_upper_main;
        p.y = setting->type == 5 ? bottom + h / 2 : setting->type == 4 ? top - h / 2 : (bottom + top) / 2;
    }
    return {true, p};
}

bool Command_Wall3D_AddBuildin::placeBuiltIn(const Vector3& position)
{
    const auto setting = currentWallBuildInSetting();
    if (!setting) {
        consolePrint("请先选择一种预埋设置，如没有请先新建一个", kConsoleError, kConsoleBlack);
        return false;
    }
    if (!pickedWall) {
        consolePrint(kPlacedNoWallText, kConsoleError, kConsoleBlack);
        return false;
    }
    UndoBase* group = openPlacedItemsGroup(pickedWall, true);
    if (pickedWall->addBuiltIn(VORN::Vector2(position.x, position.y), position.z > 0 ? 1 : 0, setting->name)) {
        if (group)
            undoStackCommitOpenRecords();
        consolePrint("添加成功", kConsoleHint, kConsoleBlack);
        return true;
    }
    if (group)
        undoStackPopOpenRecords();
    consolePrint("添加失败！（大小不合适  或  距边太小  或  与现有洞口/埋件重叠）", kConsoleError, kConsoleBlack);
    return false;
}

void Command_Wall3D_AddBuildin::onClick()
{
    const int position = stepPosition();
    if (position <= 0) {
        Command_ObjectRelevant::onClick();
        return;
    }
    if (position != 1 && position != 2)
        return;
    if (getPropertyLibrary(kPropertyWallBuildIn).snapshot().empty()) {
        consolePrint("没有设置，请先添加一个设置。", kConsoleHint, kConsoleBlack);
        return;
    }
    const PointHit hit = pickBuiltInPosition(position == 2);
    if (!hit.found || !pickedWall) {
        consolePrint(kPlacedMissText, kConsoleHint, kConsoleBlack);
        return;
    }
    if (position == 1) {
        firstPosition = hit.point;
        placeBuiltIn(firstPosition);
        step = 2;
    } else {
        secondPosition = hit.point;
        if (placeBuiltIn(secondPosition))
            firstPosition = secondPosition;
    }
    onMouseMove();
}

void Command_Wall3D_AddBuildin::onInput(const std::string& text)
{
    const int position = stepPosition();
    if (position <= 0) {
        Command_ObjectRelevant::onInput(text);
        return;
    }
    if (position == 1 && text == "h") {
        step = kHeightStep;
        return;
    }
    if (position == 2) {
        if (text.empty()) {
            end(true);
            return;
        }
        const CoordinateList list = parseCoordinateList(text, text[0] == '@');
        PointHit cursor = pickedWall ? pointOnWall(0) : PointHit{};
        Vector3 next;
        if (!list.valid || !placedTypedOffset(list.values, firstPosition, Vector3(cursor.point.x, cursor.point.y, 0), next)) {
            reportInvalidInput();
            return;
        }
        secondPosition = next;
        if (placeBuiltIn(secondPosition)) {
            firstPosition = secondPosition;
            onMouseMove();
        }
        return;
    }
    if (position == kHeightStep) {
        if (!placedHeightInput(text, planHeight)) {
            reportInvalidInput();
            return;
        }
        step = 0;
        nextStep();
    }
}

void Command_Wall3D_AddBuildin::prepareStep()
{
    preparePlacedStep(stepPosition());
}

void Command_Wall3D_AddBuildin::onMouseMove()
{
    const int position = stepPosition();
    CommandManager* manager = commandManager();
    if ((position != 1 && position != 2) || !pickedWall || !manager)
        return;
    const auto setting = currentWallBuildInSetting();
    if (!setting)
        return;
    const PointHit hit = pickBuiltInPosition(position == 2);
    if (!hit.found) {
        manager->hidePreview(0);
        manager->hidePreview(1);
        return;
    }
    const Wall_prefab3D& wall = *pickedWall;
    const Wall_prefab3D::ItemBox box = wall.catalogueItemBox(*setting);
    const float w = box.max.x - box.min.x, h = box.max.y - box.min.y, d = box.max.z - box.min.z;
    const float t = wall.thickness() / 2;
    const Vector3 c = hit.point;
    std::vector<Vector3> outline;
    if (notPlanView) {
        if (setting->type == 1 || setting->type == 2)
            outline = placedCircle(c, w);
        else
            outline = {{c.x - w / 2, c.y - h / 2, c.z}, {c.x + w / 2, c.y - h / 2, c.z}, {c.x + w / 2, c.y + h / 2, c.z},
                       {c.x - w / 2, c.y + h / 2, c.z}, {c.x - w / 2, c.y - h / 2, c.z}};
    } else if (setting->type >= 4 && setting->type <= 6) {
        // A half disc of radius d from the face into the wall.
        for (int i = 0; i <= 12; ++i) {
            const float a = float(i) * 3.14159265f / 12.0f;
            outline.emplace_back(c.x + std::cos(a) * d, c.y, t - std::sin(a) * d);
        }
    } else {
        outline = {{c.x - w / 2, c.y, t}, {c.x + w / 2, c.y, t}, {c.x + w / 2, c.y, t - d}, {c.x - w / 2, c.y, t - d},
                   {c.x - w / 2, c.y, t}};
    }
    manager->showPreviewPolyline(placedToWorld(wall, outline), 0);
    if (position == 2) {
        const MemberFrame frame = memberFrameOf(wall);
        manager->showPreviewSegment(frame.toWorld(firstPosition), frame.toWorld(c), 1, 6);
    } else {
        manager->hidePreview(1);
    }
}

void Command_Wall3D_AddBuildin::end(bool completed)
{
    releasePlacedWall(*this);
    Command_Wall3D_CheckInterSectionPointAtWall::end(completed);
    hidePreviewObject(0);
    hidePreviewObject(1);
}

// ---- Free tubes ----------------------------------------------------------------------------------

Command_Wall3D_AddFreeTube::Command_Wall3D_AddFreeTube()
{
    keyword = "Wall3D_AddFreeTube";
    title = "在墙上添加自由线管（提示：在平面或者墙立面均可添加）";
    prompts = {"请选择要添加洞口的墙体（提示：在平面或者墙立面均可添加）  ",
               "请点击线管的起点，或者 [ 修改平面图添加模式时的高度（H）/ 修改直径（D）/ 删除所有（E）] ：",
               "请点击线管的终点，或者输入偏移的距离 ：", "请输入平面添加时的默认中心高度(单位MM)： ",
               "请输入直径(单位MM)： "};
    acceptKinds = 0x9000;
    refusalText = "非墙体";
    planHeight = 300;
}

void Command_Wall3D_AddFreeTube::nextStep()
{
    if (stepPosition() == 0)
        takeOnlyPlacedWall(*this, false);
    Command_Wall3D_CheckInterSectionPointAtWall::nextStep();
    onMouseMove();
}

std::string Command_Wall3D_AddFreeTube::prompt()
{
    std::string text = Command_Wall3D_CheckInterSectionPointAtWall::prompt();
    const int position = stepPosition();
    const std::string h = std::to_string(planHeight), d = std::to_string(diameter);
    if (position == 1 || position == 2)
        text += "当前设置 ：  < H=" + h + ", D=" + d + " > : ";
    else if (position == kHeightStep)
        text += "当前设置 ：  < H=" + h + " > : ";
    else if (position == kDiameterStep)
        text += "当前设置 ：  < D=" + d + " > : ";
    return text;
}

bool Command_Wall3D_AddFreeTube::acceptsInput(const std::string& text)
{
    switch (stepPosition()) {
    case 1: return text == "h" || text == "d" || text == "e";
    case 2: return !text.empty() && parseCoordinateList(text, text[0] == '@').valid;
    case kHeightStep:
    case kDiameterStep: return text.empty() || parseIntegerList(text).valid;
    default: return false;
    }
}

void Command_Wall3D_AddFreeTube::createTube()
{
    if (!pickedWall) {
        consolePrint(kPlacedNoWallText, kConsoleError, kConsoleBlack);
        return;
    }
    UndoBase* group = openPlacedItemsGroup(pickedWall, true);
    pickedWall->addFreeTube(VORN::Vector2(firstPosition.x, firstPosition.y), firstPosition.z > 0 ? 1 : 0,
                            VORN::Vector2(secondPosition.x, secondPosition.y), secondPosition.z > 0 ? 1 : 0,
                            float(diameter) * 0.0005f);
    if (group)
        undoStackCommitOpenRecords();
    consolePrint("添加成功", kConsoleHint, kConsoleBlack);
    end(true);
}

void Command_Wall3D_AddFreeTube::onClick()
{
    const int position = stepPosition();
    if (position <= 0) {
        Command_ObjectRelevant::onClick();
        return;
    }
    if (position != 1 && position != 2)
        return;
    PointHit hit = pointOnWall(0);
    if (!hit.found || !pickedWall) {
        consolePrint(kPlacedMissText, kConsoleHint, kConsoleBlack);
        return;
    }
    if (position == 1) {
        firstPosition = hit.point;
        nextStep();
        return;
    }
    secondPosition = placedOrthoAligned(hit.point, firstPosition);
    createTube();
}

void Command_Wall3D_AddFreeTube::onInput(const std::string& text)
{
    const int position = stepPosition();
    if (position <= 0) {
        Command_ObjectRelevant::onInput(text);
        return;
    }
    if (position == 1) {
        if (text == "h")
            step = kHeightStep;
        else if (text == "d")
            step = kDiameterStep;
        else if (text == "e" && pickedWall) {
            openPlacedItemsGroup(pickedWall, false);
            if (!pickedWall->tubes.empty()) {
                pickedWall->tubes.clear();
                pickedWall->raiseFlags({7});
            }
            step = 0;
            nextStep();
        }
        return;
    }
    if (position == 2) {
        const CoordinateList list = parseCoordinateList(text, !text.empty() && text[0] == '@');
        const PointHit cursor = pointOnWall(0);
        Vector3 next;
        if (!list.valid ||
            !placedTypedOffset(list.values, firstPosition,
                               placedOrthoAligned(Vector3(cursor.point.x, cursor.point.y, 0), firstPosition), next)) {
            reportInvalidInput();
            return;
        }
        secondPosition = next;
        createTube();
        return;
    }
    if (position == kHeightStep || position == kDiameterStep) {
        bool good = true;
        if (position == kHeightStep) {
            good = placedHeightInput(text, planHeight);
        } else if (!text.empty()) {
            // A tube of 4 to 50 mm; a zero or negative diameter would make a tube of no radius.
            const IntegerList list = parseIntegerList(text);
            good = list.valid && !list.values.empty() && list.values[0] >= 4 && list.values[0] <= 50;
            if (good)
                diameter = list.values[0];
        }
        if (!good) {
            reportInvalidInput();
            return;
        }
        step = 0;
        nextStep();
    }
}

void Command_Wall3D_AddFreeTube::prepareStep()
{
    preparePlacedStep(stepPosition());
}

void Command_Wall3D_AddFreeTube::onMouseMove()
{
    const int position = stepPosition();
    CommandManager* manager = commandManager();
    if ((position != 1 && position != 2) || !pickedWall || !manager)
        return;
    PointHit hit = pointOnWall(0);
    if (!hit.found) {
        manager->hidePreview(0);
        return;
    }
    const Wall_prefab3D& wall = *pickedWall;
    const float dia = float(diameter) * 0.001f, t = wall.thickness() / 2;
    const auto outlineAt = [&](const Vector3& c) {
        if (notPlanView)
            return placedCircle(c, dia);
        return std::vector<Vector3>{{c.x - dia / 2, c.y, t}, {c.x + dia / 2, c.y, t}, {c.x + dia / 2, c.y, t - dia},
                                    {c.x - dia / 2, c.y, t - dia}, {c.x - dia / 2, c.y, t}};
    };
    Vector3 c = hit.point;
    if (position == 2)
        c = placedOrthoAligned(c, firstPosition);
    manager->showPreviewPolyline(placedToWorld(wall, outlineAt(c)), 0);
    if (position == 2) {
        const MemberFrame frame = memberFrameOf(wall);
        manager->showPreviewSegment(frame.toWorld(firstPosition), frame.toWorld(c), 1, 6);
        manager->showPreviewPolyline(placedToWorld(wall, outlineAt(firstPosition)), 2);
    } else {
        manager->hidePreview(1);
        manager->hidePreview(2);
    }
}

void Command_Wall3D_AddFreeTube::end(bool completed)
{
    releasePlacedWall(*this);
    Command_Wall3D_CheckInterSectionPointAtWall::end(completed);
    hidePreviewObject(0);
    hidePreviewObject(1);
    hidePreviewObject(2);
}

}  // namespace zel
