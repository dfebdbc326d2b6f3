/*
 * Keeps layout sets in five typed lists chosen by a kind number, works out drawing and catalogue
 * numbers, and stores the whole state as one versioned binary block. Lookups, creation and removal
 * by kind go through one dispatcher, so callers see only the base type. Saving writes the items in
 * the order the reading code consumes them, and the two must change together. Loading fills a
 * scratch state and replaces the manager's fields only once the block has been read to its end.
 * Exports work on cloned sets, while undo records hold lists of shared pointers.
 */
#include "layout/LayoutManager.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/LogBase.h"
#include "layout/LayoutSet_Beam.h"
#include "layout/LayoutSet_Column.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_SubPlate.h"
#include "layout/LayoutSet_SubStair.h"
#include "layout/LayoutSet_WallOutFrame.h"
#include "model/UndoRecords.h"
#include "os/FileReplacer.h"
#include "os/RegularFile.h"

namespace zel {

namespace {

// Least bytes of one stored set: its name, the base record's fixed items and six draw areas.
constexpr size_t kMinSetBytes = 40;

// Set names compare without regard to the case of ASCII letters (other bytes as they are).
char foldCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Gives a key for hash lookups that agrees with sameNameIgnoringCase: two names compare equal
// there exactly when their folded forms are identical. Both rest on foldCase, so a change of the
// naming rule belongs in that one function.
std::string foldedName(const std::string& name)
{
    std::string folded = name;
    for (char& c : folded)
        c = foldCase(c);
    return folded;
}

bool sameNameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    return true;
}

// A vector of derived pointers does not convert to a vector of base pointers, so a new vector is
// built. Its elements still share the sets: editing a set through it reaches the manager, adding
// or erasing elements does not.
template <class Set>
std::vector<std::shared_ptr<LayoutSet_Base>> asBaseList(const std::vector<std::shared_ptr<Set>>& list)
{
    return std::vector<std::shared_ptr<LayoutSet_Base>>(list.begin(), list.end());
}

template <class Set>
std::shared_ptr<Set> findIn(const std::vector<std::shared_ptr<Set>>& list, const std::string& name)
{
    for (const auto& set : list)
        if (sameNameIgnoringCase(set->name, name))
            return set;
    return nullptr;
}

// Calls f with the state's list of the kind; false for a kind outside 0-4.
template <class State, class F>
bool withKindList(State& state, int kind, F&& f)
{
    // The lists have different element types, so f has to be a generic callable that compiles for
    // all five. The numbering here is also what the letter table in createUniqueSet is indexed by.
    switch (kind) {
    case 0:
        f(state.slabPanelSets);
        return true;
    case 1:
        f(state.beamSets);
        return true;
    case 2:
        f(state.columnSets);
        return true;
    case 3:
        f(state.wallSets);
        return true;
    case 4:
        f(state.stairSets);
        return true;
    default:
        return false;
    }
}

// The name goes ahead of the set's own data because readSets needs it to construct the set and to
// test for a duplicate before calling load. No record length is written, so a reader can pass over
// a set only by parsing it.
template <class Set>
void writeSets(ArchiveWriter& writer, const std::vector<std::shared_ptr<Set>>& list)
{
    writer.writeInt(static_cast<int64_t>(list.size()));
    for (const auto& set : list) {
        writer.writeString(set->name);
        set->save(writer);
    }
}

// One kind's section: names already in the list are reported and their records read into a
// scratch set and dropped; others are read into a new set, kept when takeSets.
template <class Set>
void readSets(Loader& loader, int32_t version, std::vector<std::shared_ptr<Set>>& list, bool takeSets,
              std::vector<std::string>& duplicates)
{
    int32_t count = 0;
    loader.readCountOrThrow(count, kMinSetBytes);
    if (count == 0)
        return;
    std::unordered_set<std::string> taken;
    // Seeded with the names already held, so a stored "ROOF" counts as a duplicate of a held
    // "Roof".
    for (const auto& set : list)
        taken.insert(foldedName(set->name));
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        loader.readStringOrThrow(name);
        std::string folded = foldedName(name);
        const bool duplicate = taken.count(folded) != 0;
        if (duplicate)
            duplicates.push_back(name);
        auto set = std::make_shared<Set>(name, LayoutManager::kReadSheet, 1.0f);
        // Runs for dropped sets too: only load moves the loader past the record, and without it
        // the next name would be read from the middle of this one.
        set->load(loader, version);
        // A name joins the taken ones only when its set is kept, so of two equal names within one
        // block the first wins and the second is reported. With takeSets false nothing is added,
        // and only clashes with sets already held are reported.
        if (!duplicate && takeSets) {
            list.push_back(std::move(set));
            taken.insert(std::move(folded));
        }
    }
}

