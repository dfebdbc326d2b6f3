// The beam settings body read by the table walk of load against loadEachValue, the reading one
// value at a time: random bodies of every version, with damaged, automatic and out-of-range
// reals, odd switches and integers, long and cut-off varints, cut-off and lengthened bodies and
// streams of the other format marker. Both must leave the same record, position, error and notes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "beam/beamSetting2.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "RecordingConsole.h"

namespace zel {
namespace {

using NoteLog = testsupport::RecordingConsole;

// Joins level, colour and text so that the notes of two readings compare as plain strings; the
// copy outlives the clearing of the log between them.
std::vector<std::string> notesOf(const NoteLog& log)
{
    std::vector<std::string> out;
    for (const auto& line : log.lines)
        out.push_back(std::to_string(line.level) + " " + line.colour + " " + line.text);
    return out;
}

// The saved body split into its values as raw varint bytes; the one text is at textIndex.
constexpr size_t kTextIndex = 70;

// Cuts the saved body by reading it: the loader's position before and after a value bounds its
// bytes. The format marker at the head is not a token, so a test that joins tokens into a body
// puts varintBytes(0) in front.
std::vector<std::string> tokensOf(const beamSetting2& s)
{
    ArchiveWriter w;
    s.save(w);
    const std::string bytes = w.bytes();
    Loader l(bytes);
    std::vector<std::string> tokens;
    for (size_t i = 0; i < beamSetting2::storedValueCount(); ++i) {
        const uint64_t from = l.position();
        if (i == kTextIndex) {
            std::string text;
            l.readStringOrThrow(text);
        } else {
            int64_t v = 0;
            // Reals are varints on disk too, so the same read steps over any value but the text.
            if (!l.readVarint(v))
                ADD_FAILURE() << "unreadable value " << i;
        }
        tokens.push_back(bytes.substr(size_t(from), size_t(l.position() - from)));
    }
    return tokens;
}

std::string varintBytes(int64_t v)
{
    ArchiveWriter w;
    // A new writer may already hold head bytes; measuring them first lets the value's own bytes be
    // cut out alone.
    const size_t head = w.bytes().size();
    w.writeVarint(v);
    return w.bytes().substr(head);
}

std::string floatBytes(float x)
{
    ArchiveWriter w;
    const size_t head = w.bytes().size();
    w.writeFloat(x);
    return w.bytes().substr(head);
}

const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// Reals at and beside the accepted ranges, the automatic mark and values no range accepts.
const float kEdgeReals[] = {0.0f, -0.0f, 0.025f, 0.2f, 0.2001f, 0.2002f, -0.0001f, -0.0002f, 0.3001f, 0.31f,
                                  -0.0501f, -0.06f, 0.0999f, 0.0998f, 2.5001f, 2.6f, 0.8001f, -0.8001f, -0.81f,
                                  99999.0f, 100000.0f, -100000.0f, 3.0e9f, beamSetting2::kAutomatic,
                                  beamSetting2::kAutomatic + 0.9f, beamSetting2::kAutomatic - 1.5f, kNan, -kNan,
                                  kInf, -kInf, std::numeric_limits<float>::denorm_min(), 1.0e-30f};

std::string randomValue(std::mt19937& rng)
{
    // Gives 0 to n - 1. Of the nine draws below, 7 and 8 both reach the default, so the edge reals
    // come up twice as often as any other kind.
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    switch (pick(9)) {
    case 0: return varintBytes(pick(3));
    case 1: return varintBytes(int64_t(int32_t(rng())));
    case 2: return varintBytes(int64_t(rng()) << 20);  // too long for the typed reads
    case 3: {
        std::string s = varintBytes(int64_t(rng()) << 30);
        // The high bit tells the reader that another byte follows, so the value runs on into the
        // bytes of the next one.
        s.back() = char(uint8_t(s.back()) | 0x80);  // never ends
        return s;
    }
    case 4: {
        std::string text(size_t(pick(12)), 'a');
        for (char& c : text)
            c = char('a' + pick(26));
        // Length, then letters, as the text is stored. In the place of a number the length is
        // taken as the value and the letters become values of their own, which shifts the rest of
        // the body.
        return varintBytes(int64_t(text.size())) + text;
    }
    case 5: {
        float x;
        const uint32_t bits = uint32_t(rng());
        // Any bit pattern may come out, NaNs among them; memcpy reinterprets the bits without
        // breaking the aliasing rules.
        std::memcpy(&x, &bits, sizeof x);
        return floatBytes(x);
    }
    case 6: return floatBytes(float(int(rng() % 4001) - 2000) * 0.001f);
    default: return floatBytes(kEdgeReals[pick(int(std::size(kEdgeReals)))]);
    }
}

// Both readings of one stream at one version, from the same starting record.
void expectSameReading(const std::string& bytes, int32_t version, const beamSetting2& start, NoteLog& log)
{
    // Equal starting records, so a value that one reading sets and the other skips shows as a
    // difference.
    beamSetting2 a, b;
    a.assign(start);
    b.assign(start);
    Loader la(bytes), lb(bytes);
    log.lines.clear();
    bool threwA = false, threwB = false;
    try {
        a.load(la, version);
    } catch (const LoaderError&) {
        threwA = true;
    }
    const std::vector<std::string> notesA = notesOf(log);
    log.lines.clear();
    try {
        b.loadEachValue(lb, version);
    } catch (const LoaderError&) {
        threwB = true;
    }
    const std::vector<std::string> notesB = notesOf(log);
    // Two thrown errors are no reason to stop: the half-filled records, positions and notes must
    // agree as well.
    ASSERT_EQ(threwA, threwB) << version;
    EXPECT_EQ(notesA, notesB) << version;
    EXPECT_EQ(la.position(), lb.position()) << version;
    ArchiveWriter wa, wb;
    a.save(wa);
    b.save(wb);
    // Saved bytes show exact differences in stored values; the two checks below add the fields
    // that save leaves out, sameValues within its tolerance.
    EXPECT_EQ(wa.bytes(), wb.bytes()) << version;
    EXPECT_EQ(a.unstoredValuesChanged(), b.unstoredValuesChanged()) << version;
    EXPECT_TRUE(beamSetting2::sameValues(a, b)) << version;
}

int32_t randomVersion(std::mt19937& rng)
{
    static const int32_t edges[] = {332, 341, 342, 358, 359, 360, 361, 388, 391, 441, 494, 495,
                                    496, 500, 501, 507, 508, 509, 511, 512, 515, kArchiveVersion};
    if (rng() % 2)
        return edges[rng() % (sizeof(edges) / sizeof(edges[0]))];
    // The upper end is kArchiveVersion + 3, so versions past the current one come up too.
    return int32_t(332 + rng() % uint32_t(kArchiveVersion + 4 - 332));
}

TEST(BeamSettingReadForms, RandomBodiesReadAlike)
{
    NoteLog log;
    std::mt19937 rng(20240611);
    beamSetting2 start;
    start.mRingTypeName = "start";
    start.mHeight = 0.75f;
    const std::vector<std::string> plain = tokensOf(beamSetting2());
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> tokens = plain;
        // Squaring gives 0, 1, 4, 9, 16 or 25 replacements, so sound bodies and badly broken ones
        // both occur.
        const int damaged = int(rng() % 6);
        for (int k = 0; k < damaged * damaged; ++k)
            tokens[rng() % tokens.size()] = randomValue(rng);
        // Values a body of an older version lacks, dropped or kept at random.
        std::string body = varintBytes(0);
        // Indexes count from 0: 26, 148, 188 and 189 are the values that came with versions 509,
        // 512, 501 and 508. Each is left out one time in eight.
        for (size_t i = 0; i < tokens.size(); ++i)
            if (rng() % 8 != 0 || (i != 26 && i != 148 && i != 188 && i != 189))
                body += tokens[i];
        switch (rng() % 6) {
        // The new length runs from 0, where even the marker is gone, to the full body.
        case 0: body.resize(size_t(rng() % (body.size() + 1))); break;
        case 1: body += randomValue(rng); break;
        case 2: body[0] = char(1); break;  // the other format marker
        default: break;
        }
        SCOPED_TRACE(round);
        expectSameReading(body, randomVersion(rng), start, log);
    }
}

TEST(BeamSettingReadForms, EachValueDamagedAloneReadsAlike)
{
    NoteLog log;
    const beamSetting2 start;
    const std::vector<std::string> plain = tokensOf(beamSetting2());
    std::vector<std::string> values;
    for (float x : kEdgeReals)
        values.push_back(floatBytes(x));
    for (int64_t n : {int64_t(0), int64_t(1), int64_t(2), int64_t(-1), int64_t(1) << 40, int64_t(-666666)})
        values.push_back(varintBytes(n));
    values.push_back(varintBytes(3) + "abc");
    for (size_t i = 0; i < plain.size(); ++i)
        for (const std::string& value : values) {
            std::string body = varintBytes(0);
            for (size_t k = 0; k < plain.size(); ++k)
                body += k == i ? value : plain[k];
            // The body has the newest layout. Read as 496 it holds values that version does not
            // expect, so the reading goes out of step from index 26 on, and both forms must do so
            // in the same way.
            for (int32_t version : {496, 512, kArchiveVersion}) {
                SCOPED_TRACE(i);
                expectSameReading(body, version, start, log);
            }
        }
}

TEST(BeamSettingReadForms, EmptyAndTinyStreamsReadAlike)
{
    NoteLog log;
    const beamSetting2 start;
    for (const std::string& bytes : {std::string(), varintBytes(0), varintBytes(0) + varintBytes(1),
                                     varintBytes(0) + varintBytes(1) + varintBytes(1), std::string(1, '\x01')})
        for (int32_t version : {332, 495, 496, 512, kArchiveVersion})
            expectSameReading(bytes, version, start, log);
}

TEST(BeamSettingReadForms, SavedBodiesOfRandomRecordsReadAlike)
{
    NoteLog log;
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        // A record whose every stored value is random but sound: read from a random body first.
        std::vector<std::string> tokens = tokensOf(beamSetting2());
        // The text keeps its token, as a number there would be taken for a length.
        for (size_t i = 0; i < tokens.size(); ++i)
            if (i != kTextIndex && rng() % 2)
                tokens[i] = rng() % 2 ? varintBytes(rng() % 3) : floatBytes(float(rng() % 1000) * 0.0001f);
        std::string body = varintBytes(0);
        for (const auto& t : tokens)
            body += t;
        beamSetting2 source;
        try {
            Loader l(body);
            source.loadEachValue(l, kArchiveVersion);
        } catch (const LoaderError&) {
            continue;
        }
        ArchiveWriter w;
        source.save(w);
        SCOPED_TRACE(round);
        // From defaults, a stored value that one form misses shows up; from source, the same bytes
        // are read over values already in place.
        expectSameReading(w.bytes(), kArchiveVersion, beamSetting2(), log);
        expectSameReading(w.bytes(), kArchiveVersion, source, log);
    }
}

}  // namespace
}  // namespace zel
