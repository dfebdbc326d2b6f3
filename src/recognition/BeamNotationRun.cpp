// The notation search of a floor: a copy of the drawing's notation texts and leader lines, the
// beam channels tied to beams and turned into recognised records, and the column names.
#include "recognition/BeamNotationSearch.h"

#include <algorithm>
#include <cmath>

#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationSettings.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/UniformSetting.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

// Where one channel finds its input: textCategory indexes the drawing's textCategories,
// leaderCategory is a key of its objectLists.
struct ChannelRule {
    int32_t textCategory;
    int32_t leaderCategory;
    NotationTolerances tolerances;
};

// Indexed by channel number, like snapshot and channels, so the row order has to follow kChannelX,
// kChannelY and kChannelColumns.
constexpr ChannelRule kChannelRules[3] = {
    {1, 13, {0.05234, 0.002}},
    {2, 14, {0.05234, 0.002}},
    {3, 15, {0.0034906601, 0.001}},
};

// The element as a plain text: the anchor its top left corner takes when aligned to the start in
// both directions, its box and reading direction, through the batch's own transform.
NotationTextSource copyTextElement(const TextElement& e, const VORN::Matrix4& batchMatrix,
                                   const VORN::Quaternion& batchOrientation)
{
    NotationTextSource source;
    source.text = e.text.asWStr();
    double width = double(e.bounds[2]) - e.bounds[0];
    double height = double(e.bounds[3]) - e.bounds[1];
    VORN::Vector3 corner(e.bounds[0], e.bounds[3], 0.0f);
    if (!e.hasContent()) {
        // Never laid out: the box from the font size, one character cell per code unit.
        size_t longest = 0, current = 0, lines = 1;
        for (char16_t c : source.text) {
            if (c == u'\n') {
                ++lines;
                current = 0;
            } else {
                longest = std::max(longest, ++current);
            }
        }
        // "KL1\n2Φ25" has a longest line of 4 units and 2 lines; with fontSize 0.3 and charWidth
        // 0.5 the box is 4 * 0.3 * 0.5 = 0.6 wide and 2 * 0.3 = 0.6 high.
        width = double(longest) * e.fontSize * e.charWidth;
        height = double(lines) * e.fontSize;
        corner = VORN::Vector3(0.0f, float(height), 0.0f);
    }
    // The corner is turned by the element before its position is added, and the batch matrix comes
    // last. The reading axis uses the two orientations alone, because a direction must not pick up
    // a translation.
    const VORN::Vector3 anchor = batchMatrix * (e.position + e.orientation * corner);
    const VORN::Vector3 axis = (batchOrientation * e.orientation) * VORN::Vector3::UNIT_X;
    source.x = anchor.x;
    source.z = anchor.z;
    source.dirX = axis.x;
    source.dirZ = axis.z;
    source.width = width;
    source.height = height;
    return source;
}

void copyLeaderSegments(const std::vector<std::shared_ptr<BaseObject>>& entities,
                        std::vector<std::array<double, 4>>& out)
{
    for (const auto& entity : entities) {
        // The cast gives null for an empty pointer as well as for another kind of object, so both
        // are passed over here.
        const auto* shape = dynamic_cast<const Shape3D*>(entity.get());
        if (!shape || !shape->outline)
            continue;
        for (const SingleLine& line : shape->outline->lines) {
            const auto& v = line.vertices;
            for (size_t i = 1; i < v.size(); ++i)
                out.push_back({v[i - 1].x, v[i - 1].z, v[i].x, v[i].z});
            // A closed line does not repeat its first vertex, so the last edge is added here: a
            // triangle gives two segments above and the third one now. With two vertices the
            // closing edge would only repeat the single segment backwards.
            if (line.closed && v.size() > 2)
                out.push_back({v.back().x, v.back().z, v.front().x, v.front().z});
        }
    }
}

bool liveBeam(const std::shared_ptr<SearchResult>& r)
{
    // A result that is gone or hidden counts as no beam and receives no labels.
    return r && !r->hidden;
}

// The first text of the label with a name, without its span count; empty when none.
std::u16string leaderLabelName(const NotationLabel& label)
{
    for (const auto& t : label.texts)
        if (t->notation && (t->notation->flags & UniformSetting::hasName))
            return nameWithoutSpans(t->notation->name.asWStr());
    return {};
}

}  // namespace

