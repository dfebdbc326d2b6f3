// A filled result record as the (placeholder, text) pairs of its Word report, in the template
// order of its kind: texts as they are (a LiftText formatted now), integers in decimal, reals in
// the stream form ("25", "1.5", "1e-05"). Beam 46 pairs, column 90, wall 93, stair flight 93,
// slab panel 128.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "docx/ReportDocument.h"
#include "lifting/LiftCheckRun.h"

namespace zel {

// One placeholder of a report table: the key as the template holds it and the record member it
// shows (its type gives the form of the text).
template <class Record>
struct ReportField {
    const char* key;
    std::variant<std::string Record::*, LiftText Record::*, int32_t Record::*, float Record::*> member;
};

// The report table of a record kind, in template order; fixed for the program's run.
template <class Record>
std::span<const ReportField<Record>> reportFields();
template <> std::span<const ReportField<liftverify_beam>> reportFields<liftverify_beam>();
template <> std::span<const ReportField<liftverify_column>> reportFields<liftverify_column>();
template <> std::span<const ReportField<liftverify_wall>> reportFields<liftverify_wall>();
template <> std::span<const ReportField<liftverify_substair>> reportFields<liftverify_substair>();
template <> std::span<const ReportField<liftverify_plate>> reportFields<liftverify_plate>();

// The record's table turned into (key, text) pairs appended to out.
void toReportValues(const liftverify_beam& record, docx::ReportValueList& out);
void toReportValues(const liftverify_column& record, docx::ReportValueList& out);
void toReportValues(const liftverify_wall& record, docx::ReportValueList& out);
void toReportValues(const liftverify_substair& record, docx::ReportValueList& out);
void toReportValues(const liftverify_plate& record, docx::ReportValueList& out);
void toReportValues(const LiftCheckRecord& record, docx::ReportValueList& out);

}  // namespace zel
