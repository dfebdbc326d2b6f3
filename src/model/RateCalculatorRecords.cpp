#include "model/RateCalculatorRecords.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

namespace {

constexpr int32_t kFirstVersion = 155;
constexpr int32_t kStairTextsVersion = 159;

// True when the bytes from the reader's position hold the start of a varint that runs to the
// end of the data: a plain end of data, as opposed to a value that is too long.
bool endsInsideValue(const Loader& l)
{
    const std::string& b = l.buffer();
    for (uint64_t i = l.position(); i < b.size(); ++i)
        if ((uint8_t(b[size_t(i)]) & 0x80) == 0)
            return false;
    return true;
}

// A toggle value read by the integer rules: positive means selected. False at a plain end of
// data; a malformed value raises.
bool readToggleValue(Loader& l, bool& out)
{
    int32_t v = 0;
    if (l.readInt(v)) {
        out = v > 0;
        return true;
    }
    if (endsInsideValue(l))
        return false;
    throw LoaderError();
}

template <size_t N>
void writeBools(ArchiveWriter& w, const std::array<bool, N>& values)
{
    for (bool v : values)
        w.writeBool(v);
}

template <size_t N>
void readBools(Loader& l, std::array<bool, N>& values)
{
    for (bool& v : values)
        l.readBoolOrThrow(v);
}

template <size_t N>
bool readToggleValues(Loader& l, std::array<bool, N>& values)
{
    for (bool& v : values)
        if (!readToggleValue(l, v))
            return false;
    return true;
}

// A text of the record: an archive string; one that cannot be read raises.
void readText(Loader& l, std::string& out)
{
    l.readStringOrThrow(out);
}

}  // namespace

void saveZhejiangRecord(ArchiveWriter& w, const ZhejiangRecord& record)
{
    writeBools(w, record.items);
}

void loadZhejiangRecord(Loader& l, int32_t version, ZhejiangRecord& record)
{
    if (version < kFirstVersion)
        return;
    for (bool& item : record.items)
        if (!readToggleValue(l, item))
            return;
}

void saveNingboRecord(ArchiveWriter& w, const NingboRecord& r)
{
    writeBools(w, r.pairTicks);
    writeBools(w, r.optionTicks);
    for (const std::string& t : r.rateTexts)
        w.writeString(t);
    w.writeString(r.referenceArea);
    writeBools(w, r.memberKinds);
    writeBools(w, r.extraKinds);
    writeBools(w, r.structureOptions);
    writeBools(w, r.bonusItems);
    w.writeString(r.bonusText);
    w.writeString(r.countText);
    w.writeString(r.valueText);
    w.writeString(r.precastStairText);
    w.writeString(r.precastStairTextAgain);
    w.writeString(r.stairText);
    w.writeBool(r.countItem);
}

bool loadNingboRecord(Loader& l, int32_t version, NingboRecord& r)
{
    if (version < kFirstVersion)
        return false;
    readBools(l, r.pairTicks);
    readBools(l, r.optionTicks);
    for (std::string& t : r.rateTexts)
        readText(l, t);
    readText(l, r.referenceArea);
    if (!readToggleValues(l, r.memberKinds) || !readToggleValues(l, r.extraKinds) ||
        !readToggleValues(l, r.structureOptions) || !readToggleValues(l, r.bonusItems))
        return false;
    readText(l, r.bonusText);
    readText(l, r.countText);
    readText(l, r.valueText);
    if (version >= kStairTextsVersion) {
        readText(l, r.precastStairText);
        readText(l, r.precastStairTextAgain);
        readText(l, r.stairText);
        if (!readToggleValue(l, r.countItem))
            return false;
    }
    return true;
}

void saveShanghaiRecord(ArchiveWriter& w, const ShanghaiRecord& r)
{
    writeBools(w, r.toggles);
    w.writeString(r.beamHeightText);
    for (const std::string& t : r.correctionTexts)
        w.writeString(t);
}

void loadShanghaiRecord(Loader& l, int32_t version, ShanghaiRecord& r)
{
    if (version < kFirstVersion)
        return;
    readBools(l, r.toggles);
    readText(l, r.beamHeightText);
    for (std::string& t : r.correctionTexts)
        readText(l, t);
}

}  // namespace zel
