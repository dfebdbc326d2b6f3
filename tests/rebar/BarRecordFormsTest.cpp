// The bar record and its end records as RebarData reads and writes them, against their first
// forms (field by field through the Loader and ArchiveWriter calls): the same bytes written, and
// the same bars, errors and reader positions read, over random bars (hooks, extra ends, plates,
// several lines, none), the versions where fields were added, cut-off and damaged records.
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "rebar/AnchorPlate.h"
#include "rebar/BarRecordFirstForm.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"

namespace zel {
namespace {

using VORN::Vector3;

// One draw in six gives 0 and one gives -0. The two compare equal but differ in their bytes, so a
// byte comparison shows a writer that drops the sign. The other draws lie within 1000 / 613, about
// 1.63, on either side of zero.
float smallFloat(std::mt19937& random)
{
    switch (random() % 6) {
    case 0: return 0.0f;
    case 1: return -0.0f;
    default: return (float(random() % 2001) - 1000.0f) / 613.0f;
    }
}

// Braces fix the order of the three draws from left to right. Parentheses would leave it to the
// compiler, and one seed could then give different vectors.
Vector3 smallVector(std::mt19937& random) { return {smallFloat(random), smallFloat(random), smallFloat(random)}; }

RebarData::EndPointProperty randomEnd(std::mt19937& random)
{
    // Types with a low byte alone, and types that also carry higher bits (0x101, 0x204, 0x803), as
    // the reading and drawing code treats the two parts separately.
    static const int32_t kTypes[] = {0, 1, 3, 4, 6, 7, 8, 9, 0x101, 0x204, 0x803};
    RebarData::EndPointProperty end;
    end.type = kTypes[random() % std::size(kTypes)];
    // The optional numbers are zero about half the time, so that a field at its plain value and a
    // field in use both come up often. Lengths are kept non-negative; the hook parameters below
    // may have either sign.
    end.extension = random() % 2 ? 0.0f : std::abs(smallFloat(random)) * 0.1f;
    end.hookLength = random() % 2 ? 0.0f : std::abs(smallFloat(random)) * 0.1f;
    if (random() % 3 == 0)
        end.hookDirection = smallVector(random);
    end.hookParamA = random() % 2 ? 0.0f : smallFloat(random);
    end.hookParamB = random() % 2 ? 0.0f : smallFloat(random);
    end.plateSetback = random() % 2 ? 0.0f : smallFloat(random) * 0.01f;
    end.plateType = int32_t(random() % 6);
    // Otherwise the name stays empty. The first choice takes several bytes per character, so a
    // length counted in characters would show.
    if (random() % 4 == 0)
        end.name = random() % 2 ? "端部" : "a";
    return end;
}

// A bar of the given seed: the same seed gives the same bar.
std::shared_ptr<RebarData> randomBar(uint32_t seed)
{
    // The engine is local and every draw below runs in a fixed order, so two calls with one seed
    // give two separate but equal bars. The read test relies on this to start both readers alike.
    // A draw added or moved changes every bar after it.
    std::mt19937 random(seed);
    static const int32_t kKinds[] = {RebarKind::Plain, RebarKind::Plain, RebarKind::GroupDefault, RebarKind::Beam};
    auto bar = RebarBatch::createRebarData(nullptr, kKinds[random() % std::size(kKinds)]);
    bar->assignRadius(0.004f + 0.001f * float(random() % 8));
    bar->assignOffset(smallVector(random));
    // Zero to three rounds of zero to four points, so bars without lines and lines with a single
    // point occur as well.
    const int lines = int(random() % 4);
    for (int i = 0; i < lines; ++i) {
        const int points = int(random() % 5);
        for (int k = 0; k < points; ++k)
            bar->editShape().addPoint(smallVector(random), random() % 6 == 0 ? 0.05f : 0.0f);
        bar->editShape().closeCurrentLine(false);
        // Puts lines without vertices among the others, since their count has to be stored and
        // read back too.
        if (random() % 2 == 0)
            bar->editShape().addLine(SingleLine());
    }
    bar->endPoints[0] = randomEnd(random);
    bar->endPoints[1] = randomEnd(random);
    // Each extra end is present in about a third of the bars. A null pointer means that the end
    // has none, and the record has to tell the two apart.
    for (size_t i = 0; i < 2; ++i)
        if (random() % 3 == 0)
            bar->setExtraEnd(i, std::make_shared<RebarData::EndPointProperty>(randomEnd(random)));
    if (random() % 2 == 0) {
        bar->axisStart = smallVector(random);
        bar->axisEnd = smallVector(random);
    }
    bar->startBend = random() % 3 == 0 ? smallVector(random) : Vector3::ZERO;
    bar->bendFactor = float(3 + random() % 4);
    bar->axisSet = random() % 2 == 0;
    bar->auxFlag = random() % 2 == 0;
    bar->startPlateRadius = random() % 2 ? 0.0f : 0.007f;
    // Half the bars are left as the assignments above made them and half are rebuilt, so the
    // writers meet both states.
    if (random() % 2 == 0)
        bar->rebuild();
    return bar;
}

// The yardstick for both directions: the expected bytes of a written bar, and, in describe, one
// common writer for bars that came from different readers.
std::string firstFormBytes(const RebarData& bar)
{
    ArchiveWriter w;
    writeBarRecordFirstForm(bar, w);
    return w.takeBytes();
}

// The record of the bar and what a reader sets beside it. Plates made by a read differ only in
// the running number of the process, which is left out.
std::string describe(const RebarData& bar)
{
    // The bar is const but the plates behind its pointers are not: this resets the number in the
    // bar's own plates. Without it two equal reads would differ in that number alone.
    for (const auto* plate : {&bar.startPlate, &bar.endPlate})
        if (*plate)
            (*plate)->runtimeId = 0;
    std::string out = firstFormBytes(bar);
    // State that is compared beside the record's bytes: how many lines are kept in baseLines, the
    // swap and rebuild marks, the kind and the current line.
    out += '|' + std::to_string(bar.baseLines.size()) + std::to_string(bar.baseSwapped) +
           std::to_string(bar.rebuildPending) + std::to_string(bar.kindFlag) + std::to_string(bar.shape.currentLine);
    for (const SingleLine& line : bar.shape.lines)
        out += '/' + std::to_string(line.vertices.size());
    // P is a plate whose owner is the bar's own owner, p a plate with another owner, and - stands
    // for no plate.
    for (const auto* plate : {&bar.startPlate, &bar.endPlate})
        out += *plate ? ((*plate)->owner == bar.owner ? "P" : "p") : "-";
    return out;
}

// Whether the read raised LoaderError.
template <class Read>
bool raises(Read read)
{
    // Other exceptions pass through and fail the test, so damaged input may end in LoaderError but
    // not in, say, a failed allocation.
    try {
        read();
    } catch (const LoaderError&) {
        return true;
    }
    return false;
}

// The tests pair these with bytes written in the current form. An older number then makes a reader
// take other fields from the same bytes; the result need not make sense, but both readers must
// arrive at the same one.
const int32_t kVersions[] = {111, 112, 129, 151, 169, 174, 177, 205, 213, 299, 300, 305, 338, 340,
                             342, 346, 347, 377, 381, 393, 410, 412, 479, kArchiveVersion};

std::string damaged(std::string bytes, std::mt19937& random)
{
    // With one byte or none, size() - 1 would be zero or wrap round, and the remainders below need
    // a divisor above zero.
    if (bytes.size() <= 1)
        return bytes;
    // Cuts the tail, overwrites one byte, removes one byte or leaves the bytes alone, each about a
    // quarter of the time. Byte 0 is never touched: with 10 bytes a cut keeps 1 to 9 of them, and
    // the other two cases pick an index from 1 to 9.
    switch (random() % 4) {
    case 0: bytes.resize(1 + random() % (bytes.size() - 1)); break;
    case 1: bytes[1 + random() % (bytes.size() - 1)] = char(random()); break;
    case 2: bytes.erase(bytes.begin() + long(1 + random() % (bytes.size() - 1))); break;
    default: break;
    }
    return bytes;
}

TEST(BarRecordForms, BarsWriteTheBytesOfTheFirstForm)
{
    for (uint32_t seed = 0; seed < 2000; ++seed) {
        const auto bar = randomBar(seed);
        ArchiveWriter w;
        bar->writeBarRecord(w);
        ASSERT_EQ(firstFormBytes(*bar), w.view()) << seed;
        // The end records are also compared on their own, which tells a difference in an end from
        // one in the rest of the bar.
        for (const auto& end : bar->endPoints) {
            ArchiveWriter a, b;
            saveEndRecordFirstForm(end, a);
            end.save(b);
            ASSERT_EQ(a.view(), b.view()) << seed;
        }
    }
}

TEST(BarRecordForms, BarsReadAsTheFirstFormReadsThem)
{
    std::mt19937 random(33);
    for (uint32_t seed = 0; seed < 2000; ++seed) {
        ArchiveWriter w;
        randomBar(seed)->writeBarRecord(w);
        // A known value after the record, so that a reader going too far takes bytes from here and
        // shows a wrong position instead of just meeting the end of the input.
        w.writeInt(int32_t(seed));
        const std::string bytes = w.takeBytes();
        for (int trial = 0; trial < 4; ++trial) {
            // Trial 0 reads intact bytes as the current version, trial 1 reads them as a random
            // one, and trials 2 and 3 may also get damaged bytes.
            const int32_t version = trial == 0 ? kArchiveVersion : kVersions[random() % std::size(kVersions)];
            const std::string input = trial < 2 ? bytes : damaged(bytes, random);
            // Both readers start from the same bar (a reused one, or a new one).
            const uint32_t start = random() % 2 ? uint32_t(random()) : 0;
            // Two separate objects from one seed: a field the reader leaves alone keeps its
            // earlier value, which must be the same on both sides for the comparison to mean
            // anything.
            auto a = start ? randomBar(start) : RebarBatch::createRebarData(nullptr, RebarKind::Plain);
            auto b = start ? randomBar(start) : RebarBatch::createRebarData(nullptr, RebarKind::Plain);
            Loader la(input), lb(input);
            // Both start false, so a read that throws before returning compares equal to one that
            // does the same.
            bool resultA = false, resultB = false;
            const bool threwA = raises([&] { resultA = readBarRecordFirstForm(*a, la, version); });
            const bool threwB = raises([&] { resultB = b->readBarRecord(lb, version); });
            ASSERT_EQ(threwA, threwB) << seed << " version " << version;
            ASSERT_EQ(resultA, resultB) << seed << " version " << version;
            ASSERT_EQ(la.position(), lb.position()) << seed << " version " << version;
            // Compared after a throw as well, so the half-read bars must agree too: fields have to
            // be assigned in the same order up to the point of failure.
            ASSERT_EQ(describe(*a), describe(*b)) << seed << " version " << version;
        }
    }
}

TEST(BarRecordForms, EndRecordsReadAsTheFirstFormReadsThem)
{
    std::mt19937 random(34);
    for (int round = 0; round < 3000; ++round) {
        const RebarData::EndPointProperty end = randomEnd(random);
        ArchiveWriter w;
        end.save(w);
        const std::string bytes = damaged(w.takeBytes(), random);
        const int32_t version = kVersions[random() % std::size(kVersions)];
        const RebarData::EndPointProperty start = randomEnd(random);
        // Copies of one random end, not new ones, so that fields absent from the version show
        // whether they are kept or reset.
        RebarData::EndPointProperty a = start, b = start;
        Loader la(bytes), lb(bytes);
        const bool threwA = raises([&] { loadEndRecordFirstForm(a, la, version); });
        const bool threwB = raises([&] { b.load(lb, version); });
        ASSERT_EQ(threwA, threwB) << round;
        ASSERT_EQ(la.position(), lb.position()) << round;
        // One writer serves both ends here, so a difference can come only from reading.
        ArchiveWriter wa, wb;
        saveEndRecordFirstForm(a, wa);
        saveEndRecordFirstForm(b, wb);
        ASSERT_EQ(wa.view(), wb.view()) << round;
    }
}

// Fills a hoop with arbitrary numbers, negative radii included. They need not describe a hoop that
// can be built, since only the record is compared.
void fillHoop(RebarData_Hooping& hoop, uint32_t seed)
{
    std::mt19937 random(seed);
    hoop.hoopWidth = smallFloat(random);
    hoop.hoopHeight = smallFloat(random);
    hoop.hoopNormal = smallVector(random);
    hoop.hoopUp = smallVector(random);
    hoop.hookLengthA = smallFloat(random);
    hoop.hookLengthB = smallFloat(random);
    // Runs from -2 to 17, so negative types are stored and read as well.
    hoop.hoopType = int32_t(random() % 20) - 2;
    hoop.assignOffset(smallVector(random));
    hoop.assignRadius(smallFloat(random));
    hoop.bendRadius = smallFloat(random);
    hoop.innerHoops.resize(random() % 4);
    for (auto& inner : hoop.innerHoops)
        inner = {smallFloat(random), smallFloat(random), smallFloat(random), smallFloat(random), smallFloat(random)};
    hoop.notchWidth = smallFloat(random);
    hoop.notchDepth = smallFloat(random);
    hoop.notchFlag = random() % 2 == 0;
    hoop.innerHoopType = int32_t(random() % 20);
    hoop.rebuildPending = random() % 2 == 0;
}

TEST(BarRecordForms, HoopsReadAsTheFirstFormReadsThem)
{
    std::mt19937 random(35);
    // Each version where the record changes stands beside the one just before it, such as 269 and
    // 270, so both sides of each step are read.
    const int32_t versions[] = {269, 270, 286, 287, 333, 334, 424, 425, kArchiveVersion};
    for (uint32_t seed = 0; seed < 3000; ++seed) {
        RebarData_Hooping written;
        fillHoop(written, seed);
        ArchiveWriter w;
        written.save(w);
        // Every fourth record is left intact for certain; damaged() also leaves about a quarter of
        // the others alone, so some 7 in 16 are read whole.
        const std::string bytes = seed % 4 == 0 ? w.takeBytes() : damaged(w.takeBytes(), random);
        const int32_t version = versions[random() % std::size(versions)];
        const uint32_t start = uint32_t(random());
        RebarData_Hooping a, b;
        fillHoop(a, start);
        fillHoop(b, start);
        Loader la(bytes), lb(bytes);
        const bool threwA = raises([&] { loadHoopRecordFirstForm(a, la, version); });
        const bool threwB = raises([&] { b.load(lb, version); });
        ASSERT_EQ(threwA, threwB) << seed;
        ASSERT_EQ(la.position(), lb.position()) << seed;
        ASSERT_EQ(a.rebuildPending, b.rebuildPending) << seed;
        ArchiveWriter wa, wb;
        a.save(wa);
        b.save(wb);
        ASSERT_EQ(wa.view(), wb.view()) << seed;
    }
}

}  // namespace
}  // namespace zel
