// Whether a beam's identification record takes the bar lists of the beam's last record while the
// bar groups it read show the change counts they showed then (on by default). Off, every record
// reads every group again: the form the kept lists are checked against.
#pragma once

namespace zel {

void keepBeamIdRecords(bool keep);

}  // namespace zel
