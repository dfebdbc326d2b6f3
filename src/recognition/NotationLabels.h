// Plan notation of a reference drawing as the notation search reads it: the text lines of one
// channel (X beams, Y beams or column names) in the frame of their direction group, lines joined
// into labels (one notation block each), and the leader lines that tie labels to beams and
// columns. Everything here works on plain copies of the drawing's texts and leader lines, so a
// search can run on a worker while the drawing is shown.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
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

// The lines of a text: a list whose first line lies in the list itself (a text of the search
// holds one line, and a list of one line takes no allocation), the others after it.
class NotationLines {
public:
    template <class Owner, class Line>
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::u16string;
        using difference_type = std::ptrdiff_t;
        using pointer = Line*;
        using reference = Line&;
        Iterator() = default;
        Iterator(Owner* owner, size_t at) : owner_(owner), at_(at) {}
        reference operator*() const { return (*owner_)[at_]; }
        pointer operator->() const { return &(*owner_)[at_]; }
        Iterator& operator++() { ++at_; return *this; }
        Iterator operator++(int) { Iterator was = *this; ++at_; return was; }
        Iterator& operator--() { --at_; return *this; }
        Iterator& operator+=(difference_type d) { at_ = size_t(difference_type(at_) + d); return *this; }
        Iterator& operator-=(difference_type d) { return *this += -d; }
        Iterator operator--(int) { Iterator was = *this; --at_; return was; }
        friend Iterator operator+(difference_type d, const Iterator& i) { return i + d; }
        Iterator operator+(difference_type d) const { Iterator i = *this; return i += d; }
        Iterator operator-(difference_type d) const { Iterator i = *this; return i += -d; }
        difference_type operator-(const Iterator& o) const { return difference_type(at_) - difference_type(o.at_); }
        reference operator[](difference_type d) const { return (*owner_)[size_t(difference_type(at_) + d)]; }
        bool operator==(const Iterator& o) const { return at_ == o.at_; }
        auto operator<=>(const Iterator& o) const { return at_ <=> o.at_; }

    private:
        Owner* owner_ = nullptr;
        size_t at_ = 0;
    };
    using iterator = Iterator<NotationLines, std::u16string>;
    using const_iterator = Iterator<const NotationLines, const std::u16string>;
    using value_type = std::u16string;
    using size_type = size_t;

    NotationLines() = default;
    NotationLines(std::initializer_list<std::u16string> lines) { assign(lines.begin(), lines.end()); }
    NotationLines(const std::vector<std::u16string>& lines) { assign(lines.begin(), lines.end()); }
    NotationLines& operator=(std::initializer_list<std::u16string> lines)
    {
        assign(lines.begin(), lines.end());
        return *this;
    }

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::u16string& operator[](size_t i) { return i == 0 ? first_ : rest_[i - 1]; }
    const std::u16string& operator[](size_t i) const { return i == 0 ? first_ : rest_[i - 1]; }
    std::u16string& front() { return first_; }
    const std::u16string& front() const { return first_; }
    std::u16string& back() { return (*this)[count_ - 1]; }
    const std::u16string& back() const { return (*this)[count_ - 1]; }
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, count_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }

    void reserve(size_t n)
    {
        if (n > 1)
            rest_.reserve(n - 1);
    }
    void push_back(std::u16string line)
    {
        if (count_ == 0)
            first_ = std::move(line);
        else
            rest_.push_back(std::move(line));
        ++count_;
    }
    template <class... Args>
    std::u16string& emplace_back(Args&&... args)
    {
        if (count_ == 0) {
            first_ = std::u16string(std::forward<Args>(args)...);
            ++count_;
            return first_;
        }
        ++count_;
        return rest_.emplace_back(std::forward<Args>(args)...);
    }
    void resize(size_t n)
    {
        if (n == 0)
            first_.clear();
        rest_.resize(n > 1 ? n - 1 : 0);
        count_ = n;
    }
    void clear() { resize(0); }
    // The list of the one line given.
    void assignOne(const std::u16string& line)
    {
        first_ = line;
        rest_.clear();
        count_ = 1;
    }
    template <class It>
    void assign(It from, It to)
    {
        clear();
        for (; from != to; ++from)
            push_back(*from);
    }
    bool operator==(const NotationLines& o) const
    {
        return count_ == o.count_ && (count_ == 0 || first_ == o.first_) && rest_ == o.rest_;
    }

