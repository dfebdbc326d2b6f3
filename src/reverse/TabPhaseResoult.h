// The drawing-result record that reverse modelling attaches to a model object, and its plate
// information part. This version keeps the fields in their record order and writes and reads
// them; their meaning is filled in by the reverse-modelling code.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zel {

class ArchiveWriter;
class Loader;

struct PlateInfo {
    int32_t kind = 9;
    std::string text1;
    std::vector<int64_t> values{0};
    int32_t count = 1;
    std::string text2;
    std::string text3;
    std::array<float, 8> plain{};  // 32 bytes of plain values
    std::string text4;

    void save(ArchiveWriter& writer) const;
    // Raises LoaderError when short; counts are bounded by the bytes left.
    void load(Loader& loader, int32_t version);
};

struct TabPhaseResoult {
    int32_t value = 0;
    std::shared_ptr<PlateInfo> plateInfo;
    std::array<std::vector<std::string>, 6> lists;
    std::vector<std::string> extraList;
    std::map<std::string, std::string> extraMap;

    void save(ArchiveWriter& writer) const;
    void load(Loader& loader, int32_t version);
};

std::shared_ptr<PlateInfo> makePlateInfo();
// A new record with a new plate information part.
std::shared_ptr<TabPhaseResoult> makeAttachedDataRecord();

}  // namespace zel
