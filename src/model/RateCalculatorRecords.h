// The project records of the three prefabrication-rate calculators (Zhejiang, Ningbo, Shanghai):
// the user's ticks and typed texts as plain values, held by the object manager so that a project
// opened and saved without the calculators' windows keeps them byte for byte. The calculators
// fill them before a save and apply them after an open. None of them has a tag or a length.
#pragma once

#include <array>
#include <string>

namespace zel {

class ArchiveWriter;
class Loader;

// Seventeen check states, one per scored item, in item order.
struct ZhejiangRecord {
    std::array<bool, 17> items{};
    bool operator==(const ZhejiangRecord&) const = default;
};

// The two Ningbo forms. Field groups in file order; the comments name the widgets they mirror.
struct NingboRecord {
    // Assembly-rate ticks: the first toggle of six pairs, then the second of the same six.
    std::array<bool, 12> pairTicks{};
    // Three rounds of three: row-1 option, row-2 option and the third-group row toggle.
    std::array<bool, 9> optionTicks{};
    // Third-group row 2 box, row 5 box and row 5 second box.
    std::array<std::string, 3> rateTexts;
    std::string referenceArea;
    // Prefabrication-rate form: seven member kinds, two further kinds, the three structure
    // options and the six bonus items.
    std::array<bool, 7> memberKinds{};
    std::array<bool, 2> extraKinds{};
    std::array<bool, 3> structureOptions{};
    std::array<bool, 6> bonusItems{};
    std::string bonusText;
    std::string countText, valueText;
    // From version 159: the precast stair flights (written twice) and all stair flights.
    std::string precastStairText, precastStairTextAgain, stairText;
    bool countItem = false;
    bool operator==(const NingboRecord&) const = default;
};

// The Shanghai tables: every toggle in file order, then the free text and the six correction
// texts.
struct ShanghaiRecord {
    static constexpr int kToggleCount = 3 + 14 + 4 + 6 + 6 + 13 + 7;
    std::array<bool, kToggleCount> toggles{};
    std::string beamHeightText;
    std::array<std::string, 6> correctionTexts;
    bool operator==(const ShanghaiRecord&) const = default;
};

// Seventeen varints of 0 or 1.
void saveZhejiangRecord(ArchiveWriter& w, const ZhejiangRecord& record);
// Nothing is read before version 155. Each value is a varint of at most six bytes, positive
// meaning ticked; the data ending inside the record stops the reading quietly (the items not yet
// read keep their states). A value that does not end within six bytes while data follows raises
// LoaderError, so that nothing behind it is read misaligned.
void loadZhejiangRecord(Loader& l, int32_t version, ZhejiangRecord& record);

void saveNingboRecord(ArchiveWriter& w, const NingboRecord& record);
// False before version 155 (nothing read) and when the data ends at one of the later toggle
// values (what was read until then stays); true when the record was read whole. A short or
// malformed tick or text, and a malformed later toggle value, raise LoaderError.
bool loadNingboRecord(Loader& l, int32_t version, NingboRecord& record);

void saveShanghaiRecord(ArchiveWriter& w, const ShanghaiRecord& record);
// Nothing is read before version 155; a short or malformed value raises LoaderError (the values
// read up to there keep their new states).
void loadShanghaiRecord(Loader& l, int32_t version, ShanghaiRecord& record);

}  // namespace zel
