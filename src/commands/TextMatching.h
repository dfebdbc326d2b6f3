// The text rules of the pick-and-match commands: the direction key that groups texts with
// members running the same way, the member name cut from a drawing text, and the parser of
// slab bottom-bar designations such as "X%%13210@200" (grade symbol, diameter, spacing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zel {

// A plan direction (dx, dz) folded into [0°, 180°): a direction and its reverse fold alike.
float foldedDirectionDegrees(float dx, float dz);
// The key of a plan direction: its folded angle rounded to whole degrees (0..179). Texts are
// grouped by it; whether a text runs along a member is decided by directionsMatch.
int directionKey(float dx, float dz);
// Two plan directions run the same way (either sense) within one degree.
bool directionsMatch(float dx0, float dz0, float dx1, float dz1);

// The member name of a drawing text: with both an opening ("(", else "（") and a closing
// bracket (")", else "）") the part before the last opening bracket, else the whole text.
std::string cutNameAtLastBracket(const std::string& text);

// A slab bar designation: spacing and diameters in mm, grade index 0-3 (4 = none found),
// direction bits 1 X, 2 Y (0 not stated).
struct SlabBarSpec {
    int spacing = 0;
    int secondDiameter = 0;
    int diameter = 0;
    int grade = 4;
    int direction = 0;
    bool found() const { return grade != 4; }
};

// Reads a designation from `start` of the UTF-8 text: the first grade (in grade order) whose
// symbol (U+E530 + i, else the drawing font's U+0082 + i) follows `start`, the direction
// letters before it (none: Y for a vertical text), the diameter after it, a second diameter
// before '@' and the spacing after '@'. Returns the offset after the spacing digits; on failure
// the grade becomes 4 and the result is 0.
size_t parseSlabBarSpec(const std::string& text, size_t start, bool vertical, SlabBarSpec& spec);

// The distance of a plan point to the segment A-B: perpendicular when its projection falls
// between the ends (inside), else to the nearer end. A segment shorter than 0.00004 is a point.
struct PlanSegmentHit {
    float distance = 0.0f;
    bool inside = false;
};
PlanSegmentHit pointToSegmentPlan(float px, float pz, float ax, float az, float bx, float bz);

// A text as the matching sees it: the plan point of its centre and its character height.
struct PlanTextPoint {
    float x = 0.0f, z = 0.0f, height = 0.0f;
};
// A member's match axis from A to B with its half width. Slab axes take texts whose projection
// falls inside and whose distance is below halfWidth - 0.1 h; other members texts below
// halfWidth + 3 h.
struct PlanMatchAxis {
    float ax = 0.0f, az = 0.0f, bx = 0.0f, bz = 0.0f, halfWidth = 0.0f;
    bool slab = false;
};
// Whether the text counts for the axis, and its distance.
bool textReachesAxis(const PlanTextPoint& text, const PlanMatchAxis& axis, float& distance);
// Sorts (distance, text index) pairs nearest first, equal distances in text order.
void sortByDistance(std::vector<std::pair<float, uint32_t>>& found);

// The texts of one floor in a uniform grid, so that an axis looks only at the cells its reach
// covers. candidates() gives what testing every text would give, in the same order.
class PlanTextGrid {
public:
    explicit PlanTextGrid(std::vector<PlanTextPoint> texts);
    void candidates(const PlanMatchAxis& axis, std::vector<std::pair<float, uint32_t>>& found) const;
    const std::vector<PlanTextPoint>& texts() const { return points; }

private:
    std::vector<PlanTextPoint> points;
    float minX = 0, minZ = 0, cell = 1, maxHeight = 0;
    int32_t columns = 0, rows = 0;
    std::vector<uint32_t> cellStart;  // columns * rows + 1 offsets into cellTexts
    std::vector<uint32_t> cellTexts;  // text indices, ascending within a cell
};

}  // namespace zel
