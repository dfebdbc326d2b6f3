/*
 * Records boxes that mark problems on objects and draws those of one object and one kind at a
 * time. The boxes sit in the object's own checkMarks map under their kind, and each access here
 * takes that object's childLock. A menu text leads back to its kind through checkMarkKindOf, and
 * the kind goes to showCheckMarks. Drawing uses a single shared shape filled from a copy of the
 * boxes, so marks added or removed later appear only after another call.
 */
#include "model/CheckMarks.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "geometry/MultiLine.h"
#include "model/BaseObject.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"

namespace zel {

namespace {

struct Display {
    std::shared_ptr<Shape3D> shape;
    // Not owning: it records which object was asked for and does not keep it alive.
    BaseObject* target = nullptr;
    int32_t kind = 0;
};

Display& display()
{
    static Display d;
    return d;
}

}  // namespace

const std::string& checkMarkText(int32_t kind)
{
    // The known kinds are single bits, which lets checkMarkKindsMask join them. A kind outside the
    // table, such as the sum 3, gets the fallback text. Both strings are static, so the returned
    // reference stays valid.
    static const std::map<int32_t, std::string> texts{
        {1, "构件有重叠"},         {2, "构件内洞口有重叠"},       {4, "钢筋分段重叠"},
        {8, "钢筋伸出可能有错误"}, {16, "钢筋直径不一致"},         {32, "钢筋数量不一致"},
        {64, "有构件被自动删除"},  {128, "线盒被板边线切断"},      {256, "板底筋间距和设置不符"},
        {512, "构件轮廓线有重叠或间距过小"}, {1024, "是非标板且尺寸超过300"},
    };
    static const std::string unknown = "未知错误";
    auto it = texts.find(kind);
    return it == texts.end() ? unknown : it->second;
}

void addCheckMarkBox(BaseObject& object, int32_t kind, const std::vector<VORN::Vector3>& points)
{
    if (points.empty())
        return;
    // Corners (0, 0, 0) and (4, 2, 6) give centre (2, 1, 3) and half size (2, 1, 3), the two
    // values the box is built from. Repeated calls append, so equal boxes are kept twice.
    VORN::Vector3 lo = points.front(), hi = points.front();
    for (const auto& p : points) {
        lo.makeFloor(p);
        hi.makeCeil(p);
    }
    std::lock_guard<VORN::LightweightMutex> lock(object.childLock);
    object.checkMarks[kind].push_back(VORN::Aabb((lo + hi) * 0.5f, (hi - lo) * 0.5f));
}

void addCheckMarkCube(BaseObject& object, int32_t kind, const VORN::Vector3& centre, float halfSize)
{
    std::lock_guard<VORN::LightweightMutex> lock(object.childLock);
    object.checkMarks[kind].push_back(VORN::Aabb(centre, VORN::Vector3(halfSize, halfSize, halfSize)));
}

void addCheckMarkInFloorFrame(BaseObject& object, int32_t kind, const std::vector<VORN::Vector3>& points)
{
    std::vector<BaseObject*> chain;
    std::shared_ptr<BaseObject> keep;
    // Collects the object and its owners below the first 0x10 object, which stays out because the
    // points are already in its frame. Without such an owner the climb ends at the top.
    for (BaseObject* o = &object; o && o->getTypeFlag() != 0x10;) {
        chain.push_back(o);
        keep = o->getOwner().lock();
        o = keep.get();
    }
    std::vector<VORN::Vector3> local = points;
    // Undoes the outermost transform first, turning floor coordinates step by step into the
    // object's local ones. Scale is not undone.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const VORN::Quaternion inverse = (*it)->getOrientation().Inverse();
        const VORN::Vector3 position = (*it)->getPosition();
        for (auto& p : local)
            p = inverse * (p - position);
    }
    addCheckMarkBox(object, kind, local);
}

void removeCheckMarkKind(BaseObject& object, int32_t kind)
{
    std::lock_guard<VORN::LightweightMutex> lock(object.childLock);
    object.checkMarks.erase(kind);
}

uint32_t checkMarkKindsMask(const BaseObject& object)
{
    std::lock_guard<VORN::LightweightMutex> lock(object.childLock);
    // Kinds 1 and 8 together give 9; an object without marks gives 0.
    uint32_t mask = 0;
    for (const auto& entry : object.checkMarks)
        mask |= uint32_t(entry.first);
    return mask;
}

