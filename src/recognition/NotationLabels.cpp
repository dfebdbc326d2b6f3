// Notation texts of a channel, their direction groups, joined line pieces and stacked labels.
#include "recognition/NotationLabels.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "recognition/SegmentProcessor.h"
#include "recognition/UniformSetting.h"

namespace zel {

namespace {

constexpr uint64_t kNotationKeyBias = (uint64_t(1) << 31) - 1;
constexpr uint32_t kAllNotationFlags = 0xFFFFFFFFu;

uint32_t notationTextFlags(const NotationText& t)
{
    return t.notation ? t.notation->flags : 0;
}

uint32_t positionKeyHalf(double value, double step)
{
    double q = std::nearbyint(value / step);
    if (!std::isfinite(q))
        q = 0;  // drawings may carry anything; a key stays a number
    const double clamped = std::clamp(q, -2147483647.0, 2147483647.0);
    return uint32_t((int64_t(clamped) + int64_t(kNotationKeyBias)) & 0xFFFFFFFFu);
}

// Stable by key: the keys are sorted with their places by a byte-wise radix sort (stable, the
// bytes alike in every key skipped), then the texts are moved into that order, so the shared
// pointers move once instead of at every step of a comparison sort. The digits are those of the
// key less the smallest key (the same order), so that keys lying close together across a byte
// boundary (rows on both sides of zero) take the passes of their range only.
void radixSortByKey(std::vector<std::pair<uint64_t, uint32_t>>& order, std::vector<std::pair<uint64_t, uint32_t>>& spare)
{
    spare.resize(order.size());
    uint64_t lowest = ~uint64_t(0);
    for (const auto& e : order)
        lowest = std::min(lowest, e.first);
    uint64_t all = ~uint64_t(0), any = 0;
    for (const auto& e : order) {
        all &= e.first - lowest;
        any |= e.first - lowest;
    }
    for (int shift = 0; shift < 64; shift += 8) {
        if (((all ^ any) >> shift & 0xFF) == 0)
            continue;  // this byte is the same in every key
        std::array<size_t, 257> start{};
        for (const auto& e : order)
            ++start[((e.first - lowest) >> shift & 0xFF) + 1];
        for (size_t d = 1; d < start.size(); ++d)
            start[d] += start[d - 1];
        for (const auto& e : order)
            spare[start[(e.first - lowest) >> shift & 0xFF]++] = e;
        order.swap(spare);
    }
}

// A text of the channel as the label build passes it around: the channel's own pointer to it, so
// that the build's lists, sorts and moves touch no shared ownership (the channel's list stays as
// it is while the build runs); a label takes the shared pointer itself.
struct TextRef {
    const std::shared_ptr<NotationText>* slot;
    NotationText* operator->() const { return slot->get(); }
    NotationText& operator*() const { return **slot; }
    const std::shared_ptr<NotationText>& shared() const { return *slot; }
};

// The buffers of the sorts of one label build, kept from group to group and sort to sort.
struct KeySortBuffers {
    std::vector<std::pair<uint64_t, uint32_t>> order, spare;
    std::vector<std::pair<double, uint32_t>> widths;
    std::vector<TextRef> sorted;
};

// The sort takes each half of the keys less its smallest value, the low half packed right under
// the high one: the same order in fewer bytes (a floor spans a few metres of key steps, not the
// whole range of a half).
void sortByPositionKey(std::vector<TextRef>& texts, KeySortBuffers& b)
{
    uint32_t highMin = UINT32_MAX, lowMin = UINT32_MAX, lowMax = 0;
    for (const auto& t : texts) {
        highMin = std::min(highMin, uint32_t(t->positionKey >> 32));
        lowMin = std::min(lowMin, uint32_t(t->positionKey));
        lowMax = std::max(lowMax, uint32_t(t->positionKey));
    }
    const int lowBits = texts.empty() ? 0 : std::bit_width(lowMax - lowMin);
    b.order.resize(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const uint64_t key = texts[i]->positionKey;
        b.order[i] = {(uint64_t(uint32_t(key >> 32) - highMin) << lowBits) | (uint32_t(key) - lowMin), uint32_t(i)};
    }
    radixSortByKey(b.order, b.spare);
    b.sorted.resize(texts.size());
    for (size_t i = 0; i < b.order.size(); ++i)
        b.sorted[i] = std::move(texts[b.order[i].second]);
    texts.swap(b.sorted);
    b.sorted.clear();  // only moved-from pointers are left there
}

// std::stable_sort of the texts by width, its comparisons made on (width, place) pairs: the same
// sort sees the same answers (not-a-number widths included), and no text is read or pointer moved
// while it runs.
void stableSortByWidthComparing(std::vector<TextRef>& texts, KeySortBuffers& b)
{
    b.widths.resize(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        b.widths[i] = {texts[i]->width, uint32_t(i)};
    std::stable_sort(b.widths.begin(), b.widths.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    b.sorted.resize(texts.size());
    for (size_t i = 0; i < b.widths.size(); ++i)
        b.sorted[i] = std::move(texts[b.widths[i].second]);
    texts.swap(b.sorted);
    b.sorted.clear();
}

// The same order as stableSortByWidthComparing where a group has a few widths (as drawings
// write the texts of a notation in a few sizes): each text is counted under its width's rank
// among the distinct widths (equal as `==` says, so zeros of either sign are one width) and the
// texts are laid out rank by rank, each rank in group order. A group of more widths, or of a
// width that is not a number (which `<` does not order), takes the comparison sort.
void stableSortByWidth(std::vector<TextRef>& texts, KeySortBuffers& b)
{
    constexpr size_t kFewWidths = 16;
    std::array<double, kFewWidths> widths;
    size_t count = 0;
    b.order.resize(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const double width = texts[i]->width;
        if (std::isnan(width)) {
            stableSortByWidthComparing(texts, b);
            return;
        }
        size_t k = 0;
        while (k < count && !(widths[k] == width))
            ++k;
        if (k == count) {
            if (count == kFewWidths) {
                stableSortByWidthComparing(texts, b);
                return;
            }
            widths[count++] = width;
        }
        b.order[i] = {k, uint32_t(i)};
    }
    // The rank of each width in the order of first sight, then where each rank starts.
    std::array<uint32_t, kFewWidths> byRank, rankOf;
    for (size_t k = 0; k < count; ++k)
        byRank[k] = uint32_t(k);
    std::sort(byRank.begin(), byRank.begin() + std::ptrdiff_t(count),
              [&](uint32_t x, uint32_t y) { return widths[x] < widths[y]; });
    for (size_t r = 0; r < count; ++r)
        rankOf[byRank[r]] = uint32_t(r);
    std::array<size_t, kFewWidths + 1> start{};
    for (const auto& e : b.order)
        ++start[rankOf[e.first] + 1];
    for (size_t r = 1; r <= count; ++r)
        start[r] += start[r - 1];
    b.sorted.resize(texts.size());
    for (const auto& e : b.order)
        b.sorted[start[rankOf[e.first]]++] = std::move(texts[e.second]);
    texts.swap(b.sorted);
    b.sorted.clear();
}

// The texts sorted by key (high half, low half) put in the order of (reversed high half, low
// half) as a stable sort would: the runs of one high half are taken from the last to the first,
// each keeping its own order (the low halves rising, equal keys in the order they were).
void reverseRunsOfHighHalf(std::vector<TextRef>& texts, KeySortBuffers& b)
{
    b.sorted.clear();
    b.sorted.reserve(texts.size());
    for (size_t end = texts.size(); end > 0;) {
        const uint64_t high = texts[end - 1]->positionKey >> 32;
        size_t begin = end - 1;
        while (begin > 0 && texts[begin - 1]->positionKey >> 32 == high)
            --begin;
        for (size_t k = begin; k < end; ++k)
            b.sorted.push_back(std::move(texts[k]));
        end = begin;
    }
    texts.swap(b.sorted);
    b.sorted.clear();
}

uint64_t swappedPositionKey(uint64_t key)
{
    return (key << 32) | (key >> 32);
}

// The lines between the line feeds, each made once at its length.
NotationLines splitNotationLines(const std::u16string& text)
{
    NotationLines lines;
    lines.reserve(size_t(std::count(text.begin(), text.end(), u'\n')) + 1);
    for (size_t start = 0;;) {
        const size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) {
            lines.emplace_back(text, start);
            return lines;
        }
        lines.emplace_back(text, start, end - start);
        start = end + 1;
    }
}

// The lines of a text as splitNotationLines makes them, into the list: a text without a line
// feed (as nearly all are) is copied as its one line, without looking for the line count first.
void splitNotationLinesInto(const std::u16string& text, NotationLines& lines)
{
    if (text.find(u'\n') == std::u16string::npos)
        lines.assignOne(text);
    else
        lines = splitNotationLines(text);
}

// Labels made in chunks whose ownership the labels share, not in one allocation each: a label
// build starts hundreds of them. A label taken out of its list stays in its chunk until the chunk
// goes.
class LabelChunks {
public:
    std::shared_ptr<NotationLabel> make()
    {
        if (!chunk_ || chunk_->size() == chunk_->capacity()) {
            chunk_ = std::make_shared<std::vector<NotationLabel>>();
            chunk_->reserve(kChunkSize);
        }
        NotationLabel& label = chunk_->emplace_back();
        label.texts.reserve(4);  // a block of name, section, stirrups and bars
        return std::shared_ptr<NotationLabel>(chunk_, &label);
    }

private:
    static constexpr size_t kChunkSize = 64;
    std::shared_ptr<std::vector<NotationLabel>> chunk_;
};

// What the stacking reads of a text while it looks for the next line: one flat entry per text of
// the group, in the group's order, so that the look along the group touches no text that it
// passes over. `used` follows the text's own flag, which only the stacking sets.
struct StackEntry {
    double perp, top, along, width, lineHeight;
    uint32_t flags;
    bool used;
};

// NotationText::gapTo on the entries.
std::pair<float, float> entryGap(const StackEntry& a, const StackEntry& b)
{
    const double alongGap = std::max(a.along, b.along) - std::min(a.along + a.width, b.along + b.width);
    const double perpGap = std::max(a.perp, b.perp) - std::min(a.top, b.top);
    return {float(alongGap), float(perpGap)};
}

// One pass of stacking lines under the texts whose flags meet the mask; factor scales the
// alignment tolerance. order: +1 when the texts are sorted by ascending perp, -1 descending, 0
// to look at every later text; margin covers the key step of the sorting.
void stackTexts(const std::vector<TextRef>& texts, uint32_t mask, double factor,
                std::vector<std::shared_ptr<NotationLabel>>& labels, int order, double margin, LabelChunks& made,
                std::vector<StackEntry>& entries)
{
    double tallest = 0;
    entries.resize(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const NotationText& t = *texts[i];
        tallest = std::max(tallest, double(t.lines.size()) * t.lineHeight);
        entries[i] = {t.perp, t.perp + double(t.lines.size()) * t.lineHeight, t.along, t.width, t.lineHeight,
                      notationTextFlags(t), t.used};
    }
    // One buffer for every label started; it points into the list, which stays as it is here.
    std::vector<const TextRef*> proposals;
    for (size_t i = 0; i < texts.size(); ++i) {
        const TextRef& e = texts[i];
        const uint32_t F = entries[i].flags;
        if (entries[i].used || F == 0 || (F & mask) == 0)
            continue;
        // The list takes the label's pointer as it is made (no copy of it counted in and out).
        labels.push_back(made.make());
        NotationLabel* const label = labels.back().get();
        label->texts.push_back(e.shared());
        e->used = true;
        entries[i].used = true;

        const StackEntry* cur = &entries[i];
        // What the stop test reads of cur, held while cur stays (the look passes over many
        // texts between two taken ones).
        double curPerp = cur->perp, curTop = cur->top, reach = 2 * cur->lineHeight + margin;
        uint32_t cf = F;
        int align = 0;
        proposals.clear();
        const StackEntry* const all = entries.data();
        const size_t n = texts.size();
        for (size_t j = i + 1; j < n; ++j) {
            const StackEntry& r = all[j];
            // A text is taken only within two line heights of cur across; the sorted order puts
            // every text after this one further away.
            if (order > 0 && r.perp - curTop > reach)
                break;
            if (order < 0 && curPerp - (r.perp + tallest) > reach)
                break;
            const uint32_t R = r.flags;
            if (r.used || R == 0)
                continue;
            const bool unplaced = (R & UniformSetting::hasUnplacedBars) != 0;
            const bool compatible = unplaced ? (cf & UniformSetting::hasBottomBars) == 0 : (cf & R) == 0;
            if (!compatible)
                continue;
            const double u = std::min(cur->width, r.width);
            const double A = std::min(cur->lineHeight, r.lineHeight);
            const double B = A * factor;
            int C = 0;
            if (std::fabs(cur->along - r.along) <= B)
                C += 4;
            if (std::fabs((cur->along + cur->width / 2) - (r.along + r.width / 2)) <= B / 2)
                C += 2;
            if (std::fabs((cur->along + cur->width) - (r.along + r.width)) <= B)
                C += 1;
            align = align == 0 ? C : (align & C);
            const auto [ga, gp] = entryGap(*cur, r);
            if (ga <= -0.8 * u && gp >= -0.5 * A && gp <= (align != 0 ? 2 * A : A)) {
                cur = &r;
                curPerp = r.perp;
                curTop = r.top;
                reach = 2 * r.lineHeight + margin;
                cf |= R;
                proposals.push_back(&texts[j]);
            }
        }
        if (proposals.empty())
            continue;
        double g = std::max(0.0, double(e->gapTo(**proposals.front()).second));
        for (size_t k = 1; k < proposals.size(); ++k) {
            const double gap = (*proposals[k - 1])->gapTo(**proposals[k]).second;
            if (gap > 0)
                g = std::min(g, gap);
        }
        const NotationText* ref = &*e;
        for (const TextRef* proposal : proposals) {
            const TextRef& r = *proposal;
            const double u = std::min(ref->width, r->width);
            const double v = std::max(0.7 * std::min(ref->lineHeight, r->lineHeight), 2 * g);
            const auto [ga, gp] = ref->gapTo(*r);
            if (!(ga <= -0.8 * u && gp >= -0.8 * v && gp <= v))
                continue;
            const uint32_t D = label->flags();
            const uint32_t R = notationTextFlags(*r);
            if (!(R & UniformSetting::hasUnplacedBars)) {
                if ((D & R) != 0)
                    continue;
            } else {
                if (D & UniformSetting::hasBottomBars)
                    continue;
                if (D & (UniformSetting::hasTopBars | UniformSetting::hasUnplacedBars)) {
                    for (const auto& t : label->texts)
                        if (t->notation && (t->notation->flags & UniformSetting::hasUnplacedBars))
                            t->notation->moveBarsToTop();
                    r->notation->moveBarsToBottom();
                }
            }
            label->texts.push_back(r.shared());
            r->used = true;
            entries[size_t(proposal - texts.data())].used = true;
            ref = &*r;
        }
    }
}

// NotationText::gapTo in line, for the walks that call it for every candidate pair.
std::pair<float, float> gapBetween(const NotationText& a, const NotationText& b)
{
    const double topA = a.perp + double(a.lines.size()) * a.lineHeight;
    const double topB = b.perp + double(b.lines.size()) * b.lineHeight;
    const double alongGap = std::max(a.along, b.along) - std::min(a.along + a.width, b.along + b.width);
    const double perpGap = std::max(a.perp, b.perp) - std::min(topA, topB);
    return {float(alongGap), float(perpGap)};
}

// The join itself, kept apart from the test that most pairs fail.
[[gnu::noinline]] void appendLinePiece(NotationText& r, NotationText& s)
{
    r.lines.back().append(u" ").append(s.lines.back());
    r.width = s.along + s.width - r.along;
    s.used = true;
}

// Joins the later piece s to r when they lie on one line: within one line height along and
// overlapping across. True when joined.
[[gnu::always_inline]] inline bool joinLinePiece(NotationText& r, NotationText& s)
{
    const double h = std::min(r.lineHeight, s.lineHeight);
    const auto [ga, gp] = gapBetween(r, s);
    if (-0.5 * h <= ga && ga <= h && gp <= -0.8 * h) {
        appendLinePiece(r, s);
        return true;
    }
    return false;
}

// The line pieces of texts [from, to) of the group, each joining every later unused piece of
// one line, in group order; `stop` ends a text's pass at the first piece starting more than a
// line height after its end (the group being sorted along).
void joinLinePiecesLiterally(std::vector<TextRef>& group, double margin, bool stop, size_t from,
                             size_t to)
{
    for (size_t i = from; i < to; ++i) {
        NotationText& r = *group[i];
        if (r.used)
            continue;
        for (size_t j = i + 1; j < group.size(); ++j) {
            NotationText& s = *group[j];
            if (stop && s.along - (r.along + r.width) > r.lineHeight + margin)
                break;
            if (!s.used)
                joinLinePiece(r, s);
        }
    }
}

// A row number (a whole number) as an ordered key; rows far out share the end keys.
uint64_t rowKey(double row)
{
    constexpr double kLimit = 4611686018427387904.0;  // 2^62
    if (!(row > -kLimit))
        return 0;
    if (row >= kLimit)
        return uint64_t(1) << 63;
    return uint64_t(int64_t(row) + (int64_t(1) << 62));
}

struct LinePieceBuffers {
    std::vector<std::pair<uint64_t, uint32_t>> rows, spare;  // (row across, place) of the regular texts
    struct Row {
        uint64_t row;
        size_t begin, end, next;  // next: the first entry past the text being joined
    };
    std::vector<Row> runs;
    std::vector<uint32_t> irregular;               // places of the texts without a row
    std::vector<uint32_t> runOfText;               // the run of each regular text's row
    std::vector<double> alongPrefix;               // the highest along place up to each text
    std::vector<std::vector<double>> alongMaxima;  // sparse table of the along places (made when needed)
    // The rows a text reaches: the entry looked at next, the row's end, and the place of the
    // text at that entry (none when the row is done), read once per entry taken.
    struct Head {
        size_t at, end, place;
    };
    std::vector<Head> heads;
    // What the joining reads of each text of the group, in group order, so that the look at a
    // candidate touches no text that it does not join: the width and `used` follow the joins.
    struct Piece {
        double perp, top, along, width, lineHeight;
        bool used;
    };
    std::vector<Piece> pieces;
};

// joinLinePiece on the pieces of texts r and s of the group, the texts and pieces joined alike.
[[gnu::always_inline]] inline void joinPieces(std::vector<TextRef>& group, LinePieceBuffers::Piece* pieces, size_t r,
                                              size_t s)
{
    LinePieceBuffers::Piece& a = pieces[r];
    LinePieceBuffers::Piece& c = pieces[s];
    const double h = std::min(a.lineHeight, c.lineHeight);
    const double alongGap = std::max(a.along, c.along) - std::min(a.along + a.width, c.along + c.width);
    const double perpGap = std::max(a.perp, c.perp) - std::min(a.top, c.top);
    const float ga = float(alongGap), gp = float(perpGap);
    if (-0.5 * h <= ga && ga <= h && gp <= -0.8 * h) {
        appendLinePiece(*group[r], *group[s]);
        a.width = group[r]->width;
        c.used = true;
    }
}

// The sweep of joinLinePiecesLiterally(stop) without looking at every piece: a text of finite
// place across and positive line height joins only pieces it overlaps across (perp gap below
// zero), so its candidates are the pieces in the rows (bands across, as high as the highest text)
// that its own band reaches, plus the texts without a finite band, taken in group order. Its
// pass stops where the plain pass would: a range maximum of the along places says whether any
// piece between two candidates starts beyond its reach (a not-a-number place never stops it).
void joinLinePiecesSwept(std::vector<TextRef>& group, double margin, LinePieceBuffers& b)
{
    const size_t n = group.size();
    // The stop of a pass holds only where the group lies in along order: a text whose place along
    // is not finite (keyed as if at zero) or lies beyond the keys' range (keyed at its end,
    // wherever it lies) breaks that order, and later pieces past a far one may still join. Such a
    // group is joined in the literal form, every later piece looked at.
    for (const TextRef& t : group) {
        const uint32_t along = uint32_t(t->positionKey >> 32);
        if (!std::isfinite(t->along) || along == 0 || along == uint32_t(2 * kNotationKeyBias)) {
            joinLinePiecesLiterally(group, margin, false, 0, n);
            return;
        }
    }
    const auto regular = [](const NotationText& t, double top) {
        return std::isfinite(t.perp) && std::isfinite(top) && t.lineHeight > 0;
    };
    const auto topOf = [](const NotationText& t) { return t.perp + double(t.lines.size()) * t.lineHeight; };
    double tallest = 0;
    b.pieces.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const NotationText& t = *group[i];
        const double top = topOf(t);
        b.pieces[i] = {t.perp, top, t.along, t.width, t.lineHeight, t.used};
        if (regular(t, top))
            tallest = std::max(tallest, top - t.perp);
    }
    if (!(tallest > 0) || !std::isfinite(tallest)) {
        joinLinePiecesLiterally(group, margin, true, 0, n);
        return;
    }
    const auto regularPiece = [](const LinePieceBuffers::Piece& t) {
        return std::isfinite(t.perp) && std::isfinite(t.top) && t.lineHeight > 0;
    };
    b.rows.clear();
    b.irregular.clear();
    for (size_t i = 0; i < n; ++i) {
        const LinePieceBuffers::Piece& t = b.pieces[i];
        if (regularPiece(t))
            b.rows.push_back({rowKey(std::floor(t.perp / tallest)), uint32_t(i)});
        else
            b.irregular.push_back(uint32_t(i));
    }
    radixSortByKey(b.rows, b.spare);  // stable: each row's texts stay in group order
    b.runs.clear();
    b.runOfText.resize(n);
    for (size_t k = 0; k < b.rows.size(); ++k) {
        if (b.runs.empty() || b.runs.back().row != b.rows[k].first)
            b.runs.push_back({b.rows[k].first, k, k + 1, k});
        else
            b.runs.back().end = k + 1;
        b.runOfText[b.rows[k].second] = uint32_t(b.runs.size() - 1);
    }
    // The along places, not-a-number ones never stopping a pass; the highest up to each text,
    // and the sparse table of range maxima only for the rare look that the former cannot answer.
    const auto alongAt = [&](size_t i) { return std::isnan(b.pieces[i].along) ? -HUGE_VAL : b.pieces[i].along; };
    b.alongPrefix.resize(n);
    double highest = 0;  // the running maximum, held apart from the list (not read back from it)
    for (size_t i = 0; i < n; ++i) {
        highest = i == 0 ? alongAt(0) : std::max(highest, alongAt(i));
        b.alongPrefix[i] = highest;
    }
    b.alongMaxima.resize(1);
    b.alongMaxima[0].clear();
    const auto rangeMax = [&](size_t first, size_t last) {
        if (b.alongMaxima[0].empty()) {
            b.alongMaxima[0].resize(n);
            for (size_t i = 0; i < n; ++i)
                b.alongMaxima[0][i] = alongAt(i);
            for (size_t w = 1; (size_t(1) << w) <= n; ++w) {
                if (b.alongMaxima.size() <= w)
                    b.alongMaxima.emplace_back();
                const size_t half = size_t(1) << (w - 1), count = n - (size_t(1) << w) + 1;
                b.alongMaxima[w].resize(count);
                for (size_t i = 0; i < count; ++i)
                    b.alongMaxima[w][i] = std::max(b.alongMaxima[w - 1][i], b.alongMaxima[w - 1][i + half]);
            }
        }
        const size_t w = size_t(std::bit_width(last - first + 1)) - 1;
        return std::max(b.alongMaxima[w][first], b.alongMaxima[w][last + 1 - (size_t(1) << w)]);
    };
    // Whether a piece of (first, last] starts beyond the reach: the highest place up to `last`
    // answers when the places up to `first` stay within the reach (the highest of the range is
    // then either that maximum or not beyond the reach either).
    // The lists the look at each candidate reads, held here: none of them changes while the
    // texts are joined (the joins change the texts and the pieces' widths and flags only).
    LinePieceBuffers::Piece* const pieces = b.pieces.data();
    const double* const prefix = b.alongPrefix.data();
    const uint32_t* const irregular = b.irregular.data();
    const size_t irregularCount = b.irregular.size();
    const auto beyondReach = [&](size_t first, size_t last, double end, double reach) {
        if (prefix[first] - end <= reach)
            return prefix[last] - end > reach;
        return rangeMax(first + 1, last) - end > reach;
    };
    size_t irregularNext = 0;
    for (size_t i = 0; i < n; ++i) {
        const LinePieceBuffers::Piece& r = pieces[i];
        if (r.used)
            continue;
        const double top = r.top;
        if (!regularPiece(r)) {
            // joinLinePiecesLiterally(stop) for this text, on the pieces.
            for (size_t j = i + 1; j < n; ++j) {
                if (pieces[j].along - (r.along + r.width) > r.lineHeight + margin)
                    break;
                if (!pieces[j].used)
                    joinPieces(group, pieces, i, j);
            }
            continue;
        }
        const double slack = 1e-9 * (std::fabs(r.perp) + std::fabs(top) + tallest + 1);
        const uint64_t low = rowKey(std::floor((r.perp - tallest - slack) / tallest));
        const uint64_t high = rowKey(std::floor((top + slack) / tallest));
        b.heads.clear();
        // The rows from low to high hold the text's own row: the runs next to its own.
        size_t firstRun = b.runOfText[i];
        while (firstRun > 0 && b.runs[firstRun - 1].row >= low)
            --firstRun;
        for (auto run = b.runs.begin() + std::ptrdiff_t(firstRun); run != b.runs.end() && run->row <= high; ++run) {
            while (run->next < run->end && b.rows[run->next].second <= i)
                ++run->next;
            b.heads.push_back({run->next, run->end, run->next < run->end ? b.rows[run->next].second : SIZE_MAX});
        }
        while (irregularNext < irregularCount && irregular[irregularNext] <= i)
            ++irregularNext;
        size_t irregularAt = irregularNext;
        // The heads and rows as the look at the next candidate reads them (neither list changes
        // while this text is joined).
        LinePieceBuffers::Head* const head = b.heads.data();
        const std::pair<uint64_t, uint32_t>* const rows = b.rows.data();
        const size_t heads = b.heads.size();
        for (size_t checked = i;;) {
            size_t j = SIZE_MAX, chosen = SIZE_MAX;
            for (size_t h = 0; h < heads; ++h)
                if (head[h].place < j) {
                    j = head[h].place;
                    chosen = h;
                }
            if (irregularAt < irregularCount && irregular[irregularAt] < j) {
                j = irregular[irregularAt];
                chosen = SIZE_MAX;
            }
            if (j == SIZE_MAX)
                break;
            // The plain pass stops at the first piece starting beyond r's reach; no piece
            // between the last candidate and this one joined, so r's reach stayed the same.
            if (beyondReach(checked, j, r.along + r.width, r.lineHeight + margin))
                break;
            if (chosen == SIZE_MAX) {
                ++irregularAt;
            } else {
                LinePieceBuffers::Head& taken = head[chosen];
                ++taken.at;
                taken.place = taken.at < taken.end ? rows[taken.at].second : SIZE_MAX;
            }
            checked = j;
            if (!pieces[j].used)
                joinPieces(group, pieces, i, j);
        }
    }
}

bool sharedLeaderEnd(const PlanPoint& p, const PlanPoint& q)
{
    const double dx = p[0] - q[0], dz = p[1] - q[1];
    return dx * dx + dz * dz <= 4e-8;
}

// Joins B to A when an end of B is one of A's ends, keeping the shared point between the pieces;
// false when they share no end.
bool joinLeader(std::vector<PlanPoint>& A, std::vector<PlanPoint> B)
{
    if (sharedLeaderEnd(A.front(), B.front()) || sharedLeaderEnd(A.front(), B.back())) {
        if (sharedLeaderEnd(A.front(), B.front()))
            std::reverse(B.begin(), B.end());
        A.insert(A.begin(), B.begin(), B.end() - 1);
        return true;
    }
    if (sharedLeaderEnd(A.back(), B.front()) || sharedLeaderEnd(A.back(), B.back())) {
        if (sharedLeaderEnd(A.back(), B.back()))
            std::reverse(B.begin(), B.end());
        A.insert(A.end(), B.begin() + 1, B.end());
        return true;
    }
    return false;
}

// Ends of leaders by grid cell of twice the sharing distance (2e-4): the leaders that may share
// an end with a point lie in the cells that the square of the sharing distance around it meets,
// mostly four (the square grown by a little for the roundings). Entries of ends that moved stay; the
// lookup tests the leaders' present ends. The entries lie in one open-addressed table (a cell
// may hold several), so adding an end allocates nothing while the table has room.
class LeaderEndIndex {
public:
    explicit LeaderEndIndex(size_t expected) { resize(expected * 2 + 16); }
    void add(const PlanPoint& p, size_t leader)
    {
        const uint64_t k = key(p);
        hugeUsed = hugeUsed || k == kHugeKey;
        if (2 * (count + 1) > slots.size())
            resize(slots.size() * 2);
        insert(k, leader);
    }
    // Calls visit(leader) for every entry of the cells near p.
    template <class F>
    void forNear(const PlanPoint& p, F visit) const
    {
        if (far(p)) {
            visitCell(kHugeKey, visit);
            return;
        }
        const double rx = 2e-4 * (1 + 1e-9) + 4e-16 * std::fabs(p[0]);
        const double rz = 2e-4 * (1 + 1e-9) + 4e-16 * std::fabs(p[1]);
        const int64_t x0 = cellIndex(p[0] - rx), x1 = cellIndex(p[0] + rx);
        const int64_t z0 = cellIndex(p[1] - rz), z1 = cellIndex(p[1] + rz);
        for (int64_t x = x0; x <= x1; ++x)
            for (int64_t z = z0; z <= z1; ++z)
                visitCell(pack(x, z), visit);
        if (hugeUsed)  // the far cell is looked up only when an end lies there
            visitCell(kHugeKey, visit);
    }

private:
    static constexpr uint64_t kHugeKey = ~uint64_t(0);
    static constexpr size_t kEmpty = SIZE_MAX;
    // Far out or not a number: one cell for all.
    static bool far(const PlanPoint& p) { return !(std::fabs(p[0] / 2e-4) < 1e15) || !(std::fabs(p[1] / 2e-4) < 1e15); }
    static int64_t cellIndex(double v) { return int64_t(std::floor(v / 4e-4)); }
    static uint64_t pack(int64_t x, int64_t z) { return (uint64_t(x) * 0x9E3779B97F4A7C15ull) ^ uint64_t(z); }
    static uint64_t key(const PlanPoint& p) { return far(p) ? kHugeKey : pack(cellIndex(p[0]), cellIndex(p[1])); }
    size_t slotOf(uint64_t k) const { return size_t((k * 0xD6E8FEB86659FD93ull) >> 29) & (slots.size() - 1); }
    void insert(uint64_t k, size_t leader)
    {
        size_t at = slotOf(k);
        while (slots[at].second != kEmpty)
            at = (at + 1) & (slots.size() - 1);
        slots[at] = {k, leader};
        ++count;
    }
    void resize(size_t wanted)
    {
        size_t capacity = 16;
        while (capacity < wanted)
            capacity <<= 1;
        std::vector<std::pair<uint64_t, size_t>> old(capacity, {0, kEmpty});
        old.swap(slots);
        count = 0;
        for (const auto& e : old)
            if (e.second != kEmpty)
                insert(e.first, e.second);
    }
    template <class F>
    void visitCell(uint64_t k, F& visit) const
    {
        for (size_t at = slotOf(k); slots[at].second != kEmpty; at = (at + 1) & (slots.size() - 1))
            if (slots[at].first == k)
                visit(slots[at].second);
    }

