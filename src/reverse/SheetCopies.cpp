// Copies of sheets by quantity: a sheet standing for N identical components becomes N sheets, each
// with its own deep copy of the table results, the sheet drawing and the reverse model, laid out in
// a grid beyond the models already standing; and the separation of equal sheet keys.
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "floor/ObjectNames.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/LogBase.h"
#include "model/BaseObject.h"
#include "model/ObjectFactory.h"
#include "model/ObjectRecordText.h"
#include "recognition/StrReferenceGraph.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/VirtualRevModel.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace zel {

namespace {

constexpr int32_t kCopyVersion = 516;
constexpr uint64_t kKeyStep = uint64_t(1) << 40;

float slotWidth(const DwgDraw_SingleSubPlate& s) { return s.slotRect[2] - s.slotRect[0]; }
float slotDepth(const DwgDraw_SingleSubPlate& s) { return s.slotRect[1] - s.slotRect[3]; }

void setSingleCount(PlateInfo& p)
{
    p.totalCount = 1;
    p.countPerFloor = 1;
    p.floorCount = 1;
    p.totalWeight = p.weight;
    p.totalVolume = p.volume;
}

std::string encodeDrawing(const StrReferenceGraph& source)
{
    ArchiveWriter w;
    source.save(w);
    return w.takeBytes();
}

std::shared_ptr<StrReferenceGraph> decodeDrawing(const std::string& bytes)
{
    auto copy = std::make_shared<StrReferenceGraph>();
    Loader l(bytes);
    copy->load(l, kCopyVersion);
    return copy;
}

std::string encodeResult(const TabPhaseResoult& source)
{
    ArchiveWriter w;
    source.save(w);
    return w.takeBytes();
}

std::shared_ptr<TabPhaseResoult> decodeResult(const std::string& bytes, int64_t key)
{
    std::shared_ptr<TabPhaseResoult> copy = makeAttachedDataRecord();
    Loader l(bytes);
    copy->load(l, kCopyVersion);
    copy->sheetKey = key;
    return copy;
}

// What every copy of one sheet reads, encoded once for a run of copies: the table results, the
// sheet drawing and, for a reverse model without a recognition group, the model's record without
// its table results (each copy gets its own results).
struct EncodedSheet {
    std::string result, drawing, model;
    bool hasDrawing = false, hasModel = false;
};

EncodedSheet encodeSheet(const DwgDraw_SingleSubPlate& source)
{
    EncodedSheet e;
    if (source.result)
        e.result = encodeResult(*source.result);
    if (source.sheetGraph) {
        e.drawing = encodeDrawing(*source.sheetGraph);
        e.hasDrawing = true;
    }
    BaseObject* model = source.revModel.get();
    if (model && !model->isRemoved() && model->getTypeFlag() == VirtualRevModel::kTypeFlag &&
        !model->getSearchResult()) {
        std::shared_ptr<TabPhaseResoult> held = std::move(model->drawingResult);
        model->drawingResult.reset();
        e.model = saveObjectToString(*model);
        model->drawingResult = std::move(held);
        e.hasModel = true;
    }
    return e;
}

// The copy's model: decoded from the encoded record when there is one, else copied through the
// archive from the source's model.
void copyModel(DwgDraw_SingleSubPlate& copy, DwgDraw_SingleSubPlate& source, const EncodedSheet* encoded)
{
    if (!source.revModel || source.revModel->isRemoved())
        return;
    copy.slotRect = source.slotRect;
    copy.revModelPosition = source.revModelPosition;
    copy.revModelOrientation = source.revModelOrientation;
    if (source.sheetGraph)
        copy.sheetGraph = encoded && encoded->hasDrawing ? decodeDrawing(encoded->drawing)
                                                         : decodeDrawing(encodeDrawing(*source.sheetGraph));
    std::shared_ptr<BaseObject> owner = source.revModel->getOwner().lock();
    if (!owner)
        return;
    std::shared_ptr<BaseObject> model = makeObjectByType(source.revModel->getTypeFlag());
    if (!model)
        return;
    owner->addChild(model);
    copy.revModel = model;
    if (encoded && encoded->hasModel) {
        Loader reader(encoded->model);
        model->load(reader, kArchiveVersion);
    } else {
        model->copyFrom(*source.revModel);
    }
    if (source.revModel->uniqueId == 0)
        source.revModel->uniqueId = makeObjectId();
    model->uniqueId = source.revModel->uniqueId;
    model->setHighlighted(false);
    if (model->getTypeFlag() == Plate::kTypeFlag) {
        const std::vector<subPlate*> from = source.revModel->childrenOfType<subPlate>();
        const std::vector<subPlate*> to = model->childrenOfType<subPlate>();
        if (!from.empty() && !to.empty()) {
            setObjectName(*to.front(), makeQualifiedName(*from.front(), false));
            to.front()->needsRefresh = 1;
        }
    }
    if (copy.result)
        model->drawingResult = copy.result;
    if (copy.sheetGraph)
        model->referenceGraph = copy.sheetGraph;
    model->needsRefresh = 1;
}

void copyFromEncoded(DwgDraw_SingleSubPlate& copy, DwgDraw_SingleSubPlate& source, const EncodedSheet& encoded)
{
    copy.frameRect = source.frameRect;
    copy.nameRect = source.nameRect;
    copy.sourceSheet = &source;
    // Decoded into a temporary first: a copy that cannot be read leaves the record as it was.
    if (source.result)
        copy.result = decodeResult(encoded.result, source.result->sheetKey);
    copyModel(copy, source, &encoded);
}

}  // namespace

