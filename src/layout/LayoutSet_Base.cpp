#include "layout/LayoutSet_Base.h"

#include <algorithm>
#include <cmath>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutRecordIO.h"
#include "layout/SheetElementLists.h"
#include "model/UndoRecords.h"

namespace zel {

namespace {

// Table text height that the manager's unit of margins stands for.
float currentTableTextHeight()
{
    const LayoutManager* manager = LayoutManager::getSingletonPtr();
    return manager ? manager->tableTextHeight : kDefaultTableTextHeight;
}

void scaleRect(LayoutRect& r, float ratio)
{
    r.left *= ratio;
    r.top *= ratio;
    r.right *= ratio;
    r.bottom *= ratio;
}

void scaleText(TextAreaSet& text, float ratio)
{
    scaleRect(text.rect, ratio);
    text.height *= ratio;
}

void moveRect(LayoutRect& r, float dx, float dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

// Whether a record of the version holds the draw area: records before 375 lack the areas that
// came with the axonometric and water/electric views (columns and stairs always had them all).
bool areaStored(int kind, size_t index, size_t count, int32_t version)
{
    if (version >= 375)
        return true;
    switch (kind) {
    case 0:
        return index + 2 < count;
    case 1:
        return index + 1 < count;
    case 3:
        return index != 9;
    default:
        return true;
    }
}

// Least bytes of one stored text area: the text's length and five floats.
constexpr size_t kMinTextAreaBytes = 6;

}  // namespace

LayoutSet_Base::LayoutSet_Base() = default;

LayoutSet_Base::~LayoutSet_Base() = default;

void LayoutSet_Base::beginConstruction(const std::string& setName, int areaCount)
{
    name = setName;
    tableTextFactor = currentTableTextHeight() / kDefaultTableTextHeight;
    drawAreas.assign(static_cast<size_t>(areaCount), DrawAreaSet{});
}

void LayoutSet_Base::setMargins(int index, float left, float top, float right, float bottom)
{
    drawAreas.at(static_cast<size_t>(index)).margins = LayoutRect(left, top, right, bottom);
}

// --- records -----------------------------------------------------------------------------------

void LayoutSet_Base::load(Loader& loader, int32_t version)
{
    loader.readStringOrThrow(frameName);
    readLayoutRect(loader, sheetRect);
    float readScale = 0.0f;
    loader.readFloatOrThrow(readScale);
    if (!std::isfinite(readScale) || readScale <= 0.0f)
        throw LoaderError();
    scale = readScale;
    loader.readFloatOrThrow(tableTextFactor).readBoolOrThrow(optionFlag);
    readTextArea(loader, titleArea);
    readTextArea(loader, scaleArea);
    readTextArea(loader, numberArea);

    const int kind = getKind();
    for (size_t index = 0; index < drawAreas.size(); ++index) {
        if (!areaStored(kind, index, drawAreas.size(), version))
            continue;
        DrawAreaSet& area = drawAreas[index];
        loader.readIntOrThrow(area.orientation);
        readLayoutRect(loader, area.rect);
        if (version <= 161) {
            float dropped = 0.0f;
            for (int i = 0; i < 4; ++i)
                loader.readFloatOrThrow(dropped);
        }
        scaleRect(area.margins, scale);
    }

    int32_t count = 0;
    loader.readCountOrThrow(count, kMinTextAreaBytes);
    std::vector<TextAreaSet> texts;
    for (int32_t i = 0; i < count; ++i) {
        TextAreaSet text;
        readTextArea(loader, text);
        texts.push_back(std::move(text));
    }
    extraTexts = std::move(texts);

    if (version <= 143) {
        std::swap(titleArea.text, numberArea.text);
        return;
    }
    if (version >= 362)
        loader.readBoolOrThrow(vertical);
    if (version >= 380)
        loader.readFloatOrThrow(axonometricScale).readFloatOrThrow(embedViewScale);
    if (version >= 433)
        readTextArea(loader, mouldNumberArea);
}

void LayoutSet_Base::save(ArchiveWriter& writer) const
{
    writer.writeString(frameName);
    writeLayoutRect(writer, sheetRect);
    writer.writeFloat(scale);
    writer.writeFloat(tableTextFactor);
    writer.writeBool(optionFlag);
    writeTextArea(writer, titleArea);
    writeTextArea(writer, scaleArea);
    writeTextArea(writer, numberArea);
    for (const DrawAreaSet& area : drawAreas) {
        writer.writeInt(area.orientation);
        writeLayoutRect(writer, area.rect);
    }
    writer.writeInt(static_cast<int64_t>(extraTexts.size()));
    for (const TextAreaSet& text : extraTexts)
        writeTextArea(writer, text);
    writer.writeBool(vertical);
    writer.writeFloat(axonometricScale);
    writer.writeFloat(embedViewScale);
    writeTextArea(writer, mouldNumberArea);
}

// --- scale and paper ---------------------------------------------------------------------------

void LayoutSet_Base::setScale(float newScale)
{
    if (!std::isfinite(newScale))
        return;
    if (newScale == 0.0f)
        newScale = 1.0f;
    if (newScale == scale)
        return;
    const float ratio = newScale / scale;
    scale = newScale;
    scaleRect(sheetRect, ratio);
    for (DrawAreaSet& area : drawAreas) {
        scaleRect(area.rect, ratio);
        scaleRect(area.margins, ratio);
    }
    scaleText(titleArea, ratio);
    scaleText(scaleArea, ratio);
    scaleText(numberArea, ratio);
    scaleText(mouldNumberArea, ratio);
    for (TextAreaSet& text : extraTexts)
        scaleText(text, ratio);
}

std::string LayoutSet_Base::getPaperName() const
{
    const float v = std::min(layoutRectWidth(sheetRect), layoutRectHeight(sheetRect)) / scale;
    if (v < 0.211f)
        return "A4";
    if (v < 0.298f)
        return "A3";
    if (v < 0.421f)
        return "A2";
    if (v < 0.595f)
        return "A1";
    if (v < 0.842f)
        return "A0";
    return "A0+";
}

// --- default sheet and geometry ----------------------------------------------------------------

void LayoutSet_Base::setupDefaultSheet(const LayoutRect& frame, float newScale)
{
    const float w = layoutRectWidth(frame);
    const float h = layoutRectHeight(frame);
    sheetRect = frame;

    // Fractions of a 594 x 420 sheet.
    titleArea.rect = LayoutRect(frame.right - 0.12626262f * w, frame.bottom + 0.21904762f * h,
                                frame.right - 0.016835017f * w, frame.bottom + 0.10952381f * h);
    const float half = 0.5f * layoutRectWidth(titleArea.rect);
    const float y2 = frame.bottom + 0.06666667f * h;
    const float textHeight = 0.2f * layoutRectHeight(titleArea.rect);
    scaleArea.rect = LayoutRect(titleArea.rect.left, y2, titleArea.rect.left + half, y2 - textHeight);
    numberArea.rect = LayoutRect(titleArea.rect.right - half, y2, titleArea.rect.right, y2 - textHeight);
    numberArea.text = "B-10-";
    const float mouldTop = y2 + 2.0f * textHeight;
    mouldNumberArea.rect = LayoutRect(titleArea.rect.left, mouldTop, titleArea.rect.left + 3.0f * textHeight,
                                      mouldTop - textHeight);

    arrangeDefaultAreas();

    titleArea.height = 0.0028f * scale;
    scaleArea.height = 0.0025f * scale;
    numberArea.height = 0.0025f * scale;
    mouldNumberArea.height = 0.0025f * scale;
    setScale(newScale);
}

DrawAreaSet LayoutSet_Base::getDrawArea(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= drawAreas.size())
        return DrawAreaSet{};
    return drawAreas[static_cast<size_t>(index)];
}

void LayoutSet_Base::setDrawArea(const DrawAreaSet& area, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= drawAreas.size())
        return;
    drawAreas[static_cast<size_t>(index)] = area;
}