    std::vector<std::pair<uint64_t, size_t>> slots;
    size_t count = 0;
    bool hugeUsed = false;
};

// Chains the leaders: each leader in turn takes every later leader that shares an end with it,
// in list order, and passes repeat until one joins nothing. The indexed way finds the next such
// leader through the end index instead of testing every later leader; both join the same.
std::vector<char> chainLeaders(std::vector<std::shared_ptr<NotationLeader>>& leaders, bool indexed)
{
    std::vector<char> absorbed(leaders.size(), 0);
    LeaderEndIndex index(indexed ? 4 * leaders.size() : 0);
    if (indexed)
        for (size_t i = 0; i < leaders.size(); ++i) {
            index.add(leaders[i]->points.front(), i);
            index.add(leaders[i]->points.back(), i);
        }
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < leaders.size(); ++i) {
            if (absorbed[i])
                continue;
            std::vector<PlanPoint>& A = leaders[i]->points;
            if (!indexed) {
                for (size_t j = i + 1; j < leaders.size(); ++j)
                    if (!absorbed[j] && joinLeader(A, leaders[j]->points)) {
                        absorbed[j] = 1;
                        joined = true;
                    }
                continue;
            }
            for (size_t from = i + 1;;) {
                size_t next = SIZE_MAX;
                const auto visit = [&](size_t j) {
                    if (j < from || j >= next || absorbed[j])
                        return;
                    const auto& B = leaders[j]->points;
                    if (sharedLeaderEnd(A.front(), B.front()) || sharedLeaderEnd(A.front(), B.back()) ||
                        sharedLeaderEnd(A.back(), B.front()) || sharedLeaderEnd(A.back(), B.back()))
                        next = j;
                };
                index.forNear(A.front(), visit);
                index.forNear(A.back(), visit);
                if (next == SIZE_MAX)
                    break;
                joinLeader(A, leaders[next]->points);
                absorbed[next] = 1;
                joined = true;
                index.add(A.front(), i);
                index.add(A.back(), i);
                from = next + 1;
            }
        }
    }
    return absorbed;
}

