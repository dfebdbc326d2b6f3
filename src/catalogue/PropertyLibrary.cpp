/*
 * Keeps one ordered list of named, shared records per property kind, loads and saves it, and
 * defines how names are numbered and sorted. Beside the list runs a map from name to list
 * position, so code that removes, replaces or renames records has to rebuild the map under the
 * same exclusive lock. Methods ending in Locked expect the caller to hold the mutex, while the
 * public lookups take it themselves. Edits and renames put a changed clone into the old record's
 * slot, so pointers handed out earlier keep the old values. Questions about the model go to an
 * installed users object, outside the lock.
 */
#include "catalogue/PropertyLibrary.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "catalogue/Beam2D_Data.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/GroutSleeveProperty.h"
#include "catalogue/PropertyLibraryUsers.h"
#include "catalogue/RingRebarProperty.h"
#include "catalogue/WalkingRebarProperty.h"
#include "catalogue/WallBuildInProperty.h"
#include "catalogue/WaterStopProperty2.h"
#include "catalogue/propertyBase.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/LogBase.h"

namespace zel {

namespace {

// The shortest record is a name and one more field, each at least one byte.
constexpr size_t kMinRecordBytes = 2;

// The buffer holds the longest value, a minus sign and nineteen digits, so the conversion can't
// run out of room.
std::string decimal(int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Compares bytes directly, so the locale plays no part and bytes of non-ASCII text never count as
// digits.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Only A to Z change; the bytes of other characters pass through, so they match only exactly.
std::string lowered(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::mutex g_usersMutex;
std::shared_ptr<PropertyLibraryUsers> g_users;

}  // namespace

// The returned pointer keeps the object alive for the caller even if another one is installed
// meanwhile.
std::shared_ptr<PropertyLibraryUsers> propertyLibraryUsers()
{
    std::lock_guard lock(g_usersMutex);
    return g_users;
}

void setPropertyLibraryUsers(std::shared_ptr<PropertyLibraryUsers> users)
{
    std::lock_guard lock(g_usersMutex);
    g_users = std::move(users);
}

PropertyLibrary::PropertyLibrary(int kind) : kind_(kind) {}

// Gives null for a kind without a record class; the loaders turn that into an error, getOrCreate
// passes it on.
std::shared_ptr<propertyBase> PropertyLibrary::createRecord(const std::string& name) const
{
    switch (kind_) {
    case kPropertyWallBuildIn: return std::make_shared<WallBuildInProperty>(name);
    case kPropertyGroutSleeve: return std::make_shared<GroutSleeveProperty>(name);
    case kPropertyCableBox: return std::make_shared<CableBoxProperty2>(name);
    case kPropertyWaterStop: return std::make_shared<WaterStopProperty2>(name);
    case kPropertyWalkingRebar:
    case kPropertySteelPipeWalking: return std::make_shared<WalkingRebarProperty>(name);
    case kPropertyRingRebar: return std::make_shared<RingRebarProperty>(name);
    case kPropertyColumnSection: return std::make_shared<Column2D_Data>(name);
    case kPropertyBeamSection: return std::make_shared<Beam2D_Data>(name);
    case kPropertyBeamBuildIn: return std::make_shared<BeamBuildInProperty>(name);
    default: return nullptr;
    }
}

// The old content goes first, so if the input breaks off midway the library holds the records read
// until then.
void PropertyLibrary::load(Loader& loader)
{
    clear();

    int32_t version = 0;
    int32_t count = 0;
    loader.readIntOrThrow(version);
    loader.readCountOrThrow(count, kMinRecordBytes);

    std::vector<std::string> skipped;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        loader.readStringOrThrow(name);
        const bool duplicate = indexOf(name) >= 0;
        // The body is read into a detached record first, so that a record cut short by a damaged
        // file never enters the library half-read.
        std::shared_ptr<propertyBase> record = createRecord(name);
        // Without a record class nothing knows how long the body is, so reading can't go on.
        if (!record)
            throw LoaderError();
        // A duplicate's body is read too, because the next record's name begins only where this
        // body ends.
        record->load(loader, version);
        if (duplicate) {
            skipped.push_back(name);
            continue;
        }
        // Locked for the append alone, so other threads can use the library between two records
        // and may see it partly loaded.
        std::unique_lock lock(mutex_);
        appendLocked(std::move(record));
    }

    if (!skipped.empty()) {
        std::string text = "存在重复设置，已经忽略了 ";
        for (size_t i = 0; i < skipped.size(); ++i) {
            if (i > 0)
                text += "、";
            text += "\"" + skipped[i] + "\"";
        }
        text += "共 " + decimal(static_cast<int64_t>(skipped.size())) + " 个设置";
        consolePrint(text, kConsoleHint, kConsoleBlack);
    }
}

// Keeps the present records and renames an incoming one whose name is taken: with "A" in the
// library, an incoming "A" enters as "A_2" and the pair "A", "A_2" is returned.
RenamedPairs PropertyLibrary::loadMerging(Loader& loader)
{
    int32_t version = 0;
    int32_t count = 0;
    loader.readIntOrThrow(version);
    loader.readCountOrThrow(count, kMinRecordBytes);

    RenamedPairs pairs;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        loader.readStringOrThrow(name);
        std::string finalName = name;
        {
            std::shared_lock lock(mutex_);
            // Records appended earlier in this run count as well, so a name repeated within the
            // input is renamed too.
            if (indexOfLocked(name) >= 0)
                finalName = makeUniqueNameLocked(name);
        }
        // Created under its final name, so that kinds that derive a type name from it get the
        // new one.
        std::shared_ptr<propertyBase> record = createRecord(finalName);
        if (!record)
            throw LoaderError();
        record->load(loader, version);
        if (finalName != name)
            pairs.emplace_back(name, finalName);
        std::unique_lock lock(mutex_);
        appendLocked(std::move(record));
    }