private:
    std::u16string first_;
    std::vector<std::u16string> rest_;
    size_t count_ = 0;
};

// A list of plan points whose first two lie in the list itself (a leader's frame places are
// mostly its two ends), the list taking an allocation only past them. Its points lie one after
// the other, as in a vector.
class PlanPointList {
public:
    PlanPointList() = default;
    PlanPointList(const PlanPointList& o) { *this = o; }
    PlanPointList(PlanPointList&& o) noexcept { *this = std::move(o); }
    PlanPointList& operator=(const PlanPointList& o)
    {
        if (this != &o) {
            clear();
            reserve(o.size_);
            std::copy(o.begin(), o.end(), data());
            size_ = o.size_;
        }
        return *this;
    }
    PlanPointList& operator=(PlanPointList&& o) noexcept
    {
        if (this != &o) {
            heap_ = std::move(o.heap_);
            local_ = o.local_;
            size_ = o.size_;
            capacity_ = o.capacity_;
            o.size_ = 0;
            o.capacity_ = kLocal;
        }
        return *this;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    PlanPoint* data() { return heap_ ? heap_.get() : local_.data(); }
    const PlanPoint* data() const { return heap_ ? heap_.get() : local_.data(); }
    PlanPoint& operator[](size_t i) { return data()[i]; }
    const PlanPoint& operator[](size_t i) const { return data()[i]; }
    PlanPoint& front() { return data()[0]; }
    const PlanPoint& front() const { return data()[0]; }
    PlanPoint& back() { return data()[size_ - 1]; }
    const PlanPoint& back() const { return data()[size_ - 1]; }
    PlanPoint* begin() { return data(); }
    PlanPoint* end() { return data() + size_; }
    const PlanPoint* begin() const { return data(); }
    const PlanPoint* end() const { return data() + size_; }

    void clear() { size_ = 0; }
    void reserve(size_t n)
    {
        if (n <= capacity_)
            return;
        auto grown = std::make_unique<PlanPoint[]>(n);
        std::copy(begin(), end(), grown.get());
        heap_ = std::move(grown);
        capacity_ = n;
    }
    void push_back(const PlanPoint& p)
    {
        if (size_ == capacity_) {
            const PlanPoint kept = p;  // p may lie in the list
            reserve(2 * capacity_);
            data()[size_++] = kept;
            return;
        }
        data()[size_++] = p;
    }

private:
    static constexpr size_t kLocal = 2;
    std::array<PlanPoint, kLocal> local_{};
    std::unique_ptr<PlanPoint[]> heap_;
    size_t size_ = 0, capacity_ = kLocal;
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
    NotationLines lines;
    std::shared_ptr<UniformSetting> notation;
    double lineHeight = 0;
};

// A leader line of the notation layer.
class NotationLeader {
public:
    // Reverses the points, and the frame points when both lists are as long.
    void reverse();

    std::vector<PlanPoint> points;
    PlanPointList framePoints;  // (along, perp) in the frame of its group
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
// Whether the collections on this thread renew the texts of the block the thread kept from its
// last channel in place (as they do unless told otherwise), or drop them and make every text anew.
void renewKeptNotationTexts(bool renew);
// Whether the collections on this thread make the records of the kept block again (clearing the
// block and making each record anew, as they first did), or set each kept record to a new
// record's values where it lies (as they do unless told otherwise).
void remakeKeptNotationRecords(bool remake);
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
