// The lifting-check run over a selection: one result record and one row per checked member
// (beams, columns, walls, stair flights, slab panels; stairs by their flights, slab regions by
// their panels), and the rows as the result list filters, sorts and shows them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lifting/LiftCheckRules.h"
#include "lifting/liftverify_beam.h"
#include "lifting/liftverify_column.h"
#include "lifting/liftverify_plate.h"
#include "lifting/liftverify_substair.h"
#include "lifting/liftverify_wall.h"

namespace zel {

class BaseObject;

// One member's result record, of its kind.
using LiftCheckRecord =
    std::variant<liftverify_beam, liftverify_column, liftverify_wall, liftverify_substair, liftverify_plate>;

struct LiftCheckRow {
    std::string name;
    // The name its report file takes: storey, kind and name ("1F-梁-3"); empty: the name.
    std::string reportStem;
    std::vector<float> capacities;  // kg, one per lifting part, as checked
    float sinLiftAngle = 1;
    float weight = 0;  // kg
    float safetyRatio = 1.2f;
    bool passed = false;            // result code 1 and the capacity not short
    float verticalCapacity = 0;     // the carrying parts' capacity x cos of the sling angle, kg
    float requiredCapacity = 0;     // safetyRatio x weight, kg
    // The lifting parts' check behind the capacities: the record's own, so that the list and the
    // report show one computation (the member's when the record holds none).
    LiftPartCheck part;
    // The codes of every failed verdict of the record, in check order; empty for a member that
    // could not be checked.
    std::vector<int32_t> failedCodes;
    std::weak_ptr<BaseObject> member;
    std::weak_ptr<LiftCheckRecord> record;
    int32_t templateKey = 1;
    int32_t resultCode = 0;
};

class LiftCheckRun {
public:
    // Replaces the rows and records by a run over the objects in selection order; returns the
    // number of checks made. Prints "[doc命令] 但是选中物体0个" for an empty selection and
    // "[doc命令] 但是符合类型物体0个，目前支持板梁柱墙楼梯" when nothing could be checked.
    // Application thread.
    int run(const std::vector<std::shared_ptr<BaseObject>>& selection, const LiftCheckSettings& settings);
    // Appends the row of one checked member (whatever its code) and keeps its record.
    void addLiftCheckRow(BaseObject& member, const std::shared_ptr<LiftCheckRecord>& record, int32_t templateKey,
                         int32_t resultCode);

    std::vector<LiftCheckRow> rows;
    std::vector<std::shared_ptr<LiftCheckRecord>> liftCheckRecords;

private:
    void checkPanel(BaseObject& panel);

    float sinLiftAngle = 1;
    float safetyRatio = 1.2f;
    LiftCheckSettings settings_;
};

// Prints a note of the run in the console (level 3), cut to 260 bytes at a character boundary.
void printLiftCheckNote(const std::string& text);

// ---- the result list ----------------------------------------------------------------------------

enum class LiftRowFilter { Passed, Failed, All };
enum class LiftRowOrder { Name, VerticalCapacity, RequiredCapacity, Margin };

// The rows the list shows: passed or failed ones (or all, in run order), sorted by the column
// (names in natural order; without a column by the margin) in the direction.
std::vector<const LiftCheckRow*> liftCheckShownRows(const std::vector<LiftCheckRow>& rows, LiftRowFilter filter,
                                                    std::optional<LiftRowOrder> order, bool ascending);

// What one line of the list shows: the name, the vertical and the required capacity "%.2fT" and
// the result: "通过" for code 1, kLiftShortCapacityText for code 1 with a required capacity above
// the vertical one, the messages of every failed verdict joined by "；" (the code's message for a
// member that could not be checked), or "未通过" with the code in hex for a code without one;
// red for anything but "通过". `shortCapacity` marks lifting parts that do not hold.
inline constexpr const char* kLiftShortCapacityText = "吊装承载力不足";
struct LiftRowTexts {
    std::string name;
    std::string capacity;
    std::string required;
    std::string result;
    bool resultRed = false;
    bool shortCapacity = false;
};
LiftRowTexts liftCheckRowTexts(const LiftCheckRow& row);

}  // namespace zel
