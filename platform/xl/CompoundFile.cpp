#include "xl/CompoundFile.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace xl::detail {

namespace {

constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kSector = 512;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

void put16(std::string& s, std::size_t at, std::uint16_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::uint16_t get16(std::string_view s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}
std::uint32_t get32(std::string_view s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// One 128-byte directory entry.
std::string dirEntry(std::u16string_view name, std::uint8_t type, std::uint32_t child, std::uint32_t start,
                     std::uint32_t size) {
    std::string e(128, '\0');
    if (type != 0) {
        std::size_t n = std::min<std::size_t>(name.size(), 31);
        for (std::size_t i = 0; i < n; ++i) put16(e, 2 * i, name[i]);
        put16(e, 64, static_cast<std::uint16_t>((n + 1) * 2));
        e[66] = static_cast<char>(type);
        e[67] = 1;  // black
    }
    put32(e, 68, kNoStream);
    put32(e, 72, kNoStream);
    put32(e, 76, type == 0 ? kNoStream : child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

}  // namespace

std::string writeCompoundFile(std::u16string_view streamName, std::string_view streamIn) {
    std::string stream(streamIn);
    if (stream.size() < 4096) stream.resize(4096, '\0');
    const std::size_t dataSectors = (stream.size() + kSector - 1) / kSector;
    // FAT sectors cover every sector including themselves and the DIFAT sectors past the 109
    // entries of the header.
    std::size_t fat = 1, difat = 0;
    for (;;) {
        std::size_t total = dataSectors + 1 + fat + difat;
        std::size_t needFat = (total + 127) / 128;
        std::size_t needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fat && needDifat == difat) break;
        fat = needFat;
        difat = needDifat;
    }
    const std::uint32_t dirSector = static_cast<std::uint32_t>(dataSectors);
    const std::uint32_t firstFat = dirSector + 1;
    const std::uint32_t firstDifat = firstFat + static_cast<std::uint32_t>(fat);
    const std::size_t totalSectors = dataSectors + 1 + fat + difat;

    std::string out(kSector * (1 + totalSectors), '\0');
    std::memcpy(out.data(), kSignature, 8);
    put16(out, 24, 0x003E);
    put16(out, 26, 0x0003);
    put16(out, 28, 0xFFFE);
    put16(out, 30, 9);
    put16(out, 32, 6);
    put32(out, 44, static_cast<std::uint32_t>(fat));
    put32(out, 48, dirSector);
    put32(out, 56, 4096);
    put32(out, 60, kEnd);
    put32(out, 64, 0);
    put32(out, 68, difat ? firstDifat : kEnd);
    put32(out, 72, static_cast<std::uint32_t>(difat));
    for (std::size_t i = 0; i < 109; ++i) put32(out, 76 + 4 * i, i < fat ? firstFat + static_cast<std::uint32_t>(i) : kFree);

    auto sectorAt = [&](std::size_t s) { return kSector * (1 + s); };
    std::memcpy(out.data() + sectorAt(0), stream.data(), stream.size());

    std::string dir = dirEntry(u"Root Entry", 5, 1, kEnd, 0) +
                      dirEntry(streamName, 2, kNoStream, 0, static_cast<std::uint32_t>(stream.size())) +
                      dirEntry(u"", 0, 0, 0, 0) + dirEntry(u"", 0, 0, 0, 0);
    std::memcpy(out.data() + sectorAt(dirSector), dir.data(), dir.size());

    std::vector<std::uint32_t> table(fat * 128, kFree);
    for (std::size_t s = 0; s < dataSectors; ++s) table[s] = (s + 1 < dataSectors) ? static_cast<std::uint32_t>(s + 1) : kEnd;
    table[dirSector] = kEnd;
    for (std::size_t i = 0; i < fat; ++i) table[firstFat + i] = kFatSect;
    for (std::size_t i = 0; i < difat; ++i) table[firstDifat + i] = kDifSect;
    for (std::size_t i = 0; i < table.size(); ++i) put32(out, sectorAt(firstFat) + 4 * i, table[i]);

    // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
    for (std::size_t d = 0; d < difat; ++d) {
        std::size_t base = sectorAt(firstDifat + d);
        for (std::size_t i = 0; i < 127; ++i) {
            std::size_t fatIndex = 109 + d * 127 + i;
            put32(out, base + 4 * i, fatIndex < fat ? firstFat + static_cast<std::uint32_t>(fatIndex) : kFree);
        }
        put32(out, base + 508, d + 1 < difat ? firstDifat + static_cast<std::uint32_t>(d + 1) : kEnd);
    }
    return out;
}

bool readCompoundStream(std::string_view file, std::u16string_view streamName, std::string* out, std::string* error) {
    auto fail = [&](const char* why) {
        *error = why;
        return false;
    };
    if (file.size() < 512 || std::memcmp(file.data(), kSignature, 8) != 0) return fail("not a compound file");
    const unsigned shift = get16(file, 30);
    if (shift != 9 && shift != 12) return fail("bad sector size in compound file");
    const std::size_t sectorSize = std::size_t(1) << shift;
    const unsigned miniShift = get16(file, 32);
    if (miniShift != 6) return fail("bad mini sector size in compound file");
    const std::size_t miniSize = 64;
    const std::size_t numSectors = file.size() / sectorSize - 1 + (file.size() % sectorSize ? 1 : 0);
    // Only whole sectors count: a cut-off file is damaged even where the missing bytes were unused.
    auto sectorData = [&](std::uint32_t s) -> std::string_view {
        std::size_t at = sectorSize * (static_cast<std::size_t>(s) + 1);
        if (at + sectorSize > file.size()) return {};
        return file.substr(at, sectorSize);
    };

    // FAT sector list: the header's 109, then the DIFAT chain.
    std::vector<std::uint32_t> fatSectors;
    const std::uint32_t numFat = get32(file, 44);
    if (numFat > numSectors) return fail("bad FAT size in compound file");
    for (std::size_t i = 0; i < 109 && fatSectors.size() < numFat; ++i) fatSectors.push_back(get32(file, 76 + 4 * i));
    std::uint32_t difat = get32(file, 68);
    for (std::size_t guard = 0; fatSectors.size() < numFat && difat < numSectors && guard <= numSectors; ++guard) {
        std::string_view d = sectorData(difat);
        if (d.size() < sectorSize) return fail("truncated compound file");
        for (std::size_t i = 0; i + 1 < sectorSize / 4 && fatSectors.size() < numFat; ++i) fatSectors.push_back(get32(d, 4 * i));
        difat = get32(d, sectorSize - 4);
    }
    if (fatSectors.size() < numFat) return fail("damaged FAT in compound file");
    std::vector<std::uint32_t> fat;
    for (std::uint32_t fs : fatSectors) {
        if (fs >= numSectors) return fail("damaged FAT in compound file");
        std::string_view d = sectorData(fs);
        if (d.empty()) return fail("truncated compound file");
        for (std::size_t i = 0; i + 4 <= d.size(); i += 4) fat.push_back(get32(d, i));
    }

    // A chain of sectors, bounded by the table and the sectors present.
    auto readChain = [&](const std::vector<std::uint32_t>& table, std::uint32_t start, std::size_t unit,
                         auto&& unitData, std::size_t limitBytes, std::string* dst) -> bool {
        dst->clear();
        std::uint32_t s = start;
        std::vector<bool> seen(table.size(), false);
        while (s != kEnd && dst->size() < limitBytes) {
            if (s >= table.size() || seen[s]) return false;  // outside the table, or a loop
            seen[s] = true;
            std::string_view d = unitData(s);
            if (d.size() < unit && dst->size() + d.size() < limitBytes) return false;
            dst->append(d.data(), d.size());
            s = table[s];
        }
        if (dst->size() < limitBytes && limitBytes != SIZE_MAX) return false;
        if (dst->size() > limitBytes) dst->resize(limitBytes);
        return true;
    };

    std::string dir;
    if (!readChain(fat, get32(file, 48), sectorSize, sectorData, SIZE_MAX, &dir)) return fail("damaged directory in compound file");
    if (dir.size() < 128) return fail("empty directory in compound file");

    // Find the stream by name among all entries (the tree order does not matter here).
    std::size_t found = SIZE_MAX;
    for (std::size_t at = 0; at + 128 <= dir.size(); at += 128) {
        if (dir[at + 66] != 2) continue;
        std::size_t len = get16(dir, at + 64);
        if (len < 2 || len > 64 || len % 2) continue;
        std::size_t n = len / 2 - 1;
        if (n != streamName.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < n && same; ++i) same = upper(get16(dir, at + 2 * i)) == upper(streamName[i]);
        if (same) {
            found = at;
            break;
        }
    }
    if (found == SIZE_MAX) return fail("no workbook stream in compound file");
    const std::uint32_t start = get32(dir, found + 116);
    const std::uint32_t size = get32(dir, found + 120);
    if (size > file.size()) return fail("stream larger than the compound file");
    const std::uint32_t cutoff = get32(file, 56);
    if (size >= cutoff) {
        if (!readChain(fat, start, sectorSize, sectorData, size, out)) return fail("truncated stream in compound file");
        return true;
    }
    // Small streams live in the mini stream (the root entry's chain) with their own table.
    std::string miniStream, miniFatBytes;
    if (!readChain(fat, get32(dir, 116), sectorSize, sectorData, std::min<std::size_t>(get32(dir, 120), file.size()),
                   &miniStream))
        return fail("damaged mini stream in compound file");
    const std::uint32_t numMiniFat = get32(file, 64);
    if (numMiniFat > numSectors) return fail("damaged mini FAT in compound file");
    if (!readChain(fat, get32(file, 60), sectorSize, sectorData, static_cast<std::size_t>(numMiniFat) * sectorSize,
                   &miniFatBytes))
        return fail("damaged mini FAT in compound file");
    std::vector<std::uint32_t> miniFat;
    for (std::size_t i = 0; i + 4 <= miniFatBytes.size(); i += 4) miniFat.push_back(get32(miniFatBytes, i));
    auto miniData = [&](std::uint32_t s) -> std::string_view {
        std::size_t at = static_cast<std::size_t>(s) * miniSize;
        if (at >= miniStream.size()) return {};
        return std::string_view(miniStream).substr(at, std::min(miniSize, miniStream.size() - at));
    };
    if (!readChain(miniFat, start, miniSize, miniData, size, out)) return fail("truncated stream in compound file");
    return true;
}

}  // namespace xl::detail
