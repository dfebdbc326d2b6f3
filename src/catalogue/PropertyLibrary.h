// The settings libraries: one ordered list of named records per record kind, saved in the model
// archive as "version, count, records".
//
// Threads: lookups run on the application thread and inside drawing and export tasks on workers,
// while the application thread adds, edits, renames and purges. The list is guarded by a shared
// mutex, and a record in the list is never changed in place by the library: edits and renames
// work on a copy that replaces the record, so a reader holding a record (from a lookup or a
// snapshot) reads a stable object. No library operation holds its lock while it calls code that
// may look a library up (the model walks of the users, the edit callbacks). Names are looked up
// through an index of the list, so a record's name is changed only through rename or editRecord,
// never on a record held from a lookup.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zel {

class ArchiveWriter;
class Loader;
class propertyBase;

enum PropertyKind : int {
    kPropertyWallBuildIn = 0,
    kPropertyGroutSleeve = 1,
    kPropertyCableBox = 2,
    kPropertyWaterStop = 3,
    kPropertyWalkingRebar = 4,
    kPropertyRingRebar = 5,
    kPropertyColumnSection = 6,
    kPropertyBeamSection = 7,
    kPropertyBeamBuildIn = 8,
    kPropertySteelPipeWalking = 9,
};

inline constexpr int kPropertyKindCount = 10;

using RecordList = std::vector<std::shared_ptr<propertyBase>>;
using RenamedPairs = std::vector<std::pair<std::string, std::string>>;

class PropertyLibrary {
public:
    explicit PropertyLibrary(int kind);

    PropertyLibrary(const PropertyLibrary&) = delete;
    PropertyLibrary& operator=(const PropertyLibrary&) = delete;

    int kind() const { return kind_; }

    // Empties the library, then reads version, count and the records (name, then the body by
    // the kind's load with that version). A name already read goes into a detached record that
    // is dropped; the console then lists the skipped names. Raises LoaderError when short; the
    // whole records read before the fault stay.
    void load(Loader& loader);
    // Like load, but keeps the present records; a record whose name is taken is kept under a
    // new unique name (makeUniqueName). Returns the (name in the file, name given) pairs; the
    // console lists each "old"->"new" pair.
    RenamedPairs loadMerging(Loader& loader);
    // The same, appending only the new names to `renamed`.
    void loadMerging(Loader& loader, std::vector<std::string>& renamed);
    // Version 516, count, then each record's save in library order.
    void save(ArchiveWriter& writer) const;
    void clear();

    // The record of that name; when absent one is created with the kind's defaults and appended
    // (search and append under one hold of the lock).
    std::shared_ptr<propertyBase> getOrCreate(const std::string& name);
    // First record of exactly that name (bytes compared, no case folding); empty when none.
    std::shared_ptr<propertyBase> find(const std::string& name) const;
    // Position of the first record of that name, -1 when none.
    int indexOf(const std::string& name) const;
    // The same answer found by comparing every name in library order, without the name index;
    // the reference the index is checked against.
    int indexOfByScan(const std::string& name) const;
    // A copy of the record list, in library order.
    RecordList snapshot() const;
    RecordList records() const { return snapshot(); }
    size_t size() const;
    // Appends a finished record unless one of its name exists; returns the record in the library.
    std::shared_ptr<propertyBase> insertIfAbsent(std::shared_ptr<propertyBase> record);
    // Replaces the whole list (restoring a saved state).
    void replaceRecords(RecordList records);

    // A detached record of the library's kind with that name and the kind's defaults; empty for
    // a kind outside 0-9.
    std::shared_ptr<propertyBase> createRecord(const std::string& name) const;
    // A name no record bears: the wanted name without a trailing "_<digits>", then "_" and the
    // smallest free number from 1 (2 when a record of the same stem exists). ABC gives ABC_1 in
    // an empty library and ABC_2 when ABC is present; the result always ends in "_<number>".
    std::string makeUniqueName(const std::string& wanted) const;

    // Names / records whose name contains the text, ASCII letters folded; library order. The
    // empty text matches every record.
    std::vector<std::string> findNamesContaining(const std::string& text) const;
    RecordList findRecordsContaining(const std::string& text) const;

