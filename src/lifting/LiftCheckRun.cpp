/*
 * Turns a selection into lifting-check rows and prepares those rows for the result list. `run`
 * picks a check by type flag, lets the matching variant alternative fill itself through `verify`,
 * and hands the record with its code to `addLiftCheckRow`. The angle, ratio and settings that
 * `run` stores first are read again there, so they must be set before a row is added. The run
 * object owns the records while its rows hold weak pointers. The list functions work from finished
 * rows and check nothing again.
 */
#include "lifting/LiftCheckRun.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <numbers>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/LogBase.h"
#include "foundation/NaturalOrder.h"
#include "lifting/LiftingTables.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

void printLiftCheckNote(const std::string& text)
{
    // For a text of up to 260 bytes n equals its size and the loop below does not run. With a
    // three-byte character starting at byte 259, text[260] is a continuation byte, so n drops to
    // 259 and the whole character is left out.
    size_t n = std::min<size_t>(text.size(), 260);
    // Never cut a UTF-8 sequence: back up to the start of the character at the cut.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    consolePrint(text.substr(0, n), kConsoleHint);
}

namespace {

// Storey and kind in front of the member's name, so that the reports of several storeys and
// kinds in one folder keep apart: "1F-梁-3", "2-5F-板-7".
std::string liftReportStem(BaseObject& member, const LiftCheckRecord& record, const std::string& name)
{
    // The order must match the alternatives of LiftCheckRecord, because the variant's index picks
    // the entry: index 0 is the beam, 4 the slab panel.
    static constexpr const char* kKinds[] = {"梁", "柱", "墙", "楼梯", "板"};
    std::string stem;
    if (const auto* floor = dynamic_cast<const FloorLayer*>(member.findFloorLayer()))
        stem = floor->floorRangeText() + "F-";
    // A valueless variant reports variant_npos, which the bounds test turns into a stem without a
    // kind. A member without a floor layer likewise gets no storey.
    const size_t kind = record.index();
    if (kind < std::size(kKinds))
        stem += std::string(kKinds[kind]) + "-";
    return stem + name;
}

}  // namespace

void LiftCheckRun::addLiftCheckRow(BaseObject& member, const std::shared_ptr<LiftCheckRecord>& record,
                                   int32_t templateKey, int32_t resultCode)
{
    // This shared pointer keeps the record alive after the check returns. The row has only a weak
    // one, so dropping this list makes the row impossible to export.
    liftCheckRecords.push_back(record);
    LiftCheckRow& row = rows.emplace_back();
    row.member = member.weak_from_this();
    row.record = record;
    row.templateKey = templateKey;
    row.resultCode = resultCode;
    row.name = makeQualifiedName(member, false);
    row.reportStem = liftReportStem(member, *record, row.name);
    row.sinLiftAngle = sinLiftAngle;
    row.safetyRatio = safetyRatio;
    // The generic lambda compiles for each alternative, so a new record kind needs a `liftPart`
    // member and a `failedVerdicts()` method.
    row.part = std::visit([](const auto& r) { return r.liftPart; }, *record);
    // A check that stopped early may leave its part check uncomputed. It is then made from the
    // member itself, so that the row still shows capacities and weight.
    if (!row.part.computed) {
        LiftCheckSettings s = settings_;
        s.liftCoefficientA = safetyRatio;
        row.part = liftPartCheck(member.getLiftingCapacities(), member.getWeight(), s);
    }
    row.capacities = row.part.capacitiesKg;
    row.weight = row.part.weightKg;
    row.verticalCapacity = row.part.verticalCapacityKg;
    row.requiredCapacity = row.part.requiredKg;
    // Other codes mean that the check did not reach its verdicts. `failedCodes` then stays empty
    // and liftCheckRowTexts falls back to the result code.
    const bool verdictsComputed = resultCode == kLiftPassed || liftCodeIsFailedVerdict(resultCode);
    if (verdictsComputed)
        row.failedCodes = std::visit([](const auto& r) { return r.failedVerdicts(); }, *record);
    // A member whose lifting parts cannot carry the required load has not passed, whatever its
    // own check said (a NaN capacity or weight never passes).
    row.passed = resultCode == kLiftPassed && row.part.holds;
}

