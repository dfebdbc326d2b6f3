// The command manager's pool of preview line objects: rubber bands, rectangle outlines and point
// markers that the commands show while the user works. Entries are reused every frame.
#include "command/CommandManager.h"

#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

// Both uses write this into the low four bits of lineStyle, so it must stay within 0 to 15.
constexpr int kPreviewColourClass = 6;

// Runs once for a pool entry, when it is created. Later show calls leave these colours and flags
// alone.
void configurePreview(Shape3D& shape)
{
    shape.customColour = {0.5f, 0.0f, 0.0f};
    shape.secondCustomColour = {0.5f, 0.0f, 0.0f};
    shape.colourFlags = 1;
    // The low four bits hold the colour class and the rest is kept: 0x35 becomes 0x30, then 0x36.
    // The render queue call follows so that it sees the new class.
    shape.lineStyle = (shape.lineStyle & ~0xF) | kPreviewColourClass;
    shape.applyColourClassRenderQueue();
    if (shape.collisionEnabled) {
        shape.dirtyFlags[1] = 1;
        shape.collisionEnabled = 0;
    }
}

// Resizes the line list and sets one line's vertices (positions only, arc values kept on reused
// vertices unless zeroArcs).
void setLine(SingleLine& line, const VORN::Vector3* points, size_t count, bool closed, bool zeroArcs)
{
    line.vertices.resize(count);
    for (size_t i = 0; i < count; ++i) {
        line.vertices[i].setPosition(points[i]);
        if (zeroArcs)
            line.vertices[i].arcValue = 0;
    }
    line.closed = closed;
    line.markArcsStale();
}

// Call this last, after the vertices are written, because it flags the render data and queues the
// shape for refresh.
void commit(Shape3D& shape)
{
    shape.markRenderDataDirty();
    queueObjectRefresh(&shape);
}

}  // namespace

// Grows the pool until index is valid: with one entry, index 3 adds entries 1 to 3. A negative
// index adds nothing, so callers must test for it before they index the pool.
void CommandManager::ensurePreviewObjects(int index)
{
    if (index < 0)
        return;
    while (static_cast<int>(previewPool.size()) <= index) {
        auto shape = makeShape3D();
        configurePreview(*shape);
        previewPool.push_back(shape);
    }
}

// Never grows the pool. An index that was not shown yet, or a negative one, is ignored.
void CommandManager::hidePreview(int index)
{
    if (index >= 0 && index < static_cast<int>(previewPool.size()) && previewPool[static_cast<size_t>(index)])
        previewPool[static_cast<size_t>(index)]->setVisible(false);
}

// Only the low four bits of colourClass count, so 22 (0x16) acts as class 6. The class stays on
// the entry afterwards, and the quad and polyline calls do not reset it.
void CommandManager::showPreviewSegment(const VORN::Vector3& a, const VORN::Vector3& b, int index, int colourClass)
{
    ensurePreviewObjects(index);
    if (index < 0)
        return;
    Shape3D& shape = *previewPool[static_cast<size_t>(index)];
    shape.setVisible(true);
    if ((shape.lineStyle & 0xF) != (colourClass & 0xF)) {
        shape.lineStyle = (shape.lineStyle & ~0xF) | (colourClass & 0xF);
        shape.applyColourClassRenderQueue();
    }
    auto& lines = shape.outline->lines;
    // Drops extra lines that an earlier use of this entry may have left, such as the squares on
    // entry 1.
    lines.resize(1);
    const VORN::Vector3 points[2] = {a, b};
    setLine(lines[0], points, 2, false, false);
    commit(shape);
}

// Uses entry 0, so it replaces a segment or polyline shown there.
void CommandManager::showPreviewQuad(const VORN::Vector3 (&corners)[4])
{
    ensurePreviewObjects(0);
    Shape3D& shape = *previewPool[0];
    shape.setVisible(true);
    auto& lines = shape.outline->lines;
    lines.resize(1);
    setLine(lines[0], corners, 4, true, false);
    commit(shape);
}

void CommandManager::showPreviewPolyline(const std::vector<VORN::Vector3>& points, int index)
{
    showPreviewPointArray(points.data(), static_cast<int>(points.size()), index);
}

// The line is closed, so the last point joins the first.
void CommandManager::showPreviewPointArray(const VORN::Vector3* points, int count, int index)
{
    ensurePreviewObjects(index);
    if (index < 0)
        return;
    Shape3D& shape = *previewPool[static_cast<size_t>(index)];
    shape.setVisible(true);
    auto& lines = shape.outline->lines;
    lines.resize(1);
    // A negative count becomes 0 before the cast, which would otherwise turn -1 into a huge size.
    // With 0 the points pointer is never read, so an empty vector is fine.
    setLine(lines[0], points, count > 0 ? static_cast<size_t>(count) : 0, true, true);
    commit(shape);
}

namespace {

// Draws every square into the single entry 1 and so overwrites whatever was shown there.
void showSquares(CommandManager& manager, const std::vector<VORN::Vector3>& points, const VORN::Vector3& normal,
                 float half, bool diagonals)
{
    manager.ensurePreviewObjects(1);
    Shape3D& shape = *manager.previewPool[1];
    shape.setVisible(true);
    // The local square lies in the plane z = 0, so turning +Z onto the normal lays it flat. The
    // corners are turned once and then only shifted to each point.
    const VORN::Quaternion turn = VORN::Vector3(0, 0, 1).getRotationTo(normal);
    const VORN::Vector3 local[4] = {{-half, -half, 0}, {-half, half, 0}, {half, half, 0}, {half, -half, 0}};
    VORN::Vector3 turned[4];
    for (int i = 0; i < 4; ++i)
        turned[i] = turn * local[i];
    auto& lines = shape.outline->lines;
    const size_t perPoint = diagonals ? 3 : 1;
    lines.resize(points.size() * perPoint);
    for (size_t p = 0; p < points.size(); ++p) {
        VORN::Vector3 c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = points[p] + turned[i];
        setLine(lines[p * perPoint], c, 4, true, false);
        if (diagonals) {
            const VORN::Vector3 d1[2] = {c[0], c[2]};
            const VORN::Vector3 d2[2] = {c[1], c[3]};
            setLine(lines[p * perPoint + 1], d1, 2, false, false);
            setLine(lines[p * perPoint + 2], d2, 2, false, false);
        }
    }
    commit(shape);
}

}  // namespace

// The half size 0.015 gives squares with a side of 0.03.
void CommandManager::showPreviewPointSquares(const std::vector<VORN::Vector3>& points, const VORN::Vector3& normal)
{
    showSquares(*this, points, normal, 0.015f, false);
}

void CommandManager::showPreviewCrossedSquares(const std::vector<VORN::Vector3>& points, const VORN::Vector3& normal,
                                               float halfSize)
{
    showSquares(*this, points, normal, halfSize, true);
}

}  // namespace zel