// Replaces all three channel snapshots. The searches read their texts and leader lines from these
// copies only, so this has to run before them, and again when the drawing has changed.
void BeamNotationSearch::takeSnapshot(const StrReferenceGraph& drawing)
{
    for (int c = 0; c < 3; ++c) {
        ChannelSnapshot& s = snapshot[size_t(c)];
        s.texts.clear();
        s.leaderSegments.clear();
        const ChannelRule& rule = kChannelRules[c];
        // A drawing with fewer text categories simply leaves this channel without texts.
        if (size_t(rule.textCategory) < drawing.textCategories.size())
            for (const auto& batch : drawing.textCategories[size_t(rule.textCategory)]) {
                if (!batch)
                    continue;
                const VORN::Matrix4 matrix = batch->getLocalMatrix();
                const VORN::Quaternion orientation = batch->getOrientation();
                for (const auto& element : batch->snapshot())
                    if (element)
                        s.texts.push_back(copyTextElement(*element, matrix, orientation));
            }
        const auto found = drawing.objectLists.find(rule.leaderCategory);
        if (found != drawing.objectLists.end())
            copyLeaderSegments(found->second, s.leaderSegments);
    }
}

// Runs both beam channels, gathers the resulting labels per beam and has the records built from
// them. The aliases are stored first because searchColumnNames has no alias parameters and passes
// on these members.
void BeamNotationSearch::searchBeams(BPCSearch& results, const GradeAliasMap& bars, const GradeAliasMap& stirrups)
{
    barAliases = bars;
    stirrupAliases = stirrups;
    const std::vector<std::shared_ptr<SearchResult>>& beams = results.list(4);
    for (int c : {kChannelX, kChannelY}) {
        NotationChannel& channel = channels[size_t(c)];
        const ChannelRule& rule = kChannelRules[c];
        // The steps hand their results on through the channel, so their order matters: labels must
        // exist before leaders can be tied to them, and the leaders are linked to beams before
        // they are linked to labels.
        collectNotationTexts(snapshot[size_t(c)].texts, snapshot[size_t(c)].leaderSegments, rule.tolerances, channel);
        buildNotationLabels(channel, rule.tolerances, true, barAliases, stirrupAliases);
        assignLeadersToGroups(channel, {1, 0});
        linkLeadersToResults(channel, beams, false);
        linkLeadersToLabels(channel, true);
        splitLeaderLabels(channel);
        matchLabelsToBeams(channel, beams);
        extendLabelsAlongSpans(channel, beams);
    }
    for (int c : {kChannelX, kChannelY}) {
        std::vector<VORN::Vector2>& saved = c == kChannelX ? savedDirectionsX : savedDirectionsY;
        saved.clear();
        for (const auto& group : channels[size_t(c)].labelGroups)
            if (!group.empty() && !group.front()->texts.empty()) {
                // One direction is kept per label group, taken from the first text of its first
                // label; a group whose first label has no texts adds none.
                const PlanPoint d = group.front()->texts.front()->direction;
                saved.push_back(VORN::Vector2(float(d[0]), float(d[1])));
            }
    }

    // Labels per beam, the beams in list order.
    clearBeamSettingNames(results);
    // Both lists run parallel to beams: index i means the same beam in all three.
    std::vector<BeamLabels> perBeam(beams.size());
    std::vector<std::vector<const NotationLabel*>> labelsOfBeam(beams.size());
    // Beams are compared by pointer, so a result that is no longer in the list gives -1 and its
    // label is dropped.
    const auto indexOf = [&](const std::shared_ptr<SearchResult>& beam) -> std::ptrdiff_t {
        const auto it = std::find(beams.begin(), beams.end(), beam);
        return it == beams.end() ? -1 : it - beams.begin();
    };
    for (int c : {kChannelX, kChannelY})
        for (const auto& group : channels[size_t(c)].labelGroups)
            for (const auto& label : group) {
                // A label with a leader goes by the leader's beam alone; its own beam is not
                // consulted even when the leader's has expired. An expired pointer locks to null,
                // which liveBeam rejects.
                std::shared_ptr<SearchResult> beam = label->leader ? label->leader->beam.lock() : label->beam.lock();
                if (liveBeam(beam))
                    if (const std::ptrdiff_t i = indexOf(beam); i >= 0)
                        labelsOfBeam[size_t(i)].push_back(label.get());
                if (!label->leader)
                    continue;
                const std::u16string name = leaderLabelName(*label);
                for (const auto& weak : label->leader->beams) {
                    const std::shared_ptr<SearchResult> other = weak.lock();
                    const std::ptrdiff_t i = liveBeam(other) ? indexOf(other) : -1;
                    // The first leader that brings a name keeps the beam. An empty name does not
                    // claim it, so a later leader can still supply one.
                    if (i < 0 || !perBeam[size_t(i)].leaderName.empty())
                        continue;
                    perBeam[size_t(i)].leaderName = name;
                    // A beam with no label so far borrows the leader's. The test for empty also
                    // stops a label that was just added through leader->beam from being entered
                    // twice.
                    if (labelsOfBeam[size_t(i)].empty())
                        labelsOfBeam[size_t(i)].push_back(label.get());
                }
            }
    std::vector<BeamLabels> withLabels;
    for (size_t i = 0; i < beams.size(); ++i) {
        if (labelsOfBeam[i].empty() && perBeam[i].leaderName.empty())
            continue;
        // perBeam[i] is moved from and not read again; only its leaderName was filled, so the beam
        // is set here and the labels below.
        BeamLabels entry = std::move(perBeam[i]);
        entry.beam = beams[i];
        std::vector<PlacedNotationText> placed;
        for (const NotationLabel* label : labelsOfBeam[i]) {
            std::vector<std::shared_ptr<UniformSetting>>& records = entry.labels.emplace_back();
            for (const auto& t : label->texts) {
                records.push_back(t->notation);
                size_t longest = 0;
                // The width is estimated as the longest line times the line height: lines of 7 and
                // 4 units at height 0.3 give 2.1. placeUnplacedBars uses it as the reach of the
                // text along the beam.
                for (const auto& line : t->lines)
                    longest = std::max(longest, line.size());
                placed.push_back({t->notation, t->position[0], t->position[1], t->direction[0], t->direction[1],
                                  double(longest) * t->lineHeight});
            }
        }
        const SearchResult& beam = *beams[i];
        // The placed entries share their records with entry.labels, so moving the bars here
        // changes what buildBeamSettings reads later; it must happen before that call. A beam
        // without a two-point centre line is measured by the axis of its outline.
        if (beam.centreLine.size() >= 2) {
            placeUnplacedBars(placed, beam.centreLine[0].x, beam.centreLine[0].z, beam.centreLine[1].x,
                              beam.centreLine[1].z);
        } else {
            const SearchResult::outlineAxisResult axis = beam.outlineAxis();
            placeUnplacedBars(placed, axis.start.x, axis.start.z, axis.end.x, axis.end.z);
        }
        withLabels.push_back(std::move(entry));
    }
    // Without a callback or a floor the range text is empty, and the names of used records then
    // begin with just "F_".
    buildBeamSettings(withLabels, rangeTextOfFloor && floor ? rangeTextOfFloor(floor) : std::string());

    // Tells storePendingBeamSettings that this search holds records for the library; storing them
    // clears the flag.
    recordsPending = true;
    results.beamLabelsDirty = true;
    for (const auto& beam : beams)
        if (beam) {
            // All beams are marked, not just the labelled ones, since clearing the names above may
            // have changed beams that got no new one.
            beam->modelShapeDirty = true;
            beam->colourDirty = true;
        }
}

