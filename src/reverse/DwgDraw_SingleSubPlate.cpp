#include "reverse/DwgDraw_SingleSubPlate.h"

#include <algorithm>
#include <utility>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/BaseObject.h"
#include "recognition/StrReferenceGraph.h"
#include "render/LoadableIDObject.h"

namespace zel {

namespace {

constexpr const char* kSheetTag = "[BO]DwgDraw";

void writeRect(ArchiveWriter& w, const SheetRect& r)
{
    for (float f : r)
        w.writeFloat(f);
}

void readRect(Loader& l, SheetRect& r)
{
    for (float& f : r)
        l.readFloatOrThrow(f);
}

}  // namespace

void DwgDraw_SingleSubPlate::rebarData2D::reverse()
{
    std::reverse(points.begin(), points.end());
    std::reverse(points3D.begin(), points3D.end());
    std::swap(startEnd, endEnd);
    std::swap(startPoint, endPoint);
    std::swap(length1, length2);
    std::swap(startDir, endDir);
    // Flip the sign bits, so that a zero direction stays a zero of the other sign and two turns
    // give the same bits back.
    for (auto* dir : {&startDir, &endDir})
        for (float& c : *dir)
            c = -c;
}

DwgDraw_SingleSubPlate::DwgDraw_SingleSubPlate() : runningId(int32_t(nextRuntimeId())) {}

DwgDraw_SingleSubPlate::~DwgDraw_SingleSubPlate()
{
    frameLines.clear();
    views.clear();
    tables.clear();
    matchedObject.reset();
    sheetGraph.reset();
    revModel.reset();
    result.reset();
}

void DwgDraw_SingleSubPlate::save(ArchiveWriter& w) const
{
    w.writeString(kSheetTag);
    w.writeInt(runningId);
    // A reopened project links the sheet to its model by this id: the id the model is saved with
    // (a save may have given a model made as a copy an id of its own).
    w.writeVarint(revModel && revModel->uniqueId != 0 ? revModel->uniqueId : int64_t(uniqueId));
    if (result)
        result->save(w);
    else
        makeAttachedDataRecord()->save(w);
    writeRect(w, frameRect);
    writeRect(w, slotRect);
    writeRect(w, nameRect);
}

void DwgDraw_SingleSubPlate::load(Loader& l, int32_t version)
{
    std::string tag;  // taken as it is, whatever it says
    l.readStringOrThrow(tag);
    l.readIntOrThrow(storedId);
    if (version >= 258) {
        int64_t id = 0;
        l.readInt64OrThrow(id);
        uniqueId = uint64_t(id);
    }
    if (!result)
        result = makeAttachedDataRecord();
    result->load(l, version);
    readRect(l, frameRect);
    readRect(l, slotRect);
    readRect(l, nameRect);
}

DwgDraw_SingleSubPlate* newDrawingRecord()
{
    return new DwgDraw_SingleSubPlate();
}

}  // namespace zel
