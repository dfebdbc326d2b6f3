// Beam settings records from parsed plan notation: the values of a UniformSetting written into a
// Beam2D_Data within the ranges a beam accepts, and the naming rules of recognised records.
#pragma once

#include <string>

namespace zel {

class Beam2D_Data;
class UniformSetting;

// Writes the notation's values into the record, millimetres as metres and diameters as radii;
// each value only when it lies in its range (a width over 0.8 m or a diameter over 40 mm is left
// out). With placeUnplaced, bars whose side is not yet known count as top bars. The torsion flag
// is set on the record itself: records of a running recognition are its own, so no beam of the
// building is touched.
void applyNotation(Beam2D_Data& record, const UniformSetting& notation, bool placeUnplaced);
// Every value of the source (the comment included) into the target; the target keeps its name.
void copyRecognizedValues(Beam2D_Data& target, const Beam2D_Data& source);
// The text without a trailing "_" and digits: "KL1_12" gives "KL1"; "KL1", "KL_" and "_3x" stay.
std::string stripNumericSuffix(const std::string& text);
// A beam name without its span count: "KL1(2A)" and "KL1 （2）" give "KL1"; a name that would be
// left with one character or none stays whole ("L(2)").
std::u16string nameWithoutSpans(const std::u16string& name);

}  // namespace zel
