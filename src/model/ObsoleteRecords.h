// Readers that walk blocks of older project files whose content the model no longer uses, so
// the read position ends behind them; what they read is discarded.
#pragma once

#include <cstdint>

namespace zel {

class Loader;

// Never fail: a number that is missing or longer than six bytes consumes nothing; a text whose
// length runs past the data consumes only its length; a vector stops at its first failed float.
void skipNumber(Loader& loader);
void skipText(Loader& loader);
void skipVector(Loader& loader);

// The obsolete object section of the project archive (an int count and its entries).
void readObsoleteObjectSection(Loader& loader, int32_t version);
// The obsolete part section (an int count and, when it is not 0, that many part entries).
void readObsoletePartSection(Loader& loader, int32_t version);
void readObsoletePartEntry(Loader& loader, int32_t version);
// The obsolete block of the component-group record.
void readObsoleteSearchResultBlock(Loader& loader, int32_t version);

}  // namespace zel
