// The recognition records read from outside bytes at any archive version: the processor block of
// a floor, a sheet record, the result record attached to model objects, and the row and formula
// blobs. A read either succeeds or raises "Loader error"; what was read writes out and reads back
// to the same bytes.
//
// Input: bytes 0-1 = archive version (little-endian, taken mod 600), byte 2 = which record
// (mod 5), the rest = the record (for the blobs, the whole blob).
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/TabPhaseResoult.h"

namespace {

template <class T>
void checkRoundTrip(T& first)
{
    zel::ArchiveWriter w1;
    first.save(w1);
    T again;
    zel::Loader back(w1.bytes());
    again.load(back, 516);
    if (!back.atEnd())
        __builtin_trap();
    zel::ArchiveWriter w2;
    again.save(w2);
    if (w1.bytes() != w2.bytes())
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int32_t version = static_cast<int32_t>((data[0] | (data[1] << 8)) % 600);
    const int which = data[2] % 5;
    const std::string bytes(reinterpret_cast<const char*>(data + 3), size - 3);
    try {
        if (which == 0) {
            zel::ParmTabSearchProssor p;
            zel::Loader l(bytes);
            p.load(l, version);
            for (auto* sheet : p.sheets)
                sheet->runningId = sheet->storedId;
            zel::ArchiveWriter w1;
            p.save(w1);
            zel::ParmTabSearchProssor again;
            zel::Loader back(w1.bytes());
            again.load(back, 516);
            for (auto* sheet : again.sheets)
                sheet->runningId = sheet->storedId;
            zel::ArchiveWriter w2;
            again.save(w2);
            if (w1.bytes() != w2.bytes() || !back.atEnd())
                __builtin_trap();
        } else if (which == 1) {
            zel::DwgDraw_SingleSubPlate sheet;
            zel::Loader l(bytes);
            sheet.load(l, version);
            zel::ArchiveWriter w1;
            sheet.runningId = sheet.storedId;
            sheet.save(w1);
            zel::DwgDraw_SingleSubPlate again;
            zel::Loader back(w1.bytes());
            again.load(back, 516);
            again.runningId = again.storedId;
            zel::ArchiveWriter w2;
            again.save(w2);
            if (w1.bytes() != w2.bytes())
                __builtin_trap();
        } else if (which == 2) {
            zel::TabPhaseResoult result;
            zel::Loader l(bytes);
            result.load(l, version);
            checkRoundTrip(result);
        } else if (which == 3) {
            zel::rebarInfo row;
            zel::loadRowSnapshotBlob(bytes, row);
            zel::rebarInfo again;
            zel::loadRowSnapshotBlob(zel::rowSnapshotBlob(row), again);
            if (zel::rowSnapshotBlob(again) != zel::rowSnapshotBlob(row))
                __builtin_trap();
            if (row.rebuild)
                row.rebuild->formulaLength();
        } else {
            zel::rebarRebuildInfo formula;
            zel::loadFormulaBlob(bytes, formula);
            formula.formulaLength();
            zel::rebarRebuildInfo again;
            zel::loadFormulaBlob(zel::formulaBlob(formula), again);
            if (zel::formulaBlob(again) != zel::formulaBlob(formula))
                __builtin_trap();
        }
    } catch (const zel::LoaderError&) {
    }
    return 0;
}
