// The rules by which the stair settings panel changes a stair's stairSetting and a flight's
// subStairSetting: for every edit box its unit, its accepted range and the record's own setter
// where one rebuilds a layout. Each setter takes the new value and answers true when it stored
// it, false when it refused it or when the record already holds it (floats within 0.0001).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zel {

class stairSetting;
class subStairSetting;

// How the panel turns a typed number into the record's value: whole millimetres x 0.001, or a
// diameter in millimetres x 0.0005 (the record holds a radius), both in single precision.
enum class StairInputUnit { Millimetre, Diameter };

// The record a box edits.
enum class StairRecordKind { Stair, Flight };

struct StairFloatRule;

// The rule of an edit box; group names the key-hole group a box lies in ("pouSetting3" for the
// second key holes, anything else for the first). Null for a box no float rule governs.
const StairFloatRule* findStairFloatRule(std::string_view group, std::string_view input);
StairRecordKind stairRuleRecord(const StairFloatRule& rule);
StairInputUnit stairRuleUnit(const StairFloatRule& rule);
// The typed number in the record's unit.
float stairInputValue(StairInputUnit unit, float typed);
// The rule's setter on the stair's record, or on the flight's (owner: the stair setting whose
// cover the flight's spacings are checked against; null refuses those spacings).
bool setStairFloat(stairSetting& setting, const StairFloatRule& rule, float value);
bool setFlightFloat(subStairSetting& setting, const StairFloatRule& rule, float value, const stairSetting* owner);

// ---- counts, choices, switches and names -------------------------------------------------------
// nonSlipCount 0..5, keyHoleRebarCount 0..4, liftPointEachCount 1..3, stepHoleSpan 0..3.
bool setStairNonSlipCount(subStairSetting& s, int32_t n);
bool setStairKeyHoleRebarCount(subStairSetting& s, int32_t n);
bool setStairLiftPointEachCount(subStairSetting& s, int32_t n);
bool setStairStepHoleSpan(subStairSetting& s, int32_t n);
// List-backed choices take a position of their list only; a list without a chosen item gives
// the grades' default 2 (concrete 0..8, steel 0..3), the cut pieces 1..3 (position + 1), the
// groove direction of the M3 holes 0..1.
bool setStairConcreteGrade(stairSetting& s, int32_t position);
bool setStairRebarGrade(stairSetting& s, int32_t position);
bool setStairCutFlightNum(stairSetting& s, int32_t position);
bool setStairStepHoleM3Type(subStairSetting& s, int32_t position);
// Option pairs: the first button gives 0, the second 1.
bool setStairKeyHoleType(subStairSetting& s, int32_t type);
bool setStairKeyHoleTypeB(subStairSetting& s, int32_t type);
bool setStairSideLiftPointType(subStairSetting& s, int32_t type);
bool setStairStepHoleArrangeType(subStairSetting& s, int32_t type);
// A switch by its check box ("mSetSlip", "mCreateEdgeRebar", "mFlipStartFlight" ...); false for
// an unknown name or an unchanged state.
bool setStairSwitch(stairSetting& s, std::string_view input, bool on);
bool setFlightSwitch(subStairSetting& s, std::string_view input, bool on);
// "mRingTypeName" or "mSideRingTypeName": stored when the text differs.
bool setFlightRingName(subStairSetting& s, std::string_view input, const std::string& name);

}  // namespace zel
