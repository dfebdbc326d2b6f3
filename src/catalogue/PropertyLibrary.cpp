#include "catalogue/PropertyLibrary.h"

#include <array>
#include <charconv>
#include <stdexcept>

#include "catalogue/Beam2D_Data.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/GroutSleeveProperty.h"
#include "catalogue/RingRebarProperty.h"
#include "catalogue/WalkingRebarProperty.h"
#include "catalogue/WallBuildInProperty.h"
#include "catalogue/WaterStopProperty2.h"
#include "catalogue/propertyBase.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "ui/LogBase.h"

namespace zel {

namespace {

// The shortest record is a name and one more field, each at least one byte.
constexpr size_t kMinRecordBytes = 2;

std::string decimal(int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The name without a trailing "_<digits>" (or a trailing "_"): KZ_12 and KZ_ give KZ, KZ12 stays.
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

}  // namespace

PropertyLibrary::PropertyLibrary(int kind) : kind_(kind) {}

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
        record->load(loader, version);
        if (duplicate) {
            skipped.push_back(name);
            continue;
        }
        std::lock_guard lock(mutex_);
        records_.push_back(std::move(record));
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

void PropertyLibrary::loadMerging(Loader& loader, std::vector<std::string>& renamed)
{
    int32_t version = 0;
    int32_t count = 0;
    loader.readIntOrThrow(version);
    loader.readCountOrThrow(count, kMinRecordBytes);

    std::vector<std::pair<std::string, std::string>> pairs;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        loader.readStringOrThrow(name);
        std::string finalName = name;
        {
            std::lock_guard lock(mutex_);
            if (indexOfLocked(name) >= 0)
                finalName = makeUniqueNameLocked(name);
        }
        // Created under its final name, so that kinds that derive a type name from it get the
        // new one.
        std::shared_ptr<propertyBase> record = createRecord(finalName);
        record->load(loader, version);
        if (finalName != name) {
            pairs.emplace_back(name, finalName);
            renamed.push_back(finalName);
        }
        std::lock_guard lock(mutex_);
        records_.push_back(std::move(record));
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
}

void PropertyLibrary::save(ArchiveWriter& writer) const
{
    const std::vector<std::shared_ptr<propertyBase>> list = records();
    writer.writeInt(kArchiveVersion);
    writer.writeInt(static_cast<int64_t>(list.size()));
    for (const auto& record : list)
        record->save(writer);
}

void PropertyLibrary::clear()
{
    std::lock_guard lock(mutex_);
    records_.clear();
}

std::shared_ptr<propertyBase> PropertyLibrary::getOrCreate(const std::string& name)
{
    std::lock_guard lock(mutex_);
    const int index = indexOfLocked(name);
    if (index >= 0)
        return records_[static_cast<size_t>(index)];
    std::shared_ptr<propertyBase> record = createRecord(name);
    if (record)
        records_.push_back(record);
    return record;
}

std::shared_ptr<propertyBase> PropertyLibrary::find(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    const int index = indexOfLocked(name);
    return index >= 0 ? records_[static_cast<size_t>(index)] : nullptr;
}

int PropertyLibrary::indexOf(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    return indexOfLocked(name);
}

int PropertyLibrary::indexOfLocked(const std::string& name) const
{
    for (size_t i = 0; i < records_.size(); ++i) {
        if (records_[i]->name == name)
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<std::shared_ptr<propertyBase>> PropertyLibrary::records() const
{
    std::lock_guard lock(mutex_);
    return records_;
}

size_t PropertyLibrary::size() const
{
    std::lock_guard lock(mutex_);
    return records_.size();
}

std::string PropertyLibrary::makeUniqueName(const std::string& wanted) const
{
    std::lock_guard lock(mutex_);
    return makeUniqueNameLocked(wanted);
}

std::string PropertyLibrary::makeUniqueNameLocked(const std::string& wanted) const
{
    const std::string stem = nameStem(wanted);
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

PropertyLibrary& getPropertyLibrary(int kind)
{
    if (kind < 0 || kind >= kPropertyKindCount)
        throw std::out_of_range("property kind");
    static std::mutex registryMutex;
    static std::array<std::unique_ptr<PropertyLibrary>, kPropertyKindCount> registry;
    std::lock_guard lock(registryMutex);
    auto& slot = registry[static_cast<size_t>(kind)];
    if (!slot)
        slot = std::make_unique<PropertyLibrary>(kind);
    return *slot;
}

}  // namespace zel