// The blocks of texts and records of the thread's last channel, kept by the thread: when nothing
// but this keeps them any more (the channel that had them gone or cleared), the next channel
// takes them again, emptied and its records made anew, instead of allocating and freeing blocks
// of hundreds of kilobytes every time; a block that someone still holds is left to them and a new
// one made. The texts go first, as they hold the records. The blocks of a channel of more lines
// than a floor's usual few thousand are not kept (the thread would hold them for good).
//
// The texts of a kept block are renewed in place rather than made anew (their lines keep the room
// their strings had: the same drawing's lines and joined lines need no new strings) when they
// alone hold the records besides the thread, each its own record (the text at place i the record
// at place i, as the collection makes them), and the records need not move: `renewable` is then
// the number of texts left in the block for the collection to renew, in order. Otherwise, as when
// `renew` is false, the texts are dropped and `renewable` is 0.
constexpr size_t kMostKeptLines = 16384;

thread_local bool renewKeptTexts = true;

bool textsHoldTheirRecordsAlone(const std::vector<NotationText>& texts,
                                const std::shared_ptr<std::vector<UniformSetting>>& records)
{
    if (texts.size() > records->size() || records.use_count() != long(texts.size()) + 1)
        return false;
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i].notation.get() != records->data() + i)
            return false;
    return true;
}

