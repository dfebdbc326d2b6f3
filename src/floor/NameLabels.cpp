/*
 * Works out label positions in the plan (x, z) and prepares component names for lists, keeping no
 * state between calls. Label placement reduces an outline to its bounds, snaps to a real vertex
 * and gives the anchor in the label's own turned frame. The list functions build on
 * makeQualifiedName and objectNumber, and sorting finds the floor by climbing an object's owners.
 * Object pointers are dereferenced unchecked, so they must not be null.
 */
#include "floor/NameLabels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "geometry/SingleLine.h"
#include "model/BaseObject.h"
#include "vorn/core/Math.h"

namespace zel {

namespace {

VORN::Vector3 rotateAboutY(const VORN::Vector3& p, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return VORN::Vector3(c * p.x + s * p.z, p.y, -s * p.x + c * p.z);
}
}  // namespace

// frameAngle and anchorAngle are opposite turns. Each corner is the one that anchorAngle turns
// into the smallest x and z, so the final h / 2 step points into the bounds. For bounds 0..4 by
// 0..3, d = (0, 0, 1), quarter turns allowed and h = 0.2, corner (0, 3) turns to (-3, 0) and the
// anchor becomes (-2.9, 0, 0.1). Without vertices the result is (h / 2, 0, h / 2).
LabelPlacement placeTextLabel(const SingleLine& outline, const VORN::Vector3& d, float h, bool allowQuarterTurn)
{
    float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
    for (const auto& v : outline.vertices) {
        const VORN::Vector3 p = v.position();
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    LabelPlacement out;
    VORN::Vector3 corner(minX, 0, minZ);
    auto halfTurn = [&] {
        out.rotated = true;
        out.frameAngle = -VORN::Math::PI;
        out.anchorAngle = VORN::Math::PI;
        corner = VORN::Vector3(maxX, 0, maxZ);
    };
    if (std::fabs(d.z) > std::fabs(d.x)) {
        if (allowQuarterTurn) {
            out.rotated = true;
            if (d.z > 0) {
                out.frameAngle = VORN::Math::PI / 2;
                out.anchorAngle = -VORN::Math::PI / 2;
                corner = VORN::Vector3(minX, 0, maxZ);
            } else {
                out.frameAngle = -VORN::Math::PI / 2;
                out.anchorAngle = VORN::Math::PI / 2;
                corner = VORN::Vector3(maxX, 0, minZ);
            }
        } else if (d.z > 0) {
            halfTurn();
        }
    }
    // Equal |x| and |z| pass neither test, so an exactly diagonal axis leaves the label unturned.
    if (std::fabs(d.x) > std::fabs(d.z) && d.x < 0)
        halfTurn();
    VORN::Vector3 anchor(0, 0, 0);
    float best = FLT_MAX;
    for (const auto& v : outline.vertices) {
        const float dist = v.position().squaredDistance(corner);
        if (dist < best) {
            best = dist;
            anchor = v.position();
        }
    }
    if (out.rotated)
        anchor = rotateAboutY(anchor, out.anchorAngle);
    out.anchor = VORN::Vector3(anchor.x + h / 2, 0, anchor.z + h / 2);
    return out;
}

VORN::Vector3 orientationMarkPosition(float minX, float minZ, float maxX, float maxZ, int k,
                                      const VORN::Vector3& worldXAxis, const VORN::Vector3& worldZAxis)
{
    const float cx = (minX + maxX) / 2, cz = (minZ + maxZ) / 2;
    if (k == 5)
        return VORN::Vector3(cx, 0.005f, cz);
    const float xs[3] = {minX + 0.25f, cx, maxX - 0.25f};
    const float zs[3] = {maxZ - 0.25f, cz, minZ + 0.25f};
    // Codes run in rows of three starting at maxZ: k = 6 gives c = 2, r = 1. For other codes the
    // column wraps and the row is clamped, which keeps both indices inside the arrays.
    const int c = ((k - 1) % 3 + 3) % 3, r = std::clamp((k - 1) / 3, 0, 2);
    const int i = worldXAxis.x < -1e-6f ? 2 - c : c;
    const int j = worldZAxis.z > 1e-6f ? 2 - r : r;
    return VORN::Vector3(xs[i], -0.05f, zs[j]);
}

std::vector<std::string> collectQualifiedNames(const std::vector<BaseObject*>& objects, int first, int last)
{
    std::vector<std::string> out;
    // last is exclusive, and both ends are clamped to the list. Names keep the order of their
    // first appearance.
    for (int i = std::max(first, 0); i < last && i < int(objects.size()); ++i) {
        std::string name = makeQualifiedName(*objects[size_t(i)], false);
        if (std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(std::move(name));
    }
    return out;
}

std::vector<std::string> collectGroupedQualifiedNames(BaseObject& object, int first, int last)
{
    return collectQualifiedNames(object.groupedObjects, first, last);
}

std::pair<std::string, int> wrapTextToWidth(const std::vector<std::string>& strings, float width, float charWidth,
                                            float scale)
{
    int n = int(std::roundf(width / (charWidth * scale)));
    if (n < 2)
        n = 1;
    size_t k = 0;
    int remaining = n;
    for (const auto& s : strings) {
        if (int(s.size()) + 2 > remaining)
            break;
        remaining -= int(s.size()) + 2;
        ++k;
    }
    if (k == 0)
        k = 1;
    std::string text;
    int lines = 1;
    for (size_t i = 0; i < strings.size(); ++i) {
        text += strings[i];
        if (i + 1 == strings.size())
            break;
        // Counting the strings still to come puts the short line first: five strings with k = 2
        // are split 1, 2, 2 and give three lines.
        const size_t toCome = strings.size() - i - 1;
        if (toCome % k == 0) {
            text += "\\P";
            ++lines;
        } else {
            text += ' ';
        }
    }
    return {text, lines};
}

namespace {
const FloorLayer* floorAbove(BaseObject* o)
{
    // The climb starts at the owner, so the object itself is not tested. The returned pointer
    // holds no ownership.
    std::shared_ptr<BaseObject> up = o->getOwner().lock();
    while (up && up->getTypeFlag() != FloorLayer::kTypeFlag)
        up = up->getOwner().lock();
    return up ? static_cast<const FloorLayer*>(up.get()) : nullptr;
}
}  // namespace

bool compareByFloorAndNumber(BaseObject* a, BaseObject* b)
{
    const FloorLayer* fa = floorAbove(a);
    const FloorLayer* fb = floorAbove(b);
    if (fa != fb) {
        // Objects without a floor count as floor -1 and sort before floors with ids from 0.
        const int32_t ia = fa ? fa->floorId : -1, ib = fb ? fb->floorId : -1;
        return ia < ib;
    }
    return objectNumber(*a) < objectNumber(*b);
}

std::vector<BaseObject*> sortObjectPointers(const std::vector<BaseObject*>& objects)
{
    std::vector<BaseObject*> out = objects;
    std::sort(out.begin(), out.end(), compareByFloorAndNumber);
    return out;
}

}  // namespace zel
