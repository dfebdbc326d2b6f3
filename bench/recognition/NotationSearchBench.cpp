// The notation search of one floor's beam channel (1,500 notation texts, 400 leader segments, 70
// beams): texts, labels, leaders and matching as the search runs them, against the channel's
// first, literal form kept in NotationLiteralReference.h (every pair looked at), and the parsing of the same texts alone (the part every text needs whatever
// the pairing does). All runs read the same floor; the labels found are counted so the run is
// checked to find the blocks, and the two forms' labels, matches and leaders are compared as
// numbers before timing. Then the
// naming of a floor's recognised records (1,500 records over 60 beam names) through the search's
// name index against the literal scans of the record list, which must give the same names.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "catalogue/Beam2D_Data.h"
#include "NotationLiteralReference.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationSearch.h"
#include "recognition/BeamNotationSettings.h"
#include "recognition/BeamNotationParser.h"
#include "recognition/NotationLabels.h"
#include "recognition/SearchResult.h"
#include "recognition/UniformSetting.h"

namespace {

struct NotationFloor {
    NotationFloor()
    {
        std::mt19937 random(87);
        std::uniform_real_distribution<double> jitter(-0.05, 0.05);
        // 7 lines of 10 spans, 6.5 m apart along x and 8 m apart across.
        for (int line = 0; line < 7; ++line)
            for (int span = 0; span < 10; ++span) {
                const float x0 = float(span) * 6.5f, z0 = float(line) * 8.0f;
                auto beam = search.createResult(zel::kResultBeam);
                beam->recognisedOutline = {VORN::Vector3(x0, 0, z0), VORN::Vector3(x0 + 6, 0, z0),
                                           VORN::Vector3(x0 + 6, 0, z0 + 0.3f), VORN::Vector3(x0, 0, z0 + 0.3f)};
                const double bx = x0 + 1, bz = z0 - 1.9;
                const std::u16string name = u"KL" + std::u16string(1, char16_t(u'1' + span % 9)) + u"(1) 300x600";
                texts.push_back(text(name, bx, bz, 2.0));
                texts.push_back(text(u"\u00828@100/200(2)", bx, bz + 0.5, 2.0));
                texts.push_back(text(u"2\u008225;4\u008225", bx, bz + 1.0, 1.8));
                segments.push_back({bx - 0.1, bz - 0.1, bx - 0.1, z0 + 0.15});
            }
        // Bars over the supports and beside the spans.
        while (texts.size() < 1500) {
            const int line = int(texts.size()) % 7, span = int(texts.size() / 7) % 10;
            const double x = span * 6.5 + 0.5 + 4.0 * double(texts.size() % 3) / 3 + jitter(random);
            const double z = line * 8.0 + (texts.size() % 2 ? 0.5 : -0.6) + jitter(random);
            texts.push_back(text(u"2\u008220", x, z, 1.0));
        }
        std::uniform_real_distribution<double> across(0, 70), down(-2, 50);
        while (segments.size() < 400) {
            const double x = across(random), z = down(random);
            segments.push_back({x, z, x + 0.4, z + 0.3});
        }
    }
    static zel::NotationTextSource text(const std::u16string& t, double x, double z, double width)
    {
        zel::NotationTextSource s;
        s.text = t;
        s.x = x;
        s.z = z;
        s.width = width;
        s.height = 0.4;
        return s;
    }
    zel::BPCSearch search;
    std::vector<zel::NotationTextSource> texts;
    std::vector<std::array<double, 4>> segments;
};

const NotationFloor& floorData()
{
    static const NotationFloor data;
    return data;
}

// The channel as the search runs it (sweep) or in its first, literal form (the reference); the
// place of each label's texts, its beam and its leader's length make the signature by which the
// two are compared, kept as numbers (only compared, never shown).
std::vector<double> runChannel(const NotationFloor& f, zel::NotationScan scan, size_t& labels, size_t& tied)
{
    const auto& beams = f.search.list(4);
    const zel::NotationTolerances tol{0.05234, 0.002};
    zel::NotationChannel channel;
    if (scan == zel::NotationScan::literal) {
        zel::notation_reference::runBeamChannelLiterally(f.texts, f.segments, tol, beams, channel);
    } else {
        zel::collectNotationTexts(f.texts, f.segments, tol, channel, scan);
        zel::buildNotationLabels(channel, tol, true, {}, {}, scan);
        zel::assignLeadersToGroups(channel, {1, 0});
        zel::linkLeadersToResults(channel, beams, false);
        zel::linkLeadersToLabels(channel, true, scan);
        zel::splitLeaderLabels(channel);
        zel::matchLabelsToBeams(channel, beams);
        zel::extendLabelsAlongSpans(channel, beams);
    }
    labels = tied = 0;
    std::vector<double> signature{double(channel.leaders.size())};
    signature.reserve(4096);
    for (const auto& group : channel.labelGroups)
        for (const auto& label : group) {
            ++labels;
            tied += label->leader && !label->leader->beam.expired();
            for (const auto& t : label->texts) {
                signature.push_back(t->position[0]);
                signature.push_back(t->position[1]);
            }
            const auto beam = label->beam.lock();
            signature.push_back(-1.0 - double(beam ? beam->runtimeId : 0u));
            signature.push_back(-1.0 - double(label->leader ? label->leader->points.size() : 0u));
        }
    return signature;
}

// Arg 0: sorted sweeps; arg 1: the literal form. Both must find the same labels and matches.
void BM_NotationChannel(benchmark::State& state)
{
    const NotationFloor& f = floorData();
    const zel::NotationScan scan = state.range(0) == 0 ? zel::NotationScan::sweep : zel::NotationScan::literal;
    size_t labels = 0, tied = 0;
    static const std::vector<double> literal = [&] {
        size_t a = 0, b = 0;
        return runChannel(f, zel::NotationScan::literal, a, b);
    }();
    if (runChannel(f, zel::NotationScan::sweep, labels, tied) != literal) {
        state.SkipWithError("the sweep and the literal form disagree");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(runChannel(f, scan, labels, tied));
    state.counters["labels"] = double(labels);
    state.counters["tied_blocks"] = double(tied);
}
BENCHMARK(BM_NotationChannel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ParsingAlone(benchmark::State& state)
{
    const NotationFloor& f = floorData();
    for (auto _ : state) {
        size_t flags = 0;
        for (const auto& t : f.texts) {
            zel::UniformSetting record;
            zel::parseNotationLine(t.text, {}, {}, record);
            flags += record.flags;
        }
        benchmark::DoNotOptimize(flags);
    }
}
BENCHMARK(BM_ParsingAlone)->Unit(benchmark::kMillisecond);

// The names wanted, as a floor of many variants asks for them: 60 names, each 25 times.
std::vector<std::string> wantedRecordNames()
{
    std::vector<std::string> out;
    for (int i = 0; i < 1500; ++i)
        out.push_back("KL" + std::to_string(i % 60 + 1) + (i % 7 == 0 ? "_3" : ""));
    return out;
}

// The naming as a scan of the list: the stem test over every record, then every candidate
// looked for along the list.
std::vector<std::string> nameLiterally(const std::vector<std::string>& wanted)
{
    std::vector<std::shared_ptr<zel::Beam2D_Data>> records;
    std::vector<std::string> names;
    const auto exists = [&](const std::string& n) {
        return std::any_of(records.begin(), records.end(), [&](const auto& r) { return r->name == n; });
    };
    for (const std::string& name : wanted) {
        const std::string base = zel::stripNumericSuffix(name);
        const bool stemTaken = std::any_of(records.begin(), records.end(),
                                           [&](const auto& r) { return zel::stripNumericSuffix(r->name) == base; });
        std::string candidate;
        for (uint64_t n = stemTaken ? 2 : 1;; ++n)
            if (candidate = base + "_" + std::to_string(n); !exists(candidate))
                break;
        records.push_back(std::make_shared<zel::Beam2D_Data>(candidate));
        names.push_back(candidate);
    }
    return names;
}

std::vector<std::string> nameThroughSearch(const std::vector<std::string>& wanted)
{
    zel::BeamNotationSearch search;
    std::vector<std::string> names;
    for (const std::string& name : wanted)
        names.push_back(search.findOrAddRecognized(search.makeUniqueRecognizedName(name))->name);
    return names;
}

// Arg 0: the search's name index; arg 1: literal list scans. Both must give the same names.
void BM_RecognisedNaming(benchmark::State& state)
{
    static const std::vector<std::string> wanted = wantedRecordNames();
    if (nameThroughSearch(wanted) != nameLiterally(wanted)) {
        state.SkipWithError("the name index and the literal scans disagree");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(state.range(0) == 0 ? nameThroughSearch(wanted) : nameLiterally(wanted));
    state.counters["records"] = double(wanted.size());
}
BENCHMARK(BM_RecognisedNaming)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