// The kept records made as new ones, `count` of them: those the block holds are set to a new
// record's values where they lie (a store of the few words a new record holds, where clearing
// the block and making every record again writes each in one long string operation), the rest
// made anew or dropped. `literally` clears the block and makes them all again, as it was first
// reset.
void resetKeptRecords(std::vector<UniformSetting>& records, size_t count, bool literally)
{
    if (literally) {
        records.clear();
        records.resize(count);
        return;
    }
    static const UniformSetting blank;
    const size_t kept = std::min(records.size(), count);
    for (size_t i = 0; i < kept; ++i)
        records[i] = blank;
    records.resize(count);
}

thread_local bool resetKeptRecordsLiterally = false;

void takeKeptBlocks(size_t lineCount, std::shared_ptr<std::vector<UniformSetting>>& records,
                    std::shared_ptr<std::vector<NotationText>>& texts, bool renew, size_t& renewable)
{
    thread_local std::shared_ptr<std::vector<UniformSetting>> keptRecords;
    thread_local std::shared_ptr<std::vector<NotationText>> keptTexts;
    renewable = 0;
    if (lineCount > kMostKeptLines) {
        keptRecords.reset();
        keptTexts.reset();
        records = std::make_shared<std::vector<UniformSetting>>(lineCount);
        texts = std::make_shared<std::vector<NotationText>>();
        return;
    }
    if (keptTexts && keptTexts.use_count() == 1) {
        if (renew && keptRecords && lineCount <= keptRecords->capacity() &&
            textsHoldTheirRecordsAlone(*keptTexts, keptRecords)) {
            // The texts past the new count go with their records; the others keep pointing at
            // the places of theirs, which the records made anew below take again.
            if (keptTexts->size() > lineCount)
                keptTexts->erase(keptTexts->begin() + std::ptrdiff_t(lineCount), keptTexts->end());
            renewable = keptTexts->size();
            resetKeptRecords(*keptRecords, lineCount, resetKeptRecordsLiterally);
            records = keptRecords;
            texts = keptTexts;
            return;
        }
        keptTexts->clear();
    } else {
        keptTexts = std::make_shared<std::vector<NotationText>>();
    }
    if (keptRecords && keptRecords.use_count() == 1) {
        resetKeptRecords(*keptRecords, lineCount, resetKeptRecordsLiterally);
    } else {
        keptRecords = std::make_shared<std::vector<UniformSetting>>(lineCount);
    }
    records = keptRecords;
    texts = keptTexts;
}

