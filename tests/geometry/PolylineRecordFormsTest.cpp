// The line records as SingleLine and MultiLine read and write them, against their first forms
// (field by field through the Loader and ArchiveWriter calls): the same bytes written, and the
// same lines, errors and reader positions read, over random lines, every version where a field
// was added, merges, cut-off and damaged records.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "geometry/PolylineRecordFirstForm.h"
#include "geometry/RecordMergeContext.h"
#include "geometry/SingleLine.h"

namespace zel {
namespace {

// The five special values come up once in eight draws each. The remaining three in eight are a
// whole number from -10000 to 10000 over 997, so between about -10.03 and 10.03, and seldom a
// value that a float holds exactly.
float randomFloat(std::mt19937& random)
{
    switch (random() % 8) {
    case 0: return 0.0f;
    case 1: return -0.0f;
    case 2: return std::numeric_limits<float>::quiet_NaN();
    case 3: return std::numeric_limits<float>::infinity();
    case 4: return float(int(random() % 9) - 4);
    default: return (float(random() % 20001) - 10000.0f) / 997.0f;
    }
}

// Two names in three are empty; the others have 1 to 20 lowercase letters, so a filled name never
// holds the '|' that describe puts between names.
std::string randomName(std::mt19937& random)
{
    if (random() % 3 != 0)
        return std::string();
    std::string name(size_t(1 + random() % 20), 'a');
    for (char& ch : name)
        ch = char('a' + random() % 26);
    return name;
}

// A line of the given seed: the same seed gives the same line.
void fillLine(SingleLine& line, uint32_t seed)
{
    std::mt19937 random(seed);
    // About a third of the lines get no points: one in five directly, and one in six of the rest
    // through the second draw. The others have 1 to 5.
    const size_t n = random() % 5 == 0 ? 0 : random() % 6;
    for (size_t i = 0; i < n; ++i) {
        line.addPoint({randomFloat(random), randomFloat(random), randomFloat(random)},
                      random() % 3 == 0 ? randomFloat(random) : 0.0f);
        // The reference is taken again in each pass, after the point is added, because adding a
        // point may move the vertices.
        SingleLine::Vertex& v = line.vertices.back();
        v.edgeValue = randomFloat(random);
        v.edgeFlags = int32_t(uint32_t(random()) - uint32_t(random()));  // any bits, without overflow
        v.edgeExtraA = randomFloat(random);
        v.edgeExtraB = randomFloat(random);
        v.edgeExtraC = randomFloat(random);
        v.segmentsPerCircle = int32_t(random() % 30);
        v.runtimeWord = uint32_t(random());
    }
    line.closed = random() % 2 == 0;
    line.isCircle = random() % 4 == 0;
    line.kind = int32_t(random() % 5);
    line.centre = {randomFloat(random), randomFloat(random), randomFloat(random)};
    line.refName = randomName(random);
    line.refName2 = randomName(random);
    line.sweepRadius = randomFloat(random);
    // The mask keeps the low 13 bits, so the flags range from 0 to 8191.
    line.displayFlags = uint32_t(random()) & 0x1FFFu;
    line.arcMode = uint8_t(random() % 3);
}

// Each line gets a seed of its own drawn from this generator, so the labels depend only on the
// shape's seed and the number of lines, not on how many values fillLine draws.
void fillShape(MultiLine& shape, uint32_t seed)
{
    std::mt19937 random(seed);
    const size_t n = random() % 4;
    for (size_t i = 0; i < n; ++i) {
        shape.lines.emplace_back();
        fillLine(shape.lines.back(), uint32_t(random()));
    }
    shape.setLabel(1, randomName(random));
    shape.setLabel(2, randomName(random));
    shape.setLabel(3, randomName(random));
    shape.setLabel(4, randomName(random));
}

// Every field a record or a reader can touch, bit for bit.
std::string describe(const SingleLine& line)
{
    std::string out;
    auto put = [&](auto value) {
        out += std::to_string(value);
        out += ' ';
    };
    // Floats are compared by their bits: a NaN would differ from itself under ==, while 0.0f and
    // -0.0f would pass as equal. Here they give 0 and 2147483648.
    auto putFloat = [&](float f) { put(std::bit_cast<uint32_t>(f)); };
    for (const SingleLine::Vertex& v : line.vertices) {
        for (float f : {v.x, v.y, v.z, v.arcValue, v.edgeValue, v.edgeExtraA, v.edgeExtraB, v.edgeExtraC})
            putFloat(f);
        put(v.edgeFlags);
        put(v.segmentsPerCircle);
        put(v.runtimeWord);
    }
    put(line.closed);
    put(line.isCircle);
    put(line.kind);
    for (float f : {line.centre.x, line.centre.y, line.centre.z, line.sweepRadius, line.orientation.x,
                    line.orientation.y, line.orientation.z, line.orientation.w})
        putFloat(f);
    put(line.displayFlags);
    put(line.arcMode);
    put(line.cacheStale.load());
    out += line.refName + '|' + line.refName2 + '|';
    return out;
}

std::string describe(const MultiLine& shape)
{
    std::string out = std::to_string(shape.lines.size()) + ':';
    for (const SingleLine& line : shape.lines)
        out += describe(line) + '/';
    out += shape.label(1) + '|' + shape.label(2) + '|' + shape.label(3) + '|' + shape.label(4) + '|';
    // Only the presence of the two objects goes into the text, as 0 or 1. Two shapes read
    // separately can hold them at different addresses, so the pointers themselves can't be
    // compared.
    out += std::to_string(shape.cableBox != nullptr) + std::to_string(shape.waterStop != nullptr);
    return out;
}

// Many entries are neighbours, such as 108 and 109 or 124 and 125, so that a field read from some
// version on is tried on both sides of the step.
const int32_t kVersions[] = {100, 108, 109, 110, 112, 113, 124, 125, 148, 249, 250, 264, 265, 299, 300,
                             306, 307, 349, 350, 354, 355, 411, 412, 478, 479, kArchiveVersion};

// The record damaged at random: cut off, a byte changed, a byte put in or taken out.
std::string damaged(std::string bytes, std::mt19937& random)
{
    // With a single byte the modulo by size - 1 below would divide by zero, so such a record comes
    // back as it is.
    if (bytes.size() <= 1)
        return bytes;
    switch (random() % 5) {
    // Every position drawn here runs from 1 to size - 1, so the first byte always stays. With 5
    // bytes, the cut leaves 1 to 4 of them.
    case 0: bytes.resize(1 + random() % (bytes.size() - 1)); break;
    case 1: bytes[1 + random() % (bytes.size() - 1)] = char(random()); break;
    case 2: bytes.insert(bytes.begin() + long(1 + random() % (bytes.size() - 1)), char(random())); break;
    case 3: bytes.erase(bytes.begin() + long(1 + random() % (bytes.size() - 1))); break;
    default: break;
    }
    return bytes;
}

template <class Record, class Fill, class New, class Old>
void compareReads(const std::string& bytes, uint32_t startSeed, int32_t version, const RecordMergeContext& merge,
                  Fill fill, New readNew, Old readOld)
{
    // Both records start with the same contents rather than empty. A field that one reader sets
    // and the other skips then shows up as a difference, and so do points or lines left over from
    // before the read.
    Record a, b;
    fill(a, startSeed);
    fill(b, startSeed);
    Loader la(bytes), lb(bytes);
    // Only LoaderError counts as the reader's refusal; another exception leaves the helper and
    // fails the test.
    auto raises = [&](auto read) {
        try {
            read();
        } catch (const LoaderError&) {
            return true;
        }
        return false;
    };
    const bool threwA = raises([&] { readOld(a, la, version, merge); });
    const bool threwB = raises([&] { readNew(b, lb, version, merge); });
    // The checks go on after an error too: both readers must have stopped at the same position
    // with the same fields already changed. A failed ASSERT leaves only this helper, and the
    // calling test continues with its next trial.
    ASSERT_EQ(threwA, threwB) << "version " << version;
    ASSERT_EQ(la.position(), lb.position()) << "version " << version;
    ASSERT_EQ(describe(a), describe(b)) << "version " << version;
}

TEST(PolylineRecordForms, LinesWriteTheBytesOfTheFirstForm)
{
    for (uint32_t seed = 0; seed < 3000; ++seed) {
        SingleLine line;
        fillLine(line, seed);
        ArchiveWriter a, b;
        saveLineRecordFirstForm(line, a);
        line.save(b);
        // The seed in the message is enough to build the failing line again with fillLine.
        ASSERT_EQ(a.view(), b.view()) << seed;
        MultiLine shape;
        fillShape(shape, seed);
        ArchiveWriter c, d;
        saveMultiLineRecordFirstForm(shape, c);
        shape.save(d);
        ASSERT_EQ(c.view(), d.view()) << seed;
    }
}

TEST(PolylineRecordForms, LinesReadAsTheFirstFormReadsThem)
{
    std::mt19937 random(90);
    RecordMergeContext merging;
    merging.merging = true;
    const RecordMergeContext plain;
    for (uint32_t seed = 0; seed < 3000; ++seed) {
        SingleLine line;
        fillLine(line, seed);
        ArchiveWriter w;
        line.save(w);
        // A record followed by more bytes, as inside a bar record.
        w.writeInt(int32_t(seed));
        // Thanks to the bytes after the record, a reader that takes slightly too much need not run
        // into the end of the input; the comparison of positions catches it instead.
        const std::string bytes = w.takeBytes();
        for (int trial = 0; trial < 4; ++trial) {
            // The bytes come from the current save, whatever version is drawn. With an older
            // number the readers may take fields at the wrong places, and they must still agree on
            // the result or the error.
            const int32_t version = kVersions[random() % std::size(kVersions)];
            // The first trial reads the record intact; the other three pass it through damaged,
            // which itself leaves about one in five unchanged.
            const std::string input = trial == 0 ? bytes : damaged(bytes, random);
            compareReads<SingleLine>(
                input, uint32_t(random()), version, random() % 4 == 0 ? merging : plain, fillLine,
                [](SingleLine& l, Loader& in, int32_t v, const RecordMergeContext& m) { l.load(in, v, m); },
                [](SingleLine& l, Loader& in, int32_t v, const RecordMergeContext& m) {
                    loadLineRecordFirstForm(l, in, v, m);
                });
        }
    }
}

TEST(PolylineRecordForms, ShapesReadAsTheFirstFormReadsThem)
{
    std::mt19937 random(91);
    RecordMergeContext merging;
    merging.merging = true;
    // The prefix gives the merging reads a visible text to work with, so a different use of it by
    // the two readers would show in the names or labels that describe lists.
    merging.prefix = "3_";
    const RecordMergeContext plain;
    for (uint32_t seed = 0; seed < 3000; ++seed) {
        MultiLine shape;
        fillShape(shape, seed);
        ArchiveWriter w;
        shape.save(w);
        w.writeFloat(1.5f);
        const std::string bytes = w.takeBytes();
        for (int trial = 0; trial < 4; ++trial) {
            const int32_t version = kVersions[random() % std::size(kVersions)];
            const std::string input = trial == 0 ? bytes : damaged(bytes, random);
            compareReads<MultiLine>(
                input, uint32_t(random()), version, random() % 4 == 0 ? merging : plain, fillShape,
                [](MultiLine& s, Loader& in, int32_t v, const RecordMergeContext& m) { s.load(in, v, m); },
                [](MultiLine& s, Loader& in, int32_t v, const RecordMergeContext& m) {
                    loadMultiLineRecordFirstForm(s, in, v, m);
                });
        }
    }
}

TEST(PolylineRecordForms, EmptyAndOneLineShapes)
{
    for (int lines = 0; lines <= 1; ++lines) {
        MultiLine shape;
        if (lines == 1)
            shape.addPoint({1, 2, 3});
        ArchiveWriter a, b;
        saveMultiLineRecordFirstForm(shape, a);
        shape.save(b);
        ASSERT_EQ(a.view(), b.view());
        // The bytes are read into a shape already filled from seed 7, so even the empty record has
        // earlier contents to deal with, and both readers must treat them alike.
        compareReads<MultiLine>(
            std::string(a.view()), 7, kArchiveVersion, RecordMergeContext{}, fillShape,
            [](MultiLine& s, Loader& in, int32_t v, const RecordMergeContext& m) { s.load(in, v, m); },
            [](MultiLine& s, Loader& in, int32_t v, const RecordMergeContext& m) {
                loadMultiLineRecordFirstForm(s, in, v, m);
            });
    }
}

}  // namespace
}  // namespace zel
