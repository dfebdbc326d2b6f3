// A filled result record as the (placeholder, text) pairs of its Word report, in the template
// order of its kind: texts as they are, integers in decimal, reals in the stream form ("25",
// "1.5", "1e-05"). Beam 46 pairs, column 90, wall 93, stair flight 93, slab panel 128.
#pragma once

#include "docx/ReportDocument.h"
#include "lifting/LiftCheckRun.h"

namespace zel {

void toReportValues(const liftverify_beam& record, docx::ReportValueList& out);
void toReportValues(const liftverify_column& record, docx::ReportValueList& out);
void toReportValues(const liftverify_wall& record, docx::ReportValueList& out);
void toReportValues(const liftverify_substair& record, docx::ReportValueList& out);
void toReportValues(const liftverify_plate& record, docx::ReportValueList& out);
void toReportValues(const LiftCheckRecord& record, docx::ReportValueList& out);

}  // namespace zel