// A kept text as a new one holding the same record, its lines emptied but keeping their room.
void renewText(NotationText& text)
{
    NotationLines lines = std::move(text.lines);
    std::shared_ptr<UniformSetting> record = std::move(text.notation);
    text = NotationText(std::move(record));
    lines.clear();
    text.lines = std::move(lines);
}

}  // namespace

void renewKeptNotationTexts(bool renew)
{
    renewKeptTexts = renew;
}

void remakeKeptNotationRecords(bool remake)
{
    resetKeptRecordsLiterally = remake;
}

NotationText::NotationText() : notation(std::make_shared<UniformSetting>()) {}

NotationText::NotationText(std::shared_ptr<UniformSetting> record) : notation(std::move(record)) {}

std::pair<float, float> NotationText::gapTo(const NotationText& b) const
{
    const double topA = perp + double(lines.size()) * lineHeight;
    const double topB = b.perp + double(b.lines.size()) * b.lineHeight;
    const double alongGap = std::max(along, b.along) - std::min(along + width, b.along + b.width);
    const double perpGap = std::max(perp, b.perp) - std::min(topA, topB);
    return {float(alongGap), float(perpGap)};
}

void NotationLeader::reverse()
{
    std::reverse(points.begin(), points.end());
    if (framePoints.size() == points.size())
        std::reverse(framePoints.begin(), framePoints.end());
}

