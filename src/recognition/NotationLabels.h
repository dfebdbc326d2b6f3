// Plan notation of a reference drawing as the notation search reads it: the text lines of one
// channel (X beams, Y beams or column names) in the frame of their direction group, lines joined
// into labels (one notation block each), and the leader lines that tie labels to beams and
// columns. Everything here works on plain copies of the drawing's texts and leader lines, so a
// search can run on a worker while the drawing is shown.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "recognition/BeamNotationParser.h"

namespace zel {

class NotationLabel;
class NotationLeader;
class SearchResult;
class UniformSetting;

using PlanPoint = std::array<double, 2>;

// One text element of the drawing as copied on the application thread: its text (line feeds
// between lines), plan anchor (x, z) of its first character at the top of the block, reading
// direction in plan, and its box width and height (unscaled).
struct NotationTextSource {
    std::u16string text;
    double x = 0, z = 0;
    double dirX = 1, dirZ = 0;
    double width = 0, height = 0;
};

// One line of text in plan.
class NotationText {
public:
    NotationText();
    // A text reading into the given record (which may live in a block shared with other texts).
    explicit NotationText(std::shared_ptr<UniformSetting> record);
    // (alongGap, perpGap) to the other text; negative values are overlaps.
    std::pair<float, float> gapTo(const NotationText& other) const;

    PlanPoint position{0, 0};
    PlanPoint direction{0, 0};
    double along = 0, perp = 0;
    double width = 0;
    int32_t kind = 1;
    uint64_t positionKey = 0;
    PlanPoint unitDirection{0, 0};
    bool used = false;
    std::vector<std::u16string> lines;
    std::shared_ptr<UniformSetting> notation;
    double lineHeight = 0;
};

// A leader line of the notation layer.
class NotationLeader {
public:
    // Reverses the points, and the frame points when both lists are as long.
    void reverse();

    std::vector<PlanPoint> points;
    std::vector<PlanPoint> framePoints;  // (along, perp) in the frame of its group
    NotationLabel* label = nullptr;
    std::weak_ptr<SearchResult> beam;                 // the beam (or column) its last point lies in
    std::vector<std::weak_ptr<SearchResult>> beams;  // further spans that took its label
    bool given = false;                               // taken by a label group
};

// One notation block: its texts (the first is the start text) and its box in the group frame.
class NotationLabel {
public:
    void updateBox();
    float alongMin() const { return box[0]; }
    float perpMax() const { return box[1]; }
    float alongMax() const { return box[2]; }
    float perpMin() const { return box[3]; }
    // The union of the flags of its texts.
    uint32_t flags() const;

    std::vector<std::shared_ptr<NotationText>> texts;
    std::array<float, 4> box{0, 0, 0, 0};  // along min, perp max, along max, perp min
    NotationLeader* leader = nullptr;
    std::weak_ptr<SearchResult> beam;  // matched by proximity
};

using NotationLabelGroups = std::vector<std::vector<std::shared_ptr<NotationLabel>>>;
using NotationLeaderGroups = std::vector<std::vector<NotationLeader*>>;

// The texts, labels and leaders of one channel.
struct NotationChannel {
    std::vector<std::shared_ptr<NotationText>> texts;
    std::vector<std::shared_ptr<NotationLeader>> leaders;
    NotationLabelGroups labelGroups;
    NotationLeaderGroups leaderGroups;
};

// Channel tolerances: angle (radians) and distance (metres).
struct NotationTolerances {
    double angle = 0.05234;
    double distance = 0.002;
};

// ---- Texts and labels ------------------------------------------------------------------------------
// How the pairs of texts and leaders are looked at: sweeps and indexes stop where every further
// candidate is out of reach; literal scans look at every pair (the same results, for
// measurements).
enum class NotationScan { sweep, literal };
// The texts of one channel from its copied text elements (a text of n lines becomes n one-line
// texts, one line height apart) and its leaders from its copied leader segments (collinear
// pieces merged, pieces meeting end to end chained).
void collectNotationTexts(const std::vector<NotationTextSource>& sources,
                          const std::vector<std::array<double, 4>>& leaderSegments, const NotationTolerances& tol,
                          NotationChannel& channel, NotationScan scan = NotationScan::sweep);
// Groups the texts by direction, joins pieces of one line, parses the beam notation (beamMode)
// or marks the texts as column names, and stacks lines into labels.
void buildNotationLabels(NotationChannel& channel, const NotationTolerances& tol, bool beamMode,
                         const GradeAliasMap& barAliases, const GradeAliasMap& stirrupAliases,
                         NotationScan scan = NotationScan::sweep);

// ---- Leaders ---------------------------------------------------------------------------------------
// Gives each leader to the first label group in whose frame it runs across (axis (1, 0)) or
// along (axis (0, 1)) the texts.
void assignLeadersToGroups(NotationChannel& channel, const PlanPoint& axis);
// Ties every leader to the first live result whose outline holds one of its ends (the leader
// turned so that its last point lies inside); columnMode tests outlines grown inwards by 0.05.
void linkLeadersToResults(NotationChannel& channel, const std::vector<std::shared_ptr<SearchResult>>& results,
                          bool columnMode);
void linkLeaderToResult(const std::vector<NotationLeader*>& leaders,
                        const std::vector<std::shared_ptr<SearchResult>>& results, bool columnMode);
// Ties the leaders of each group to the label their free end points at.
void linkLeadersToLabels(NotationChannel& channel, bool beamMode, NotationScan scan = NotationScan::sweep);
// Column names: leaders no group took are tied to the label whose grown box holds an end.
void linkFreeLeadersToColumnLabels(NotationChannel& channel);
// A label with a leader that lacks a name or stirrups keeps only its named texts; the rest
// become a label of their own.
void splitLeaderLabels(NotationChannel& channel);
// Ties the labels without leader to the parallel beam they lie beside.
void matchLabelsToBeams(NotationChannel& channel, const std::vector<std::shared_ptr<SearchResult>>& beams);
// Passes a named block along the collinear spans of its beam: a span without labels next to a
// labelled one takes its labels (its span count is lowered where a support lies between), and
// every span of the line learns whether the counts added up (notationConsistent).
void extendLabelsAlongSpans(NotationChannel& channel, const std::vector<std::shared_ptr<SearchResult>>& beams);
// True when a column or wall linked to the beam, or to a beam linked to it, has the centre of its
// outline's box beyond `alongMid` along the direction.
bool supportBeyond(const PlanPoint& direction, const SearchResult& beam, double alongMid);

}  // namespace zel