LayoutRect LayoutSet_Base::drawAreaInnerRect(const DrawAreaSet& area) const
{
    return drawAreaInnerRect(area, currentTableTextHeight());
}

LayoutRect LayoutSet_Base::drawAreaInnerRect(const DrawAreaSet& area, float t) const
{
    return LayoutRect(area.rect.left + t * area.margins.left, area.rect.top - t * area.margins.top,
                      area.rect.right - t * area.margins.right, area.rect.bottom + t * area.margins.bottom);
}

bool LayoutSet_Base::exceedsFirstArea(float sizeX, float sizeY) const
{
    return exceedsFirstArea(sizeX, sizeY, currentTableTextHeight());
}

bool LayoutSet_Base::exceedsFirstArea(float sizeX, float sizeY, float t) const
{
    float w = 0.0f;
    float h = 0.0f;
    if (!drawAreas.empty()) {
        const LayoutRect inner = drawAreaInnerRect(drawAreas.front(), t);
        w = layoutRectWidth(inner);
        h = layoutRectHeight(inner);
    }
    if (vertical)
        std::swap(w, h);
    return sizeX > w || sizeY > h;
}

void LayoutSet_Base::moveToOrigin()
{
    const float dx = -sheetRect.left;
    const float dy = -sheetRect.bottom;
    moveRect(sheetRect, dx, dy);
    for (DrawAreaSet& area : drawAreas)
        moveRect(area.rect, dx, dy);
    moveRect(titleArea.rect, dx, dy);
    moveRect(scaleArea.rect, dx, dy);
    moveRect(numberArea.rect, dx, dy);
    moveRect(mouldNumberArea.rect, dx, dy);
    for (TextAreaSet& text : extraTexts)
        moveRect(text.rect, dx, dy);
}