std::vector<std::string> checkMarkMenu(const BaseObject& object)
{
    std::vector<std::string> out;
    {
        std::lock_guard<VORN::LightweightMutex> lock(object.childLock);
        for (const auto& entry : object.checkMarks)
            out.push_back(checkMarkText(entry.first));
    }
    // The hide entry comes last and is there even if the object has no marks.
    out.push_back(kHideCheckMarks);
    return out;
}

int32_t checkMarkKindOf(const BaseObject& object, const std::string& text)
{
    std::lock_guard<VORN::LightweightMutex> lock(object.childLock);
    // Searches the kinds this object holds. A text that matches none gives 0, which showCheckMarks
    // takes as the order to hide.
    for (const auto& entry : object.checkMarks)
        if (checkMarkText(entry.first) == text)
            return entry.first;
    return 0;
}

void showCheckMarks(BaseObject* object, int32_t kind)
{
    Display& d = display();
    d.target = object;
    d.kind = kind;
    // Kind 0 hides the shape if there is one, but the target and kind stored above stay readable.
    if (kind == 0) {
        if (d.shape)
            d.shape->setVisible(false);
        return;
    }
    if (!d.shape) {
        d.shape = makeObject<Shape3D>();
        // Clears option bit 0x1, without which isPickEnabled is false, so the marks do not catch
        // picks meant for the objects behind them.
        d.shape->setOptionBits5(false);
        d.shape->setCustomColour({1.0f, 0.0f, 0.0f});
        d.shape->addColourFlags(0x1, true);
        // Only the low four bits are set to 7; the rest of the line style is kept.
        if ((d.shape->lineStyle & 0xF) != 7) {
            d.shape->lineStyle = (d.shape->lineStyle & ~0xF) | 7;
            d.shape->applyColourClassRenderQueue();
        }
    }
    MultiLine& out = *d.shape->outline;
    out.clear();
    d.shape->setVisible(true);
    queueObjectRefresh(d.shape.get());
    std::vector<VORN::Aabb> boxes;
    if (object) {
        // The boxes are copied under the lock and drawn after its release, so the object is not
        // blocked while the outline is built.
        std::lock_guard<VORN::LightweightMutex> lock(object->childLock);
        auto it = object->checkMarks.find(kind);
        if (it != object->checkMarks.end())
            boxes = it->second;
    }
    auto stroke = [&](std::initializer_list<VORN::Vector3> points) {
        for (const auto& p : points)
            out.addPoint(p, 0);
        // Ends the line after each stroke; otherwise the next stroke would be joined to this one.
        out.closeCurrentLine(true);
    };
    // Each box takes eight strokes: the lower and upper rectangles, four uprights and two
    // diagonals that cross at its centre.
    for (const auto& box : boxes) {
        const VORN::Vector3 n = box.getMinimum(), x = box.getMaximum();
        const VORN::Vector3 lower[4] = {{n.x, n.y, n.z}, {n.x, n.y, x.z}, {x.x, n.y, x.z}, {x.x, n.y, n.z}};
        const VORN::Vector3 upper[4] = {{n.x, x.y, n.z}, {n.x, x.y, x.z}, {x.x, x.y, x.z}, {x.x, x.y, n.z}};
        stroke({lower[0], lower[1], lower[2], lower[3]});
        stroke({upper[0], upper[1], upper[2], upper[3]});
        for (int k = 0; k < 4; ++k)
            stroke({lower[k], upper[k]});
        stroke({{n.x, n.y, n.z}, {x.x, x.y, x.z}});
        stroke({{n.x, n.y, x.z}, {x.x, x.y, n.z}});
    }
    // A null object or one without marks of this kind ends here, hiding the shape that was
    // switched on above.
    if (boxes.empty())
        d.shape->setVisible(false);
}

// Null until showCheckMarks has first been called with a kind other than 0.
std::shared_ptr<Shape3D> checkMarkShape() { return display().shape; }
BaseObject* checkMarkTarget() { return display().target; }
int32_t checkMarkKind() { return display().kind; }

}  // namespace zel