void BeamNotationSearch::searchColumnNames(BPCSearch& results)
{
    NotationChannel& channel = channels[kChannelColumns];
    const ChannelRule& rule = kChannelRules[kChannelColumns];
    collectNotationTexts(snapshot[kChannelColumns].texts, snapshot[kChannelColumns].leaderSegments, rule.tolerances,
                         channel);
    buildNotationLabels(channel, rule.tolerances, false, barAliases, stirrupAliases);
    assignLeadersToGroups(channel, {0, 1});
    const std::vector<std::shared_ptr<SearchResult>>& columns = results.list(1);
    linkLeadersToResults(channel, columns, true);
    std::vector<NotationLeader*> free;
    for (const auto& leader : channel.leaders)
        if (!leader->given) {
            // In this channel leader->beam holds a column. Leaders not marked as given drop the
            // column just linked and are matched again together as one set.
            leader->beam.reset();
            free.push_back(leader.get());
        }
    linkLeaderToResult(free, columns, true);
    linkLeadersToLabels(channel, false);
    linkFreeLeadersToColumnLabels(channel);
    nameColumns(results);
    results.columnLabelsDirty = true;
}

void BeamNotationSearch::nameColumns(BPCSearch& results)
{
    // The names go first, because the loop below skips a column that already has one; names left
    // from an earlier search would otherwise block the new ones.
    for (const auto& column : results.list(1))
        if (column)
            column->setColumnSettingName({});
    for (const auto& group : channels[kChannelColumns].labelGroups)
        for (const auto& label : group) {
            // Unlike in searchBeams, a label whose leader has no living target falls back to the
            // column tied to the label itself.
            std::shared_ptr<SearchResult> column =
                label->leader && !label->leader->beam.expired() ? label->leader->beam.lock() : label->beam.lock();
            if (!column || label->texts.empty() || label->texts.front()->lines.empty())
                continue;
            // A column takes the name of the first label tied to it.
            if (!column->columnSettingName.empty())
                continue;
            std::string name = VORN::UTFString(label->texts.front()->lines.front()).asUTF8();
            const size_t first = name.find_first_not_of(" \t");
            // A first line of blanks and tabs names nothing, which leaves the column free for a
            // later label.
            if (first == std::string::npos)
                continue;
            // Trims both ends: in "  KZ1 " the first kept character is at 2 and the last at 4, so
            // 4 - 2 + 1 = 3 characters remain.
            name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
            column->setColumnSettingName(name);
        }
}

}  // namespace zel