// --- switches ----------------------------------------------------------------------------------

uint8_t* LayoutSet_Base::activeSwitches(int kind)
{
    if (SheetSwitchSet* target = ScopedSheetSwitchTarget::active())
        return target->forKind(kind);
    return sheetSwitchesOfKind(kind);
}

void LayoutSet_Base::readSwitchRun(Loader& loader, uint8_t* switches, std::initializer_list<int> indices)
{
    uint8_t previous = 0;
    for (int index : indices) {
        int32_t value = 0;
        const uint8_t on = loader.readInt(value) ? (value > 0 ? 1 : 0) : previous;
        switches[index] = on;
        previous = on;
    }
}

void LayoutSet_Base::writeSwitches(ArchiveWriter& writer, const uint8_t* switches, std::initializer_list<int> indices)
{
    for (int index : indices)
        writer.writeInt(static_cast<int32_t>(switches[index] ? 1 : 0));
}

// --- undo --------------------------------------------------------------------------------------

namespace {

// One ModifyUndo2 record of a value of the set, grouped by the rule of every edit: an empty group
// takes the record (pushed), a given one gets it as a child.
template <class T, class Get, class Set>
void recordSetValue(const std::shared_ptr<LayoutSet_Base>& set, UndoBase*& group, Get get, Set put)
{
    auto* record = ModifyUndo2<T>::create([set, get] { return get(*set); },
                                          [set, put](const T& value) { put(*set, value); }, T(), nullptr,
                                          group == nullptr);
    UndoBase::group(group, record);
}

}  // namespace

void LayoutSet_Base::recordDrawAreaUndo(UndoBase*& group, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= drawAreas.size())
        return;
    const std::shared_ptr<LayoutSet_Base> self = shared_from_this();
    recordSetValue<DrawAreaSet>(
        self, group, [index](const LayoutSet_Base& s) { return s.getDrawArea(index); },
        [index](LayoutSet_Base& s, const DrawAreaSet& v) { s.setDrawArea(v, index); });
}