    if (!pairs.empty()) {
        std::string text = "存在重复设置，已经自动命名 ";
        for (size_t i = 0; i < pairs.size(); ++i) {
            if (i > 0)
                text += "、";
            text += "\"" + pairs[i].first + "\"->\"" + pairs[i].second + "\"";
        }
        text += "共 " + decimal(static_cast<int64_t>(pairs.size())) + " 个设置";
        consolePrint(text, kConsoleHint, kConsoleBlack);
    }
    return pairs;
}

void PropertyLibrary::loadMerging(Loader& loader, std::vector<std::string>& renamed)
{
    for (auto& pair : loadMerging(loader))
        renamed.push_back(std::move(pair.second));
}

// Writing from a snapshot leaves the library open to other threads, and the count agrees with the
// records that follow.
void PropertyLibrary::save(ArchiveWriter& writer) const
{
    const RecordList list = snapshot();
    writer.writeInt(kArchiveVersion);
    writer.writeInt(static_cast<int64_t>(list.size()));
    for (const auto& record : list)
        record->save(writer);
}

void PropertyLibrary::clear()
{
    std::unique_lock lock(mutex_);
    records_.clear();
    positions_.clear();
}

// A name already present costs only the shared lock; the exclusive one is taken just when the
// first search fails.
std::shared_ptr<propertyBase> PropertyLibrary::getOrCreate(const std::string& name)
{
    {
        std::shared_lock lock(mutex_);
        const int index = indexOfLocked(name);
        if (index >= 0)
            return records_[static_cast<size_t>(index)];
    }
    std::unique_lock lock(mutex_);
    // Searched again under the exclusive lock: another thread may have appended it meanwhile.
    const int index = indexOfLocked(name);
    if (index >= 0)
        return records_[static_cast<size_t>(index)];
    std::shared_ptr<propertyBase> record = createRecord(name);
    if (record)
        appendLocked(record);
    return record;
}

std::shared_ptr<propertyBase> PropertyLibrary::find(const std::string& name) const
{
    std::shared_lock lock(mutex_);
    const int index = indexOfLocked(name);
    return index >= 0 ? records_[static_cast<size_t>(index)] : nullptr;
}

int PropertyLibrary::indexOf(const std::string& name) const
{
    std::shared_lock lock(mutex_);
    return indexOfLocked(name);
}

// Reads the names off the records instead of the map; both give the first record of a name as long
// as the map is current.
int PropertyLibrary::indexOfByScan(const std::string& name) const
{
    std::shared_lock lock(mutex_);
    return indexOfByScanLocked(name);
}

int PropertyLibrary::indexOfLocked(const std::string& name) const
{
    const auto it = positions_.find(name);
    return it == positions_.end() ? -1 : static_cast<int>(it->second);
}

// Needs the exclusive lock, since it changes both the list and the map.
void PropertyLibrary::appendLocked(std::shared_ptr<propertyBase> record)
{
    // A name already present keeps pointing at its first record.
    positions_.try_emplace(record->name, records_.size());
    // Moved last: the map entry needs the record's name and the list size before it grows. With
    // three records stored, the new one is mapped to position 3.
    records_.push_back(std::move(record));
}

// Runs front to back, and try_emplace ignores a name already entered, so the first of several
// equal names wins, as in appendLocked.
void PropertyLibrary::reindexLocked()
{
    positions_.clear();
    positions_.reserve(records_.size());
    for (size_t i = 0; i < records_.size(); ++i)
        positions_.try_emplace(records_[i]->name, i);
}

int PropertyLibrary::indexOfByScanLocked(const std::string& name) const
{
    for (size_t i = 0; i < records_.size(); ++i) {
        if (records_[i]->name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Copies the pointers, not the records: the list is the caller's own, the records are shared with
// the library.
RecordList PropertyLibrary::snapshot() const
{
    std::shared_lock lock(mutex_);
    return records_;
}

size_t PropertyLibrary::size() const
{
    std::shared_lock lock(mutex_);
    return records_.size();
}

// The caller must go on with the returned record: when the name was taken it is the stored one,
// and the argument is not added. The argument must not be null, as its name is read at once.
std::shared_ptr<propertyBase> PropertyLibrary::insertIfAbsent(std::shared_ptr<propertyBase> record)
{
    std::unique_lock lock(mutex_);
    const int index = indexOfLocked(record->name);
    if (index >= 0)
        return records_[static_cast<size_t>(index)];
    appendLocked(record);
    return record;
}

void PropertyLibrary::replaceRecords(RecordList records)
{
    std::unique_lock lock(mutex_);
    // After the swap the parameter holds the old records and outlives the lock, so they are
    // released once the mutex is free.
    records_.swap(records);
    reindexLocked();
}

// The name is not reserved: another thread can take it as soon as the lock is gone.
std::string PropertyLibrary::makeUniqueName(const std::string& wanted) const
{
    std::shared_lock lock(mutex_);
    return makeUniqueNameLocked(wanted);
}

std::string PropertyLibrary::makeUniqueNameLocked(const std::string& wanted) const
{
    const std::string stem = nameStem(wanted);
    // Counting starts at 2 when some record shares the stem, otherwise at 1. With "A" and "A_2"
    // stored, "A_7" has the stem "A", finds "A_2" taken and becomes "A_3"; with no such stem, "B"
    // becomes "B_1".
    int64_t number = 1;
    for (const auto& record : records_) {
        if (nameStem(record->name) == stem) {
            number = 2;
            break;
        }
    }
    std::string candidate = stem + "_" + decimal(number);
    while (indexOfLocked(candidate) >= 0)
        candidate = stem + "_" + decimal(++number);
    return candidate;
}

std::vector<std::string> PropertyLibrary::findNamesContaining(const std::string& text) const
{
    std::vector<std::string> names;
    for (const auto& record : findRecordsContaining(text))
        names.push_back(record->name);
    return names;
}

// Ignores ASCII case and keeps library order; an empty text is found in every name.
RecordList PropertyLibrary::findRecordsContaining(const std::string& text) const
{
    const std::string needle = lowered(text);
    RecordList found;
    std::shared_lock lock(mutex_);
    for (const auto& record : records_)
        if (lowered(record->name).find(needle) != std::string::npos)
            found.push_back(record);
    return found;
}

// The callback works on a clone with no lock held, so it may look records up itself.
bool PropertyLibrary::editRecord(const std::string& name, const std::function<void(propertyBase&)>& edit)
{
    const std::shared_ptr<propertyBase> original = find(name);
    if (!original)
        return false;
    std::shared_ptr<propertyBase> copy = original->clone();
    edit(*copy);
    std::unique_lock lock(mutex_);
    for (auto& slot : records_) {
        // Compares addresses, not names: if another thread replaced or removed the record during
        // the edit, nothing matches, the copy is dropped and the result is false.
        if (slot == original) {
            // The edit may have given the copy another name.
            const bool renamed = copy->name != original->name;
            slot = std::move(copy);
            if (renamed)
                reindexLocked();
            return true;
        }
    }
    return false;
}

bool PropertyLibrary::isNameInUse(const std::string& name) const
{
    // A wall built-in type of a cable box bears the cable box's name: that link counts as a use.
    if (kind_ == kPropertyCableBox && getPropertyLibrary(kPropertyWallBuildIn).indexOf(name) >= 0)
        return true;
    // With no users object installed, only the link above can count as a use.
    const auto users = propertyLibraryUsers();
    return users && users->isNameInUse(kind_, name);
}

int PropertyLibrary::purgeUnused()
{
    return purgeUnused([](const propertyBase&) { return true; });
}

int PropertyLibrary::purgeUnused(const std::function<bool(const propertyBase&)>& only)
{
    // The use test walks the model and may look libraries up, so it runs on a snapshot without
    // the lock; only the records found unused are removed afterwards (one added meanwhile stays).
    const RecordList before = snapshot();
    // Plain addresses are enough because `before` keeps these records alive, so no new record can
    // appear at one of them. A record edited during the walk is a different object and stays.
    std::vector<const propertyBase*> unused;
    for (const auto& record : before)
        if (only(*record) && !isNameInUse(record->name))
            unused.push_back(record.get());
    if (unused.empty())
        return 0;

    std::unique_lock lock(mutex_);
    const size_t oldCount = records_.size();
    std::erase_if(records_, [&](const std::shared_ptr<propertyBase>& record) {
        return std::find(unused.begin(), unused.end(), record.get()) != unused.end();
    });
    if (records_.size() != oldCount)
        reindexLocked();
    return static_cast<int>(oldCount - records_.size());
}

bool PropertyLibrary::rename(const std::string& oldName, const std::string& newName)
{
    if (oldName == newName)
        return false;
    const std::shared_ptr<propertyBase> original = find(oldName);
    if (!original)
        return false;
    if (kind_ == kPropertyWallBuildIn) {
        // Only a cable-box type may share its name with a cable-box record.
        const auto* wallType = dynamic_cast<const WallBuildInProperty*>(original.get());
        // The other library is asked before this one's lock is taken, so the two locks are never
        // held together here.
        if (wallType && wallType->type != 0 && getPropertyLibrary(kPropertyCableBox).indexOf(newName) >= 0)
            return false;
    }

    // The renamed copy replaces the record, so readers holding the old one see a whole record.
    std::shared_ptr<propertyBase> renamed = original->clone();
    renamed->name = newName;
    {
        std::unique_lock lock(mutex_);
        // Tested under the same lock as the replacement, so no other thread can take the new name
        // in between.
        if (indexOfLocked(newName) >= 0)
            return false;
        auto slot = std::find(records_.begin(), records_.end(), original);
        if (slot == records_.end())
            return false;
        *slot = std::move(renamed);
        // The position is unchanged, but the map still has the old name as its key.
        reindexLocked();
    }
    // Runs after the lock is released, so the users object can look libraries up and finds the new
    // name in force.
    renameReferences(oldName, newName);
    return true;
}

void PropertyLibrary::renameReferences(const std::string& oldName, const std::string& newName) const
{
    if (const auto users = propertyLibraryUsers())
        users->renameReferences(kind_, oldName, newName);
}

void PropertyLibrary::refreshUsers(const std::string& name) const
{
    if (const auto users = propertyLibraryUsers())
        users->refreshUsers(kind_, name);
}

// The reference stays valid until static objects are destroyed, so callers may hold on to it.
PropertyLibrary& getPropertyLibrary(int kind)
{
    if (kind < 0 || kind >= kPropertyKindCount)
        throw std::out_of_range("property kind");
    // Built once, thread-safely, on first use; the libraries never move.
    static const std::array<std::unique_ptr<PropertyLibrary>, kPropertyKindCount> registry = [] {
        std::array<std::unique_ptr<PropertyLibrary>, kPropertyKindCount> libraries;
        for (int k = 0; k < kPropertyKindCount; ++k)
            libraries[static_cast<size_t>(k)] = std::make_unique<PropertyLibrary>(k);
        return libraries;
    }();
    return *registry[static_cast<size_t>(kind)];
}

// Each kind is copied under its own lock, one after the other, so the state shows a single moment
// only if nobody changes the libraries meanwhile.
PropertyLibraryState saveLibraryState()
{
    PropertyLibraryState state;
    state.kinds.resize(kPropertyKindCount);
    for (int kind = 0; kind < kPropertyKindCount; ++kind) {
        for (const auto& record : getPropertyLibrary(kind).snapshot())
            state.kinds[static_cast<size_t>(kind)].push_back(record->clone());
    }
    return state;
}

// Clones again, so the same state can be restored more than once. Kinds the state doesn't cover
// keep their records.
void restoreLibraryState(const PropertyLibraryState& state)
{
    for (int kind = 0; kind < kPropertyKindCount && static_cast<size_t>(kind) < state.kinds.size(); ++kind) {
        RecordList copies;
        for (const auto& record : state.kinds[static_cast<size_t>(kind)])
            copies.push_back(record->clone());
        getPropertyLibrary(kind).replaceRecords(std::move(copies));
    }
}

// --- name orders -------------------------------------------------------------------------------

NaturalSortKey parseNaturalSortKey(const std::string& name)
{
    // "KZ010_2" gives the head "KZ", the numbers "10" and "2", and the core "KZ", which is the
    // name without digits and underscores at its ends. A name without digits is all head, with the
    // other parts empty.
    NaturalSortKey key;
    size_t i = 0;
    while (i < name.size() && !isDigit(name[i]))
        ++i;
    key.head = name.substr(0, i);
    if (i == name.size())
        return key;
    while (i < name.size()) {
        if (!isDigit(name[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < name.size() && isDigit(name[end]))
            ++end;
        size_t first = i;
        // Stops before the last digit, so "007" becomes "7" and "000" becomes "0", not an empty
        // run.
        while (first + 1 < end && name[first] == '0')
            ++first;
        key.numbers.push_back(name.substr(first, end - first));
        i = end;
    }
    auto trimmed = [](char c) { return isDigit(c) || c == '_'; };
    size_t from = 0;
    while (from < name.size() && trimmed(name[from]))
        ++from;
    size_t to = name.size();
    while (to > from && trimmed(name[to - 1]))
        --to;
    key.core = name.substr(from, to - from);
    return key;
}

// Needs runs without leading zeros, as the parser yields them. The longer run is then the larger
// number, so "9" comes before "10", and runs too long for an integer still compare correctly.
int compareDigitRuns(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Names that differ only in leading zeros, such as "A01" and "A1", are equivalent here: neither is
// less.
bool naturalNameLess(const std::string& a, const std::string& b)
{
    const NaturalSortKey ka = parseNaturalSortKey(a);
    const NaturalSortKey kb = parseNaturalSortKey(b);
    if (ka.head != kb.head)
        return ka.head < kb.head;
    const size_t m = std::min(ka.numbers.size(), kb.numbers.size());
    for (size_t i = 0; i < m; ++i) {
        const int c = compareDigitRuns(ka.numbers[i], kb.numbers[i]);
        if (c != 0)
            return c < 0;
    }
    if (ka.numbers.size() != kb.numbers.size())
        return ka.numbers.size() < kb.numbers.size();
    return ka.core < kb.core;
}

// Compares the core right after the first number, unlike naturalNameLess. "A1_2" has the core "A"
// and so precedes "A1B", whereas the other order puts "A1B" first for having fewer numbers. The
// full name breaks remaining ties, so only equal names are equivalent.
bool naturalRecordLess(const std::shared_ptr<propertyBase>& a, const std::shared_ptr<propertyBase>& b)
{
    const NaturalSortKey ka = parseNaturalSortKey(a->name);
    const NaturalSortKey kb = parseNaturalSortKey(b->name);
    if (ka.head != kb.head)
        return ka.head < kb.head;
    const size_t m = std::min(ka.numbers.size(), kb.numbers.size());
    if (m > 0) {
        const int c = compareDigitRuns(ka.numbers[0], kb.numbers[0]);
        if (c != 0)
            return c < 0;
    }
    if (ka.core != kb.core)
        return ka.core < kb.core;
    for (size_t i = 1; i < m; ++i) {
        const int c = compareDigitRuns(ka.numbers[i], kb.numbers[i]);
        if (c != 0)
            return c < 0;
    }
    return a->name < b->name;
}

// Works from the last run of digits: "KZ12" splits into "KZ" and 12, "KZ_12b" into "KZ", 12 and
// "b". Without digits, the prefix is the text before the last underscore, or the whole name.
NameNumber splitNameNumber(const std::string& name)
{
    NameNumber out;
    size_t d = name.size();
    while (d > 0 && !isDigit(name[d - 1]))
        --d;
    if (d == 0) {
        const size_t underscore = name.rfind('_');
        out.prefix = underscore == std::string::npos ? name : name.substr(0, underscore);
        return out;
    }
    const size_t lastDigit = d - 1;
    size_t runStart = lastDigit;
    while (runStart > 0 && isDigit(name[runStart - 1]))
        --runStart;
    // The leading run of digits, read as a decimal number that saturates instead of overflowing.
    auto readNumber = [&](size_t from) {
        int64_t value = 0;
        for (size_t i = from; i < name.size() && isDigit(name[i]); ++i) {
            const int digit = name[i] - '0';
            // Tests before multiplying: at 922337203685477580 a further 7 still fits and gives
            // exactly the maximum, while an 8 returns the maximum early.
            if (value > (std::numeric_limits<int64_t>::max() - digit) / 10)
                return std::numeric_limits<int64_t>::max();
            value = value * 10 + digit;
        }
        return value;
    };
    // A run at the very start leaves no prefix, and stopping here keeps the runStart - 1 below
    // from wrapping round.
    if (runStart == 0) {
        out.number = readNumber(0);
        return out;
    }
    const size_t s = runStart - 1;
    const size_t underscore = name.rfind('_', s);
    out.prefix = underscore == std::string::npos ? name.substr(0, s + 1) : name.substr(0, underscore);
    out.number = readNumber(runStart);
    out.suffix = name.substr(lastDigit + 1);
    return out;
}

// Strips a trailing underscore and number: "A_12" gives "A". Digits without an underscore belong
// to the name, so "GT12" stays whole, as does a name made only of digits.
std::string nameStem(const std::string& name)
{
    size_t i = name.size();
    while (i > 0 && isDigit(name[i - 1]))
        --i;
    if (i == 0)
        return name;
    if (name[i - 1] == '_')
        return name.substr(0, i - 1);
    return name;
}

}  // namespace zel
