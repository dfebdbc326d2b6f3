// The bar record and its end records read and written field by field through the Loader and
// ArchiveWriter calls: the form RebarData had before its record was decoded in place, kept as the
// reference the record is checked against.
#pragma once

#include <cstdint>

#include "rebar/RebarData.h"

namespace zel {

class FieldReader;
class RebarData_Hooping;

// RebarData::EndPointProperty::load on a FieldReader already placed at the record.
void readEndRecord(RebarData::EndPointProperty& end, FieldReader& in, int32_t version);

void saveEndRecordFirstForm(const RebarData::EndPointProperty& end, ArchiveWriter& writer);
void loadEndRecordFirstForm(RebarData::EndPointProperty& end, Loader& loader, int32_t version);
void writeBarRecordFirstForm(const RebarData& bar, ArchiveWriter& writer);
// The bar's offset read through its counted writer; a record that ends inside the vector leaves
// what was read before the error goes on.
void readOffsetFirstForm(RebarData& bar, Loader& loader);
// RebarData::readBarRecord.
bool readBarRecordFirstForm(RebarData& bar, Loader& loader, int32_t version);
// RebarData_Hooping::load.
void loadHoopRecordFirstForm(RebarData_Hooping& hoop, Loader& loader, int32_t version);

}  // namespace zel