// Appends to the list without clearing it; readBlock empties the row lists beforehand.
void readIntList(Loader& loader, std::vector<int32_t>& list)
{
    int32_t count = 0;
    loader.readCountOrThrow(count, 1);
    for (int32_t i = 0; i < count; ++i) {
        int32_t value = 0;
        loader.readIntOrThrow(value);
        list.push_back(value);
    }
}

void writeIntList(ArchiveWriter& writer, const std::vector<int32_t>& list)
{
    writer.writeInt(static_cast<int64_t>(list.size()));
    for (int32_t value : list)
        writer.writeInt(value);
}

// The per-row lists keep their own counts in the block; rows are read by one index, so all four
// are brought to the longest with the row defaults.
void padRows(LayoutManagerState& state)
{
    // Since n is the longest of the four sizes, resize can only add rows. Sizes 3, 2, 3 and 0 give
    // n = 3: one default is added to the second list and three row counts of 21 to the last.
    const size_t n = std::max({state.floorFirstNumbers.size(), state.floorFirstCatalogueNumbers.size(),
                               state.floorPrefixes.size(), state.floorRowCounts.size()});
    state.floorFirstNumbers.resize(n, 1);
    state.floorFirstCatalogueNumbers.resize(n, 1);
    state.floorPrefixes.resize(n, "B-10-");
    state.floorRowCounts.resize(n, 21);
}

// Drops the layouts and restarts drawing numbers at 1; the row lists, prefix and catalogue start
// stay. Only this state's pointers are released, so a set shared with another state or an undo
// record lives on.
void clearLayouts(LayoutManagerState& state)
{
    state.contents.reset();
    state.slabPanelSets.clear();
    state.beamSets.clear();
    state.columnSets.clear();
    state.wallSets.clear();
    state.stairSets.clear();
    state.firstDrawingNumber = 1;
}

// What load has to act on after the state has been taken over. tableTextHeight stays empty for
// blocks below version 162, and the manager's present height is then kept.
struct BlockReadResult {
    std::vector<std::string> duplicates;
    std::optional<float> tableTextHeight;
};

// Items 1-8 of the block into state (which the caller throws away when this raises).
BlockReadResult readBlock(Loader& loader, LayoutManagerState& state, bool takeContents, bool takeSets)
{
    BlockReadResult result;
    int32_t version = 0;
    int32_t headNumber = 0;
    int32_t headSpare = 0;
    int32_t contentsFlag = 0;
    loader.readIntOrThrow(version).readIntOrThrow(headNumber).readIntOrThrow(headSpare).readIntOrThrow(contentsFlag);
    if (contentsFlag == 1) {
        if (takeContents) {
            // An existing contents layout is filled in place, which lets load recognise it
            // afterwards by its pointer. A new one is made only when the state has none.
            if (!state.contents)
                state.contents = std::make_shared<LayoutSet_Contents>();
            state.contents->load(loader, version);
            state.firstDrawingNumber = headNumber;
            state.spareNumber = headSpare;
        } else {
            // An unwanted contents record is still parsed, into a throwaway object, so that the
            // loader stands at the first set list.
            LayoutSet_Contents scratch;
            scratch.load(loader, version);
        }
    }
    readSets(loader, version, state.slabPanelSets, takeSets, result.duplicates);

    // Emptied for older blocks as well: below version 159 no row lists follow, so they stay empty
    // and numbering falls back to the common prefix and starts.
    state.floorFirstNumbers.clear();
    state.floorFirstCatalogueNumbers.clear();
    state.floorPrefixes.clear();
    state.floorRowCounts.clear();
    // The version decides which sections follow. A block of version 170, for instance, has the
    // numbering section and the text height but ends before the beam, column, wall and stair
    // lists.
    if (version >= 159) {
        // These replace the two numbers from the block's head, and they are taken whatever
        // takeContents and takeSets say.
        loader.readIntOrThrow(state.firstDrawingNumber).readIntOrThrow(state.spareNumber);
        loader.readIntOrThrow(state.firstCatalogueNumber).readStringOrThrow(state.numberPrefix);
        // A row count below 1 would divide the contents table into rows of infinite height:
        // the count held before the read stays.
        int32_t rowCount = 0;
        loader.readIntOrThrow(rowCount);
        if (rowCount >= 1)
            state.contentsRowCount = rowCount;
        readIntList(loader, state.floorFirstNumbers);
        readIntList(loader, state.floorFirstCatalogueNumbers);
        int32_t prefixCount = 0;
        loader.readCountOrThrow(prefixCount, 1);
        for (int32_t i = 0; i < prefixCount; ++i) {
            std::string prefix;
            loader.readStringOrThrow(prefix);
            state.floorPrefixes.push_back(std::move(prefix));
        }
        readIntList(loader, state.floorRowCounts);
        loader.readBoolOrThrow(state.numberPerFloor);
    }
    if (version >= 162) {
        float height = 0.0f;
        loader.readFloatOrThrow(height);
        result.tableTextHeight = height;
    }
    if (version >= 505) {
        readSets(loader, version, state.beamSets, takeSets, result.duplicates);
        readSets(loader, version, state.columnSets, takeSets, result.duplicates);
        readSets(loader, version, state.wallSets, takeSets, result.duplicates);
        readSets(loader, version, state.stairSets, takeSets, result.duplicates);
    }
    return result;
}