uint32_t NotationLabel::flags() const
{
    uint32_t f = 0;
    for (const auto& t : texts)
        f |= notationTextFlags(*t);
    return f;
}

void NotationLabel::updateBox()
{
    if (texts.empty())
        return;
    double a0 = DBL_MAX, a1 = -DBL_MAX;
    for (const auto& t : texts) {
        a0 = std::min(a0, t->along);
        a1 = std::max(a1, t->along + t->width);
    }
    const NotationText& F = *texts.front();
    const NotationText& L = *texts.back();
    box = {float(a0), float(std::max(F.perp + F.lineHeight, L.perp + L.lineHeight)), float(a1),
           float(std::min(F.perp, L.perp))};
}

void collectNotationTexts(const std::vector<NotationTextSource>& sources,
                          const std::vector<std::array<double, 4>>& leaderSegments, const NotationTolerances& tol,
                          NotationChannel& channel, NotationScan scan)
{
    channel.texts.clear();
    channel.leaders.clear();
    channel.labelGroups.clear();
    channel.leaderGroups.clear();

    // Every line becomes a text of its own: the list is sized once for all of them, so that it
    // never moves its pointers while it grows.
    size_t lineCount = 0;
    for (const NotationTextSource& source : sources)
        lineCount += size_t(std::count(source.text.begin(), source.text.end(), u'\n')) + 1;
    channel.texts.reserve(lineCount);
    std::vector<std::shared_ptr<NotationText>> added;
    added.reserve(lineCount - sources.size());
    // The texts and their records lie in two blocks made once for all lines (each text and record
    // shares the ownership of its block), not in two allocations per line. The text block never
    // grows past its reserve, so its elements stay where they are.
    std::shared_ptr<std::vector<UniformSetting>> records;
    std::shared_ptr<std::vector<NotationText>> textBlock;
    size_t renewable = 0, made = 0;
    if (scan == NotationScan::sweep) {
        takeKeptBlocks(lineCount, records, textBlock, renewKeptTexts, renewable);
    } else {
        records = std::make_shared<std::vector<UniformSetting>>(lineCount);
        textBlock = std::make_shared<std::vector<NotationText>>();
    }
    textBlock->reserve(lineCount);
    // The text of line `made` holds record `made`: a kept text renewed, or a new one.
    const auto newText = [&] {
        const size_t at = made++;
        if (at < renewable) {
            renewText((*textBlock)[at]);
            return std::shared_ptr<NotationText>(textBlock, &(*textBlock)[at]);
        }
        textBlock->emplace_back(std::shared_ptr<UniformSetting>(records, records->data() + at));
        return std::shared_ptr<NotationText>(textBlock, &textBlock->back());
    };
    for (const NotationTextSource& source : sources) {
        auto text = newText();
        splitNotationLinesInto(source.text, text->lines);
        text->position = {source.x, source.z};
        text->width = source.width;
        text->lineHeight = source.height / double(text->lines.size());
        text->direction = {source.dirX, source.dirZ};
        channel.texts.push_back(std::move(text));
    }
    for (const auto& text : channel.texts) {
        const size_t c = text->lines.size();
        if (c <= 1)
            continue;
        const double ox = -text->direction[1] * text->lineHeight;
        const double oz = text->direction[0] * text->lineHeight;
        const PlanPoint first{text->position[0] - double(c - 1) * ox, text->position[1] - double(c - 1) * oz};
        for (size_t i = 1; i < c; ++i) {
            auto line = newText();
            line->lines.reserve(1);
            line->lines.push_back(std::move(text->lines[i]));  // the text keeps its first line only
            line->position = {first[0] + double(i) * ox, first[1] + double(i) * oz};
            line->direction = text->direction;
            line->width = text->width;
            line->lineHeight = text->lineHeight;
            added.push_back(std::move(line));
        }
        text->lines.resize(1);
        text->position = first;
    }
    channel.texts.insert(channel.texts.end(), std::make_move_iterator(added.begin()),
                         std::make_move_iterator(added.end()));
    for (const auto& text : channel.texts) {
        double x = std::clamp(text->direction[0], -1.0, 1.0);
        double z = std::clamp(text->direction[1], -1.0, 1.0);
        if (std::fabs(x - 1) <= 4e-8 || std::fabs(x + 1) <= 4e-8) {
            x = 1;
            z = 0;
        }
        text->unitDirection = {x, z};
    }

    // Leaders: the merged segments of the layer, chained where their ends meet.
    SegmentProcessor lines;
    lines.segments.reserve(leaderSegments.size());
    for (const auto& s : leaderSegments)
        lines.addSegment(s[0], s[1], s[2], s[3], 0);
    lines.mergeCollinearSegments(tol.angle, tol.distance);
    std::vector<std::shared_ptr<NotationLeader>> leaders;
    leaders.reserve(lines.mergedLines.size());
    // One block for the leaders too, sized for every merged line.
    const auto leaderBlock = std::make_shared<std::vector<NotationLeader>>();
    leaderBlock->reserve(lines.mergedLines.size());
    for (const SegmentProcessor::Segment* s : lines.mergedLines) {
        if (!(std::hypot(s->x1 - s->x0, s->y1 - s->y0) > 4e-8))
            continue;
        auto leader = std::shared_ptr<NotationLeader>(leaderBlock, &leaderBlock->emplace_back());
        leader->points = {PlanPoint{s->x0, s->y0}, PlanPoint{s->x1, s->y1}};
        leaders.push_back(std::move(leader));
    }
    const std::vector<char> absorbed = chainLeaders(leaders, scan == NotationScan::sweep);
    for (size_t i = 0; i < leaders.size(); ++i)
        if (!absorbed[i])
            channel.leaders.push_back(std::move(leaders[i]));
}