// Checks one slab panel and adds its row; an object that is not a subPlate adds none. Both a
// selected slab region and a directly selected panel come through here.
void LiftCheckRun::checkPanel(BaseObject& object)
{
    auto* panel = dynamic_cast<subPlate*>(&object);
    if (!panel)
        return;
    auto record = std::make_shared<LiftCheckRecord>(std::in_place_type<liftverify_plate>);
    // A negative key means that `verify` has not chosen a template; a chosen key is 0 or above.
    int32_t key = -1;
    const int32_t code = std::get<liftverify_plate>(*record).verify(panel, &key);
    if (key < 0) {
        // Stopped before the layout: the lifting kind alone decides (four-point templates).
        std::vector<BaseObject*> points;
        panel->trussLines(points);
        key = points.empty() ? kLiftTemplatePlate4Rings : kLiftTemplatePlate4Points;
    }
    addLiftCheckRow(object, record, key, code);
}

int LiftCheckRun::run(const std::vector<std::shared_ptr<BaseObject>>& selection, const LiftCheckSettings& settings)
{
    // The copy shares ownership of the objects, so they live until the run ends even if the
    // caller's selection changes meanwhile.
    const std::vector<std::shared_ptr<BaseObject>> objects = selection;
    // Clearing comes before the empty test, so an empty selection also removes the old results.
    // Row pointers from an earlier liftCheckShownRows are invalid from here on.
    rows.clear();
    liftCheckRecords.clear();
    // The setting is in degrees and std::sin takes radians: 30 gives 0.5, 60 about 0.866 and 90
    // gives 1.
    sinLiftAngle = std::sin(settings.liftAngle * std::numbers::pi_v<float> / 180.0f);
    safetyRatio = settings.liftCoefficientA;
    settings_ = settings;
    if (objects.empty()) {
        printLiftCheckNote("[doc命令] 但是选中物体0个");
        return 0;
    }

    int checks = 0;
    // Shared by stairs and directly selected flights. Duplicates are not filtered: a stair
    // selected together with one of its flights gives that flight two rows, and liftReportFileName
    // later keeps their files apart.
    auto checkFlight = [&](subStairStair& flight) {
        auto record = std::make_shared<LiftCheckRecord>(std::in_place_type<liftverify_substair>);
        const int32_t code = std::get<liftverify_substair>(*record).verify(flight);
        addLiftCheckRow(flight, record, kLiftTemplateStairFlight, code);
        ++checks;
    };
    for (const std::shared_ptr<BaseObject>& object : objects) {
        if (!object)
            continue;
        // The type flag chooses the branch and the cast then confirms the class. Null objects and
        // other types are passed over without a row.
        switch (object->getTypeFlag()) {
        case Stair::kTypeFlag:
            if (auto* stair = dynamic_cast<Stair*>(object.get()))
                for (subStairStair* flight : stair->collectFlights(false))
                    if (flight)
                        checkFlight(*flight);
            break;
        // The flag belongs to the base class, so the cast lets through flights and drops other
        // parts that carry the same flag.
        case subStairBase::kTypeFlag:
            if (auto* flight = dynamic_cast<subStairStair*>(object.get()))
                checkFlight(*flight);
            break;
        case Beam2::kTypeFlag:
            if (auto* beam = dynamic_cast<Beam2*>(object.get())) {
                auto record = std::make_shared<LiftCheckRecord>(std::in_place_type<liftverify_beam>);
                const int32_t code = std::get<liftverify_beam>(*record).verify(*beam);
                addLiftCheckRow(*beam, record, kLiftTemplateBeam, code);
                ++checks;
            }
            break;
        case Column2::kTypeFlag:
            if (auto* column = dynamic_cast<Column2*>(object.get())) {
                auto record = std::make_shared<LiftCheckRecord>(std::in_place_type<liftverify_column>);
                const int32_t code = std::get<liftverify_column>(*record).verify(*column);
                addLiftCheckRow(*column, record, kLiftTemplateColumn, code);
                ++checks;
            }
            break;
        case Wall_prefab3D::kTypeFlag:
            if (auto* wall = dynamic_cast<Wall_prefab3D*>(object.get())) {
                auto record = std::make_shared<LiftCheckRecord>(std::in_place_type<liftverify_wall>);
                const int32_t code = std::get<liftverify_wall>(*record).verify(*wall);
                addLiftCheckRow(*wall, record, kLiftTemplateWall, code);
                ++checks;
            }
            break;
        case Plate::kTypeFlag:
            for (subPlate* panel : object->childrenOfType<subPlate>()) {
                checkPanel(*panel);
                ++checks;
            }
            break;
        case subPlate::kTypeFlag:
            checkPanel(*object);
            ++checks;
            break;
        default:
            break;
        }
    }
    if (checks == 0)
        printLiftCheckNote("[doc命令] 但是符合类型物体0个，目前支持板梁柱墙楼梯");
    return checks;
}