// Joins the quoted names with "、" and ends with their count, so names A and B appear as "A"、"B"
// followed by a total of 2. The caller skips it when the list is empty.
std::string duplicateLine(const std::vector<std::string>& names)
{
    std::string line = "存在重复设置，已经忽略了 ";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i != 0)
            line += "、";
        line += "\"" + names[i] + "\"";
    }
    line += "共 " + std::to_string(names.size()) + " 个设置";
    return line;
}

template <class Set>
std::vector<std::shared_ptr<Set>> cloneList(const std::vector<std::shared_ptr<Set>>& list)
{
    std::vector<std::shared_ptr<Set>> copies;
    copies.reserve(list.size());
    // The cast is unchecked, so clone() has to return an object of the same concrete type as the
    // set it was called on.
    for (const auto& set : list)
        copies.push_back(std::static_pointer_cast<Set>(set->clone()));
    return copies;
}

// Uses the row's own prefix and start only when per-floor numbering is on and both lists reach
// that row; otherwise the common pair applies. With prefix "B-10-" and a row start of 20, k = 3
// gives "B-10-23", and k = 0 gives the start itself.
std::string numberFor(const LayoutManagerState& s, size_t row, int32_t k)
{
    const bool perRow = s.numberPerFloor && row < s.floorFirstNumbers.size() && row < s.floorPrefixes.size();
    const std::string& prefix = perRow ? s.floorPrefixes[row] : s.numberPrefix;
    // Held in 64 bits so that the sum with k cannot overflow even when both are near the 32-bit
    // limit.
    const int64_t start = perRow ? s.floorFirstNumbers[row] : s.firstDrawingNumber;
    return prefix + std::to_string(static_cast<int64_t>(k) + start);
}

// Needs only the row's catalogue start, so it can use the row value where numberFor falls back for
// want of a prefix.
int32_t serialFor(const LayoutManagerState& s, size_t row, int32_t k)
{
    const bool perRow = s.numberPerFloor && row < s.floorFirstCatalogueNumbers.size();
    return k + (perRow ? s.floorFirstCatalogueNumbers[row] : s.firstCatalogueNumber);
}

}  // namespace

LayoutManager::LayoutManager() = default;

LayoutManager::~LayoutManager() = default;

// --- sets --------------------------------------------------------------------------------------

