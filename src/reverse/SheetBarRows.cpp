// Rebar and truss-bar rows: bar descriptions, lengths, weights, counts, diameters and the bar
// sketch drawn in the processing-size cell, and the totals derived after all rows.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "foundation/RebarGrades.h"
#include "geometry/SingleLine.h"
#include "reverse/SheetTableRows.h"

namespace zel {

namespace {

// Passing several flags OR-ed together asks whether the cell has at least one of them, as with
// CK_DIAMETER | CK_RADIUS; it does not ask for all of them.
bool barCellHas(uint64_t kinds, uint64_t flag) { return (kinds & flag) != 0; }

// The sketch drawn in a cell, in coordinates of the sketch area (x right, y up from its bottom).
void captureSketch(const tabItem* cell, rebarInfo& record)
{
    float a = cell->rect[0], b = cell->rect[3];
    float w = cell->rect[2] - cell->rect[0], h = cell->rect[1] - cell->rect[3];
    // The area starts as the whole cell and is only ever narrowed here, each direction on its own,
    // so that it fits closely round the drawing. A sketch without texts keeps the full cell,
    // because the margins are scaled by text height.
    if (!cell->texts.empty()) {
        float minX = std::numeric_limits<float>::max(), maxX = -minX, minZ = minX, maxZ = -minX;
        const auto take = [&](float x, float z) {
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
        };
        // Zero stands for "no height seen yet", so texts of zero height are passed over and cannot
        // become the smallest.
        float smallest = 0;
        for (const textItem* t : cell->texts) {
            // A text's x and z are taken as its centre, so half its size goes to either side.
            take(t->x - t->width / 2, t->z - t->height / 2);
            take(t->x + t->width / 2, t->z + t->height / 2);
            if (t->height != 0 && (smallest == 0 || t->height < smallest))
                smallest = t->height;
        }
        for (const SingleLine* line : cell->lines)
            for (const VORN::Vector3& p : line->getTessellatedPoints(-1))
                take(p.x, p.z);
        const float cw = maxX - minX, ch = maxZ - minZ;
        // The side margin is four times the smallest text height, but at most 35% of the content
        // width; m is that margin as a fraction of cw. With a text height of 0.05 and cw = 1.0, m
        // is 0.2 and the area becomes 1.4 wide.
        const float m = smallest != 0 && cw > 0 ? std::min(4 * smallest / cw, 0.35f) : 0.35f;
        if (w > (m + 0.5f) * 2 * cw) {
            w = (m + 0.5f) * 2 * cw;
            a = (minX + maxX) / 2 - (m + 0.5f) * cw;
        }
        // Above and below, one text height is enough, up to 80% of the content height. A height of
        // 0.05 with ch = 0.2 gives t = 0.25 and an area 0.3 high.
        const float t = smallest != 0 && ch > 0 ? std::min(smallest / ch, 0.8f) : 0.8f;
        if (h > (t + 0.5f) * 2 * ch) {
            h = (t + 0.5f) * 2 * ch;
            b = (minZ + maxZ) / 2 - (t + 0.5f) * ch;
        }
    }
    for (const SingleLine* line : cell->lines) {
        // The vertices are rewritten on a copy, so the cell's own line keeps its sheet coordinates
        // for other readers.
        SingleLine copy(*line);
        for (SingleLine::Vertex& v : copy.vertices) {
            const float x = v.x, z = v.z;
            v.x = x - a, v.y = b - z, v.z = 0;
        }
        // The vertices were edited directly, so arc data and orientation have to be refreshed
        // before the copy is stored.
        copy.markArcsStale();
        copy.updateOrientation();
        record.sketchLines.push_back(std::move(copy));
    }
    for (const textItem* t : cell->texts) {
        auto copy = std::make_shared<textItem>(*t);
        copy->x = t->x - a;
        // Unlike the lines, whose vertical coordinate has moved to y, a text keeps its vertical
        // coordinate in z. Whoever draws the two together must allow for that.
        copy->z = b - t->z;
        record.sketchTexts.push_back(std::move(copy));
    }
    // A non-zero width in sketchBox[0] is also how the row parsers see that a sketch was captured,
    // which lets them accept a row without a length. Elements 2 and 3 are filled by
    // applyRebarCell.
    record.sketchBox[0] = w;
    record.sketchBox[1] = h;
}

// The integer of the first digit run after the one that starts the text's first integer.
int32_t secondInteger(std::string_view text)
{
    // For "3φ8" the run "3" is skipped and the rest, "φ8", goes to readCellInteger. A result of 0
    // means that no second number was found.
    size_t at = text.find_first_of("0123456789");
    if (at == std::string_view::npos)
        return 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at;
    return readCellInteger(text.substr(at)).value_or(0);
}

// The point belongs to the set so that "2.7" is scanned as one run and not as two numbers.
bool isDigitSetChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The size-and-length cell of a truss row ("A80 2700", "80/2700"). Without a separator in the
// text, the smaller number names the bar only when withoutSeparator is set. Whether it gave a name.
bool splitSpecAndLength(const std::string& text, rebarInfo& record, bool withoutSeparator)
{
    struct Run {
        size_t start;
        int64_t value;
    };
    std::vector<Run> runs;
    // Scanning stops after two runs; further numbers in the text have no say in which one is the
    // length.
    for (size_t i = 0; i < text.size() && runs.size() < 2;) {
        if (!isDigitSetChar(text[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && isDigitSetChar(text[j]))
            ++j;
        // The whole part, before any decimal point.
        size_t k = i;
        while (k < j && text[k] != '.')
            ++k;
        int64_t v = 0;
        // A run that begins with a point has no whole part and counts as 0, and so does one too
        // large for 64 bits. A zero in either run makes the split fail below.
        if (k > i && std::from_chars(text.data() + i, text.data() + k, v).ec != std::errc())
            v = 0;
        runs.push_back({i, v});
        i = j;
    }
    if (runs.size() < 2 || runs[0].value == 0 || runs[1].value == 0)
        return false;
    const int64_t A = runs[0].value, B = runs[1].value;
    // The first separator (blank, tab, comma, full-width comma or bar) and its byte length.
    size_t sep = std::string::npos, sepLength = 0;
    // Only the first separator counts. If it stands before the first number, as in " A80 2700",
    // the position test further down fails and nothing is split.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ' || text[i] == '\t' || text[i] == ',' || text[i] == '|') {
            sep = i, sepLength = 1;
            break;
        }
        if (text.compare(i, 3, "，") == 0) {
            sep = i, sepLength = 3;
            break;
        }
    }
    if (sep == std::string::npos) {
        if (!withoutSeparator)
            return false;
        // "80/2700" comes here, since a slash is not among the separators: the name becomes
        // "80.000000" and the length 2.7. Any letters in the text are lost on this path.
        record.name = sixDecimals(double(std::min(A, B)));
        record.unitLength = float(double(std::max(A, B)) * 0.001);
        return true;
    }
    if (sep > runs[0].start && sep < runs[1].start) {
        // The larger number is the length in millimetres, whichever side it is on. "A80 2700" has
        // its runs at 1 and 4 and the blank at 3, giving the name "A80" and 2.7; "2700 A80" gives
        // the same through the other branch.
        if (A < B) {
            record.name = text.substr(0, sep);
            record.unitLength = float(double(B) * 0.001);
        } else {
            record.name = text.substr(sep + sepLength);
            record.unitLength = float(double(A) * 0.001);
        }
        return true;
    }
    return false;
}

// A cell's first text as drawn, with its inner blanks.
const std::string& drawnCellText(const tabItem* c)
{
    // The function returns a reference, so the empty result needs an object that outlives the
    // call.
    static const std::string none;
    if (c->texts.empty() || !c->texts.front())
        return none;
    const textItem& t = *c->texts.front();
    return t.drawnText.empty() ? t.text : t.drawnText;
}

}  // namespace

// The output does not depend on the locale. A value whose digits do not fit the buffer gives an
// empty string instead of a cut-off number.
std::string sixDecimals(double value)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

void rebarInfo::setSpecText(const std::string& text)
{
    const BarSpec spec = parseRebarSpecText(text, true);
    // For grade 4 the whole text is kept and the numbers are left alone, so count and radii stay
    // as they were. parseTrussBarRow reads the count from such a text itself.
    if (spec.grade == 4) {
        specText = text;
        grade = 4;
        return;
    }
    grade = spec.grade;
    // A zero from the parser means "not given" and must not wipe a value that an earlier cell
    // supplied.
    if (spec.count != 0)
        count = spec.count;
    if (spec.diameter != 0) {
        // Halving and the change from millimetres to metres are done in one factor: diameter 8
        // gives radius 0.004, and spacing 200 gives radius2 0.1.
        radius = float(spec.diameter * 0.0005);
        if (spec.spacing != 0) {
            radius2 = float(spec.spacing * 0.0005);
            radius2IsSpacing = text.find('@') != std::string::npos;
        }
    }
    specText.clear();
}

// One cell can carry several kinds, so the tests below are independent and not an else chain. Zero
// means "not read" throughout, and for numeric cells the heading is linked only when the number
// passes its check.
void applyRebarCell(const DwgDraw_SingleSubPlate& sheet, const tabItem* cell, rebarInfo& record,
                    const CellRow& headerRow)
{
    (void)sheet;
    const uint64_t k = cell->kinds;
    const bool hasText = !cell->texts.empty();
    const std::string& text = firstCellText(cell);
    const auto link = [&](uint64_t mask) { linkCellHeader(record.keywords, cell, headerRow, mask); };
    // Only a cell lying in a single row gives the row's own edge and height; a merged cell would
    // report the extent of several rows. The first such cell settles it.
    if (record.sketchBox[3] == 0 && cell->firstRow == cell->lastRow) {
        record.sketchBox[3] = cell->rect[3];
        record.sketchBox[2] = cell->rect[1] - cell->rect[3];
    }
    if (barCellHas(k, CK_NUMBER)) {
        std::string mark;
        // A number cell may hold several marks as separate texts; they are joined with commas
        // before the separators are tidied.
        for (size_t i = 0; i < cell->texts.size(); ++i)
            mark += (i ? "," : "") + cell->texts[i]->text;
        stripNumberSeparators(mark);
        record.mark = std::move(mark);
        link(0x100);
    }
    if (barCellHas(k, CK_LENGTH) && hasText) {
        const double v = readCellNumber(text).value_or(0.0);
        if (v != 0) {
            if (barCellHas(k, CK_TOTAL)) {
                // Lengths are written in millimetres and stored in metres, so 2700 becomes 2.7.
                // Weights below are stored unscaled.
                record.totalLength = float(v * 0.001);
                link(0x4001000);
            } else {
                record.unitLength = float(v * 0.001);
                link(0x1000);
            }
        }
    }
    if (barCellHas(k, CK_WEIGHT) && hasText) {
        const double v = readCellNumber(text).value_or(0.0);
        if (v != 0) {
            if (barCellHas(k, CK_TOTAL)) {
                record.totalWeight = float(v);
                link(0x4000800);
            } else {
                record.unitWeight = float(v);
                link(0x800);
            }
        }
    }
    if (barCellHas(k, CK_COUNT) && hasText) {
        const int32_t n = readCellInteger(text).value_or(0);
        // A count already known, for example from the specification text that the row parsers read
        // first, wins over the count column.
        if (n != 0 && record.count == 0) {
            record.count = n;
            link(0x400);
        }
    }
    // A sketch needs lines; a cell with nothing but text is not captured, so sketchBox[0] stays 0.
    if (barCellHas(k, CK_SKETCH) && !cell->lines.empty()) {
        captureSketch(cell, record);
        link(0x2000000);
    }
    if (barCellHas(k, CK_REMARK)) {
        // Remarks are appended, not replaced, so several remark cells in one row all survive.
        for (const textItem* t : cell->texts) {
            if (!record.remark.empty())
                record.remark += "，";
            record.remark += t->text;
        }
        link(0x8000);
    }
    if (barCellHas(k, CK_DIAMETER | CK_RADIUS) && hasText) {
        const int32_t n = readCellInteger(text).value_or(0);
        const bool diameter = barCellHas(k, CK_DIAMETER);
        const float v = diameter ? float(n) / 2 : float(n);
        // v is a radius in millimetres, so diameters up to 63 pass and larger numbers are ignored.
        // The division above is in float: 9 gives 4.5, not 4.
        if (v < 32) {
            link(diameter ? 0x2000000000 : 0x4000000000);
            // The column only fills a gap. A radius from the specification text stays, though the
            // heading is linked either way.
            if (record.radius == 0)
                record.radius = float(double(v) * 0.001);
        }
    }
    if (barCellHas(k, CK_COUNT_DIAMETER) && hasText) {
        const int32_t c = readCellInteger(text).value_or(0);
        int32_t d = secondInteger(text);
        // Count and diameter may also be drawn as two separate texts, "3" and "8"; the second text
        // is then asked.
        if (d == 0 && cell->texts.size() > 1)
            d = readCellInteger(cell->texts[1]->text).value_or(0);
        // Both numbers must be present before either is used, and here they replace what was
        // known. "3φ8" sets count 3 and radius 0.004.
        if (c != 0 && d != 0 && d < 64) {
            record.radius = float(d * 0.0005);
            record.count = c;
            link(0x8000000000);
        }
    }
}

// Returns null when the row does not describe a usable bar, which needs a radius and some measure
// of length. Callers have to expect null for heading or filler rows.
std::shared_ptr<rebarInfo> parseRebarRow(const DwgDraw_SingleSubPlate& sheet, const CellRow& row,
                                         const CellRow& headerRow)
{
    if (row.size() < 2)
        return nullptr;
    auto record = std::make_shared<rebarInfo>();
    for (const tabItem* c : row) {
        const uint64_t k = c->kinds;
        if (barCellHas(k, CK_TRUSS_REINFORCEMENT))
            record->kind = 2;
        if (barCellHas(k, CK_BAR_GRADE | CK_BAR_SPEC_TEXT) && !c->texts.empty()) {
            // This runs before applyRebarCell on the same cell, so a count or radius in the
            // specification takes precedence over the plain number readings there.
            record->setSpecText(firstCellText(c));
            if (record->grade != 4)
                linkCellHeader(record->keywords, c, headerRow, 0xC0000);
        } else if (barCellHas(k, CK_SPEC | CK_TYPE) && !c->texts.empty()) {
            // A later name cell replaces an earlier one, whereas parseTrussBarRow keeps the first.
            record->name = firstCellText(c);
            linkCellHeader(record->keywords, c, headerRow, 0x10200);
        }
        applyRebarCell(sheet, c, *record, headerRow);
    }
    // A total length counts only together with a count, because completeBarTotals can then divide
    // it into a unit length.
    const bool measured =
        record->unitLength != 0 || record->sketchBox[0] != 0 || (record->totalLength != 0 && record->count != 0);
    if (record->radius == 0 || !measured)
        return nullptr;
    if (record->name.empty())
        record->name = "底筋";
    // Grade 4 is replaced by the sheet's setting, unless that is 4 as well.
    if (record->grade == 4 && sheet.rebarGradeOverride != 4)
        record->grade = sheet.rebarGradeOverride;
    return record;
}

// The acceptance test is the reverse of parseRebarRow's: grade 4 is required and a radius is not.
// A specification cell that parses to another grade therefore costs the row its record, unless a
// later one sets 4 again.
std::shared_ptr<rebarInfo> parseTrussBarRow(const DwgDraw_SingleSubPlate& sheet, const CellRow& row,
                                            const CellRow& headerRow)
{
    auto record = std::make_shared<rebarInfo>();
    for (const tabItem* c : row) {
        const uint64_t k = c->kinds;
        const std::string& text = firstCellText(c);
        if (barCellHas(k, CK_BAR_GRADE | CK_BAR_SPEC_TEXT) && !c->texts.empty()) {
            record->setSpecText(text);
            if (record->grade == 4) {
                std::string_view rest = text;
                while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
                    rest.remove_prefix(1);
                int32_t n = 0;
                // Only a number at the very front is a count. In "A80" the digits belong to the
                // name, so the first non-blank character decides.
                if (!rest.empty() && rest.front() >= '0' && rest.front() <= '9')
                    n = readCellInteger(rest).value_or(0);
                if (n != 0)
                    record->count = n;
                linkCellHeader(record->keywords, c, headerRow, 0x40000);
            } else {
                linkCellHeader(record->keywords, c, headerRow, 0xC0000);
            }
        }
        // A heading naming both the size and the length ("桁架规格及长度") gives its cells both
        // flags: such a cell that holds both in one text with a separator ("A80 3400") is split
        // like a size-and-length cell, and its number is then no length of its own. Without a
        // separator ("A90-2700") the text stays the name, which keeps its series letter.
        bool split = false;
        if (barCellHas(k, CK_SPEC) && barCellHas(k, CK_LENGTH) && !c->texts.empty() && record->name.empty())
            split = splitSpecAndLength(drawnCellText(c), *record, false);
        // If the split failed, the whole text serves as the name, and any length in the cell is
        // left to applyRebarCell.
        if (!split && barCellHas(k, CK_SPEC) && !c->texts.empty() && record->name.empty()) {
            record->name = text;
            linkCellHeader(record->keywords, c, headerRow, 0x10000);
        }
        // A successful split always leaves a non-empty name, so this second attempt cannot run
        // after the first one and reset its result.
        if (barCellHas(k, CK_SPEC_LENGTH) && !c->texts.empty() && record->name.empty())
            split = splitSpecAndLength(drawnCellText(c), *record, true);
        if (split) {
            // The flag is cleared on a copy because the cell belongs to the table and must keep
            // its kinds.
            tabItem withoutLength = *c;
            withoutLength.kinds &= ~CK_LENGTH;
            applyRebarCell(sheet, &withoutLength, *record, headerRow);
        } else {
            applyRebarCell(sheet, c, *record, headerRow);
        }
    }
    // Lengths are in metres here, so a number of 100 mm or less is not accepted as a bar length; a
    // captured sketch makes up for a missing one.
    if ((record->unitLength > 0.1f || record->sketchBox[0] != 0) && record->grade == 4) {
        record->kind = 3;
        if (record->name.empty())
            record->name = record->mark;
        return record;
    }
    return nullptr;
}

// Fills whichever of the unit and total values is missing, for lengths and weights separately. It
// has to wait until the rows are read, since count and length may come from different cells in any
// order.
void completeBarTotals(TabPhaseResoult& result)
{
    for (auto* list : {&result.rebars, &result.trusses})
        for (const auto& r : *list) {
            if (!r)
                continue;
            // Without a count nothing is derived, which also avoids dividing by zero. Count 4 with
            // unit length 2.7 gives 10.8, and a total of 10.8 gives 2.7 back. Two values that are
            // both present are kept even if they disagree.
            const float n = float(r->count);
            if (r->totalLength == 0 && n != 0 && r->unitLength != 0)
                r->totalLength = n * r->unitLength;
            else if (r->unitLength == 0 && n != 0 && r->totalLength != 0)
                r->unitLength = r->totalLength / n;
            if (r->totalWeight == 0 && n != 0 && r->unitWeight != 0)
                r->totalWeight = n * r->unitWeight;
            else if (r->unitWeight == 0 && n != 0 && r->totalWeight != 0)
                r->unitWeight = r->totalWeight / n;
        }
}

}  // namespace zel