    // Edits the record of that name: a copy is made, `edit` changes the copy (no lock held), and
    // the copy replaces the record. False when no record has the name, or when the record was
    // replaced or removed meanwhile (the edit is then dropped).
    bool editRecord(const std::string& name, const std::function<void(propertyBase&)>& edit);

    // --- maintenance against the model (users reached through PropertyLibraryUsers) ----------
    // True when a place of this kind in the current building bears the name; for cable boxes
    // also when a wall built-in type (kind 0) has that name.
    bool isNameInUse(const std::string& name) const;
    // Removes the records whose name is not in use; returns how many went.
    int purgeUnused();
    // The same, over the records `only` accepts; the others stay whether used or not.
    int purgeUnused(const std::function<bool(const propertyBase&)>& only);
    // Gives the record a new name and carries it into the model. Refused (false, nothing
    // changed) when the names are equal, the new one is taken, the old one is absent, or, for a
    // wall built-in type that is not a cable box, a cable-box record already has the new name.
    bool rename(const std::string& oldName, const std::string& newName);
    // Carries a new name into the places of the model that held the old one.
    void renameReferences(const std::string& oldName, const std::string& newName) const;
    // Makes the objects that use the record rebuild what they derive from it.
    void refreshUsers(const std::string& name) const;

private:
    int indexOfLocked(const std::string& name) const;
    int indexOfByScanLocked(const std::string& name) const;
    std::string makeUniqueNameLocked(const std::string& wanted) const;
    // Both under the exclusive lock: appending a record, and indexing the list again after the
    // list was changed other than at its end.
    void appendLocked(std::shared_ptr<propertyBase> record);
    void reindexLocked();

    const int kind_;
    mutable std::shared_mutex mutex_;
    RecordList records_;
    // Name -> position of the first record of that name in records_; changed with the list under
    // the same lock, so an entry stays true until the list changes.
    std::unordered_map<std::string, size_t> positions_;
};

// The name without a trailing "_<digits>" (or a trailing "_"): KZ_12 and KZ_ give KZ, KZ12 stays.
// makeUniqueName numbers names from it.
std::string nameStem(const std::string& name);

// The library of a kind (0-9), created on first use; its address never changes. Raises
// std::out_of_range for other kinds.
PropertyLibrary& getPropertyLibrary(int kind);

// The settings-library collection of a kind, as model code names it; the same library.
inline PropertyLibrary& getSettingCollection(int kind) { return getPropertyLibrary(kind); }

// Deep copies of the records of all ten libraries. A project load takes one first and puts it
// back when the file turns out damaged, so the libraries are never left half replaced.
struct PropertyLibraryState {
    std::vector<RecordList> kinds;
};
PropertyLibraryState saveLibraryState();
void restoreLibraryState(const PropertyLibraryState& state);

// --- name orders -------------------------------------------------------------------------------

// Sort key of a name: the text before the first digit, the runs of digits (kept as digit text
// without leading zeros, so that runs of any length compare by value without overflow), and the
// name without leading and trailing digits and underscores.
struct NaturalSortKey {
    std::string head;
    std::vector<std::string> numbers;
    std::string core;
};

NaturalSortKey parseNaturalSortKey(const std::string& name);
// -1, 0, 1 comparing two digit runs (no leading zeros) by value.
int compareDigitRuns(const std::string& a, const std::string& b);
// Name order of lists: head, then all numbers, then core.
bool naturalNameLess(const std::string& a, const std::string& b);
// Record order: head, first number, core, the other numbers, then the full names.
bool naturalRecordLess(const std::shared_ptr<propertyBase>& a, const std::shared_ptr<propertyBase>& b);

// Prefix, number and suffix around the last run of digits: KL12a gives (KL, 12, a), KL_3 gives
// (KL, 3, ""), A_B12 gives (A, 12, ""), KL gives (KL, 0, ""), 12AB gives ("", 12, ""). A number
// too large for 64 bits gives INT64_MAX.
struct NameNumber {
    std::string prefix;
    int64_t number = 0;
    std::string suffix;
};
NameNumber splitNameNumber(const std::string& name);

}  // namespace zel