std::shared_ptr<LayoutSet_Base> LayoutManager::createSet(const std::string& setName, const LayoutRect& sheet, int kind,
                                                         float setScale)
{
    // An existing set is returned as it is, and the sheet and scale passed in are then ignored.
    if (std::shared_ptr<LayoutSet_Base> existing = findSet(setName, kind))
        return existing;
    std::shared_ptr<LayoutSet_Base> created;
    withKindList(*this, kind, [&](auto& list) {
        using Set = typename std::decay_t<decltype(list)>::value_type::element_type;
        auto set = std::make_shared<Set>(setName, sheet, setScale);
        list.push_back(set);
        created = set;
    });
    // Still null when the kind is outside 0-4, because the lambda never ran.
    return created;
}

std::shared_ptr<LayoutSet_Base> LayoutManager::createUniqueSet(const LayoutRect& sheet, int kind, float setScale)
{
    static constexpr char kLetters[] = {'P', 'B', 'C', 'W', 'S'};
    // Must come before the letter lookup, which would otherwise index outside the table. It also
    // keeps the loop from handing back a null result as if a set had been made.
    if (kind < 0 || kind > 4)
        return nullptr;
    // Takes the lowest free number, so gaps are refilled: with LayoutB1 and LayoutB3 present, kind
    // 1 gives LayoutB2. The test ignores case, so a set named "layoutb1" blocks LayoutB1 too.
    for (int n = 1;; ++n) {
        const std::string candidate = std::string("Layout") + kLetters[kind] + std::to_string(n);
        if (!findSet(candidate, kind))
            return createSet(candidate, sheet, kind, setScale);
    }
}

std::shared_ptr<LayoutSet_Base> LayoutManager::findSet(const std::string& setName, int kind) const
{
    std::shared_ptr<LayoutSet_Base> found;
    withKindList(*this, kind, [&](const auto& list) { found = findIn(list, setName); });
    return found;
}

void LayoutManager::removeSet(int index, int kind)
{
    withKindList(*this, kind, [&](auto& list) {
        // An index out of range is ignored. After an erase the later sets move down by one, so
        // indexes a caller has kept for them are stale.
        if (index >= 0 && static_cast<size_t>(index) < list.size())
            list.erase(list.begin() + index);
    });
}

std::vector<std::shared_ptr<LayoutSet_Base>> LayoutManager::slabPanelSetList() const { return asBaseList(slabPanelSets); }
std::vector<std::shared_ptr<LayoutSet_Base>> LayoutManager::beamSetList() const { return asBaseList(beamSets); }
std::vector<std::shared_ptr<LayoutSet_Base>> LayoutManager::columnSetList() const { return asBaseList(columnSets); }
std::vector<std::shared_ptr<LayoutSet_Base>> LayoutManager::wallSetList() const { return asBaseList(wallSets); }
std::vector<std::shared_ptr<LayoutSet_Base>> LayoutManager::stairSetList() const { return asBaseList(stairSets); }

std::vector<std::shared_ptr<LayoutSet_Base>> LayoutManager::setList(int kind) const
{
    std::vector<std::shared_ptr<LayoutSet_Base>> result;
    withKindList(*this, kind, [&](const auto& list) { result = asBaseList(list); });
    return result;
}

// --- numbering ---------------------------------------------------------------------------------

void LayoutManager::setTableTextHeight(float height)
{
    // The slab panel sets hold the height as a ratio to the default, so a height twice the default
    // gives them a factor of 2. Sets of the other kinds are not touched.
    tableTextHeight = height;
    for (const auto& set : slabPanelSets)
        set->tableTextFactor = height / kDefaultTableTextHeight;
}

int32_t LayoutManager::numberOffsetOfLayer(int32_t layer) const
{
    // A negative layer is rejected before the cast to size_t, which would turn it into a huge
    // index. Layers without a row start at 1.
    return layer >= 0 && size_t(layer) < floorFirstNumbers.size() ? floorFirstNumbers[size_t(layer)] : 1;
}

std::string LayoutManager::numberPrefixOfLayer(int32_t layer) const
{
    // Falls back to an empty string, not to the common numberPrefix that numberFor uses.
    return layer >= 0 && size_t(layer) < floorPrefixes.size() ? floorPrefixes[size_t(layer)] : std::string();
}