void buildNotationLabels(NotationChannel& channel, const NotationTolerances& tol, bool beamMode,
                         const GradeAliasMap& barAliases, const GradeAliasMap& stirrupAliases, NotationScan scan)
{
    const bool sweep = scan == NotationScan::sweep;
    const double margin = 2 * tol.distance;
    channel.labelGroups.clear();
    // 1. Direction groups.
    std::vector<std::vector<TextRef>> groups;
    std::vector<char> grouped(channel.texts.size(), 0);
    for (size_t i = 0; i < channel.texts.size(); ++i) {
        if (grouped[i])
            continue;
        grouped[i] = 1;
        const double x = channel.texts[i]->unitDirection[0], y = channel.texts[i]->unitDirection[1];
        const double theta = std::acos(std::clamp(x, -1.0, 1.0));
        const double du = std::fabs(std::cos(theta + tol.angle) - x);
        const double dv = std::fabs(std::sin(theta + tol.angle) - y);
        double x0 = x, x1 = x, y0 = y, y1 = y;
        std::vector<TextRef> group{TextRef{&channel.texts[i]}};
        for (size_t j = i + 1; j < channel.texts.size(); ++j) {
            if (grouped[j])
                continue;
            double t = channel.texts[j]->unitDirection[0], w = channel.texts[j]->unitDirection[1];
            const auto inside = [&](double a, double b) {
                return x0 - du < a && a < x1 + du && y0 - dv < b && b < y1 + dv;
            };
            if (!inside(t, w)) {
                if (!inside(-t, -w))
                    continue;
                t = -t;
                w = -w;
            }
            x0 = std::min(x0, t);
            x1 = std::max(x1, t);
            y0 = std::min(y0, w);
            y1 = std::max(y1, w);
            grouped[j] = 1;
            group.push_back(TextRef{&channel.texts[j]});
        }
        groups.push_back(std::move(group));
    }

    // The working lists of the joining, sorting and stacking, kept by the thread from call to
    // call (each use sizes and fills what it reads); the labels are the callers' and made anew.
    struct WorkingLists {
        LinePieceBuffers pieces;
        KeySortBuffers sorting;
        std::vector<StackEntry> stackEntries;
    };
    thread_local WorkingLists kept;
    LinePieceBuffers& pieces = kept.pieces;
    KeySortBuffers& sorting = kept.sorting;
    std::vector<StackEntry>& stackEntries = kept.stackEntries;
    LabelChunks labelChunks;
    // The lines read so far, each with what reading it left in a record: a floor repeats a few
    // lines hundreds of times ("2Φ20" over every support), and reading a line depends only on
    // its text, the aliases (the same for the whole call) and the three fields a reset keeps.
    struct ReadLine {
        int32_t spanCount, onsiteHeight0, onsiteHeight1;
        UniformSetting record;
    };
    // The lines are keyed by views of the texts' own lines with their hash, taken once (the
    // library's hash of the code units, eight bytes a step): a line read here is never changed
    // later in the call (the joining of each group, which changes lines, comes before its
    // reading, and no later group joins into an earlier group's text), so the views stay valid
    // while the table lives.
    struct LineKey {
        std::u16string_view text;
        size_t hash;
    };
    struct LineKeyHash {
        size_t operator()(const LineKey& k) const { return k.hash; }
    };
    struct LineKeyEqual {
        bool operator()(const LineKey& a, const LineKey& b) const
        {
            return a.text.size() == b.text.size() &&
                   std::memcmp(a.text.data(), b.text.data(), a.text.size() * sizeof(char16_t)) == 0;
        }
    };
    std::unordered_map<LineKey, ReadLine, LineKeyHash, LineKeyEqual> readLines;
    const auto readLine = [&](const std::u16string& line, UniformSetting& record) {
        if (!sweep) {
            parseNotationLine(line, barAliases, stirrupAliases, record);
            return;
        }
        // A text of several lines is left as it is by the reading: not kept.
        if (line.find(u'\n') != std::u16string::npos) {
            parseNotationLine(line, barAliases, stirrupAliases, record);
            return;
        }
        const LineKey key{line, std::hash<std::u16string_view>()(line)};
        const auto found = readLines.find(key);
        if (found != readLines.end() && found->second.spanCount == record.spanCount &&
            found->second.onsiteHeight0 == record.onsiteHeight0 && found->second.onsiteHeight1 == record.onsiteHeight1) {
            record = found->second.record;
            return;
        }
        ReadLine read{record.spanCount, record.onsiteHeight0, record.onsiteHeight1, {}};
        parseNotationLine(line, barAliases, stirrupAliases, record);
        read.record = record;
        readLines.insert_or_assign(key, std::move(read));
    };
    for (auto& group : groups) {
        // 2. Frame of the widest text, keys along then perp.
        if (sweep)
            stableSortByWidth(group, sorting);
        else
            std::stable_sort(group.begin(), group.end(),
                             [](const auto& a, const auto& b) { return a->width < b->width; });
        const PlanPoint frame = group.back()->unitDirection;
        const PlanPoint direction = group.back()->direction;
        const double c = frame[0], s = frame[1];
        for (const auto& t : group) {
            t->along = t->position[0] * c + t->position[1] * s;
            t->perp = t->position[1] * c - t->position[0] * s;
            t->direction = direction;
            t->positionKey = (uint64_t(positionKeyHalf(t->along, tol.distance)) << 32) | positionKeyHalf(t->perp, tol.distance);
        }
        sortByPositionKey(group, sorting);

        // 3. Pieces of one line.
        if (sweep)
            joinLinePiecesSwept(group, margin, pieces);
        else
            joinLinePiecesLiterally(group, margin, false, 0, group.size());
        std::erase_if(group, [](const auto& t) { return t->used; });

        // 4. Content.
        for (const auto& t : group) {
            if (beamMode)
                readLine(t->lines.front(), *t->notation);
            else
                t->notation->flags = UniformSetting::isColumnName;
        }

        // 5. Labels: perp first, then along.
        for (const auto& t : group)
            t->positionKey = swappedPositionKey(t->positionKey);
        sortByPositionKey(group, sorting);
        std::vector<std::shared_ptr<NotationLabel>>& labels = channel.labelGroups.emplace_back();
        if (beamMode) {
            stackTexts(group, UniformSetting::hasName, 0.5, labels, sweep ? 1 : 0, margin, labelChunks, stackEntries);
            std::erase_if(labels, [](const std::shared_ptr<NotationLabel>& l) {
                if (l->texts.size() > 1)
                    return false;
                for (const auto& t : l->texts)
                    t->used = false;
                return true;
            });
            // The group is still in the order of the keys above (the stacking reorders nothing):
            // the sweep turns that order round run by run instead of sorting again.
            if (sweep)
                reverseRunsOfHighHalf(group, sorting);
            for (const auto& t : group)
                t->positionKey = ((uint64_t(0xFFFFFFFFu) - (t->positionKey >> 32)) << 32) | (t->positionKey & 0xFFFFFFFFu);
            if (!sweep)
                sortByPositionKey(group, sorting);
            stackTexts(group, UniformSetting::hasName, 0.5, labels, sweep ? -1 : 0, margin, labelChunks, stackEntries);
            stackTexts(group, kAllNotationFlags, 2.0, labels, sweep ? -1 : 0, margin, labelChunks, stackEntries);
        } else {
            stackTexts(group, UniformSetting::isColumnName, 0.5, labels, sweep ? 1 : 0, margin, labelChunks, stackEntries);
        }
        // 6. Boxes.
        for (const auto& label : labels)
            label->updateBox();
    }
    if (channel.texts.size() > kMostKeptLines)
        kept = WorkingLists();  // not held for good after an unusually large channel
}

}  // namespace zel
