// Names of components as labels and lists: where a flat name label goes beside an outline,
// where the orientation mark sits, distinct qualified names of a group, names wrapped to a
// column width, and components sorted by floor and number.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class SingleLine;

struct LabelPlacement {
    VORN::Vector3 anchor{0, 0, 0};
    bool rotated = false;
    float frameAngle = 0;   // about +Y, radians
    float anchorAngle = 0;  // about +Y, radians
};

// The name label's anchor for an outline and the object's world X axis; text size h.
LabelPlacement placeTextLabel(const SingleLine& outline, const VORN::Vector3& worldXAxis, float h,
                              bool allowQuarterTurn);
// The orientation mark's position for the bounds rectangle (min and max x and z) and anchor
// code 1..9 (5 = centre).
VORN::Vector3 orientationMarkPosition(float minX, float minZ, float maxX, float maxZ, int anchorCode,
                                      const VORN::Vector3& worldXAxis, const VORN::Vector3& worldZAxis);

std::vector<std::string> collectQualifiedNames(const std::vector<BaseObject*>& objects, int first, int last);
std::vector<std::string> collectGroupedQualifiedNames(BaseObject& object, int first, int last);
// Strings joined with blanks and "\P" line breaks so that each line fits the width; the
// first line holds the remainder. Returns the text and the number of lines.
std::pair<std::string, int> wrapTextToWidth(const std::vector<std::string>& strings, float width, float charWidth,
                                            float scale);
bool compareByFloorAndNumber(BaseObject* a, BaseObject* b);
std::vector<BaseObject*> sortObjectPointers(const std::vector<BaseObject*>& objects);

}  // namespace zel
