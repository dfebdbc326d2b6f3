// Writes group-code/value pairs of a DXF file, as text or binary. Strings are UTF-8 here; the
// writer converts them to the file's encoding and keeps every value on one line: line breaks
// become spaces and NUL bytes are dropped. Numbers are locale-independent; a NaN or infinite
// value is written as 0 and counted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "DRW_Base.h"

class dxfWriter {
public:
    virtual ~dxfWriter() = default;

    virtual void writeString(int code, std::string_view text) = 0;
    // A string the writer's own code names (record kinds, subclass markers): printable ASCII,
    // which every encoding gives back as it is. As writeString writes it.
    virtual void writePlain(int code, std::string_view ascii) { writeString(code, ascii); }
    virtual void writeInt16(int code, int value) = 0;
    virtual void writeInt32(int code, dint32 value) = 0;
    virtual void writeInt64(int code, dint64 value) = 0;
    virtual void writeDouble(int code, double value) = 0;
    // The n values (1 to 3) of a point: values[i] under code + 10 * i, as writeDouble writes each.
    virtual void writeDoubles(int code, const double* values, int n) {
        for (int i = 0; i < n; ++i)
            writeDouble(code + 10 * i, values[i]);
    }
    virtual void writeBool(int code, bool value) = 0;
    // A handle as uppercase hexadecimal without prefix.
    virtual void writeHandle(int code, duint32 handle) = 0;
    // Binary chunk data (310-319): hexadecimal digits in text files, raw bytes in binary ones.
    virtual void writeBinary(int code, std::string_view bytes) = 0;
    // An entity's first groups: its kind (0, printable ASCII), its handle (5) and its owner's
    // (330), as writePlain and writeHandle write them one after another.
    virtual void writeEntityOpening(std::string_view kind, duint32 handle, duint32 owner) {
        writePlain(0, kind);
        writeHandle(5, handle);
        writeHandle(330, owner);
    }

    // Recording a run of groups to write again as the same bytes: startRecording marks where the
    // run begins (false: this writer does not record, every run is written group by group);
    // stopRecording gives the bytes written since the mark, false when it cannot;
    // writeRecorded writes such bytes again as they are.
    virtual bool startRecording() { return false; }
    virtual bool stopRecording(std::string&) { return false; }
    virtual void writeRecorded(std::string_view) {}

    // Values that were not finite and went out as 0.
    int nonFiniteCount() const { return nonFinite_; }

protected:
    int nonFinite_ = 0;
};
