// Notation texts and leader lines of a drawing: any texts at any places and any leader segments
// go through the whole label pipeline (lines split and joined, direction groups, stacking,
// leaders chained and tied to beams, columns and labels, labels beside beams, spans) without a
// crash, a read outside a list or an undefined conversion.
//
// Input: records of 13 bytes: six signed 16-bit values (x, z, direction x, direction z, width,
// height, in hundredths) and a text length n, followed by n bytes of UTF-8 text; a record whose
// length byte is 255 is a leader segment (the four first values: x0, z0, x1, z1).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "recognition/BPCSearch.h"
#include "recognition/NotationLabels.h"
#include "recognition/SearchResult.h"
#include "vorn/core/UTFString.h"

namespace {

double value(const uint8_t* p)
{
    return double(int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8)) / 100.0;
}

std::shared_ptr<zel::SearchResult> box(zel::BPCSearch& search, int32_t kind, float x0, float z0, float x1, float z1)
{
    auto r = search.createResult(kind);
    r->recognisedOutline = {VORN::Vector3(x0, 0, z0), VORN::Vector3(x1, 0, z0), VORN::Vector3(x1, 0, z1),
                            VORN::Vector3(x0, 0, z1)};
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<zel::NotationTextSource> texts;
    std::vector<std::array<double, 4>> segments;
    size_t at = 0;
    while (at + 13 <= size && texts.size() + segments.size() < 64) {
        const uint8_t* r = data + at;
        const size_t n = r[12];
        at += 13;
        if (n == 255) {
            segments.push_back({value(r), value(r + 2), value(r + 4), value(r + 6)});
            continue;
        }
        zel::NotationTextSource t;
        t.x = value(r);
        t.z = value(r + 2);
        t.dirX = value(r + 4);
        t.dirZ = value(r + 6);
        t.width = value(r + 8);
        t.height = value(r + 10);
        const size_t len = std::min(n, size - at);
        t.text = VORN::UTFString(std::string(reinterpret_cast<const char*>(data + at), len)).asWStr();
        at += len;
        texts.push_back(std::move(t));
    }
    if (!texts.empty() && at < size)
        texts.back().height = std::numeric_limits<double>::quiet_NaN();  // a broken box now and then

    zel::BPCSearch search;
    box(search, zel::kResultBeam, 0, 0, 6, 0.3f);
    box(search, zel::kResultBeam, 6.5f, 0, 12.5f, 0.3f);
    box(search, zel::kResultBeam, 0, 0, 0.3f, 6);
    auto column = box(search, zel::kResultColumn, 6, -0.1f, 6.5f, 0.4f);
    search.list(4)[0]->addLink(column);
    search.list(4)[1]->addLink(column);

    for (const bool beamMode : {true, false}) {
        const zel::NotationTolerances tol = beamMode ? zel::NotationTolerances{0.05234, 0.002}
                                                     : zel::NotationTolerances{0.0034906601, 0.001};
        zel::NotationChannel channel;
        zel::collectNotationTexts(texts, segments, tol, channel);
        zel::buildNotationLabels(channel, tol, beamMode, {}, {});
        zel::assignLeadersToGroups(channel, beamMode ? zel::PlanPoint{1, 0} : zel::PlanPoint{0, 1});
        zel::linkLeadersToResults(channel, search.list(beamMode ? 4 : 1), !beamMode);
        zel::linkLeadersToLabels(channel, beamMode);
        if (beamMode) {
            zel::splitLeaderLabels(channel);
            zel::matchLabelsToBeams(channel, search.list(4));
            zel::extendLabelsAlongSpans(channel, search.list(4));
        } else {
            zel::linkFreeLeadersToColumnLabels(channel);
        }
    }
    return 0;
}