std::shared_ptr<TabPhaseResoult> copySheetResult(const TabPhaseResoult& source)
{
    return decodeResult(encodeResult(source), source.sheetKey);
}

void DwgDraw_SingleSubPlate::copyFromSheet(DwgDraw_SingleSubPlate& copy, DwgDraw_SingleSubPlate& source)
{
    copy.frameRect = source.frameRect;
    copy.nameRect = source.nameRect;
    copy.sourceSheet = &source;
    if (source.result) {
        // Decoded into a temporary first: a copy that cannot be read leaves the record as it was.
        std::shared_ptr<TabPhaseResoult> decoded = copySheetResult(*source.result);
        copy.result = decoded;
    }
    copyModelFromSheet(copy, source);
}

void DwgDraw_SingleSubPlate::copyModelFromSheet(DwgDraw_SingleSubPlate& copy, DwgDraw_SingleSubPlate& source)
{
    copyModel(copy, source, nullptr);
}

void ParmTabSearchProssor::makeSheetKeysUnique()
{
    for (DwgDraw_SingleSubPlate* sheet : sheets)
        if (sheet->result && sheet->result->sheetKey == 0) {
            sheet->result->sheetKey = makeObjectId();
            if (sheet->revModel)
                sheet->revModel->uniqueId = sheet->result->sheetKey;  // the model's id is the key
        }
    std::map<uint64_t, std::vector<DwgDraw_SingleSubPlate*>> groups;
    std::set<uint64_t> used;
    for (DwgDraw_SingleSubPlate* sheet : sheets)
        if (sheet->result) {
            groups[uint64_t(sheet->result->sheetKey)].push_back(sheet);
            used.insert(uint64_t(sheet->result->sheetKey));
        }
    for (auto& [key, members] : groups)
        for (size_t i = 1; i < members.size(); ++i) {
            uint64_t value = key;
            do
                value += kKeyStep;
            while (used.count(value));
            used.insert(value);
            DwgDraw_SingleSubPlate& sheet = *members[i];
            sheet.result->sheetKey = int64_t(value);
            if (sheet.revModel) {
                sheet.revModel->uniqueId = int64_t(value);
                if (sheet.revModel->getTypeFlag() == Plate::kTypeFlag)
                    for (subPlate* panel : sheet.revModel->childrenOfType<subPlate>())
                        panel->uniqueId = int64_t(value);
            }
        }
    // The stored id of every sheet carries its key, so that a reopened project finds its models;
    // so does the model (a copy made from its source's model starts with the source's id).
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        if (!sheet->result)
            continue;
        sheet->uniqueId = uint64_t(sheet->result->sheetKey);
        if (!sheet->revModel)
            continue;
        sheet->revModel->uniqueId = sheet->result->sheetKey;
        if (sheet->revModel->getTypeFlag() == Plate::kTypeFlag)
            for (subPlate* panel : sheet->revModel->childrenOfType<subPlate>())
                panel->uniqueId = sheet->result->sheetKey;
    }
}

