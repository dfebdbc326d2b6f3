/*
 * Reads every entry of a zip archive into memory in one pass, keyed by its stored name, so a
 * caller can compare contents regardless of entry order.
 */
#include "ZipParts.h"

#include <zip.h>

#include <utility>

namespace testsupport {

std::map<std::string, std::string> zipParts(const std::string& path)
{
    std::map<std::string, std::string> parts;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive)
        return parts;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0)
            continue;
        // The buffer takes the entry's uncompressed size up front, then shrinks to what was really
        // read; a read error (-1) leaves the part present but empty.
        std::string bytes(size_t(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!file)
            continue;
        const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        bytes.resize(read < 0 ? 0 : size_t(read));
        // If two entries share a name, the later one replaces the earlier.
        parts[stat.name] = std::move(bytes);
    }
    zip_close(archive);
    return parts;
}

}  // namespace testsupport