void LayoutSet_Base::recordUndo(UndoBase*& group, int code)
{
    using S = LayoutSet_Base;
    if (code >= 1000 && code <= 1014) {
        const std::shared_ptr<LayoutSet_Base> self = shared_from_this();
        switch (code) {
        case 1000:
            recordSetValue<LayoutRect>(self, group, [](const S& s) { return s.sheetRect; },
                                       [](S& s, const LayoutRect& v) { s.sheetRect = v; });
            break;
        case 1001:
            recordSetValue<float>(self, group, [](const S& s) { return s.scale; },
                                  [](S& s, const float& v) { s.setScale(v); });
            break;
        case 1002:
            recordSetValue<float>(self, group, [](const S& s) { return s.tableTextFactor; },
                                  [](S& s, const float& v) { s.tableTextFactor = v; });
            break;
        case 1003:
            recordSetValue<bool>(self, group, [](const S& s) { return s.optionFlag; },
                                 [](S& s, const bool& v) { s.optionFlag = v; });
            break;
        case 1004:
            recordSetValue<std::vector<TextAreaSet>>(self, group, [](const S& s) { return s.extraTexts; },
                                                     [](S& s, const std::vector<TextAreaSet>& v) { s.extraTexts = v; });
            break;
        case 1005:
            recordSetValue<std::string>(self, group, [](const S& s) { return s.titleArea.text; },
                                        [](S& s, const std::string& v) { s.titleArea.text = v; });
            break;
        case 1006:
            recordSetValue<TextAreaSet>(self, group, [](const S& s) { return s.titleArea; },
                                        [](S& s, const TextAreaSet& v) { s.titleArea = v; });
            break;
        case 1007:
            recordSetValue<std::string>(self, group, [](const S& s) { return s.scaleArea.text; },
                                        [](S& s, const std::string& v) { s.scaleArea.text = v; });
            break;
        case 1008:
            recordSetValue<TextAreaSet>(self, group, [](const S& s) { return s.scaleArea; },
                                        [](S& s, const TextAreaSet& v) { s.scaleArea = v; });
            break;
        case 1009:
            recordSetValue<std::string>(self, group, [](const S& s) { return s.numberArea.text; },
                                        [](S& s, const std::string& v) { s.numberArea.text = v; });
            break;
        case 1010:
            recordSetValue<TextAreaSet>(self, group, [](const S& s) { return s.numberArea; },
                                        [](S& s, const TextAreaSet& v) { s.numberArea = v; });
            break;
        case 1011:
            recordSetValue<TextAreaSet>(self, group, [](const S& s) { return s.mouldNumberArea; },
                                        [](S& s, const TextAreaSet& v) { s.mouldNumberArea = v; });
            break;
        case 1012:
            recordSetValue<bool>(self, group, [](const S& s) { return s.vertical; },
                                 [](S& s, const bool& v) { s.vertical = v; });
            recordSetValue<std::string>(self, group, [](const S& s) { return s.snapshot(); },
                                        [](S& s, const std::string& v) { s.restoreSnapshot(v); });
            break;
        case 1013:
            recordSetValue<float>(self, group, [](const S& s) { return s.axonometricScale; },
                                  [](S& s, const float& v) { s.axonometricScale = v; });
            break;
        case 1014:
            recordSetValue<float>(self, group, [](const S& s) { return s.embedViewScale; },
                                  [](S& s, const float& v) { s.embedViewScale = v; });
            break;
        default:
            break;
        }
    }
    recordAreaUndo(group, code);
}

void LayoutSet_Base::recordUndoCodes(UndoBase*& group, std::vector<int> codes)
{
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    for (int code : codes)
        recordUndo(group, code);
}

std::string LayoutSet_Base::snapshot() const
{
    ArchiveWriter writer;
    save(writer);
    // The margins are not part of the record; they travel behind it so that a restore gives
    // them back as they were.
    for (const DrawAreaSet& area : drawAreas)
        writeLayoutRect(writer, area.margins);
    return writer.takeBytes();
}

void LayoutSet_Base::restoreSnapshot(const std::string& bytes)
{
    // The record multiplies the (unstored) margins by the scale it brings: start them at scale 1.
    for (DrawAreaSet& area : drawAreas)
        scaleRect(area.margins, 1.0f / scale);
    Loader loader(bytes);
    {
        // Switches belong to the kind, not to this set: an undo of the set leaves them alone.
        SheetSwitchSet ignored = SheetSwitchSet::current();
        ScopedSheetSwitchTarget redirect(ignored);
        load(loader, kArchiveVersion);
    }
    for (DrawAreaSet& area : drawAreas) {
        LayoutRect margins;
        if (!readLayoutRectIfPresent(loader, margins))
            break;
        area.margins = margins;
    }
}

}  // namespace zel
