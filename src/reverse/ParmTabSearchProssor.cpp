/*
 * Manages the lifetime of the processor's sheets and stores its block of the floor record. The
 * sheets are held as raw owning pointers, so removal from the list has to go with a delete, as
 * clearDrawings and load do. save and load mirror each other field by field: sheets, truss codes,
 * embedded names, then keyword lists. A change to one needs the same change in the other, with a
 * version check for older files. resetModels undoes matches without touching the list itself.
 */
#include "reverse/ParmTabSearchProssor.h"

#include <algorithm>
#include <cmath>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/RevModelPlacement.h"

namespace zel {

namespace {

// Smallest sheet record in the stream (of the oldest format): an empty tag, the id, an empty
// result (type, component record, five empty lists) and three rectangles: 1 + 1 + 21 + 12.
constexpr size_t kMinSheetBytes = 35;

}  // namespace

void initRecognitionSettings(SearchParams& params)
{
    params = SearchParams();
}

ParmTabSearchProssor::ParmTabSearchProssor() = default;

ParmTabSearchProssor::~ParmTabSearchProssor()
{
    // A run's tasks point to the processor: they are stopped and awaited first.
    cancelSearch();
    importedResults.clear();
    keywordLists.clear();
    params.keywordRules.clear();
    tableHeads.clear();
    frameOverlay.reset();
    rebarOverlay.reset();
    markOverlay.reset();
    sketchRenderer.reset();
    embedNames.clear();
    trussCodes.clear();
    // The vector would drop its raw pointers without freeing the records, so they are deleted
    // explicitly.
    clearDrawings();
}

void ParmTabSearchProssor::clearDrawings()
{
    for (DwgDraw_SingleSubPlate* sheet : sheets)
        delete sheet;
    sheets.clear();
}

void ParmTabSearchProssor::resetModels()
{
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        if (const std::shared_ptr<BaseObject>& model = sheet->revModel) {
            if (reverseModelMarksMatch(model->getTypeFlag()))
                model->setFlag10000Recursive(false, true);
            // The pose restored is the one kept in the sheet, so revModelPosition and
            // revModelOrientation must be set before a reset can bring the model back.
            model->setPosition(sheet->revModelPosition, true, true);
            model->setOrientationAndNotify(sheet->revModelOrientation);
        }
        // Handled apart from the model, so a sheet without a model also loses its match. The
        // option bits are set first because the reset gives up the sheet's reference to the
        // object.
        if (sheet->matchedObject) {
            sheet->matchedObject->setOptionBits5(true);
            sheet->matchedObject.reset();
        }
    }
}

void ParmTabSearchProssor::save(ArchiveWriter& w) const
{
    w.writeInt(int64_t(sheets.size()));
    for (const DwgDraw_SingleSubPlate* sheet : sheets)
        sheet->save(w);
    w.writeInt(int64_t(trussCodes.size()));
    for (const auto& [spec, code] : trussCodes) {
        w.writeString(spec);
        w.writeInt(code.code);
        w.writeString(code.text);
    }
    w.writeInt(int64_t(embedNames.size()));
    for (const std::string& name : embedNames)
        w.writeString(name);
    w.writeInt(int64_t(keywordLists.size()));
    for (const auto& list : keywordLists) {
        // An empty slot is written as 0 rather than left out, because a list is identified by its
        // index: a list in slot 2 must come back in slot 2.
        w.writeInt(list ? 1 : 0);
        if (!list)
            continue;
        w.writeInt(int64_t(list->size()));
        for (const Keyword& k : *list) {
            w.writeString(k.text);
            w.writeVarint(int64_t(k.kindFlags));
        }
    }
}

void ParmTabSearchProssor::load(Loader& l, int32_t version)
{
    int32_t count = 0;
    l.readCountOrThrow(count, kMinSheetBytes);
    // Records already held are reused: with five sheets held and three in the stream, the last two
    // are freed and the first three are read over in place.
    while (sheets.size() > size_t(count)) {
        delete sheets.back();
        sheets.pop_back();
    }
    while (sheets.size() < size_t(count))
        sheets.push_back(nullptr);
    // The loop variable is a reference to the pointer, so a new record lands in the list before it
    // is read and is owned there even if its load throws.
    for (DwgDraw_SingleSubPlate*& sheet : sheets) {
        if (!sheet)
            sheet = newDrawingRecord();
        sheet->load(l, version);
    }

    trussCodes.clear();
    // An entry takes at least 3 bytes, one each for name, code and text.
    l.readCountOrThrow(count, 3);
    for (int32_t i = 0; i < count; ++i) {
        std::string spec;
        TrussCode code;
        l.readStringOrThrow(spec).readIntOrThrow(code.code).readStringOrThrow(code.text);
        trussCodes[std::move(spec)] = std::move(code);  // a later entry replaces an earlier one
    }

    embedNames.clear();
    l.readCountOrThrow(count, 1);
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        l.readStringOrThrow(name);
        embedNames.insert(std::move(name));
    }

    // Older blocks end here; reading on would consume bytes that belong to whatever follows.
    // Keyword lists already held stay as they are.
    if (version < 516)
        return;
    l.readCountOrThrow(count, 1);
    // Shrinking frees the surplus lists, growing adds empty slots, and the lists that remain are
    // refilled below.
    keywordLists.resize(size_t(count));
    for (auto& list : keywordLists) {
        int32_t present = 0;
        l.readIntOrThrow(present);
        if (present == 0) {
            list.reset();
            continue;
        }
        if (!list)
            list = std::make_unique<std::vector<Keyword>>();
        int32_t entries = 0;
        l.readCountOrThrow(entries, 2);
        list->resize(size_t(entries));
        for (Keyword& k : *list) {
            int64_t flags = 0;
            l.readStringOrThrow(k.text).readInt64OrThrow(flags);
            // The flags travel as a signed number; the cast back restores the same 64 bits,
            // including the highest.
            k.kindFlags = uint64_t(flags);
        }
    }
}

}  // namespace zel