int32_t ParmTabSearchProssor::copySheetsByQuantity()
{
    // The counts come from the drawing: a sheet or a run asking for implausibly many copies is
    // refused before anything is copied.
    int64_t total = 0;
    for (const DwgDraw_SingleSubPlate* sheet : sheets) {
        const PlateInfo* p = sheet->result ? sheet->result->plate.get() : nullptr;
        if (!p || p->totalCount <= 1)
            continue;
        if (p->totalCount > kMaxCopiesPerSheet) {
            consolePrint(copyRefusalText(p->totalCount), kConsoleError);
            return -1;
        }
        total += p->totalCount - 1;
    }
    if (total > kMaxCopiesPerRun) {
        consolePrint(copyRefusalText(total), kConsoleError);
        return -1;
    }

    std::vector<std::unique_ptr<DwgDraw_SingleSubPlate>> made;
    try {
        for (DwgDraw_SingleSubPlate* sheet : sheets) {
            PlateInfo* p = sheet->result ? sheet->result->plate.get() : nullptr;
            if (!p || p->totalCount <= 1)
                continue;
            const EncodedSheet encoded = encodeSheet(*sheet);
            for (int32_t n = 1; n < p->totalCount; ++n) {
                std::unique_ptr<DwgDraw_SingleSubPlate> copy(newDrawingRecord());
                copyFromEncoded(*copy, *sheet, encoded);
                if (copy->result && copy->result->plate)
                    setSingleCount(*copy->result->plate);
                made.push_back(std::move(copy));
            }
        }
    } catch (const LoaderError&) {
        // Nothing of the run is kept: the models already made leave their owners again.
        for (const auto& copy : made)
            if (copy->revModel)
                if (std::shared_ptr<BaseObject> owner = copy->revModel->getOwner().lock())
                    owner->removeChild(copy->revModel.get(), true);
        consolePrint("数据读取失败，已取消操作", kConsoleError);
        return -1;
    }
    for (DwgDraw_SingleSubPlate* sheet : sheets)
        if (PlateInfo* p = sheet->result ? sheet->result->plate.get() : nullptr; p && p->totalCount > 1)
            setSingleCount(*p);

    if (!made.empty()) {
        // Copies are laid out beyond the unmatched models, with the keys made distinct first.
        std::vector<DwgDraw_SingleSubPlate*> copies;
        for (const auto& c : made)
            copies.push_back(c.get());
        std::vector<DwgDraw_SingleSubPlate*> all = sheets;
        sheets.insert(sheets.end(), copies.begin(), copies.end());
        makeSheetKeysUnique();
        sheets = all;
        layoutCopies(copies);
        for (auto& c : made)
            sheets.push_back(c.release());
    }
    consolePrint("共复制了 " + std::to_string(made.size()) + " 个", kConsoleHint, kConsoleBlack);
    return int32_t(made.size());
}

std::string copyRefusalText(int64_t count)
{
    return "图纸数量异常（" + std::to_string(count) + "），已取消复制";
}

void ParmTabSearchProssor::layoutCopies(const std::vector<DwgDraw_SingleSubPlate*>& copies)
{
    float a = 0, b = 0;
    bool any = false;
    for (const DwgDraw_SingleSubPlate* s : sheets)
        if (s->revModel && !s->matchedObject) {
            const float da = slotDepth(*s) + s->revModelPosition.z;
            const float db = slotDepth(*s) + s->revModel->getPosition().z;
            a = any ? std::max(a, da) : da;
            b = any ? std::max(b, db) : db;
            any = true;
        }
    if (any) {
        a += 1;
        b += 1;
    } else {
        a = b = 0;
    }
    std::array<float, 10> width{};
    for (size_t k = 0; k < copies.size(); ++k)
        width[k % 10] = std::max(width[k % 10], slotWidth(*copies[k]));
    int j = 0;
    float r = a, x = 0, d = 0;
    for (DwgDraw_SingleSubPlate* c : copies) {
        if (j == 10) {
            r += d;
            x = 0;
            d = 0;
            j = 0;
        }
        if (c->revModel) {
            const VORN::Vector3 p = c->revModel->getPosition();
            c->revModelPosition = VORN::Vector3(x, p.y, r);
            c->revModelOrientation = c->revModel->getOrientation();
            c->revModel->setPosition(VORN::Vector3(x, p.y, r + (b - a)), true, true);
        }
        d = std::max(d, slotDepth(*c));
        x += width[size_t(j)];
        ++j;
    }
}

}  // namespace zel