void LayoutManager::ensureRows(int32_t n)
{
    // Only ever adds rows to floorFirstNumbers, whose length stands for all four lists. Code that
    // changes one list therefore has to keep the others at the same length.
    if (n <= 0 || floorFirstNumbers.size() >= static_cast<size_t>(n))
        return;
    const size_t rows = static_cast<size_t>(n);
    floorFirstNumbers.resize(rows, 1);
    floorFirstCatalogueNumbers.resize(rows, 1);
    floorPrefixes.resize(rows, "B-10-");
    floorRowCounts.resize(rows, 21);
}

std::string LayoutManager::drawingNumber(size_t row, int32_t k) const { return numberFor(*this, row, k); }
int32_t LayoutManager::catalogueSerial(size_t row, int32_t k) const { return serialFor(*this, row, k); }
std::string LayoutExportCopy::drawingNumber(size_t row, int32_t k) const { return numberFor(layouts, row, k); }
int32_t LayoutExportCopy::catalogueSerial(size_t row, int32_t k) const { return serialFor(layouts, row, k); }

void LayoutManager::reset()
{
    clearLayouts(*this);
}

// --- block and files ---------------------------------------------------------------------------

void LayoutManager::save(ArchiveWriter& writer) const
{
    // The items below are written without conditions, while readBlock expects them by version, so
    // kArchiveVersion has to be at least 505 for a saved block to be read back in full.
    writer.writeInt(kArchiveVersion);
    writer.writeInt(firstDrawingNumber);
    writer.writeInt(spareNumber);
    if (contents) {
        writer.writeInt(1);
        contents->save(writer);
    } else {
        writer.writeInt(0);
    }
    writeSets(writer, slabPanelSets);
    // Written a second time on purpose of the format: readBlock uses the head values only with a
    // contents layout, and from version 159 on replaces them with these.
    writer.writeInt(firstDrawingNumber);
    writer.writeInt(spareNumber);
    writer.writeInt(firstCatalogueNumber);
    writer.writeString(numberPrefix);
    writer.writeInt(contentsRowCount);
    writeIntList(writer, floorFirstNumbers);
    writeIntList(writer, floorFirstCatalogueNumbers);
    writer.writeInt(static_cast<int64_t>(floorPrefixes.size()));
    for (const auto& prefix : floorPrefixes)
        writer.writeString(prefix);
    writeIntList(writer, floorRowCounts);
    writer.writeBool(numberPerFloor);
    writer.writeFloat(tableTextHeight);
    writeSets(writer, beamSets);
    writeSets(writer, columnSets);
    writeSets(writer, wallSets);
    writeSets(writer, stairSets);
}

void LayoutManager::load(Loader& loader, bool takeContents, bool takeSets, bool doReset)
{
    // The read works on a copy: the lists share the sets (a read only appends new ones), the
    // contents layout, which a read fills in place, is copied.
    LayoutManagerState scratch = *this;
    const std::shared_ptr<LayoutSet_Contents> originalContents = contents;
    // Clearing affects the scratch pointers only, so the contents object in use is not altered. If
    // the block then brings no contents, or takeContents is false, the manager ends up without
    // one.
    if (doReset)
        clearLayouts(scratch);
    else if (originalContents)
        scratch.contents = std::make_shared<LayoutSet_Contents>(*originalContents);
    const std::shared_ptr<LayoutSet_Contents> contentsCopy = scratch.contents;

    SheetSwitchSet switches = SheetSwitchSet::current();
    BlockReadResult result;
    {
        ScopedSheetSwitchTarget redirect(switches);
        // A raise here leaves the function before the takeover, makeCurrent and the duplicate
        // message below, and scratch is dropped with the new sets it gathered.
        result = readBlock(loader, scratch, takeContents, takeSets);
    }
    padRows(scratch);

    // Complete: take it over. A contents layout that was read in place keeps its identity.
    if (originalContents && contentsCopy && scratch.contents == contentsCopy) {
        *originalContents = *contentsCopy;
        // The values were copied into the original object, and the state points to it again, so
        // holders of the old pointer go on seeing the layout in use.
        scratch.contents = originalContents;
    }
    static_cast<LayoutManagerState&>(*this) = std::move(scratch);
    switches.makeCurrent();
    // Has to follow the takeover, because it walks the manager's slab panel sets and must reach
    // those just read.
    if (result.tableTextHeight)
        setTableTextHeight(*result.tableTextHeight);
    if (!result.duplicates.empty())
        consolePrint(duplicateLine(result.duplicates), kConsoleHint, kConsoleBlack);
}

