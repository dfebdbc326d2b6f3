// The line records read and written field by field through the Loader and ArchiveWriter calls:
// the form SingleLine and MultiLine had before their records were decoded in place, kept as the
// reference the records are checked against. The readers through a FieldReader are the ones
// the record classes use.
#pragma once

#include <cstdint>

namespace zel {

class ArchiveWriter;
class FieldReader;
class Loader;
class MultiLine;
class SingleLine;
struct RecordMergeContext;

// SingleLine::load and MultiLine::load on a FieldReader already placed at the record.
void readLineRecord(SingleLine& line, FieldReader& in, int32_t version, const RecordMergeContext& merge);
void readMultiLineRecord(MultiLine& shape, FieldReader& in, int32_t version, const RecordMergeContext& merge);

void saveLineRecordFirstForm(const SingleLine& line, ArchiveWriter& writer);
void loadLineRecordFirstForm(SingleLine& line, Loader& loader, int32_t version, const RecordMergeContext& merge);
void saveMultiLineRecordFirstForm(const MultiLine& shape, ArchiveWriter& writer);
void loadMultiLineRecordFirstForm(MultiLine& shape, Loader& loader, int32_t version, const RecordMergeContext& merge);

}  // namespace zel
