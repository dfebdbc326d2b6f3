// The settings libraries: one ordered list of named records per record kind, saved in the model
// archive as "version, count, records".
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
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

class PropertyLibrary {
public:
    explicit PropertyLibrary(int kind);

    int kind() const { return kind_; }

    // Empties the library, then reads version, count and the records (name, then the body by
    // the kind's load with that version). A name already read goes into a detached record that
    // is dropped; the console then lists the skipped names. Raises LoaderError when short; the
    // records read before the fault stay.
    void load(Loader& loader);
    // Like load, but keeps the present records; a record whose name is taken is kept under a
    // new unique name (makeUniqueName). The new names are appended to `renamed`, and the console
    // lists each "old"->"new" pair.
    void loadMerging(Loader& loader, std::vector<std::string>& renamed);
    // Version 516, count, then each record's save in library order.
    void save(ArchiveWriter& writer) const;
    void clear();

    // The record of that name; when absent one is created with the kind's defaults and appended.
    std::shared_ptr<propertyBase> getOrCreate(const std::string& name);
    // First record of exactly that name (bytes compared, no case folding); empty when none.
    std::shared_ptr<propertyBase> find(const std::string& name) const;
    // Position of the first record of that name, -1 when none.
    int indexOf(const std::string& name) const;
    // A copy of the record list, in library order.
    std::vector<std::shared_ptr<propertyBase>> records() const;
    size_t size() const;

    // A detached record of the library's kind with that name and the kind's defaults.
    std::shared_ptr<propertyBase> createRecord(const std::string& name) const;
    // A name no record bears: the wanted name without a trailing "_<digits>", then "_" and the
    // smallest free number from 1 (2 when a record of the same stem exists). ABC gives ABC_1 in
    // an empty library and ABC_2 when ABC is present; the result always ends in "_<number>".
    std::string makeUniqueName(const std::string& wanted) const;

private:
    int indexOfLocked(const std::string& name) const;
    std::string makeUniqueNameLocked(const std::string& wanted) const;

    const int kind_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<propertyBase>> records_;
};

// The library of a kind (0-9), created on first use. Raises std::out_of_range for other kinds.
PropertyLibrary& getPropertyLibrary(int kind);

// The settings-library collection of a kind, as model code names it; the same library.
inline PropertyLibrary& getSettingCollection(int kind) { return getPropertyLibrary(kind); }

}  // namespace zel
