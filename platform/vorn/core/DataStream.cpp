#include "vorn/core/DataStream.h"

namespace VORN {

std::string DataStream::getAsString()
{
    // Read in chunks until the end rather than trusting size(): the data decides.
    std::string text;
    char chunk[16384];
    for (;;) {
        const size_t got = read(chunk, sizeof(chunk));
        text.append(chunk, got);
        if (got < sizeof(chunk))
            break;
    }
    return text;
}

}  // namespace VORN