// The result points into `rows`, so it is valid until that vector is changed or destroyed.
std::vector<const LiftCheckRow*> liftCheckShownRows(const std::vector<LiftCheckRow>& rows, LiftRowFilter filter,
                                                    std::optional<LiftRowOrder> order, bool ascending)
{
    std::vector<const LiftCheckRow*> shown;
    // For Passed the right-hand comparison is true and keeps rows with `passed` set; for Failed it
    // is false and keeps the others.
    for (const LiftCheckRow& row : rows)
        if (filter == LiftRowFilter::All || row.passed == (filter == LiftRowFilter::Passed))
            shown.push_back(&row);
    const LiftRowOrder by = order.value_or(LiftRowOrder::Margin);
    // The margin is capacity minus requirement: 5000 kg against 4200 kg gives 800, and a shortage
    // is negative, so ascending order puts the worst members first. Name also lands in the default
    // branch, but `less` returns before asking for a key.
    auto key = [by](const LiftCheckRow* r) {
        switch (by) {
        case LiftRowOrder::VerticalCapacity: return r->verticalCapacity;
        case LiftRowOrder::RequiredCapacity: return r->requiredCapacity;
        default: return r->verticalCapacity - r->requiredCapacity;
        }
    };
    // A NaN key sorts as the smallest, so the order stays strict and weak.
    auto less = [&](const LiftCheckRow* a, const LiftCheckRow* b) {
        if (by == LiftRowOrder::Name)
            return naturalOrderLess(a->name, b->name);
        const float ka = key(a), kb = key(b);
        // Two NaN keys count as equal. Without this test NaN would compare equal to every number
        // and break the ordering that std::stable_sort requires.
        if (std::isnan(ka) || std::isnan(kb))
            return std::isnan(ka) && !std::isnan(kb);
        return ka < kb;
    };
    // Descending order swaps the arguments instead of negating the result. Negation would make
    // equal rows each less than the other; swapping keeps them in run order in both directions.
    std::stable_sort(shown.begin(), shown.end(),
                     [&](const LiftCheckRow* a, const LiftCheckRow* b) { return ascending ? less(a, b) : less(b, a); });
    return shown;
}

LiftRowTexts liftCheckRowTexts(const LiftCheckRow& row)
{
    LiftRowTexts t;
    t.name = row.name;
    // Kilograms become tonnes here: 3456 kg is shown as "3.46T".
    t.capacity = liftFixed(row.verticalCapacity * 0.001f, 2) + "T";
    t.required = liftFixed(row.requiredCapacity * 0.001f, 2) + "T";
    // The negated comparison makes a NaN on either side count as short, and an exact tie as well.
    t.shortCapacity = !(row.verticalCapacity > row.requiredCapacity);
    // A passing code with failed verdicts in the record does not end here; its verdicts are listed
    // below in red.
    if (row.resultCode == kLiftPassed && row.failedCodes.empty()) {
        t.result = t.shortCapacity ? kLiftShortCapacityText : "通过";
        t.resultRed = t.shortCapacity;
        return t;
    }
    t.resultRed = true;
    // Every failed verdict of a checked member; the code alone of one that could not be checked.
    const bool verdicts = (row.resultCode == kLiftPassed || liftCodeIsFailedVerdict(row.resultCode)) &&
                          !row.failedCodes.empty();
    const std::vector<int32_t> codes = verdicts ? row.failedCodes : std::vector<int32_t>{row.resultCode};
    for (int32_t code : codes) {
        bool hasMessage = false;
        const std::string message = liftCheckResultText(code, &hasMessage).asUTF8();
        if (!t.result.empty())
            t.result += "；";
        if (hasMessage) {
            t.result += message;
        } else {
            char hex[16];
            // The cast prints a negative code as its 32-bit pattern, so -1 becomes "ffffffff".
            // Eight digits are the maximum, so the buffer suffices; to_chars writes no terminator,
            // hence the string is built up to `end`.
            const auto [end, ec] = std::to_chars(hex, hex + sizeof hex, uint32_t(code), 16);
            t.result += "未通过 0x" + std::string(hex, ec == std::errc() ? end : hex);
        }
    }
    return t;
}

}  // namespace zel
