/*
 * Adds a hole to an opened slab panel, either from a drawn rectangle or by clicking a place for a
 * hole of set shape and size. The command runs on step positions: 0 chooses the way, 1 hands
 * everything to the rectangle input, 2 waits for a click, 3 asks about cutting bars, and 4 to 6
 * change shape, size and base point before returning to 2. Both ways meet at step 3, whose answer
 * ends the command, and end makes the hole. The preview and the final hole by size both come from
 * holeAtPoint, so they follow the same rules.
 */
#include "commands/Command_Plate_AddHole.h"

#include <algorithm>
#include <cmath>

#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "foundation/LogBase.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "model/UndoBase.h"
#include "model/UndoStack.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Ray.h"

namespace zel {

namespace {

constexpr uint32_t kHolePlacementMode = 0x400000;
// The index in this table is the value of basePoint, which prompt, onInput and holeAtPoint share;
// the order must not change on its own.
const char* const kBasePointNames[] = {"LT", "RT", "LB", "RB", "C"};

// Rounds instead of truncating, so a float slightly under 0.15 still shows as 150.
std::string holeMillimetres(float metres)
{
    return std::to_string(static_cast<long>(std::lround(metres * 1000.0f)));
}

// Plan bounds (min x, max x, min z, max z) of a line's vertices.
std::array<float, 4> planBounds(const SingleLine& line)
{
    // For a line without vertices the limits stay crossed, and withinWidened then refuses every
    // point.
    std::array<float, 4> b{1e30f, -1e30f, 1e30f, -1e30f};
    for (const auto& v : line.vertices) {
        b[0] = std::min(b[0], v.x), b[1] = std::max(b[1], v.x);
        b[2] = std::min(b[2], v.z), b[3] = std::max(b[3], v.z);
    }
    return b;
}

struct PanelFrame {
    VORN::Vector3 position;
    VORN::Quaternion orientation;
};

// The scale is dropped, so the conversions between world and panel use only turn and offset.
PanelFrame frameOf(const subPlate& panel)
{
    PanelFrame f;
    VORN::Vector3 scale;
    panel.worldTransform(f.position, f.orientation, scale);
    return f;
}

// The type flag is checked before the static cast. Without a host the list is empty, and callers
// then find no panel.
std::vector<std::shared_ptr<subPlate>> openedPanels()
{
    std::vector<std::shared_ptr<subPlate>> out;
    if (CommandHost* host = commandHost())
        for (const auto& object : host->openedGroup())
            if (object && object->getTypeFlag() == subPlate::kTypeFlag)
                out.push_back(std::static_pointer_cast<subPlate>(object));
    return out;
}

// Borders count as inside: a box from 0 to 4 with margin 0.2 takes x from -0.2 to 4.2.
bool withinWidened(const std::array<float, 4>& b, float x, float z, float margin)
{
    return x >= b[0] - margin && x <= b[1] + margin && z >= b[2] - margin && z <= b[3] + margin;
}

// Adds the hole; true when the panel took it (a refusal records nothing).
bool addHoleTo(subPlate& panel, const SingleLine& outline, bool cutBars, int32_t shape)
{
    // The group starts null and is read afterwards as the sign of success. The bar argument is
    // reversed: placeHole gets 0 when bars are to be cut and 1 when not.
    UndoBase* group = nullptr;
    panel.placeHole(group, outline, cutBars ? 0 : 1, shape);
    return group != nullptr;
}

}  // namespace

// The rectangle is ended before the owner hears of it, so the owner moves on with the input
// already closed. Its corners must outlive this call, because commitHole reads them only after the
// question at step 3.
void HoleRectangleInput::end(bool completed)
{
    Command_Rect::end(completed);
    owner_.rectangleFinished(completed);
}

Command_Plate_AddHole::Command_Plate_AddHole()
{
    keyword = "Plate_AddHole";
    title = "板上加洞";
    // The prompts are indexed by step position, so their order must match the cases in prompt,
    // acceptsInput and onInput.
    prompts = {"请选择添加方式 或 ESC 退出 [ 矩形框（R）/ 按尺寸定点添加（G）] : < R > ",
               "此步骤子command在处理  ",
               "点击添加 或者  [ 修改洞类型（H）/ 修改尺寸（S）/ 修改基准点（B）] ",
               "是否剪切钢筋？ [ 是（Y） / 否（N） ] ： < Y > ",
               "请指定洞类型：[ 方洞( R )，圆洞( C ) ] ",
               "请输入长宽（用小写'x'或'*'隔开）",
               "请指定基准点：[ 左上( LT )，右上( RT )，左下( LB )，右下( RB )，居中( C ) ] "};
}

// Sets step one short of the target and lets nextStep make the arrival, so a jump goes the same
// way as normal progress. For target 2 the step is first set to 1.
void Command_Plate_AddHole::goToStep(int target)
{
    step = target - 1;
    nextStep();
}

std::string Command_Plate_AddHole::prompt()
{
    switch (stepPosition()) {
    case 1: return mode == 1 ? rectangle.prompt() : prompts[1];
    case 2: {
        const std::string size = shape == 1 ? " ( D" + holeMillimetres(size1) + " ) "
                                            : " ( " + holeMillimetres(size1) + "*" + holeMillimetres(size2) + " ) ";
        // Repeats the wording of prompts[2] with the current size put in, such as "( D300 )" for a
        // circle or "( 800*600 )" for a rectangle.
        return "点击添加" + size + " 或者  [ 修改洞类型（H）/ 修改尺寸（S）/ 修改基准点（B）] ";
    }
    case 4: return prompts[4] + ": < " + (shape == 1 ? "C > " : "R > ");
    case 5:
        if (shape == 1)
            return std::string("请输入直径") + ": < " + holeMillimetres(size1) + " > ";
        return prompts[5] + ": < " + holeMillimetres(size1) + "*" + holeMillimetres(size2) + " > ";
    case 6: return prompts[6] + ": < " + kBasePointNames[std::clamp(basePoint, 0, 4)] + " > ";
    default: return Command_Base::prompt();
    }
}

bool Command_Plate_AddHole::acceptsInput(const std::string& text)
{
    // A circle takes one number or two, of which onInput uses the first; a rectangle needs exactly
    // two. onInput applies the same rule again before it stores a size.
    auto sizeCountOk = [this](const std::string& t) {
        const CoordinateList list = parseCoordinateList(t, false);
        if (!list.valid)
            return false;
        return shape == 1 ? (list.values.size() == 1 || list.values.size() == 2) : list.values.size() == 2;
    };
    switch (stepPosition()) {
    // The letters are compared in lower case although the prompts show capitals, so text has to
    // arrive lowered, here and in onInput.
    case 0: return text.empty() || text == "r" || text == "g";
    case 1: return mode == 1 && rectangle.step <= 4 && rectangle.acceptsInput(text);
    case 2: return text == "h" || text == "s" || text == "b";
    case 3: return text.empty() || text == "y" || text == "n";
    case 4: return text.empty() || text == "r" || text == "c";
    case 5: return text.empty() || sizeCountOk(text);
    case 6:
        return text.empty() || text == "lt" || text == "rt" || text == "lb" || text == "rb" || text == "c";
    default: return false;
    }
}

void Command_Plate_AddHole::onInput(const std::string& text)
{
    CommandHost* host = commandHost();
    const int phase = host ? host->workPhase() : 0;
    // Without a host the phase is 0, so the command is refused in that case as well.
    if (phase != 1 && phase != 2) {
        consolePrint("请切换至构件设置或模型编辑使用该命令！", kConsoleHint, kConsoleBlack);
        cancel();
        return;
    }
    // The first call only starts the command; its text is not read as an answer.
    if (step == -1) {
        goToStep(0);
        return;
    }
    switch (stepPosition()) {
    case 0:
        if (text.empty() || text == "r") {
            mode = 1;
            rectangle.onInput(std::string());
            if (rectangle.step == -1) {
                // The rectangle input refused to start (its message is printed).
                Command_Base::end(false);
                return;
            }
            goToStep(1);
        } else if (text == "g") {
            mode = 0;
            goToStep(2);
        }
        break;
    case 1:
        if (mode == 1)
            rectangle.onInput(text);
        break;
    case 2:
        if (text == "h")
            goToStep(4);
        else if (text == "s")
            goToStep(5);
        else if (text == "b")
            goToStep(6);
        break;
    case 3:
        if (text.empty() || text == "y" || text == "n") {
            // An empty answer means yes, as the prompt's default says. end must be called while
            // the step is still 3, because it makes the hole only there.
            cutBars = text == "n" ? 0 : 1;
            end(true);
        }
        break;
    case 4:
        if (text == "r")
            shape = 0;
        else if (text == "c")
            shape = 1;
        // An empty answer keeps the shape. The direct call to onMouseMove redraws the preview with
        // the new choice without waiting for the cursor to move.
        goToStep(2);
        onMouseMove();
        break;
    case 5:
        if (!text.empty()) {
            const CoordinateList list = parseCoordinateList(text, false);
            const bool ok = list.valid && (shape == 1 ? (list.values.size() == 1 || list.values.size() == 2)
                                                      : list.values.size() == 2);
            if (ok) {
                // An invalid size leaves both values as they were. For a circle size2 is not
                // touched, so the rectangle's second side is still there after switching back.
                size1 = list.values[0];
                if (shape == 0)
                    size2 = list.values[1];
            }
        }
        goToStep(2);
        onMouseMove();
        break;
    case 6:
        for (int i = 0; i < 5; ++i) {
            std::string name = kBasePointNames[i];
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            if (text == name)
                basePoint = i;
        }
        goToStep(2);
        onMouseMove();
        break;
    default: break;
    }
}

// Finds the opened panel under a world point and builds the hole's outline in that panel's own
// frame. The first panel in the list that fits wins; a null panel means none did.
std::pair<std::shared_ptr<subPlate>, SingleLine> Command_Plate_AddHole::holeAtPoint(const VORN::Vector3& world) const
{
    CommandHost* host = commandHost();
    VORN::Vector3 direction = host ? host->cameraDirection() : VORN::Vector3(0, -1, 0);
    if (direction.normalise() <= 0)
        direction = VORN::Vector3(0, -1, 0);
    // The ray starts 1000 back along the view, so a panel's top lies ahead of it even when the
    // given point is below that surface.
    const VORN::Ray ray(world - direction * 1000.0f, direction);
    for (const auto& panel : openedPanels()) {
        const PanelFrame f = frameOf(*panel);
        // The top face is the panel's position plus its thickness: y 3.0 and thickness 0.06 give a
        // plane at 3.06.
        const float height = f.position.y + panel->effectivePlateSetting()->panelThickness;
        const auto [hit, distance] = ray.intersects(VORN::Plane(VORN::Vector3::UNIT_Y, VORN::Vector3(0, height, 0)));
        if (!hit || panel->baseOutline.lines.empty())
            continue;
        const VORN::Vector3 local = f.orientation.Inverse() * (ray.getPoint(distance) - f.position);
        // The point is tested against the box of the first outline line, widened by 0.2, and not
        // against the outline itself.
        if (!withinWidened(planBounds(panel->baseOutline.lines.front()), local.x, local.z, 0.2f))
            continue;
        const float extentZ = shape == 1 ? size1 : size2;
        // r becomes the hole's corner with the least x and z. Base point 0 is already that corner;
        // for the centre, a click at (2, 3) with a 0.8 by 0.6 hole gives (1.6, 2.7).
        VORN::Vector3 r = local;
        if (basePoint == 4)
            r.x -= size1 / 2, r.z -= extentZ / 2;
        else if (basePoint == 1)
            r.x -= size1;
        else if (basePoint == 2)
            r.z -= extentZ;
        else if (basePoint == 3)
            r.x -= size1, r.z -= extentZ;
        std::array<SingleLine::Vertex, 4> points;
        if (shape == 1) {
            // A circle is four points at the middles of its box's sides, each carrying the negated
            // radius. For diameter 0.3 they lie at (0, 0.15), (0.15, 0.3), (0.3, 0.15) and (0.15,
            // 0) from r.
            const float d = size1, h = d / 2;
            points = {SingleLine::Vertex(r + VORN::Vector3(0, 0, h), -h), SingleLine::Vertex(r + VORN::Vector3(h, 0, d), -h),
                      SingleLine::Vertex(r + VORN::Vector3(d, 0, h), -h), SingleLine::Vertex(r + VORN::Vector3(h, 0, 0), -h)};
        } else {
            points = {SingleLine::Vertex(r), SingleLine::Vertex(r + VORN::Vector3(size1, 0, 0)),
                      SingleLine::Vertex(r + VORN::Vector3(size1, 0, size2)), SingleLine::Vertex(r + VORN::Vector3(0, 0, size2))};
        }
        // The same plan corner comes first whatever the panel's rotation.
        const VORN::Vector3 u = f.orientation * VORN::Vector3::UNIT_X;
        // For a rectangle in a panel turned by 180 degrees, u.x is -1 and the start is point 2,
        // the far corner in the panel's frame but the one with least x and z in the world.
        size_t first = 0;
        if (std::fabs(u.x) > std::fabs(u.z))
            first = u.x >= 0 ? 0 : 2;
        else
            first = u.z >= 0 ? 3 : 1;
        SingleLine line;
        for (size_t i = 0; i < 4; ++i)
            line.vertices.push_back(points[(first + i) % 4]);
        line.closed = true;
        line.isCircle = shape == 1;
        return {panel, line};
    }
    return {nullptr, SingleLine()};
}

void Command_Plate_AddHole::rectangleFinished(bool completed)
{
    // Only a completed rectangle leads on to the question about bars, and only while the command
    // is waiting for it.
    if (completed && stepPosition() == 1 && mode == 1)
        goToStep(3);
}

void Command_Plate_AddHole::onClick()
{
    if (stepPosition() == 1 && mode == 1) {
        rectangle.onClick();
        return;
    }
    if (stepPosition() != 2)
        return;
    CommandHost* host = commandHost();
    // The point is kept because the hole is made later: commitHole passes it to holeAtPoint again
    // after step 3 is answered. A click off the panels leaves the command at step 2.
    clickPoint = host ? host->cursorPoint() : VORN::Vector3(0, 0, 0);
    if (holeAtPoint(clickPoint).first)
        goToStep(3);
    else
        consolePrint("请在板内点击", kConsoleHint, kConsoleBlack);
}

void Command_Plate_AddHole::onMouseMove()
{
    if (stepPosition() == 1 && mode == 1) {
        rectangle.onMouseMove();
        return;
    }
    CommandManager* manager = commandManager();
    CommandHost* host = commandHost();
    if (!manager || !host)
        return;
    // Outside the placing step an earlier preview must not stay on screen, so it is hidden rather
    // than left alone.
    if (stepPosition() != 2 || mode != 0) {
        manager->hidePreview(0);
        return;
    }
    const auto [panel, line] = holeAtPoint(host->cursorPoint());
    if (!panel) {
        manager->hidePreview(0);
        return;
    }
    const PanelFrame f = frameOf(*panel);
    const float height = f.position.y + panel->effectivePlateSetting()->panelThickness;
    // holeAtPoint answers in the panel's frame, so a copy is taken to the world and laid on the
    // panel's top face for display.
    SingleLine world = line;
    for (auto& v : world.vertices) {
        VORN::Vector3 p = f.orientation * v.position() + f.position;
        p.y = height;
        v.setPosition(p);
    }
    // The pool may still be empty here; this call has to come before slot 0 is used.
    manager->ensurePreviewObjects(0);
    Shape3D& preview = *manager->previewPool[0];
    preview.setVisible(true);
    preview.outline->lines = {world};
    preview.markRenderDataDirty();
    queueObjectRefresh(&preview);
}

void Command_Plate_AddHole::prepareStep()
{
    CommandHost* host = commandHost();
    if (!host)
        return;
    if (stepPosition() == 1 && mode == 1) {
        rectangle.prepareStep();
        return;
    }
    if (stepPosition() == 2) {
        if (CommandManager* manager = commandManager())
            manager->busy = false;
        host->enterPointPick();
        if (mode == 0)
            showSizeDialog();
        return;
    }
    host->setInteractionMode(kHolePlacementMode);
    host->clearCaptureList();
}

void Command_Plate_AddHole::showSizeDialog()
{
    CommandHost* host = commandHost();
    if (!host)
        return;
    // A size typed into the dialog is taken as the size step takes a typed one.
    host->showHoleSizeDialog(size1 * 1000.0f, size2 * 1000.0f, shape == 1, [this](float length, float width) {
        // The callback runs later, when the step may have changed. A size arriving then is
        // ignored, so it cannot alter a hole whose place is already clicked.
        if (stepPosition() != 2 || mode != 0)
            return;
        // The dialog works in millimetres and the fields in metres: 800 becomes 0.8.
        size1 = length / 1000.0f;
        if (shape == 0)
            size2 = width / 1000.0f;
        if (CommandManager* manager = commandManager())
            manager->refreshPrompt();
        onMouseMove();
    });
}

void Command_Plate_AddHole::commitHole()
{
    bool added = false;
    bool found = false;
    if (mode == 1) {
        const std::vector<VORN::Vector3>& corners = rectangle.corners;
        if (corners.size() == 4) {
            float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
            for (const auto& c : corners)
                minX = std::min(minX, c.x), maxX = std::max(maxX, c.x), minZ = std::min(minZ, c.z), maxZ = std::max(maxZ, c.z);
            // The middle of the drawn rectangle decides the panel: corners spanning x 1 to 3 and z
            // 2 to 4 give (2, 3).
            const VORN::Vector3 centre((minX + maxX) / 2, 0, (minZ + maxZ) / 2);
            const auto panels = openedPanels();
            for (const auto& panel : panels) {
                const PanelFrame f = frameOf(*panel);
                const VORN::Vector3 local = f.orientation.Inverse() * (centre - f.position);
                // A single opened panel is taken without a position test. Among several, the first
                // whose outline box, widened by 0.1, holds the centre gets the hole.
                if (panels.size() != 1 && (panel->baseOutline.lines.empty() ||
                                           !withinWidened(planBounds(panel->baseOutline.lines.front()), local.x,
                                                          local.z, 0.1f)))
                    continue;
                SingleLine line;
                for (const auto& c : corners)
                    line.vertices.emplace_back(f.orientation.Inverse() * (c - f.position));
                line.closed = true;
                found = true;
                // Passes 0 and not the shape field, which belongs to placing by size; a drawn hole
                // is always a rectangle.
                added = addHoleTo(*panel, line, cutBars != 0, 0);
                break;
            }
        }
    } else {
        const auto [panel, line] = holeAtPoint(clickPoint);
        if (panel) {
            found = true;
            added = addHoleTo(*panel, line, cutBars != 0, shape);
        }
    }
    // A refused hole leaves only the panel's own message.
    if (added)
        consolePrint("完成添加洞口", kConsoleHint, kConsoleBlack);
    else if (!found)
        consolePrint("请在板内点击", kConsoleHint, kConsoleBlack);
}

void Command_Plate_AddHole::end(bool completed)
{
    if (CommandHost* host = commandHost())
        host->hideCommandDialogs();
    // Comes before Command_Base::end, while the step and the rectangle's corners are still those
    // of the finished input. Ending at another step, or without completion, makes no hole.
    if (completed && stepPosition() == 3)
        commitHole();
    if (CommandManager* manager = commandManager()) {
        manager->hidePreview(0);
        if (!manager->previewPool.empty()) {
            Shape3D& preview = *manager->previewPool[0];
            // Replaces only the low four bits with 6 and keeps the rest: 0x25 becomes 0x26.
            preview.lineStyle = (preview.lineStyle & ~0xFu) | 6;
            preview.applyColourClassRenderQueue();
        }
    }
    Command_Base::end(completed);
    // The qualified call goes past HoleRectangleInput::end, so a rectangle still running is closed
    // without reporting back to a command that has already ended.
    if (mode == 1 && rectangle.step != -1)
        rectangle.Command_Rect::end(false);
}

}  // namespace zel