bool LayoutManager::saveFile(const std::string& path) const
{
    ArchiveWriter writer;  // begins with int 0
    save(writer);
    const os::FileReplacer::Status status = os::FileReplacer::replace(path, {writer.view()});
    if (status == os::FileReplacer::Status::Ok)
        return true;
    consolePrint("布局设置文件保存失败：" + escapeConsoleMarkup(path), kConsoleError, kConsoleBlack);
    return false;
}

bool LayoutManager::loadFile(const std::string& path, bool takeContents, bool takeSets)
{
    std::string bytes;
    // An unreadable file gives false with no console message; only bad data is reported below.
    if (os::readRegularFile(path, bytes) != os::ReadFileStatus::Ok)
        return false;
    try {
        Loader loader(std::move(bytes));  // takes the leading int as the format flag
        // Merges into the present layouts, since doReset is false: held sets stay and win over
        // stored ones of the same name. Only LoaderError is turned into false; other exceptions
        // pass to the caller.
        load(loader, takeContents, takeSets, false);
    } catch (const LoaderError&) {
        consolePrint("存在数据错误，中断导入布局设置...", kConsoleError, kConsoleBlack);
        return false;
    }
    return true;
}

// --- undo and exports --------------------------------------------------------------------------

namespace {

template <class T, class Get, class Set>
void recordManagerValue(UndoBase*& group, Get get, Set put)
{
    auto* record = ModifyUndo2<T>::create(get, put, T(), nullptr, group == nullptr);
    UndoBase::group(group, record);
}

template <class Set>
void recordKindList(LayoutManager* manager, UndoBase*& group, std::vector<std::shared_ptr<Set>> LayoutManagerState::*list)
{
    using List = std::vector<std::shared_ptr<Set>>;
    // The getter copies a vector of shared pointers, so what it captures is which sets the list
    // holds and in what order, not the values inside a set. Both lambdas keep a raw manager
    // pointer and must not run after the manager is gone.
    recordManagerValue<List>(
        group, [manager, list] { return manager->*list; }, [manager, list](const List& v) { manager->*list = v; });
}

}  // namespace

void LayoutManager::recordListUndo(UndoBase*& group, int code)
{
    LayoutManager* self = this;
    // These codes are not the kind numbers: slab panels are kind 0 but code 2, and kinds 1 to 4
    // are codes 4 to 7. Code 1 and unknown codes record nothing.
    switch (code) {
    case 0:
        recordManagerValue<std::shared_ptr<LayoutSet_Contents>>(
            group, [self] { return self->contents; },
            [self](const std::shared_ptr<LayoutSet_Contents>& v) { self->contents = v; });
        break;
    case 2:
        recordKindList(self, group, &LayoutManagerState::slabPanelSets);
        break;
    case 3:
        recordManagerValue<int32_t>(
            group, [self] { return self->firstDrawingNumber; }, [self](const int32_t& v) { self->firstDrawingNumber = v; });
        break;
    case 4:
        recordKindList(self, group, &LayoutManagerState::beamSets);
        break;
    case 5:
        recordKindList(self, group, &LayoutManagerState::columnSets);
        break;
    case 6:
        recordKindList(self, group, &LayoutManagerState::wallSets);
        break;
    case 7:
        recordKindList(self, group, &LayoutManagerState::stairSets);
        break;
    default:
        break;
    }
}

LayoutExportCopy LayoutManager::exportCopy() const
{
    LayoutExportCopy copy;
    // Copies plain values but only the pointers to layouts, so the contents and the five lists are
    // replaced with copies below. A further shared pointer added to the state would need the same,
    // or the export would share it with the manager.
    copy.layouts = static_cast<const LayoutManagerState&>(*this);
    if (contents)
        copy.layouts.contents = std::make_shared<LayoutSet_Contents>(*contents);
    copy.layouts.slabPanelSets = cloneList(slabPanelSets);
    copy.layouts.beamSets = cloneList(beamSets);
    copy.layouts.columnSets = cloneList(columnSets);
    copy.layouts.wallSets = cloneList(wallSets);
    copy.layouts.stairSets = cloneList(stairSets);
    copy.switches = SheetSwitchSet::current();
    return copy;
}

}  // namespace zel
