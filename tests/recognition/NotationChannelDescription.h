// Notation texts made for tests, and everything a notation channel found written out as numbers
// and texts, for tests that hold one search against another.
#pragma once

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "recognition/NotationLabels.h"
#include "recognition/SearchResult.h"
#include "recognition/UniformSetting.h"

namespace zel::notationtest {

// A one-line text with its top left corner at (x, z), reading along +x.
inline NotationTextSource plainText(const std::u16string& text, double x, double z, double width, double lineHeight)
{
    // Direction is left at the struct's defaults; a test that wants another one sets dirX and dirZ
    // on the returned value.
    NotationTextSource s;
    s.text = text;
    s.x = x;
    s.z = z;
    s.width = width;
    // Counting starts at one, so an empty text still has the height of one line and a trailing
    // line feed adds one: "A\nB\nC" at a line height of 0.4 gives a height of 1.2.
    size_t lines = 1;
    for (char16_t c : text)
        lines += c == u'\n';
    s.height = lineHeight * double(lines);
    return s;
}

// Everything a channel found, as numbers and texts: per label its texts (place, lines, width,
// frame place, content as it was left), box, leader and beam; per leader its points, label and
// beams; per beam whether its line's counts added up.
inline std::vector<std::string> channelDescription(const NotationChannel& channel,
                                                   const std::vector<std::shared_ptr<SearchResult>>& beams)
{
    std::vector<std::string> out;
    // Seventeen significant digits tell any two different finite doubles apart, so equal entries
    // mean equal values without a tolerance. Zeros of different sign also differ here, though ==
    // would call them equal.
    const auto num = [](double v) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.17g", v);
        return std::string(buffer);
    };
    // The id stands in for the pointer, and a beam that was never set or has expired reads "-".
    const auto beamId = [](const std::weak_ptr<SearchResult>& b) {
        const auto locked = b.lock();
        return locked ? std::to_string(locked->runtimeId) : std::string("-");
    };
    // Labels are numbered straight through all groups, since addresses would differ between two
    // channels: after a group of three, the next group's first label is 3.
    std::vector<const NotationLabel*> labelOrder;
    for (size_t g = 0; g < channel.labelGroups.size(); ++g)
        for (const auto& label : channel.labelGroups[g])
            labelOrder.push_back(label.get());
    const auto labelId = [&](const NotationLabel* l) {
        const auto it = std::find(labelOrder.begin(), labelOrder.end(), l);
        return it == labelOrder.end() ? std::string("-") : std::to_string(it - labelOrder.begin());
    };
    // A null leader gives "-", while one that is set but not in the channel's list gives "?", so
    // the two cases stay distinct.
    const auto leaderId = [&](const NotationLeader* l) {
        for (size_t i = 0; i < channel.leaders.size(); ++i)
            if (channel.leaders[i].get() == l)
                return std::to_string(i);
        return std::string(l ? "?" : "-");
    };
    for (size_t g = 0; g < channel.labelGroups.size(); ++g) {
        out.push_back("group " + std::to_string(g) + " of " + std::to_string(channel.labelGroups[g].size()));
        for (const auto& label : channel.labelGroups[g]) {
            std::string s = "label";
            for (const float b : label->box)
                s += " " + num(b);
            s += " leader " + leaderId(label->leader) + " beam " + beamId(label->beam);
            for (const auto& t : label->texts) {
                // The line feed keeps all texts of a label inside one entry, so a mismatch at an
                // index concerns a whole label.
                s += "\n  text " + num(t->position[0]) + " " + num(t->position[1]) + " " + num(t->width) + " " +
                     num(t->along) + " " + num(t->perp) + " " + num(t->lineHeight) + " " + num(t->direction[0]) +
                     " " + num(t->direction[1]) + " lines";
                for (const auto& line : t->lines)
                    s += " [" + std::string(line.begin(), line.end()) + "]";
                if (t->notation) {
                    const UniformSetting& n = *t->notation;
                    s += " flags " + std::to_string(n.flags) + " spans " + std::to_string(n.spanCount) + " sizes " +
                         std::to_string(n.width) + "x" + std::to_string(n.height) + " stirrups " +
                         std::to_string(n.stirrupDiameter1) + "/" + std::to_string(n.stirrupSpacing1) + " bars";
                    for (const int32_t v : n.top.values)
                        s += " " + std::to_string(v);
                    // Without the bar, top {2} with bottom {4} would read the same as top {2, 4}
                    // with no bottom values.
                    s += " |";
                    for (const int32_t v : n.bottom.values)
                        s += " " + std::to_string(v);
                }
            }
            out.push_back(s);
        }
    }
    for (size_t i = 0; i < channel.leaders.size(); ++i) {
        const NotationLeader& l = *channel.leaders[i];
        std::string s = "leader " + std::to_string(i) + " label " + labelId(l.label) + " beam " + beamId(l.beam) +
                        " given " + std::to_string(l.given) + " points";
        // Points keep their stored order, so a leader turned round gives a different entry.
        for (const PlanPoint& p : l.points)
            s += " " + num(p[0]) + "," + num(p[1]);
        s += " spans";
        for (const auto& b : l.beams)
            s += " " + beamId(b);
        out.push_back(s);
    }
    // This state lives on the beams, not in the channel: when two searches share beams, describe
    // the first before running the second.
    for (const auto& beam : beams)
        out.push_back("beam " + std::to_string(beam->runtimeId) + " consistent " +
                      std::to_string(beam->notationConsistent));
    return out;
}

}  // namespace zel::notationtest
